#pragma once
// Form 857, the yearly confirmations to suppliers and subcontractors of the
// payments made to them and the tax withheld, and the representative's
// confirmation on offsetting the tax withheld by customers: the sums of a
// withholding file per account, the identifier check of a supplier, the
// kind-of-payment lines and the letter body.
#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

namespace kem {

// The year's gross and tax per account 1..gLkhCount of the open withholding
// file (months 1..12, accounts of the index), as they stand.
struct YearWithholding {
    std::vector<double> gross, tax;
};
YearWithholding SumYearWithholding();

// The number the letter shows of a supplier and how it is checked.
struct SupplierIdentifier {
    bool dealer = false;      // the dealer number, else the identity number
    QString number;           // 9 characters as stored
    QString fieldName;        // for CheckIdNumber's messages
};
// The identifier of supplier account n (RecLkh read into `rec`) for its check:
// a limited company (name ending in בע"מ, or identity beginning 511) by its
// identity number; without an identity number by its dealer number.
struct RecLkh;
SupplierIdentifier CheckedIdentifierOf(const RecLkh& rec, std::int32_t n);
// The identifier the letter prints: the dealer number when there is no
// identity number.
SupplierIdentifier PrintedIdentifierOf(const RecLkh& rec);

// The lines describing the kind of payment of a withholding type.
QStringList KindOfPaymentLines(const QString& withholdingType);

// The 71 words of the representative's letter; `plural` for the plural
// version, `total` the tax withheld stated.
QStringList IshoorWords(bool plural, double total);

} // namespace kem
