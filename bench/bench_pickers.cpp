// Pickers benchmark, run by hand: on a temporary drive, a customer index of
// 2,000 accounts, 50,000 transaction accounts of three lines each and 50,000
// temporary receipts of two payment lines each, spread over the customers;
// one customer holds 500 open accounts and 500 open receipts (every 100th).
// Times, best of three: the list of the customer's open accounts alone, the
// accounts picker loaded on it, the list of open receipt lines alone and the
// cheques picker loaded on it. Exit status 2 when a picker takes 0.5 s or more.
// Usage: bench_pickers [host folder]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "collections/frmPeraonIska.h"
#include "platform/ProcessMemory.h"
#include "collections/frmPeraonKbz.h"
#include "collections/openitempick.h"
#include "genbook.h"
#include "issuing/globals.h"
#include "issuing/records.h"
#include "shared/globals.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"

using namespace kem;

namespace {

constexpr std::int32_t kCustomers = 2'000;
constexpr std::int32_t kDocuments = 50'000;
// Every 100th document goes to this customer. The number is also a position in the customer file,
// so it must stay between 1 and kCustomers.
constexpr std::int32_t kChosen = 17;

// Builds every file in memory and writes it in one call, starting at record 1. Vector index i
// therefore lands in record i + 1, and customer 17 is lkh[16].
void writeFiles() {
    std::vector<RecLkh> lkh(kCustomers);
    for (std::int32_t i = 0; i < kCustomers; ++i) {
        lkh[std::size_t(i)] = NewLkhRecord();
        lkh[std::size_t(i)].name.set(QStringLiteral("לקוח ") + QString::number(i + 1));
    }
    RecordFile f;
    f.open(gIndPath + QStringLiteral("lkh"), 2048);
    f.writeRecords(1, lkh.data(), kCustomers);
    f.close();

    std::vector<RecMismachHead> hir(kDocuments);
    std::vector<RecMismachLine> him(std::size_t(kDocuments) * 3);
    std::vector<RecKabalaHead> kdr(kDocuments);
    std::vector<RecKabalaLine> kdm(std::size_t(kDocuments) * 2);
    for (std::int32_t i = 0; i < kDocuments; ++i) {
        const bool chosen = i % 100 == 0;
        // Documents that are not chosen go round the customers by number, so customer 17 also gets
        // i = 16, 2016, 4016 and so on: 25 documents besides its 500. The largest value, 2000,
        // fits the 16-bit field.
        const std::int16_t customer = std::int16_t(chosen ? kChosen : 1 + i % kCustomers);
        RecMismachHead& h = hir[std::size_t(i)];
        h = RecMismachHead{};
        h.Customer = customer;
        h.Number = 1000 + i;
        h.Date.set(QStringLiteral("01072024"));
        h.ForText1.set(QStringLiteral("עבודות"));
        // "0" marks an open account. The chosen ones are all open, and of the others every third:
        // i = 100 and i = 3 are open, i = 4 is closed.
        h.Closed.set(chosen || i % 3 == 0 ? QStringLiteral("0") : QStringLiteral("1"));
        // Record numbers count from 1 while the vector counts from 0. For i = 2 the first line is
        // record 7, stored in him[6], and the account's lines fill records 7 to 9.
        h.FirstLine = 3 * i + 1;
        for (int k = 0; k < 3; ++k) {
            RecMismachLine& l = him[std::size_t(3 * i + k)];
            l = RecMismachLine{};
            l.Customer = customer;
            l.Number = h.Number;
            l.IncomeCode = 5;
            l.SumGross = 117;
            l.SumNet = 100;
            l.Details.set(QStringLiteral("שורה"));
        }
        RecKabalaHead& r = kdr[std::size_t(i)];
        r = RecKabalaHead{};
        r.Customer = customer;
        r.Number = 5000 + i;
        r.Date.set(QStringLiteral("02072024"));
        r.Closed.set(QStringLiteral("0"));
        // Same rule with two lines a receipt: i = 2 starts at record 5, stored in kdm[4].
        r.FirstLine = 2 * i + 1;
        for (int k = 0; k < 2; ++k) {
            RecKabalaLine& l = kdm[std::size_t(2 * i + k)];
            l = RecKabalaLine{};
            l.Customer = customer;
            l.Number = r.Number;
            l.Amount = 500;
            l.PaymentType = 2;
            // Each receipt carries cheques 100 and 101, so a cheque number alone does not tell one
            // receipt's line from another's.
            l.Cheque.set(QString::number(100 + k));
            l.Bank = 12;
            l.Branch = 345;
            l.DueDate.set(QStringLiteral("15082024"));
            l.Redeemed.set(QStringLiteral("0"));
        }
    }
    // The void pointer carries no record size, so each struct passed here must be exactly 1024
    // bytes and count must not exceed the records in the vector.
    const auto write = [](const char* ext, const void* data, std::int32_t count) {
        RecordFile g;
        g.open(gMismachPath + QString::fromLatin1(ext), 1024);
        g.writeRecords(1, data, count);
    };
    write("hir", hir.data(), kDocuments);
    write("him", him.data(), kDocuments * 3);
    write("kdr", kdr.data(), kDocuments);
    write("kdm", kdm.data(), kDocuments * 2);
}

// Keeps the smallest of three results, which drops runs slowed by other work on the machine. The
// start value of 1e9 only has to exceed any real time in milliseconds.
double best(const std::function<double()>& run) {
    double b = 1e9;
    for (int i = 0; i < 3; ++i) b = std::min(b, run());
    return b;
}

double timed(const std::function<void()>& run) {
    QElapsedTimer t;
    t.start();
    run();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    kem::KeepFreedMemory(); // as the program does
    // Qt chooses its platform plugin when the application object is built, so this must come
    // first; the windows then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setLayoutDirection(Qt::RightToLeft);
    QTemporaryDir tmp;
    // A folder given by the caller stays after the run with the files written into it; the
    // temporary one is removed when tmp goes out of scope.
    const QString host = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    QDir().mkpath(host + QStringLiteral("/kem_win/0001"));
    bench::UseHostFolder(host);
    bench::SelectBook(QStringLiteral("0001"), 2024);
    writeFiles();
    OpenFileLkh();
    // The picker constructors take no arguments, so the customer is set through this global before
    // either window is built.
    gDocLakoach = kChosen;
    gPeraonFirstRecord = 1;
    gPeraonFound = {0, 0};

    std::size_t rows = 0;
    // rows is overwritten by every run and reused for the receipts below, so it is printed before
    // the next measurement.
    const double iskaList = best([&] { return timed([&] { rows = ReadOpenIskaRows(kChosen, 1).size(); }); });
    std::printf("open transaction accounts: %zu rows in %.1f ms\n", rows, iskaList);
    // The time covers building and destroying the window, which is never shown, so painting is not
    // part of it.
    const double iskaWindow = best([] {
        return timed([] {
            auto* w = new frmPeraonIska;
            delete w;
        });
    });
    std::printf("accounts picker loaded: %.1f ms\n", iskaWindow);
    const double kbzList = best([&] { return timed([&] { rows = ReadOpenKbzRows(kChosen).size(); }); });
    std::printf("open temporary-receipt lines: %zu rows in %.1f ms\n", rows, kbzList);
    const double kbzWindow = best([] {
        return timed([] {
            auto* w = new frmPeraonKbz;
            delete w;
        });
    });
    std::printf("cheques picker loaded: %.1f ms\n", kbzWindow);
    // Only the two windows decide the exit status; the list times are just printed. A best time of
    // exactly 500 ms fails.
    const bool pass = iskaWindow < 500 && kbzWindow < 500;
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 2;
}
