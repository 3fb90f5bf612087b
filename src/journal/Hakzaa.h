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
#include <QStringView>

namespace kem {

// The threshold in force on the date; none before the rule began (and for
// an invalid date).
std::optional<double> HakzaaThreshold(const QDate& date);

// The one rule that asks for an allocation number, in the print of an
// invoice and in the save of a journal line alike: a sale (an invoice, a
// line on an income account) of this amount before VAT, dated so, that
// charges VAT and lies strictly above the threshold of its date. An
// invoice of zero-rated or exempt sales only, a purchase and a bank
// movement are given none.
bool HakzaaNeeded(bool sale, const QDate& date, double amountBeforeVat, double vat);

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
//
// An invoice is known by its kind and its number: a tax invoice and a tax
// invoice/receipt number their documents apart, so each has entries of its
// own. A number is always matched as a whole number, read from the text of
// its field (blanks around it aside); a field that holds anything but
// digits names no invoice. An entry without a kind was written by an
// earlier version, which knew an invoice by its number alone: it names the
// invoice of that number of either kind, unless that kind has an entry of
// its own.

// The number of an invoice as typed: digits alone, blanks around them
// aside, that fit the register's field; none for any other text.
std::optional<std::int32_t> HkzInvoiceNumber(QStringView typed);
QString HkzInvoiceNumberRefusal();

// The register read once, for a run that asks for many invoices (a print
// run, the PCN874 file, a window's look-up).
class HakzaaRegister {
public:
    // Reads every record of hkz (opened when closed).
    void load();
    bool loaded() const { return loaded_; }
    // The record that names the invoice: its kind's own entry, else an
    // earlier version's entry of its number (of those, the first with an
    // allocation number, else the first); 0 when none names it.
    std::int32_t recordOf(int kind, std::int32_t invoice) const;
    // The invoice has a record, with or without an allocation number.
    bool hasRecord(int kind, std::int32_t invoice) const { return recordOf(kind, invoice) != 0; }
    // Its allocation number; empty when none is registered.
    QString numberOf(int kind, std::int32_t invoice) const;
    // The entry of the invoice a journal line of document kind `kind` and
    // this reference (the document's number in digits) names; empty for a
    // line of any other kind and for a reference that is no number.
    std::optional<QString> entryOfLine(int kind, QByteArrayView reference) const;

private:
    struct Entry {
        std::int32_t record = 0;
        QString allocation;
    };
    static quint64 key(int kind, std::int32_t invoice) { return (quint64(quint32(kind)) << 32) | quint32(invoice); }
    QHash<quint64, Entry> own_;
    QHash<std::int32_t, Entry> earlier_;
    bool loaded_ = false;
};

// The record of the invoice's own entry (its kind's); 0 when it has none.
std::int32_t FindHkzRecord(int kind, std::int32_t invoice);

// Writes an invoice's entry, under the file's lock: into the record of its
// own entry when it has one (an allocation number corrected later replaces
// the earlier one), else as a new record; an earlier version's entry of the
// number stays for the other kind. The amounts are stored as typed, the
// allocation number without blanks around it. Returns the record written.
std::int32_t SaveHkzEntry(int kind, std::int32_t invoice, const QString& totalText, const QString& vatText,
                          const QString& allocation);

// The allocation number a journal line carries in the PCN874 file. The
// register holds an invoice's number: a line of an invoice (its document
// kind and reference) whose invoice the register names carries what the
// register holds for it, none when that entry has none. Any other line
// carries the number typed into it in the journal (not blank, not only
// zeros); empty when none.
QString HakzaaOfLine(QByteArrayView own, int documentKind, QByteArrayView reference, const HakzaaRegister& reg);

} // namespace kem
