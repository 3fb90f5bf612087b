/*
 * Turns a typed password into a short salted digest, and checks a later entry by deriving the
 * digest again with the salt read from the stored text. Making and checking both go through derive
 * and encode, so a change to either one makes stored digests useless. Both paths trim the password
 * first, so blanks around it do not count.
 */
#include "masterdata/LkhPassword.h"

#include <openssl/evp.h>

#include <QByteArray>
#include <QRandomGenerator>

namespace kem {
namespace {

constexpr char kAlphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// Part of the stored format: with another count the same password and salt give other bits, and
// existing digests stop matching.
constexpr int kIterations = 60000;

int alphabetIndex(QChar c) {
    for (int i = 0; i < 64; ++i)
        if (c == QLatin1Char(kAlphabet[i])) return i;
    return -1;
}

// 18 bits of the key derived from the password and the salt.
quint32 derive(const QString& password, int salt) {
    const QByteArray pw = password.toUtf8();
    const QByteArray s = QByteArrayLiteral("kem.lkh.password.") + QByteArray::number(salt);
    unsigned char out[8] = {};
    PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char*>(s.constData()),
                      int(s.size()), kIterations, EVP_sha256(), int(sizeof out), out);
    return ((quint32(out[0]) << 16) | (quint32(out[1]) << 8) | out[2]) & 0x3FFFF;
}

QString encode(int salt, quint32 bits) {
    // Salt 1 with bits 0 gives 1 << 18, written below as "$/...": the salt alone picks the first
    // letter.
    const quint32 v = (quint32(salt) << 18) | bits;   // 24 bits
    QString s(QLatin1Char('$'));
    for (int shift = 18; shift >= 0; shift -= 6) s.append(QLatin1Char(kAlphabet[(v >> shift) & 63]));
    return s;
}

} // namespace

QString LkhPasswordDigest(const QString& password) {
    const QString p = password.trimmed();
    if (p.isEmpty()) return {};
    const int salt = int(QRandomGenerator::system()->bounded(64));
    return encode(salt, derive(p, salt));
}

bool LkhPasswordIsDigest(const QString& stored) {
    const QString s = stored.trimmed();
    if (s.size() != kLkhPasswordWidth || s[0] != QLatin1Char('$')) return false;
    for (int i = 1; i < kLkhPasswordWidth; ++i)
        if (alphabetIndex(s[i]) < 0) return false;
    return true;
}

bool LkhPasswordMatches(const QString& stored, const QString& password) {
    if (!LkhPasswordIsDigest(stored)) return false;
    const QString s = stored.trimmed();
    const int salt = alphabetIndex(s[1]);   // the first letter holds the top 6 bits
    return encode(salt, derive(password.trimmed(), salt)) == s;
}

QString LkhPasswordKept(const QString& stored) {
    const QString s = stored.trimmed();
    // Tested before hashing, because a digest of a digest would no longer match the user's
    // password.
    if (s.isEmpty() || LkhPasswordIsDigest(s)) return s;
    return LkhPasswordDigest(s);
}

} // namespace kem
