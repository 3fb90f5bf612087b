#pragma once
// The withholding summary by deductor or deductee: the month tables of one
// withholding file per customer-index account, their sums over a range of
// entry months, and the division of a partnership's tax withheld among its
// partners.
#include <array>
#include <cstdint>
#include <vector>

#include <QString>

namespace kem {

// Per account 1..gLkhCount (index 0 unused) and entry month 1..12.
struct MakorMonthTables {
    int firstMonth = 12;   // the months that hold records; firstMonth > lastMonth when none
    int lastMonth = 0;
    std::vector<std::array<double, 13>> tax, gross, vat;
};
// Reads the open withholding file (gMakorFile) once.
MakorMonthTables BuildMakorMonthTables(bool withVat);

// An account's sums over months from..to.
struct MakorSums {
    double tax = 0, gross = 0, vat = 0;
};
MakorSums SumMakorMonths(const MakorMonthTables& t, std::int32_t account, int from, int to);

// One partner's part of the tax withheld.
struct PartnerShareOfTax {
    int partner = 0;       // 1..10
    QString name;          // trimmed
    QString shareText;     // "#0.##"
    QString tikMh;         // trimmed
    double amount = 0;     // rounded to agorot; the first partner takes the remainder
};
// The qualifying partners (named, share above 0 and below 100) in table
// order, so that their amounts add up exactly to the total.
std::vector<PartnerShareOfTax> DividePartnersTax(double total);

} // namespace kem
