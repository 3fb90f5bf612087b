#pragma once
// Balances and listings of the customer index, apart from the window
// frmHdpItrot: the folding of the permanent journal movements into the
// customer chains and their stored balances, the balances of every account
// (stored permanent balance, draft movements, documents not yet in the
// journal), and the rows of the listing with their totals.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

namespace kem {

class ChainProgress;

// gItrotMode, gLakoachKind, gItrotSubKind and the cross-section range.
struct ItrotRequest {
    int mode = 2;      // 1 index listing, 2 balances
    int kind = 0;      // 0 customers .. 4 every account
    int subKind = 0;   // 0 own balances, 1 deposits, 2 client expenses, 3 temporary receipts
    int fromCut = 0, toCut = 99;
};

// The split layout (client expenses, deposits, fees and general balance in
// place of debit and credit): balances mode, year-settings option 50 not
// "1", and the index holds "פקדון" or "ה.לקוח" (FindSystemIndexAccounts run).
bool ItrotSplitLayout(int mode);

// Chains the permanent journal movements into the customer chains from
// movement 1 and stores every account's permanent balance, deposit balance
// and client-expense balance, writing each changed record once; the mark of
// RecMam record 3 becomes the last permanent movement. Nothing is written
// with an empty journal or customer index, or when every movement is a draft.
void FoldPermanentMovements(ChainProgress* progress = nullptr);

// The amounts per account 1..gLkhCount, debit positive.
struct ItrotAmounts {
    std::vector<double> balance;
    std::vector<double> clientExpenses; // with the split layout or sub-kinds 1 and 2
    std::vector<double> deposits;
    bool trustAmounts = false;          // the two arrays above are filled
};

// The amounts of the listing; `splitLayout` is cleared for sub-kinds 1 to 3.
// Needs the customer index, the journal and the document movements open,
// gFirstDraftRecord current, the built-in accounts found and the income-code
// links (gKddToInd). The index listing computes nothing.
ItrotAmounts ComputeItrotBalances(int mode, int subKind, bool& splitLayout);

// The title of the listing in row 4: the mode's and kind's text and the range.
QString ItrotTitle(const ItrotRequest& request);

// ---- Rows of the listing (the grid vsI) --------------------------------------------
inline constexpr int kItrotCols = 16;
inline constexpr int kItrotColDebit = 10, kItrotColCredit = 11, kItrotColFees = 12, kItrotColTotal = 13,
                     kItrotColKey = 14;

struct ItrotRow {
    std::int32_t account = 0;                     // 0 on the total rows
    std::array<QString, kItrotCols> text{};
    // Cells aligned left (the credit side of the split layout, captions).
    std::array<bool, kItrotCols> alignLeft{};
    std::array<bool, kItrotCols> alignRight{};
    std::array<bool, kItrotCols> bold{};
    std::array<bool, kItrotCols> red{};           // with font size 8
};

struct ItrotListing {
    std::vector<ItrotRow> rows;  // the account rows, then the total rows
    int accountRows = 0;
    // Debit total, credit total, client expenses of 0 and above, below 0,
    // deposits likewise, fees likewise ([1..8]).
    std::array<double, 9> totals{};
};

// The rows of the listing for the screen. `hidden(col)` tells which grid
// columns are hidden (the caption of the plain totals goes into the nearest
// visible column left of the debit column). The amounts of sub-kinds 1 and 2
// replace the balances in `amounts`.
ItrotListing BuildItrotListing(const ItrotRequest& request, bool splitLayout, ItrotAmounts& amounts,
                               const std::function<bool(int)>& hidden);

// ---- The sheet of the spreadsheet export (the grid vsE) ----------------------------
struct ItrotSheet {
    int columns = 12;                 // 16 in the split layout
    std::vector<QStringList> rows;    // the account rows, then the total rows
    std::vector<bool> bold;           // per row: a total row whose cells are bold
    int accountRows = 0;
    std::array<double, 9> totals{};
};

// The listing recast for a spreadsheet: fixed columns, debit and credit of
// every amount in two columns, no cross-section 99, the split amounts within
// 0.009 of zero taken as 0, and total rows of their own.
ItrotSheet BuildItrotSheet(const ItrotRequest& request, bool splitLayout, ItrotAmounts& amounts);

// The column of the sheet a sort option orders by, and whether numerically
// and descending; false for an option the sheet has no column for.
bool ItrotSheetSortKey(int option, bool splitLayout, int& column, bool& numeric, bool& descending);

// The spreadsheet's title and headings.
QString ItrotSheetTitle();

// The account's address: street, house number, town and zip code, each
// trimmed, joined by one blank each.
struct RecLkh;
QString LkhAddress(const RecLkh& rec);

} // namespace kem
