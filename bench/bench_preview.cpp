// bench_preview [pages]
//
// Records a job of 1,000 pages (by default) the way a ledger report does,
// about 50 items a page, with the preview window registered, and times what
// the preview does when the job ends: the page index, the page list and the
// first page drawn. Then times drawing the last page, a page in the middle
// at 150 %, reading the job back from the working folder (one index pass)
// and a search that runs to the last item. Opening must stay under one
// second: it draws one page, not all of them. The spool is written into a
// temporary folder that is removed at the end.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "benchjob.h"
#include "platform/ProcessMemory.h"
#include "platform/DriveMap.h"
#include "printengine/PageRenderer.h"
#include "printengine/PreviewSearch.h"
#include "printengine/SpoolJob.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/frmTiloPP1RTL.h"

using namespace kem;

namespace {

double Seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }


} // namespace

int main(int argc, char** argv) {
    kem::KeepFreedMemory(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    QTemporaryDir dir;
    if (!bench::UseTempDrive(dir)) return 1;

    TiloPrintEngine& e = PrintEngine();
    frmTiloPP1RTL& w = InstallPrintPreview();
    w.showEngineWindow(e);
    QString path = QStringLiteral("C:\\kem_win\\tilotochnot");
    e.StartTiloPrintPreview(path, false);
    QElapsedTimer t;
    t.start();
    bench::RecordLedgerPages(e, pages);
    const double record = Seconds(t);

    // The job end shows the preview on its first page.
    t.restart();
    e.printLastPage();
    QCoreApplication::processEvents();
    const double open = Seconds(t);

    t.restart();
    w.cmd_Click(5);
    const double last = Seconds(t);
    t.restart();
    w.cboPage->setCurrentIndex(pages / 2);
    w.cboZoom->setCurrentIndex(13);
    const double zoomed = Seconds(t);

    t.restart();
    SpoolJob job = SpoolJob::Open();
    const double index = Seconds(t);
    t.restart();
    const bool found = FindInSpool(job, QStringLiteral("לא קיים בשום מקום"), 1).has_value();
    const double search = Seconds(t);

    std::printf("recorded %d pages, %d items in %.3f s\n", int(e.gtPageNumber()), e.ItemCount, record);
    std::printf("preview opened on page 1 in %.3f s (limit 1 s)\n", open);
    std::printf("last page drawn in %.3f s; middle page at 150 %% in %.3f s\n", last, zoomed);
    std::printf("job read back from the working folder: %d pages in %.3f s\n", job.pageCount(), index);
    std::printf("search through all %d items (%s) in %.3f s\n", job.itemCount(), found ? "found" : "not found", search);
    w.cmd_Click(0);
    delete &w;
    DriveMap::clear();
    return open < 1.0 ? 0 : 2;
}
