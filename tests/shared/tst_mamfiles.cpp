/*
 * Checks how the month and VAT control file, the withholding file and general files of 1024-byte
 * records are opened, created and counted. Expected contents are built in memory and compared with
 * the whole file, so a stray write anywhere fails the test. Last year's control file gives a new
 * one its closing stock and sets two carry globals, and must itself stay unchanged. An opener
 * reports the number of records it found, so a file it has just created counts as 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "shared/globals.h"
#include "shared/mamfiles.h"
#include "support/BusinessFile.h"

using namespace kem;

namespace {

// A month and VAT control file of 32 empty records with some fields set.
QByteArray MamFile(void (*fill)(std::vector<RecMam>&)) {
    std::vector<RecMam> recs(32);
    for (RecMam& r : recs) r.filler.clear();
    // A null function leaves the image of a new file, which several tests use as the expected
    // result.
    if (fill) fill(recs);
    return QByteArray(reinterpret_cast<const char*>(recs.data()), qsizetype(recs.size() * sizeof(RecMam)));
}

// Last year: 5000 and 700 of input VAT entered, 3000 and 700 claimed by the
// end of the year; closing stock 84000.
void LastYear(std::vector<RecMam>& recs) {
    // Index 11 is record 12. Each carry is the amount entered less the amount claimed: 5000 - 3000
    // = 2000 for the fixed one and 700 - 700 = 0 for the other.
    recs[11].at(28) = 5000;
    recs[11].at(36) = 3000;
    recs[11].at(32) = 700;
    recs[11].at(40) = 700;
    // Closing stock is at 520 of record 1; the new year's file takes it over at 516.
    recs[0].at(520) = 84000;
}

QString PrevMam() { return gIndPathPrev + QStringLiteral("mam"); }

class MamFiles : public ::testing::Test {
protected:
    QByteArray mam() const { return book.read(QStringLiteral("mam")); }
    test::BusinessFile book;
};

TEST_F(MamFiles, NewFileHas32RecordsOfZerosAndBlanks) {
    // Values left from an earlier business, which opening a new file must set to 0 even when there
    // is no file of last year.
    gPrevFixedVatCarry = 11;
    gPrevOtherVatCarry = 22;
    OpenFileMam();
    EXPECT_TRUE(gMamFile.isOpen());
    EXPECT_EQ(gMamCount, 0);
    EXPECT_EQ(gPrevFixedVatCarry, 0);
    EXPECT_EQ(gPrevOtherVatCarry, 0);
    EXPECT_FALSE(gMamPrevFile.isOpen());
    const QByteArray file = mam();
    ASSERT_EQ(file.size(), 32 * 1024);
    for (int n = 0; n < 32; ++n) {
        // 568 bytes of numbers and 456 of text make up each record's 1024.
        EXPECT_EQ(file.mid(n * 1024, 568), QByteArray(568, '\0')) << n + 1;
        EXPECT_EQ(file.mid(n * 1024 + 568, 456), QByteArray(456, ' ')) << n + 1;
    }
    EXPECT_EQ(gMamFile.count(), 32);
}

TEST_F(MamFiles, NewFileCarriesVatAndStockFromLastYear) {
    book.drive().writeFile(PrevMam(), MamFile(LastYear));
    const QByteArray lastYear = book.drive().readFile(PrevMam());
    OpenFileMam();
    EXPECT_EQ(gPrevFixedVatCarry, 2000);
    EXPECT_EQ(gPrevOtherVatCarry, 0);
    EXPECT_FALSE(gMamPrevFile.isOpen());

    const QByteArray file = mam();
    ASSERT_EQ(file.size(), 32 * 1024);
    RecMam first;
    std::memcpy(&first, file.constData(), sizeof first);
    EXPECT_EQ(first.at(516), 84000);
    // Nothing else of record 1, and nothing of the rest, is taken over.
    QByteArray rest = file;
    // With the one field taken over set back to zero, the file must equal an untouched new one.
    rest.replace(516, 4, QByteArray(4, '\0'));
    EXPECT_EQ(rest, MamFile(nullptr));
    EXPECT_EQ(book.drive().readFile(PrevMam()), lastYear);
}

TEST_F(MamFiles, EmptyFileOfLastYearCarriesNothing) {
    // A file that exists but has no record 12 or record 1 to read is treated like no file at all.
    book.drive().writeFile(PrevMam(), QByteArray());
    OpenFileMam();
    EXPECT_EQ(gPrevFixedVatCarry, 0);
    EXPECT_EQ(gPrevOtherVatCarry, 0);
    EXPECT_EQ(mam(), MamFile(nullptr));
}

TEST_F(MamFiles, ExistingFileIsOpenedWithoutWriting) {
    book.drive().writeFile(PrevMam(), MamFile(LastYear));
    const QByteArray stored = MamFile([](std::vector<RecMam>& r) {
        r[0].special44() = 5;
        r[2].monthFirstRecord() = 3;
        r[0].filler.set(QStringLiteral("remarks"));
    });
    book.write(QStringLiteral("mam"), stored);
    book.write(QStringLiteral("klt"), QByteArray(256, '\0'));

    OpenFileMam();
    EXPECT_EQ(gMamCount, 32);
    // Opening an existing file doesn't fetch the carries, although last year's file is there. That
    // is left to ReadPrevYearMam, called next.
    EXPECT_EQ(gPrevFixedVatCarry, 0);
    EXPECT_EQ(gPrevOtherVatCarry, 0);
    EXPECT_EQ(mam(), stored);

    ReadPrevYearMam();
    EXPECT_EQ(gPrevFixedVatCarry, 2000);
    EXPECT_EQ(gPrevOtherVatCarry, 0);
    EXPECT_FALSE(gMamPrevFile.isOpen());

    // While open the opener does nothing at all.
    OpenFileMam();
    // A real opening would have set this back to 0, as above, so the 2000 still standing shows
    // that the call changed nothing.
    EXPECT_EQ(gPrevFixedVatCarry, 2000);
    EXPECT_EQ(mam(), stored);
}

// Unlike the opener of a new file, this leaves the globals alone when there is nothing to read,
// and it must not create the missing file either.
TEST_F(MamFiles, ReadPrevYearMamWithoutLastYearKeepsTheCarries) {
    gPrevFixedVatCarry = 11;
    gPrevOtherVatCarry = 22;
    ReadPrevYearMam();
    EXPECT_EQ(gPrevFixedVatCarry, 11);
    EXPECT_EQ(gPrevOtherVatCarry, 22);
    EXPECT_FALSE(FileExists(PrevMam()));
}

TEST_F(MamFiles, WithholdingFileGetsOneHeaderRecord) {
    ASSERT_EQ(gMakorKind, 1);
    // The first call finds nothing and returns 0, yet writes the header record, so the second call
    // returns 1.
    EXPECT_EQ(OpenFileNikooiMakor(), 0);
    EXPECT_EQ(gMakorCount, 0);
    const QByteArray header = book.read(QStringLiteral("klk"));
    ASSERT_EQ(header.size(), 512);
    // The header is blank text with its numbers at zero, except its own number, which is 1 with
    // the low byte first.
    QByteArray expected(512, ' ');
    for (int zeroAt : {8, 16, 18}) expected.replace(zeroAt, 2, QByteArray(2, '\0'));
    // 2 bytes for the month and 8 for each of the three amounts make 26, from 38 to 63.
    expected.replace(38, 26, QByteArray(26, '\0')); // entry month, gross, tax, VAT
    expected.replace(70, 2, QByteArray("\x01\x00", 2));
    EXPECT_EQ(header, expected);

    EXPECT_EQ(OpenFileNikooiMakor(), 1);
    EXPECT_EQ(gMakorCount, 1);
    EXPECT_EQ(book.read(QStringLiteral("klk")), expected);

    // The other kind has a file of its own; the previous one is closed.
    gMakorKind = 2;
    EXPECT_EQ(OpenFileNikooiMakor(), 0);
    EXPECT_EQ(gMakorFile.path(), book.path(QStringLiteral("nbs")));
    EXPECT_EQ(book.read(QStringLiteral("nbs")), expected);
    gRecKlk.ownNumber = 2;
    EXPECT_EQ(gMakorFile.append(gRecKlk), 2);
    EXPECT_EQ(OpenFileNikooiMakor(), 2);

    // A kind that has no file throws, and the file of the previous kind is already closed by then.
    gMakorKind = 3;
    EXPECT_THROW(OpenFileNikooiMakor(), FileError);
    EXPECT_FALSE(gMakorFile.isOpen());
}

TEST_F(MamFiles, OpenFile1024CountsAndReplacesTheLastFile) {
    const QString other = QStringLiteral("C:\\kem_win\\0002\\000224.ind");
    // 3 records and 600 bytes are about 3.59 records, which round to 4.
    book.drive().writeFile(other, QByteArray(3 * 1024 + 600, 'x'));
    EXPECT_EQ(OpenFile1024(other), 4);
    EXPECT_EQ(gFile1024Count, 4);
    const int firstHandle = gFile1024.handle();
    EXPECT_GT(firstHandle, 0);

    EXPECT_EQ(OpenFile1024(book.path(QStringLiteral("ind"))), 0); // created empty
    EXPECT_EQ(gFile1024.path(), book.path(QStringLiteral("ind")));
    EXPECT_EQ(gFile1024Count, 0);
    // A missing file is created, as just above, but not in a folder that doesn't exist.
    EXPECT_THROW(OpenFile1024(QStringLiteral("C:\\kem_win\\9999\\x.ind")), FileError);
}

} // namespace
