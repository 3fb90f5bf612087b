/*
 * Turns the lines file into the 191 rows of the entry grid and adds those rows up into the
 * adjusted result. Reading uses the open gMtnFile and overwrites the shared gRecMtn with each
 * record, so a caller must not expect its own record there afterwards. Each record's first section
 * gives one of rows 1 to 128, and the second section of records 1 to 63 gives rows 129 to 191. The
 * totals work on the texts of the rows, not on the file, and pass every signed amount through the
 * two take functions, so unsaved entries count as well.
 */
#include "form6111/MotamGrid.h"

#include <cstdlib>

#include "form6111/globals.h"

namespace kem {
namespace {

// One signed amount of the file is shown in two columns: above zero in column 2, below zero in
// column 3 without its sign, and zero leaves both empty. Widening to 64 bits before negating keeps
// the smallest 32-bit value from overflowing.
QString PositiveText(std::int32_t v) { return v > 0 ? QString::number(v) : QString(); }
QString NegativeText(std::int32_t v) { return v < 0 ? QString::number(-qint64(v)) : QString(); }
QString CodeText(std::int16_t c) { return c != 0 ? QString::number(c) : QString(); }

// Reverses the split: a positive column 2 wins and column 3 is then ignored, so 300 and 500 give
// 300, while an empty column 2 and 500 give -500.
double SignedOf(const MotamRow& row) {
    const double add = MotamCellValue(row.text[2]);
    return add > 0 ? add : -MotamCellValue(row.text[3]);
}

} // namespace

bool MotamRowWithoutAmounts(int r) {
    // Rows 140 (the final caption) and 141 (the notes' heading) keep no
    // amount in the file either.
    return r == 1 || r == 2 || r == 41 || r == 42 || r == 81 || r == 82 || r == 111 || r == 112 || r == 122 ||
           (r >= 125 && r <= 128) || r == 140 || r == 141;
}

// Three passes fill the rows by position, and a grid row above 128 belongs to record row - 128.
// Row 140 is therefore the second section of record 12, and row 191 that of record 63.
MotamGridData ReadMotamGridRows() {
    MotamGridData d;
    d.rows.resize(kMotamGridRows);
    for (int n = 1; n <= kMtnRecords; ++n) {
        gMtnFile.read(n, gRecMtn);
        MotamRow& row = d.rows[std::size_t(n - 1)];
        row.text[0] = gRecMtn.Details.trimmed();
        row.text[1] = gRecMtn.DetailsMore.trimmed();
        row.text[2] = PositiveText(gRecMtn.Amount);
        row.text[3] = NegativeText(gRecMtn.Amount);
        row.text[5] = CodeText(gRecMtn.Code6111);
        row.check = gRecMtn.PrintAlways[0].at(0) == QChar('1') ? 1 : 2;
    }
    for (int n = 1; n <= 12; ++n) {
        gMtnFile.read(n, gRecMtn);
        MotamRow& row = d.rows[std::size_t(kMtnRecords + n - 1)];
        // Trailing blanks of both halves are cut before joining, so no gap from the padding is
        // left between them. Record 12 holds the final caption, which uses its first text only.
        row.text[0] = n == 12 ? MotamRightTrimmed(gRecMtn.SecondText[0].str())
                              : MotamRightTrimmed(gRecMtn.SecondText[0].str()) + MotamRightTrimmed(gRecMtn.SecondText[1].str());
        if (n == 1) row.text[0] = kMotamHeadingAfterLaw;
        row.text[1] = QStringLiteral(" ");
        row.text[2] = PositiveText(gRecMtn.SecondAmount[0]);
        row.text[3] = NegativeText(gRecMtn.SecondAmount[0]);
        row.text[5] = CodeText(gRecMtn.Code6111Second);
        row.check = gRecMtn.PrintAlways[1].at(0) == QChar('1') ? 1 : 2;
    }
    for (int n = 13; n <= kMtnSecondRecords; ++n) {
        gMtnFile.read(n, gRecMtn);
        MotamRow& row = d.rows[std::size_t(kMtnRecords + n - 1)];
        row.text[0] = n == 13 ? kMotamHeadingNotes : MotamRightTrimmed(gRecMtn.SecondText[0].str());
        row.text[1] = MotamRightTrimmed(gRecMtn.SecondText[1].str());
        row.text[2] = row.text[3] = QStringLiteral(" ");
        const std::int32_t a = gRecMtn.SecondAmount[0];
        // A note shows its amount on the side of its sign. With a zero amount the third text takes
        // column 2, but only when longer than two characters, the same limit the report applies.
        if (a < 0) row.text[3] = NegativeText(a);
        else if (a > 0) row.text[2] = PositiveText(a);
        else if (gRecMtn.SecondText[2].trimmed().size() > 2) row.text[2] = gRecMtn.SecondText[2].trimmed();
        row.check = 1;
    }
    MotamRow& caption = d.rows[139];
    if (caption.text[0].trimmed().isEmpty()) {
        caption.text[0] = kMotamFinalCaption;
        d.captionDefaulted = true;
    }
    return d;
}

// The sign must fit the block: -200 in record 50 is a deduction, 200 there is refused. Inflation
// records accept both signs, but only up to 2007. Zero amounts and records outside the three
// blocks give None.
MotamTake MotamFirstTake(int record, double amount, int taxYear) {
    if (amount == 0) return MotamTake::None;
    if (record >= 3 && record <= 40) return amount > 0 ? MotamTake::Addition : MotamTake::Refused;
    if (record >= 43 && record <= 80) return amount < 0 ? MotamTake::Deduction : MotamTake::Refused;
    if (record >= 83 && record <= 110) {
        if (taxYear > kMotamInflationLastYear) return MotamTake::Refused;
        return amount > 0 ? MotamTake::Addition : MotamTake::Deduction;
    }
    return MotamTake::None;
}

MotamTake MotamSecondTake(int record, double amount) {
    if (amount == 0 || record < 1 || record > 12) return MotamTake::None;
    return amount > 0 ? MotamTake::Addition : MotamTake::Deduction;
}

MotamTotals ComputeMotamTotals(const std::vector<MotamRow>& rows, double bookProfit, double carriedLosses,
                               int taxYear) {
    MotamTotals t;
    // Stops at row 140, so amounts and texts in the notes rows never reach the totals.
    const int last = std::min(int(rows.size()), kMtnRecords + 12);
    for (int g = 1; g <= last; ++g) {
        const MotamRow& row = rows[std::size_t(g - 1)];
        const double v = SignedOf(row);
        const MotamTake take = g <= kMtnRecords ? MotamFirstTake(g, v, taxYear) : MotamSecondTake(g - kMtnRecords, v);
        switch (take) {
        case MotamTake::Addition: t.add += v; break;
        // The amount is negative here, so subtracting it makes the sum grow. With 1000 in row 3,
        // 400 in column 3 of row 43 and a book profit of 5000, add is 1000, less 400, net 600 and
        // adjusted 5600.
        case MotamTake::Deduction: t.less -= v; break;
        case MotamTake::Refused: t.refused.emplace_back(g, v > 0 ? 2 : 3); break;
        case MotamTake::None: break;
        }
    }
    if (taxYear > kMotamInflationLastYear && carriedLosses > 0) t.less += carriedLosses;
    t.net = t.add - t.less;
    t.adjusted = bookProfit + t.net;
    return t;
}

} // namespace kem
