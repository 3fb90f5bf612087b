// bench_cards [host folder]
//
// Times the customer ledger card over genbook's year (1,000,000 journal
// movements, 30,000 customers): customer 1 is given every 50th movement, so
// that its card holds 20,000 journal rows (the customer chains are rebuilt
// for it, not timed); then
//   (a) BuildKartisCard, the card's lines and totals alone;
//   (b) the card window frmShowKartis_LK opened on the account: chains, build,
//       grid, first order, balances, summary rows and the saved copy;
//   (c) the same for customer 2, an account of some thirty movements.
// Best of three runs with the files in the page cache; (b) should stay under
// 0.3 s. Without a folder the year is generated into a temporary folder.
#include <cstdio>
#include <exception>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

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
#include "shared/mamfiles.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"
#include "shared/sidemark.h"
#include "shared/sysaccounts.h"
#include "shared/tikfiles.h"

using namespace kem;

namespace {

constexpr std::int32_t kAccount = 1;

// Every 50th movement becomes one of customer 1, alternately debit and credit.
void GiveMovementsToAccount() {
    QFile f(HostPath(gIndPath + QStringLiteral("klt")));
    if (!f.open(QIODevice::ReadWrite)) throw std::runtime_error("cannot open the journal");
    QByteArray all = f.readAll();
    const qsizetype n = all.size() / qsizetype(sizeof(RecKlt));
    for (qsizetype i = 0; i < n; i += 50) {
        auto* r = reinterpret_cast<RecKlt*>(all.data() + i * qsizetype(sizeof(RecKlt)));
        r->misparlk = kAccount;
        r->dbcr.bytes[0] = (i / 50) % 3 == 2 ? kCreditByte : kDebitByte;
    }
    f.seek(0);
    f.write(all);
}

void OpenYear() {
    CloseAllFiles();
    OpenFileKlt();
    OpenFileMam();
    OpenFileLkh();
    OpenFileInd();
    FindSystemIndexAccounts();
    UpdateFirstDraftRecord();
}

template <class F> double Best(F&& f) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setLayoutDirection(Qt::RightToLeft);
    try {
        QTemporaryDir tmp;
        const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
        bench::UseHostFolder(folder);
        bench::SelectBook(QStringLiteral("0001"), 2024);
        if (!QFile::exists(HostPath(gIndPath + QStringLiteral("klt")))) {
            std::printf("generating the year into %s ...\n", qPrintable(folder));
            bench::GenerateBook(bench::BookSize{});
        }
        GiveMovementsToAccount();
        OpenYear();
        ChainOptions o;
        o.kind = ChainKind::Customers;
        o.fromScratch = true;
        o.storeBalances = true;
        RunChains(o);
        SetCurrentFolder(QStringLiteral("C:\\"));

        std::size_t rows = 0;
        const double build = Best([&] {
            auto year = KartisYear::Current(false);
            rows = BuildKartisCard(*year, kAccount, false).lines.size();
        });
        std::size_t gridRows = 0;
        double window = 1e9;
        for (int i = 0; i < 3; ++i) {
            gChosenLakoach = kAccount;
            QElapsedTimer t;
            t.start();
            frmShowKartis_LK* w = frmShowKartis_LK::ShowKartis();
            window = std::min(window, double(t.nsecsElapsed()) / 1e9);
            gridRows = std::size_t(w->grid()->Rows());
            w->close();
            delete w;
        }
        std::size_t typicalRows = 0;
        const double typical = Best([&] {
            gChosenLakoach = 2;
            frmShowKartis_LK* w = frmShowKartis_LK::ShowKartis();
            typicalRows = std::size_t(w->grid()->Rows());
            w->close();
            delete w;
        });
        std::printf("journal records: %d, card lines of customer %d: %zu, grid rows: %zu\n", gKltCount, kAccount, rows,
                    gridRows);
        std::printf("(a) BuildKartisCard                        %.3f s\n", build);
        std::printf("(b) frmShowKartis_LK opened on the account  %.3f s  %s (under 0.3 s)\n", window,
                    window < 0.3 ? "PASS" : "FAIL");
        std::printf("(c) the same for customer 2 (%zu grid rows)   %.3f s\n", typicalRows, typical);
        CloseAllFiles();
        return window < 0.3 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 2;
    }
}
