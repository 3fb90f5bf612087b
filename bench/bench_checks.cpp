// bench_checks [host folder]
//
// Times the two checks of the journal's references over genbook's year of
// 1,000,000 movements: the gaps in the income invoice numbers (the whole
// journal, as from the service menu) and the expense references that occur
// twice. Without a folder the year is generated into a temporary folder.
#include <cstdio>

#include <QElapsedTimer>

#include "genbook.h"
#include "journal/JournalChecks.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/tikfiles.h"

using namespace kem;

int main(int argc, char** argv) {
    return bench::RunBookBench(argc, argv, "bench_checks", [](const QString&) {
        CloseAllFiles();
        OpenFileKlt();
        OpenFileInd();
        QElapsedTimer t;
        t.start();
        const InvoiceGaps g = FindInvoiceGaps(1, nullptr);
        const double gaps = bench::Seconds(t);
        t.restart();
        const std::vector<DuplicateReference> d = FindDuplicateReferences();
        const double dups = bench::Seconds(t);
        std::printf("journal of %d movements\n", gKltCount);
        std::printf("invoice continuity:   %7.3f s  (%lld gaps between %lld and %lld)\n", gaps,
                    (long long)g.gaps.size(), (long long)g.first, (long long)g.last);
        std::printf("duplicate references: %7.3f s  (%zu movements listed)\n", dups, d.size());
        return 0;
    });
}
