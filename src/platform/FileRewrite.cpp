#include "platform/FileRewrite.h"

#include <cerrno>
#include <cstdio>

#include <cstdlib>

#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FolderSharing.h"
#include "platform/RecordFileDamage.h"

namespace kem {
namespace {

// The new name of a file is on disk once its folder is: a flush that fails
// leaves the write unsaved, though the new contents stand under the name.
void syncFolder(int folder, const QString& name) {
    if (!FlushFolderIn(folder)) throw FileReplacedUnflushed(FileErrorFromErrno(errno), name);
}

void writeAll(int fd, const char* p, qsizetype n, const QString& path) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, size_t(n));
        if (w < 0) {
            if (errno == EINTR) continue;
            throw FileError(FileErrorFromErrno(errno), path);
        }
        p += w;
        n -= w;
    }
}

// The process's file-creation mask, read without changing it.
mode_t CurrentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            const uint v = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return mode_t(v & 0777);
        }
    }
    return 022;
}

// The lock a writer holds on its temporary: one byte far past any data, as
// the record files' lock, owned by the open file.
constexpr off_t kTempLockByte = off_t(0x7FFFFFFF00000000LL);

enum class TempLock { Taken, Held, None };

TempLock LockTemp(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kTempLockByte;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return TempLock::Taken;
    return errno == EAGAIN || errno == EACCES ? TempLock::Held : TempLock::None;
}

// A temporary's name: the target's name, ".tmp." and the six characters of
// mkostemp.
bool IsTempOf(const QString& name, const QString& targetName) {
    static const QLatin1String kTmp(".tmp.");
    if (name.size() != targetName.size() + kTmp.size() + 6 || !name.startsWith(targetName) ||
        QStringView(name).mid(targetName.size(), kTmp.size()) != kTmp)
        return false;
    for (QChar c : QStringView(name).right(6))
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) return false;
    return true;
}

// Removes the temporaries of earlier rewrites of the target whose writers
// are gone (see the header), found in the checked folder and removed there.
void RemoveStaleTemps(int folder, const QString& targetName) {
    QList<FolderEntry> entries;
    if (!ListIn(folder, entries)) return;
    const time_t now = ::time(nullptr);
    for (const FolderEntry& e : entries) {
        if (e.type != S_IFREG || !IsTempOf(e.name, targetName)) continue;
        const QByteArray name = QFile::encodeName(e.name);
        const UniqueFd fd(OpenIn(folder, name, O_RDWR | O_NONBLOCK | O_NOCTTY));
        if (!fd.valid()) continue;
        struct stat st {}, there {};
        // Removed while its lock is held here, so no writer takes it up;
        // and only while the name is still the file looked at.
        if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= FileRewrite::kStaleTempSeconds &&
            LockTemp(fd.get()) != TempLock::Held &&
            ::fstatat(folder, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_ino == st.st_ino &&
            there.st_dev == st.st_dev)
            ::unlinkat(folder, name.constData(), 0);
    }
}

// A temporary of the target's own, made in its checked folder with O_EXCL:
// a file or link already lying under the name is never opened.
int MakeTemp(int folder, const QByteArray& targetName, QByteArray& tempName) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = targetName + ".tmp.";
        for (int i = 0; i < 6; ++i) tempName += kChars[QRandomGenerator::global()->bounded(62)];
        const int fd = OpenIn(folder, tempName, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

unsigned NewFileMode() { return 0666 & ~CurrentUmask(); }

bool FlushFolder(const QString& hostFolder) {
    const UniqueFd folder(OpenFolderChecked(hostFolder));
    return folder.valid() && FlushFolderIn(folder.get());
}

bool FlushFolderIn(int folder) {
    const int fd = ReadableFolder(folder);
    if (fd < 0) return false;
    // A file system that flushes no folders (EINVAL, ENOTSUP, as some
    // network and FUSE mounts answer) keeps its names as it keeps them:
    // nothing more can be asked of it.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

FileRewrite::FileRewrite(const QString& target, const QString& temp, int mode, int group)
    : name_(target), target_(HostPath(target)) {
    (void)temp; // the rewrite goes through a unique file beside the target
    if (target_.isEmpty()) throw FileError(kErrPathNotFound, target);
    // The folder is checked once (no link on the way, nothing above the
    // data root) and everything after is done in it by name: a folder
    // swapped for a link since changes nothing of what is written where.
    CheckedPlace place = CheckPlace(target);
    if (!place.ok()) throw FileError(IsLinkRefusal(place.error) ? kErrBadRecordLength : FileErrorFromErrno(place.error), target);
    if (place.name.isEmpty()) throw FileError(kErrPathFileAccess, target);
    target_ = place.host;
    folder_ = std::move(place.folder);
    targetName_ = place.name;
    // A file marked damaged takes no write, whole or in part.
    if (!RecordFileDamage(target_).isEmpty()) throw FileError(kErrBadRecordLength, target);
    RemoveStaleTemps(folder_.get(), QFile::decodeName(targetName_));
    fd_ = MakeTemp(folder_.get(), targetName_, tempName_);
    if (fd_ < 0) throw FileError(FileErrorFromErrno(errno), target);
    temp_ = place.hostFolder + u'/' + QFile::decodeName(tempName_);
    LockTemp(fd_);
    mode_t m = 0;
    struct stat st {};
    if (mode != kKeepMode) m = mode_t(mode) & 07777;
    // The mode of the file under the name, never of what a link there leads to.
    else if (::fstatat(folder_.get(), targetName_.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) m = st.st_mode & 07777;
    else m = 0666 & ~CurrentUmask();
    // A group that cannot be given gets nothing of the file.
    if (group != kKeepGroup && ::fchown(fd_, uid_t(-1), gid_t(group)) != 0) m &= ~mode_t(0070);
    // A share that keeps no permissions refuses this; the rewrite goes on.
    (void)::fchmod(fd_, m);
    // The file put in place takes its folder's sharing as a new one does.
    if (mode == kKeepMode) ShareCreatedFileIn(fd_, folder_.get());
}

FileRewrite::~FileRewrite() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && folder_.valid() && !tempName_.isEmpty()) ::unlinkat(folder_.get(), tempName_.constData(), 0);
}

void FileRewrite::write(const void* data, qsizetype size) {
    if (fd_ < 0) throw FileError(kErrBadFileName, name_);
    writeAll(fd_, static_cast<const char*>(data), size, name_);
    hash_.add(data, size);
    written_ += size;
}

void FileRewrite::flush() {
    if (fd_ < 0) throw FileError(kErrBadFileName, name_);
    if (::fsync(fd_) != 0) throw FileError(FileErrorFromErrno(errno), name_);
    if (::fstat(fd_, &flushed_) != 0) throw FileError(FileErrorFromErrno(errno), name_);
    ::close(fd_);
    fd_ = -1;
}

WrittenFile FileRewrite::commit() {
    flush();
    if (::renameat(folder_.get(), tempName_.constData(), folder_.get(), targetName_.constData()) != 0)
        throw FileError(FileErrorFromErrno(errno), name_);
    committed_ = true;
    file_ = WrittenFile(name_, target_, flushed_, written_, hash_.result());
    syncFolder(folder_.get(), name_);
    return file_;
}

bool FileRewrite::commitAsNew() {
    flush();
    if (::renameat2(folder_.get(), tempName_.constData(), folder_.get(), targetName_.constData(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) return false;
        // A file system that cannot rename without replacing: the name is
        // looked at once more just before.
        if (errno != EINVAL && errno != ENOSYS) throw FileError(FileErrorFromErrno(errno), name_);
        struct stat st {};
        if (::fstatat(folder_.get(), targetName_.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) return false;
        if (::renameat(folder_.get(), tempName_.constData(), folder_.get(), targetName_.constData()) != 0)
            throw FileError(FileErrorFromErrno(errno), name_);
    }
    committed_ = true;
    file_ = WrittenFile(name_, target_, flushed_, written_, hash_.result());
    syncFolder(folder_.get(), name_);
    return true;
}

WrittenFile WriteFileAtomically(const QString& path, const QByteArray& data, int mode, int group) {
    const QString host = HostPath(path);
    if (host.isEmpty()) throw FileError(kErrPathNotFound, path);
    FileRewrite w(path, QString(), mode, group);
    w.write(data);
    return w.commit();
}

} // namespace kem
