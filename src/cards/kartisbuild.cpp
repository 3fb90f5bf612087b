#include "cards/kartisbuild.h"

#include "cards/kartisyear.h"
#include "issuing/records.h"
#include "shared/chains.h"
#include "shared/prevyear.h"
#include "shared/reclkh.h"
#include "shared/records.h"
#include "shared/sidemark.h"

namespace kem {

namespace {

// The account's chain of permanent movements in the year's files, when the
// chains can be trusted: chained up to a mark that lies before the first
// draft record (permanent movements do not change), the account's head and
// tail within it, and every link leading forward to the tail through
// movements of the account with a customer side. `from` is the first record
// after the chained range. False, with nothing to trust, otherwise.
bool ChainedMovements(const KartisYear& year, std::int32_t account, std::int32_t firstDraft, std::int32_t kltCount,
                      std::vector<std::int32_t>& chain, std::int32_t& from) {
    RecMam mark{};
    if (!year.mam().isOpen() || !year.mam().read(3, mark)) return false;
    const std::int32_t chainedTo = mark.special44();
    if (chainedTo < 1 || chainedTo > kltCount || chainedTo > firstDraft - 1) return false;
    RecLkh rec{};
    if (!year.lkh().isOpen() || account < 1 || account > year.lkhCount() || !year.lkh().read(account, rec))
        return false;
    from = chainedTo + 1;
    if (rec.chainHead == 0 && rec.chainTail == 0) return true;
    if (rec.chainHead < 1 || rec.chainHead > rec.chainTail || rec.chainTail > chainedTo) return false;

    RecKlt m{};
    for (std::int32_t cur = rec.chainHead;;) {
        if (!year.klt().read(cur, m) || m.misparlk != account || !IsSideMark(m.dbcr))
            return false;
        chain.push_back(cur);
        if (cur == rec.chainTail) return true;
        if (m.nextLkh <= cur || m.nextLkh > rec.chainTail) return false;
        cur = m.nextLkh;
    }
}

} // namespace

KartisCard BuildKartisCard(const KartisYear& year, std::int32_t account, bool cardCompany, ChainProgress* progress) {
    KartisCard card;
    const KartisRules& rules = year.rules();
    ClearKartisTotals(rules.indCount());

    const std::int32_t kltCount = year.kltCount();
    if (kltCount > 0) {
        const auto take = [&](const RecKlt& rec, std::int32_t n) {
            KartisLine line;
            if (rec.misparlk != account || !KartisLineOfKlt(rec, n, rules, line)) return;
            AddKartisLineToTotals(line, rules);
            card.lines.push_back(line);
        };
        std::int32_t from = 1;
        std::vector<std::int32_t> chained;
        if (ChainedMovements(year, account, rules.firstDraft, kltCount, chained, from)) {
            RecKlt rec{};
            for (std::int32_t n : chained) {
                year.klt().read(n, rec);
                take(rec, n);
            }
        } else {
            from = 1;
        }
        constexpr std::int32_t kStep = 8192;
        RecordScanner scan(year.klt(), from, kltCount);
        while (const RecKlt* rec = scan.nextAs<RecKlt>()) {
            const std::int32_t n = scan.number();
            if (progress && n % kStep == 0) progress->setValue(1, n);
            take(*rec, n);
        }
    }

    const RecordFile& tna = year.tna();
    if (tna.isOpen() && tna.count() > 0) {
        std::array<KartisLine, 2> lines;
        RecordScanner scan(tna, 1, tna.count());
        while (const RecTna* rec = scan.nextAs<RecTna>()) {
            if (rec->Transferred.bytes[0] == '1') continue;
            if (card.firstUntransferred == 0) card.firstUntransferred = scan.number();
            if (rec->Customer != account) continue;
            const int n = KartisLinesOfTna(*rec, scan.number(), rules, cardCompany, lines);
            for (int i = 0; i < n; ++i) {
                AddKartisLineToTotals(lines[std::size_t(i)], rules);
                card.lines.push_back(lines[std::size_t(i)]);
            }
        }
    }

    const RecordFile& klk = year.klk();
    if (!card.lines.empty() && klk.isOpen() && klk.count() > 1) {
        RecordScanner scan(klk, 2, klk.count());
        while (const RecKlk* rec = scan.nextAs<RecKlk>()) {
            if (rec->lakoach != account || !(rec->tax > 0.5)) continue;
            card.withholding.push_back({rec->ownNumber, rec->month, rec->deductionDate.str(), rec->gross, rec->tax});
        }
    }
    return card;
}

} // namespace kem
