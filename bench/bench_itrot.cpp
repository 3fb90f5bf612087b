// bench_itrot [host folder]
//
// The balances listing of the whole customer index (30,000 accounts) over
// genbook's year of 1,000,000 movements: the first sort choice of the window
// frmHdpItrot folds the permanent movements into the customer chains,
// computes the balances, builds the rows and fills and sorts the grid. Best
// of three, each in a new window; the limit is one second. Then the same
// listing is sent to a spreadsheet workbook (timed once). Without a folder
// the year is generated into a temporary folder.
#include <algorithm>
#include <cstdio>
#include <exception>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "benchbook.h"
#include "platform/ProcessMemory.h"
#include "issuing/mdlMismachim.h"
#include "masterdata/globals.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/VsGrid.h"
#include "reports/frmHdpItrot.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
#include "shared/tikfiles.h"

using namespace kem;

int main(int argc, char** argv) {
    kem::KeepFreedMemory(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::SilentInteraction silent;
    SetInteractionHandler(&silent);
    try {
        QTemporaryDir temp;
        bench::OpenBenchBook(argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path());
        OpenFileTna();
        gKddFile.open(gMismachPath + QStringLiteral("kdd"), int(sizeof(RecKdd)));
        gKddToInd.assign(kIncomeCodeCount + 1, 0);
        gItrotMode = 2;
        gLakoachKind = 4;
        gItrotSubKind = 0;
        double best = 1e300;
        int rows = 0;
        for (int run = 0; run < 3; ++run) {
            frmHdpItrot w;
            w.setAttribute(Qt::WA_DeleteOnClose, false);
            QElapsedTimer t;
            t.start();
            w.OptMiun_Click(7);
            best = std::min(best, double(t.nsecsElapsed()) / 1e9);
            rows = w.vsI->Rows();
        }
        // The same listing sent to a spreadsheet workbook.
        double exportSeconds = 0;
        QString written;
        {
            auto* w = new frmHdpItrot;
            w->OptMiun_Click(7);
            QElapsedTimer t;
            t.start();
            written = w->cmdExcel_Click();
            exportSeconds = double(t.nsecsElapsed()) / 1e9;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        std::printf("customer index of %d accounts, journal of %d movements\n", int(gLkhCount), int(gKltCount));
        std::printf("balances listing of every account (%d grid rows), sorted by credit: %.3f s (limit 1 s) %s\n",
                    rows, best, best < 1.0 ? "PASS" : "FAIL");
        std::printf("the listing as a workbook (%s): %.3f s\n", qPrintable(written), exportSeconds);
        CloseAllFiles();
        SetInteractionHandler(nullptr);
        return best < 1.0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_itrot: %s\n", e.what());
        return 2;
    }
}
