// The uniform-structure export over genbook's year: the account totals the
// window computes when it opens, then the full run (B100 and B110 sections,
// the frame and INI.TXT); the times, the size of the data file, and exit
// status 2 when the whole takes 5 s or more.
#include <cstdio>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "exports/UniformExport.h"
#include "genbook.h"
#include "platform/FileSystem.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"

using namespace kem;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    bench::UseHostFolder(dir.path());
    bench::BookSize size;
    bench::SelectBook(size.tik, size.year);
    bench::GenerateBook(size);
    bench::SelectBook(size.tik, size.year);
    gDrive = QStringLiteral("C");
    gRecHkm.OsekMorshe.set(QStringLiteral("514713288"));
    OpenFileKlt();
    OpenFileInd();
    OpenFileLkh();
    FindSystemIndexAccounts();

    QElapsedTimer t;
    t.start();
    const ExportTotals totals = LoadExportTotals();
    const double totalsS = t.elapsed() / 1000.0;
    t.restart();
    UniformRun run;
    const UniformResult r = RunFullExport(totals, run, QDateTime::currentDateTime());
    const double runS = t.elapsed() / 1000.0;
    if (!r.ok) {
        std::printf("export failed: %s\n", qPrintable(r.error));
        return 1;
    }
    const double mib = double(FileSize(r.folder + QStringLiteral("\\BKMVDATA.TXT"))) / (1 << 20);
    std::printf("journal: %d movements, %d index accounts, %d customers\n", gKltCount, gIndCount, gLkhCount);
    std::printf("account totals: %.2f s\n", totalsS);
    std::printf("full export:    %.2f s (%d B100, %d B110 records, BKMVDATA.TXT %.0f MiB)\n", runS, run.countB100,
                run.countB110, mib);
    const bool pass = totalsS + runS < 5.0;
    std::printf("%s\n", pass ? "PASS" : "FAIL (5 s or more)");
    return pass ? 0 : 2;
}
