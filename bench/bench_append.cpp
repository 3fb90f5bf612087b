// bench_append [records]
//
// The cost of the record file's append lock: appends of 256-byte records
// (200,000 by default) to a new file
//   1. by count + 1 and a write, without the lock (as appends were);
//   2. by append(), which takes the file's lock for each record;
//   3. by append() from two processes at once, half the records each;
// and whether every record of 3 is there once.
#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "platform/DriveMap.h"
#include "platform/ProcessMemory.h"
#include "platform/RecordFile.h"

using namespace kem;

namespace {

struct Rec {
    std::int32_t writer;
    std::int32_t seq;
    char fill[248];
};
static_assert(sizeof(Rec) == 256);

double Seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

} // namespace

int main(int argc, char** argv) {
    kem::KeepFreedMemory(); // as the program does
    QCoreApplication app(argc, argv);
    const std::int32_t n = argc >= 2 ? std::int32_t(std::atol(argv[1])) : 200000;
    QTemporaryDir temp;
    if (!temp.isValid()) return 2;
    DriveMap::useRootForTests(temp.path());
    Rec r{};
    std::memset(r.fill, 'x', sizeof r.fill);
    try {
        {
            RecordFile f;
            f.open(QStringLiteral("C:\\plain.dat"), 256);
            QElapsedTimer t;
            t.start();
            for (std::int32_t i = 1; i <= n; ++i) f.write(f.count() + 1, r);
            std::printf("count + 1 and write, no lock: %7.3f s  %8.0f records/s\n", Seconds(t), n / Seconds(t));
        }
        {
            RecordFile f;
            f.open(QStringLiteral("C:\\locked.dat"), 256);
            QElapsedTimer t;
            t.start();
            for (std::int32_t i = 1; i <= n; ++i) f.append(r);
            std::printf("append under the lock:        %7.3f s  %8.0f records/s\n", Seconds(t), n / Seconds(t));
        }
        QElapsedTimer t;
        t.start();
        pid_t kids[2];
        for (int k = 0; k < 2; ++k) {
            kids[k] = ::fork();
            if (kids[k] == 0) {
                RecordFile f;
                f.open(QStringLiteral("C:\\shared.dat"), 256);
                Rec mine = r;
                mine.writer = k;
                for (std::int32_t i = 1; i <= n / 2; ++i) {
                    mine.seq = i;
                    f.append(mine);
                }
                ::_exit(0);
            }
        }
        for (pid_t p : kids) ::waitpid(p, nullptr, 0);
        const double both = Seconds(t);
        RecordFile f;
        f.open(QStringLiteral("C:\\shared.dat"), 256, RecordFile::Access::ReadOnly);
        std::set<std::pair<int, int>> seen;
        RecordScanner scan(f);
        while (const Rec* x = scan.nextAs<Rec>()) seen.insert({x->writer, x->seq});
        const bool whole = f.count() == 2 * (n / 2) && std::int32_t(seen.size()) == 2 * (n / 2);
        std::printf("two processes, append:        %7.3f s  %8.0f records/s; %d records, each once: %s\n", both,
                    n / both, f.count(), whole ? "yes" : "NO");
        return whole ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_append: %s\n", e.what());
        return 2;
    }
}
