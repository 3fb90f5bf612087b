/*
 * Prints the profit and loss report from the code amounts in gKod6111Sum and returns the net
 * result. PrintRv6111 first walks the code table and adds each section's amounts onto its total
 * code in that same array, then prints the sections while a running result is carried down from
 * gross to net. Because the totals grow in place, a run needs freshly loaded amounts. Output goes
 * to the shared report engine at its current position, so the order of the calls is the layout of
 * the page. The result may then be stored and divided among partners.
 */
#include "form6111/Tofes6111Rv.h"

#include <algorithm>
#include <limits>

#include "form6111/Form6111Load.h"
#include "form6111/GeneralDetails6111.h"
#include "form6111/globals.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/optionflags.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "vat/globals.h"

namespace kem {
namespace {

// kStay leaves the line open so that an amount can follow its text on the same line; kNewLine
// closes it.
constexpr std::int32_t kStay = 1, kNewLine = 2;
constexpr float kTextX = 850.5f, kAmountX = 6500;

// counted is the number of table lines with a nonzero amount that went into the total; it decides
// whether a subtotal is printed.
struct Section {
    int total;
    const char* heading;
    int sumFrom, sumTo;       // the codes summed into the total
    int printFrom, printTo;   // the codes printed as lines
    int subtracted;           // the closing stock, subtracted; 0 none
    int counted = 0;
};

TiloPrintEngine& E() { return ReportEngine(); }
// No bounds check: the caller must know that the code lies inside the array.
std::int32_t& A(int code) { return gKod6111Sum[std::size_t(code)]; }

// Sums are formed in 64 bits and cut to the 32-bit limits here, so a large total stops at the
// limit instead of wrapping to the other sign.
std::int32_t Clamp(std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

void At(float x, const QString& text, std::int32_t entr) {
    E().sCurrentX(x);
    E().printText(text, entr);
}

void Rule(std::int16_t code) {
    std::int32_t entr = kNewLine, kind = 0;
    E().fxPrintingChars(kAmountX, kAmountX + 1000, code, 0, entr, kind);
}

// A code's title; its number when the table gives it none.
QString CodeText(int code) {
    const Tofes6111Line* line = gCodingData.lineOf(code);
    if (line && !line->title.isEmpty()) return line->title;
    return QString::number(code);
}

// A result line: the caption ending 500 twips before the amount column.
void ResultLine(const QString& caption, std::int32_t r, std::int16_t ruleAfter) {
    // The start is worked back from the caption's width: a caption 2000 wide starts at 6500 - 500
    // - 2000 = 4000.
    At(kAmountX - 500 - E().gTextWidth(caption), caption, kStay);
    At(kAmountX, Format(r, QStringLiteral("#,###")), kNewLine);
    Rule(ruleAfter);
}

// Needs the totals of PrintRv6111's first loop. A section whose total is 0 is left out whole, also
// when its lines cancel out, as with 1301 = 500 and 1450 = 500.
void PrintSection(const Section& s, int incomeCounted) {
    if (A(s.total) == 0) return;
    SetPrintStyle(25);
    At(kTextX, QString::fromUtf8(s.heading), kNewLine);
    SetPrintStyle(26);
    for (int c = s.printFrom; c <= s.printTo; ++c) {
        if (A(c) == 0) continue;
        At(kTextX, CodeText(c), kStay);
        E().sCurrentX(kAmountX);
        // The closing stock lowers the total, so it is shown in parentheses although its stored
        // amount is positive when it is deducted.
        if (c == 1450) {
            BackByParen();
            E().printText(Format(A(c), QStringLiteral("(#,##0)")), kNewLine);
        } else {
            E().printText(Format(A(c), QStringLiteral("#,##0")), kNewLine);
        }
    }
    // A single line is its own total and gets only a rule. The cost of sales also needs an income
    // line for its subtotal; with two or more cost lines and no income, neither subtotal nor rule
    // follows.
    const bool full = s.counted >= 2 && (s.total != 1300 || incomeCounted >= 1);
    if (full) {
        Rule(175);
        E().sCurrentY(E().gCurrentY() - 60);
        At(kAmountX, Format(A(s.total), QStringLiteral("#,###")), kNewLine);
        Rule(45);
    } else if (s.counted == 1) {
        Rule(45);
    }
}

QString PeriodLine() {
    if (gFromMonth == 1 && gToMonth == 12) return QStringLiteral("לשנה שהסתיימה ביום 31 בדצמבר ") + gShnatMas;
    if (gFromMonth == gToMonth) return QStringLiteral("לחודש ") + MonthName(gFromMonth) + QStringLiteral(" ") + gShnatMas;
    return QStringLiteral("מחודש ") + MonthName(gFromMonth) + QStringLiteral(" ") + QStringLiteral("עד חודש ") +
           MonthName(gToMonth) + QStringLiteral(" ") + gShnatMas;
}

// The suffix names the finance rows still to come below this line. With both 5000 and 5100 at
// zero, or only one of them present and negative, the bare caption is used.
QString OperatingCaption(std::int32_t r) {
    const bool profit = r >= 0;
    const QString head = profit ? QStringLiteral("רווח הפעלה") : QStringLiteral("הפסד הפעלה");
    if (A(5000) != 0 && A(5100) != 0) return head + QStringLiteral(" לפני הוצאות והכנסות מימון");
    if (A(5000) > 0 && A(5100) == 0) return head + QStringLiteral(" לפני הוצאות מימון");
    if (A(5000) == 0 && A(5100) > 0) return head + QStringLiteral(" לפני הכנסות מימון");
    return head;
}

// Only positive amounts of 5200 and 5300 select a wording about other income or expenses; all
// remaining cases fall to the last line.
QString AfterFinanceSuffix() {
    if (A(5200) > 0 && A(5300) > 0) return QStringLiteral("לפני הכנסות והוצאות אחרות");
    if (A(5200) > 0 && A(5300) == 0) return QStringLiteral("לפני הכנסות אחרות");
    if (A(5200) == 0 && A(5300) > 0) return QStringLiteral("לפני הוצאות אחרות");
    return QStringLiteral("לאחר מימון");
}

void PartnersDivision(std::int32_t r) {
    SetPrintStyle(25);
    At(kTextX, r > 0 ? QStringLiteral("חלוקת הרווח הנקי לשותפים") : QStringLiteral("חלוקת ההפסד לשותפים"), kNewLine);
    for (int i = 0; i < 10; ++i) {
        if (!PartnerCounts6111(i)) continue;
        const double share = Val(gRecHgdrWin.partnerShare[i].str());
        SetPrintStyle(26);
        At(kTextX,
           gRecHgdrWin.partnerName[i].trimmed() + QStringLiteral(" (") + Format(share, QStringLiteral("#0.##")) +
               QStringLiteral("%") + QStringLiteral(")") + QStringLiteral(" - ") + QStringLiteral("ת.ז. ") +
               gRecHgdrWin.partnerTikMas[i].trimmed(),
           kStay);
        At(kAmountX, Format(PartnerPart6111(r, share), QStringLiteral("#,###")), kNewLine);
    }
    Rule(150);
    // The total shown is the result itself, not the sum of the rounded parts.
    ResultLine(QStringLiteral("סך הכל"), r, 61);
}

} // namespace

// With a result of 1001 and a share of 50 the part is 500.5, rounded to 500; two such partners add
// up to 1000, which is why PartnersDivision prints the result itself as the total.
std::int32_t PartnerPart6111(std::int32_t result, double share) {
    return Clamp(std::int64_t(RoundHalfEven(double(result) * share / 100.0)));
}

std::int32_t PrintRv6111() {
    // The sections are picked by index further down, so adding or moving a row means changing
    // those calls too.
    Section sections[] = {
        {1000, "הכנסות ממכירות, מתן שירותים וביצוע עבודות", 1010, 1090, 1010, 1090, 0},
        {1300, "עלות המכירות, מתן השירותים וביצוע עבודות", 1301, 1450, 1301, 1499, 1450},
        {2000, "עלויות ייצור ועלויות אצל קבלן בונה", 2005, 2099, 2001, 2099, 2095},
        {3000, "הוצאות מכירה", 3010, 3199, 3001, 3199, 0},
        {3500, "הוצאות הנהלה וכלליות", 3501, 3699, 3501, 3699, 0},
        {5000, "הוצאות מימון", 5001, 5099, 5001, 5099, 0},
        {5100, "הכנסות מימון", 5101, 5199, 5101, 5199, 0},
        {5200, "הכנסות אחרות", 5201, 5299, 5201, 5299, 0},
        {5300, "הוצאות אחרות", 5301, 5399, 5301, 5399, 0},
    };
    // The table must be open before ReadTofes6111Lines, which returns no lines for a closed one
    // and would leave the totals without their sums.
    OpenTofes6111();
    OpenPrintPreview();
    E().tfCenterPages(true);
    E().sDontPrintNumberPage(true);

    // Section totals from the code table, through the line of code 5510
    // (the whole table when it has none).
    const std::vector<Tofes6111Line> lines = ReadTofes6111Lines();
    for (const Tofes6111Line& line : lines) {
        const int c = line.code;
        for (Section& s : sections) {
            // The range tests come before A(c), because the table also holds codes far above the
            // sections that must not be used as an index.
            if (c < s.sumFrom || c > s.sumTo || A(c) == 0) continue;
            // With 1301 = 1000 and 1450 = 300, code 1300 becomes 1000 - 300 = 700.
            A(s.total) = Clamp(c == s.subtracted ? std::int64_t(A(s.total)) - A(c) : std::int64_t(A(s.total)) + A(c));
            ++s.counted;
        }
        if (c == 5510) break;
    }

    SetPrintStyle(1);
    E().centerIT(gTikName, kNewLine);
    ReportSpacingLine();
    E().centerIT(QStringLiteral("דוח רווח והפסד"), kNewLine);
    ReportSpacingLine();
    E().centerIT(PeriodLine(), kNewLine);
    ReportSpacingLine();
    SetPrintStyle(32);
    E().centerIT(QStringLiteral("(לא כולל מע") + QChar('"') + QStringLiteral("מ)"), kNewLine);
    PrintEmptyLines(std::int16_t(Val(QString(OptionFlag(gRecHgdrWin, HgdrFlag::RvLinesToCurrency)))), 0);
    SetPrintStyle(2);
    At(kAmountX, gShekelSign, kNewLine);
    E().sCurrentY(E().gCurrentY() + 100);

    const int income = sections[0].counted;
    for (int i = 0; i < 3; ++i) PrintSection(sections[i], income);
    // For example, income 10000 and cost of sales 6000 give 4000 here; selling 500 and general
    // expenses 1500 bring r to 2000, finance expenses 300 and income 100 to 1800, and other income
    // 50 to a net 1850.
    std::int32_t r = Clamp(std::int64_t(A(1000)) - A(1300) - A(2000));
    Rule(150);
    ResultLine(r >= 0 ? QStringLiteral("רווח גולמי") : QStringLiteral("הפסד גולמי"), r, 45);
    PrintSection(sections[3], income);
    PrintSection(sections[4], income);
    // r is lowered in either case, but the operating line is printed only if something follows it;
    // otherwise it would just repeat the net result.
    if (A(3000) != 0 || A(3500) != 0) {
        r = Clamp(std::int64_t(r) - A(3000) - A(3500));
        if (A(5000) != 0 || A(5100) != 0 || A(5200) != 0 || A(5300) != 0 || A(5510) != 0)
            ResultLine(OperatingCaption(r), r, 45);
    }
    PrintSection(sections[5], income);
    PrintSection(sections[6], income);
    if (A(5000) != 0 || A(5100) != 0) {
        r = Clamp(std::int64_t(r) - A(5000) + A(5100));
        ResultLine((r >= 0 ? QStringLiteral("רווח נקי") : QStringLiteral("הפסד")) + QStringLiteral(" ") +
                       AfterFinanceSuffix(),
                   r, 45);
    }
    PrintSection(sections[7], income);
    PrintSection(sections[8], income);
    if (A(5510) != 0) {
        const bool profit = A(5510) > 0;
        SetPrintStyle(25);
        At(kTextX, profit ? QStringLiteral("רווח משותפות") : QStringLiteral("הפסד משותפות"), kNewLine);
        SetPrintStyle(26);
        At(kTextX,
           profit ? QStringLiteral("רווח משותפות שלא נכללו בסעיפים אחרים")
                  : QStringLiteral("הפסד משותפות שלא נכללו בסעיפים אחרים"),
           kStay);
        At(kAmountX, Format(A(5510), QStringLiteral("#,##0")), kNewLine);
        Rule(45);
    }
    // Other income, other expenses and code 5510 enter r only here, after their rows are printed;
    // 5510 carries its own sign, so a loss lowers the result.
    r = Clamp(std::int64_t(r) + A(5200) + A(5510) - A(5300));
    Rule(150);
    ResultLine(r >= 0 ? QStringLiteral("רווח נקי") : QStringLiteral("הפסד נקי"), r, 61);

    // Only a full-year run may replace the stored profit; a run over some months would put a
    // partial figure there.
    if (gRvFullYear) {
        gRecHgdrWin.netProfit = r;
        SaveHagdarotRecord();
    }
    if (IsPartnership() && r != 0) PartnersDivision(r);
    E().printLastPage();
    return r;
}

} // namespace kem
