// Packs a business file of about 2 GiB (genbook's year several times over,
// under other year numbers) into a backup archive, copies the archive to
// another folder as the copy step of the backup window does, and unpacks it
// again; prints the time and speed of each against a plain read of the same
// files, and the peak memory after each, which stays bounded whatever the
// file sizes.
#include <sys/resource.h>

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "backup/BackupFiles.h"
#include "platform/FileSystem.h"
#include "platform/ProcessMemory.h"
#include "shared/mdlZip.h"
#include "genbook.h"

using namespace kem;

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
    if (!ZipFileList(dataRoot, items, archive, {}, &error)) {
        std::printf("backup failed: %s\n", qPrintable(error));
        return 1;
    }
    const double zipS = t.elapsed() / 1000.0;
    const long zipPeak = PeakMiB();
    const QString copy = dir.filePath(QStringLiteral("copy/0001_KEM.zip"));
    QDir().mkpath(dir.filePath(QStringLiteral("copy")));
    t.restart();
    if (!CopyFileTo(archive, copy, true)) {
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
    std::printf("plain read: %.2f s (%.0f MiB/s)\n", readS, mib / readS);
    const double archiveMib = double(QFile(archive).size()) / (1 << 20);
    std::printf("backup:     %.2f s (%.0f MiB/s), archive %.0f MiB, peak memory %ld MiB\n", zipS, mib / zipS,
                archiveMib, zipPeak);
    std::printf("copy:       %.2f s (%.0f MiB/s), peak memory %ld MiB\n", copyS, archiveMib / copyS, copyPeak);
    std::printf("restore:    %.2f s (%.0f MiB/s)\n", unzipS, mib / unzipS);
    std::printf("peak memory: %ld MiB\n", PeakMiB());
    return 0;
}
