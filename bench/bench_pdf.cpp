// bench_pdf [pages]
//
// Writes a recorded print job to a PDF file the way the preview's PDF button
// does (the page renderer onto QPdfWriter, A4, every page in its own
// orientation): a ledger-like job of about 50 items a page, 1,000 pages by
// default. Prints the recording and writing times, the pages written per
// second and the file's size; the exit code is 2 when writing runs at fewer
// than 100 pages a second. The spool and the PDF are written into a
// temporary folder that is removed at the end.
#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "benchjob.h"
#include "platform/DriveMap.h"
#include "printengine/PageRenderer.h"
#include "printengine/PrinterOutput.h"
#include "printengine/SpoolJob.h"
#include "printengine/TiloPrintEngine.h"

using namespace kem;

namespace {

void RecordJob(TiloPrintEngine& e, int pages) {
    QString path = QStringLiteral("C:\\kem_win\\tilotochnot");
    e.StartTiloPrintPreview(path, false);
    e.sFontName(QStringLiteral("David"));
    e.sFontSize(10);
    for (int p = 0; p < pages; ++p) {
        e.sFontbold(true);
        e.sFontSize(14);
        e.centerIT(QStringLiteral("כרטיס הנהלת חשבונות - דף ") + QString::number(p + 1), 2);
        e.sFontSize(10);
        e.sFontbold(false);
        std::int32_t entr = 2, kind = 1;
        e.fxPrintingChars(0, 0, 45, 0, entr, kind);
        for (int line = 0; line < 12; ++line) {
            const int n = p * 12 + line;
            e.sCurrentX(e.gtRightMargin());
            e.printText(QStringLiteral("%1/%2/2024").arg(n % 28 + 1, 2, 10, QChar('0')).arg(n % 12 + 1, 2, 10, QChar('0')), 1);
            e.sCurrentX(2500);
            e.printText(QStringLiteral("תנועה מספר ") + QString::number(n), 1);
            e.sCurrentX(5000);
            e.printText(QString::number(n * 17 % 100000) + QStringLiteral(".00"), 1);
            e.JumpToNextLine();
        }
        std::int16_t w = 1;
        e.printBox(600, e.gCurrentY(), 10800, e.gCurrentY() + 400, 0, 0, 13, w, 1, 0, QStringLiteral("סה\"כ"));
        if (p + 1 < pages) e.printPage();
    }
    e.printLastPage();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    QTemporaryDir dir;
    if (!bench::UseTempDrive(dir)) return 1;
    SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });

    TiloPrintEngine& e = PrintEngine();
    QElapsedTimer t;
    t.start();
    RecordJob(e, pages);
    const double recordSeconds = double(t.nsecsElapsed()) / 1e9;

    t.restart();
    const QString pdf = HostPath(QStringLiteral("C:\\kem_win\\bench.pdf"));
    int written = 0;
    const bool ok = bench::WriteJobPdf(e, pdf, QStringLiteral("bench"), &written);
    const double writeSeconds = double(t.nsecsElapsed()) / 1e9;
    const double rate = double(written) / writeSeconds;

    std::printf("recorded %d pages (%d items) in %.3f s\n", written, e.ItemCount, recordSeconds);
    std::printf("wrote %d pages to PDF in %.3f s: %.0f pages a second%s\n", written, writeSeconds, rate,
                ok ? "" : " (FAILED)");
    std::printf("PDF size: %.1f MB\n", double(QFileInfo(pdf).size()) / 1e6);
    e.Unload();
    DriveMap::clear();
    if (!ok) return 1;
    return rate >= 100.0 ? 0 : 2;
}
