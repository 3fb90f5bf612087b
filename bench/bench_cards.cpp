// bench_cards [host folder]
//
// Times the customer ledger card over genbook's year (1,000,000 journal
// movements, 30,000 customers): customer 1 is given every 50th movement, so
// that its card holds 20,000 journal rows, each with details of its own (the
// customer chains are rebuilt for it, not timed); then
//   (b) the card window frmShowKartis_LK opened on the account: the chains'
//       update, the build over every journal record, first order, grid,
//       balances, summary rows and column widths; three openings, the first
//       of them before anything else of the card has run, so that it finds
//       the process's memory new as a user's first card does;
//   (c) the same for customer 2, an account of some thirty movements;
//   (a) BuildKartisCard, the card's lines in their first order and totals.
// The files are in the page cache; the windows' closing is not timed. (b)
// prints its first opening with its page faults, the best and the median of
// the three, and fails when the first or the best takes 50 ms or more.
// Without a folder the year is generated into a temporary folder.
#include <cstdio>
#include <stdexcept>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include "cards/frmShowKartis_LK.h"
#include "cards/globals.h"
#include "cards/kartisbuild.h"
#include "cards/kartisyear.h"
#include "genbook.h"
#include "masterdata/globals.h"
#include "platform/DriveMap.h"
#include "platform/RecordFile.h"
#include "platform/VsGrid.h"
#include "shared/chains.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/reclkh.h"
#include "shared/sysaccounts.h"
#include "shared/tikfiles.h"

using namespace kem;
using kem::bench::RunTimes;
using kem::bench::TimeRuns;

namespace {

constexpr std::int32_t kAccount = 1;
constexpr double kWindowLimit = 0.050;

// Every 50th movement becomes one of customer 1, alternately debit and
// credit, with details of its own, as a customer's invoices and receipts have
// (each text is measured for the column widths).
void GiveMovementsToAccount() {
    QFile f(HostPath(gIndPath + QStringLiteral("klt")));
    if (!f.open(QIODevice::ReadWrite)) throw std::runtime_error("cannot open the journal");
    QByteArray all = f.readAll();
    const qsizetype n = all.size() / qsizetype(sizeof(RecKlt));
    for (qsizetype i = 0; i < n; i += 50) {
        auto* r = reinterpret_cast<RecKlt*>(all.data() + i * qsizetype(sizeof(RecKlt)));
        r->misparlk = kAccount;
        r->dbcr.bytes[0] = (i / 50) % 3 == 2 ? kCreditByte : kDebitByte;
        r->pratim.set(((i / 50) % 3 == 2 ? QStringLiteral("קבלה מספר %1 בהעברה בנקאית")
                                         : QStringLiteral("חשבונית מס מספר %1 ללקוח"))
                          .arg(200000 + i / 50));
    }
    f.seek(0);
    f.write(all);
}

// The card window opened on an account three times, each time closed again
// untimed (the opening is what the user waits for); its grid's rows.
RunTimes OpenCard(std::int32_t account, std::size_t& rows) {
    frmShowKartis_LK* w = nullptr;
    return TimeRuns(
        3,
        [&] {
            gChosenLakoach = account;
            w = frmShowKartis_LK::ShowKartis();
        },
        [&] {
            rows = std::size_t(w->grid()->Rows());
            w->close();
            delete w;
        });
}

// What a running program has done long before a card opens: Qt's fonts and
// styles ready, a grid shown and its columns measured.
void StartWidgets() {
    VsGrid grid;
    grid.setRows(3);
    grid.setCols(3);
    grid.setTextMatrix(1, 1, QStringLiteral("כרטיס 123"));
    grid.AutoSize(0, 2);
    grid.show();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    return bench::RunBookBench(argc, argv, "bench_cards", [&](const QString&) {
        GiveMovementsToAccount();
        bench::OpenYear();
        FindSystemIndexAccounts();
        UpdateFirstDraftRecord();
        ChainOptions o;
        o.kind = ChainKind::Customers;
        o.fromScratch = true;
        o.storeBalances = true;
        RunChains(o);
        SetCurrentFolder(QStringLiteral("C:\\"));

        StartWidgets();

        // The window first: its first opening finds the process's memory new,
        // as the first card a user opens does.
        std::size_t gridRows = 0;
        const RunTimes window = OpenCard(kAccount, gridRows);
        std::size_t typicalRows = 0;
        const RunTimes typical = OpenCard(2, typicalRows);
        std::size_t rows = 0;
        const double build = bench::BestSeconds(3, [&] {
            auto year = KartisYear::Current(false);
            rows = BuildKartisCard(*year, kAccount, false).lines.size();
        });

        const bool pass = window.first() < kWindowLimit && window.best() < kWindowLimit;
        std::printf("journal records: %d, card lines of customer %d: %zu, grid rows: %zu\n", gKltCount, kAccount, rows,
                    gridRows);
        std::printf("(b) frmShowKartis_LK opened on the account: first opening %.3f s (%ld page faults), "
                    "best of three %.3f s (%ld page faults), median %.3f s  %s (under 0.050 s)\n",
                    window.first(), window.firstFaults(), window.best(), window.bestFaults(), window.median(),
                    pass ? "PASS" : "FAIL");
        std::printf("(c) the same for customer 2 (%zu grid rows): first opening %.3f s, best %.3f s\n", typicalRows,
                    typical.first(), typical.best());
        std::printf("(a) BuildKartisCard, best of three             %.3f s\n", build);
        CloseAllFiles();
        return pass ? 0 : 1;
    });
}
