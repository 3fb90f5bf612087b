#include "shared/restoreswap.h"

#include <cerrno>
#include <map>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "platform/DriveMap.h"
#include "shared/globals.h"
#include "shared/tikfiles.h"

namespace kem {
namespace {

// The journal: the first line, the state on the second, the swap's id, then
// one line per folder made ("F <folder>") and per file ("R <target>\t<original>
// \t<copy>" when an original stands there, "N <target>\t-\t<copy>" when the
// file is new; each identity "<size> <sha-256>", "-" while not known), paths
// relative to the journal's folder, and "E <sha-256 of all before it>".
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

QByteArray Native(const QString& host) { return QFile::encodeName(host); }

bool Lstat(const QString& host, struct stat& st) { return ::lstat(Native(host).constData(), &st) == 0; }

bool Exists(const QString& host) {
    struct stat st {};
    return Lstat(host, st);
}

bool SameFile(const QString& a, const QString& b) {
    struct stat sa {}, sb {};
    return Lstat(a, sa) && Lstat(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool Rename(const QString& from, const QString& to) {
    return ::rename(Native(from).constData(), Native(to).constData()) == 0;
}

bool Link(const QString& from, const QString& to) {
    return ::link(Native(from).constData(), Native(to).constData()) == 0;
}

bool Unlink(const QString& host) { return ::unlink(Native(host).constData()) == 0 || errno == ENOENT; }

bool SyncFolder(const QString& folder) {
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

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

// What a file is: its size and the hash of its contents.
struct Identity {
    qint64 size = -1;
    QByteArray hash;  // hex
    bool known() const { return size >= 0; }
};

bool ReadIdentity(const QString& host, Identity& id) {
    const int fd = ::open(Native(host).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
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

// Whether the file at `host` is a file of its own holding what `id` names.
bool Matches(const QString& host, const Identity& id) {
    struct stat st {};
    if (!id.known() || !Lstat(host, st) || !S_ISREG(st.st_mode) || st.st_size != id.size) return false;
    Identity there;
    return ReadIdentity(host, there) && there.hash == id.hash;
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
enum class Beside : char { Copy = 'c', Kept = 'k', NewLink = 'n' };

QString BesideName(const QString& target, const QString& id, Beside kind) {
    return ParentOf(target) + u'/' + kFilePrefix + id + u'-' + QLatin1Char(char(kind)) + u'-' + NameOf(target);
}

QString MarkPath(const QString& base, const QString& id, const char* mark) {
    return base + u'/' + kFilePrefix + id + u'.' + QLatin1String(mark);
}
// The mark of every copy made goes last: while it stands the swap is looked for.
constexpr const char* kMarks[] = {"done", "undo", "ready"};

struct SwapItem {
    QString to;  // the target
    bool replaces = false;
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
        i.keptPath = BesideName(i.to, id, Beside::Kept);
        i.newLink = BesideName(i.to, id, Beside::NewLink);
    }
    QString mark(const char* m) const { return MarkPath(base, id, m); }
};

QByteArray JournalText(const SwapJournal& j) {
    QByteArray text = kMagic + j.state + '\n' + "I " + j.id.toLatin1() + '\n';
    for (const QString& f : j.madeFolders) text += "F " + Native(RelativeInside(j.base, f)) + '\n';
    for (const SwapItem& i : j.items)
        text += QByteArray(i.replaces ? "R " : "N ") + Native(RelativeInside(j.base, i.to)) + '\t' +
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
        if ((line[0] != 'R' && line[0] != 'N') || fields.size() != 3) return false;
        SwapItem item;
        item.to = JoinInside(j.base, fields[0]);
        item.replaces = line[0] == 'R';
        if (item.to.isEmpty() || !ParseIdentity(fields[1], item.original) || !ParseIdentity(fields[2], item.copy) ||
            item.replaces != item.original.known() || (j.state != kStateStaging && !item.copy.known()))
            return false;
        j.name(item);
        j.items.push_back(item);
    }
    return true;
}

// Writes the journal whole beside its place, flushes it and renames it into
// place. True once it stands there (the folder's own flush may still fail).
bool WriteJournal(const SwapJournal& j) {
    const QByteArray text = JournalText(j);
    const QString fresh = j.path + kNewJournalSuffix;
    Unlink(fresh);
    const int fd = ::open(Native(fresh).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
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
    SyncFolder(j.base);
    return true;
}

// A mark file made and on disk.
bool MakeMark(const QString& path) {
    const int fd = ::open(Native(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok && SyncFolder(ParentOf(path));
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

// What a replay did, step by step.
struct Replay {
    SwapRecovery out;
    bool ok = true;
    bool changed = false;  // a file of the folder was put back or removed
    void keep(const QString& path) {
        if (Exists(path) && !out.kept.contains(path)) out.kept << path;
    }
    void step(bool done, const QString& path) {
        if (done || !ok) {
            ok = ok && done;
            return;
        }
        ok = false;
        out.failedAt = path;
    }
};

// A swap cut off before any file was replaced: its copies go.
void DropStaging(const SwapJournal& j, Replay& r) {
    for (const SwapItem& i : j.items) {
        if (Exists(i.copyPath)) r.step(Unlink(i.copyPath), i.copyPath);
        r.keep(i.keptPath);  // not the swap's: it kept nothing yet
        r.keep(i.newLink);
    }
}

// Every original back and every new file gone, from whatever step the swap
// reached; a file not the swap's own is left and named.
void Undo(const SwapJournal& j, Replay& r) {
    for (auto it = j.items.crbegin(); it != j.items.crend(); ++it) {
        const SwapItem& i = *it;
        const bool copyBeside = Exists(i.copyPath);
        if (i.replaces) {
            if (Exists(i.keptPath)) {
                if (!Matches(i.keptPath, i.original)) {
                    r.keep(i.keptPath);
                } else if (Matches(i.to, i.original)) {
                    r.step(Unlink(i.keptPath), i.keptPath);  // never replaced: a second link or a like copy
                } else if (!Exists(i.to) || Matches(i.to, i.copy)) {
                    r.step(Rename(i.keptPath, i.to), i.to);
                    r.changed = true;
                } else {
                    r.keep(i.to);
                    r.out.keptOriginals << i.keptPath;
                }
            } else if (Exists(i.to) && !Matches(i.to, i.original)) {
                r.keep(i.to);  // neither the original nor kept by this swap
            }
        } else if (!copyBeside && Exists(i.to)) {
            if (Matches(i.to, i.copy)) {
                r.step(Unlink(i.to), i.to);
                r.changed = true;
            } else {
                r.keep(i.to);
            }
        }
        if (Exists(i.newLink)) {
            if (Matches(i.newLink, i.copy)) r.step(Unlink(i.newLink), i.newLink);
            else r.keep(i.newLink);
        }
        if (copyBeside) {
            if (Matches(i.copyPath, i.copy)) r.step(Unlink(i.copyPath), i.copyPath);
            else r.keep(i.copyPath);
        }
    }
}

// Every copy in its place and every kept original gone; a file not the
// swap's own is left and named.
void Finish(const SwapJournal& j, Replay& r) {
    for (const SwapItem& i : j.items) {
        if (Exists(i.copyPath)) {
            if (Matches(i.copyPath, i.copy) && (i.replaces ? Matches(i.to, i.original) : !Exists(i.to))) {
                r.step(Rename(i.copyPath, i.to), i.to);
            } else {
                r.keep(i.copyPath);
                r.keep(i.to);
            }
        }
        if (i.replaces && Exists(i.keptPath)) {
            if (Matches(i.keptPath, i.original)) r.step(Unlink(i.keptPath), i.keptPath);
            else r.keep(i.keptPath);
        }
        if (!i.replaces && Exists(i.newLink)) {
            if (Matches(i.newLink, i.copy)) r.step(Unlink(i.newLink), i.newLink);
            else r.keep(i.newLink);
        }
    }
}

void RemoveMadeFolders(const QStringList& made) {
    for (auto it = made.crbegin(); it != made.crend(); ++it) ::rmdir(Native(*it).constData());
}

// The journal and the marks of swap `id` removed, the folder flushed.
bool RemoveJournal(const QString& journal, const QString& base, const QString& id) {
    const bool ok = Unlink(journal);
    SyncFolder(base);
    if (ok)
        for (const char* m : kMarks) Unlink(MarkPath(base, id, m));
    SyncFolder(base);
    return ok;
}

// The originals still kept beside their places.
QStringList KeptOriginals(const SwapJournal& j) {
    QStringList out;
    for (const SwapItem& i : j.items)
        if (i.replaces && Exists(i.keptPath) && !out.contains(i.keptPath)) out << i.keptPath;
    return out;
}

// Undoes a swap from its journal as far as it went: the journal stays when
// a step failed.
SwapRecovery UndoSwap(const SwapJournal& j) {
    Replay r;
    if (j.state == kStateStaging) {
        DropStaging(j, r);
    } else {
        MakeMark(j.mark("undo"));  // the way back, also when the journal is lost meanwhile
        Undo(j, r);
    }
    RemoveMadeFolders(j.madeFolders);
    SyncFoldersOf(j);
    if (!r.ok) {
        r.out.kind = SwapRecovery::Kind::Failed;
        for (const QString& k : KeptOriginals(j))
            if (!r.out.keptOriginals.contains(k)) r.out.keptOriginals << k;
        return r.out;
    }
    r.out.kind = r.changed ? SwapRecovery::Kind::Undone : SwapRecovery::Kind::NothingReplaced;
    if (!RemoveJournal(j.path, j.base, j.id)) {
        r.out.kind = SwapRecovery::Kind::Failed;
        r.out.failedAt = j.path;
    }
    return r.out;
}

SwapRecovery FinishSwap(const SwapJournal& j) {
    Replay r;
    MakeMark(j.mark("done"));
    Finish(j, r);
    SyncFoldersOf(j);
    if (!r.ok) {
        r.out.kind = SwapRecovery::Kind::Failed;
        r.out.keptOriginals = KeptOriginals(j);
        return r.out;
    }
    r.out.kind = SwapRecovery::Kind::Finished;
    if (!RemoveJournal(j.path, j.base, j.id)) {
        r.out.kind = SwapRecovery::Kind::Failed;
        r.out.failedAt = j.path;
    }
    return r.out;
}

// ---- A swap told from its files, when its journal cannot be read.

struct BesideFile {
    Beside kind;
    QString path;
    QString target;
};

struct SwapFiles {
    bool ready = false, done = false, undo = false;
    std::vector<BesideFile> files;
};

// The files of every swap beside the targets below `base`, by swap id.
std::map<QString, SwapFiles> FindSwapFiles(const QString& base) {
    std::map<QString, SwapFiles> swaps;
    QDirIterator it(base, {kFilePrefix + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        const QString id = name.mid(kFilePrefix.size(), kIdLength);
        if (!ValidId(id)) continue;
        const QString rest = name.mid(kFilePrefix.size() + kIdLength);
        if (rest.startsWith(u'.') && ParentOf(path) == base) {
            SwapFiles& s = swaps[id];
            if (rest == QLatin1String(".ready")) s.ready = true;
            if (rest == QLatin1String(".done")) s.done = true;
            if (rest == QLatin1String(".undo")) s.undo = true;
            continue;
        }
        if (rest.size() < 4 || rest[0] != u'-' || rest[2] != u'-') continue;
        const char kind = rest[1].toLatin1();
        if (kind != 'c' && kind != 'k' && kind != 'n') continue;
        swaps[id].files.push_back({Beside(kind), path, ParentOf(path) + u'/' + rest.mid(3)});
    }
    return swaps;
}

// Removes a damaged journal (a file or a link; a folder stays).
void RemoveDamagedJournal(const QString& journal, SwapRecovery& out) {
    struct stat st {};
    if (!Lstat(journal, st)) return;
    if (S_ISDIR(st.st_mode) || !Unlink(journal)) out.journalLeft = true;
    SyncFolder(ParentOf(journal));
}

// Recovery from the files alone. `choice`: -1 none yet, 0 the originals
// back, 1 the restored files kept.
SwapRecovery RecoverFromFiles(const QString& journal, bool journalDamaged, int choice) {
    const QString base = ParentOf(journal);
    Replay r;
    r.out.journalDamaged = journalDamaged;
    Unlink(journal + kNewJournalSuffix);  // a journal never renamed into place: no swap began after it
    std::map<QString, SwapFiles> swaps = FindSwapFiles(base);
    // Swaps whose copies were never all made replaced nothing: their copies
    // go, whatever else carries their id is named.
    std::vector<std::pair<QString, SwapFiles*>> cutOff;
    for (auto& [id, s] : swaps) {
        if (s.ready) {
            cutOff.emplace_back(id, &s);
            continue;
        }
        for (const BesideFile& f : s.files) {
            if (f.kind == Beside::Copy) r.step(Unlink(f.path), f.path);
            else r.keep(f.path);
        }
        for (const char* m : kMarks) Unlink(MarkPath(base, id, m));
    }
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
        r.out.kind = !r.ok ? SwapRecovery::Kind::Failed
                     : journalDamaged || !swaps.empty() ? SwapRecovery::Kind::NothingReplaced
                                                        : SwapRecovery::Kind::None;
        return r.out;
    }
    const QString id = cutOff.front().first;
    const SwapFiles& s = *cutOff.front().second;
    if (s.files.empty()) {
        // Finished or undone to its end: only its marks were left.
        RemoveDamagedJournal(journal, r.out);
        for (const char* m : kMarks) Unlink(MarkPath(base, id, m));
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
    QStringList folders;
    for (const BesideFile& f : s.files) {
        if (!folders.contains(ParentOf(f.path))) folders << ParentOf(f.path);
        if (forward) {
            if (f.kind == Beside::Copy) r.step(Rename(f.path, f.target), f.target);
        } else if (f.kind == Beside::Kept) {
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
    for (const QString& f : folders) SyncFolder(f);
    if (!r.ok) {
        r.out.kind = SwapRecovery::Kind::Failed;
        for (const BesideFile& f : s.files)
            if (f.kind == Beside::Kept && Exists(f.path)) r.out.keptOriginals << f.path;
        return r.out;
    }
    RemoveDamagedJournal(journal, r.out);
    for (const char* m : kMarks) Unlink(MarkPath(base, id, m));
    SyncFolder(base);
    r.out.kind = forward ? SwapRecovery::Kind::Finished : SwapRecovery::Kind::Undone;
    return r.out;
}

// Reads the journal at its place; false when it is not a whole journal of
// this program (nothing is there, or something else is).
bool ReadJournal(const QString& journal, SwapJournal& j) {
    j.path = journal;
    j.base = QDir::cleanPath(ParentOf(journal));
    const int fd = ::open(Native(journal).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st {};
    QByteArray bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxJournalBytes) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::pread(fd, bytes.data() + got, size_t(bytes.size() - got), off_t(got));
            if (n <= 0) break;
            got += n;
        }
        bytes.truncate(got);
    }
    ::close(fd);
    return ParseJournal(bytes, j);
}

// Copies `from` into the new file `temp`, flushed to disk, with the
// permissions of the file it replaces (of its copy for a new one), and
// reads its identity on the way.
bool StageCopy(const QString& from, const QString& temp, const QString& to, Identity& id) {
    const int in = ::open(Native(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = ::open(Native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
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
        if (::stat(Native(Exists(to) ? to : from).constData(), &st) == 0) ::fchmod(out, st.st_mode & 07777);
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

} // namespace

bool SwapPending(const QString& journalHost) {
    if (journalHost.isEmpty()) return false;
    if (Exists(journalHost) || Exists(journalHost + kNewJournalSuffix)) return true;
    const QStringList ready =
        QDir(ParentOf(journalHost)).entryList({kFilePrefix + QStringLiteral("*.ready")}, QDir::AllEntries | QDir::Hidden | QDir::System);
    return !ready.isEmpty();
}

SwapRecovery FinishInterruptedSwap(const QString& journalHost) {
    if (!SwapPending(journalHost)) return {};
    SwapJournal j;
    Unlink(journalHost + kNewJournalSuffix);  // never renamed into place: what stands there counts
    if (!ReadJournal(journalHost, j)) return RecoverFromFiles(journalHost, Exists(journalHost), -1);
    // A journal past its copies whose mark is not beside it is not this
    // folder's own (another run's, or one copied in): the swap is told from
    // its files.
    if (j.state != kStateStaging && !Exists(j.mark("ready"))) {
        SwapRecovery out = RecoverFromFiles(journalHost, true, -1);
        out.journalDamaged = false;
        out.journalForeign = true;
        return out;
    }
    SwapRecovery out;
    switch (j.state) {
    case kStateStaging:
    case kStateUndo:
        out = UndoSwap(j);
        break;
    case kStateDone:
        out = FinishSwap(j);
        break;
    default: {  // told: the restore ended and said so
        out = FinishSwap(j);
        out.cleanupLeft = out.kind == SwapRecovery::Kind::Failed;
        out.kind = SwapRecovery::Kind::None;
        out.kept.clear();
        out.keptOriginals.clear();
        break;
    }
    }
    // What other swaps left beside the files (the journal was another's).
    if (out.kind != SwapRecovery::Kind::Failed && !Exists(journalHost)) {
        SwapRecovery rest = RecoverFromFiles(journalHost, false, -1);
        if (rest.kind == SwapRecovery::Kind::None) return out;
        // Copies of another swap beside a journal of copies being made: that
        // journal was not theirs.
        rest.journalForeign = j.state == kStateStaging;
        rest.kept = out.kept + rest.kept;
        rest.keptOriginals = out.keptOriginals + rest.keptOriginals;
        rest.cleanupLeft = out.cleanupLeft;
        if (rest.kind == SwapRecovery::Kind::NothingReplaced && out.kind != SwapRecovery::Kind::None) rest.kind = out.kind;
        return rest;
    }
    return out;
}

SwapRecovery ResolveDamagedSwap(const QString& journalHost, bool keepRestored) {
    SwapJournal j;
    const bool whole = ReadJournal(journalHost, j);
    SwapRecovery out = RecoverFromFiles(journalHost, Exists(journalHost) && !whole, keepRestored ? 1 : 0);
    out.journalForeign = whole;
    return out;
}

SwapResult ReplaceFilesAllOrNone(const std::vector<FileReplacement>& files, const QString& journalHost) {
    SwapResult res;
    auto failed = [&res](SwapResult::Step step, const QString& at) {
        res.failed = step;
        res.failedAt = at;
        return res;
    };
    SwapJournal j;
    j.path = journalHost;
    j.base = QDir::cleanPath(ParentOf(journalHost));
    // A swap that was cut off is finished or undone before anything else.
    if (SwapPending(journalHost)) {
        res.earlier = FinishInterruptedSwap(journalHost);
        SwapJournal told;
        if (res.earlier.cleanupLeft && ReadJournal(journalHost, told) && told.state == kStateTold) {
            // Every file of that restore is in place; the originals it could
            // not remove stay beside them, out of any journal.
            RemoveJournal(journalHost, told.base, told.id);
        }
        if (SwapPending(journalHost)) return failed(SwapResult::Step::Earlier, journalHost);
    }

    // The targets, each a file of its own or none yet, below the journal.
    j.id = NewSwapId();
    QStringList folders;
    for (const FileReplacement& f : files) {
        const QString rel = RelativeInside(j.base, f.to);
        struct stat st {};
        const bool there = Lstat(f.to, st);
        if (rel.isEmpty() || rel.contains(u'\n') || rel.contains(u'\t') || (there && !S_ISREG(st.st_mode)) ||
            (!there && errno != ENOENT) || Native(NameOf(f.to)).size() > kMaxTargetName)
            return failed(SwapResult::Step::Target, f.to);
        SwapItem item;
        item.to = QDir::cleanPath(f.to);
        item.replaces = there;
        if (there && !ReadIdentity(item.to, item.original)) return failed(SwapResult::Step::Target, f.to);
        j.name(item);
        j.items.push_back(item);
        const QString folder = ParentOf(item.to);
        if (folders.contains(folder)) continue;
        folders << folder;
        if (QFileInfo(folder).isDir()) continue;
        QStringList missing;
        for (QString m = folder; m.size() > j.base.size() && !Exists(m); m = ParentOf(m)) missing.prepend(m);
        for (const QString& m : missing)
            if (!j.madeFolders.contains(m)) j.madeFolders << m;
    }

    // The journal, whole and on disk before the first copy is made.
    j.state = kStateStaging;
    if (!WriteJournal(j)) return failed(SwapResult::Step::Journal, journalHost);
    // A step that fails: everything back as it was; the journal stays only
    // when something could not be put back.
    auto fail = [&](SwapResult::Step step, const QString& at) {
        const SwapRecovery undone = UndoSwap(j);
        if (undone.kind == SwapRecovery::Kind::Failed) res.keptOriginals = undone.keptOriginals;
        return failed(step, at);
    };

    for (const QString& m : j.madeFolders) {
        if (::mkdir(Native(m).constData(), 0777) != 0 && !QFileInfo(m).isDir()) return fail(SwapResult::Step::Folder, m);
        SyncFolder(ParentOf(m));
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!StageCopy(files[i].from, j.items[i].copyPath, j.items[i].to, j.items[i].copy))
            return fail(SwapResult::Step::Copy, files[i].to);
    SyncFoldersOf(j);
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
        bool ok = true;
        if (item.replaces) ok = Link(item.to, item.keptPath) || Rename(item.to, item.keptPath);
        else Link(item.copyPath, item.newLink);
        if (!ok || !Rename(item.copyPath, item.to)) return fail(SwapResult::Step::Replace, item.to);
    }
    SyncFoldersOf(j);
    // Done: from here on a cut-off swap is finished, not undone. A journal
    // not renamed into place still says to undo.
    j.state = kStateDone;
    if (!WriteJournal(j)) {
        j.state = kStateUndo;
        return fail(SwapResult::Step::Journal, journalHost);
    }
    res.replaced = true;
    const SwapRecovery finished = FinishSwap(j);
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

QStringList RemoveUnpackedRestores() {
    const QString temp = HostPath(CurrentFolder() + QStringLiteral("temp"));
    if (temp.isEmpty() || !QFileInfo(temp).isDir()) return {};
    // The names a restore gives them: the prefix and six letters or digits.
    static const QRegularExpression own(
        QRegularExpression::anchoredPattern(QLatin1String(kUnpackedRestorePrefix) + QStringLiteral("[A-Za-z0-9]{6}")));
    const QStringList names = QDir(temp).entryList({QLatin1String(kUnpackedRestorePrefix) + u'*'},
                                                   QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    QStringList left;
    for (const QString& name : names) {
        if (!own.match(name).hasMatch()) continue;
        const QString folder = temp + u'/' + name;
        UnpackedRestoreLock lock(folder);
        if (lock.held() && !QDir(folder).removeRecursively()) left << folder;
    }
    return left;
}

} // namespace kem
