#include "shared/restoreswap.h"

#include <cerrno>
#include <functional>
#include <map>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
#include "platform/FolderSharing.h"
#include "shared/globals.h"
#include "shared/markfiles.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"

namespace kem {
namespace {

// The journal: the first line, the state on the second, the swap's id, then
// one line per folder made ("F <folder>") and per file ("R <target>\t<original>
// \t<copy>" when an original stands there, "N <target>\t-\t<copy>" when the
// file is new, "X <target>\t<original>\t-" when the file goes with the swap;
// each identity "<size> <sha-256>", "-" while not known), paths relative to
// the journal's folder, and "E <sha-256 of all before it>".
const QByteArray kMagic = QByteArrayLiteral("KEM-RESTORE-SWAP 2\n");
constexpr char kStateStaging = 'S';  // copies being made: no file replaced yet
constexpr char kStateUndo = 'U';     // replacing: undone when cut off
constexpr char kStateDone = 'D';     // every file in place: finished when cut off
// Done, and the restore told the user so: only kept originals are left to
// remove, quietly, at the next entry.
constexpr char kStateTold = 'T';
const QString kJournalName = QStringLiteral(".restore.journal");
const QString kNewJournalSuffix = QStringLiteral(".new");
const QString kFilePrefix = QStringLiteral(".restore-");
constexpr int kIdLength = 8;
constexpr qsizetype kMaxTargetName = 200;
constexpr qint64 kMaxJournalBytes = qint64(64) << 20;

// The journal of the program's previous version: the first line, the state
// on the second ('U', 'D' or 'T', written in place), then "F <folder>" and
// "R <target>\t<copy's name>" or "N ...", and "E" once written whole. The
// copy ".restore-XXXXXXXX" stands beside its target; the original was kept
// aside under the copy's name with ".orig".
const QByteArray kPreviousMagic = QByteArrayLiteral("KEM-RESTORE-SWAP 1\n");
const QString kPreviousKeptSuffix = QStringLiteral(".orig");

QByteArray Native(const QString& host) { return QFile::encodeName(host); }

// Every name below is reached through the data root's layer: its folder
// resolved beneath the root with no link followed, the name itself looked
// at, made, renamed or removed in that folder, never followed.
bool Lstat(const QString& host, struct stat& st) {
    const CheckedPlace p = CheckPlace(host);
    if (!p.ok()) {
        errno = p.error;
        return false;
    }
    if (p.name.isEmpty()) return ::fstat(p.folder.get(), &st) == 0;
    return ::fstatat(p.folder.get(), p.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// 1 when something stands at the name, 0 when nothing does, -1 when that
// cannot be told.
int Presence(const QString& host) {
    struct stat st {};
    if (Lstat(host, st)) return 1;
    return errno == ENOENT || errno == ENOTDIR ? 0 : -1;
}

bool Exists(const QString& host) { return Presence(host) == 1; }

bool SameFile(const QString& a, const QString& b) {
    struct stat sa {}, sb {};
    return Lstat(a, sa) && Lstat(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool Rename(const QString& from, const QString& to) { return RenameChecked(from, to) == 0; }

bool Link(const QString& from, const QString& to) { return LinkChecked(from, to) == 0; }

bool Unlink(const QString& host) { return RemoveChecked(host) == 0; }

bool SyncFolder(const QString& folder) { return FlushFolder(folder); }

QString ParentOf(const QString& host) { return QFileInfo(host).path(); }
QString NameOf(const QString& host) { return QFileInfo(host).fileName(); }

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

// The folders from `base` down to `folder` (both included): the first that
// is a link, in `at`; 1 for a link, 0 for none, -1 when one cannot be
// looked at. A folder not there yet ends the walk.
int LinkOnTheWay(const QString& base, const QString& folder, QString& at) {
    const QString rel = folder == base ? QString() : RelativeInside(base, folder);
    QString path = base;
    const QStringList parts = rel.isEmpty() ? QStringList() : rel.split(u'/');
    for (qsizetype n = -1; n < parts.size(); ++n) {
        if (n >= 0) path += u'/' + parts[n];
        struct stat st {};
        if (!Lstat(path, st)) {
            if (errno == ENOENT || errno == ENOTDIR) return 0;
            at = path;
            return -1;
        }
        if (S_ISLNK(st.st_mode)) {
            at = path;
            return 1;
        }
    }
    return 0;
}

// The stations' folders beside a journal's folder (<root>/<tik>): the data
// root itself (the first station's, and every station's with "nors") and
// its tt01 to tt50. A swap removes there only the marks of the journal's
// business file (as markfiles.h names a station's marks).
bool StationFolderName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^tt(0[1-9]|[1-4][0-9]|50)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

bool StationFolderBeside(const QString& base, const QString& folder) {
    const QString root = QDir::cleanPath(ParentOf(base));
    const QString f = QDir::cleanPath(folder);
    return f == root || (ParentOf(f) == root && StationFolderName(NameOf(f)));
}

bool StationMarkBeside(const QString& base, const QString& host) {
    return StationFolderBeside(base, ParentOf(host)) &&
           MarkFileNamed(NameOf(host), NameOf(QDir::cleanPath(base)), MarkPlace::Station) != nullptr;
}

// A target as the journal names it: relative to its folder, or for a
// station's mark beside it "../<station folder>/<name>" ("../<name>" in the
// data root).
QString JournalTarget(const QString& base, const QString& host) {
    const QString rel = RelativeInside(base, host);
    if (!rel.isEmpty() || !StationMarkBeside(base, host)) return rel;
    const QString root = QDir::cleanPath(ParentOf(base)), folder = QDir::cleanPath(ParentOf(host));
    return QStringLiteral("../") + (folder == root ? QString() : NameOf(folder) + u'/') + NameOf(host);
}

// A target read from a journal; a station's mark only for a file that
// goes with the swap. Empty when it names anything else.
QString JoinTarget(const QString& base, const QByteArray& rel, bool removes) {
    if (!rel.startsWith("../")) return JoinInside(base, rel);
    if (!removes) return {};
    const QString beside = JoinInside(QDir::cleanPath(ParentOf(base)), rel.mid(3));
    return !beside.isEmpty() && StationMarkBeside(base, beside) ? beside : QString();
}

// As LinkOnTheWay, for a folder of the swap: below its journal's folder, or
// a station's folder beside it (itself no link; the data root is the one
// the journal's folder lies in).
int LinkOnTheWayOf(const QString& base, const QString& folder, QString& at) {
    const bool below = QDir::cleanPath(folder) == QDir::cleanPath(base) || !RelativeInside(base, folder).isEmpty();
    if (below || !StationFolderBeside(base, folder)) return LinkOnTheWay(base, folder, at);
    if (QDir::cleanPath(folder) == QDir::cleanPath(ParentOf(base))) return 0;
    struct stat st {};
    if (!Lstat(folder, st)) {
        if (errno == ENOENT || errno == ENOTDIR) return 0;
        at = folder;
        return -1;
    }
    if (!S_ISLNK(st.st_mode)) return 0;
    at = folder;
    return 1;
}

// What a file is: its size and the hash of its contents.
struct Identity {
    qint64 size = -1;
    QByteArray hash;  // hex
    bool known() const { return size >= 0; }
    bool is(const Identity& other) const { return known() && other.known() && size == other.size && hash == other.hash; }
};

bool ReadIdentity(const QString& host, Identity& id) {
    const int fd = OpenChecked(host, O_RDONLY);
    if (fd < 0) return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 size = 0;
    ssize_t n = 0;
    while ((n = ::read(fd, block.data(), size_t(block.size()))) > 0) {
        hash.addData(QByteArrayView(block.constData(), n));
        size += n;
    }
    ::close(fd);
    if (n < 0) return false;
    id.size = size;
    id.hash = hash.result().toHex();
    return true;
}

// Whether two names hold one file, or files of the same contents.
bool SameContent(const QString& a, const QString& b) {
    if (SameFile(a, b)) return true;
    Identity ia, ib;
    return ReadIdentity(a, ia) && ReadIdentity(b, ib) && ia.is(ib);
}

QByteArray IdentityText(const Identity& id) {
    return id.known() ? QByteArray::number(id.size) + ' ' + id.hash : QByteArray("-");
}

bool ParseIdentity(const QByteArray& text, Identity& id) {
    if (text == "-") return true;
    const QList<QByteArray> parts = text.split(' ');
    bool ok = false;
    if (parts.size() != 2 || parts[1].size() != 64) return false;
    id.size = parts[0].toLongLong(&ok);
    id.hash = parts[1];
    return ok && id.size >= 0;
}

// The names a swap gives the files beside a target.
enum class Beside : char { Copy = 'c', Kept = 'k', NewLink = 'n', Left = 'o', Removed = 'x' };

QString BesideName(const QString& target, const QString& id, Beside kind) {
    return ParentOf(target) + u'/' + kFilePrefix + id + u'-' + QLatin1Char(char(kind)) + u'-' + NameOf(target);
}

QString MarkPath(const QString& base, const QString& id, const char* mark) {
    return base + u'/' + kFilePrefix + id + u'.' + QLatin1String(mark);
}
// The mark of every copy made goes last: while it stands the swap is looked for.
constexpr const char* kMarks[] = {"done", "undo", "ready"};
constexpr const char kToldMark[] = "told";

struct SwapItem {
    QString to;  // the target
    bool replaces = false;
    // The file goes with the swap: a second name of it (`keptPath`) is made
    // with the copies, and the target removed with the replacements.
    bool removes = false;
    Identity original, copy;
    QString copyPath, keptPath, newLink;
};

struct SwapJournal {
    QString base;  // the journal's folder
    QString path;  // the journal
    QString id;
    char state = kStateStaging;
    QStringList madeFolders;  // in the order they are made
    std::vector<SwapItem> items;

    void name(SwapItem& i) const {
        i.copyPath = BesideName(i.to, id, Beside::Copy);
        i.keptPath = BesideName(i.to, id, i.removes ? Beside::Removed : Beside::Kept);
        i.newLink = BesideName(i.to, id, Beside::NewLink);
    }
    QString mark(const char* m) const { return MarkPath(base, id, m); }
};

QByteArray JournalText(const SwapJournal& j) {
    QByteArray text = kMagic + j.state + '\n' + "I " + j.id.toLatin1() + '\n';
    for (const QString& f : j.madeFolders) text += "F " + Native(RelativeInside(j.base, f)) + '\n';
    for (const SwapItem& i : j.items)
        text += QByteArray(i.removes ? "X " : i.replaces ? "R " : "N ") + Native(JournalTarget(j.base, i.to)) + '\t' +
                (i.replaces ? IdentityText(i.original) : QByteArray("-")) + '\t' + IdentityText(i.copy) + '\n';
    return text + "E " + QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex() + '\n';
}

bool ValidId(const QString& id) {
    if (id.size() != kIdLength) return false;
    for (QChar c : id)
        if (!(c.isLetterOrNumber() && c.unicode() < 128)) return false;
    return true;
}

// A whole journal of this program (its closing hash agrees), or false.
bool ParseJournal(const QByteArray& bytes, SwapJournal& j) {
    const qsizetype endAt = bytes.lastIndexOf("\nE ");
    if (!bytes.startsWith(kMagic) || endAt < 0 || !bytes.endsWith('\n')) return false;
    const QByteArray body = bytes.left(endAt + 1);
    if (bytes.mid(endAt + 3, bytes.size() - endAt - 4) !=
        QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex())
        return false;
    QList<QByteArray> lines = body.mid(kMagic.size()).split('\n');
    lines.removeLast();  // after the closing newline
    if (lines.size() < 2 || lines[0].size() != 1 || !lines[1].startsWith("I ")) return false;
    j.state = lines[0][0];
    if (j.state != kStateStaging && j.state != kStateUndo && j.state != kStateDone && j.state != kStateTold)
        return false;
    j.id = QString::fromLatin1(lines[1].mid(2));
    if (!ValidId(j.id)) return false;
    for (qsizetype n = 2; n < lines.size(); ++n) {
        const QByteArray& line = lines[n];
        if (line.size() < 3 || line[1] != ' ') return false;
        const QByteArray rest = line.mid(2);
        if (line[0] == 'F') {
            const QString folder = JoinInside(j.base, rest);
            if (folder.isEmpty()) return false;
            j.madeFolders << folder;
            continue;
        }
        const QList<QByteArray> fields = rest.split('\t');
        if ((line[0] != 'R' && line[0] != 'N' && line[0] != 'X') || fields.size() != 3) return false;
        SwapItem item;
        item.removes = line[0] == 'X';
        item.to = JoinTarget(j.base, fields[0], item.removes);
        item.replaces = line[0] != 'N';
        if (item.to.isEmpty() || !ParseIdentity(fields[1], item.original) || !ParseIdentity(fields[2], item.copy) ||
            item.replaces != item.original.known() || (item.removes && item.copy.known()) ||
            (j.state != kStateStaging && !item.removes && !item.copy.known()))
            return false;
        j.name(item);
        j.items.push_back(item);
    }
    return true;
}

// Writes the journal whole beside its place, flushes it and renames it into
// place, and flushes its folder. False when any of it failed (the journal
// may stand there all the same when only the folder's flush failed).
bool WriteJournal(const SwapJournal& j) {
    const QByteArray text = JournalText(j);
    const QString fresh = j.path + kNewJournalSuffix;
    Unlink(fresh);
    // made with the sharing of its folder
    const int fd = OpenChecked(fresh, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return false;
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n <= 0) break;
        done += n;
    }
    const bool written = done == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || !Rename(fresh, j.path)) {
        Unlink(fresh);
        return false;
    }
    return SyncFolder(j.base);
}

// A mark file made and on disk.
bool MakeMark(const QString& path) {
    const int fd = OpenChecked(path, O_WRONLY | O_CREAT, 0666);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok && SyncFolder(ParentOf(path));
}

// Flushes the folders of the targets and the journal's; the first that
// could not be flushed, or empty.
QString SyncFoldersOf(const SwapJournal& j) {
    QStringList done;
    QString failed;
    for (const SwapItem& i : j.items) {
        const QString folder = ParentOf(i.to);
        if (done.contains(folder)) continue;
        done << folder;
        if (!SyncFolder(folder) && failed.isEmpty() && Exists(folder)) failed = folder;
    }
    if (!SyncFolder(j.base) && failed.isEmpty()) failed = j.base;
    return failed;
}

// What a replay did, step by step.
struct Replay {
    SwapRecovery out;
    bool ok = true;
    bool changed = false;  // a file of the folder was put back or removed
    void keep(const QString& path) {
        if (!out.kept.contains(path)) out.kept << path;
    }
    // The first step that failed is told.
    bool step(bool done, const QString& path, SwapRecovery::Cause cause = SwapRecovery::Cause::Change) {
        if (!done && ok) {
            out.failedAt = path;
            out.cause = cause;
        }
        ok = ok && done;
        return done;
    }
};

// What stands at a name, against the identities a swap knows.
struct Seen {
    bool there = false;
    bool original = false;  // what stood in the target's place before the swap
    bool copy = false;      // the swap's copy
    bool other() const { return there && !original && !copy; }
};

// What one recovery has read, by device and inode, so that two names of one
// file are read once.
using ReadFiles = std::map<std::pair<dev_t, ino_t>, Identity>;

// Looks at the name `host`; false when it cannot be read.
bool Look(const QString& host, const Identity& original, const Identity& copy, ReadFiles& read, Seen& s) {
    s = {};
    struct stat st {};
    if (!Lstat(host, st)) return errno == ENOENT || errno == ENOTDIR;
    s.there = true;
    const bool sized = (original.known() && original.size == st.st_size) || (copy.known() && copy.size == st.st_size);
    if (!S_ISREG(st.st_mode) || !sized) return true;
    const auto key = std::make_pair(st.st_dev, st.st_ino);
    auto it = read.find(key);
    if (it == read.end()) {
        Identity id;
        if (!ReadIdentity(host, id)) return false;
        it = read.emplace(key, id).first;
    }
    s.original = it->second.is(original);
    s.copy = it->second.is(copy);
    return true;
}

// What stands at the names of one file of a swap.
struct ItemSeen {
    Seen to, kept, copy, link;
};

// Every name of every file of the swap looked at. False when one cannot be
// read or lies below a link (told in `r`): nothing is changed then.
bool Survey(const SwapJournal& j, std::vector<ItemSeen>& seen, Replay& r) {
    ReadFiles read;
    const Identity none;
    QStringList folders;
    seen.assign(j.items.size(), {});
    for (std::size_t n = 0; n < j.items.size(); ++n) {
        const SwapItem& i = j.items[n];
        const QString folder = ParentOf(i.to);
        if (!folders.contains(folder)) {
            folders << folder;
            QString at;
            const int link = LinkOnTheWayOf(j.base, folder, at);
            if (link != 0) {
                r.step(false, at, link > 0 ? SwapRecovery::Cause::Link : SwapRecovery::Cause::Read);
                return false;
            }
        }
        ItemSeen& s = seen[n];
        struct Name {
            const QString& path;
            Seen& seen;
            const Identity& original;  // what it may hold
            const Identity& copy;
        };
        const Name names[] = {{i.to, s.to, i.original, i.copy},
                              {i.copyPath, s.copy, none, i.copy},
                              {i.keptPath, s.kept, i.original, none},
                              {i.newLink, s.link, none, i.copy}};
        for (const Name& name : names)
            if (!Look(name.path, name.original, name.copy, read, name.seen)) {
                r.step(false, name.path, SwapRecovery::Cause::Read);
                return false;
            }
    }
    return true;
}

// What the swap itself knows it left once every copy is renamed into place:
// each target holds its copy, each kept original and link beside it what
// it was made from.
void SurveyPlaced(const SwapJournal& j, std::vector<ItemSeen>& seen) {
    seen.assign(j.items.size(), {});
    for (std::size_t n = 0; n < j.items.size(); ++n) {
        const SwapItem& i = j.items[n];
        ItemSeen& s = seen[n];
        s.to.there = s.to.copy = !i.removes;
        s.kept.there = s.kept.original = i.replaces && Presence(i.keptPath) != 0;
        s.link.there = s.link.copy = !i.replaces && Presence(i.newLink) != 0;
    }
}

// Whether the original of a file is found nowhere while its copy, or
// nothing, stands in its place: it cannot be put back.
bool OriginalLost(const SwapItem& i, const ItemSeen& s) {
    return i.replaces && !s.kept.original && !s.to.original && (s.to.copy || !s.to.there);
}

// Whether the copy of a file is found nowhere while its original, or
// nothing, stands in its place: it cannot be restored.
bool CopyLost(const SwapItem& i, const ItemSeen& s) {
    if (i.removes || s.to.copy || s.copy.copy) return false;
    return i.replaces ? s.to.original || !s.to.there : !s.to.there;
}

// The original of one file back and the file that was new gone; what is
// not the swap's own is left and named.
void UndoItem(const SwapItem& i, const ItemSeen& s, Replay& r) {
    if (i.replaces) {
        if (s.kept.original) {
            if (s.to.original) {
                r.step(Unlink(i.keptPath), i.keptPath);  // never replaced: a second link or a like copy
            } else if (!s.to.there || s.to.copy) {
                if (!r.step(Rename(i.keptPath, i.to), i.to)) return;
                r.changed = true;
            } else {
                r.keep(i.to);  // work saved in its place since
                r.out.keptOriginals << i.keptPath;
            }
        } else {
            if (s.kept.there) r.keep(i.keptPath);  // not what the swap kept
            if (OriginalLost(i, s)) r.out.originalsNotFound << i.to;
            else if (s.to.other()) r.keep(i.to);  // neither the original nor the swap's copy
        }
    } else if (!s.copy.there) {
        if (s.to.copy) {
            if (!r.step(Unlink(i.to), i.to)) return;
            r.changed = true;
        } else if (s.to.there) {
            r.keep(i.to);
        }
    }
    if (s.link.copy) r.step(Unlink(i.newLink), i.newLink);
    else if (s.link.there) r.keep(i.newLink);
    if (s.copy.copy) r.step(Unlink(i.copyPath), i.copyPath);
    else if (s.copy.there) r.keep(i.copyPath);
}

// The copy of one file in its place and its kept original gone; what is
// not the swap's own is left and named. Where the copy is found nowhere and
// the place is empty, the kept original goes back.
void FinishItem(const SwapItem& i, const ItemSeen& s, Replay& r) {
    if (i.removes) {
        // The file gone from its place, then its second name.
        if (s.to.original) {
            if (!r.step(Unlink(i.to), i.to)) return;
        } else if (s.to.there) {
            r.keep(i.to);  // not the file the swap was to remove
        }
        if (s.kept.original) r.step(Unlink(i.keptPath), i.keptPath);
        else if (s.kept.there) r.keep(i.keptPath);
        return;
    }
    bool placed = s.to.copy;
    if (s.copy.copy) {
        if (s.to.copy) {
            if (!r.step(Unlink(i.copyPath), i.copyPath)) return;  // a like copy stands there already
        } else if (i.replaces ? s.to.original || !s.to.there : !s.to.there) {
            if (!r.step(Rename(i.copyPath, i.to), i.to)) return;
            placed = true;
        } else {
            r.keep(i.copyPath);
            r.keep(i.to);
        }
    } else {
        if (s.copy.there) r.keep(i.copyPath);
        if (CopyLost(i, s)) r.out.copiesNotFound << i.to;
    }
    if (i.replaces) {
        if (s.kept.original) {
            if (placed || s.to.there) r.step(Unlink(i.keptPath), i.keptPath);
            else r.step(Rename(i.keptPath, i.to), i.to);
        } else if (s.kept.there) {
            r.keep(i.keptPath);
        }
    }
    if (s.link.copy) r.step(Unlink(i.newLink), i.newLink);
    else if (s.link.there) r.keep(i.newLink);
}

void RemoveMadeFolders(const QStringList& made) {
    for (auto it = made.crbegin(); it != made.crend(); ++it) RemoveFolderChecked(*it);
}

// The journal and the marks of swap `id` removed, the folder flushed. A
// mark not removed is found and removed at the next entry; so is a journal
// whose removal a crash undid, its swap having reached its end on disk.
bool RemoveJournal(const QString& journal, const QString& base, const QString& id) {
    if (!Unlink(journal)) return false;
    SyncFolder(base);
    for (const char* m : kMarks) Unlink(MarkPath(base, id, m));
    SyncFolder(base);
    return true;
}

// The originals still kept beside their places.
QStringList KeptOriginals(const SwapJournal& j) {
    QStringList out;
    for (const SwapItem& i : j.items)
        if (i.replaces && Exists(i.keptPath) && !out.contains(i.keptPath)) out << i.keptPath;
    return out;
}

SwapRecovery FailedReplay(Replay& r, const SwapJournal& j) {
    r.out.kind = SwapRecovery::Kind::Failed;
    for (const QString& k : KeptOriginals(j))
        if (!r.out.keptOriginals.contains(k)) r.out.keptOriginals << k;
    return r.out;
}

// A swap cut off while it made its copies: they go, the journal with them.
SwapRecovery DropSwap(const SwapJournal& j) {
    Replay r;
    r.out.replacedNothing = true;
    for (const SwapItem& i : j.items) {
        const int copy = Presence(i.copyPath);
        if (copy < 0) r.step(false, i.copyPath, SwapRecovery::Cause::Read);
        if (copy > 0) r.step(Unlink(i.copyPath), i.copyPath);
        if (i.removes) {
            // Its second name made with the copies goes; the file stays.
            const int second = Presence(i.keptPath), to = Presence(i.to);
            if (second < 0 || to < 0) r.step(false, second < 0 ? i.keptPath : i.to, SwapRecovery::Cause::Read);
            else if (second > 0) r.step(to > 0 ? Unlink(i.keptPath) : Rename(i.keptPath, i.to), i.keptPath);
            continue;
        }
        // Not the swap's: it kept nothing yet.
        if (Presence(i.keptPath) != 0) r.keep(i.keptPath);
        if (Presence(i.newLink) != 0) r.keep(i.newLink);
    }
    RemoveMadeFolders(j.madeFolders);
    const QString unflushed = SyncFoldersOf(j);
    if (!unflushed.isEmpty()) r.step(false, unflushed);
    if (!r.ok) return FailedReplay(r, j);
    r.out.kind = SwapRecovery::Kind::NothingReplaced;
    if (!RemoveJournal(j.path, j.base, j.id)) {
        r.out.kind = SwapRecovery::Kind::Failed;
        r.out.failedAt = j.path;
    }
    return r.out;
}

// A swap cut off in its replacements, or after them, taken to its end:
// forward (every copy in place) or back (every original), as `forward`
// says; or the other way when only that one can be completed (`mayTurn`).
// Every file is looked at before anything changes (`placed`: the swap has
// just renamed every copy in itself). The journal stays when a step failed.
SwapRecovery ReplaySwap(const SwapJournal& j, bool forward, bool mayTurn, bool placed = false) {
    Replay r;
    r.out.finishing = forward;
    std::vector<ItemSeen> seen;
    if (placed) SurveyPlaced(j, seen);
    else if (!Survey(j, seen, r)) return FailedReplay(r, j);
    bool originalLost = false, copyLost = false;
    for (std::size_t n = 0; n < j.items.size(); ++n) {
        originalLost = originalLost || OriginalLost(j.items[n], seen[n]);
        copyLost = copyLost || CopyLost(j.items[n], seen[n]);
    }
    // Turned the other way, the outcome says why; where neither way can be
    // completed, it names what the way taken could not bring.
    bool turned = false;
    if (mayTurn && forward && copyLost && !originalLost) forward = false, turned = true;
    else if (mayTurn && !forward && originalLost && !copyLost) forward = true, turned = true;
    r.out.finishing = forward;
    // The way taken, should the journal be lost before the end.
    Unlink(j.mark(forward ? "undo" : "done"));
    MakeMark(j.mark(forward ? "done" : "undo"));
    if (forward) {
        for (std::size_t n = 0; n < j.items.size(); ++n) FinishItem(j.items[n], seen[n], r);
        if (turned)
            for (std::size_t n = 0; n < j.items.size(); ++n)
                if (OriginalLost(j.items[n], seen[n])) r.out.originalsNotFound << j.items[n].to;
    } else {
        for (std::size_t n = j.items.size(); n-- > 0;) UndoItem(j.items[n], seen[n], r);
        RemoveMadeFolders(j.madeFolders);
        if (turned)
            for (std::size_t n = 0; n < j.items.size(); ++n)
                if (CopyLost(j.items[n], seen[n])) r.out.copiesNotFound << j.items[n].to;
    }
    const QString unflushed = SyncFoldersOf(j);
    if (!unflushed.isEmpty()) r.step(false, unflushed);
    if (!r.ok) return FailedReplay(r, j);
    r.out.kind = forward                                                  ? SwapRecovery::Kind::Finished
                 : r.changed || !r.out.originalsNotFound.isEmpty() ? SwapRecovery::Kind::Undone
                                                                        : SwapRecovery::Kind::NothingReplaced;
    if (!RemoveJournal(j.path, j.base, j.id)) {
        r.out.kind = SwapRecovery::Kind::Failed;
        r.out.failedAt = j.path;
    }
    return r.out;
}

// Undoes a swap from its journal as far as it went (the swap's own way back
// when one of its steps failed): the journal stays when a step failed.
SwapRecovery UndoSwap(const SwapJournal& j) {
    return j.state == kStateStaging ? DropSwap(j) : ReplaySwap(j, false, false);
}

// ---- A swap told from its files, when its journal cannot be read.

struct BesideFile {
    Beside kind;
    QString path;
    QString target;
};

struct SwapFiles {
    bool ready = false, done = false, undo = false;
    QString told;  // the journal of a restore that ended and told the user, set aside
    std::vector<BesideFile> files;
    bool has(Beside kind) const {
        for (const BesideFile& f : files)
            if (f.kind == kind) return true;
        return false;
    }
};

// What the files of one swap say of it.
enum class SwapFilesAre {
    Told,       // what a restore that ended and told the user left: removed quietly
    MarksOnly,  // finished or undone to its end, only marks left
    Staging,    // copies only: it replaced nothing
    Middle,     // cut off in its replacements, or after them with its marks
    Orphans,    // kept originals or links with no journal, no mark and no copy: every copy in place
};

SwapFilesAre Classify(const SwapFiles& s) {
    if (!s.told.isEmpty()) return SwapFilesAre::Told;
    const bool copies = s.has(Beside::Copy), aside = s.has(Beside::Kept) || s.has(Beside::NewLink),
               removed = s.has(Beside::Removed);
    if (s.ready || s.done || s.undo) return copies || aside || removed ? SwapFilesAre::Middle : SwapFilesAre::MarksOnly;
    if (aside) return copies ? SwapFilesAre::Middle : SwapFilesAre::Orphans;
    // The second names of the files that go are made with the copies.
    return copies || removed ? SwapFilesAre::Staging : SwapFilesAre::MarksOnly;
}

// The files of every swap below a folder, by swap id, and those of the
// program's previous version.
struct FolderScan {
    std::map<QString, SwapFiles> swaps;
    QStringList previous;  // copies and kept originals of the previous version
    QString unreadable;    // a folder that could not be listed
    // A folder that cannot be listed makes no swap pending by itself: it
    // fails the recovery of one that is.
    bool pending() const {
        for (const auto& [id, s] : swaps)
            if (Classify(s) != SwapFilesAre::Told) return true;
        return false;
    }
};

void AddSwapFile(const QString& path, const QString& name, bool inBase, FolderScan& scan) {
    const QString id = name.mid(kFilePrefix.size(), kIdLength);
    if (!ValidId(id)) return;
    const QString rest = name.mid(kFilePrefix.size() + kIdLength);
    if (rest.isEmpty() || rest == kPreviousKeptSuffix) {
        scan.previous << path;
        return;
    }
    if (rest.startsWith(u'.')) {
        if (!inBase) return;
        const QString mark = rest.mid(1);
        if (mark == QLatin1String("ready")) scan.swaps[id].ready = true;
        if (mark == QLatin1String("done")) scan.swaps[id].done = true;
        if (mark == QLatin1String("undo")) scan.swaps[id].undo = true;
        if (mark == QLatin1String(kToldMark)) scan.swaps[id].told = path;
        return;
    }
    if (rest.size() < 4 || rest[0] != u'-' || rest[2] != u'-') return;
    const char kind = rest[1].toLatin1();
    if (kind != 'c' && kind != 'k' && kind != 'n' && kind != 'x') return;
    scan.swaps[id].files.push_back({Beside(kind), path, ParentOf(path) + u'/' + rest.mid(3)});
}

// Lists a folder and the folders below it (links are not followed).
void ScanFolder(const QString& folder, const QString& base, FolderScan& scan) {
    QList<FolderEntry> entries;
    if (!ListChecked(folder, entries)) {
        if (errno != ENOENT && errno != ENOTDIR && scan.unreadable.isEmpty()) scan.unreadable = folder;
        return;
    }
    QStringList below;
    for (const FolderEntry& e : entries) {
        const QString& name = e.name;
        const QString path = folder + u'/' + name;
        if (e.type == S_IFDIR) below << path;
        else if (name.startsWith(kFilePrefix)) AddSwapFile(path, name, folder == base, scan);
    }
    for (const QString& f : below) ScanFolder(f, base, scan);
}

// The second names a swap gave to the business file's marks in the
// stations' folders beside its folder (nothing else of theirs is a swap's).
void ScanStationFolder(const QString& folder, const QString& base, FolderScan& scan) {
    QList<FolderEntry> entries;
    if (!ListChecked(folder, entries)) {
        if (errno != ENOENT && errno != ENOTDIR && scan.unreadable.isEmpty()) scan.unreadable = folder;
        return;
    }
    const QString root = QDir::cleanPath(ParentOf(base));
    QStringList stations;
    for (const FolderEntry& e : entries) {
        const QString& name = e.name;
        const QString path = folder + u'/' + name;
        if (folder == root && StationFolderName(name)) {
            if (e.type == S_IFDIR) stations << path;
            continue;
        }
        if (!name.startsWith(kFilePrefix)) continue;
        const QString rest = name.mid(kFilePrefix.size() + kIdLength);
        if (rest.size() < 4 || !rest.startsWith(QLatin1String("-x-"))) continue;
        if (StationMarkBeside(base, folder + u'/' + rest.mid(3))) AddSwapFile(path, name, false, scan);
    }
    for (const QString& f : stations) ScanStationFolder(f, base, scan);
}

FolderScan ScanSwapFiles(const QString& base) {
    FolderScan scan;
    ScanFolder(base, base, scan);
    ScanStationFolder(QDir::cleanPath(ParentOf(base)), base, scan);
    return scan;
}

void RemoveMarks(const QString& base, const QString& id) {
    for (const char* m : kMarks) Unlink(MarkPath(base, id, m));
}

// Removes a damaged journal (a file or a link; a folder stays).
void RemoveDamagedJournal(const QString& journal, SwapRecovery& out) {
    struct stat st {};
    if (!Lstat(journal, st)) return;
    if (S_ISDIR(st.st_mode) || !Unlink(journal)) out.journalLeft = true;
    SyncFolder(ParentOf(journal));
}

// The kept originals and links of a swap whose journal and marks are gone
// and whose copies are all in place: a second link of the file in its place
// goes; any other is named and left, under a name that no swap takes for
// its own.
void LeaveOrphans(const QString& id, const SwapFiles& s, Replay& r) {
    for (const BesideFile& f : s.files) {
        if (f.kind == Beside::Removed) {
            // Every copy in place: the file that goes with the swap goes.
            if (Exists(f.target) && SameContent(f.path, f.target) && !r.step(Unlink(f.target), f.target)) continue;
            r.step(Unlink(f.path), f.path);
            continue;
        }
        if (SameFile(f.path, f.target)) {
            r.step(Unlink(f.path), f.path);
            continue;
        }
        const QString left = BesideName(f.target, id, Beside::Left);
        const bool moved = Link(f.path, left) ? Unlink(f.path) : !Exists(left) && Rename(f.path, left);
        if (r.step(moved, f.path)) r.out.leftBeside << left;
    }
}

// Recovery from the files alone. `choice`: -1 none yet, 0 the originals
// back, 1 the restored files kept.
SwapRecovery RecoverFromFiles(const QString& journal, bool journalDamaged, int choice) {
    const QString base = ParentOf(journal);
    Replay r;
    r.out.journalDamaged = journalDamaged;
    // The folders looked at first: one that cannot be read fails the
    // recovery before anything is changed.
    FolderScan scan = ScanSwapFiles(base);
    if (!scan.unreadable.isEmpty()) r.step(false, scan.unreadable, SwapRecovery::Cause::Read);
    // A journal never renamed into place: no swap began after it.
    const QString fresh = journal + kNewJournalSuffix;
    if (const int there = Presence(fresh); r.ok && there != 0) r.step(there > 0 && Unlink(fresh), fresh, there > 0 ? SwapRecovery::Cause::Change : SwapRecovery::Cause::Read);
    if (!r.ok) {
        r.out.kind = SwapRecovery::Kind::Failed;
        return r.out;
    }
    bool dropped = false;
    std::vector<std::pair<QString, SwapFiles*>> cutOff;
    for (auto& [id, s] : scan.swaps) {
        switch (Classify(s)) {
        case SwapFilesAre::Told:
            break;
        case SwapFilesAre::MarksOnly:
            RemoveMarks(base, id);
            break;
        case SwapFilesAre::Staging:
            // Its copies were never all made: it replaced nothing, and removed
            // nothing (a file whose place is empty goes back all the same).
            for (const BesideFile& f : s.files)
                r.step(f.kind == Beside::Removed && !Exists(f.target) ? Rename(f.path, f.target) : Unlink(f.path), f.path);
            dropped = true;
            break;
        case SwapFilesAre::Orphans:
            LeaveOrphans(id, s, r);
            break;
        case SwapFilesAre::Middle:
            cutOff.emplace_back(id, &s);
            break;
        }
    }
    SyncFolder(base);
    if (cutOff.size() > 1) {
        // More than one swap cut off in the middle: none is touched.
        for (const auto& [id, s] : cutOff)
            for (const BesideFile& f : s->files) r.keep(f.path);
        r.out.kind = SwapRecovery::Kind::Failed;
        r.out.failedAt = journal;
        return r.out;
    }
    if (cutOff.empty()) {
        if (r.ok) RemoveDamagedJournal(journal, r.out);
        r.out.kind = !r.ok                          ? SwapRecovery::Kind::Failed
                     : journalDamaged || dropped ? SwapRecovery::Kind::NothingReplaced
                                                 : SwapRecovery::Kind::None;
        return r.out;
    }
    const QString id = cutOff.front().first;
    const SwapFiles& s = *cutOff.front().second;
    if (s.files.empty()) {
        // Finished or undone to its end: only its marks were left.
        RemoveDamagedJournal(journal, r.out);
        RemoveMarks(base, id);
        SyncFolder(base);
        r.out.kind = journalDamaged ? SwapRecovery::Kind::NothingReplaced : SwapRecovery::Kind::None;
        return r.out;
    }
    bool forward = s.done;
    if (!s.done && !s.undo) {
        if (choice < 0) {
            r.out.kind = SwapRecovery::Kind::Damaged;
            return r.out;
        }
        forward = choice == 1;
        MakeMark(MarkPath(base, id, forward ? "done" : "undo"));  // the way chosen, should this be cut off too
    }
    r.out.finishing = forward;
    QStringList folders;
    for (const BesideFile& f : s.files) {
        if (!folders.contains(ParentOf(f.path))) folders << ParentOf(f.path);
        if (forward) {
            if (f.kind == Beside::Copy) r.step(Rename(f.path, f.target), f.target);
            if (f.kind == Beside::Removed && Exists(f.target) && SameContent(f.path, f.target))
                r.step(Unlink(f.target), f.target);
        } else if (f.kind == Beside::Kept || f.kind == Beside::Removed) {
            if (SameFile(f.path, f.target)) r.step(Unlink(f.path), f.path);
            else r.step(Rename(f.path, f.target), f.target);
        } else if (f.kind == Beside::NewLink && SameFile(f.path, f.target)) {
            r.step(Unlink(f.target), f.target);
        } else if (f.kind == Beside::NewLink && Exists(f.target)) {
            r.keep(f.target);  // cannot be told from a file made since
        }
    }
    if (r.ok)
        for (const BesideFile& f : s.files)
            if (Exists(f.path) && (f.kind != Beside::Copy || !forward)) r.step(Unlink(f.path), f.path);
    for (const QString& f : folders)
        if (!SyncFolder(f)) r.step(false, f);
    if (!r.ok) {
        r.out.kind = SwapRecovery::Kind::Failed;
        for (const BesideFile& f : s.files)
            if (f.kind == Beside::Kept && Exists(f.path)) r.out.keptOriginals << f.path;
        return r.out;
    }
    RemoveDamagedJournal(journal, r.out);
    RemoveMarks(base, id);
    SyncFolder(base);
    r.out.kind = forward ? SwapRecovery::Kind::Finished : SwapRecovery::Kind::Undone;
    return r.out;
}

// ---- The journal of the program's previous version.

struct PreviousItem {
    QString to, copy;
    bool replaces = false;
    QString kept() const { return copy + kPreviousKeptSuffix; }
};

struct PreviousJournal {
    char state = kStateUndo;
    bool whole = false;  // written to its end: the swap may have begun
    QStringList madeFolders;
    std::vector<PreviousItem> items;
};

// The previous version's journal as it wrote it; false when it is not one.
bool ParsePreviousJournal(const QByteArray& bytes, const QString& base, PreviousJournal& j) {
    // Cut off before its first lines were on disk: never whole.
    if (bytes.size() < kPreviousMagic.size() + 2) return bytes.startsWith(kPreviousMagic);
    j.state = bytes[kPreviousMagic.size()];
    if ((j.state != kStateUndo && j.state != kStateDone && j.state != kStateTold) ||
        bytes[kPreviousMagic.size() + 1] != '\n')
        return false;
    qsizetype at = kPreviousMagic.size() + 2;
    while (at < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0) break;  // a line cut off: never whole
        const QByteArray line = bytes.mid(at, end - at);
        at = end + 1;
        if (line == "E") {
            j.whole = true;
            break;
        }
        if (line.size() < 3 || line[1] != ' ') return false;
        const QByteArray rest = line.mid(2);
        if (line[0] == 'F') {
            const QString folder = JoinInside(base, rest);
            if (folder.isEmpty()) return false;
            j.madeFolders << folder;
            continue;
        }
        const qsizetype tab = rest.indexOf('\t');
        if ((line[0] != 'R' && line[0] != 'N') || tab < 0) return false;
        PreviousItem item;
        item.to = JoinInside(base, rest.left(tab));
        const QString copy = QFile::decodeName(rest.mid(tab + 1));
        if (item.to.isEmpty() || copy.size() != kFilePrefix.size() + kIdLength || !copy.startsWith(kFilePrefix) ||
            !ValidId(copy.mid(kFilePrefix.size())))
            return false;
        item.copy = ParentOf(item.to) + u'/' + copy;
        item.replaces = line[0] == 'R';
        j.items.push_back(item);
    }
    return true;
}

// Recovers a swap of the previous version from its journal, as that
// version did: one written whole and not done is undone (every original
// back, the new files gone), one done is finished; one never written whole
// changed nothing. Nothing below a link is touched. A journal that cannot
// be read stays, with every file beside it, and is named.
SwapRecovery RecoverPreviousSwap(const QString& journal, const QByteArray& bytes) {
    const QString base = QDir::cleanPath(ParentOf(journal));
    Replay r;
    r.out.previousVersion = true;
    PreviousJournal j;
    const FolderScan scan = ScanSwapFiles(base);
    // Never written whole, it changed nothing: unless that version's files
    // stand beside it.
    if (!ParsePreviousJournal(bytes, base, j) || (!j.whole && !scan.previous.isEmpty())) {
        r.out.journalDamaged = true;
        r.out.journalLeft = true;
        r.out.leftBeside = scan.previous;
        return r.out;
    }
    QStringList folders;
    for (const PreviousItem& i : j.items) {
        if (folders.contains(ParentOf(i.to))) continue;
        folders << ParentOf(i.to);
        QString at;
        const int link = LinkOnTheWay(base, ParentOf(i.to), at);
        if (link != 0) {
            r.step(false, at, link > 0 ? SwapRecovery::Cause::Link : SwapRecovery::Cause::Read);
            r.out.kind = SwapRecovery::Kind::Failed;
            return r.out;
        }
    }
    const bool forward = j.whole && j.state != kStateUndo;
    r.out.finishing = forward;
    for (auto it = j.items.crbegin(); it != j.items.crend(); ++it) {
        const PreviousItem& i = *it;
        const int copy = Presence(i.copy), kept = i.replaces ? Presence(i.kept()) : 0, to = Presence(i.to);
        if (copy < 0 || kept < 0 || to < 0) {
            r.step(false, copy < 0 ? i.copy : kept < 0 ? i.kept() : i.to, SwapRecovery::Cause::Read);
            continue;
        }
        if (forward) {
            if (copy && !r.step(Rename(i.copy, i.to), i.to)) continue;
            if (kept) r.step(Unlink(i.kept()), i.kept());
            continue;
        }
        if (kept) {
            if (copy && to && SameFile(i.kept(), i.to)) {
                r.step(Unlink(i.kept()), i.kept());  // kept aside by a second link, never replaced
            } else if (!copy || !to) {
                if (!r.step(Rename(i.kept(), i.to), i.to)) continue;  // its copy had taken its place
                r.changed = r.changed || copy == 0;
            } else {
                r.keep(i.to);
                r.out.keptOriginals << i.kept();
            }
        } else if (!i.replaces && !copy && j.whole && to) {
            if (!r.step(Unlink(i.to), i.to)) continue;  // a new file already in its place
            r.changed = true;
        }
        if (copy) r.step(Unlink(i.copy), i.copy);
    }
    if (!forward) RemoveMadeFolders(j.madeFolders);
    for (const QString& f : folders)
        if (!SyncFolder(f) && Exists(f)) r.step(false, f);
    if (!r.ok) {
        r.out.kind = SwapRecovery::Kind::Failed;
        for (const PreviousItem& i : j.items)
            if (i.replaces && Exists(i.kept())) r.out.keptOriginals << i.kept();
        return r.out;
    }
    if (!r.step(Unlink(journal), journal)) {
        r.out.kind = SwapRecovery::Kind::Failed;
        return r.out;
    }
    SyncFolder(base);
    r.out.kind = !j.whole                  ? SwapRecovery::Kind::NothingReplaced
                 : j.state == kStateTold ? SwapRecovery::Kind::None
                 : forward               ? SwapRecovery::Kind::Finished
                 : r.changed             ? SwapRecovery::Kind::Undone
                                         : SwapRecovery::Kind::NothingReplaced;
    if (j.state == kStateTold) r.out.kept.clear(), r.out.keptOriginals.clear();
    return r.out;
}

// ---- Reading the journal.

enum class JournalIs {
    Absent,      // no journal
    Whole,       // a whole journal of this program
    NotWhole,    // something else stands there: cut, changed, another program's, a folder, a link
    Unreadable,  // it could not be read
    Previous,    // a journal of the program's previous version (`previous` holds it)
};

// Reads the journal at its place (`j.base` and `j.path` set).
JournalIs ReadJournal(const QString& journal, SwapJournal& j, QByteArray* previous = nullptr) {
    j.path = journal;
    j.base = QDir::cleanPath(ParentOf(journal));
    // A folder on the way that is refused (a link put there), or gone since
    // the swap was found, is no reading of the journal; a link at its own
    // name is no journal of this program.
    const CheckedPlace place = CheckPlace(journal);
    if (!place.ok()) return JournalIs::Unreadable;
    const int fd = OpenIn(place.folder.get(), place.name, O_RDONLY);
    if (fd < 0) {
        if (errno == ENOENT) return JournalIs::Absent;
        return errno == ELOOP || errno == ENOTDIR ? JournalIs::NotWhole : JournalIs::Unreadable;
    }
    struct stat st {};
    QByteArray bytes;
    bool readable = ::fstat(fd, &st) == 0;
    if (readable && S_ISREG(st.st_mode) && st.st_size <= kMaxJournalBytes) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::pread(fd, bytes.data() + got, size_t(bytes.size() - got), off_t(got));
            if (n < 0) readable = false;
            if (n <= 0) break;
            got += n;
        }
        bytes.truncate(got);
    }
    ::close(fd);
    if (!readable) return JournalIs::Unreadable;
    if (bytes.startsWith(kPreviousMagic)) {
        if (previous) *previous = bytes;
        return JournalIs::Previous;
    }
    return ParseJournal(bytes, j) ? JournalIs::Whole : JournalIs::NotWhole;
}

// Removes quietly the kept originals and links that restores which ended
// and told the user left, as their journals set aside name them; a journal
// set aside goes with its last file, or when it cannot be read (what it
// named is then left to the next entry, which names it).
void RemoveToldLeftovers(const FolderScan& scan, const QString& base) {
    for (const auto& [id, s] : scan.swaps) {
        if (Classify(s) != SwapFilesAre::Told) continue;
        SwapJournal j;
        if (ReadJournal(s.told, j) == JournalIs::Whole && j.id == id) {
            Replay r;
            std::vector<ItemSeen> seen;
            if (!Survey(j, seen, r)) continue;
            for (std::size_t n = 0; n < j.items.size(); ++n) {
                if (seen[n].kept.original) r.step(Unlink(j.items[n].keptPath), j.items[n].keptPath);
                if (seen[n].link.copy) r.step(Unlink(j.items[n].newLink), j.items[n].newLink);
            }
            if (!r.ok) continue;
        }
        Unlink(s.told);
        SyncFolder(base);
    }
}

// A restore that ended and told the user, whose kept originals cannot all
// be removed: its journal is set aside for their quiet removal later, so
// that another restore may begin.
void SetToldJournalAside(const SwapJournal& j) {
    if (!Rename(j.path, j.mark(kToldMark))) Unlink(j.path);
    RemoveMarks(j.base, j.id);
    SyncFolder(j.base);
}

// Copies `from` into the new file `temp`, flushed to disk, with the
// permissions of the file it replaces (of its copy for a new one), and
// reads its identity on the way.
bool StageCopy(const QString& from, const QString& temp, const QString& to, Identity& id) {
    const int in = OpenChecked(from, O_RDONLY);
    if (in < 0) return false;
    const CheckedPlace place = CheckPlace(temp);
    const int out = place.ok() ? OpenIn(place.folder.get(), place.name, O_WRONLY | O_CREAT | O_EXCL, 0600) : -1;
    if (out < 0) {
        ::close(in);
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 size = 0;
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, block.data(), size_t(block.size()));
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        hash.addData(QByteArrayView(block.constData(), n));
        size += n;
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, block.constData() + done, size_t(n - done));
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
        if (!ok) break;
    }
    if (ok) {
        struct stat st {};
        if (Exists(to) ? Lstat(to, st) : ::fstat(in, &st) == 0) ::fchmod(out, st.st_mode & 07777);
        // and, as every file put in a business folder, the folder's sharing
        ShareCreatedFileIn(out, place.folder.get());
        ok = ::fsync(out) == 0;
    }
    ::close(in);
    ok = ::close(out) == 0 && ok;
    id.size = size;
    id.hash = hash.result().toHex();
    return ok;
}

QString NewSwapId() {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    for (int i = 0; i < kIdLength; ++i) id += QLatin1Char(kChars[QRandomGenerator::system()->bounded(62)]);
    return id;
}

SwapRecovery CannotRead(const QString& path) {
    SwapRecovery out;
    out.kind = SwapRecovery::Kind::Failed;
    out.failedAt = path;
    out.cause = SwapRecovery::Cause::Read;
    return out;
}

} // namespace

bool SwapPending(const QString& journalHost) {
    if (journalHost.isEmpty()) return false;
    const HeldFolder held(QDir::cleanPath(ParentOf(journalHost)));
    if (Presence(journalHost) != 0 || Presence(journalHost + kNewJournalSuffix) != 0) return true;
    return ScanSwapFiles(QDir::cleanPath(ParentOf(journalHost))).pending();
}

namespace {

// Whether the lock `alone` holds is the lock file of the business file's
// folder held: <tik>.lck beneath its descriptor, its name matched in any
// letter case as the program's paths are (no link followed; the same device
// and inode). A look that fails is no answer: it is told as the disk's, not
// taken for another folder.
struct LockCheck {
    enum class Is { Own, Other, Unread };
    Is is = Is::Other;
    QString at;    // Unread: the host path that could not be looked at
    int error = 0; // Unread: errno
};

LockCheck CheckLockOfFolder(const TikMaintenanceLock& alone, const HeldFolder& held) {
    const auto unread = [](const QString& at, int error) {
        return LockCheck{LockCheck::Is::Unread, at, error ? error : EIO};
    };
    if (!held.held()) {
        // No folder under the name, or a link in its place: not the folder
        // the lock was taken for.
        const int err = held.error();
        if (err == ENOENT || err == ENOTDIR || IsLinkRefusal(err)) return {};
        return unread(held.host(), err);
    }
    if (!alone.held()) return {};
    const QString name = QFileInfo(held.host()).fileName() + QStringLiteral(".lck");
    struct stat locked {};
    if (!alone.lockFile(locked)) return unread(held.host() + u'/' + name, errno);
    LockCheck failed;
    // Whether the name in the folder is the file locked; a look that fails
    // (but for no such name) is kept in `failed`.
    const auto isTheLock = [&](const QString& n) {
        struct stat here {};
        if (::fstatat(held.fd(), QFile::encodeName(n).constData(), &here, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT && failed.is != LockCheck::Is::Unread) failed = unread(held.host() + u'/' + n, errno);
            return false;
        }
        return S_ISREG(here.st_mode) && here.st_dev == locked.st_dev && here.st_ino == locked.st_ino;
    };
    if (isTheLock(name)) return {LockCheck::Is::Own, {}, 0};
    QList<FolderEntry> entries;
    if (!ListIn(held.fd(), entries)) return unread(held.host(), errno);
    for (const FolderEntry& e : entries)
        if (e.name != name && e.name.compare(name, Qt::CaseInsensitive) == 0 && isTheLock(e.name))
            return {LockCheck::Is::Own, {}, 0};
    return failed;
}

// The recovery refused: the lock held is of another folder than the one
// that now stands under the business file's name, or that could not be
// told (a look that failed), with nothing changed.
SwapRecovery LockNotOfFolder(const LockCheck& check, const QString& base) {
    SwapRecovery out;
    out.kind = SwapRecovery::Kind::Failed;
    if (check.is == LockCheck::Is::Unread) {
        out.cause = SwapRecovery::Cause::Read;
        out.failedAt = check.at;
        out.error = check.error;
        return out;
    }
    out.cause = SwapRecovery::Cause::Moved;
    out.failedAt = base;
    return out;
}

} // namespace

SwapRecovery FinishInterruptedSwap(const QString& journalHost, const TikMaintenanceLock* alone) {
    if (journalHost.isEmpty()) return {};
    const QString base = QDir::cleanPath(ParentOf(journalHost));
    // The folder is held: every step works beneath its descriptor. The
    // business file held alone is held by this folder's lock file.
    const HeldFolder held(base);
    if (alone)
        if (const LockCheck check = CheckLockOfFolder(*alone, held); check.is != LockCheck::Is::Own)
            return LockNotOfFolder(check, base);
    const FolderScan scan = ScanSwapFiles(base);
    RemoveToldLeftovers(scan, base);
    const int journalThere = Presence(journalHost), freshThere = Presence(journalHost + kNewJournalSuffix);
    if (journalThere < 0) return CannotRead(journalHost);
    if (freshThere < 0) return CannotRead(journalHost + kNewJournalSuffix);
    if (journalThere == 0 && freshThere == 0 && !scan.pending()) return {};
    SwapJournal j;
    QByteArray previous;
    switch (ReadJournal(journalHost, j, &previous)) {
    case JournalIs::Unreadable:
        return CannotRead(journalHost);
    case JournalIs::Previous:
        return RecoverPreviousSwap(journalHost, previous);
    case JournalIs::Absent:
        return RecoverFromFiles(journalHost, false, -1);
    case JournalIs::NotWhole:
        return RecoverFromFiles(journalHost, true, -1);
    case JournalIs::Whole:
        break;
    }
    if (!scan.unreadable.isEmpty()) return CannotRead(scan.unreadable);
    // A journal none of whose files is there is not this folder's own
    // (another run's, or one copied in) unless it was still making its
    // copies: the swap is told from its files.
    const auto own = scan.swaps.find(j.id);
    if (j.state != kStateStaging && (own == scan.swaps.end() || Classify(own->second) == SwapFilesAre::Told)) {
        SwapRecovery out = RecoverFromFiles(journalHost, true, -1);
        out.journalDamaged = false;
        out.journalForeign = true;
        return out;
    }
    // A whole journal counts: one never renamed into place said nothing.
    if (freshThere != 0 && !Unlink(journalHost + kNewJournalSuffix)) {
        SwapRecovery out;
        out.kind = SwapRecovery::Kind::Failed;
        out.failedAt = journalHost + kNewJournalSuffix;
        return out;
    }
    SwapRecovery out;
    switch (j.state) {
    case kStateStaging:
        out = DropSwap(j);
        break;
    case kStateUndo:
        out = ReplaySwap(j, false, true);
        break;
    case kStateDone:
        out = ReplaySwap(j, true, true);
        break;
    default: {  // told: the restore ended and said so
        out = ReplaySwap(j, true, false);
        out.cleanupLeft = out.kind == SwapRecovery::Kind::Failed;
        out.kind = SwapRecovery::Kind::None;
        out.kept.clear();
        out.keptOriginals.clear();
        out.copiesNotFound.clear();
        break;
    }
    }
    // What other swaps left beside the files (the journal was another's).
    if (out.kind != SwapRecovery::Kind::Failed && !Exists(journalHost)) {
        SwapRecovery rest = RecoverFromFiles(journalHost, false, -1);
        if (rest.kind == SwapRecovery::Kind::None && rest.leftBeside.isEmpty()) return out;
        // The folders could not be looked at again (nothing was changed by
        // that look): this swap's outcome holds, and what other swaps left
        // is found by the next entry's look.
        if (rest.kind == SwapRecovery::Kind::Failed && rest.cause == SwapRecovery::Cause::Read) return out;
        // Copies of another swap beside a journal of copies being made: that
        // journal was not theirs.
        bool others = false;
        for (const auto& [id, s] : scan.swaps) others = others || (id != j.id && Classify(s) != SwapFilesAre::Told);
        rest.journalForeign = j.state == kStateStaging && others;
        rest.kept = out.kept + rest.kept;
        rest.keptOriginals = out.keptOriginals + rest.keptOriginals;
        rest.originalsNotFound = out.originalsNotFound;
        rest.copiesNotFound = out.copiesNotFound;
        rest.cleanupLeft = out.cleanupLeft;
        if (rest.kind == SwapRecovery::Kind::NothingReplaced && out.kind != SwapRecovery::Kind::None) rest.kind = out.kind;
        if (rest.kind == SwapRecovery::Kind::None) rest.kind = out.kind;
        return rest;
    }
    return out;
}

SwapRecovery ResolveDamagedSwap(const QString& journalHost, bool keepRestored, const TikMaintenanceLock* alone) {
    const HeldFolder held(QDir::cleanPath(ParentOf(journalHost)));
    if (alone)
        if (const LockCheck check = CheckLockOfFolder(*alone, held); check.is != LockCheck::Is::Own)
            return LockNotOfFolder(check, held.host());
    SwapJournal j;
    const bool whole = ReadJournal(journalHost, j) == JournalIs::Whole;
    SwapRecovery out = RecoverFromFiles(journalHost, Exists(journalHost) && !whole, keepRestored ? 1 : 0);
    out.journalForeign = whole;
    return out;
}

SwapResult ReplaceFilesAllOrNone(const std::vector<FileReplacement>& replacements, const QString& journalHost,
                                 const std::function<QStringList()>& removals, const TikMaintenanceLock* alone) {
    SwapResult res;
    auto failed = [&res](SwapResult::Step step, const QString& at) {
        res.failed = step;
        res.failedAt = at;
        return res;
    };
    SwapJournal j;
    j.path = journalHost;
    j.base = QDir::cleanPath(ParentOf(journalHost));
    // The business file's folder, opened once: the swap works beneath it
    // from its journal to its last removal, whatever is put under its name
    // meanwhile. A folder that is a link is none to work in.
    const HeldFolder held(j.base);
    if (!held.held() && IsLinkRefusal(held.error())) return failed(SwapResult::Step::Link, j.base);
    // The business file held alone is held by this folder's lock file: a
    // lock taken by the folder's name while another folder stood under it
    // is the other's, and no station is kept out of this one.
    if (alone)
        if (const LockCheck check = CheckLockOfFolder(*alone, held); check.is != LockCheck::Is::Own) {
            if (check.is == LockCheck::Is::Other) return failed(SwapResult::Step::Moved, j.base);
            res.error = check.error;
            return failed(SwapResult::Step::Read, check.at);
        }
    // A swap that was cut off is finished or undone before anything else.
    if (SwapPending(journalHost)) {
        res.earlier = FinishInterruptedSwap(journalHost, alone);
        SwapJournal told;
        if (res.earlier.cleanupLeft && ReadJournal(journalHost, told) == JournalIs::Whole && told.state == kStateTold) {
            // Every file of that restore is in place; the originals it could
            // not remove stay beside them, named by its journal set aside.
            SetToldJournalAside(told);
        }
        if (SwapPending(journalHost)) return failed(SwapResult::Step::Earlier, journalHost);
    } else {
        RemoveToldLeftovers(ScanSwapFiles(j.base), j.base);
    }
    // What goes with the swap, as the folder stands now.
    std::vector<FileReplacement> files = replacements;
    if (removals)
        for (const QString& r : removals()) files.push_back({QString(), r});

    // The targets, each a file of its own or none yet, below the journal
    // and below no link.
    j.id = NewSwapId();
    QStringList folders;
    std::vector<QString> sources;  // of each item's copy; empty for a file that goes
    for (const FileReplacement& f : files) {
        const QString rel = f.from.isEmpty() ? JournalTarget(j.base, f.to) : RelativeInside(j.base, f.to);
        struct stat st {};
        const bool there = Lstat(f.to, st);
        if (rel.isEmpty() || rel.contains(u'\n') || rel.contains(u'\t') || (there && !S_ISREG(st.st_mode)) ||
            (!there && errno != ENOENT && errno != ENOTDIR) || Native(NameOf(f.to)).size() > kMaxTargetName)
            return failed(SwapResult::Step::Target, f.to);
        if (f.from.isEmpty() && !there) continue;  // nothing to remove
        SwapItem item;
        item.to = QDir::cleanPath(f.to);
        item.replaces = there;
        item.removes = f.from.isEmpty();
        if (item.removes) sources.push_back(QString());
        else sources.push_back(f.from);
        const QString folder = ParentOf(item.to);
        if (!folders.contains(folder)) {
            QString at;
            const int link = LinkOnTheWayOf(j.base, folder, at);
            if (link > 0) return failed(SwapResult::Step::Link, at);
            if (link < 0) return failed(SwapResult::Step::Target, f.to);
        }
        if (there && !ReadIdentity(item.to, item.original)) return failed(SwapResult::Step::Target, f.to);
        j.name(item);
        j.items.push_back(item);
        if (folders.contains(folder)) continue;
        folders << folder;
        if (struct stat st {}; Lstat(folder, st) && S_ISDIR(st.st_mode)) continue;
        QStringList missing;
        for (QString m = folder; m.size() > j.base.size() && !Exists(m); m = ParentOf(m)) missing.prepend(m);
        for (const QString& m : missing)
            if (!j.madeFolders.contains(m)) j.madeFolders << m;
    }

    // The journal, whole and on disk before the first copy is made.
    j.state = kStateStaging;
    if (!WriteJournal(j)) {
        RemoveJournal(journalHost, j.base, j.id);
        return failed(SwapResult::Step::Journal, journalHost);
    }
    // A step that fails: everything back as it was; the journal stays only
    // when something could not be put back.
    auto fail = [&](SwapResult::Step step, const QString& at) {
        const SwapRecovery undone = UndoSwap(j);
        if (undone.kind == SwapRecovery::Kind::Failed) res.keptOriginals = undone.keptOriginals;
        return failed(step, at);
    };

    for (const QString& m : j.madeFolders) {
        // with the sharing of the folder it is made in, as the files in it
        if (!MakeSharedFolders(m)) return fail(SwapResult::Step::Folder, m);
        if (!SyncFolder(ParentOf(m))) return fail(SwapResult::Step::Flush, ParentOf(m));
    }
    for (std::size_t i = 0; i < j.items.size(); ++i) {
        SwapItem& item = j.items[i];
        if (!item.removes) {
            if (!StageCopy(sources[i], item.copyPath, item.to, item.copy)) return fail(SwapResult::Step::Copy, item.to);
            continue;
        }
        // A file that goes keeps a second name until the swap ends (a copy
        // of it where the file system has no such links).
        Identity second;
        if (!Link(item.to, item.keptPath) &&
            !(StageCopy(item.to, item.keptPath, item.to, second) && second.is(item.original)))
            return fail(SwapResult::Step::Remove, item.to);
    }
    if (const QString unflushed = SyncFoldersOf(j); !unflushed.isEmpty()) return fail(SwapResult::Step::Flush, unflushed);
    // Every copy made: from here on the swap is undone when cut off.
    if (!MakeMark(j.mark("ready"))) return fail(SwapResult::Step::Journal, j.mark("ready"));
    j.state = kStateUndo;
    if (!WriteJournal(j)) {
        j.state = kStateStaging;
        return fail(SwapResult::Step::Journal, journalHost);
    }

    // The swaps. An original stays reachable under its own name until its
    // copy is renamed over it (a second link keeps it aside); where the
    // file system has no such links it is moved aside first. A new file
    // gets a second link first, by which it is told from one made later.
    for (const SwapItem& item : j.items) {
        if (item.removes) {
            if (!Unlink(item.to)) return fail(SwapResult::Step::Remove, item.to);
            continue;
        }
        bool ok = true;
        if (item.replaces) ok = Link(item.to, item.keptPath) || Rename(item.to, item.keptPath);
        else Link(item.copyPath, item.newLink);
        if (!ok || !Rename(item.copyPath, item.to)) return fail(SwapResult::Step::Replace, item.to);
    }
    // Every replacement on disk before the journal says so.
    if (const QString unflushed = SyncFoldersOf(j); !unflushed.isEmpty()) return fail(SwapResult::Step::Flush, unflushed);
    // The folder worked in is still the business file's: one moved from
    // its name or exchanged for another meanwhile is put back as it was
    // (through the descriptor held), and nothing of the swap is left there.
    int lookFailed = 0;
    if (held.held() && !held.StillNamed(&lookFailed)) {
        if (lookFailed == 0) return fail(SwapResult::Step::Moved, j.base);
        res.error = lookFailed;
        return fail(SwapResult::Step::Read, j.base);
    }
    // Done: from here on a cut-off swap is finished, not undone. A journal
    // not renamed into place still says to undo.
    j.state = kStateDone;
    if (!WriteJournal(j)) {
        j.state = kStateUndo;
        return fail(SwapResult::Step::Journal, journalHost);
    }
    res.replaced = true;
    const SwapRecovery finished = ReplaySwap(j, true, false, true);
    if (finished.kind == SwapRecovery::Kind::Failed) {
        // Every file is in place; an original not removed goes at the next
        // entry, which need not say that the restore ended. Where that
        // cannot be written down, the journal goes and the originals stay.
        res.keptOriginals = finished.keptOriginals;
        j.state = kStateTold;
        if (!WriteJournal(j)) RemoveJournal(journalHost, j.base, j.id);
    }
    return res;
}

QString RestoreJournalPath(const QString& tik) {
    const QString folder = HostPath(gRoot + tik);
    return folder.isEmpty() ? QString() : folder + u'/' + kJournalName;
}

UnpackedRestoreLock::UnpackedRestoreLock(const QString& hostFolder) {
    const int fd = OpenChecked(hostFolder, O_RDONLY | O_DIRECTORY);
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

QStringList RemoveUnpackedRestores() {
    const QString temp = HostPath(CurrentFolder() + QStringLiteral("temp"));
    if (temp.isEmpty()) return {};
    // A "temp" that is not there holds nothing; one that cannot be listed
    // (a link, a folder that cannot be read) is named as left.
    QList<FolderEntry> entries;
    if (!ListChecked(temp, entries)) return errno == ENOENT || errno == ENOTDIR ? QStringList() : QStringList{temp};
    // The names a restore gives them: the prefix and six letters or digits.
    static const QRegularExpression own(
        QRegularExpression::anchoredPattern(QLatin1String(kUnpackedRestorePrefix) + QStringLiteral("[A-Za-z0-9]{6}")));
    QStringList left;
    for (const FolderEntry& e : entries) {
        if (e.type != S_IFDIR || !own.match(e.name).hasMatch()) continue;
        const QString folder = temp + u'/' + e.name;
        UnpackedRestoreLock lock(folder);
        if (lock.held() && RemoveTreeChecked(folder) != 0) left << folder;
    }
    return left;
}

} // namespace kem
