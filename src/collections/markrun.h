#pragma once
// The marks one confirm of a follow-up list writes (lines paid, accounts
// closed, cheques settled or opened again, cash-box amounts deposited) are
// written as one run. The confirm first works out every write from the
// records as they are, holding the locks of the files it writes until it
// ends, so that no other writer comes between; then, before its first write,
// it records them all in the list's mark (a RunMark beside those files: each
// record by its number, the fields it sets with what they held and what they
// get, the station and the tax year), flushed. Each write is announced in the
// mark (its item begun) before it is made; at the end the files are flushed
// and the mark settled. A write or flush that fails puts back, unit by unit
// from the last, what was written, the take-back recorded in the mark first;
// where a record cannot be put back (its read, write or flush failing) it and
// those written before it keep their marks and are told to the caller.
//
// A confirm a station left in the middle (the station ended) is settled by
// the next opening of the list and before the next confirm
// (SettleStoppedMarks), by what its mark says it reached: the items before
// the last one begun were written and are not looked at again; from the last
// one begun on, an item is written where its fields still hold what the
// confirm found; at one whose fields another station changed since, the run
// ends there (that record named, it and the rest not written). A take-back the mark
// says was under way is carried on the same way: a record is put back only
// where its fields still hold what the confirm wrote.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QStringList>

#include "platform/RecordUpdate.h"

namespace kem {

class RunMark;

// The mark of a follow-up list and the files it speaks for (open), in the
// order their locks are taken.
struct ListMarks {
    QString path;
    QString kind;
    std::vector<RecordFile*> files;
};
// The marks' paths of the three lists.
QString IskaListMarkPath();
QString KbzListMarkPath();
QString KupaListMarkPath();
// The transaction accounts' list: "<year's documents>hir.sim", for hir and him.
ListMarks IskaListMarks();
// The temporary receipts' list: "<year's documents>kdr.sim", for kdr and kdm.
ListMarks KbzListMarks();
// The cash box's list: "<year's documents>tna.sim", for tna.
ListMarks KupaListMarks();

class MarkRun {
public:
    explicit MarkRun(ListMarks marks);
    // Puts back what was written unless the run was committed; lets the
    // files' locks go.
    ~MarkRun();
    MarkRun(const MarkRun&) = delete;
    MarkRun& operator=(const MarkRun&) = delete;

    // Works out a write: record n as the run leaves it (as read, under the
    // file's lock, which the run holds from now on) is read into rec and
    // changed by `change`; nothing is written before commit(). Throws
    // FileError.
    // With `listed`, the write of an item its window's list showed:
    // listed(record) says whether the record as it stands still holds what
    // the list was read with. Where it does not (another station's confirm
    // or payment since, or a confirm left unfinished and settled since), no
    // write of it is worked out and commit() writes nothing
    // (ListChangedSince): what the list shows is not true of the file now.
    bool update(RecordFile& file, std::int32_t n, void* rec, const std::function<bool(void*)>& change,
                const std::function<bool(const void*)>& listed = {});
    template <class R, class Change> bool update(RecordFile& file, std::int32_t n, R& rec, Change&& change) {
        return update(file, n, rec, std::forward<Change>(change), nullptr);
    }
    template <class R, class Change, class Listed>
    bool update(RecordFile& file, std::int32_t n, R& rec, Change&& change, Listed&& listed) {
        if (int(sizeof(R)) != file.recordLength())
            throw FileError(kErrBadFileName, file.path() + QStringLiteral(" (record length)"));
        std::function<bool(const void*)> holds;
        if constexpr (!std::is_null_pointer_v<std::decay_t<Listed>>)
            holds = [&listed](const void* r) { return bool(listed(*static_cast<const R*>(r))); };
        return update(file, n, static_cast<void*>(&rec), [&change](void* r) {
            change(*static_cast<R*>(r));
            return true;
        }, holds);
    }
    // Record n as the run will leave it. Throws FileError.
    void read(RecordFile& file, std::int32_t n, void* rec);
    template <class R> void read(RecordFile& file, std::int32_t n, R& rec) { read(file, n, static_cast<void*>(&rec)); }
    // The changes from here on, to the next unit(), belong together (a
    // payment line and its receipt's mark): a take-back puts all of them
    // back or leaves all of them as the click made them. While no unit is
    // begun each change is one by itself.
    void unit();
    // Records the run in the mark, writes it and flushes every file written:
    // the marks are on the disk. Throws FileError; what was written is then
    // put back by takeBack(). Throws ListChangedSince, nothing written, when
    // a record the list showed was changed since it was read.
    void commit();
    // A record whose mark could not be put back.
    struct Left {
        RecordFile* file;
        std::int32_t n;
    };
    // Puts back what was written, unit by unit from the last; the files
    // flushed. Never throws. A unit one of whose records cannot be put back
    // (its read or write failing) is made again as the click made it, and
    // it and the units before it keep their marks. Gives the records that
    // keep their marks, or may (a record of such a unit that could not be
    // made again, one whose flush failed; all that were written when the
    // mark cannot record the take-back: its redo then finishes the run);
    // empty: nothing of the run is left.
    std::vector<Left> takeBack() noexcept;

    // One write of a run: the fields of record n of the mark's file `file`
    // that it sets, each with what it held and what it gets.
    struct Field {
        int offset;
        QByteArray before, after;
    };
    struct Change {
        int file;
        std::int32_t n;
        int unit;
        std::vector<Field> fields;
    };

private:
    int fileIndex(const RecordFile& file) const;
    void lockAll();
    void unlockAll() noexcept;
    std::vector<Left> takeBackHeld() noexcept;

    ListMarks marks_;
    bool locked_ = false;
    bool looked_ = false; // the mark looked at under the locks
    std::vector<Change> changes_;
    std::map<std::pair<int, std::int32_t>, QByteArray> planned_; // records as the run leaves them
    int unit_ = 0;
    bool grouped_ = false;
    std::unique_ptr<RunMark> mark_;
    std::uint64_t run_ = 0;
    int begun_ = -1; // the last item whose write was begun
    std::vector<Left> left_;
    std::vector<Left> changedSince_; // records the list showed, changed since
    bool done_ = false;
};

// What settling a stopped confirm did.
struct StoppedMarks {
    bool takenBack = false;   // it was being taken back, and that was carried on
    QString station;          // the station that began it
    int written = 0;          // records written or put back now
    // Records another station changed since, left as they are; of a run
    // finished, the one at which it ended, and the marks from it on not written.
    std::vector<MarkRun::Left> left;
    int notWritten = 0;
    // Records of a take-back that could not be put back for a disk error
    // (their read, write or flush failing), not for another station's change.
    bool diskError = false;
    // Every write of it was made (only its settle was not): nothing to tell.
    bool whole = false;
};
// Settles the confirm that the list's mark holds unfinished (see above),
// under the files' locks; nullopt when none. Every file that it or the
// stopped confirm may have left unflushed is flushed before the mark is
// settled (a look at whether a record holds its write only reads). Throws FileError,
// RunMarkDamaged (the mark cannot be read), RunMarkNotHere (of another kind
// or tax year; of a station still at work in the business file).
std::optional<StoppedMarks> SettleStoppedMarks(const ListMarks& marks);

// Before a list is read or its confirm writes: a confirm left unfinished is
// settled and told (with what another station changed since), a mark that
// cannot be read is named with its repair (Yes gives it up, the files kept
// as they are), one that is not to be settled here now is told. True when
// nothing was found: the list as read may be written; otherwise the list is
// to be read again, and nothing is to be written now.
bool ListMarksSettled(const ListMarks& marks);

// A confirm left unfinished (its station ended) that a confirm met under its
// files' locks, before it worked out any write: it was settled there, and the
// confirm writes nothing (what it would write is to be worked out again from
// the list read anew).
class StoppedConfirmSettled : public FileError {
public:
    StoppedConfirmSettled(const QString& path, StoppedMarks s)
        : FileError(kErrPermissionDenied, path), stopped(std::move(s)) {}
    StoppedMarks stopped;
};
// Records a confirm's list showed that were changed since the list was read
// (by another station, or by a confirm left unfinished and settled since):
// the confirm wrote nothing, so that nothing is written twice or from what
// is no longer so.
class ListChangedSince : public FileError {
public:
    ListChangedSince(const QString& path, std::vector<MarkRun::Left> records)
        : FileError(kErrPermissionDenied, path), changed(std::move(records)) {}
    std::vector<MarkRun::Left> changed;
};
// After a confirm's take-back of nothing: when `e` is ListChangedSince, the
// user is told that none of their marks was written, with the records by
// `nameOf` (as MarksLeftText names them), and true: the list is to be read
// again and looked at before the next confirm. False for any other error.
bool ListChangedTold(const FileError& e, const std::function<QString(const MarkRun::Left&)>& nameOf);

// After a confirm's take-back of nothing: when `e` was a confirm left
// unfinished that it met (settled, or not to be settled here now, or a mark
// that cannot be read), the user is told as the list's opening tells it
// (of one settled, with the words that the user's own marks were not
// written and are to be confirmed again), and true: the list is to be read
// again. False for any other error.
bool StoppedConfirmTold(const FileError& e, const ListMarks& marks);

// The words of a confirm whose marks were not written: none of them is.
QString MarksNotWrittenText(const FileError& e);
// The words of a confirm whose marks could not all be put back: each record
// of `left` by the name `nameOf` gives it in the window's list (a record it
// gives no name is named by its number and file), each name once; the list
// is read again from the files.
QString MarksLeftText(const FileError& e, const std::vector<MarkRun::Left>& left,
                      const std::function<QString(const MarkRun::Left&)>& nameOf);

// Writes through `run` when given, else straight (UpdateRecord).
template <class R, class Change> void MarkRecord(MarkRun* run, RecordFile& file, std::int32_t n, R& rec, Change&& change) {
    if (run)
        run->update(file, n, rec, std::forward<Change>(change));
    else
        UpdateRecord(file, n, rec, std::forward<Change>(change));
}
// The same for a record the list showed, `listed` as MarkRun::update takes
// it; written straight, a record that does not hold it is left unwritten.
template <class R, class Change, class Listed>
void MarkListedRecord(MarkRun* run, RecordFile& file, std::int32_t n, R& rec, Listed&& listed, Change&& change) {
    if (run) {
        run->update(file, n, rec, std::forward<Change>(change), std::forward<Listed>(listed));
        return;
    }
    UpdateRecord(file, n, rec, [&](R& r) {
        if (!listed(static_cast<const R&>(r))) return false;
        change(r);
        return true;
    });
}

} // namespace kem
