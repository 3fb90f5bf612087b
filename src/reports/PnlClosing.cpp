// Profit and loss: the closing sections of every layout: the stored net
// profit, the partners' shares, the information items, the detail lists of
// the commercial structure, the remark lines and the end of the job.
#include <cmath>
#include <cstring>

#include "platform/Interaction.h"
#include "platform/cp1255.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/frmTiloPP1RTL.h"
#include "reports/PnlReport.h"
#include "reports/RvSettings.h"
#include "shared/globals.h"
#include "shared/mamfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "platform/RecordUpdate.h"

namespace kem {
namespace {

TiloPrintEngine& E() { return ReportEngine(); }
// This count also fits the month record: ten 4-byte values from offset 356 end exactly at 396,
// where the next run of partner values begins. A larger count would make the runs overlap.
constexpr int kPartners = 10;
// Four blanks read as a 32-bit number: a field of a month record written
// before the field existed.
constexpr std::int32_t kBlankFiller = 538976288;

// Copies the bytes instead of casting the pointer, which avoids alignment and aliasing trouble.
// The offset is not checked, so it must leave four bytes inside the record.
std::int32_t MamField(const RecMam& rec, int offset) {
    std::int32_t v = 0;
    std::memcpy(&v, reinterpret_cast<const char*>(&rec) + offset, sizeof v);
    return v;
}

void SetMamField(RecMam& rec, int offset, std::int32_t v) {
    std::memcpy(reinterpret_cast<char*>(&rec) + offset, &v, sizeof v);
}

// Reads the field, clearing the blank filler in the record; true when it did.
std::int32_t MamAmount(RecMam& rec, int offset, bool& cleared) {
    // The flag is only ever raised here, so one flag can be passed through several reads and tells
    // at the end whether the record needs writing.
    const std::int32_t v = MamField(rec, offset);
    if (v != kBlankFiller) return v;
    SetMamField(rec, offset, 0);
    cleared = true;
    return 0;
}

// Tax withheld over the report's months in the withholding file of the kind
// (1 by customers, 2 from suppliers); false when the file holds no entry.
bool WithheldInMonths(int kind, double& sum) {
    // Probes the file first and opens it through the shared global only when it has content. A
    // false return leaves sum untouched. A file with entries but none in the report's months
    // returns true with 0, so its line is still printed.
    const QString path = gIndPath + (kind == 1 ? QStringLiteral("klk") : QStringLiteral("nbs"));
    if (!FileHasData(path)) return false;
    RecordFile probe;
    if (probe.tryOpen(path, int(sizeof(RecKlk)), RecordFile::Access::ReadOnly) != 0 || probe.length() <= 512)
        return false;
    probe.close();
    // The kind is set before the shared open and keeps this value after the return.
    gMakorKind = kind;
    const std::int32_t count = OpenFileNikooiMakor();
    sum = 0;
    // Starts at record 2, so record 1 never enters the sum.
    RecordScanner scan(gMakorFile, 2, count);
    while (const RecKlk* rec = scan.nextAs<RecKlk>())
        if (rec->month >= gFromMonth && rec->month <= gToMonth) sum += rec->tax;
    return true;
}

} // namespace

// Used for both the profit split and the advances, so the two list the same partners. The bounds
// are strict: a partner holding exactly 100 percent does not take part.
bool PnlReport::partnerTakesPart(int p) const {
    const double share = Val(gRecHgdrWin.partnerShare[std::size_t(p)].str());
    return !gRecHgdrWin.partnerName[std::size_t(p)].trimmed().isEmpty() && share > 0 && share < 100;
}

QString PnlReport::partnerText(int p) const {
    // A whole percentage shows without its decimal point ("50%").
    QString percent = Format(Val(gRecHgdrWin.partnerShare[std::size_t(p)].str()), QStringLiteral("#0.##"));
    // The mask leaves a bare point after a whole number, so "50." becomes "50".
    if (percent.endsWith(QChar('.'))) percent.chop(1);
    return gRecHgdrWin.partnerName[std::size_t(p)].trimmed() + QStringLiteral(" ") + QStringLiteral("(") + percent +
           QStringLiteral("%") +
           QStringLiteral(")") + QStringLiteral(" - ") + QStringLiteral("ת.ז. ") +
           gRecHgdrWin.partnerTikMas[std::size_t(p)].trimmed();
}

// ---- The sections -----------------------------------------------------------------

bool PnlReport::printClosingSections() {
    // Runs after the body, because it reads NetProfit. Only a full-year report stores the figure,
    // so a report on part of the year leaves the stored one alone. The saving comes before the
    // partner check and stands even when that check ends the report.
    if (gRvFullYear) {
        gRecHgdrWin.netProfit = NetProfit;
        SaveHagdarotRecord();
    }
    // A zero result has nothing to divide, so the partner definitions are not checked then. When
    // printPartners refuses, the preview is closed, the totals are reset and the caller gets
    // false, without the final page being printed.
    if (gBusinessKind.trimmed() == QStringLiteral("3") && NetProfit != 0 && !printPartners()) {
        if (frmTiloPP1RTL* preview = PrintPreviewWindow()) preview->ClosePrintpreview();
        ResetPnlTotals();
        return false;
    }
    if (PrintInform) printInformation();
    if (commercial() && (options_.details[0] || options_.details[1] || options_.details[2] || options_.details[3]))
        printDetailLists();
    printRemarks();
    E().printLastPage();
    // The totals are cleared last because the sections above still read the account and group
    // sums.
    ResetPnlTotals();
    return true;
}

// Works out and checks every share before printing anything, so a refusal leaves no half-printed
// section. The amounts are whole and add up exactly to the net result.
bool PnlReport::printPartners() {
    const std::int32_t N = NetProfit;
    std::array<std::int32_t, kPartners> share{};
    std::int64_t sum = 0;
    double percentSum = 0;
    // Stays -1 when no partner takes part, which the first refusal tests; otherwise it names the
    // partner who receives the rounding remainder.
    int last = -1;
    for (int p = 0; p < kPartners; ++p) {
        if (!partnerTakesPart(p)) continue;
        const double percent = Val(gRecHgdrWin.partnerShare[std::size_t(p)].str());
        share[std::size_t(p)] = CLngRoundOr0(double(N) * percent / 100.0);
        sum += share[std::size_t(p)];
        percentSum += percent;
        last = p;
    }
    const auto refuse = [](const QString& line) {
        ShowMessage(QString(QChar(Cp1255ToUnicode(253))) + QStringLiteral("!") + QStringLiteral("נא שים לב") +
                        QStringLiteral("\r\n") + QStringLiteral("התיק הנוכחי מוגדר כשותפות") + QStringLiteral("\r\n") +
                        line + QStringLiteral("\r\n") + QStringLiteral("להגדרת שותפים נא עבור להגדרות שנתיות") +
                        QStringLiteral("\r\n") + QStringLiteral("ומשם להגדרות שותפים בשותפות"),
                    ProgramTitle(), false);
    };
    if (last < 0) {
        refuse(QStringLiteral("אולם לא מוגדרים כלל שותפים"));
        return false;
    }
    // The shares must cover the whole result, as the partners window requires.
    if (std::fabs(percentSum - 100.0) > 0.0005) {
        refuse(QStringLiteral("אולם סך אחוזי השותפים אינו 100%"));
        return false;
    }
    // Rounding each share can miss the total. With a result of 100 and shares of 33.33, 33.33 and
    // 33.34, each rounds to 33, the sum is 99, and the last partner gets 34.
    share[std::size_t(last)] += std::int32_t(N - sum);

    const float X0 = ColumnX[0];
    PnlNewPageIfNeeded();
    SetPrintStyle(25);
    textAt(X0, N < 0 ? QStringLiteral("חלוקת ההפסד לשותפים") : QStringLiteral("חלוקת הרווח הנקי לשותפים"));
    newLine();
    for (int p = 0; p < kPartners; ++p) {
        if (!partnerTakesPart(p)) continue;
        PnlNewPageIfNeeded();
        SetPrintStyle(26);
        textAt(X0, partnerText(p));
        amount(1, share[std::size_t(p)]);
        newLine();
        if (workingPapers()) PrintWpSpacingRows();
    }
    ruleUnder(1, 150);
    newLine();
    captionBeforeAmount(QStringLiteral("סך הכל"));
    // Prints the result itself; it equals the column above because the remainder was already
    // assigned.
    amount(1, N);
    newLine();
    ruleUnder(1, 61);
    newLine();
    return true;
}

// Prints the accounts of the information types, then income-tax advances, tax withheld and the
// number of journal records. The advances step can also write to the month file, so this is not a
// purely reading operation.
void PnlReport::printInformation() {
    TiloPrintEngine& e = E();
    const float X0 = ColumnX[0], X1 = ColumnX[1];
    const auto spacing = [this] {
        if (workingPapers()) PrintWpSpacingRows();
    };
    newLine();
    if (options_.informNewPage) {
        e.printPage();
        PrintPnlPageHeader(0);
    }
    SetPrintStyle(29);
    textAt(X0, QStringLiteral("סעיפי אינפורמציה לתקופת דוח רווח והפסד המוגדרת לעיל"));
    newLine();
    if (workingPapers()) e.sCurrentY(e.gCurrentY() + 100);

    for (std::int32_t a = 1; a <= IndCount; ++a) {
        const int t = gIndTypes[std::size_t(a)];
        // Types 1, 2 and 5 are left out, and an account of the remaining types appears only if it
        // is flagged as shown.
        if ((t != 3 && t != 4 && t != 6 && t != 7) || !AccountShown[std::size_t(a)]) continue;
        PnlNewPageIfNeeded();
        SetPrintStyle(30);
        // The earlier year's figure goes at the right margin, and only in working papers with an
        // earlier journal present.
        if (workingPapers() && PrevJournalExists) {
            amountAt(e.gtRightMargin(), PrevAccountSums[std::size_t(a)]);
            mark(a, 2);
        }
        textAt(X0, accountLabel(a));
        amount(1, AccountSums[std::size_t(a)]);
        mark(a, 1);
        newLine();
        spacing();
    }

    // Income-tax advances paid over the months.
    const bool partnership = gBusinessKind.trimmed() == QStringLiteral("3");
    std::int64_t total = 0;
    std::array<std::int64_t, kPartners> partnerTotal{};
    for (int m = gFromMonth; m <= gToMonth; ++m) {
        // The month is rewritten only when a blank field was cleared.
        RecMam rec{};
        // The callback's return value decides whether the month is written back, so it must report
        // the clearing and nothing else.
        UpdateRecord(gMamFile, m, rec, [&](RecMam& r) {
            bool cleared = false;
            const std::int32_t advance = MamAmount(r, 104, cleared);
            const std::int32_t offset = MamAmount(r, 100, cleared);
            const std::int32_t diff = MamAmount(r, 524, cleared);
            // Widened to 64 bits before the arithmetic. An advance of 1000 with an offset of 200
            // and a difference of 50 adds 850.
            total += std::int64_t(advance) - offset + diff;
            for (int p = 0; p < kPartners; ++p) {
                const std::int32_t pAdvance = MamAmount(r, 396 + 4 * p, cleared);
                const std::int32_t pOffset = MamAmount(r, 356 + 4 * p, cleared);
                const std::int32_t pDiff = MamAmount(r, 528 + 4 * p, cleared);
                partnerTotal[std::size_t(p)] += std::int64_t(pAdvance) - pOffset + pDiff;
            }
            return cleared;
        });
    }
    if (!partnership) {
        // Outside a partnership there is a single line, so amounts held in the partner fields are
        // folded into it.
        for (std::int64_t t : partnerTotal) total += t;
        PnlNewPageIfNeeded();
        SetPrintStyle(30);
        textAt(X0, QStringLiteral("מקדמות ששולמו למס הכנסה"));
        textAt(X1, Format(double(total), QStringLiteral("#,##0")));
        newLine();
        spacing();
    } else {
        PnlNewPageIfNeeded();
        SetPrintStyle(30);
        e.sFontbold(true);
        textAt(X0, QStringLiteral("מקדמות ששולמו למס הכנסה עבור כל שותף כדלהלן:"));
        e.sFontbold(false);
        newLine();
        for (int p = 0; p < kPartners; ++p) {
            // Amounts of a partner who does not take part are left off the page, even though they
            // were summed above.
            if (!partnerTakesPart(p)) continue;
            PnlNewPageIfNeeded();
            SetPrintStyle(26);
            textAt(X0 + 200, partnerText(p));
            textAt(X1, Format(double(partnerTotal[std::size_t(p)]), QStringLiteral("#,##0")));
            newLine();
            spacing();
        }
    }

    // Tax withheld by customers and from suppliers.
    for (int kind : {1, 2}) {
        // Starts afresh for each kind, so the customers' figure cannot carry into the suppliers'
        // line.
        double withheld = 0;
        if (!WithheldInMonths(kind, withheld)) continue;
        PnlNewPageIfNeeded();
        SetPrintStyle(30);
        textAt(X0, kind == 1 ? QStringLiteral("סכומי מס במקור שנוכו על ידי לקוחות")
                             : QStringLiteral("סכומי מס במקור שנוכו לספקים/קבלני משנה"));
        amount(1, withheld);
        newLine();
        spacing();
    }
    PnlNewPageIfNeeded();
    SetPrintStyle(30);
    textAt(X0, QStringLiteral("מספר תנועה אחרונה של קליטת הכנסות והוצאות הינו ") + QString::number(gKltCount));
    spacing();
}

// Prints, on pages numbered afresh, one list of accounts for each chosen group that is present.
// The account sums and group flags must already be filled.
void PnlReport::printDetailLists() {
    TiloPrintEngine& e = E();
    const float X0 = ColumnX[0];
    e.printPage();
    PageCount = 0;
    PrintPnlPageHeader(1);
    e.sFontSize(12);
    int n = 0;
    // The header has to be repeated on a new page, and size 12 is set again after it so that the
    // list continues in its own size.
    const auto pageBreak = [&] {
        float reserve = 500;
        NewPageIfNeeded(reserve);
        if (e.gtAfterPage()) {
            PrintPnlPageHeader(1);
            e.sFontSize(12);
        }
    };
    // Maps the option index to the report group: option 2 means group 4. Group 3 has no list here.
    static const int kGroups[4] = {1, 2, 4, 5};
    for (int k = 0; k < 4; ++k) {
        pageBreak();
        const int g = kGroups[k];
        if (!options_.details[std::size_t(k)] || !GroupPresent[std::size_t(g)]) continue;
        // Counts printed lists only, so if sales are not chosen the purchases list gets number 1.
        ++n;
        QString heading;
        switch (k) {
        case 0: heading = QStringLiteral("מכירות - פרוט "); break;
        case 1: heading = QStringLiteral("קניות - פרוט "); break;
        case 2:
            // A negative group sum means income, the same sign rule the body of the report uses.
            heading = GroupSums[4] < 0 ? QStringLiteral("הכנסות מימון - פרוט ") : QStringLiteral("הוצאות מימון - פרוט ");
            break;
        default:
            heading = GroupSums[5] < 0 ? QStringLiteral("הכנסות אחרות - פרוט ") : QStringLiteral("הוצאות אחרות - פרוט ");
            break;
        }
        e.sFontunderline(true);
        textAt(X0, heading + QString::number(n));
        newLine();
        e.sFontunderline(false);
        // Adds the rounded amounts so that the total agrees with the printed rows: 10.4 and 10.4
        // print as 10 and 10 and total 20.
        std::int32_t total = 0;
        RecordScanner scan(gIndFile, 1, IndCount);
        while (const RecInd* rec = scan.nextAs<RecInd>()) {
            // The stored group is text, so the number is turned into text for the comparison.
            // Accounts with a zero sum are listed too.
            if (rec->reportGroup.str() != QString::number(g)) continue;
            const std::int32_t a = scan.number();
            const std::int32_t v = CLngRoundOr0(AccountSums[std::size_t(a)]);
            textAt(X0, rec->name.trimmed());
            amount(1, v);
            mark(a, 1);
            newLine();
            pageBreak();
            total += v;
        }
        ruleUnder(1, 150);
        newLine();
        amount(1, total);
        newLine();
        ruleUnder(1, 61);
        newLine();
    }
}

void PnlReport::printRemarks() {
    if (!RvPrintsRemarks(gRecHgdrWin)) return;
    TiloPrintEngine& e = E();
    newLine();
    newLine();
    // Kept as a function because the same plain style is needed at the start and again after every
    // page header.
    const auto plain = [&e] {
        e.sFontSize(12);
        e.sFontbold(false);
        e.sFontunderline(false);
        e.sForeColor(0);
    };
    plain();
    for (int i = 1; i <= kRvRemarkLines; ++i) {
        const QString text = RvRemark(gRecHgdrWin, i).trimmed();
        // Empty remark lines are dropped without leaving a gap, so the printed lines close up.
        if (text.isEmpty()) continue;
        // The remark lines break pages like the rest of the report.
        float reserve = 500;
        NewPageIfNeeded(reserve);
        if (e.gtAfterPage()) {
            PrintPnlPageHeader(0);
            plain();
        }
        textAt(ColumnX[0], text);
        newLine();
    }
}

} // namespace kem
