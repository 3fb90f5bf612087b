#include "backup/RestoreScope.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "backup/BackupFiles.h"
#include "platform/DataRoot.h"
#include "platform/FileError.h"
#include "shared/markfiles.h"

namespace kem {
namespace {

bool IsMark(const QString& rel, const QString& tik) {
    return !rel.contains(u'/') && MarkFileNamed(rel, tik, MarkPlace::Year) != nullptr;
}

// The length of a file, looked at through the data root's layer (in the
// folder held while a swap runs, whatever stands under its name); -1 when
// it cannot be told.
qint64 LengthOf(const QString& host) {
    const CheckedPlace p = CheckPlace(host);
    struct stat st {};
    if (!p.ok() || p.name.isEmpty() || ::fstatat(p.folder.get(), p.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    return qint64(st.st_size);
}

} // namespace

QStringList FilesNotRestored(const QString& liveHost, const QString& tik, int year, bool multiYear,
                             const QStringList& restored) {
    QSet<QString> held;
    for (const QString& rel : restored) held.insert(rel.toCaseFolded());
    QStringList out;
    if (liveHost.isEmpty() || !IsCheckedFolder(liveHost)) return out;
    for (const QString& rel : FilesUnder(liveHost)) {
        if (rel.compare(tik + QStringLiteral(".lck"), Qt::CaseInsensitive) == 0) continue;
        if (year != 0) {
            const int y = BusinessFileYearOf(rel, tik);
            if (!(y == year || (multiYear && y == 0))) continue;
        }
        if (held.contains(rel.toCaseFolded())) continue;
        // No archive holds an empty file: one stands in the folder whether
        // or not it stood there at the backup, and is kept (but a mark,
        // whose empty file is a count recorded, which goes).
        if (LengthOf(liveHost + u'/' + rel) == 0 && !IsMark(rel, tik)) continue;
        out << rel;
    }
    return out;
}

QStringList RemovedDataFiles(const QString& tik, const QStringList& removed) {
    QStringList out;
    for (const QString& rel : removed)
        if (!IsMark(rel, tik)) out << rel;
    return out;
}

QString RemovedFilesLine(const QString& tik, const QStringList& removed, const QStringList& restored) {
    const QStringList files = RemovedDataFiles(tik, removed);
    if (files.isEmpty()) return {};
    // A year none of whose files the archive holds goes whole; of the other
    // years, the documents and the journal are named.
    QSet<int> restoredYears;
    for (const QString& rel : restored) restoredYears.insert(BusinessFileYearOf(rel, tik));
    QList<int> yearsGone;
    bool documents = false, journal = false, others = false;
    for (const QString& rel : files) {
        const int y = BusinessFileYearOf(rel, tik);
        if (y > 0 && !restoredYears.contains(y)) {
            if (!yearsGone.contains(y)) yearsGone << y;
            continue;
        }
        const QString name = rel.section(u'/', -1).toLower();
        const QString stem = tik + QString::number(y % 100).rightJustified(2, u'0');
        if (y > 0 && !rel.contains(u'/') && name.startsWith(stem + QStringLiteral("m.")))
            documents = true;
        else if (y > 0 && rel.startsWith(QStringLiteral("PDF/"), Qt::CaseInsensitive))
            documents = true;
        else if (y > 0 && name == stem + QStringLiteral(".klt"))
            journal = true;
        else
            others = true;
    }
    std::sort(yearsGone.begin(), yearsGone.end());
    QStringList kinds;
    for (int y : yearsGone) kinds << QStringLiteral("כל קבצי שנת המס ") + QString::number(y);
    if (documents) kinds << QStringLiteral("מסמכים ותנועותיהם");
    if (journal) kinds << QStringLiteral("שורות יומן");
    if (others) kinds << QStringLiteral("קבצים אחרים");
    return QStringLiteral("קבצי התיק שאינם בגיבוי יימחקו מהתיק: ") + QString::number(files.size()) +
           QStringLiteral(" קבצים (") + kinds.join(QStringLiteral(", ")) + QStringLiteral(")");
}

QStringList StationMarksOfRoot(const QString& rootHost, const QString& tik, int year, bool multiYear) {
    QStringList out;
    const QString root = QDir::cleanPath(rootHost);
    if (rootHost.isEmpty() || !QFileInfo(root).isDir()) return out;
    static const QRegularExpression station(QStringLiteral("^tt(0[1-9]|[1-4][0-9]|50)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QList<FolderEntry> entries;
    if (!ListChecked(root, entries)) {
        if (errno == ENOENT) return out;
        throw FileError(FileErrorFromErrno(errno ? errno : EIO), root);
    }
    QStringList names;
    for (const FolderEntry& e : entries)
        if (e.type == S_IFDIR && station.match(e.name).hasMatch()) names << e.name;
    names.sort();
    QStringList folders{root};
    for (const QString& name : names) folders << root + u'/' + name;
    for (const QString& folder : folders)
        for (const QString& name : MarksIn(folder, tik, MarkPlace::Station, year, multiYear))
            out << folder + u'/' + name;
    return out;
}

} // namespace kem
