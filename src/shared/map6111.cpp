#include "shared/map6111.h"

#include <sys/stat.h>

#include <cerrno>

#include <QFile>

#include "platform/RegularFile.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/records.h"
#include "shared/tikfiles.h"

namespace kem {
namespace {

// The prepared map: the magic line, the index's path as the program names
// it, a line with the new index's length and file number and the old one's,
// then the map. kOldMagic: the earlier form, the index named by its host
// path and the new length only.
const QByteArray kMagic("KEM-6111-REKEY 2\n");
const QByteArray kOldMagic("KEM-6111-REKEY\n");
constexpr qint64 kMaxMapBytes = 64LL << 20;

QString PendingMapMarkPath() { return Tik6111MapPath() + QStringLiteral(".new"); }

struct Pending {
    QString index;
    qint64 indexLength = -1, oldLength = -1;
    quint64 oldFile = 0, newFile = 0; // 0: not known
    QByteArray map;
};

// The prepared map: Whole, NotWhole (none there, or cut), or Unread when
// the file is there and could not be read.
enum class PendingRead { Whole, NotWhole, Unread };
PendingRead ReadPending(Pending& p) {
    QFile f;
    if (!OpenRegularFileForReading(f, HostPath(PendingMapMarkPath())))
        return errno == ENOENT ? PendingRead::NotWhole : PendingRead::Unread;
    if (f.size() > kMaxMapBytes) return PendingRead::NotWhole;
    const QByteArray all = f.readAll();
    if (f.error() != QFileDevice::NoError) return PendingRead::Unread;
    const bool numbered = all.startsWith(kMagic);
    if (!numbered && !all.startsWith(kOldMagic)) return PendingRead::NotWhole;
    const qsizetype start = numbered ? kMagic.size() : kOldMagic.size();
    const qsizetype a = all.indexOf('\n', start);
    const qsizetype b = a < 0 ? -1 : all.indexOf('\n', a + 1);
    if (b < 0) return PendingRead::NotWhole;
    p.index = QString::fromUtf8(all.mid(start, a - start));
    const QList<QByteArray> numbers = all.mid(a + 1, b - a - 1).split(' ');
    bool ok = numbers.size() == (numbered ? 4 : 1);
    if (ok) p.indexLength = numbers[0].toLongLong(&ok);
    if (ok && numbered) p.newFile = numbers[1].toULongLong(&ok);
    if (ok && numbered) p.oldLength = numbers[2].toLongLong(&ok);
    if (ok && numbered) p.oldFile = numbers[3].toULongLong(&ok);
    p.map = all.mid(b + 1);
    return ok && !p.index.isEmpty() && p.map.size() % kTik6111RecordLength == 0 ? PendingRead::Whole
                                                                               : PendingRead::NotWhole;
}

// The file number and length of a host path; false (errno says why) when
// it cannot be looked at. The device is not compared: another station sees
// the share under a device number of its own.
bool LookAtFileNumber(const QString& host, quint64& number, qint64& size) {
    struct stat st {};
    if (::stat(QFile::encodeName(host).constData(), &st) != 0) return false;
    number = quint64(st.st_ino);
    size = qint64(st.st_size);
    return true;
}

// Whether an index of `size` bytes can be one of `length` bytes with
// accounts appended since (an index grows in place only by whole records).
bool GrownFrom(qint64 size, qint64 length) {
    return length >= 0 && size >= length && (size - length) % qint64(sizeof(RecInd)) == 0;
}

enum class IndexNow { New, Old, Other };
IndexNow WhichIndex(const Pending& p, quint64 number, qint64 size) {
    // Accounts appended to the new index since keep their numbers: the
    // renumbering is still right for it. A file number is taken up again
    // by a later file: the length must fit too.
    if (p.newFile != 0 && number == p.newFile && GrownFrom(size, p.indexLength)) return IndexNow::New;
    if (p.oldFile != 0 && number == p.oldFile && GrownFrom(size, p.oldLength)) return IndexNow::Old;
    // File numbers that do not last (a share that numbers its files anew),
    // or a map prepared without them: the new index's length, which the
    // old index never has, is all there is to tell by.
    if (size == p.indexLength) return IndexNow::New;
    return p.newFile != 0 ? IndexNow::Other : IndexNow::Old;
}

} // namespace

namespace {

// The prepared map removed; one that stays is named with the removal's error.
void removePending(const QString& pending, bool mapInPlace) {
    const int error = RemoveFile(pending);
    if (error == kErrNone) return;
    throw Tik6111PendingNotRemoved(error, pending, mapInPlace);
}

} // namespace

QString Tik6111MapPath() { return TikFolder() + gTikNumber + QStringLiteral(".6111"); }

void PrepareTik6111Rekey(const std::vector<bool>& marks, const QString& indexPath, const FileRewrite& newIndex) {
    const QString mapPath = Tik6111MapPath();
    // A map whose name cannot be looked at is no map that is absent: the
    // index is not renumbered under it.
    if (!FileIsThere(mapPath) || FileSize(mapPath) == 0) return;
    QFile f;
    if (!OpenRegularFileForReading(f, HostPath(mapPath)) || f.size() > kMaxMapBytes) throw FileError(kErrPathFileAccess, mapPath);
    const QByteArray old = f.readAll();
    QByteArray map;
    map.reserve(old.size());
    const qsizetype records = old.size() / kTik6111RecordLength;
    for (qsizetype i = 0; i < records; ++i) {
        const std::size_t account = std::size_t(i) + 1;
        if (account < marks.size() && marks[account]) continue;
        map += old.mid(i * kTik6111RecordLength, kTik6111RecordLength);
    }
    // The index is named by what it is, its file number: the old one and
    // the one about to take its name.
    quint64 oldFile = 0, newFile = 0;
    qint64 oldLength = 0, size = 0;
    if (!LookAtFileNumber(HostPath(indexPath), oldFile, oldLength) ||
        !LookAtFileNumber(newIndex.tempPath(), newFile, size))
        throw FileError(FileErrorFromErrno(errno), indexPath);
    const QByteArray numbers = QByteArray::number(newIndex.written()) + ' ' + QByteArray::number(newFile) + ' ' +
                               QByteArray::number(oldLength) + ' ' + QByteArray::number(oldFile);
    WriteFileAtomically(PendingMapMarkPath(), kMagic + indexPath.toUtf8() + '\n' + numbers + '\n' + map);
}

void FinishTik6111Rekey() {
    const QString pending = PendingMapMarkPath();
    // A prepared map that cannot be looked at or read is not taken as none:
    // it stays, and the FileError names it.
    const FileLook there = LookAtFile(pending);
    if (there.state == FileLook::Unknown) throw Tik6111RekeyUnread(there.error, pending);
    if (there.state != FileLook::File) return;
    Pending p;
    const PendingRead read = ReadPending(p);
    if (read == PendingRead::Unread) throw Tik6111RekeyUnread(kErrPathFileAccess, pending);
    bool other = false;
    QString index = p.index;
    if (read == PendingRead::Whole) {
        const QString own = gIndPath + QStringLiteral("ind");
        const QString host = HostPath(p.index);
        if (HostPath(own) == host) index = own;
        // Nor is an index whose name cannot be looked at taken as the old one.
        const FileLook look = LookAtFile(host);
        if (look.state == FileLook::Unknown) throw Tik6111RekeyUnread(look.error, index == own ? own : pending);
        if (look.state == FileLook::File) {
            quint64 number = 0;
            qint64 size = 0;
            if (!LookAtFileNumber(host, number, size))
                throw Tik6111RekeyUnread(FileErrorFromErrno(errno), index == own ? own : pending);
            const IndexNow now = WhichIndex(p, number, size);
            if (now == IndexNow::New) {
                try {
                    WriteFileAtomically(Tik6111MapPath(), p.map);
                } catch (const FileReplacedUnflushed&) {
                    // The new map stands under the map's name: the prepared
                    // one goes now, or a later entry would put it in place
                    // again over the codes typed since. The failed flush is
                    // told all the same (a flush that failed once is not
                    // taken as mended by another); the folder is flushed
                    // again for the removal.
                    removePending(pending, true);
                    FlushFolder(HostPath(TikFolder()));
                    throw;
                }
                removePending(pending, true);
                return;
            }
            other = now == IndexNow::Other;
        }
    }
    // A prepared map left in place would be put in place again at every
    // entry, over the codes typed since.
    removePending(pending, false);
    if (other) throw Tik6111RekeyNotApplied(kErrPathFileAccess, index);
}

void TellTik6111RekeyUnfinished(const FileError& e, const QString& more) {
    Beep();
    MsgBoxRequest r;
    r.title = ProgramTitle();
    if (dynamic_cast<const Tik6111RekeyNotApplied*>(&e)) {
        r.text = QStringLiteral("מחיקת חשבונות האינדכס לא הושלמה במפת טופס 6111, כי קובץ האינדכס ") + e.path() +
                 QStringLiteral(" הוחלף מאז בקובץ אחר.\r\n") +
                 QStringLiteral("ייתכן שקודי טופס 6111 במפה משויכים לחשבונות אחרים.\r\n") +
                 QStringLiteral("נא קבע מחדש את הקודים בחלון \"קביעת קודים לטופס 6111\"");
        ShowMsgBox(r);
        return;
    }
    const QString why = QStringLiteral(" - ") + FileErrorDescription(e.number());
    if (const auto* stays = dynamic_cast<const Tik6111PendingNotRemoved*>(&e)) {
        r.text = (stays->mapInPlace()
                      ? QStringLiteral("מפת טופס 6111 הועברה למספרי האינדכס החדשים, אולם לא ניתן למחוק את הקובץ ")
                      : QStringLiteral("לא ניתן למחוק את הקובץ ")) +
                 e.path() + why + QStringLiteral("\r\n") +
                 (stays->mapInPlace()
                      ? QStringLiteral("שבו הוכנה המפה. עד שיימחק, כל כניסה לתיק תעביר את המפה שוב, על פני "
                                       "קודים שנקבעו מאז.\r\n")
                      : QStringLiteral("שבו הוכנה מפה שאינה בתוקף; מפת טופס 6111 שבדיסק לא שונתה.\r\n")) +
                 QStringLiteral("נא בדוק את הכונן");
        r.text += more;
        ShowMsgBox(r);
        return;
    }
    if (dynamic_cast<const FileReplacedUnflushed*>(&e)) {
        r.text = QStringLiteral("מפת טופס 6111 הועברה למספרי האינדכס החדשים, אולם שמירת התיקיה בדיסק נכשלה") + why +
                 QStringLiteral(",\r\nולכן לאחר הפסקת חשמל ייתכן שתחזור המפה הקודמת.\r\nנא בדוק את הכונן\r\n") + e.path();
    } else if (dynamic_cast<const Tik6111RekeyUnread*>(&e)) {
        r.text = QStringLiteral("לא ניתן לקרוא את הקובץ ") + e.path() + why + QStringLiteral("\r\n") +
                 QStringLiteral("ולכן לא ידוע אם מחיקת חשבונות האינדכס הושלמה במפת טופס 6111.\r\n") +
                 QStringLiteral("המפה תושלם בכניסה הבאה לתיק. נא בדוק את הכונן");
    } else {
        r.text = QStringLiteral("לא ניתן לשמור את הקובץ ") + e.path() + why + QStringLiteral("\r\n") +
                 QStringLiteral("ולכן מחיקת חשבונות האינדכס לא הושלמה במפת טופס 6111.\r\n") +
                 QStringLiteral("המפה תושלם בכניסה הבאה לתיק. נא בדוק את הכונן");
    }
    r.text += more;
    ShowMsgBox(r);
}

} // namespace kem
