// Packs a business file of about 2 GiB (genbook's year several times over,
// under other year numbers) into a backup archive, copies the archive to
// another folder as the copy step of the backup window does, and unpacks it
// again; then swaps the unpacked files into the business file as a restore
// does, and undoes a swap of them cut off half-way (a child killed at its
// middle replacement) as the next entry does, reading every original, copy
// and kept original once. Prints the time and speed of each against a plain
// read of the same files, and the peak memory after each, which stays
// bounded whatever the file sizes.
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "backup/BackupFiles.h"
#include "platform/FileSystem.h"
#include "platform/ProcessMemory.h"
#include "platform/WrittenFile.h"
#include "shared/mdlZip.h"
#include "shared/restoreswap.h"
#include "genbook.h"

using namespace kem;

// A child that swaps kills itself at its n-th rename into the folder.
namespace {
QByteArray gCutFolder;  // with its closing "/"
long gCutAtRename = 0;
long gRenames = 0;
} // namespace

namespace {
// Counts a rename whose target lies in the folder, and kills the process at
// the n-th.
void CountRename(const std::string& to) {
    if (gCutAtRename > 0 && std::strncmp(to.c_str(), gCutFolder.constData(), size_t(gCutFolder.size())) == 0 &&
        ++gRenames == gCutAtRename)
        ::kill(::getpid(), SIGKILL);
}
// The path a name relative to a folder's descriptor stands for (the layer
// renames beneath the folders it checked).
std::string AtPath(int dirfd, const char* name) {
    if (*name == '/' || dirfd == AT_FDCWD) return name;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    char folder[4096];
    const ssize_t n = ::readlink(link, folder, sizeof folder - 1);
    return n <= 0 ? std::string(name) : std::string(folder, std::size_t(n)) + '/' + name;
}
} // namespace

extern "C" int rename(const char* from, const char* to) noexcept {
    CountRename(to);
    return int(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}
extern "C" int renameat(int fromFd, const char* from, int toFd, const char* to) noexcept {
    if (gCutAtRename > 0) CountRename(AtPath(toFd, to));
    return int(::syscall(SYS_renameat, fromFd, from, toFd, to));
}
extern "C" int renameat2(int fromFd, const char* from, int toFd, const char* to, unsigned flags) noexcept {
    if (gCutAtRename > 0) CountRename(AtPath(toFd, to));
    return int(::syscall(SYS_renameat2, fromFd, from, toFd, to, flags));
}

namespace {

long PeakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

qint64 PlainRead(const QString& root, const QStringList& items) {
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (const QString& item : items) {
        QFile f(root + u'/' + item);
        if (!f.open(QIODevice::ReadOnly)) continue;
        qint64 got;
        while ((got = f.read(block.data(), block.size())) > 0) total += got;
    }
    return total;
}

} // namespace

int main(int argc, char** argv) {
    kem::KeepFreedMemory(); // as the program does
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("c"));
    bench::UseHostFolder(root);
    // One year of genbook is about 300 MiB; seven years make the 2 GiB file.
    for (int year = 2018; year <= 2024; ++year) {
        bench::BookSize size;
        size.year = year;
        bench::SelectBook(size.tik, year);
        bench::GenerateBook(size);
    }
    const QString dataRoot = root + QStringLiteral("/kem_win");
    const QStringList items = BackupItems(1, dataRoot, QStringLiteral("0001"), 2024);
    const qint64 bytes = PlainRead(dataRoot, items);  // also brings the files into the page cache
    const double mib = double(bytes) / (1 << 20);
    std::printf("business file: %d files, %.0f MiB\n", int(items.size()), mib);

    QElapsedTimer t;
    t.start();
    PlainRead(dataRoot, items);
    const double readS = t.elapsed() / 1000.0;

    const QString archive = dir.filePath(QStringLiteral("0001_KEM.zip"));
    t.restart();
    QString error;
    WrittenFile built;
    if (!ZipFileList(dataRoot, items, archive, {}, &error, &built)) {
        std::printf("backup failed: %s\n", qPrintable(error));
        return 1;
    }
    const double zipS = t.elapsed() / 1000.0;
    const long zipPeak = PeakMiB();
    const QString copy = dir.filePath(QStringLiteral("copy/0001_KEM.zip"));
    QDir().mkpath(dir.filePath(QStringLiteral("copy")));
    t.restart();
    // The archive as it was written, read back so as it is copied.
    if (!CopyWrittenFileTo(built, copy, true).copied()) {
        std::printf("copy failed\n");
        return 1;
    }
    const double copyS = t.elapsed() / 1000.0;
    const long copyPeak = PeakMiB();
    QFile::remove(copy);
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    t.restart();
    if (!UnzipArchive(out, archive, {}, &error)) {
        std::printf("restore failed: %s\n", qPrintable(error));
        return 1;
    }
    const double unzipS = t.elapsed() / 1000.0;

    // The unpacked files swapped into the business file, all or none.
    const QString live = dataRoot + QStringLiteral("/0001");
    const QString journal = live + QStringLiteral("/.restore.journal");
    std::vector<FileReplacement> files;
    for (const QString& rel : FilesUnder(out + QStringLiteral("/0001")))
        files.push_back({out + QStringLiteral("/0001/") + rel, live + u'/' + rel});
    t.restart();
    const SwapResult swapped = ReplaceFilesAllOrNone(files, journal);
    const double swapS = t.elapsed() / 1000.0;
    if (!swapped.replaced) {
        std::printf("swap failed at %s\n", qPrintable(swapped.failedAt));
        return 1;
    }
    // The same swap cut off after half its replacements (the journal's two
    // renames first), and undone.
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        gCutFolder = QFile::encodeName(live) + '/';
        gCutAtRename = 2 + long(files.size()) / 2 + 1;
        ReplaceFilesAllOrNone(files, journal);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSIGNALED(status)) {
        std::printf("the swap cut off half-way was not cut off\n");
        return 1;
    }
    t.restart();
    const SwapRecovery undone = FinishInterruptedSwap(journal);
    const double undoS = t.elapsed() / 1000.0;
    // The archive holds the files as they are: the originals are found in
    // place or kept, read all the same.
    if (undone.kind == SwapRecovery::Kind::Failed || SwapPending(journal)) {
        std::printf("the swap cut off half-way was not undone\n");
        return 1;
    }
    std::printf("plain read: %.2f s (%.0f MiB/s)\n", readS, mib / readS);
    const double archiveMib = double(QFile(archive).size()) / (1 << 20);
    std::printf("backup:     %.2f s (%.0f MiB/s), archive %.0f MiB, peak memory %ld MiB\n", zipS, mib / zipS,
                archiveMib, zipPeak);
    std::printf("copy:       %.2f s (%.0f MiB/s), peak memory %ld MiB\n", copyS, archiveMib / copyS, copyPeak);
    std::printf("restore:    %.2f s (%.0f MiB/s)\n", unzipS, mib / unzipS);
    std::printf("swap:       %.2f s (%.0f MiB/s), %d files\n", swapS, mib / swapS, int(files.size()));
    std::printf("undo:       %.2f s (%.0f MiB/s) of a swap cut off half-way\n", undoS, mib / undoS);
    std::printf("peak memory: %ld MiB\n", PeakMiB());
    return 0;
}
