#include "shared/journalrun.h"

#include <cerrno>
#include <cstddef>

#include <sys/stat.h>

#include <QFile>

#include "platform/DriveMap.h"
#include "shared/globals.h"
#include "shared/records.h"

namespace kem {
namespace {

const QString& JournalRunKind() {
    static const QString kind = QStringLiteral("journal-lines");
    return kind;
}

// The journal's mark; the chains of a line (next movement of its account,
// the field beside it, next movement of its customer) are patched in by the
// chain passes after it is written.
RunMark::Fields Chains() {
    return {{int(offsetof(RecKlt, nextInd)),
             int(offsetof(RecKlt, nextLkh) + sizeof(RecKlt::nextLkh) - offsetof(RecKlt, nextInd))}};
}

void ChainsChange(RunMark& mark) { mark.setChangingFields(Chains()); }

bool IsMonth(int m) { return m >= 1 && m <= 12; }

// Whether `path` is there; any failure to look other than its absence is an
// error.
bool Exists(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(HostPath(path)).constData(), &st) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw FileError(FileErrorFromErrno(errno), path);
}

// A run of the journal is finished only into the journal it was begun in:
// its kind, its tax year, its station's or one gone, and, when lines are
// still to be appended, the entry month the journal's end is in now.
void CheckJournalRun(const RunState& s, const RunProgress& found) {
    using Why = RunMarkNotHere::Why;
    const QString path = JournalRunMarkPath();
    if (s.plan.kind != JournalRunKind()) throw RunMarkNotHere(path, Why::Kind, s.plan, 0);
    if (s.plan.year != gShnatMas) throw RunMarkNotHere(path, Why::Year, s.plan, 0);
    if (!RunStationMayBeFinished(s.plan.station)) throw RunMarkNotHere(path, Why::StationAtWork, s.plan, 0);
    if (found.written == found.items) return;
    const int here = JournalEndMonth();
    if (s.plan.month != here) throw RunMarkNotHere(path, Why::Month, s.plan, here);
}

std::uint64_t gTransferLinesWriting = 0;

// The transfer's run of lines, left unfinished, reached the journal's count
// now (the caller holds the journal's lock and is about to append); the run
// this station is writing now goes on.
void NoteTransferLinesReached() {
    if (!Exists(TransferLinesMarkPath())) return;
    try {
        RunMark mark(TransferLinesMarkPath());
        const std::optional<RunState> s = mark.unfinished();
        if (!s || s->reached >= 0 || s->plan.run == gTransferLinesWriting) return;
        mark.reach(gKltFile.count());
    } catch (const RunMarkDamaged&) {
    }
}

// Carries a run's places after a rewrite of the journal (see CarryJournalRun).
void CarryRun(const QString& path, std::uint64_t run, const std::vector<std::int32_t>& now) {
    RunMark mark(path);
    const std::optional<RunState> s = mark.unfinished();
    if (!s || s->plan.run != run || now.size() != s->plan.items.size()) return;
    const int items = int(now.size());
    // Each group of lines written at consecutive places is a segment; the
    // lines not written follow as a segment not written.
    int i = 0;
    while (i < items && now[std::size_t(i)] > 0) {
        int j = i;
        while (j + 1 < items && now[std::size_t(j) + 1] == now[std::size_t(j)] + 1) ++j;
        mark.step(i, now[std::size_t(i)]);
        i = j + 1;
    }
    if (i < items) mark.step(i, 0);
    else if (items > 0) mark.reach(now[std::size_t(items) - 1]);
}

} // namespace

QString TransferLinesMarkPath() { return gIndPath + QStringLiteral("klt.tnr"); }

const QString& TransferLinesKind() {
    static const QString kind = QStringLiteral("transfer-lines");
    return kind;
}

void SetTransferLinesWriting(std::uint64_t run) { gTransferLinesWriting = run; }

int JournalEndMonth() {
    const std::int32_t count = gKltFile.count();
    // The month opened last whose first record is at or before the end
    // (each month opened records its first record before anything is
    // written into it).
    int month = 0;
    const QString mamPath = gIndPath + QStringLiteral("mam");
    if (Exists(mamPath)) {
        RecordFile mam;
        mam.open(mamPath, int(sizeof(RecMam)), RecordFile::Access::ReadOnly);
        RecMam r{};
        for (int m = 1; m <= 12 && m <= mam.count(); ++m) {
            mam.read(m, r);
            const std::int32_t first = r.monthFirstRecord();
            if (first >= 1 && first <= count + 1) month = m;
        }
    }
    if (month == 0 && count > 0) {
        // A months file that names none: the month of the last line.
        RecKlt last{};
        gKltFile.read(count, last);
        if (IsMonth(last.chodesh)) month = last.chodesh;
    }
    return month;
}

QString JournalRunMarkPath() { return gIndPath + QStringLiteral("klt.run"); }

void PostJournalRun(const std::vector<RecKlt>& lines, int month, RunProgress& progress,
                    std::optional<RunProgress>* before) {
    RunPlan plan;
    plan.kind = JournalRunKind();
    plan.station = RunStationName();
    plan.year = gShnatMas;
    plan.month = month;
    for (const RecKlt& l : lines)
        plan.items.emplace_back(reinterpret_cast<const char*>(&l), qsizetype(sizeof(RecKlt)));
    RunMark mark(JournalRunMarkPath());
    ChainsChange(mark);
    RecordFileLock lock(gKltFile);
    NoteTransferLinesReached();
    AppendRecordsAsRun(gKltFile, mark, std::move(plan), progress, before, CheckJournalRun);
    gKltCount = gKltFile.count();
}

std::optional<RunProgress> FinishJournalRun() {
    if (!RunMark::HasUnfinished(JournalRunMarkPath())) return std::nullopt;
    RunMark mark(JournalRunMarkPath());
    ChainsChange(mark);
    RecordFileLock lock(gKltFile);
    NoteTransferLinesReached();
    std::optional<RunProgress> p = FinishRecordsRun(gKltFile, mark, nullptr, CheckJournalRun);
    gKltCount = gKltFile.count();
    return p;
}

void GiveUpJournalRun(std::uint64_t run) {
    RecordFileLock lock(gKltFile);
    RunMark mark(JournalRunMarkPath());
    const std::optional<RunState> s = mark.unfinished();
    if (s && s->plan.run == run) mark.settle(0);
}

bool JournalHoldsAnyOf(const std::vector<QByteArray>& items, std::int32_t from) {
    RecordFileLock lock(gKltFile);
    return RecordsHoldAny(gKltFile, Chains(), from, items);
}

void NoteJournalRunReached() {
    NoteTransferLinesReached();
    if (!Exists(JournalRunMarkPath())) return;
    try {
        RunMark mark(JournalRunMarkPath());
        NoteRunReached(gKltFile, mark);
    } catch (const RunMarkDamaged&) {
    }
}

std::optional<RunProgress> FinishOrNoteJournalRun() {
    if (!Exists(JournalRunMarkPath())) {
        NoteTransferLinesReached();
        return std::nullopt;
    }
    try {
        std::optional<RunProgress> p = FinishJournalRun();
        if (p) return p;
    } catch (const FileError&) {
        // Not to be finished here now, or its finish failed (its mark then
        // records how far that came): told by the window's entries.
    }
    NoteJournalRunReached();
    return std::nullopt;
}

std::optional<RunProgress> SettleJournalRunForRewrite() {
    RecordFileLock lock(gKltFile);
    try {
        FinishJournalRun();
        return std::nullopt;
    } catch (const RunMarkDamaged&) {
        return std::nullopt;
    } catch (const RunMarkNotHere& n) {
        // Of another kind or tax year: not this journal's, its places name
        // nothing here.
        if (n.why == RunMarkNotHere::Why::Kind || n.why == RunMarkNotHere::Why::Year) return std::nullopt;
    }
    return JournalRunProgress();
}

void CarryJournalRun(std::uint64_t run, const std::vector<std::int32_t>& now) {
    CarryRun(JournalRunMarkPath(), run, now);
}

std::optional<RunProgress> TransferLinesForRewrite() {
    RecordFileLock lock(gKltFile);
    try {
        if (!RunMark::HasUnfinished(TransferLinesMarkPath())) return std::nullopt;
        RunMark mark(TransferLinesMarkPath());
        return RecordsRunProgress(gKltFile, mark);
    } catch (const RunMarkDamaged&) {
        return std::nullopt;
    }
}

void CarryTransferLines(std::uint64_t run, const std::vector<std::int32_t>& now) {
    CarryRun(TransferLinesMarkPath(), run, now);
}

std::optional<RunProgress> JournalRunProgress() {
    if (!RunMark::HasUnfinished(JournalRunMarkPath())) return std::nullopt;
    RunMark mark(JournalRunMarkPath());
    ChainsChange(mark);
    return RecordsRunProgress(gKltFile, mark);
}

} // namespace kem
