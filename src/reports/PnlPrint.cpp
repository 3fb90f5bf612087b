// Profit and loss: the report's opening and page heading, the small print
// steps every layout shares, and the body of the regular layout and the
// working papers.
#include <cmath>

#include "platform/cp1255.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "reports/PnlReport.h"
#include "reports/RvSettings.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/prevyear.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"

namespace kem {
namespace {

// Draws the profit and loss report through the shared print engine: the preview's opening, the
// page heading, then the income, expense, stock and result rows of the regular layout and the
// working papers. The small helpers set an x position and print there, leaving the line change to
// the caller, so several columns can share one line. Rows come from the sums that print() has
// prepared, and accountRow adds what it prints to the running totals behind the net line.
// PnlNewPageIfNeeded ties body and heading together: between rows it may break the page and repeat
// the heading.
constexpr std::int32_t kStay = 1, kNewLine = 2;
const QString kAmountMask = QStringLiteral("#,###");

TiloPrintEngine& E() { return ReportEngine(); }

// Reads record 1 of a form-6111 amounts file into the four capital figures
// (a gain negative, a loss positive).
void CapitalFigures(const RecRhn& rhn, std::int32_t& gainAssets, std::int32_t& gainOther, std::int32_t& lossAssets,
                    std::int32_t& lossOther) {
    // The sign flip lets one subtraction serve both kinds: a stored gain of 5000 becomes -5000,
    // and otherRow's "NetProfit -= cur" then adds it.
    gainAssets = -rhn.amount[0];
    gainOther = -rhn.amount[1];
    lossAssets = rhn.amount[2];
    lossOther = rhn.amount[3];
}

} // namespace

// ---- Small steps -------------------------------------------------------------------

void PnlReport::textAt(float x, const QString& text, int entr) {
    E().sCurrentX(x);
    E().printText(text, entr);
}

// Rounds to whole units before formatting, so callers may pass unrounded sums.
void PnlReport::amountAt(float x, double value) { textAt(x, Format(RoundHalfEven(value), kAmountMask)); }

void PnlReport::mark(std::int32_t account, int column) { E().stCurYmousemove(std::int16_t(account), std::int16_t(column)); }

// The rule starts at the column's x and runs RuleWidth to the right. It stays on the current line
// so that the next column's rule can be drawn beside it; the caller moves on with newLine().
void PnlReport::ruleUnder(int column, int code) {
    const float x = ColumnX[std::size_t(column)];
    E().fxPrintingChars(x, x + RuleWidth, std::int16_t(code), 0, kStay, 0);
}

void PnlReport::rule(int code) {
    ruleUnder(1, code);
    if (CompareColumn) ruleUnder(2, code);
}

// Percentage change against last year: 1200 after 1000 gives 20, 900 after 1000 gives -10. A
// previous amount of zero has no percentage, so the cell stays empty and the division is avoided.
void PnlReport::change(double current, double previous) {
    if (!ChangeColumn || previous == 0) return;
    ChangePercent = float((current - previous) / previous * 100.0);
    PrintChangePercent();
}

void PnlReport::newLine() { E().JumpToNextLine(); }

// The caption's width is measured in the font now in use, so the print style must be set first.
// With column 1 at 8165 and a width of 1200 the caption is placed at 8165 - 500 - 1200 = 6465.
void PnlReport::captionBeforeAmount(const QString& caption) {
    textAt(ColumnX[1] - 500 - E().gTextWidth(caption), caption);
}

// A fall is printed as its absolute value with the minus behind the digits, which the mask
// supplies. A change of exactly zero prints nothing.
void PnlReport::PrintChangePercent() {
    if (ChangePercent < 0)
        textAt(ColumnX[3], Format(std::fabs(ChangePercent), QStringLiteral("#0.#0-")));
    else if (ChangePercent > 0)
        textAt(ColumnX[3], Format(ChangePercent, QStringLiteral("#0.#0")));
}

void PnlReport::PnlNewPageIfNeeded() {
    TiloPrintEngine& e = E();
    // The font in use goes on after the heading of a new page.
    const QString font = e.gFontName();
    const float size = e.gFontSize();
    const bool bold = e.gFontbold(), underline = e.gFontunderline(), italic = e.gFontitalic();
    const std::int32_t colour = e.gForeColor();
    float reserve = 500;
    NewPageIfNeeded(reserve);
    // Without a page break the font was not touched, so there is nothing to restore.
    if (!e.gtAfterPage()) return;
    // The opening has already counted its page by now, so this heading takes the continuation
    // wording.
    PrintPnlPageHeader(0);
    e.sFontName(font);
    e.sFontSize(size);
    e.sFontbold(bold);
    e.sFontunderline(underline);
    e.sFontitalic(italic);
    e.sForeColor(colour);
}

// Each spacing row is a full-width rule on a line of its own. The page check sits inside the loop
// because the rows may run past the end of a page.
void PnlReport::PrintWpSpacingRows() {
    for (int i = 0; i < SpacingRows; ++i) {
        newLine();
        E().fxPrintingChars(0, 0, 150, 0, kNewLine, 1);
        PnlNewPageIfNeeded();
    }
}

// The spacing after an account row of the regular layout: 1 to 3 empty
// lines, or three quarters, a half, a quarter or an eighth of a line.
void PnlReport::printRowSpacing() {
    // A setting of zero or less means no extra space after the row.
    const int spacing = RvRowSpacing(gRecHgdrWin);
    if (spacing <= 0) return;
    if (spacing <= 3) {
        PrintEmptyLines(std::int16_t(spacing), 0);
        return;
    }
    static const float kParts[] = {0.75f, 0.5f, 0.25f, 0.125f};
    // Settings 4 to 7 pick from the table, so 6 gives a quarter of a line.
    const float part = spacing <= 7 ? kParts[spacing - 4] : float(spacing - 3);
    TiloPrintEngine& e = E();
    e.sFontSize(14);
    e.sFontbold(false);
    // The engine itself measures a full line: jump once, see how far y moved, then go back to the
    // wanted share. From y = 1000 to 1400 with a part of 0.25, the position becomes 1100. Font
    // size 14 stays in force afterwards, which is why the account loops set style 26 again before
    // the next row.
    const float y = e.gCurrentY();
    e.JumpToNextLine();
    e.sCurrentY(y + (e.gCurrentY() - y) * part);
}

// ---- Opening and page heading ------------------------------------------------------

void PnlReport::PrintPnlPageHeader(int kind) {
    // Kind 1 is the heading of the detail lists, with its own title and a plain 11-point font;
    // otherwise the layout chooses the title. The print style changes along the way, so a caller
    // in the middle of the body must save and restore its font, as PnlNewPageIfNeeded does.
    TiloPrintEngine& e = E();
    SetPrintStyle(1);
    if (kind == 1) {
        e.sFontbold(false);
        e.sFontSize(11);
        e.sForeColor(0);
    }
    e.centerIT(gTikName, kNewLine);
    ReportSpacingLine();

    // PageCount is zeroed by print() and raised at the end of this method, so it is zero just for
    // the first heading of a job.
    const bool first = PageCount == 0;
    QString title;
    if (kind == 1)
        title = first ? QStringLiteral("פרוטים לדוח רווח והפסד") : QStringLiteral("פרוטים לדוח רווח והפסד - המשך");
    else if (workingPapers())
        title = first ? QStringLiteral("ניירות עבודה לדוח רווח והפסד")
                      : QStringLiteral("ניירות עבודה לדוח רווח והפסד - המשך");
    else if (first) {
        // The user's own title applies to the first page; an empty one falls back to the standard
        // title, and continuation pages use a fixed text.
        title = RvTitleInUse(gRecHgdrWin);
        if (title.isEmpty()) title = QStringLiteral("דוח רווח והפסד");
    } else
        title = QStringLiteral("דוח רווח והפסד - המשך");
    e.centerIT(title, kNewLine);
    ReportSpacingLine();

    QString period;
    // Three wordings: months 1 to 12 give the year ended 31 December, equal months such as 3 and 3
    // name that one month, and a range such as 2 to 5 names both ends.
    if (gFromMonth == 1 && gToMonth == 12)
        period = QStringLiteral("לשנה שהסתיימה ביום 31 בדצמבר ") + gShnatMas;
    else if (gFromMonth == gToMonth)
        period = QStringLiteral("לחודש ") + FromMonthName + QStringLiteral(" ") + gShnatMas;
    else
        period = QStringLiteral("מחודש ") + FromMonthName + QStringLiteral(" ") + QStringLiteral("עד חודש ") + ToMonthName +
                 QStringLiteral(" ") + gShnatMas;
    e.centerIT(period, kNewLine);
    ReportSpacingLine();

    SetPrintStyle(32);
    e.centerIT(QStringLiteral("(לא כולל מע\"מ)"), kNewLine);
    PrintEmptyLines(std::int16_t(RvLinesToCurrency(gRecHgdrWin)), 0);

    // Later pages of the working papers repeat the column captions here. The first page gets them
    // from printOpening, which also has the comparison columns to caption.
    if (workingPapers() && !first) {
        SetPrintStyle(2);
        if (PrevJournalExists) {
            // Last year's amounts stand at the right margin in the working papers, so column 2 is
            // moved there to line up with accountRow.
            ColumnX[2] = e.gtRightMargin();
            textAt(ColumnX[2], QStringLiteral("ש.קודמת"));
        }
        textAt(ColumnX[1], gShekelSign);
        e.sFontbold(false);
        e.sFontunderline(false);
        e.sForeColor(0);
        newLine();
    }
    ++PageCount;
}

// Order matters here: the preview is opened before anything is drawn, the heading comes before the
// column captions, and the amount columns are registered last, once their positions are final.
void PnlReport::printOpening() {
    OpenPrintPreview();
    TiloPrintEngine& e = E();
    if (!workingPapers()) e.sDontPrintNumberPage(true);
    PrintPnlPageHeader(0);
    SetPrintStyle(2);
    if (CompareColumn) {
        textAt(ColumnX[1], gShnatMas);
        textAt(ColumnX[2], gShnatMasPrev);
        if (ChangeColumn) textAt(ColumnX[3], QStringLiteral("שינוי"));
        newLine();
    }
    if (workingPapers() && PrevJournalExists) {
        // Both forms of the position are updated, since the text is placed by the float and the
        // column registration below takes the integer.
        ColumnX[2] = e.gtRightMargin();
        ColumnXInt[2] = std::int16_t(ColumnX[2]);
        textAt(ColumnX[2], QStringLiteral("ש.קודמת"));
    }
    textAt(ColumnX[1], gShekelSign);
    if (CompareColumn) textAt(ColumnX[2], gShekelSign);
    if (ChangeColumn) textAt(ColumnX[3], QStringLiteral("ב - %"));
    newLine();
    e.sCurrentY(e.gCurrentY() + 100);
    e.fxCurxMaxTur(2);
    SetPrintStyle(26);
    // Registers the two amount columns as ranges 1100 wide, for example 8165 to 9265. The column
    // numbers 1 and 2 are the ones mark() passes with an account.
    e.fxCurxTur(1, ColumnXInt[1], std::int16_t(ColumnXInt[1] + 1100));
    e.fxCurxTur(2, ColumnXInt[2], std::int16_t(ColumnXInt[2] + 1100));
}

// ---- Regular layout and working papers ---------------------------------------------

QString PnlReport::accountLabel(std::int32_t a) const {
    // The name is read from this year's index. The working papers add the account number in
    // parentheses.
    RecInd rec{};
    gIndFile.read(a, rec);
    QString name = rec.name.trimmed();
    if (workingPapers()) name += QStringLiteral("  (קוד ") + QString::number(a) + QStringLiteral(")");
    return name;
}

// Prints one account and adds its rounded amounts to the totals given by reference.
// PrevAccountSums reaches at least to IndCount, because sumPeriod sizes it by the larger of the
// two indexes, so reading it here is valid even when last year has fewer accounts.
void PnlReport::accountRow(std::int32_t a, std::int32_t& total, std::int32_t& prevTotal) {
    const double cur = AccountSums[std::size_t(a)];
    const double prev = PrevAccountSums[std::size_t(a)];
    // Last year's amount in the working papers is for information: this branch leaves prevTotal
    // alone.
    if (workingPapers() && PrevJournalExists) {
        amountAt(E().gtRightMargin(), prev);
        mark(a, 2);
    }
    textAt(ColumnX[0], accountLabel(a));
    // Rounding comes before adding, so a total equals the sum of the printed rows. Two rows of
    // 10.4 print as 10 and 10 and total 20, not 21.
    const std::int32_t curRounded = CLngRoundOr0(cur);
    const std::int32_t prevRounded = CLngRoundOr0(prev);
    amount(1, curRounded);
    mark(a, 1);
    total += curRounded;
    if (CompareColumn) {
        amount(2, prevRounded);
        mark(a, 2);
        prevTotal += prevRounded;
        change(curRounded, prevRounded);
    }
    newLine();
    if (workingPapers())
        PrintWpSpacingRows();
    else
        printRowSpacing();
}

// Adds to IncomeTotal and ExpenseTotal as it goes, so ResetPnlTotals must have run before, as it
// does at the start of print().
void PnlReport::printRegularBody() {
    gRvPreviewKind = 1;
    TiloPrintEngine& e = E();

    // The section totals of income and of expenses.
    const auto sectionEnd = [this](int own, int other, std::int32_t total, std::int32_t prevTotal) {
        // A subtotal is worth a line when its own section counts more than one and the other
        // section is not empty. A single one in the regular layout gets just a closing rule, and
        // in the remaining cases nothing is drawn.
        if (TypeShownCount[std::size_t(own)] > 1 && TypeShownCount[std::size_t(other)] > 0) {
            PnlNewPageIfNeeded();
            rule(150);
            newLine();
            amount(1, total);
            if (CompareColumn) {
                amount(2, prevTotal);
                change(total, prevTotal);
            }
            newLine();
            rule(45);
            newLine();
        } else if (!workingPapers() && TypeShownCount[std::size_t(own)] == 1) {
            rule(45);
            newLine();
        }
    };

    // Types 1 and 5 are both income and share one section and one total. countShown files type 5
    // under 1, but TypeHasMovements keeps them apart, so both are tested.
    if (TypeHasMovements[1] || TypeHasMovements[5]) {
        SetPrintStyle(25);
        textAt(ColumnX[0], gWordIncome, kNewLine);
        if (workingPapers()) e.sCurrentY(e.gCurrentY() + 100);
        SetPrintStyle(26);
        for (std::int32_t a = 1; a <= IndCount; ++a) {
            const int t = gIndTypes[std::size_t(a)];
            if ((t != 1 && t != 5) || !AccountShown[std::size_t(a)]) continue;
            // A long income list breaks its pages like the expenses.
            PnlNewPageIfNeeded();
            // Set again for each row, because the heading above uses style 25 and printRowSpacing
            // leaves its own font behind.
            SetPrintStyle(26);
            accountRow(a, IncomeTotal, PrevIncomeTotal);
        }
        sectionEnd(1, 2, IncomeTotal, PrevIncomeTotal);
    }

    if (TypeHasMovements[2]) {
        SetPrintStyle(25);
        textAt(ColumnX[0], gWordExpense, kNewLine);
        if (workingPapers()) e.sCurrentY(e.gCurrentY() + 100);
        for (std::int32_t a = 1; a <= IndCount; ++a) {
            PnlNewPageIfNeeded();
            if (gIndTypes[std::size_t(a)] != 2 || !AccountShown[std::size_t(a)]) continue;
            SetPrintStyle(26);
            accountRow(a, ExpenseTotal, PrevExpenseTotal);
        }
        sectionEnd(2, 1, ExpenseTotal, PrevExpenseTotal);
    }

    // The change in stock.
    if ((OpeningStock > 0 || ClosingStock > 0) && OpeningStock != ClosingStock) {
        PnlNewPageIfNeeded();
        SetPrintStyle(25);
        const bool decrease = ClosingStock < OpeningStock;
        QString caption;
        QString text;
        double amountNow = 0;
        std::int32_t d = 0;
        if (decrease) {
            caption = CompareColumn && PrevOpeningStock < PrevClosingStock ? QStringLiteral("ירידה במלאי (אשתקד עלייה)")
                                                                             : QStringLiteral("ירידה במלאי");
            text = QString(QChar(Cp1255ToUnicode(254))) + QStringLiteral("מלאי פתיחה בסך ") +
                   QString::number(OpeningStock) + QStringLiteral(" ") + QStringLiteral("בניכוי מלאי סגירה בסך ") +
                   QString::number(ClosingStock);
            // The amount is shown as a positive difference and the caption gives the direction:
            // opening 500 and closing 300 print 200 as a decrease. Converting to double first
            // keeps the subtraction from overflowing.
            amountNow = double(OpeningStock) - ClosingStock;
            // Last year's change is measured in this year's direction, so a negative d means the
            // stock moved the other way. In a year of decrease, a previous opening of 100 and
            // closing of 250 give -150, printed as 150 with a trailing minus.
            d = PrevOpeningStock - PrevClosingStock;
        } else {
            caption = CompareColumn && PrevClosingStock < PrevOpeningStock ? QStringLiteral("עלייה במלאי (אשתקד ירידה)")
                                                                             : QStringLiteral("עלייה במלאי");
            text = QStringLiteral("מלאי סגירה בסך ") + QString::number(ClosingStock) + QStringLiteral(" ") +
                   QStringLiteral("בניכוי מלאי פתיחה בסך ") + QString::number(OpeningStock);
            amountNow = double(ClosingStock) - OpeningStock;
            d = PrevClosingStock - PrevOpeningStock;
        }
        textAt(ColumnX[0], caption, kNewLine);
        SetPrintStyle(26);
        textAt(ColumnX[0], text);
        amount(1, amountNow);
        if (CompareColumn) {
            if (d < 0)
                textAt(ColumnX[2], Format(std::abs(d), QStringLiteral("#,###-")));
            else if (d > 0)
                textAt(ColumnX[2], Format(d, kAmountMask));
        }
        newLine();
        if (workingPapers()) PrintWpSpacingRows();
    }

    // The net line.
    PnlNewPageIfNeeded();
    ruleUnder(1, 150);
    // Closing stock raises the result and opening stock lowers it: income 10000, expenses 7000,
    // closing 800 and opening 500 give 3300.
    NetProfit = IncomeTotal - ExpenseTotal + ClosingStock - OpeningStock;
    if (CompareColumn) {
        ruleUnder(2, 150);
        PrevNetProfit = PrevIncomeTotal - PrevExpenseTotal + PrevClosingStock - PrevOpeningStock;
    }
    newLine();

    OpenFileRhn();
    gRhnFile.read(1, gRecRhn);
    CapitalFigures(gRecRhn, CapitalGainAssets, CapitalGainOther, CapitalLossAssets, CapitalLossOther);
    HasOtherIncome = CapitalGainAssets < 0 || CapitalGainOther < 0;
    HasOtherExpenses = CapitalLossAssets > 0 || CapitalLossOther > 0;
    // Cleared first, so a missing or unreadable file of last year counts as no figures and nothing
    // is left from an earlier print.
    PrevCapitalGainAssets = PrevCapitalGainOther = PrevCapitalLossAssets = PrevCapitalLossOther = 0;
    if (CompareColumn) {
        const QString prevRhn = TikFolder() + gTikNumber + gShnatMasPrev + QStringLiteral(".rhn");
        RecordFile f;
        RecRhn rec{};
        if (FileHasData(prevRhn) && f.tryOpen(prevRhn, int(sizeof(RecRhn)), RecordFile::Access::ReadOnly) == 0 &&
            f.read(1, rec)) {
            CapitalFigures(rec, PrevCapitalGainAssets, PrevCapitalGainOther, PrevCapitalLossAssets,
                           PrevCapitalLossOther);
            // A figure from last year alone is enough to open the section; this year's amount is
            // then zero.
            if (PrevCapitalGainAssets < 0 || PrevCapitalGainOther < 0) HasOtherIncome = true;
            if (PrevCapitalLossAssets > 0 || PrevCapitalLossOther > 0) HasOtherExpenses = true;
        }
    }

    const auto resultCaption = [this] {
        if (NetProfit < 0)
            return CompareColumn && PrevNetProfit > 0 ? QStringLiteral("הפסד (אשתקד רווח נקי)") : QStringLiteral("הפסד");
        return CompareColumn && PrevNetProfit < 0 ? QStringLiteral("רווח נקי (אשתקד הפסד)") : QStringLiteral("רווח נקי");
    };
    // Used twice, before and after the other income and expenses. It reads NetProfit at the time
    // of the call, which otherRow changes in between.
    const auto resultLine = [&](const QString& caption) {
        captionBeforeAmount(caption);
        amount(1, NetProfit);
        if (CompareColumn) {
            amount(2, PrevNetProfit);
            change(NetProfit, PrevNetProfit);
        }
        newLine();
    };
    QString caption = resultCaption();
    if (HasOtherIncome && HasOtherExpenses)
        caption += QStringLiteral(" ") + QStringLiteral("לפני הכנסות והוצאות אחרות");
    else if (HasOtherIncome)
        caption += QStringLiteral(" ") + QStringLiteral("לפני הכנסות אחרות");
    else if (HasOtherExpenses)
        caption += QStringLiteral(" ") + QStringLiteral("לפני הוצאות אחרות");
    resultLine(caption);
    PnlNewPageIfNeeded();

    // With no other items the result above is already final, so it gets its closing rule and the
    // body ends.
    if (!HasOtherIncome && !HasOtherExpenses) {
        rule(61);
        newLine();
        return;
    }

    // Other income and expenses: a gain adds to the result, a loss subtracts.
    const auto otherRow = [&](const QString& text, std::int32_t cur, std::int32_t prev) {
        SetPrintStyle(26);
        textAt(ColumnX[0], text);
        amount(1, std::abs(cur));
        // From a result of 3300, a gain held as -5000 leads to 8300, and a loss of 2000 then leads
        // to 6300. The row itself shows absolute amounts.
        NetProfit -= cur;
        if (CompareColumn) {
            amount(2, std::abs(prev));
            PrevNetProfit -= prev;
            // The signs cancel for two gains: -6000 after -5000 gives +20 percent, a growth.
            change(cur, prev);
        }
        newLine();
        if (workingPapers()) PrintWpSpacingRows();
    };
    const auto sectionHeading = [&](const QString& text) {
        SetPrintStyle(25);
        textAt(ColumnX[0], text, kNewLine);
        if (workingPapers()) e.sCurrentY(e.gCurrentY() + 100);
    };
    if (HasOtherIncome) {
        sectionHeading(QStringLiteral("הכנסות אחרות"));
        if (CapitalGainAssets < 0 || (CompareColumn && PrevCapitalGainAssets < 0))
            otherRow(QStringLiteral("רווח הון ממימוש רכוש קבוע"), CapitalGainAssets, PrevCapitalGainAssets);
        if (CapitalGainOther < 0 || (CompareColumn && PrevCapitalGainOther < 0))
            otherRow(QStringLiteral("רווח הון אחר"), CapitalGainOther, PrevCapitalGainOther);
    }
    if (HasOtherExpenses) {
        sectionHeading(QStringLiteral("הוצאות אחרות"));
        // The row appears when either year has a loss. If last year's figure is negative, the
        // caption says that it was a gain.
        if (CapitalLossAssets > 0 || (CompareColumn && PrevCapitalLossAssets > 0))
            otherRow(CompareColumn && PrevCapitalLossAssets < 0 ? QStringLiteral("הפסד הון ממימוש רכוש קבוע (אשתקד רווח הון)")
                                                               : QStringLiteral("הפסד הון ממימוש רכוש קבוע"),
                     CapitalLossAssets, PrevCapitalLossAssets);
        if (CapitalLossOther > 0 || (CompareColumn && PrevCapitalLossOther > 0))
            otherRow(CompareColumn && PrevCapitalLossOther < 0 ? QStringLiteral("הפסד הון אחר (אשתקד רווח הון)")
                                                              : QStringLiteral("הפסד הון אחר"),
                     CapitalLossOther, PrevCapitalLossOther);
    }
    PnlNewPageIfNeeded();
    rule(150);
    newLine();
    // The caption is worked out anew, because the other items can turn the result: a loss of 1000
    // with a gain of 3000 ends as a net profit of 2000.
    resultLine(resultCaption());
    rule(61);
    newLine();
}

} // namespace kem
