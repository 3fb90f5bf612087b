// bench_comparison [host folder]
//
// The monthly comparison tables over genbook's year (1,000,000 movements,
// 500 index accounts, 30,000 customers): per account (frmHdpRvH) and per
// customer (frmHdpCustH, income), each computed from the files, best of
// three. Without a folder the year is generated into a temporary folder.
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
#include "platform/FileSystem.h"
#include "reports/MonthlyComparison.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
#include "shared/tikfiles.h"

using namespace kem;

int main(int argc, char** argv) {
    kem::KeepFreedMemory(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        QTemporaryDir temp;
        bench::OpenBenchBook(argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path());
        OpenFileTna();
        LoadIndexTypes();
        gKddToInd.assign(kIncomeCodeCount + 1, 0);
        double perAccount = 1e300, perCustomer = 1e300;
        std::size_t rows = 0, customers = 0;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            rows = BuildRvhTable().rows.size();
            perAccount = std::min(perAccount, double(t.nsecsElapsed()) / 1e9);
            t.restart();
            customers = BuildCustComparison(0, 0, 99).rows.size();
            perCustomer = std::min(perCustomer, double(t.nsecsElapsed()) / 1e9);
        }
        std::printf("journal of %d movements, %d accounts, %d customers\n", int(gKltCount), int(gIndCount),
                    int(gLkhCount));
        std::printf("per account: %zu rows in %.3f s\n", rows, perAccount);
        std::printf("per customer: %zu customers with income in %.3f s\n", customers, perCustomer);
        CloseAllFiles();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_comparison: %s\n", e.what());
        return 2;
    }
}
