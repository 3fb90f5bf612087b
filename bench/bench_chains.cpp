// bench_chains [host folder]
//
// Times the full rebuild of the journal's chains over a year of 1,000,000
// movements (genbook's year: 30,000 customers, 500 index accounts):
//   1. every next pointer of the journal and every chain head and tail is
//      cleared (not timed);
//   2. RunChains from scratch with balances, for the customers and for the
//      income and expense accounts: time and record writes;
//   3. the same again on the rebuilt files: no record may be written;
//   4. the journal must equal the one the generator chained itself.
// Without a folder the year is generated into a temporary folder.
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "genbook.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "shared/chains.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"
#include "shared/tikfiles.h"

using namespace kem;

namespace {

ChainRunStats Timed(ChainKind kind, double& seconds) {
    ChainOptions o;
    o.kind = kind;
    o.fromScratch = true;
    o.storeBalances = true;
    QElapsedTimer t;
    t.start();
    const ChainRunStats st = RunChains(o);
    seconds = double(t.nsecsElapsed()) / 1e9;
    return st;
}

void Report(const char* what, const ChainRunStats& st, double seconds) {
    std::printf("%-30s %7.3f s  chained %7d  record writes: journal %7lld, accounts %6lld, marks %lld,"
                " total %7lld in %lld calls\n",
                what, seconds, st.chained, (long long)st.journalWrites, (long long)st.accountWrites,
                (long long)st.mamWrites, (long long)st.writes(), (long long)st.writeCalls);
}

} // namespace

int main(int argc, char** argv) {
    const bench::BookSize size;
    return bench::RunBookBench(argc, argv, "bench_chains", [&](const QString&) {
        const QString klt = gIndPath + QStringLiteral("klt");
        const QByteArray generated = bench::FileHash(klt);

        CloseAllFiles();
        bench::ClearFields(klt, 256, {{int(offsetof(RecKlt, nextInd)), 4}, {int(offsetof(RecKlt, nextLkh)), 4}});
        bench::ClearFields(gIndPath + QStringLiteral("lkh"), kLkhRecordLength,
                           {{int(offsetof(RecLkh, chainHead)), 4}, {int(offsetof(RecLkh, chainTail)), 4}});
        bench::ClearFields(gIndPath + QStringLiteral("ind"), 1024,
                           {{int(offsetof(RecInd, chainFirst)), 4}, {int(offsetof(RecInd, chainLast)), 4}});
        bench::OpenYear();
        std::printf("journal records %d (first draft %d), customers %d, index accounts %d\n", gKltCount,
                    gKltCount - size.draftRecords + 1, gLkhCount, gIndCount);

        double s = 0;
        ChainRunStats st = Timed(ChainKind::Customers, s);
        Report("customers, full rebuild", st, s);
        double total = s;
        st = Timed(ChainKind::Accounts, s);
        Report("index accounts, full rebuild", st, s);
        total += s;

        st = Timed(ChainKind::Customers, s);
        Report("customers, again", st, s);
        const bool quiet = st.writes() == 0;
        st = Timed(ChainKind::Accounts, s);
        Report("index accounts, again", st, s);
        const bool quiet2 = st.writes() == 0;

        CloseAllFiles();
        const bool same = bench::FileHash(klt) == generated;
        std::printf("both rebuilds: %.3f s\n", total);
        std::printf("second run writes nothing: %s\n", quiet && quiet2 ? "yes" : "NO");
        std::printf("journal equals the generator's chains: %s\n", same ? "yes" : "NO");
        return quiet && quiet2 && same ? 0 : 1;
    }, size);
}
