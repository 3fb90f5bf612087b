#pragma once
// The tax authority's allocation numbers of invoices: when an invoice needs
// one, by the date of the movement and its amount before VAT.
//
// The threshold moved by date, not by tax year: above 25,000 shekels from
// 5 May 2024, 20,000 from 1 January 2025, 10,000 from 1 January 2026 and
// 5,000 from 1 June 2026. Before 5 May 2024 no allocation number is asked.
#include <cstdint>
#include <optional>

#include <QByteArrayView>
#include <QDate>
#include <QHash>
#include <QString>

namespace kem {

// The threshold in force on the date; none before the rule began (and for
// an invalid date).
std::optional<double> HakzaaThreshold(const QDate& date);

// An invoice of this amount before VAT, dated so, needs an allocation
// number: the amount lies strictly above the threshold of its date.
bool HakzaaNeeded(const QDate& date, double amountBeforeVat);
// An invoice needs one when it is above the threshold of its date and
// charges VAT: an invoice of zero-rated or exempt sales only is given none.
bool HakzaaNeeded(const QDate& date, double amountBeforeVat, double vat);

// The documents that carry an allocation number: tax invoices and tax
// invoice/receipts (document kinds 2 and 4, also as the kinds of their
// movements and journal lines).
bool HakzaaInvoiceKind(int documentKind);

// What is asked before the original of an invoice that needs an
// allocation number and has none registered prints: whether to register it.
QString HakzaaMissingQuestion(std::int32_t invoice, const QDate& date, double amountBeforeVat);
// Asks it (Yes the default); true on Yes.
bool AskToRegisterHakzaa(std::int32_t invoice, const QDate& date, double amountBeforeVat);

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

// The register read once, for a run that asks for many invoices (a print
// run, a transfer of documents, the PCN874 file). An invoice is named by its
// number as a whole number; a record whose number is blank or does not begin
// with a digit names none. Its allocation number is the first one of its
// records that is not blank.
class HakzaaRegister {
public:
    // Reads every record of hkz (opened when closed).
    void load();
    bool loaded() const { return loaded_; }
    // The invoice has a record, with or without an allocation number.
    bool hasRecord(std::int32_t invoice) const { return byNumber_.contains(invoice); }
    // Empty when none is registered.
    QString numberOf(std::int32_t invoice) const { return byNumber_.value(invoice); }
    // The same for a reference as a journal line stores it (the document's
    // number in digits); none for a reference that is no number.
    QString numberOfReference(QByteArrayView reference) const;

private:
    QHash<std::int32_t, QString> byNumber_;
    bool loaded_ = false;
};

// The allocation number a journal line carries in the PCN874 file: its own
// when it holds one (not blank, not only zeros), else for a line of an
// invoice the number registered for the invoice its reference names (a
// number registered after the line was transferred); empty when none.
QString HakzaaOfLine(QByteArrayView own, int documentKind, QByteArrayView reference, const HakzaaRegister& reg);

} // namespace kem
