#include "masterdata/mdlChooseGrids.h"

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>

#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "platform/Controls.h"
#include "platform/DataRoot.h"
#include "platform/Dialogs.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/FolderSharing.h"
#include "platform/RegularFile.h"
#include "platform/RecordFile.h"
#include "platform/VsGridModel.h"
#include "shared/apperrors.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"
#include "shared/tikhooks.h"

namespace kem {
namespace {

struct ChooseColumn {
    const char* key;
    const char* header;
    int width;
    CellAlign align;
    CellAlign fixedAlign;
    bool hidden;
};

constexpr CellAlign kRight = CellAlign::RightCenter;
constexpr CellAlign kCentre = CellAlign::CenterCenter;

const ChooseColumn kColumns[kChooseGridCols] = {
    {"shamlakoha", "שם לקוח", 3270, kRight, kRight, false},
    {"kodlakoha", "קוד לקוח", 1005, kRight, kRight, false},
    {"siduri", "סדורי", 555, kRight, kRight, false},
    {"street", "רחוב ומספר", 1800, kRight, kRight, false},
    {"town", "עיר ומיקוד", 1800, kRight, kRight, false},
    {"kvuza", "קבוצה", 555, kCentre, kCentre, false},
    {"maftehakfula", "חש' בהנה\"ח כפולה", 1530, kRight, kCentre, true},
    {"tel", "מס' טלפון", 1515, kRight, kRight, false},
    {"mail", "דואר אלק'", 1500, kRight, kRight, false},
    {"", "", -1, CellAlign::General, CellAlign::General, true},
};

void (*gCloseChooser)() = nullptr;

// The lists a build of the kind writes.
std::vector<int> KindsOfBuild(int kind) {
    if (kind == kKindWholeIndex)
        return {kKindCustomers, kKindSuppliers, kKindBanks, kKindCardCompanies, kKindBalanceSheet};
    if (ChooseGridName(kind).isEmpty()) return {};
    return {kind};
}

} // namespace

void SetChooserCloser(void (*close)()) { gCloseChooser = close; }

VsGridModel& ChooseWorkGrid() {
    static VsGridModel* grid = [] {
        auto* g = new VsGridModel();
        SetupChooseGridLayout(*g);
        return g;
    }();
    return *grid;
}

void SetupChooseGridLayout(VsGridModel& grid) {
    grid.setNotify(false);
    grid.setRows(0);
    grid.setCols(kChooseGridCols);
    grid.setRows(1);
    grid.setFixedRows(1);
    grid.setFixedCols(0);
    GridProps& p = grid.propsForWrite();
    p.fontName = QStringLiteral("MS Sans Serif");
    p.fontSize = 8.25;
    grid.propsChanged();
    for (int c = 0; c < kChooseGridCols; ++c) {
        const ChooseColumn& col = kColumns[c];
        grid.setColKey(c, QString::fromLatin1(col.key));
        grid.setText(0, c, QString::fromUtf8(col.header));
        if (col.width >= 0) grid.setColWidth(c, col.width);
        grid.setColAlign(c, col.align);
        grid.setColFixedAlign(c, col.fixedAlign);
        grid.setColHidden(c, col.hidden);
    }
    grid.setNotify(true);
}

QString ChooseGridName(int kind) {
    switch (kind) {
    case kKindCustomers: return QStringLiteral("gcust");
    case kKindSuppliers: return QStringLiteral("gsapak");
    case kKindBanks: return QStringLiteral("gbank");
    case kKindCardCompanies: return QStringLiteral("gashrai");
    case kKindBalanceSheet: return QStringLiteral("gmazan");
    default: return {};
    }
}

QString ChooseGridFile(int kind) {
    const QString name = ChooseGridName(kind);
    return name.isEmpty() ? QString() : gIndPath + name;
}

QStringList ChooseGridCells(const RecLkh& r, std::int32_t recNo) {
    QStringList c;
    c.reserve(kChooseGridCols);
    c << r.name.trimmed() << r.code.trimmed() << QString::number(recNo)
      << r.street.trimmed() + QLatin1Char(' ') + r.houseNumber.trimmed()
      << r.town.trimmed() + QLatin1Char(' ') + r.zip.trimmed() << QString::number(r.group)
      << r.doubleEntryKey.trimmed() << r.phone.trimmed() << r.email.trimmed() << QString::number(r.cut);
    return c;
}

QString ChooseGridRowText(const RecLkh& r, std::int32_t recNo) {
    const QChar tab(u'\t');
    return r.name.str() + tab + r.code.str() + tab + QString::number(recNo) + tab + r.street.trimmed() +
           QLatin1Char(' ') + r.houseNumber.trimmed() + tab + QLatin1Char(' ') + r.town.trimmed() +
           QLatin1Char(' ') + r.zip.trimmed() + tab + QString::number(r.group) + tab + r.doubleEntryKey.str() +
           tab + r.phone.trimmed() + tab + r.email.trimmed();
}

bool BelongsToChooseGrid(int kind, int group, int cut) {
    if (kind == kKindBalanceSheet) return group > 1000;
    int low = 0, high = 0;
    if (!GroupRangeOfKind(kind, low, high)) return false;
    if (cut == 99 && gRecHgdrWin.noHatach99.str() == QStringLiteral("1")) return false;
    return group >= low && group <= high;
}

namespace {

int gLockWaitForTests = 0;

// The lists this program marked to be built again (their paths): a write
// that failed, a mark whose file could not be removed.
std::set<QString>& MarkedLists() {
    static std::set<QString> marked;
    return marked;
}

// The five lists, in the order a build of the whole index writes them.
const std::vector<int>& ListKinds() {
    static const std::vector<int> kinds = KindsOfBuild(kKindWholeIndex);
    return kinds;
}

// The line on a file another user made without sharing it, when it is one.
QString WithUnshared(const QString& path) {
    QString unshared = UnsharedFileText(path);
    if (unshared.endsWith(u'.')) unshared.chop(1);  // the text told ends the line
    return unshared.isEmpty() ? unshared : QStringLiteral(":\n") + unshared;
}

// Why a list file (`path`, as the program names it) could not be written.
QString WhyOfFileError(const FileError& e, const QString& path) {
    switch (e.number()) {
    case kErrDiskFull: return QStringLiteral("אין די מקום בדיסק לקובץ ") + path;
    case kErrPermissionDenied: return QStringLiteral("אין הרשאה לכתוב בקובץ ") + path + WithUnshared(path);
    default:
        return QStringLiteral("תקלה בכתיבה לדיסק בקובץ ") + path + QStringLiteral(" (שגיאה ") +
               QString::number(e.number()) + QStringLiteral(")");
    }
}

QString IndexPath() { return gIndPath + QStringLiteral("lkh"); }

// A station that marks a list writes a mark file of its own beside it
// ("<list>.mark.<station's token>"), whether or not it has the lock. A
// list with a mark beside it is built again before it is shown. The holder
// of the lock notes the marks there when it takes the lock, before it reads
// the index, and once it has replaced the list it removes those marks only:
// one made while it worked (an index write it may not have read) stays.
struct MarkName {
    QString folder;  // host
    QString prefix;  // of the mark files' names
};

MarkName MarkNameOf(int kind) {
    const QFileInfo list(HostPath(ChooseGridFile(kind)));
    return {list.absolutePath(), list.fileName() + QStringLiteral(".mark.")};
}

// The host paths of the marks beside the kind's list; none when the
// folder could not be read (a folder not there holds none).
std::optional<QStringList> MarksOnDisk(int kind) {
    const MarkName m = MarkNameOf(kind);
    if (m.prefix.size() <= 6) return QStringList{};
    QList<FolderEntry> entries;
    if (!ListChecked(m.folder, entries)) {
        if (errno == ENOENT) return QStringList{};
        return std::nullopt;
    }
    QStringList out;
    for (const FolderEntry& e : entries)
        if (e.type == S_IFREG && e.name.startsWith(m.prefix, Qt::CaseInsensitive)) out << m.folder + u'/' + e.name;
    out.sort(Qt::CaseInsensitive);
    return out;
}

// A mark of this station beside the kind's list; false when it cannot be made.
bool PutMark(int kind) {
    const MarkName m = MarkNameOf(kind);
    if (m.prefix.size() <= 6) return false;
    const QString token = QString::number(::getpid()) + QLatin1Char('-') +
                          QString::number(QRandomGenerator::system()->generate64(), 36);
    const int fd = OpenRegularFile(m.folder + QLatin1Char('/') + m.prefix + token,
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;  // made with the folder's sharing by OpenRegularFile
    return ::close(fd) == 0;
}

// The record lock of the lists' lock file, held for the object's lifetime,
// and the marks found beside the lists when it was taken.
class PickListLock {
public:
    PickListLock() {
        const QString path = PickListLockFile();
        const QString host = HostPath(path);
        fd_ = host.isEmpty() ? -1 : OpenRegularFile(host, O_RDWR | O_CREAT | O_NOFOLLOW, 0666);
        if (fd_ < 0) {
            const int e = errno;
            why_ = e == EACCES || e == EPERM ? QStringLiteral("אין הרשאה לפתוח את הקובץ ") + path + WithUnshared(path)
                                             : QStringLiteral("תקלה בדיסק בפתיחת הקובץ ") + path;
            return;
        }
        QElapsedTimer waited;
        waited.start();
        const int wait = gLockWaitForTests > 0 ? gLockWaitForTests : kPickListLockWaitMs;
        auto pause = std::chrono::microseconds(100);
        for (;;) {
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) {
                // A mark not read is never taken as none.
                for (const int kind : KindsOfBuild(kKindWholeIndex)) {
                    const std::optional<QStringList> marks = MarksOnDisk(kind);
                    if (!marks) {
                        why_ = QStringLiteral("לא ניתן לקרוא את רשימת הקבצים בתיקיה ") +
                               WinPathFromHost(MarkNameOf(kind).folder);
                        break;
                    }
                    marksSeen_[kind] = *marks;
                }
                if (why_.isEmpty()) {
                    held_ = true;
                    return;
                }
                break;
            }
            const int e = errno;
            if (e != EAGAIN && e != EACCES && e != EINTR) {
                why_ = e == ENOLCK || e == EINVAL || e == EOPNOTSUPP
                           ? QStringLiteral("הכונן אינו שומר נעילות של קבצים (") + path + QStringLiteral(")")
                           : QStringLiteral("תקלה בנעילת הקובץ ") + path;
                break;
            }
            if (waited.elapsed() > wait) {
                why_ = QStringLiteral("תחנה אחרת כותבת את טבלאות הבחירה כבר זמן רב");
                break;
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::microseconds(20000));
        }
        ::close(fd_);
        fd_ = -1;
    }
    ~PickListLock() {
        if (fd_ >= 0) ::close(fd_);  // lets the lock go
    }
    PickListLock(const PickListLock&) = delete;
    PickListLock& operator=(const PickListLock&) = delete;
    bool held() const { return held_; }
    const QString& why() const { return why_; }
    // The marks beside the kind's list when the lock was taken.
    QStringList marksSeen(int kind) const { return marksSeen_.value(kind); }

private:
    int fd_ = -1;
    bool held_ = false;
    QString why_;
    QMap<int, QStringList> marksSeen_;
};

// Whether the kind's list is to be built again before it is shown or kept
// in step row by row: marked here, or by a mark beside it.
// A folder whose marks cannot be read counts as marked: the list is built again.
bool IsMarked(int kind) {
    if (MarkedLists().count(ChooseGridFile(kind))) return true;
    const std::optional<QStringList> marks = MarksOnDisk(kind);
    return !marks || !marks->isEmpty();
}

// The lists of `kinds` marked to be built again: their files removed, so
// that every station builds them before it shows them, and noted here.
void Mark(const std::vector<int>& kinds, const QString& why, PickListWrite& out) {
    for (const int kind : kinds) {
        const QString path = ChooseGridFile(kind);
        MarkedLists().insert(path);
        out.notWritten.push_back(kind);
        // The mark beside the list is what every station sees; the list is
        // removed too, for stations that look for no mark.
        const bool marked = PutMark(kind);
        const QString host = HostPath(path);
        const bool removed =
            !host.isEmpty() && RemoveFile(host) == kErrNone;
        if (!marked || !removed) out.markFailed = true;
    }
    if (out.why.isEmpty()) out.why = why;
}

// Whether the lock is held; when it is not, the lists of `kinds` are
// marked and nothing is written.
bool HeldOrMarked(const PickListLock& lock, const std::vector<int>& kinds, PickListWrite& out) {
    if (!lock.held()) Mark(kinds, lock.why(), out);
    return lock.held();
}

// A list of the kind made from its rows (cells as BuildChooseGrids writes
// them).
void FillList(VsGridModel& grid, const std::vector<QStringList>& rows) {
    SetupChooseGridLayout(grid);
    grid.setNotify(false);
    grid.setRows(1 + int(rows.size()));
    for (std::size_t n = 0; n < rows.size(); ++n)
        for (int c = 0; c < kChooseGridCols; ++c) grid.setText(int(n) + 1, c, rows[n][c]);
    grid.setNotify(true);
}

// The rows the index gives each of `kinds`, in record order. Throws
// FileError when the index cannot be read.
std::vector<std::vector<QStringList>> RowsFromIndex(const std::vector<int>& kinds) {
    std::vector<std::vector<QStringList>> rows(kinds.size());
    OpenFileLkh();
    if (gLkhCount <= 0 || kinds.empty()) return rows;
    RecordScanner scan(gLkhFile, 1, gLkhCount);
    while (const RecLkh* r = scan.nextAs<RecLkh>()) {
        for (std::size_t i = 0; i < kinds.size(); ++i)
            if (BelongsToChooseGrid(kinds[i], r->group, r->cut)) rows[i].push_back(ChooseGridCells(*r, scan.number()));
    }
    return rows;
}

// Under the lock held: replaces the list file, and takes away the marks
// that were beside it when the lock was taken; the failure, when it fails.
bool SaveList(const PickListLock& lock, const VsGridModel& grid, int kind, PickListWrite& out) {
    try {
        WriteFileAtomically(ChooseGridFile(kind), grid.serialize());
    } catch (const FileError& e) {
        Mark({kind}, WhyOfFileError(e, ChooseGridFile(kind)), out);
        return false;
    }
    MarkedLists().erase(ChooseGridFile(kind));
    for (const QString& mark : lock.marksSeen(kind)) RemoveFile(mark);
    return true;
}

// Under the lock held: the lists of `kinds` built from the index. A list
// built is also handed to `built` (its kind and grid) when given, whether
// or not it could be written.
void BuildLocked(const PickListLock& lock, const std::vector<int>& kinds, PickListWrite& out,
                 const std::function<void(int, const VsGridModel&)>& built = {}) {
    std::vector<std::vector<QStringList>> rows;
    try {
        rows = RowsFromIndex(kinds);
    } catch (const FileError&) {
        Mark(kinds, QStringLiteral("תקלה בקריאת אינדכס הלקוחות ") + IndexPath(), out);
        return;
    }
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        VsGridModel grid;
        FillList(grid, rows[i]);
        SaveList(lock, grid, kinds[i], out);
        if (built) built(kinds[i], grid);
    }
}

// Writes the lists of `kinds` from the index as it stands, under the lock.
PickListWrite WriteChooseGridsOf(const std::vector<int>& kinds) {
    PickListWrite out;
    if (kinds.empty()) return out;
    PickListLock lock;
    if (HeldOrMarked(lock, kinds, out)) BuildLocked(lock, kinds, out);
    return out;
}

// The account number of a list's row.
std::int32_t RowAccount(const VsGridModel& grid, int r) { return grid.text(r, kColSiduri).trimmed().toInt(); }

// The list's rows of account `recNo` out, and its row as `fresh` gives it
// in, at its place in record order, when it belongs in the kind's list.
void PutAccount(VsGridModel& grid, int kind, const RecLkh& fresh, std::int32_t recNo) {
    grid.setNotify(false);
    for (int r = grid.rows() - 1; r >= grid.fixedRows(); --r)
        if (RowAccount(grid, r) == recNo) grid.removeRow(r);
    if (BelongsToChooseGrid(kind, fresh.group, fresh.cut)) {
        int at = grid.fixedRows();
        while (at < grid.rows() && RowAccount(grid, at) < recNo) ++at;
        grid.insertRow(at);
        const QStringList cells = ChooseGridCells(fresh, recNo);
        for (int c = 0; c < kChooseGridCols; ++c) grid.setText(at, c, cells[c]);
    }
    grid.setNotify(true);
}

// Whether the list holds the rows, compared as the chooser shows them
// (columns 0 to 8, each without its outer blanks).
bool SameRows(const VsGridModel& grid, const std::vector<QStringList>& rows) {
    if (grid.fixedRows() != 1 || grid.cols() < kColHatach || grid.rows() != 1 + int(rows.size())) return false;
    for (std::size_t n = 0; n < rows.size(); ++n)
        for (int c = 0; c < kColHatach; ++c) {
            const QString& listed = grid.text(int(n) + 1, c);
            if (listed != rows[n][c] && listed.trimmed() != rows[n][c].trimmed()) return false;
        }
    return true;
}

// Whether a list file can be loaded; false also when it is missing.
bool LoadList(int kind, VsGridModel& grid) {
    const QString path = ChooseGridFile(kind);
    return FileExists(path) && grid.loadFile(path);
}

} // namespace

void PickListWrite::add(const PickListWrite& other) {
    notWritten.insert(notWritten.end(), other.notWritten.begin(), other.notWritten.end());
    if (why.isEmpty()) why = other.why;
    markFailed = markFailed || other.markFailed;
}

QString PickListLockFile() { return gIndPath + QStringLiteral("glock"); }

void SetPickListLockWaitForTests(int ms) { gLockWaitForTests = ms; }

QString PickListWord(int kind) {
    switch (kind) {
    case kKindCustomers: return QStringLiteral("לקוחות");
    case kKindSuppliers: return QStringLiteral("ספקים/קבלני משנה");
    case kKindBanks: return QStringLiteral("בנקים");
    case kKindCardCompanies: return QStringLiteral("חברות כרטיסי אשראי");
    case kKindBalanceSheet: return QStringLiteral("סעיפי מאזן");
    default: return {};
    }
}

QString PickListsNotWrittenText(const PickListWrite& w, bool accountSaved) {
    QStringList words;
    for (const int kind : w.notWritten) {
        const QString word = PickListWord(kind);
        if (!words.contains(word)) words << word;
    }
    QStringList lines;
    if (accountSaved) lines << QStringLiteral("הנתונים נשמרו באינדכס.");
    lines << QStringLiteral("טבלת הבחירה של ") + words.join(QStringLiteral(", ")) + QStringLiteral(" לא עודכנה:")
          << w.why + QStringLiteral(".")
          << QStringLiteral("הטבלה תיבנה מחדש מהאינדכס בפתיחתה הבאה ובכניסה הבאה לתיק.");
    if (w.markFailed)
        lines << QStringLiteral("בתחנות האחרות היא תיבנה מחדש בכניסה הבאה שלהן לתיק.");
    return lines.join(u'\n');
}

PickListWrite WriteChooseGrids(int kind) {
    OpenFileLkh();
    if (gLkhCount <= 0) return {};
    return WriteChooseGridsOf(KindsOfBuild(kind));
}

PickListWrite BuildChooseGrids() {
    OpenFileLkh();
    if (gLkhCount <= 0) return {};
    PickListWrite out;
    {
        HourglassScope hourglass;
        gChooseGridsBuilt = true;
        ChooseWorkGrid().setRows(1);
        out = WriteChooseGrids(gLakoachKind);
    }
    if (gCloseChooser) gCloseChooser();
    ShellBackToMainMenu();
    gChooseGridsBuilt = false;
    return out;
}

PickListWrite KeepPickListsInStep(const RecLkh* before, const RecLkh& after, std::int32_t recNo) {
    std::vector<int> kinds;
    for (const int kind : ListKinds()) {
        const bool is = BelongsToChooseGrid(kind, after.group, after.cut);
        const bool was = before && BelongsToChooseGrid(kind, before->group, before->cut);
        if (is || was) kinds.push_back(kind);
    }
    PickListWrite out;
    if (kinds.empty()) return out;
    PickListLock lock;
    if (!HeldOrMarked(lock, kinds, out)) return out;
    // The account as the index holds it now: another station may have
    // saved it since this one did.
    RecLkh fresh;
    try {
        OpenFileLkh();
        gLkhFile.read(recNo, fresh);
    } catch (const FileError&) {
        Mark(kinds, QStringLiteral("תקלה בקריאת אינדכס הלקוחות ") + IndexPath(), out);
        return out;
    }
    std::vector<int> whole;
    for (const int kind : kinds) {
        // The list changed by the one row unless it must be built whole
        // (missing, unreadable, marked).
        VsGridModel grid;
        if (IsMarked(kind) || !LoadList(kind, grid)) {
            whole.push_back(kind);
            continue;
        }
        PutAccount(grid, kind, fresh, recNo);
        SaveList(lock, grid, kind, out);
    }
    BuildLocked(lock, whole, out);
    return out;
}

PickListWrite RebuildPickListOfKind(int kind) {
    ChooseWorkGrid().setRows(1);
    if (ChooseGridFile(kind).isEmpty()) return {};
    gLakoachKind = kind;
    return BuildChooseGrids();
}

std::vector<int> PickListsOutOfStep() {
    std::vector<int> out;
    const std::vector<int>& kinds = ListKinds();
    const std::vector<std::vector<QStringList>> rows = RowsFromIndex(kinds);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const QString path = ChooseGridFile(kinds[i]);
        VsGridModel grid;
        bool same = false;
        if (IsMarked(kinds[i])) same = false;
        else if (!FileExists(path)) same = rows[i].empty();
        else same = grid.loadFile(path) && SameRows(grid, rows[i]);
        if (!same) out.push_back(kinds[i]);
    }
    return out;
}

void BringPickListsInStep() {
    std::vector<int> kinds;
    try {
        kinds = PickListsOutOfStep();
    } catch (const FileError&) {
        ShowMessage(QStringLiteral("לא ניתן היה לבדוק את טבלאות הבחירה של הלקוחות, הספקים והבנקים:\n") +
                        QStringLiteral("תקלה בקריאת אינדכס הלקוחות ") + IndexPath() +
                        QStringLiteral(".\nהבדיקה תיעשה שוב בכניסה הבאה לתיק."),
                    QString(), true);
        return;
    }
    if (kinds.empty()) return;
    PickListWrite w;
    {
        HourglassScope hourglass;
        w = WriteChooseGridsOf(kinds);
    }
    if (!w.ok()) ShowMessage(PickListsNotWrittenText(w, false), QString(), true);
}

void LoadPickList(int kind, VsGridModel& grid) {
    const QString path = ChooseGridFile(kind);
    if (path.isEmpty()) return;
    if (!IsMarked(kind) && LoadList(kind, grid)) return;
    // A list missing while the index has accounts of the kind, one that
    // cannot be read, or one marked: built now, and shown as built.
    OpenFileLkh();
    if (gLkhCount <= 0) {
        SetupChooseGridLayout(grid);
        return;
    }
    PickListWrite out;
    bool shown = false;
    auto show = [&grid, &shown](int, const VsGridModel& built) {
        grid.deserialize(built.serialize());
        shown = true;
    };
    {
        HourglassScope hourglass;
        PickListLock lock;
        if (HeldOrMarked(lock, {kind}, out)) {
            BuildLocked(lock, {kind}, out, show);
        } else {
            // Not written unlocked; the list shown is the index's all the same.
            try {
                const std::vector<std::vector<QStringList>> rows = RowsFromIndex({kind});
                VsGridModel built;
                FillList(built, rows[0]);
                show(kind, built);
            } catch (const FileError&) {
            }
        }
    }
    if (!shown) SetupChooseGridLayout(grid);
}

void RegisterMasterDataHooks() { GetTikHooks().CheckPickLists = [] { BringPickListsInStep(); }; }

} // namespace kem
