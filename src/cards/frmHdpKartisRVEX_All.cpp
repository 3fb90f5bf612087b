/*
 * Prints the cards of a range of income and expense accounts, limited by entry months and account
 * types. The constructor fills in the opening choices, and a double click on an account box takes
 * a number from the index chooser through gChosenIndAccount. cmdIshurClick gathers the fields into
 * an RvexAllChoice, rebuilds the account chains, then pulls cards from an RvexAllRun and hands
 * them one by one to an RvexAllPrinter. The rebuild has to come before the run, which works on its
 * results.
 */
#include "cards/frmHdpKartisRVEX_All.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "cards/kartisrvexall.h"
#include "cards/kartisrvexallprint.h"
#include "cards/kartisyear.h"
#include "issuing/mdlMismachim.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/frmTezoogatIndex.h"
#include "masterdata/indexglobals.h"
#include "platform/Controls.h"
#include "platform/Twips.h"
#include "platform/WindowLook.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shell/ChildProgress.h"

namespace kem {

namespace {

// Takes a rectangle in twips and converts its four numbers separately, so the layout below can be
// written in twips throughout.
QRect Tw(int x, int y, int w, int h) {
    return QRect(TwipsToPixels(x), TwipsToPixels(y), TwipsToPixels(w), TwipsToPixels(h));
}

} // namespace

frmHdpKartisRVEX_All::frmHdpKartisRVEX_All(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHdpKartisRVEX_All"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    SetTitleButtons(this, false, false);
    setWindowTitle(QStringLiteral("הדפסת כרטסת הכנסות והוצאות"));
    setFixedSize(TwipsToPixels(7800), TwipsToPixels(5800));

    const auto label = [this](const char* name, const QString& text, QRect r) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(r);
        return l;
    };
    const QString tip = QStringLiteral("לשליפת קוד מתצוגת האינדכס לחץ עלי לחיצה כפולה עם העכבר");
    const auto box = [this, &tip](const char* name, QRect r) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setGeometry(r);
        // Three characters limit a typed account number to 999.
        t->setMaxLength(3);
        t->setToolTip(tip);
        // The filter is what brings double clicks on the box to eventFilter, and from there to
        // ChooseAccount.
        t->installEventFilter(this);
        return t;
    };
    lblFromMisparIndex = label("lblFromMisparIndex", QStringLiteral("מספר אינדכס"), Tw(5700, 300, 1900, 330));
    txtMisparIndexiFrom = box("txtMisparIndexiFrom", Tw(4100, 280, 1500, 360));
    lblToMisparIndex = label("lblToMisparIndex", QStringLiteral("מספר אינדכס"), Tw(1800, 300, 1900, 330));
    txtMisparIndexTo = box("txtMisparIndexTo", Tw(200, 280, 1500, 360));

    Label1 = label("Label1", QStringLiteral("מחודש קליטה"), Tw(5700, 850, 1900, 330));
    cboFromMonth = new QComboBox(this);
    cboFromMonth->setObjectName(QStringLiteral("cboFromMonth"));
    cboFromMonth->setGeometry(Tw(4100, 830, 1500, 360));
    Label3 = label("Label3", QStringLiteral("עד חודש קליטה"), Tw(1800, 850, 1900, 330));
    cboToMonth = new QComboBox(this);
    cboToMonth->setObjectName(QStringLiteral("cboToMonth"));
    cboToMonth->setGeometry(Tw(200, 830, 1500, 360));

    Frame1 = new QGroupBox(QStringLiteral("ההדפסה תכלול כרטיסים מסוג פעולה להלן"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(Tw(200, 1400, 7400, 2950));
    const char16_t* const types[7] = {u"1 - הכנסות רגילות",
                                      u"2 - הוצאות רגילות",
                                      u"3 - רכישות רכוש קבוע",
                                      u"4 - תקבולים שונים,מכירות ר.קבוע,חש' עצמיות",
                                      u"5 - הכנסות שאינן עסקאות לצרכי מע\"מ",
                                      u"6 - הכנסות פרטיות,פקדונות,הוצ לקוח ....",
                                      u"7 - הוצאות פרטיות"};
    for (int n = 1; n <= 7; ++n) {
        auto* c = new QCheckBox(QString::fromUtf16(types[n - 1]), Frame1);
        c->setObjectName(QStringLiteral("chkSP_%1").arg(n));
        // Rows are 360 twips apart: type 1 starts at 330 and type 7 at 330 + 6 * 360 = 2490,
        // ending at 2820, inside the frame's height of 2950.
        c->setGeometry(Tw(150, 330 + (n - 1) * 360, 7100, 330));
        c->setChecked(true);
        // The array has eight places and place 0 stays null, so the type number is the index. The
        // captions above count from 0, hence n - 1 there.
        chkSP[std::size_t(n)] = c;
    }

    cmdIshur = new QPushButton(QStringLiteral("הדפסה"), this);
    cmdIshur->setObjectName(QStringLiteral("cmdIshur"));
    cmdIshur->setGeometry(Tw(4000, 4550, 3600, 500));
    cmdBitul = new QPushButton(QStringLiteral("צא ללא הדפסה"), this);
    cmdBitul->setObjectName(QStringLiteral("cmdBitul"));
    cmdBitul->setGeometry(Tw(200, 4550, 3600, 500));
    connect(cmdIshur, &QPushButton::clicked, this, &frmHdpKartisRVEX_All::cmdIshurClick);
    connect(cmdBitul, &QPushButton::clicked, this, &QWidget::close);
    Prg1 = new ProgressBar(this);
    Prg1->setObjectName(QStringLiteral("Prg1"));
    Prg1->setGeometry(Tw(200, 5250, 7400, 330));
    Prg1->setVisible(false);

    // The choices as the window opens: every account, the journal's months,
    // every type.
    PlaceFormCentred(this);
    txtMisparIndexiFrom->setText(QStringLiteral("1"));
    txtMisparIndexTo->setText(QString::number(gIndCount));
    // Month m lands at combo index m - 1, as in "01 - " and the month's name at index 0.
    // cmdIshurClick adds the 1 back, so an extra item at the top would shift the months printed.
    for (int m = 1; m <= 12; ++m) {
        const QString item = PadZeros(qint64(m), 2) + QStringLiteral(" - ") + MonthName(m);
        cboFromMonth->addItem(item);
        cboToMonth->addItem(item);
    }
    // A first month outside 1..12 falls back to January and a last month to December. With
    // gKltFirstMonth 3 the index is 2; with gKltLastMonth 0 it is 12 - 1 = 11.
    cboFromMonth->setCurrentIndex((gKltFirstMonth >= 1 && gKltFirstMonth <= 12 ? gKltFirstMonth : 1) - 1);
    cboToMonth->setCurrentIndex((gKltLastMonth >= 1 && gKltLastMonth <= 12 ? gKltLastMonth : 12) - 1);
    WarnUntransferredDocs();
}

frmHdpKartisRVEX_All* frmHdpKartisRVEX_All::ShowWindow(QWidget* parent) {
    auto* w = new frmHdpKartisRVEX_All(parent);
    ShellShowChildWindow(w);
    return w;
}

bool frmHdpKartisRVEX_All::event(QEvent* e) {
    // Done at each activation, so the menus are hidden again when the user comes back from another
    // window.
    if (e->type() == QEvent::WindowActivate) ShellHideMenusForForm();
    return QWidget::event(e);
}

bool frmHdpKartisRVEX_All::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick && (watched == txtMisparIndexiFrom || watched == txtMisparIndexTo)) {
        ChooseAccount(static_cast<QLineEdit*>(watched));
        // The double click stops here, so the line edit does not also carry out its own word
        // selection.
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void frmHdpKartisRVEX_All::closeEvent(QCloseEvent* e) {
    if (!closed_) {
        // Set before the shell is called, so a repeated close event does not return to the main
        // menu twice.
        closed_ = true;
        ShellBackToMainMenu();
    }
    QWidget::closeEvent(e);
}

void frmHdpKartisRVEX_All::ChooseAccount(QLineEdit* box) {
    gIndFormMode = 2;
    // Cleared first, so that leaving the chooser without a pick is told apart from an earlier
    // pick: the number is still 0 afterwards and the box keeps its text.
    gChosenIndAccount = 0;
    frmTezoogatIndex::ShowIndex(this);
    ShellHideMenusForForm();
    if (gChosenIndAccount > 0) box->setText(QString::number(gChosenIndAccount));
}

void frmHdpKartisRVEX_All::cmdIshurClick() {
    // Reversed months are refused before any global is set or chain rebuilt. Equal months pass and
    // give a run of one month. The account numbers are not compared here.
    if (cboToMonth->currentIndex() < cboFromMonth->currentIndex()) {
        ShowMessage(QStringLiteral("אסור ש 'עד חודש קליטה' יהיה נמוך מחודש קליטה קודם"), QString(), true);
        return;
    }
    RvexAllChoice c;
    c.fromAccount = std::int32_t(Val(txtMisparIndexiFrom->text()));
    c.toAccount = std::int32_t(Val(txtMisparIndexTo->text()));
    // The months go both into the choice and into the globals gFromMonth and gToMonth. Index 0 is
    // month 1.
    c.fromMonth = gFromMonth = cboFromMonth->currentIndex() + 1;
    c.toMonth = gToMonth = cboToMonth->currentIndex() + 1;
    for (int n = 1; n <= 7; ++n) c.types[std::size_t(n)] = chkSP[std::size_t(n)]->isChecked();

    HourglassScope hourglass;
    WindowProgress progress;
    progress.setWindow(this);
    progress.setVisible(true);
    // The chains are rebuilt before the year and the run are created, so that the cards are read
    // from the new chains.
    RebuildKartisChainsRVEX(&progress);
    progress.setVisible(true);
    // The run works on this object, so year is declared before it and is destroyed after it.
    const auto year = KartisYear::Current(false);
    RvexAllRun run(c, *year, &progress);
    RvexAllPrinter printer(c, gShnatMas);
    printer.begin();
    // One card object is filled again for each account, so the printer has to be done with it when
    // card() returns. Since begin and end stand outside the loop, the accounts share one print
    // job; a run that yields no card still goes through both.
    RvexAllCard card;
    while (run.next(card)) printer.card(card);
    progress.setVisible(false);
    printer.end();
}

} // namespace kem
