#include "shell/PasswordStore.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QFile>
#include <QStringList>

#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
#include "shared/globals.h"
#include "shared/runtime.h"

namespace kem {
namespace {

constexpr int kIterations = 120000;
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;

QString& StorePath() {
    static QString path;
    return path;
}

QByteArray Derive(int number, const QByteArray& salt, int iterations) {
    const QByteArray pw = QByteArray::number(number);
    QByteArray out(kDigestBytes, '\0');
    PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                      int(salt.size()), iterations, EVP_sha256(), int(out.size()),
                      reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

// The key of a line: "program" or the business file number as four digits.
QString TikKey(const QString& tikNumber) {
    const int n = int(Val(tikNumber));
    return QString::number(n).rightJustified(4, QLatin1Char('0'));
}

struct Entry {
    QString key;  // "program" or "0001"
    PasswordHash hash;
};

QList<Entry> ReadEntries() {
    QList<Entry> entries;
    if (StorePath().isEmpty()) return entries;
    QFile f(HostPath(StorePath()));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return entries;
    while (!f.atEnd()) {
        const QStringList parts = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        Entry e;
        int at = 0;
        if (parts.size() == 4 && parts[0] == QLatin1String("program")) {
            e.key = parts[0];
            at = 1;
        } else if (parts.size() == 5 && parts[0] == QLatin1String("tik")) {
            e.key = TikKey(parts[1]);
            at = 2;
        } else {
            continue;
        }
        e.hash.iterations = parts[at].toInt();
        e.hash.salt = QByteArray::fromBase64(parts[at + 1].toLatin1());
        e.hash.digest = QByteArray::fromBase64(parts[at + 2].toLatin1());
        if (e.hash.isSet()) entries.append(e);
    }
    return entries;
}

void WriteEntries(const QList<Entry>& entries) {
    QByteArray text("# Kem_Win passwords: salted PBKDF2-HMAC-SHA256 digests\n");
    for (const Entry& e : entries) {
        QByteArray line = e.key == QLatin1String("program") ? QByteArray("program")
                                                            : QByteArray("tik ") + e.key.toLatin1();
        line += ' ' + QByteArray::number(e.hash.iterations) + ' ' + e.hash.salt.toBase64() + ' ' +
                e.hash.digest.toBase64() + '\n';
        text += line;
    }
    WriteFileAtomically(StorePath(), text);
}

PasswordHash Find(const QString& key) {
    for (const Entry& e : ReadEntries())
        if (e.key == key) return e.hash;
    return {};
}

void Set(const QString& key, int number) {
    QList<Entry> entries = ReadEntries();
    entries.removeIf([&](const Entry& e) { return e.key == key; });
    if (IsPasswordNumber(number)) entries.append({key, HashPasswordNumber(number)});
    WriteEntries(entries);
}

} // namespace

bool IsPasswordNumber(int number) { return number >= kMinPassword && number <= kMaxPassword; }

PasswordHash HashPasswordNumber(int number) {
    PasswordHash h;
    if (!IsPasswordNumber(number)) return h;
    h.salt = QByteArray(kSaltBytes, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(h.salt.data()), kSaltBytes);
    h.iterations = kIterations;
    h.digest = Derive(number, h.salt, h.iterations);
    return h;
}

bool PasswordMatches(const PasswordHash& stored, int number) {
    if (!stored.isSet() || !IsPasswordNumber(number)) return false;
    const QByteArray d = Derive(number, stored.salt, stored.iterations);
    return d.size() == stored.digest.size() && CRYPTO_memcmp(d.constData(), stored.digest.constData(), size_t(d.size())) == 0;
}

int TypedPasswordNumber(const QString& typed) {
    qint64 n = 0;
    for (QChar c : typed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        n = n * 10 + (c.unicode() - '0');
        if (n > 1000000) break;  // far past any password
    }
    return int(n);
}

void PasswordStore::Open() { OpenAt(gRoot + QStringLiteral("sisma.pwd")); }
void PasswordStore::OpenAt(const QString& path) { StorePath() = path; }
QString PasswordStore::path() { return StorePath(); }
bool PasswordStore::isOpen() { return !StorePath().isEmpty(); }

PasswordHash PasswordStore::program() { return Find(QStringLiteral("program")); }
PasswordHash PasswordStore::tik(const QString& tikNumber) { return Find(TikKey(tikNumber)); }
void PasswordStore::setProgram(int number) { Set(QStringLiteral("program"), number); }
void PasswordStore::setTik(const QString& tikNumber, int number) { Set(TikKey(tikNumber), number); }

} // namespace kem
