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
#include "platform/Interaction.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/records.h"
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

int MaintenanceWaitMs() { return gMaintenanceWaitMs > 0 ? gMaintenanceWaitMs : kTikMaintenanceWaitMs; }

QString LockPath(const QString& tik) { return gRoot + tik + QStringLiteral("\\") + tik + QStringLiteral(".lck"); }

int OpenLockFile(const QString& tik) {
    const QString host = HostPath(LockPath(tik));
    if (host.isEmpty() || !QFileInfo(QFileInfo(host).path()).isDir()) return -1;
    return ::open(QFile::encodeName(host).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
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

enum class SharedLock { Taken, Refused, Unavailable };

// The shared lock of an open lock file, waited for up to `ms`.
SharedLock TakeShared(int fd, int ms) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) return SharedLock::Taken;
        if (errno != EWOULDBLOCK && errno != EINTR) return SharedLock::Unavailable;
        if (waited.elapsed() >= ms) return SharedLock::Refused;
        QThread::msleep(20);
    }
}

// The exclusive lock of an open lock file, waited for up to `ms`.
bool TakeExclusive(int fd, int ms) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() >= ms) return false;
        QThread::msleep(20);
    }
}

bool AskToWaitAgain(const QString& tik, const QString& station);

// The station's shared lock taken again after it was let go. While another
// station holds the file for maintenance it is waited for as on entry;
// false when the user gave up: the station then holds no lock of the file.
bool RetakeShared(WorkLock& held) {
    for (;;) {
        if (TakeShared(held.fd, MaintenanceWaitMs()) != SharedLock::Refused) return true;
        if (!AskToWaitAgain(held.tik, MaintainingStation(held.fd))) {
            ::close(held.fd);
            held.fd = -1;
            held.tik.clear();
            return false;
        }
    }
}

// Asked when the file stayed held for maintenance: true to wait again.
bool AskToWaitAgain(const QString& tik, const QString& station) {
    Beep();
    MsgBoxRequest r;
    r.text = QStringLiteral("לא ניתן להיכנס כעת לתיק ") + tik + QStringLiteral("\n") +
             QStringLiteral("כי מתבצעת בו פעולת תחזוקה בתחנה אחרת") +
             (station.isEmpty() ? QString() : QStringLiteral(":\n") + station) + QStringLiteral("\n") +
             QStringLiteral("ניתן לנסות שוב בסיום הפעולה באותה תחנה");
    r.title = ProgramTitle();
    r.buttons = MsgButtons::RetryCancel;
    r.icon = MsgIcon::Exclamation;
    return ShowMsgBox(r) == kMsgRetry;
}

} // namespace

void SetTikMaintenanceWaitForTests(int ms) { gMaintenanceWaitMs = ms; }

int TikMaintenanceWaitMs() { return MaintenanceWaitMs(); }

bool TikMaintenanceHeld() { return gMaintenanceHeld > 0; }

bool HoldTikWorkLock(const QString& tik) {
    WorkLock& held = Held();
    if (held.fd >= 0 && held.tik == tik) return true;
    ReleaseTikWorkLock();
    const int fd = OpenLockFile(tik);
    if (fd < 0) return true;
    for (;;) {
        const SharedLock taken = TakeShared(fd, MaintenanceWaitMs());
        if (taken == SharedLock::Unavailable) {
            ::close(fd);
            return true;
        }
        if (taken == SharedLock::Taken) break;
        if (!AskToWaitAgain(tik, MaintainingStation(fd))) {
            ::close(fd);
            return false;
        }
    }
    held.fd = fd;
    held.tik = tik;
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

TikMaintenanceLock::TikMaintenanceLock() : TikMaintenanceLock(0, true) {}

TikMaintenanceLock::TikMaintenanceLock(int waitMs) : TikMaintenanceLock(waitMs > 0 ? waitMs : MaintenanceWaitMs(), false) {}

TikMaintenanceLock::TikMaintenanceLock(int waitMs, bool tell) {
    WorkLock& held = Held();
    ownShared_ = held.fd >= 0 && held.tik == gTikNumber;
    if (ownShared_) {
        // The station's shared lock becomes the exclusive one: let go first,
        // so that a conversion refused half-way leaves nothing unknown.
        ::flock(held.fd, LOCK_UN);
        if (TakeExclusive(held.fd, waitMs)) fd_ = held.fd;
        else if (!RetakeShared(held)) ownShared_ = false;
    } else {
        const int fd = OpenLockFile(gTikNumber);
        if (fd >= 0 && TakeExclusive(fd, waitMs)) fd_ = fd;
        else if (fd >= 0) ::close(fd);
    }
    if (fd_ >= 0) {
        // Stations that wait to enter learn who holds the file.
        const QByteArray station = CurrentFolderShown().toUtf8();
        if (::ftruncate(fd_, 0) == 0) (void)!::pwrite(fd_, station.constData(), std::size_t(station.size()), 0);
        ++gMaintenanceHeld;
        return;
    }
    if (!tell) return;
    QStringList stations = StationsWorkingIn(gTikNumber);
    Beep();
    MsgBoxRequest r;
    r.text = QStringLiteral("לא ניתן לבצע את הפעולה כעת כי בתיק ") + gTikNumber +
             QStringLiteral(" עובדים כעת בתחנות נוספות") +
             (stations.isEmpty() ? QString() : QStringLiteral(":\n") + stations.join(QStringLiteral("\n"))) +
             QStringLiteral("\n") + QStringLiteral("נא צא מהתיק בכל התחנות האחרות ונסה שוב");
    ShowMsgBox(r);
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
    // A station that waits for the file alone may take it between the two
    // halves of the change: then the shared lock is waited for.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) RetakeShared(Held());
}

} // namespace kem
