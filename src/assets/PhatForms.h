#pragma once
// The run of the depreciation forms: form 1342 for income tax (mode 0), the
// book form (mode 1) and form 1343 (mode 2), printed from the register with
// group totals, sales and general totals, and the closing balances carried
// into next year's depreciation file (modes 0 and 1, fiscal year ending on
// 31/12). The caller has opened the register and the year's files.
#include <cstdint>
#include <vector>

#include <QString>

namespace kem {

struct PhatFormOptions {
    bool summariesOnly = false;   // chkRikuzim
    bool pagePerGroup = false;    // chkKfizatDaf
};

enum class PhatRunResult {
    Printed,        // the job ended in the preview
    NothingToPrint, // form 1343 without an asset: the message was shown, no job
    Stopped,        // a check stopped the run: the preview was closed
};

// One asset of the run list.
struct PhatListRow {
    std::int32_t asset = 0;
    std::int16_t group = 0;
    QString purchase;      // "dd/mm/yyyy"
    QString sale;          // "dd/mm/yyyy" when sold in the tax year
    std::int32_t purchaseKey = 0;   // yyyymmdd
    std::int32_t orderAsset = 0;    // the offset source when it is in the register, else the asset
};

// The assets of the run in their order (by group, purchase date and asset
// in modes 0 and 1; by purchase date in mode 2); sets whether any asset was
// sold in the tax year.
std::vector<PhatListRow> PhatRunList(int mode, int taxYear, bool& anySale, std::vector<bool>& groupSold);

// The rise of the index for form 1343 from the index I of the month before
// the purchase: printed as computed, applied rounded to two decimals.
struct Form1343Rise {
    double printed = 0;
    double applied = 0;
};
Form1343Rise RiseOf1343(double index);
inline constexpr double kForm1343ClosingIndex = 29105342.1;

PhatRunResult RunPhatForms(const PhatFormOptions& options);

} // namespace kem
