#include "journal/JournalVat.h"

#include "shared/referencetables.h"

namespace kem {

double RowVat(const RowVatInput& in) {
    const double a = in.amount;
    double r = in.accountRate;
    // From 1 January 2025 the rate is 18%: an account that still carries the
    // former standard rate of 17% is taken at the new one.
    if (in.rowYear >= 2025) {
        const double standard = VatRateForMonth(in.rowYear, in.rowMonth);
        if (r == 17) r = standard;
        return a * r / (100 + standard);
    }
    const int m = in.rowMonth;
    switch (in.taxYear) {
    case 2009:
        if (in.entryMonth > 6) return m > 6 ? a * (r * 16.5 / 15.5) / 116.5 : a * r / 115.5;
        break;
    case 2012:
        if (in.entryMonth > 8) return m > 8 ? a * (r * 17 / 16) / 117 : a * r / 116;
        break;
    case 2013:
        if (in.entryMonth > 5) return m > 5 ? a * (r * 18 / 17) / 118 : a * r / 117;
        break;
    case 2015:
        if (in.entryMonth > 9) return m > 9 ? a * (r * 17 / 18) / 117 : a * r / 118;
        break;
    default: break;
    }
    return a * r / (100 + in.currentRate);
}

} // namespace kem
