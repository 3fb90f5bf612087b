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
#include <cstring>
#include <vector>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "benchjob.h"
#include "docprint/HadpasaRun.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "printengine/PageRenderer.h"
#include "printengine/PrinterOutput.h"
#include "printengine/SpoolJob.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/globals.h"
#include "shared/reclkh.h"

using namespace kem;

namespace {

template <class R> R Zeroed() {
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}

class Boxes : public HadpasaWindow {
public:
    HadpasaControls controls() const override { return c; }
    HadpasaControls c;
};

void WriteBook(int documents, int customers) {
    gRoot = QStringLiteral("C:\\kem_win\\");
    gTikNumber = gTikFolderNumber = QStringLiteral("0001");
    gTikStem = QStringLiteral("000124");
    BuildPathPrefixes();
    CreateFolder(TikFolder());

    RecordFile hms;
    hms.open(gMismachPath + QStringLiteral("hms"), 1024);
    RecHms h = Zeroed<RecHms>();
    h.firstNumber = 1;
    h.copies.set(QStringLiteral("2"));
    for (auto& l : h.remarks) l.clear();
    h.remarks[0].set(QStringLiteral("תודה שקניתם אצלנו"));
    hms.write(kMismachHesh, h);

    std::vector<RecLkh> lkh(std::size_t(customers), NewLkhRecord());
    for (int i = 0; i < customers; ++i) {
        lkh[std::size_t(i)].name.set(QStringLiteral("לקוח מספר %1").arg(i + 1));
        lkh[std::size_t(i)].code.set(QStringLiteral("K%1").arg(i + 1));
        lkh[std::size_t(i)].street.set(QStringLiteral("הרצל"));
        lkh[std::size_t(i)].town.set(QStringLiteral("תל אביב"));
        lkh[std::size_t(i)].dealerNumber.set(QStringLiteral("5123456%1").arg(i % 100, 2, 10, QChar('0')));
    }
    RecordFile lkhFile;
    lkhFile.open(gIndPath + QStringLiteral("lkh"), kLkhRecordLength);
    lkhFile.writeRecords(1, lkh.data(), customers);

    std::vector<RecMismachHead> heads(static_cast<std::size_t>(documents));
    std::vector<RecMismachLine> lines;
    lines.reserve(std::size_t(documents) * 3);
    for (int d = 0; d < documents; ++d) {
        RecMismachHead& hd = heads[std::size_t(d)];
        hd = Zeroed<RecMismachHead>();
        hd.Customer = std::int16_t(d % customers + 1);
        hd.Number = d + 1;
        hd.Date.set(QStringLiteral("%1%2").arg(d % 28 + 1, 2, 10, QChar('0')).arg(QStringLiteral("032024")));
        hd.FirstLine = std::int32_t(lines.size()) + 1;
        hd.ForText1.set(QStringLiteral("שירותי ייעוץ לחודש מרץ"));
        hd.ForText2.clear();
        hd.Structure.set(QStringLiteral("0"));
        hd.PrintedOriginal.set(QStringLiteral("0"));
        hd.ExecCaseNo.clear();
        for (int k = 0; k < 3; ++k) {
            RecMismachLine l = Zeroed<RecMismachLine>();
            l.Customer = hd.Customer;
            l.Number = d + 1;
            l.IncomeCode = std::int16_t(k + 1);
            l.SumNet = 100.0 * (k + 1);
            l.SumGross = 117.0 * (k + 1);
            l.Details.set(QStringLiteral("פריט %1 של מסמך %2").arg(k + 1).arg(d + 1));
            lines.push_back(l);
        }
    }
    RecordFile head, line;
    head.open(gMismachPath + QStringLiteral("mr1"), 1024);
    line.open(gMismachPath + QStringLiteral("mm1"), 1024);
    head.writeRecords(1, heads.data(), documents);
    line.writeRecords(1, lines.data(), std::int32_t(lines.size()));

    std::vector<RecHkz> hkz(static_cast<std::size_t>(documents));
    for (int d = 0; d < documents; ++d) {
        RecHkz& r = hkz[std::size_t(d)];
        r = Zeroed<RecHkz>();
        r.invoiceNumber.set(QString::number(d + 1));
        r.totalText.clear();
        r.vatText.clear();
        r.allocation.set(d % 2 ? QString::number(900000000 + d) : QString());
        r.blank58.clear();
    }
    RecordFile hkzFile;
    hkzFile.open(gIndPath + QStringLiteral("hkz"), 384);
    hkzFile.writeRecords(1, hkz.data(), documents);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int documents = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    const int copies = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    QTemporaryDir dir;
    if (!bench::UseTempDrive(dir)) return 1;
    SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
    WriteBook(documents, 2000);

    gHadpasaMode = 1;
    gMismachKind = kMismachHesh;
    OpenFileHms();
    gHmsFile.read(kMismachHesh, gRecHms);
    gFirstMismachNumber = gRecHms.firstNumber;
    OpenMismachHesh();
    LoadMismachRemarks();
    Boxes w;
    w.c.txtFromNumber = QStringLiteral("1");
    w.c.txtToNumber = QString::number(documents);
    w.c.txtOtek = QString::number(copies);
    HadpasaRun run(w);

    QElapsedTimer t;
    t.start();
    run.cmdIshur_Click();
    const double runSeconds = double(t.nsecsElapsed()) / 1e9;
    TiloPrintEngine& e = PrintEngine();

    t.restart();
    SpoolJob job = SpoolJob::FromEngine(e);
    PageRenderer renderer(job);
    std::vector<int> all;
    for (int k = 1; k <= renderer.pageCount(); ++k) all.push_back(k);
    const QString pdf = HostPath(QStringLiteral("C:\\kem_win\\docs.pdf"));
    PrintPassOptions opt;
    opt.resolution = 600;
    const bool ok = WritePdfFile(pdf, renderer, all, opt, QStringLiteral("docs"));
    const double pdfSeconds = double(t.nsecsElapsed()) / 1e9;

    std::printf("printed %lld documents x %d copies: %d pages, %d items in %.2f s\n",
                static_cast<long long>(run.mPrintedNumbers.size()), copies, renderer.pageCount(), e.ItemCount,
                runSeconds);
    std::printf("wrote the PDF in %.2f s (%.1f MB)%s\n", pdfSeconds, double(QFileInfo(pdf).size()) / 1e6,
                ok ? "" : " (FAILED)");
    std::printf("together %.2f s\n", runSeconds + pdfSeconds);
    e.Unload();
    CloseMismachFiles();
    DriveMap::clear();
    if (!ok) return 1;
    return runSeconds + pdfSeconds < 60.0 ? 0 : 2;
}
