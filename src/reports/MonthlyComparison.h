#pragma once
// The two monthly comparison tables, apart from their grids: whole shekels
// per month of the tax year, per income and expense account grouped by
// account type (frmHdpRvH), and per customer (frmHdpCustH: income without
// VAT, trust deposits or client expenses).
//
// A month sum within 0.009 of zero counts as nothing; any other is rounded
// to whole shekels, halves to the even shekel, and row and column totals
// add the rounded months.
#include <array>
#include <cstdint>
#include <vector>

#include <QString>

namespace kem {

class ProgressBar;

// Whole amounts of months 1..12 at [1..12] and the year total at [13].
using MonthAmounts = std::array<std::int32_t, 14>;

// ---- Per account --------------------------------------------------------------

struct RvhRow {
    enum class Kind { Difference, TypeHeading, Account, Underline, TypeTotal, Rule };
    Kind kind = Kind::Rule;
    int type = 0;
    std::int32_t account = 0;  // Account rows
    QString label;             // column 0: the type's caption or the account's name
    MonthAmounts amounts{};
    // Difference rows: the months (and the year) where income and expenses differ.
    std::array<bool, 14> shown{};
};

struct RvhTable {
    std::vector<RvhRow> rows;
    std::array<int, 8> accountsPerType{};     // [1..7]
    std::array<MonthAmounts, 8> typeTotals{}; // [1..7]
};

// The caption of an account type's block (types 1..7).
QString RvhTypeCaption(int type);

// Sums every journal record (drafts included) by entry month and account,
// amount less VAT as stored, and builds the rows: per type 1..7 its
// heading, its accounts with movements, an underline and the type's total
// when it has two accounts or more, and a rule; before type 3, when types 1
// and 2 both have accounts, the difference of income less expenses and a
// rule. Needs the journal and the index open and gIndTypes loaded. The
// progress bar, when given, follows the two passes.
RvhTable BuildRvhTable(ProgressBar* progress = nullptr);

// ---- Per customer -------------------------------------------------------------

// gCustHashvaatiKind: 0 income without VAT, 1 trust deposits, 2 client expenses.
struct CustComparisonRow {
    std::int32_t account = 0;
    QString code, name;
    MonthAmounts amounts{};
};

struct CustComparison {
    std::vector<CustComparisonRow> rows; // in customer-index order
    MonthAmounts totals{};
};

// The kind word of the title: "הכנסות", "פקדונות", "הוצאות לקוח".
QString CustComparisonKindWord(int kind);

// The journal (every record) and the document movements not yet taken into
// the journal, summed per customer and month for the kind; then one row per
// customer (group 0 to 500) with cut number fromCut..toCut that has an
// amount. Needs the journal, index, customer index and document movements
// open, gIndTypes, the income-code links (gKddToInd) and the built-in
// accounts found.
CustComparison BuildCustComparison(int kind, int fromCut, int toCut);

} // namespace kem
