#include "shell/PasswordStore.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/RegularFile.h"
#include "shared/globals.h"
#include "shared/runtime.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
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

constexpr qint64 kMaxStoreBytes = 1 << 20;

struct Entries {
    QList<Entry> list;
    bool damaged = false;
};

bool ParseHash(const QStringList& parts, int at, PasswordHash& h) {
    bool ok = false;
    h.iterations = parts[at].toInt(&ok);
    if (!ok || h.iterations < kMinIterations || h.iterations > kMaxIterations) return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[at + 1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto digest = QByteArray::fromBase64Encoding(parts[at + 2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !digest || salt.decoded.isEmpty() || salt.decoded.size() > 64 || digest.decoded.size() != kDigestBytes)
        return false;
    h.salt = salt.decoded;
    h.digest = digest.decoded;
    return true;
}

bool IsFourDigits(const QString& s) {
    if (s.size() != 4) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

Entries ReadEntries() {
    Entries out;
    if (StorePath().isEmpty()) return out;
    const QString host = HostPath(StorePath());
    if (host.isEmpty() || !QFileInfo::exists(host)) return out; // no store: no passwords
    QByteArray text;
    if (!ReadRegularFile(host, kMaxStoreBytes, text)) {
        out.damaged = true;
        return out;
    }
    auto damaged = [&out] {
        out.damaged = true;
        out.list.clear();
        return out;
    };
    int declared = -1;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts[0] == QLatin1String("count")) {
            bool ok = false;
            declared = parts.size() == 2 ? parts[1].toInt(&ok) : -1;
            if (!ok || declared < 0 || !out.list.isEmpty()) return damaged();
            continue;
        }
        Entry e;
        bool ok = false;
        if (parts.size() == 4 && parts[0] == QLatin1String("program")) {
            e.key = parts[0];
            ok = ParseHash(parts, 1, e.hash);
        } else if (parts.size() == 5 && parts[0] == QLatin1String("tik") && IsFourDigits(parts[1])) {
            e.key = parts[1];
            ok = ParseHash(parts, 2, e.hash);
        }
        if (!ok) return damaged();
        out.list.append(e);
    }
    // The store says how many passwords it holds, so that one cut short
    // between two lines is damaged too. An empty store, or one of comments
    // only, is a store that lost its lines. (Stores written before the count
    // was kept hold at least one password and are read as they are.)
    if (declared >= 0 ? declared != out.list.size() : out.list.isEmpty()) return damaged();
    return out;
}

// The group of the data root that holds the store: the stations' users
// share it, and the store is theirs and no one else's.
int DataRootGroup() {
    struct stat st {};
    const QString folder = QFileInfo(HostPath(StorePath())).path();
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0) return FileRewrite::kKeepGroup;
    return int(st.st_gid);
}

void WriteEntries(const QList<Entry>& entries) {
    QByteArray text("# Kem_Win passwords: salted PBKDF2-HMAC-SHA256 digests\n");
    text += "count " + QByteArray::number(entries.size()) + '\n';
    for (const Entry& e : entries) {
        QByteArray line = e.key == QLatin1String("program") ? QByteArray("program")
                                                            : QByteArray("tik ") + e.key.toLatin1();
        line += ' ' + QByteArray::number(e.hash.iterations) + ' ' + e.hash.salt.toBase64() + ' ' +
                e.hash.digest.toBase64() + '\n';
        text += line;
    }
    WriteFileAtomically(StorePath(), text, 0660, DataRootGroup());
}

PasswordHash Find(const QString& key) {
    const Entries entries = ReadEntries();
    if (entries.damaged) {
        PasswordHash refused;
        refused.damaged = true;
        return refused;
    }
    for (const Entry& e : entries.list)
        if (e.key == key) return e.hash;
    return {};
}

void Set(const QString& key, int number) {
    Entries entries = ReadEntries();
    if (entries.damaged) throw FileError(kErrPathFileAccess, StorePath());
    entries.list.removeIf([&](const Entry& e) { return e.key == key; });
    if (IsPasswordNumber(number)) entries.list.append({key, HashPasswordNumber(number)});
    WriteEntries(entries.list);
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
    if (stored.damaged || !stored.isSet() || !IsPasswordNumber(number)) return false;
    if (stored.iterations < kMinIterations || stored.iterations > kMaxIterations) return false;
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

bool PasswordStore::damaged() { return ReadEntries().damaged; }

QString PasswordStore::damagedMessage() {
    return QStringLiteral("קובץ הסיסמאות פגום או שלא ניתן לקרוא אותו") + kCrLf + HostPath(StorePath()) + kCrLf +
           QStringLiteral("ולכן לא ניתן להיכנס לתוכנה") + kCrLf + QStringLiteral("נא פנה לתמיכה");
}

PasswordHash PasswordStore::program() { return Find(QStringLiteral("program")); }
PasswordHash PasswordStore::tik(const QString& tikNumber) { return Find(TikKey(tikNumber)); }
void PasswordStore::setProgram(int number) { Set(QStringLiteral("program"), number); }
void PasswordStore::setTik(const QString& tikNumber, int number) { Set(TikKey(tikNumber), number); }

} // namespace kem
