#pragma once
// Deleting whole data sets of the current business file and year: the
// income and expense index, the customer index, the customers' tariffs and
// the year's reconciliation-report entries.
namespace kem {

void MehikatInd();
void MehikatLkh();
void IpusTaarifLakoha();
void Mehikat_Motam();

} // namespace kem
