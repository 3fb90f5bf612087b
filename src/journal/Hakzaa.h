#pragma once
// The tax authority's allocation numbers of invoices: when an invoice needs
// one, by the date of the movement and its amount before VAT.
//
// The threshold moved by date, not by tax year: above 25,000 shekels from
// 5 May 2024, 20,000 from 1 January 2025, 10,000 from 1 January 2026 and
// 5,000 from 1 June 2026. Before 5 May 2024 no allocation number is asked.
#include <cstdint>
#include <optional>

#include <QDate>
#include <QString>

namespace kem {

// The threshold in force on the date; none before the rule began (and for
// an invalid date).
std::optional<double> HakzaaThreshold(const QDate& date);

// An invoice of this amount before VAT, dated so, needs an allocation
// number: the amount lies strictly above the threshold of its date.
bool HakzaaNeeded(const QDate& date, double amountBeforeVat);

// An allocation number as typed: nine digits (blanks around them aside), or
// none at all. Any other text is refused with HakzaaNumberRefusal().
bool HakzaaNumberOk(const QString& typed);
QString HakzaaNumberRefusal();

// ---- The register of allocation numbers <gIndPath>hkz (RecHkz) ------------------
// Opens the file when needed (OpenFileHkz) and works on gHkzFile, gHkzCount.

// The first record of an invoice number, both compared without leading and
// trailing blanks; 0 when the number has none.
std::int32_t FindHkzRecord(const QString& invoiceNumber);

// Writes an invoice's entry: into the record of its number when it has one
// (an allocation number corrected later replaces the earlier one), else as a
// new record. The texts are stored as typed (the number and the allocation
// number without blanks around them). Returns the record written.
std::int32_t SaveHkzEntry(const QString& invoiceNumber, const QString& totalText, const QString& vatText,
                          const QString& allocation);

} // namespace kem
