#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/FolderSharing.h"
#include "platform/RegularFile.h"
#include "platform/cp1255.h"

namespace kem {

bool FileExists(const QString& path) {
    const QFileInfo fi(HostPath(path));
    return fi.exists() && fi.isFile();
}

FileLook LookAtFile(const QString& path) {
    const QString host = HostPath(path);
    if (host.isEmpty()) return {};
    struct stat st {};
    if (::stat(QFile::encodeName(host).constData(), &st) != 0) {
        // Only a name that is not there is absent.
        if (errno == ENOENT || errno == ENOTDIR) return {};
        return {FileLook::Unknown, FileErrorFromErrno(errno)};
    }
    return {S_ISREG(st.st_mode) ? FileLook::File : FileLook::Absent, 0};
}

bool FileIsThere(const QString& path) {
    const FileLook look = LookAtFile(path);
    if (look.state == FileLook::Unknown) throw FileError(look.error, path);
    return look.state == FileLook::File;
}

bool FolderExists(const QString& path) {
    const QString h = HostPath(path);
    return !h.isEmpty() && QFileInfo(h).isDir();
}

qint64 FileSize(const QString& path) {
    const QFileInfo fi(HostPath(path));
    return fi.exists() && fi.isFile() ? fi.size() : -1;
}

QDateTime FileLastModified(const QString& path) { return QFileInfo(HostPath(path)).lastModified(); }

bool CreateFolder(const QString& path) {
    const QString h = HostPath(path);
    return !h.isEmpty() && MakeSharedFolders(h);
}

namespace {

// Reads the open file `in` (host path `src`) to its end into `out`; each
// whole record of `recordLength` bytes passes through `change` first.
void CopyInto(int in, const QString& src, FileRewrite& out, int recordLength,
              const std::function<void(char*)>& change) {
    const qsizetype length = std::max(1, recordLength);
    const qsizetype size = std::max<qsizetype>(length, qsizetype(kCopyBlockBytes) / length * length);
    QByteArray block(size, Qt::Uninitialized);
    qsizetype have = 0;
    for (;;) {
        const ssize_t got = ::read(in, block.data() + have, size_t(size - have));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw FileError(FileErrorFromErrno(errno), src);
        have += got;
        const qsizetype whole = got == 0 ? have : have / length * length;
        if (change)
            for (qsizetype at = 0; at + length <= whole; at += length) change(block.data() + at);
        out.write(block.constData(), whole);
        have -= whole;
        if (have > 0) std::memmove(block.data(), block.data() + whole, size_t(have));
        if (got == 0) break;
    }
}

struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
};

} // namespace

namespace {

FileCopy CopyOver(const QString& from, const QString& to, bool overwrite, int recordLength,
                  const std::function<void(char* record)>& change,
                  const std::function<void(const QString&)>& beforeInPlace = {}, bool ownSource = false) {
    FileCopy result;
    const QString src = HostPath(from);
    const QString dst = HostPath(to);
    if (src.isEmpty() || dst.isEmpty()) {
        result.error = kErrPathNotFound;
        result.sourceFailed = src.isEmpty();
        return result;
    }
    struct stat st {};
    if (!overwrite && ::lstat(QFile::encodeName(dst).constData(), &st) == 0) {
        result.error = kErrFileExists;
        return result;
    }
    const int in = OpenRegularFile(src, ownSource ? O_RDONLY | O_NOFOLLOW : O_RDONLY);
    if (in < 0) {
        result.error = ownSource && errno == ELOOP ? kErrPermissionDenied : FileErrorFromErrno(errno);
        result.sourceFailed = true;
        return result;
    }
    const FdCloser closeIn{in};
    if (ownSource && (::fstat(in, &st) != 0 || st.st_uid != ::geteuid() ||
                      (!from.startsWith(u'/') && PathGoesThroughFolderLink(from)))) {
        result.error = kErrPermissionDenied;
        result.sourceFailed = true;
        return result;
    }
    std::optional<FileRewrite> out;
    try {
        out.emplace(dst, QString());
        CopyInto(in, src, *out, recordLength, change);
        if (beforeInPlace) beforeInPlace(out->tempPath());
        if (overwrite) {
            out->commit();
        } else if (!out->commitAsNew()) {
            result.error = kErrFileExists;
            return result;
        }
        result.outcome = FileCopy::Copied;
    } catch (const FileError& e) {
        result.error = e.number();
        result.sourceFailed = e.path() == src;
        if (out && out->renamed()) result.outcome = FileCopy::CopiedUnflushed;
    }
    return result;
}

} // namespace

FileCopy CopyFileTo(const QString& from, const QString& to, bool overwrite) {
    return CopyOver(from, to, overwrite, 1, {});
}

FileCopy CopyOwnFileTo(const QString& from, const QString& to, bool overwrite) {
    return CopyOver(from, to, overwrite, 1, {}, {}, true);
}

FileCopy CopyRecordsOver(const QString& from, const QString& to, int recordLength,
                         const std::function<void(char* record)>& change,
                         const std::function<void(const QString& copyHostPath)>& beforeInPlace) {
    return CopyOver(from, to, true, recordLength, change, beforeInPlace);
}

bool DeleteFile(const QString& path) {
    const QString h = HostPath(path);
    return !h.isEmpty() && QFile::remove(h);
}

int RemoveFile(const QString& path) {
    const QString h = HostPath(path);
    if (h.isEmpty()) return kErrNone;
    if (::unlink(QFile::encodeName(h).constData()) == 0 || errno == ENOENT) return kErrNone;
    return FileErrorFromErrno(errno);
}

QStringList ListFiles(const QString& folder, const QString& pattern) {
    const QString h = HostPath(folder);
    if (h.isEmpty()) return {};
    QDir d(h);
    d.setNameFilters({pattern});
    d.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    d.setSorting(QDir::Name | QDir::IgnoreCase);
    return d.entryList();
}

QStringList ListFolders(const QString& folder) {
    const QString h = HostPath(folder);
    if (h.isEmpty()) return {};
    return QDir(h).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

int OpenRegularFile(const QString& hostPath, int flags, int mode) {
    if (hostPath.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    // Without O_NONBLOCK the open of a FIFO itself waits for a writer.
    const int fd = ::open(QFile::encodeName(hostPath).constData(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        ::close(fd);
        errno = e;
        return -1;
    }
    if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (flags & O_CREAT) ShareCreatedFile(fd, hostPath);  // other users' stations write it too
    return fd;
}

bool ReadRegularFile(const QString& hostPath, qint64 maxBytes, QByteArray& out) {
    out.clear();
    const int fd = OpenRegularFile(hostPath, O_RDONLY);
    if (fd < 0) return false;
    // The buffer is sized by what the file holds, never by the limit; a file
    // that grows while it is read takes more room as it comes, up to one
    // byte past the limit, which tells it is too large.
    struct stat st {};
    const qint64 cap = std::min<qint64>(maxBytes, std::numeric_limits<qsizetype>::max() - 1) + 1;
    bool ok = maxBytes >= 0 && ::fstat(fd, &st) == 0 && st.st_size <= maxBytes;
    QByteArray bytes;
    qint64 filled = 0;
    if (ok) bytes.resize(qsizetype(std::min<qint64>(qint64(st.st_size) + 1, cap)));
    while (ok) {
        if (filled == bytes.size()) {
            if (filled >= cap) break;
            bytes.resize(qsizetype(std::min<qint64>(std::max<qint64>(filled * 2, 4096), cap)));
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, std::size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        filled += n;
    }
    ::close(fd);
    ok = ok && filled <= maxBytes;
    if (ok) {
        bytes.truncate(qsizetype(filled));
        out = std::move(bytes);
    }
    return ok;
}

QStringList ReadCp1255Lines(const QString& path) {
    QByteArray bytes;
    if (!ReadRegularFile(HostPath(path), qint64(256) << 20, bytes)) return {};
    QString text = FromCp1255(bytes);
    text.remove(QChar('\r'));
    QStringList lines = text.split(QChar('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

} // namespace kem
