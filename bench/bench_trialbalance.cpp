// bench_trialbalance [host folder]
//
// The trial balance of genbook's year (1,000,000 movements) with the journal
// in the page cache, five runs, each after a plain sequential read of the
// same .klt file in 1 MiB blocks. Prints the best and the median of both and
// their ratios; the best must take under 0.1 s and at most twice the best
// plain read (PASS / FAIL, exit status 0 / 1). When the program `ledger`
// (Debian package ledger) is installed, the same movements are written in
// ledger's journal format and the time of `ledger balance` over them is
// given as a ratio.
// Without a folder the year is generated into a temporary folder.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include "benchbook.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/ProcessMemory.h"
#include "platform/RecordFile.h"
#include "reports/TrialBalance.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
#include "shared/tikfiles.h"

using namespace kem;

namespace {

double Seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

double PlainRead(const QString& hostPath) {
    std::vector<char> buf(1 << 20);
    const int fd = ::open(QFile::encodeName(hostPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    QElapsedTimer t;
    t.start();
    double sum = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buf.data(), buf.size());
        if (got <= 0) break;
        sum += buf[std::size_t(got) - 1];
    }
    ::close(fd);
    const double s = Seconds(t);
    return sum == -1 ? -1 : s;
}

// The journal as ledger transactions: one posting on the movement's index
// account (and on its customer when it has one), balanced by an equity
// account.
bool WriteLedgerFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QTextStream out(&f);
    RecordScanner scan(gKltFile, 1, gKltCount);
    while (const RecKlt* rec = scan.nextAs<RecKlt>()) {
        const QString d = rec->date.str();
        out << d.mid(4, 4) << '/' << d.mid(2, 2) << '/' << d.left(2) << " m" << scan.number() << '\n';
        const double amount = rec->net();
        out << "    I" << rec->misparindex << "  " << QString::number(amount, 'f', 2) << '\n';
        if (rec->misparlk > 0) out << "    L" << rec->misparlk << "  " << QString::number(-amount, 'f', 2) << '\n';
        out << "    Equity\n";
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    KeepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        QTemporaryDir temp;
        bench::OpenBenchBook(argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path());
        LoadIndexTypes();
        FindSystemIndexAccounts();
        const QString klt = HostPath(gIndPath + QStringLiteral("klt"));

        std::vector<double> plains, times;
        std::size_t rows = 0;
        bool difference = false;
        long fewestFaults = -1;
        for (int run = 0; run < 5; ++run) {
            plains.push_back(PlainRead(klt));
            const long faults = bench::MinorFaults();
            QElapsedTimer t;
            t.start();
            TrialBalanceOptions o;
            const TrialBalance tb = ComputeTrialBalance(o);
            times.push_back(Seconds(t));
            const long ran = bench::MinorFaults() - faults;
            if (fewestFaults < 0 || ran < fewestFaults) fewestFaults = ran;
            rows = tb.rows.size();
            difference = tb.HasDifference;
        }
        std::sort(plains.begin(), plains.end());
        std::sort(times.begin(), times.end());
        const double plain = plains.front(), best = times.front();
        const double ratio = best / plain, medianRatio = times[2] / plains[2];
        std::printf("journal of %d movements, %d accounts, %d customers\n", int(gKltCount), int(gIndCount),
                    int(gLkhCount));
        std::printf("plain read of the journal: best %.3f s, median %.3f s\n", plain, plains[2]);
        std::printf("trial balance: %zu rows%s, best %.3f s, median %.3f s, %ld page faults a run at the fewest\n",
                    rows, difference ? " (with a difference row)" : "", best, times[2], fewestFaults);
        std::printf("trial balance against the plain read: best %.2f times, median %.2f times\n", ratio, medianRatio);
        const bool pass = best < 0.1 && ratio <= 2.0;
        std::printf("limit 0.1 s and 2 times the read: %s\n", pass ? "PASS" : "FAIL");

        const QString ledger = QStandardPaths::findExecutable(QStringLiteral("ledger"));
        if (ledger.isEmpty()) {
            std::printf("ledger is not installed (Debian package ledger): no comparison\n");
        } else {
            const QString file = temp.path() + QStringLiteral("/journal.ledger");
            WriteLedgerFile(file);
            QElapsedTimer t;
            t.start();
            QProcess p;
            p.start(ledger, {QStringLiteral("-f"), file, QStringLiteral("balance")});
            p.waitForFinished(-1);
            const double ledgerSeconds = Seconds(t);
            std::printf("ledger balance over the same movements: %.3f s; the trial balance takes %.4f of it\n",
                        ledgerSeconds, best / ledgerSeconds);
        }
        CloseAllFiles();
        return pass ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_trialbalance: %s\n", e.what());
        return 2;
    }
}
