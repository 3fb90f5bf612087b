#pragma once
// All income and expense account cards of a range of accounts, account types
// and entry months, as one printed report: the choice, the chains rebuilt
// before it, and the cards one account at a time. Plain data; the printer
// (kartisrvexallprint.h) prints them.
#include <array>
#include <cstdint>
#include <vector>

#include <QString>

#include "shared/chains.h"

namespace kem {

class KartisYear;
struct RecKlt;

struct RvexAllChoice {
    std::int32_t fromAccount = 0, toAccount = 0; // the numeric values of the two boxes
    int fromMonth = 1, toMonth = 12;             // entry months 1..12
    std::array<bool, 8> types{};                 // [1..7]: accounts of that type are printed
};

// "לחודש ינואר 2024" or "מחודש ינואר עד סוף חודש מרץ 2024".
QString RvexAllPeriodCaption(const RvexAllChoice& c, const QString& year);
// "סה\"כ לחודש ינואר 2024" or "סה\"כ לתקופה ינואר - מרץ 2024".
QString RvexAllTotalsCaption(const RvexAllChoice& c, const QString& year);

// Clears the account chains and rebuilds them from journal record 1 with each
// account's total (RunChains): the progress mark is cleared before anything
// is written and set last, so a run broken off is redone in full.
ChainRunStats RebuildKartisChainsRVEX(ChainProgress* progress);

struct RvexAllLine {
    std::int32_t number = 0;
    bool draft = false;     // "ט"
    int month = 0;
    QString date;           // dd/mm/yyyy
    QString reference;      // trimmed
    QString details;        // trimmed
    int customer = 0;       // 0 unless 1..the customer count
    QString side;           // trimmed, only with a customer
    double amount = 0, vat = 0;
};

struct RvexAllCard {
    std::int32_t account = 0;
    QString name;                        // trimmed
    std::vector<RvexAllLine> lines;      // permanent movements, then drafts
    std::array<double, 3> period{};      // amount, VAT, amount less VAT of the lines
    std::array<double, 3> earlier{};     // the same of the permanent movements before the first month
};

// The cards of the run, one account after another in account order; only
// accounts that print at least one line come out. One pass over the journal
// finds every chosen account's movements (permanent ones in the order of
// their chain, which the rebuild made ascending, and the drafts).
class RvexAllRun {
public:
    RvexAllRun(const RvexAllChoice& choice, const KartisYear& year, ChainProgress* progress = nullptr);
    bool next(RvexAllCard& card);

    std::int32_t accountsChosen() const { return chosen_; }

private:
    void line(RvexAllCard& card, const RecKlt& r, std::int32_t number, bool draft);

    RvexAllChoice choice_;
    const KartisYear& year_;
    std::int32_t indCount_ = 0;
    std::int32_t lkhCount_ = 0;
    std::int32_t firstDraft_ = 0;
    std::int32_t chosen_ = 0;
    std::int32_t nextAccount_ = 1;
    std::vector<std::vector<std::int32_t>> movements_; // per account, ascending
    std::vector<QString> names_;
};

} // namespace kem
