#include "platform/FolderSharing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QFileInfo>

namespace kem {
namespace {

bool StatOf(const QString& hostPath, struct stat& st) {
    return !hostPath.isEmpty() && ::stat(QFile::encodeName(hostPath).constData(), &st) == 0;
}

} // namespace

mode_t FolderSharingBits(const QString& hostFolder) {
    struct stat st {};
    if (!StatOf(hostFolder, st) || !S_ISDIR(st.st_mode)) return 0;
    mode_t bits = 0;
    if (st.st_mode & S_IWGRP) bits |= S_IRGRP | S_IWGRP;
    if (st.st_mode & S_IWOTH) bits |= S_IROTH | S_IWOTH;
    return bits;
}

void ShareCreatedFile(int fd, const QString& hostPath) {
    const QString folder = QFileInfo(hostPath).path();
    struct stat dir {};
    if (fd < 0 || !StatOf(folder, dir)) return;
    mode_t bits = FolderSharingBits(folder);
    if (bits == 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return;
    // The group's bits serve the folder's group only.
    if ((bits & S_IWGRP) && st.st_gid != dir.st_gid && ::fchown(fd, uid_t(-1), dir.st_gid) != 0)
        bits &= ~mode_t(S_IRGRP | S_IWGRP);
    const mode_t mode = st.st_mode & 07777;
    if ((mode | bits) != mode) (void)::fchmod(fd, mode | bits);
}

bool MakeSharedFolders(const QString& hostFolder) {
    QStringList missing;
    for (QString at = QDir::cleanPath(hostFolder); !at.isEmpty() && !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString up = QFileInfo(at).path();
        if (up == at) break;
        at = up;
    }
    if (!QDir().mkpath(hostFolder)) return false;
    for (const QString& made : missing) {
        const QString parent = QFileInfo(made).path();
        struct stat up {}, st {};
        if (!StatOf(parent, up) || !StatOf(made, st) || st.st_uid != ::geteuid()) continue;
        mode_t bits = FolderSharingBits(parent);
        if (bits == 0) continue;
        // Searching the folder goes with reading it.
        if (bits & S_IRGRP) bits |= S_IXGRP;
        if (bits & S_IROTH) bits |= S_IXOTH;
        const QByteArray name = QFile::encodeName(made);
        if ((bits & S_IWGRP) && st.st_gid != up.st_gid && ::chown(name.constData(), uid_t(-1), up.st_gid) != 0)
            bits &= ~mode_t(S_IRWXG);
        if (up.st_mode & S_ISGID) bits |= S_ISGID;
        const mode_t mode = st.st_mode & 07777;
        if ((mode | bits) != mode) (void)::chmod(name.constData(), mode | bits);
    }
    return true;
}

bool MadeByAnotherUserUnshared(const QString& hostPath) {
    struct stat st {};
    if (!StatOf(hostPath, st) || st.st_uid == ::geteuid()) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace kem
