/*
 * Finds the local process that holds a file's whole-file write lock by walking /proc. Each numeric
 * folder is a process, and each entry of its fd folder is compared with the target file by device
 * and inode. A match counts only when its fdinfo lists the lock, so a process that merely has the
 * file open is passed over. The first holder found ends the search; its user comes from its status
 * file, and when that is this program's own user the two logins are compared too.
 */
#include "platform/LockHolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>

namespace kem {
namespace {

// A file that cannot be read gives an empty array, the same as an empty file, so the callers
// simply find no matching line in it.
QByteArray ReadProcFile(const QByteArray& path) {
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Whether the open file description `fd` of process `pid` holds a whole-file
// write lock: the lock lines the system lists for that description alone.
bool DescriptionHoldsWriteLock(const QByteArray& pid, const char* fd) {
    const QByteArray info = ReadProcFile("/proc/" + pid + "/fdinfo/" + fd);
    for (const QByteArray& line : info.split('\n')) {
        if (!line.startsWith("lock:")) continue;
        const QList<QByteArray> f = line.simplified().split(' ');
        // "lock: 1: FLOCK ADVISORY WRITE <pid> <dev>:<inode> 0 EOF"
        if (f.size() >= 5 && f[2] == "FLOCK" && f[4] == "WRITE") return true;
    }
    return false;
}

std::optional<uint> RealUidOf(const QByteArray& pid) {
    const QByteArray status = ReadProcFile("/proc/" + pid + "/status");
    for (const QByteArray& line : status.split('\n')) {
        if (!line.startsWith("Uid:")) continue;
        const QList<QByteArray> f = line.simplified().split(' ');
        bool ok = false;
        // The first number of the line is the real user id; the effective, saved and file-system
        // ids follow it.
        const uint uid = f.value(1).toUInt(&ok);
        if (ok) return uid;
    }
    return std::nullopt;
}

QString UserNameOf(uint uid) {
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(uid_t(uid), &pw, buf, sizeof buf, &found) != 0 || !found || !found->pw_name) return {};
    return QString::fromLocal8Bit(found->pw_name);
}

// What tells one login of the computer from another: the kernel's login
// session of the process (unset in a process started outside any login),
// the desktop session of its login and the display its windows go to.
struct Login {
    QByteArray session, desktopSession, display, wayland;
};

Login LoginOf(const QByteArray& pid) {
    Login l;
    const QByteArray session = ReadProcFile("/proc/" + pid + "/sessionid").trimmed();
    // 4294967295 is -1 as an unsigned number, the kernel's mark for no login session; left empty
    // here, it cannot count as a difference.
    if (session != "4294967295") l.session = session;
    for (const QByteArray& var : ReadProcFile("/proc/" + pid + "/environ").split('\0')) {
        if (var.startsWith("XDG_SESSION_ID=")) l.desktopSession = var.mid(15);
        else if (var.startsWith("DISPLAY=")) l.display = var.mid(8);
        else if (var.startsWith("WAYLAND_DISPLAY=")) l.wayland = var.mid(16);
    }
    return l;
}

// A value missing on either side proves nothing, so only two known, unequal values differ.
bool Differ(const QByteArray& a, const QByteArray& b) { return !a.isEmpty() && !b.isEmpty() && a != b; }

bool OtherLogin(const Login& a, const Login& b) {
    return Differ(a.session, b.session) || Differ(a.desktopSession, b.desktopSession) || Differ(a.display, b.display) ||
           Differ(a.wayland, b.wayland);
}

} // namespace

bool LocalLockHolder::sameUser() const { return uid == uint(::getuid()); }

std::optional<LocalLockHolder> FindLocalLockHolder(const QString& hostPath) {
    struct stat target {};
    if (hostPath.isEmpty() || ::stat(QFile::encodeName(hostPath).constData(), &target) != 0) return std::nullopt;
    DIR* procs = ::opendir("/proc");
    if (!procs) return std::nullopt;
    std::optional<LocalLockHolder> holder;
    while (!holder) {
        const dirent* p = ::readdir(procs);
        if (!p) break;
        const QByteArray pid(p->d_name);
        bool numeric = false;
        const qint64 number = pid.toLongLong(&numeric);
        if (!numeric || number <= 0) continue;
        const int fdDir = ::open(("/proc/" + pid + "/fd").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fdDir < 0) continue;  // gone, or not this user's to look at
        // From here the stream owns fdDir: closedir closes both, and only a failed fdopendir
        // leaves the descriptor to be closed by hand.
        DIR* fds = ::fdopendir(fdDir);
        if (!fds) {
            ::close(fdDir);
            continue;
        }
        while (const dirent* d = ::readdir(fds)) {
            if (d->d_name[0] == '.') continue;
            struct stat st {};
            // With flags 0 the link in /proc is followed to the open file itself, so a file
            // reached under another name still matches by device and inode.
            if (::fstatat(fdDir, d->d_name, &st, 0) != 0) continue;
            if (st.st_dev != target.st_dev || st.st_ino != target.st_ino) continue;
            if (!DescriptionHoldsWriteLock(pid, d->d_name)) continue;
            const std::optional<uint> uid = RealUidOf(pid);
            if (!uid) continue;
            holder = LocalLockHolder{number, *uid, UserNameOf(*uid)};
            // For another user's process the logins are not compared and otherLogin stays false.
            if (holder->sameUser()) holder->otherLogin = OtherLogin(LoginOf(pid), LoginOf("self"));
            break;
        }
        ::closedir(fds);
    }
    ::closedir(procs);
    return holder;
}

} // namespace kem
