#include <gtest/gtest.h>

#include <atomic>

#include <csignal>
#include <cstring>
#include <string>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <time.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "platform/RecordFileDamage.h"
#include "platform/RecordUpdate.h"
#include "platform/RegularFile.h"
#include "platform/RewriteDevice.h"
#include "platform/VsGridModel.h"
#include "support/FullDisk.h"
#include "support/Prompt.h"
#include "support/Stations.h"
#include "support/TempDrive.h"
#include "support/Waits.h"

using namespace kem;

TEST(RecordCount, RoundsHalvesToEven) {
    struct Case { std::int64_t length; int rl; std::int32_t count; };
    const Case cases[] = {
        {0, 256, 0},         {255, 256, 1},       {128, 256, 0},   {127, 256, 0},
        {129, 256, 1},       {100 * 256 + 128, 256, 100},           {101 * 256 + 128, 256, 102},
        {100 * 256 + 129, 256, 101},               {100 * 256 + 127, 256, 100},
        {3 * 2049, 2049, 3},
        {std::int64_t(2147483647) * 8, 8, 2147483647},
        {std::int64_t(2147483648) * 8, 8, -1}, // more than a count holds
    };
    for (const Case& c : cases) EXPECT_EQ(RecordCount(c.length, c.rl), c.count) << c.length;
}

TEST(RecordFile, ReadWriteAppendAndPastTheEnd) {
    test::TempDrive drive;
    RecordFile f;
    f.open(QStringLiteral("C:\\Kem_Win\\x.dat"), 8); // matches folder kem_win
    EXPECT_TRUE(QFileInfo::exists(drive.root() + QStringLiteral("/kem_win/x.dat")));
    EXPECT_GT(f.handle(), 0);
    EXPECT_EQ(f.count(), 0);
    const char a[8] = {'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a'};
    const char b[8] = {'b', 'b', 'b', 'b', 'b', 'b', 'b', 'b'};
    EXPECT_EQ(f.append(a), 1);
    EXPECT_EQ(f.append(b), 2);
    f.write(4, a); // leaves a hole at 3
    EXPECT_EQ(f.count(), 4);
    char r[8];
    ASSERT_TRUE(f.read(2, r));
    EXPECT_EQ(QByteArray(r, 8), QByteArray(b, 8));
    ASSERT_TRUE(f.read(3, r));
    EXPECT_EQ(QByteArray(r, 8), QByteArray(8, '\0'));
    EXPECT_FALSE(f.read(9, r));
    EXPECT_EQ(QByteArray(r, 8), QByteArray(8, '\0'));

    // A second opener shares the file and sees the appends at once.
    RecordFile g;
    g.open(QStringLiteral("c:\\kem_win\\X.DAT"), 8);
    EXPECT_NE(g.handle(), f.handle());
    EXPECT_EQ(g.append(b), 5);
    EXPECT_EQ(f.count(), 5);

    // A partial trailing record reads its bytes and zeros after them.
    QFile raw(drive.host(QStringLiteral("C:\\kem_win\\x.dat")));
    ASSERT_TRUE(raw.open(QIODevice::Append));
    raw.write("zzz");
    raw.close();
    EXPECT_EQ(f.count(), 5);
    ASSERT_TRUE(f.read(6, r));
    EXPECT_EQ(QByteArray(r, 8), QByteArray("zzz\0\0\0\0\0", 8));

    // Appends taken back: the file ends after its first records again.
    f.truncate(2);
    EXPECT_EQ(g.count(), 2);
    EXPECT_EQ(f.append(a), 3);
}

TEST(RecordFile, ScannerReadsEveryRecordAcrossBlocks) {
    test::TempDrive drive;
    RecordFile f;
    f.open(QStringLiteral("scan.dat"), 4);
    for (std::int32_t i = 1; i <= 1000; ++i) f.write(i, i);
    RecordScanner scan(f, 1, -1, 64); // 16 records a block
    std::int64_t sum = 0;
    std::int32_t n = 0;
    while (const std::int32_t* v = scan.nextAs<std::int32_t>()) {
        ++n;
        EXPECT_EQ(*v, scan.number());
        sum += *v;
    }
    EXPECT_EQ(n, 1000);
    EXPECT_EQ(sum, 500500);
    RecordScanner part(f, 990, 995);
    n = 0;
    while (part.next()) ++n;
    EXPECT_EQ(n, 6);
}

TEST(RecordFile, HeldWritesAreSeenThroughTheFileAndReachItAtAFlush) {
    test::TempDrive drive;
    RecordFile f;
    f.open(QStringLiteral("held.dat"), 4, RecordFile::Access::Exclusive);
    ASSERT_TRUE(f.holdWrites(8));
    RecordFile other;
    other.open(QStringLiteral("held.dat"), 4, RecordFile::Access::ReadOnly);
    auto value = [](const RecordFile& file, std::int32_t n) {
        std::int32_t v = -1;
        file.read(n, v);
        return v;
    };
    auto onDisk = [&] { return QFileInfo(drive.host(QStringLiteral("C:\\kem_win\\held.dat"))).size() / 4; };
    for (std::int32_t i = 1; i <= 20; ++i) f.write(i, i);
    f.write(18, std::int32_t(180)); // again, while held
    // Two full runs of eight are in the file; the last four wait.
    EXPECT_EQ(onDisk(), 16);
    EXPECT_EQ(f.count(), 20);
    EXPECT_EQ(value(f, 18), 180);
    EXPECT_EQ(value(f, 3), 3);
    // A pass over the file finds every record, and puts the held ones in it.
    std::int64_t sum = 0;
    RecordScanner scan(f, 1, -1, 16);
    while (const std::int32_t* v = scan.nextAs<std::int32_t>()) sum += *v;
    EXPECT_EQ(sum, 210 - 18 + 180);
    EXPECT_EQ(onDisk(), 20);

    // A write out of the run ends it: the run before it is written.
    f.write(5, std::int32_t(50));
    f.write(30, std::int32_t(300));
    EXPECT_EQ(onDisk(), 20);
    EXPECT_EQ(f.count(), 30);
    EXPECT_EQ(value(f, 25), 0);
    // Another object of the process that reads or counts the file finds the
    // run written first.
    EXPECT_EQ(other.count(), 30);
    EXPECT_EQ(onDisk(), 30);
    f.write(31, std::int32_t(310));
    EXPECT_EQ(value(other, 31), 310);

    // Cutting the file cuts what is held after it too.
    f.write(32, std::int32_t(320));
    f.truncate(10);
    EXPECT_EQ(f.count(), 10);
    EXPECT_EQ(other.count(), 10);

    // A flush that fails tells it, and what was held is gone with it: the
    // file counts what it holds. A close that could not write what it held
    // says so; so does the next flush of records another object's read
    // could not write.
    {
        test::FullDisk full(10 * 4);
        for (std::int32_t i = 11; i <= 14; ++i) EXPECT_NO_THROW(f.write(i, i));
        EXPECT_THROW(f.flush(), FileError);
        EXPECT_EQ(f.count(), 10);
        f.write(11, std::int32_t(11));
        EXPECT_EQ(other.count(), 10);
        EXPECT_THROW(f.flush(), FileError);
        f.write(11, std::int32_t(11));
        EXPECT_FALSE(f.close());
    }
    EXPECT_EQ(other.count(), 10);
    // Nothing held: the close has nothing to lose.
    f.open(QStringLiteral("held.dat"), 4, RecordFile::Access::Exclusive);
    f.write(11, std::int32_t(11));
    EXPECT_TRUE(f.close());
}

namespace {

constexpr const char* kHeldFile = "C:\\kem_win\\0001\\000124.klt";

} // namespace

// Run only as a child of HoldingNeverLetsAnotherStationTakeANumberHeldBack:
// appends one record "B" to the file.
TEST(RecordFileChild, AppendsOneRecord) {
    if (test::StationRoot().isEmpty()) GTEST_SKIP() << "runs as a child process only";
    DriveMap::useRootForTests(test::StationRoot());
    RecordFile f;
    f.open(QString::fromLatin1(kHeldFile), 4);
    f.append(std::int32_t('B'));
}

TEST(RecordFile, HoldingNeverLetsAnotherStationTakeANumberHeldBack) {
    // A record written under the file's lock, taken at count + 1, and then
    // another station's append: both records stay, whether the file was
    // opened for this station alone (where writes may be held, but not
    // under the lock) or shared (where nothing is held).
    for (RecordFile::Access access : {RecordFile::Access::Exclusive, RecordFile::Access::Shared}) {
        SCOPED_TRACE(int(access));
        test::TempDrive drive;
        drive.writeFile(QString::fromLatin1(kHeldFile), {});
        RecordFile f;
        f.open(QString::fromLatin1(kHeldFile), 4, access);
        EXPECT_EQ(f.holdWrites(64), access == RecordFile::Access::Exclusive);
        {
            RecordFileLock lock(f);
            f.write(f.count() + 1, std::int32_t('A'));
        }
        QProcess child;
        test::StartStation(child, drive.root(), QStringLiteral("B"), "RecordFileChild.AppendsOneRecord");
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        // Records written while nothing is locked may wait in memory, and
        // are written before the lock is taken.
        f.write(3, std::int32_t('C'));
        f.lock();
        EXPECT_EQ(drive.readFile(QString::fromLatin1(kHeldFile)).size(), 12);
        f.unlock();
        EXPECT_TRUE(f.close());
        const QByteArray bytes = drive.readFile(QString::fromLatin1(kHeldFile));
        ASSERT_EQ(bytes.size(), 12);
        EXPECT_EQ(bytes.at(0), 'A');
        EXPECT_EQ(bytes.at(4), 'B');
        EXPECT_EQ(bytes.at(8), 'C');
    }
}

TEST(RecordFile, CollectRecordsTakesTheWantedInRecordOrder) {
    test::TempDrive drive;
    // Long enough for several threads; each record holds its own number.
    constexpr std::int32_t kCount = 150001;
    {
        QFile raw(HostPath(QStringLiteral("collect.dat")));
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        std::vector<std::int32_t> all(kCount);
        for (std::int32_t i = 0; i < kCount; ++i) all[std::size_t(i)] = i + 1;
        raw.write(reinterpret_cast<const char*>(all.data()), qint64(all.size() * sizeof(std::int32_t)));
    }
    RecordFile f;
    f.open(QStringLiteral("collect.dat"), 4);
    // What is made of a record: its number as read and as the pass counted it.
    struct Taken {
        std::int32_t stored, number;
    };
    const auto make = [](const char* rec, std::int32_t number) {
        return Taken{*reinterpret_cast<const std::int32_t*>(rec), number};
    };
    struct Case {
        std::int32_t first, last;
        int every; // records taken: those whose number this divides
    };
    // Taking every record fills several of a part's blocks.
    for (const Case c : {Case{1, -1, 7}, Case{1, 10, 7}, Case{0, 100, 7}, Case{70000, kCount, 7}, Case{5, 4, 7},
                         Case{kCount, kCount, 7}, Case{1, -1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " every " << c.every);
        std::vector<std::int32_t> expected;
        for (std::int32_t n = std::max(c.first, 1); n <= (c.last < 0 ? kCount : c.last); ++n)
            if (n % c.every == 0) expected.push_back(n);
        const std::thread::id caller = std::this_thread::get_id();
        std::int32_t lastProgress = -1;
        bool progressElsewhere = false;
        const auto wanted = [every = c.every](const char* rec) {
            return *reinterpret_cast<const std::int32_t*>(rec) % every == 0;
        };
        const CollectedRecords<Taken> taken =
            CollectRecords<Taken>(f, c.first, c.last, wanted, make, [&](std::int32_t read) {
                progressElsewhere |= std::this_thread::get_id() != caller;
                lastProgress = read;
            });
        std::vector<std::int32_t> numbers;
        for (const Taken* t : taken.items) {
            ASSERT_EQ(t->stored, t->number);
            numbers.push_back(t->number);
        }
        ASSERT_EQ(numbers, expected);
        EXPECT_FALSE(progressElsewhere);
        const std::int32_t span = std::max(0, (c.last < 0 ? kCount : c.last) - std::max(c.first, 1) + 1);
        if (span > 0) {
            EXPECT_EQ(lastProgress, span);
        }
    }
    // A read error of a worker reaches the caller.
    RecordFile closed;
    EXPECT_THROW(CollectRecords<Taken>(
                     closed, 1, kCount, [](const char*) { return true; }, make),
                 FileError);
}

TEST(RecordFile, ScanInPartsReadsEveryRecordOnceInOrderedParts) {
    test::TempDrive drive;
    constexpr std::int32_t kCount = 150001;
    {
        QFile raw(HostPath(QStringLiteral("parts.dat")));
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        std::vector<std::int32_t> all(kCount);
        for (std::int32_t i = 0; i < kCount; ++i) all[std::size_t(i)] = i + 1;
        raw.write(reinterpret_cast<const char*>(all.data()), qint64(all.size() * sizeof(std::int32_t)));
    }
    RecordFile f;
    f.open(QStringLiteral("parts.dat"), 4);
    EXPECT_EQ(RecordParts(65535), 1);
    EXPECT_EQ(RecordParts(65536), 8);
    struct Case {
        std::int32_t first, last;
        int parts;
    };
    for (const Case c : {Case{1, -1, 8}, Case{1, -1, 1}, Case{0, 100, 8}, Case{1, 5, 8}, Case{70000, kCount, 3},
                         Case{5, 4, 8}}) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " in " << c.parts);
        const std::int32_t from = std::max(c.first, 1), to = c.last < 0 ? kCount : c.last;
        // Each part's records, as its scanner gave them.
        std::vector<std::vector<std::int32_t>> seen(std::size_t(c.parts));
        const std::thread::id caller = std::this_thread::get_id();
        bool progressElsewhere = false;
        std::int32_t lastProgress = -1;
        ScanInParts(
            f, c.first, c.last, c.parts,
            [&](int part, RecordScanner& scan) {
                while (const auto* rec = scan.nextAs<std::int32_t>()) {
                    ASSERT_EQ(*rec, scan.number());
                    seen[std::size_t(part)].push_back(*rec);
                }
            },
            [&](std::int32_t read) {
                progressElsewhere |= std::this_thread::get_id() != caller;
                lastProgress = read;
            });
        std::vector<std::int32_t> all;
        for (const auto& part : seen) all.insert(all.end(), part.begin(), part.end());
        std::vector<std::int32_t> expected;
        for (std::int32_t n = from; n <= to; ++n) expected.push_back(n);
        ASSERT_EQ(all, expected);
        // Parts of nearly equal size, none empty while there are records.
        const std::size_t parts = std::min<std::size_t>(std::size_t(c.parts), expected.size());
        for (std::size_t p = 0; p < parts; ++p) EXPECT_NEAR(double(seen[p].size()), double(expected.size()) / parts, 1.0);
        EXPECT_FALSE(progressElsewhere);
        if (!expected.empty()) {
            EXPECT_EQ(lastProgress, std::int32_t(expected.size()));
        }
    }
    // What a part throws reaches the caller once every part has stopped.
    std::atomic<int> done{0};
    EXPECT_THROW(ScanInParts(f, 1, -1, 8,
                             [&](int part, RecordScanner& scan) {
                                 while (scan.next()) {
                                 }
                                 ++done;
                                 if (part == 5) throw FileError(kErrDeviceIo, QStringLiteral("parts.dat"));
                             }),
                 FileError);
    EXPECT_EQ(done.load(), 8);
    RecordFile closed;
    EXPECT_THROW(ScanInParts(closed, 1, kCount, 8, [](int, RecordScanner& scan) { scan.next(); }), FileError);
}

TEST(RecordFile, ExclusiveLockRefusesASecondOpener) {
    test::TempDrive drive;
    RecordFile lock;
    ASSERT_EQ(lock.tryOpen(QStringLiteral("numfl"), 128, RecordFile::Access::Exclusive), 0);
    RecordFile other;
    EXPECT_EQ(other.tryOpen(QStringLiteral("numfl"), 128, RecordFile::Access::Exclusive), kErrPermissionDenied);
    lock.close();
    EXPECT_EQ(other.tryOpen(QStringLiteral("numfl"), 128, RecordFile::Access::Exclusive), 0);
    RecordFile missing;
    EXPECT_EQ(missing.tryOpen(QStringLiteral("C:\\kem_win\\tt07\\numfl"), 128, RecordFile::Access::Exclusive),
              kErrPathNotFound);
}

// ---- Appends from several stations ----------------------------------------

namespace {

const char* const kAppendRootVar = "KEM_APPEND_ROOT";
const char* const kAppendTagVar = "KEM_APPEND_TAG";
constexpr int kAppendRecLen = 16;
constexpr int kAppendsPerChild = 5000;

struct AppendRec {
    char tag;
    char pad[3];
    std::int32_t seq;
    char fill[8];
};
static_assert(sizeof(AppendRec) == kAppendRecLen);

QString AppendFile() { return QStringLiteral("C:\\kem_win\\shared.dat"); }

} // namespace

// Run only as a child of AppendsOfTwoProcessesKeepEveryRecord: says it is
// ready, waits for the parent's go, appends its records and lists the
// numbers it was given.
TEST(RecordFileChild, Appends) {
    const QString root = QString::fromLocal8Bit(qgetenv(kAppendRootVar));
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    const QByteArray tag = qgetenv(kAppendTagVar);
    DriveMap::useRootForTests(root);
    RecordFile f;
    f.open(AppendFile(), kAppendRecLen);
    QFile(root + QStringLiteral("/ready.") + QString::fromLatin1(tag)).open(QIODevice::WriteOnly);
    const QString go = root + QStringLiteral("/go");
    ASSERT_TRUE(test::WaitUntil([&] { return QFile::exists(go); }, test::kWaitMs, std::chrono::microseconds(200)));
    QByteArray numbers;
    for (std::int32_t i = 1; i <= kAppendsPerChild; ++i) {
        AppendRec r{};
        r.tag = tag.at(0);
        r.seq = i;
        numbers += QByteArray::number(f.append(r)) + '\n';
    }
    QFile out(root + QStringLiteral("/numbers.") + QString::fromLatin1(tag));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(numbers);
}

TEST(RecordFile, AppendsOfTwoProcessesKeepEveryRecord) {
    test::TempDrive drive;
    RecordFile f;
    f.open(AppendFile(), kAppendRecLen);
    QProcess children[2];
    const char tags[2] = {'A', 'B'};
    for (int c = 0; c < 2; ++c) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kAppendRootVar), drive.root());
        env.insert(QString::fromLatin1(kAppendTagVar), QString(QLatin1Char(tags[c])));
        children[c].setProcessEnvironment(env);
        children[c].start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--gtest_filter=RecordFileChild.Appends")});
        ASSERT_TRUE(children[c].waitForStarted());
    }
    for (int c = 0; c < 2; ++c) {
        const QString ready = drive.root() + QStringLiteral("/ready.") + QLatin1Char(tags[c]);
        ASSERT_TRUE(test::WaitUntil([&] { return QFile::exists(ready) || test::HasEnded(children[c]); }) &&
                    QFile::exists(ready))
            << children[c].readAll().toStdString();
    }
    QFile(drive.root() + QStringLiteral("/go")).open(QIODevice::WriteOnly);
    for (QProcess& p : children) {
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    }

    ASSERT_EQ(f.count(), 2 * kAppendsPerChild);
    QSet<std::int32_t> given;
    for (char tag : tags) {
        QFile in(drive.root() + QStringLiteral("/numbers.") + QLatin1Char(tag));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = in.readAll().split('\n');
        std::int32_t seq = 0;
        for (const QByteArray& line : lines) {
            if (line.isEmpty()) continue;
            const std::int32_t n = line.toInt();
            ++seq;
            EXPECT_FALSE(given.contains(n)) << n;
            given.insert(n);
            // The number given is where that record stands.
            AppendRec r{};
            ASSERT_TRUE(f.read(n, r));
            EXPECT_EQ(r.tag, tag);
            EXPECT_EQ(r.seq, seq);
        }
        EXPECT_EQ(seq, kAppendsPerChild);
    }
}

TEST(RecordFile, LockIsHeldOverSeveralWritesAndExcludesOtherOpeners) {
    test::TempDrive drive;
    RecordFile f;
    RecordFile g; // another opener: in this process or at another station
    f.open(QStringLiteral("counter.dat"), 4);
    g.open(QStringLiteral("counter.dat"), 4);
    std::atomic<bool> appended{false};
    std::thread other;
    {
        RecordFileLock lock(f);
        EXPECT_TRUE(f.isLocked());
        EXPECT_EQ(f.append(std::int32_t(7)), 1); // taken again inside a held lock
        EXPECT_TRUE(f.isLocked());
        other = std::thread([&] {
            g.append(std::int32_t(8));
            appended = true;
        });
        QThread::msleep(100);
        EXPECT_FALSE(appended);
        f.write(2, std::int32_t(9));
        f.lock();
        f.unlock(); // the inner holder lets go: still held
        EXPECT_TRUE(f.isLocked());
        QThread::msleep(50);
        EXPECT_FALSE(appended);
    }
    EXPECT_FALSE(f.isLocked());
    other.join();
    EXPECT_TRUE(appended);
    std::int32_t v = 0;
    ASSERT_TRUE(f.read(2, v));
    EXPECT_EQ(v, 9);
    ASSERT_TRUE(f.read(3, v)); // after the two writes of the locked step
    EXPECT_EQ(v, 8);
    // Closing the file releases its lock.
    f.lock();
    f.close();
    EXPECT_FALSE(f.isLocked());
    RecordFileLock again(g);
    EXPECT_TRUE(g.isLocked());
}

namespace {

// One record of two counters, each station counting its own.
struct CounterRec {
    std::int32_t count[2];
};
constexpr int kCounts = 5000;

} // namespace

TEST(RecordFileChild, CountsInOneRecord) {
    if (test::StationRoot().isEmpty()) GTEST_SKIP() << "runs as a child process only";
    DriveMap::useRootForTests(test::StationRoot());
    const int mine = test::StationTag() == QLatin1String("A") ? 0 : 1;
    RecordFile f;
    f.open(QStringLiteral("counters.dat"), sizeof(CounterRec));
    test::WaitForOtherStation();
    CounterRec r{};
    for (int i = 0; i < kCounts; ++i) UpdateRecord(f, 1, r, [mine](CounterRec& c) { ++c.count[mine]; });
}

TEST(RecordFile, UpdatesOfTwoProcessesToOneRecordKeepEachOthersChange) {
    test::TempDrive drive;
    RecordFile f;
    f.open(QStringLiteral("counters.dat"), sizeof(CounterRec));
    CounterRec r{};
    f.write(1, r);
    test::RunTwoStations(drive.root(), "RecordFileChild.CountsInOneRecord");
    ASSERT_TRUE(f.read(1, r));
    EXPECT_EQ(r.count[0], kCounts);
    EXPECT_EQ(r.count[1], kCounts);

    // A change that declines writes nothing.
    CounterRec seen{};
    EXPECT_FALSE(UpdateRecord(f, 1, seen, [](CounterRec& c) {
        c.count[0] = -1;
        return false;
    }));
    ASSERT_TRUE(f.read(1, r));
    EXPECT_EQ(r.count[0], kCounts);
    // A record of another length is refused.
    std::int32_t wrong = 0;
    EXPECT_THROW(UpdateRecord(f, 1, wrong, [](std::int32_t&) {}), FileError);
}

TEST(RecordFile, AFileOfMoreRecordsThanACountHoldsIsRefused) {
    test::TempDrive drive;
    QFile big(drive.host(QStringLiteral("C:\\kem_win\\big.dat")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(std::int64_t(2147483648) * 8)); // sparse
    big.close();
    RecordFile f;
    EXPECT_EQ(f.tryOpen(QStringLiteral("big.dat"), 8), kErrBadRecordNumber);
    EXPECT_FALSE(f.isOpen());
    // One that grows past it while open.
    ASSERT_TRUE(big.resize(std::int64_t(2147483647) * 8));
    ASSERT_EQ(f.tryOpen(QStringLiteral("big.dat"), 8), 0);
    EXPECT_EQ(f.count(), 2147483647);
    EXPECT_THROW(f.append(std::int64_t(1)), FileError); // a count + 1 would wrap
    EXPECT_EQ(f.length(), std::int64_t(2147483647) * 8);
    ASSERT_TRUE(big.resize(std::int64_t(2147483648) * 8));
    EXPECT_THROW(f.count(), FileError);
    f.close();
    QFile::remove(big.fileName());
}

TEST(RecordFile, OnlyRegularFilesAreOpened) {
    test::TempDrive drive;
    const QString path = QStringLiteral("C:\\kem_win\\tilo.rpt");
    const QString host = drive.host(path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(host).constData(), 0600), 0);
    for (RecordFile::Access access : {RecordFile::Access::ReadOnly, RecordFile::Access::Shared}) {
        RecordFile f;
        int err = -1;
        EXPECT_TRUE(test::ReturnsPromptly(host, [&] { err = f.tryOpen(path, 16, access); })) << int(access);
        EXPECT_EQ(err, kErrPathFileAccess) << int(access);
        EXPECT_FALSE(f.isOpen());
    }
    QByteArray bytes("x");
    EXPECT_TRUE(test::ReturnsPromptly(host, [&] { ReadRegularFile(host, 1 << 20, bytes); }));
    EXPECT_TRUE(bytes.isEmpty());
    QStringList lines{QStringLiteral("x")};
    EXPECT_TRUE(test::ReturnsPromptly(host, [&] { lines = ReadCp1255Lines(path); }));
    EXPECT_TRUE(lines.isEmpty());
    VsGridModel grid;
    bool loaded = true;
    EXPECT_TRUE(test::ReturnsPromptly(host, [&] { loaded = grid.loadFile(path); }));
    EXPECT_FALSE(loaded);
    // A device in a file's place neither.
    QFile::remove(host);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), host));
    EXPECT_FALSE(ReadRegularFile(host, 1 << 20, bytes));
    RecordFile f;
    // (refused before it is looked at: the link leads out of the drive)
    EXPECT_EQ(f.tryOpen(path, 16, RecordFile::Access::ReadOnly), kErrBadRecordLength);
}

TEST(RecordFile, ALinkInAFilesPlaceIsFollowedOnlyInsideItsDrive) {
    test::TempDrive drive;
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + QStringLiteral("/notes.txt");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(16, 'n'));
    }
    const QString klt = QStringLiteral("C:\\kem_win\\0001\\000124.klt");
    drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\kept.klt"), QByteArray(16, 'k'));
    drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\sub\\kept.klt"), QByteArray(16, 's'));
    drive.writeFile(QStringLiteral("C:\\kem_win\\0002\\000124.klt"), QByteArray(16, '2'));
    const QString host = drive.host(klt);
    const QByteArray record(16, 'r');
    struct Case {
        const char* name;
        QString target;   // what the link holds
        QString lands;    // the file its records reach, empty when refused
    };
    const QString folder = drive.host(QStringLiteral("C:\\kem_win\\0001"));
    const Case cases[] = {
        {"to a file elsewhere", outside, {}},
        {"to a file yet to be made elsewhere", elsewhere.path() + QStringLiteral("/new.txt"), {}},
        {"up out of the drive", QStringLiteral("../../../notes.txt"), {}},
        {"to another business file's file", drive.host(QStringLiteral("C:\\kem_win\\0002\\000124.klt")), {}},
        {"to a file below its folder", folder + QStringLiteral("/sub/kept.klt"), {}},
        {"to another file of its folder", folder + QStringLiteral("/kept.klt"), folder + QStringLiteral("/kept.klt")},
        {"to a file yet to be made beside it", QStringLiteral("fresh.klt"), folder + QStringLiteral("/fresh.klt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(host);
        ASSERT_TRUE(QFile::link(c.target, host));
        for (RecordFile::Access access : {RecordFile::Access::Shared, RecordFile::Access::ReadOnly}) {
            RecordFile f;
            const int err = f.tryOpen(klt, 16, access);
            if (c.lands.isEmpty()) {
                EXPECT_EQ(err, kErrBadRecordLength);
                EXPECT_FALSE(f.isOpen());
            } else {
                EXPECT_EQ(err, 0);
                if (access == RecordFile::Access::Shared) f.append(static_cast<const void*>(record.constData()));
            }
        }
        if (c.lands.isEmpty()) {
            EXPECT_THROW(CompleteCutRecord(klt, 16), FileError);
        }
    }
    QFile notes(outside);
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray(16, 'n'));
    EXPECT_FALSE(QFileInfo::exists(elsewhere.path() + QStringLiteral("/new.txt")));
    EXPECT_EQ(drive.readFile(QStringLiteral("C:\\kem_win\\0001\\kept.klt")), QByteArray(16, 'k') + record);
    EXPECT_EQ(drive.readFile(QStringLiteral("C:\\kem_win\\0001\\fresh.klt")), record);
    EXPECT_EQ(drive.readFile(QStringLiteral("C:\\kem_win\\0002\\000124.klt")), QByteArray(16, '2'));
    EXPECT_EQ(drive.readFile(QStringLiteral("C:\\kem_win\\0001\\sub\\kept.klt")), QByteArray(16, 's'));
}

TEST(RecordFile, AFolderLinkBelowTheDrivesFolderIsNotFollowed) {
    const QString klt = QStringLiteral("C:\\kem_win\\0001\\000124.klt");
    const QString text = QStringLiteral("C:\\kem_win\\0001\\notes.txt");
    const QByteArray record(16, 'r');
    QTemporaryDir elsewhere;
    QDir(elsewhere.path()).mkpath(QStringLiteral("0001"));
    struct Case {
        const char* name;
        QString target; // what the business folder 0001 is a link to
    };
    for (const Case& c : {Case{"to its sibling business folder", QStringLiteral("0002")},
                          Case{"to the sibling by its full path", QString()},
                          Case{"out of the drive", elsewhere.path() + QStringLiteral("/0001")}}) {
        SCOPED_TRACE(c.name);
        test::TempDrive drive;
        drive.writeFile(QStringLiteral("C:\\kem_win\\0002\\000124.klt"), QByteArray(16, '2'));
        const QString target = c.target.isEmpty() ? drive.host(QStringLiteral("C:\\kem_win\\0002")) : c.target;
        ASSERT_TRUE(QFile::link(target, drive.root() + QStringLiteral("/kem_win/0001")));
        for (RecordFile::Access access : {RecordFile::Access::Shared, RecordFile::Access::ReadOnly}) {
            RecordFile f;
            EXPECT_EQ(f.tryOpen(klt, 16, access), kErrBadRecordLength);
            EXPECT_FALSE(f.isOpen());
        }
        EXPECT_THROW(CompleteCutRecord(klt, 16), FileError);
        EXPECT_THROW(WriteFileAtomically(text, QByteArray("notes")), FileError);
        EXPECT_EQ(drive.readFile(QStringLiteral("C:\\kem_win\\0002\\000124.klt")), QByteArray(16, '2'));
        EXPECT_FALSE(QFileInfo::exists(drive.host(QStringLiteral("C:\\kem_win\\0002\\notes.txt"))));
        EXPECT_TRUE(QDir(elsewhere.path() + QStringLiteral("/0001")).isEmpty());
    }

    // The drive's own folder may be a link (to a mount, say): what lies
    // below it opens as ever, and files of a real folder open beside it.
    QTemporaryDir real, links;
    const QString linked = links.path() + QStringLiteral("/c");
    ASSERT_TRUE(QFile::link(real.path(), linked));
    DriveMap::useRootForTests(linked);
    QDir(real.path()).mkpath(QStringLiteral("kem_win/0001"));
    RecordFile f;
    ASSERT_EQ(f.tryOpen(klt, 16), 0);
    EXPECT_EQ(f.append(static_cast<const void*>(record.constData())), 1);
    f.close();
    WriteFileAtomically(text, QByteArray("notes"));
    QFile written(real.path() + QStringLiteral("/kem_win/0001/000124.klt"));
    EXPECT_EQ(written.size(), 16);
    EXPECT_TRUE(QFileInfo::exists(real.path() + QStringLiteral("/kem_win/0001/notes.txt")));
    DriveMap::clear();
}

TEST(RecordFile, MissingFolderIsPathNotFound) {
    test::TempDrive drive;
    RecordFile f;
    EXPECT_EQ(f.tryOpen(QStringLiteral("C:\\kem_win\\0001\\x.dat"), 8), kErrPathNotFound);
    EXPECT_FALSE(f.isOpen());
    EXPECT_EQ(f.handle(), 0);
    EXPECT_THROW(f.open(QStringLiteral("Q:\\x.dat"), 8), FileError);
}

TEST(FileRewrite, CommitReplacesAndInterruptionKeepsTheOriginal) {
    test::TempDrive drive;
    drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\000124.klt"), QByteArray("original"));
    {
        FileRewrite w(QStringLiteral("C:\\kem_win\\0001\\000124.klt"), QStringLiteral("C:\\kem_win\\tmp.klt"));
        w.write(QByteArray("half"));
        // destroyed before commit: as if the program stopped before the rename
    }
    EXPECT_EQ(drive.readFile(QStringLiteral("C:\\kem_win\\0001\\000124.klt")), QByteArray("original"));
    EXPECT_FALSE(FileExists(QStringLiteral("C:\\kem_win\\tmp.klt")));
    {
        FileRewrite w(QStringLiteral("C:\\kem_win\\0001\\000124.klt"), QStringLiteral("C:\\kem_win\\tmp.klt"));
        w.write(QByteArray("new contents"));
        w.commit();
    }
    EXPECT_EQ(drive.readFile(QStringLiteral("C:\\kem_win\\0001\\000124.klt")), QByteArray("new contents"));
    EXPECT_FALSE(FileExists(QStringLiteral("C:\\kem_win\\tmp.klt")));
}

// A rewrite that fails names the file as the program knows it (the drive's
// path), never the temporary's host path, whether written whole at once or
// by a rewrite of its own; the old contents stay.
TEST(FileRewrite, AFailedWriteNamesTheProgramsPath) {
    test::TempDrive drive;
    const QString mark = QStringLiteral("C:\\kem_win\\000124.tnt");
    drive.writeFile(mark, QByteArray("transfer 3"));
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "WriteFileAtomically" : "FileRewrite");
        try {
            test::FullDisk full(1000);
            const QByteArray data(4096, 'x');
            if (whole) {
                WriteFileAtomically(mark, data);
            } else {
                FileRewrite w(mark, QString());
                w.write(data);
                w.commit();
            }
            ADD_FAILURE() << "written past a full disk";
        } catch (const FileReplacedUnflushed&) {
            ADD_FAILURE() << "told in place";
        } catch (const FileError& e) {
            EXPECT_EQ(e.path(), mark);
        }
        EXPECT_EQ(drive.readFile(mark), QByteArray("transfer 3"));
    }
}

// A library that writes through the device goes on after a write of it
// failed part way (the disk full): the commit that follows throws, and the
// file stays as it was, with nothing of the new one left beside it.
TEST(FileRewrite, ADeviceWhoseWriteFailedIsNeverPutInPlace) {
    test::TempDrive drive;
    const QString pdf = QStringLiteral("C:\\kem_win\\0001\\PDF\\0001.pdf");
    drive.writeFile(pdf, QByteArray("the earlier report"));
    {
        RewriteDevice device(pdf);
        {
            test::FullDisk full(1000);
            EXPECT_EQ(device.write(QByteArray(600, 'a')), 600);
            EXPECT_EQ(device.write(QByteArray(600, 'b')), -1);
            // The library writes on, as QPdfWriter does.
            EXPECT_EQ(device.write(QByteArray("trailer")), -1);
        }
        EXPECT_NE(device.writeError(), 0);
        EXPECT_THROW(device.commit(), FileError);
    }
    EXPECT_EQ(drive.readFile(pdf), QByteArray("the earlier report"));
    EXPECT_EQ(QDir(QFileInfo(drive.host(pdf)).path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("0001.pdf")});
}

TEST(FileRewrite, TwoWritersOfOneFileLeaveOneWholeContent) {
    test::TempDrive drive;
    const QString target = QStringLiteral("C:\\kem_win\\picklist.txt");
    drive.writeFile(target, QByteArray("old"));
    const QByteArray a(5000, 'a'), b(3000, 'b');
    // Both orders of commit: the last one wins whole.
    for (int order = 0; order < 2; ++order) {
        FileRewrite first(target, QStringLiteral("C:\\kem_win\\tmp.txt"));
        FileRewrite second(target, QStringLiteral("C:\\kem_win\\tmp.txt"));
        EXPECT_NE(first.tempPath(), second.tempPath());
        first.write(a.left(2500));
        second.write(b);
        first.write(a.mid(2500));
        if (order == 0) {
            second.commit();
            first.commit();
        } else {
            first.commit();
            second.commit();
        }
        EXPECT_EQ(drive.readFile(target), order == 0 ? a : b);
    }
    // No temporary is left beside the target.
    EXPECT_EQ(QDir(drive.root() + QStringLiteral("/kem_win")).entryList(QDir::Files),
              QStringList{QStringLiteral("picklist.txt")});
}

namespace {

const char* const kRewriteRootVar = "KEM_REWRITE_ROOT";
const char* const kRewriteTagVar = "KEM_REWRITE_TAG";
const QString kRewriteTarget = QStringLiteral("C:\\kem_win\\0001\\000125.klt");

// Temporaries beside the target, by name.
QStringList TempsBeside(const QString& host) {
    return QDir(QFileInfo(host).path()).entryList({QFileInfo(host).fileName() + QStringLiteral(".tmp.*")},
                                                 QDir::Files | QDir::Hidden);
}

void Backdate(const QString& host, int seconds) {
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, QFile::encodeName(host).constData(), times, 0);
}

} // namespace

// Run only as a child of the stale-temporary test: a rewrite of the target
// that has written part of its contents and waits, to be killed or to be
// told to finish.
TEST(FileRewriteChild, WaitsInTheMiddle) {
    const QString root = QString::fromLocal8Bit(qgetenv(kRewriteRootVar));
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    const QString tag = QString::fromLocal8Bit(qgetenv(kRewriteTagVar));
    DriveMap::useRootForTests(root);
    FileRewrite w(kRewriteTarget, QString());
    w.write(QByteArray(100000, tag.at(0).toLatin1()));
    // Named "ready" once it holds the whole path.
    QFile ready(root + QStringLiteral("/path.") + tag);
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.write(QFile::encodeName(w.tempPath()));
    ready.close();
    ASSERT_TRUE(ready.rename(root + QStringLiteral("/ready.") + tag));
    const QString commit = root + QStringLiteral("/commit");
    ASSERT_TRUE(test::WaitUntil([&] { return QFile::exists(commit); }, 60000));
    w.commit();
}

TEST(FileRewrite, AKilledRewritesTemporaryGoesAtTheNextRewriteOfItsTarget) {
    test::TempDrive drive;
    drive.writeFile(kRewriteTarget, QByteArray("old"));
    const QString host = drive.host(kRewriteTarget);
    // Two stations in the middle of rewriting the target: one is killed, the
    // other goes on working.
    QProcess children[2];
    const QString tags[2] = {QStringLiteral("K"), QStringLiteral("L")};
    QString temps[2];
    for (int c = 0; c < 2; ++c) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kRewriteRootVar), drive.root());
        env.insert(QString::fromLatin1(kRewriteTagVar), tags[c]);
        children[c].setProcessEnvironment(env);
        children[c].start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--gtest_filter=FileRewriteChild.WaitsInTheMiddle")});
        ASSERT_TRUE(children[c].waitForStarted());
        const QString ready = drive.root() + QStringLiteral("/ready.") + tags[c];
        ASSERT_TRUE(test::WaitUntil([&] { return QFile::exists(ready) || test::HasEnded(children[c]); }))
            << children[c].readAll().toStdString();
        QFile f(ready);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << children[c].readAll().toStdString();
        temps[c] = QFile::decodeName(f.readAll());
    }
    children[0].kill();
    ASSERT_TRUE(children[0].waitForFinished(10000));
    // Both untouched for an hour; a third temporary was left a moment ago
    // (its writer may be between two writes at a station that keeps no
    // locks), and a temporary of another file.
    const QString fresh = host + QStringLiteral(".tmp.Fresh1");
    const QString otherFile = QFileInfo(host).path() + QStringLiteral("/000124.klt.tmp.abc123");
    for (const QString& f : {fresh, otherFile}) QFile(f).open(QIODevice::WriteOnly);
    for (const QString& f : {temps[0], temps[1], otherFile}) Backdate(f, 3600);
    ASSERT_EQ(TempsBeside(host).size(), 3);

    WriteFileAtomically(kRewriteTarget, QByteArray("new"));
    EXPECT_EQ(drive.readFile(kRewriteTarget), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(temps[0])); // the killed rewrite's
    EXPECT_TRUE(QFileInfo::exists(temps[1]));  // the live one's
    EXPECT_TRUE(QFileInfo::exists(fresh));
    EXPECT_TRUE(QFileInfo::exists(otherFile));

    // The live rewrite finishes whole.
    QFile(drive.root() + QStringLiteral("/commit")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(children[1].waitForFinished(30000));
    EXPECT_EQ(children[1].exitCode(), 0) << children[1].readAllStandardOutput().toStdString();
    EXPECT_EQ(drive.readFile(kRewriteTarget), QByteArray(100000, 'L'));
    EXPECT_EQ(TempsBeside(host), QStringList{QFileInfo(fresh).fileName()});
}

unsigned ModeOf(const QString& host) {
    struct stat st {};
    return ::stat(QFile::encodeName(host).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

TEST(FileRewrite, PlantedLinkIsNotFollowedAndPermissionsAreKept) {
    test::TempDrive drive;
    const QString target = QStringLiteral("C:\\kem_win\\sisma.pwd");
    drive.writeFile(target, QByteArray("old"));
    const QString host = drive.host(target);
    const QString other = drive.root() + QStringLiteral("/other.txt");
    drive.writeFile(QStringLiteral("C:\\other.txt"), QByteArray("keep me"));
    ASSERT_TRUE(QFile::link(other, host + QStringLiteral(".tmp")));
    ASSERT_TRUE(QFile::setPermissions(host, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    WriteFileAtomically(target, QByteArray("new"));
    EXPECT_EQ(drive.readFile(QStringLiteral("C:\\other.txt")), QByteArray("keep me"));
    EXPECT_EQ(drive.readFile(target), QByteArray("new"));
    EXPECT_FALSE(QFileInfo(host).isSymLink());
    EXPECT_EQ(ModeOf(host), 0640u);
    // Permissions the caller gives.
    WriteFileAtomically(target, QByteArray("secret"), 0600);
    EXPECT_EQ(ModeOf(host), 0600u);
    // A new file gets the usual permissions, not those of a private temporary.
    const QString fresh = QStringLiteral("C:\\kem_win\\fresh.txt");
    WriteFileAtomically(fresh, QByteArray("x"));
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(ModeOf(drive.host(fresh)), 0666u & ~mask);
}

namespace {

// Bytes that differ from block to block, so that a block out of place shows.
QByteArray Pattern(qint64 size) {
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7 + i / 4093) & 0xFF);
    return bytes;
}

// The kilobytes of address space the process has.
long VmSizeKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ').front().toLong();
    return -1;
}

// CopyFileTo in a child process under limits the child sets first; the
// child's wait status (exit 0: copied, 1: refused).
int CopyInChild(const std::function<void()>& limit, const QString& from, const QString& to, bool overwrite) {
    const pid_t child = ::fork();
    if (child == 0) {
        limit();
        _exit(CopyFileTo(from, to, overwrite).copied() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

} // namespace

// A whole file is read into room for what it holds, whatever the limit: a
// limit of a terabyte (beyond any memory) reads a small file; a file one byte
// over the limit is refused and leaves nothing read.
TEST(ReadRegularFile, TakesRoomForTheFileNotForItsLimit) {
    test::TempDrive drive;
    const QString host = drive.host(QStringLiteral("C:\\kem_win\\grid.vsg"));
    const QByteArray data = Pattern(10000);
    drive.writeFile(QStringLiteral("C:\\kem_win\\grid.vsg"), data);
    const struct {
        qint64 limit;
        bool read;
    } cases[] = {{qint64(1) << 40, true}, {10000, true}, {9999, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        QByteArray bytes("left over");
        EXPECT_EQ(ReadRegularFile(host, c.limit, bytes), c.read);
        EXPECT_TRUE(bytes == (c.read ? data : QByteArray()));
    }
    drive.writeFile(QStringLiteral("C:\\kem_win\\grid.vsg"), QByteArray());
    QByteArray bytes("left over");
    EXPECT_TRUE(ReadRegularFile(host, qint64(1) << 40, bytes));
    EXPECT_TRUE(bytes.isEmpty());
}

// A folder is flushed only when it could be opened: a missing one, or a
// file in its place, is no folder flushed.
TEST(FlushFolder, OnlyAFolderThatOpensIsFlushed) {
    test::TempDrive drive;
    drive.writeFile(QStringLiteral("C:\\kem_win\\numfl"), "000125");
    const struct {
        const char* folder;
        bool flushed;
        int error;
    } cases[] = {{"C:\\kem_win", true, 0}, {"C:\\kem_win\\0001", false, ENOENT}, {"C:\\kem_win\\numfl", false, ENOTDIR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        errno = 0;
        EXPECT_EQ(FlushFolder(drive.host(QString::fromLatin1(c.folder))), c.flushed);
        if (!c.flushed) {
            EXPECT_EQ(errno, c.error);
        }
    }
}

TEST(CopyFileTo, CopiesInBlocksAndAFailedOrKilledCopyLeavesTheTargetAsItWas) {
    test::TempDrive drive;
    const QString from = QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip");
    const QString to = QStringLiteral("C:\\save\\0001_KEM.zip");
    const QByteArray data = Pattern(kCopyBlockBytes * 3 + 12345);
    drive.writeFile(from, data);
    drive.writeFile(QStringLiteral("C:\\save\\other.txt"), "other");
    const auto beside = [&] { return QDir(drive.host(QStringLiteral("C:\\save"))).entryList(QDir::Files | QDir::Hidden); };

    ASSERT_EQ(CopyFileTo(from, to, true).outcome, FileCopy::Copied);
    EXPECT_TRUE(drive.readFile(to) == data);
    EXPECT_EQ(beside(), (QStringList{"0001_KEM.zip", "other.txt"}));
    // A target that exists is kept when it may not be replaced.
    const FileCopy refused = CopyFileTo(QStringLiteral("C:\\save\\other.txt"), to, false);
    EXPECT_EQ(refused.outcome, FileCopy::NotCopied);
    EXPECT_EQ(refused.error, kErrFileExists);
    EXPECT_TRUE(drive.readFile(to) == data);
    EXPECT_EQ(CopyFileTo(from, QStringLiteral("C:\\save\\new.zip"), false).outcome, FileCopy::Copied);
    EXPECT_TRUE(drive.readFile(QStringLiteral("C:\\save\\new.zip")) == data);
    QFile::remove(drive.host(QStringLiteral("C:\\save\\new.zip")));

    // Memory: a copy of 64 MiB in a process that may take 24 MiB more (not
    // under the address sanitizer, whose own reservations the limit counts).
#if !defined(__SANITIZE_ADDRESS__)
    const QString large = QStringLiteral("C:\\kem_win\\temp\\large.zip");
    drive.writeFile(large, Pattern(qint64(64) << 20));
    const long vm = VmSizeKiB();
    ASSERT_GT(vm, 0);
    const int small = CopyInChild(
        [vm] {
            const rlimit as{rlim_t(vm + 24 * 1024) * 1024, rlim_t(vm + 24 * 1024) * 1024};
            ::setrlimit(RLIMIT_AS, &as);
        },
        large, QStringLiteral("C:\\save\\large.zip"), true);
    EXPECT_TRUE(WIFEXITED(small) && WEXITSTATUS(small) == 0) << small;
    EXPECT_TRUE(drive.readFile(QStringLiteral("C:\\save\\large.zip")) == drive.readFile(large));
    QFile::remove(drive.host(QStringLiteral("C:\\save\\large.zip")));
#endif

    // A disk that fills up half way (the file may grow to one and a half
    // blocks), and a copy killed there; onto a new name and over an old file.
    struct Case {
        bool killed, existing;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "killed " << c.killed << " existing " << c.existing);
        QDir save(drive.host(QStringLiteral("C:\\save")));
        for (const QString& f : beside())
            if (f != QLatin1String("other.txt")) save.remove(f);
        if (c.existing) drive.writeFile(to, "the earlier copy");
        const int status = CopyInChild(
            [&c] {
                ::signal(SIGXFSZ, c.killed ? SIG_DFL : SIG_IGN);
                const rlimit fsize{rlim_t(kCopyBlockBytes * 3 / 2), rlim_t(kCopyBlockBytes * 3 / 2)};
                ::setrlimit(RLIMIT_FSIZE, &fsize);
            },
            from, to, true);
        if (c.killed)
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        if (c.existing)
            EXPECT_EQ(drive.readFile(to), QByteArray("the earlier copy"));
        else
            EXPECT_FALSE(QFileInfo::exists(drive.host(to)));
        EXPECT_TRUE(drive.readFile(from) == data);
        // A failed copy takes its temporary away; a killed one leaves it
        // under a name of its own.
        QStringList names = beside();
        names.removeAll(QStringLiteral("other.txt"));
        names.removeAll(QStringLiteral("0001_KEM.zip"));
        EXPECT_EQ(names.size(), c.killed ? 1 : 0) << names.join(u' ').toStdString();
    }
}

TEST(DriveMap, ResolvesLettersCaseAndRelativePaths) {
    test::TempDrive drive;
    drive.writeFile(QStringLiteral("C:\\kem_win\\kem_win.cfg"), QByteArray("x"));
    EXPECT_EQ(HostPath(QStringLiteral("C:\\KEM_WIN\\Kem_Win.cfg")), drive.root() + QStringLiteral("/kem_win/kem_win.cfg"));
    EXPECT_EQ(HostPath(QStringLiteral("\\kem_win\\New.File")), drive.root() + QStringLiteral("/kem_win/New.File"));
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\tt01"));
    EXPECT_EQ(AbsoluteWinPath(QStringLiteral("numfl")), QStringLiteral("C:\\kem_win\\tt01\\numfl"));
    EXPECT_TRUE(HostPath(QStringLiteral("D:\\x")).isEmpty());
    QTemporaryDir other;
    DriveMap::setDrive(QChar('d'), other.path());
    EXPECT_EQ(HostPath(QStringLiteral("d:\\a\\b")), other.path() + QStringLiteral("/a/b"));

    QTemporaryDir cfg;
    QFile ini(cfg.path() + QStringLiteral("/drives.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QString(QStringLiteral("# comment\nC=%1\nbad line\nE = %2\n")).arg(drive.root(), other.path()).toUtf8());
    ini.close();
    DriveMap::loadFrom(ini.fileName());
    EXPECT_EQ(DriveMap::letters(), (QList<QChar>{QChar('C'), QChar('E')}));
    EXPECT_EQ(DriveMap::hostFolder(QChar('e')), other.path());
}

TEST(DriveMap, RelativeAndHomeFoldersAreRefusedByLine) {
    test::TempDrive drive;
    QTemporaryDir cfg;
    QFile ini(cfg.path() + QStringLiteral("/drives.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QString(QStringLiteral("C=%1\nD=data/kem\nE=~/kem\nF=./x\n")).arg(drive.root()).toUtf8());
    ini.close();
    DriveMap::loadFrom(ini.fileName());
    EXPECT_EQ(DriveMap::letters(), QList<QChar>{QChar('C')});
    const QStringList errors = DriveMap::loadErrors();
    ASSERT_EQ(errors.size(), 3);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("שורה 2 בקובץ הכוננים ") + ini.fileName()));
    EXPECT_TRUE(errors[0].contains(QStringLiteral("D=data/kem")));
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("שורה 3 ")));
    EXPECT_TRUE(errors[1].contains(QStringLiteral("~")));
    EXPECT_TRUE(errors[2].startsWith(QStringLiteral("שורה 4 ")));
}

TEST(DriveMap, DotDotStopsAtTheDrivesFolder) {
    test::TempDrive drive;
    const QString root = drive.root();
    const struct {
        const char* path;
        const char* host; // below the drive's folder
    } cases[] = {
        {"C:\\..\\..\\x", "/x"},
        {"C:\\kem_win\\..\\..\\..\\etc\\passwd", "/etc/passwd"},
        {"C:\\kem_win\\0001\\..\\y", "/kem_win/y"},
        {"C:\\a\\b\\..\\..\\..\\c", "/c"},
        {"C:\\..", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostPath(QString::fromLatin1(c.path)), root + QString::fromLatin1(c.host)) << c.path;
}

TEST(DriveMap, SafeComponents) {
    for (const char* bad : {"", "..", ".", "a/b", "a\\b", "C:x"}) EXPECT_FALSE(IsSafePathComponent(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(IsSafePathComponent(QStringLiteral("000124.klt")));
}

// A file the program makes in a folder takes the folder's sharing whatever
// the user's umask, and so does one it replaces whole: the folder's group
// may write it (and it is of that group) when the folder is group-writable,
// everyone when everyone may write in the folder; a folder of its own user
// keeps the umask's. The same for a record file and for a file written whole.
TEST(FolderSharing, FilesMadeInASharedFolderTakeItsSharingWhateverTheUmask) {
    // The bits beyond the umask's that a file and a folder made in the
    // folder take.
    const struct {
        const char* folder;
        unsigned folderMode;
        unsigned fileBits, folderBits;
    } cases[] = {{"own", 0755, 0, 0}, {"group", 0775, 0060, 0070}, {"everyone", 0777, 0066, 0077}};
    for (const mode_t mask : {mode_t(022), mode_t(077)}) {
        test::TempDrive drive;
        const mode_t umaskBefore = ::umask(mask);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.folder) + (mask == 022 ? ", umask 022" : ", umask 077"));
            const unsigned fileMode = (0666u & ~unsigned(mask)) | c.fileBits;
            const unsigned madeFolderMode = (0777u & ~unsigned(mask)) | c.folderBits;
            const QString folder = QStringLiteral("C:\\kem_win\\") + QLatin1String(c.folder) + QStringLiteral("\\");
            CreateFolder(folder);
            const QByteArray folderHost = QFile::encodeName(drive.host(folder));
            ASSERT_EQ(::chmod(folderHost.constData(), c.folderMode), 0);
            // Root may give the folder a group of its own, which its files take.
            const bool otherGroup = ::geteuid() == 0 && ::chown(folderHost.constData(), uid_t(-1), 4321) == 0;
            drive.writeFile(folder + QStringLiteral("old"), QByteArray("made before, without the sharing"));
            ASSERT_EQ(::chmod(QFile::encodeName(drive.host(folder + QStringLiteral("old"))).constData(), 0644), 0);

            RecordFile record;
            record.open(folder + QStringLiteral("rec"), 16, RecordFile::Access::Shared);
            record.close();
            WriteFileAtomically(folder + QStringLiteral("whole"), QByteArray("x"));
            WriteFileAtomically(folder + QStringLiteral("old"), QByteArray("replaced"));
            for (const char* name : {"rec", "whole", "old"}) {
                const QString host = drive.host(folder + QLatin1String(name));
                // A file replaced whole keeps its own permissions, and takes the sharing.
                EXPECT_EQ(ModeOf(host), std::strcmp(name, "old") == 0 ? 0644u | c.fileBits : fileMode) << name;
                struct stat st {};
                ASSERT_EQ(::stat(QFile::encodeName(host).constData(), &st), 0);
                if (otherGroup && c.fileBits & 0020) EXPECT_EQ(st.st_gid, gid_t(4321)) << name;
            }
            // Folders made in it share alike, searchable by those who share
            // them, and so do their files.
            ASSERT_TRUE(CreateFolder(folder + QStringLiteral("sub\\deeper\\")));
            EXPECT_EQ(ModeOf(drive.host(folder + QStringLiteral("sub"))), madeFolderMode);
            EXPECT_EQ(ModeOf(drive.host(folder + QStringLiteral("sub\\deeper"))), madeFolderMode);
            WriteFileAtomically(folder + QStringLiteral("sub\\deeper\\file"), QByteArray("x"));
            EXPECT_EQ(ModeOf(drive.host(folder + QStringLiteral("sub\\deeper\\file"))), fileMode);
        }
        ::umask(umaskBefore);
    }
}
