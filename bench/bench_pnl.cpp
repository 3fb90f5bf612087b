// bench_pnl [host folder]
//
// The profit and loss report of a year of 1,000,000 journal movements with
// the previous-year column (last year another 1,000,000 movements): the
// window's load (the sums of this year's journal) and the print (last
// year's journal, the report recorded and the preview opened on its first
// page), timed together, best of three. The limit is two seconds.
// Without a folder both years are generated into a temporary folder; with
// one they are generated there when the folder holds no journal yet.
#include <algorithm>
#include <cstdio>
#include <exception>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "benchbook.h"
#include "platform/ProcessMemory.h"
#include "genbook.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/frmTiloPP1RTL.h"
#include "reports/PnlReport.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/settingsfiles.h"
#include "shared/tikfiles.h"

using namespace kem;

int main(int argc, char** argv) {
    kem::KeepFreedMemory(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::SilentInteraction silent; // the warning about documents is not waited for
    SetInteractionHandler(&silent);
    try {
        QTemporaryDir temp;
        const QString host = argc > 1 ? QDir(QString::fromLocal8Bit(argv[1])).absolutePath() : temp.path();
        bench::UseHostFolder(host);
        for (int year : {2023, 2024}) {
            bench::SelectBook(QStringLiteral("0001"), year);
            if (!FileExists(gIndPath + QStringLiteral("klt"))) {
                bench::BookSize size;
                size.year = year;
                size.seed += std::uint32_t(year);
                bench::GenerateBook(size);
            }
        }
        bench::SelectBook(QStringLiteral("0001"), 2024);
        gTikName = QStringLiteral("ספר גדול");
        gShekelSign = QStringLiteral("ש\"ח");
        gWordIncome = QStringLiteral("הכנסות");
        gWordExpense = QStringLiteral("הוצאות");
        frmTiloPP1RTL& preview = InstallPrintPreview();
        double best = 1e300;
        std::int32_t net = 0;
        int pages = 0;
        for (int run = 0; run < 3; ++run) {
            CloseAllFiles();
            OpenFileHagdarot();
            OpenFileInd();
            OpenFileKlt();
            OpenFileMam();
            QElapsedTimer t;
            t.start();
            PnlReport report;
            report.load(PnlLayout::Regular);
            PnlPrintOptions o;
            o.fromIndex = 0;
            o.toIndex = 11;
            o.compare = true;
            o.changeColumn = true;
            report.print(o);
            QCoreApplication::processEvents();
            best = std::min(best, double(t.nsecsElapsed()) / 1e9);
            net = report.NetProfit;
            pages = PrintEngine().gtPageNumber();
            preview.cmd_Click(0);
        }
        std::printf("journal of %d movements, %d accounts, last year's journal beside it\n", int(gKltCount),
                    int(gIndCount));
        std::printf("profit and loss with the previous-year column: %d pages, net profit %d\n", pages, int(net));
        std::printf("load, print and preview on page 1: %.3f s (limit 2 s) %s\n", best, best < 2.0 ? "PASS" : "FAIL");
        CloseAllFiles();
        SetInteractionHandler(nullptr);
        return best < 2.0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_pnl: %s\n", e.what());
        return 2;
    }
}
