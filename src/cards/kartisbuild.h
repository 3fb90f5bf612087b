#pragma once
// The build of a customer-index account's ledger card for one tax year: its
// journal movements and the movements of issued documents the journal has
// not taken over yet, made into card lines by the card line rules
// (kartislines.h), the running totals of the card, and the tax the customer
// withheld at source. Plain data: the card window writes it into its grid,
// and other windows may take an account's card balance from it.
#include <cstdint>
#include <vector>

#include <QString>

#include "cards/kartislines.h"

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

struct KartisCard {
    // The lines in the card's first order: entry month, then value date (as
    // the grid's sort on those two columns orders them: a value date that is
    // no date after the dates, by its text); of one month and date the
    // journal's lines in record order come first, then the documents' lines
    // in record order.
    std::vector<KartisLine> lines;
    // The mark of the last line read: the last document's, else the last
    // journal movement's.
    QString lastMark;
    // Entries of tax withheld above 0.5, in record order.
    std::vector<KartisWithholding> withholding;
    // The first movement of the movements file not yet in the journal; 0 none.
    std::int32_t firstUntransferred = 0;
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
