#pragma once
// The system calls of a test program that change something below one folder
// are counted (opening a file there, writing, flushing, cutting or closing
// it, making, renaming, linking or removing a name); a process told so kills
// itself just before its n-th call. Linked only into the test programs that
// kill a run at each of its calls (the calls are taken over for the whole
// program, and count nothing while no folder is watched).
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

// What a test adds to the calls counted: `seen` is told of each call (its
// name, "open", "link", "unlink" ..., and its paths, `to` null for a call
// of one path) after it was counted; a removal `refuseUnlink` returns true
// for fails with EACCES.
struct CountedCallHooks {
    std::function<void(const char* call, const char* path, const char* to)> seen;
    std::function<bool(const char* path)> refuseUnlink;
};
CountedCallHooks& CountedCalls();

// Whether a host path lies below the folder watched.
bool InWatchedFolder(const char* path);

} // namespace kem::test
