#include "platform/FileRewrite.h"

#include <cerrno>
#include <cstdio>

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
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

} // namespace

FileRewrite::FileRewrite(const QString& target, const QString& temp, int mode) : target_(HostPath(target)) {
    (void)temp; // the rewrite goes through a unique file beside the target
    if (target_.isEmpty()) throw FileError(kErrPathNotFound, target);
    // mkostemp creates the file with O_EXCL: a file or link already lying
    // under the name is never opened.
    QByteArray name = QFile::encodeName(target_) + ".tmp.XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) throw FileError(FileErrorFromErrno(errno), target);
    temp_ = QFile::decodeName(name);
    mode_t m = 0;
    struct stat st {};
    if (mode != kKeepMode) m = mode_t(mode) & 07777;
    else if (::stat(QFile::encodeName(target_).constData(), &st) == 0) m = st.st_mode & 07777;
    else m = 0666 & ~CurrentUmask();
    // A share that keeps no permissions refuses this; the rewrite goes on.
    (void)::fchmod(fd_, m);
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
    if (::rename(from.constData(), to.constData()) != 0) throw FileError(FileErrorFromErrno(errno), target_);
    committed_ = true;
    syncFolder(target_);
}

void WriteFileAtomically(const QString& path, const QByteArray& data, int mode) {
    const QString host = HostPath(path);
    if (host.isEmpty()) throw FileError(kErrPathNotFound, path);
    FileRewrite w(host, QString(), mode);
    w.write(data);
    w.commit();
}

} // namespace kem
