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
#include <QRegularExpression>

#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/FolderSharing.h"
#include "platform/RecordFileDamage.h"
#include "platform/RegularFile.h"
#include "platform/WrittenFile.h"
#include "platform/cp1255.h"

namespace kem {

namespace {

// Looks at the name of a path in its folder, reached with no link followed,
// and at the name itself without following it: 0 with `st` filled, or the
// errno (ELOOP for a link at the name or on its way).
int LookAtName(const QString& host, struct stat& st) {
    if (host.isEmpty()) return ENOENT;
    const CheckedPlace place = CheckPlace(host);
    if (!place.ok()) return place.error;
    if (::fstatat(place.folder.get(), place.name.isEmpty() ? "" : place.name.constData(), &st,
                  AT_SYMLINK_NOFOLLOW | (place.name.isEmpty() ? AT_EMPTY_PATH : 0)) != 0)
        return errno;
    return S_ISLNK(st.st_mode) ? ELOOP : 0;
}

} // namespace

bool FileExists(const QString& path) { return LookAtFile(path).state == FileLook::File; }

FileLook LookAtFile(const QString& path) {
    const QString host = HostPath(path);
    if (host.isEmpty()) return {};
    // A link there is neither a file nor a free name.
    struct stat st {};
    if (const int err = LookAtName(host, st); err != 0) {
        // Only a name that is not there is absent.
        if (err == ENOENT || err == ENOTDIR) return {};
        return {FileLook::Unknown, FileErrorFromErrno(err), IsLinkRefusal(err)};
    }
    return {S_ISREG(st.st_mode) ? FileLook::File : FileLook::Absent, 0};
}

bool FileIsThere(const QString& path) {
    const FileLook look = LookAtFile(path);
    if (look.state == FileLook::Unknown) throw FileError(look.error, path);
    return look.state == FileLook::File;
}

bool FolderExists(const QString& path) {
    struct stat st {};
    return LookAtName(HostPath(path), st) == 0 && S_ISDIR(st.st_mode);
}

qint64 FileSize(const QString& path) {
    struct stat st {};
    return LookAtName(HostPath(path), st) == 0 && S_ISREG(st.st_mode) ? qint64(st.st_size) : -1;
}

QDateTime FileLastModified(const QString& path) {
    struct stat st {};
    if (LookAtName(HostPath(path), st) != 0) return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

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

// Makes the copy in a temporary beside the destination (a host path) through
// `fill`, and puts it in place: over the destination, or only where none is
// when not `overwrite`. `fill` throws FileError, or returns false having set
// the result's error (nothing is put in place then). A FileError of the
// source (`src`) is the source's.
FileCopy PutCopyInPlace(const QString& dst, bool overwrite, const QString& src,
                        const std::function<bool(FileRewrite& out, FileCopy& result)>& fill) {
    FileCopy result;
    std::optional<FileRewrite> out;
    try {
        out.emplace(dst, QString());
        if (!fill(*out, result)) return result;
        if (overwrite) {
            out->commit();
        } else if (!out->commitAsNew()) {
            result.error = kErrFileExists;
            return result;
        }
        result.outcome = FileCopy::Copied;
    } catch (const FileError& e) {
        result.error = e.number();
        result.sourceFailed = !src.isEmpty() && e.path() == src;
        if (out && out->renamed()) result.outcome = FileCopy::CopiedUnflushed;
    }
    return result;
}

FileCopy CopyOver(const QString& from, const QString& to, bool overwrite, int recordLength,
                  const std::function<void(char* record)>& change,
                  const std::function<void(const QString&)>& beforeInPlace = {}) {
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
    const int in = OpenRegularFile(src, O_RDONLY);
    if (in < 0) {
        // A link at the name or on the way is a source not read.
        result.error = IsLinkRefusal(errno) ? kErrBadRecordLength : FileErrorFromErrno(errno);
        result.sourceFailed = true;
        return result;
    }
    const FdCloser closeIn{in};
    return PutCopyInPlace(dst, overwrite, src, [&](FileRewrite& out, FileCopy&) {
        CopyInto(in, src, out, recordLength, change);
        if (beforeInPlace) beforeInPlace(out.tempPath());
        return true;
    });
}

} // namespace

FileCopy CopyFileTo(const QString& from, const QString& to, bool overwrite) {
    return CopyOver(from, to, overwrite, 1, {});
}

FileCopy CopyWrittenFileTo(const WrittenFile& from, const QString& to, bool overwrite) {
    FileCopy result;
    const QString dst = HostPath(to);
    if (dst.isEmpty()) {
        result.error = kErrPathNotFound;
        return result;
    }
    struct stat st {};
    if (!overwrite && ::lstat(QFile::encodeName(dst).constData(), &st) == 0) {
        result.error = kErrFileExists;
        return result;
    }
    return PutCopyInPlace(dst, overwrite, QString(), [&from](FileRewrite& out, FileCopy& copy) {
        const int read = ReadBackWritten(from, [&out](const char* data, qsizetype size) {
            out.write(data, size);
            return true;
        });
        if (read == 0) return true;
        // Nothing of it is put in place.
        copy.error = read == ESTALE ? kErrPermissionDenied : FileErrorFromErrno(read);
        copy.sourceFailed = true;
        copy.sourceNotAsWritten = read == ESTALE;
        return false;
    });
}

FileCopy CopyRecordsOver(const QString& from, const QString& to, int recordLength,
                         const std::function<void(char* record)>& change,
                         const std::function<void(const QString& copyHostPath)>& beforeInPlace) {
    return CopyOver(from, to, true, recordLength, change, beforeInPlace);
}

bool DeleteFile(const QString& path) {
    const CheckedPlace p = CheckPlace(path);
    return p.ok() && !p.name.isEmpty() && ::unlinkat(p.folder.get(), p.name.constData(), 0) == 0;
}

bool MakeWritableByOwner(const QString& path) {
    const int fd = OpenRegularFile(HostPath(path), O_RDONLY);
    if (fd < 0) return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && ((st.st_mode & S_IWUSR) || ::fchmod(fd, (st.st_mode & 07777) | S_IWUSR) == 0);
    ::close(fd);
    return ok;
}

int RemoveFile(const QString& path) {
    if (HostPath(path).isEmpty()) return kErrNone;
    const int err = RemoveChecked(path);
    if (err == 0) return kErrNone;
    return IsLinkRefusal(err) ? kErrBadRecordLength : FileErrorFromErrno(err);
}

namespace {

// The entries of a checked folder of one type whose names match a
// wildcard pattern (case-insensitively), sorted by name.
QStringList ListOfType(const QString& folder, mode_t type, const QString& pattern) {
    QList<FolderEntry> entries;
    if (HostPath(folder).isEmpty() || !ListChecked(folder, entries)) return {};
    const QRegularExpression match(QRegularExpression::wildcardToRegularExpression(pattern),
                                   QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const FolderEntry& e : entries)
        if (e.type == type && (pattern.isEmpty() || pattern == QLatin1String("*") || match.match(e.name).hasMatch()))
            names.append(e.name);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

} // namespace

QStringList ListFiles(const QString& folder, const QString& pattern) { return ListOfType(folder, S_IFREG, pattern); }

QStringList ListFolders(const QString& folder) { return ListOfType(folder, S_IFDIR, QString()); }

namespace {

// The regular file of a checked place (or, outside the data root, of the
// host path), opened with O_NONBLOCK until it is known to be one.
int OpenRegularIn(const CheckedPlace& place, const QString& hostPath, int flags, int mode, bool oneName) {
    if (place.beneath) {
        if (!place.ok()) {
            errno = place.error;
            return -1;
        }
        if (place.name.isEmpty()) {
            errno = EISDIR;
            return -1;
        }
    }
    const int fd = place.beneath ? OpenIn(place.folder.get(), place.name, flags | O_NONBLOCK | O_NOCTTY, mode)
                                 : ::open(QFile::encodeName(hostPath).constData(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (oneName && st.st_nlink != 1)) {
        const int e = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        ::close(fd);
        errno = e;
        return -1;
    }
    if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Other users' stations write it too.
    if (flags & O_CREAT) place.beneath ? ShareCreatedFileIn(fd, place.folder.get()) : ShareCreatedFile(fd, hostPath);
    return fd;
}

bool ReadWhole(int fd, qint64 maxBytes, QByteArray& out);

} // namespace

int OpenRegularFile(const QString& hostPath, int flags, int mode) {
    if (hostPath.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    // Without O_NONBLOCK the open of a FIFO itself waits for a writer. A
    // file below a drive's folder is opened beneath it, no link followed
    // (see DataRoot.h), and made sharing its checked folder.
    return OpenRegularIn(CheckPlace(hostPath), hostPath, flags, mode, false);
}

int OpenRegularFile(const StoredName& name, int flags) {
    // Only a file of the data root, of one name: another user's hard link
    // to a file of someone else is no file of the program's.
    const CheckedPlace place = CheckPlace(name);
    if (!place.ok()) {
        errno = place.error;
        return -1;
    }
    return OpenRegularIn(place, place.host, flags & ~O_CREAT, 0, true);
}

namespace {

// The file opened for reading handed to a QFile that closes it.
bool HandToFile(QFile& file, int fd, QIODevice::OpenMode extra) {
    if (fd < 0) return false;
    if (!file.open(fd, QIODevice::ReadOnly | extra, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        errno = EIO;
        return false;
    }
    return true;
}

} // namespace

bool OpenRegularFileForReading(QFile& file, const StoredName& name, QIODevice::OpenMode extra) {
    return HandToFile(file, OpenRegularFile(name, O_RDONLY), extra);
}

bool ReadRegularFile(const StoredName& name, qint64 maxBytes, QByteArray& out) {
    out.clear();
    const int fd = OpenRegularFile(name, O_RDONLY);
    return fd >= 0 && ReadWhole(fd, maxBytes, out);
}

bool OpenRegularFileForReading(QFile& file, const QString& hostPath, QIODevice::OpenMode extra) {
    return HandToFile(file, OpenRegularFile(hostPath, O_RDONLY), extra);
}

bool ReadRegularFile(const QString& hostPath, qint64 maxBytes, QByteArray& out) {
    out.clear();
    const int fd = OpenRegularFile(hostPath, O_RDONLY);
    return fd >= 0 && ReadWhole(fd, maxBytes, out);
}

namespace {

// Reads the whole file of a descriptor, which it closes.
bool ReadWhole(int fd, qint64 maxBytes, QByteArray& out) {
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

} // namespace

QStringList ReadCp1255Lines(const QString& path) {
    QByteArray bytes;
    if (!ReadRegularFile(HostPath(path), qint64(256) << 20, bytes)) return {};
    return Cp1255Lines(bytes);
}

QStringList Cp1255Lines(const QByteArray& bytes) {
    QString text = FromCp1255(bytes);
    text.remove(QChar('\r'));
    QStringList lines = text.split(QChar('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

} // namespace kem
