/*
 * Builds one account's ledger card as data, without a grid. BuildKartisCard collects the journal
 * movements, puts them in order by entry month and value date, merges in the lines of documents
 * not yet transferred, and then adds up the shared totals and gathers the tax withheld. Lines are
 * small records that name their date by its index in the card's date list, and a document line
 * also names its full text by index. The KartisCard methods hide that difference from the caller.
 */
#include "cards/kartisbuild.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <unordered_map>

#include "cards/kartisyear.h"
#include "issuing/records.h"
#include "platform/VsGridModel.h"
#include "shared/chains.h"
#include "shared/custbalance.h"
#include "shared/prevyear.h"
#include "shared/records.h"
#include "shared/sidemark.h"

namespace kem {

namespace {

const QString kPermanentMark = QStringLiteral(" ");
const QString kDraftMark = QStringLiteral("ט");

// The value dates of a card, each read once: many lines share one.
class CardDates {
public:
    explicit CardDates(std::vector<KartisDate>& dates) : dates_(dates) {}
    // Looks the date up by its eight raw bytes taken as one integer, so a text is made only the
    // first time a stored date is met.
    std::uint32_t ofStored(std::uint64_t stored) {
        auto it = stored_.find(stored);
        if (it == stored_.end()) {
            char bytes[8];
            std::memcpy(bytes, &stored, sizeof bytes);
            FixedText<8> field;
            std::memcpy(field.bytes, bytes, sizeof bytes);
            // Goes through of(), so that a journal date and a document date with the same text
            // share one index.
            it = stored_.emplace(stored, of(field.str())).first;
        }
        return it->second;
    }
    std::uint32_t of(const QString& text) {
        auto it = texts_.find(text);
        if (it == texts_.end()) it = texts_.emplace(text, add(text)).first;
        return it->second;
    }

private:
    std::uint32_t add(const QString& text) {
        KartisDate d;
        d.text = text;
        d.screen = KartisScreenDate(text);
        d.date = VsGridModel::parseDate(d.screen, &d.day);
        KartisLine l;
        l.date = text;
        d.monthKey = l.MonthKey();
        d.dayKey = l.DateKey();
        dates_.push_back(std::move(d));
        // An index is given out and not a pointer, because the vector may move its entries as it
        // grows.
        return std::uint32_t(dates_.size() - 1);
    }
    std::vector<KartisDate>& dates_;
    std::unordered_map<std::uint64_t, std::uint32_t> stored_;
    std::unordered_map<QString, std::uint32_t> texts_;
};

// The card's first order: entry month, then value date, as the grid's sort
// on those columns orders them (dates by their day, then a value date that
// is no date, by its text).
bool DateBefore(const KartisDate& x, const KartisDate& y) {
    // Real dates come before texts that are no date.
    if (x.date != y.date) return x.date;
    if (x.date) return x.day < y.day;
    return x.screen.compare(y.screen, Qt::CaseInsensitive) < 0;
}

// Reads the dates by index, so every line must have its date set before it is compared.
struct FirstOrder {
    const std::vector<KartisDate>& dates;
    bool operator()(const KartisCardLine* a, const KartisCardLine* b) const {
        if (a->entryMonth != b->entryMonth) return a->entryMonth < b->entryMonth;
        return DateBefore(dates[a->date], dates[b->date]);
    }
};

// The lines, in record order, put in the first order; of one month and
// date in record order. Many lines share few months and dates: each is
// counted into its place.
std::vector<KartisCardLine*> InFirstOrder(const std::vector<KartisCardLine*>& lines,
                                          const std::vector<KartisDate>& dates) {
    // The dates' places in the order; dates the order holds equal share one.
    std::vector<std::uint32_t> byDate(dates.size());
    std::iota(byDate.begin(), byDate.end(), 0u);
    std::stable_sort(byDate.begin(), byDate.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return DateBefore(dates[a], dates[b]); });
    std::vector<std::uint32_t> rank(dates.size());
    std::uint32_t places = 0;
    for (std::size_t i = 0; i < byDate.size(); ++i) {
        // The place rises only when the date is really later. For 1 March, 1 February, 1 March the
        // places are 1, 0, 1.
        if (i > 0 && DateBefore(dates[byDate[i - 1]], dates[byDate[i]])) ++places;
        rank[byDate[i]] = places;
    }
    // Turns the last place into the number of places.
    ++places;
    std::map<int, std::size_t> months;
    for (const KartisCardLine* l : lines) months.emplace(l->entryMonth, 0);
    std::size_t m = 0;
    // The map runs in ascending order, so months 2, 5 and 12 get places 0, 1 and 2.
    for (auto& [month, place] : months) place = m++;
    const std::size_t buckets = months.size() * places;
    // With more than four buckets to a line the table would be mostly empty, so a plain stable
    // sort is used. Ten lines over 6 months and 8 dates would need 48 buckets, above the limit of
    // 40.
    if (buckets > std::max<std::size_t>(lines.size(), 1) * 4) {
        std::vector<KartisCardLine*> sorted = lines;
        std::stable_sort(sorted.begin(), sorted.end(), FirstOrder{dates});
        return sorted;
    }
    // Entry months 0 to 99 by a table, others from the map.
    std::array<std::size_t, 100> monthPlace{};
    for (const auto& [month, place] : months)
        if (month >= 0 && month < 100) monthPlace[std::size_t(month)] = place;
    const auto bucket = [&](const KartisCardLine* l) {
        const int month = l->entryMonth;
        const std::size_t place = month >= 0 && month < 100 ? monthPlace[std::size_t(month)] : months.at(month);
        return place * places + rank[l->date];
    };
    std::vector<std::uint32_t> start(buckets + 1, 0);
    for (const KartisCardLine* l : lines) ++start[bucket(l) + 1];
    // Turns counts into starting positions. Buckets with 2, 0 and 3 lines start at 0, 2 and 2.
    for (std::size_t b = 1; b <= buckets; ++b) start[b] += start[b - 1];
    std::vector<KartisCardLine*> sorted(lines.size());
    // Each line takes the next free position of its bucket, so lines of one month and date keep
    // their record order.
    for (KartisCardLine* l : lines) sorted[start[bucket(l)]++] = l;
    return sorted;
}

KartisCardLine JournalLine(const RecKlt& rec, std::int32_t number, std::int32_t firstDraft) {
    KartisCardLine l;
    // The sign is dropped; the side alone tells debit from credit.
    l.amount = std::fabs(rec.schoomkollelmam);
    l.number = number;
    l.account = rec.misparindex;
    std::memcpy(&l.storedDate, rec.date.bytes, sizeof l.storedDate);
    l.entryMonth = rec.chodesh;
    l.docKind = rec.soogmismach;
    l.side = rec.dbcr.at(0).unicode();
    // With a first draft of 120, movement 119 is permanent and 120 is a draft.
    l.draft = number >= firstDraft;
    l.reference = rec.asmachta;
    l.details = rec.pratim;
    return l;
}

} // namespace

const QString& KartisCard::mark(const KartisCardLine& l) const {
    if (l.document >= 0) return documents[std::size_t(l.document)].mark;
    return l.draft ? kDraftMark : kPermanentMark;
}

QString KartisCard::accountCode(const KartisCardLine& l, const KartisRules& rules) const {
    if (l.document >= 0) return documents[std::size_t(l.document)].accountCode;
    return rules.Code(l.account);
}

QString KartisCard::reference(const KartisCardLine& l) const {
    if (l.document >= 0) return documents[std::size_t(l.document)].reference;
    return l.reference.str();
}

QString KartisCard::details(const KartisCardLine& l) const {
    if (l.document >= 0) return documents[std::size_t(l.document)].details;
    return l.details.str();
}

KartisLine KartisCard::line(std::size_t i, const KartisRules& rules) const {
    const KartisCardLine& l = *lines[i];
    // A document's line is already kept whole; a journal line is put together from its parts
    // below.
    if (l.document >= 0) return documents[std::size_t(l.document)];
    KartisLine k;
    k.mark = mark(l);
    k.number = l.number;
    k.account = l.account;
    k.accountCode = rules.Code(l.account);
    k.entryMonth = l.entryMonth;
    k.date = dates[l.date].text;
    k.reference = reference(l);
    k.details = details(l);
    k.docKind = l.docKind;
    k.side = QChar(l.side);
    k.amount = l.amount;
    return k;
}

KartisCard BuildKartisCard(const KartisYear& year, std::int32_t account, bool cardCompany, ChainProgress* progress) {
    KartisCard card;
    const KartisRules& rules = year.rules();
    // The totals are shared by all cards, so they are emptied first and afterwards belong to the
    // card built last.
    ClearKartisTotals(rules.indCount());
    CardDates dates(card.dates);

    // The journal's movements of the account, on several threads at once,
    // each made a line as it is read (a movement of no side gives none).
    std::vector<KartisCardLine*> journal;
    const std::int32_t kltCount = year.kltCount();
    if (kltCount > 0) {
        const std::int32_t firstDraft = rules.firstDraft;
        CollectedRecords<KartisCardLine> taken = CollectRecords<KartisCardLine>(
            year.klt(), 1, kltCount,
            [account](const char* rec) {
                const auto& r = *reinterpret_cast<const RecKlt*>(rec);
                return r.misparlk == account && IsSideMark(r.dbcr);
            },
            [firstDraft](const char* rec, std::int32_t number) {
                return JournalLine(*reinterpret_cast<const RecKlt*>(rec), number, firstDraft);
            },
            [progress](std::int32_t read) {
                if (progress) progress->setValue(1, read);
            });
        // The card keeps the blocks, since its lines are pointers to the collected records and not
        // copies.
        card.journal = std::move(taken.blocks);
        journal = std::move(taken.items);
        // The mark of the last line read, unless a document comes after it.
        if (!journal.empty()) card.lastMark = card.mark(*journal.back());
        // Done here, after the threads have finished, because CardDates has no locking. The
        // ordering below needs these indexes.
        for (KartisCardLine* l : journal) l->date = dates.ofStored(l->storedDate);
        journal = InFirstOrder(journal, card.dates);
    }

    const RecordFile& tna = year.tna();
    if (tna.isOpen() && tna.count() > 0) {
        std::array<KartisLine, 2> lines;
        RecordScanner scan(tna, 1, tna.count());
        while (const RecTna* rec = scan.nextAs<RecTna>()) {
            if (rec->Transferred.bytes[0] == '1') continue;
            // Taken before the customer is checked, so it is the first untransferred movement of
            // any customer.
            if (card.firstUntransferred == 0) card.firstUntransferred = scan.number();
            if (rec->Customer == account) {
                const int n = KartisLinesOfTna(*rec, scan.number(), rules, cardCompany, lines);
                for (int i = 0; i < n; ++i) card.documents.push_back(lines[std::size_t(i)]);
            }
            // Tested separately from the customer, so one document can give lines for both
            // reasons.
            if (TnaTransferBank(*rec) == account && KartisDepositLineOfTna(*rec, scan.number(), rules, lines[0]))
                card.documents.push_back(lines[0]);
        }
    }
    card.documentLines.reserve(card.documents.size());
    for (std::size_t i = 0; i < card.documents.size(); ++i) {
        const KartisLine& d = card.documents[i];
        KartisCardLine& l = card.documentLines.emplace_back();
        l.amount = d.amount;
        l.number = d.number;
        l.account = d.account;
        l.document = std::int32_t(i);
        l.date = dates.of(d.date);
        l.entryMonth = std::int16_t(d.entryMonth);
        l.docKind = std::int16_t(d.docKind);
        l.side = d.side.unicode();
    }
    // The documents are read after the journal.
    if (!card.documents.empty()) card.lastMark = card.documents.back().mark;
    const FirstOrder before{card.dates};
    std::vector<KartisCardLine*> docs;
    docs.reserve(card.documentLines.size());
    // The card's lines point into documentLines, so nothing may be added to it from here on.
    for (KartisCardLine& l : card.documentLines) docs.push_back(&l);
    std::stable_sort(docs.begin(), docs.end(), before);

    // Journal lines before document lines of the same month and date.
    if (docs.empty()) {
        card.lines = std::move(journal);
    } else {
        card.lines.reserve(journal.size() + docs.size());
        for (std::size_t j = 0, d = 0; j < journal.size() || d < docs.size();) {
            // A document goes first only when it is strictly earlier or the journal has run out,
            // so on equal month and date the journal line wins.
            const bool document = d < docs.size() && (j == journal.size() || before(docs[d], journal[j]));
            card.lines.push_back(document ? docs[d++] : journal[j++]);
        }
    }
    for (const KartisCardLine* l : card.lines) AddKartisLineToTotals(QChar(l->side), l->amount, l->account, rules);

    const RecordFile& klk = year.klk();
    // Reading starts at record 2, and a card with no lines lists no withheld tax.
    if (!card.lines.empty() && klk.isOpen() && klk.count() > 1) {
        RecordScanner scan(klk, 2, klk.count());
        while (const RecKlk* rec = scan.nextAs<RecKlk>()) {
            // Tax of 0.5 or less is passed over.
            if (rec->lakoach != account || !(rec->tax > 0.5)) continue;
            card.withholding.push_back({rec->ownNumber, rec->month, rec->deductionDate.str(), rec->gross, rec->tax});
        }
    }
    return card;
}

} // namespace kem
