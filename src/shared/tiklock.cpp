#include "shared/tiklock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/records.h"
#include "shared/restoreswap.h"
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

QString LockPath(const QString& tik) { return gRoot + tik + QStringLiteral("\\") + tik + QStringLiteral(".lck"); }

// The lock file of business file `tik`, opened for reading and writing
// (created when missing), or for reading only when this station may not
// write in the folder (a shared lock needs no more); -1 when the folder
// is missing or the file cannot be opened.
int OpenLockFile(const QString& tik, bool readOnlyWillDo) {
    const QString host = HostPath(LockPath(tik));
    if (host.isEmpty() || !QFileInfo(QFileInfo(host).path()).isDir()) return -1;
    const QByteArray name = QFile::encodeName(host);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || !readOnlyWillDo || (errno != EACCES && errno != EROFS && errno != EPERM)) return fd;
    return ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

// The stem in a station's numfl while its program runs; empty when it does
// not run (its lock can be taken) or has no numfl.
QString RunningStem(const QString& hostNumfl) {
    const int fd = ::open(QFile::encodeName(hostNumfl).constData(), O_RDONLY | O_CLOEXEC);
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

enum class Taken { Yes, Refused, Unavailable };

// A lock of an open lock file, waited for up to `ms` while another holds
// one in the way.
Taken TakeLock(int fd, TikLockMode mode, int ms) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (SetTikLock(fd, mode)) return Taken::Yes;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) return Taken::Unavailable;
        if (waited.elapsed() >= ms) return Taken::Refused;
        QThread::msleep(20);
    }
}

} // namespace

bool SetTikLock(int fd, TikLockMode mode) {
    struct flock fl {};
    fl.l_type = mode == TikLockMode::Exclusive ? F_WRLCK : mode == TikLockMode::Shared ? F_RDLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

void SetTikMaintenanceWaitForTests(int ms) { gMaintenanceWaitMs = ms; }

int TikMaintenanceWaitMs() { return gMaintenanceWaitMs > 0 ? gMaintenanceWaitMs : kTikMaintenanceWaitMs; }

bool TikMaintenanceHeld() { return gMaintenanceHeld > 0; }

bool TikWorkLockHeld(const QString& tik) {
    const WorkLock& held = Held();
    return held.fd >= 0 && held.tik == tik;
}

bool HoldTikWorkLock(const QString& tik, QString* maintainer) {
    if (maintainer) maintainer->clear();
    if (TikWorkLockHeld(tik)) return true;
    ReleaseTikWorkLock();
    const int fd = OpenLockFile(tik, true);
    if (fd < 0) return true;
    switch (TakeLock(fd, TikLockMode::Shared, TikMaintenanceWaitMs())) {
    case Taken::Yes:
        Held() = {fd, tik};
        return true;
    case Taken::Unavailable:
        ::close(fd);
        return true;
    case Taken::Refused:
        if (maintainer) *maintainer = MaintainingStation(fd);
        ::close(fd);
        return false;
    }
    return true;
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
        if (!QFileInfo(numfl).isFile()) continue;
        if (RunningStem(numfl).left(4) == tik) {
            QString shown = folder;
            if (shown.endsWith(u'\\')) shown.chop(1);
            working << shown;
        }
    }
    return working;
}

TikMaintenanceLock::TikMaintenanceLock(int waitMs) {
    const int ms = waitMs > 0 ? waitMs : TikMaintenanceWaitMs();
    WorkLock& held = Held();
    ownShared_ = held.fd >= 0 && held.tik == gTikNumber;
    if (ownShared_) {
        // The station's shared lock becomes the exclusive one in place; a
        // refusal leaves it shared.
        if (TakeLock(held.fd, TikLockMode::Exclusive, ms) == Taken::Yes) fd_ = held.fd;
    } else {
        const int fd = OpenLockFile(gTikNumber, false);
        if (fd >= 0 && TakeLock(fd, TikLockMode::Exclusive, ms) == Taken::Yes) fd_ = fd;
        else if (fd >= 0) ::close(fd);
    }
    if (fd_ < 0) {
        others_ = StationsWorkingIn(gTikNumber);
        return;
    }
    // Stations that wait to enter learn who holds the file.
    const QByteArray station = CurrentFolderShown().toUtf8();
    if (::ftruncate(fd_, 0) == 0) (void)!::pwrite(fd_, station.constData(), std::size_t(station.size()), 0);
    ++gMaintenanceHeld;
}

TikMaintenanceLock::~TikMaintenanceLock() { release(); }

void TikMaintenanceLock::release() {
    if (fd_ < 0) return;
    (void)!::ftruncate(fd_, 0);
    --gMaintenanceHeld;
    const int fd = fd_;
    fd_ = -1;
    if (!ownShared_) {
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
    if (!IsTikFolderNumber(tik)) return;
    const QString folder = HostPath(gRoot + tik);
    if (folder.isEmpty()) return;
    // A folder that is not there holds nothing to read.
    if (!QFileInfo(folder).exists()) {
        refusal_ = Refusal::None;
        return;
    }
    // The current business file is held by the station's own lock (shared,
    // or for maintenance), which a second lock of this station would meet.
    if (tik != gTikNumber) {
        const int fd = OpenLockFile(tik, true);
        if (fd < 0) return;
        switch (TakeLock(fd, TikLockMode::Shared, waitMs)) {
        case Taken::Yes:
            fd_ = fd;
            break;
        case Taken::Refused:
            ::close(fd);
            refusal_ = Refusal::Maintained;
            return;
        case Taken::Unavailable:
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
    const QFileInfo folder(QFileInfo(host).absolutePath());
    const QString tik = folder.fileName();
    if (!IsTikFolderNumber(tik)) return {};
    const QString here = folder.canonicalFilePath();
    const QString own = QFileInfo(rootHost + u'/' + tik).canonicalFilePath();
    return !here.isEmpty() && here == own ? tik : QString();
}

} // namespace kem
