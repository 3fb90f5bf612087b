// bench_print [pages]
//
// Records a long print job the way a ledger report does: per page a header
// line, twelve lines of three columns (a date, a text and an amount marked
// as a clickable row, then a new line) and the page's
// footer, about 50 items a page; 10,000 pages by default, about 500,000
// items and 256 MB of spool. It runs a job of a tenth of the pages first and
// compares the time per item of the two: recording is linear when they stay
// close. Prints the times, the spool size and the peak memory. The spool is
// written into a temporary folder that is removed at the end.
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "benchjob.h"
#include "platform/DriveMap.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"

using namespace kem;

namespace {

long PeakRssKb() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

struct Run {
    double seconds = 0;
    std::int32_t items = 0;
    std::int16_t pages = 0;
};

Run RecordJob(int pages) {
    TiloPrintEngine& e = PrintEngine();
    QElapsedTimer t;
    t.start();
    QString path = QStringLiteral("C:\\kem_win\\tilotochnot");
    e.StartTiloPrintPreview(path, false);
    bench::RecordLedgerPages(e, pages);
    e.printLastPage();
    Run r;
    r.seconds = double(t.nsecsElapsed()) / 1e9;
    r.items = e.ItemCount;
    r.pages = e.gtPageNumber();
    return r;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int pages = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    if (!bench::UseTempDrive(dir)) return 1;

    const long rssStart = PeakRssKb();
    const Run small = RecordJob(std::max(1, pages / 10));
    const Run big = RecordJob(pages);
    const qint64 spool = QFileInfo(HostPath(QStringLiteral("tilo.rpt"))).size();
    const double perSmall = small.seconds / small.items * 1e6;
    const double perBig = big.seconds / big.items * 1e6;
    std::printf("job of %d pages: %d items in %.3f s (%.2f us an item)\n", int(small.pages), small.items,
                small.seconds, perSmall);
    std::printf("job of %d pages: %d items in %.3f s (%.2f us an item)\n", int(big.pages), big.items, big.seconds,
                perBig);
    std::printf("time per item, large over small job: %.2f (1.0 = linear)\n", perBig / perSmall);
    std::printf("spool tilo.rpt: %.1f MB; clickable-row runs kept: %zu\n", double(spool) / 1e6,
                PrintEngine().HotRows.runCount());
    std::printf("peak memory: %.1f MB (%.1f MB at start)\n", double(PeakRssKb()) / 1024.0, double(rssStart) / 1024.0);
    PrintEngine().Unload();
    DriveMap::clear();
    return perBig / perSmall < 2.0 ? 0 : 2;
}
