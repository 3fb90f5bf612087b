#include "shared/restoreswap.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "platform/DriveMap.h"
#include "platform/Interaction.h"
#include "shared/globals.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"

namespace kem {
namespace {

// The journal: the first line, the state byte on the second, then one line
// per folder made ("F <folder>") and per file ("R <target>\t<temporary>"
// when an original stands there, "N ..." when the file is new), paths
// relative to the journal's folder, and "E" at its end.
const QByteArray kMagic = QByteArrayLiteral("KEM-RESTORE-SWAP 1\n");
constexpr char kStateUndo = 'U';
constexpr char kStateDone = 'D';
// Done, and the restore told the user so: only kept originals are left to
// remove, quietly, at the next entry.
constexpr char kStateTold = 'T';
const QString kJournalName = QStringLiteral(".restore.journal");
const QString kTempPrefix = QStringLiteral(".restore-");
const QString kKeptSuffix = QStringLiteral(".orig");
constexpr qint64 kMaxJournalBytes = qint64(64) << 20;

QByteArray Native(const QString& host) { return QFile::encodeName(host); }

bool Exists(const QString& host) {
    struct stat st {};
    return ::lstat(Native(host).constData(), &st) == 0;
}

bool Rename(const QString& from, const QString& to) {
    return ::rename(Native(from).constData(), Native(to).constData()) == 0;
}

bool Unlink(const QString& host) { return ::unlink(Native(host).constData()) == 0 || errno == ENOENT; }

void SyncFolder(const QString& folder) {
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString ParentOf(const QString& host) { return QFileInfo(host).path(); }

// The path of `host` relative to `base` ("/" separators); empty when it does
// not lie below it.
QString RelativeInside(const QString& base, const QString& host) {
    const QString b = QDir::cleanPath(base) + u'/';
    const QString h = QDir::cleanPath(host);
    if (!h.startsWith(b) || h.size() == b.size()) return {};
    return h.mid(b.size());
}

// A relative path read from a journal, joined to its folder; empty when it
// would leave the folder.
QString JoinInside(const QString& base, const QByteArray& rel) {
    const QString text = QFile::decodeName(rel);
    if (text.isEmpty() || text.startsWith(u'/')) return {};
    for (const QString& part : text.split(u'/'))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return {};
    return base + u'/' + text;
}

struct SwapItem {
    QString to;         // the target
    QString temp;       // the copy beside it, until it is renamed into place
    bool replaces = false;
    QString kept() const { return temp + kKeptSuffix; }
};

struct SwapJournal {
    QString base;             // the journal's folder
    QStringList madeFolders;  // in the order they were made
    std::vector<SwapItem> items;
    char state = kStateUndo;
    bool whole = false;       // written to its end: the swap may have begun
};

QByteArray JournalText(const SwapJournal& j) {
    QByteArray text = kMagic + j.state + '\n';
    for (const QString& f : j.madeFolders) text += "F " + Native(RelativeInside(j.base, f)) + '\n';
    for (const SwapItem& i : j.items)
        text += QByteArray(i.replaces ? "R " : "N ") + Native(RelativeInside(j.base, i.to)) + '\t' +
                Native(QFileInfo(i.temp).fileName()) + '\n';
    return text + "E\n";
}

bool ParseJournal(const QByteArray& bytes, SwapJournal& j) {
    // Cut off before its first lines were on disk: never whole.
    if (bytes.size() < kMagic.size() + 2) return kMagic.startsWith(bytes.left(kMagic.size()));
    if (!bytes.startsWith(kMagic)) return false;
    j.state = bytes[kMagic.size()];
    if ((j.state != kStateUndo && j.state != kStateDone && j.state != kStateTold) || bytes[kMagic.size() + 1] != '\n')
        return false;
    qsizetype at = kMagic.size() + 2;
    while (at < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0) break;  // a line cut off: the journal was never whole
        const QByteArray line = bytes.mid(at, end - at);
        at = end + 1;
        if (line == "E") {
            j.whole = true;
            break;
        }
        if (line.size() < 3 || line[1] != ' ') return false;
        const QByteArray rest = line.mid(2);
        if (line[0] == 'F') {
            const QString folder = JoinInside(j.base, rest);
            if (folder.isEmpty()) return false;
            j.madeFolders << folder;
        } else if (line[0] == 'R' || line[0] == 'N') {
            const qsizetype tab = rest.indexOf('\t');
            if (tab < 0) return false;
            SwapItem item;
            item.to = JoinInside(j.base, rest.left(tab));
            const QString temp = QFile::decodeName(rest.mid(tab + 1));
            if (item.to.isEmpty() || !temp.startsWith(kTempPrefix) || temp.contains(u'/') ||
                temp.size() <= kTempPrefix.size())
                return false;
            item.temp = ParentOf(item.to) + u'/' + temp;
            item.replaces = line[0] == 'R';
            j.items.push_back(item);
        } else {
            return false;
        }
    }
    return true;
}

void SyncFoldersOf(const SwapJournal& j) {
    QStringList done;
    for (const SwapItem& i : j.items) {
        const QString folder = ParentOf(i.to);
        if (done.contains(folder)) continue;
        done << folder;
        SyncFolder(folder);
    }
    SyncFolder(j.base);
}

// Every original back in its place and every new file gone, from whatever
// step the swap reached. True when nothing is left to put back.
bool Undo(const SwapJournal& j) {
    bool ok = true;
    for (auto it = j.items.crbegin(); it != j.items.crend(); ++it) {
        const bool copyThere = Exists(it->temp);
        if (it->replaces) {
            if (Exists(it->kept())) {
                // The copy not yet renamed: the original still stands in its
                // place (kept aside by a second link) or was moved aside.
                if (copyThere && Exists(it->to))
                    ok = Unlink(it->kept()) && ok;
                else
                    ok = Rename(it->kept(), it->to) && ok;
            }
        } else if (!copyThere && j.whole && Exists(it->to)) {
            ok = Unlink(it->to) && ok;  // a new file already in its place
        }
        if (copyThere) ok = Unlink(it->temp) && ok;
    }
    for (auto it = j.madeFolders.crbegin(); it != j.madeFolders.crend(); ++it) ::rmdir(Native(*it).constData());
    SyncFoldersOf(j);
    return ok;
}

// The journal's state byte written and on disk.
bool WriteState(int fd, char state) { return ::pwrite(fd, &state, 1, off_t(kMagic.size())) == 1 && ::fsync(fd) == 0; }

// Every copy in its place and every kept original gone.
bool Finish(const SwapJournal& j) {
    bool ok = true;
    for (const SwapItem& i : j.items) {
        if (Exists(i.temp)) ok = Rename(i.temp, i.to) && ok;
        if (i.replaces && Exists(i.kept())) ok = Unlink(i.kept()) && ok;
    }
    SyncFoldersOf(j);
    return ok;
}

// The originals a swap that could not be undone left beside their places.
QString KeptOriginals(const SwapJournal& j) {
    QString text;
    for (const SwapItem& i : j.items)
        if (i.replaces && Exists(i.kept()))
            text += QStringLiteral("\n") + QStringLiteral("הקובץ המקורי ") + i.to + QStringLiteral(" נשמר בשם ") +
                    i.kept();
    return text;
}

// Finishes or undoes the swap of an open journal whose lock the caller took.
InterruptedSwap RecoverLocked(int fd, const QString& journalHost, QString* error) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxJournalBytes) {
        if (error) *error = QStringLiteral("לא ניתן לקרוא את הקובץ ") + journalHost;
        return InterruptedSwap::Failed;
    }
    if (st.st_nlink == 0) return InterruptedSwap::None;  // its swap ended a moment ago
    QByteArray bytes(qsizetype(st.st_size), '\0');
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, size_t(bytes.size() - got), off_t(got));
        if (n <= 0) break;
        got += n;
    }
    bytes.truncate(got);
    SwapJournal j;
    j.base = QDir::cleanPath(ParentOf(journalHost));
    if (!ParseJournal(bytes, j)) {
        if (error) *error = QStringLiteral("לא ניתן לקרוא את הקובץ ") + journalHost;
        return InterruptedSwap::Failed;
    }
    // A journal never written whole: no file had changed yet.
    const InterruptedSwap done = !j.whole || j.state == kStateTold ? InterruptedSwap::None
                                 : j.state == kStateDone           ? InterruptedSwap::Finished
                                                                   : InterruptedSwap::Undone;
    const bool ok = j.state != kStateUndo && j.whole ? Finish(j) : Undo(j);
    // What a restore that ended and said so left: tried again next time.
    if (!ok && j.state == kStateTold) return InterruptedSwap::None;
    if (!ok) {
        if (error) *error = QStringLiteral("לא ניתן היה להחזיר את כל הקבצים למקומם") + KeptOriginals(j);
        return InterruptedSwap::Failed;
    }
    Unlink(journalHost);
    SyncFolder(j.base);
    return done;
}

// Opens and locks a journal; -1 when there is none or its swap runs now.
int LockJournal(const QString& journalHost, int* openError = nullptr) {
    const int fd = ::open(Native(journalHost).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (openError) *openError = errno;
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Copies `from` into the new file `temp`, flushed to disk, with the
// permissions of the file it replaces (of its copy for a new one).
bool StageCopy(const QString& from, const QString& temp, const QString& to) {
    const int out = ::open(Native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) return false;
    QFile in(from), target;
    bool ok = in.open(QIODevice::ReadOnly) && target.open(out, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    while (ok && !in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        ok = !block.isEmpty() && target.write(block) == block.size();
    }
    ok = ok && in.error() == QFileDevice::NoError && target.flush() && ::fsync(out) == 0;
    target.close();
    if (ok) {
        struct stat st {};
        if (::stat(Native(Exists(to) ? to : from).constData(), &st) == 0) ::fchmod(out, st.st_mode & 07777);
    }
    ::close(out);
    return ok;
}

// Removes what earlier swaps in this folder left when they were cut off
// before their journal was written.
void RemoveStaleSwapFiles(const QString& folder) {
    const QStringList stale = QDir(folder).entryList({kTempPrefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : stale) QFile::remove(folder + u'/' + name);
}

QString NewTempBeside(const QString& target) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (;;) {
        QString name = kTempPrefix;
        for (int i = 0; i < 8; ++i) name += QLatin1Char(kChars[QRandomGenerator::system()->bounded(62)]);
        const QString path = ParentOf(target) + u'/' + name;
        if (!Exists(path) && !Exists(path + kKeptSuffix)) return path;
    }
}

} // namespace

InterruptedSwap FinishInterruptedSwap(const QString& journalHost, QString* error) {
    int openError = 0;
    const int fd = LockJournal(journalHost, &openError);
    if (fd < 0) {
        if (openError != 0 && openError != ENOENT) {
            if (error) *error = QStringLiteral("לא ניתן לקרוא את הקובץ ") + journalHost;
            return InterruptedSwap::Failed;
        }
        return InterruptedSwap::None;
    }
    const InterruptedSwap r = RecoverLocked(fd, journalHost, error);
    ::close(fd);
    return r;
}

bool ReplaceFilesAllOrNone(const std::vector<FileReplacement>& files, const QString& journalHost, QString& error) {
    SwapJournal j;
    j.base = QDir::cleanPath(ParentOf(journalHost));
    // A swap that was cut off is finished or undone before anything else.
    if (Exists(journalHost)) {
        if (FinishInterruptedSwap(journalHost, &error) == InterruptedSwap::Failed) return false;
        if (Exists(journalHost)) {
            error = QStringLiteral("שיחזור אחר של התיק פועל כעת");
            return false;
        }
    }

    // The targets, each a file of its own or none yet, below the journal.
    QStringList folders;
    for (const FileReplacement& f : files) {
        const QString rel = RelativeInside(j.base, f.to);
        struct stat st {};
        const bool there = ::lstat(Native(f.to).constData(), &st) == 0;
        if (rel.isEmpty() || rel.contains(u'\n') || rel.contains(u'\t') || (there && !S_ISREG(st.st_mode)) ||
            (!there && errno != ENOENT)) {
            error = QStringLiteral("לא ניתן להחליף את הקובץ ") + f.to;
            return false;
        }
        SwapItem item;
        item.to = QDir::cleanPath(f.to);
        item.replaces = there;
        j.items.push_back(item);
        const QString folder = ParentOf(item.to);
        if (folders.contains(folder)) continue;
        folders << folder;
        if (QFileInfo(folder).isDir()) {
            RemoveStaleSwapFiles(folder);
            continue;
        }
        QStringList missing;
        for (QString m = folder; m.size() > j.base.size() && !Exists(m); m = ParentOf(m)) missing.prepend(m);
        for (const QString& m : missing)
            if (!j.madeFolders.contains(m)) j.madeFolders << m;
    }
    for (SwapItem& item : j.items) item.temp = NewTempBeside(item.to);

    // The journal, on disk before the first change.
    const QByteArray text = JournalText(j);
    const int fd = ::open(Native(journalHost).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        error = QStringLiteral("לא ניתן לכתוב את הקובץ ") + journalHost;
        return false;
    }
    ::flock(fd, LOCK_EX);
    if (::pwrite(fd, text.constData(), size_t(text.size()), 0) != ssize_t(text.size()) || ::fsync(fd) != 0) {
        ::close(fd);
        Unlink(journalHost);
        error = QStringLiteral("לא ניתן לכתוב את הקובץ ") + journalHost;
        return false;
    }
    SyncFolder(j.base);
    j.whole = true;
    // A step that fails: everything back as it was; the journal stays only
    // when something could not be put back.
    auto fail = [&](const QString& why) {
        error = why;
        if (Undo(j)) {
            Unlink(journalHost);
            SyncFolder(j.base);
        } else {
            error += KeptOriginals(j);
        }
        ::close(fd);
        return false;
    };

    for (const QString& m : j.madeFolders)
        if (::mkdir(Native(m).constData(), 0777) != 0 && !QFileInfo(m).isDir())
            return fail(QStringLiteral("לא ניתן ליצור את התיקיה ") + m);
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!StageCopy(files[i].from, j.items[i].temp, j.items[i].to))
            return fail(QStringLiteral("לא ניתן להעתיק את הקובץ ") + files[i].to);
    SyncFoldersOf(j);

    // The swaps. An original stays reachable under its own name until its
    // copy is renamed over it (a second link keeps it aside); where the
    // file system has no such links it is moved aside first.
    for (const SwapItem& item : j.items) {
        bool ok = true;
        if (item.replaces)
            ok = ::link(Native(item.to).constData(), Native(item.kept()).constData()) == 0 || Rename(item.to, item.kept());
        if (!ok || !Rename(item.temp, item.to)) return fail(QStringLiteral("לא ניתן להחליף את הקובץ ") + item.to);
    }
    SyncFoldersOf(j);
    // Done: from here on a cut-off swap is finished, not undone.
    if (!WriteState(fd, kStateDone))
        return fail(QStringLiteral("לא ניתן לכתוב את הקובץ ") + journalHost);
    j.state = kStateDone;
    if (!Finish(j)) {
        // Every file is in place; an original not removed goes at the next
        // entry, which need not say that the restore ended.
        WriteState(fd, kStateTold);
        ::close(fd);
        return true;
    }
    Unlink(journalHost);
    SyncFolder(j.base);
    ::close(fd);
    return true;
}

QString RestoreJournalPath(const QString& tik) {
    const QString folder = HostPath(gRoot + tik);
    return folder.isEmpty() ? QString() : folder + u'/' + kJournalName;
}

UnpackedRestoreLock::UnpackedRestoreLock(const QString& hostFolder) {
    const int fd = ::open(Native(hostFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

UnpackedRestoreLock::~UnpackedRestoreLock() {
    if (fd_ >= 0) ::close(fd_);
}

void RemoveUnpackedRestores() {
    const QString temp = HostPath(CurrentFolder() + QStringLiteral("temp"));
    if (temp.isEmpty() || !QFileInfo(temp).isDir()) return;
    const QStringList names = QDir(temp).entryList({QLatin1String(kUnpackedRestorePrefix) + u'*'},
                                                   QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QString& name : names) {
        const QString folder = temp + u'/' + name;
        UnpackedRestoreLock lock(folder);
        if (lock.held()) QDir(folder).removeRecursively();
    }
}

void FinishInterruptedRestore() {
    const QString journal = IsTikFolderNumber(gTikNumber) ? RestoreJournalPath(gTikNumber) : QString();
    InterruptedSwap done = InterruptedSwap::None;
    QString why;
    if (!journal.isEmpty() && Exists(journal)) {
        // The business file first, as a restore takes it (a refusal says so
        // with no lock of the journal held), then the journal, which a
        // restore running now at another station holds.
        TikMaintenanceLock alone;
        const int fd = alone.held() ? LockJournal(journal) : -1;
        if (fd >= 0) {
            done = RecoverLocked(fd, journal, &why);
            ::close(fd);
        }
    }
    RemoveUnpackedRestores();

    const QString tik = gTikNumber;
    MsgBoxRequest r;
    switch (done) {
    case InterruptedSwap::None:
        return;
    case InterruptedSwap::Undone:
        r.text = QStringLiteral("השיחזור של תיק ") + tik + QStringLiteral(" נקטע בזמן שהחליף את קבצי התיק.") +
                 QStringLiteral("\n") + QStringLiteral("כל קבצי התיק הוחזרו למצבם שלפני השיחזור.") +
                 QStringLiteral("\n") + QStringLiteral("ניתן לבצע את השיחזור שוב.");
        break;
    case InterruptedSwap::Finished:
        r.text = QStringLiteral("השיחזור של תיק ") + tik +
                 QStringLiteral(" נקטע לאחר שכל קבצי הגיבוי הועתקו לתיק: השיחזור הושלם.");
        break;
    case InterruptedSwap::Failed:
        r.text = QStringLiteral("השיחזור של תיק ") + tik + QStringLiteral(" נקטע בזמן שהחליף את קבצי התיק,") +
                 QStringLiteral("\n") + QStringLiteral("ולא ניתן היה להחזיר את קבצי התיק למצבם:") +
                 QStringLiteral("\n") + why + QStringLiteral("\n") +
                 QStringLiteral("הקבצים יוחזרו בכניסה הבאה לתיק. נא פנה לחברת טילו במידת הצורך");
        Beep();
        break;
    }
    ShowMsgBox(r);
}

} // namespace kem
