/*
 * Builds the blank sale record and uses it as the single source of empty values: for resetting
 * gRecGra, for clearing computed figures and for overwriting the sale of an asset in a file.
 * Searching goes by asset number from the first record on, and a freed record has number 0, so it
 * is not found again.
 */
#include "assets/MechiraRecord.h"

#include <cstring>

#include "assets/globals.h"
#include "platform/RecordFile.h"

namespace kem {

RecGra BlankRecGra() {
    RecGra r;
    // Zeroes every byte first, numbers and padding included; the text fields that are not blank
    // numbers are then set one by one below.
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    const QString nines = QStringLiteral("99999999");
    const QString zero = QStringLiteral("0");
    r.reserved1.set(nines);
    r.dateMechira.set(nines);
    r.reserved1797.set(nines);
    for (auto& t : r.reserved937) t.set(nines);
    for (auto& t : r.reserved1177) t.set(nines);
    for (auto& t : r.reserved1337) t.set(nines);
    for (auto* f : {&r.hafkaa, &r.line12Recorded, &r.prisa, &r.prisaYears, &r.zadKashoor, &r.mekomHaneches, &r.baaloot,
                    &r.baalootBefore, &r.bmMahooti, &r.flag1853, &r.menayot102, &r.olehHadash, &r.toshavHozer})
        f->set(zero);
    for (auto& t : r.remark) t.clear();
    for (auto& t : r.reserved333) t.clear();
    r.koneName.clear();
    r.line22Text.clear();
    r.line23Text.clear();
    for (auto& t : r.kizuzText) t.clear();
    r.filler.clear();
    return r;
}

void ResetMechiraRecord() { gRecGra = BlankRecGra(); }

void ClearSaleFigures(RecGra& r) {
    // Copied from a blank record rather than set to 0, because line12Recorded is blank as the text
    // "0".
    const RecGra blank = BlankRecGra();
    r.madadRechisha = blank.madadRechisha;
    r.madadMechira = blank.madadMechira;
    r.line12 = blank.line12;
    r.line12Recorded = blank.line12Recorded;
    r.line16 = blank.line16;
    r.line21 = blank.line21;
    r.line22 = blank.line22;
    r.line22Text = blank.line22Text;
    r.line23Text = blank.line23Text;
    r.inflationTaxable = blank.inflationTaxable;
    r.inflationExempt = blank.inflationExempt;
}

bool SameSaleEntries(const RecGra& a, const RecGra& b) {
    return a.schoomMechira == b.schoomMechira && a.dateMechira.str() == b.dateMechira.str() &&
           a.holdingExpenses == b.holdingExpenses && a.saleExpenses == b.saleExpenses && a.phatNizbar == b.phatNizbar &&
           a.values695[1] == b.values695[1];
}

std::int32_t FindSaleRecord(const RecordFile& file, std::int32_t asset) {
    // Asset 0 is refused because it would match a freed record.
    if (!file.isOpen() || asset < 1) return 0;
    RecordScanner scan(file);
    while (const RecGra* r = scan.nextAs<RecGra>())
        if (r->misparNeches == asset) return scan.number();
    return 0;
}

bool FreeSaleRecord(const QString& path, std::int32_t asset) {
    RecordFile f;
    f.open(path, int(sizeof(RecGra)));
    const std::int32_t n = FindSaleRecord(f, asset);
    // Only the first match is overwritten; a second record of the same asset stays. With no match
    // n is 0 and nothing is written.
    if (n > 0) f.write(n, BlankRecGra());
    return n > 0;
}

} // namespace kem
