/*
 * Builds one account's card from a single pass over the year's journal. RvexGroupOf compares the
 * account with the built-in account numbers in the rules, and its answer decides how
 * BuildKartisRvexCard spreads each movement over the amount columns, adding to the column totals
 * as it goes.
 */
#include "cards/kartisrvex.h"

#include <cmath>

#include "cards/kartislines.h"
#include "cards/kartisyear.h"
#include "shared/records.h"
#include "shared/sidemark.h"

namespace kem {

// Numbers of 0 or less return before the comparisons, so a built-in account left at 0 in the rules
// matches nothing.
RvexGroup RvexGroupOf(std::int32_t account, const KartisRules& r) {
    if (account <= 0) return RvexGroup::Ordinary;
    if (account == r.kupa) return RvexGroup::Kupa;
    if (account == r.kzmanit) return RvexGroup::Kzmanit;
    for (std::int32_t b : {r.iska, r.shHaavara, r.maavar, r.ypSchar, r.yPtiha})
        if (account == b) return RvexGroup::Balance;
    return RvexGroup::Ordinary;
}

RvexCard BuildKartisRvexCard(const KartisYear& year, std::int32_t account) {
    RvexCard card;
    const KartisRules& rules = year.rules();
    card.group = RvexGroupOf(account, rules);
    const std::int32_t count = year.kltCount();
    const std::int32_t customers = year.lkhCount();
    if (count < 1) return card;
    RecordScanner scan(year.klt(), 1, count);
    while (const RecKlt* r = scan.nextAs<RecKlt>()) {
        if (r->misparindex != account) continue;
        RvexLine l;
        l.number = scan.number();
        l.mark = l.number >= rules.firstDraft ? QStringLiteral("ט") : QStringLiteral(" ");
        l.month = r->chodesh;
        l.date = r->date.str();
        l.reference = r->asmachta.str();
        l.details = r->pratim.str();
        l.customer = r->misparlk;
        l.side = r->dbcr.at(0);
        l.docKind = r->soogmismach;
        const double a = r->schoomkollelmam, abs = std::fabs(a);
        const bool debit = IsDebitMark(l.side), credit = IsCreditMark(l.side);
        const auto into8 = [&](double v) { l.has8 = true, l.col8 = v, card.first += v; };
        const auto into9 = [&](double v) { l.has9 = true, l.col9 = v, card.second += v; };
        switch (card.group) {
        case RvexGroup::Kupa:
            // With a customer in range and a known mark, the mark picks the column and the sign is
            // dropped: credit -50 gives 50 in col8. Otherwise the sign picks it: -50 gives 50 in
            // col9.
            if (l.customer >= 1 && l.customer <= customers && (debit || credit)) {
                if (credit) into8(abs);
                else into9(abs);
            } else if (a >= 0) {
                into8(a);
            } else {
                into9(abs);
            }
            break;
        case RvexGroup::Kzmanit:
            if (a >= 0) into9(a);
            else into8(abs);
            break;
        case RvexGroup::Balance:
            // A mark outranks the sign; an unmarked -30 lands in col9 as 30.
            if (credit || (!debit && a >= 0)) into8(abs);
            else into9(abs);
            break;
        case RvexGroup::Ordinary:
            // Both columns keep their sign, so a negative movement lowers the totals. 118 with 18
            // VAT gives 118, 18 and 100.
            into8(a);
            into9(r->schoommam);
            l.col10 = a - r->schoommam;
            break;
        }
        card.lines.push_back(l);
    }
    return card;
}

} // namespace kem
