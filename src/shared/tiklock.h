#pragma once
// Who works in a business file. Every station that has a business file open
// holds a shared lock on the file's lock file <root><tik>\<tik>.lck from the
// opening until it leaves the file; a maintenance step that replaces whole
// files of the business file (the journal, an index) takes that lock
// exclusively for its length, so that no other station writes through a
// handle of a file that is being replaced, and no station enters meanwhile.
#include <QString>
#include <QStringList>

namespace kem {

// Takes the shared lock of business file `tik` (four digits) for this
// station, giving up the lock of another business file it held. While
// another station holds the file for maintenance it waits up to
// kTikMaintenanceWaitMs, then says so (naming that station, after a beep)
// and asks whether to wait again. False when the user gave up: no lock of
// any business file is held then. True also when the lock file cannot be
// opened (the station works on without it).
inline constexpr int kTikMaintenanceWaitMs = 3000;
bool HoldTikWorkLock(const QString& tik);
void ReleaseTikWorkLock();
// Tests: how long HoldTikWorkLock waits before it asks (0: the default).
void SetTikMaintenanceWaitForTests(int ms);
// How long a station waits for another's maintenance before it asks.
int TikMaintenanceWaitMs();

// The station folders (the program folder and its tt01..tt50) other than
// this station's whose program is running now with business file `tik`.
QStringList StationsWorkingIn(const QString& tik);

// Whether this station holds a business file for maintenance now.
bool TikMaintenanceHeld();

// The exclusive lock of the current business file (gTikNumber) for the
// length of a maintenance step. When other stations hold the file, the
// lock is not taken: the message naming them has been shown (after a beep)
// and held() is false. While it is held the lock file names this station's
// folder, for the stations that wait to enter. The station's own shared
// lock comes back on release, and also when the exclusive one was refused;
// when another station holds the file for maintenance meanwhile, it is
// waited for as on entry (the user may give up: the station then holds no
// lock of the file).
//
// The other stations wait to enter while it is held: nothing that waits for
// the user (a message box, a question, a dialog) may come up before it is
// released. A question whose answer decides the step is asked before the
// lock is taken; what the step has to tell comes after release().
class TikMaintenanceLock {
public:
    TikMaintenanceLock();
    // The same, waiting up to `waitMs` (0: kTikMaintenanceWaitMs, or what
    // the tests set) for the other stations to leave the file, and showing
    // nothing when they do not: the caller tells the user. While it waits
    // the station holds no lock of the file, so that two stations waiting
    // for each other cannot both wait for ever.
    explicit TikMaintenanceLock(int waitMs);
    ~TikMaintenanceLock();
    TikMaintenanceLock(const TikMaintenanceLock&) = delete;
    TikMaintenanceLock& operator=(const TikMaintenanceLock&) = delete;
    bool held() const { return fd_ >= 0; }
    // Lets the file go before the end of the scope (nothing when not held).
    void release();

private:
    TikMaintenanceLock(int waitMs, bool tell);
    int fd_ = -1;
    bool ownShared_ = false;
};

} // namespace kem
