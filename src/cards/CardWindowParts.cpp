/*
 * Makes the controls the card windows have in common and gives them their captions, object names
 * and places. Each control is a child of the widget passed in or of the frame built here, so Qt
 * deletes it along with its parent. No signals are connected here; the caller does that with the
 * pointers it gets back. The remaining functions show the copy message, bring an open window to
 * the front and hand the menus back to the main window.
 */
#include "cards/CardWindowParts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>

#include "masterdata/MasterDataLink.h"
#include "platform/Controls.h"
#include "platform/Twips.h"
#include "shared/mdlFunctions.h"
#include "shell/MDIRashi.h"

namespace kem {

namespace {

QRect Tw(int x, int y, int w, int h) {
    return QRect(TwipsToPixels(x), TwipsToPixels(y), TwipsToPixels(w), TwipsToPixels(h));
}

} // namespace

// The position in `options` is the option number, which the card window later passes on to its
// sort. No option is checked here; the caller decides whether one starts on.
QGroupBox* MakeKartisSortFrame(QWidget* parent, const char16_t* const (&captions)[8],
                               std::array<QRadioButton*, 8>& options) {
    auto* frame = new QGroupBox(QStringLiteral("אפשרויות מיון לפי"), parent);
    for (int i = 0; i < 8; ++i) {
        auto* o = new QRadioButton(QString::fromUtf16(captions[i]), frame);
        o->setObjectName(QStringLiteral("optMiun_%1").arg(i));
        // Options 0 to 3 stand at x 1950 and 4 to 7 at x 90, with rows 330 twips apart. Option 5
        // is in the second row: 270 + 1 * 330 = 600.
        o->setGeometry(Tw(i < 4 ? 1950 : 90, 270 + (i % 4) * 330, 1800, 300));
        options[std::size_t(i)] = o;
    }
    return frame;
}

// The labels, lists and buttons get their places inside the frame, while the place of the frame
// itself is left to the caller. The date lists come back empty.
KartisCutFrame MakeKartisCutFrame(QWidget* parent) {
    KartisCutFrame f;
    f.Fra2 = new QGroupBox(QStringLiteral("בחר חתך אחר"), parent);
    f.Fra2->setObjectName(QStringLiteral("Fra2"));
    f.Label2 = new QLabel(QStringLiteral("מתאריך"), f.Fra2);
    f.Label2->setObjectName(QStringLiteral("Label2"));
    f.Label2->setGeometry(Tw(2750, 300, 950, 300));
    f.cboFromDate = new QComboBox(f.Fra2);
    f.cboFromDate->setObjectName(QStringLiteral("cboFromDate"));
    f.cboFromDate->setGeometry(Tw(300, 270, 2400, 330));
    f.Label4 = new QLabel(QStringLiteral("עד תאריך"), f.Fra2);
    f.Label4->setObjectName(QStringLiteral("Label4"));
    f.Label4->setGeometry(Tw(2750, 720, 950, 300));
    f.cboToDate = new QComboBox(f.Fra2);
    f.cboToDate->setObjectName(QStringLiteral("cboToDate"));
    f.cboToDate->setGeometry(Tw(300, 690, 2400, 330));
    f.cmdIshur = new QPushButton(QStringLiteral("אשר חתך"), f.Fra2);
    f.cmdIshur->setObjectName(QStringLiteral("cmdIshur"));
    f.cmdIshur->setGeometry(Tw(2300, 1170, 1400, 400));
    f.cmdBitul = new QPushButton(QStringLiteral("שחזר טבלה מקורית"), f.Fra2);
    f.cmdBitul->setObjectName(QStringLiteral("cmdBitul"));
    f.cmdBitul->setGeometry(Tw(100, 1170, 2100, 400));
    return f;
}

QPushButton* MakeShowSubtotalsButton(QWidget* parent) {
    auto* b = new WrapButton(QStringLiteral("הצג סיכומי ביניים לפי המיון"), parent);
    b->setObjectName(QStringLiteral("cmdShowST"));
    return b;
}

QPushButton* MakeClearSubtotalsButton(QWidget* parent) {
    auto* b = new WrapButton(QStringLiteral("בטל תצוגת סיכומי הביניים "), parent);
    b->setObjectName(QStringLiteral("cmdBitulST"));
    return b;
}

QPushButton* MakeCopyButton(QWidget* parent) {
    auto* b = new WrapButton(
        QStringLiteral("ביצוע פעולת 'העתק' של הטבלה לצורך הדבקה בגיליון אקסל או וורד או כל אוביקט אחר "), parent);
    b->setObjectName(QStringLiteral("cmdToExcel"));
    return b;
}

void ShowGridCopiedMessage() {
    ShowMessage(QStringLiteral("התוכנה ביצעה פעולת 'העתק' לשמירה בזכרון\r\n"
                               "כל מה שנותר לך זה לפתוח מסמך חדש\r\n"
                               "בתוכנת Excel או Word או כל תוכנת חלונות אחרת\r\n"
                               "ללחוץ על המסמך החדש לחיצה ימנית עם העכבר\r\n"
                               "ואח'כ ללחוץ על 'הדבק'\r\n"
                               "אם הינך מעביר לאקסל אזי לאחר ההדבקה\r\n"
                               "לחץ על 'עיצוב עמודות' ואח'כ 'התאם אוטומטית לבחירה'"),
                QString(), true);
}

void BringChildForward(QWidget* window) {
    // A window shown in an MDI area has a QMdiSubWindow around it as its parent, and it is this
    // wrapper that the area can make active. A window with another parent, or none, is raised by
    // itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
        return;
    }
    window->raise();
    window->activateWindow();
}

void GiveBackMainMenus() {
    // The main window may be absent; the shell is still told to go back to its main menu.
    if (MDIRashi* main = MDIRashi::current()) main->EnableMainMenus();
    ShellBackToMainMenu();
}

} // namespace kem
