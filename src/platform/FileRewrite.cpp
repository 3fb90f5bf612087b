#include "platform/FileRewrite.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "platform/DriveMap.h"
#include "platform/FileError.h"

namespace kem {
namespace {

void syncFolder(const QString& hostFile) {
    const QByteArray dir = QFile::encodeName(QFileInfo(hostFile).path());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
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

} // namespace

FileRewrite::FileRewrite(const QString& target, const QString& temp)
    : target_(HostPath(target)), temp_(HostPath(temp)) {
    if (target_.isEmpty()) throw FileError(kErrPathNotFound, target);
    if (temp_.isEmpty()) throw FileError(kErrPathNotFound, temp);
    const QByteArray t = QFile::encodeName(temp_);
    fd_ = ::open(t.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw FileError(FileErrorFromErrno(errno), temp);
}

FileRewrite::~FileRewrite() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) QFile::remove(temp_);
}

void FileRewrite::write(const void* data, qsizetype size) {
    if (fd_ < 0) throw FileError(kErrBadFileName, temp_);
    writeAll(fd_, static_cast<const char*>(data), size, temp_);
    written_ += size;
}

void FileRewrite::commit() {
    if (fd_ < 0) throw FileError(kErrBadFileName, temp_);
    if (::fsync(fd_) != 0) throw FileError(FileErrorFromErrno(errno), temp_);
    ::close(fd_);
    fd_ = -1;
    const QByteArray from = QFile::encodeName(temp_);
    const QByteArray to = QFile::encodeName(target_);
    if (::rename(from.constData(), to.constData()) != 0) {
        if (errno != EXDEV) throw FileError(FileErrorFromErrno(errno), target_);
        // The temporary lies on another file system: copy it beside the
        // target first, then rename there.
        const QString side = target_ + QStringLiteral(".new");
        QFile::remove(side);
        if (!QFile::copy(temp_, side)) throw FileError(kErrDeviceIo, side);
        const QByteArray s = QFile::encodeName(side);
        const int fd = ::open(s.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        if (::rename(s.constData(), to.constData()) != 0) {
            const int e = errno;
            QFile::remove(side);
            throw FileError(FileErrorFromErrno(e), target_);
        }
        QFile::remove(temp_);
    }
    committed_ = true;
    syncFolder(target_);
}

void WriteFileAtomically(const QString& path, const QByteArray& data) {
    const QString host = HostPath(path);
    if (host.isEmpty()) throw FileError(kErrPathNotFound, path);
    FileRewrite w(host, host + QStringLiteral(".tmp"));
    w.write(data);
    w.commit();
}

} // namespace kem
