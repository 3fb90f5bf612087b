#include "shared/mdlZip.h"

#include <sys/stat.h>

#include <memory>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include "platform/cp1255.h"

namespace kem {
namespace {

constexpr qint64 kBlock = 1 << 20;
// Deflate at zlib's fastest level: a backup runs at the disk's speed (level 9
// packs record files about a quarter smaller at a twelfth of the speed).
constexpr int kDeflateLevel = 1;

uLong DosDateTime(const QDateTime& t) {
    const QDate d = t.date();
    const QTime tm = t.time();
    if (!d.isValid() || d.year() < 1980) return (uLong(1) << 21) | (uLong(1) << 16);  // 1 January 1980
    const uLong date = uLong((d.year() - 1980) << 9 | d.month() << 5 | d.day());
    const uLong time = uLong(tm.hour() << 11 | tm.minute() << 5 | tm.second() / 2);
    return date << 16 | time;
}

void SetError(QString* error, const QString& text) {
    if (error) *error = text;
}

struct ZipCloser {
    void operator()(void* z) const { zipClose(z, nullptr); }
};
struct UnzCloser {
    void operator()(void* z) const { unzClose(z); }
};

// The name an entry is stored under: "/" separators, code page 1255 (the
// names the program makes are digits and Latin letters).
QByteArray EntryName(const QString& item) {
    QString name = item;
    name.replace(u'\\', u'/');
    return ToCp1255(name);
}

// The checked relative path of an entry, "/" separators; empty when the name
// would leave the target folder.
QString SafeEntryPath(const QString& raw) {
    QString name = raw;
    name.replace(u'\\', u'/');
    if (name.isEmpty() || name.startsWith(u'/')) return {};
    if (name.size() >= 2 && name[1] == u':') return {};
    QStringList parts;
    for (const QString& p : name.split(u'/', Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".")) continue;
        if (p == QLatin1String("..") || p.contains(QChar(0))) return {};
        parts << p;
    }
    return parts.join(u'/');
}

} // namespace

bool ZipFileList(const QString& rootFolder, const QStringList& items, const QString& archivePath,
                 const ZipProgress& progress, QString* error) {
    QString root = rootFolder;
    if (!root.endsWith(u'/')) root += u'/';
    std::unique_ptr<void, ZipCloser> zip(zipOpen64(QFile::encodeName(archivePath).constData(), APPEND_STATUS_CREATE));
    if (!zip) {
        SetError(error, QStringLiteral("לא ניתן ליצור את הקובץ ") + archivePath);
        return false;
    }
    auto fail = [&](const QString& text) {
        zipClose(zip.release(), nullptr);
        QFile::remove(archivePath);
        SetError(error, text);
        return false;
    };
    QByteArray buffer;
    for (const QString& item : items) {
        QString rel = item;
        rel.replace(u'\\', u'/');
        const QString path = root + rel;
        const QFileInfo info(path);
        if (!info.isFile()) continue;
        if (progress) progress(path);
        const qint64 length = info.size();
        if (length == 0 || item.right(3).toLower() == QLatin1String("zip")) continue;

        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) return fail(QStringLiteral("לא ניתן לקרוא את הקובץ ") + path);
        zip_fileinfo zi{};
        QDateTime made = info.birthTime();
        if (!made.isValid()) made = info.lastModified();
        zi.dosDate = DosDateTime(made.toLocalTime());
        const QByteArray name = EntryName(item);
        const int zip64 = length >= 0xFFFFFFFFLL ? 1 : 0;
        if (zipOpenNewFileInZip64(zip.get(), name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  kDeflateLevel, zip64) != ZIP_OK)
            return fail(QStringLiteral("שגיאה בכתיבת הקובץ ") + archivePath);
        qint64 done = 0;
        while (done < length) {
            buffer.resize(qsizetype(std::min(kBlock, length - done)));
            const qint64 got = in.read(buffer.data(), buffer.size());
            if (got <= 0) break;
            if (zipWriteInFileInZip(zip.get(), buffer.constData(), unsigned(got)) != ZIP_OK)
                return fail(QStringLiteral("שגיאה בכתיבת הקובץ ") + archivePath);
            done += got;
        }
        // A file that could not be read whole must not stand in the archive.
        if (done != length || in.read(1).size() != 0)
            return fail(QStringLiteral("הקובץ ") + path + QStringLiteral(" השתנה או לא נקרא במלואו בזמן הגיבוי"));
        if (zipCloseFileInZip(zip.get()) != ZIP_OK) return fail(QStringLiteral("שגיאה בכתיבת הקובץ ") + archivePath);
    }
    if (zipClose(zip.release(), nullptr) != ZIP_OK) {
        QFile::remove(archivePath);
        SetError(error, QStringLiteral("שגיאה בכתיבת הקובץ ") + archivePath);
        return false;
    }
    return true;
}

bool UnzipArchive(const QString& targetFolder, const QString& archivePath, const ZipProgress& progress, QString* error,
                  const UnzipLimits& limits) {
    QString target = targetFolder;
    if (!target.endsWith(u'/')) target += u'/';
    if (!QFileInfo(archivePath).isFile()) {
        SetError(error, QStringLiteral("הקובץ ") + archivePath + QStringLiteral(" לא נמצא"));
        return false;
    }
    std::unique_ptr<void, UnzCloser> unz(unzOpen64(QFile::encodeName(archivePath).constData()));
    if (!unz) {
        SetError(error, QStringLiteral("הקובץ ") + archivePath + QStringLiteral(" אינו קובץ ZIP תקין"));
        return false;
    }
    const QString damaged = QStringLiteral("הקובץ ") + archivePath + QStringLiteral(" פגום");

    // First pass: every name and size is checked before anything is written.
    struct Entry {
        QString path;
        ZPOS64_T size;
    };
    std::vector<Entry> entries;
    qint64 total = 0;
    for (int rc = unzGoToFirstFile(unz.get()); rc == UNZ_OK; rc = unzGoToNextFile(unz.get())) {
        unz_file_info64 fi{};
        char name[1024] = {};
        if (unzGetCurrentFileInfo64(unz.get(), &fi, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
            SetError(error, damaged);
            return false;
        }
        if (int(entries.size()) >= limits.maxEntries) {
            SetError(error, QStringLiteral("בקובץ ") + archivePath + QStringLiteral(" קבצים רבים מדי"));
            return false;
        }
        const QByteArray raw(name);
        const QString text = (fi.flag & (1 << 11)) ? QString::fromUtf8(raw) : FromCp1255(raw);
        const QString path = SafeEntryPath(text);
        const unsigned mode = unsigned(fi.external_fa >> 16);
        const bool unixMade = (fi.version >> 8) == 3;
        if (path.isEmpty() || (unixMade && S_ISLNK(mode))) {
            SetError(error, QStringLiteral("בקובץ ") + archivePath + QStringLiteral(" רשומה לא חוקית: ") + text);
            return false;
        }
        if (fi.uncompressed_size == 0 || text.endsWith(u'/') || text.endsWith(u'\\')) continue;
        total += qint64(fi.uncompressed_size);
        if (total > limits.maxTotalBytes || qint64(fi.uncompressed_size) < 0) {
            SetError(error, QStringLiteral("הקובץ ") + archivePath + QStringLiteral(" גדול מדי לפתיחה"));
            return false;
        }
        entries.push_back({path, fi.uncompressed_size});
    }

    // Second pass: the data, in blocks, each entry checked against its size
    // and CRC.
    QByteArray buffer(qsizetype(kBlock), Qt::Uninitialized);
    std::size_t index = 0;
    for (int rc = unzGoToFirstFile(unz.get()); rc == UNZ_OK && index < entries.size(); rc = unzGoToNextFile(unz.get())) {
        unz_file_info64 fi{};
        char name[1024] = {};
        unzGetCurrentFileInfo64(unz.get(), &fi, name, sizeof name - 1, nullptr, 0, nullptr, 0);
        const QByteArray raw(name);
        const QString text = (fi.flag & (1 << 11)) ? QString::fromUtf8(raw) : FromCp1255(raw);
        if (fi.uncompressed_size == 0 || text.endsWith(u'/') || text.endsWith(u'\\')) continue;
        const Entry& e = entries[index++];
        const QString out = target + e.path;
        if (!QDir().mkpath(QFileInfo(out).path())) {
            SetError(error, QStringLiteral("לא ניתן ליצור את התיקיה ") + QFileInfo(out).path());
            return false;
        }
        if (progress) progress(out);
        if (unzOpenCurrentFile(unz.get()) != UNZ_OK) {
            SetError(error, damaged);
            return false;
        }
        QFile file(out);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            unzCloseCurrentFile(unz.get());
            SetError(error, QStringLiteral("לא ניתן לכתוב את הקובץ ") + out);
            return false;
        }
        ZPOS64_T written = 0;
        int got = 0;
        while ((got = unzReadCurrentFile(unz.get(), buffer.data(), unsigned(buffer.size()))) > 0) {
            written += ZPOS64_T(got);
            if (written > e.size || file.write(buffer.constData(), got) != got) break;
        }
        file.close();
        const int closed = unzCloseCurrentFile(unz.get());
        if (got < 0 || written != e.size || closed != UNZ_OK || file.error() != QFileDevice::NoError) {
            SetError(error, damaged + QStringLiteral(" (") + e.path + QStringLiteral(")"));
            return false;
        }
    }
    return true;
}

QStringList ZipEntryNames(const QString& archivePath) {
    QStringList names;
    std::unique_ptr<void, UnzCloser> unz(unzOpen64(QFile::encodeName(archivePath).constData()));
    if (!unz) return names;
    for (int rc = unzGoToFirstFile(unz.get()); rc == UNZ_OK; rc = unzGoToNextFile(unz.get())) {
        unz_file_info64 fi{};
        char name[1024] = {};
        if (unzGetCurrentFileInfo64(unz.get(), &fi, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        QString text = (fi.flag & (1 << 11)) ? QString::fromUtf8(name) : FromCp1255(QByteArray(name));
        names << text.replace(u'\\', u'/');
    }
    return names;
}

} // namespace kem
