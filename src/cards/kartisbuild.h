#pragma once
// The build of a customer-index account's ledger card for one tax year: its
// journal movements and the movements of issued documents the journal has
// not taken over yet, made into card lines by the card line rules
// (kartislines.h), the running totals of the card, and the tax the customer
// withheld at source. Plain data: the card window shows it in its grid, and
// other windows may take an account's card balance from it.
//
// A card of many lines keeps them small: a journal movement's line keeps its
// reference and details in the bytes the movement stores them in, and its
// value date as one of the card's dates; the texts are made when the line is
// shown (or asked for whole, line()).
#include <cstdint>
#include <vector>

#include <QString>

#include "cards/kartislines.h"
#include "platform/FixedText.h"
#include "platform/RecordFile.h"

namespace kem {

class ChainProgress;
class KartisYear;

// One entry of tax withheld by the customer (RecKlk of the year's klk file).
struct KartisWithholding {
    std::int32_t number = 0; // the entry's number
    int month = 0;           // its entry month
    QString date;            // "ddmmyyyy"
    double gross = 0;
    double tax = 0;
};

// A value date of a card, read once: many lines share it, and its texts.
struct KartisDate {
    QString text;     // as stored, "ddmmyyyy"
    QString screen;   // "dd/mm/yyyy" (KartisScreenDate)
    QString monthKey; // "yyyymm"
    QString dayKey;   // "yyyymmdd"
    bool date = false; // the screen text is a date
    qint64 day = 0;    // yyyymmdd when it is
};

// A line of a card as the card keeps it.
struct KartisCardLine {
    double amount = 0;          // absolute amount including VAT; 0 for a delivery note
    std::int32_t number = 0;    // journal record, or record of the movements file
    std::int32_t account = 0;   // counter account: record of the income and expense index
    std::int32_t document = -1; // its line in KartisCard::documents; -1: a journal movement's
    std::uint32_t date = 0;     // its value date in KartisCard::dates
    std::uint64_t storedDate = 0; // a journal movement's date bytes, until its date is found
    std::int16_t entryMonth = 0;
    std::int16_t docKind = 0;   // TnaSourceKind
    char16_t side = u' ';       // "ח" debit, "ז" credit, " " neither (a delivery note)
    bool draft = false;         // a journal movement from the first draft record on
    FixedText<9> reference;     // a journal movement's, as stored
    FixedText<30> details;      // a journal movement's, as stored
};

struct KartisCard {
    KartisCard() = default;
    KartisCard(KartisCard&&) = default;
    KartisCard& operator=(KartisCard&&) = default;
    KartisCard(const KartisCard&) = delete;
    KartisCard& operator=(const KartisCard&) = delete;

    // The lines in the card's first order: entry month, then value date (as
    // the grid's sort on those two columns orders them: a value date that is
    // no date after the dates, by its text); of one month and date the
    // journal's lines in record order come first, then the documents' lines
    // in record order.
    std::vector<KartisCardLine*> lines;
    std::vector<KartisDate> dates;
    // The lines of issued documents not in the journal yet, as the line rules
    // make them, in record order.
    std::vector<KartisLine> documents;
    // The mark of the last line read: the last document's, else the last
    // journal movement's.
    QString lastMark;
    // Entries of tax withheld above 0.5, in record order.
    std::vector<KartisWithholding> withholding;
    // The first movement of the movements file not yet in the journal; 0 none.
    std::int32_t firstUntransferred = 0;

    std::size_t size() const { return lines.size(); }
    bool empty() const { return lines.empty(); }
    const KartisDate& dateOf(const KartisCardLine& l) const { return dates[l.date]; }
    // The line's texts.
    const QString& mark(const KartisCardLine& l) const;
    QString accountCode(const KartisCardLine& l, const KartisRules& rules) const;
    QString reference(const KartisCardLine& l) const;
    QString details(const KartisCardLine& l) const;
    // Line i whole, as the line rules make it.
    KartisLine line(std::size_t i, const KartisRules& rules) const;

    // Where the lines lie: the journal's as the pass read them, the
    // documents' after them.
    RecordBlocks<KartisCardLine> journal;
    std::vector<KartisCardLine> documentLines;
};

// The card of account `account` of the customer index in `year`: every
// journal movement of the account with the side "ח" or "ז" (drafts marked),
// and every movement of an issued document of the account not yet in the
// journal, wherever it lies in the movements file. Every record of the
// journal is read: an account's chain may miss a movement whose customer was
// corrected after it was chained. Clears the card's running
// totals (shared/prevyear.h, sized over the year's index) and adds every
// line to them. `cardCompany`: the account is a credit-card company, whose
// card dates every document by its due date. The progress bar (bar 1, may be
// nullptr) follows the journal.
KartisCard BuildKartisCard(const KartisYear& year, std::int32_t account, bool cardCompany,
                           ChainProgress* progress = nullptr);

} // namespace kem
