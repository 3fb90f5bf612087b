#pragma once
// Generator of a large business-file year for the benchmarks: a journal with
// its account and customer chains, an income and expense index, a customer
// index and the month and VAT control file, written under drive C as it is
// mapped at the time.
#include <cstdint>
#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>

class QElapsedTimer;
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

// A small year for the follow-up benchmarks: 1,000 movements, no drafts, a
// customer index of 2,000 accounts.
BookSize SmallBook();

// The frame of a benchmark: Qt's offscreen application, right to left, and
// `body`, whose result is the exit code; an error is printed under the
// benchmark's name and gives 2.
int RunBench(int argc, char** argv, const char* name, const std::function<int()>& body);

// RunBench over the year of `size` made ready by PrepareBook; `body` gets the
// host folder.
int RunBookBench(int argc, char** argv, const char* name, const std::function<int(const QString& host)>& body,
                 const BookSize& size = BookSize{});

// RunBench over SmallBook's year, generated in a temporary folder (the
// arguments are the benchmark's own); `body` gets the year's size.
int RunSmallBookBench(int argc, char** argv, const char* name, const std::function<int(const BookSize& size)>& body);

// How long a timer has run.
double Seconds(const QElapsedTimer& t);
double Milliseconds(const QElapsedTimer& t);
// The best of `times` runs of `step`, in seconds.
double BestSeconds(int times, const std::function<void()>& step);

// The minor page faults of the process so far: each is memory new to it.
long MinorFaults();

// The times of several runs of one step: the first (the run that finds the
// process's memory new), the best and the median, in seconds, and the page
// faults of the first run and of the best.
struct RunTimes {
    std::vector<double> seconds;
    std::vector<long> faults;
    double first() const { return seconds.empty() ? 0 : seconds.front(); }
    double best() const;
    double median() const;
    long firstFaults() const { return faults.empty() ? 0 : faults.front(); }
    long bestFaults() const;
};
// Runs `step` `times` times; `after`, when given, runs after each run,
// untimed (a window closed).
RunTimes TimeRuns(int times, const std::function<void()>& step, const std::function<void()>& after = {});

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
