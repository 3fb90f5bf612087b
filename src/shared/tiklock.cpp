#include "shared/tiklock.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "platform/RegularFile.h"
#include "platform/DataRoot.h"
#include "platform/BusyWait.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/FolderSharing.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/records.h"
#include "shared/restoreswap.h"
#include "shared/stationname.h"
#include "shared/tikfiles.h"

namespace kem {
namespace {

struct WorkLock {
    int fd = -1;
    QString tik;
};

WorkLock& Held() {
    static WorkLock lock;
    return lock;
}

int gMaintenanceWaitMs = 0;
// The maintenance locks this station holds now.
int gMaintenanceHeld = 0;

// A business file this station holds for maintenance: the handle its
// exclusive lock is of, and how many of the station's maintenance locks
// hold it now. A maintenance lock taken again inside one (a step that calls
// another) holds the file through the same lock; only the last one let go
// gives the file back, so that no step goes on writing while other stations
// enter.
struct Maintained {
    QString tik;
    int fd = -1;
    bool ownShared = false;  // the lock is the station's own shared one made exclusive
    int holders = 0;
};

std::vector<Maintained>& MaintainedFiles() {
    static std::vector<Maintained> files;
    return files;
}

Maintained* MaintainedFile(const QString& tik) {
    for (Maintained& m : MaintainedFiles())
        if (m.tik == tik) return &m;
    return nullptr;
}

QString LockPath(const QString& tik) { return gRoot + tik + QStringLiteral("\\") + tik + QStringLiteral(".lck"); }

// The lock file of business file `tik`, opened for reading and writing
// (created when missing), or for reading only when this station may not
// write in the folder (a shared lock needs no more). The outcome says
// NoFolder when the folder is missing and Unavailable (with the error) when
// the file cannot be opened; `fd` is -1 then.
int OpenLockFile(const QString& tik, bool readOnlyWillDo, TikLockOutcome& out) {
    out.lockFile = LockPath(tik);
    const QString host = HostPath(out.lockFile);
    if (host.isEmpty()) {
        out.kind = TikLockOutcome::Kind::NoFolder;
        return -1;
    }
    // Only a folder that is known not to be there is no folder: one that
    // cannot be looked at is a lock that cannot be taken. It is looked at as
    // the lock is opened: in its own folder reached beneath the data root,
    // its name not followed (a link there is refused, and told so).
    const CheckedPlace place = CheckPlace(QFileInfo(host).path());
    struct stat st {};
    int err = place.error;
    if (err == 0 && !place.name.isEmpty())
        err = ::fstatat(place.folder.get(), place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ? errno
              : S_ISLNK(st.st_mode)                                                             ? ELOOP
              : S_ISDIR(st.st_mode)                                                             ? 0
                                                                                                : ENOTDIR;
    if (err != 0) {
        if (err == ENOENT || err == ENOTDIR) {
            out.kind = TikLockOutcome::Kind::NoFolder;
        } else {
            out.kind = TikLockOutcome::Kind::Unavailable;
            out.error = err;
            out.atOpen = true;
        }
        return -1;
    }
    // Made in its folder checked beneath the data root, no link followed,
    // and shared with every station's user.
    int fd = OpenChecked(host, O_RDWR | O_CREAT, 0666);
    int error = errno;
    if (fd < 0 && readOnlyWillDo && (error == EACCES || error == EROFS || error == EPERM)) {
        fd = OpenChecked(host, O_RDONLY);
        // A lock file not there to be read names why it could not be made.
        if (fd < 0 && errno != ENOENT) error = errno;
    }
    // The lock is of the file of this name alone: a FIFO or a device there is
    // no lock, and neither is a file with a second name elsewhere (a hard
    // link to a file of another user's), whose contents the maintenance
    // would overwrite with its station's name. A link there is refused by
    // the open (ELOOP), a folder (EISDIR): both are told as not the program's.
    if (fd >= 0) {
        struct stat lock {};
        if (::fstat(fd, &lock) != 0 || !S_ISREG(lock.st_mode) || lock.st_nlink != 1) {
            ::close(fd);
            fd = -1;
            error = ELOOP;
        }
    }
    if (fd < 0) {
        out.kind = TikLockOutcome::Kind::Unavailable;
        out.error = error;
        out.atOpen = true;
    }
    return fd;
}

// The stem in a station's numfl while its program runs; empty when it does
// not run (its lock can be taken) or has no numfl.
QString RunningStem(const QString& hostNumfl) {
    const int fd = OpenRegularFile(hostNumfl, O_RDONLY);
    if (fd < 0) return {};
    QString stem;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
    } else {
        RecNumfl rec{};
        if (::pread(fd, &rec, sizeof rec, 0) >= 6) stem = rec.stem.str();
    }
    ::close(fd);
    return stem;
}

// The folder of the station that holds the file for maintenance, as its
// lock names it; empty when it names none.
QString MaintainingStation(int fd) {
    char text[256];
    const ssize_t n = ::pread(fd, text, sizeof text, 0);
    if (n <= 0) return {};
    QString station = QString::fromUtf8(text, n).trimmed();
    for (QChar& c : station)
        if (!c.isPrint()) c = u'?';
    return station;
}

// The byte of the lock file a station working in the file locks, and the
// one a station that only reads the folder locks; a maintenance locks the
// whole file, so that both keep it out and it tells them apart.
constexpr off_t kWorkByte = 0;
constexpr off_t kReadByte = 1;

bool SetRange(int fd, short type, off_t start, off_t length) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// A lock another holds of the byte `at` that a maintenance would meet
// (l_type F_UNLCK when there is none): its type and the bytes it covers.
struct flock LockOfAnother(int fd, off_t at) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    fl.l_pid = 0;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) fl.l_type = F_UNLCK;
    return fl;
}

// A lock of an open lock file, waited for up to `ms` while another holds
// one in the way: Held, Refused, or Unavailable with the error of the lock
// call (the drive keeps no record locks, say).
TikLockOutcome::Kind TakeLock(int fd, TikLockMode mode, int ms, TikLockOutcome& out) {
    QElapsedTimer waited;
    waited.start();
    // A wait shows; what the user clicks meanwhile starts nothing.
    std::optional<BusyWaitScope> busy;
    for (;;) {
        if (SetTikLock(fd, mode)) return out.kind = TikLockOutcome::Kind::Held;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
            // A lock of a file opened for reading only is never exclusive:
            // this station may not write the lock file.
            const bool readOnly = errno == EBADF && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY;
            out.error = readOnly ? EACCES : errno;
            out.atOpen = readOnly;
            return out.kind = TikLockOutcome::Kind::Unavailable;
        }
        if (waited.elapsed() >= ms) return out.kind = TikLockOutcome::Kind::Refused;
        if (!busy) busy.emplace();
        QThread::msleep(20);
    }
}

// Who is in the way of a lock refused on `fd`. A station of an earlier
// version locks the whole lock file, shared while it works in the file: a
// shared lock past the bytes this version locks is one of its.
void NameWhoHolds(int fd, const QString& tik, bool maintenance, TikLockOutcome& out) {
    const bool exclusive = LockOfAnother(fd, kWorkByte).l_type == F_WRLCK;
    out.maintained = exclusive;
    if (exclusive) {
        const QString folder = MaintainingStation(fd);
        if (!folder.isEmpty()) out.maintainer = StationHolderName(folder);
    }
    if (!maintenance) return;
    out.working = StationsWorkingIn(tik);
    if (exclusive) return;
    out.earlierVersion = LockOfAnother(fd, kReadByte + 1).l_type == F_RDLCK;
    const struct flock reader = LockOfAnother(fd, kReadByte);
    out.reading = reader.l_type == F_RDLCK && reader.l_start == kReadByte && reader.l_len == 1;
}

} // namespace

bool SetTikLock(int fd, TikLockMode mode) {
    switch (mode) {
    case TikLockMode::Unlocked:
        return SetRange(fd, F_UNLCK, 0, 0);
    case TikLockMode::Exclusive:
        return SetRange(fd, F_WRLCK, 0, 0);
    case TikLockMode::Reading:
        return SetRange(fd, F_RDLCK, kReadByte, 1);
    case TikLockMode::Shared:
        // From a maintenance, the rest of the file is let go once the
        // station's byte is shared again.
        if (!SetRange(fd, F_RDLCK, kWorkByte, 1)) return false;
        (void)SetRange(fd, F_UNLCK, kWorkByte + 1, 0);
        return true;
    }
    return false;
}

void SetTikMaintenanceWaitForTests(int ms) { gMaintenanceWaitMs = ms; }

int TikMaintenanceWaitMs() { return gMaintenanceWaitMs > 0 ? gMaintenanceWaitMs : kTikMaintenanceWaitMs; }

bool TikMaintenanceHeld() { return gMaintenanceHeld > 0; }

bool TikWorkLockHeld(const QString& tik) {
    const WorkLock& held = Held();
    return held.fd >= 0 && held.tik == tik;
}

TikLockOutcome HoldTikWorkLock(const QString& tik) {
    TikLockOutcome out;
    out.lockFile = LockPath(tik);
    if (TikWorkLockHeld(tik)) {
        out.kind = TikLockOutcome::Kind::Held;
        return out;
    }
    ReleaseTikWorkLock();
    const int fd = OpenLockFile(tik, true, out);
    if (fd < 0) return out;
    if (TakeLock(fd, TikLockMode::Shared, TikMaintenanceWaitMs(), out) == TikLockOutcome::Kind::Held) {
        Held() = {fd, tik};
        return out;
    }
    if (out.kind == TikLockOutcome::Kind::Refused) NameWhoHolds(fd, tik, false, out);
    ::close(fd);
    return out;
}

void ReleaseTikWorkLock() {
    WorkLock& held = Held();
    if (held.fd >= 0) ::close(held.fd);
    held.fd = -1;
    held.tik.clear();
}

QStringList StationsWorkingIn(const QString& tik) {
    QStringList folders{gRoot};
    for (int n = 1; n <= 50; ++n) folders << gRoot + QStringLiteral("tt") + PadZeros(n, 2) + QStringLiteral("\\");
    const QString own = HostPath(CurrentFolder());
    QStringList working;
    for (const QString& folder : folders) {
        const QString host = HostPath(folder);
        if (host.isEmpty() || QDir(host) == QDir(own)) continue;
        const QString numfl = HostPath(folder + QStringLiteral("numfl"));
        if (!FileExists(numfl)) continue;
        if (RunningStem(numfl).left(4) == tik) working << StationHolderName(folder);
    }
    return working;
}

bool StationRunsWith(const QString& folder, const QString& tik) {
    QString numfl = folder;
    if (!numfl.endsWith(QLatin1Char('\\'))) numfl += QLatin1Char('\\');
    const QString host = HostPath(numfl + QStringLiteral("numfl"));
    if (host.isEmpty()) return true;
    const int fd = OpenRegularFile(host, O_RDONLY);
    if (fd < 0) return errno != ENOENT && errno != ENOTDIR;
    bool runs = true;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        runs = false;
    } else if (errno == EWOULDBLOCK) {
        RecNumfl rec{};
        // A stem that cannot be read may name the file.
        if (::pread(fd, &rec, sizeof rec, 0) >= 6) runs = rec.stem.str().left(4) == tik;
    }
    ::close(fd);
    return runs;
}

TikMaintenanceLock::TikMaintenanceLock(int waitMs) : TikMaintenanceLock(gTikNumber, waitMs) {}

TikMaintenanceLock::TikMaintenanceLock(const QString& tik, int waitMs) : tik_(tik) {
    const int ms = waitMs > 0 ? waitMs : TikMaintenanceWaitMs();
    WorkLock& held = Held();
    ownShared_ = held.fd >= 0 && held.tik == tik;
    outcome_.lockFile = LockPath(tik);
    // Held already by a step this one runs inside: the lock stays as it is.
    if (Maintained* outer = MaintainedFile(tik)) {
        ++outer->holders;
        fd_ = outer->fd;
        outcome_.kind = TikLockOutcome::Kind::Held;
        ++gMaintenanceHeld;
        return;
    }
    int fd = -1;
    if (ownShared_) {
        // The station's shared lock becomes the exclusive one in place; a
        // refusal leaves it shared.
        fd = held.fd;
    } else {
        fd = OpenLockFile(tik, false, outcome_);
        // A business file with no folder has nothing to hold alone.
        if (fd < 0 && outcome_.kind == TikLockOutcome::Kind::NoFolder) {
            outcome_.kind = TikLockOutcome::Kind::Unavailable;
            outcome_.error = ENOENT;
            outcome_.atOpen = true;
        }
    }
    if (fd >= 0 && TakeLock(fd, TikLockMode::Exclusive, ms, outcome_) == TikLockOutcome::Kind::Held) fd_ = fd;
    if (fd_ < 0) {
        if (outcome_.kind == TikLockOutcome::Kind::Refused) NameWhoHolds(fd, tik, true, outcome_);
        if (fd >= 0 && !ownShared_) ::close(fd);
        return;
    }
    // Stations that wait to enter learn who holds the file.
    const QByteArray station = CurrentFolderShown().toUtf8();
    if (::ftruncate(fd_, 0) == 0) (void)!::pwrite(fd_, station.constData(), std::size_t(station.size()), 0);
    MaintainedFiles().push_back({tik, fd_, ownShared_, 1});
    ++gMaintenanceHeld;
}

TikMaintenanceLock::~TikMaintenanceLock() { release(); }

bool TikMaintenanceLock::lockFile(struct stat& st) const { return fd_ >= 0 && ::fstat(fd_, &st) == 0; }

void TikMaintenanceLock::release() {
    if (fd_ < 0) return;
    --gMaintenanceHeld;
    const int fd = fd_;
    fd_ = -1;
    // Another maintenance lock of this station still holds the file: the
    // lock and the station it names stay.
    std::vector<Maintained>& files = MaintainedFiles();
    const auto it = std::find_if(files.begin(), files.end(), [this](const Maintained& m) { return m.tik == tik_; });
    if (it != files.end() && --it->holders > 0) return;
    const bool ownShared = it != files.end() ? it->ownShared : ownShared_;
    if (it != files.end()) files.erase(it);
    (void)!::ftruncate(fd, 0);
    if (!ownShared) {
        ::close(fd);
        return;
    }
    // Back to shared in place: no other station holds a lock of the file
    // now, so nothing can come between. Should the conversion be refused
    // all the same, the station keeps the file alone rather than work in it
    // without a lock; it lets it go when it leaves the file.
    while (!SetTikLock(fd, TikLockMode::Shared) && errno == EINTR) {
    }
}

TikReadLock::TikReadLock(const QString& tik, int waitMs) : tik_(tik) {
    outcome_.lockFile = LockPath(tik);
    if (!IsTikFolderNumber(tik)) return;
    const QString folder = HostPath(gRoot + tik);
    if (folder.isEmpty()) return;
    // A folder that is not there holds nothing to read; a link or anything
    // else at its name is looked at no further than the lock's opening.
    const CheckedPlace place = CheckPlace(folder);
    struct stat st {};
    const int err = !place.ok() ? place.error
                    : place.name.isEmpty() || ::fstatat(place.folder.get(), place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
                        ? 0
                        : errno;
    if (err == ENOENT || err == ENOTDIR) {
        outcome_.kind = TikLockOutcome::Kind::NoFolder;
        refusal_ = Refusal::None;
        return;
    }
    // The current business file is held by the station's own lock (shared,
    // or for maintenance), which a second lock of this station would meet.
    if (tik == gTikNumber) {
        outcome_.kind = TikLockOutcome::Kind::Held;
    } else {
        const int fd = OpenLockFile(tik, true, outcome_);
        if (fd < 0) return;
        switch (TakeLock(fd, TikLockMode::Reading, waitMs, outcome_)) {
        case TikLockOutcome::Kind::Held:
            fd_ = fd;
            break;
        case TikLockOutcome::Kind::Refused:
            NameWhoHolds(fd, tik, false, outcome_);
            ::close(fd);
            refusal_ = Refusal::Maintained;
            return;
        default:
            ::close(fd);
            return;
        }
    }
    // Under the shared lock no swap begins or ends: a restore found cut off
    // stays so until the file is entered.
    if (SwapPending(RestoreJournalPath(tik))) {
        refusal_ = Refusal::RestorePending;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return;
    }
    refusal_ = Refusal::None;
}

TikReadLock::~TikReadLock() {
    if (fd_ >= 0) ::close(fd_);
}

QString BusinessFileOfPath(const QString& path) {
    const QString host = HostPath(path);
    const QString rootHost = HostPath(gRoot);
    if (host.isEmpty() || rootHost.isEmpty()) return {};
    const QString folder = QFileInfo(host).absolutePath();
    const QString tik = QFileInfo(folder).fileName();
    if (!IsTikFolderNumber(tik)) return {};
    // Both reached with no link followed: a path through a link is of no
    // business file.
    const UniqueFd here(OpenFolderChecked(folder)), own(OpenFolderChecked(rootHost + u'/' + tik));
    struct stat a {}, b {};
    return here.valid() && own.valid() && ::fstat(here.get(), &a) == 0 && ::fstat(own.get(), &b) == 0 &&
                   a.st_dev == b.st_dev && a.st_ino == b.st_ino
               ? tik
               : QString();
}

} // namespace kem
