// What the process keeps of the memory it frees.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/ProcessMemory.h"
#include "platform/RecordFile.h"
#include "support/Stations.h"

using namespace kem;

namespace {

std::int64_t ResidentBytes() {
    long size = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    const int got = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    return got == 2 ? std::int64_t(resident) * ::sysconf(_SC_PAGESIZE) : 0;
}

// An item of a pass that collects every record.
struct Collected {
    std::int32_t number;
    char bytes[252];
};

constexpr std::int32_t kRecords = 1 << 20;

} // namespace

// Run only as a child of WhatIsKeptAfterLargeFreesStaysWithinItsBound, a
// process of its own that keeps freed memory from its start as the program
// does: does the work its tag names and writes how many MiB more it has
// resident after it than before.
TEST(ProcessMemoryChild, MeasuresWhatIsKept) {
    const QString root = test::StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    KeepFreedMemory();
    const std::int64_t before = ResidentBytes();
    if (test::StationTag() == QLatin1String("blocks")) {
        // 200 MiB in blocks of 64 KiB, each written, then freed, on one thread.
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 3200; ++i) {
            blocks.emplace_back(new char[64 << 10]);
            std::memset(blocks.back().get(), 1, 64 << 10);
        }
    }
    // A window's rows, made after the pass and kept while it is freed: the
    // memory freed lies below them in the heap.
    std::vector<std::unique_ptr<char[]>> rows;
    std::int64_t keptRows = 0;
    if (test::StationTag() != QLatin1String("blocks")) {
        // A pass in parts on several threads that collects 256 MiB of
        // items, which are then freed.
        RecordFile f;
        f.open(root + QStringLiteral("/records.dat"), 8, RecordFile::Access::ReadOnly);
        const auto items = CollectRecords<Collected>(
            f, 1, -1, [](const char*) { return true; },
            [](const char*, std::int32_t n) {
                Collected c{};
                c.number = n;
                std::memset(c.bytes, 1, sizeof c.bytes);
                return c;
            });
        ASSERT_EQ(items.size(), std::size_t(kRecords));
        if (test::StationTag() == QLatin1String("rows")) {
            for (int i = 0; i < 6000; ++i) {
                rows.emplace_back(new char[256]);
                std::memset(rows.back().get(), 1, 256);
            }
            keptRows = 6000 * 256;
        }
    } // the items are freed here, the rows kept
    const std::int64_t kept = (ResidentBytes() - before - keptRows) / (1 << 20);
    QFile out(root + QStringLiteral("/kept"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::number(qlonglong(kept)));
}

TEST(ProcessMemory, WhatIsKeptAfterLargeFreesStaysWithinItsBound) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator keeps freed memory by its own rules";
#endif
    constexpr std::int64_t kBound = kFreedMemoryKept >> 20;
    QTemporaryDir dir;
    {
        RecordFile f;
        f.open(dir.filePath(QStringLiteral("records.dat")), 8);
        std::vector<std::int64_t> records(kRecords);
        for (std::int32_t i = 0; i < kRecords; ++i) records[std::size_t(i)] = i;
        f.writeRecords(1, records.data(), kRecords);
    }
    for (const char* work : {"blocks", "pass", "rows"}) {
        SCOPED_TRACE(work);
        QFile::remove(dir.filePath(QStringLiteral("kept")));
        QProcess child;
        test::StartStation(child, dir.path(), QString::fromLatin1(work), "ProcessMemoryChild.MeasuresWhatIsKept");
        ASSERT_TRUE(child.waitForFinished(120000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        QFile in(dir.filePath(QStringLiteral("kept")));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_LE(in.readAll().toLongLong(), kBound + 8) << "MiB kept after 200 MiB or more were freed";
    }
}
