#pragma once
// The system calls of a test program that change something in one folder
// (the folder itself or a name below it) are counted (opening a file there,
// writing, flushing, cutting or closing it, making, renaming, linking or
// removing a name); a process told so kills itself just before its n-th
// call. Apart from that count, one call there (reads too) can be made to
// fail once with EIO. Linked only into the test programs that kill a run at
// each of its calls (the calls are taken over for the whole program, and
// count nothing while no folder is watched).
#include <functional>

#include <QByteArray>

namespace kem::test {

// The host path of the folder watched, with its closing "/"; empty: nothing
// is counted.
extern QByteArray gWatchedFolder;
// The calls counted so far.
extern long gSteps;
// The call before which the process kills itself (SIGKILL); 0: none.
extern long gKillAtStep;

// The one call that fails with EIO: the gFailAt-th call in the folder
// (read, write, flush, open, close, make, rename, link or remove) that
// CountedCallHooks::mayFail lets fail; 0: none. gFailSteps counts those
// calls, gFailed says the call failed (no other fails after it). While
// gLooksMayFail is set, a look at a name there (stat, lstat) is told and may
// be the call that fails too (it is never counted among the calls).
extern long gFailAt;
extern long gFailSteps;
extern bool gFailed;
// The errno of the call that fails (EIO unless told otherwise: ENOSPC).
extern int gFailErrno;
extern bool gLooksMayFail;
// While cleared, a read is never the call that fails (nor counted among
// the calls that may): only what changes the folder fails.
extern bool gReadsMayFail;

// What a test adds to the calls counted: `seen` is told of each call (its
// name, "open", "stat", "fsync", "fdatasync", "rename", "link"; its paths, the
// file's of a flush, `to` null for a call of one path) after it was
// counted; a removal fails with the errno `refuseUnlink` returns for it
// (0: it is made); a call may be the one that fails with EIO only where
// `mayFail` is true for its path (when set). An opening fails with the
// errno `refuseOpen` returns for its path, and a record lock call
// (F_OFD_SETLK, F_SETLK) with the one `refuseLock` returns (0: made), each
// as often as they say so (a file another user keeps to himself, a drive
// that keeps no record locks).
struct CountedCallHooks {
    std::function<void(const char* call, const char* path, const char* to)> seen;
    std::function<int(const char* path)> refuseUnlink;
    std::function<bool(const char* path)> mayFail;
    // Whether a temporary file made by mkostemp (whose open the C library
    // makes inside itself) counts as an open, and its descriptor's calls
    // with it.
    bool temporaries = false;
    std::function<int(const char* path)> refuseOpen;
    std::function<int(const char* path)> refuseLock;
    // Told of each write of a descriptor opened there (write, pwrite), with
    // the path it was opened by, before it is made.
    std::function<void(const char* path)> written;
    // Told of each rename there just after it was made (its two paths):
    // where another user's process would act the moment a name lands. The
    // calls the hook makes itself are told nothing.
    std::function<void(const char* from, const char* to)> renamed;
};
CountedCallHooks& CountedCalls();

// What a test sets of the calls counted (the hooks, the folder watched, the
// call that kills or fails and its errno), given back as it was when it
// goes out of scope: hooks another test of the program set once, for the
// whole run, stay set for it.
class KeptCountedCalls {
public:
    KeptCountedCalls();
    ~KeptCountedCalls();
    KeptCountedCalls(const KeptCountedCalls&) = delete;
    KeptCountedCalls& operator=(const KeptCountedCalls&) = delete;

private:
    CountedCallHooks hooks_;
    QByteArray watchedFolder_;
    long killAtStep_;
    long failAt_;
    int failErrno_;
    bool looksMayFail_;
    bool readsMayFail_;
};

// The flushes (fsync, fdatasync) in `folder` (a host path with its closing
// "/"; temporaries made there by mkostemp among them) counted in gFlushes,
// and the `failAt`-th of them failing once with `error`; 0: none fails.
// FlushesSound puts back the hooks kept before and watches nothing again.
extern long gFlushes;
void FlushesFail(const QByteArray& folder, long failAt, int error);
void FlushesSound(const CountedCallHooks& kept);

// Whether a host path is the folder watched or lies below it.
bool InWatchedFolder(const char* path);

// Another station user's doing the moment the program puts a file in place
// (a rename in `folder`, a host path with its closing "/", whose target
// ends with `name`): the file of his at `his` (a host path on the same
// disk) renamed over it, or its bytes written into the very file put there
// (which is shared). Once; gHisTurns counts it. Set in the calls' hooks:
// keep them with a KeptCountedCalls.
enum class HisTurn { RenamedOver, WrittenInto };
extern int gHisTurns;
void WhenItLands(const QByteArray& folder, const QByteArray& name, const QByteArray& his, HisTurn how);

} // namespace kem::test
