/*
 * Keeps a small launcher window from which the user picks an income or expense account and gets
 * its card. The pick travels through globals: cmdChooseClick sets the chooser's mode, reads the
 * account number left in gChosenIndAccount, and copies it to gKartisRvexAccount for the card
 * window. Focus on the button hides the shell's menus, and closing the window brings them back.
 */
#include "cards/frmHdpKartisRVEX.h"

#include <QCloseEvent>
#include <QPushButton>

#include "cards/frmShowKartis_RVEX.h"
#include "issuing/mdlMismachim.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/frmTezoogatIndex.h"
#include "masterdata/indexglobals.h"
#include "platform/Controls.h"
#include "platform/Twips.h"
#include "platform/WindowLook.h"
#include "shared/globals.h"
#include "shared/prevyear.h"
#include "shell/MDIRashi.h"

namespace kem {

frmHdpKartisRVEX::frmHdpKartisRVEX(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHdpKartisRVEX"));
    // Qt deletes the window once its close is accepted, so a pointer from ShowWindow must not be
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    SetTitleButtons(this, false, false);
    setWindowTitle(QStringLiteral("הדפסת כרטיס הכנסה/הוצאה"));
    setFixedSize(TwipsToPixels(7665), TwipsToPixels(5955));
    cmdChoose = new WrapButton(QStringLiteral("בחר כרטיס הכנסה/הוצאה מטבלת האינדכס"), this);
    cmdChoose->setObjectName(QStringLiteral("cmdChoose"));
    cmdChoose->setGeometry(TwipsToPixels(1200), TwipsToPixels(1500), TwipsToPixels(5100), TwipsToPixels(1500));
    cmdChoose->setStyleSheet(QStringLiteral("background-color: rgb(192, 255, 192); font-weight: bold"));
    cmdChoose->setProperty("tag", QStringLiteral("dontresize"));
    cmdChoose->installEventFilter(this);
    Prg1 = new ProgressBar(this);
    Prg1->setObjectName(QStringLiteral("Prg1"));
    Prg1->setGeometry(TwipsToPixels(1200), TwipsToPixels(4500), TwipsToPixels(5100), TwipsToPixels(300));
    Prg1->setVisible(false);
    connect(cmdChoose, &QPushButton::clicked, this, &frmHdpKartisRVEX::cmdChooseClick);
    PlaceFormCentred(this);
    WarnUntransferredDocs();
}

frmHdpKartisRVEX* frmHdpKartisRVEX::ShowWindow(QWidget* parent) {
    auto* w = new frmHdpKartisRVEX(parent);
    ShellShowChildWindow(w);
    return w;
}

void frmHdpKartisRVEX::cmdChooseClick() {
    gIndFormMode = 2;
    frmTezoogatIndex::ShowIndex(this);
    ShellHideMenusForForm();
    // An account outside 1..gIndCount opens no card: with 120 accounts, 0 and 121 both end here.
    if (gChosenIndAccount < 1 || gChosenIndAccount > gIndCount) return;
    // ShowCard takes no argument, so the account has to be in the global before the call.
    gKartisRvexAccount = gChosenIndAccount;
    frmShowKartis_RVEX::ShowCard();
}

bool frmHdpKartisRVEX::eventFilter(QObject* watched, QEvent* e) {
    if (watched == cmdChoose && e->type() == QEvent::FocusIn) ShellHideMenusForForm();
    return QWidget::eventFilter(watched, e);
}

void frmHdpKartisRVEX::closeEvent(QCloseEvent* e) {
    // Qt can deliver a second close event to the same window; closed_ lets the menus be restored
    // once.
    if (!closed_) {
        closed_ = true;
        if (MDIRashi* main = MDIRashi::current()) {
            main->setSizeMenuEnabled(true);
            main->EnableMainMenus();
        }
        ShellBackToMainMenu();
    }
    QWidget::closeEvent(e);
}

} // namespace kem
