#include "cards/kartisbuild.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "cards/kartisyear.h"
#include "issuing/records.h"
#include "platform/VsGridModel.h"
#include "shared/chains.h"
#include "shared/prevyear.h"
#include "shared/records.h"
#include "shared/sidemark.h"

namespace kem {

namespace {

// A value date's place in the card's first order, as the grid's sort on the
// value-date column orders it: dates by their day, then a value date that is
// no date, by its text.
struct OrderDate {
    QString text;        // as stored, "ddmmyyyy": the text of every line of that date
    bool date = false;
    qint64 day = 0;      // yyyymmdd
    QString screen;      // "dd/mm/yyyy" when it is no date
};

// The value dates of a card, each read once: many lines share one.
class OrderDates {
public:
    const OrderDate& ofStored(const FixedText<8>& stored) {
        std::uint64_t key;
        static_assert(sizeof stored == sizeof key);
        std::memcpy(&key, &stored, sizeof key);
        auto it = stored_.find(key);
        if (it == stored_.end()) it = stored_.emplace(key, Make(stored.str())).first;
        return it->second;
    }
    const OrderDate& of(const QString& text) {
        auto it = texts_.find(text);
        if (it == texts_.end()) it = texts_.emplace(text, Make(text)).first;
        return it->second;
    }

private:
    static OrderDate Make(const QString& text) {
        OrderDate d;
        d.text = text;
        d.screen = KartisScreenDate(text);
        d.date = VsGridModel::parseDate(d.screen, &d.day);
        if (d.date) d.screen.clear();
        return d;
    }
    // Nodes of unordered maps stay where they are: lines point at them.
    std::unordered_map<std::uint64_t, OrderDate> stored_;
    std::unordered_map<QString, OrderDate> texts_;
};

// A line, or the movement that gives it, in the order of the card: entry
// month, then value date; `at` is its place in the order read.
struct Placed {
    int month;
    const OrderDate* date;
    std::size_t at;
};

bool Before(const Placed& a, const Placed& b) {
    if (a.month != b.month) return a.month < b.month;
    const OrderDate& x = *a.date;
    const OrderDate& y = *b.date;
    if (x.date != y.date) return x.date;
    if (x.date) return x.day < y.day;
    return x.screen.compare(y.screen, Qt::CaseInsensitive) < 0;
}

} // namespace

KartisCard BuildKartisCard(const KartisYear& year, std::int32_t account, bool cardCompany, ChainProgress* progress) {
    KartisCard card;
    const KartisRules& rules = year.rules();
    ClearKartisTotals(rules.indCount());
    OrderDates dates;

    // The journal's movements of the account, put in order before any line
    // is made of them, so that the lines' texts lie in memory in the order
    // the card goes through them.
    CollectedRecords taken;
    std::vector<Placed> journal;
    const std::int32_t kltCount = year.kltCount();
    if (kltCount > 0) {
        taken = CollectRecords(
            year.klt(), 1, kltCount,
            [account](const char* rec) { return reinterpret_cast<const RecKlt*>(rec)->misparlk == account; },
            [progress](std::int32_t read) {
                if (progress) progress->setValue(1, read);
            });
        journal.reserve(taken.size());
        for (std::size_t i = 0; i < taken.size(); ++i) {
            const RecKlt& rec = taken.recordAs<RecKlt>(i);
            journal.push_back({rec.chodesh, &dates.ofStored(rec.date), i});
        }
        std::stable_sort(journal.begin(), journal.end(), Before);
    }

    std::vector<KartisLine> documents;
    const RecordFile& tna = year.tna();
    if (tna.isOpen() && tna.count() > 0) {
        std::array<KartisLine, 2> lines;
        RecordScanner scan(tna, 1, tna.count());
        while (const RecTna* rec = scan.nextAs<RecTna>()) {
            if (rec->Transferred.bytes[0] == '1') continue;
            if (card.firstUntransferred == 0) card.firstUntransferred = scan.number();
            if (rec->Customer != account) continue;
            const int n = KartisLinesOfTna(*rec, scan.number(), rules, cardCompany, lines);
            for (int i = 0; i < n; ++i) documents.push_back(lines[std::size_t(i)]);
        }
    }
    std::vector<Placed> docs;
    docs.reserve(documents.size());
    for (std::size_t i = 0; i < documents.size(); ++i)
        docs.push_back({documents[i].entryMonth, &dates.of(documents[i].date), i});
    std::stable_sort(docs.begin(), docs.end(), Before);

    // The mark of the last line read (documents are read after the journal).
    if (!documents.empty()) card.lastMark = documents.back().mark;

    // Journal lines before document lines of the same month and date.
    card.lines.reserve(journal.size() + docs.size());
    auto add = [&](KartisLine&& line) {
        AddKartisLineToTotals(line, rules);
        card.lines.push_back(std::move(line));
    };
    std::size_t lastJournal = 0;
    QString lastJournalMark;
    for (std::size_t j = 0, d = 0; j < journal.size() || d < docs.size();) {
        if (d < docs.size() && (j == journal.size() || Before(docs[d], journal[j]))) {
            add(std::move(documents[docs[d++].at]));
            continue;
        }
        // The movements are read out of their order: the next few are
        // fetched into the cache beforehand.
        constexpr std::size_t kAhead = 8;
        if (j + kAhead < journal.size()) {
            const char* next = taken.record(journal[j + kAhead].at);
            for (std::size_t at = 0; at < sizeof(RecKlt); at += 64) __builtin_prefetch(next + at);
        }
        const Placed& p = journal[j++];
        KartisLine line;
        if (!KartisLineOfKlt(taken.recordAs<RecKlt>(p.at), taken.number(p.at), rules, p.date->text, line)) continue;
        if (lastJournalMark.isNull() || p.at > lastJournal) lastJournal = p.at, lastJournalMark = line.mark;
        add(std::move(line));
    }
    if (documents.empty()) card.lastMark = lastJournalMark;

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
