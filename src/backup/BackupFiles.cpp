#include "backup/BackupFiles.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/DataRoot.h"
#include "platform/FileRewrite.h"
#include "shared/markfiles.h"
#include "shared/mdlFunctions.h"

namespace kem {
namespace {

int FourDigitYear(const QString& digits) {
    bool ok = false;
    const int y = digits.toInt(&ok);
    return ok && y >= 1900 && y <= 2099 ? y : -1;
}

int TwoDigitYear(const QString& digits) {
    bool ok = false;
    int y = digits.toInt(&ok);
    if (!ok) return -1;
    return YearFromTwoDigits(y);
}

// The lock file <tik>.lck of the stations working in the business file: it
// belongs to the stations that hold it now, never to a backup (a restore
// that replaced it would leave them holding a file no other station opens).
bool IsTikLockFile(const QString& rel, const QString& tik) {
    return rel.compare(tik + QStringLiteral(".lck"), Qt::CaseInsensitive) == 0;
}

} // namespace

int BusinessFileYearOf(const QString& path, const QString& tik) {
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty()) return -1;
    if (parts.size() > 1) {
        const QString top = parts.first().toLower();
        if (top == QLatin1String("tz") && parts.size() == 2) {
            // tz<tik><yyyy>.<ext>
            static const QRegularExpression re(QStringLiteral("^tz(\\d{4})(\\d{4})\\.[^/]*$"),
                                               QRegularExpression::CaseInsensitiveOption);
            const auto m = re.match(parts[1]);
            if (m.hasMatch() && m.captured(1) == tik) return FourDigitYear(m.captured(2));
            return -1;
        }
        if (top == QLatin1String("pdf") && parts.size() >= 3) {
            static const QRegularExpression re(QStringLiteral("^(\\d{4})(makor|yaad)$"),
                                               QRegularExpression::CaseInsensitiveOption);
            const auto m = re.match(parts[1]);
            return m.hasMatch() ? FourDigitYear(m.captured(1)) : -1;
        }
        return -1;
    }
    const QString& name = parts.first();
    if (!name.startsWith(tik, Qt::CaseInsensitive)) return -1;
    const QString rest = name.mid(tik.size());
    if (rest.isEmpty() || rest.startsWith(u'.')) return 0;
    // Four digits of the year and then the extension: <tik><yyyy>.<ext>.
    static const QRegularExpression four(QStringLiteral("^(\\d{4})(\\.|$)"));
    if (const auto m = four.match(rest); m.hasMatch()) return FourDigitYear(m.captured(1));
    // Two digits and then the extension or the document letter: <tik><yy>.<ext>, <tik><yy>m.<ext>.
    static const QRegularExpression two(QStringLiteral("^(\\d{2})(\\D|$)"));
    if (const auto m = two.match(rest); m.hasMatch()) return TwoDigitYear(m.captured(1));
    return -1;
}

namespace {

// Adds the regular files of the checked folder `fd` (host path `host`) and
// of the real folders below it, hidden ones left out, to `out`, each after `prefix`. A link is
// never taken; a folder that cannot be listed or opened is a FileError (one
// gone since it was listed is nothing).
void AddFilesUnder(int fd, const QString& host, const QString& prefix, QStringList& out) {
    QList<FolderEntry> entries;
    if (!ListIn(fd, entries)) throw FileError(FileErrorFromErrno(errno ? errno : EIO), host);
    for (const FolderEntry& e : entries) {
        // A hidden name (the restore's journal and copies) is none of them.
        if (e.name.startsWith(u'.')) continue;
        if (e.type == S_IFREG) {
            out << prefix + e.name;
        } else if (e.type == S_IFDIR) {
            const QString sub = host + u'/' + e.name;
            const UniqueFd folder(OpenIn(fd, QFile::encodeName(e.name), O_PATH | O_DIRECTORY));
            if (!folder.valid()) {
                if (errno == ENOENT) continue;
                throw FileError(FileErrorFromErrno(errno), sub);
            }
            AddFilesUnder(folder.get(), sub, prefix + e.name + u'/', out);
        }
    }
}

} // namespace

QStringList FilesUnder(const QString& hostFolder) {
    QStringList out;
    const UniqueFd folder(OpenFolderChecked(hostFolder));
    if (!folder.valid()) {
        if (errno == ENOENT) return out;
        throw FileError(FileErrorFromErrno(errno), hostFolder);
    }
    AddFilesUnder(folder.get(), hostFolder, QString(), out);
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        const bool aTop = !a.contains(u'/'), bTop = !b.contains(u'/');
        if (aTop != bTop) return aTop;
        return a < b;
    });
    return out;
}

QStringList BackupFolders(int kind, const QString& rootHost, const QString& tik) {
    QStringList folders;
    if (kind == 1 || kind == 4) {
        folders << tik;
    } else {
        for (int n = 1; n <= 9999; ++n) {
            const QString nnnn = PadZeros(n, 4);
            if (IsCheckedFolder(rootHost + u'/' + nnnn)) folders << nnnn;
        }
    }
    return folders;
}

QStringList BackupItems(int kind, const QString& rootHost, const QString& tik, int year) {
    return BackupItemsOf(kind, rootHost, BackupFolders(kind, rootHost, tik), year);
}

QStringList BackupItemsOf(int kind, const QString& rootHost, const QStringList& folders, int year) {
    QStringList items;
    for (const QString& nnnn : folders) {
        const QString host = rootHost + u'/' + nnnn;
        if (!IsCheckedFolder(host)) continue;
        const bool oneYear = kind == 2 || kind == 4;
        for (const QString& rel : FilesUnder(host)) {
            if (IsTikLockFile(rel, nnnn)) continue;
            if (oneYear) {
                const int y = BusinessFileYearOf(rel, nnnn);
                if (y != 0 && y != year) continue;
            }
            items << nnnn + u'/' + rel;
        }
    }
    return items;
}

QStringList RestoreFiles(const QString& unpackedTikHost, const QString& tik, int year, bool wholeFolder,
                         bool multiYear) {
    QStringList out;
    if (!IsCheckedFolder(unpackedTikHost)) return out;
    for (const QString& rel : FilesUnder(unpackedTikHost)) {
        if (IsTikLockFile(rel, tik)) continue;
        if (!wholeFolder) {
            const int y = BusinessFileYearOf(rel, tik);
            if (!(y == year || (multiYear && y == 0))) continue;
        }
        out << rel;
    }
    return out;
}

QStringList MarksNotRestored(const QString& liveHost, const QString& stationHost, const QString& tik, int year,
                             bool multiYear, const QStringList& restored) {
    QStringList held;
    for (const QString& rel : restored) held << rel.toLower();
    QStringList out;
    const auto marksOf = [&](const QString& folder, MarkPlace place, bool archived) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
        for (const QString& name : MarksIn(folder, tik, place, year, multiYear || year == 0))
            if (!archived || !held.contains(name.toLower())) out << folder + u'/' + name;
    };
    marksOf(liveHost, MarkPlace::Year, true);
    // The station's marks are in no archive but when the station's folder is
    // the business file's: each speaks for files the restore replaces.
    const bool stationIsLive = QDir(stationHost).canonicalPath() == QDir(liveHost).canonicalPath();
    marksOf(stationIsLive ? liveHost : stationHost, MarkPlace::Station, stationIsLive);
    return out;
}

QStringList RemoveFilesFlushed(const QStringList& files) {
    QStringList left, removed;
    for (const QString& host : files) {
        if (RemoveFile(host) == kErrNone) removed << host;
        else left << host;
    }
    QStringList folders;
    for (const QString& host : removed) {
        const QString folder = QFileInfo(host).path();
        if (folders.contains(folder)) continue;
        folders << folder;
        if (!FlushFolder(folder))
            for (const QString& r : removed)
                if (QFileInfo(r).path() == folder) left << r;
    }
    return left;
}

} // namespace kem
