/*
 * Supplies the report over many accounts with its captions, the chain rebuild and the cards
 * themselves. The RvexAllRun constructor scans the index and then the journal, keeping only record
 * numbers per chosen account. Each call of next() reads those records again, turns them into lines
 * through line() and hands out one card, until it returns false. The run keeps a reference to the
 * KartisYear, which must outlive it.
 */
#include "cards/kartisrvexall.h"

#include "cards/kartisyear.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/records.h"
#include "shared/runtime.h"

namespace kem {

QString RvexAllPeriodCaption(const RvexAllChoice& c, const QString& year) {
    if (c.fromMonth == c.toMonth) return QStringLiteral("לחודש ") + MonthName(c.fromMonth) + QLatin1Char(' ') + year;
    return QStringLiteral("מחודש ") + MonthName(c.fromMonth) + QStringLiteral(" עד סוף חודש ") + MonthName(c.toMonth) +
           QLatin1Char(' ') + year;
}

QString RvexAllTotalsCaption(const RvexAllChoice& c, const QString& year) {
    if (c.fromMonth == c.toMonth)
        return QStringLiteral("סה\"כ לחודש ") + MonthName(c.fromMonth) + QLatin1Char(' ') + year;
    return QStringLiteral("סה\"כ לתקופה ") + MonthName(c.fromMonth) + QStringLiteral(" - ") + MonthName(c.toMonth) +
           QLatin1Char(' ') + year;
}

ChainRunStats RebuildKartisChainsRVEX(ChainProgress* progress) {
    ChainOptions o;
    o.kind = ChainKind::Accounts;
    o.fromScratch = true;
    o.storeBalances = true;
    o.progress = progress;
    return RunChains(o);
}

RvexAllRun::RvexAllRun(const RvexAllChoice& choice, const KartisYear& year, ChainProgress* progress)
    : choice_(choice), year_(year) {
    indCount_ = year.rules().indCount();
    lkhCount_ = year.lkhCount();
    firstDraft_ = year.rules().firstDraft;
    // One slot more than there are accounts, so that record numbers, which start at 1, index
    // directly; slot 0 stays empty.
    movements_.resize(std::size_t(indCount_) + 1);
    names_.resize(std::size_t(indCount_) + 1);

    // The accounts chosen: the number range, then the type boxes (an account
    // of no type 1..7 is printed whatever the boxes).
    std::vector<char> chosen(std::size_t(indCount_) + 1, 0);
    // The range is cut to the records that exist: 5 to 900 with 300 accounts scans 5 to 300. A
    // range that ends up reversed chooses nothing.
    const std::int32_t from = std::max<std::int32_t>(choice.fromAccount, 1);
    const std::int32_t to = std::min(choice.toAccount, indCount_);
    if (year.ind().isOpen() && from <= to) {
        RecordScanner scan(year.ind(), from, to);
        while (const RecInd* r = scan.nextAs<RecInd>()) {
            const int type = int(Val(r->type.str()));
            if (type >= 1 && type <= 7 && !choice.types[std::size_t(type)]) continue;
            chosen[std::size_t(scan.number())] = 1;
            names_[std::size_t(scan.number())] = r->name.trimmed();
            ++chosen_;
        }
    }

    // The journal, once: every movement of a chosen account, in record order.
    const std::int32_t count = year.kltCount();
    if (chosen_ == 0 || count < 1) return;
    if (progress) progress->setRange(1, 0, count, 0);
    RecordScanner scan(year.klt(), 1, count);
    while (const RecKlt* r = scan.nextAs<RecKlt>()) {
        const std::int32_t n = scan.number();
        if (progress && n % 16384 == 0) progress->setValue(1, n);
        const int a = r->misparindex;
        // The bounds test must stay ahead of the chosen[] lookup, since the account number comes
        // straight from the journal record.
        if (a < 1 || a > indCount_ || !chosen[std::size_t(a)]) continue;
        movements_[std::size_t(a)].push_back(n);
    }
    if (progress) progress->setValue(1, count);
}

void RvexAllRun::line(RvexAllCard& card, const RecKlt& r, std::int32_t number, bool draft) {
    RvexAllLine l;
    l.number = number;
    l.draft = draft;
    l.month = r.chodesh;
    const QString d = r.date.str();
    // "05032024" becomes "05/03/2024".
    l.date = d.left(2) + QLatin1Char('/') + d.mid(2, 2) + QLatin1Char('/') + d.mid(4, 4);
    l.reference = r.asmachta.trimmed();
    l.details = r.pratim.trimmed();
    // A customer number outside the customer file leaves customer 0 and side empty, and the
    // printer then leaves both columns blank.
    if (r.misparlk >= 1 && r.misparlk <= lkhCount_) {
        l.customer = r.misparlk;
        l.side = r.dbcr.trimmed();
    }
    l.amount = r.schoomkollelmam;
    l.vat = r.schoommam;
    // Permanent movements and drafts both come through here, so the period sums cover both, while
    // the earlier sums in next() take permanent movements only.
    card.period[0] += l.amount;
    card.period[1] += l.vat;
    card.period[2] += l.amount - l.vat;
    card.lines.push_back(std::move(l));
}

bool RvexAllRun::next(RvexAllCard& card) {
    const auto inYear = [](int m) { return m >= 1 && m <= 12; };
    while (nextAccount_ <= indCount_) {
        const std::int32_t a = nextAccount_++;
        const std::vector<std::int32_t>& all = movements_[std::size_t(a)];
        if (all.empty()) continue;
        card = RvexAllCard{};
        card.account = a;
        card.name = names_[std::size_t(a)];
        // Permanent movements: the chain's order; the walk ends at the first
        // month after the range, earlier months are summed.
        std::size_t i = 0;
        // The record numbers ascend, so the permanent movements form the front of the list and i
        // marks where the drafts begin.
        for (; i < all.size() && all[i] < firstDraft_; ++i) {
            RecKlt r{};
            year_.klt().read(all[i], r);
            const int m = r.chodesh;
            // Tested before the range, so a month such as 0 or 13 neither ends the walk nor enters
            // the earlier sums.
            if (!inYear(m)) continue;
            // With a range of 2 to 3, movements of months 1, 2 and 4 give one earlier sum, one
            // line and then the end of the walk.
            if (m > choice_.toMonth) break;
            if (m < choice_.fromMonth) {
                card.earlier[0] += r.schoomkollelmam;
                card.earlier[1] += r.schoommam;
                card.earlier[2] += r.schoomkollelmam - r.schoommam;
                continue;
            }
            line(card, r, all[i], false);
        }
        // Drafts: the scan ends at the first month after the range; earlier
        // ones are passed over.
        while (i < all.size() && all[i] < firstDraft_) ++i;
        // i stands on the first draft here, even when the walk above broke off early.
        for (; i < all.size(); ++i) {
            RecKlt r{};
            year_.klt().read(all[i], r);
            const int m = r.chodesh;
            if (!inYear(m)) continue;
            if (m > choice_.toMonth) break;
            if (m < choice_.fromMonth) continue;
            line(card, r, all[i], true);
        }
        // Frees the list once its card is filled, so a run can be walked only once. The name "all"
        // refers to this same vector and must not be used for the old numbers after this.
        movements_[std::size_t(a)] = {};
        // An account with earlier sums but no line in the range is passed over, and the loop
        // refills the card from the next account.
        if (!card.lines.empty()) return true;
    }
    return false;
}

} // namespace kem
