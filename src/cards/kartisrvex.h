#pragma once
// The card of one income or expense account: every journal movement of the
// account in a tax year, its three amount columns by the kind of account,
// the column totals and, for the built-in balance accounts, the running
// balance. Plain data, which the card window writes into its grid.
#include <cstdint>
#include <vector>

#include <QChar>
#include <QString>

namespace kem {

class KartisYear;
struct KartisRules;

// The kinds of account, which decide the amount columns.
enum class RvexGroup {
    Ordinary,  // amount with VAT, VAT, amount without VAT
    Kupa,      // into the cash box, out of it, cash balance
    Kzmanit,   // temporary receipts: debit, credit, balance
    Balance,   // the other built-in balance accounts: debit, credit, balance
};
RvexGroup RvexGroupOf(std::int32_t account, const KartisRules& rules);
inline bool IsRvexBalanceGroup(RvexGroup g) { return g != RvexGroup::Ordinary; }

struct RvexLine {
    std::int32_t number = 0;  // journal record
    QString mark;             // "ט" draft, " " permanent
    int month = 0;            // entry month
    QString date;             // "ddmmyyyy" as stored
    QString reference;        // 9 characters as stored
    QString details;          // 30 characters as stored
    int customer = 0;
    QChar side;               // DebitCreditMark as stored
    bool has8 = false, has9 = false;
    double col8 = 0, col9 = 0;
    double col10 = 0;         // ordinary accounts: amount less VAT
    int docKind = 0;          // source document kind of the movement
};

struct RvexCard {
    RvexGroup group = RvexGroup::Ordinary;
    std::vector<RvexLine> lines; // record order
    double first = 0;            // FirstColumnTotal
    double second = 0;           // SecondColumnTotal
};

// The card of index account `account` in `year`: every journal record of the
// account, the whole journal read (drafts, every month, opening balances).
RvexCard BuildKartisRvexCard(const KartisYear& year, std::int32_t account);

} // namespace kem
