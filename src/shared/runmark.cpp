#include "shared/runmark.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include <QFile>
#include <QRandomGenerator>
#include <QSysInfo>

#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/Interaction.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"

namespace kem {
namespace {

enum RecordKind : std::int32_t {
    kHeader = 1,  // record 1 of a run not settled
    kSettled = 2, // record 1 once the run is whole (or given up)
    kItem = 3,    // records 2 .. items + 1
    kStep = 4,    // records from items + 2 on: the segments of a redo
    kReach = 5,   // among them: the count of records the last segment reached
};

#pragma pack(push, 1)
struct RunRecord {
    char mark[4];
    std::int32_t what;
    std::uint64_t run;
    std::int32_t items;  // the run's item count
    std::int32_t item;   // an item's index; a step's first item
    std::int32_t place;  // the header's first place; a step's first place
    std::int32_t month;
    std::int32_t length; // an item's bytes
    char kind[24];
    char station[120];
    char year[8];
    char data[kRunItemBytes];
    std::uint32_t crc;
};
#pragma pack(pop)

constexpr char kMark[4] = {'K', 'R', 'N', '1'};

std::uint32_t CrcOf(const RunRecord& r) {
    return std::uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(&r), uInt(offsetof(RunRecord, crc))));
}

bool Valid(const RunRecord& r) { return std::memcmp(r.mark, kMark, 4) == 0 && r.crc == CrcOf(r); }

void PutText(char* to, std::size_t size, const QString& text) {
    const QByteArray b = text.toUtf8().left(qsizetype(size - 1));
    std::memcpy(to, b.constData(), std::size_t(b.size()));
}

QString TextOf(const char* from, std::size_t size) {
    return QString::fromUtf8(from, qsizetype(strnlen(from, size)));
}

std::unique_ptr<RunRecord> NewRecord(RecordKind what, std::uint64_t run, const RunPlan& plan) {
    auto r = std::make_unique<RunRecord>();
    std::memset(static_cast<void*>(r.get()), 0, sizeof(RunRecord));
    std::memcpy(r->mark, kMark, 4);
    r->what = what;
    r->run = run;
    r->items = std::int32_t(plan.items.size());
    r->month = plan.month;
    PutText(r->kind, sizeof r->kind, plan.kind);
    PutText(r->station, sizeof r->station, plan.station);
    PutText(r->year, sizeof r->year, plan.year);
    return r;
}

void Seal(RunRecord& r) { r.crc = CrcOf(r); }

// Whether a file exists: only "no such file" is absent; any other failure
// to look is an error.
bool Exists(const QString& path) {
    const QByteArray host = QFile::encodeName(HostPath(path));
    struct stat st {};
    if (::stat(host.constData(), &st) == 0) return true;
    if (errno == ENOENT) return false;
    throw FileError(FileErrorFromErrno(errno), path);
}

} // namespace

std::int32_t RunState::placeOf(int item) const {
    std::int32_t place = 0;
    for (const RunSegment& s : segments)
        if (s.item <= item) place = s.place + (item - s.item);
    return place;
}

bool RunState::inLastSegment(int item) const { return !segments.empty() && item >= segments.back().item; }

QString RunStationName() {
    // Blank-free: the transfer's mark holds it as a field of a line of
    // fields parted by blanks.
    QString host = QSysInfo::machineHostName();
    host.replace(QLatin1Char(' '), QLatin1Char('_'));
    if (host.isEmpty()) host = QStringLiteral("localhost");
    return host + QLatin1Char(':') + QString::number(qlonglong(::getpid()));
}

bool RunStationMayBeFinished(const QString& station) {
    if (station == RunStationName()) return true;
    // Every station in the business file holds its shared lock as long as
    // it works there: with the file held alone, the other one is gone.
    TikMaintenanceLock alone(1);
    return alone.held();
}

// A mark made new is in its folder on the disk once it is open (the record
// file's opening flushes the folder of a file it makes).
RunMark::RunMark(const QString& path) : path_(path) {
    file_.open(path, int(sizeof(RunRecord)), RecordFile::Access::Shared);
}

bool RunMark::HasUnfinished(const QString& path) {
    if (!Exists(path)) return false;
    RunMark mark(path);
    return mark.unfinished().has_value();
}

std::optional<RunState> RunMark::unfinished() {
    const std::int32_t count = file_.count();
    if (count < 1) return std::nullopt;
    auto r = std::make_unique<RunRecord>();
    file_.read(1, static_cast<void*>(r.get()));
    // A first record never written (a station ended while recording its
    // first run's items): no run began.
    const char* bytes = reinterpret_cast<const char*>(r.get());
    if (std::all_of(bytes, bytes + sizeof(RunRecord), [](char c) { return c == 0; })) return std::nullopt;
    if (!Valid(*r) || (r->what != kHeader && r->what != kSettled) || r->items < 0) throw RunMarkDamaged(path_);
    if (r->what == kSettled) return std::nullopt;
    RunState s;
    s.plan.run = r->run;
    s.plan.kind = TextOf(r->kind, sizeof r->kind);
    s.plan.station = TextOf(r->station, sizeof r->station);
    s.plan.year = TextOf(r->year, sizeof r->year);
    s.plan.month = r->month;
    s.segments.push_back({0, r->place});
    const std::int32_t items = r->items;
    if (count < items + 1) return std::nullopt; // never began
    for (std::int32_t i = 0; i < items; ++i) {
        file_.read(i + 2, static_cast<void*>(r.get()));
        if (!Valid(*r) || r->what != kItem || r->run != s.plan.run || r->item != i || r->length < 0 ||
            r->length > kRunItemBytes)
            return std::nullopt;
        s.plan.items.emplace_back(r->data, r->length);
    }
    std::int32_t n = items + 2;
    for (; n <= count; ++n) {
        file_.read(n, static_cast<void*>(r.get()));
        if (!Valid(*r) || (r->what != kStep && r->what != kReach) || r->run != s.plan.run) break;
        if (r->what == kStep) {
            s.segments.push_back({r->item, r->place});
            s.reached = -1;
        } else {
            s.reached = r->place;
        }
    }
    run_ = s.plan.run;
    plan_ = s.plan;
    nextStep_ = n;
    return s;
}

void RunMark::begin(RunPlan& plan, std::int32_t firstPlace) {
    reachedFirst_ = false;
    // Begun only over a run that is whole or given up: one left unfinished
    // (of any station) is finished or taken back first by its caller, under
    // the locks of what it speaks for, and never written over.
    if (unfinished()) throw FileError(kErrPermissionDenied, path_ + QStringLiteral(" (a run is unfinished)"));
    plan.run = QRandomGenerator::global()->generate64() | 1;
    run_ = plan.run;
    plan_ = plan;
    plan_.items.clear();
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
        const QByteArray& item = plan.items[i];
        if (item.size() > kRunItemBytes) throw FileError(kErrBadFileName, path_ + QStringLiteral(" (item length)"));
        auto r = NewRecord(kItem, plan.run, plan);
        r->item = std::int32_t(i);
        r->length = std::int32_t(item.size());
        std::memcpy(r->data, item.constData(), std::size_t(item.size()));
        Seal(*r);
        file_.write(std::int32_t(i) + 2, static_cast<const void*>(r.get()));
    }
    auto h = NewRecord(kHeader, plan.run, plan);
    h->place = firstPlace;
    Seal(*h);
    reachedFirst_ = true;
    file_.write(1, static_cast<const void*>(h.get()));
    nextStep_ = std::int32_t(plan.items.size()) + 2;
    file_.sync();
}

void RunMark::step(int item, std::int32_t place) {
    auto r = NewRecord(kStep, run_, plan_);
    r->item = item;
    r->place = place;
    Seal(*r);
    file_.write(nextStep_, static_cast<const void*>(r.get()));
    ++nextStep_;
    file_.sync();
}

void RunMark::reach(std::int32_t count) {
    auto r = NewRecord(kReach, run_, plan_);
    r->place = count;
    Seal(*r);
    file_.write(nextStep_, static_cast<const void*>(r.get()));
    ++nextStep_;
    file_.sync();
}

void RunMark::settle(std::uint64_t run) {
    auto r = std::make_unique<RunRecord>();
    if (run != 0 && file_.count() >= 1) {
        file_.read(1, static_cast<void*>(r.get()));
        if (!Valid(*r) || r->run != run) r = NewRecord(kSettled, run, RunPlan{});
    } else {
        r = NewRecord(kSettled, run, RunPlan{});
    }
    r->what = kSettled;
    Seal(*r);
    file_.write(1, static_cast<const void*>(r.get()));
    file_.sync();
}

// ---- Records appended to one file ---------------------------------------------------------

namespace {

// Whether record n holds the item, the fields other passes change aside;
// `now` (optional) gets the record as read.
bool Holds(const RecordFile& file, const RunMark::Fields& changing, std::int32_t n, const QByteArray& item,
           QByteArray* read = nullptr) {
    if (n < 1 || n > file.count() || item.size() != file.recordLength()) return false;
    QByteArray now(file.recordLength(), '\0');
    file.read(n, now.data());
    if (read) *read = now;
    QByteArray want = item;
    for (const auto& [offset, length] : changing) {
        if (offset < 0 || length <= 0 || offset + length > now.size()) continue;
        std::memset(now.data() + offset, 0, std::size_t(length));
        std::memset(want.data() + offset, 0, std::size_t(length));
    }
    return now == want;
}

void CheckLengths(const RecordFile& file, const RunPlan& plan) {
    for (const QByteArray& item : plan.items)
        if (item.size() != file.recordLength())
            throw FileError(kErrBadFileName, file.path() + QStringLiteral(" (record length)"));
}

// Which items of an unfinished run are in the file: those of an earlier
// segment all (each was found before the next segment began), those of the
// last segment as far as it came: up to the count it recorded reaching, or,
// when it recorded none (its station ended), the file's count as the next
// holder of the file's lock finds it (every writer that appends notes that
// count first, NoteRunReached). What the records hold now does not matter:
// a line written and corrected since stays written.
RunProgress Found(const RecordFile& file, const RunState& s) {
    RunProgress p;
    p.run = s.plan.run;
    p.items = int(s.plan.items.size());
    p.places.assign(std::size_t(p.items), 0);
    const std::int32_t count = file.count();
    const std::int32_t reached = s.reached >= 0 ? std::min(s.reached, count) : count;
    for (int i = 0; i < p.items; ++i) {
        const std::int32_t place = s.placeOf(i);
        if (!s.inLastSegment(i)) {
            p.places[std::size_t(i)] = place;
            continue;
        }
        // A segment at place 0: its items were not written (the run stopped
        // before them).
        if (s.segments.back().place > 0 && place >= 1 && place <= reached) p.places[std::size_t(i)] = place;
    }
    p.written = int(std::count_if(p.places.begin(), p.places.end(), [](std::int32_t n) { return n > 0; }));
    return p;
}

// Writes record n, the last of the file (its lock held); a write that fails
// part way leaves no part of the record behind it.
void WriteLast(RecordFile& file, std::int32_t n, const QByteArray& item) {
    try {
        file.write(n, static_cast<const void*>(item.constData()));
    } catch (const FileError&) {
        try {
            if (file.length() > std::int64_t(n - 1) * file.recordLength()) file.truncate(n - 1);
        } catch (const FileError&) {
        }
        throw;
    }
}

// A run that stops part way (a write or the flush that failed): the mark
// records the count of records it reached, so that what another writer
// appends afterwards is never taken for the run's. When that cannot be
// recorded, the next writer that takes the file's lock notes it.
void NoteStopped(RecordFile& file, RunMark& mark) {
    try {
        mark.reach(file.count());
    } catch (const FileError&) {
    }
}

// The mark of a run whose records are all written and flushed is settled;
// when that fails the run is still whole (a later finish finds every record
// at its place and writes nothing new).
void SettleWritten(RunMark& mark, std::uint64_t run) {
    try {
        mark.settle(run);
    } catch (const FileError&) {
    }
}

} // namespace

bool RecordsHoldAny(const RecordFile& file, const RunMark::Fields& changing, std::int32_t from,
                    const std::vector<QByteArray>& items) {
    for (std::int32_t n = std::max(from, 1); n <= file.count(); ++n)
        for (const QByteArray& item : items)
            if (item.size() == file.recordLength() && Holds(file, changing, n, item)) return true;
    return false;
}

std::optional<RunProgress> FinishRecordsRun(RecordFile& file, RunMark& mark, RunPlan* state, const RunCheck& check) {
    RecordFileLock lock(file);
    const std::optional<RunState> s = mark.unfinished();
    if (!s) return std::nullopt;
    if (state) *state = s->plan;
    RunProgress p = Found(file, *s);
    if (check) check(*s, p);
    CheckLengths(file, s->plan);
    try {
        // What was written is written again, as it is now (a line edited by
        // its user keeps that change), so that the flush below takes it
        // whatever became of an earlier flush that failed.
        QByteArray now(file.recordLength(), '\0');
        for (int i = 0; i < p.items; ++i) {
            const std::int32_t n = p.places[std::size_t(i)];
            if (n < 1 || n > file.count()) continue;
            file.read(n, now.data());
            file.write(n, static_cast<const void*>(now.constData()));
        }
        const auto first = std::find(p.places.begin(), p.places.end(), 0);
        if (first != p.places.end()) {
            const int from = int(first - p.places.begin());
            std::int32_t n = file.count() + 1;
            mark.step(from, n);
            for (int i = from; i < p.items; ++i, ++n) {
                WriteLast(file, n, s->plan.items[std::size_t(i)]);
                p.places[std::size_t(i)] = n;
                ++p.written;
            }
        }
        file.sync();
    } catch (const FileError&) {
        NoteStopped(file, mark);
        throw;
    }
    SettleWritten(mark, s->plan.run);
    p.whole = true;
    return p;
}

std::optional<RunProgress> RecordsRunProgress(RecordFile& file, RunMark& mark) {
    RecordFileLock lock(file);
    const std::optional<RunState> s = mark.unfinished();
    if (!s) return std::nullopt;
    return Found(file, *s);
}

void NoteRunReached(RecordFile& file, RunMark& mark) {
    RecordFileLock lock(file);
    const std::optional<RunState> s = mark.unfinished();
    if (!s || s->reached >= 0) return;
    mark.reach(file.count());
}

void AppendRecordsAsRun(RecordFile& file, RunMark& mark, RunPlan plan, RunProgress& progress,
                        std::optional<RunProgress>* before, const RunCheck& check) {
    progress = RunProgress{};
    progress.items = int(plan.items.size());
    progress.places.assign(plan.items.size(), 0);
    CheckLengths(file, plan);
    RecordFileLock lock(file);
    std::optional<RunProgress> finished = FinishRecordsRun(file, mark, nullptr, check);
    if (before) *before = finished;
    const std::int32_t first = file.count() + 1;
    progress.first = first;
    try {
        mark.begin(plan, first);
    } catch (const FileError&) {
        // Nothing of the run is written: it is given up, unless the mark
        // cannot say so (then its redo writes it whole).
        try {
            mark.settle(plan.run);
        } catch (const FileError&) {
            if (mark.reachedFirstRecord()) progress.run = plan.run;
        }
        throw;
    }
    progress.run = plan.run;
    try {
        for (std::size_t i = 0; i < plan.items.size(); ++i) {
            WriteLast(file, first + std::int32_t(i), plan.items[i]);
            progress.places[i] = first + std::int32_t(i);
            ++progress.written;
        }
        file.sync();
    } catch (const FileError&) {
        NoteStopped(file, mark);
        throw;
    }
    SettleWritten(mark, plan.run);
    progress.whole = true;
}

// ---- Repairs that rewrite records in place ------------------------------------------------

namespace {

std::vector<RepairKind>& RepairKinds() {
    static std::vector<RepairKind> kinds;
    return kinds;
}

const RepairKind* RepairKindNamed(const QString& kind) {
    for (const RepairKind& k : RepairKinds())
        if (k.kind == kind) return &k;
    return nullptr;
}

QString RepairItemName(const QString& kind) {
    const RepairKind* k = RepairKindNamed(kind);
    return QStringLiteral("\"") + (k ? k->menuItem : kind) + QStringLiteral("\"");
}

const QString kRepairCrLf = QStringLiteral("\r\n");

// The segment an entry notes in a repair's mark when it found other
// stations at work in the file: they may have written its records since.
constexpr int kRepairOthersAtWork = -1;

void ShowRepairText(const QString& text) {
    Beep();
    MsgBoxRequest r;
    r.text = text;
    r.title = ProgramTitle();
    ShowMsgBox(r);
}

// The repair the mark holds unfinished, read without its lock (only to be
// named); nullopt when none.
std::optional<RunState> StoppedRepairState() {
    if (!RunMark::HasUnfinished(RepairRunMarkPath())) return std::nullopt;
    RunMark mark(RepairRunMarkPath());
    return mark.unfinished();
}

QString GiveAgainLine(const QString& kind) {
    return QStringLiteral("נא בחר שוב בתוכנית השרות ") + RepairItemName(kind) +
           QStringLiteral(" בתפריט שרות: היא תשלים את מה שחסר, ואת מה שכבר תוקן לא תשנה");
}

// Whether an entry noted other stations at work in the file since the
// repair stopped.
bool WorkedSince(const RunState& s) {
    return std::any_of(s.segments.begin(), s.segments.end(),
                       [](const RunSegment& g) { return g.item == kRepairOthersAtWork; });
}

QString FinishedText(const StoppedRepair& done) {
    QString text = QStringLiteral("תוכנית השרות ") + RepairItemName(done.kind) +
                   QStringLiteral(" נעצרה באמצע ביצועה, והיא הושלמה כעת במלואה");
    if (!done.told.isEmpty()) text += kRepairCrLf + done.told;
    return text;
}

QString OthersFirstLine() {
    return QStringLiteral("עד שתושלם לא תבוצע תוכנית שרות אחרת שמתקנת רשומות בתיק");
}

QString DamagedMarkText(const QString& path) {
    return QStringLiteral("קובץ הסימון של תוכניות השרות ") + path +
           QStringLiteral(" אינו קריא, ולכן לא ידוע אם תוכנית שרות שבוצעה בתיק הושלמה") + kRepairCrLf +
           QStringLiteral("נא בחר שוב בתוכנית השרות שבוצעה לאחרונה");
}

} // namespace

void RegisterRepairKind(RepairKind kind) {
    for (RepairKind& k : RepairKinds())
        if (k.kind == kind.kind) {
            k = std::move(kind);
            return;
        }
    RepairKinds().push_back(std::move(kind));
}

QString RepairRunMarkPath() { return gIndPath + QStringLiteral("srv.run"); }

RepairRun::RepairRun(const QString& kind, std::vector<QByteArray> items, std::optional<StoppedRepair>* before)
    : mark_(RepairRunMarkPath()) {
    // The mark is written only with the business file held alone: one found
    // unfinished then is no station's repair in progress.
    if (!TikMaintenanceHeld()) throw FileError(kErrPermissionDenied, RepairRunMarkPath());
    std::optional<StoppedRepair> stopped = FinishStoppedRepair(kind);
    if (before) *before = stopped;
    plan_.kind = kind;
    plan_.station = RunStationName();
    plan_.year = gShnatMas;
    plan_.items = std::move(items);
    try {
        mark_.begin(plan_, 0);
    } catch (const FileError&) {
        // Nothing of the repair is written: it is given up, unless the mark
        // cannot say so (then it is made at the next entry).
        try {
            if (plan_.run != 0) mark_.settle(plan_.run);
        } catch (const FileError&) {
        }
        throw;
    }
}

void RepairRun::settle() { mark_.settle(plan_.run); }

std::optional<StoppedRepair> FinishStoppedRepair(const QString& given) {
    const QString path = RepairRunMarkPath();
    if (!RunMark::HasUnfinished(path)) return std::nullopt;
    if (!TikMaintenanceHeld()) throw FileError(kErrPermissionDenied, path);
    RunMark mark(path);
    const std::optional<RunState> s = mark.unfinished();
    if (!s) return std::nullopt;
    using Why = RunMarkNotHere::Why;
    const RepairKind* k = RepairKindNamed(s->plan.kind);
    if (!k || !k->redo) throw RunMarkNotHere(path, Why::Kind, s->plan, 0);
    if (s->plan.year != gShnatMas) throw RunMarkNotHere(path, Why::Year, s->plan, 0);
    StoppedRepair out;
    out.kind = s->plan.kind;
    out.menuItem = k->menuItem;
    out.station = s->plan.station;
    out.workedSince = WorkedSince(*s);
    // Made again over what other stations may have written since only when
    // the user asked for it by its own item.
    if (out.workedSince && s->plan.kind != given) throw RepairLeftFirst(path, out, given);
    out.told = k->redo(s->plan);
    mark.settle(s->plan.run);
    out.finished = true;
    return out;
}

void TellStoppedRepair(const std::optional<StoppedRepair>& before) {
    if (before && before->finished) ShowRepairText(FinishedText(*before));
}

bool RepairLeftFirstTold(const FileError& e, const std::optional<StoppedRepair>& before) {
    TellStoppedRepair(before);
    const auto* left = dynamic_cast<const RepairLeftFirst*>(&e);
    if (!left) return false;
    ShowRepairText(QStringLiteral("תוכנית השרות ") + RepairItemName(left->stopped.kind) +
                   QStringLiteral(" נעצרה באמצע ביצועה, וחלק מהרשומות שהיא מתקנת לא תוקנו") + kRepairCrLf +
                   QStringLiteral("תחנות אחרות עבדו בתיק מאז, ולכן היא לא תושלם מעצמה") + kRepairCrLf +
                   OthersFirstLine() + QStringLiteral(": תוכנית השרות ") + RepairItemName(left->given) +
                   QStringLiteral(" לא בוצעה, ולא שונה דבר בתיק") + kRepairCrLf + GiveAgainLine(left->stopped.kind) +
                   kRepairCrLf + QStringLiteral("ולאחר מכן בחר שוב בתוכנית השרות ") + RepairItemName(left->given));
    return true;
}

void FinishStoppedRepairAtEntry() {
    if (gIndPath.isEmpty()) return;
    const QString path = RepairRunMarkPath();
    QString text;
    QString kind;
    try {
        const std::optional<RunState> s = StoppedRepairState();
        if (!s) return;
        kind = s->plan.kind;
        // Once other stations may have worked in the records since (an
        // entry found them at work), the repair is not made again unasked:
        // it would write over what they wrote.
        bool workedSince = WorkedSince(*s);
        std::optional<StoppedRepair> done;
        bool alone = false;
        QString notNoted;
        if (!workedSince) {
            // Only with no other station at work in the file: they read
            // and write the records the repair rewrites.
            TikMaintenanceLock lock(1);
            alone = lock.held();
            if (alone) {
                try {
                    done = FinishStoppedRepair();
                } catch (const RepairLeftFirst&) {
                    // Another station's entry noted them meanwhile.
                    alone = false;
                    workedSince = true;
                }
            }
        }
        if (!alone) {
            if (!workedSince) {
                try {
                    RunMark mark(path);
                    if (mark.unfinished()) mark.step(kRepairOthersAtWork, 0);
                } catch (const FileError& e) {
                    // Not noted: an entry with the file alone would make it
                    // again over what the others write meanwhile.
                    notNoted = QStringLiteral("לא ניתן לרשום זאת בקובץ הסימון ") + e.path() + QStringLiteral(": ") +
                               FileErrorDescription(e.number()) + kRepairCrLf +
                               QStringLiteral("ולכן כניסה לתיק כשאין בו תחנה אחרת תשלים אותה, גם על מה שנרשם בתיק מאז");
                }
            }
            text = QStringLiteral("תוכנית השרות ") + RepairItemName(kind) +
                   QStringLiteral(" נעצרה באמצע ביצועה, וחלק מהרשומות שהיא מתקנת לא תוקנו") + kRepairCrLf +
                   (workedSince ? QStringLiteral("תחנות אחרות עבדו בתיק מאז, ולכן היא לא תושלם מעצמה")
                                : QStringLiteral("היא לא הושלמה כעת כי תחנה אחרת עובדת בתיק")) +
                   kRepairCrLf + GiveAgainLine(kind);
            text += kRepairCrLf + (notNoted.isEmpty() ? OthersFirstLine() : notNoted);
        } else if (done) {
            text = FinishedText(*done);
        }
    } catch (const RunMarkDamaged&) {
        MsgBoxRequest r;
        r.text = DamagedMarkText(path) + kRepairCrLf +
                 QStringLiteral("האם לבטל את קובץ הסימון (הרשומות יישארו כפי שהן)") + QChar(0x200E) +
                 QStringLiteral("?");
        r.title = ProgramTitle();
        r.buttons = MsgButtons::YesNo;
        Beep();
        if (ShowMsgBox(r) != kMsgYes) return;
        try {
            RunMark(path).settle(0);
        } catch (const FileError& e) {
            text = QStringLiteral("לא ניתן לבטל את קובץ הסימון ") + e.path() + QStringLiteral(": ") +
                   FileErrorDescription(e.number());
        }
    } catch (const RunMarkNotHere&) {
        text = QStringLiteral("קובץ הסימון של תוכניות השרות ") + path +
               QStringLiteral(" מחזיק תוכנית שרות שלא הושלמה ושאינה של שנת מס זו או של גרסה זו של התוכנה") +
               kRepairCrLf + QStringLiteral("נא פנה לתמיכה לפני ביצוע תוכניות שרות בתיק");
    } catch (const FileError& e) {
        text = QStringLiteral("תוכנית השרות ") + RepairItemName(kind) +
               QStringLiteral(" נעצרה באמצע ביצועה, ובהשלמתה ארעה שגיאה בקובץ ") + e.path() + QStringLiteral(": ") +
               FileErrorDescription(e.number()) + kRepairCrLf + QStringLiteral("נא בדוק את הכונן") + kRepairCrLf +
               GiveAgainLine(kind);
        if (kind.isEmpty())
            text = QStringLiteral("לא ניתן לקרוא את קובץ הסימון של תוכניות השרות ") + e.path() + QStringLiteral(": ") +
                   FileErrorDescription(e.number()) + kRepairCrLf +
                   QStringLiteral("ולכן לא ידוע אם תוכנית שרות שבוצעה בתיק הושלמה");
    }
    if (!text.isEmpty()) ShowRepairText(text);
}

bool RepairLeftUnfinished(const QString& kind) {
    const std::optional<RunState> s = StoppedRepairState();
    return s && (kind.isEmpty() || s->plan.kind == kind);
}

bool RepairLeftTold(const QString& kind) {
    QString text;
    try {
        if (!RepairLeftUnfinished(kind)) return false;
        text = QStringLiteral("תוכנית השרות ") + RepairItemName(kind) +
               QStringLiteral(" נעצרה באמצע ביצועה ולא הושלמה, ולכן פעולה זו לא תבוצע כעת") + kRepairCrLf +
               GiveAgainLine(kind);
    } catch (const RunMarkDamaged& d) {
        text = DamagedMarkText(d.path());
    } catch (const FileError& e) {
        text = QStringLiteral("לא ניתן לקרוא את קובץ הסימון של תוכניות השרות ") + e.path() + QStringLiteral(": ") +
               FileErrorDescription(e.number()) + kRepairCrLf +
               QStringLiteral("ולכן לא ידוע אם תוכנית שרות נעצרה באמצע ביצועה; פעולה זו לא תבוצע כעת");
    }
    ShowRepairText(text);
    return true;
}

} // namespace kem
