#pragma once
// Rebuilding derived data of the current business file and year from what it
// is derived from, and the two entries of the ledger re-chaining.
namespace kem {

void ShihzoorFirstNumklt();
void ShihzoorTfasim();
void ShihzurMishniHeshkab();
// The receipt parts' rebuild in the year's repairs mark, and its redo.
inline constexpr char kReceiptPartsRepairKind[] = "repair-receipt-parts";
void RegisterShihzurimRepairs();
// The menu entries: the re-chaining window of the income and expense
// accounts, of the customers.
void miunRV();
void miunLK();
// The re-chaining of the customers run at once, before a ledger card or a
// balances listing opens.
void RunMiunLK();

} // namespace kem
