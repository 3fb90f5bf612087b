#pragma once
// The sale record RecGra of the yearly sale files (.gra tax, .grt books):
// the blank record, finding the sale of an asset and freeing it.
#include <cstdint>

#include <QString>

#include "assets/records.h"

namespace kem {

class RecordFile;

// The blank record: numbers 0, the date-like texts "99999999", the flags
// "0", other texts blank, asset number 0.
RecGra BlankRecGra();
// gRecGra becomes the blank record (nothing is written).
void ResetMechiraRecord();
// The figures the wizard computes from the entries (the two indexes, line 12,
// line 16 and its components) go back to those of the blank record: the form
// is not printed from them until the wizard has computed them again.
void ClearSaleFigures(RecGra& r);
// Whether the two records hold the same entries of the sale that its figures
// are computed from (the amounts, the date, the depreciation, line 17).
bool SameSaleEntries(const RecGra& a, const RecGra& b);

// The first record of an open sale file that belongs to the asset; 0 when
// none does.
std::int32_t FindSaleRecord(const RecordFile& file, std::int32_t asset);
// Writes the blank record over the asset's first record in the sale file at
// path (opened shared, created when missing, closed again); true when there
// was one.
bool FreeSaleRecord(const QString& path, std::int32_t asset);

} // namespace kem
