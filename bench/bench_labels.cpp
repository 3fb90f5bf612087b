// Address labels benchmark, run by hand: genbook's year (its customer index of
// 30,000 accounts, a small journal) on a temporary drive; opens the label
// printing window (the list of customers, sorted by name), sorts it by town,
// and prints a label for every customer on sheets of 21 in rows of 3.
// Prints each time; the list and each sort should stay under a second.
// Usage: bench_labels [customers]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

#include "genbook.h"
#include "platform/ProcessMemory.h"
#include "platform/VsGrid.h"
#include "printengine/TiloPrintEngine.h"
#include "settings/frmMadbekot.h"
#include "settings/labels.h"
#include "shared/globals.h"
#include "shared/settingsfiles.h"

using namespace kem;

namespace {

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char** argv) {
    kem::KeepFreedMemory(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
    QTemporaryDir dir;
    bench::UseHostFolder(dir.path());
    bench::BookSize size;
    size.journalRecords = 1000;
    size.draftRecords = 0;
    if (argc > 1) size.customers = std::atoi(argv[1]);
    bench::SelectBook(size.tik, size.year);
    bench::GenerateBook(size);
    OpenFileKll();
    gRecKll.labelsPerPage = 21;
    gRecKll.labelsPerRow = 3;
    gRecKll.cmFromStartPage = 1;
    gRecKll.rightMargin = 0.5f;
    gRecKll.labelWidth = 7;
    gRecKll.labelHeight = 3.8f;

    QElapsedTimer t;
    t.start();
    auto* w = new frmHadpasatMadbekot;
    const double list = Ms(t);
    std::printf("label list: %d customers read and sorted by name in %.0f ms\n", w->grid()->Rows() - 1, list);
    t.restart();
    w->OptMiunClick(5);
    const double sort = Ms(t);
    std::printf("  sorted by town in %.0f ms\n", sort);
    t.restart();
    const std::vector<LabelCustomer> rows = w->listed();
    LabelRanges all{QStringLiteral("1"), QString::number(gLkhCount), QString(), QStringLiteral("תתתתת"), QString(),
                    QStringLiteral("תתתתת"), QStringLiteral("0"), QStringLiteral("99")};
    PrintLabels(rows, all);
    const double print = Ms(t);
    std::printf("  %zu labels recorded on %zu sheets in %.0f ms\n", rows.size(), (rows.size() + 20) / 21, print);
    delete w;
    const bool ok = list < 1000 && sort < 1000;
    std::printf("%s\n", ok ? "list and sort under a second" : "SLOWER THAN A SECOND");
    return ok ? 0 : 1;
}
