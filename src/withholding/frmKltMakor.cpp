/*
 * Runs the withholding window, which takes in deductions month by month and also shows them as a
 * monthly list, a period detail or a ledger by party. The globals set before the window is made
 * choose one of these modes in load(), and gMakorKind 2 turns the customers' wording and columns
 * into the suppliers'. Records come from gMakorFile through FillMakorGrid into the grid VsM. In
 * entry mode they go back through rowOf, the row checks and SaveMakorMonth, which rewrites the
 * month held in PeriodMonth. GridReady and ComboReady are lowered while code fills the grid or the
 * period list, so that the handlers do not take this for the user's work.
 */
#include "withholding/frmKltMakor.h"

#include <algorithm>
#include <vector>

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/frmChooseCust.h"
#include "masterdata/globals.h"
#include "masterdata/indexglobals.h"
#include "platform/Interaction.h"
#include "platform/TextAlign.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "platform/cp1255.h"
#include "shared/ComputerDate.h"
#include "shared/globals.h"
#include "shared/mamfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
#include "vat/globals.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QChar Q(u'"');
// The column keys of VsM in grid order, matched by index with kWidths and kHeadings, so the three
// arrays must change together. The order also matters to MoveToNextEntryCell, which steps to
// column c + 1.
const char* const kKeys[12] = {"siduri", "shana", "hodesh", "yom", "misparlk", "kodlk", "shamlakoha",
                               "misparcheck", "forhesh", "bruto", "masmakor", "mam"};
constexpr int kWidths[12] = {600, 525, 495, 405, 810, 990, 2385, 915, 855, 1410, 1200, 1215};
const char* const kHeadings[12] = {"סדורי", "שנה", "חודש", "יום", "מס' לקוח", "קוד", "שם לקוח",
                                   "מס' השיק", "עבור חש'", "סכום ברוטו", "מס במקור", "מע\"מ שנוכה"};
const QColor kReportFixedBack(255, 255, 128);
const QColor kReportBack(192, 255, 255);
// This text doubles as the state of the show-all button: cmdShow_Click compares the button's
// caption with it to learn which of the two grids is on the screen.
const QString kHideShowAll = QStringLiteral("הסתר תצוגת כל הנתונים השמורים והצג את טבלת הקליטה");

// The answer is stored in gMsgAnswer, so an earlier answer still needed must be read before this
// call.
void Tell(const QString& text, const QString& title = QString()) {
    Beep();
    MsgBoxRequest r;
    r.text = text;
    r.title = title;
    gMsgAnswer = ShowMsgBox(r);
}


// A withholding record as the grids show it.
struct MakorRecord {
    // The record's number in gMakorFile, kept beside the copy because sorting separates a row from
    // its place in the file. The grids show it in the serial column.
    std::int32_t record = 0;
    RecKlk rec{};
};

} // namespace

// build() must come before load(), which fills and shows the widgets made there. With
// WA_DeleteOnClose the object destroys itself when the window closes.
frmKltMakor::frmKltMakor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmKltMakor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("מס במקור"));
    build();
    load();
}

frmKltMakor::~frmKltMakor() = default;

// The constructor already reads gMakorKind, gMakorMode, gMakorReport and gMakorKarteset, so the
// caller sets them first. The returned pointer is good until the window is closed, since closing
// deletes the window.
frmKltMakor* frmKltMakor::ShowKltMakor() {
    auto* w = new frmKltMakor;
    ShellShowChildWindow(w);
    return w;
}

// Resolves a key set in build(), so code that goes through it does not depend on column numbers.
// The literal ranges, such as those in the report heading, still do.
int frmKltMakor::col(const char* key) const { return VsM->ColIndex(QString::fromLatin1(key)); }

// The last amount column in view: the VAT column for suppliers, otherwise the tax column, because
// load() hides VAT for customers. It marks where an entry row ends and where the page number is
// printed.
int frmKltMakor::lastAmountCol() const { return col(gMakorKind == 2 ? "mam" : "masmakor"); }

// Makes the widgets for the four modes alike, without looking at the mode; load() then shows what
// the chosen mode needs.
void frmKltMakor::build() {
    VsM = new VsGrid(this);
    VsM->setObjectName(QStringLiteral("VsM"));
    // Twelve keyed columns and three hidden ones without a key. Hidden column 12 receives the
    // ledger's ordering text in FillMakorGrid.
    VsM->setCols(15);
    VsM->setRows(1);
    VsM->setFixedRows(1);
    VsM->setFixedCols(0);
    for (int c = 0; c < 12; ++c) {
        VsM->setColKey(c, QString::fromLatin1(kKeys[c]));
        VsM->setColWidth(c, kWidths[c]);
        VsM->setTextMatrix(0, c, QString::fromUtf8(kHeadings[c]));
    }
    for (int c = 12; c < 15; ++c) VsM->setColHidden(c, true);
    for (const char* k : {"bruto", "masmakor", "mam"}) {
        VsM->setColFormat(col(k), kAmountTextMask);
        VsM->setColAlignment(col(k), CellAlign::RightCenter);
    }

    // The list of saved records that takes the place of VsM in entry mode. It has two heading rows
    // and its own column order, and FillMakorShowAll writes to it by column number, so a changed
    // order here must be followed there.
    vsM1 = new VsGrid(this);
    vsM1->setObjectName(QStringLiteral("vsM1"));
    const char* const allKeys[11] = {"siduri", "hodesh", "peraon", "misparlk", "kodlk", "shamlakoha",
                                     "misparcheck", "forhesh", "bruto", "masmakor", "mam"};
    const char* const allHead1[11] = {"", "חודש", "", "מספר", "", "", "", "", "", "", ""};
    const char* const allHead2[11] = {"סדורי", "קליטה", "תאריך השיק", "לקוח", "קוד", "שם לקוח",
                                      "מס' השיק", "עבור חש'", "סכום ברוטו", "מס במקור", "מע\"מ שנוכה"};
    constexpr int allWidths[11] = {570, 645, 1245, 570, 990, 2385, 840, 855, 1410, 1200, 1215};
    vsM1->setCols(13);
    vsM1->setRows(2);
    vsM1->setFixedRows(2);
    vsM1->setFixedCols(0);
    for (int c = 0; c < 11; ++c) {
        vsM1->setColKey(c, QString::fromLatin1(allKeys[c]));
        vsM1->setColWidth(c, allWidths[c]);
        vsM1->setTextMatrix(0, c, QString::fromUtf8(allHead1[c]));
        vsM1->setTextMatrix(1, c, QString::fromUtf8(allHead2[c]));
    }
    // Columns 8 to 10 are the gross, the tax and the VAT.
    for (int c = 8; c <= 10; ++c) vsM1->setColFormat(c, kAmountTextMask);
    vsM1->setColHidden(11, true);
    vsM1->setColHidden(12, true);
    vsM1->hide();

    cboTkoofatMasmakor = new QComboBox(this);
    cboTkoofatMasmakor->setObjectName(QStringLiteral("cboTkoofatMasmakor"));
    cboTkoofatMasmakor->setMinimumWidth(TwipsToPixels(2055));
    cmdShmor = new QPushButton(QStringLiteral("שמור את הנתונים"), this);
    cmdShmor->setObjectName(QStringLiteral("cmdShmor"));
    cmdShmor->setStyleSheet(QStringLiteral("background-color: rgb(0, 192, 0)"));
    cmdBitul = new QPushButton(QStringLiteral("צא ללא שמירה"), this);
    cmdBitul->setObjectName(QStringLiteral("cmdBitul"));
    cmdBitul->setStyleSheet(QStringLiteral("background-color: rgb(255, 192, 192)"));
    cmdShow = new QPushButton(QStringLiteral("הצג את כל הנתונים השמורים"), this);
    cmdShow->setObjectName(QStringLiteral("cmdShow"));
    cmdShow->setStyleSheet(QStringLiteral("background-color: rgb(192, 255, 192)"));
    cmdPrint = new QPushButton(QStringLiteral("הדפסה"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setStyleSheet(QStringLiteral("background-color: rgb(192, 255, 255); font-weight: bold"));
    lblSach = new QLabel(QStringLiteral("סה") + Q + QStringLiteral("כ"), this);
    lblSach->setObjectName(QStringLiteral("lblSach"));
    lblBruto = new QLabel(this);
    lblBruto->setObjectName(QStringLiteral("lblBruto"));
    lblMasMakor = new QLabel(this);
    lblMasMakor->setObjectName(QStringLiteral("lblMasMakor"));
    lblMam = new QLabel(this);
    lblMam->setObjectName(QStringLiteral("lblMam"));
    for (QLabel* l : {lblBruto, lblMasMakor, lblMam}) {
        SetTextAlign(l, TextAlign::Right);
        l->setMinimumWidth(TwipsToPixels(1215));
    }
    txtFromNumber = new QLineEdit(QStringLiteral("1"), this);
    txtFromNumber->setObjectName(QStringLiteral("txtFromNumber"));
    txtToNumber = new QLineEdit(this);
    txtToNumber->setObjectName(QStringLiteral("txtToNumber"));
    for (QLineEdit* e : {txtFromNumber, txtToNumber}) {
        e->setMaxLength(6);
        SetTextAlign(e, TextAlign::Right);
        e->setMaximumWidth(TwipsToPixels(900));
    }
    lblFromNumber = new QLabel(QStringLiteral("ממספר לקוח"), this);
    lblFromNumber->setObjectName(QStringLiteral("lblFromNumber"));
    lblToNumber = new QLabel(QStringLiteral("עד מספר לקוח"), this);
    lblToNumber->setObjectName(QStringLiteral("lblToNumber"));
    cboFromMonth = new QComboBox(this);
    cboFromMonth->setObjectName(QStringLiteral("cboFromMonth"));
    cboToMonth = new QComboBox(this);
    cboToMonth->setObjectName(QStringLiteral("cboToMonth"));
    lblFromMonth = new QLabel(QStringLiteral("מחודש קליטה"), this);
    lblFromMonth->setObjectName(QStringLiteral("lblFromMonth"));
    lblToMonth = new QLabel(QStringLiteral("עד חודש קליטה"), this);
    lblToMonth->setObjectName(QStringLiteral("lblToMonth"));
    for (QLabel* l : {lblFromNumber, lblToNumber, lblFromMonth, lblToMonth}) l->setStyleSheet(QStringLiteral("color: blue"));

    auto* layout = new QVBoxLayout(this);
    auto* ranges = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{lblFromNumber, txtFromNumber, lblToNumber, txtToNumber,
                                                      lblFromMonth, cboFromMonth, lblToMonth, cboToMonth})
        ranges->addWidget(w);
    ranges->addStretch();
    layout->addLayout(ranges);
    layout->addWidget(VsM, 1);
    layout->addWidget(vsM1, 1);
    auto* totals = new QHBoxLayout;
    totals->addWidget(cboTkoofatMasmakor);
    totals->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{lblSach, lblBruto, lblMasMakor, lblMam}) totals->addWidget(w);
    layout->addLayout(totals);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdShow, cmdShmor, cmdPrint, cmdBitul}) buttons->addWidget(w);
    layout->addLayout(buttons);
    // These start hidden because they belong to some of the modes; load(), showEntryControls() and
    // resetEntry() decide when they appear.
    for (QWidget* w : std::initializer_list<QWidget*>{cmdShmor, cmdBitul, cmdPrint, lblMam, txtFromNumber, txtToNumber,
                                                      lblFromNumber, lblToNumber, cboFromMonth, cboToMonth,
                                                      lblFromMonth, lblToMonth})
        w->hide();
    // There is nothing to print until a report has been filled; cboTkoofatMasmakor_Click and the
    // ledger branch of cmdShow_Click enable the button.
    cmdPrint->setEnabled(false);
    resize(TwipsToPixels(11910), TwipsToPixels(6105));

    // The activated signal comes from the user's choice and not from setCurrentIndex, so code can
    // move the list without loading a month. Where loading is wanted, choosePeriod calls the
    // handler itself.
    connect(cboTkoofatMasmakor, &QComboBox::activated, this, [this] { cboTkoofatMasmakor_Click(); });
    connect(cmdShmor, &QPushButton::clicked, this, &frmKltMakor::cmdShmor_Click);
    connect(cmdBitul, &QPushButton::clicked, this, &frmKltMakor::cmdBitul_Click);
    connect(cmdShow, &QPushButton::clicked, this, &frmKltMakor::cmdShow_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmKltMakor::cmdPrint_Click);
    connect(VsM, &VsGrid::BeforeRowColChange, this, &frmKltMakor::onBeforeRowColChange);
    // The serial column shows the record number and is not for typing, so a cursor that lands
    // there is sent on to the day. The new column is no longer the serial one, which ends the
    // jump.
    connect(VsM, &VsGrid::AfterRowColChange, this, [this](int, int, int newRow, int newCol) {
        if (mode_ == Mode::Entry && newCol == col("siduri") && newRow >= fixedRows_) VsM->Select(newRow, col("yom"));
    });
    connect(VsM, &VsGrid::AfterEdit, this, &frmKltMakor::onAfterEdit);
    connect(VsM, &VsGrid::KeyPress, this, [this](int& key) {
        // Enter is consumed in each mode by setting the key to 0, but it moves the cursor just in
        // entry mode. While a cell is being edited, onKeyPressEdit does the same work.
        if (key != kKeyReturn) return;
        key = 0;
        if (mode_ == Mode::Entry) MoveToNextEntryCell();
    });
    connect(VsM, &VsGrid::KeyPressEdit, this, &frmKltMakor::onKeyPressEdit);
    connect(VsM, &VsGrid::DblClick, this, &frmKltMakor::PickFromTable);
    connect(VsM, &VsGrid::MouseMove, this, [this](int, int, double, double) {
        if (VsM->MouseCol() == col("misparlk") && VsM->MouseRow() > 0)
            VsM->setToolTipText(QStringLiteral("לחץ כאן לחיצה כפולה עם העכבר לצורך שליפת ") + PartyWord +
                                QStringLiteral(" ") + QStringLiteral("מתוך טבלה"));
        else
            VsM->setToolTipText(QString());
    });
    // The page number of a printout in the first heading row.
    connect(VsM, &VsGrid::StartPage, this, [this](int, bool&) {
        // cmdPrint_Click sets the counter to zero before printing, so the first page becomes 1,
        // and clears the label cell afterwards.
        ++gGridPrintCount;
        VsM->setTextMatrix(0, PageLabelCol, QStringLiteral("דף ") + QString::number(gGridPrintCount));
    });
    connect(VsM, &VsGrid::GetHeaderRow, this, [](int, int& headerRow) { headerRow = -1; });
}

// Turns the calling globals into one mode, tested in this order: entry, monthly report, ledger,
// and detail when none of them is set. The order decides if several are set at once.
void frmKltMakor::load() {
    const bool suppliers = gMakorKind == 2;
    if (gMakorMode == 1) mode_ = Mode::Entry;
    else if (gMakorReport == 1) mode_ = Mode::Monthly;
    else if (gMakorKarteset) mode_ = Mode::Ledger;
    else mode_ = Mode::Detail;
    ShowAllFilled = false;
    // Held down until the end of load(), so that onBeforeRowColChange does not check rows while
    // the grid is being set up.
    GridReady = false;
    gChooseForKfula = false;
    NumberMessageShown = false;
    gDirty = false;
    PartyWord = MakorPartyWord(gMakorKind);

    QString caption;
    switch (mode_) {
    case Mode::Entry:
        caption = suppliers ? QStringLiteral("ניכויים במקור לספקים/קבלני משנה")
                            : QStringLiteral("קליטת ניכויים במקור ע") + Q + QStringLiteral("י לקוחות");
        break;
    case Mode::Monthly:
        caption = QStringLiteral("דו") + Q +
                  (suppliers ? QStringLiteral("ח קליטה חודשי ניכויים במקור לספקים/קבלני משנה")
                             : QStringLiteral("ח קליטה חודשי ניכויים במקור ע") + Q + QStringLiteral("י לקוחות"));
        break;
    case Mode::Ledger:
        caption = suppliers ? QStringLiteral("כרטסת מס במקור לפי ספקים/קבלני משנה")
                            : QStringLiteral("כרטסת מס במקור לפי לקוחות - מנכים");
        break;
    case Mode::Detail:
        caption = suppliers ? QStringLiteral(" פרוט ניכויים במקור-ספקים/קבלני משנה לטופס 102")
                            : QStringLiteral("פרוט ניכויים במקור ע") + Q + QStringLiteral("י לקוחות לדו'ח מקדמות מס הכנסה");
        break;
    }
    setWindowTitle(caption);

    // The VAT column exists in both kinds but is hidden for customers, so column numbers stay the
    // same for both.
    VsM->setColHidden(col("mam"), !suppliers);
    if (suppliers) {
        VsM->setTextMatrix(0, col("misparlk"), QStringLiteral("מס' ספק"));
        VsM->setTextMatrix(0, col("shamlakoha"), QStringLiteral("שם ספק"));
        lblMam->show();
    }
    OpenFileLkh();
    OpenFileNikooiMakor();
    // Must be set before buildReportHeader(), which formats the page number's cell.
    PageLabelCol = lastAmountCol();

    if (mode_ != Mode::Entry) {
        VsM->setEditable(GridEditable::None);
        // Report cells hold their texts as shown: rows and totals through
        // AmountText, the ledger's subtotals "#,##0.00".
        for (const char* k : {"bruto", "masmakor", "mam"}) VsM->setColFormat(col(k), QString());
        cmdPrint->show();
        for (QWidget* w : std::initializer_list<QWidget*>{cmdShmor, cmdBitul, lblSach, lblBruto, lblMasMakor, lblMam})
            w->hide();
        // This moves the column headings from row 0 down to row 5. The suppliers' headings above
        // are therefore written to row 0 before it, and the ledger's headings below go to row
        // fixedRows_ - 1 after it.
        buildReportHeader();
        if (mode_ == Mode::Ledger) {
            VsM->setTextMatrix(fixedRows_ - 1, col("shana"), QStringLiteral("תאריך"));
            VsM->setTextMatrix(fixedRows_ - 1, col("misparcheck"), QStringLiteral("מס' שיק"));
            VsM->setTextMatrix(fixedRows_ - 1, col("forhesh"), QStringLiteral("חש'"));
            // The ledger writes the whole date into the year column, so a separate day column has
            // no use there.
            VsM->setColHidden(col("yom"), true);
            txtFromNumber->setText(QStringLiteral("1"));
            // The number boxes start at 1 and the last record of the index, and the month lists at
            // January and December, so a ledger asked for at once covers the whole year and the
            // whole index.
            txtToNumber->setText(QString::number(gLkhCount));
            for (QComboBox* c : {cboFromMonth, cboToMonth}) {
                c->clear();
                for (int m = 1; m <= 12; ++m) c->addItem(PadZeros(qint64(m), 2) + QStringLiteral(" - ") + MonthName(m));
            }
            cboFromMonth->setCurrentIndex(0);
            cboToMonth->setCurrentIndex(11);
            for (QWidget* w : std::initializer_list<QWidget*>{txtFromNumber, txtToNumber, lblFromNumber, lblToNumber,
                                                              cboFromMonth, cboToMonth, lblFromMonth, lblToMonth})
                w->show();
            cboTkoofatMasmakor->hide();
            cmdShow->setText(QStringLiteral("הצג את הכרטסת"));
        }
    } else {
        VsM->setEditable(GridEditable::KeyboardMouse);
        lblSach->show();
    }

    // Keeps cboTkoofatMasmakor_Click idle while the list is emptied and refilled.
    ComboReady = false;
    cboTkoofatMasmakor->clear();
    // The number of months in a reporting period. Suppliers follow DeductionsBimonthly() and
    // customers follow AdvancesBimonthly(): 2 when it is true, otherwise 1.
    PeriodKind = ((!suppliers && !AdvancesBimonthly()) || (suppliers && !DeductionsBimonthly())) ? 1 : 2;
    if (mode_ == Mode::Detail) {
        cboTkoofatMasmakor->addItem(QStringLiteral("נא בחר תקופת דיווח"));
        // Two-month periods carry the number of their second month: the loop gives 2, 4 up to 12,
        // and the item for 4 reads "04 - " followed by the names of months 3 and 4. FillMakorGrid
        // reads the month back from the first two characters, so that prefix must stay.
        for (int m = PeriodKind == 2 ? 2 : 1; m <= 12; m += PeriodKind)
            cboTkoofatMasmakor->addItem(PeriodKind == 2 ? PadZeros(qint64(m), 2) + QStringLiteral(" - ") + MonthName(m - 1) +
                                                              QStringLiteral("-") + MonthName(m)
                                                        : PadZeros(qint64(m), 2) + QStringLiteral(" - ") + MonthName(m));
    } else {
        cboTkoofatMasmakor->addItem(QStringLiteral("נא בחר חודש קליטה"));
        for (int m = 1; m <= 12; ++m) cboTkoofatMasmakor->addItem(PadZeros(qint64(m), 2) + QStringLiteral(" - ") + MonthName(m));
    }
    cboTkoofatMasmakor->setCurrentIndex(0);
    currentIndex_ = 0;
    // These two reports are filled by choosing a period, so they need no button; the ledger uses
    // it to build the list and entry mode to switch grids.
    if (mode_ == Mode::Monthly || mode_ == Mode::Detail) cmdShow->hide();
    ComboReady = true;
    if (mode_ == Mode::Entry) ShowMakorEntryTotals();
    // cmdShow_Click puts this caption back when the user leaves the list of saved records.
    SavedCaption = windowTitle();
    GridReady = true;
    PlaceFormCentred(this);
}

// Lays out six fixed rows: print stamp, credit line, file number with tax year, file name, report
// title and column headings. The title row is written again by setTitleRow once the period is
// known.
void frmKltMakor::buildReportHeader() {
    fixedRows_ = 6;
    VsM->setRows(6);
    VsM->setFixedRows(6);
    // The headings are copied to row 5 first, because the next loop blanks row 0 along with rows 1
    // to 4.
    for (int c = 0; c < 12; ++c) VsM->setTextMatrix(5, c, VsM->TextMatrix(0, c));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 15; ++c) VsM->setTextMatrix(r, c, QString());
    VsM->setMergeCells(MergeMode::Free);
    // Repeats one text over a run of cells. The first five rows are marked as merged further down,
    // so that neighbouring cells with the same text read as one.
    const auto across = [&](int row, int from, int to, const QString& text) {
        for (int c = from; c <= to; ++c) VsM->setTextMatrix(row, c, text);
    };
    const QString stamp = gPreparedBy + QStringLiteral("    ") + QStringLiteral("תאריך הדפסה:") +
                          ComputerDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("   ") +
                          QStringLiteral("שעת הדפסה:") + QTime::currentTime().toString(QStringLiteral("H:mm:ss"));
    across(0, 0, 8, stamp);
    VsM->setCell(CellProp::FontName, 0, 0, 1, 8, QStringLiteral("david"));
    VsM->setCell(CellProp::FontSize, 0, 0, 1, 8, 8.0);
    // The page number sits in column 10 or 11, clear of the stamp that fills columns 0 to 8 of the
    // same row.
    VsM->setCell(CellProp::FontBold, 0, PageLabelCol, true);
    VsM->setCell(CellProp::FontSize, 0, PageLabelCol, 12.0);
    VsM->setCell(CellProp::ForeColor, 0, PageLabelCol, QColor(Qt::black));
    // The index's built-in accounts and the income codes' links, as the
    // other reports on the file expect them.
    LinkKodimToIndex();
    FindSystemIndexAccounts();
    across(1, 0, 8, gCreditLine);
    const QColor blue(0, 0, 255);
    across(2, 0, 2, QStringLiteral("תיק במערכת:"));
    across(2, 3, 4, gTikNumber);
    VsM->setTextMatrix(2, col("bruto"), QStringLiteral("שנת מס:"));
    VsM->setTextMatrix(2, col("masmakor"), gShnatMas);
    VsM->setCell(CellProp::ForeColor, 2, 0, 2, col("masmakor"), blue);
    VsM->setCell(CellProp::FontBold, 2, 3, 2, 4, true);
    VsM->setCell(CellProp::FontSize, 2, 3, 2, 4, 12.0);
    VsM->setCell(CellProp::FontSize, 2, col("masmakor"), 11.0);
    across(3, 0, 2, QStringLiteral("שם התיק:"));
    across(3, 3, 8, gTikName);
    VsM->setCell(CellProp::ForeColor, 3, 3, 3, 8, blue);
    VsM->setCell(CellProp::FontBold, 3, 3, 3, 8, true);
    VsM->setCell(CellProp::FontSize, 3, 3, 3, 8, 12.0);
    VsM->setCell(CellProp::FontUnderline, 3, 3, 3, 8, true);
    setTitleRow(windowTitle());
    VsM->setCell(CellProp::FontBold, 4, 0, 4, 11, true);
    VsM->setCell(CellProp::FontSize, 4, 0, 4, 11, 12.0);
    VsM->setCell(CellProp::FontUnderline, 4, 0, 4, 11, true);
    VsM->setCell(CellProp::Alignment, 4, 0, 4, 11, int(CellAlign::CenterCenter));
    VsM->setCell(CellProp::FontUnderline, 5, 0, 5, 11, true);
    for (int r = 0; r < 5; ++r) VsM->setMergeRow(r, true);
    VsM->setBackColorFixed(kReportFixedBack);
    VsM->setBackColor(kReportBack);
}

// Writes the same cells each time, so a title with a period replaces the earlier one. Callers
// build the text from windowTitle(), which stays without the period, so periods do not pile up.
void frmKltMakor::setTitleRow(const QString& title) {
    for (int c = 1; c <= 10; ++c) VsM->setTextMatrix(4, c, title);
}

// ---- Filling the grids ---------------------------------------------------------------

void frmKltMakor::FillMakorGrid() {
    // Zeroed before the early returns below, so a period without records does not keep the figures
    // of the one before. Rows are appended to the grid: reports cut it to its headings here, while
    // in entry mode the caller has to do so first.
    TotalGross = TotalTax = TotalVat = 0;
    RecipientCount = 0;
    // One flag for each index number, with one extra place so that numbers starting at 1 can be
    // used directly. It lets RecipientCount count a party once however many rows it has.
    std::vector<bool> seen(std::size_t(std::max(gLkhCount, 0)) + 1, false);
    if (mode_ != Mode::Entry) VsM->setRows(fixedRows_);
    if (mode_ != Mode::Ledger) {
        // Index 0 is the line asking for a choice and 1 to 12 are possible periods. The ledger
        // skips this and relies on the number and month ranges that cmdShow_Click has set.
        const int index = cboTkoofatMasmakor->currentIndex();
        if (index < 1 || index > 12) return;
        // Taken from the item's text and not from its index, because they differ for two-month
        // periods: index 2 reads "04 - ...", which gives 4. It is set before the return on an
        // empty file, since AddMakorEntryRow needs the month for the first row.
        PeriodMonth = int(Val(cboTkoofatMasmakor->currentText().left(2)));
    }
    // Deduction records start at number 2, so a smaller count means there are none.
    if (gMakorCount < 2) return;

    std::vector<MakorRecord> rows;
    {
        RecordScanner scan(gMakorFile, 2, gMakorCount);
        while (const RecKlk* k = scan.nextAs<RecKlk>()) {
            // The ledger takes records by party number and entry month, with both ends included.
            // The other modes take the chosen month, and a two-month detail also takes the month
            // before: with PeriodMonth 4, months 3 and 4.
            const bool take = mode_ == Mode::Ledger
                                  ? k->lakoach >= FromNumber && k->lakoach <= ToNumber && k->month >= gFromMonth &&
                                        k->month <= gToMonth
                                  : k->month == PeriodMonth ||
                                        (mode_ == Mode::Detail && PeriodKind == 2 && k->month == PeriodMonth - 1);
            if (take) rows.push_back({scan.number(), *k});
        }
    }
    // Turns a date stored as day, month, year into year, month, day, so that comparing texts
    // compares dates: "05032024" becomes "20240305".
    const auto dateKey = [](const RecKlk& k) {
        const QString d = k.deductionDate.str();
        return d.right(4) + d.mid(2, 2) + d.left(2);
    };
    // Ordered by party, then entry month, then date, with equal records left in file order.
    // cmdShow_Click adds subtotals on the party number, which needs the rows of one party to stand
    // together.
    if (mode_ == Mode::Ledger)
        std::stable_sort(rows.begin(), rows.end(), [&](const MakorRecord& a, const MakorRecord& b) {
            if (a.rec.lakoach != b.rec.lakoach) return a.rec.lakoach < b.rec.lakoach;
            if (a.rec.month != b.rec.month) return a.rec.month < b.rec.month;
            return dateKey(a.rec) < dateKey(b.rec);
        });

    const bool suppliers = gMakorKind == 2;
    for (const MakorRecord& m : rows) {
        const RecKlk& k = m.rec;
        const int r = VsM->Rows();
        VsM->setRows(r + 1);
        const QString date = k.deductionDate.str();
        VsM->setTextMatrix(r, col("siduri"), QString::number(m.record));
        // The year and month columns change meaning with the mode. For "05032024" the ledger shows
        // 05/03/24 in the year column and the record's entry month beside it; the other modes
        // split the deduction date into 2024, 03 and 05. The entry month can differ from the month
        // of the date.
        if (mode_ == Mode::Ledger) {
            VsM->setTextMatrix(r, col("shana"), date.left(2) + QStringLiteral("/") + date.mid(2, 2) + QStringLiteral("/") +
                                                    date.right(2));
            VsM->setTextMatrix(r, col("hodesh"), PadZeros(qint64(k.month), 2));
            // The sort order as one text of fixed width: party 42, entry month 3 and 5 March 2024
            // give "00042" + "03" + "20240305".
            VsM->setTextMatrix(r, 12, PadZeros(qint64(k.lakoach), 5) + PadZeros(qint64(k.month), 2) + dateKey(k));
        } else {
            VsM->setTextMatrix(r, col("shana"), date.right(4).trimmed());
            VsM->setTextMatrix(r, col("hodesh"), date.mid(2, 2).trimmed());
            VsM->setTextMatrix(r, col("yom"), date.left(2).trimmed());
        }
        VsM->setTextMatrix(r, col("misparlk"), QString::number(k.lakoach));
        // A number outside the index keeps its row and amounts, but the code and name stay blank
        // and the party is not counted as a recipient.
        if (k.lakoach >= 1 && k.lakoach <= gLkhCount) {
            RecLkh c;
            gLkhFile.read(k.lakoach, c);
            VsM->setTextMatrix(r, col("kodlk"), c.code.trimmed());
            VsM->setTextMatrix(r, col("shamlakoha"), c.name.trimmed());
            if (mode_ != Mode::Entry && !seen[std::size_t(k.lakoach)]) {
                seen[std::size_t(k.lakoach)] = true;
                ++RecipientCount;
            }
        }
        VsM->setTextMatrix(r, col("misparcheck"), k.chequeNumber.trimmed());
        VsM->setTextMatrix(r, col("forhesh"), k.docNumber.trimmed());
        // Entry cells get plain numbers, which the column's own format displays. In reports load()
        // has removed that format, so the text must arrive ready.
        const auto amount = [&](double v) {
            return mode_ == Mode::Entry ? NumberText(v) : AmountText(v);
        };
        VsM->setTextMatrix(r, col("bruto"), amount(k.gross));
        VsM->setTextMatrix(r, col("masmakor"), amount(k.tax));
        if (suppliers) VsM->setTextMatrix(r, col("mam"), amount(k.vat));
    }
}

namespace {

// The sums of the amount columns over the rows from `first` on.
void SumAmounts(const VsGrid* g, int first, int gross, int tax, int vat, double& tg, double& tt, double& tv) {
    // Cleared first, so a grid without data rows gives zeros and not the totals of an earlier
    // call.
    tg = tt = tv = 0;
    for (int r = first; r < g->Rows(); ++r) {
        tg += g->ValueMatrix(r, gross);
        tt += g->ValueMatrix(r, tax);
        tv += g->ValueMatrix(r, vat);
    }
}

} // namespace

// The sums are taken before the row is appended; otherwise the total row would be added to itself.
void frmKltMakor::AddMakorTotalRow() {
    SumAmounts(VsM, fixedRows_, col("bruto"), col("masmakor"), col("mam"), TotalGross, TotalTax, TotalVat);
    const int r = VsM->Rows();
    VsM->setRows(r + 1);
    VsM->setTextMatrix(r, col("forhesh"), QStringLiteral("סך הכל"));
    VsM->setTextMatrix(r, col("bruto"), AmountText(TotalGross));
    VsM->setTextMatrix(r, col("masmakor"), AmountText(TotalTax));
    VsM->setCell(CellProp::FontBold, r, col("bruto"), r, col("masmakor"), true);
    if (gMakorKind == 2) {
        VsM->setTextMatrix(r, col("mam"), AmountText(TotalVat));
        VsM->setCell(CellProp::FontBold, r, col("mam"), true);
    }
}

// Adds up the whole grid again instead of adjusting by the change, so it can be called after any
// edit of an amount.
void frmKltMakor::ShowMakorEntryTotals() {
    SumAmounts(VsM, fixedRows_, col("bruto"), col("masmakor"), col("mam"), TotalGross, TotalTax, TotalVat);
    lblBruto->setText(AmountText(TotalGross));
    lblMasMakor->setText(AmountText(TotalTax));
    if (gMakorKind == 2) lblMam->setText(AmountText(TotalVat));
}

// Sets the labels to zero without reading the grid; resetEntry calls it after removing the rows.
void frmKltMakor::ClearEntryTotals() {
    lblBruto->setText(AmountText(0));
    lblMasMakor->setText(AmountText(0));
    if (gMakorKind == 2) lblMam->setText(AmountText(0));
}

// Appends a row with a ready date. With a data row above it, the date is copied from that row, so
// a run of entries for one day needs the date once. The first row of a month gets the tax year,
// PeriodMonth and day 01, for example 2024, 03 and 01, so PeriodMonth must already be set.
void frmKltMakor::AddMakorEntryRow() {
    const int r = VsM->Rows();
    VsM->setRows(r + 1);
    if (r > fixedRows_) {
        for (const char* k : {"shana", "hodesh", "yom"}) VsM->setTextMatrix(r, col(k), VsM->TextMatrix(r - 1, col(k)));
    } else {
        VsM->setTextMatrix(r, col("shana"), gShnatMas);
        VsM->setTextMatrix(r, col("hodesh"), PadZeros(qint64(PeriodMonth), 2));
        VsM->setTextMatrix(r, col("yom"), QStringLiteral("01"));
    }
    VsM->Select(r, col("yom"));
}

void frmKltMakor::FillMakorShowAll() {
    // The rows are appended, so ShowAllFilled keeps a second showing from doubling the list.
    if (gMakorCount < 2 || ShowAllFilled) return;
    ShowAllFilled = true;
    if (gMakorKind == 2) {
        // The customers' heading is split over two rows, while the suppliers' one stands whole in
        // the second, so the first is blanked.
        vsM1->setTextMatrix(0, 3, QString());
        vsM1->setTextMatrix(1, 3, QStringLiteral("מס' ספק"));
        vsM1->setTextMatrix(1, 5, QStringLiteral("שם ספק"));
    }
    vsM1->setColHidden(10, gMakorKind != 2);
    struct Row {
        int month;
        std::int32_t record;
        RecKlk rec;
    };
    std::vector<Row> rows;
    RecordScanner scan(gMakorFile, 2, gMakorCount);
    // Records with a gross of zero are left out of this list.
    while (const RecKlk* k = scan.nextAs<RecKlk>())
        if (k->gross != 0) rows.push_back({k->month, scan.number(), *k});
    // Sorted by entry month; the stable sort keeps file order within a month.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.month < b.month; });
    for (const Row& row : rows) {
        const RecKlk& k = row.rec;
        const int r = vsM1->Rows();
        vsM1->setRows(r + 1);
        const QString d = k.deductionDate.str();
        vsM1->setTextMatrix(r, 0, QString::number(row.record));
        vsM1->setTextMatrix(r, 1, PadZeros(qint64(k.month), 2));
        vsM1->setTextMatrix(r, 2, d.left(2) + QStringLiteral("/") + d.mid(2, 2) + QStringLiteral("/") + d.right(4));
        vsM1->setTextMatrix(r, 3, QString::number(k.lakoach));
        // The same guard as in FillMakorGrid: a number outside the index leaves the code and name
        // blank.
        if (k.lakoach >= 1 && k.lakoach <= gLkhCount) {
            RecLkh c;
            gLkhFile.read(k.lakoach, c);
            vsM1->setTextMatrix(r, 4, c.code.trimmed());
            vsM1->setTextMatrix(r, 5, c.name.trimmed());
        }
        vsM1->setTextMatrix(r, 6, k.chequeNumber.trimmed());
        vsM1->setTextMatrix(r, 7, k.docNumber.trimmed());
        vsM1->setTextMatrix(r, 8, NumberText(k.gross));
        vsM1->setTextMatrix(r, 9, NumberText(k.tax));
        if (gMakorKind == 2) vsM1->setTextMatrix(r, 10, NumberText(k.vat));
    }
}

// ---- The period ---------------------------------------------------------------------

void frmKltMakor::choosePeriod(int index) {
    // Moving the list from code raises no activated signal, so the handler is called directly to
    // load the period as a user's choice would.
    cboTkoofatMasmakor->setCurrentIndex(index);
    cboTkoofatMasmakor_Click();
}

// The VAT label appears just for suppliers, even when the other controls are switched on.
void frmKltMakor::showEntryControls(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{cmdShmor, cmdBitul, lblSach, lblBruto, lblMasMakor})
        w->setVisible(on);
    lblMam->setVisible(on && gMakorKind == 2);
}

void frmKltMakor::cboTkoofatMasmakor_Click() {
    // Ignores the list while load() fills it, and below that the opening line at index 0.
    if (!ComboReady) return;
    const int index = cboTkoofatMasmakor->currentIndex();
    if (index <= 0) return;
    if (mode_ == Mode::Entry && gDirty && VsM->Rows() > fixedRows_ && index != currentIndex_) {
        // The month on the grid has changes: keep them or let them go.
        const int chosen = index;
        Beep();
        AskYesNo(QStringLiteral("בוצעו שינויים בקליטה") + kCrLf + QChar(kLrm) + QStringLiteral("?") +
                     QStringLiteral("האם ברצונך לשמור את השינויים"),
                 QString(), 0);
        // Before saving, the list goes back to the month that is on the grid, so a refused save
        // leaves that month both chosen and shown. A save that succeeds goes through resetEntry,
        // which moves the list to 0, and so the new choice is set again. The save itself goes by
        // PeriodMonth, which still holds the old month here.
        if (gMsgAnswer == kMsgYes) {
            cboTkoofatMasmakor->setCurrentIndex(currentIndex_);
            if (!saveMonth()) return;
            cboTkoofatMasmakor->setCurrentIndex(chosen);
        }
        gDirty = false;
    }
    currentIndex_ = index;
    // Removing and adding rows moves the cursor, and this keeps onBeforeRowColChange from checking
    // rows of the old month meanwhile.
    GridReady = false;
    if (mode_ == Mode::Entry) {
        // FillMakorGrid appends in entry mode, so the previous month's rows must go first.
        VsM->setRows(fixedRows_);
        showEntryControls(true);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{lblSach, lblBruto, lblMasMakor}) w->hide();
    }
    FillMakorGrid();
    if (mode_ == Mode::Entry) {
        // After the saved records comes one fresh row, ready for typing with the cursor on its
        // day.
        ShowMakorEntryTotals();
        AddMakorEntryRow();
        SetKeyboardHebrew();
        VsM->setFocus();
        GridReady = true;
        return;
    }
    QString period;
    // The month names come from the list index: for two-month periods index 2 gives months 3 and
    // 4, the pair that FillMakorGrid has taken.
    if (mode_ == Mode::Detail && PeriodKind == 2)
        period = QStringLiteral("לחודשים ") + MonthName(2 * index - 1) + QStringLiteral("-") + MonthName(2 * index);
    else
        period = QStringLiteral("לחודש ") + MonthName(index);
    setTitleRow(windowTitle() + QStringLiteral(" ") + period);
    cmdPrint->setEnabled(true);
    // Comes after the fill, since it sums the rows in the grid, and before the recipients' line,
    // which must not be part of that sum.
    AddMakorTotalRow();
    if (mode_ == Mode::Detail && gMakorKind == 2) {
        const int r = VsM->Rows();
        VsM->setRows(r + 1);
        const QString count = QStringLiteral("מספר המקבלים בדו") + Q + QStringLiteral("ח זה ") + QString::number(RecipientCount);
        // The same text goes into columns 0 to 9 so that the merged row shows it as one line.
        for (int c = 0; c < 10; ++c) VsM->setTextMatrix(r, c, count);
        VsM->setMergeRow(r, true);
        VsM->setCell(CellProp::Alignment, r, 0, r, 9, int(CellAlign::CenterCenter));
    }
    VsM->AutoSize(col("forhesh"), col("mam"));
    SavedCaption = windowTitle();
    VsM->setFocus();
    GridReady = true;
}

// ---- Entry --------------------------------------------------------------------------

void frmKltMakor::MoveToNextEntryCell() {
    // Decides where Enter leads. The last cell of the last row opens a new row, and the last cell
    // of another row leads to the day of the next one. The party number and the code both lead to
    // the cheque number, passing over the name that is filled in from the index. Elsewhere it is
    // the next column.
    const int r = VsM->Row(), c = VsM->Col();
    const int last = lastAmountCol();
    if (c == last && r == VsM->Rows() - 1) {
        AddMakorEntryRow();
        VsM->setTopRow(VsM->TopRow() + 1);
    } else if (c == last) {
        VsM->Select(r + 1, col("yom"));
        // Scrolls one row when the target lies 13 rows or more below the top one: with top row 1,
        // moving from row 13 to 14 gives 13, and the top becomes 2.
        if (r + 1 - VsM->TopRow() >= 13) VsM->setTopRow(VsM->TopRow() + 1);
    } else if (c == col("misparlk") || c == col("kodlk")) {
        VsM->Select(r, col("misparcheck"));
    } else {
        VsM->Select(r, c + 1);
    }
}

void frmKltMakor::onKeyPressEdit(int, int c, int& key) {
    if (key == kKeyReturn) {
        key = 0;
        if (mode_ == Mode::Entry) MoveToNextEntryCell();
        return;
    }
    // Backspace and Tab are let through, as the lists of allowed characters below would refuse
    // them.
    if (key == kKeyBack || key == kKeyTab) return;
    // The key arrives as a Windows-1255 byte and is turned into Unicode before it is compared with
    // the allowed characters.
    const QChar ch = QChar(Cp1255ToUnicode(static_cast<unsigned char>(key & 0xFF)));
    QString allowed;
    // Each group of columns has its own characters, and a refused key is set to 0. Amounts accept
    // a minus sign, so negative figures can be typed. The code and name columns are left free.
    if (c == col("shana") || c == col("hodesh") || c == col("yom")) allowed = QStringLiteral("0123456789/");
    else if (c == col("misparlk") || c == col("misparcheck") || c == col("forhesh")) allowed = QStringLiteral("0123456789");
    else if (c == col("bruto") || c == col("masmakor") || c == col("mam")) allowed = QStringLiteral("0123456789-.");
    else return;
    if (!allowed.contains(ch)) {
        Beep();
        key = 0;
    }
}

void frmKltMakor::onAfterEdit(int r, int c) {
    if (c == col("misparlk")) {
        const double v = VsM->ValueMatrix(r, c);
        // A number within the index brings the code and name and moves on to the cheque number.
        // One outside it changes nothing else here; onBeforeRowColChange judges it when the cursor
        // leaves the cell.
        if (v >= 1 && v <= gLkhCount) {
            RecLkh rec;
            gLkhFile.read(std::int32_t(v), rec);
            VsM->setTextMatrix(r, col("kodlk"), rec.code.str());
            VsM->setTextMatrix(r, col("shamlakoha"), rec.name.str());
            gDirty = true;
            VsM->Select(r, col("misparcheck"));
        }
    } else if (c == col("kodlk")) {
        const QString code = VsM->TextMatrix(r, c).trimmed();
        std::int32_t found = 0;
        RecLkh rec;
        RecordScanner scan(gLkhFile, 1, gLkhCount);
        while (const RecLkh* l = scan.nextAs<RecLkh>()) {
            // The first record with the same trimmed code wins. An empty code matches nothing, or
            // it would pick the first party that has no code.
            if (l->code.trimmed() == code && !code.isEmpty()) {
                found = scan.number();
                rec = *l;
                break;
            }
        }
        // An unknown code is wiped from the cell. For customers, a code whose group is of another
        // kind gets a message, and the number and name are not filled from it.
        if (found == 0) {
            VsM->setTextMatrix(r, c, QString());
        } else if (gMakorKind == 1 && !IsGroupOfKind(rec.group, kKindCustomers)) {
            Tell(QStringLiteral("המספר שרשמת אינו של לקוח"));
        } else {
            VsM->setTextMatrix(r, col("misparlk"), QString::number(found));
            VsM->setTextMatrix(r, col("shamlakoha"), rec.name.str());
            gDirty = true;
            VsM->Select(r, col("misparcheck"));
        }
    } else if (mode_ == Mode::Entry && (c == col("bruto") || c == col("masmakor") || c == col("mam"))) {
        ShowMakorEntryTotals();
    }
    // Reached after an edit of any column, found or not, and this is what makes a change of month
    // or a close ask about saving.
    gDirty = true;
}

// As with Tell, gMsgAnswer is overwritten by this box.
void frmKltMakor::refuse(const QString& text) {
    Beep();
    MsgBoxRequest r;
    r.text = text;
    gMsgAnswer = ShowMsgBox(r);
}

// Gathers a row for both the check on leaving it and the check on saving, so the two judge the
// same values. Date parts, numbers and cheque stay as text for the checks to interpret; amounts
// are read as numbers, and VAT is 0 for customers.
MakorRow frmKltMakor::rowOf(int r) const {
    MakorRow row;
    row.year = VsM->TextMatrix(r, col("shana"));
    row.month = VsM->TextMatrix(r, col("hodesh"));
    row.day = VsM->TextMatrix(r, col("yom"));
    row.number = VsM->TextMatrix(r, col("misparlk"));
    row.cheque = VsM->TextMatrix(r, col("misparcheck"));
    row.invoice = VsM->TextMatrix(r, col("forhesh"));
    row.gross = VsM->ValueMatrix(r, col("bruto"));
    row.tax = VsM->ValueMatrix(r, col("masmakor"));
    row.vat = gMakorKind == 2 ? VsM->ValueMatrix(r, col("mam")) : 0;
    return row;
}

// Stops the cursor from leaving faulty input. Leaving a row checks its date first and then that
// the tax is not above the gross; leaving the party number's column checks the number, even within
// the row. A problem sets cancel, and row faults put the cursor on the cell to mend. It does
// nothing while GridReady is down, outside entry mode or on heading rows.
void frmKltMakor::onBeforeRowColChange(int r, int c, int r2, int c2, bool& cancel) {
    if (!GridReady || mode_ != Mode::Entry || r < fixedRows_) return;
    if (r2 != r) {
        const MakorRow row = rowOf(r);
        const QString date = MakorDateProblem(row);
        if (!date.isEmpty()) {
            refuse(date);
            cancel = true;
            gDateError = false;
            VsM->Select(r, col("yom"));
            VsM->setFocus();
            return;
        }
        if (MakorTaxAboveGross(row)) {
            refuse(QStringLiteral("סכום מס במקור צ.ל. נמוך מהסכום ברוטו"));
            cancel = true;
            VsM->Select(r, col("masmakor"));
            VsM->setFocus();
            return;
        }
    }
    if (c == col("misparlk") && c2 != c) {
        const QString problem = MakorNumberProblem(VsM->TextMatrix(r, c), gMakorKind);
        if (problem.isEmpty()) return;
        cancel = true;
        VsM->setFocus();
        // While the number stays wrong, the message comes at every second attempt: the first shows
        // it and raises the flag, the next is refused silently and lowers the flag again.
        if (NumberMessageShown) {
            NumberMessageShown = false;
            return;
        }
        refuse(problem);
        NumberMessageShown = true;
        const double v = VsM->ValueMatrix(r, c);
        // The number is within the index but was refused for this kind, and onAfterEdit may
        // already have filled in its code and name, so these are removed.
        if (v >= 1 && v <= gLkhCount) {
            VsM->setTextMatrix(r, col("kodlk"), QString());
            VsM->setTextMatrix(r, col("shamlakoha"), QString());
        }
    }
}

void frmKltMakor::PickFromTable() {
    if (mode_ != Mode::Entry || VsM->Col() != col("misparlk") || VsM->Row() < fixedRows_) return;
    const int row = VsM->Row();
    gLakoachKind = gMakorKind == 2 ? kKindSuppliers : kKindCustomers;
    gChoosePickMode = 1;
    gChooseForKfula = false;
    // The flag is put back after the chooser, so that opening it does not by itself count as a
    // change. A real choice raises it again through onAfterEdit.
    const bool dirty = gDirty;
    frmChooseCust::ShowChooser(this);
    gDirty = dirty;
    // A result outside the index counts as no choice, and the row stays as it was.
    if (gChosenLakoach < 1 || gChosenLakoach > gLkhCount) return;
    VsM->Select(row, col("misparlk"));
    VsM->setTextMatrix(row, col("misparlk"), QString::number(gChosenLakoach));
    // Fills the code and name and moves to the cheque number, just as if the number had been
    // typed.
    onAfterEdit(row, col("misparlk"));
}

// ---- Save, drop, close -----------------------------------------------------------------

bool frmKltMakor::saveMonth() {
    // A cell still being edited must be completed first, or its new text would be missing from the
    // rows read below. If the edit cannot be finished, nothing is saved.
    if (VsM->IsEditing() && !VsM->FinishEditing()) return false;
    std::vector<MakorRow> rows;
    QStringList refused, dropped;
    int firstRefused = 0;
    // The whole grid is checked before anything is written, so the user sees the faulty rows in
    // one message and a refusal leaves the file as it was.
    for (int r = fixedRows_; r < VsM->Rows(); ++r) {
        const MakorRow row = rowOf(r);
        const MakorRowCheck check = CheckMakorRow(row, gMakorKind);
        const QString serial = VsM->TextMatrix(r, col("siduri")).trimmed();
        // Names a row by its place in the grid, counted from 1, and by its record number if it has
        // one: the third row with record 57 reads "שורה 3 (תנועה 57)".
        const QString name = QStringLiteral("שורה ") + QString::number(r - fixedRows_ + 1) +
                             (serial.isEmpty() ? QString() : QStringLiteral(" (תנועה ") + serial + QStringLiteral(")"));
        QString problem = check.problem;
        // Line breaks inside a problem become spaces, so each row takes one line of the message.
        problem.replace(kCrLf, QStringLiteral(" "));
        if (check.use == MakorRowUse::Refused) {
            refused << name + QStringLiteral(": ") + problem;
            // Zero can stand for "none yet" because row 0 is a heading. The cursor is later sent
            // to this first faulty row.
            if (!firstRefused) firstRefused = r;
        } else if (check.use == MakorRowUse::Dropped) {
            dropped << name + QStringLiteral(": ") + problem;
        }
        // Dropped rows are handed on as well; the user's consent is asked below, before
        // SaveMakorMonth receives the list.
        rows.push_back(row);
    }
    if (!refused.isEmpty()) {
        refuse(QStringLiteral("לא ניתן לשמור את הנתונים, נא תקן את השורות הבאות:") + kCrLf + refused.join(kCrLf));
        VsM->Select(firstRefused, col("yom"));
        return false;
    }
    if (!dropped.isEmpty()) {
        AskYesNo(QStringLiteral("השורות הבאות לא יישמרו ורשומותיהן יימחקו מהקובץ:") + kCrLf + dropped.join(kCrLf) + kCrLf +
                     QChar(kLrm) + QStringLiteral("?") + QStringLiteral("האם לשמור את הנתונים"),
                 QString(), 0);
        // Any answer but yes leaves the file and the grid untouched, and the caller is told that
        // nothing was saved.
        if (gMsgAnswer != kMsgYes) return false;
    }
    // Saves under the month last loaded into the grid and not under the list's current position.
    SaveMakorMonth(PeriodMonth, rows, gMakorKind);
    // After a successful save the grid is empty and no month is chosen, so a caller that wants to
    // go on must choose one again.
    resetEntry();
    return true;
}

// Returns to the state before a month was chosen. The save and cancel buttons stay hidden until
// the next choice shows them, and gDirty is lowered so that later steps do not ask about rows that
// are gone.
void frmKltMakor::resetEntry() {
    GridReady = false;
    cboTkoofatMasmakor->setEnabled(true);
    cboTkoofatMasmakor->setCurrentIndex(0);
    currentIndex_ = 0;
    VsM->setRows(fixedRows_);
    ClearEntryTotals();
    cmdShmor->hide();
    cmdBitul->hide();
    gDirty = false;
    GridReady = true;
}

void frmKltMakor::cmdShmor_Click() { saveMonth(); }

void frmKltMakor::cmdBitul_Click() {
    // Without data rows there is nothing to give up, so the question is skipped.
    if (VsM->Rows() <= fixedRows_) return;
    AskYesNo(QString(QChar(kLrm)) + QStringLiteral("?") + QStringLiteral("האם לצאת ללא שמירה"), QString(), 1);
    // Changes reach the file through saveMonth alone in this window, so clearing the grid is
    // enough to drop them.
    if (gMsgAnswer == kMsgYes) resetEntry();
}

void frmKltMakor::closeEvent(QCloseEvent* e) {
    if (mode_ == Mode::Entry && gDirty && VsM->Rows() > fixedRows_) {
        AskYesNo(QStringLiteral("בוצעו שינויים בקליטה") + kCrLf + QChar(kLrm) + QStringLiteral("?") +
                     QStringLiteral("האם ברצונך לשמור את השינויים"),
                 QString(), 0);
        // A month that cannot be saved as it stands stays on the screen.
        if (gMsgAnswer == kMsgYes && !saveMonth()) {
            e->ignore();
            return;
        }
    }
    gDirty = false;
    // Cleared so that the next window does not open as a ledger because of this one.
    gMakorKarteset = false;
    QWidget::closeEvent(e);
    ShellBackToMainMenu();
}

// ---- Show-all, ledger ------------------------------------------------------------------

void frmKltMakor::cmdShow_Click() {
    // The button has two jobs: in the ledger it checks the ranges and builds the list, and in
    // entry mode it switches between the entry grid and the list of saved records.
    if (mode_ == Mode::Ledger) {
        if (cboToMonth->currentIndex() < cboFromMonth->currentIndex()) {
            Tell(QStringLiteral("אסור ש 'עד חודש קליטה' יהיה נמוך מחודש קליטה קודם"), ProgramTitle());
            return;
        }
        // List indexes start at 0 and months at 1. FillMakorGrid reads these four limits, so they
        // must be set before it is called.
        gFromMonth = cboFromMonth->currentIndex() + 1;
        gToMonth = cboToMonth->currentIndex() + 1;
        FromNumber = CLngRoundOr0(Val(txtFromNumber->text()));
        ToNumber = CLngRoundOr0(Val(txtToNumber->text()));
        const QString head = QString(QChar(kLrm)) + QStringLiteral("!") + QStringLiteral("נא שים לב") + kCrLf +
                             QStringLiteral("ממספר ") + PartyWord + QStringLiteral(" ") + QStringLiteral("עד מספר ") +
                             PartyWord + kCrLf;
        if (ToNumber < FromNumber) {
            Tell(head + QStringLiteral("אסור שהמספר הראשון יהיה גדול מהשני"), ProgramTitle());
            return;
        }
        const auto out = [](std::int32_t n) { return n < 1 || n > gLkhCount; };
        if (out(FromNumber) || out(ToNumber)) {
            Tell(head + QStringLiteral("מספר ") + PartyWord + QStringLiteral(" ") + QStringLiteral("צ.ל. בין 1 ל ") +
                     QString::number(gLkhCount),
                 ProgramTitle());
            // The boxes are corrected after the message, but the ledger is not built until the
            // user presses again. With 120 records in the index, 0 becomes 1 and 500 becomes 120.
            for (QLineEdit* box : {txtFromNumber, txtToNumber}) {
                const double v = Val(box->text());
                if (v < 1) box->setText(QStringLiteral("1"));
                else if (v > gLkhCount) box->setText(QString::number(gLkhCount));
            }
            return;
        }
        GridReady = false;
        // Cuts the grid back to its headings first, so subtotals from an earlier run are gone
        // before new ones are added.
        FillMakorGrid();
        VsM->AutoSize(col("siduri"), col("mam"));
        VsM->setColHidden(col("yom"), true);
        const QColor red(255, 0, 0), white(255, 255, 255);
        // One call for each amount column, both grouped on the party number; the order given by
        // FillMakorGrid puts the rows of a party in one group.
        VsM->Subtotal(SubtotalFunc::Sum, col("misparlk"), col("bruto"), QStringLiteral("#,##0.00"), red, white, false,
                      QStringLiteral("סהכ"));
        VsM->Subtotal(SubtotalFunc::Sum, col("misparlk"), col("masmakor"), QStringLiteral("#,##0.00"), red, white, false,
                      QStringLiteral("סהכ"));
        cmdPrint->setEnabled(true);
        SavedCaption = windowTitle();
        QString title = windowTitle();
        // One month gives "5/2024", part of the year gives "3-7/2024", and January to December
        // adds nothing to the title.
        if (gFromMonth == gToMonth)
            title += QStringLiteral(" ") + QStringLiteral("לחודש קליטה ") + QString::number(gFromMonth) + QStringLiteral("/") +
                     gShnatMas;
        else if (!(gFromMonth == 1 && gToMonth == 12))
            title += QStringLiteral(" ") + QStringLiteral("לחודשי קליטה ") + QString::number(gFromMonth) +
                     QStringLiteral("-") + QString::number(gToMonth) + QStringLiteral("/") + gShnatMas;
        setTitleRow(title);
        GridReady = true;
        return;
    }
    if (mode_ != Mode::Entry) return;
    const bool suppliers = gMakorKind == 2;
    // Any other caption means that the entry grid is in view. VsM is merely hidden, so unsaved
    // rows are still there on return.
    if (cmdShow->text() != kHideShowAll) {
        FillMakorShowAll();
        VsM->hide();
        vsM1->show();
        showEntryControls(false);
        cboTkoofatMasmakor->hide();
        cmdShow->setStyleSheet(QStringLiteral("background-color: rgb(255, 128, 128)"));
        cmdShow->setText(kHideShowAll);
        setWindowTitle(suppliers ? QString(23, QChar(' ')) + QStringLiteral("תצוגת קליטת כל החודשים של ניכוי במקור לספקים/קבלני משנה")
                                 : QString(31, QChar(' ')) + QStringLiteral("תצוגת קליטת כל החודשים של ניכוי במקור מלקוחות"));
        return;
    }
    VsM->show();
    vsM1->hide();
    cmdShow->setText(suppliers ? QStringLiteral("הצג את כל הנתונים השמורים של ניכוי במקור מספקים/קבלני משנה")
                               : QStringLiteral("הצג את כל הנתונים השמורים של ניכוי במקור מלקוחות"));
    cmdShow->setStyleSheet(QStringLiteral("background-color: rgb(192, 255, 192)"));
    // The save controls come back just when a month is loaded; at index 0 there is nothing to
    // save.
    if (cboTkoofatMasmakor->currentIndex() > 0) showEntryControls(true);
    cboTkoofatMasmakor->show();
    setWindowTitle(SavedCaption);
}

// ---- Printing -----------------------------------------------------------------------

void frmKltMakor::cmdPrint_Click() {
    // The StartPage handler counts up from here, so a second printout starts again at page 1.
    gGridPrintCount = 0;
    const QColor white(255, 255, 255);
    // The coloured backgrounds of the screen are turned white for the printout and set again
    // afterwards.
    VsM->setBackColorFixed(white);
    VsM->setBackColor(white);
    VsM->PrintGrid(windowTitle(), true, kPrintLandscape, 850, 850);
    // Removes the last page number, which would otherwise stay in the heading on the screen.
    VsM->setTextMatrix(0, PageLabelCol, QString());
    VsM->setBackColorFixed(kReportFixedBack);
    VsM->setBackColor(kReportBack);
}

} // namespace kem
