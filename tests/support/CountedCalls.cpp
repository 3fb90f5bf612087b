#include "support/CountedCalls.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kem::test {

QByteArray gWatchedFolder;
long gSteps = 0;
long gKillAtStep = 0;
long gFailAt = 0;
long gFailSteps = 0;
bool gFailed = false;
int gFailErrno = EIO;
bool gLooksMayFail = false;
bool gReadsMayFail = true;

CountedCallHooks& CountedCalls() {
    static CountedCallHooks hooks;
    return hooks;
}

KeptCountedCalls::KeptCountedCalls()
    : hooks_(CountedCalls()),
      watchedFolder_(gWatchedFolder),
      killAtStep_(gKillAtStep),
      failAt_(gFailAt),
      failErrno_(gFailErrno),
      looksMayFail_(gLooksMayFail),
      readsMayFail_(gReadsMayFail) {}

KeptCountedCalls::~KeptCountedCalls() {
    CountedCalls() = hooks_;
    gWatchedFolder = watchedFolder_;
    gKillAtStep = killAtStep_;
    gFailAt = failAt_;
    gFailErrno = failErrno_;
    gLooksMayFail = looksMayFail_;
    gReadsMayFail = readsMayFail_;
}

namespace {
bool gFlushNow = false; // the call being made is a flush
} // namespace

long gFlushes = 0;

void FlushesFail(const QByteArray& folder, long failAt, int error) {
    gWatchedFolder = folder;
    CountedCalls().temporaries = true;
    CountedCalls().seen = [](const char* call, const char*, const char*) {
        gFlushNow = std::strcmp(call, "fsync") == 0 || std::strcmp(call, "fdatasync") == 0;
        gFlushes += gFlushNow;
    };
    // Asked of the call just told (a flush), or of one that is told nothing.
    CountedCalls().mayFail = [](const char*) { return std::exchange(gFlushNow, false); };
    gFlushes = 0;
    gFlushNow = false;
    gFailErrno = error;
    gFailAt = failAt;
    gFailSteps = 0;
    gFailed = false;
}

void FlushesSound(const CountedCallHooks& kept) {
    CountedCalls() = kept;
    gWatchedFolder.clear();
    gFlushNow = false;
    gFailAt = 0;
    gFailErrno = EIO;
}

int gHisTurns = 0;

void WhenItLands(const QByteArray& folder, const QByteArray& name, const QByteArray& his, HisTurn how) {
    gWatchedFolder = folder;
    gHisTurns = 0;
    CountedCalls().renamed = [name, his, how](const char*, const char* to) {
        const std::size_t n = std::strlen(to);
        if (gHisTurns > 0 || n < std::size_t(name.size()) ||
            std::strcmp(to + n - std::size_t(name.size()), name.constData()) != 0)
            return;
        ++gHisTurns;
        if (how == HisTurn::RenamedOver) {
            (void)::syscall(SYS_renameat, AT_FDCWD, his.constData(), AT_FDCWD, to);
            return;
        }
        const int in = int(::syscall(SYS_openat, AT_FDCWD, his.constData(), O_RDONLY | O_CLOEXEC, 0));
        const int out = int(::syscall(SYS_openat, AT_FDCWD, to, O_WRONLY | O_TRUNC | O_CLOEXEC, 0));
        char block[65536];
        for (ssize_t got; in >= 0 && out >= 0 && (got = ::read(in, block, sizeof block)) > 0;)
            (void)::write(out, block, std::size_t(got));
        if (in >= 0) ::close(in);
        if (out >= 0) ::close(out);
    };
}

bool InWatchedFolder(const char* path) {
    if (!path || gWatchedFolder.isEmpty()) return false;
    const std::size_t n = std::size_t(gWatchedFolder.size()) - 1;  // without its closing "/"
    return std::strncmp(path, gWatchedFolder.constData(), n) == 0 && (path[n] == '/' || path[n] == '\0');
}

} // namespace kem::test

using kem::test::CountedCalls;
using kem::test::gFailAt;
using kem::test::gFailed;
using kem::test::gFailErrno;
using kem::test::gFailSteps;
using kem::test::gKillAtStep;
using kem::test::gSteps;
using kem::test::InWatchedFolder;

namespace {

constexpr int kMaxFd = 4096;
bool gTracked[kMaxFd];         // descriptors opened in the watched folder
std::string gFdPath[kMaxFd];  // of them, the path each was opened by

void Step() {
    if (++gSteps == gKillAtStep) ::kill(::getpid(), SIGKILL);
}
void StepIf(bool inside) {
    if (inside) Step();
}
void Seen(bool inside, const char* call, const char* path, const char* to = nullptr) {
    if (inside && CountedCalls().seen) CountedCalls().seen(call, path, to);
}
// While the hook of a rename runs, its own calls are told nothing of.
bool gInRenamed = false;
void Renamed(bool inside, const char* from, const char* to) {
    if (!inside || gInRenamed || !CountedCalls().renamed) return;
    const int saved = errno;
    gInRenamed = true;
    CountedCalls().renamed(from, to);
    gInRenamed = false;
    errno = saved;
}
bool Tracked(int fd) { return fd >= 0 && fd < kMaxFd && gTracked[fd]; }
void Written(int fd) {
    if (Tracked(fd) && CountedCalls().written) CountedCalls().written(gFdPath[fd].c_str());
}

// Whether this call in the folder (on `path`) is the one that fails; it
// sets errno then.
bool FailsNow(bool inside, const char* path) {
    if (!inside || gFailAt == 0 || gFailed) return false;
    if (CountedCalls().mayFail && !CountedCalls().mayFail(path)) return false;
    if (++gFailSteps != gFailAt) return false;
    gFailed = true;
    errno = gFailErrno;
    return true;
}
bool FdFailsNow(int fd) { return Tracked(fd) && FailsNow(true, gFdPath[fd].c_str()); }
bool PathFailsNow(const char* path) { return FailsNow(InWatchedFolder(path), path); }

int OpenCounted(const char* path, int flags, mode_t mode) {
    const bool inside = InWatchedFolder(path);
    StepIf(inside);
    Seen(inside, "open", path);
    if (inside && CountedCalls().refuseOpen)
        if (const int refused = CountedCalls().refuseOpen(path)) {
            errno = refused;
            return -1;
        }
    if (PathFailsNow(path)) return -1;
    const int fd = int(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
    if (fd >= 0 && fd < kMaxFd) {
        gTracked[fd] = inside;
        if (inside) gFdPath[fd] = path;
    }
    return fd;
}
mode_t ModeOf(int flags, va_list ap) { return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(ap, int)) : 0; }

// A flush of a descriptor in the folder: counted, told, perhaps failed.
bool FlushFailsNow(int fd, const char* call) {
    const bool inside = Tracked(fd);
    StepIf(inside);
    Seen(inside, call, inside ? gFdPath[fd].c_str() : nullptr);
    return FdFailsNow(fd);
}

// A record lock call on a descriptor of the folder: refused as the test
// says (it is no call that gFailAt counts).
int LockCall(int fd, int cmd, void* arg) {
    const bool setsLock = cmd == F_OFD_SETLK || cmd == F_SETLK || cmd == F_OFD_SETLKW || cmd == F_SETLKW;
    if (setsLock && Tracked(fd)) {
        if (CountedCalls().refuseLock)
            if (const int refused = CountedCalls().refuseLock(gFdPath[fd].c_str())) {
                errno = refused;
                return -1;
            }
    }
    return int(::syscall(SYS_fcntl, fd, cmd, arg));
}

} // namespace

extern "C" int fcntl(int fd, int cmd, ...) {
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    return LockCall(fd, cmd, arg);
}
extern "C" int fcntl64(int fd, int cmd, ...) {
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    return LockCall(fd, cmd, arg);
}

extern "C" int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = ModeOf(flags, ap);
    va_end(ap);
    return OpenCounted(path, flags, mode);
}
extern "C" int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = ModeOf(flags, ap);
    va_end(ap);
    return OpenCounted(path, flags, mode);
}
extern "C" ssize_t read(int fd, void* buf, size_t n) {
    if (kem::test::gReadsMayFail && FdFailsNow(fd)) return -1;
    return ::syscall(SYS_read, fd, buf, n);
}
extern "C" ssize_t pread(int fd, void* buf, size_t n, off_t at) {
    if (kem::test::gReadsMayFail && FdFailsNow(fd)) return -1;
    return ::syscall(SYS_pread64, fd, buf, n, at);
}
extern "C" ssize_t pread64(int fd, void* buf, size_t n, off_t at) {
    if (kem::test::gReadsMayFail && FdFailsNow(fd)) return -1;
    return ::syscall(SYS_pread64, fd, buf, n, at);
}
extern "C" ssize_t write(int fd, const void* buf, size_t n) {
    StepIf(Tracked(fd));
    Written(fd);
    if (FdFailsNow(fd)) return -1;
    return ::syscall(SYS_write, fd, buf, n);
}
extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
    StepIf(Tracked(fd));
    Written(fd);
    if (FdFailsNow(fd)) return -1;
    return ::syscall(SYS_pwrite64, fd, buf, n, at);
}
extern "C" ssize_t pwrite64(int fd, const void* buf, size_t n, off_t at) {
    StepIf(Tracked(fd));
    Written(fd);
    if (FdFailsNow(fd)) return -1;
    return ::syscall(SYS_pwrite64, fd, buf, n, at);
}
extern "C" int fsync(int fd) {
    if (FlushFailsNow(fd, "fsync")) return -1;
    return int(::syscall(SYS_fsync, fd));
}
extern "C" int fdatasync(int fd) {
    if (FlushFailsNow(fd, "fdatasync")) return -1;
    return int(::syscall(SYS_fdatasync, fd));
}
extern "C" int fchmod(int fd, mode_t mode) noexcept {
    StepIf(Tracked(fd));
    if (FdFailsNow(fd)) return -1;
    return int(::syscall(SYS_fchmod, fd, mode));
}
extern "C" int ftruncate(int fd, off_t size) noexcept {
    StepIf(Tracked(fd));
    if (FdFailsNow(fd)) return -1;
    return int(::syscall(SYS_ftruncate, fd, size));
}
extern "C" int close(int fd) {
    // A close that fails still lets the descriptor go, as the system's does.
    const bool fails = FdFailsNow(fd);
    if (Tracked(fd)) {
        Step();
        gTracked[fd] = false;
    }
    const int done = int(::syscall(SYS_close, fd));
    return fails ? -1 : done;
}
// Looking at a name there: not counted (it changes nothing), but it may be
// the call that fails.
static int StatCounted(const char* path, struct stat* st, int flags) {
    if (kem::test::gLooksMayFail) {
        Seen(InWatchedFolder(path), "stat", path);
        if (PathFailsNow(path)) return -1;
    }
    return int(::syscall(SYS_newfstatat, AT_FDCWD, path, st, flags));
}
extern "C" int stat(const char* path, struct stat* st) noexcept { return StatCounted(path, st, 0); }
extern "C" int lstat(const char* path, struct stat* st) noexcept {
    return StatCounted(path, st, AT_SYMLINK_NOFOLLOW);
}
extern "C" int stat64(const char* path, struct stat64* st) noexcept {
    return StatCounted(path, reinterpret_cast<struct stat*>(st), 0);
}
extern "C" int lstat64(const char* path, struct stat64* st) noexcept {
    return StatCounted(path, reinterpret_cast<struct stat*>(st), AT_SYMLINK_NOFOLLOW);
}
// Qt looks at a name with statx.
extern "C" int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* buf) noexcept {
    if (kem::test::gLooksMayFail && dirfd == AT_FDCWD && path && *path == '/') {
        Seen(InWatchedFolder(path), "stat", path);
        if (PathFailsNow(path)) return -1;
    }
    return int(::syscall(SYS_statx, dirfd, path, flags, mask, buf));
}
extern "C" int mkdir(const char* path, mode_t mode) noexcept {
    StepIf(InWatchedFolder(path));
    if (PathFailsNow(path)) return -1;
    return int(::syscall(SYS_mkdirat, AT_FDCWD, path, mode));
}
extern "C" int rmdir(const char* path) noexcept {
    StepIf(InWatchedFolder(path));
    if (PathFailsNow(path)) return -1;
    return int(::syscall(SYS_unlinkat, AT_FDCWD, path, AT_REMOVEDIR));
}
extern "C" int rename(const char* from, const char* to) noexcept {
    const bool inside = InWatchedFolder(from) || InWatchedFolder(to);
    StepIf(inside);
    Seen(inside, "rename", from, to);
    if (PathFailsNow(to)) return -1;
    const int done = int(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
    if (done == 0) Renamed(inside, from, to);
    return done;
}
extern "C" int link(const char* from, const char* to) noexcept {
    const bool inside = InWatchedFolder(from) || InWatchedFolder(to);
    StepIf(inside);
    Seen(inside, "link", from, to);
    if (PathFailsNow(to)) return -1;
    return int(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}
extern "C" int unlink(const char* path) noexcept {
    StepIf(InWatchedFolder(path));
    if (const int refused = CountedCalls().refuseUnlink ? CountedCalls().refuseUnlink(path) : 0) {
        errno = refused;
        return -1;
    }
    if (PathFailsNow(path)) return -1;
    return int(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}
extern "C" int mkostemp(char* name, int flags) {
    using Real = int (*)(char*, int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "mkostemp"));
    const bool inside = CountedCalls().temporaries && InWatchedFolder(name);
    StepIf(inside);
    Seen(inside, "open", name);
    if (PathFailsNow(inside ? name : nullptr)) return -1;
    const int fd = real(name, flags);
    if (fd >= 0 && fd < kMaxFd) {
        gTracked[fd] = inside;
        if (inside) gFdPath[fd] = name;
    }
    return fd;
}

// The calls made relative to a folder's descriptor (the data root's layer
// makes, opens, renames and removes every name in a folder it checked): each
// is counted and told as the call of the same name by path, the path being
// the folder's and the name. Calls relative to the current folder are the
// path calls' own business and pass as they are.
namespace {

std::string AtPath(int dirfd, const char* name) {
    if (!name) return {};
    if (*name == '/' || dirfd == AT_FDCWD) return name;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    char folder[4096];
    const ssize_t n = ::readlink(link, folder, sizeof folder - 1);
    if (n <= 0) return name;
    std::string path(folder, std::size_t(n));
    if (std::strcmp(name, ".") != 0 && *name) path += '/' + std::string(name);
    return path;
}

// A temporary of the safe writer: made new, its name "<target>.tmp." and six
// characters, as mkostemp makes one (see CountedCallHooks::temporaries).
bool IsWritersTemporary(const char* name, int flags) {
    if ((flags & (O_CREAT | O_EXCL)) != (O_CREAT | O_EXCL)) return false;
    const std::size_t n = std::strlen(name);
    return n > 11 && std::strncmp(name + n - 11, ".tmp.", 5) == 0;
}

int OpenAtCounted(int dirfd, const char* name, int flags, mode_t mode) {
    if (dirfd == AT_FDCWD || (flags & O_PATH)) return int(::syscall(SYS_openat, dirfd, name, flags, mode));
    const std::string path = AtPath(dirfd, name);
    const bool temporary = IsWritersTemporary(name, flags);
    const bool inside = InWatchedFolder(path.c_str()) && (!temporary || CountedCalls().temporaries);
    StepIf(inside);
    Seen(inside, "open", path.c_str());
    if (inside && CountedCalls().refuseOpen)
        if (const int refused = CountedCalls().refuseOpen(path.c_str())) {
            errno = refused;
            return -1;
        }
    if (FailsNow(inside, path.c_str())) return -1;
    const int fd = int(::syscall(SYS_openat, dirfd, name, flags, mode));
    if (fd >= 0 && fd < kMaxFd) {
        gTracked[fd] = inside;
        if (inside) gFdPath[fd] = path;
    }
    return fd;
}

int RenameAtCounted(int fromFd, const char* from, int toFd, const char* to, unsigned flags) {
    if (fromFd == AT_FDCWD && toFd == AT_FDCWD) return int(::syscall(SYS_renameat2, fromFd, from, toFd, to, flags));
    const std::string a = AtPath(fromFd, from), b = AtPath(toFd, to);
    const bool inside = InWatchedFolder(a.c_str()) || InWatchedFolder(b.c_str());
    StepIf(inside);
    Seen(inside, "rename", a.c_str(), b.c_str());
    if (PathFailsNow(b.c_str())) return -1;
    const int done = int(::syscall(SYS_renameat2, fromFd, from, toFd, to, flags));
    if (done == 0) Renamed(inside, a.c_str(), b.c_str());
    return done;
}

} // namespace

extern "C" int openat(int dirfd, const char* name, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = ModeOf(flags, ap);
    va_end(ap);
    return OpenAtCounted(dirfd, name, flags, mode);
}
extern "C" int openat64(int dirfd, const char* name, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = ModeOf(flags, ap);
    va_end(ap);
    return OpenAtCounted(dirfd, name, flags, mode);
}
extern "C" int renameat(int fromFd, const char* from, int toFd, const char* to) noexcept {
    return RenameAtCounted(fromFd, from, toFd, to, 0);
}
extern "C" int renameat2(int fromFd, const char* from, int toFd, const char* to, unsigned flags) noexcept {
    return RenameAtCounted(fromFd, from, toFd, to, flags);
}
extern "C" int unlinkat(int dirfd, const char* name, int flags) noexcept {
    if (dirfd == AT_FDCWD) return int(::syscall(SYS_unlinkat, dirfd, name, flags));
    const std::string path = AtPath(dirfd, name);
    StepIf(InWatchedFolder(path.c_str()));
    if (!(flags & AT_REMOVEDIR))
        if (const int refused = CountedCalls().refuseUnlink ? CountedCalls().refuseUnlink(path.c_str()) : 0) {
            errno = refused;
            return -1;
        }
    if (PathFailsNow(path.c_str())) return -1;
    return int(::syscall(SYS_unlinkat, dirfd, name, flags));
}
extern "C" int linkat(int fromFd, const char* from, int toFd, const char* to, int flags) noexcept {
    if (fromFd == AT_FDCWD && toFd == AT_FDCWD) return int(::syscall(SYS_linkat, fromFd, from, toFd, to, flags));
    const std::string a = AtPath(fromFd, from), b = AtPath(toFd, to);
    const bool inside = InWatchedFolder(a.c_str()) || InWatchedFolder(b.c_str());
    StepIf(inside);
    Seen(inside, "link", a.c_str(), b.c_str());
    if (PathFailsNow(b.c_str())) return -1;
    return int(::syscall(SYS_linkat, fromFd, from, toFd, to, flags));
}
// A look at a name in a folder's descriptor, as lstat by path.
static int StatAtCounted(int dirfd, const char* name, struct stat* st, int flags) {
    if (kem::test::gLooksMayFail && dirfd != AT_FDCWD && name && *name) {
        const std::string path = AtPath(dirfd, name);
        Seen(InWatchedFolder(path.c_str()), "stat", path.c_str());
        if (PathFailsNow(path.c_str())) return -1;
    }
    return int(::syscall(SYS_newfstatat, dirfd, name, st, flags));
}
extern "C" int fstatat(int dirfd, const char* name, struct stat* st, int flags) noexcept {
    return StatAtCounted(dirfd, name, st, flags);
}
extern "C" int fstatat64(int dirfd, const char* name, struct stat64* st, int flags) noexcept {
    return StatAtCounted(dirfd, name, reinterpret_cast<struct stat*>(st), flags);
}
extern "C" int mkdirat(int dirfd, const char* name, mode_t mode) noexcept {
    if (dirfd == AT_FDCWD) return int(::syscall(SYS_mkdirat, dirfd, name, mode));
    const std::string path = AtPath(dirfd, name);
    StepIf(InWatchedFolder(path.c_str()));
    if (PathFailsNow(path.c_str())) return -1;
    return int(::syscall(SYS_mkdirat, dirfd, name, mode));
}
