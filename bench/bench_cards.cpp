// bench_cards [host folder]
//
// Times the customer ledger card over genbook's year (1,000,000 journal
// movements, 30,000 customers): customer 1 is given every 50th movement, so
// that its card holds 20,000 journal rows, each with details of its own (the
// customer chains are rebuilt for it, not timed); then
//   (a) BuildKartisCard, the card's lines in their first order and totals;
//   (b) the card window frmShowKartis_LK opened on the account: the chains'
//       update, the build over every journal record, first order, grid,
//       balances, summary rows and column widths;
//   (c) the same for customer 2, an account of some thirty movements.
// Best of three runs with the files in the page cache (the windows' closing
// is not timed); (b) fails above 50 ms. Without a folder the year is generated into a temporary folder.
#include <cstdio>
#include <stdexcept>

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

// The card window opened on an account, best of three openings, and its
// grid's rows; each time the window is closed again, which is not timed (the
// opening is what the user waits for).
double OpenCard(std::int32_t account, std::size_t& rows) {
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        gChosenLakoach = account;
        QElapsedTimer timer;
        timer.start();
        frmShowKartis_LK* w = frmShowKartis_LK::ShowKartis();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (i == 0 || seconds < best) best = seconds;
        rows = std::size_t(w->grid()->Rows());
        w->close();
        delete w;
    }
    return best;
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

        std::size_t rows = 0;
        const double build = bench::BestSeconds(3, [&] {
            auto year = KartisYear::Current(false);
            rows = BuildKartisCard(*year, kAccount, false).lines.size();
        });
        std::size_t gridRows = 0;
        const double window = OpenCard(kAccount, gridRows);
        std::size_t typicalRows = 0;
        const double typical = OpenCard(2, typicalRows);

        std::printf("journal records: %d, card lines of customer %d: %zu, grid rows: %zu\n", gKltCount, kAccount, rows,
                    gridRows);
        std::printf("(a) BuildKartisCard                        %.3f s\n", build);
        std::printf("(b) frmShowKartis_LK opened on the account  %.3f s  %s (under 0.050 s)\n", window,
                    window < kWindowLimit ? "PASS" : "FAIL");
        std::printf("(c) the same for customer 2 (%zu grid rows)   %.3f s\n", typicalRows, typical);
        CloseAllFiles();
        return window < kWindowLimit ? 0 : 1;
    });
}
