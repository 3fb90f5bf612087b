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

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "benchjob.h"
#include "cards/globals.h"
#include "cards/kartisgroup.h"
#include "cards/kartisgroupprint.h"
#include "cards/kartisyear.h"
#include "genbook.h"
#include "masterdata/mdlChooseGrids.h"
#include "platform/DriveMap.h"
#include "platform/VsGridModel.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
#include "shared/tikfiles.h"

using namespace kem;

int main(int argc, char** argv) {
    return bench::RunBookBench(argc, argv, "bench_cards_group", [&](const QString&) {
        SetCurrentFolder(QStringLiteral("C:\\"));
        SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
        bench::OpenYear();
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
        const double rebuild = bench::Seconds(t);

        t.restart();
        const auto year = KartisYear::Current(false);
        KartisGroupRun run(c, *year, pick, nullptr);
        const double lists = bench::Seconds(t);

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
        const double printing = bench::Seconds(t);

        t.restart();
        TiloPrintEngine& e = PrintEngine();
        const QString pdf = HostPath(QStringLiteral("C:\\kartiset.pdf"));
        int pages = 0;
        const bool ok = bench::WriteJobPdf(e, pdf, QStringLiteral("kartiset"), &pages);
        const double writing = bench::Seconds(t);
        const double seconds = bench::Seconds(total);

        std::printf("cards: %d, lines: %zu, pages: %d\n", cards, lines, pages);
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
    });
}
