#pragma once
// The capital gain of form 1399 as the asset-sale wizard computes it, apart
// from the window: lines 1 to 16 (the sale, the cost balances and their
// index adjustment, the inflationary amount and the gain), the components of
// the real gain split between the statutory dates 1.1.2003 and 1.1.2012,
// the offsets against each component, and what of them the sale record
// keeps. Amounts are whole shekels; a computed amount is rounded to the
// nearest whole shekel, halves to the even neighbour.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <QString>

#include "assets/records.h"

namespace kem {

// November 1993 in the units of the price-index table.
inline constexpr double kMadadNovember1993 = 15805361.66;

// The date is before 1994 and not 31.12.1993 ("ddmmyyyy").
bool Pre1994(const QString& ddmmyyyy);

// One improvement (secondary asset) of the sold asset.
struct Improvement {
    std::int32_t asset = 0;
    std::int32_t cost = 0;
    std::int32_t depreciation = 0;   // accumulated + this year's
    QString purchase;                // "ddmmyyyy"
};
// The improvements of every main asset in one pass over the register:
// main asset -> register numbers in register order.
using ImprovementIndex = std::unordered_map<std::int32_t, std::vector<std::int32_t>>;
ImprovementIndex IndexImprovements();
// The improvements of an asset: register records whose main asset is it and
// whose group is above 0, in register order, with their depreciation; from
// the index when one is given, else by a pass over the register.
std::vector<Improvement> ImprovementsOf(std::int32_t asset, const ImprovementIndex* index = nullptr);

// One row of lines 2 to 6.
struct CostLine {
    std::int32_t amount = 0;
    QString date;                    // "dd/mm/yyyy", empty when none
    double index = 0;
    std::int32_t adjusted = 0;       // x sale index / its index
    std::int32_t adjusted93 = 0;     // x November 1993 / its index, when before 1994
    bool to1993 = false;             // the row has the column of 31.12.1993
};

// An improvement's row of lines 4 to 6: its balance (cost less
// depreciation) adjusted by the sale's index over `index`, the index known
// on its completion date, and to 31.12.1993. The completion date (the
// register's purchase date of the improvement) is its one date: one
// completed before 1994 is adjusted to the end of 1993 as the asset is; one
// completed later carried no inflation before 1994 and stands in that
// column at its plain balance, adding nothing to line 12 less line 9. An
// improvement of an asset bought after 1993 (`assetPre1994` false) has no
// column of 31.12.1993: its row leaves it empty (0, `to1993` false). The
// wizard, page 1 and the appendix of improvements all take it from here.
CostLine ImprovementCost(const Improvement& imp, double index, double saleIndex, bool assetPre1994);

struct GainLines {
    std::int32_t line1 = 0;
    QString saleDate;                // "dd/mm/yyyy"
    double saleIndex = 0, purchaseIndex = 0;
    std::array<CostLine, 7> cost{};  // [2] cost, [3] depreciation, [4..6] improvements
    bool aggregated = false;         // four or more improvements summed into line 4
    std::int32_t line8 = 0, line9 = 0, line10 = 0, line11 = 0, line12 = 0, line15 = 0, line16 = 0;
    bool pre1994 = false;
};

enum class GainError { None, PurchaseIndexMissing, ImprovementIndexMissing, NoPurchaseDate };

struct GainInputs {
    std::int32_t sale = 0;           // line 1
    QString saleDate;                // "ddmmyyyy"
    std::int32_t cost = 0;           // the asset's cost
    std::int32_t depreciation = 0;   // accumulated to the sale, positive
    QString purchaseDate;            // "ddmmyyyy"
    double holdingExpenses = 0;      // as typed
    double saleExpenses = 0;
    std::vector<Improvement> improvements;
};

// Lines 1 to 16. The index look-ups read the price-index table. An error
// leaves the lines as far as they came; the caller shows the message (the
// look-up of a missing index has shown its own).
GainError ComputeGainLines(const GainInputs& in, GainLines& out);

// The components of the real gain.
struct GainComponents {
    // Three-column layout.
    double line20 = 0, line20a = 0;
    std::int32_t line21 = 0, line22 = 0, line23 = 0;   // line 23: the taxable inflationary amount T
    // Four-column layout (individuals from tax year 2012).
    std::int32_t four21 = 0, four22 = 0, four23 = 0, four24 = 0;
    std::int64_t d1 = 0, d2 = 0, d3 = 0, dT = 0;
    bool fourColumn = false;
};

enum class SplitError { None, NoPurchaseDate, SameDay };

struct ComponentInputs {
    std::int32_t line9 = 0, line11 = 0, line12 = 0, line16 = 0;
    double line17 = 0, line19 = 0;
    QString purchaseDate, saleDate;  // "ddmmyyyy"
    int taxYear = 0;
    bool company = false;
};

// Lines 20 to 24. Before 2012 an individual's real gain of an asset bought
// before 1.1.2003 is split by days between lines 21 and 22 as on the
// four-column layout. Of a gain, line 20a (line 20 less lines 17 and 19) is
// what is split; line 21 takes lines 17 and 19 over its share of it, on
// both layouts, so that lines 21 to 23 (to 24) add up to line 20. A split that cannot be taken (no purchase date, or
// the purchase and the sale on the same day) gives the error.
SplitError ComputeComponents(const ComponentInputs& in, GainComponents& out);

// The stored taxable and exempt inflationary amounts.
struct InflationSplit {
    std::int32_t taxable = 0, exempt = 0;
};
InflationSplit SplitInflation(std::int32_t line16, std::int32_t line15, std::int32_t t);

// Offsets typed against the columns: [column][row], rows 0 section 96, 1
// capital losses, 2 business losses, 3 carried inflation deduction (three
// columns only).
using OffsetGrid = std::array<std::array<double, 4>, 4>;
// Line 28 of a column: its component less its offsets.
double ColumnTotal(double component, const std::array<double, 4>& offsets);
// A column's offsets pass unless they take a component of 0 or more below 0.
bool OffsetsPass(const std::vector<double>& components, const std::vector<double>& totals);
QString OffsetsTooHighMessage();

// The three-column offsets into the record (company case: column 2 zero).
void StoreThreeColumnOffsets(RecGra& rec, const OffsetGrid& offsets, bool company);
// The three-column offsets of the record as the boxes show them (company
// case: columns 1 and 2 summed into column 1).
OffsetGrid LoadThreeColumnOffsets(const RecGra& rec, bool company);
// The four-column boxes' texts, [column 0..3][row 0..2], into their slots
// and back.
void StoreFourColumnOffsets(RecGra& rec, const std::array<std::array<QString, 3>, 4>& texts);
std::array<std::array<QString, 3>, 4> LoadFourColumnOffsets(const RecGra& rec);

// The components into the record (after the offsets passed).
void StoreComponents(RecGra& rec, const GainComponents& c, std::int32_t line16, std::int32_t line15,
                     double line19);

// Finds the asset's sale record in the open sale file and frees later
// duplicates; its number, 0 when none.
std::int32_t FindAndCleanSale(std::int32_t asset);
// Takes a record for a new sale: the first free one, else count + 1, written
// blank with the asset number; its number.
std::int32_t AllocateSale(std::int32_t asset);

} // namespace kem
