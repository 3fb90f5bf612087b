#include "backup/frmGibKemwin_Zip.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "backup/BackupFiles.h"
#include "backup/RestoreScope.h"
#include "backup/ServiceMessages.h"
#include "shared/mdlZip.h"
#include "masterdata/MasterDataLink.h"
#include "platform/RegularFile.h"
#include "platform/DataRoot.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/FolderSharing.h"
#include "platform/Interaction.h"
#include "platform/TextAlign.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "platform/WrittenFile.h"
#include "shared/ComputerDate.h"
#include "shared/apperrors.h"
#include "shared/sourcedata.h"
#include "shared/globals.h"
#include "shared/logo.h"
#include "shared/mdlFunctions.h"
#include "shared/restoreswap.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"
#include "shared/publisher.h"
#include "shell/MDIRashi.h"
#include "shell/frmMavar.h"
#include "shell/mdlMavar.h"

namespace kem {
namespace {

const QString kLtrMark = QString(QChar(0x200E));
// A line of the window that works in the business file open.
const QString kNeedsOpenTik = QStringLiteral("(לאחר כניסה לתיק)");

// The business file an archive unpacked into `unpackedHost` holds: its one
// folder of a file's number (a link is none); empty when it holds none or
// several. A folder that cannot be listed throws FileError.
QString ArchiveTik(const QString& unpackedHost) {
    QString found;
    QList<FolderEntry> entries;
    if (!ListChecked(unpackedHost, entries)) {
        if (errno == ENOENT) return found;
        throw FileError(FileErrorFromErrno(errno ? errno : EIO), unpackedHost);
    }
    for (const FolderEntry& e : entries) {
        const QString& name = e.name;
        if (e.type != S_IFDIR) continue;
        if (name.size() != 4 || !std::all_of(name.begin(), name.end(), [](QChar c) { return c.isDigit(); })) continue;
        if (!found.isEmpty()) return QString();
        found = name;
    }
    return found;
}

// What a window says of a folder whose listing failed (FilesUnder, MarksIn
// and the others throw it).
QString ListingFailedText(const FileError& e) {
    return QStringLiteral("לא ניתן לקרוא את רשימת הקבצים בתיקיה ") + WinPathFromHost(e.path()) + QStringLiteral(" (") +
           FileErrorDescription(e.number()) + QStringLiteral(")") + LinkRefusalNote(e.path());
}

// The current folder as the program shows it, without its closing backslash.
QString Cur() {
    QString c = CurrentFolder();
    while (c.endsWith(u'\\') && c.size() > 3) c.chop(1);
    return c;
}

QString CurPath(const QString& rel) { return Cur() + u'\\' + rel; }

void Message(const QString& text, bool beep = false) {
    if (beep) Beep();
    MsgBoxRequest r;
    r.text = text;
    ShowMsgBox(r);
}

int TaxYear() { return gShnatMas.toInt(); }

// Why a restore's swap did not bring its files into place; `earlier` tells
// of a restore found cut off before it.
QString SwapFailureText(const SwapResult& swap, const QString& earlier) {
    using Step = SwapResult::Step;
    QString text;
    const QString failedAt = WinPathFromHost(swap.failedAt);
    switch (swap.failed) {
    case Step::None:
    case Step::Earlier:
        text = earlier.isEmpty() ? QStringLiteral("שיחזור קודם של התיק לא הושלם") : earlier;
        if (swap.earlier.kind == SwapRecovery::Kind::Damaged)
            text += QStringLiteral("\n") + QStringLiteral("הבחירה תוצע בכניסה הבאה לתיק, עם סגירת החלון.");
        return text;
    case Step::Target:
    case Step::Replace:
        text = QStringLiteral("לא ניתן להחליף את הקובץ ") + failedAt;
        break;
    case Step::Journal:
        text = QStringLiteral("לא ניתן לכתוב את הקובץ ") + failedAt;
        break;
    case Step::Folder:
        text = QStringLiteral("לא ניתן ליצור את התיקיה ") + failedAt;
        break;
    case Step::Link:
        text = QStringLiteral("התיקיה ") + failedAt +
               QStringLiteral(" שבתיק היא קישור למקום אחר, והשיחזור אינו כותב דרכה");
        break;
    case Step::Flush:
        text = QStringLiteral("לא ניתן לכתוב לדיסק את התיקיה ") + failedAt;
        break;
    case Step::Remove:
        text = QStringLiteral("לא ניתן למחוק את הסימון ") + failedAt;
        break;
    case Step::Copy:
        text = QStringLiteral("לא ניתן להעתיק את הקובץ ") + failedAt;
        break;
    case Step::Moved:
        text = QStringLiteral("התיקיה ") + failedAt + QStringLiteral(" של התיק הוזזה או הוחלפה בתיקיה אחרת בזמן השיחזור") +
               QStringLiteral("\n") + QStringLiteral("לא שוחזר אף קובץ");
        break;
    case Step::Read:
        text = QStringLiteral("לא ניתן לקרוא את ") + failedAt + QStringLiteral(": ") +
               FileErrorDescription(FileErrorFromErrno(swap.error)) + QStringLiteral("\n") +
               QStringLiteral("לא שוחזר אף קובץ");
        break;
    }
    for (const QString& k : swap.keptOriginals)
        text += QStringLiteral("\n") + QStringLiteral("קובץ מקורי נשמר בשם ") + WinPathFromHost(k);
    if (!earlier.isEmpty()) text = earlier + QStringLiteral("\n") + text;
    return text;
}

// Asked before a restore replaces the files of business file `tik`: which
// archive, of when, which of the file's files it replaces (`files` as the
// unpacked folder names them) and how many it removes (`removedLine`);
// true for Yes. Default No.
bool ConfirmRestore(const QString& tik, const QString& archive, const QStringList& files, const QString& removedLine) {
    constexpr int kNamed = 12;
    QStringList replaced;
    int added = 0;
    for (const QString& rel : files) {
        const QString target = gRoot + tik + u'\\' + QString(rel).replace(u'/', u'\\');
        if (FileExists(target)) replaced << target;
        else ++added;
    }
    const QDateTime made = FileLastModified(archive);
    // The question mark closes a line of words, at its left where the
    // question ends, never beside the path or the date, which read left to
    // right.
    QString text = QStringLiteral("האם לשחזר את תיק ") + tik + QStringLiteral(" מהגיבוי הבא?") + QStringLiteral("\n") +
                   LeftToRightPath(archive);
    if (made.isValid())
        text += QStringLiteral("\n") + QStringLiteral("שנוצר בתאריך ") +
                LeftToRightRun(made.toString(QStringLiteral("dd/MM/yyyy"))) + QStringLiteral(" בשעה ") +
                LeftToRightRun(made.toString(QStringLiteral("HH:mm")));
    if (!replaced.isEmpty()) {
        text += QStringLiteral("\n") + QStringLiteral("קבצי התיק הבאים יוחלפו בקבצים מהגיבוי, וכל מה שנרשם בהם מאז "
                                                     "הגיבוי יימחק:");
        for (int n = 0; n < replaced.size() && n < kNamed; ++n) text += QStringLiteral("\n") + LeftToRightPath(replaced[n]);
        if (replaced.size() > kNamed)
            text += QStringLiteral("\n") + QStringLiteral("ועוד ") + QString::number(replaced.size() - kNamed) +
                    QStringLiteral(" קבצים");
    }
    if (added > 0)
        text += QStringLiteral("\n") + QStringLiteral("קבצים שאינם בתיק ויתווספו אליו מהגיבוי: ") + QString::number(added);
    if (!removedLine.isEmpty()) text += QStringLiteral("\n") + removedLine;
    return Ask(text, false);
}

// The folder of the file chosen in the copy dialog, with its closing
// separator: a path of a mapped drive in Windows form, and a folder no
// drive of the drive map holds as the host path the dialog gave (never taken
// for a folder of the current drive).
QString ChosenFolder(const QString& chosen) {
    const bool host = chosen.startsWith(u'/');
    const QChar separator = host ? u'/' : u'\\';
    QString folder = host ? chosen : AbsoluteWinPath(chosen).replace(u'/', u'\\');
    while (!folder.isEmpty() && !folder.endsWith(separator)) folder.chop(1);
    return folder;
}

// Whether `folder` is the folder `within` or lies below it, as the disk
// has them (links and letter case followed).
bool InsideFolder(const QString& folder, const QString& within) {
    const QString a = QFileInfo(HostPath(folder)).canonicalFilePath();
    const QString b = QFileInfo(HostPath(within)).canonicalFilePath();
    return !a.isEmpty() && !b.isEmpty() && (a == b || a.startsWith(b + u'/'));
}

// Asked of the folder reached as its files are written, no link followed.
bool CanWriteInto(const QString& folder) {
    const QString host = HostPath(folder);
    const UniqueFd fd(host.isEmpty() ? -1 : OpenFolderChecked(host));
    return fd.valid() && ::faccessat(fd.get(), ".", W_OK, 0) == 0;
}

// Beside an archive of temp that could not be copied: it stays there, past
// the clean-up of temp, until it is copied or the user removes it.
// The mark names the copy's target: an archive whose copy stands there
// whole was copied, also when the program ended before it removed the mark.
const QString kNotCopied = QStringLiteral(".notcopied");

bool SameContents(const QString& hostA, const QString& hostB) {
    QFile a, b;
    if (!OpenRegularFileForReading(a, hostA) || !OpenRegularFileForReading(b, hostB) || a.size() != b.size()) return false;
    while (!a.atEnd()) {
        const QByteArray block = a.read(1 << 20);
        if (block.isEmpty() || block != b.read(block.size())) return false;
    }
    return a.error() == QFileDevice::NoError && b.error() == QFileDevice::NoError;
}

bool CopiedAlready(const QString& archive) {
    QFile mark;
    if (!OpenRegularFileForReading(mark, HostPath(archive + kNotCopied))) return false;
    const QString target = QString::fromUtf8(mark.read(4096));
    const QString host = target.isEmpty() ? QString() : HostPath(target);
    return !host.isEmpty() && SameContents(HostPath(archive), host);
}

// The folders of business files read one after another, each under its
// shared lock (TikReadLock) from its listing to the end of its reading: the
// lock of one is let go when the next is asked for. A folder another station
// maintains is waited for a while; one that may not be read is passed over
// and named in `refused`.
class FolderReader {
public:
    using Lister = std::function<QStringList(const QString& folder)>;
    FolderReader(QStringList folders, Lister list) : folders_(std::move(folders)), list_(std::move(list)) {}

    // The files of the next folder that has any; false when none is left.
    bool next(QStringList& items) {
        stop();
        while (at_ < folders_.size()) {
            const QString& folder = folders_[at_++];
            auto lock = std::make_unique<TikReadLock>(folder, TikMaintenanceWaitMs());
            if (!lock->held()) {
                refused << ReadRefusalText(*lock);
                continue;
            }
            // A folder that cannot be listed whole is left out and named.
            try {
                items = list_(folder);
            } catch (const FileError& e) {
                refused << ListingFailedText(e);
                continue;
            }
            if (items.isEmpty()) continue;
            reading_ = std::move(lock);
            ++given_;
            return true;
        }
        return false;
    }
    // Lets the folder read last go.
    void stop() { reading_.reset(); }
    // The folders given so far.
    int given() const { return given_; }

    QStringList refused;

private:
    QStringList folders_;
    Lister list_;
    qsizetype at_ = 0;
    int given_ = 0;
    std::unique_ptr<TikReadLock> reading_;
};

} // namespace

// Marks a run from its start to its end, whichever way it ends.
class frmGibKemwin_Zip::RunningScope {
public:
    RunningScope(Run& running, Run run) : running_(running) { running_ = run; }
    ~RunningScope() { running_ = Run::None; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    Run& running_;
};

frmGibKemwin_Zip::frmGibKemwin_Zip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmGibKemwin_Zip"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("גיבויים ושיחזורים בכווץ"));
    resize(TwipsToPixels(8625), TwipsToPixels(6675));

    auto* layout = new QVBoxLayout(this);
    auto makeLabel = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        SetTextAlign(l, TextAlign::Right);
        return l;
    };
    auto makeList = [this](const char* name, int rows) {
        auto* g = new VsGrid(this);
        g->setObjectName(QString::fromLatin1(name));
        g->setCols(1);
        g->setFixedCols(0);
        g->setFixedRows(0);
        g->setRows(rows);
        g->setExtendLastCol(true);
        g->setEditable(GridEditable::None);
        g->setFixedHeight(TwipsToPixels(300) * rows + 8);
        g->viewport()->installEventFilter(this);
        return g;
    };
    Label1 = makeLabel("Label1", QStringLiteral("גיבויים בפורמט ZIP "));
    Label1->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(Label1);
    vsZipVelk = makeList("vsZipVelk", 4);
    layout->addWidget(vsZipVelk);
    Label2 = makeLabel("Label2", QStringLiteral("שיחזורים"));
    Label2->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(Label2);
    vsUnzipVelk = makeList("vsUnzipVelk", 5);
    layout->addWidget(vsUnzipVelk);
    chkRavshnati = new QCheckBox(QStringLiteral("שחזר גם קבצים רב שנתיים"), this);
    chkRavshnati->setObjectName(QStringLiteral("chkRavshnati"));
    layout->addWidget(chkRavshnati);
    // The archive and the file at work, as the program names them.
    auto makePathLabel = [this](const char* name) {
        auto* l = new PathLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        SetTextAlign(l, TextAlign::Right);
        return l;
    };
    lblZipfile = makeLabel("lblZipfile", QStringLiteral("ZIP שם קובץ "));
    ZipFile = makePathLabel("ZipFile");
    lblItemList = makeLabel("lblItemList", QString());
    ItemList = makePathLabel("ItemList");
    for (QLabel* l : zipLabels()) layout->addWidget(l);
    fraAnimation = new QGroupBox(this);
    fraAnimation->setObjectName(QStringLiteral("fraAnimation"));
    auto* frameLayout = new QVBoxLayout(fraAnimation);
    Anm1 = new BusyAnimation(fraAnimation);
    Anm1->setObjectName(QStringLiteral("Anm1"));
    frameLayout->addWidget(Anm1);
    fraAnimation->hide();
    layout->addStretch();

    connect(vsZipVelk, &VsGrid::Click, this, [this] {
        const int row = vsZipVelk->MouseRow() >= 0 ? vsZipVelk->MouseRow() : vsZipVelk->Row();
        if (row >= 0 && row < 4) RunBackup(row + 1);
    });
    connect(vsUnzipVelk, &VsGrid::Click, this, [this] {
        const int row = vsUnzipVelk->MouseRow() >= 0 ? vsUnzipVelk->MouseRow() : vsUnzipVelk->Row();
        if (row >= 0 && row < 5) RunRestore(row);
    });
    Form_Activate();
}

frmGibKemwin_Zip* frmGibKemwin_Zip::Show(QWidget* parent) {
    auto* w = new frmGibKemwin_Zip(parent);
    ShellShowChildWindow(w);
    if (QWidget* frame = w->parentWidget()) {
        frame->resize(TwipsToPixels(8625), TwipsToPixels(6675));
        // Centred across, a little above the middle.
        if (QWidget* area = frame->parentWidget()) {
            const int left = (area->width() - frame->width()) / 2;
            const int top = (area->height() - frame->height() - TwipsToPixels(900)) / 2 + TwipsToPixels(300);
            frame->move(std::max(0, left), std::max(0, top));
        }
    }
    return w;
}

void frmGibKemwin_Zip::Form_Activate() {
    HideZipLabels();
    zipLastRow_ = unzipLastRow_ = -1;
    RestorePointer();
    const QString tik = gTikNumber, year = gShnatMas;
    const QStringList backups{
        QStringLiteral("גיבוי נתונים של כל מחיצת תיק מספר ") + tik,
        QStringLiteral("גיבוי נתונים של כל התיקים לשנת ") + year,
        QStringLiteral("גיבוי נתונים של כל התיקים לכל השנים"),
        QStringLiteral("גיבוי נתונים של התיק לשנת ") + year,
    };
    for (int r = 0; r < 4; ++r)
        vsZipVelk->setTextMatrix(r, 0, QStringLiteral(" %1.  ").arg(r + 1) + backups[r]);
    const QString oneYear = tik + QStringLiteral(" ") + QStringLiteral("לשנת מס ") + year + QStringLiteral(" ");
    QStringList restores{
        QStringLiteral("א.  שיחזור תיק ") + oneYear + QStringLiteral("מגיבוי 1 לעיל"),
        QStringLiteral("ב.  שיחזור תיק ") + oneYear + QStringLiteral("מגיבוי 2 לעיל"),
        QStringLiteral("ג.  שיחזור תיק ") + oneYear + QStringLiteral("מגיבוי 3 לעיל"),
        QStringLiteral("ד.  שיחזור כל מחיצת תיק ") + tik + QStringLiteral(" ") + QStringLiteral("מגיבוי 1 לעיל"),
        QStringLiteral("ה.  שיחזור כל מחיצת תיק ") + tik + QStringLiteral(" ") + QStringLiteral("מגיבוי 3 לעיל"),
    };
    // With no business file open (a new computer) a whole business file is
    // restored from its own backup, whose number the archive tells; the
    // lines of one file's year and of every file's backup need a file.
    if (tik.isEmpty()) {
        restores[3] = QStringLiteral("ד.  שיחזור כל מחיצת תיק מגיבוי 1 לעיל (מספר התיק נקרא מהגיבוי)");
        for (int r : {0, 1, 2, 4}) restores[r] = restores[r].left(2) + QStringLiteral("  ") + kNeedsOpenTik;
        for (int r : {0, 1, 3})
            vsZipVelk->setTextMatrix(r, 0, vsZipVelk->TextMatrix(r, 0).left(5) + kNeedsOpenTik);
    }
    for (int r = 0; r < 5; ++r) vsUnzipVelk->setTextMatrix(r, 0, QStringLiteral(" ") + restores[r]);
}

std::array<QLabel*, 4> frmGibKemwin_Zip::zipLabels() const { return {lblZipfile, ZipFile, lblItemList, ItemList}; }

void frmGibKemwin_Zip::HideZipLabels() {
    for (QLabel* l : zipLabels()) l->hide();
}
void frmGibKemwin_Zip::ShowZipLabels() {
    for (QLabel* l : zipLabels()) l->show();
}
void frmGibKemwin_Zip::EnableZipLists() {
    vsZipVelk->setEnabled(true);
    vsUnzipVelk->setEnabled(true);
}
void frmGibKemwin_Zip::DisableZipLists() {
    vsZipVelk->setEnabled(false);
    vsUnzipVelk->setEnabled(false);
}

void frmGibKemwin_Zip::progress(const QString& hostPath) {
    ItemList->setPath(WinPathFromHost(hostPath));
    QCoreApplication::processEvents();
}

bool frmGibKemwin_Zip::PrepareTemp() {
    const QString temp = CurPath(QStringLiteral("temp"));
    if (FileExists(temp)) DeleteFile(temp);
    if (!CreateFolder(temp)) return false;
    QStringList files = ListFiles(temp);
    for (const QString& f : QStringList(files))
        if (f.endsWith(kNotCopied) && CopiedAlready(temp + u'\\' + f.chopped(kNotCopied.size()))) {
            DeleteFile(temp + u'\\' + f);
            files.removeOne(f);
        }
    for (const QString& f : files) {
        const bool kept = f.endsWith(kNotCopied) ? files.contains(f.chopped(kNotCopied.size()))
                                                 : files.contains(f + kNotCopied);
        if (!kept) DeleteFile(temp + u'\\' + f);
    }
    // What a restore cut off in the middle left unpacked.
    TellUnpackedRestoresLeft(RemoveUnpackedRestores());
    QCoreApplication::processEvents();
    return true;
}

// A line that works in the business file open, clicked while none is.
bool frmGibKemwin_Zip::RefusedWithoutTik(bool restore) {
    if (!gTikNumber.isEmpty()) return false;
    Message(restore ? QStringLiteral("אין תיק פתוח במחשב זה: לשיחזור תיק מגיבוי שלו בחר בשורה ד")
                    : QStringLiteral("אין תיק פתוח: גיבוי זה נעשה לאחר כניסה לתיק"),
            true);
    return true;
}

bool frmGibKemwin_Zip::LeaveTikWindows() {
    MDIRashi* main = MDIRashi::current();
    if (!main) return true;
    const bool left = main->CloseTikWindows(this);
    // A window's close brings the menus back: they stay hidden under this one.
    main->PicRLock();
    return left;
}

void frmGibKemwin_Zip::RunBackup(int kind) {
    if (kind < 1 || kind > 4 || running_ != Run::None) return;
    if (kind != 3 && RefusedWithoutTik(false)) return;
    if (!LeaveTikWindows()) return;
    const RunningScope running(running_, Run::Backup);
    // The station stays itself and stays in the business file while the
    // window is open: only the files close.
    CloseTikFilesKeepingLock();
    gLogoFile.close();
    filesClosed_ = true;
    lblItemList->setText(QStringLiteral("רשימת הקבצים לכווץ"));
    ShowZipLabels();
    DisableZipLists();
    auto end = [this] {
        HideZipLabels();
        EnableZipLists();
    };
    const QString year = gShnatMas, tik = gTikNumber;
    if (!PrepareTemp() || !CreateFolder(CurPath(QStringLiteral("gib\\")) + year)) {
        end();
        Message(QStringLiteral("לא ניתן ליצור את תיקיות העבודה בתיקיה ") + Cur() +
                    LinkRefusalNote(CurPath(QStringLiteral("temp"))) + LinkRefusalNote(CurPath(QStringLiteral("gib\\")) + year),
                true);
        return;
    }
    QString rootHost = HostPath(gRoot);
    while (rootHost.endsWith(u'/')) rootHost.chop(1);
    // Each business file's folder is listed and packed under its shared
    // lock; one that may not be read now is left out and named. Whether
    // there is anything to back up is found first, and no folder is held
    // while a question waits.
    const QStringList folders = BackupFolders(kind, rootHost, tik);
    const auto listed = [&](const QString& folder) { return BackupItemsOf(kind, rootHost, {folder}, TaxYear()); };
    const auto notDone = [&](const QStringList& refused) {
        Message(refused.isEmpty() ? QStringLiteral("לא נמצאו כל נתונים לגיבוי שביקשת")
                                  : QStringLiteral("הגיבוי לא בוצע:") + QStringLiteral("\n") + refused.join(u'\n'),
                true);
        end();
    };
    {
        FolderReader probe(folders, listed);
        QStringList any;
        if (!probe.next(any)) {
            probe.stop();
            notDone(probe.refused);
            return;
        }
    }
    QString archive, fileName;
    switch (kind) {
    case 1:
        fileName = tik + QStringLiteral("_KEM.zip");
        break;
    case 2:
        fileName = QStringLiteral("AllCompanies_") + year + QStringLiteral("_KEM.zip");
        break;
    case 3:
        fileName = QStringLiteral("AllCompanies_KEM.zip");
        break;
    default:
        fileName = tik + year + u'_' + ComputerDate().toString(QStringLiteral("dd_MM_yyyy")) +
                   QStringLiteral(".zip");
        break;
    }
    if (kind == 4) {
        archive = QStringLiteral("gib\\") + year + u'\\' + fileName;
        gDialogInitDir = QStringLiteral("gib\\") + year;
    } else {
        archive = QStringLiteral("temp\\") + fileName;
        // The copy goes out of temp, which the next run empties: the dialog
        // opens in the station's backup folder.
        gDialogInitDir = CurPath(QStringLiteral("gib"));
        // An earlier archive of this name that was never copied is replaced
        // only when the user says so.
        if (FileExists(CurPath(archive + kNotCopied))) {
            if (!Ask(QStringLiteral("בתיקיה ") + CurPath(QStringLiteral("temp")) + QStringLiteral(" נשמר הגיבוי ") +
                         fileName + QStringLiteral(" שלא הועתק למקום שבחרת.") + QStringLiteral("\n") + kLtrMark +
                         QStringLiteral("?") + QStringLiteral("האם להחליף אותו בגיבוי חדש"),
                     false, true)) {
                end();
                Message(QStringLiteral("הגיבוי לא בוצע: הקובץ ") + CurPath(archive) +
                        QStringLiteral(" נשאר במקומו"));
                return;
            }
            DeleteFile(CurPath(archive + kNotCopied));
        }
    }
    gDialogFilter = fileName + u'|' + fileName;
    ZipFile->setPath(CurPath(archive));
    QString error;
    FolderReader reader(folders, listed);
    WrittenFile built;
    const bool packed = ZipFileGroups(rootHost, [&](QStringList& items) { return reader.next(items); },
                                      HostPath(CurPath(archive)), [this](const QString& p) { progress(p); }, &error,
                                      &built);
    reader.stop();
    HideZipLabels();
    if (!packed) {
        // An archive that was not written whole is not left behind as a backup.
        EnableZipLists();
        Message(QStringLiteral("הגיבוי לא בוצע\n") + error, true);
        return;
    }
    if (reader.given() == 0) {
        // Every folder was taken for maintenance since it was looked at.
        DeleteFile(CurPath(archive));
        notDone(reader.refused);
        return;
    }
    if (!reader.refused.isEmpty())
        Message(QStringLiteral("התיקים הבאים לא נכללו בגיבוי:") + QStringLiteral("\n") + reader.refused.join(u'\n'),
                true);
    if (kind == 4) {
        ShowMessage(QStringLiteral("בוצע גיבוי לקבצי ") + year + QStringLiteral("\n") +
                        QStringLiteral("שם ונתיב הקבץ הינו ") + CurPath(archive),
                    QString(), true);
        running_ = Run::None;
        close();
        return;
    }
    EnableZipLists();
    ChooseCopyFolder(archive);
    if (gDialogPath.isEmpty()) {
        Message(QStringLiteral("לא הועתק כל קובץ כי לחצת על ביטול"), true);
        return;
    }
    CopyArchive(archive, fileName, built.underName(CurPath(archive), built.host()));
}

void frmGibKemwin_Zip::ChooseCopyFolder(const QString& archive) {
    gDialogPath.clear();
    FileDialogRequest r;
    r.title = QStringLiteral("בחר מיקום להעתקת הקובץ ולחץ על שמור. רק שינוי מיקום יילקח בחשבון");
    r.filter = gDialogFilter;
    r.filterIndex = 0;
    const QString fileName = archive.mid(archive.lastIndexOf(u'\\') + 1);
    // The archive's bare name: its path in temp would open the dialog there.
    r.initDir = gDialogInitDir;
    r.fileName = fileName;
    const QString start = CurrentFolder();
    const QString temp = CurPath(QStringLiteral("temp"));
    // The folder temp (where the archive is built and which the next run
    // empties), a folder the archive cannot be written into, and a backup
    // of the name there that the user does not want replaced send the user
    // back to the dialog.
    for (QString chosen; ShowSaveDialog(r, chosen); chosen.clear()) {
        const QString folder = ChosenFolder(chosen);
        if (InsideFolder(folder, temp)) {
            Message(QStringLiteral("לא ניתן לשמור את הגיבוי בתיקיה ") + LeftToRightPath(temp) + QStringLiteral("\n") +
                        QStringLiteral("כי הקבצים שבה נמחקים בגיבוי או בשיחזור הבאים") + QStringLiteral("\n") +
                        QStringLiteral("נא בחר תיקיה אחרת"),
                    true);
            continue;
        }
        if (!CanWriteInto(folder)) {
            Message(QStringLiteral("לא ניתן לכתוב בתיקיה ") + LeftToRightPath(folder) + QStringLiteral("\n") +
                        QStringLiteral("נא בחר תיקיה אחרת"),
                    true);
            continue;
        }
        const QString target = folder + fileName;
        if (FileExists(target) &&
            !Ask(QStringLiteral("בתיקיה שבחרת כבר קיים הקובץ ") + LeftToRightPath(target) + QStringLiteral("\n") + kLtrMark +
                     QStringLiteral("?") + QStringLiteral("האם להחליף אותו בגיבוי החדש"),
                 false, true))
            continue;
        gDialogPath = chosen;
        break;
    }
    SetCurrentFolder(start);
}

void frmGibKemwin_Zip::CopyArchive(const QString& archive, const QString& fileName, const WrittenFile& built) {
    animating_ = false;
    fraAnimation->setTitle(QStringLiteral("מעתיק את הקובץ ") + archive + QStringLiteral(" ") +
                           QStringLiteral("לנתיב שנבחר"));
    StartCopyAnimation();
    const QString folder = ChosenFolder(gDialogPath);
    const QString target = folder + fileName;
    // The archive is kept where it was built until its copy is in place:
    // also when the program ends in the middle of the copy.
    const QString mark = CurPath(archive + kNotCopied);
    // Written in place of whatever lies under its name in the shared temp
    // folder, never through a link there. A mark that cannot be written
    // keeps nothing from the copy, as before: only a run that ends in the
    // middle of it loses the built archive (the business file is whole).
    try {
        WriteFileAtomically(mark, target.toUtf8());
    } catch (const FileError&) {
    }
    const bool replacing = QFileInfo(HostPath(target)).isFile();
    FileCopy copy;
    if (folder.isEmpty())
        copy.error = kErrPathNotFound;
    else
        copy = CopyWrittenFileTo(built, target, true);  // the archive this run built, not one put in its place
    QCoreApplication::processEvents();
    StopCopyAnimation();
    if (copy.outcome == FileCopy::CopiedUnflushed) {
        // The new backup stands under its name (in place of the earlier one
        // of that name), but the folder may lose it: the archive stays where
        // it was built, and the next run that finds the copy whole lets it go.
        Beep();
        MsgBoxRequest r;
        r.text = QStringLiteral("הגיבוי הועתק אל ") + target +
                 (replacing ? QStringLiteral(" במקום הקובץ הקודם באותו שם") : QString()) + QStringLiteral(",\n") +
                 QStringLiteral("אולם שמירת התיקיה בדיסק נכשלה (") + FileErrorDescription(copy.error) +
                 QStringLiteral("), ולכן ייתכן שהגיבוי לא יישאר שם לאחר הפסקת חשמל.\n") + QStringLiteral("הקובץ ") +
                 CurPath(archive) + QStringLiteral(" נשאר במקומו עד שיועתק או שתמחק אותו") + QStringLiteral("\n") +
                 WithMakerLine(QStringLiteral("נסה לאתר ולתקן את התקלה ובצע שוב את הגיבוי"), QStringLiteral("\n"),
                               QStringLiteral("או פנה לחברת "), QStringLiteral(" במידת הצורך"));
        gMsgAnswer = ShowMsgBox(r);
        return;
    }
    if (copy.sourceNotAsWritten) {
        // What stands under the archive's name is not the backup this run
        // made: nothing of it is copied, and it is kept for no copy.
        if (FileExists(mark)) DeleteFile(mark);
        Beep();
        MsgBoxRequest r;
        r.text = QStringLiteral("לא ניתן להעתיק את הקובץ אל ") + target + QStringLiteral("\n") +
                 (replacing ? QStringLiteral("הקובץ הקודם באותו שם נשאר כפי שהיה") + QStringLiteral("\n") : QString()) +
                 NotAsWrittenText(CurPath(archive)) + QStringLiteral("\n") + QStringLiteral("נא בצע שוב את הגיבוי");
        gMsgAnswer = ShowMsgBox(r);
        return;
    }
    if (!copy.copied()) {
        Beep();
        MsgBoxRequest r;
        r.text = QStringLiteral("ארעה שגיאה בפעולה שביקשת לבצע\n") + QStringLiteral("לא ניתן להעתיק את הקובץ אל ") +
                 target + QStringLiteral("\n") +
                 (replacing ? QStringLiteral("הקובץ הקודם באותו שם נשאר כפי שהיה") + QStringLiteral("\n") : QString()) +
                 QStringLiteral("הקובץ ") + CurPath(archive) +
                 QStringLiteral(" נשאר במקומו עד שיועתק או שתמחק אותו") + QStringLiteral("\n") +
                 WithMakerLine(QStringLiteral("נסה לאתר ולתקן את התקלה ובצע שוב את הפעולה"), QStringLiteral("\n"),
                               QStringLiteral("או פנה לחברת "), QStringLiteral(" במידת הצורך"));
        gMsgAnswer = ShowMsgBox(r);
        return;
    }
    if (FileExists(mark)) DeleteFile(mark);
    Message(QStringLiteral("הקובץ ") + CurPath(archive) + QStringLiteral("\n") + QStringLiteral("הועתק לנתיב שנבחר") +
            QStringLiteral("\n") + target +
            (replacing ? QStringLiteral("\n") + QStringLiteral("במקום הקובץ הקודם באותו שם") : QString()));
}

void frmGibKemwin_Zip::StartCopyAnimation() {
    const QString clip = AnimationClipPath(QStringLiteral("filecopy.avi"));
    if (!FileHasData(clip)) {
        Beep();
        Message(QStringLiteral("נא שים לב!\n") + QStringLiteral("חסר קובץ אנימציה בשם ") + QStringLiteral("filecopy.avi") +
                QStringLiteral(".") + QStringLiteral("\n") +
                WithMakerLine(QStringLiteral("התהליך יימשך ללא הפעלת האנימציה."), QStringLiteral("\n"),
                              QStringLiteral("נא פנה לחברת "), QStringLiteral(" לצורך התקנת קובץ האנימציה.")));
        return;
    }
    fraAnimation->adjustSize();
    fraAnimation->move((width() - fraAnimation->width()) / 2, (height() - fraAnimation->height()) / 2);
    fraAnimation->show();
    fraAnimation->raise();
    QCoreApplication::processEvents();
    Anm1->Open(clip);
    Anm1->Play();
    animating_ = true;
    QCoreApplication::processEvents();
}

void frmGibKemwin_Zip::StopCopyAnimation() {
    if (animating_) Anm1->Stop();
    animating_ = false;
    fraAnimation->hide();
}

void frmGibKemwin_Zip::ChooseRestoreArchive() {
    gDialogPath.clear();
    FileDialogRequest r;
    r.title = QStringLiteral("סמן את הקובץ ואח'כ לחץ על 'פתח'");
    r.filter = gDialogFilter;
    r.filterIndex = 2;
    r.initDir = gDialogInitDir;
    r.mustExist = true;
    QString chosen;
    const QString start = CurrentFolder();
    if (ShowOpenDialog(r, chosen)) gDialogPath = chosen;
    SetCurrentFolder(start);
}

void frmGibKemwin_Zip::RunRestore(int row) {
    if (row < 0 || row > 4 || running_ != Run::None) return;
    // A computer with no business file open restores a whole file from its
    // own backup, the number read from the archive.
    const bool noTik = gTikNumber.isEmpty();
    if (noTik && row != 3 && RefusedWithoutTik(true)) return;
    if (!LeaveTikWindows()) return;
    const RunningScope running(running_, Run::Restore);
    CloseTikFilesKeepingLock();
    filesClosed_ = true;
    lblItemList->setText(QStringLiteral("רשימת הקבצים לפתיחה"));
    DisableZipLists();
    QString tik = gTikNumber;
    const QString year = gShnatMas;
    // A "temp" that cannot be made or is not the program's (a link) stops
    // the restore before anything.
    if (!PrepareTemp()) {
        EnableZipLists();
        Message(QStringLiteral("לא ניתן ליצור את תיקיות העבודה בתיקיה ") + Cur() +
                    LinkRefusalNote(CurPath(QStringLiteral("temp"))) + QStringLiteral("\n") +
                    QStringLiteral("לכן לא יבוצע שיחזור"),
                true);
        return;
    }
    // Refused while other stations work in the file, before an archive is
    // chosen; the lock is let go before the dialog and taken again for the
    // replacements.
    if (!noTik) {
        TikMaintenanceLock alone;
        if (!alone.held()) {
            EnableZipLists();
            TellTikMaintenanceRefused(alone);
            return;
        }
    }
    const QString expected = row == 1   ? QStringLiteral("AllCompanies_") + year + QStringLiteral("_KEM.zip")
                             : noTik    ? QStringLiteral("????_KEM.zip")
                             : row == 0 || row == 3 ? tik + QStringLiteral("_KEM.zip")
                                                    : QStringLiteral("AllCompanies_KEM.zip");
    gDialogFilter = expected + u'|' + expected;
    ChooseRestoreArchive();
    if (gDialogPath.isEmpty()) {
        Message(kLtrMark + QStringLiteral(" לא נבחר קובץ\nלכן לא יבוצע שיחזור"), true);
        EnableZipLists();
        return;
    }
    ShowZipLabels();
    ZipFile->setPath(gDialogPath);
    auto fail = [this](const QString& text, const QString& closing = QStringLiteral("לכן לא יבוצע שיחזור")) {
        HideZipLabels();
        EnableZipLists();
        Message(text + QStringLiteral("\n") + closing, true);
    };

    // The archive is unpacked into a fresh folder of its own and checked
    // whole before a live file is touched. The folder is locked while the
    // restore runs: one left by a restore that was cut off is removed. It
    // is held by its descriptor: filled, read and removed through it, never
    // by its name in the shared "temp", where another user may put a folder
    // or a link of hers in its place; one whose name stands for another
    // folder at the end is left as it is and named.
    ScratchFolder unpacked(HostPath(CurPath(QStringLiteral("temp"))), QByteArray(kUnpackedRestorePrefix));
    const UnpackedRestoreLock unpacking(unpacked.path());
    const struct UnpackedRemoval {
        ScratchFolder& folder;
        ~UnpackedRemoval() {
            if (folder.Remove() || folder.left().isEmpty()) return;
            Message(QStringLiteral("התיקיה הזמנית ") + WinPathFromHost(folder.left()) +
                        QStringLiteral(" של השיחזור הוזזה או הוחלפה בזמן השיחזור, ולכן לא נמחקה") +
                        QStringLiteral("\n") + QStringLiteral("נא בדוק מה עומד בה לפני שתמחק אותה"),
                    true);
        }
    } removal{unpacked};
    if (!unpacked.made() || !unpacking.held()) {
        fail(QStringLiteral("לא ניתן ליצור תיקיה זמנית בתיקיה ") + CurPath(QStringLiteral("temp")) +
             LinkRefusalNote(CurPath(QStringLiteral("temp"))));
        return;
    }
    QString error;
    // The file at work is named as the archive names it: the folder it is
    // unpacked into is the restore's own, nothing of the user's.
    const auto atWork = [this, &unpacked](const QString& p) {
        ItemList->setPath(QDir(unpacked.path()).relativeFilePath(p).replace(u'/', u'\\'));
        QCoreApplication::processEvents();
    };
    // A file not unpacked whole (a full disk, a fault of the disk, a damaged
    // archive) stops the restore before any file of the business file is
    // touched.
    if (!UnzipArchive(unpacked.path(), HostPath(gDialogPath), atWork, &error)) {
        fail(error, QStringLiteral("לא שוחזר אף קובץ"));
        return;
    }
    QCoreApplication::processEvents();
    if (noTik) {
        try {
            tik = ArchiveTik(unpacked.path());
        } catch (const FileError& e) {
            fail(ListingFailedText(e));
            return;
        }
        if (tik.isEmpty()) {
            fail(QStringLiteral("בקובץ שבחרת אין נתונים של תיק אחד"));
            return;
        }
    }
    const QString tikHost = unpacked.path() + u'/' + tik;
    if (!IsCheckedFolder(tikHost)) {
        fail(QStringLiteral("בקובץ שבחרת אין נתונים של תיק ") + tik);
        return;
    }
    const bool whole = row >= 3;
    QStringList files;
    try {
        files = RestoreFiles(tikHost, tik, TaxYear(), whole, chkRavshnati->isChecked());
    } catch (const FileError& e) {
        fail(ListingFailedText(e));
        return;
    }
    if (files.isEmpty()) {
        fail(QStringLiteral("בקובץ שבחרת אין נתונים של תיק ") + tik + QStringLiteral(" לשנת ") + year);
        return;
    }
    const QString liveHost = HostPath(gRoot + tik);
    if (liveHost.isEmpty()) {
        fail(QStringLiteral("לא ניתן ליצור את התיקיה ") + gRoot + tik);
        return;
    }
    // The restore's scope ends as the archive held it: the files of the
    // scope the archive did not hold go with the swap, and the question
    // says how many and of which kinds.
    const int scopeYear = whole ? 0 : TaxYear();
    const bool scopeMultiYear = whole || chkRavshnati->isChecked();
    QStringList asked;
    try {
        asked = RemovedDataFiles(tik, FilesNotRestored(liveHost, tik, scopeYear, scopeMultiYear, files));
    } catch (const FileError& e) {
        fail(ListingFailedText(e));
        return;
    }
    if (!ConfirmRestore(tik, gDialogPath, files, RemovedFilesLine(tik, asked, files))) {
        HideZipLabels();
        EnableZipLists();
        return;
    }
    // The business file's folder (a file new to this computer) is made
    // once the user said Yes: its lock is held in it.
    if (!QFileInfo(liveHost).isDir() && !MakeSharedFolders(liveHost)) {
        fail(QStringLiteral("לא ניתן ליצור את התיקיה ") + gRoot + tik);
        return;
    }
    // Each file replaces the live one of its name in any letter case.
    std::vector<FileReplacement> replacements;
    for (const QString& rel : files)
        replacements.push_back({tikHost + u'/' + rel, HostPath(gRoot + tik + u'\\' + QString(rel).replace(u'/', u'\\'))});
    // No other station may work in the business file while its files are
    // replaced (the lock names those that do); the lock is let go before
    // anything waits for the user.
    SwapResult swap;
    QStringList marksLeft, unasked;
    QString listingFailed;
    try {
        TikMaintenanceLock alone(tik);
        if (!alone.held()) {
            HideZipLabels();
            EnableZipLists();
            TellTikMaintenanceRefused(alone);
            return;
        }
        // The files of the scope that the archive did not hold, and so every
        // mark of the business file's folder that speaks for a file it never
        // saw, go with the swap, in its one journal, so that a restore cut
        // off keeps them with the old files or removes them with the
        // restored ones; so do every station's marks of the business file
        // in the data root's stations' folders. The marks of this station,
        // when its folder lies outside the data root, go once the files are
        // in place.
        const QString stationHost = CurrentFolder().isEmpty() ? liveHost : HostPath(CurrentFolder());
        // A file another station made in the scope since the question was
        // asked is not removed unasked.
        for (const QString& rel :
             RemovedDataFiles(tik, FilesNotRestored(liveHost, tik, scopeYear, scopeMultiYear, files)))
            if (!asked.contains(rel)) unasked << gRoot + tik + u'\\' + QString(rel).replace(u'/', u'\\');
        QStringList stationMarks;
        const QString rootHost = HostPath(gRoot);
        const auto marks = [&]() {
            QStringList inSwap;
            stationMarks.clear();
            const auto add = [&inSwap](const QString& host) {
                const QString clean = QDir::cleanPath(host);
                if (!inSwap.contains(clean)) inSwap << clean;
            };
            for (const QString& rel : FilesNotRestored(liveHost, tik, scopeYear, scopeMultiYear, files))
                add(liveHost + u'/' + rel);
            // Every station's marks of the business file, in the data root's
            // stations' folders, go with the swap as the files they speak for.
            for (const QString& m : StationMarksOfRoot(rootHost, tik, scopeYear, scopeMultiYear)) add(m);
            for (const QString& m : MarksNotRestored(liveHost, stationHost, tik, scopeYear, scopeMultiYear, files)) {
                const QString clean = QDir::cleanPath(m);
                if (clean.startsWith(QDir::cleanPath(liveHost) + u'/') || inSwap.contains(clean)) add(clean);
                else stationMarks << clean;  // a station's folder outside the data root
            }
            return inSwap;
        };
        if (unasked.isEmpty()) {
            // The swap checks that the lock held is the lock file of the folder
            // it works in: one taken by the folder's name while another
            // folder stood under it keeps no station out of this one.
            swap = ReplaceFilesAllOrNone(replacements, RestoreJournalPath(tik), marks, &alone);
            if (swap.replaced) marksLeft = RemoveFilesFlushed(stationMarks);
        }
    } catch (const FileError& e) {
        // A listing of the scope or of the marks that failed stops the swap
        // before it replaced or removed anything.
        listingFailed = ListingFailedText(e);
    }
    if (!listingFailed.isEmpty()) {
        fail(listingFailed, QStringLiteral("לא שוחזר אף קובץ") + QStringLiteral("\n") + QStringLiteral("לכן לא יבוצע שיחזור"));
        return;
    }
    if (!unasked.isEmpty()) {
        fail(QStringLiteral("מאז השאלה נוספו לתיק הקבצים הבאים, שאינם בגיבוי:") + QStringLiteral("\n") +
                 unasked.join(u'\n') + QStringLiteral("\n") + QStringLiteral("לא שוחזר אף קובץ"),
             QStringLiteral("נא בצע את השיחזור שוב"));
        return;
    }
    const QString earlier = InterruptedRestoreText(tik, swap.earlier);
    if (!swap.replaced) {
        fail(SwapFailureText(swap, earlier));
        return;
    }
    if (!earlier.isEmpty()) Message(earlier);
    HideZipLabels();
    EnableZipLists();
    // The business file restored onto a computer that had none is listed
    // by the chooser at once; a list that cannot be written is told, the
    // files being in place.
    if (noTik) {
        try {
            ListRestoredTik();
        } catch (const FileError& e) {
            Message(SaveFailedMessage(QStringLiteral("רשימת התיקים לא עודכנה"), e,
                                      QStringLiteral("הקבצים שוחזרו. לעדכון הרשימה לחץ על \"שחזור רשימת התיקים\" בחלון בחירת התיקים")),
                    true);
            return;
        }
    }
    if (!marksLeft.isEmpty()) {
        Message(QStringLiteral("הקבצים שוחזרו, אולם לא ניתן היה למחוק את הסימונים שלא היו בגיבוי:\n") +
                    marksLeft.join(u'\n') +
                    QStringLiteral("\nנא מחק אותם לפני הכניסה לתיק, אחרת הם יחולו על הקבצים ששוחזרו"),
                true);
        return;
    }
    Message(QStringLiteral("הקבצים שוחזרו בהצלחה"));
}

void frmGibKemwin_Zip::ListRestoredTik() {
    RebuildHevrotFile();
    frmMavar::ListFilesAgain();
}

void frmGibKemwin_Zip::highlight(VsGrid* grid, int& lastRow) {
    const int row = grid->MouseRow();
    if (row >= 0 && row != lastRow) {
        grid->Select(row, 0);
        lastRow = row;
    }
}

bool frmGibKemwin_Zip::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseMove) {
        if (watched == vsZipVelk->viewport()) highlight(vsZipVelk, zipLastRow_);
        if (watched == vsUnzipVelk->viewport()) highlight(vsUnzipVelk, unzipLastRow_);
    }
    return QWidget::eventFilter(watched, e);
}

void frmGibKemwin_Zip::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1) {
        ShellShowContextHelp(0, false);
        return;
    }
    if (e->key() == Qt::Key_F10) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void frmGibKemwin_Zip::closeEvent(QCloseEvent* e) {
    // A run goes on to its end: the window that closed under it would open
    // the year's files again in the middle of the packing or the unpacking
    // and leave the run working in a window that is gone. The program's close
    // is held back by it as the window's own close is; at an end at once
    // (EndProgram) the run ends whole, and nothing waits for the user any more.
    if (running_ != Run::None) {
        e->ignore();
        if (!gEnding)
            Message(running_ == Run::Backup
                        ? QStringLiteral("הגיבוי עדיין מתבצע\nניתן לסגור את החלון בסיום הגיבוי")
                        : QStringLiteral("השיחזור עדיין מתבצע\nניתן לסגור את החלון בסיום השיחזור"),
                    true);
        return;
    }
    QWidget::closeEvent(e);
    // The business file the runs closed is opened again; with none open (a
    // computer with no business file) nothing is entered.
    if (filesClosed_ && !gTikNumber.isEmpty()) {
        OpenFileLogoTik();
        OpenTikFiles();
    }
    ShellBackToMainMenu();
}

} // namespace kem
