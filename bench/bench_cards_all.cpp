// bench_cards_all [host folder]
//
// The printed cards of all income and expense accounts over genbook's year
// (1,000,000 journal movements, 500 index accounts), every month and every
// account type, as the print button of frmHdpKartisRVEX_All makes them: the
// chains and totals rebuilt from record 1, the one pass over the journal and
// every movement through the print engine until the job is ready for its
// preview. Prints each time, the lines and the pages; the whole should stay
// under a minute. Without a folder the year is generated into a temporary
// folder.
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>

#include "cards/kartisrvexall.h"
#include "cards/kartisrvexallprint.h"
#include "cards/kartisyear.h"
#include "genbook.h"
#include "platform/DriveMap.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
#include "shared/tikfiles.h"

using namespace kem;

int main(int argc, char** argv) {
    return bench::RunBookBench(argc, argv, "bench_cards_all", [&](const QString&) {
        SetCurrentFolder(QStringLiteral("C:\\"));
        SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
        bench::OpenYear();
        FindSystemIndexAccounts();

        RvexAllChoice c;
        c.fromAccount = 1;
        c.toAccount = gIndCount;
        c.fromMonth = gFromMonth = 1;
        c.toMonth = gToMonth = 12;
        for (int n = 1; n <= 7; ++n) c.types[std::size_t(n)] = true;

        QElapsedTimer total;
        total.start();
        QElapsedTimer t;
        t.start();
        RebuildKartisChainsRVEX(nullptr);
        const double rebuild = bench::Seconds(t);

        t.restart();
        const auto year = KartisYear::Current(false);
        RvexAllRun run(c, *year, nullptr);
        const double lists = bench::Seconds(t);

        t.restart();
        RvexAllPrinter printer(c, gShnatMas);
        printer.begin();
        RvexAllCard card;
        int cards = 0;
        std::size_t lines = 0;
        double reading = 0;
        QElapsedTimer r;
        r.start();
        while (run.next(card)) {
            reading += bench::Seconds(r);
            printer.card(card);
            ++cards;
            lines += card.lines.size();
            r.restart();
        }
        const int pages = int(PrintEngine().gtNumberOfPages());
        printer.end();
        const double printing = bench::Seconds(t);
        const double seconds = bench::Seconds(total);
        TiloPrintEngine& e = PrintEngine();

        std::printf("accounts: %d of %d, lines: %zu, pages: %d\n", cards, gIndCount, lines, pages);
        std::printf("chains and totals rebuilt from record 1  %.3f s\n", rebuild);
        std::printf("journal by account, one pass            %.3f s\n", lists);
        std::printf("cards through the print engine          %.3f s (reading the movements %.3f s)\n", printing,
                    reading);
        std::printf("total                                   %.3f s  %s (under 60 s)\n", seconds,
                    seconds < 60 ? "PASS" : "FAIL");
        e.Unload();
        CloseAllFiles();
        return seconds < 60 ? 0 : 1;
    });
}
