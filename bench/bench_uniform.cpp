// The uniform-structure export over genbook's year of 1,000,000 journal
// movements: the account totals the window computes when it opens and the
// full run, which writes BKMVDATA.TXT (about 190 MiB), its compressed copy
// BKMVDATA.zip and INI.TXT, with the files in the page cache.
//
// Prints each part against a plain read of the files it scans (in 1 MiB
// blocks), and the whole export against the plain input and output it cannot
// do without: a plain read of what it scans and a plain write of files of
// the sizes it writes, flushed to disk as the run flushes them; the best of
// five rounds of each. A run that writes 190 MiB costs far more than three
// reads of 300 MiB from memory, so the pass is on the second ratio: exit
// status 2 when it is above 3.
#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "exports/UniformExport.h"
#include "platform/ProcessMemory.h"
#include "genbook.h"
#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"

using namespace kem;

namespace {

constexpr double kLimit = 3.0;

// Seconds to read the files whole in 1 MiB blocks, best of three; their
// size in `bytes`.
double PlainRead(const QStringList& winPaths, qint64& bytes) {
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        bytes = 0;
        QElapsedTimer t;
        t.start();
        for (const QString& p : winPaths) {
            QFile f(HostPath(p));
            if (!f.open(QIODevice::ReadOnly)) continue;
            qint64 got = 0;
            while ((got = f.read(buffer.data(), buffer.size())) > 0) bytes += got;
        }
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

// Seconds to write files of these sizes in 1 MiB blocks, each flushed to
// disk and put in place.
double PlainWrite(const QString& folder, const std::vector<qint64>& sizes) {
    const QByteArray block(1 << 20, ' ');
    QElapsedTimer t;
    t.start();
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        FileRewrite out(folder + QStringLiteral("\\plain%1.txt").arg(i), QString());
        for (qint64 left = sizes[i]; left > 0; left -= block.size())
            out.write(block.constData(), std::min<qint64>(left, block.size()));
        out.commit();
    }
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    for (std::size_t i = 0; i < sizes.size(); ++i) DeleteFile(folder + QStringLiteral("\\plain%1.txt").arg(i));
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    kem::KeepFreedMemory(); // as the program does
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    bench::UseHostFolder(dir.path());
    bench::BookSize size;
    bench::SelectBook(size.tik, size.year);
    bench::GenerateBook(size);
    bench::SelectBook(size.tik, size.year);
    gDrive = QStringLiteral("C");
    gRecHkm.OsekMorshe.set(QStringLiteral("514713288"));
    WriteFileAtomically(gRoot + QStringLiteral("publisher.ini"),
                        "[General]\r\nSoftwareRegistrationNumber=2468\r\nManufacturerVatNumber=512345679\r\n"
                        "ManufacturerName=Maker Ltd\r\n");
    OpenFileKlt();
    OpenFileInd();
    OpenFileLkh();
    FindSystemIndexAccounts();

    const QStringList totalsFiles = {gIndPath + QStringLiteral("klt"), gIndPath + QStringLiteral("ind")};
    QStringList runFiles = totalsFiles;
    runFiles << gIndPath + QStringLiteral("lkh");
    for (const char* ext : {"hir", "him", "hhr", "hhm", "khr", "khm", "kdr", "kdm", "mr1", "mm1", "kbr", "kbm", "hfr",
                            "hfm", "thr", "thm", "tzr", "tzm", "hsr", "hsm", "zsr", "zsm"})
        runFiles << gMismachPath + QLatin1String(ext);
    qint64 totalsBytes = 0, runBytes = 0;
    const double totalsRead = PlainRead(totalsFiles, totalsBytes);
    const double runRead = PlainRead(runFiles, runBytes);

    // Five rounds of the totals and the run, each followed by a plain write
    // of files of the sizes the run wrote; the files of a round are removed
    // before the next, outside the times.
    double totalsS = 1e9, runS = 1e9, runWrite = 1e9;
    ExportTotals totals;
    UniformRun run;
    UniformResult r;
    std::vector<qint64> written;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        totals = LoadExportTotals();
        const double totalsI = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        run = UniformRun{};
        r = RunFullExport(totals, run, QDateTime::currentDateTime());
        const double runI = double(t.nsecsElapsed()) / 1e9;
        if (!r.ok) {
            std::printf("export failed: %s\n", qPrintable(r.error));
            return 1;
        }
        written = {FileSize(r.folder + QStringLiteral("\\BKMVDATA.TXT")),
                   FileSize(r.folder + QStringLiteral("\\BKMVDATA.zip")),
                   FileSize(r.folder + QStringLiteral("\\INI.TXT"))};
        RemoveUniformFiles(r.folder);
        DeleteFile(r.folder + QStringLiteral("\\INI.TXT"));
        const double writeI = PlainWrite(r.folder, written);
        std::printf("round %d: totals %.3f s, run %.3f s, plain write %.3f s\n", i + 1, totalsI, runI, writeI);
        totalsS = std::min(totalsS, totalsI);
        runS = std::min(runS, runI);
        runWrite = std::min(runWrite, writeI);
    }
    const double ratio = (totalsS + runS) / (totalsRead + runRead + runWrite);

    const double mib = double(1 << 20);
    std::printf("journal: %d movements, %d index accounts, %d customers\n", gKltCount, gIndCount, gLkhCount);
    std::printf("plain read:  journal and index %.0f MiB %.3f s; with the customer index and documents %.0f MiB %.3f s\n",
                double(totalsBytes) / mib, totalsRead, double(runBytes) / mib, runRead);
    std::printf("plain write: BKMVDATA.TXT %.0f MiB, BKMVDATA.zip %.0f MiB and INI.TXT, flushed: %.3f s (best)\n",
                double(written[0]) / mib, double(written[1]) / mib, runWrite);
    std::printf("account totals: %.3f s, %.2f x its plain read (best)\n", totalsS, totalsS / totalsRead);
    std::printf("full export:    %.3f s, %.2f x its plain read (best; %d B100, %d B110 records)\n", runS,
                runS / runRead, run.countB100, run.countB110);
    const bool pass = ratio <= kLimit;
    std::printf("the export against its plain read and write (best times): %.2f (%s)\n", ratio,
                pass ? "PASS, within 3" : "FAIL, above 3");
    return pass ? 0 : 2;
}
