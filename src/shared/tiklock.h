#pragma once
// Who works in a business file. Every station that has a business file open
// holds a shared lock on the file's lock file <root><tik>\<tik>.lck from the
// opening until it leaves the file; a maintenance step that replaces whole
// files of the business file (the journal, an index) takes that lock
// exclusively for its length, so that no other station writes through a
// handle of a file that is being replaced, and no station enters meanwhile.
//
// The locks are record locks of the open file description (a lock of the
// handle, not of the process): a station's shared lock becomes exclusive and
// shared again in place, so that it is held through every step of a
// maintenance, also when the exclusive one is refused.
//
// Nothing here shows a window or beeps: each routine says what it found,
// and the caller tells the user.
#include <sys/stat.h>

#include <QString>
#include <QStringList>

namespace kem {

// How long a station waits for another's maintenance before it asks.
inline constexpr int kTikMaintenanceWaitMs = 3000;
int TikMaintenanceWaitMs();
// Tests: how long the waits last (0: the default).
void SetTikMaintenanceWaitForTests(int ms);

// What came of asking for a lock of a business file: held; refused, and by
// whom; or not to be had at all, and why. A lock that cannot be taken is
// never held: the caller tells the user which file and why.
struct TikLockOutcome {
    enum class Kind {
        Held,         // the lock is held now
        NoFolder,     // the business file has no folder: nothing to hold
        Refused,      // another station holds the file in the way
        Unavailable,  // the lock file cannot be opened, or no lock of it can be had
    };
    Kind kind = Kind::Unavailable;
    QString lockFile;      // the lock file, as the program names it
    // Refused: the station that holds the file for maintenance, named from
    // the folder its lock gives (empty when it gives none or no maintenance
    // is in the way);
    // a maintenance refused: the other stations working in the file, and
    // whether a station reads it without working in it (a backup of every
    // business file) and whether a station of an earlier version of the
    // program works in it (that one locks the whole lock file).
    QString maintainer;
    // Refused: a maintenance holds the file (its lock of the whole lock file
    // for writing), whether or not it names its station; a station of an
    // earlier version may not.
    bool maintained = false;
    QStringList working;
    bool reading = false;
    bool earlierVersion = false;
    // Unavailable: the system's error number, and whether the lock file
    // could not be opened (else the lock call itself failed).
    int error = 0;
    bool atOpen = false;
    bool held() const { return kind == Kind::Held; }
};

// Takes the shared lock of business file `tik` (four digits) for this
// station, giving up the lock of another business file it held; waits up to
// TikMaintenanceWaitMs() while another station holds the file for
// maintenance. Refused when that station still holds it, Unavailable when
// the lock file cannot be opened or locked: no lock of any business file is
// held then. NoFolder when the file has no folder to hold a lock in.
TikLockOutcome HoldTikWorkLock(const QString& tik);
void ReleaseTikWorkLock();
// Whether this station holds the shared (or its maintenance) lock of `tik`.
bool TikWorkLockHeld(const QString& tik);

// The stations (the program folder and its tt01..tt50) other than this one
// whose program is running now with business file `tik`, as messages name
// them (StationHolderName).
QStringList StationsWorkingIn(const QString& tik);
// Whether the program of the station whose folder is `folder` (a program
// path) runs now with business file `tik`: its numfl is locked and names
// the file. A numfl that is there but cannot be looked at counts as one
// that runs (what cannot be told is not taken as free); none there is a
// station that does not run.
bool StationRunsWith(const QString& folder, const QString& tik);

// Whether this station holds a business file for maintenance now.
bool TikMaintenanceHeld();

// The exclusive lock of the current business file (gTikNumber) for the
// length of a maintenance step, waited for up to `waitMs` (0: the default
// wait) while other stations hold the file. While it is held the lock file
// names this station's folder, for the stations that wait to enter.
//
// A station that works in the file holds its shared lock throughout: it
// becomes the exclusive one when that is granted, and stays shared when it
// is refused or cannot be had (held() false; outcome() says why and who
// holds the file) and after release. A station that does not hold the file
// (an entry that recovers a restore cut off) holds nothing before and after.
//
// One taken while this station holds the same file for maintenance already
// (a step run inside another) is held at once through that lock, and its
// release leaves the file held: the file is given back, shared or let go,
// when the last of them is released.
//
// The other stations wait to enter while it is held: nothing that waits for
// the user (a message box, a question, a dialog) may come up before it is
// released. A question whose answer decides the step is asked before the
// lock is taken; what the step has to tell comes after release().
class TikMaintenanceLock {
public:
    explicit TikMaintenanceLock(int waitMs = 0);
    // The same for business file `tik` where no business file is open yet
    // (a restore onto a computer that has none takes the file's number from
    // the archive).
    explicit TikMaintenanceLock(const QString& tik, int waitMs = 0);
    ~TikMaintenanceLock();
    TikMaintenanceLock(const TikMaintenanceLock&) = delete;
    TikMaintenanceLock& operator=(const TikMaintenanceLock&) = delete;
    bool held() const { return fd_ >= 0; }
    const TikLockOutcome& outcome() const { return outcome_; }
    // The lock file held, as the descriptor the lock is of sees it (its
    // device and inode: the file locked, whatever its name names now);
    // false when nothing is held or it cannot be looked at.
    bool lockFile(struct stat& st) const;
    // Refused: the folders of the stations working in the file (may be
    // empty: a station whose program is not one of this install's, or a
    // station that only reads the file).
    // Lets the file go before the end of the scope (nothing when not held).
    void release();

private:
    QString tik_;
    int fd_ = -1;
    bool ownShared_ = false;
    TikLockOutcome outcome_;
};

// A shared lock of a business file's folder for a station that reads the
// folder without working in it (a backup of every business file, an index
// copied from another file), held for the object's lifetime. Not held while
// another station holds the file for maintenance (waited for up to
// `waitMs`), while a restore of the file cut off in the middle waits to be
// finished or undone, or when the lock cannot be had (as for a station that
// enters: outcome() says why): the folder is not to be read then. The current business file (gTikNumber) is held
// through the station's own lock; a folder that is not there is nothing to
// read and counts as held.
class TikReadLock {
public:
    enum class Refusal { None, Maintained, RestorePending, NoLock };
    TikReadLock(const QString& tik, int waitMs);
    ~TikReadLock();
    TikReadLock(const TikReadLock&) = delete;
    TikReadLock& operator=(const TikReadLock&) = delete;
    bool held() const { return refusal_ == Refusal::None; }
    Refusal refusal() const { return refusal_; }
    const QString& tik() const { return tik_; }
    const TikLockOutcome& outcome() const { return outcome_; }

private:
    QString tik_;
    int fd_ = -1;
    Refusal refusal_ = Refusal::NoLock;
    TikLockOutcome outcome_;
};

// The business file whose folder directly holds the file at `path` (a path
// of the program's drives): the folder's four digits when it is a folder of
// the data root gRoot, empty otherwise.
QString BusinessFileOfPath(const QString& path);

// The lock a station holds on an open lock file of a business file, taken
// or converted at once or not at all (a refused conversion keeps the lock
// held before). Shared: a station working in the file; Reading: a station
// that reads the folder without working in it; Exclusive: a maintenance,
// kept out by both. For the other stations that tests play as well.
enum class TikLockMode { Unlocked, Shared, Reading, Exclusive };
bool SetTikLock(int fd, TikLockMode mode);

} // namespace kem
