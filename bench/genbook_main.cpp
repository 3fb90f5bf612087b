// genbook <host folder>: writes a large business-file year (file 0001, tax
// year 2024) under <host folder>/kem_win/0001/, the host folder standing for
// drive C.
#include <cstdio>
#include <exception>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include "genbook.h"
#include "shared/globals.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: genbook <host folder>\n");
        return 2;
    }
    const QString host = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(host)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    try {
        kem::bench::UseHostFolder(host);
        const kem::bench::BookSize size;
        QElapsedTimer t;
        t.start();
        const qint64 bytes = kem::bench::GenerateBook(size);
        std::printf("wrote %s* (%s): %d journal records, %d index accounts, %d customers, %.1f MiB in %.1f s\n",
                    qPrintable(kem::gIndPath), qPrintable(host), size.journalRecords, size.indexAccounts, size.customers,
                    double(bytes) / (1 << 20), double(t.elapsed()) / 1000.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "genbook: %s\n", e.what());
        return 1;
    }
    return 0;
}
