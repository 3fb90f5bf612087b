#pragma once
// Checks and repairs of the current business file and year: the VAT rates
// of the index in a year whose rate changed, the sign of the deposit and
// client-expense amounts, and the temporary receipts redeemed in full.
#include <QString>

namespace kem {

void BdikatAhooziMam();
void BdikatPkHz();
void CloseKbzMeupas();

// The repairs' kinds in the year's repairs mark, and their redo.
inline constexpr char kPkHzRepairKind[] = "repair-deposit-signs";
inline constexpr char kKbzClosedRepairKind[] = "repair-kbz-closed";
void RegisterBdikotRepairs();

// The journal amounts whose sign was corrected by the last BdikatPkHz.
extern int gFixCount;

} // namespace kem
