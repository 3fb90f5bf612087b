#include "shared/transfermark.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>

#include "platform/RegularFile.h"
#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "platform/RecordFileDamage.h"
#include "platform/Interaction.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/journalrun.h"
#include "shared/records.h"
#include "shared/runmark.h"
#include "shared/runtime.h"
#include "shared/stationname.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Whether `path` is there; any failure to look other than its absence is
// an error, not an absence.
bool Exists(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(HostPath(path)).constData(), &st) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw FileError(FileErrorFromErrno(errno), path);
}

QString MarkFolder() {
    QString folder = CurrentFolder();
    if (folder.isEmpty()) folder = gIndPath.left(gIndPath.lastIndexOf(QLatin1Char('\\')) + 1);
    if (!folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('\\');
    return folder;
}

// Whether the stations share a station's folder: the data root with
// "nors". A file that cannot be looked at counts as shared (a line of
// another station is then finished only with the business file held alone).
bool FolderShared(const QString& folder) {
    try {
        return Exists(folder + QStringLiteral("nors"));
    } catch (const FileError&) {
        return true;
    }
}

// A line of the mark; nothing when it is not of the form.
std::optional<TransferMarkLine> ParseLine(const QByteArray& text) {
    const QList<QByteArray> f = text.split(' ');
    if ((f.size() != 3 && f.size() != 5 && f.size() != 6 && f.size() != 7 && f.size() != 8) || f[0] != "transfer")
        return std::nullopt;
    if (f.size() >= 6 && f[5] != "counted") return std::nullopt;
    bool ok = false;
    const int month = f[1].toInt(&ok);
    if (!ok || month < 1 || month > 12 || (f[2] != "0" && f[2] != "1")) return std::nullopt;
    TransferMarkLine line;
    line.run = TransferRun{month, f[2] == "1"};
    line.counted = f.size() >= 6;
    if (f.size() >= 7) {
        // Told by the form with the station's folder even when none is
        // finished yet; by the earlier one only once one is.
        const qlonglong done = f[6].toLongLong(&ok);
        if (!ok || done < (f.size() == 8 ? 0 : 1) || done > INT32_MAX || (done > 0 && !line.run.again))
            return std::nullopt;
        line.done = std::int32_t(done);
    }
    if (f.size() == 8) {
        const int place = f[7].toInt(&ok);
        if (!ok || place < 0 || place > 51) return std::nullopt;
        line.place = place;
    }
    if (f.size() >= 5) {
        const qlonglong n = f[3].toLongLong(&ok);
        if (!ok || n < 0 || n > INT32_MAX || f[4].isEmpty()) return std::nullopt;
        line.movements = std::int32_t(n);
        line.station = QString::fromUtf8(f[4]);
    }
    return line;
}

QString MonthWord(int month) { return MonthName(month); }

// Removes a mark and flushes its folder: a mark let go comes back after no
// power cut. Gone already is no failure (its folder is flushed all the same).
void RemoveFlushed(const QString& path) {
    const CheckedPlace place = CheckPlace(path);
    if (!place.ok()) {
        if (place.error == ENOENT) return;
        throw FileError(IsLinkRefusal(place.error) ? kErrBadRecordLength : FileErrorFromErrno(place.error), path);
    }
    if (place.name.isEmpty()) throw FileError(FileErrorFromErrno(EISDIR), path);
    if (::unlinkat(place.folder.get(), place.name.constData(), 0) != 0 && errno != ENOENT)
        throw FileError(FileErrorFromErrno(errno), path);
    if (!FlushFolderIn(place.folder.get())) throw FileError(FileErrorFromErrno(errno), path);
}

} // namespace

QString TransferMarkPath() { return gIndPath + QStringLiteral("tnt"); }

QString StationTransferMarkPath() {
    const QString prefix = gIndPath.mid(gIndPath.lastIndexOf(QLatin1Char('\\')) + 1);
    return MarkFolder() + prefix + QStringLiteral("tnt");
}

int TransferStationPlace() { return StationOfFolder(MarkFolder()); }

bool IsOwnTransferLine(const TransferMarkLine& line) {
    if (!line.station.isEmpty() && line.station == RunStationName()) return true;
    // This station's folder, which no other program works in while this one
    // does.
    return line.place > 0 && line.place == TransferStationPlace() && !FolderShared(MarkFolder());
}

bool TransferFinishCheck::mayFinish(const TransferMarkLine& line) {
    if (IsOwnTransferLine(line)) return true;
    // Its station's program gone, or at work in another business file.
    const QString folder = FolderOfStation(line.place);
    if (!folder.isEmpty() && !FolderShared(folder) && !StationRunsWith(folder, gTikNumber)) return true;
    // Or no other station in the file at all (one not told apart from the
    // others, or whose numfl cannot be looked at).
    if (!alone_) alone_.emplace(1);
    return alone_->held();
}

QString TransferLineStationName(const TransferMarkLine& line) {
    if (IsOwnTransferLine(line)) return QStringLiteral("תחנה זו");
    const QString folder = FolderOfStation(line.place);
    if (!folder.isEmpty()) return StationHolderName(folder);
    if (!line.station.isEmpty()) return QStringLiteral("תחנה ") + line.station;
    return QStringLiteral("תחנה אחרת");
}

TransferMark ReadTransferMark() { return ReadTransferMarkAt(TransferMarkPath()); }

TransferMark ReadTransferMarkAt(const QString& path) {
    TransferMark mark;
    if (!Exists(path)) return mark;
    QFile file;
    if (!OpenRegularFileForReading(file, HostPath(path))) throw FileError(FileErrorFromErrno(errno ? errno : EIO), path);
    const QByteArray text = file.read(64 * 1024);
    if (file.error() != QFileDevice::NoError) throw FileError(FileErrorFromErrno(EIO), path);
    // Written whole through a temporary: anything else is not the program's.
    if (text.isEmpty()) {
        mark.damage = QStringLiteral("סימן ההעברה ריק");
        return mark;
    }
    if (!text.endsWith('\n')) {
        mark.damage = QStringLiteral("סימן ההעברה קטוע");
        return mark;
    }
    for (const QByteArray& l : text.left(text.size() - 1).split('\n')) {
        const std::optional<TransferMarkLine> line = ParseLine(l);
        if (!line) {
            mark.lines.clear();
            mark.damage = QStringLiteral("תוכן סימן ההעברה אינו תקין");
            return mark;
        }
        mark.lines.push_back(*line);
    }
    return mark;
}

void WriteTransferMark(const std::vector<TransferMarkLine>& lines) {
    const QString path = TransferMarkPath();
    if (lines.empty()) {
        RemoveFlushed(path);
        return;
    }
    QByteArray text;
    for (const TransferMarkLine& l : lines) {
        text += "transfer " + QByteArray::number(l.run.month) + ' ' + (l.run.again ? "1" : "0");
        if (!l.station.isEmpty()) text += ' ' + QByteArray::number(l.movements) + ' ' + l.station.toUtf8();
        if (!l.station.isEmpty() && l.counted) text += " counted";
        if (!l.station.isEmpty() && l.counted && l.place > 0)
            text += ' ' + QByteArray::number(l.run.again ? l.done : 0) + ' ' + QByteArray::number(l.place);
        else if (!l.station.isEmpty() && l.counted && l.run.again && l.done > 0)
            text += ' ' + QByteArray::number(l.done);
        text += '\n';
    }
    WriteFileAtomically(path, text);
}

QString TransferMarkDamageText(const QString& damage, const QString& path) {
    return QStringLiteral("סימן ההעברה של תנועות המסמכים ליומן אינו תקין:") + kCrLf + path + kCrLf + damage + kCrLf +
           QStringLiteral("לא ידוע מה העבירה ההעברה שהשאירה אותו, ולכן לא תבוצע העברה עד לתיקונו.") + kCrLf +
           QStringLiteral("לתיקון: שרות - בדיקה ותיקון קבצים פגומים. אחרי התיקון יועברו התנועות שטרם הועברו, "
                          "ואף שורה לא תירשם ביומן פעמיים.");
}

std::vector<YearFileDamage> TransferMarkDamage() {
    std::vector<YearFileDamage> found;
    if (gIndPath.isEmpty()) return found;
    for (const QString& path : {TransferMarkPath(), StationTransferMarkPath()}) {
        TransferMark mark;
        try {
            mark = ReadTransferMarkAt(path);
        } catch (const FileError&) {
            // Not a mark of another form: one that cannot be read at all is
            // named with its error as the business file is entered
            // (TellCutTransfers) and by the transfer that meets it.
            continue;
        }
        if (mark.damage.isEmpty()) continue;
        YearFileDamage d;
        d.path = path;
        d.reason = mark.damage;
        d.repair = QStringLiteral("היומן ותנועות המסמכים יישמרו בדיסק והסימן יוסר; ההעברה הבאה תעביר את התנועות שטרם "
                                  "הועברו, ואף שורה לא תירשם פעמיים");
        d.fix = [path] {
            // What a transfer cut off wrote is on the disk before its mark goes.
            FlushJournalAndMovements();
            RemoveFlushed(path);
        };
        found.push_back(std::move(d));
    }
    return found;
}

void FlushJournalAndMovements() {
    for (const QString& path : {gIndPath + QStringLiteral("klt"), gMismachPath + QStringLiteral("tna")}) {
        const int fd = OpenRegularFile(HostPath(path), O_RDONLY);
        if (fd < 0) {
            if (errno == ENOENT) continue;
            throw FileError(FileErrorFromErrno(errno), path);
        }
        const bool flushed = ::fsync(fd) == 0;
        const int error = errno;
        ::close(fd);
        if (!flushed) throw FileError(FileErrorFromErrno(error), path);
    }
}

namespace {

const QString& TransferLinesRepair() {
    static const QString repair = QStringLiteral(
        "היומן ותנועות המסמכים יישמרו בדיסק והרישום יוסר; ההעברה הבאה תזהה את השורות שכבר נרשמו ביומן לפי תוכנן, "
        "ותרשום רק את החסרות, כל תנועה פעם אחת; יש להיכנס אחרי התיקון לקליטת החודש שבו נקטעה ההעברה, לפני "
        "פתיחת חודש חדש, כדי שהשורות החסרות יירשמו באותו חודש ומסמך לא יירשם בשני חודשים");
    return repair;
}

} // namespace

std::optional<YearFileDamage> TransferLinesMarkDamage() {
    if (gIndPath.isEmpty()) return std::nullopt;
    const QString path = TransferLinesMarkPath();
    try {
        RunMark::HasUnfinished(path);
        return std::nullopt;
    } catch (const RunMarkDamaged&) {
    } catch (const FileError&) {
        // One that cannot be read at all is named with the year's other
        // marks (its restore from a backup).
        return std::nullopt;
    }
    YearFileDamage d;
    d.path = path;
    d.reason = QStringLiteral("רישום שורות ההעברה של תנועות המסמכים ליומן אינו תקין");
    d.repair = TransferLinesRepair();
    d.fix = [path] {
        FlushJournalAndMovements();
        RemoveFlushed(path);
        ClearRecordFileDamage(HostPath(path));
    };
    return d;
}

QString TransferLinesMarkDamageText() {
    return QStringLiteral("העברת תנועות המסמכים ליומן לא בוצעה:") + kCrLf +
           QStringLiteral("רישום שורות ההעברה אינו תקין, ולכן לא ידוע אילו משורותיו כבר נרשמו ביומן:") + kCrLf +
           TransferLinesMarkPath() + kCrLf +
           QStringLiteral("לא תועבר אף תנועה עד לתיקונו, כדי שאף שורה לא תירשם פעמיים.") + kCrLf +
           QStringLiteral("לתיקון: שרות - בדיקה ותיקון קבצים פגומים (") + TransferLinesRepair() + QStringLiteral(").");
}

namespace {

// A record file the check of the mark reads and locks: the program's own
// handle when it is open, or one opened here for the check (none when the
// file is not there: no record of it).
class HeldFile {
public:
    HeldFile(RecordFile& program, const QString& path, int recordLength) : file_(&program) {
        if (program.isOpen()) return;
        file_ = nullptr;
        if (!Exists(path)) return;
        own_.open(path, recordLength, RecordFile::Access::Shared);
        file_ = &own_;
    }
    RecordFile* get() { return file_; }

private:
    RecordFile own_;
    RecordFile* file_;
};

MonthAgainLinesLook& LinesLook() {
    static MonthAgainLinesLook look;
    return look;
}

// Whether what a line of the mark speaks for is done, as the files hold it
// now (under the locks of the movements file and the journal, so that no
// transfer writes meanwhile): no record of transfer lines is left unsettled
// (one settled was flushed with the lines and the marks it spoke for), and
// no movement of those the transfer walks waits for it. An ordinary
// transfer leaves no movement of its year up to its month unmarked (the
// movements it only marks, having no lines, among them); a month again has
// finished the last movement of its month, or the journal holds the lines
// of every movement after the one it finished. What cannot be told is not
// done.
bool TransferLineDone(const TransferMarkLine& line, RecordFile* movements, const RecordFile* journal) {
    try {
        if (RunMark::HasUnfinished(TransferLinesMarkPath())) return false;
    } catch (const FileError&) {
        return false;
    }
    if (!movements) return true;
    const std::int32_t count = movements->count();
    const std::int32_t walked = line.movements > 0 ? std::min(line.movements, count) : count;
    RecordScanner scan(*movements, 1, walked);
    while (const RecTna* m = scan.nextAs<RecTna>()) {
        const QString date = m->Date.str();
        if (date.right(4) != gShnatMas || m->IncomeCode >= 100) continue;
        const int month = int(Val(date.mid(2, 2)));
        if (line.run.again) {
            if (month == line.run.month && scan.number() > line.done) {
                if (!journal || !LinesLook()) return false;
                try {
                    return LinesLook()(line, *movements, *journal);
                } catch (const FileError&) {
                    return false;
                }
            }
        } else if (month <= line.run.month && m->Transferred.at(0) != QLatin1Char('1')) {
            return false;
        }
    }
    return true;
}

} // namespace

void SetMonthAgainLinesLook(MonthAgainLinesLook look) { LinesLook() = std::move(look); }

QString AdoptStationTransferMark() {
    if (gIndPath.isEmpty() || gMismachPath.isEmpty()) return QString();
    const QString old = StationTransferMarkPath();
    if (old == TransferMarkPath() || !Exists(old)) return QString();
    // Under the movements file's lock, which every transfer takes over its
    // changes of the mark.
    HeldFile movements(gTnaFile, gMismachPath + QStringLiteral("tna"), int(sizeof(RecTna)));
    std::optional<RecordFileLock> lock;
    if (movements.get()) lock.emplace(*movements.get());
    const TransferMark earlier = ReadTransferMarkAt(old);
    if (!earlier.damage.isEmpty()) return earlier.damage;
    TransferMark mark = ReadTransferMark();
    if (!mark.damage.isEmpty()) throw FileError(kErrBadRecordLength, TransferMarkPath());
    const int place = TransferStationPlace();
    bool added = false;
    for (TransferMarkLine line : earlier.lines) {
        // A line of this station's folder: of this station, or of another
        // program in a folder the stations share.
        if (line.place == 0) line.place = place;
        if (std::any_of(mark.lines.begin(), mark.lines.end(), [&](const TransferMarkLine& l) { return l.sameRun(line); }))
            continue;
        mark.lines.push_back(line);
        added = true;
    }
    // The lines are in the business file's mark on the disk before the old
    // one goes: a power cut between leaves both, and the next move takes
    // each line once.
    if (added) WriteTransferMark(mark.lines);
    RemoveFlushed(old);
    return QString();
}

TransferMark LetGoFinishedTransfers() {
    TransferMark mark = ReadTransferMark();
    if (gIndPath.isEmpty() || gMismachPath.isEmpty() || mark.lines.empty()) return mark;
    // Another station's line only once that station is gone (it cannot go
    // on with its transfer); one that works in the file keeps its own.
    TransferFinishCheck check;
    // The transfer's locks, in its order: the movements file's (which
    // guards the mark), then the journal's.
    HeldFile movements(gTnaFile, gMismachPath + QStringLiteral("tna"), int(sizeof(RecTna)));
    HeldFile journal(gKltFile, gIndPath + QStringLiteral("klt"), int(sizeof(RecKlt)));
    std::optional<RecordFileLock> movementsLock, journalLock;
    if (movements.get()) movementsLock.emplace(*movements.get());
    if (journal.get()) journalLock.emplace(*journal.get());
    mark = ReadTransferMark();
    if (!mark.damage.isEmpty()) return mark;
    std::vector<TransferMarkLine> kept, undone;
    bool letGo = false;
    for (const TransferMarkLine& l : mark.lines) {
        const bool isDone = TransferLineDone(l, movements.get(), journal.get());
        if (!isDone) undone.push_back(l);
        if (isDone && check.mayFinish(l)) letGo = true;
        else kept.push_back(l);
    }
    if (letGo) {
        // What the transfer wrote is on the disk before its mark goes (a
        // station killed leaves its last marks to the kernel).
        if (movements.get()) movements.get()->sync();
        if (journal.get()) journal.get()->sync();
        WriteTransferMark(kept);
    }
    mark.lines = std::move(undone);
    return mark;
}

QString CutTransfersText(const std::vector<TransferMarkLine>& lines) {
    // One paragraph for each month and station, in the mark's order.
    struct Cut {
        int month;
        QString station;
        bool atWork;
    };
    std::vector<Cut> cuts;
    TransferFinishCheck check;
    for (const TransferMarkLine& l : lines) {
        const Cut c{l.run.month, TransferLineStationName(l), check.atWork(l)};
        if (std::none_of(cuts.begin(), cuts.end(), [&](const Cut& o) {
                return o.month == c.month && o.station == c.station && o.atWork == c.atWork;
            }))
            cuts.push_back(c);
    }
    check.release();
    QString text;
    for (const Cut& c : cuts) {
        const QString month = MonthWord(c.month);
        if (!text.isEmpty()) text += kCrLf + kCrLf;
        // The station on a line of its own: its folder reads left to right.
        text += QStringLiteral("העברת תנועות המסמכים ליומן לחודש ") + month + QStringLiteral(" נקטעה ולא הושלמה:") +
                kCrLf + QStringLiteral("היא נקטעה ב") + c.station + kCrLf +
                QStringLiteral("ייתכן שהיומן מחזיק רק חלק משורותיה, ודוחות החודש (דוח מע\"מ, PCN874, מאזן בוחן, "
                               "כרטסות) יחסרו את השאר.") +
                kCrLf;
        if (c.atWork)
            text += QStringLiteral("התחנה שבה נקטעה עובדת כעת בתיק, וההעברה תושלם בה בכניסתה הבאה לקליטת הכנסות "
                                   "והוצאות בחודש ") +
                    month +
                    QStringLiteral("; אם תצא מהתיק קודם לכן, ההעברה תושלם בכניסה לקליטת החודש בכל תחנה. אף שורה "
                                   "לא תירשם פעמיים; עד אז יחסרו בדוחות החודש שורותיה.");
        else
            text += QStringLiteral("ההעברה תושלם בכניסה לקליטת הכנסות והוצאות בחודש ") + month +
                    QStringLiteral(" בכל תחנה, ואף שורה לא תירשם פעמיים; יש להשלימה לפני הפקת הדוחות.");
    }
    return text;
}

void TellCutTransfers() {
    if (gIndPath.isEmpty()) return;
    QString text;
    try {
        // A mark of an earlier version's place is this station's folder's:
        // moved in first, and one not of its form named by the year check.
        if (!AdoptStationTransferMark().isEmpty()) return;
        // A transfer whose work is done (its end, or another station, did
        // it all) is let go silently: only one that left something is told.
        TransferMark mark;
        try {
            mark = LetGoFinishedTransfers();
        } catch (const FileError&) {
            // Not let go (a lock not had, a removal that failed): told as it stands.
            mark = ReadTransferMark();
        }
        // A mark not of its form is named by the year check.
        if (mark.lines.empty()) return;
        text = CutTransfersText(mark.lines);
    } catch (const FileError& e) {
        text = QStringLiteral("לא ניתן לקרוא את סימן ההעברה של תנועות המסמכים ליומן:") + kCrLf + e.path() + kCrLf +
               FileErrorDescription(e.number()) + kCrLf +
               QStringLiteral("לא ידוע אם העברה לחודש כלשהו נקטעה; דוחות היומן עלולים להיות חסרים.");
    }
    MsgBoxRequest r;
    r.text = text;
    r.title = ProgramTitle();
    ShowMsgBox(r);
}

} // namespace kem
