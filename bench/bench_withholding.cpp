// Withholding benchmark, run by hand: a customer index of 30,000 accounts and
// a withholding file of 32,000 records (the most its 16-bit record numbers
// allow, nearly), on a temporary drive. Times the save of one entry month of
// 2,700 rows (read, rewrite in place, free the rest), the month tables of the
// summary, the summary's sums of the year, the year sums per account of form
// 857 and the confirmation on offsetting, and the sums and file of form 856,
// best of three runs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "genbook.h"
#include "platform/ProcessMemory.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/mamfiles.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"
#include "shared/kltfiles.h"
#include "withholding/Form856.h"
#include "withholding/Form857.h"
#include "withholding/MakorFile.h"
#include "withholding/MakorSummary.h"

using namespace kem;

int main(int argc, char** argv) {
    kem::KeepFreedMemory(); // as the program does
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    bench::UseHostFolder(dir.path());
    bench::SelectBook(QStringLiteral("0001"), 2024);
    CreateFolder(TikFolder());
    constexpr int kAccounts = 30000, kRecords = 32000;
    {
        RecordFile f;
        f.open(gIndPath + QStringLiteral("lkh"), kLkhRecordLength);
        std::vector<RecLkh> recs(std::size_t(kAccounts), NewLkhRecord());
        for (int i = 0; i < kAccounts; ++i) recs[std::size_t(i)].group = std::int16_t(i % 500);
        f.writeRecords(1, recs.data(), kAccounts);
    }
    {
        RecordFile f;
        f.open(gIndPath + QStringLiteral("klk"), sizeof(RecKlk));
        std::vector<RecKlk> recs(std::size_t(kRecords) + 1);
        for (int i = 1; i <= kRecords; ++i) {
            RecKlk& k = recs[std::size_t(i)];
            k.lakoach = std::int16_t(1 + (i * 7) % kAccounts);
            k.month = std::int16_t(1 + i % 12);
            k.gross = 1000.0 + i % 1000;
            k.tax = 50.0 + i % 50;
            k.deductionDate.set(QStringLiteral("15032024"));
            k.ownNumber = std::int16_t(i);
        }
        f.writeRecords(1, recs.data(), std::int32_t(recs.size()));
    }
    OpenFileLkh();
    gMakorKind = 1;
    OpenFileNikooiMakor();

    std::vector<MakorRow> rows;
    for (int i = 0; i < 2700; ++i) {
        MakorRow r;
        r.year = QStringLiteral("2024");
        r.month = QStringLiteral("03");
        r.day = QStringLiteral("15");
        r.number = QString::number(1 + i * 11 % kAccounts);
        r.gross = 1000 + i;
        r.tax = 50;
        rows.push_back(r);
    }
    double bestSave = 1e9, bestTables = 1e9, bestSums = 1e9, bestYear = 1e9;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        SaveMakorMonth(3, rows, 1);
        bestSave = std::min(bestSave, double(t.nsecsElapsed()) / 1e6);
        t.restart();
        const MakorMonthTables tables = BuildMakorMonthTables(false);
        bestTables = std::min(bestTables, double(t.nsecsElapsed()) / 1e6);
        t.restart();
        double total = 0;
        for (std::int32_t c = 1; c <= gLkhCount; ++c) total += SumMakorMonths(tables, c, 1, 12).tax;
        bestSums = std::min(bestSums, double(t.nsecsElapsed()) / 1e6);
        if (total <= 0) return 1;
        t.restart();
        const YearWithholding year = SumYearWithholding();
        bestYear = std::min(bestYear, double(t.nsecsElapsed()) / 1e6);
        if (year.tax.size() != std::size_t(gLkhCount) + 1) return 1;
    }
    // Form 856 over a suppliers' file of the same size: every account a
    // supplier with an assessing office, a withholding type and a foreign
    // residence (no identity number to check).
    {
        RecordFile f;
        f.open(gIndPath + QStringLiteral("lkh"), kLkhRecordLength);
        std::vector<RecLkh> recs(std::size_t(kAccounts), NewLkhRecord());
        for (int i = 0; i < kAccounts; ++i) {
            RecLkh& r = recs[std::size_t(i)];
            r.group = std::int16_t(501 + i % 300);
            r.pshooma.set(QStringLiteral("1"));
            r.withholdingType.set(QStringLiteral("02"));
            r.residentStatus.set(QStringLiteral("4"));
        }
        f.writeRecords(1, recs.data(), kAccounts);
    }
    gRecHkm.TikNikoiim.set(QStringLiteral("123456782"));
    gRecHkm.TikMasHachnasa.set(QStringLiteral("000000018"));
    OpenFileKlt();
    double best856 = 1e9, bestFile = 1e9;
    int lines = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        const Form856Sums sums856 = PrepareForm856Sums(false);
        best856 = std::min(best856, double(t.nsecsElapsed()) / 1e6);
        t.restart();
        const Form856File file = BuildForm856File(sums856, Form102Year{}, false);
        WriteForm856File(file);
        bestFile = std::min(bestFile, double(t.nsecsElapsed()) / 1e6);
        lines = int(file.lines.size());
    }
    std::printf("form 856: sums %.0f ms; file of %d lines built and written %.0f ms\n", best856, lines, bestFile);
    std::printf("withholding file of %d records, %d accounts\n", gMakorCount, gLkhCount);
    std::printf("save a month of %zu rows: %.0f ms\n", rows.size(), bestSave);
    std::printf("summary month tables: %.0f ms; sums of the year: %.0f ms\n", bestTables, bestSums);
    std::printf("form 857 year sums per account: %.0f ms\n", bestYear);
    return 0;
}
