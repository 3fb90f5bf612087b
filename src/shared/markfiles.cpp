#include "shared/markfiles.h"

#include <cerrno>
#include <iterator>

#include <sys/stat.h>

#include <QRegularExpression>

#include "platform/DataRoot.h"
#include "platform/FileError.h"

#include "shared/mdlFunctions.h"

namespace kem {

namespace {

// The one list of the program's mark files. One more mark is one more line:
// its name, where it lies, what it speaks for, and the routine that names it.
#define KEM_MARK_FILES(X)                                                                                  \
    /* the journal's runs of several lines; the months built again after its replacement */               \
    X("{stem}.klt.run", Year, Journal, "JournalRunMarkPath")                                               \
    X("{stem}.klt.mon", Year, Journal, "MonthsToRebuildMarkPath")                                          \
    /* the index's VAT rates converted to the year's */                                                   \
    X("{stem}.vatfix", Year, Index, "VatMarkPath")                                                         \
    /* the automatic run of transaction accounts; each document kind's save */                            \
    X("{stem}m.hir.run", Year, Documents, "IskaRunMarkPath")                                               \
    /* a kind's run of documents, which a window's save taking its number tells */                        \
    X("{stem}m.*.run", Year, Documents, "DocumentRunMarkPath")                                             \
    X("{stem}m.*.sav", Year, Documents, "SaveMarkPath")                                                    \
    /* the year's opening and the note of what it cut */                                                  \
    X("{stem}m.pts", Year, YearOpening, "YearOpeningMarkPath")                                             \
    X("{stem}m.ptc", Year, YearOpening, "CutNoteMarkPath")                                                 \
    /* the 6111 map prepared with the index it rekeys */                                                  \
    X("{tik}.6111.new", BusinessFile, Form6111Map, "PendingMapMarkPath")                                   \
    /* the follow-up lists' confirms: transaction accounts, temporary receipts, the cash box */           \
    X("{stem}m.hir.sim", Year, FollowUpLists, "IskaListMarkPath")                                          \
    X("{stem}m.kdr.sim", Year, FollowUpLists, "KbzListMarkPath")                                           \
    X("{stem}m.tna.sim", Year, FollowUpLists, "KupaListMarkPath")                                          \
    /* the transfer of the documents' movements into the journal */                                       \
    X("{stem}.tnt", Year, Transfer, "TransferMarkPath")                                                    \
    /* an earlier version's transfer mark, in the station's folder, moved in at the next entry */         \
    X("{stem}.tnt", Station, Transfer, "StationTransferMarkPath")                                          \
    X("{stem}.klt.tnr", Year, Transfer, "TransferLinesMarkPath")                                           \
    /* the service repairs that rewrite the year's records in place */                                    \
    X("{stem}.srv.run", Year, ServiceRepairs, "RepairRunMarkPath")

#define KEM_LIST_MARK(name, place, of, by) {name, MarkPlace::place, MarkOf::of, by},
const MarkFile kMarks[] = {KEM_MARK_FILES(KEM_LIST_MARK)};
#undef KEM_LIST_MARK

// The name of a mark as a pattern: the year's two digits captured.
QRegularExpression PatternOf(const MarkFile& m, const QString& tik) {
    QString re;
    const QString name = QString::fromLatin1(m.name);
    for (qsizetype i = 0; i < name.size();) {
        if (name.mid(i).startsWith(QLatin1String("{stem}"))) {
            re += QRegularExpression::escape(tik) + QStringLiteral("(\\d\\d)");
            i += 6;
        } else if (name.mid(i).startsWith(QLatin1String("{tik}"))) {
            re += QRegularExpression::escape(tik);
            i += 5;
        } else if (name[i] == QLatin1Char('*')) {
            re += QStringLiteral("[^/\\\\]+");
            ++i;
        } else {
            re += QRegularExpression::escape(QString(name[i]));
            ++i;
        }
    }
    return QRegularExpression(QLatin1Char('^') + re + QLatin1Char('$'), QRegularExpression::CaseInsensitiveOption);
}

} // namespace

std::span<const MarkFile> MarkFiles() { return {std::begin(kMarks), std::end(kMarks)}; }

const MarkFile* MarkFileNamed(const QString& name, const QString& tik, MarkPlace place, int* year) {
    for (const MarkFile& m : kMarks) {
        if ((m.place == MarkPlace::Station) != (place == MarkPlace::Station)) continue;
        const QRegularExpressionMatch match = PatternOf(m, tik).match(name);
        if (!match.hasMatch()) continue;
        if (year) {
            // The year's two digits, as the business file's names have them.
            int yy = match.lastCapturedIndex() >= 1 ? match.captured(1).toInt() : -1;
            *year = yy < 0 ? 0 : YearFromTwoDigits(yy);
        }
        return &m;
    }
    return nullptr;
}

QStringList MarksIn(const QString& folderHost, const QString& tik, MarkPlace place, int year, bool multiYear) {
    QStringList out;
    QList<FolderEntry> entries;
    if (!ListChecked(folderHost, entries)) {
        if (errno == ENOENT) return out;
        throw FileError(FileErrorFromErrno(errno ? errno : EIO), folderHost);
    }
    QStringList names;
    for (const FolderEntry& e : entries)
        if (e.type == S_IFREG) names << e.name;
    names.sort();
    for (const QString& name : names) {
        int y = 0;
        const MarkFile* m = MarkFileNamed(name, tik, place, &y);
        if (!m) continue;
        if (m->place == MarkPlace::BusinessFile ? !multiYear : (year != 0 && y != year)) continue;
        out << name;
    }
    return out;
}

} // namespace kem
