#pragma once
// The annual advances comparison: the income-tax advances as reported month
// by month (offsets 96, 100, 104 and 524 of the month records, or the
// partner arrays at 316, 356, 396 and 528), the advances the periodic
// report produced (72, 76, 80 or 116, 156, 196), the check of each month's
// totals, the year's turnover liable to advances by the books and the tax
// withheld by customers.
#include <array>
#include <cstdint>

#include <QString>

namespace kem {

// Partner 0 is the business that is not a partnership; 1..10 the partners.
struct ReportedAdvances {
    std::int32_t turnover = 0;   // grid column 1
    std::int32_t advance = 0;    // column 2
    std::int32_t offset = 0;     // column 3, tax withheld offset
    std::int32_t payment = 0;    // column 5, payment of advance differences
};
struct ProducedAdvances {
    std::int32_t turnover = 0;
    std::int32_t offset = 0;
    std::int32_t advance = 0;
};

ReportedAdvances ReadReportedAdvances(int month, int partner);
void StoreReportedAdvances(int month, int partner, const ReportedAdvances& r);
ProducedAdvances ReadProducedAdvances(int month, int partner);

// A payment-of-differences field left blank by an earlier layout reads 0.
std::int32_t PaymentField(std::int32_t stored);

// The months are reported every two months: the business by its setting, a
// partner by his own reporting period.
bool AdvancesTwoMonthly(int partner);
bool IsReportedAdvanceMonth(int month, bool twoMonthly);

// A month row of the grid, columns 1..6 (element 0 unused).
using AdvanceRow = std::array<double, 7>;
// The first month whose totals are wrong: column 4 is not 2 - 3 (kind 'A')
// or column 6 is not 4 + 5 (kind 'B'); 0 when every month agrees.
int FirstWrongAdvanceRow(const std::array<AdvanceRow, 13>& rows, char& kind);
QString WrongAdvanceMessage(int month, char kind);

// The numeric value of a typed cell; thousands separators are part of the
// number.
double AdvanceCellValue(const QString& text);

// The year's turnover liable to advances by the books: journal lines of
// months 1..12 (drafts included) of accounts of type "1" or "5" with the
// advances flag "1", amount less VAT, rounded.
std::int32_t ComputeBooksTurnover();

// The tax withheld by customers, klk records of months 1..12 and customers
// 1..gLkhCount. `noEntries` when the file holds at most its header (the
// file is then left as it was).
struct KlkTaxWithheld {
    bool noEntries = false;
    std::int32_t total = 0;
};
KlkTaxWithheld SumKlkTaxWithheld();

} // namespace kem
