/*
 * Shows the card of one income or expense account in a grid and lets the user sort, subtotal, cut
 * by date, change the tax year, copy and reprint from it. ShowCard finds or makes the single
 * window, and load opens the year's files, writes the four fixed rows, builds the movement and
 * total rows and saves the finished grid to disk. The year in year_ decides the account's group,
 * and the group decides the headings and which amount cells are filled, so the three change
 * together in that order. Everything that walks the movements stops at lastRow_, which leaves out
 * the total lines below.
 */
#include "cards/frmShowKartis_RVEX.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>

#include "cards/CardWindowParts.h"
#include "cards/KartisGrid.h"
#include "cards/globals.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Controls.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "platform/WindowLook.h"
#include "printengine/frmTiloPP1RTL.h"
#include "shared/chains.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/prevyear.h"
#include "shared/reclkh.h"
#include "shared/runtime.h"
#include "shared/sysaccounts.h"
#include "shell/MDIRashi.h"

namespace kem {

namespace {

// The one card window, or nullptr. ShowCard sets it; closeEvent and the destructor clear it.
frmShowKartis_RVEX* sCurrent = nullptr;

QRect Tw(int x, int y, int w, int h) {
    return QRect(TwipsToPixels(x), TwipsToPixels(y), TwipsToPixels(w), TwipsToPixels(h));
}

constexpr CellAlign G = CellAlign::General;
constexpr CellAlign C = CellAlign::CenterCenter;
constexpr CellAlign R = CellAlign::RightCenter;

// An entry's position is its grid column, so the order must stay that of RvexCol. The headings
// given here for the three amount columns are overwritten by writeAmountHeadings.
const CardColumn kRvexColumns[kRvexCols] = {
    {240, G, C, u"", u"ט"},          {840, C, C, u"מספר", u"תנועה"}, {930, C, C, u"חודש", u"קליטה"},
    {990, G, C, u"תאריך", u"ערך"},    {870, G, C, u"מס'", u"אסמכתא"}, {2400, R, C, u"", u"פרטים"},
    {960, C, C, u"מס לקוח/", u"ספק"}, {510, C, C, u"", u"ח/ז"},       {1305, R, R, u"סכום", u"כולל מע\"מ"},
    {1095, R, R, u"סכום", u"המע\"מ"}, {1305, R, R, u"סכום", u"ללא מע\"מ"}, {255, G, G, u"", u""},
    {1440, G, G, u"", u""},           {1110, G, G, u"", u""},          {960, G, G, u"", u""},
    {960, G, G, u"", u""},            {960, G, G, u"", u""},           {960, G, G, u"", u""},
};

// Holds one grid at a time, the one the last load built. savedYear_ and savedLastRow_ describe it
// and must change with it.
const QString kSavedCard = QStringLiteral("kartisrv.gkr");

// The position of a caption is the option number that RvexSortKeys and RvexSubtotalKey receive, so
// the three lists must keep the same order.
const char16_t* const kSortCaptions[8] = {u"מספר תנועה", u"חודש קליטה",    u"תאריך ערך", u"מספר אסמכתא",
                                          u"פרטים",      u"מספר לקוח/ספק", u"סכום עולה", u"סכום יורד"};

// The card opens in its first order with no sort option chosen.
const KartisCardSetup kCardSetup{.gridName = "vsK",
                                 .sortFrameName = "Frame2",
                                 .sortCaptions = &kSortCaptions,
                                 .printCaption = u"הדפסת החשבון",
                                 .fixedRows = kRvexFixedRows,
                                 .pageCol = kRvexPageCol,
                                 .printMargins = 850,
                                 .firstSortOn = false};

// Subtotals sum the first two amount columns, the date cut all three.
constexpr CardLayout kRvexLayout{.firstRow = kRvexFixedRows,
                                 .firstAmountCol = kRcFirst,
                                 .subtotalCols = 2,
                                 .cutCols = 3,
                                 .dateKeyCol = kRcDateKey,
                                 .detailsCol = kRcDetails,
                                 .subtotalCaptionCol = kRcCustomer,
                                 .lastVisibleCol = kRcThird,
                                 .trust = false};

// The sort key of each option: movement number, entry month, value date,
// reference, details, customer, amount ascending and descending.
QList<SortKey> RvexSortKeys(int option) {
    switch (option) {
    case 0: return {{kRcNumber, GridSort::NumericAscending}};
    case 1: return {{kRcMonth, GridSort::NumericAscending}};
    // The date key is the date as yyyymmdd, so comparing it as a number gives calendar order,
    // which the dd/mm/yyyy text shown would not.
    case 2: return {{kRcDateKey, GridSort::NumericAscending}};
    case 3: return {{kRcReference, GridSort::TextAscending}};
    case 4: return {{kRcDetails, GridSort::TextAscending}};
    case 5: return {{kRcCustomer, GridSort::NumericAscending}};
    // A movement's amount can stand in the first or the second amount column. The key column holds
    // whichever applies, so one sort covers both.
    case 6: return {{kRcAmountKey, GridSort::NumericAscending}};
    case 7: return {{kRcAmountKey, GridSort::NumericDescending}};
    default: return {};
    }
}

// The column whose runs of equal values the subtotals of an option close;
// the movement number has none.
int RvexSubtotalKey(int option) {
    static const int keys[8] = {-1, kRcMonth, kRcDateKey, kRcReference, kRcDetails, kRcCustomer, kRcAmountKey,
                                kRcAmountKey};
    // An option outside 0 to 7 is treated like the movement number and gives no key column.
    return option >= 0 && option < 8 ? keys[option] : -1;
}

} // namespace

// Places the controls that the base class made; vsK and Frame2 are further names for its grid and
// sort frame. No account is read here: that waits for load.
frmShowKartis_RVEX::frmShowKartis_RVEX(QWidget* parent)
    : KartisCardWindow(kCardSetup, parent), vsK(grid_), Frame2(sortFrame_) {
    setObjectName(QStringLiteral("frmShowKartis_RVEX"));
    SetTitleButtons(this, false, false);
    setWindowTitle(QStringLiteral("תצוגת חשבון הכנסה/הוצאה"));
    setFixedSize(TwipsToPixels(12195), TwipsToPixels(7395));
    // Row 3, the last fixed row, stands for a card with no movements: a loop from row 4 up to
    // lastRow_ then does nothing.
    lastRow_ = kRvexFixedRows - 1;

    vsK->setGeometry(Tw(120, 240, 11895, 4455));
    Frame2->setGeometry(Tw(8115, 4800, 3900, 1650));
    cmdShowST->setGeometry(Tw(8115, 6550, 1900, 480));
    cmdBitulST->setGeometry(Tw(10115, 6550, 1900, 480));
    Fra2->setGeometry(Tw(4165, 4800, 3800, 1650));
    cmdPrint->setGeometry(Tw(4165, 6550, 3800, 480));
    cboChoosDate->setGeometry(Tw(120, 4890, 3600, 360));
    cmdShanaMekorit->setGeometry(Tw(120, 5350, 3600, 420));
    cmdToExcel->setGeometry(Tw(120, 5950, 3600, 1080));
    // The copy button comes last in the tab order, after the year choice.
    setTabOrder(cmdShanaMekorit, cmdToExcel);

    // The event's arguments are dropped because GridMouseMove asks the grid itself which cell is
    // under the mouse.
    connect(vsK, &VsGrid::MouseMove, this, [this](int, int, double, double) { GridMouseMove(); });
    connect(vsK, &VsGrid::Click, this, &frmShowKartis_RVEX::GridClick);
}

// Covers a window destroyed without a close event. The comparison keeps it from clearing the
// pointer to a newer window.
frmShowKartis_RVEX::~frmShowKartis_RVEX() {
    if (sCurrent == this) sCurrent = nullptr;
}

frmShowKartis_RVEX* frmShowKartis_RVEX::current() { return sCurrent; }

frmShowKartis_RVEX* frmShowKartis_RVEX::ShowCard(QWidget* parent) {
    if (frmShowKartis_RVEX* w = sCurrent) {
        // Another account or year asked for is shown, not the card the
        // window holds.
        const int year = gKartisYearKind == 2 ? gShnatMasNum - 1 : gShnatMasNum;
        // The year is compared too, because the user may have switched the open card to another
        // year. With the program in 2021, a request of kind 2 wants 2020, so a card showing 2021
        // is loaded again even for the same account.
        if (gKartisRvexAccount != w->account_ || !w->year_ || year != w->year_->year())
            w->reload(gKartisRvexAccount);
        BringChildForward(w);
        return w;
    }
    auto* w = new frmShowKartis_RVEX(parent);
    // Set before showFirst, so that current() already finds the window while it is being shown and
    // loaded.
    sCurrent = w;
    w->showFirst();
    return w;
}

void frmShowKartis_RVEX::setUpGrid() {
    SetUpCardColumns(vsK, kRvexColumns, kRvexCols, kRcThird + 1);
    vsK->setColFormat(kRcNumber, QStringLiteral("#####"));
    vsK->setColDataType(kRcMonth, CellType::Number);
    vsK->setColDataType(kRcDate, CellType::Date);
    vsK->setColFormat(kRcCustomer, QStringLiteral("####"));
    for (int c = kRcFirst; c <= kRcThird; ++c) vsK->setColFormat(c, kAmountTextMask);
    const char16_t* const hidden[5] = {u"מיון תאריך ערך", u"מיון מס לקוח", u"מיון חודש קליטה", u"מיוו אסמכתא",
                                       u"מיון סכום ב2 טורים"};
    // These captions go to row 0 of columns 12 to 16, beyond the cells up to column 10 that load
    // fills in the same row.
    for (int i = 0; i < 5; ++i) vsK->setTextMatrix(0, 12 + i, QString::fromUtf16(hidden[i]));

    writeAmountHeadings();
}

// The headings of the amount columns by the kind of account.
void frmShowKartis_RVEX::writeAmountHeadings() {
    static const char16_t* const ordinary[2][3] = {{u"סכום", u"סכום", u"סכום"},
                                                   {u"כולל מע\"מ", u"המע\"מ", u"ללא מע\"מ"}};
    static const char16_t* const kupa[2][3] = {{u"כניסות", u"יציאות", u"יתרת"}, {u"לקופה", u"מהקופה", u"קופה"}};
    static const char16_t* const balance[2][3] = {{u"", u"", u""}, {u"חובה", u"זכות", u"יתרה"}};
    // Any group other than Ordinary and Kupa takes the debit, credit and balance headings. group_
    // must already be that of the year shown.
    const auto& h = group_ == RvexGroup::Ordinary ? ordinary : group_ == RvexGroup::Kupa ? kupa : balance;
    for (int i = 0; i < 3; ++i) {
        vsK->setTextMatrix(2, kRcFirst + i, QString::fromUtf16(h[0][i]));
        vsK->setTextMatrix(3, kRcFirst + i, QString::fromUtf16(h[1][i]));
    }
}

// Builds the whole card for gKartisRvexAccount. The same window can load more than once, so every
// field that describes the previous card is set again here.
void frmShowKartis_RVEX::load() {
    // Lets the next unload do its work again after an earlier one.
    unloaded_ = false;
    HourglassScope hourglass;
    account_ = gKartisRvexAccount;
    ChainProgress* progress = ActiveWindowProgress();
    RecalcItrotRVEX();
    cutApplied_ = false;
    FindSystemIndexAccounts();
    // From a report of the previous year the card shows that year, read from
    // its own files: the program stays in its year.
    year_ = gKartisYearKind == 2 ? KartisYear::Other(gShnatMasNum - 1, false) : KartisYear::Current(false);
    // The request for the previous year serves one load only. Left at 2, it would make the next
    // card opened show the previous year as well.
    gKartisYearKind = 0;
    // The group comes from the rules of the year shown, and must be known before setUpGrid writes
    // the amount headings.
    group_ = RvexGroupOf(account_, year_->rules());
    PlaceFormCentred(this);

    // Change notices stay off while the cells are filled one by one, and must be turned on again
    // once the rows are complete.
    vsK->gridModel()->setNotify(false);
    setUpGrid();
    const QColor green(0, 128, 0), blue(0, 0, 255);
    vsK->setRowHeight(0, 567);
    vsK->setCell(CellProp::ForeColor, 0, 0, 0, 9, green);
    vsK->setTextMatrix(0, 1, QStringLiteral("מספר תיק במערכת:"));
    vsK->setTextMatrix(0, 2, QStringLiteral("מספר תיק במערכת:"));
    vsK->setTextMatrix(0, 3, gTikNumber);
    vsK->setTextMatrix(0, 4, QStringLiteral("שם התיק:"));
    vsK->setTextMatrix(0, 5, gTikName);
    vsK->setTextMatrix(0, 8, QStringLiteral("שנת מס:"));
    vsK->setTextMatrix(0, 9, year_->yearText());
    vsK->setTextMatrix(0, kRvexPageCol, QString());
    for (int c : {1, 2, 4, 8, kRvexPageCol}) vsK->setCell(CellProp::Alignment, 0, c, int(CellAlign::LeftCenter));
    for (int c : {3, 5, 9}) {
        vsK->setCell(CellProp::FontBold, 0, c, true);
        vsK->setCell(CellProp::Alignment, 0, c, int(CellAlign::RightCenter));
    }
    vsK->setCell(CellProp::FontUnderline, 0, 3, true);
    vsK->setCell(CellProp::FontUnderline, 0, 5, true);
    vsK->setCell(CellProp::FontSize, 0, 3, 12.0);
    vsK->setCell(CellProp::FontSize, 0, 9, 0, kRvexPageCol, 12.0);
    vsK->setCell(CellProp::FontBold, 0, kRvexPageCol, true);
    vsK->setCell(CellProp::ForeColor, 0, kRvexPageCol, QColor(0, 0, 0));

    RecInd rec{};
    // If the year's index file is not open, rec stays zeroed and the card is still built.
    if (year_->ind().isOpen()) year_->ind().read(account_, rec);
    vsK->setCell(CellProp::ForeColor, 1, 0, 1, kRcThird, blue);
    vsK->setCell(CellProp::FontSize, 1, 0, 1, kRcThird, 8.0);
    vsK->setTextMatrix(1, 1, QStringLiteral("אינדכס"));
    vsK->setTextMatrix(1, 2, QString::number(account_));
    vsK->setTextMatrix(1, 3, QStringLiteral("קוד:"));
    vsK->setTextMatrix(1, 4, rec.key.trimmed());
    vsK->setTextMatrix(1, 5, QStringLiteral("כותרת: ") + rec.name.trimmed());
    for (int c : {1, 3}) vsK->setCell(CellProp::Alignment, 1, c, int(CellAlign::LeftCenter));
    for (int c : {2, 4, 5}) {
        vsK->setCell(CellProp::FontBold, 1, c, true);
        vsK->setCell(CellProp::Alignment, 1, c, int(CellAlign::RightCenter));
    }
    vsK->setCell(CellProp::FontBold, 2, 0, 3, kRcThird, true);
    vsK->setCell(CellProp::FontUnderline, 2, 0, 3, kRcThird, true);
    vsK->setMergeRow(0, true);
    vsK->setMergeRow(1, true);
    vsK->setMergeCells(MergeMode::Free);

    BuildKartisRvexRows();
    // The balance runs down the rows in their final order, so it can only be worked out after they
    // are built and sorted.
    if (IsRvexBalanceGroup(group_)) RecalcKartisRvexBalance();
    vsK->gridModel()->setNotify(true);
    builtLastRow_ = savedLastRow_ = lastRow_;
    fillCutDates();
    if (progress) progress->setVisible(false);
    // Saved once the totals and balance are in place and before the user can change anything, so
    // restoreCard can bring the card back without reading the journal.
    vsK->SaveGrid(kSavedCard);
    // Taken from year_ and not from the program's year, because the card may have been opened on
    // the previous one.
    savedYear_ = year_->year();
    fillYears(year_->year());
}

// Appends the movements below the rows already in the grid, sorts them, and then adds a rule, the
// totals and a closing rule. The caller must leave only the fixed rows in the grid, or old
// movements would stay above the new ones.
void frmShowKartis_RVEX::BuildKartisRvexRows() {
    const RvexCard card = BuildKartisRvexCard(*year_, account_);
    VsGridModel* m = vsK->gridModel();
    const int first = vsK->Rows();
    vsK->setRows(first + int(card.lines.size()));
    int r = first;
    for (const RvexLine& l : card.lines) {
        m->setText(r, kRcMark, l.mark);
        m->setText(r, kRcNumber, QString::number(l.number));
        m->setText(r, kRcMonth, PadZeros(qint64(l.month), 2));
        // The date arrives as eight digits, day first: 05032021 is shown as 05/03/2021.
        m->setText(r, kRcDate, l.date.left(2) + QLatin1Char('/') + l.date.mid(2, 2) + QLatin1Char('/') + l.date.mid(4, 4));
        m->setText(r, kRcReference, l.reference);
        m->setText(r, kRcDetails, l.details);
        m->setText(r, kRcCustomer, QString::number(l.customer));
        m->setText(r, kRcSide, QString(l.side));
        // A side the movement does not have leaves its cell empty instead of showing a zero.
        if (l.has8) m->setText(r, kRcFirst, NumberText(l.col8));
        if (l.has9) m->setText(r, kRcSecond, NumberText(l.col9));
        // For the other groups this column is left to the running balance.
        if (group_ == RvexGroup::Ordinary) m->setText(r, kRcThird, NumberText(l.col10));
        m->setText(r, kRcKind, QString::number(l.docKind));
        // The same date turned round for sorting and cutting: 05032021 becomes 20210305.
        m->setText(r, kRcDateKey, l.date.mid(4, 4) + l.date.mid(2, 2) + l.date.left(2));
        // Copied from the cell text, so it must follow the writing of the amount cells. A movement
        // outside the Ordinary group with only a second amount takes its key from that one.
        m->setText(r, kRcAmountKey, m->text(r, group_ == RvexGroup::Ordinary || l.has8 ? kRcFirst : kRcSecond));
        ++r;
    }
    if (!card.lines.empty()) {
        vsK->Sort(kRvexFixedRows, vsK->Rows() - 1,
                  {{kRcMonth, GridSort::NumericAscending}, {kRcDate, GridSort::DateAscending}});
    }
    // Fixed before the total lines are added, so that sorting, subtotals, the date cut and the
    // balance leave them alone.
    lastRow_ = vsK->Rows() - 1;
    orderAsChosen();
    vsK->Select(0, 0);
    const QString dashes(12, QChar(0x2013)), rule(12, QChar('='));
    // The two rules in a smaller font, so that they fit the VAT column.
    vsK->AddItem(QString());
    for (int c = kRcFirst; c <= kRcThird; ++c) vsK->setTextMatrix(vsK->Rows() - 1, c, dashes);
    vsK->setCell(CellProp::FontSize, vsK->Rows() - 1, kRcFirst, vsK->Rows() - 1, kRcThird, 7.0);
    vsK->AddItem(QString());
    const int t = vsK->Rows() - 1;
    vsK->setTextMatrix(t, kRcDetails, QStringLiteral("סה'כ תנועות"));
    vsK->setTextMatrix(t, kRcFirst, NumberText(card.first));
    vsK->setTextMatrix(t, kRcSecond, NumberText(card.second));
    // On an ordinary account this is the amount without VAT: 117 including VAT less 17 VAT gives
    // 100. On the others it is the closing balance, first column less second.
    vsK->setTextMatrix(t, kRcThird, NumberText(card.first - card.second));
    vsK->AddItem(QString());
    for (int c = kRcFirst; c <= kRcThird; ++c) vsK->setTextMatrix(vsK->Rows() - 1, c, rule);
    vsK->setCell(CellProp::FontSize, vsK->Rows() - 1, kRcFirst, vsK->Rows() - 1, kRcThird, 7.0);
}

// Rewrites the third column as a running balance, first amount less second. A movement of 100 in
// the first column followed by 30 in the second gives 100 and then 70.
void frmShowKartis_RVEX::RecalcKartisRvexBalance() {
    double balance = 0;
    for (int r = kRvexFixedRows; r <= lastRow_ && r < vsK->Rows(); ++r) {
        // Hidden rows and subtotal rows add nothing and keep the text they have. Counting a
        // subtotal would add its movements twice.
        if (vsK->RowHidden(r) || IsKartisSubtotalRow(vsK, r)) continue;
        balance += Val(vsK->TextMatrix(r, kRcFirst)) - Val(vsK->TextMatrix(r, kRcSecond));
        vsK->setTextMatrix(r, kRcThird, AmountText(balance));
    }
}

// Builds the movements of year_ again under the fixed rows, which stay. The saved card and the two
// fields describing it are not touched, so it can still be restored later.
void frmShowKartis_RVEX::rebuildRows() {
    vsK->setRows(kRvexFixedRows);
    vsK->gridModel()->setNotify(false);
    BuildKartisRvexRows();
    if (IsRvexBalanceGroup(group_)) RecalcKartisRvexBalance();
    vsK->gridModel()->setNotify(true);
    builtLastRow_ = lastRow_;
}

void frmShowKartis_RVEX::restoreCard() {
    cutShown_ = false;
    // The file is only read when it holds the year now shown. If it holds another year or cannot
    // be loaded, the rows are built again from the journal.
    if (year_->year() == savedYear_ && vsK->LoadGrid(kSavedCard)) {
        // The row counts must go back together with the grid, since subtotals or a cut may have
        // changed the number of rows.
        lastRow_ = builtLastRow_ = savedLastRow_;
        return;
    }
    rebuildRows();
}

// ---- Sorting, subtotals and the date cut -----------------------------------------

void frmShowKartis_RVEX::sortBy(int option) {
    // With one movement lastRow_ equals the first data row, 4, and with none it is 3; neither
    // needs sorting.
    if (lastRow_ > kRvexFixedRows) vsK->Sort(kRvexFixedRows, lastRow_, RvexSortKeys(option));
}

// The earlier line of a cut opens the range's balance, the later one closes the year.
void frmShowKartis_RVEX::recalcBalance() {
    // An ordinary account has amounts of its own in the third column, and a running balance would
    // overwrite them.
    if (IsRvexBalanceGroup(group_)) RecalcKartisRvexBalance();
}

int frmShowKartis_RVEX::showSubtotals(int option) {
    return ShowCardSubtotals(vsK, kRvexLayout, lastRow_, RvexSubtotalKey(option));
}

int frmShowKartis_RVEX::cutRows(qint64 from, qint64 to, bool fromSet, bool toSet) {
    return CutCardRows(vsK, kRvexLayout, lastRow_, from, to, fromSet, toSet);
}

// ---- Another tax year ---------------------------------------------------------------

void frmShowKartis_RVEX::showYearHeadings() {
    // The kind of account is asked again under the rules of the new year, before the headings that
    // depend on it are written.
    group_ = RvexGroupOf(account_, year_->rules());
    writeAmountHeadings();
    vsK->setTextMatrix(0, 9, year_->yearText());
}

void frmShowKartis_RVEX::showOtherYear(int year) {
    // The other year is read from its own files; the program's year, its
    // files and the document files stay as they are.
    year_ = year == gShnatMasNum ? KartisYear::Current(false) : KartisYear::Other(year, false);
    // Must come before the rows, because group_ decides which amount cells they fill.
    showYearHeadings();
    rebuildRows();
    fillCutDates();
}

void frmShowKartis_RVEX::showProgramYear() {
    year_ = KartisYear::Current(false);
    showYearHeadings();
    // A card opened on the previous year has that year saved, so here the program's year does not
    // match savedYear_ and is built from its journal.
    restoreCard();
    fillCutDates();
}

// ---- Copy -------------------------------------------------------------------------------

void frmShowKartis_RVEX::cmdToExcelClick() {
    vsK->setTextMatrix(0, 1, QString());
    vsK->setTextMatrix(0, 2, QStringLiteral("תיק"));
    // The selection includes the heading rows and ends at the third amount column, which keeps the
    // document kind and the sort keys out of the copy.
    vsK->Select(0, 0, vsK->Rows() - 1, kRcThird);
    vsK->CopySelection();
    ShowGridCopiedMessage();
}

// ---- Grid events ------------------------------------------------------------------------

void frmShowKartis_RVEX::GridClick() {
    if (vsK->Col() != kRcReference) return;
    const int r = vsK->Row();
    if (r < kRvexFixedRows || r >= vsK->Rows()) return;
    const int kind = int(Val(vsK->TextMatrix(r, kRcKind)));
    // Only kinds 1 to 12 can be shown again. The total lines have no kind written in them and stop
    // here.
    if (kind < 1 || kind > 12) return;
    // The hook is an empty function until one is put in, and calling it then would throw.
    if (const auto& reprint = GetKartisHooks().ReprintMismach) reprint(kind, vsK->TextMatrix(r, kRcReference));
}

void frmShowKartis_RVEX::GridMouseMove() {
    const int r = vsK->MouseRow();
    const int c = vsK->MouseCol();
    // Outside the movements, on the total lines or in the mark column, the pointer and the tip are
    // reset.
    if (r < kRvexFixedRows || r > lastRow_ || c <= 0) {
        vsK->setMousePointer(GridPointer::Default);
        vsK->setToolTipText(QString());
        return;
    }
    if (c == kRcReference) {
        const int kind = int(Val(vsK->TextMatrix(r, kRcKind)));
        // The special pointer appears for the same kinds, 1 to 12, that GridClick acts on.
        vsK->setMousePointer(kind >= 1 && kind <= 12 ? GridPointer::Custom : GridPointer::Default);
        return;
    }
    vsK->setMousePointer(GridPointer::Default);
    QString tip;
    if (c == kRcCustomer) {
        const std::int32_t n = std::int32_t(Val(vsK->TextMatrix(r, kRcCustomer)));
        RecLkh rec{};
        // The number is checked against the customer count of the year shown before the read, and
        // the name comes from that year's file.
        if (n >= 1 && n <= year_->lkhCount() && year_->lkh().read(n, rec)) {
            const QString caption = AccountNameCaption(rec.group);
            if (!caption.isEmpty()) tip = caption + rec.name.trimmed();
        }
    }
    // Also clears the tip of the previous cell when this one has none.
    vsK->setToolTipText(tip);
}

// ---- Closing --------------------------------------------------------------------------

void frmShowKartis_RVEX::unload() {
    // A second call after the same load does nothing.
    if (unloaded_) return;
    unloaded_ = true;
    // Another year was read through the card's own files: the program never
    // left its year, so dropping them is the way back.
    year_.reset();
}

void frmShowKartis_RVEX::closeEvent(QCloseEvent* e) {
    unload();
    // The card may have been opened from a row of the print preview.
    if (frmTiloPP1RTL* preview = PrintPreviewWindow(); preview && preview->isVisible()) BringChildForward(preview);
    GiveBackMainMenus();
    // Cleared on closing, without waiting for the destructor, so that the next ShowCard makes a
    // new window even if this object still exists.
    if (sCurrent == this) sCurrent = nullptr;
    QWidget::closeEvent(e);
}

} // namespace kem
