#pragma once
// What the card windows share on screen: the frame of sort options, the frame
// of the date cut, the copy button, bringing an open card forward and giving
// the main window its menus back.
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

namespace kem {

// The frame "אפשרויות מיון לפי" with eight options (`captions`), two
// columns of four, the first on.
QGroupBox* MakeKartisSortFrame(QWidget* parent, const char16_t* const (&captions)[8],
                               std::array<QRadioButton*, 8>& options);

struct KartisCutFrame {
    QGroupBox* Fra2;
    QLabel* Label2;
    QLabel* Label4;
    QComboBox* cboFromDate;
    QComboBox* cboToDate;
    QPushButton* cmdIshur;
    QPushButton* cmdBitul;
};
// The frame "בחר חתך אחר" with its lists, labels and buttons.
KartisCutFrame MakeKartisCutFrame(QWidget* parent);

// The buttons "הצג סיכומי ביניים לפי המיון", "בטל תצוגת סיכומי הביניים " and the
// copy button with its long caption.
QPushButton* MakeShowSubtotalsButton(QWidget* parent);
QPushButton* MakeClearSubtotalsButton(QWidget* parent);
QPushButton* MakeCopyButton(QWidget* parent);

// Tells the user, with a beep, that the table is on the clipboard and how to
// paste it into a spreadsheet or a document.
void ShowGridCopiedMessage();

// Makes the child window the main window's active one (or raises it).
void BringChildForward(QWidget* window);
// The main window's top menus enabled and shown again with its picture.
void GiveBackMainMenus();

} // namespace kem
