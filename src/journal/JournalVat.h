#pragma once
// The VAT inside an amount of the journal grid, for an income or expense
// account of a given VAT rate: the rules of the years in which the rate
// changed in the middle of the year, and 18% for movements from 1 January
// 2025 on.

namespace kem {

struct RowVatInput {
    double amount = 0;       // including VAT
    double accountRate = 0;  // the account's VAT rate in percent
    int taxYear = 0;         // gShnatMasNum
    int entryMonth = 0;      // gToMonth
    int rowYear = 0;         // the row's date
    int rowMonth = 0;
    double currentRate = 0;  // gVatRate[0]
};

// Not rounded; callers show it through "##0.#0".
double RowVat(const RowVatInput& in);

} // namespace kem
