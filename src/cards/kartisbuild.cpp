#include "cards/kartisbuild.h"

#include "cards/kartisyear.h"
#include "issuing/records.h"
#include "shared/chains.h"
#include "shared/prevyear.h"
#include "shared/records.h"
#include "shared/sidemark.h"

namespace kem {

KartisCard BuildKartisCard(const KartisYear& year, std::int32_t account, bool cardCompany, ChainProgress* progress) {
    KartisCard card;
    const KartisRules& rules = year.rules();
    ClearKartisTotals(rules.indCount());

    const std::int32_t kltCount = year.kltCount();
    if (kltCount > 0) {
        const CollectedRecords taken = CollectRecords(
            year.klt(), 1, kltCount,
            [account](const char* rec) { return reinterpret_cast<const RecKlt*>(rec)->misparlk == account; },
            [progress](std::int32_t read) {
                if (progress) progress->setValue(1, read);
            });
        card.lines.reserve(taken.size());
        for (std::size_t i = 0; i < taken.size(); ++i) {
            KartisLine line;
            if (!KartisLineOfKlt(taken.recordAs<RecKlt>(i), taken.number(i), rules, line)) continue;
            AddKartisLineToTotals(line, rules);
            card.lines.push_back(std::move(line));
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
