#pragma once
// Reclassifying an account of the customer index: the user picks it from
// the list of its class and ticks the new class; its group becomes the
// first number of that class and every pick list is rebuilt. A child window
// of the main window.
#include <cstdint>

#include <QWidget>

#include "masterdata/mdlChooseGrids.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace kem {

// Group an account takes when its class box (0, 1, 2, 3 or 5) is ticked.
int SivoogNewGroup(int box);
// The account's group becomes that of the box; every other field is kept
// as it stands in the file. The customers', suppliers', banks' and card
// companies' lists are deleted and all five built again; what became of
// that build.
PickListWrite ChangeLkhSivoog(std::int32_t account, int box);

class frmChangeSivoog : public QWidget {
    Q_OBJECT
public:
    explicit frmChangeSivoog(QWidget* parent = nullptr);

    // Opens the window as a child window of the main window (not modally);
    // the menu handler has run its guard and hidden the menus.
    static frmChangeSivoog* ShowChangeSivoog(QWidget* parent = nullptr);

    void cmdRClick(int index);
    void chkSivoogClick(int index);
    void cmdIshurClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void ShowChosenAccount();
    void ClearChoice();

    QPushButton* cmdR[5];
    QCheckBox* chkSivoog[6] = {};
    QLabel* lblSiduri;
    QLabel* lblKod;
    QLabel* lblSham;
    QPushButton* cmdIshur;
};

} // namespace kem
