#pragma once
// Deleting whole data sets of the current business file and year: the
// income and expense index, the customer index, the customers' tariffs and
// the year's reconciliation-report entries.
namespace kem {

void MehikatInd();
void MehikatLkh();
void IpusTaarifLakoha();
// The tariffs' deletion in the year's repairs mark (kTariffsRepairKind), and its redo.
void RegisterMehikotRepairs();
void Mehikat_Motam();

} // namespace kem
