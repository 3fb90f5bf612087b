#include "platform/SecretStore.h"

#include <cerrno>

#include <sys/stat.h>

#include <QFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/DataRoot.h"
#include "platform/FileRewrite.h"
#include "platform/RegularFile.h"

namespace kem {
namespace {

constexpr int kKeyBytes = 32, kNonceBytes = 12, kTagBytes = 16;

// The key under its own name, read as every file of the data root is read:
// no link followed on the way or at the name, and only a regular file, never
// waited on (a FIFO, a device or a socket there is refused). Nothing, with
// errno ENOENT, when there is none.
std::optional<QByteArray> ReadKey(const QString& path) {
    QFile f;
    if (!OpenRegularFileForReading(f, path)) return std::nullopt;
    const QByteArray k = f.read(kKeyBytes + 1);
    if (k.size() != kKeyBytes || f.error() != QFileDevice::NoError) {
        errno = EINVAL;
        return std::nullopt;
    }
    return k;
}

// The key; with `make`, made with its file on first use: written whole
// under a name of its own beside it and given the key's name only while no
// file has it, so that two stations making it at once both end with the
// one put in place first. A key whose name is not known to be on the disk
// encrypts nothing: what it encrypted would be lost with it.
std::optional<QByteArray> Key(const QString& path, bool make, KeyReaders readers) {
    std::optional<QByteArray> there = ReadKey(path);
    if (there || !make || errno != ENOENT) return there;
    QByteArray k(kKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(k.data()), kKeyBytes) != 1) return std::nullopt;
    try {
        const QString folder = path.left(path.lastIndexOf(u'/'));
        if (MakeFoldersChecked(folder) != 0) return std::nullopt;
        // Readable by the group of its folder (when its maker belongs to
        // it, else by its maker only), or by its maker alone.
        int mode = 0600, group = FileRewrite::kKeepGroup;
        if (readers == KeyReaders::FolderGroup) {
            const UniqueFd dir(OpenFolderChecked(folder));
            struct stat st {};
            if (!dir.valid() || ::fstat(dir.get(), &st) != 0) return std::nullopt;
            mode = 0640;
            group = int(st.st_gid);
        }
        FileRewrite w(path, QString(), mode, group);
        w.write(k);
        if (w.commitAsNew()) return k;
    } catch (const FileError&) {
        return std::nullopt;
    }
    return ReadKey(path);
}

struct Ctx {
    EVP_CIPHER_CTX* p = EVP_CIPHER_CTX_new();
    ~Ctx() { EVP_CIPHER_CTX_free(p); }
};

} // namespace

bool IsStoredSecret(const QString& text) { return text.startsWith(QStringLiteral("v1:")); }

QString EncryptSecret(const QString& plain, const QString& keyFile, KeyReaders readers) {
    const auto key = Key(keyFile, true, readers);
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
    const auto key = Key(keyFile, false, KeyReaders::Maker);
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
