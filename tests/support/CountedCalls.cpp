#include "support/CountedCalls.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kem::test {

QByteArray gWatchedFolder;
long gSteps = 0;
long gKillAtStep = 0;

CountedCallHooks& CountedCalls() {
    static CountedCallHooks hooks;
    return hooks;
}

bool InWatchedFolder(const char* path) {
    return path && !gWatchedFolder.isEmpty() &&
           std::strncmp(path, gWatchedFolder.constData(), size_t(gWatchedFolder.size())) == 0;
}

} // namespace kem::test

using kem::test::CountedCalls;
using kem::test::gKillAtStep;
using kem::test::gSteps;
using kem::test::InWatchedFolder;

namespace {

constexpr int kMaxFd = 4096;
bool gTracked[kMaxFd];  // descriptors opened below the watched folder

void Step() {
    if (++gSteps == gKillAtStep) ::kill(::getpid(), SIGKILL);
}
void StepIf(bool inside) {
    if (inside) Step();
}
void Seen(bool inside, const char* call, const char* path, const char* to = nullptr) {
    if (inside && CountedCalls().seen) CountedCalls().seen(call, path, to);
}
bool Tracked(int fd) { return fd >= 0 && fd < kMaxFd && gTracked[fd]; }

int OpenCounted(const char* path, int flags, mode_t mode) {
    const bool inside = InWatchedFolder(path);
    StepIf(inside);
    Seen(inside, "open", path);
    const int fd = int(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
    if (fd >= 0 && fd < kMaxFd) gTracked[fd] = inside;
    return fd;
}
mode_t ModeOf(int flags, va_list ap) { return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(ap, int)) : 0; }

} // namespace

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
extern "C" ssize_t write(int fd, const void* buf, size_t n) {
    StepIf(Tracked(fd));
    return ::syscall(SYS_write, fd, buf, n);
}
extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
    StepIf(Tracked(fd));
    return ::syscall(SYS_pwrite64, fd, buf, n, at);
}
extern "C" ssize_t pwrite64(int fd, const void* buf, size_t n, off_t at) {
    StepIf(Tracked(fd));
    return ::syscall(SYS_pwrite64, fd, buf, n, at);
}
extern "C" int fsync(int fd) {
    StepIf(Tracked(fd));
    return int(::syscall(SYS_fsync, fd));
}
extern "C" int fdatasync(int fd) {
    StepIf(Tracked(fd));
    return int(::syscall(SYS_fdatasync, fd));
}
extern "C" int fchmod(int fd, mode_t mode) noexcept {
    StepIf(Tracked(fd));
    return int(::syscall(SYS_fchmod, fd, mode));
}
extern "C" int ftruncate(int fd, off_t size) noexcept {
    StepIf(Tracked(fd));
    return int(::syscall(SYS_ftruncate, fd, size));
}
extern "C" int close(int fd) {
    if (Tracked(fd)) {
        Step();
        gTracked[fd] = false;
    }
    return int(::syscall(SYS_close, fd));
}
extern "C" int mkdir(const char* path, mode_t mode) noexcept {
    StepIf(InWatchedFolder(path));
    return int(::syscall(SYS_mkdirat, AT_FDCWD, path, mode));
}
extern "C" int rmdir(const char* path) noexcept {
    StepIf(InWatchedFolder(path));
    return int(::syscall(SYS_unlinkat, AT_FDCWD, path, AT_REMOVEDIR));
}
extern "C" int rename(const char* from, const char* to) noexcept {
    StepIf(InWatchedFolder(from) || InWatchedFolder(to));
    return int(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}
extern "C" int link(const char* from, const char* to) noexcept {
    const bool inside = InWatchedFolder(from) || InWatchedFolder(to);
    StepIf(inside);
    Seen(inside, "link", from, to);
    return int(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}
extern "C" int unlink(const char* path) noexcept {
    const bool inside = InWatchedFolder(path);
    StepIf(inside);
    if (CountedCalls().refuseUnlink && CountedCalls().refuseUnlink(path)) {
        errno = EACCES;
        return -1;
    }
    return int(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}
