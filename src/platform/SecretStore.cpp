#include "platform/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace kem {
namespace {

constexpr int kKeyBytes = 32, kNonceBytes = 12, kTagBytes = 16;

QString& KeyFileOverride() {
    static QString path;
    return path;
}

QString KeyFile() {
    if (!KeyFileOverride().isEmpty()) return KeyFileOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kem_win/secret.key");
}

// The key, made with the file on first use.
std::optional<QByteArray> Key() {
    const QString path = KeyFile();
    QFile f(path);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        const QByteArray k = f.readAll();
        if (k.size() != kKeyBytes) return std::nullopt;
        return k;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray k(kKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(k.data()), kKeyBytes) != 1) return std::nullopt;
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return std::nullopt;
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (f.write(k) != kKeyBytes) return std::nullopt;
    return k;
}

struct Ctx {
    EVP_CIPHER_CTX* p = EVP_CIPHER_CTX_new();
    ~Ctx() { EVP_CIPHER_CTX_free(p); }
};

} // namespace

void SetSecretKeyFile(const QString& hostPath) { KeyFileOverride() = hostPath; }

QString EncryptSecret(const QString& plain) {
    const auto key = Key();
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

std::optional<QString> DecryptSecret(const QString& stored) {
    if (!stored.startsWith(QStringLiteral("v1:"))) return std::nullopt;
    const QByteArray all = QByteArray::fromBase64(stored.mid(3).toLatin1());
    if (all.size() < kNonceBytes + kTagBytes) return std::nullopt;
    const auto key = Key();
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
