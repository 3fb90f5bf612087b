// bench_checks [host folder]
//
// Times the two checks of the journal's references over genbook's year of
// 1,000,000 movements: the gaps in the income invoice numbers (the whole
// journal, as from the service menu) and the expense references that occur
// twice. Without a folder the year is generated into a temporary folder.
#include <cstdio>
#include <exception>
#include <stdexcept>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "genbook.h"
#include "journal/JournalChecks.h"
#include "platform/FileSystem.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/tikfiles.h"

using namespace kem;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        QTemporaryDir temp;
        QString host;
        if (argc >= 2) {
            host = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
            QDir().mkpath(host);
        } else {
            if (!temp.isValid()) throw std::runtime_error("no temporary folder");
            host = temp.path();
        }
        bench::UseHostFolder(host);
        const bench::BookSize size;
        bench::SelectBook(size.tik, size.year);
        if (FileSize(gIndPath + QStringLiteral("klt")) <= 0) {
            std::printf("generating the year into %s ...\n", qPrintable(host));
            bench::GenerateBook(size);
        }
        CloseAllFiles();
        OpenFileKlt();
        OpenFileInd();
        QElapsedTimer t;
        t.start();
        const InvoiceGaps g = FindInvoiceGaps(1, nullptr);
        const double gaps = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        const std::vector<DuplicateReference> d = FindDuplicateReferences();
        const double dups = double(t.nsecsElapsed()) / 1e9;
        std::printf("journal of %d movements\n", gKltCount);
        std::printf("invoice continuity:   %7.3f s  (%lld gaps between %lld and %lld)\n", gaps,
                    (long long)g.gaps.size(), (long long)g.first, (long long)g.last);
        std::printf("duplicate references: %7.3f s  (%zu movements listed)\n", dups, d.size());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_checks: %s\n", e.what());
    }
    return 2;
}
