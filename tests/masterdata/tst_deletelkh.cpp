/*
 * The deletion tests mark account numbers, run DeleteLkhRecords and compare the index file with
 * its earlier bytes, which also covers fields no test names. The last test writes small files that
 * mention accounts at known offsets and checks which numbers FindReferencedLkhAccounts collects.
 * Marks sizes its vector from gLkhCount, so accounts must be added before it is called.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "LkhFixture.h"
#include "masterdata/mdlChooseGrids.h"
#include "masterdata/mdlLakoachDelete.h"
#include "platform/FileSystem.h"
#include "platform/VsGridModel.h"

using namespace kem;
using namespace kem::test;

namespace {

// Records count from 1: record 2 starts one record length into the file.
QByteArray RecordBytes(const QByteArray& file, int n) { return file.mid((n - 1) * kLkhRecordLength, kLkhRecordLength); }

// A record of `length` bytes with a 16-bit account number at each offset.
QByteArray Naming(int length, std::initializer_list<std::pair<int, std::int16_t>> at) {
    // The blank filler reads as 8224 when taken as a 16-bit number, far above the eight accounts
    // used here, so untouched offsets name nobody. The copy goes through memcpy because offsets
    // such as 47 are odd.
    QByteArray r(length, ' ');
    for (auto [off, n] : at) std::memcpy(r.data() + off, &n, 2);
    return r;
}

// Slot n stands for account n and slot 0 stays unused, hence one slot more than gLkhCount. A
// number above gLkhCount would fall outside the vector.
std::vector<bool> Marks(std::initializer_list<int> numbers) {
    std::vector<bool> m(std::size_t(gLkhCount) + 1, false);
    for (int n : numbers) m[std::size_t(n)] = true;
    return m;
}

} // namespace

TEST(DeleteLkh, KeptRecordsMoveUpByteForByte) {
    LkhFixture f;
    for (int i = 1; i <= 5; ++i) {
        RecLkh r = Account(QStringLiteral("K%1").arg(i), QStringLiteral("שם %1").arg(i), i * 10);
        r.balance = i * 1.25;
        // Balance and chain head differ per record, so the byte comparison would notice mixed-up
        // records. Old record 3 must still carry chain head 3 after it becomes record 2.
        r.chainHead = i;
        f.add(r);
    }
    const QByteArray before = f.file.read(QStringLiteral("lkh"));
    // A temporary file left behind by an earlier run must not reach the index.
    f.file.drive().writeFile(TmpLkhPath(), QByteArray(kLkhRecordLength * 3, 'x'));
    DeleteLkhRecords(Marks({2}));
    EXPECT_EQ(gLkhCount, 4);
    const QByteArray after = f.file.read(QStringLiteral("lkh"));
    ASSERT_EQ(after.size(), 4 * kLkhRecordLength);
    EXPECT_EQ(RecordBytes(after, 1), RecordBytes(before, 1));
    EXPECT_EQ(RecordBytes(after, 2), RecordBytes(before, 3));
    EXPECT_EQ(RecordBytes(after, 3), RecordBytes(before, 4));
    EXPECT_EQ(RecordBytes(after, 4), RecordBytes(before, 5));
    EXPECT_FALSE(FileExists(TmpLkhPath()));
    // The pick lists follow the new numbering.
    VsGridModel g;
    ASSERT_TRUE(g.loadFile(ChooseGridFile(kKindCustomers)));
    // One heading row plus the four kept accounts.
    ASSERT_EQ(g.rows(), 5);
    EXPECT_EQ(g.text(2, kColKodLakoha), QStringLiteral("K3"));
    EXPECT_EQ(g.text(2, kColSiduri), QStringLiteral("2"));
}

TEST(DeleteLkh, RecordOneKeepsTheZipMarkAndAllGoes) {
    LkhFixture f;
    RecLkh a = Account(QStringLiteral("A"), QStringLiteral("א"), 1);
    a.oldZip.set(QStringLiteral("12345"));
    RecLkh b = Account(QStringLiteral("B"), QStringLiteral("ב"), 2);
    b.oldZip.set(QStringLiteral("55555"));
    f.add(a);
    f.add(b);
    f.add(Account(QStringLiteral("C"), QStringLiteral("ג"), 3));
    const QByteArray before = f.file.read(QStringLiteral("lkh"));
    DeleteLkhRecords(Marks({1}));
    const QByteArray after = f.file.read(QStringLiteral("lkh"));
    EXPECT_EQ(f.record(1).oldZip.str(), QStringLiteral("12345"));
    EXPECT_EQ(f.record(1).code.trimmed(), QStringLiteral("B"));
    // Only the marker changed in the new record 1.
    QByteArray expected = RecordBytes(before, 2);
    // The old zip takes bytes 112 to 116. The mark "12345" stays with position 1, so B moves up
    // with all its own bytes except its "55555".
    expected.replace(112, 5, "12345");
    EXPECT_EQ(RecordBytes(after, 1), expected);
    EXPECT_EQ(RecordBytes(after, 2), RecordBytes(before, 3));

    // Two accounts remain and Marks reads the lowered count, so this marks the entire index.
    DeleteLkhRecords(Marks({1, 2}));
    EXPECT_EQ(gLkhCount, 0);
    EXPECT_EQ(FileSize(gIndPath + QStringLiteral("lkh")), 0);
}

TEST(DeleteLkh, AccountsNamedByRecordsOfTheYear) {
    LkhFixture f;
    for (int i = 1; i <= 8; ++i) f.add(Account(QStringLiteral("K%1").arg(i), QStringLiteral("שם"), 10));
    f.file.write(QStringLiteral("klt"), Naming(256, {{47, 1}}));
    // Record 1 of the withholding file is its header: its number names nobody.
    f.file.write(QStringLiteral("klk"), Naming(512, {{8, 7}}) + Naming(512, {{8, 2}}));
    // One record can name two accounts, here 3 and 4, and both must be found.
    f.file.drive().writeFile(gMismachPath + QStringLiteral("tna"), Naming(512, {{10, 3}, {119, 4}}));
    // The zero at offset 0 stands for no account, so slot 0 stays false while 5 is still picked up
    // from offset 95.
    f.file.drive().writeFile(gMismachPath + QStringLiteral("kbm"), Naming(1024, {{0, 0}, {95, 5}}));
    f.file.drive().writeFile(gMismachPath + QStringLiteral("hhr"), Naming(1024, {{0, 6}}));
    const std::vector<bool> used = FindReferencedLkhAccounts(gLkhCount);
    // Indexed by account number: 1 to 6 are named, 7 appears only in the header record, and 8
    // appears nowhere.
    const std::vector<bool> expected = {false, true, true, true, true, true, true, false, false};
    EXPECT_EQ(used, expected);

    // The message gets only the number 3 and has to look up the code K3 in the index.
    const QString text = ReferencedLkhMessage({3});
    EXPECT_TRUE(text.contains(QStringLiteral("K3")));
    EXPECT_TRUE(text.contains(QStringLiteral("מס' סדורי 3")));
}
