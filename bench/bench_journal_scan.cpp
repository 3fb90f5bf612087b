// bench_journal_scan [host folder]
//
// Times a full pass over the journal of a large business-file year against a
// plain sequential read of the same file:
//   (a) the .klt file read in 1 MiB blocks, nothing else;
//   (b) OpenFileKlt and a RecordScanner pass that sums the net amount of
//       every movement per index account and entry month;
//   (c) SumIndexByMonths over the whole year (for information).
// The scan passes when it reaches at least half the speed of the plain read.
// Without a folder the year is generated into a temporary folder first; with
// one, it is generated there when the folder holds no journal yet.
#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "genbook.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/tikfiles.h"

using namespace kem;

namespace {

constexpr int kRuns = 3;

struct Timing {
    double seconds = 1e300;
    double checksum = 0;
};

// (a) The whole file in 1 MiB blocks.
Timing PlainRead(const QString& hostPath) {
    Timing best;
    std::vector<char> buf(1 << 20);
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        const int fd = ::open(QFile::encodeName(hostPath).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw std::runtime_error("cannot open " + hostPath.toStdString());
        double sum = 0;
        for (;;) {
            const ssize_t got = ::read(fd, buf.data(), buf.size());
            if (got <= 0) break;
            sum += buf[std::size_t(got) - 1]; // keep the read
        }
        ::close(fd);
        best.seconds = std::min(best.seconds, double(t.nsecsElapsed()) / 1e9);
        best.checksum = sum;
    }
    return best;
}

// (b) The journal through its opener and a scanner, summed per account and
// entry month.
Timing JournalScan() {
    Timing best;
    for (int run = 0; run < kRuns; ++run) {
        CloseAllFiles();
        QElapsedTimer t;
        t.start();
        OpenFileKlt();
        OpenFileInd();
        std::vector<std::array<double, 13>> sums(std::size_t(gIndCount) + 1, std::array<double, 13>{});
        RecordScanner scan(gKltFile, 1, gKltCount);
        while (const RecKlt* rec = scan.nextAs<RecKlt>()) {
            const int account = rec->misparindex;
            const int month = rec->chodesh;
            if (account < 1 || account > gIndCount || month < 1 || month > 12) continue;
            sums[std::size_t(account)][std::size_t(month)] += rec->net();
        }
        best.seconds = std::min(best.seconds, double(t.nsecsElapsed()) / 1e9);
        double total = 0;
        for (const auto& row : sums)
            for (double v : row) total += v;
        best.checksum = total;
    }
    return best;
}

// (c) The program's own sum over the year.
Timing SumYear() {
    Timing best;
    gFromMonth = 1;
    gToMonth = 12;
    for (int run = 0; run < kRuns; ++run) {
        CloseAllFiles();
        QElapsedTimer t;
        t.start();
        OpenFileKlt();
        OpenFileInd();
        SumIndexByMonths();
        best.seconds = std::min(best.seconds, double(t.nsecsElapsed()) / 1e9);
        double total = 0;
        for (double v : gIndNetSums) total += v;
        best.checksum = total;
    }
    return best;
}

void Report(const char* what, const Timing& t, double mib) {
    std::printf("%-58s %8.3f s %9.1f MiB/s\n", what, t.seconds, mib / t.seconds);
}

} // namespace

int main(int argc, char** argv) {
    const bench::BookSize size;
    return bench::RunBookBench(argc, argv, "bench_journal_scan", [&](const QString&) {
        const QString klt = gIndPath + QStringLiteral("klt");
        const double mib = double(FileSize(klt)) / (1 << 20);
        const QString hostKlt = HostPath(klt);
        std::printf("journal %s: %.1f MiB (best of %d runs, file in the page cache)\n", qPrintable(hostKlt), mib,
                    kRuns);

        PlainRead(hostKlt); // warm the page cache
        const Timing plain = PlainRead(hostKlt);
        const Timing scan = JournalScan();
        std::printf("journal records: %d, index accounts: %d\n", gKltCount, gIndCount);
        const Timing year = SumYear();
        CloseAllFiles();

        Report("(a) plain read, 1 MiB blocks", plain, mib);
        Report("(b) OpenFileKlt + RecordScanner, sums per account and month", scan, mib);
        Report("(c) SumIndexByMonths, months 1..12", year, mib);
        const double ratio = plain.seconds / scan.seconds;
        std::printf("net total (b) %.2f, (c) %.2f\n", scan.checksum, year.checksum);
        std::printf("speed of (b) / speed of (a): %.2f  %s (at least 0.50)\n", ratio, ratio >= 0.5 ? "PASS" : "FAIL");
        return ratio >= 0.5 ? 0 : 1;
    }, size);
}
