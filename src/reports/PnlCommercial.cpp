// Profit and loss, commercial structure: sales, cost of sales, gross profit,
// general expenses, finance and other items, with references to the
// detail lists.
#include <cmath>

#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "reports/PnlReport.h"
#include "shared/globals.h"
#include "shared/prevyear.h"
#include "shared/runtime.h"

namespace kem {
namespace {

TiloPrintEngine& E() { return ReportEngine(); }
// Takes a ratio, not a percentage: 1 prints as 100 percent.
const QString kPercentMask = QStringLiteral("#.00%");

} // namespace

// Carries the current and previous results in R and Rp down the page, each section changing them
// before its result line is printed, so the order of the sections is part of the calculation. At
// the end the rounded results go to NetProfit and PrevNetProfit, which the closing sections depend
// on.
void PnlReport::printCommercialBody() {
    gRvPreviewKind = 2;
    TiloPrintEngine& e = E();
    const auto T = [this](int g) { return GroupSums[std::size_t(g)]; };
    const auto P = [this](int g) { return PrevGroupSums[std::size_t(g)]; };
    const auto present = [this](int g) { return GroupPresent[std::size_t(g)]; };
    const float X0 = ColumnX[0], X1 = ColumnX[1];
    // Each call for a chosen detail takes the next number, so it must be called once per caption
    // and in printing order. With only purchases chosen, purchases get number 1.
    const auto reference = [this](int k, QString caption) {
        if (options_.details[std::size_t(k)]) {
            ++DetailCount;
            caption += QStringLiteral(" ") + QStringLiteral("(פרוט ") + QString::number(DetailCount) + QStringLiteral(")");
        }
        return caption;
    };
    // An amount line: the current figure, and with the comparison the
    // previous one and the change.
    const auto figures = [this](double cur, double prev, double curShown, double prevShown) {
        amount(1, curShown);
        if (CompareColumn) {
            amount(2, prevShown);
            change(cur, prev);
        }
    };
    const auto percentOfSales = [&](double value) { textAt(X1 - 850, Format(value, kPercentMask)); };
    const auto ruleLine = [&](int code) {
        rule(code);
        newLine();
    };

    // Sales.
    SetPrintStyle(25);
    e.sFontunderline(false);
    textAt(X0, reference(0, QStringLiteral("מכירות")));
    SetPrintStyle(26);
    figures(T(1), P(1), T(1), P(1));
    // Sales are the base of the percentages, hence the fixed ratio of 1.
    if (options_.grossPercent) percentOfSales(1);
    newLine();
    ruleLine(45);
    PrintEmptyLines(1, 0);

    // Cost of sales.
    SetPrintStyle(25);
    textAt(X0, QStringLiteral("עלות המכירות"), 2);
    SetPrintStyle(26);
    textAt(X0, QStringLiteral("מלאי פתיחה"));
    figures(OpeningStock, PrevOpeningStock, OpeningStock, PrevOpeningStock);
    newLine();
    textAt(X0, reference(1, QStringLiteral("נוסף - קניות")));
    // R first holds the cost of sales. Opening stock 200 plus purchases 1000 gives 1200, and
    // closing stock 300 brings it down to 900.
    double R = double(OpeningStock) + T(2);
    double Rp = double(PrevOpeningStock) + P(2);
    figures(T(2), P(2), T(2), P(2));
    newLine();
    ruleLine(150);
    figures(R, Rp, R, Rp);
    newLine();
    textAt(X0, QStringLiteral("בניכוי - מלאי סגירה"));
    figures(ClosingStock, PrevClosingStock, ClosingStock, PrevClosingStock);
    newLine();
    rule(150);
    R -= ClosingStock;
    Rp -= PrevClosingStock;
    newLine();
    textAt(X0 + 300, QStringLiteral("סך עלות המכירות"));
    amount(1, R);
    // Without sales there is no base to divide by, so the percentage is left out.
    if (options_.grossPercent && T(1) != 0) percentOfSales(R / T(1));
    if (CompareColumn) {
        amount(2, Rp);
        change(R, Rp);
    }
    newLine();
    e.sFontunderline(true);
    ruleLine(45);
    e.sFontunderline(false);

    // Gross profit.
    R = T(1) - R;
    Rp = P(1) - Rp;
    textAt(X0 + 600, R < 0 ? QStringLiteral("הפסד גולמי") : QStringLiteral("רווח גולמי"));
    // The caption already says profit or loss, so the figure is printed without its sign; the
    // change still uses the signed values.
    amount(1, std::fabs(R));
    if (options_.grossPercent && R > 0 && T(1) != 0) percentOfSales(R / T(1));
    if (CompareColumn) {
        amount(2, std::fabs(Rp));
        change(R, Rp);
    }
    newLine();
    ruleLine(45);

    // A result line: the caption by the sign of the current figure, both
    // figures without sign.
    const auto resultLine = [&](const QString& caption) {
        textAt(X0 + 600, caption);
        figures(R, Rp, std::fabs(R), std::fabs(Rp));
    };

    // General expenses.
    if (present(3)) {
        SetPrintStyle(25);
        textAt(X0, QStringLiteral("הוצאות כלליות"), 2);
        SetPrintStyle(26);
        std::int32_t G = 0, Gp = 0;
        for (std::int32_t a = 1; a <= IndCount; ++a) {
            if (AccountGroup[std::size_t(a)] != 3) continue;
            const double cur = AccountSums[std::size_t(a)];
            const double prev = PrevAccountSums[std::size_t(a)];
            const std::int32_t curRounded = CLngRoundOr0(cur), prevRounded = CLngRoundOr0(prev);
            // An account that rounds to 0, such as 0.4, is skipped unless the comparison is on and
            // its previous figure is not 0.
            if (curRounded == 0 && !(CompareColumn && prevRounded != 0)) continue;
            PnlNewPageIfNeeded();
            RecInd rec{};
            gIndFile.read(a, rec);
            textAt(X0, rec.name.trimmed());
            amount(1, curRounded);
            mark(a, 1);
            G += curRounded;
            if (CompareColumn) {
                amount(2, prevRounded);
                mark(a, 2);
                Gp += prevRounded;
                // The change is taken from the unrounded sums, unlike the two amounts printed
                // beside it.
                change(cur, prev);
            }
            newLine();
        }
        ruleLine(150);
        textAt(X0 + 300, QStringLiteral("סך הוצאות כלליות"));
        figures(G, Gp, G, Gp);
        newLine();
        e.sFontunderline(true);
        ruleLine(45);
        e.sFontunderline(false);
        // Subtracts the total of the rounded rows instead of the group sum, so the result follows
        // from the figures on the page.
        R -= G;
        Rp -= Gp;
        // The result is called operating while finance or other items can still follow, and net
        // when neither group is present.
        if (present(4) || present(5))
            resultLine(R < 0 ? QStringLiteral("הפסד מהפעלה") : QStringLiteral("רווח מהפעלה"));
        else
            resultLine(R < 0 ? QStringLiteral("הפסד נקי") : QStringLiteral("רווח נקי"));
        newLine();
    }

    // Finance (group 4) and other (group 5) expenses or income: a positive
    // total is an expense, a negative one an income.
    const auto groupLine = [&](int g, int k, const QString& income, const QString& expense) {
        PnlNewPageIfNeeded();
        SetPrintStyle(25);
        e.sFontunderline(false);
        textAt(X0, reference(k, T(g) < 0 ? income : expense));
        SetPrintStyle(26);
        // Subtracting covers both signs: from 600, an expense of 80 leaves 520, and an income of
        // -50 raises it to 650.
        R -= T(g);
        Rp -= P(g);
        figures(T(g), P(g), std::abs(T(g)), std::abs(P(g)));
        newLine();
        ruleLine(150);
    };
    if (present(4)) {
        groupLine(4, 2, QStringLiteral("הכנסות מימון"), QStringLiteral("הוצאות מימון"));
        if (T(5) != 0)
            resultLine(R < 0 ? QStringLiteral("הפסד נקי לאחר מימון") : QStringLiteral("רווח נקי לאחר מימון"));
        else
            resultLine(R < 0 ? QStringLiteral("הפסד נקי") : QStringLiteral("רווח נקי"));
        e.sFontunderline(false);
        newLine();
    }
    if (present(5)) {
        groupLine(5, 3, QStringLiteral("הכנסות אחרות"), QStringLiteral("הוצאות אחרות"));
        resultLine(R < 0 ? QStringLiteral("הפסד נקי") : QStringLiteral("רווח נקי"));
        newLine();
    }

    e.sFontunderline(false);
    ruleLine(61);
    // Rounded only here, after the last section, and this whole figure is what gets stored and
    // divided among partners.
    NetProfit = CLngRoundOr0(R);
    PrevNetProfit = CLngRoundOr0(Rp);
}

} // namespace kem
