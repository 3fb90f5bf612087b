#pragma once
// Generator of a large business-file year for the benchmarks: a journal with
// its account and customer chains, an income and expense index, a customer
// index and the month and VAT control file, written under drive C as it is
// mapped at the time.
#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

class QTemporaryDir;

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

// The common start of a benchmark: drive C is the folder named by argv[1]
// (created) or else the temporary folder; the book of `size` is selected and
// generated there when its journal is missing. Returns the host folder.
QString PrepareBook(int argc, char** argv, QTemporaryDir& temp, const BookSize& size);

// The SHA-1 of a whole file (Windows-style path); throws when unreadable.
QByteArray FileHash(const QString& winPath);

// Zeroes fields (offset, width in bytes) of every record of a file in place.
struct RecordField {
    int offset;
    int width;
};
void ClearFields(const QString& winPath, int recordLength, const std::vector<RecordField>& fields);

// Closes the year's files and opens the journal, the month file, the
// customer index and the index again.
void OpenYear();

} // namespace kem::bench
