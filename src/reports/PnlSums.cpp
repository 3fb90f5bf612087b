// Profit and loss: the sums of the journal, the load of the window and the
// preparation of every print (months, stock, columns, last year's figures).
#include <algorithm>
#include <cmath>

#include "issuing/mdlMismachim.h"
#include "masterdata/frmKlitaIndex.h"
#include "platform/Controls.h"
#include "platform/Interaction.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "reports/PnlReport.h"
#include "reports/RvSettings.h"
#include "shared/amounts.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shared/sidemark.h"
#include "shared/sysaccounts.h"
#include "platform/RecordUpdate.h"

namespace kem {
namespace {

// The four built-in accounts whose movements count by their side mark.
bool IsSideMarkAccount(std::int32_t a) {
    // Zero stands for a built-in account that is not set, so it is skipped; otherwise a record
    // with account 0 would match.
    for (std::int32_t s : {gSysAccShHaavara, gSysAccMaavar, gSysAccYpSchar, gSysAccYPtiha})
        if (s != 0 && s == a) return true;
    return false;
}

// What one movement adds to its account's month sum, by the rules of this
// year's index; `marks` says whether it marks its account's type as moved.
double MovementAmount(const RecKlt& rec, int type, bool& marks) {
    // The side-mark test comes before the type tests, so such an account marks its type as moved
    // even when that type is 6 or 7.
    marks = true;
    if (IsSideMarkAccount(rec.misparindex)) {
        const QChar side = rec.dbcr.at(0);
        // The side decides the sign whatever sign the record holds: 150 or -150 on the debit side
        // both count as -150, on the credit side as 150. With neither mark the stored amount is
        // taken as it is.
        if (IsDebitMark(side)) return -std::fabs(rec.schoomkollelmam);
        if (IsCreditMark(side)) return std::fabs(rec.schoomkollelmam);
        return rec.schoomkollelmam;
    }
    if (type == 6) {
        marks = false;
        return rec.schoomkollelmam;
    }
    // Amounts within the tolerance count as zero here, so tiny remainders do not build up in the
    // month sum.
    if (type == 7) {
        marks = false;
        return AmountExceedsTolerance(rec.schoomkollelmam) ? rec.schoomkollelmam : 0.0;
    }
    return rec.net();
}

// Adds the journal of `file` (records 1..count) into sums[a * 13 + m] for
// accounts 1..gIndCount of this year's index; first and last entry months.
void SumJournal(const RecordFile& file, std::int32_t count, std::vector<double>& sums,
                std::array<bool, 8>& typeMoved, int* firstMonth, int* lastMonth) {
    RecordScanner scan(file, 1, count);
    while (const RecKlt* rec = scan.nextAs<RecKlt>()) {
        const int m = rec->chodesh;
        // Both months follow the order of the records, not the smallest and largest month, and are
        // taken before the filter below. A null pointer means the caller does not want them.
        if (scan.number() == 1 && firstMonth) *firstMonth = m;
        if (scan.number() == count && lastMonth) *lastMonth = m;
        const std::int32_t a = rec->misparindex;
        // The guard protects both arrays indexed below. It also drops last year's movements on
        // account numbers beyond this year's index.
        if (m < 1 || m > 12 || a < 1 || a > gIndCount) continue;
        const int type = gIndTypes[std::size_t(a)];
        bool marks = false;
        // Each account has 13 slots and slot 0 stays unused, so months index directly: account 3
        // in month 5 lands in slot 3 * 13 + 5 = 44.
        sums[std::size_t(a) * 13 + std::size_t(m)] += MovementAmount(*rec, type, marks);
        if (marks && type >= 1 && type <= 7) typeMoved[std::size_t(type)] = true;
    }
}

std::int32_t RoundShekel(double v) { return CLngRoundOr0(v); }

} // namespace

PnlLayout PnlLayoutFromGlobals() {
    // The working papers win over the structure setting when both globals are set.
    if (gRvWorkingPapers) return PnlLayout::WorkingPapers;
    return gRvStructure == 1 ? PnlLayout::Commercial : PnlLayout::Regular;
}

// ---- Load ------------------------------------------------------------------------

void PnlReport::load(PnlLayout layout) {
    // Set before the sums, because SumJournalByMonth asks commercial() whether to read the report
    // groups. The account count must likewise be known before ResetPnlTotals, which sizes
    // AccountShown by it.
    layout_ = layout;
    FindSystemIndexAccounts();
    PrevJournalExists = false;
    IndCount = gIndCount;
    ResetPnlTotals();
    HasPurchasesGroup = false;
    OpenFileKlt();
    OpenFileMam();
    // Allocated before SumJournalByMonth writes into it; accounts without a valid group keep 0.
    if (commercial()) AccountGroup.assign(std::size_t(IndCount) + 1, 0);
    SumJournalByMonth();
    if (commercial() && !HasPurchasesGroup) {
        const QStringList lines{QStringLiteral("נא שים לב!"), QStringLiteral("ביקשת דוח רווח והפסד במבנה של עסק מסחרי"),
                                QStringLiteral("אולם תבלית לא זיהתה לפחות שורה אחת באינדכס הכנסות והוצאות"),
                                QStringLiteral("המסווגת בקבוצת קניות."),
                                QStringLiteral("לקביעת הסיווג המתאים לכל שורה באינדכס"),
                                QStringLiteral("נא עבור לקליטת האינדכס וקבע בטור האחרון את הקבוצה המתאימה."),
                                QStringLiteral("בשלב זה התוכנה תפיק דוח רווח והפסד במבנה רגיל")};
        ShowMessage(lines.join(QStringLiteral("\r\n")), ProgramTitle(), false);
        // The global is changed together with layout_, so that both name the regular layout from
        // here on.
        gRvStructure = 0;
        layout_ = PnlLayout::Regular;
    }
    WarnUntransferredDocs();
    if (workingPapers()) {
        // A reference into the settings record, so the correction below reaches the record that is
        // then saved. A stored 60 becomes 4 for good, while a stored 0 is replaced by 4 just for
        // this report.
        std::int16_t& rows = RvWpSpacingRows(gRecHgdrWin);
        if (rows > 50) {
            rows = 4;
            SaveHagdarotRecord();
        }
        SpacingRows = rows >= 1 && rows <= 50 ? rows : 4;
    }
    RecMam first{};
    gMamFile.read(1, first);
    storedOpening_ = first.n516;
    storedClosing_ = first.n520;
    prevJournalHasData_ = FileHasData(gIndPathPrev + QStringLiteral("klt"));
    // Set for the working papers alone. The comparison columns of the other layouts do not depend
    // on this flag.
    if (workingPapers() && prevJournalHasData_) PrevJournalExists = true;
}

// Rebuilds this year's sums and the account types from the files. The index is scanned first,
// since the journal pass looks up the type of each movement's account.
void PnlReport::SumJournalByMonth() {
    IndCount = gIndCount;
    const std::size_t n = std::size_t(IndCount) + 1;
    AccountMonthSums.assign(n * 13, 0.0);
    AccountSums.assign(n, 0.0);
    PrevAccountSums.assign(n, 0.0);
    gIndTypes.assign(n, 0);
    TypeHasMovements.fill(false);
    gRvFullYear = false;
    {
        RecordScanner scan(gIndFile, 1, IndCount);
        while (const RecInd* rec = scan.nextAs<RecInd>()) {
            const std::int32_t a = scan.number();
            const QChar t = rec->type.at(0);
            // A type that is not a digit becomes 0, which belongs to no section and sets no
            // movement flag.
            gIndTypes[std::size_t(a)] = t.isDigit() ? t.digitValue() : 0;
            if (!commercial()) continue;
            // The scanner hands out a read-only record, so the repair works on a copy. When
            // something was changed, the copy is written to the index file and read back before
            // its group is used.
            RecInd copy = *rec;
            if (RepairReportGroup(copy)) {
                gIndFile.write(a, copy);
                gIndFile.read(a, copy);
            }
            const QChar g = copy.reportGroup.at(0);
            const int group = g.isDigit() ? g.digitValue() : 0;
            if (group >= 1 && group <= 5) {
                AccountGroup[std::size_t(a)] = group;
                // A single account in group 2 is enough for load() to keep the commercial
                // structure.
                if (group == 2) HasPurchasesGroup = true;
            }
        }
    }
    kltFirstMonth_ = kltLastMonth_ = 0;
    SumJournal(gKltFile, gKltCount, AccountMonthSums, TypeHasMovements, &kltFirstMonth_, &kltLastMonth_);
    gKltFirstMonth = kltFirstMonth_;
    gKltLastMonth = kltLastMonth_;
}

// Last year's movements count by this year's rules and types, so that both
// columns compare like with like.
void PnlReport::SumPrevJournalByMonth() {
    // Also sets TypeHasMovements, so a section that moved only last year still gets its heading.
    // The null pointers leave this year's first and last months untouched. The file must be open
    // and the target sized, as sumPeriod sees to.
    SumJournal(PrevKltFile, PrevKltCount, PrevAccountMonthSums, TypeHasMovements, nullptr, nullptr);
}

void PnlReport::ResetPnlTotals() {
    // The totals grow row by row during printing, so without this a second print would add to the
    // figures of the first.
    IncomeTotal = ExpenseTotal = PrevIncomeTotal = PrevExpenseTotal = 0;
    PrintInform = false;
    RuleWidth = 1000;
    TypeShownCount.fill(0);
    AccountShown.assign(std::size_t(std::max(IndCount, 0)) + 1, false);
}

void PnlReport::SetColumns(bool compare, bool changeColumn) {
    ColumnX.fill(0);
    CompareColumn = compare;
    // The change column needs last year's amounts, so it is dropped when there is no comparison.
    ChangeColumn = compare && changeColumn;
    if (!compare)
        ColumnX = {2495, 8165, 0, 0};
    else if (!changeColumn)
        ColumnX = {1484, 7098, 8545, 0};
    else
        ColumnX = {1304, 6861, 8165, 9355};
    // The print engine registers its columns with 16-bit positions, so an integer copy is kept
    // beside the floats. Code that moves a column later has to update both.
    for (std::size_t k = 0; k < 4; ++k) ColumnXInt[k] = std::int16_t(ColumnX[k]);
}

// ---- Print: preparation ------------------------------------------------------------

bool PnlReport::openPrevYear(bool withStock) {
    const QString klt = gIndPathPrev + QStringLiteral("klt");
    // The journal is the one file that decides the result. The caller need not test it, since
    // sumPeriod checks whether the file is open.
    if (PrevKltFile.tryOpen(klt, int(sizeof(RecKlt)), RecordFile::Access::ReadOnly) != 0) return false;
    PrevKltCount = PrevKltFile.count();
    if (withStock) {
        const QString mam = gIndPathPrev + QStringLiteral("mam");
        // When the file is missing or cannot be read, the previous stock keeps the zeros that
        // print() has set.
        if (FileHasData(mam)) {
            RecordFile f;
            RecMam rec{};
            if (f.tryOpen(mam, int(sizeof(RecMam)), RecordFile::Access::ReadOnly) == 0 && f.read(1, rec)) {
                PrevOpeningStock = rec.n516;
                PrevClosingStock = rec.n520;
            }
        }
    }
    const QString ind = gIndPathPrev + QStringLiteral("ind");
    // A missing index gives a count of 0, so countShown skips its pass over last year's accounts.
    PrevIndCount = PrevIndFile.tryOpen(ind, int(sizeof(RecInd)), RecordFile::Access::ReadOnly) == 0
                       ? PrevIndFile.count()
                       : 0;
    return true;
}

void PnlReport::closePrevYear() {
    PrevKltFile.close();
    PrevIndFile.close();
}

void PnlReport::storeStock() {
    RecMam first{};
    gMamFile.read(1, first);
    // Compares with the stock stored before this print, so clearing it also goes through: an old
    // 500 and a new 0 still write the zeros. For this reason gMamFile is updated last.
    if (first.n516 > 0 || first.n520 > 0 || OpeningStock > 0 || ClosingStock > 0) {
        OpenFileRhn();
        UpdateRecord(gRhnFile, 1, gRecRhn, [this](RecRhn& r) {
            // The stock lives in one of two pairs of fields. If 12 or 13 holds a positive amount
            // that pair stays in use, otherwise 10 and 11 take the figures; the pair not in use is
            // set to zero.
            if (r.amount[12] <= 0 && r.amount[13] <= 0) {
                r.amount[10] = OpeningStock;
                r.amount[11] = ClosingStock;
                r.amount[12] = r.amount[13] = 0;
            } else {
                r.amount[12] = OpeningStock;
                r.amount[13] = ClosingStock;
                r.amount[10] = r.amount[11] = 0;
            }
        });
    }
    UpdateRecord(gMamFile, 1, first, [this](RecMam& r) {
        r.n516 = OpeningStock;
        r.n520 = ClosingStock;
    });
}

// Needs the chosen months and, for last year, the open journal. Months 2 to 4 add slots 2, 3 and 4
// of each account.
void PnlReport::sumPeriod() {
    AccountSums.assign(std::size_t(IndCount) + 1, 0.0);
    for (std::int32_t a = 1; a <= IndCount; ++a)
        for (int m = gFromMonth; m <= gToMonth; ++m) AccountSums[std::size_t(a)] += monthSum(a, m);
    // Sized by the longer index, so that both this year's and last year's account numbers are
    // valid positions.
    PrevSize = std::max(IndCount, PrevIndCount);
    PrevAccountSums.assign(std::size_t(PrevSize) + 1, 0.0);
    // Without last year's journal the previous sums stay zero, and later code can read them
    // without a test.
    if (!PrevKltFile.isOpen()) return;
    PrevAccountMonthSums.assign((std::size_t(PrevSize) + 1) * 13, 0.0);
    SumPrevJournalByMonth();
    for (std::int32_t a = 1; a <= PrevSize; ++a)
        for (int m = gFromMonth; m <= gToMonth; ++m)
            PrevAccountSums[std::size_t(a)] += PrevAccountMonthSums[std::size_t(a) * 13 + std::size_t(m)];
}

void PnlReport::countShown() {
    TypeShownCount.fill(0);
    const auto count = [this](std::int32_t a, double sum) {
        if (!AmountReachesTolerance(sum)) return;
        AccountShown[std::size_t(a)] = true;
        int t = gIndTypes[std::size_t(a)];
        // Type 5 is counted with type 1, matching the joint income section of the regular body.
        if (t == 5) t = 1;
        if (t >= 1 && t <= 7) ++TypeShownCount[std::size_t(t)];
    };
    for (std::int32_t a = 1; a <= IndCount; ++a) count(a, AccountSums[std::size_t(a)]);
    // Last year's sums exist only for accounts of this year's index.
    if (CompareColumn)
        for (std::int32_t a = 1; a <= std::min(PrevIndCount, IndCount); ++a) count(a, PrevAccountSums[std::size_t(a)]);
}

void PnlReport::sumGroups() {
    GroupSums.fill(0);
    PrevGroupSums.fill(0);
    GroupPresent.fill(false);
    for (std::int32_t a = 1; a <= IndCount; ++a) {
        const int g = AccountGroup[std::size_t(a)];
        if (g < 1 || g > 5) continue;
        const std::int32_t cur = RoundShekel(AccountSums[std::size_t(a)]);
        const std::int32_t prev = RoundShekel(PrevAccountSums[std::size_t(a)]);
        // With the comparison, an account with 0 now and 300 last year still makes its group
        // present; without it, the account is passed over.
        if (cur == 0 && !(CompareColumn && prev != 0)) continue;
        GroupSums[std::size_t(g)] += cur;
        GroupPresent[std::size_t(g)] = true;
        if (CompareColumn) PrevGroupSums[std::size_t(g)] += prev;
    }
}

// Works from the group sums, with group 1 as the sales and group 2 as the purchases, so sumGroups
// must run first. A refusal leaves ClosingStock as it was typed.
bool PnlReport::AutomaticClosingStock(const QString& percentText, bool bySales) {
    const QString typed = percentText.trimmed();
    const double p = Val(typed);
    // A percentage outside the open range 0 to 80 is questioned rather than rejected; the
    // calculation goes on with it if the user agrees.
    if (!(p > 0) || !(p < 80)) {
        AskYesNo(QStringLiteral("קבעת % רווח בשיעור ") + typed + QStringLiteral("%") + QStringLiteral("\r\n") +
                     QStringLiteral("האם להמשיך בחישוב מלאי אוטומטי?"),
                 ProgramTitle(), 0);
        if (gMsgAnswer != kMsgYes) return false;
    }
    const double sales = GroupSums[1];
    // A gross profit of p% of the sales, or a markup of p% on the cost of sales.
    const double gross = RoundHalfEven(bySales ? sales * p / 100.0 : sales * p / (100.0 + p));
    const double cost = sales - gross;
    // What was available less what was sold remains: opening 10000 plus purchases 90000 less a
    // cost of 75000 leaves 25000.
    ClosingStock = RoundShekel(double(OpeningStock) + GroupSums[2] - cost);
    return true;
}

// ---- Print ------------------------------------------------------------------------

PnlRunResult PnlReport::print(const PnlPrintOptions& o) {
    options_ = o;
    gCallerFormName.clear();
    HourglassScope busy;
    ResetPnlTotals();
    // Checked before any file is opened or stock stored, so a refusal changes no data.
    if (o.toIndex < o.fromIndex) {
        ShowMessage(QStringLiteral("אסור ש 'עד חודש' יהיה נמוך מ 'מחודש'"), ProgramTitle(), true);
        return PnlRunResult::MonthsRefused;
    }
    SetColumns(o.compare, o.changeColumn);
    // Clears what an earlier print left, so a failed opening of last year's files cannot show old
    // figures.
    PrevOpeningStock = PrevClosingStock = 0;
    PrevKltCount = PrevIndCount = 0;
    closePrevYear();
    // The comparison needs last year's stock as well; the working papers show just the account
    // amounts.
    if (CompareColumn)
        openPrevYear(true);
    else if (workingPapers() && PrevJournalExists)
        openPrevYear(false);

    PageCount = 0;
    DetailCount = 0;
    OpeningStock = RoundShekel(Val(o.openingStock));
    ClosingStock = RoundShekel(Val(o.closingStock));
    storeStock();
    PrintInform = o.inform;
    SpacingRows = o.spacingRows;
    // The month lists count from 0 and the report from 1, so index 0 becomes January.
    gFromMonth = o.fromIndex + 1;
    gToMonth = o.toIndex + 1;
    FromMonthName = MonthName(gFromMonth);
    ToMonthName = MonthName(gToMonth);
    // Full means the span of the journal, not the calendar: if its first record is from month 3
    // and its last from month 10, choosing 3 to 10 counts as full.
    gRvFullYear = gFromMonth == kltFirstMonth_ && gToMonth == kltLastMonth_;
    // The order is fixed: the period sums feed countShown and sumGroups, and the group sums feed
    // the automatic closing stock, which must be known before the body is printed.
    sumPeriod();
    countShown();
    if (commercial()) {
        sumGroups();
        if (!o.profitPercent.trimmed().isEmpty()) AutomaticClosingStock(o.profitPercent, o.bySales);
    }

    printOpening();
    if (commercial())
        printCommercialBody();
    else
        printRegularBody();
    const bool done = printClosingSections();
    // Last year's files are closed whether or not the partners' section stopped the job.
    closePrevYear();
    return done ? PnlRunResult::Printed : PnlRunResult::PartnersRefused;
}

} // namespace kem
