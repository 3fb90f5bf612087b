#pragma once
// The rules of the asset register window frmKlitaPhat, apart from the
// window: what a grid row shows of an asset, how a row is written back to
// the register and the yearly depreciation file, the year's totals, and the
// register commands (sale checks, cancelling sales, the split).
#include <array>
#include <cstdint>
#include <vector>

#include <QString>

#include "assets/records.h"

namespace kem {

// Columns of the grid VsP, with their keys.
enum PhatCol : int {
    kPcNeches = 0, kPcKvuza, kPcShem, kPcRechisha, kPcMehir, kPcAhooz, kPcNizbar, kPcMechira, kPcPizul,
    kPcRashi, kPcIluz, kPcRechev, kPcHafala, kPcKizuz, kPcRevaKizuz, kPhatCols
};
extern const std::array<const char*, kPhatCols> kPhatColKeys;

// Grid row r (from 2) shows asset r - 1.
inline constexpr int kPhatFixedRows = 2;

// The name cell of a cancelled row (group below 1).
QString CancelledRowCaption();
// The vehicle list of column 11.
QString VehicleKindList();

// "ddmmyyyy" as the grid shows it: characters 1-2, "/", 3-4, "/", 5-8.
QString CellDate(const QString& ddmmyyyy);
// A cell's date as a field: characters 1-2, 4-5 and the last 4.
QString FieldDate(const QString& cell);
// The same, 8 blanks for a blank cell.
QString FieldDateOrBlank(const QString& cell);

// The texts of the row of asset n in a register of `count` records.
std::array<QString, kPhatCols> AssetCellTexts(const RecRnp& rnp, const RecPht& pht, std::int32_t n,
                                              std::int32_t count);

// The four totals of the window, whole shekels.
struct AssetTotals {
    std::int32_t openingCost = 0, additions = 0, accumPrior = 0;
    std::int32_t balance() const { return openingCost + additions - accumPrior; }
};
// Counts the asset unless it was sold before the tax year or has a split
// date: its cost goes to the opening cost (bought earlier) or the additions
// (bought in the year), its accumulated depreciation to the accumulated
// total.
void AddAssetToTotals(AssetTotals& totals, const RecRnp& rnp, const RecPht& pht, int taxYear);

// What a row holds, as the save reads it: the values of the number cells
// and the texts of the others.
struct AssetRowCells {
    std::int32_t asset = 0;
    double group = 0, cost = 0, rate = 0, accum = 0, mainAsset = 0, forced = 0, kizuz = 0, revaKizuz = 0;
    QString name, purchase, sale, split, vehicle, firstUse;
    // The name cell still shows the cancelled-row caption put there at the
    // load: the stored name is kept.
    bool nameIsCaption = false;
};

// Why a row cannot be written, empty when it can: no cost and no name.
QString RowNotSavedMessage(const AssetRowCells& row);

// The register and yearly records of one asset.
struct AssetRecords {
    RecRnp rnp;
    RecPht pht;
};

// Writes the row into register record and yearly record row.asset (a new
// asset extends both files and starts from blank records). Fields the row
// does not carry keep their stored values. The first tax year shown becomes
// the tax year when yearMark is set; otherwise it keeps what is stored (a
// new asset gets 0). `loaded` is the asset's records as the window read
// them: then only the fields whose value the row changed since are written,
// over the records as the files hold them (another station's changes stay).
// Without it the row's fields are written over the stored records. Returns
// the records as the files then hold them.
AssetRecords SaveAssetRecord(const AssetRowCells& row, const AssetRecords* loaded, bool yearMark, int taxYear);
// Adds the row as a new asset at the end of the register, under the locks
// of the register and the yearly file, whatever number the row showed
// (another station may have added assets since): writes both records and
// returns the asset's number, `saved` the records as written.
std::int32_t AddAssetRecord(const AssetRowCells& row, bool yearMark, int taxYear, AssetRecords& saved);

// ---- Register commands ------------------------------------------------------------
// The asset counts as sold: its sale date is set.
bool AssetSold(const RecRnp& rnp);
int SaleYear(const RecRnp& rnp);

// Why F7 does not sell the asset, empty when the wizard may open.
QString SellRefusal(const RecRnp& rnp, int taxYear);
// Why F5 does not cancel the sale, empty when it may be asked.
QString CancelSaleRefusal(const RecRnp& rnp, int taxYear);

// Cancels the sale of an asset sold in the tax year: its sale date and those
// of its secondary assets (main asset = it, group above 0) blanked in the
// register of the mode, its own in the register of the other kind when that
// holds it, and its records freed in the sale files of both kinds. The
// register numbers blanked in the mode's register, the asset first.
std::vector<std::int32_t> CancelAssetSale(std::int32_t asset, int mode, int taxYear);
// Cancels every sale of the tax year in the mode: the sale file deleted and
// every register sale date of the year blanked. The numbers blanked.
std::vector<std::int32_t> CancelAllSales(int mode, int taxYear);

// The sum of the split costs, added one after the other and rounded to a
// whole number after each addition.
std::int32_t SplitCostSum(const std::vector<QString>& costs);
// The accumulated depreciation of each piece: cost x accumulated / split
// cost, halves to even, the last piece taking what the others do not add up
// to. Pieces of cost 0 or less get 0 and take no remainder.
std::vector<std::int32_t> SplitAccumShares(const std::vector<std::int32_t>& costs, std::int32_t splitCost,
                                           std::int32_t splitAccum);
// Why the asset cannot be split, empty when it can: not yet in the
// register, already split, or sold.
QString SplitRefusal(const RecRnp& rnp, bool inRegister);

} // namespace kem
