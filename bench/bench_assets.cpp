// Fixed-asset benchmark, run by hand: a register of 30,000 assets with its
// yearly depreciation file on a temporary drive.
//   (a) the book-mode openers: the book register and yearly file copied
//       from the tax files, then topped up by 10,000 further assets;
//   (b) the year's depreciation (CalcPhatShnati) of every asset;
//   (c) the asset register window loaded on the register (rows and totals),
//       and the save of one edited row;
//   (d) form 1342 of the whole register, with next year's balances written;
//   (e) form 1399 of every asset sold (one in 97), two picture pages each,
//       and the yearly summary.
// Prints each time; exit status 2 when a stage takes a second or more (the
// forms: ten seconds).
// Usage: bench_assets [assets]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "assets/Form1399Pages.h"
#include "platform/ProcessMemory.h"
#include "assets/MechiraRecord.h"
#include "assets/PerutRvHon.h"
#include "assets/PhatCalc.h"
#include "assets/PhatFiles.h"
#include "assets/PhatForms.h"
#include "assets/frmKlitaPhat.h"
#include "assets/globals.h"
#include "platform/VsGrid.h"
#include "genbook.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/globals.h"
#include "shell/globals.h"

using namespace kem;

namespace {

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

void WriteAssets(std::int32_t first, std::int32_t last) {
    RecordFile rnp, pht;
    rnp.open(RnpPath(0), 1024);
    pht.open(PhtPath(0, gShnatMasNum), 512);
    std::vector<RecRnp> rs;
    std::vector<RecPht> ps;
    for (std::int32_t n = first; n <= last; ++n) {
        RecRnp r = NewRecRnp();
        r.shamneches.set(QStringLiteral("נכס מספר %1").arg(n));
        r.daterechisha.set(QStringLiteral("%1%2%3").arg(1 + n % 28, 2, 10, QChar('0')).arg(1 + n % 12, 2, 10, QChar('0')).arg(2010 + n % 15));
        r.mehirmekori = 1000 + n % 50000;
        r.ahoozphat = float(5 + n % 20);
        r.kodkvuza = std::int16_t(1 + n % 40);
        if (n % 97 == 0) r.datemechira.set(QStringLiteral("15062024"));
        rs.push_back(r);
        RecPht p = NewRecPht();
        p.ahoozphat = r.ahoozphat;
        p.phatnizbarkodem = (n % 3) * 100;
        ps.push_back(p);
    }
    rnp.writeRecords(first, rs.data(), std::int32_t(rs.size()));
    pht.writeRecords(first, ps.data(), std::int32_t(ps.size()));
}

} // namespace

int main(int argc, char** argv) {
    kem::KeepFreedMemory(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
    QTemporaryDir dir;
    bench::UseHostFolder(dir.path());
    bench::SelectBook(QStringLiteral("0001"), 2024);
    gHelpRoot = gRoot;
    CreateFolder(gRoot + QStringLiteral("0001"));
    const std::int32_t assets = argc > 1 ? std::atoi(argv[1]) : 30000;
    int status = 0;
    const auto report = [&status](const char* what, double ms) {
        std::printf("%-58s %9.1f ms\n", what, ms);
        if (ms >= 1000) status = 2;
    };

    WriteAssets(1, assets - 10000);
    QElapsedTimer t;
    gPhatMode = 1;
    t.start();
    OpenFileRnp();
    OpenPhatFiles();
    report("(a) book files copied from the tax files", Ms(t));
    WriteAssets(assets - 9999, assets);
    t.restart();
    const std::int32_t n = OpenFileRnp();
    OpenPhatFiles();
    report("(a) book files topped up by 10,000 assets", Ms(t));
    std::printf("    book register: %d assets\n", int(n));

    t.restart();
    std::int64_t total = 0;
    {
        RecordScanner rnp(gRnpFile), pht(gPhtFile);
        while (const RecRnp* r = rnp.nextAs<RecRnp>()) {
            const RecPht* p = pht.nextAs<RecPht>();
            gRecRnp = *r;
            gRecPht = p ? *p : NewRecPht();
            std::int32_t amount = 0;
            CalcPhatShnati(amount);
            total += amount;
        }
    }
    report("(b) the year's depreciation of every asset", Ms(t));
    std::printf("    depreciation of the year: %lld\n", static_cast<long long>(total));

    gPhatMode = 0;
    OpenFileRnp();
    OpenPhatFiles();
    t.restart();
    auto* w = new frmKlitaPhat;
    report("(c) the register window loaded", Ms(t));
    std::printf("    rows: %d, opening cost %d, additions %d\n", w->grid()->Rows(), int(w->totals().openingCost),
                int(w->totals().additions));
    VsGrid* g = w->grid();
    g->Select(5, kPcMehir);
    g->EditCell();
    g->setEditText(QStringLiteral("4321"));
    g->FinishEditing();
    t.restart();
    g->Select(6, kPcMehir);
    report("(c) one edited row saved on leaving it", Ms(t));
    delete w;

    OpenFileRkp();
    gFiscalYearEnd = QStringLiteral("31/12/2024");
    t.restart();
    const PhatRunResult result = RunPhatForms(PhatFormOptions{});
    const double formMs = Ms(t);
    std::printf("%-58s %9.1f ms\n", "(d) form 1342 of the whole register", formMs);
    if (formMs >= 10000) status = 2;
    std::printf("    %s\n", result == PhatRunResult::Printed ? "printed" : "not printed");

    // Form 1399: white pictures and a layout naming every cell.
    gBusinessKind = QStringLiteral("1");
    CreateFolder(gHelpRoot + QStringLiteral("help"));
    for (int page = 1; page <= 2; ++page) {
        QImage white(1240, 1754, QImage::Format_RGB32);
        white.fill(Qt::white);
        white.save(HostPath(Form1399Path(Picture1399Name(true, page, 2024))));
        QFile f(HostPath(gHelpRoot + QStringLiteral("help\\") + Layout1399Name(true, page, 2024)));
        f.open(QIODevice::WriteOnly);
        for (int row = 1; row <= 22; ++row)
            for (int cell = 1; cell <= 22; ++cell)
                f.write(QStringLiteral("%1 %2  %3  %4\r\n").arg(row, 3).arg(cell, 2).arg(300 + cell * 450, 9).arg(300 + row * 650, 9).toLatin1());
    }
    {
        RecordFile gra;
        gra.open(GraPath(0), 4096);
        std::int32_t slot = 0;
        for (std::int32_t a = 97; a <= assets; a += 97) {
            RecGra s = BlankRecGra();
            s.misparNeches = std::int16_t(a);
            s.dateMechira.set(QStringLiteral("15062024"));
            s.schoomMechira = 5000 + a;
            s.madadMechira = 120;
            s.madadRechisha = 100;
            s.line16 = a % 2 ? 1000 : -500;
            gra.write(++slot, s);
        }
        std::printf("    sales: %d\n", int(slot));
    }
    OpenFileRnp();
    t.restart();
    PrintPerutRvHon();
    const double rvMs = Ms(t);
    std::printf("%-58s %9.1f ms\n", "(e) form 1399 of every sale and the summary", rvMs);
    if (rvMs >= 10000) status = 2;
    std::printf("    pages: %d\n", int(PrintEngine().gtPageNumber()));
    return status;
}
