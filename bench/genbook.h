#pragma once
// Generator of a large business-file year for the benchmarks: a journal with
// its account and customer chains, an income and expense index, a customer
// index and the month and VAT control file, written under drive C as it is
// mapped at the time.
#include <cstdint>

#include <QString>

namespace kem::bench {

struct BookSize {
    QString tik = QStringLiteral("0001");
    int year = 2024;
    std::int32_t journalRecords = 1'000'000;
    std::int32_t customers = 30'000;
    std::int32_t indexAccounts = 500;
    std::int32_t draftRecords = 500;  // the last movements are drafts
    std::uint32_t seed = 20240101;
};

// Drive C becomes the host folder (and nothing else is mapped).
void UseHostFolder(const QString& hostFolder);

// The globals of business file `tik` and tax year `year`: file number, stem,
// path prefixes; the data files of the previous selection are closed.
void SelectBook(const QString& tik, int year);

// Writes the year's files: <gIndPath>klt, ind, lkh and mam (replacing what was
// there) and leaves the files closed. Returns the bytes written.
qint64 GenerateBook(const BookSize& size);

} // namespace kem::bench
