/*
 * Checks the journal, index and month control files of a business, down to single bytes. Typically
 * a test writes raw files, opens them with the shared openers, runs one routine, then looks at the
 * globals it set and at what is on disk. Open files, counts and working records are globals, so a
 * file is opened before a routine scans it, unless the routine opens it itself, and
 * CloseSharedFiles comes first where an opener has to start afresh. One test runs this same
 * program a second time to play another station.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "platform/cp1255.h"
#include "shared/ComputerDate.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "support/BusinessFile.h"
#include "support/Waits.h"

using namespace kem;

namespace {

// Builds a journal record from zero bytes and blanks the text fields that would otherwise hold
// zeros. The month is not checked, since several tests need 0, 13 or 14. The net amount is gross
// less VAT, so Movement(1, 1, 117, 17) counts as 100.
RecKlt Movement(int month, int account = 1, double gross = 0, double vat = 0) {
    RecKlt r{};
    r.date.set(QStringLiteral("01012024"));
    r.soogmam.set(QStringLiteral("0"));
    r.pratim.clear();
    r.asmachtaOld.clear();
    r.dbcr.set(QStringLiteral("ח"));
    r.schoomkollelmam = gross;
    r.schoommam = vat;
    r.chodesh = std::int16_t(month);
    r.misparindex = std::int16_t(account);
    r.asmachta.clear();
    r.filler.clear();
    return r;
}

// Type and advances flag are the two fields the summing and loading tests depend on. An account's
// number is not stored here: it is the record's place in the file, counted from 1.
RecInd Account(const QString& type, const QString& advances = QStringLiteral("0")) {
    RecInd r{};
    r.type.set(type);
    r.key.set(QStringLiteral("K"));
    r.name.clear();
    r.advancesFlag.set(advances);
    r.filler.clear();
    return r;
}

// Empty month and VAT control records, as a new file holds them.
std::vector<RecMam> EmptyMam() {
    // The vector sets every record to zero bytes, so just the filler needs blanks. Record n stands
    // at index n - 1.
    std::vector<RecMam> recs(32);
    for (RecMam& r : recs) r.filler.clear();
    return recs;
}

// Takes the records' memory as it stands, so the struct layout is the file layout. The array makes
// its own copy and doesn't depend on the vector afterwards.
template <class R> QByteArray Bytes(const std::vector<R>& recs) {
    return QByteArray(reinterpret_cast<const char*>(recs.data()), qsizetype(recs.size() * sizeof(R)));
}

// Record numbers start at 1: record 2 of a file of 1024-byte records begins at byte 1024. The
// bytes are copied because a record inside the array need not be aligned for its type. The file
// must hold at least n whole records.
template <class R> R RecordAt(const QByteArray& file, int n) {
    R r;
    std::memcpy(&r, file.constData() + std::size_t(n - 1) * sizeof(R), sizeof(R));
    return r;
}

// Record n gets the n-th month of the list; account and amounts keep their defaults, so only the
// months matter to the routine being tested.
std::vector<RecKlt> JournalOfMonths(const std::vector<int>& months) {
    std::vector<RecKlt> recs;
    for (int m : months) recs.push_back(Movement(m));
    return recs;
}

// The write helpers put bytes straight on the disk, past the openers, so a test can set up states
// the openers themselves would not produce. GoogleTest makes a new fixture object for each test,
// and with it a new business.
class KltFiles : public ::testing::Test {
protected:
    void writeJournal(const std::vector<RecKlt>& recs) { book.write(QStringLiteral("klt"), Bytes(recs)); }
    void writeIndex(const std::vector<RecInd>& recs) { book.write(QStringLiteral("ind"), Bytes(recs)); }
    void writeMam(const std::vector<RecMam>& recs) { book.write(QStringLiteral("mam"), Bytes(recs)); }
    RecMam mamRecord(int n) { return RecordAt<RecMam>(book.read(QStringLiteral("mam")), n); }

    test::BusinessFile book;
};

TEST_F(KltFiles, RecordLayoutsMatchTheFileFormats) {
    // The expected offsets are plain numbers, so a field added, widened or moved shows up here.
    // Many are not multiples of the field's size, such as the 8-byte amount at 50; padding
    // inserted for alignment would shift everything after it.
    struct Field { const char* name; std::size_t actual; std::size_t offset; };
    const Field fields[] = {
        {"RecKlt.soogmam", offsetof(RecKlt, soogmam), 8},
        {"RecKlt.pratim", offsetof(RecKlt, pratim), 9},
        {"RecKlt.soogmismach", offsetof(RecKlt, soogmismach), 39},
        {"RecKlt.asmachtaOld", offsetof(RecKlt, asmachtaOld), 41},
        {"RecKlt.misparlk", offsetof(RecKlt, misparlk), 47},
        {"RecKlt.dbcr", offsetof(RecKlt, dbcr), 49},
        {"RecKlt.schoomkollelmam", offsetof(RecKlt, schoomkollelmam), 50},
        {"RecKlt.schoommam", offsetof(RecKlt, schoommam), 58},
        {"RecKlt.chodesh", offsetof(RecKlt, chodesh), 66},
        {"RecKlt.misparindex", offsetof(RecKlt, misparindex), 69},
        {"RecKlt.nextInd", offsetof(RecKlt, nextInd), 71},
        {"RecKlt.nextLkh", offsetof(RecKlt, nextLkh), 79},
        {"RecKlt.chequeNumber", offsetof(RecKlt, chequeNumber), 83},
        {"RecKlt.chequeBank", offsetof(RecKlt, chequeBank), 89},
        {"RecKlt.chequeDueDate", offsetof(RecKlt, chequeDueDate), 103},
        {"RecKlt.writtenDate", offsetof(RecKlt, writtenDate), 111},
        {"RecKlt.soogreshooma", offsetof(RecKlt, soogreshooma), 121},
        {"RecKlt.bruto874", offsetof(RecKlt, bruto874), 122},
        {"RecKlt.asmachta", offsetof(RecKlt, asmachta), 133},
        {"RecKlt.misparHakzaa", offsetof(RecKlt, misparHakzaa), 142},
        {"RecKlt.filler", offsetof(RecKlt, filler), 172},
        {"RecInd.vatRate", offsetof(RecInd, vatRate), 44},
        {"RecInd.chainFirst", offsetof(RecInd, chainFirst), 48},
        {"RecInd.advancesFlag", offsetof(RecInd, advancesFlag), 56},
        {"RecInd.code6111", offsetof(RecInd, code6111), 61},
        {"RecInd.sums255", offsetof(RecInd, sums255), 255},
        {"RecInd.counts399", offsetof(RecInd, counts399), 399},
        {"RecInd.total447", offsetof(RecInd, total447), 447},
        {"RecInd.reportGroup", offsetof(RecInd, reportGroup), 455},
        {"RecInd.filler", offsetof(RecInd, filler), 456},
        {"RecMam.partners", offsetof(RecMam, partners), 116},
        {"RecMam.n516", offsetof(RecMam, n516), 516},
        {"RecMam.partners528", offsetof(RecMam, partners528), 528},
        {"RecMam.filler", offsetof(RecMam, filler), 568},
        {"RecKlk.lakoach", offsetof(RecKlk, lakoach), 8},
        {"RecKlk.deductionDate", offsetof(RecKlk, deductionDate), 30},
        {"RecKlk.gross", offsetof(RecKlk, gross), 40},
        {"RecKlk.docNumber", offsetof(RecKlk, docNumber), 64},
        {"RecKlk.ownNumber", offsetof(RecKlk, ownNumber), 70},
        {"RecKlk.filler", offsetof(RecKlk, filler), 72},
    };
    for (const Field& f : fields) EXPECT_EQ(f.actual, f.offset) << f.name;
    RecMam m{};
    // at() reaches a number by its byte offset and must give the same storage as the named
    // members: what goes in at 44 and 520 comes out of special44() and n520.
    m.at(44) = 7;
    m.at(520) = 9;
    EXPECT_EQ(m.special44(), 7);
    EXPECT_EQ(m.n520, 9);
}

TEST_F(KltFiles, MovementRoundTripsByteForByte) {
    const QString details = QStringLiteral("תשלום ארנונה חודשי");
    OpenFileKlt();
    RecKlt r = Movement(3, 12, 1234.56, 179.38);
    r.pratim.set(details);
    EXPECT_EQ(gKltFile.append(r), 1);
    // Opening again refreshes gKltCount from the file, which now holds one record.
    OpenFileKlt();
    EXPECT_EQ(gKltCount, 1);

    const QByteArray file = book.read(QStringLiteral("klt"));
    ASSERT_EQ(file.size(), 256);
    QByteArray text = ToCp1255(details);
    // The details are 18 characters, one byte each in the code page, so 12 blanks fill the field
    // up to its 30 bytes.
    text.append(QByteArray(30 - text.size(), ' '));
    EXPECT_EQ(file.mid(9, 30), text);
    EXPECT_EQ(static_cast<unsigned char>(file[49]), 0xE7); // ח in code page 1255
    const double gross = 1234.56, vat = 179.38;
    EXPECT_EQ(file.mid(50, 8), QByteArray(reinterpret_cast<const char*>(&gross), 8));
    EXPECT_EQ(file.mid(58, 8), QByteArray(reinterpret_cast<const char*>(&vat), 8));
    // The low byte of a 16-bit number comes first, so for values as small as 3 and 12 it is enough
    // to look at one byte.
    EXPECT_EQ(file[66], 3);
    EXPECT_EQ(file[69], 12);

    RecKlt back{};
    ASSERT_TRUE(gKltFile.read(1, back));
    EXPECT_EQ(back.pratim.trimmed(), details);
    // Exact comparison is right here: the same two doubles are read back bit for bit and
    // subtracted in the same way.
    EXPECT_EQ(back.net(), 1234.56 - 179.38);
    // Compares the whole 256 bytes, including filler and fields that no other check names.
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

TEST_F(KltFiles, OpenersCreateRecountAndRoundPartialRecords) {
    // No journal exists yet, so the opener has to create an empty one. The count and the first
    // month are then both 0.
    OpenFileKlt();
    EXPECT_TRUE(FileExists(book.path(QStringLiteral("klt"))));
    EXPECT_EQ(FileSize(book.path(QStringLiteral("klt"))), 0);
    EXPECT_TRUE(gKltFile.isOpen());
    EXPECT_EQ(gKltCount, 0);
    EXPECT_EQ(gFirstMovementMonth, 0);
    EXPECT_EQ(gWorkPath, book.path(QStringLiteral("klt")));
    EXPECT_EQ(OpenFileInd(), 0);

    // The count is the size divided by the record length, rounded to the nearest whole number,
    // with an exact half going to the even one. So 100.5 records count as 100 and 101.5 as 102,
    // while one byte more or less than 100.5 gives 101 or 100.
    struct Case { int recordLength; qint64 bytes; std::int32_t count; };
    const Case cases[] = {
        {256, 100 * 256 + 128, 100},  {256, 101 * 256 + 128, 102},
        {256, 100 * 256 + 129, 101},  {256, 100 * 256 + 127, 100},
        {1024, 100 * 1024 + 512, 100}, {1024, 101 * 1024 + 512, 102},
    };
    for (const Case& c : cases) {
        const bool journal = c.recordLength == 256;
        // The file changes size on disk between the calls, so an opener that kept its earlier
        // count would fail at the next case.
        book.write(journal ? QStringLiteral("klt") : QStringLiteral("ind"), QByteArray(c.bytes, '\0'));
        // Called again while open: only recounts.
        if (journal) {
            OpenFileKlt();
            EXPECT_EQ(gKltCount, c.count) << c.bytes;
        } else {
            EXPECT_EQ(OpenFileInd(), c.count) << c.bytes;
            EXPECT_EQ(gIndCount, c.count);
        }
    }
}

TEST_F(KltFiles, FirstMovementMonthComesFromRecordOne) {
    // 13 and 0 are not months, so the global becomes 0, while gRecKlt still shows the month
    // exactly as stored. The 7 in record 2 must not be taken in its place.
    for (int month : {5, 13, 0}) {
        writeJournal(JournalOfMonths({month, 7}));
        OpenFileKlt();
        EXPECT_EQ(gKltCount, 2);
        EXPECT_EQ(gFirstMovementMonth, (month >= 1 && month <= 12) ? month : 0) << month;
        EXPECT_EQ(gRecKlt.chodesh, month);
    }
}

TEST_F(KltFiles, FirstDraftRecordIsKeptWithinTheLastMonth) {
    struct Case {
        const char* name;
        int count;       // journal records
        int lastMonth;   // entry month of the last record
        int pointer;     // stored first record of that month
        int stored;      // stored first draft record
        int draft;       // expected gFirstDraftRecord
        int monthFirst;  // expected gMonthFirstRecord
        bool written;
    };
    // A stored draft record is kept if it lies between the month's first record and count + 1.
    // With 100 records and pointer 90, 95 and 101 stay, while 60 and 120 become 90 and are written
    // back. A month pointer of 0 or past the journal is taken as count + 1, here 101. When the
    // last month is unknown the lower limit falls away: 50 stays, though gMonthFirstRecord is 101.
    const Case cases[] = {
        {"stored 0 is replaced by the month's first", 50, 4, 37, 0, 37, 37, true},
        {"beyond count + 1", 100, 6, 90, 120, 90, 90, true},
        {"inside the last month", 100, 6, 90, 95, 95, 90, false},
        {"count + 1", 100, 6, 90, 101, 101, 90, false},
        {"before the last month", 100, 6, 90, 60, 90, 90, true},
        {"month pointer 0 is count + 1", 100, 6, 0, 50, 101, 101, true},
        {"month pointer beyond the journal", 100, 6, 150, 100, 101, 101, true},
        {"last month unknown, in range", 100, 0, 90, 50, 50, 101, false},
        {"last month unknown, beyond", 100, 13, 90, 120, 101, 101, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // OpenFileMam does nothing while its file is open, so the previous case's files have to be
        // closed before new ones are written.
        test::CloseSharedFiles();
        // Only the last record carries the case's month; the others are month 1. The stored
        // pointer disagrees with that on purpose: in the first case month 4 begins at record 50 in
        // the journal, yet 37 is expected, so the value must come from the control file and not
        // from a scan.
        std::vector<int> months(std::size_t(c.count), 1);
        months.back() = c.lastMonth;
        writeJournal(JournalOfMonths(months));
        std::vector<RecMam> mam = EmptyMam();
        mam[0].special44() = c.stored;
        // The pointer of a month is in the control record with that month's number. 0 and 13 have
        // no such record, and 0 would index before the start of the vector.
        if (c.lastMonth >= 1 && c.lastMonth <= 12) mam[std::size_t(c.lastMonth - 1)].monthFirstRecord() = c.pointer;
        writeMam(mam);
        const QByteArray before = book.read(QStringLiteral("mam"));
        // A value that no case expects, so each case proves that the routine sets the global
        // itself.
        gMonthFirstRecord = -5;

        OpenFileKlt();
        OpenFileMam();
        UpdateFirstDraftRecord();
        EXPECT_EQ(gFirstDraftRecord, c.draft);
        EXPECT_EQ(gMonthFirstRecord, c.monthFirst);
        EXPECT_EQ(gLastMovementMonth, (c.lastMonth >= 1 && c.lastMonth <= 12) ? c.lastMonth : 0);
        const QByteArray after = book.read(QStringLiteral("mam"));
        if (c.written) {
            EXPECT_EQ(RecordAt<RecMam>(after, 1).special44(), c.draft);
            EXPECT_EQ(after.mid(1024), before.mid(1024)); // only record 1 changes
        } else {
            // Where the stored value is kept, the file must stay the same to the last byte.
            EXPECT_EQ(after, before);
        }
    }
}

TEST_F(KltFiles, EmptyJournalHasFirstDraftOneAndWritesNothing) {
    std::vector<RecMam> mam = EmptyMam();
    // 7 lies beyond count + 1, which is 1 for an empty journal. With records present it would be
    // replaced on disk; here only the globals change.
    mam[0].special44() = 7;
    writeMam(mam);
    const QByteArray before = book.read(QStringLiteral("mam"));
    OpenFileKlt();
    OpenFileMam();
    // A month left over from earlier work, which the routine must put back to 0.
    gLastMovementMonth = 3;
    UpdateFirstDraftRecord();
    EXPECT_EQ(gFirstDraftRecord, 1);
    EXPECT_EQ(gLastMovementMonth, 0);
    EXPECT_EQ(book.read(QStringLiteral("mam")), before);
}

TEST_F(KltFiles, FillTakesEveryMonthsFirstRecordRebuildOnlyRisingMonths) {
    // Month 2 first appears in record 4, after month 3 has begun. Filling takes the first record
    // of each month wherever it is, giving 1, 4 and 3 for months 1, 2 and 3. Rebuilding takes a
    // month only when it is higher than those before it, so it passes over record 4 and month 2
    // keeps its old 77.
    writeJournal(JournalOfMonths({1, 1, 3, 2, 3}));
    std::vector<RecMam> mam = EmptyMam();
    mam[1].monthFirstRecord() = 77; // month 2
    mam[4].monthFirstRecord() = 55; // month 5, never in the journal
    writeMam(mam);

    OpenFileKlt();
    OpenFileMam(); // existing file: fills nothing itself
    EXPECT_EQ(mamRecord(2).monthFirstRecord(), 77);
    FillMonthFirstRecords();
    EXPECT_EQ(mamRecord(1).monthFirstRecord(), 1);
    EXPECT_EQ(mamRecord(2).monthFirstRecord(), 4);
    EXPECT_EQ(mamRecord(3).monthFirstRecord(), 3);
    // A month without movements keeps what was stored: 55 for month 5, and 0 for month 4.
    EXPECT_EQ(mamRecord(5).monthFirstRecord(), 55);
    EXPECT_EQ(mamRecord(4).monthFirstRecord(), 0);

    test::CloseSharedFiles();
    // Puts back the starting pointers, 77 and 55, so that the rebuild doesn't inherit the results
    // of the fill.
    writeMam(mam);
    RebuildMonthFirstRecords(); // opens both files itself
    EXPECT_TRUE(gKltFile.isOpen());
    EXPECT_TRUE(gMamFile.isOpen());
    EXPECT_EQ(mamRecord(1).monthFirstRecord(), 1);
    EXPECT_EQ(mamRecord(2).monthFirstRecord(), 77);
    EXPECT_EQ(mamRecord(3).monthFirstRecord(), 3);
    EXPECT_EQ(mamRecord(5).monthFirstRecord(), 55);
}

// The parent passes the drive's root and the journal's path to the child through these two
// environment variables. An ordinary run leaves them unset.
constexpr const char* kHolderRootVar = "KEM_KLT_HOLDER_ROOT";
constexpr const char* kHolderJournalVar = "KEM_KLT_HOLDER_JOURNAL";

// Run only as the child of TheMonthsRebuiltAtTheOpeningWaitForAStationAppending:
// another station that holds the journal's lock while it appends a line of
// month 2, slowly.
TEST(KltFilesStationChild, AppendsUnderTheJournalsLock) {
    const QByteArray root = qgetenv(kHolderRootVar);
    // In an ordinary run of the whole program this test is reached too, and has nothing to work
    // on.
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    DriveMap::useRootForTests(QString::fromLocal8Bit(root));
    RecordFile klt;
    klt.open(QString::fromUtf8(qgetenv(kHolderJournalVar)), 256, RecordFile::Access::Shared);
    {
        // The lock lasts until the end of this block, so the pause and the write are both covered
        // by it.
        RecordFileLock lock(klt);
        // Made only after the lock is taken: once the parent sees this file, it knows the journal
        // is locked.
        QFile(QString::fromLocal8Bit(root) + QStringLiteral("/held")).open(QIODevice::WriteOnly);
        // Leaves the parent time to reach its own opening while the journal still has two records
        // and the lock is held.
        QThread::msleep(400);
        klt.write(klt.count() + 1, Movement(2));
        // Comes before the lock is released, so a station that waited finds the third record in
        // place.
        klt.sync();
    }
    klt.close();
}

// The months that a replaced journal left to be built again are built at
// the journal's opening under the journal's lock: a station appending to
// the journal meanwhile is waited for, and its line has its month.
TEST_F(KltFiles, TheMonthsRebuiltAtTheOpeningWaitForAStationAppending) {
    writeJournal(JournalOfMonths({1, 1}));
    writeMam(EmptyMam());
    // Leaves the mark file that makes the next opening of the journal build the months again.
    MarkMonthsToRebuild();
    const QString root = book.drive().root();
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHolderRootVar), root);
    env.insert(QString::fromLatin1(kHolderJournalVar), book.path(QStringLiteral("klt")));
    other.setProcessEnvironment(env);
    // The child is this same executable, limited by the filter to the one test that plays the
    // other station.
    other.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=KltFilesStationChild.AppendsUnderTheJournalsLock")});
    ASSERT_TRUE(other.waitForStarted());
    const QString held = root + QStringLiteral("/held");
    // The wait also ends if the child ends, so a child that fails early does not use up the whole
    // waiting time. The second look at the file then tells the two outcomes apart, and the child's
    // output explains a failure.
    ASSERT_TRUE(test::WaitUntil([&] { return QFile::exists(held) || test::HasEnded(other); }) &&
                QFile::exists(held))
        << other.readAll().toStdString();

    // Has to wait here for the child's lock. A rebuild that ran at once would see two records,
    // both of month 1, and leave month 2 at 0.
    OpenFileKlt();
    ASSERT_TRUE(other.waitForFinished(60000));
    ASSERT_EQ(other.exitCode(), 0) << other.readAll().toStdString();
    EXPECT_EQ(gKltCount, 3);
    EXPECT_EQ(mamRecord(1).monthFirstRecord(), 1);
    EXPECT_EQ(mamRecord(2).monthFirstRecord(), 3) << "the line the other station appended";
    // The mark must be gone once the months are built, or later openings would build them again.
    EXPECT_FALSE(QFile::exists(HostPath(MonthsToRebuildMarkPath())));
}

TEST_F(KltFiles, NewMamFileGetsMonthPointersUnlessAYearOpeningRuns) {
    // Month 14 in record 3 is no month and is passed over. Month 2 begins at record 1 and month 4
    // at record 4.
    writeJournal(JournalOfMonths({2, 2, 14, 4, 2}));
    OpenFileKlt();
    OpenFileMam();
    // The count is the one found at opening, before the new file was given its records.
    EXPECT_EQ(gMamCount, 0);
    EXPECT_EQ(mamRecord(2).monthFirstRecord(), 1);
    EXPECT_EQ(mamRecord(4).monthFirstRecord(), 4);
    EXPECT_EQ(mamRecord(1).monthFirstRecord(), 0);

    test::CloseSharedFiles();
    // A control file of no bytes is treated as a new one, so the only difference from the first
    // half is the flag set next.
    book.write(QStringLiteral("mam"), QByteArray());
    gShanaOpening = true;
    OpenFileKlt();
    OpenFileMam();
    // The flag is a global and would otherwise stay on after the opening it is meant for.
    gShanaOpening = false;
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(mamRecord(m).monthFirstRecord(), 0) << m;
}

TEST_F(KltFiles, OpeningBalanceRecordIsBuiltButNotWritten) {
    writeJournal(JournalOfMonths({1, 1}));
    OpenFileKlt();
    // These three globals feed the record: gLoop becomes misparlk, gToMonth the month, and gToday,
    // written day first, becomes 20240315 in writtenDate.
    gLoop = 417;
    gToMonth = 3;
    gToday = QStringLiteral("15032024");
    // Fills the working record with a letter, so any byte the routine doesn't set shows up in the
    // checks below.
    std::memset(&gRecKlt, 'x', sizeof gRecKlt);
    NewOpeningBalanceRecord();

    // Still the two records written above: the routine prepares gRecKlt and leaves storing it to
    // its caller.
    EXPECT_EQ(gKltFile.count(), 2);
    const RecKlt& r = gRecKlt;
    const char* raw = reinterpret_cast<const char*>(&r);
    EXPECT_EQ(r.date.str(), QStringLiteral("01012024"));
    EXPECT_EQ(r.soogmam.str(), QStringLiteral("1"));
    EXPECT_EQ(r.soogmismach, 0);
    EXPECT_EQ(QByteArray(raw + 41, 6), QByteArray(6, ' '));
    EXPECT_EQ(r.misparlk, 417);
    EXPECT_EQ(r.schoommam, 0.0);
    EXPECT_EQ(r.chodesh, 3);
    // The single byte between the month, at 66 and 67, and the account, at 69.
    EXPECT_EQ(raw[68], ' ');
    EXPECT_EQ(r.nextInd, 0);
    EXPECT_EQ(r.zero75, 0);
    EXPECT_EQ(r.nextLkh, 0);
    EXPECT_EQ(QByteArray(raw + 83, 6), QByteArray(6, ' '));
    EXPECT_EQ(r.chequeBank, 0);
    EXPECT_EQ(r.chequeBranch, 0);
    EXPECT_EQ(QByteArray(raw + 93, 18), QByteArray(18, ' '));
    EXPECT_EQ(QByteArray(raw + 111, 8), QByteArray("20240315"));
    EXPECT_EQ(QByteArray(raw + 119, 14), QByteArray(14, ' ')); // 119..132
    EXPECT_EQ(QByteArray(raw + 133, 123), QByteArray(123, ' ')); // reference, allocation, rest
    // Left to the caller: details, mark, amount, account; an empty record's.
    EXPECT_EQ(QByteArray(raw + 9, 30), QByteArray(30, '\0'));
    EXPECT_EQ(r.schoomkollelmam, 0.0);
    EXPECT_EQ(r.misparindex, 0);

    gToday.clear(); // the computer's date
    NewOpeningBalanceRecord();
    EXPECT_EQ(r.writtenDate.str(), ComputerDate().toString(QStringLiteral("yyyyMMdd")));
}

TEST_F(KltFiles, MigrateAsmachta9StopsAtTheFirstNewReference) {
    struct Row { const char* nine; const char* six; const char* expected; };
    // The pass runs forward from record 1. Records 1 and 3 have no new reference and get a copy of
    // the old one; record 2 has neither and does not end the pass. Record 4 already has 123, which
    // does, so record 5 stays empty although it holds D4.
    const Row rows[] = {
        {"", "א12", "א12"}, {"", "", ""}, {"", "B22", "B22"}, {"123", "C3", "123"}, {"", "D4", ""},
    };
    std::vector<RecKlt> recs;
    for (const Row& row : rows) {
        RecKlt r = Movement(1);
        r.asmachta.set(QString::fromUtf8(row.nine));
        r.asmachtaOld.set(QString::fromUtf8(row.six));
        recs.push_back(r);
    }
    writeJournal(recs);
    OpenFileKlt();
    const QByteArray before = book.read(QStringLiteral("klt"));
    MigrateAsmachta9();
    const QByteArray after = book.read(QStringLiteral("klt"));
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < 5; ++i) {
        const RecKlt r = RecordAt<RecKlt>(after, i + 1);
        EXPECT_EQ(r.asmachta.trimmed(), QString::fromUtf8(rows[i].expected)) << i + 1;
        EXPECT_EQ(r.asmachtaOld.trimmed(), QString::fromUtf8(rows[i].six)) << i + 1;
        // Nothing but the reference changes.
        QByteArray a = after.mid(i * 256, 256), b = before.mid(i * 256, 256);
        // The nine bytes of the new reference are masked in both copies, so everything else in the
        // record can be compared at once.
        a.replace(133, 9, QByteArray(9, '.'));
        b.replace(133, 9, QByteArray(9, '.'));
        EXPECT_EQ(a, b) << i + 1;
    }
    // The old reference goes in left-aligned and blank padded.
    EXPECT_EQ(after.mid(133, 9), ToCp1255(QStringLiteral("א12      ")));
}

TEST_F(KltFiles, InitIndexRecordClearsComputedFieldsAndSetsTheGroup) {
    struct Case { const char* type; const char* group; };
    // Types 1 and 5 are their own group, 2 goes to group 3, and 3, 4, 6, 7 and 8 go to 9. For any
    // other type the routine must leave the group as it was, which the Q set beforehand makes
    // visible.
    const Case cases[] = {
        {"1", "1"}, {"2", "3"}, {"3", "9"}, {"4", "9"}, {"5", "5"},
        {"6", "9"}, {"7", "9"}, {"8", "9"}, {"0", "Q"}, {" ", "Q"},
    };
    for (const Case& c : cases) {
        // 0x55 is neither zero nor blank, so a cleared byte and a byte left alone can be told
        // apart.
        std::memset(&gRecInd, 0x55, sizeof gRecInd);
        gRecInd.type.set(QString::fromLatin1(c.type));
        gRecInd.reportGroup.set(QStringLiteral("Q"));
        const RecInd before = gRecInd;
        InitIndexRecord();
        const char* raw = reinterpret_cast<const char*>(&gRecInd);
        const char* old = reinterpret_cast<const char*>(&before);
        EXPECT_EQ(gRecInd.reportGroup.str(), QString::fromLatin1(c.group)) << c.type;
        EXPECT_EQ(QByteArray(raw, 48), QByteArray(old, 48)); // type, key, name, percent, VAT
        EXPECT_EQ(QByteArray(raw + 48, 8), QByteArray(8, '\0'));
        EXPECT_EQ(raw[56], old[56]); // advances flag
        EXPECT_EQ(QByteArray(raw + 57, 4), QByteArray(4, '\0'));
        EXPECT_EQ(QByteArray(raw + 61, 2), QByteArray(old + 61, 2)); // form-6111 code
        // From 63 up to the report group: 63 + 392 = 455. That byte is checked through its field
        // above, and the blanks from 456 run to the end of the 1024 bytes.
        EXPECT_EQ(QByteArray(raw + 63, 392), QByteArray(392, '\0'));
        EXPECT_EQ(QByteArray(raw + 456, 568), QByteArray(568, ' '));
    }
}

TEST_F(KltFiles, SumIndexByMonthsAddsNetAmountsOfTheMonthRange) {
    // The third account's type is not a digit and has to come out as 0 in gIndTypes.
    writeIndex({Account(QStringLiteral("1")), Account(QStringLiteral("2")), Account(QStringLiteral("x"))});
    writeJournal({Movement(1, 1, 117, 17), Movement(2, 2, 50, 0), Movement(3, 1, 100.5, 0.5),
                  Movement(2, 9, 10, 0), Movement(4, 3, 5, 1), Movement(3, 0, 7, 0)});
    OpenFileInd();
    OpenFileKlt();

    // Months 2 to 4 leave out the first movement. Account 1 gets 100.5 - 0.5 = 100, account 2 gets
    // 50 and account 3 gets 5 - 1 = 4. Accounts 9 and 0 are not in the index, so their movements
    // are passed over without an error.
    gFromMonth = 2;
    gToMonth = 4;
    SumIndexByMonths();
    // One place for each of the three accounts, plus place 0, so that an account's number is its
    // index.
    ASSERT_EQ(gIndNetSums.size(), 4u);
    EXPECT_EQ(gIndNetSums[1], 100.0);
    EXPECT_EQ(gIndNetSums[2], 50.0);
    EXPECT_EQ(gIndNetSums[3], 4.0);
    EXPECT_EQ(gIndTypes, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(gKltFirstMonth, 1);
    // The last month is that of the last record, 3, even though month 4 occurs earlier in the
    // journal.
    EXPECT_EQ(gKltLastMonth, 3);
    EXPECT_FALSE(gRvFullYear);

    gFromMonth = 1;
    gToMonth = 3;
    // The sums start from zero at each call: account 1 gets 100 + 100 = 200, where adding to the
    // earlier result would give 300, and account 3 drops back to 0. The flag is now true because
    // months 1 to 3 reach from the first record's month to the last one's.
    SumIndexByMonths();
    EXPECT_EQ(gIndNetSums[1], 200.0);
    EXPECT_EQ(gIndNetSums[3], 0.0);
    EXPECT_TRUE(gRvFullYear);
}

TEST_F(KltFiles, SumIndexByMonthsOfOneRecordTakesBothMonthsFromIt) {
    writeIndex({Account(QStringLiteral("5"))});
    writeJournal({Movement(5, 1, 20, 0)});
    OpenFileInd();
    OpenFileKlt();
    gFromMonth = 5;
    gToMonth = 5;
    // Values that the journal doesn't hold, so both must be replaced from the single record, which
    // is first and last at once.
    gKltFirstMonth = gKltLastMonth = 9;
    SumIndexByMonths();
    EXPECT_EQ(gKltFirstMonth, 5);
    EXPECT_EQ(gKltLastMonth, 5);
    EXPECT_TRUE(gRvFullYear);
    EXPECT_EQ(gIndNetSums[1], 20.0);
}

TEST_F(KltFiles, LoadIndexTypesFlagsAdvancesOfIncomeTypes) {
    // A flag needs both an advances mark of 1 and type 1 or 5. The third account has the mark but
    // type 2, the fourth has type 1 but no mark, and both stay false.
    writeIndex({Account(QStringLiteral("1"), QStringLiteral("1")), Account(QStringLiteral("5"), QStringLiteral("1")),
                Account(QStringLiteral("2"), QStringLiteral("1")), Account(QStringLiteral("1"), QStringLiteral("0")),
                Account(QStringLiteral("7"))});
    OpenFileInd();
    // Set beforehand so that the reset to false can be seen.
    gRvFullYear = true;
    LoadIndexTypes();
    EXPECT_EQ(gIndTypes, (std::vector<int>{0, 1, 5, 2, 1, 7}));
    EXPECT_EQ(gIndAdvancesFlags, (std::vector<bool>{false, true, true, false, false, false}));
    EXPECT_FALSE(gRvFullYear);
}

TEST_F(KltFiles, JournalPast32767RecordsCountsAndScans) {
    constexpr int kCount = 40000;
    std::vector<RecKlt> recs;
    recs.reserve(kCount);
    // Spreads the months in rising order over the journal: record 1 gets 1 + 0 = 1 and record
    // 40000 gets 1 + 479988 / 40000 = 12. Month 12 begins at record 36668, past the largest signed
    // 16-bit number. Accounts take turns from 1 to 3, and each movement is 2.0 net.
    for (int i = 1; i <= kCount; ++i) recs.push_back(Movement(1 + (i - 1) * 12 / kCount, 1 + i % 3, 2.5, 0.5));
    writeJournal(recs);
    writeIndex({Account(QStringLiteral("1")), Account(QStringLiteral("2")), Account(QStringLiteral("3"))});

    OpenFileKlt();
    EXPECT_EQ(gKltCount, kCount);
    OpenFileInd();
    OpenFileMam(); // new: month pointers from the journal
    std::array<int, 13> first{};
    // Going from the last record to the first lets the lowest record of each month be the one that
    // remains. Place 0 is not used.
    for (int i = kCount; i >= 1; --i) first[std::size_t(recs[std::size_t(i - 1)].chodesh)] = i;
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(mamRecord(m).monthFirstRecord(), first[std::size_t(m)]) << m;
    EXPECT_GT(mamRecord(12).monthFirstRecord(), 32767);

    // The new control file holds 0 as its first draft record, so the routine replaces it with the
    // first record of month 12 and stores that.
    UpdateFirstDraftRecord();
    EXPECT_EQ(gLastMovementMonth, 12);
    EXPECT_EQ(gFirstDraftRecord, mamRecord(12).monthFirstRecord());
    EXPECT_EQ(mamRecord(1).special44(), gFirstDraftRecord);

    gFromMonth = 12;
    gToMonth = 12;
    SumIndexByMonths();
    // 40000 - 36668 + 1 = 3333 movements, or 6666.0 over the three accounts together.
    const int inDecember = kCount - mamRecord(12).monthFirstRecord() + 1;
    EXPECT_DOUBLE_EQ(gIndNetSums[1] + gIndNetSums[2] + gIndNetSums[3], 2.0 * inDecember);
    EXPECT_EQ(gKltFirstMonth, 1);
    EXPECT_EQ(gKltLastMonth, 12);

    gRecKlt = Movement(12);
    EXPECT_EQ(gKltFile.append(gRecKlt), kCount + 1);
    OpenFileKlt();
    EXPECT_EQ(gKltCount, kCount + 1);
}

} // namespace
