// Follow-up lists benchmark, run by hand: genbook's customer index (2,000
// accounts) and, on a temporary drive, 25,000 temporary receipts of four
// payment lines (100,000 lines) and 25,000 transaction accounts of four
// lines; opens the temporary-receipt list and the transaction-account list in
// their marking modes, shows all / sorts, and ticks everything. Each opening
// should stay under 2 seconds.
// Usage: bench_followup [documents]
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>
#include <vector>

#include "collections/frmBdkIska.h"
#include "collections/frmBdkKBZ.h"
#include "genbook.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "platform/RecordFile.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shell/globals.h"

using namespace kem;

namespace {

void WriteDocuments(int documents, int customers) {
    const QDate today = QDate::currentDate();
    std::vector<RecKabalaHead> kdr(static_cast<std::size_t>(documents));
    std::vector<RecKabalaLine> kdm(static_cast<std::size_t>(documents) * 4);
    std::vector<RecMismachHead> hir(static_cast<std::size_t>(documents));
    std::vector<RecMismachLine> him(static_cast<std::size_t>(documents) * 4);
    for (int d = 0; d < documents; ++d) {
        const std::int16_t customer = std::int16_t(1 + d % customers);
        const QString date = today.addDays(-(d % 300)).toString(QStringLiteral("ddMMyyyy"));
        RecKabalaHead& kh = kdr[std::size_t(d)];
        std::memset(static_cast<void*>(&kh), ' ', sizeof kh);
        kh.Customer = customer;
        kh.Number = 1000 + d;
        kh.Date.set(date);
        kh.FirstLine = d * 4 + 1;
        kh.TaxWithheld = 0;
        RecMismachHead& ih = hir[std::size_t(d)];
        std::memset(static_cast<void*>(&ih), ' ', sizeof ih);
        ih.Customer = customer;
        ih.Number = 5000 + d;
        ih.Date.set(date);
        ih.FirstLine = d * 4 + 1;
        ih.ForText1.set(QStringLiteral("עבור %1").arg(d));
        ih.TaxWithheld = 0;
        ih.Total = 0;
        for (int i = 0; i < 4; ++i) {
            RecKabalaLine& l = kdm[std::size_t(d) * 4 + std::size_t(i)];
            std::memset(static_cast<void*>(&l), ' ', sizeof l);
            l.Customer = customer;
            l.Number = 1000 + d;
            l.LineKind = 0;
            l.Amount = 100 + (d * 4 + i) % 900;
            l.PaymentType = std::int16_t(1 + i % 3);
            l.Cheque.set(QString::number(100000 + d));
            l.Bank = 12;
            l.Branch = 600;
            l.DueDate.set(today.addDays((d * 4 + i) % 180 - 90).toString(QStringLiteral("ddMMyyyy")));
            l.KbzNumber = l.KbzLine = 0;
            l.BankAccount = 0;
            RecMismachLine& m = him[std::size_t(d) * 4 + std::size_t(i)];
            std::memset(static_cast<void*>(&m), ' ', sizeof m);
            m.Customer = customer;
            m.Number = 5000 + d;
            m.IncomeCode = m.PratimCode = 1;
            m.SumNet = m.SumGross = 100 + i * 10;
            m.PaidSoFar = i == 0 ? 30 : 0;
            m.PaidIskaLine = m.zero93 = 0;
            m.zero97[0] = m.zero97[1] = m.zero97[2] = 0;
        }
    }
    const auto write = [](const char* ext, const void* data, int count) {
        RecordFile f;
        f.open(gMismachPath + QLatin1String(ext), 1024);
        f.writeRecords(1, data, count);
    };
    write("kdr", kdr.data(), int(kdr.size()));
    write("kdm", kdm.data(), int(kdm.size()));
    write("hir", hir.data(), int(hir.size()));
    write("him", him.data(), int(him.size()));
    OpenFileHms();
    gHmsFile.read(kMismachKbz, gRecHms);
    gRecHms.firstNumber = 1000;
    gHmsFile.write(kMismachKbz, gRecHms);
}

} // namespace

int main(int argc, char** argv) {
    return bench::RunSmallBookBench(argc, argv, "bench_followup", [&](const bench::BookSize& size) {
        const int documents = argc > 1 ? std::atoi(argv[1]) : 25000;
        WriteDocuments(documents, size.customers);

        gKbzMode = 3;
        QElapsedTimer t;
        t.start();
        auto* kbz = new frmBdkKBZ;
        const double kbzOpen = bench::Milliseconds(t);
        std::printf("temporary receipts: %d lines listed in %.0f ms\n", kbz->grid()->Rows() - 3, kbzOpen);
        t.restart();
        kbz->optHafkadaClick(1);
        kbz->OptMiunClick(5);
        std::printf("  all shown and sorted by name in %.0f ms\n", bench::Milliseconds(t));
        delete kbz;

        gIskaMode = 3;
        t.restart();
        auto* iska = new frmBdkIska;
        const double iskaOpen = bench::Milliseconds(t);
        std::printf("transaction accounts: %d rows in %.0f ms\n", iska->grid()->Rows() - 3, iskaOpen);
        t.restart();
        iska->OptMiunClick(5);
        std::printf("  sorted by open amount in %.0f ms\n", bench::Milliseconds(t));
        t.restart();
        iska->cmdAllClick();
        std::printf("  every amount ticked and summed in %.0f ms\n", bench::Milliseconds(t));
        delete iska;
        const bool ok = kbzOpen < 2000 && iskaOpen < 2000;
        std::printf("%s\n", ok ? "openings under 2 seconds" : "AN OPENING TOOK 2 SECONDS OR MORE");
        return ok ? 0 : 1;
    });
}
