// Periodic VAT report benchmark, run by hand: generates genbook's year
// (1,000,000 journal movements, 30,000 accounts of the customer index, of
// which every third gets a dealer number), then computes the report of one
// month and writes its PCN874 file, best of three runs. Prints the times; the
// whole should stay under half a second. Also times the sums of a two-month
// income-tax advance and the year's turnover liable to advances.
// Usage: bench_vat [month]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "genbook.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/referencetables.h"
#include "shared/settingsfiles.h"
#include "vat/AdvanceCompare.h"
#include "vat/Advances.h"
#include "vat/LkhLookup.h"
#include "vat/Pcn874.h"
#include "vat/VatPeriod.h"

using namespace kem;

namespace {

// Dealer numbers for every third account; a few foreign and Palestinian
// Authority residents.
void giveDealerNumbers() {
    RecordFile f;
    f.open(gIndPath + QStringLiteral("lkh"), kLkhRecordLength);
    const std::int32_t n = f.count();
    std::vector<RecLkh> recs; recs.resize(std::size_t(n));
    for (std::int32_t i = 0; i < n; ++i) f.read(i + 1, recs[std::size_t(i)]);
    for (std::int32_t i = 0; i < n; ++i) {
        RecLkh& r = recs[std::size_t(i)];
        if (i % 3 == 0) r.dealerNumber.set(QString::number(500000000 + i));
        r.residentStatus.set(i % 97 == 0 ? QStringLiteral("4") : i % 89 == 0 ? QStringLiteral("2") : QStringLiteral("0"));
        r.taxStatus.set(i % 7 == 0 ? QStringLiteral("4") : QStringLiteral("3"));
    }
    f.writeRecords(1, recs.data(), n);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int month = argc > 1 ? std::atoi(argv[1]) : 6;
    QTemporaryDir dir;
    bench::UseHostFolder(dir.path());
    bench::BookSize size;
    bench::GenerateBook(size);
    giveDealerNumbers();

    OpenFileKlt();
    OpenFileInd();
    OpenFileLkh();
    OpenFileMam();
    gRecHkm.OsekMorshe.set(QStringLiteral("513456789"));
    SetVatRate(month);
    CreateFolder(gRoot + QStringLiteral("PCN874\\") + gTikNumber);

    double bestCompute = 1e9, bestFile = 1e9;
    VatComputation c;
    qint64 records = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        c = ComputeVatPeriod(month, false);
        const double compute = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        LkhLookup lkh;
        const Pcn874Body body = BuildPcn874Body(c.firstMonth, c.lastMonth, c.firstRecord, lkh);
        QStringList lines;
        lines << Pcn874OpeningRecord(gRecHkm.OsekMorshe.str(), gShnatMas + PadZeros(month, 2), QStringLiteral("20240701"),
                                     body.totals);
        lines << body.records;
        lines << Pcn874ClosingRecord(gRecHkm.OsekMorshe.str());
        WritePcn874Lines(Pcn874Path(gTikNumber), lines);
        const double file = double(t.nsecsElapsed()) / 1e6;
        records = body.records.size();
        bestCompute = std::min(bestCompute, compute);
        bestFile = std::min(bestFile, file);
    }
    std::printf("journal %d movements; month %d: records %d..%d, %d sales and %d input lines\n", gKltCount, month,
                c.firstRecord, c.lastRecord, c.salesLineCount, c.inputLineCount);
    std::printf("compute the month's report: %.0f ms\n", bestCompute);
    std::printf("write its PCN874 file (%lld records): %.0f ms\n", records, bestFile);
    // The advances: a period's sums and the year's turnover by the books.
    double bestAdvance = 1e9, bestBooks = 1e9;
    std::int32_t books = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        SumMikdamaPeriod(month, true);
        bestAdvance = std::min(bestAdvance, double(t.nsecsElapsed()) / 1e6);
        t.restart();
        books = ComputeBooksTurnover();
        bestBooks = std::min(bestBooks, double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("advance of months %d-%d: %.0f ms; the year's turnover by the books (%d): %.0f ms\n", month - 1, month,
                bestAdvance, books, bestBooks);
    const double total = bestCompute + bestFile;
    std::printf("together %.0f ms: %s\n", total, total < 500 ? "under half a second" : "SLOWER THAN HALF A SECOND");
    return total < 500 ? 0 : 1;
}
