#include "platform/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/FileRewrite.h"

namespace kem {
namespace {

constexpr int kKeyBytes = 32, kNonceBytes = 12, kTagBytes = 16;

std::optional<QByteArray> ReadKey(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray k = f.readAll();
    if (k.size() != kKeyBytes) return std::nullopt;
    return k;
}

// The key; with `make`, made with its file on first use: written whole
// under a name of its own and then linked to the key's name, so that two
// stations making it at once both end with the one linked first. A new file
// is made readable by the group of its folder, so that every station of the
// data folder can read it; when its maker does not belong to that group, by
// its maker only.
std::optional<QByteArray> Key(const QString& path, bool make) {
    if (QFile::exists(path) || !make) return ReadKey(path);
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    QByteArray k(kKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(k.data()), kKeyBytes) != 1) return std::nullopt;
    QByteArray made = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(made.data(), O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat dir {};
    if (::stat(QFile::encodeName(folder).constData(), &dir) == 0 && ::fchown(fd, uid_t(-1), dir.st_gid) == 0)
        ::fchmod(fd, 0640);
    const bool written = ::write(fd, k.constData(), size_t(kKeyBytes)) == kKeyBytes && ::fsync(fd) == 0;
    ::close(fd);
    const bool linked = written && ::link(made.constData(), QFile::encodeName(path).constData()) == 0;
    ::unlink(made.constData());
    // A key whose name is not known to be on the disk encrypts nothing: what
    // it encrypted would be lost with it.
    if (linked) return FlushFolder(folder) ? std::optional<QByteArray>(k) : std::nullopt;
    return ReadKey(path);
}

struct Ctx {
    EVP_CIPHER_CTX* p = EVP_CIPHER_CTX_new();
    ~Ctx() { EVP_CIPHER_CTX_free(p); }
};

} // namespace

bool IsStoredSecret(const QString& text) { return text.startsWith(QStringLiteral("v1:")); }

QString EncryptSecret(const QString& plain, const QString& keyFile) {
    const auto key = Key(keyFile, true);
    if (!key) return {};
    const QByteArray text = plain.toUtf8();
    QByteArray nonce(kNonceBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceBytes) != 1) return {};
    QByteArray out(text.size() + 16, '\0');
    QByteArray tag(kTagBytes, '\0');
    Ctx c;
    int len = 0, total = 0;
    if (EVP_EncryptInit_ex(c.p, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key->constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
        EVP_EncryptUpdate(c.p, reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(text.constData()), int(text.size())) != 1)
        return {};
    total = len;
    if (EVP_EncryptFinal_ex(c.p, reinterpret_cast<unsigned char*>(out.data()) + total, &len) != 1) return {};
    total += len;
    if (EVP_CIPHER_CTX_ctrl(c.p, EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) != 1) return {};
    out.resize(total);
    return QStringLiteral("v1:") + QString::fromLatin1((nonce + out + tag).toBase64());
}

std::optional<QString> DecryptSecret(const QString& stored, const QString& keyFile) {
    if (!IsStoredSecret(stored)) return std::nullopt;
    const QByteArray all = QByteArray::fromBase64(stored.mid(3).toLatin1());
    if (all.size() < kNonceBytes + kTagBytes) return std::nullopt;
    const auto key = Key(keyFile, false);
    if (!key) return std::nullopt;
    const QByteArray nonce = all.left(kNonceBytes), tag = all.right(kTagBytes);
    const QByteArray cipher = all.mid(kNonceBytes, all.size() - kNonceBytes - kTagBytes);
    QByteArray out(cipher.size() + 16, '\0');
    Ctx c;
    int len = 0, total = 0;
    if (EVP_DecryptInit_ex(c.p, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key->constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
        EVP_DecryptUpdate(c.p, reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size())) != 1)
        return std::nullopt;
    total = len;
    QByteArray t = tag;
    if (EVP_CIPHER_CTX_ctrl(c.p, EVP_CTRL_GCM_SET_TAG, kTagBytes, t.data()) != 1 ||
        EVP_DecryptFinal_ex(c.p, reinterpret_cast<unsigned char*>(out.data()) + total, &len) != 1)
        return std::nullopt;
    total += len;
    out.resize(total);
    return QString::fromUtf8(out);
}

} // namespace kem
