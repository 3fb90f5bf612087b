// bench_interrupted_rebuild [host folder]
//
// Over genbook's year (1,000,000 movements, 30,000 customers, 500 index
// accounts), for the customers and then for the income and expense accounts:
//   1. a clean rebuild of the chains with balances; the journal, the account
//      file and the month file are kept (their hashes);
//   2. every chain (heads, tails and the journal's pointers) and balance is
//      cleared, and the same rebuild runs in a
//      child process, which is killed (SIGKILL) as soon as it has started
//      writing (the mark is 0 on disk);
//   3. the next ordinary update (RecalcItrotLK / RecalcItrotRVEX) runs;
//   4. the files must equal the clean run's, balances included.
// It prints the times and whether each side came back whole.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "genbook.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "shared/chains.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/reclkh.h"
#include "shared/records.h"
#include "shared/settingsfiles.h"
#include "shared/tikfiles.h"

using namespace kem;

namespace {

ChainOptions Rebuild(ChainKind kind) {
    ChainOptions o;
    o.kind = kind;
    o.fromScratch = true;
    o.storeBalances = true;
    return o;
}

// The mark of one side as it lies on disk, read past every cache of ours.
std::int32_t MarkOnDisk(int markRecord) {
    QFile f(HostPath(gIndPath + QStringLiteral("mam")));
    if (!f.open(QIODevice::ReadOnly) || !f.seek(qint64(markRecord - 1) * 1024 + 44)) return -1;
    std::int32_t v = -1;
    f.read(reinterpret_cast<char*>(&v), sizeof v);
    return v;
}

struct Side {
    const char* name;
    ChainKind kind;
    int markRecord;
    QString file;
    int recordLength;
    std::vector<bench::RecordField> fields; // chain head, tail and balances
    int journalNext;           // the next pointer of the side in RecKlt
    void (*update)();
};

bool RunSide(const Side& side, const QString& klt) {
    const QString mam = gIndPath + QStringLiteral("mam");
    // 1. The clean run.
    bench::OpenYear();
    QElapsedTimer t;
    t.start();
    RunChains(Rebuild(side.kind));
    const double clean = double(t.nsecsElapsed()) / 1e9;
    CloseAllFiles();
    const QByteArray kltClean = bench::FileHash(klt);
    const QByteArray accClean = bench::FileHash(side.file);
    const QByteArray mamClean = bench::FileHash(mam);

    // 2. Everything cleared, the rebuild killed once it writes.
    bench::ClearFields(side.file, side.recordLength, side.fields);
    bench::ClearFields(klt, 256, {{side.journalNext, 4}});
    const std::int32_t markBefore = MarkOnDisk(side.markRecord);
    bench::OpenYear();
    const pid_t child = ::fork();
    if (child == 0) {
        RunChains(Rebuild(side.kind));
        ::_exit(0);
    }
    QElapsedTimer wait;
    wait.start();
    bool killed = false;
    while (wait.elapsed() < 120000) {
        if (MarkOnDisk(side.markRecord) == 0) {
            ::kill(child, SIGKILL);
            killed = true;
            break;
        }
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) break;
        QThread::usleep(100);
    }
    const double killedAfter = double(wait.nsecsElapsed()) / 1e9;
    int status = 0;
    ::waitpid(child, &status, 0);
    CloseAllFiles();

    // 3. The next ordinary update.
    bench::OpenYear();
    t.restart();
    side.update();
    const double redo = double(t.nsecsElapsed()) / 1e9;
    CloseAllFiles();
    const bool whole = bench::FileHash(klt) == kltClean && bench::FileHash(side.file) == accClean &&
                       bench::FileHash(mam) == mamClean;
    std::printf("%-16s clean rebuild %.3f s; mark before %d; child killed %s after %.3f s;"
                " ordinary update redoes it in %.3f s; equal to the clean run: %s\n",
                side.name, clean, markBefore, killed ? "while writing" : "NOT (it ended first)", killedAfter, redo,
                whole ? "yes" : "NO");
    return whole;
}

} // namespace

int main(int argc, char** argv) {
    const bench::BookSize size;
    return bench::RunBookBench(argc, argv, "bench_interrupted_rebuild", [&](const QString&) {
        const QString klt = gIndPath + QStringLiteral("klt");
        const Side customers{"customers",
                             ChainKind::Customers,
                             3,
                             gIndPath + QStringLiteral("lkh"),
                             kLkhRecordLength,
                             {{int(offsetof(RecLkh, chainHead)), 4},
                              {int(offsetof(RecLkh, chainTail)), 4},
                              {int(offsetof(RecLkh, balance)), 8}},
                             int(offsetof(RecKlt, nextLkh)),
                             &RecalcItrotLK};
        const Side accounts{"index accounts",
                            ChainKind::Accounts,
                            2,
                            gIndPath + QStringLiteral("ind"),
                            1024,
                            {{int(offsetof(RecInd, chainFirst)), 4},
                             {int(offsetof(RecInd, chainLast)), 4},
                             {int(offsetof(RecInd, total447)), 8}},
                            int(offsetof(RecKlt, nextInd)),
                            &RecalcItrotRVEX};
        const bool a = RunSide(customers, klt);
        const bool b = RunSide(accounts, klt);
        return a && b ? 0 : 1;
    }, size);
}
