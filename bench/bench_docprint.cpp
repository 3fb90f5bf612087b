// bench_docprint [documents] [copies]
//
// Prints a range of issued tax invoices through the document print run, as
// the printing window's confirm does, and writes the job to a PDF file the
// way the preview's PDF button does. 5,000 invoices of three lines each,
// two copies, a customer index of 2,000 accounts and an allocation-number
// file of 5,000 records by default. Prints the times of the run and of the
// PDF; the exit code is 2 when both together take a minute or more.
#include <cstdio>
#include <cstdlib>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include "benchdocs.h"
#include "benchjob.h"
#include "docprint/HadpasaRun.h"
#include "genbook.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "shared/globals.h"
#include "printengine/TiloPrintEngine.h"

using namespace kem;

namespace {

class Boxes : public HadpasaWindow {
public:
    HadpasaControls controls() const override { return c; }
    HadpasaControls c;
};

} // namespace

int main(int argc, char** argv) {
    const int documents = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    const int copies = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    return bench::RunBench(argc, argv, "bench_docprint", [&] {
        QTemporaryDir dir;
        if (!bench::UseTempDrive(dir)) return 1;
        SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
        bench::PrepareInvoiceBook(documents, 2000, QStringLiteral("2"));
        gHadpasaMode = 1;
        LoadMismachRemarks();
        Boxes w;
        w.c.txtFromNumber = QStringLiteral("1");
        w.c.txtToNumber = QString::number(documents);
        w.c.txtOtek = QString::number(copies);
        HadpasaRun run(w);

        QElapsedTimer t;
        t.start();
        run.cmdIshur_Click();
        const double runSeconds = bench::Seconds(t);
        TiloPrintEngine& e = PrintEngine();

        t.restart();
        const QString pdf = HostPath(QStringLiteral("C:\\kem_win\\docs.pdf"));
        int pages = 0;
        const bool ok = bench::WriteJobPdf(e, pdf, QStringLiteral("docs"), &pages);
        const double pdfSeconds = bench::Seconds(t);

        std::printf("printed %lld documents x %d copies: %d pages, %d items in %.2f s\n",
                    static_cast<long long>(run.mPrintedNumbers.size()), copies, pages, e.ItemCount, runSeconds);
        std::printf("wrote the PDF in %.2f s (%.1f MB)%s\n", pdfSeconds, double(QFileInfo(pdf).size()) / 1e6,
                    ok ? "" : " (FAILED)");
        std::printf("together %.2f s\n", runSeconds + pdfSeconds);
        e.Unload();
        CloseMismachFiles();
        DriveMap::clear();
        if (!ok) return 1;
        return runSeconds + pdfSeconds < 60.0 ? 0 : 2;
    });
}
