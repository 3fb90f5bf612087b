#pragma once
// A run of several writes made by one action (the lines of a journal entry,
// the documents of an automatic run, the movements of a transfer) as one
// unit: before its first write the run records, flushed, what it is about to
// write (its kind, station, tax year, entry month and each item whole); a
// run stopped part way (a write or flush that failed, the station ended) is
// found unfinished and its redo finishes exactly those items, at the places
// and in the month recorded, and nothing else.
//
// The mark is one file per thing the runs write (e.g. "<journal>.run"
// beside the journal), written only under that thing's own lock, which the
// run holds from its start to its end: whoever holds the lock and finds the
// mark unfinished knows that no station is still writing that run, and may
// finish it, whichever station began it.
//
//   RunMark mark(path);                 // opens (makes) the file
//   RunPlan plan{kind, station, year, month, items};
//   mark.begin(plan, firstPlace);       // flushed; unfinished from now on
//   ... the items' writes, in order, from firstPlace on ...
//   mark.step(item, place);             // (a redo) items from `item` on go from `place` on; flushed
//   mark.settle(plan.run);              // flushed: the run is whole
//
//   std::optional<RunState> s = mark.unfinished();   // what a run left
//
// A "place" is what the caller numbers its writes by: a record number of
// the file appended to, a document number. For records appended to one
// record file (AppendRecordsAsRun below) the mark alone tells how far the
// run came: the count the file had when it began and the count it reached
// (recorded when it stops; when its station ended before recording it, the
// file's count as the next writer to take the file's lock finds it, since
// every writer that appends to the file notes it first, NoteRunReached). A
// record the run wrote stays written whatever is done to it afterwards (a
// line corrected by its user); a rewrite of the file that moves records
// finishes the run first, or carries its places with it. A run whose items are not
// consecutive records (the documents of an automatic run, each saved whole
// by its own DocumentSave) records step(i, number) before item i: an item
// was begun when a segment begins at it (segments[k].item == i), and was
// made when the files hold that document for the item; its redo makes the
// items not made, and nothing else. A mark whose first record is not
// of the program's form throws RunMarkDamaged, naming the file; settle(0)
// is its repair (the files keep what they hold).
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/FileError.h"
#include "platform/RecordFile.h"

namespace kem {

// The largest item a run records.
inline constexpr int kRunItemBytes = 1024;

struct RunPlan {
    QString kind;     // what run this is, e.g. "journal-entry"; at most 23 bytes
    QString station;  // who began it (RunStationName()); at most 119 bytes
    QString year;     // the tax year it writes into
    int month = 0;    // the entry month it writes into
    std::vector<QByteArray> items; // each write, whole (at most kRunItemBytes)
    std::uint64_t run = 0;         // set by begin()
};

// A segment of a run: items from `item` on were written one after another
// from `place` on (until the next segment's first item); place 0: the run
// stopped before writing them (a write that failed), and the records that
// follow in the file are not its own.
struct RunSegment {
    int item = 0;
    std::int32_t place = 0;
};

struct RunState {
    RunPlan plan;
    std::vector<RunSegment> segments; // the first is begin()'s; never empty
    // The file's count that the last segment reached, as recorded (0: the
    // file was empty); -1 when none was (the station ended during it).
    std::int32_t reached = -1;
    // The place of item i: in the last segment that begins at or before it.
    std::int32_t placeOf(int item) const;
    // The segment of item i is the last one.
    bool inLastSegment(int item) const;
};

// A mark not of the program's form (path: the program path of the mark).
class RunMarkDamaged : public FileError {
public:
    explicit RunMarkDamaged(const QString& path) : FileError(kErrBadRecordNumber, path) {}
};

// An unfinished run that a redo leaves as it is (path: the program path of
// the mark): of another kind or tax year than the file it would finish it
// into, of an entry month other than the one the file's end is in now, or of
// another station that is not known to be gone (it may still go on with it).
class RunMarkNotHere : public FileError {
public:
    enum class Why { Kind, Year, Month, StationAtWork };
    RunMarkNotHere(const QString& path, Why why, const RunPlan& plan, int hereMonth)
        : FileError(why == Why::StationAtWork ? kErrPermissionDenied : kErrBadRecordNumber, path), why(why),
          kind(plan.kind), year(plan.year), station(plan.station), month(plan.month), hereMonth(hereMonth),
          run(plan.run) {}
    Why why;
    QString kind, year;
    QString station; // the station that began the run (RunStationName())
    int month = 0;     // the run's entry month
    int hereMonth = 0; // the month the file's end is in now
    std::uint64_t run = 0;
};

// The station, as the marks of runs and of transfers name it: the computer
// (its blanks as "_") and the program's process; never holds a blank.
QString RunStationName();
// Whether a run that `station` began may be finished here now: it is this
// station's, or that station is gone (the business file is held alone at
// this moment, so no other station works in it).
bool RunStationMayBeFinished(const QString& station);

// Called by a redo with the run it found unfinished and how far the run
// came (as RunProgress below), under the file's lock, before it writes
// anything: throws (RunMarkNotHere) when the run is not to be finished here
// now.
struct RunProgress;
using RunCheck = std::function<void(const RunState&, const RunProgress&)>;

class RunMark {
public:
    // Opens the mark of a program path (made when missing, its folder then
    // flushed). Throws FileError.
    explicit RunMark(const QString& path);
    const QString& path() const { return path_; }

    // Whether the mark of this path holds a run not settled; false when the
    // file does not exist. Throws FileError when it cannot be told (any
    // error but "no such file"), RunMarkDamaged.
    static bool HasUnfinished(const QString& path);

    // The run not settled, nullopt when none. A run whose items were not
    // all recorded never began (nothing of it was written): nullopt. Throws
    // FileError, RunMarkDamaged. A run found is the one step() and
    // settle() go on with.
    std::optional<RunState> unfinished();

    // Records the run (its items, then its first record) and flushes: from
    // here on the run is unfinished until settle(). Sets plan.run. Throws
    // FileError; when it throws, the run may still be recorded (its redo
    // then writes it whole). A run the mark holds unfinished is never
    // written over: begin() then throws, writing nothing (the caller
    // finishes or takes back that run first, under the locks of what it
    // speaks for).
    void begin(RunPlan& plan, std::int32_t firstPlace);
    // Whether the last begin() came as far as the run's first record: only
    // then may the mark hold the run (when begin() threw).
    bool reachedFirstRecord() const { return reachedFirst_; }
    // A further segment of the unfinished run, flushed before its writes.
    void step(int item, std::int32_t place);
    // The last segment reached `count` records of the file it appends to
    // (a run that stopped, or the next writer after a station that ended):
    // flushed.
    void reach(std::int32_t count);
    // The run is whole (or, run 0, whatever the mark held is given up):
    // flushed. Throws FileError.
    void settle(std::uint64_t run);

    // Byte ranges (offset, length) of the records a run appends that other
    // passes change once the records are written (the journal's chains):
    // whether an item was written is told without them.
    using Fields = std::vector<std::pair<int, int>>;
    void setChangingFields(Fields f) { changing_ = std::move(f); }
    const Fields& changingFields() const { return changing_; }

private:
    Fields changing_;
    bool reachedFirst_ = false;
    QString path_;
    RecordFile file_;
    std::int32_t nextStep_ = 0;
    std::uint64_t run_ = 0;
    RunPlan plan_;
};

// How far a run of appended records came.
struct RunProgress {
    std::uint64_t run = 0;
    int items = 0;
    int written = 0;          // items in the file
    bool whole = false;       // every item written, flushed, the mark settled
    std::vector<std::int32_t> places; // of each item written (0: not written)
    std::int32_t first = 0;   // where the run began to append (the file's count + 1)
};

// Whether a record of `file` from `from` on holds one of `items` (the
// `changing` fields aside). Throws FileError.
bool RecordsHoldAny(const RecordFile& file, const RunMark::Fields& changing, std::int32_t from,
                    const std::vector<QByteArray>& items);

// Appends `plan.items` (records of `file`'s record length) to `file` as one
// run: under the file's lock, first finishing a run the mark holds
// unfinished (told in `before`), then recording the new one, appending its
// records, flushing the file and settling the mark (a settle that fails
// after the flush leaves the run whole, not told). Throws FileError;
// `progress` tells how far the new run came also when it throws (its redo
// is FinishRecordsRun, or the next run's start).
void AppendRecordsAsRun(RecordFile& file, RunMark& mark, RunPlan plan, RunProgress& progress,
                        std::optional<RunProgress>* before = nullptr, const RunCheck& check = {});

// Finishes, under `file`'s lock, the run of appended records that `mark`
// holds unfinished: each item is found at its place or appended, what the
// run wrote is written again and flushed, and the mark is settled. nullopt
// when nothing was unfinished. `state` (optional) gets the run's plan;
// `check` (optional) may refuse the run first, with nothing written. Throws
// FileError.
std::optional<RunProgress> FinishRecordsRun(RecordFile& file, RunMark& mark, RunPlan* state = nullptr,
                                            const RunCheck& check = {});
// How far the unfinished run of appended records came, writing nothing;
// nullopt when none. Throws FileError.
std::optional<RunProgress> RecordsRunProgress(RecordFile& file, RunMark& mark);
// Called, under `file`'s lock, by every writer that appends to `file`
// outside a run, before it appends: an unfinished run that recorded no
// count reached (its station ended) reached the file's count now, and the
// mark records it. Throws FileError (nothing is to be appended then).
void NoteRunReached(RecordFile& file, RunMark& mark);

// ---- Repairs that rewrite records in place ------------------------------------------------
//
// A repair of the service menu that rewrites records of the year one by one
// (the signs of the deposit lines, the customers' tariffs, the receipts'
// parts) holds the business file alone and is a run too: before its first
// write it records, flushed, its kind and what its redo needs in the year's
// repairs mark, "<stem>.srv.run"; after its last flush it settles it. Each
// such repair may be made again from its start and leaves what it already
// made as it is (a record it put right is one it passes by the next time),
// so one left part way (its station ended, a write or flush failed) is
// finished by making it again whole, from what its mark recorded. The
// folder that owns a kind registers its redo and the service item that
// makes it again.
//
//   RepairRun run(kind, items);   // the file held alone; flushed
//   ... the writes, then the files flushed ...
//   run.settle();                 // flushed: the repair is whole

// The deletion of the customers' tariffs, which the automatic run of
// transaction accounts bills by: that run asks of it first.
inline constexpr char kTariffsRepairKind[] = "repair-tariffs";

struct RepairKind {
    QString kind;     // the run's kind, at most 23 bytes
    QString menuItem; // the service item that makes it, as the menu words it
    // Makes the repair again from its start, the business file held alone,
    // by the run's plan as recorded; gives what the user is to be told of
    // it (empty: nothing more than that it was finished). Throws FileError.
    std::function<QString(const RunPlan&)> redo;
};
// Registered once at start-up by the folder of the repair.
void RegisterRepairKind(RepairKind kind);

// The year's repairs mark.
QString RepairRunMarkPath();

// What was found of a repair left unfinished, and what became of it.
struct StoppedRepair {
    QString kind, menuItem, station;
    bool finished = false; // made again whole, and the mark settled
    QString told;          // the redo's words of what it did
    // An entry found other stations at work in the file since it stopped:
    // they may have written its records meanwhile, so only its own item
    // given again finishes it.
    bool workedSince = false;
};

// A repair left unfinished that other stations worked in the file since:
// the repair item `given` (another one) is not made before it, and nothing
// was written (path: the repairs mark). RepairLeftFirstTold tells it.
class RepairLeftFirst : public FileError {
public:
    RepairLeftFirst(const QString& path, StoppedRepair s, QString given)
        : FileError(kErrPermissionDenied, path), stopped(std::move(s)), given(std::move(given)) {}
    StoppedRepair stopped;
    QString given; // the kind of the repair asked for now
};

class RepairRun {
public:
    // The business file held alone (TikMaintenanceLock): a repair left
    // unfinished is finished first (`before` gets it: the caller tells it,
    // TellStoppedRepair, once the file is let go), then this one is
    // recorded, flushed. One that other stations worked since is finished
    // only when it is of this kind (its own item given again); of another
    // kind it stays as it is and this one is not made (RepairLeftFirst).
    // Throws FileError, RunMarkDamaged; nothing of this repair is written
    // then.
    explicit RepairRun(const QString& kind, std::vector<QByteArray> items = {},
                       std::optional<StoppedRepair>* before = nullptr);
    // After the repair's last flush: it is whole. Throws FileError: the
    // disk failed, and the repair is made again at the next entry (finding
    // nothing more to do). A run not settled (a write or flush that failed)
    // stays unfinished: it is made again at the next entry, or by the next
    // repair.
    void settle();

private:
    RunMark mark_;
    RunPlan plan_;
};

// The business file held alone: makes again the repair that the mark holds
// unfinished; nullopt when none. A repair that other stations worked since
// is made again only when `given` (the kind of the repair item given now;
// empty at the entry) is its own kind: otherwise RepairLeftFirst, nothing
// written. Throws FileError (the mark then stays), RunMarkDamaged.
std::optional<StoppedRepair> FinishStoppedRepair(const QString& given = QString());

// Once the business file is let go after a repair item's run: the user is
// told which repair left unfinished its RepairRun finished first, and what
// that did; nothing when none was.
void TellStoppedRepair(const std::optional<StoppedRepair>& before);
// The same once the business file is let go after a repair item's run that
// threw `e`; then, when `e` is RepairLeftFirst, the user is told which
// repair was left unfinished, that the item asked for was not made, and
// which item to give first: true. False for any other error (told by the
// caller).
bool RepairLeftFirstTold(const FileError& e, const std::optional<StoppedRepair>& before);

// At the entry into the business file and year, once its files are open:
// a repair left unfinished is finished when the file can be held alone at
// this moment, and told; otherwise the user is told which service item to
// give again (the roads that read what it left half done refuse until then,
// RepairLeftTold), and the mark notes that other stations were at work: an
// entry after that does not make it again unasked, since they may have
// written its records meanwhile, and until its own item is given again no
// other repair item is made (RepairRun). Never throws.
void FinishStoppedRepairAtEntry();

// Whether repair `kind` (empty: any) is left unfinished in the year's mark.
// Throws FileError, RunMarkDamaged.
bool RepairLeftUnfinished(const QString& kind);
// Before a road that reads what repair `kind` writes: when it is left
// unfinished (or the mark cannot be read), the user is told which service
// item to give again, and true: the road is not taken.
bool RepairLeftTold(const QString& kind);

} // namespace kem
