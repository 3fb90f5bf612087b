#pragma once
// The rows of the reconciliation entry grid built from the file, and the one
// rule of the totals that the grid and the printed report share: which
// amounts count as additions and deductions, and which are refused (an
// amount on the wrong side of its block, an inflation-law amount from tax
// year 2008).
#include <vector>

#include <QString>

#include "form6111/MotamFile.h"

namespace kem {

inline const QString kMotamHeadingAfterLaw = QStringLiteral("סכומי התאמה לאחר יישום חוק התיאומים");
inline const QString kMotamHeadingNotes = QStringLiteral("הערות לתחתית דוח ההתאמה");
inline const QString kMotamFinalCaption = QStringLiteral("הפסד/רווח מותאם לצרכי מס הכנסה");
inline constexpr int kMotamInflationLastYear = 2007;  // the inflation-law block is taken up to this tax year

// Grid rows whose amount cells stay empty: headings, anchors and captions.
bool MotamRowWithoutAmounts(int gridRow);

// Rows 1..191 of the grid from records 1..128 of gMtnFile (rows[0] is grid
// row 1); captionDefaulted: row 140 had no caption and got the default.
struct MotamGridData {
    std::vector<MotamRow> rows;
    bool captionDefaulted = false;
};
MotamGridData ReadMotamGridRows();

// How the report takes an amount of a first-section record (additions
// 3..40, deductions 43..80, inflation law 83..110) or of a second-section
// line (records 1..12, the after-law adjustments).
enum class MotamTake { None, Addition, Deduction, Refused };
// A first-section record's amount (signed: additions positive).
MotamTake MotamFirstTake(int record, double amount, int taxYear);
// A second-section amount of record 1..12.
MotamTake MotamSecondTake(int record, double amount);

struct MotamTotals {
    double add = 0;      // gMotamAddTotal
    double less = 0;     // gMotamLessTotal, as a positive sum
    double net = 0;      // add - less
    double adjusted = 0; // book profit + net
    // Grid rows (1..191) and column (2 or 3) of every refused amount.
    std::vector<std::pair<int, int>> refused;
};
// The totals of the grid rows by the report's rule, with the carried losses
// of earlier years among the deductions from tax year 2008.
MotamTotals ComputeMotamTotals(const std::vector<MotamRow>& rows, double bookProfit, double carriedLosses,
                               int taxYear);

} // namespace kem
