/*
 * Makes files and folders take on the group and world access of the folder they were made in,
 * whatever the umask was. SharingBitsOf turns a folder's mode into the bits to hand down.
 * ShareCreatedFileIn and ShareMadeFolder add them through open descriptors, after trying to move
 * the item to the folder's group, and then strip what HiddenFromOthers names. Both return nothing,
 * so an item that cannot be changed stays as it was made.
 */
#include "platform/FolderSharing.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QFileInfo>

#include "platform/DataRoot.h"

namespace kem {
namespace {

bool StatOf(const QString& hostPath, struct stat& st) {
    return !hostPath.isEmpty() && ::stat(QFile::encodeName(hostPath).constData(), &st) == 0;
}

// A folder shared with its group that keeps the others out gives them
// nothing of what is made in it either, whatever the user's umask: the
// others' bits the folder itself does not give (none for a folder o-rwx).
mode_t HiddenFromOthers(mode_t folderMode, mode_t sharing) {
    // Zero here means nothing is stripped: without group write, or with world write, the item's
    // own bits for others stand.
    if (!(sharing & S_IWGRP) || (sharing & S_IWOTH)) return 0;
    mode_t hidden = 0;
    if (!(folderMode & S_IROTH)) hidden |= S_IROTH;
    if (!(folderMode & S_IWOTH)) hidden |= S_IWOTH;
    if (!(folderMode & S_IXOTH)) hidden |= S_IXOTH;
    return hidden;
}

} // namespace

mode_t SharingBitsOf(mode_t folderMode) {
    mode_t bits = 0;
    if (folderMode & S_IWGRP) bits |= S_IRGRP | S_IWGRP;
    if (folderMode & S_IWOTH) bits |= S_IROTH | S_IWOTH;
    return bits;
}

mode_t FolderSharingBits(const QString& hostFolder) {
    struct stat st {};
    if (!StatOf(hostFolder, st) || !S_ISDIR(st.st_mode)) return 0;
    return SharingBitsOf(st.st_mode);
}

void ShareCreatedFileIn(int fd, int folder) {
    struct stat dir {};
    if (fd < 0 || folder < 0 || ::fstat(folder, &dir) != 0 || !S_ISDIR(dir.st_mode)) return;
    mode_t bits = SharingBitsOf(dir.st_mode);
    if (bits == 0) return;
    struct stat st {};
    // Changing mode or group is the owner's right, so a file that already belonged to another user
    // is left alone.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return;
    // The group's bits serve the folder's group only.
    if ((bits & S_IWGRP) && st.st_gid != dir.st_gid && ::fchown(fd, uid_t(-1), dir.st_gid) != 0)
        bits &= ~mode_t(S_IRGRP | S_IWGRP);
    const mode_t mode = st.st_mode & 07777;
    // Folder 0770 and file 0644: bits are 0060 and hidden is 0007, so 0664 becomes 0660.
    const mode_t shared = (mode | bits) & ~HiddenFromOthers(dir.st_mode, bits);
    if (shared != mode) (void)::fchmod(fd, shared);
}

void ShareCreatedFile(int fd, const QString& hostPath) {
    const UniqueFd folder(OpenFolderChecked(QFileInfo(hostPath).path()));
    ShareCreatedFileIn(fd, folder.get());
}

void ShareMadeFolder(int made, int parent) {
    struct stat up {}, st {};
    if (::fstat(parent, &up) != 0 || ::fstat(made, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return;
    mode_t bits = SharingBitsOf(up.st_mode);
    if (bits == 0) return;
    // Searching the folder goes with reading it.
    if (bits & S_IRGRP) bits |= S_IXGRP;
    if (bits & S_IROTH) bits |= S_IXOTH;
    // With the group's bits dropped, HiddenFromOthers returns 0 as well, so others keep what the
    // umask gave them.
    if ((bits & S_IWGRP) && st.st_gid != up.st_gid && ::fchown(made, uid_t(-1), up.st_gid) != 0) bits &= ~mode_t(S_IRWXG);
    if (up.st_mode & S_ISGID) bits |= S_ISGID;
    const mode_t mode = st.st_mode & 07777;
    // Parent 02770 and new folder 0755: bits are 02070 and hidden is 0007, so the result is 02770.
    const mode_t shared = (mode | bits) & ~HiddenFromOthers(up.st_mode, bits);
    if (shared != mode) (void)::fchmod(made, shared);
}

bool MakeSharedFolders(const QString& hostFolder) {
    const int err = MakeFoldersChecked(hostFolder);
    errno = err;
    return err == 0;
}

bool MakeSharedFoldersOutsideData(const QString& hostFolder) {
    QStringList missing;
    // The missing folders must be listed before mkpath, since afterwards they cannot be told from
    // older ones. Prepending puts the outermost first, so each parent has its final sharing before
    // its child copies it.
    for (QString at = QDir::cleanPath(hostFolder); !at.isEmpty() && !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString up = QFileInfo(at).path();
        if (up == at) break;
        at = up;
    }
    if (!QDir().mkpath(hostFolder)) return false;
    for (const QString& made : missing) {
        const QByteArray name = QFile::encodeName(made);
        const UniqueFd parent(::open(QFile::encodeName(QFileInfo(made).path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        const UniqueFd folder(::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // A folder that cannot be opened keeps its mode, and the call still succeeds because the
        // folder exists.
        if (parent.valid() && folder.valid()) ShareMadeFolder(folder.get(), parent.get());
    }
    return true;
}

bool MadeByAnotherUserUnshared(const QString& hostPath) {
    struct stat st {};
    if (!StatOf(hostPath, st) || st.st_uid == ::geteuid()) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace kem
