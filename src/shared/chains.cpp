#include "shared/chains.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>



#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/reclkh.h"
#include "shared/sidemark.h"
#include "shared/sysaccounts.h"
#include "platform/RecordUpdate.h"

namespace kem {

std::int32_t gLkhChainedUpTo = 0;

namespace {

std::function<ChainProgress*()>& ProgressProvider() {
    static std::function<ChainProgress*()> provider;
    return provider;
}

// Where the chain fields lie in the account records of one kind.
struct ChainSide {
    RecordFile* file;
    std::int32_t count;
    int firstOffset;
    int lastOffset;
    int balanceOffsets[3];
    int balanceCount;
    int markRecord;      // RecMam record holding the progress mark
    bool customers;
};

ChainSide SideOf(ChainKind kind) {
    if (kind == ChainKind::Customers)
        return {&gLkhFile, gLkhCount, int(offsetof(RecLkh, chainHead)), int(offsetof(RecLkh, chainTail)),
                {int(offsetof(RecLkh, balance)), int(offsetof(RecLkh, depositBalance)),
                 int(offsetof(RecLkh, clientExpenseBalance))},
                3, 3, true};
    return {&gIndFile, gIndCount, int(offsetof(RecInd, chainFirst)), int(offsetof(RecInd, chainLast)),
            {int(offsetof(RecInd, total447)), 0, 0}, 1, 2, false};
}

std::int32_t GetI32(const char* rec, int offset) {
    std::int32_t v;
    std::memcpy(&v, rec + offset, sizeof v);
    return v;
}
void PutI32(char* rec, int offset, std::int32_t v) { std::memcpy(rec + offset, &v, sizeof v); }
double GetF64(const char* rec, int offset) {
    double v;
    std::memcpy(&v, rec + offset, sizeof v);
    return v;
}
void PutF64(char* rec, int offset, double v) { std::memcpy(rec + offset, &v, sizeof v); }
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct AccountState {
    std::int32_t first = 0;
    std::int32_t last = 0;
    double balance[3] = {0, 0, 0};
};

// One journal record whose next pointer changes.
struct NextChange {
    std::int32_t record;
    std::int32_t next;
};

// Reads the records recordAt(0..n-1) (ascending, distinct) in blocks of up to
// 1 MB, lets patch(k, bytes) change the k-th and writes every one of them
// back once, consecutive records in one call, each block under the file's
// lock. Returns the write calls.
template <class RecordAt, class Patch>
std::int64_t PatchRecords(RecordFile& file, std::size_t n, RecordAt recordAt, Patch patch) {
    const int rl = file.recordLength();
    const std::int32_t blockRecords = std::max(1, (1 << 20) / rl);
    std::int64_t calls = 0;
    std::vector<char> buf;
    std::size_t i = 0;
    while (i < n) {
        const std::int32_t start = recordAt(i);
        std::size_t j = i;
        while (j + 1 < n && recordAt(j + 1) - start < blockRecords) ++j;
        const std::int64_t bytes = std::int64_t(recordAt(j) - start + 1) * rl;
        buf.resize(std::size_t(bytes));
        // The other stations write these records too (a customer's details, a
        // line put right): the block is read and written back under the
        // file's lock, so that nothing written in between is written over.
        RecordFileLock lock(file);
        const std::int64_t got = file.readAt(std::int64_t(start - 1) * rl, buf.data(), bytes);
        if (got < bytes) std::memset(buf.data() + got, 0, std::size_t(bytes - got));
        std::size_t runFirst = i;
        for (std::size_t k = i; k <= j; ++k) {
            patch(k, buf.data() + std::size_t(recordAt(k) - start) * rl);
            const bool runEnds = k == j || recordAt(k + 1) != recordAt(k) + 1;
            if (!runEnds) continue;
            const std::int32_t first = recordAt(runFirst);
            file.writeRecords(first, buf.data() + std::size_t(first - start) * rl, recordAt(k) - first + 1);
            ++calls;
            runFirst = k + 1;
        }
        i = j + 1;
    }
    return calls;
}

// The kind of run under way, kept beside the mark in the mark record's blank
// bytes (offset 568; 569 holds "1" for chainRecordOneWhenAllDrafts) while
// the mark is 0. A run that finds one there redoes that run: an interrupted
// balance rebuild is redone as a balance rebuild, and an interrupted update
// that keeps the balances starts over keeping them, instead of storing every
// balance as 0.
enum RunKind : char {
    kRunNone = ' ',
    kRunBalances = 'B',        // balance rebuild
    kRunLawyerBalances = 'L',  // balance rebuild with the two trust balances
    kRunKeepBalances = 'K',    // update that keeps the stored balances
};

struct MarkState {
    std::int32_t mark = 0;
    char kind = kRunNone;
    bool recordOne = false;
};

MarkState ReadMark(int markRecord) {
    gMamFile.read(markRecord, gRecMam);
    MarkState m;
    m.mark = gRecMam.special44();
    const char k = gRecMam.filler.bytes[0];
    if (k == kRunBalances || k == kRunLawyerBalances || k == kRunKeepBalances) m.kind = k;
    m.recordOne = gRecMam.filler.bytes[1] == '1';
    return m;
}

void WriteMark(int markRecord, std::int32_t mark, char kind = kRunNone, bool recordOne = false) {
    UpdateRecord(gMamFile, markRecord, gRecMam, [&](RecMam& r) {
        r.special44() = mark;
        r.filler.bytes[0] = kind;
        r.filler.bytes[1] = kind != kRunNone && recordOne ? '1' : ' ';
    });
}

} // namespace

bool IsChainRunNote(int record, const char* from568) {
    if (record != SideOf(ChainKind::Customers).markRecord && record != SideOf(ChainKind::Accounts).markRecord)
        return false;
    const char kind = from568[0];
    return (kind == kRunBalances || kind == kRunLawyerBalances || kind == kRunKeepBalances) &&
           (from568[1] == '1' || from568[1] == ' ');
}

namespace {

// Progress of one bar, advanced at most about a thousand times a run.
class Ticker {
public:
    Ticker(ChainProgress* p, int bar, std::int32_t minimum, std::int32_t maximum, std::int32_t value)
        : p_(p), bar_(bar), max_(maximum), step_(std::max<std::int32_t>(1, (maximum - minimum) / 1000)),
          next_(value + step_) {
        if (p_) {
            p_->setVisible(true);
            p_->setRange(bar_, minimum, maximum, value);
        }
    }
    void at(std::int32_t value) {
        if (!p_ || (value < next_ && value != max_)) return;
        p_->setValue(bar_, value);
        next_ = value + step_;
    }

private:
    ChainProgress* p_;
    int bar_;
    std::int32_t max_;
    std::int32_t step_;
    std::int32_t next_;
};

} // namespace

void SetActiveWindowProgressProvider(std::function<ChainProgress*()> provider) {
    ProgressProvider() = std::move(provider);
}

ChainProgress* ActiveWindowProgress() {
    const auto& p = ProgressProvider();
    return p ? p() : nullptr;
}

ChainRunStats RunChains(const ChainOptions& options) {
    ChainRunStats st;
    ChainOptions o = options;
    const ChainSide side = SideOf(o.kind);
    if (side.customers && side.count <= 0) return st;
    if (side.customers && kLkhRecordLength != side.file->recordLength())
        throw FileError(kErrBadFileName, side.file->path() + QStringLiteral(" (record length)"));

    UpdateFirstDraftRecord();
    const std::int32_t F = gFirstDraftRecord;
    const MarkState found = ReadMark(side.markRecord);
    const std::int32_t markBefore = found.mark;
    // A run broken off while it wrote is redone as the run it was.
    bool keepBalances = false;
    if (!o.fromScratch && found.kind != kRunNone) {
        if (found.kind == kRunKeepBalances) {
            keepBalances = true;
        } else {
            o.fromScratch = true;
            o.storeBalances = true;
            o.lawyerBalances = found.kind == kRunLawyerBalances;
            o.chainRecordOneWhenAllDrafts = found.recordOne;
        }
    }
    st.firstDraft = F;
    st.markBefore = markBefore;
    if (side.customers) gLkhChainedUpTo = o.fromScratch ? 0 : markBefore;

    // Last permanent record, never beyond the journal.
    std::int32_t last = std::min<std::int32_t>(F >= 1 ? F - 1 : 0, gKltCount);
    if (o.fromScratch && o.chainRecordOneWhenAllDrafts && F == 1 && gKltCount >= 1) last = 1;

    // Nothing became permanent since the last run: the chains stand, and
    // the accounts are not read at all (a card opens without that pass).
    if (!o.fromScratch && found.kind == kRunNone && markBefore > 0 && markBefore == last) {
        st.markAfter = markBefore;
        st.fromRecord = markBefore + 1;
        st.toRecord = last;
        return st;
    }

    bool startOver = o.fromScratch || markBefore <= 0;
    const std::int32_t count = side.count;

    // The accounts as stored.
    std::vector<AccountState> stored(std::size_t(std::max(count, 0)) + 1);
    {
        std::unique_ptr<Ticker> clearing;
        if (startOver && !o.fromScratch) clearing = std::make_unique<Ticker>(o.progress, 1, 0, count, 0);
        RecordScanner scan(*side.file, 1, count);
        while (const char* rec = scan.next()) {
            AccountState& a = stored[std::size_t(scan.number())];
            a.first = GetI32(rec, side.firstOffset);
            a.last = GetI32(rec, side.lastOffset);
            for (int b = 0; b < side.balanceCount; ++b) a.balance[b] = GetF64(rec, side.balanceOffsets[b]);
            if (clearing) clearing->at(scan.number());
        }
    }
    // Chains that reach past the mark, or half-empty ones, cannot be
    // continued: start over.
    if (!startOver) {
        for (std::int32_t k = 1; k <= count && !startOver; ++k) {
            const AccountState& a = stored[std::size_t(k)];
            if ((a.first == 0) != (a.last == 0) || a.first < 0 || a.last < 0 || a.first > markBefore ||
                a.last > markBefore || a.first > a.last || a.last > gKltCount)
                startOver = true;
        }
    }
    st.startedOver = startOver;

    std::vector<AccountState> now(stored.size());
    if (!startOver) {
        for (std::size_t k = 1; k < stored.size(); ++k) now[k] = stored[k];
    }
    const bool sums = o.fromScratch && o.storeBalances;
    const bool lawyer = side.customers && o.lawyerBalances;

    const std::int32_t from = startOver ? 1 : markBefore + 1;
    st.fromRecord = from;
    st.toRecord = last;
    const bool linking = last >= from;

    std::vector<NextChange> changes;      // journal records whose next pointer changes
    std::vector<NextChange> oldTails;     // tails before the range get the first new movement
    if (linking) {
        const std::size_t n = std::size_t(last - from + 1);
        std::vector<std::int32_t> storedNext(n, 0);
        std::vector<std::int32_t> newNext(n, 0);
        std::vector<char> chained(n, 0);

        std::unique_ptr<Ticker> ticker;
        if (o.fromScratch)
            ticker = std::make_unique<Ticker>(o.progress, 1, 0, last, 0);
        else if (last - from + 1 > 51)
            ticker = std::make_unique<Ticker>(o.progress, 1, from, last, from);

        const std::int32_t indCount = gIndCount;

        RecordScanner scan(gKltFile, from, last);
        while (const RecKlt* r = scan.nextAs<RecKlt>()) {
            const std::int32_t rn = scan.number();
            const std::size_t idx = std::size_t(rn - from);
            if (ticker) ticker->at(rn);
            std::int32_t key;
            char mark = 0;
            if (side.customers) {
                key = r->misparlk;
                mark = r->dbcr.bytes[0];
                storedNext[idx] = r->nextLkh;
                if (key < 1 || key > count || (!IsDebitByte(mark) && !IsCreditByte(mark))) continue;
            } else {
                key = r->misparindex;
                storedNext[idx] = r->nextInd;
                if (key < 1 || key > count) continue;
            }
            chained[idx] = 1;
            ++st.chained;
            AccountState& a = now[std::size_t(key)];
            if (a.last == 0) a.first = rn;
            else if (a.last >= from) newNext[std::size_t(a.last - from)] = rn;
            else oldTails.push_back({a.last, rn});
            a.last = rn;

            if (!sums) continue;
            if (side.customers) {
                const double m = std::fabs(r->schoomkollelmam);
                const double signedM = IsDebitByte(mark) ? m : -m;
                a.balance[0] += signedM;
                const std::int32_t k = r->misparindex;
                if (lawyer && k >= 1 && k <= indCount) {
                    if (k == gSysAccHotzLakoach) a.balance[2] += signedM;
                    else if (k == gSysAccPikadon) a.balance[1] += signedM;
                }
            } else {
                a.balance[0] += r->schoomkollelmam;
            }
        }
        for (std::size_t idx = 0; idx < n; ++idx) {
            if (chained[idx] && newNext[idx] != storedNext[idx])
                changes.push_back({from + std::int32_t(idx), newNext[idx]});
        }
    }

    // Old tails whose pointer already names the new movement need no write.
    if (!oldTails.empty()) {
        std::sort(oldTails.begin(), oldTails.end(),
                  [](const NextChange& a, const NextChange& b) { return a.record < b.record; });
        const int nextOffset = side.customers ? int(offsetof(RecKlt, nextLkh)) : int(offsetof(RecKlt, nextInd));
        std::vector<NextChange> needed;
        for (const NextChange& t : oldTails) {
            std::int32_t v = 0;
            gKltFile.readAt(std::int64_t(t.record - 1) * gKltFile.recordLength() + nextOffset, &v, sizeof v);
            if (v != t.next) needed.push_back(t);
        }
        changes.insert(changes.begin(), needed.begin(), needed.end());
    }

    // Accounts whose stored fields change.
    std::vector<std::int32_t> changedAccounts;
    for (std::int32_t k = 1; k <= count; ++k) {
        AccountState& a = now[std::size_t(k)];
        if (!sums && (!startOver || keepBalances)) {
            for (int b = 0; b < 3; ++b) a.balance[b] = stored[std::size_t(k)].balance[b];
        }
        const AccountState& s = stored[std::size_t(k)];
        bool changed = a.first != s.first || a.last != s.last;
        for (int b = 0; b < side.balanceCount && !changed; ++b) changed = !SameBits(a.balance[b], s.balance[b]);
        if (changed) changedAccounts.push_back(k);
    }

    const std::int32_t markAfter = (startOver || linking) ? std::max<std::int32_t>(F - 1, 0) : markBefore;
    st.markAfter = markAfter;
    if (changes.empty() && changedAccounts.empty() && markAfter == markBefore && found.kind == kRunNone) return st;

    // While records change the mark says nothing is chained, and the kind of
    // run says how to redo it.
    const char kind = sums ? (lawyer ? kRunLawyerBalances : kRunBalances)
                           : (!o.fromScratch && (!startOver || keepBalances)) ? kRunKeepBalances : kRunNone;
    std::int32_t markOnDisk = markBefore;
    char kindOnDisk = found.kind;
    if ((!changes.empty() || !changedAccounts.empty()) && (markBefore != 0 || kindOnDisk != kind)) {
        WriteMark(side.markRecord, 0, kind, o.chainRecordOneWhenAllDrafts);
        markOnDisk = 0;
        kindOnDisk = kind;
        ++st.mamWrites;
        ++st.writeCalls;
    }

    const int nextOffset = side.customers ? int(offsetof(RecKlt, nextLkh)) : int(offsetof(RecKlt, nextInd));
    st.writeCalls += PatchRecords(
        gKltFile, changes.size(), [&](std::size_t k) { return changes[k].record; },
        [&](std::size_t k, char* rec) { PutI32(rec, nextOffset, changes[k].next); });
    st.journalWrites = std::int64_t(changes.size());

    {
        std::unique_ptr<Ticker> storing;
        if (sums) storing = std::make_unique<Ticker>(o.progress, 2, 0, count, 1);
        st.writeCalls += PatchRecords(
            *side.file, changedAccounts.size(), [&](std::size_t k) { return changedAccounts[k]; },
            [&](std::size_t k, char* rec) {
                const AccountState& a = now[std::size_t(changedAccounts[k])];
                PutI32(rec, side.firstOffset, a.first);
                PutI32(rec, side.lastOffset, a.last);
                for (int b = 0; b < side.balanceCount; ++b) PutF64(rec, side.balanceOffsets[b], a.balance[b]);
                if (storing) storing->at(changedAccounts[k]);
            });
        st.accountWrites = std::int64_t(changedAccounts.size());
        if (storing) storing->at(count);
    }

    if (markAfter != markOnDisk || kindOnDisk != kRunNone) {
        WriteMark(side.markRecord, markAfter);
        ++st.mamWrites;
        ++st.writeCalls;
    }
    return st;
}

void RecalcItrotLK() {
    if (gLkhCount <= 0) return;
    ChainOptions o;
    o.kind = ChainKind::Customers;
    o.progress = ActiveWindowProgress();
    RunChains(o);
    if (o.progress) o.progress->setVisible(false);
}

void RecalcItrotRVEX() {
    ChainOptions o;
    o.kind = ChainKind::Accounts;
    o.progress = ActiveWindowProgress();
    if (o.progress) o.progress->setVisible(true);
    RunChains(o);
}

} // namespace kem
