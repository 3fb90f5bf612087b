/*
 * Prints, or exports to a spreadsheet, the ledger cards of a whole group of accounts, limited by a
 * number or name range, cuts and entry months. The option buttons decide which range fields are
 * visible and what their labels say, and choice() gathers the form into one KartisGroupChoice.
 * Both output buttons first go through prepare(), which checks that choice, loads the group's
 * account list into the hidden vsCc grid and rebuilds the card chains. Only when it succeeds does
 * a KartisGroupRun walk the list and hand over card after card, to a printer or to a sheet.
 * Changing prepare() therefore affects both outputs.
 */
#include "cards/frmHdpKartisLK_All.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "cards/globals.h"
#include "cards/kartisgroupprint.h"
#include "cards/kartisgroupsheet.h"
#include "cards/kartisyear.h"
#include "issuing/globals.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/frmChooseCust.h"
#include "masterdata/globals.h"
#include "masterdata/mdlChooseGrids.h"
#include "platform/Controls.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/Spreadsheet.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "platform/WindowLook.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/mdlFunctions.h"
#include "shell/ChildProgress.h"

namespace kem {

namespace {

// Default name range: the first Hebrew letter up to ten times the last one, wide enough to take in
// ordinary Hebrew names and codes until the user narrows it.
const QString kLowest = QStringLiteral("א");
const QString kHighest = QStringLiteral("תתתתתתתתתת");

QRect Tw(int x, int y, int w, int h) {
    return QRect(TwipsToPixels(x), TwipsToPixels(y), TwipsToPixels(w), TwipsToPixels(h));
}

} // namespace

frmHdpKartisLK_All::frmHdpKartisLK_All(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHdpKartisLK_All"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    SetTitleButtons(this, false, false);
    setWindowTitle(QStringLiteral("הדפסת כרטסת לקוחות/ספקים ק.משנה,בנקים,חברות כרטיסי אשראי"));
    setFixedSize(TwipsToPixels(8400), TwipsToPixels(6450));

    fraKvuza = new QGroupBox(QStringLiteral("בחר קבוצה אחת בלבד"), this);
    fraKvuza->setObjectName(QStringLiteral("fraKvuza"));
    fraKvuza->setGeometry(Tw(4300, 120, 3900, 2250));
    const char16_t* const groups[5] = {u"לקוחות", u"ספקים/ק. משנה", u"בנקים", u"חברות כרטיסי אשראי",
                                       u"סעיפי מאזן שונים"};
    // The loop index is the group number used throughout: optKvuzaClick, KartisGroupWord and
    // KartisGroupOf all receive it, so the order of these captions matters.
    for (int i = 0; i < 5; ++i) {
        auto* o = new QRadioButton(QString::fromUtf16(groups[i]), fraKvuza);
        o->setObjectName(QStringLiteral("optKvuza_%1").arg(i));
        o->setGeometry(Tw(150, 330 + i * 360, 3600, 330));
        connect(o, &QRadioButton::clicked, this, [this, i] { optKvuzaClick(i); });
        optKvuza[std::size_t(i)] = o;
    }
    fraMiun = new QGroupBox(QStringLiteral("אפשרויות מיון"), this);
    fraMiun->setObjectName(QStringLiteral("fraMiun"));
    fraMiun->setGeometry(Tw(200, 120, 3900, 2250));
    const char16_t* const orders[6] = {u"לפי מספר רץ", u"לפי שם", u"לפי קוד אלפא נומרי", u"לפי קוד נומרי",
                                       u"לפי שם עיר", u"לפי שם רחוב"};
    // Here too the index is the meaning: 0 and 3 are the numeric orders, while 1, 2, 4 and 5 use
    // the name fields. OptMiunClick and relabel depend on this order.
    for (int i = 0; i < 6; ++i) {
        auto* o = new QRadioButton(QString::fromUtf16(orders[i]), fraMiun);
        o->setObjectName(QStringLiteral("optMiun_%1").arg(i));
        o->setGeometry(Tw(150, 300 + i * 310, 3600, 300));
        connect(o, &QRadioButton::clicked, this, [this, i] { OptMiunClick(i); });
        optMiun[std::size_t(i)] = o;
    }

    // Each range box gets the window's event filter, which is how Enter moves the focus on from
    // it.
    const auto box = [this](const char* name, QRect r) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setGeometry(r);
        t->installEventFilter(this);
        return t;
    };
    const auto label = [this](const char* name, const QString& text, QRect r) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(r);
        return l;
    };
    // The number fields and the name fields share the same positions, so only one set may be
    // visible at a time. The name set is hidden below to match the default order 0, and
    // ShowRangeFields swaps them afterwards.
    lblFromNumber = label("lblFromNumber", QStringLiteral("ממספר לקוח"), Tw(6200, 2600, 2000, 330));
    txtFromNumber = box("txtFromNumber", Tw(4300, 2580, 1800, 360));
    lblToNumber = label("lblToNumber", QStringLiteral("עד מספר לקוח"), Tw(2100, 2600, 2000, 330));
    txtToNumber = box("txtToNumber", Tw(200, 2580, 1800, 360));
    lblFromName = label("lblFromName", QStringLiteral("משם לקוח"), Tw(6200, 2600, 2000, 330));
    txtFromName = box("txtFromName", Tw(4300, 2580, 1800, 360));
    lblToName = label("lblToName", QStringLiteral("עד שם לקוח"), Tw(2100, 2600, 2000, 330));
    txtToName = box("txtToName", Tw(200, 2580, 1800, 360));
    // A QLabel has no clicked signal, so these two are made to look like links and their mouse
    // presses are caught in eventFilter.
    for (QLabel* l : {lblFromNumber, lblToNumber}) {
        l->setCursor(Qt::PointingHandCursor);
        l->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline"));
        l->installEventFilter(this);
    }
    for (QWidget* w : {static_cast<QWidget*>(lblFromName), static_cast<QWidget*>(txtFromName),
                       static_cast<QWidget*>(lblToName), static_cast<QWidget*>(txtToName)})
        w->setVisible(false);

    const auto list = [this](const char* name, QRect r) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(r);
        return c;
    };
    label("lblFromHatach", QStringLiteral("ממספר חתך"), Tw(6200, 3150, 2000, 330));
    cboFromHatach = list("cboFromHatach", Tw(4300, 3130, 1800, 360));
    label("lblToHatach", QStringLiteral("עד מספר חתך"), Tw(2100, 3150, 2000, 330));
    cboToHatach = list("cboToHatach", Tw(200, 3130, 1800, 360));
    label("lblFromMonth", QStringLiteral("מחודש קליטה"), Tw(6200, 3700, 2000, 330));
    cboFromMonth = list("cboFromMonth", Tw(4300, 3680, 1800, 360));
    label("lblToMonth", QStringLiteral("עד חודש קליטה"), Tw(2100, 3700, 2000, 330));
    cboToMonth = list("cboToMonth", Tw(200, 3680, 1800, 360));

    cmdIshur = new QPushButton(QStringLiteral("הדפסה"), this);
    cmdIshur->setObjectName(QStringLiteral("cmdIshur"));
    cmdIshur->setGeometry(Tw(5600, 4400, 2600, 500));
    cmdExcel = new QPushButton(QStringLiteral("העבר לאקסל"), this);
    cmdExcel->setObjectName(QStringLiteral("cmdExcel"));
    cmdExcel->setGeometry(Tw(2900, 4400, 2600, 500));
    cmdBitul = new QPushButton(QStringLiteral("צא ללא הדפסה"), this);
    cmdBitul->setObjectName(QStringLiteral("cmdBitul"));
    cmdBitul->setGeometry(Tw(200, 4400, 2600, 500));
    connect(cmdIshur, &QPushButton::clicked, this, &frmHdpKartisLK_All::cmdIshurClick);
    connect(cmdExcel, &QPushButton::clicked, this, &frmHdpKartisLK_All::cmdExcelClick);
    connect(cmdBitul, &QPushButton::clicked, this, &QWidget::close);

    lblMiun = label("lblMiun", QStringLiteral("מיון כרטסת"), Tw(6200, 5200, 2000, 330));
    Prg1 = new ProgressBar(this);
    Prg1->setObjectName(QStringLiteral("Prg1"));
    Prg1->setGeometry(Tw(200, 5200, 5900, 330));
    lblItrot = label("lblItrot", QStringLiteral("בדיקת יתרות"), Tw(6200, 5700, 2000, 330));
    Prg2 = new ProgressBar(this);
    Prg2->setObjectName(QStringLiteral("Prg2"));
    Prg2->setGeometry(Tw(200, 5700, 5900, 330));
    // These two grids are never shown and serve as data stores: vsCc takes the account list that
    // prepare() loads, and vsE the rows of the spreadsheet export.
    vsCc = new VsGrid(this);
    vsCc->setObjectName(QStringLiteral("vsCc"));
    vsE = new VsGrid(this);
    vsE->setObjectName(QStringLiteral("vsE"));
    vsE->setCols(11);
    vsE->setRows(0);
    for (QWidget* w : {static_cast<QWidget*>(lblMiun), static_cast<QWidget*>(Prg1),
                       static_cast<QWidget*>(lblItrot), static_cast<QWidget*>(Prg2), static_cast<QWidget*>(vsCc),
                       static_cast<QWidget*>(vsE)})
        w->setVisible(false);
    // Comes last because it fills boxes and lists created above.
    load();
}

frmHdpKartisLK_All::~frmHdpKartisLK_All() = default;

frmHdpKartisLK_All* frmHdpKartisLK_All::ShowWindow(QWidget* parent) {
    auto* w = new frmHdpKartisLK_All(parent);
    ShellShowChildWindow(w);
    return w;
}

// Checking a button from code doesn't emit clicked, so the click handlers don't run here. The kind
// word and the range defaults they would set are therefore filled in directly, for group 0 and
// order 0.
void frmHdpKartisLK_All::load() {
    PlaceFormCentred(this);
    optKvuza[0]->setChecked(true);
    optMiun[0]->setChecked(true);
    // Items start at 0 without gaps, so a list index equals its cut number and choice() can pass
    // the index on as it is. The default range is 0 to 98; cut 99 has to be chosen by hand.
    for (int n = 0; n <= 99; ++n) {
        const QString item = QStringLiteral(" %1 ").arg(n);
        cboFromHatach->addItem(item);
        cboToHatach->addItem(item);
    }
    cboFromHatach->setCurrentIndex(0);
    cboToHatach->setCurrentIndex(98);
    gChooseForKfula = false;
    kindWord_ = KartisGroupWord(0);
    gKartisPikadon = KartisTrustLayout();
    txtFromNumber->setText(QStringLiteral("1"));
    txtToNumber->setText(QString::number(gLkhCount));
    txtFromName->setText(kLowest);
    txtToName->setText(kHighest);
    // A month outside 1 to 12 falls back to the edge of the year: a first month of 0 becomes 1,
    // and a last month of 0 becomes 12.
    openedFromMonth_ = gKltFirstMonth >= 1 && gKltFirstMonth <= 12 ? gKltFirstMonth : 1;
    openedToMonth_ = gKltLastMonth >= 1 && gKltLastMonth <= 12 ? gKltLastMonth : 12;
    for (int m = 1; m <= 12; ++m) {
        const QString item = PadZeros(qint64(m), 2) + QStringLiteral(" - ") + MonthName(m);
        cboFromMonth->addItem(item);
        cboToMonth->addItem(item);
    }
    // List indexes are one less than the month, so an opening month of 4 selects index 3. The
    // upper list starts at December whatever openedToMonth_ holds; that value still reaches the
    // run's choice separately.
    cboFromMonth->setCurrentIndex(openedFromMonth_ - 1);
    cboToMonth->setCurrentIndex(11);
    SetKeyboardHebrew();
}

bool frmHdpKartisLK_All::event(QEvent* e) {
    // The visibility test keeps the focus from going to the number box while the name fields have
    // taken its place.
    if (e->type() == QEvent::WindowActivate && txtFromNumber->isVisible()) txtFromNumber->setFocus();
    return QWidget::event(e);
}

// Serves the four range boxes and the two link labels. Returning true swallows the event, so a
// handled Enter or click goes no further.
bool frmHdpKartisLK_All::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress && (watched == lblFromNumber || watched == lblToNumber)) {
        ChooseRangeLakoach(watched == lblFromNumber);
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Both the main and the keypad Enter lead from the lower field to the upper one and then
        // to the print button, so a range can be typed and confirmed from the keyboard. For other
        // watched objects the key carries on as usual.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == txtFromNumber) txtToNumber->setFocus();
            else if (watched == txtFromName) txtToName->setFocus();
            else if (watched == txtToNumber || watched == txtToName) cmdIshur->setFocus();
            else return false;
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void frmHdpKartisLK_All::closeEvent(QCloseEvent* e) {
    // closed_ limits the return to the main menu to the first close event.
    if (!closed_) {
        closed_ = true;
        ShellBackToMainMenu();
    }
    QWidget::closeEvent(e);
}

// 1 shows the number fields and 2 the name fields; any other value leaves the form as it is.
void frmHdpKartisLK_All::ShowRangeFields(int which) {
    if (which != 1 && which != 2) return;
    const bool numbers = which == 1;
    for (QWidget* w : {static_cast<QWidget*>(lblFromNumber), static_cast<QWidget*>(txtFromNumber),
                       static_cast<QWidget*>(lblToNumber), static_cast<QWidget*>(txtToNumber)})
        w->setVisible(numbers);
    for (QWidget* w : {static_cast<QWidget*>(lblFromName), static_cast<QWidget*>(txtFromName),
                       static_cast<QWidget*>(lblToName), static_cast<QWidget*>(txtToName)})
        w->setVisible(!numbers);
}

// Writes only the labels of the set that the order uses: 0 and 3 the number labels, the rest the
// name labels. City and street captions don't contain the kind word, so for those orders a change
// of group alters nothing visible.
void frmHdpKartisLK_All::relabel(int orderOn) {
    const QString& w = kindWord_;
    switch (orderOn) {
    case 0:
        lblFromNumber->setText(QStringLiteral("ממספר ") + w);
        lblToNumber->setText(QStringLiteral("עד מספר ") + w);
        break;
    case 1:
        lblFromName->setText(QStringLiteral("משם ") + w);
        lblToName->setText(QStringLiteral("עד שם ") + w);
        break;
    case 2:
        lblFromName->setText(QStringLiteral("מקוד ") + w);
        lblToName->setText(QStringLiteral("עד קוד ") + w);
        break;
    case 3:
        lblFromNumber->setText(QStringLiteral("מקוד ") + w);
        lblToNumber->setText(QStringLiteral("עד קוד ") + w);
        break;
    case 4:
        lblFromName->setText(QStringLiteral("משם עיר"));
        lblToName->setText(QStringLiteral("עד שם עיר"));
        break;
    case 5:
        lblFromName->setText(QStringLiteral("משם רחוב"));
        lblToName->setText(QStringLiteral("עד שם רחוב"));
        break;
    default: break;
    }
}

// Returns the first checked index below count, or 0 when nothing is checked, so callers always get
// a usable index. The groups are passed with a count of 5 although the array type has six places;
// the null test covers places without a button.
int frmHdpKartisLK_All::optionOn(const std::array<QRadioButton*, 6>& options, int count) const {
    for (int i = 0; i < count; ++i)
        if (options[std::size_t(i)] && options[std::size_t(i)]->isChecked()) return i;
    return 0;
}

// Only the wording follows the group. The range values already typed stay, unlike in OptMiunClick,
// which resets them.
void frmHdpKartisLK_All::optKvuzaClick(int index) {
    if (index < 0 || index > 4) return;
    kindWord_ = KartisGroupWord(index);
    relabel(optionOn(optMiun, 6));
}

// Each change of order puts the range back to its widest, because limits typed for one order mean
// nothing in another. Order 0 runs from 1 to gLkhCount, so 250 accounts give 1 to 250; order 3
// compares codes instead of running numbers and therefore gets 999999999 as its upper limit.
void frmHdpKartisLK_All::OptMiunClick(int index) {
    if (index < 0 || index > 5) return;
    const bool numbers = index == 0 || index == 3;
    ShowRangeFields(numbers ? 1 : 2);
    relabel(index);
    if (numbers) {
        txtFromNumber->setText(QStringLiteral("1"));
        txtToNumber->setText(index == 0 ? QString::number(gLkhCount) : QStringLiteral("999999999"));
        txtFromNumber->setFocus();
    } else {
        txtFromName->setText(kLowest);
        txtToName->setText(kHighest);
        txtFromName->setFocus();
    }
}

// The globals have to be set before the chooser opens, and its answer comes back in
// gChosenLakoach. A number below 1 leaves the range box as it was; otherwise it goes into the box
// beside the clicked label.
void frmHdpKartisLK_All::ChooseRangeLakoach(bool fromLabel) {
    gChooseSortCol = 2;
    gHafkadaKind = 0;
    gLakoachKind = kKindCustomers;
    gChoosePickMode = 1;
    frmChooseCust::ShowChooser(this);
    // The menus are hidden again once the chooser has returned, before the result is looked at, so
    // this happens without a pick as well.
    ShellHideMenusForForm();
    if (gChosenLakoach < 1) return;
    (fromLabel ? txtFromNumber : txtToNumber)->setText(QString::number(gChosenLakoach));
}

// Takes a snapshot of the form. Range limits are passed as typed text, to be checked later by
// prepare(); months are passed as zero-based list indexes, so March is 2, while the opened months
// next to them are real month numbers.
KartisGroupChoice frmHdpKartisLK_All::choice() const {
    KartisGroupChoice c;
    c.group = optionOn(optKvuza, 5);
    c.order = optionOn(optMiun, 6);
    c.fromNumber = txtFromNumber->text();
    c.toNumber = txtToNumber->text();
    c.fromName = txtFromName->text();
    c.toName = txtToName->text();
    c.fromCut = cboFromHatach->currentIndex();
    c.toCut = cboToHatach->currentIndex();
    c.fromMonthIndex = cboFromMonth->currentIndex();
    c.toMonthIndex = cboToMonth->currentIndex();
    c.openedFromMonth = openedFromMonth_;
    c.openedToMonth = openedToMonth_;
    c.kindWord = kindWord_;
    return c;
}

// Returns true only when c is checked and the account list and chains are ready for a run. On
// false the user may still be at the form, or the window may be closing, so callers must return at
// once.
bool frmHdpKartisLK_All::prepare(KartisGroupChoice& c) {
    c = choice();
    // The check receives c itself, and on failure its number limits are copied back into the
    // boxes, so the user sees the values as the check left them.
    if (!CheckKartisGroupRanges(c)) {
        txtFromNumber->setText(c.fromNumber);
        txtToNumber->setText(c.toNumber);
        return false;
    }
    const KartisGroupInfo info = KartisGroupOf(c.group);
    gLakoachKind = info.lakoachKind;
    // The class's list; one marked or missing is built from the index first.
    if (!ChooseGridFile(info.lakoachKind).isEmpty()) LoadPickList(info.lakoachKind, *vsCc->gridModel());
    // Customers alone need this further file; gMakorKind is set first, before the file is opened.
    if (info.lakoachKind == kKindCustomers) {
        gMakorKind = 1;
        OpenFileNikooiMakor();
    }
    // A list of one row or none counts as an empty group. There is nothing to choose from then, so
    // the window closes, with a message only if the group has one.
    if (vsCc->Rows() <= 1) {
        if (!info.emptyMessage.isEmpty()) ShowMessage(info.emptyMessage, QString(), false);
        close();
        return false;
    }
    if (!CheckKartisGroupCuts(c)) return false;

    // The rebuild works on the entry file, so that is opened first. Both callers fetch the
    // KartisYear only after prepare() returns, and so after the chains are rebuilt.
    OpenFileKlt();
    lblMiun->setVisible(true);
    lblItrot->setVisible(true);
    WindowProgress progress;
    progress.setWindow(this);
    RebuildKartisChainsLK(gKartisPikadon, &progress);
    cmdIshur->setEnabled(true);
    cmdBitul->setEnabled(true);
    // The global count is taken from the file again after the rebuild, so that later range checks
    // against gKltCount match what the file holds.
    gKltCount = gKltFile.count();
    return true;
}

// Removes the two captions shown by prepare() together with both progress bars, so the form looks
// as it did before the run.
void frmHdpKartisLK_All::hideWork() {
    for (QWidget* w : {static_cast<QWidget*>(lblMiun), static_cast<QWidget*>(Prg1),
                       static_cast<QWidget*>(lblItrot), static_cast<QWidget*>(Prg2)})
        w->setVisible(false);
}

void frmHdpKartisLK_All::cmdIshurClick() {
    KartisGroupChoice c;
    // c is filled by prepare() through its reference parameter and isn't usable when it returns
    // false.
    if (!prepare(c)) return;
    {
        HourglassScope hourglass;
        const auto year = KartisYear::Current(gKartisPikadon);
        WindowProgress progress;
        progress.setWindow(this);
        // The run goes through the account list that prepare() left in vsCc and fills the same
        // card object again on each step, so a card must be used up before the next call. begin()
        // has to come before the first card and end() after the last.
        KartisGroupRun run(c, *year, *vsCc->gridModel(), &progress);
        KartisGroupPrinter printer(c, *year, gKartisPikadon);
        printer.begin();
        KartisGroupCard card;
        while (run.next(card)) printer.card(card);
        hideWork();
        printer.end();
    }
}

void frmHdpKartisLK_All::cmdExcelClick() {
    KartisGroupChoice c;
    if (!prepare(c)) return;
    // Declared outside the block because they are needed after it, when the hourglass and the
    // progress object are gone and the closing messages appear with a normal cursor.
    QString written;
    bool opened = false;
    {
        HourglassScope hourglass;
        const auto year = KartisYear::Current(gKartisPikadon);
        WindowProgress progress;
        progress.setWindow(this);
        KartisGroupRun run(c, *year, *vsCc->gridModel(), &progress);
        VsGridModel& grid = *vsE->gridModel();
        // vsE lives as long as the window, so rows of an earlier export are dropped first;
        // otherwise they would be written again and would also defeat the empty test below.
        grid.setRows(0);
        KartisGroupSheet sheet(c, *year, gKartisPikadon, grid);
        KartisGroupCard card;
        while (run.next(card)) sheet.card(card);
        hideWork();
        // No rows means that no card passed the limits. Leaving here keeps the clipboard as it was
        // and writes no file, and the form stays open for another choice.
        if (grid.rows() == 0) {
            ShowMessage(QStringLiteral("אין כרטיסים לפי הבחירה"), QString(), true);
            return;
        }
        // The cards also go to the clipboard as text, before the workbook is saved, so they can
        // still be pasted if saving fails.
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setText(sheet.clipText());
        SpreadsheetBook book;
        sheet.fillBook(book);
        written = SaveAndOpenSpreadsheet(book, CurrentFolder(), QStringLiteral("kartiset"), &opened);
    }
    // An empty path stands for a failed save. The window then stays open so the export can be
    // tried again, whereas a successful one closes it.
    if (written.isEmpty()) {
        ShowMessage(QStringLiteral("לא ניתן לכתוב את קובץ הגיליון בתיקיה ") + CurrentFolder(), QString(), true);
        return;
    }
    TellWhereWorkbookLies(written, opened);
    close();
}

} // namespace kem
