#include "platform/DataRoot.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
#include "platform/FolderSharing.h"
#include "platform/WrittenFile.h"

namespace kem {

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.release();
    }
    return *this;
}

namespace {

std::atomic<bool> gWalkOnly{false};
std::atomic<bool> gNoOpenat2{false};

// Where a path lies: its host path and, when it is below a drive's folder,
// that folder and the part below it.
struct Located {
    QString host;
    QString drive;       // the drive's folder; empty when outside every drive
    QByteArray relative; // below the drive's folder, no leading '/'
};

Located Locate(const QString& path) {
    Located l;
    l.host = path.startsWith(u'/') ? QDir::cleanPath(QString(path).replace(u'\\', u'/')) : HostPath(path);
    if (l.host.isEmpty()) return l;
    l.host = QDir::cleanPath(l.host);
    for (QChar letter : DriveMap::letters()) {
        const QString folder = QDir::cleanPath(DriveMap::hostFolder(letter));
        if (folder.isEmpty() || folder.size() <= l.drive.size()) continue;
        if (l.host == folder || (l.host.startsWith(folder) && (folder == QLatin1String("/") || l.host[folder.size()] == u'/')))
            l.drive = folder;
    }
    if (!l.drive.isEmpty()) {
        QString rest = l.host.mid(l.drive.size());
        while (rest.startsWith(u'/')) rest.remove(0, 1);
        l.relative = QFile::encodeName(rest);
    }
    return l;
}

// The drives' folders, each opened once and kept; opened again when the
// folder under the drive's name is another one (a test's new drive).
struct OpenRoot {
    QString folder;
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
};

std::mutex& rootsMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::vector<OpenRoot>& roots() {
    static auto* r = new std::vector<OpenRoot>;
    return *r;
}

// A descriptor of the drive's folder of its own (the caller closes it).
int RootDescriptor(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    struct stat now {};
    if (::stat(name.constData(), &now) != 0) return -1;
    std::lock_guard<std::mutex> hold(rootsMutex());
    auto it = std::find_if(roots().begin(), roots().end(), [&](const OpenRoot& r) { return r.folder == folder; });
    if (it == roots().end() || it->dev != now.st_dev || it->ino != now.st_ino) {
        const int fd = ::open(name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return -1;
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return -1;
        }
        if (it == roots().end()) {
            roots().push_back({folder, fd, st.st_dev, st.st_ino});
            it = roots().end() - 1;
        } else {
            ::close(it->fd);
            *it = {folder, fd, st.st_dev, st.st_ino};
        }
    }
    return ::fcntl(it->fd, F_DUPFD_CLOEXEC, 0);
}

// errno of an open refused at a name that is a link, whatever the kernel
// answered for it (ELOOP, or ENOTDIR where a folder was asked for).
int LinkOrError(int folder, const char* name, int err) {
    if (err != ENOTDIR && err != ELOOP) return err;
    struct stat st {};
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) return ELOOP;
    return err;
}

bool SplitParts(const QByteArray& relative, QList<QByteArray>& parts) {
    for (const QByteArray& p : relative.split('/')) {
        if (p.isEmpty() || p == ".") continue;
        if (p == "..") return false;
        parts.append(p);
    }
    return true;
}

int Walk(int folder, const QList<QByteArray>& parts, int flags, mode_t mode) {
    UniqueFd at(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!at.valid()) return -1;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const int next = ::openat(at.get(), parts[i].constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            errno = LinkOrError(at.get(), parts[i].constData(), errno);
            return -1;
        }
        at = UniqueFd(next);
    }
    const int fd = ::openat(at.get(), parts.last().constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) errno = LinkOrError(at.get(), parts.last().constData(), errno);
    return fd;
}

} // namespace

void UseFolderWalkForTests(bool walk) { gWalkOnly = walk; }

int OpenBeneath(int folder, const QByteArray& relative, int flags, mode_t mode) {
    if (relative.startsWith('/')) {
        errno = EXDEV;
        return -1;
    }
    QList<QByteArray> parts;
    if (!SplitParts(relative, parts)) {
        errno = EXDEV;
        return -1;
    }
    if (parts.isEmpty()) parts.append(QByteArrayLiteral("."));
    if (!gWalkOnly && !gNoOpenat2) {
        const QByteArray joined = parts.join('/');
        open_how how {};
        // O_NOFOLLOW with O_PATH would give the link itself: the resolve
        // flags refuse a link at the name as on the way.
        how.flags = std::uint64_t((flags & O_PATH ? flags & ~O_NOFOLLOW : flags | O_NOFOLLOW) | O_CLOEXEC);
        how.mode = (flags & O_CREAT) ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, folder, joined.constData(), &how, sizeof how);
        if (fd >= 0) return int(fd);
        // A kernel without openat2 (ENOSYS), or a sandbox that forbids a
        // call it does not know (EPERM): the walk does the same.
        if (errno == EPERM) return Walk(folder, parts, flags, mode);
        if (errno != ENOSYS) {
            if (errno == ENOTDIR) {
                // A link where a folder was asked for: a refusal as any link.
                const int e = errno;
                const int walked = Walk(folder, parts, O_PATH, 0);
                struct stat st {};
                const bool link = walked < 0 ? errno == ELOOP : ::fstat(walked, &st) == 0 && S_ISLNK(st.st_mode);
                if (walked >= 0) ::close(walked);
                errno = link ? ELOOP : e;
            }
            return -1;
        }
        gNoOpenat2 = true;
    }
    return Walk(folder, parts, flags, mode);
}

int OpenIn(int folder, const QByteArray& name, int flags, mode_t mode) {
    if (name.isEmpty() || name.contains('/') || name == "." || name == "..") {
        errno = EXDEV;
        return -1;
    }
    // What another user put at the name is opened without waiting (the open
    // of a FIFO waits for its other end for good) and looked at before
    // anything: only a regular file or a folder is the program's. A FIFO, a
    // device or a socket is refused as a link is. An open asked without
    // waiting (O_NONBLOCK) is the caller's to look at.
    const bool mayWait = !(flags & (O_PATH | O_DIRECTORY | O_NONBLOCK));
    const int fd = ::openat(folder, name.constData(), (mayWait ? flags | O_NONBLOCK | O_NOCTTY : flags) | O_NOFOLLOW | O_CLOEXEC,
                            mode);
    if (fd < 0) {
        const int e = LinkOrError(folder, name.constData(), errno);
        struct stat st {};
        const bool special = mayWait && e != ENOENT && e != ELOOP &&
                             ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode) &&
                             !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode);
        errno = special ? ELOOP : e;
        return -1;
    }
    if (mayWait) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
            ::close(fd);
            errno = ELOOP;
            return -1;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return fd;
}

int ReadableFolder(int folder) { return ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

namespace {

// Makes the parts below `folder` that are missing, each shared as its
// parent; the descriptor (O_PATH) of the last, -1 with errno.
int MakeBeneath(int folder, const QList<QByteArray>& parts) {
    UniqueFd at(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!at.valid()) return -1;
    for (const QByteArray& part : parts) {
        int next = ::openat(at.get(), part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT) {
            const bool made = ::mkdirat(at.get(), part.constData(), 0777) == 0;
            if (!made && errno != EEXIST) return -1;
            // What was made is given its sharing through its own descriptor:
            // a link put in its place since is refused, never followed.
            next = ::openat(at.get(), part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next >= 0 && made) {
                ShareMadeFolder(next, at.get());
                // In its parent on the disk before anything is made in it.
                if (!FlushFolderIn(at.get())) {
                    const int e = errno;
                    ::close(next);
                    errno = e;
                    return -1;
                }
            }
        }
        if (next < 0) {
            errno = LinkOrError(at.get(), part.constData(), errno);
            return -1;
        }
        at = UniqueFd(next);
    }
    return at.release();
}

} // namespace

namespace {

// A path in a held folder or below it (see HeldFolder): its place resolved
// beneath the hold's descriptor into `p`; false when no folder holds it.
bool CheckHeldPlace(const QString& host, bool makeFolders, CheckedPlace& p);
// The folders of a path in a held folder made beneath its descriptor: 0 or
// the errno; -1 when no folder holds it.
int MakeHeldFolders(const QString& host);

} // namespace

CheckedPlace CheckPlace(const QString& path, bool makeFolders) {
    CheckedPlace p;
    const Located l = Locate(path);
    p.host = l.host;
    if (l.host.isEmpty()) {
        p.error = ENOENT;
        return p;
    }
    if (CheckHeldPlace(l.host, makeFolders, p)) return p;
    const qsizetype slash = l.host.lastIndexOf(u'/');
    p.hostFolder = slash <= 0 ? QStringLiteral("/") : l.host.left(slash);
    p.beneath = !l.drive.isEmpty();
    int fd = -1;
    if (p.beneath) {
        QList<QByteArray> parts;
        if (!SplitParts(l.relative, parts)) {
            p.error = EXDEV;
            return p;
        }
        const UniqueFd root(RootDescriptor(l.drive));
        if (!root.valid()) {
            p.error = errno;
            return p;
        }
        if (parts.isEmpty()) {
            // The drive's folder itself: the name is its own in its parent,
            // which is not the program's to check.
            p.hostFolder = l.drive;
            p.folder = UniqueFd(::fcntl(root.get(), F_DUPFD_CLOEXEC, 0));
            p.error = p.folder.valid() ? 0 : errno;
            return p;
        }
        p.name = parts.takeLast();
        if (makeFolders) fd = MakeBeneath(root.get(), parts);
        else if (parts.isEmpty()) fd = ::fcntl(root.get(), F_DUPFD_CLOEXEC, 0);
        else fd = OpenBeneath(root.get(), parts.join('/'), O_PATH | O_DIRECTORY);
    } else {
        p.name = QFile::encodeName(l.host.mid(slash + 1));
        if (makeFolders) MakeSharedFoldersOutsideData(p.hostFolder);
        fd = ::open(QFile::encodeName(p.hostFolder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) {
        p.error = errno;
        return p;
    }
    p.folder = UniqueFd(fd);
    return p;
}

CheckedPlace CheckPlace(const StoredName& name) {
    const Located l = Locate(name.path());
    if (l.host.isEmpty() || l.drive.isEmpty()) {
        CheckedPlace p;
        p.host = l.host.isEmpty() ? name.path() : l.host;
        p.error = EXDEV;
        return p;
    }
    CheckedPlace p = CheckPlace(l.host);
    p.beneath = true;
    return p;
}

bool IsInDataRoot(const StoredName& name) {
    const Located l = Locate(name.path());
    return !l.host.isEmpty() && !l.drive.isEmpty();
}

int OpenChecked(const QString& path, int flags, mode_t mode) {
    const CheckedPlace p = CheckPlace(path);
    if (!p.ok()) {
        errno = p.error;
        return -1;
    }
    if (p.name.isEmpty()) return OpenBeneath(p.folder.get(), ".", flags, mode);
    const int fd = OpenIn(p.folder.get(), p.name, flags, mode);
    if (fd >= 0 && (flags & O_CREAT)) ShareCreatedFileIn(fd, p.folder.get());
    return fd;
}

int OpenFolderChecked(const QString& path) {
    const CheckedPlace p = CheckPlace(path);
    if (!p.ok()) {
        errno = p.error;
        return -1;
    }
    if (p.name.isEmpty()) return ::fcntl(p.folder.get(), F_DUPFD_CLOEXEC, 0);
    return OpenIn(p.folder.get(), p.name, O_PATH | O_DIRECTORY);
}

bool IsCheckedFolder(const QString& path) {
    const UniqueFd fd(OpenFolderChecked(path));
    return fd.valid();
}

int MakeFoldersChecked(const QString& path) {
    const Located l = Locate(path);
    if (l.host.isEmpty()) return ENOENT;
    if (const int held = MakeHeldFolders(l.host); held >= 0) return held;
    if (l.drive.isEmpty()) return MakeSharedFoldersOutsideData(l.host) ? 0 : (errno ? errno : EIO);
    QList<QByteArray> parts;
    if (!SplitParts(l.relative, parts)) return EXDEV;
    const UniqueFd root(RootDescriptor(l.drive));
    if (!root.valid()) return errno;
    const int fd = MakeBeneath(root.get(), parts);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

int RemoveChecked(const QString& path) {
    const CheckedPlace p = CheckPlace(path);
    if (!p.ok()) return p.error == ENOENT ? 0 : p.error;
    if (p.name.isEmpty()) return EISDIR;
    if (::unlinkat(p.folder.get(), p.name.constData(), 0) == 0 || errno == ENOENT) return 0;
    return errno;
}

int RenameChecked(const QString& from, const QString& to) {
    const CheckedPlace a = CheckPlace(from);
    if (!a.ok()) return a.error;
    const CheckedPlace b = CheckPlace(to);
    if (!b.ok()) return b.error;
    if (a.name.isEmpty() || b.name.isEmpty()) return EISDIR;
    return ::renameat(a.folder.get(), a.name.constData(), b.folder.get(), b.name.constData()) == 0 ? 0 : errno;
}

int LinkChecked(const QString& from, const QString& to) {
    const CheckedPlace a = CheckPlace(from);
    if (!a.ok()) return a.error;
    const CheckedPlace b = CheckPlace(to);
    if (!b.ok()) return b.error;
    if (a.name.isEmpty() || b.name.isEmpty()) return EISDIR;
    return ::linkat(a.folder.get(), a.name.constData(), b.folder.get(), b.name.constData(), 0) == 0 ? 0 : errno;
}

int RemoveFolderChecked(const QString& path) {
    const CheckedPlace p = CheckPlace(path);
    if (!p.ok()) return p.error == ENOENT ? 0 : p.error;
    if (p.name.isEmpty()) return EBUSY;
    if (::unlinkat(p.folder.get(), p.name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT) return 0;
    return errno;
}

namespace {

// Removes the folder `name` of `parent` and everything below it.
int RemoveTreeIn(int parent, const QByteArray& name) {
    const UniqueFd dir(OpenIn(parent, name, O_RDONLY | O_DIRECTORY));
    if (!dir.valid()) return errno == ENOENT ? 0 : errno;
    QList<FolderEntry> entries;
    if (!ListIn(dir.get(), entries)) return errno ? errno : EIO;
    int first = 0;
    for (const FolderEntry& e : entries) {
        const QByteArray n = QFile::encodeName(e.name);
        int err = 0;
        if (e.type == S_IFDIR) err = RemoveTreeIn(dir.get(), n);
        else if (::unlinkat(dir.get(), n.constData(), 0) != 0 && errno != ENOENT) err = errno;
        if (err && !first) first = err;
    }
    if (first) return first;
    return ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT ? 0 : errno;
}

} // namespace

int RemoveTreeChecked(const QString& path) {
    const CheckedPlace p = CheckPlace(path);
    if (!p.ok()) return p.error == ENOENT ? 0 : p.error;
    if (p.name.isEmpty()) return EBUSY;
    return RemoveTreeIn(p.folder.get(), p.name);
}

bool ListIn(int folder, QList<FolderEntry>& out) {
    out.clear();
    const int fd = ReadableFolder(folder);
    if (fd < 0) return false;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return false;
    }
    for (;;) {
        // A listing cut off by an error is no listing: never "nothing more".
        errno = 0;
        const dirent* e = ::readdir(d);
        if (!e) {
            // A folder taken away in the middle of its reading (ENOENT) is
            // no folder found missing either: the listing failed.
            const int err = errno == ENOENT ? EIO : errno;
            if (err == 0) break;
            ::closedir(d);
            out.clear();
            errno = err;
            return false;
        }
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        FolderEntry entry;
        entry.name = QFile::decodeName(e->d_name);
        switch (e->d_type) {
        case DT_REG: entry.type = S_IFREG; break;
        case DT_DIR: entry.type = S_IFDIR; break;
        case DT_LNK: entry.type = S_IFLNK; break;
        default: {
            struct stat st {};
            entry.type = ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? (st.st_mode & S_IFMT) : 0;
        }
        }
        out.append(entry);
    }
    ::closedir(d);
    return true;
}

bool ListChecked(const QString& folder, QList<FolderEntry>& out) {
    out.clear();
    const UniqueFd fd(OpenFolderChecked(folder));
    return fd.valid() && ListIn(fd.get(), out);
}

int RemoveRegularFilesIn(const QString& folder, const QStringList& names) {
    const UniqueFd fd(OpenFolderChecked(folder));
    if (!fd.valid()) return errno;
    int first = 0;
    for (const QString& n : names) {
        const QByteArray name = QFile::encodeName(n);
        if (name.isEmpty() || name.contains('/') || name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(fd.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlinkat(fd.get(), name.constData(), 0) != 0 && errno != ENOENT && first == 0) first = errno;
    }
    return first;
}

QString LinkRefusedText(const QString& path) {
    return path + QStringLiteral(": קישור או תיקייה שאינם של התוכנה");
}

namespace {

// How long a copy handed to the desktop is kept: the desktop's program has
// long opened it by then.
constexpr time_t kDesktopCopyLifeSeconds = 24 * 60 * 60;
const QByteArray kCopyPrefix = QByteArrayLiteral("open-");
const QByteArray kPrivatePrefix = QByteArrayLiteral("kem_win-");
// The print spools kept in a private folder (OwnPrivateSubfolder).
const QByteArray kSpoolPrefix = QByteArrayLiteral("spool-");

// Whether a folder's descriptor is this user's alone: hers, and no one
// else's to read, write or enter.
bool OwnPrivateFolder(int fd, struct stat* found = nullptr) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) return false;
    if (found) *found = st;
    return true;
}

// `prefix` and twelve letters and digits of the kernel's randomness. A
// process forked from another (whose generators are copies of its parent's)
// never walks the same names as its parent or its siblings. Empty when the
// kernel gives none.
QByteArray RandomName(const QByteArray& prefix) {
    unsigned char bytes[12];
    for (std::size_t got = 0; got < sizeof bytes;) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        got += std::size_t(n);
    }
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = prefix;
    for (const unsigned char b : bytes) name += kLetters[b % 36];
    return name;
}

// The private folder made in this run when the usual one was taken by
// another user (or is not private): made once and used for the rest of the
// run, while it is still the folder that was made. The run holds a shared
// lock (flock) on it for as long as it lasts, so that a later start of the
// program tells a folder of a run still going from one of a run that has
// ended.
struct MadePrivateFolder {
    QByteArray name;  // in the temporary location; empty: none made
    dev_t dev = 0;
    ino_t ino = 0;
    int held = -1;    // the descriptor that holds the lock
};

std::mutex& madeMutex() {
    static auto* m = new std::mutex;
    return *m;
}
MadePrivateFolder& madeFolder() {
    static auto* f = new MadePrivateFolder;
    return *f;
}

QString TempLocation() { return QStandardPaths::writableLocation(QStandardPaths::TempLocation); }
QByteArray UsualPrivateName() { return kPrivatePrefix + QByteArray::number(::geteuid()); }

// This user's private folder for the desktop's copies: a folder of hers
// that no one else reaches. Another found under its name (another user's,
// or open to others) is not taken: a fresh one is made in its place, once
// in the run. A descriptor of it, with its host path.
int PrivateFolder(QString& host) {
    const QString base = TempLocation();
    const UniqueFd temp(::open(QFile::encodeName(base).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!temp.valid()) return -1;
    const QByteArray usual = UsualPrivateName();
    (void)::mkdirat(temp.get(), usual.constData(), 0700);
    UniqueFd fd(OpenIn(temp.get(), usual, O_RDONLY | O_DIRECTORY));
    if (fd.valid() && OwnPrivateFolder(fd.get())) {
        host = base + u'/' + QFile::decodeName(usual);
        return fd.release();
    }
    std::lock_guard<std::mutex> hold(madeMutex());
    MadePrivateFolder& made = madeFolder();
    if (!made.name.isEmpty()) {
        fd = UniqueFd(OpenIn(temp.get(), made.name, O_RDONLY | O_DIRECTORY));
        struct stat st {};
        if (fd.valid() && OwnPrivateFolder(fd.get(), &st) && st.st_dev == made.dev && st.st_ino == made.ino) {
            host = base + u'/' + QFile::decodeName(made.name);
            return fd.release();
        }
        if (made.held >= 0) ::close(made.held);
        made = {};
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = RandomName(kPrivatePrefix);
        if (name.isEmpty()) return -1;
        if (::mkdirat(temp.get(), name.constData(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        fd = UniqueFd(OpenIn(temp.get(), name, O_RDONLY | O_DIRECTORY));
        struct stat st {};
        if (!fd.valid() || !OwnPrivateFolder(fd.get(), &st)) return -1;
        const int held = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0);
        if (held >= 0) (void)::flock(held, LOCK_SH);
        made = {name, st.st_dev, st.st_ino, held};
        host = base + u'/' + QFile::decodeName(name);
        return fd.release();
    }
    return -1;
}

// Whether a name of a folder's entries is one this program gave: the prefix
// and twelve letters and digits (six, of the program's earlier versions).
bool MadeName(const QString& name, const QByteArray& prefix) {
    const qsizetype rest = name.size() - prefix.size();
    if ((rest != 12 && rest != 6) || !name.startsWith(QLatin1String(prefix))) return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i)
        if (name[i].unicode() > 127 || !name[i].isLetterOrNumber()) return false;
    return true;
}

bool OlderThanACopysLife(int folder, const QByteArray& name, time_t now) {
    struct stat st {};
    return ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
           st.st_mtime < now - kDesktopCopyLifeSeconds;
}

// Removes the copies older than a day from a private folder of this user's,
// and with `spools` its print spools; whether none is left there now.
bool RemoveOldCopiesIn(int folder, time_t now, bool spools) {
    QList<FolderEntry> entries;
    if (!ListIn(folder, entries)) return false;
    bool empty = true;
    for (const FolderEntry& e : entries) {
        const QByteArray name = QFile::encodeName(e.name);
        const bool old = e.type == S_IFDIR &&
                         ((e.name.startsWith(QLatin1String(kCopyPrefix)) && OlderThanACopysLife(folder, name, now)) ||
                          (spools && e.name.startsWith(QLatin1String(kSpoolPrefix))));
        if (!old || RemoveTreeIn(folder, name) != 0) empty = false;
    }
    return empty;
}

} // namespace

void RemoveOldDesktopCopies() {
    const UniqueFd temp(::open(QFile::encodeName(TempLocation()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!temp.valid()) return;
    const time_t now = ::time(nullptr);
    const QByteArray usual = UsualPrivateName();
    QList<FolderEntry> entries;
    if (!ListIn(temp.get(), entries)) return;
    for (const FolderEntry& e : entries) {
        if (e.type != S_IFDIR) continue;
        const QByteArray name = QFile::encodeName(e.name);
        const bool made = MadeName(e.name, kPrivatePrefix);
        if (name != usual && !made) continue;
        // Only a folder of hers, private, entered with no link followed.
        const UniqueFd fd(OpenIn(temp.get(), name, O_RDONLY | O_DIRECTORY));
        if (!fd.valid() || !OwnPrivateFolder(fd.get())) continue;
        // A folder made by an earlier run in place of one taken goes too,
        // with the print spools that run kept there, once that run has ended
        // (it holds its folder's lock while it lasts), nothing was put there
        // for a day and nothing of it is left.
        std::unique_lock<std::mutex> hold(madeMutex());
        const bool ours = madeFolder().name == name;
        hold.unlock();
        const bool unused =
            made && !ours && OlderThanACopysLife(temp.get(), name, now) && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
        const bool empty = RemoveOldCopiesIn(fd.get(), now, unused);
        if (unused && empty) {
            hold.lock();
            if (madeFolder().name != name) (void)::unlinkat(temp.get(), name.constData(), AT_REMOVEDIR);
        }
    }
}

namespace {

// A copy for the desktop of what `feed` hands to the sink it is given, under
// `name` in a folder of its own of this user's private folder; its host
// path, or empty when the copy was not made whole (errno set: the feed's
// error when it failed).
QString MakeDesktopCopy(const QByteArray& name,
                        const std::function<int(const std::function<bool(const char*, qsizetype)>&)>& feed) {
    QString folder;
    const UniqueFd dir(PrivateFolder(folder));
    if (!dir.valid()) return {};
    // Each copy in a folder of its own, under the file's own name: a copy
    // the desktop still shows (two windows, two programs of this user, two
    // business files' documents of one name) is never replaced by another.
    QByteArray own;
    for (int attempt = 0; attempt < 100 && own.isEmpty(); ++attempt) {
        const QByteArray made = RandomName(kCopyPrefix);
        if (made.isEmpty()) return {};
        if (::mkdirat(dir.get(), made.constData(), 0700) == 0) own = made;
        else if (errno != EEXIST) return {};
    }
    if (own.isEmpty()) return {};
    const UniqueFd sub(OpenIn(dir.get(), own, O_RDONLY | O_DIRECTORY));
    UniqueFd out(sub.valid() ? OpenIn(sub.get(), name, O_WRONLY | O_CREAT | O_EXCL, 0600) : -1);
    const auto drop = [&](int error) {
        if (sub.valid()) (void)::unlinkat(sub.get(), name.constData(), 0);
        (void)::unlinkat(dir.get(), own.constData(), AT_REMOVEDIR);
        errno = error;
        return QString();
    };
    if (!out.valid()) return drop(errno);
    const int fed = feed([&out](const char* data, qsizetype size) {
        for (qsizetype done = 0; done < size;) {
            const ssize_t w = ::write(out.get(), data + done, std::size_t(size - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                if (w == 0) errno = ENOSPC;
                return false;
            }
            done += w;
        }
        return true;
    });
    if (fed != 0) return drop(fed);
    // A copy whose close fails is no whole copy either.
    if (::close(out.release()) != 0) return drop(errno);
    return folder + u'/' + QFile::decodeName(own) + u'/' + QFile::decodeName(name);
}

// `oneName`: only a file of one name is copied (a name read from a shared
// file: another user's second name of someone else's file is no file of the
// program's).
QString CopyPlaceForTheDesktop(const CheckedPlace& place, bool oneName) {
    if (!place.ok() || place.name.isEmpty()) return {};
    const UniqueFd in(OpenIn(place.folder.get(), place.name, O_RDONLY | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (!in.valid() || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode) || (oneName && st.st_nlink != 1)) return {};
    ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);
    return MakeDesktopCopy(place.name, [&in](const std::function<bool(const char*, qsizetype)>& sink) {
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (;;) {
            const ssize_t got = ::read(in.get(), block.data(), std::size_t(block.size()));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return errno;
            if (got == 0) return 0;
            if (!sink(block.constData(), got)) return errno ? errno : EIO;
        }
    });
}

} // namespace

QString CopyForTheDesktop(const QString& path) { return CopyPlaceForTheDesktop(CheckPlace(path), false); }
QString CopyForTheDesktop(const StoredName& name) { return CopyPlaceForTheDesktop(CheckPlace(name), true); }
QString CopyForTheDesktop(const ChosenPath& path) { return CopyPlaceForTheDesktop(CheckPlace(path.path()), false); }

QString CopyForTheDesktop(const WrittenFile& file) {
    const CheckedPlace place = CheckPlace(file.host());
    if (!place.ok() || place.name.isEmpty()) {
        errno = place.ok() ? EISDIR : place.error;
        return {};
    }
    // The copy holds the bytes written, found so as it is made, or there is none.
    return MakeDesktopCopy(place.name, [&file](const std::function<bool(const char*, qsizetype)>& sink) {
        return ReadBackWritten(file, sink);
    });
}

QString OwnPrivateSubfolder(const QByteArray& name) {
    if (name.isEmpty() || name.contains('/') || name == "." || name == "..") {
        errno = EINVAL;
        return {};
    }
    // The session's runtime folder when it is hers and private (the
    // system makes it so), else her private folder of the temporary one.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    UniqueFd dir;
    if (!folder.isEmpty()) {
        dir = UniqueFd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.valid() && !OwnPrivateFolder(dir.get())) dir = UniqueFd();
    }
    if (!dir.valid()) dir = UniqueFd(PrivateFolder(folder));
    if (!dir.valid()) return {};
    if (::mkdirat(dir.get(), name.constData(), 0700) != 0 && errno != EEXIST) return {};
    const UniqueFd sub(OpenIn(dir.get(), name, O_RDONLY | O_DIRECTORY));
    if (!sub.valid()) return {};
    if (!OwnPrivateFolder(sub.get())) {
        errno = EACCES;
        return {};
    }
    return folder + u'/' + QFile::decodeName(name);
}

QString LinkRefusalNote(const QString& path) {
    if (path.isEmpty()) return {};
    const CheckedPlace p = CheckPlace(path);
    int err = p.error;
    struct stat st {};
    // A link at the name is refused, and so is a FIFO, a device or a socket.
    if (p.ok() && !p.name.isEmpty() && ::fstatat(p.folder.get(), p.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        err = ELOOP;
    return IsLinkRefusal(err) ? QStringLiteral("\r\n") + LinkRefusedText(path) : QString();
}

// ---- Held folders and scratch folders ---------------------------------------

namespace {

struct Hold {
    QString host;
    int fd;
};
// The folders this thread holds, the innermost last.
thread_local std::vector<Hold> tHolds;
// Set while a name is resolved from the root as if nothing were held.
thread_local int tHoldsIgnored = 0;

// The hold of a path in its folder or below it (the longest such folder),
// with the part below it; null when none holds it.
const Hold* FindHold(const QString& host, QByteArray& relative) {
    if (tHoldsIgnored > 0) return nullptr;
    const Hold* found = nullptr;
    for (const Hold& h : tHolds) {
        if (found && found->host.size() >= h.host.size()) continue;
        if (host == h.host) found = &h;
        else if (host.startsWith(h.host) && host.size() > h.host.size() && host[h.host.size()] == u'/') found = &h;
    }
    if (found) relative = QFile::encodeName(host.mid(found->host.size() + 1));
    return found;
}

bool CheckHeldPlace(const QString& host, bool makeFolders, CheckedPlace& p) {
    QByteArray relative;
    const Hold* h = FindHold(host, relative);
    if (!h) return false;
    const qsizetype slash = host.lastIndexOf(u'/');
    p.hostFolder = slash <= 0 ? QStringLiteral("/") : host.left(slash);
    p.beneath = true;
    QList<QByteArray> parts;
    if (!SplitParts(relative, parts)) {
        p.error = EXDEV;
        return true;
    }
    int fd = -1;
    if (parts.isEmpty()) {
        // The held folder itself: a root, never its name in its parent.
        fd = ::fcntl(h->fd, F_DUPFD_CLOEXEC, 0);
    } else {
        p.name = parts.takeLast();
        if (parts.isEmpty()) fd = ::fcntl(h->fd, F_DUPFD_CLOEXEC, 0);
        else if (makeFolders) fd = MakeBeneath(h->fd, parts);
        else fd = OpenBeneath(h->fd, parts.join('/'), O_PATH | O_DIRECTORY);
    }
    if (fd < 0) {
        p.error = errno;
        return true;
    }
    p.folder = UniqueFd(fd);
    p.error = 0;
    return true;
}

int MakeHeldFolders(const QString& host) {
    QByteArray relative;
    const Hold* h = FindHold(host, relative);
    if (!h) return -1;
    QList<QByteArray> parts;
    if (!SplitParts(relative, parts)) return EXDEV;
    if (parts.isEmpty()) return 0;
    const int fd = MakeBeneath(h->fd, parts);
    if (fd < 0) return errno ? errno : EIO;
    ::close(fd);
    return 0;
}

bool SameNode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes every name below the folder of `fd` (host path `host`) through
// the descriptors of the folders they are listed in: a link is removed
// itself, never followed. 0, or the errno of the first failure, whose name
// goes to `left`.
int EmptyBeneath(int fd, const QString& host, QString& left) {
    QList<FolderEntry> entries;
    if (!ListIn(fd, entries)) {
        const int err = errno ? errno : EIO;
        if (left.isEmpty()) left = host;
        return err;
    }
    int first = 0;
    for (const FolderEntry& e : entries) {
        const QByteArray n = QFile::encodeName(e.name);
        const QString at = host + u'/' + e.name;
        int err = 0;
        if (e.type == S_IFDIR) {
            const UniqueFd sub(OpenIn(fd, n, O_RDONLY | O_DIRECTORY));
            if (!sub.valid()) err = errno == ENOENT ? 0 : errno;
            else if ((err = EmptyBeneath(sub.get(), at, left)) == 0 && ::unlinkat(fd, n.constData(), AT_REMOVEDIR) != 0 &&
                     errno != ENOENT)
                err = errno;
        } else if (::unlinkat(fd, n.constData(), 0) != 0 && errno != ENOENT) {
            err = errno;
        }
        if (err && !first) {
            first = err;
            if (left.isEmpty()) left = at;
        }
    }
    return first;
}

// Six letters or digits of the kernel's randomness.
QByteArray RandomLetters() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
    for (std::size_t got = 0; got < sizeof bytes;) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        got += std::size_t(n);
    }
    QByteArray out;
    for (unsigned char b : bytes) out += kLetters[b % 62];
    return out;
}

} // namespace

HeldFolder::HeldFolder(const QString& hostFolder) : host_(Locate(hostFolder).host) {
    fd_ = UniqueFd(host_.isEmpty() ? -1 : OpenFolderChecked(host_));
    error_ = fd_.valid() ? 0 : (host_.isEmpty() ? ENOENT : errno);
    hold();
}

HeldFolder::HeldFolder(UniqueFd folder, const QString& hostFolder)
    : fd_(std::move(folder)), host_(Locate(hostFolder).host) {
    error_ = fd_.valid() ? 0 : EBADF;
    hold();
}

void HeldFolder::hold() {
    if (fd_.valid() && !host_.isEmpty()) tHolds.push_back({host_, fd_.get()});
}

HeldFolder::~HeldFolder() { release(); }

void HeldFolder::release() {
    if (!fd_.valid()) return;
    for (auto it = tHolds.end(); it != tHolds.begin();) {
        --it;
        if (it->fd == fd_.get()) {
            tHolds.erase(it);
            break;
        }
    }
    fd_ = UniqueFd();
}

bool HeldFolder::StillNamed(int* error) const {
    int unused = 0;
    int& failed = error ? *error : unused;
    failed = 0;
    if (!fd_.valid()) return false;
    // A name that leads nowhere or through a link names no folder of its
    // own; any other failure leaves the question open.
    const auto unanswered = [&failed](int err) {
        if (err != ENOENT && err != ENOTDIR && !IsLinkRefusal(err)) failed = err ? err : EIO;
        return false;
    };
    ++tHoldsIgnored;
    const CheckedPlace p = CheckPlace(host_);
    --tHoldsIgnored;
    struct stat mine {}, now {};
    if (!p.ok()) return unanswered(p.error);
    if (::fstat(fd_.get(), &mine) != 0) return unanswered(errno);
    if (p.name.isEmpty()) {
        if (::fstat(p.folder.get(), &now) != 0) return unanswered(errno);
        return SameNode(mine, now);
    }
    if (::fstatat(p.folder.get(), p.name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0) return unanswered(errno);
    return S_ISDIR(now.st_mode) && SameNode(mine, now);
}

ScratchFolder::ScratchFolder(const QString& parentHost, const QByteArray& prefix) {
    const QString parent = Locate(parentHost).host;
    parent_ = UniqueFd(parent.isEmpty() ? -1 : OpenFolderChecked(parent));
    if (!parent_.valid()) {
        error_ = parent.isEmpty() ? ENOENT : errno;
        return;
    }
    for (int attempt = 0; attempt < 100 && name_.isEmpty(); ++attempt) {
        const QByteArray letters = RandomLetters();
        if (letters.isEmpty()) {
            error_ = errno ? errno : EIO;
            return;
        }
        if (::mkdirat(parent_.get(), (prefix + letters).constData(), 0700) == 0) name_ = prefix + letters;
        else if (errno != EEXIST) {
            error_ = errno;
            return;
        }
    }
    if (name_.isEmpty()) {
        error_ = EEXIST;
        return;
    }
    path_ = parent + u'/' + QFile::decodeName(name_);
    // What it opens is the folder made: this user's, kept from everyone
    // else (another put under the name since, or a link, is none).
    UniqueFd fd(OpenIn(parent_.get(), name_, O_RDONLY | O_DIRECTORY));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        error_ = fd.valid() ? EEXIST : errno;
        left_ = path_;
        removed_ = true;
        return;
    }
    held_ = std::make_unique<HeldFolder>(std::move(fd), path_);
}

ScratchFolder::~ScratchFolder() {
    if (!removed_) Remove();
}

bool ScratchFolder::Remove() {
    if (removed_) return left_.isEmpty();
    removed_ = true;
    if (!made()) return left_.isEmpty();
    if (EmptyBeneath(held_->fd(), path_, left_) != 0) {
        held_->release();
        return false;
    }
    // The folder itself, in the checked parent, only while its name still
    // names it: another folder or a link put there since is left as it is.
    struct stat mine {}, now {};
    const bool same = ::fstat(held_->fd(), &mine) == 0 &&
                      ::fstatat(parent_.get(), name_.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISDIR(now.st_mode) && SameNode(mine, now);
    held_->release();
    if (!same || (::unlinkat(parent_.get(), name_.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)) {
        left_ = path_;
        return false;
    }
    return true;
}

} // namespace kem
