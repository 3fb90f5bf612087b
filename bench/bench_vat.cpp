// Periodic VAT report benchmark, run by hand: generates genbook's year
// (1,000,000 journal movements, 30,000 accounts of the customer index, of
// which every third gets a dealer number), then computes the report of one
// month with its PCN874 records in one pass and writes the file, with the
// files in the page cache. Prints the times against a plain read of what the
// report scans (the month's journal records and the customer index) and
// against that read with a plain write, flushed, of a file of the PCN874
// file's size, made after each of five rounds; best times; exit status 1
// when the second ratio is above 3. Also times the sums of a two-month
// income-tax advance and the year's turnover liable to advances, for
// information.
// Usage: bench_vat [month]
#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "genbook.h"
#include "platform/ProcessMemory.h"
#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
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
    kem::KeepFreedMemory(); // as the program does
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

    // Five rounds of the report and its file, each followed by a plain
    // write, flushed, of a file of the PCN874 file's size; the best of each.
    QByteArray block(1 << 20, Qt::Uninitialized);
    double bestCompute = 1e9, bestFile = 1e9, bestWrite = 1e9;
    VatComputation c;
    qint64 fileBytes = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        c = ComputeVatPeriod(month, false);
        const double compute = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        WritePcn874File(Pcn874Path(gTikNumber), gRecHkm.OsekMorshe.str(), gShnatMas + PadZeros(month, 2),
                        QStringLiteral("20240701"), c.pcn874);
        const double file = double(t.nsecsElapsed()) / 1e9;
        fileBytes = FileSize(Pcn874Path(gTikNumber));
        t.restart();
        {
            FileRewrite out(gRoot + QStringLiteral("PCN874\\plain.txt"), QString());
            for (qint64 left = fileBytes; left > 0; left -= block.size())
                out.write(block.constData(), std::min<qint64>(left, block.size()));
            out.commit();
        }
        bestWrite = std::min(bestWrite, double(t.nsecsElapsed()) / 1e9);
        bestCompute = std::min(bestCompute, compute);
        bestFile = std::min(bestFile, file);
    }

    // The plain read of what the report scans: the month's journal records
    // (and the first record of the next month) and the customer index.
    const qint64 journalFrom = qint64(c.firstRecord - 1) * qint64(sizeof(RecKlt));
    const qint64 journalTo = std::min<qint64>(qint64(c.lastRecord + 1) * qint64(sizeof(RecKlt)),
                                              qint64(gKltCount) * qint64(sizeof(RecKlt)));
    double bestRead = 1e9;
    qint64 readBytes = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        readBytes = 0;
        QFile klt(HostPath(gIndPath + QStringLiteral("klt")));
        klt.open(QIODevice::ReadOnly);
        klt.seek(journalFrom);
        for (qint64 left = journalTo - journalFrom; left > 0;) {
            const qint64 got = klt.read(block.data(), std::min<qint64>(left, block.size()));
            if (got <= 0) break;
            left -= got;
            readBytes += got;
        }
        QFile lkh(HostPath(gIndPath + QStringLiteral("lkh")));
        lkh.open(QIODevice::ReadOnly);
        for (qint64 got = 0; (got = lkh.read(block.data(), block.size())) > 0;) readBytes += got;
        bestRead = std::min(bestRead, double(t.nsecsElapsed()) / 1e9);
    }

    std::printf("journal %d movements; month %d: records %d..%d, %d sales and %d input lines, %d PCN874 records\n",
                gKltCount, month, c.firstRecord, c.lastRecord, int(c.pcn874.totals.salesCount), int(c.pcn874.totals.inputCount),
                c.pcn874.recordCount);
    std::printf("plain read of the month's journal and the customer index (%.0f MiB): %.1f ms\n",
                double(readBytes) / (1 << 20), bestRead * 1e3);
    std::printf("plain write of %.1f MiB, flushed: %.1f ms\n", double(fileBytes) / (1 << 20), bestWrite * 1e3);
    std::printf("the month's report with its records: %.1f ms; writing the PCN874 file: %.1f ms\n", bestCompute * 1e3,
                bestFile * 1e3);
    const double total = bestCompute + bestFile;
    std::printf("together %.1f ms: %.2f x the plain read\n", total * 1e3, total / bestRead);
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
    const double ratio = total / (bestRead + bestWrite);
    const bool pass = ratio <= 3.0;
    std::printf("the report and its file against their plain read and write: %.2f (%s)\n", ratio,
                pass ? "PASS, within 3" : "FAIL, above 3");
    return pass ? 0 : 1;
}
