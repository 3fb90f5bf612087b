// bench_cards_group [host folder]
//
// The printed group ledger cards over genbook's year (1,000,000 journal
// movements, 30,000 accounts of the customer index): the customers among
// accounts 1 to 5,000 (3,000 of them), every month, as the print button of
// frmHdpKartisLK_All makes them: the re-chaining of the customers' chains,
// the one pass over the journal and the cards through the print engine;
// then the whole job written to a PDF file as the preview's PDF button does.
// Prints each time and the pages; everything should stay under a minute.
// Without a folder the year is generated into a temporary folder.
#include <cstdio>
#include <exception>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "cards/globals.h"
#include "cards/kartisgroup.h"
#include "cards/kartisgroupprint.h"
#include "cards/kartisyear.h"
#include "genbook.h"
#include "masterdata/mdlChooseGrids.h"
#include "platform/DriveMap.h"
#include "platform/VsGridModel.h"
#include "printengine/PageRenderer.h"
#include "printengine/PrinterOutput.h"
#include "printengine/SpoolJob.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
#include "shared/tikfiles.h"

using namespace kem;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setLayoutDirection(Qt::RightToLeft);
    try {
        QTemporaryDir tmp;
        const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
        bench::UseHostFolder(folder);
        bench::SelectBook(QStringLiteral("0001"), 2024);
        if (!QFile::exists(HostPath(gIndPath + QStringLiteral("klt")))) {
            std::printf("generating the year into %s ...\n", qPrintable(folder));
            bench::GenerateBook(bench::BookSize{});
        }
        SetCurrentFolder(QStringLiteral("C:\\"));
        SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
        CloseAllFiles();
        OpenFileKlt();
        OpenFileMam();
        OpenFileLkh();
        OpenFileInd();
        FindSystemIndexAccounts();
        WriteChooseGrids(kKindCustomers);
        gKartisPikadon = false;

        KartisGroupChoice c;
        c.toNumber = QStringLiteral("5000");
        QElapsedTimer total;
        total.start();
        if (!CheckKartisGroupRanges(c)) return 2;
        VsGridModel pick;
        if (!pick.loadFile(ChooseGridFile(kKindCustomers))) return 2;
        QElapsedTimer t;
        t.start();
        RebuildKartisChainsLK(false, nullptr);
        const double rebuild = double(t.nsecsElapsed()) / 1e9;

        t.restart();
        const auto year = KartisYear::Current(false);
        KartisGroupRun run(c, *year, pick, nullptr);
        const double lists = double(t.nsecsElapsed()) / 1e9;

        t.restart();
        KartisGroupPrinter printer(c, *year, false);
        printer.begin();
        KartisGroupCard card;
        int cards = 0;
        std::size_t lines = 0;
        while (run.next(card)) {
            printer.card(card);
            ++cards;
            lines += card.lines.size();
        }
        printer.end();
        const double printing = double(t.nsecsElapsed()) / 1e9;

        t.restart();
        TiloPrintEngine& e = PrintEngine();
        SpoolJob job = SpoolJob::FromEngine(e);
        PageRenderer renderer(job);
        std::vector<int> all;
        for (int k = 1; k <= renderer.pageCount(); ++k) all.push_back(k);
        const QString pdf = HostPath(QStringLiteral("C:\\kartiset.pdf"));
        PrintPassOptions opt;
        opt.resolution = 600;
        const bool ok = WritePdfFile(pdf, renderer, all, opt, QStringLiteral("kartiset"));
        const double writing = double(t.nsecsElapsed()) / 1e9;
        const double seconds = double(total.nsecsElapsed()) / 1e9;

        std::printf("cards: %d, lines: %zu, pages: %d\n", cards, lines, renderer.pageCount());
        std::printf("re-chaining of the customers' chains   %.3f s\n", rebuild);
        std::printf("journal and documents by account       %.3f s\n", lists);
        std::printf("cards through the print engine        %.3f s\n", printing);
        std::printf("PDF written (%.1f MB)                  %.3f s%s\n", double(QFileInfo(pdf).size()) / 1e6, writing,
                    ok ? "" : " FAILED");
        std::printf("total                                 %.3f s  %s (under 60 s)\n", seconds,
                    seconds < 60 && ok ? "PASS" : "FAIL");
        e.Unload();
        QFile::remove(pdf);
        CloseAllFiles();
        return seconds < 60 && ok ? 0 : 1;
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "error: %s\n", ex.what());
        return 2;
    }
}
