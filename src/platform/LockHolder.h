#pragma once
// Who holds the lock of a file opened Exclusive (RecordFile) on this
// computer, as the system lists the locks of each process's open files.
#include <optional>

#include <QString>

namespace kem {

struct LocalLockHolder {
    qint64 pid = 0;
    uint uid = 0;         // the user the holder runs as
    QString userName;     // that user's login name; empty when it has none
    bool sameUser() const;  // the user this program runs as
    // The holder runs in another login of the computer than this program
    // (another login session, or another desktop whose windows this one
    // does not show); false where the two cannot be told apart.
    bool otherLogin = false;
};

// The process of this computer that holds the exclusive lock of the file at
// host path `hostPath` now. None when no process this program may look at
// holds it: the holder works on another computer of a shared folder, or
// runs as a user whose open files this one may not look at (and so is not
// this user's program).
std::optional<LocalLockHolder> FindLocalLockHolder(const QString& hostPath);

} // namespace kem
