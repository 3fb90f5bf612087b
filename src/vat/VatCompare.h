#pragma once
// The annual VAT comparison: the VAT figures as reported month by month,
// kept in the month and VAT control records (offsets 48..68), the check of
// each reported balance, and the figures of the books from the journal.
#include <array>
#include <cstdint>

#include <QString>

namespace kem {

// Columns 1..6 of a month: exempt sales, taxable sales, VAT on sales, fixed-
// asset input VAT, other input VAT, balance. Element 0 is unused.
using VatColumns = std::array<std::int32_t, 7>;
using VatColumnSums = std::array<double, 7>;

VatColumns ReadReportedVat(int month);
void StoreReportedVat(int month, const VatColumns& columns);

// The months whose figures are reported: all twelve, or the even ones.
bool IsReportedVatMonth(int month, bool bimonthly);

// The first month (1..12) whose balance is not VAT on sales less both input
// VAT columns (beyond 0.009); 0 when every month agrees.
int FirstWrongVatBalance(const std::array<VatColumnSums, 13>& months);
// The message naming that month.
QString WrongVatBalanceMessage(int month);

// The books' figures of the year from the whole journal (drafts included).
struct VatBooks {
    std::array<VatColumnSums, 13> byMonth{};   // columns 1..5, months 1..12
    std::int32_t salesTotal = 0;               // sales excluding VAT, rounded
    bool salesIncludeSundryVat = false;        // a sundry receipt with VAT takes part
};
// Needs gIndTypes (LoadIndexTypes).
VatBooks ComputeBooksVat();
// The books' figures of a reported month, rounded; bimonthly an even month
// sums itself and the month before; column 6 = 3 - 4 - 5. Other months 0.
VatColumns BooksVatOfMonth(const VatBooks& books, int month, bool bimonthly);

} // namespace kem
