/*
 * Hashes a file as it is put in place and later proves that a name still leads to the same bytes.
 * WrittenThrough turns an open descriptor into a WrittenFile record, and ReadBackWritten takes
 * that record, opens its host path and runs a WrittenCheck in a fixed order: opened, read for each
 * block, then whole. Data reaches the sink before the final verdict, so the return value decides
 * whether it counts. Failures travel through errno or as a returned errno value, with 0 meaning
 * success.
 */
#include "platform/WrittenFile.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include <openssl/evp.h>

#include "platform/DataRoot.h"

namespace kem {

// A null ctx_ is the one failure state: add then does nothing and result returns an empty array.
BytesHash::BytesHash() : ctx_(EVP_MD_CTX_new()) {
    if (ctx_ && EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx_), EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_));
        ctx_ = nullptr;
    }
}

BytesHash::~BytesHash() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_)); }

void BytesHash::add(const void* data, qsizetype size) {
    // The size test also keeps a negative count from becoming a huge std::size_t.
    if (ctx_ && size > 0 && EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), data, std::size_t(size)) != 1) {
        EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_));
        ctx_ = nullptr;
    }
}

QByteArray BytesHash::result() {
    // A hash that could not be made is none: nothing read back matches it.
    if (!ctx_) return {};
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const bool ok = EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(ctx_), out, &length) == 1;
    // The context is spent here, so a second call returns an empty array.
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_));
    ctx_ = nullptr;
    return ok ? QByteArray(reinterpret_cast<const char*>(out), int(length)) : QByteArray();
}

WrittenFile::WrittenFile(const QString& path, const QString& host, const struct stat& st, qint64 size,
                         const QByteArray& sha256)
    : path_(path), host_(host), dev_(st.st_dev), ino_(st.st_ino), size_(size), sha256_(sha256) {}

// The made() test keeps a default record, with its zero device and inode, from matching.
bool WrittenFile::isFile(const struct stat& st) const {
    return made() && S_ISREG(st.st_mode) && st.st_dev == dev_ && st.st_ino == ino_ && qint64(st.st_size) == size_;
}

WrittenFile WrittenFile::underName(const QString& path, const QString& host) const {
    WrittenFile w = *this;
    w.path_ = path;
    w.host_ = host;
    return w;
}

WrittenFile WrittenThrough(int fd, const QString& path, const QString& host) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {};
    if (!S_ISREG(st.st_mode)) {
        // fstat succeeded, so errno has to be set by hand for the caller.
        errno = ENODEV;
        return {};
    }
    BytesHash hash;
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 at = 0;
    for (;;) {
        // pread takes its own offset, so the descriptor's position stays where the writer left it.
        const ssize_t n = ::pread(fd, block.data(), std::size_t(block.size()), off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {};
        if (n == 0) break;
        hash.add(block.constData(), n);
        at += n;
    }
    // Only what the file held from its start to its end, as looked at.
    if (at != qint64(st.st_size)) {
        errno = EIO;
        return {};
    }
    const QByteArray sha = hash.result();
    if (sha.isEmpty()) {
        errno = EIO;
        return {};
    }
    return WrittenFile(path, host, st, at, sha);
}

bool WrittenCheck::opened(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    if (!file_.isFile(st)) {
        errno = ESTALE;
        return false;
    }
    return true;
}

void WrittenCheck::read(const char* data, qsizetype size) {
    hash_.add(data, size);
    read_ += size;
}

// Call it once, after the last read: taking the result uses up the hash, and a second call would
// fail.
bool WrittenCheck::whole() {
    if (read_ != file_.size() || !file_.isBytes(hash_.result())) {
        errno = ESTALE;
        return false;
    }
    return true;
}

int ReadBackWritten(const WrittenFile& file, const std::function<bool(const char* data, qsizetype size)>& sink) {
    if (!file.made()) return ESTALE;
    // Through the layer: no link followed, a FIFO never waited on.
    const UniqueFd fd(OpenChecked(file.host(), O_RDONLY | O_NONBLOCK | O_NOCTTY));
    // A failed open must not return 0, which callers take as success.
    if (!fd.valid()) return errno ? errno : EIO;
    WrittenCheck check(file);
    if (!check.opened(fd.get())) return errno;
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    // At least one byte, at most 1 MiB: a recorded size of 0 gives a 1-byte block, because a
    // zero-length read would return 0 and look like the end even if the file had grown.
    QByteArray block(qsizetype(std::min<qint64>(std::max<qint64>(file.size(), 1), qint64(1) << 20)), Qt::Uninitialized);
    // Read to its end: a file that grew since is no longer the one written,
    // and what lies past the length written is never handed on.
    qint64 total = 0;
    for (;;) {
        const ssize_t n = ::read(fd.get(), block.data(), std::size_t(block.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        total += n;
        // Tested before hashing and handing on. With 5 bytes recorded and 3 appended after the
        // size check, the first read passes 5 on, the second makes the total 8 and stops here.
        if (total > file.size()) return ESTALE;
        check.read(block.constData(), n);
        // Cleared so that a sink returning false without setting errno yields EIO, not a leftover
        // value.
        errno = 0;
        if (sink && !sink(block.constData(), n)) return errno ? errno : EIO;
    }
    return check.whole() ? 0 : errno;
}

std::optional<QByteArray> ReadBackWrittenBytes(const WrittenFile& file) {
    QByteArray bytes;
    // A record that was not made has size -1, which is no length to reserve.
    if (file.made()) bytes.reserve(qsizetype(file.size()));
    const int error = ReadBackWritten(file, [&bytes](const char* data, qsizetype size) {
        bytes.append(data, size);
        return true;
    });
    if (error != 0) {
        errno = error;
        return std::nullopt;
    }
    return bytes;
}

// U+200E, the left-to-right mark, keeps the path from being reordered by the Hebrew text's
// direction.
QString NotAsWrittenText(const QString& path) {
    // The words first and the path on a line of its own, left to right.
    return QStringLiteral("הקובץ הוחלף או שונה מאז שהתוכנה כתבה אותו, ולכן לא נעשה בו שימוש:") +
           QStringLiteral("\r\n") + QChar(0x200E) + path;
}

QString ReadBackRefusalNote(const QString& path, int error) {
    if (error == ESTALE) return QStringLiteral("\r\n") + NotAsWrittenText(path);
    if (IsLinkRefusal(error)) return QStringLiteral("\r\n") + LinkRefusedText(path);
    return {};
}

} // namespace kem
