/*
 * Runs the openers and savers of the settings files on a temporary drive, then compares both the
 * file's bytes and the global record filled from it with what is expected. A test usually lays
 * files on the drive, calls an opener, and reads the results back, so memory and disk are checked
 * apart from each other. Records are stored as their memory image, which is why one test pins the
 * byte offsets of the largest layout. The records, counts, paths and open files are globals shared
 * by the calls within a test, so a test that wants a file opened anew closes it first.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "shared/globals.h"
#include "shared/printlink.h"
#include "shared/records.h"
#include "shared/settingsfiles.h"
#include "support/BusinessFile.h"
#include "support/TempDrive.h"

using namespace kem;

namespace {

// The record's memory image, which is also its form on disk. Comparing two images covers fields
// that no test names, filler included, and makes sense only for plain records that hold no
// pointers.
template <class R> QByteArray Bytes(const R& rec) {
    return QByteArray(reinterpret_cast<const char*>(&rec), sizeof(R));
}
// Records are counted from 1: record 2 of a 2049-byte type begins at byte 2049. If the bytes do
// not reach the record's end, a record of zeros is returned, so a short file shows up as failed
// comparisons instead of a read beyond the buffer.
template <class R> R FromBytes(const QByteArray& b, int record = 1) {
    R rec;
    // The cast to void* tells the compiler that overwriting the bytes of a class type is intended.
    std::memset(static_cast<void*>(&rec), 0, sizeof(R));
    const qsizetype at = qsizetype(record - 1) * qsizetype(sizeof(R));
    if (b.size() >= at + qsizetype(sizeof(R))) std::memcpy(static_cast<void*>(&rec), b.constData() + at, sizeof(R));
    return rec;
}
// Each byte is a blank, in the number fields too: a two-byte number reads 8224 (0x2020), not 0.
// This makes it easy to tell a field that was copied from one that was reset.
template <class R> R Blanks() {
    R rec;
    std::memset(static_cast<void*>(&rec), ' ', sizeof(R));
    return rec;
}

// Business file 0001, tax year 2024, on a fresh drive C.
class SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture's members, the business file among them, are constructed before SetUp, so
        // these values are set after it. The form 6111 mode and profit record are changed by tests
        // below and would otherwise carry over to the next one.
        gDrive = QStringLiteral("C");
        gProductFolder = QStringLiteral("kem_win");
        gRv6111Mode = false;
        gTofes6111ProfitRecord = 0;
        gStoredNetProfit = 0;
    }
    // A link registered by a test is a local object of that test and is gone by now, so the global
    // pointer to it has to be dropped.
    void TearDown() override { SetReportPrintLink(nullptr); }

    // The name is the business number followed by the two-digit tax year: 0001 and 24 here, 0001
    // and 23 for the year before.
    static QString YearFile() { return QStringLiteral("C:\\kem_win\\0001\\000124m.hgdr_WIN"); }
    static QString LastYearFile() { return QStringLiteral("C:\\kem_win\\0001\\000123m.hgdr_WIN"); }
    static QString TemplateFile() { return QStringLiteral("C:\\kem_win\\Kem_Win.cfg"); }

    // A year settings record full of last year's own values.
    static RecHgdrWin SampleYear() {
        // Fields not set below stay blank, so an opener that zeroed one of them would fail the
        // byte comparison.
        RecHgdrWin r = Blanks<RecHgdrWin>();
        r.flags.set(QStringLiteral("1010000000000000000000000111"));
        r.vatPeriod.set(QStringLiteral("1"));
        r.txtBL = 77;
        // The same value in each slot shows which slots a new year resets: after the reset slot 0
        // holds 1, slot 4 holds 0 and the others still hold 9.
        for (auto& v : r.motamSettings) v = 9;
        for (auto& v : r.motamAmounts) v = 1.5;
        r.fontName[0].set(QStringLiteral("David"));
        r.fontSize[0] = 14;
        r.fontBold[0] = kRecTrue;
        r.partnerName[0].set(QStringLiteral("כהן משה"));
        r.partnerShare[0].set(QStringLiteral("50"));
        r.netProfit = 123456;
        r.rvSetting8265.set(QStringLiteral("abcd"));
        for (auto& line : r.rvRemarks) line.set(QStringLiteral("הערה לדוח"));
        r.fiscalYearEnd.set(QStringLiteral("3006"));
        r.noHatach99.set(QStringLiteral("1"));
        r.filler.set(QStringLiteral("left over"));
        return r;
    }
    // What a new year keeps of a record and what it resets.
    static RecHgdrWin AsNewYear(RecHgdrWin r) {
        // The record is taken by value, so the caller's own stays as the "before" picture. Tests
        // compare whole records with this result, so any further field the opener resets has to be
        // reset here too, or those tests fail.
        for (auto& line : r.rvRemarks) line.clear();
        r.motamSettings[0] = 1;
        r.motamSettings[4] = 0;
        r.netProfit = 0;
        r.rvSetting8265.clear();
        r.fiscalYearEnd.set(QStringLiteral("3112"));
        r.filler.clear();
        return r;
    }

    // Must stay declared before the reference below, which is bound to this object's drive;
    // members are initialised in the order of declaration.
    test::BusinessFile file;
    test::TempDrive& drive = file.drive();
};

// A field that moves by one byte would misread the files already stored. Odd offsets such as 101
// and 8133 show that the fields are packed with no alignment gaps, so a change of packing fails
// here as well.
TEST(RecHgdrWinLayout, OffsetsOfTheYearSettings) {
    struct Field { std::size_t offset, expected; const char* name; };
    // The form 6111 details are pinned by their first offset and by the end of the last one, 8051,
    // where the next field begins. The 7360 bytes of filler after 9024 bring the record to 16384.
    const Field fields[] = {
        {offsetof(RecHgdrWin, flags), 0, "flags"},
        {offsetof(RecHgdrWin, vatPeriod), 99, "vatPeriod"},
        {offsetof(RecHgdrWin, advancesPeriod), 100, "advancesPeriod"},
        {offsetof(RecHgdrWin, advanceRate), 101, "advanceRate"},
        {offsetof(RecHgdrWin, txtBL), 106, "txtBL"},
        {offsetof(RecHgdrWin, docPrint), 110, "docPrint"},
        {offsetof(RecHgdrWin, motamSettings), 200, "motamSettings"},
        {offsetof(RecHgdrWin, motamAmounts), 300, "motamAmounts"},
        {offsetof(RecHgdrWin, printSettings), 500, "printSettings"},
        {offsetof(RecHgdrWin, unused550), 550, "unused550"},
        {offsetof(RecHgdrWin, fontName), 600, "fontName"},
        {offsetof(RecHgdrWin, fontSize), 4350, "fontSize"},
        {offsetof(RecHgdrWin, fontColor), 4950, "fontColor"},
        {offsetof(RecHgdrWin, fontBold), 5550, "fontBold"},
        {offsetof(RecHgdrWin, fontUnderline), 5850, "fontUnderline"},
        {offsetof(RecHgdrWin, fontItalic), 6150, "fontItalic"},
        {offsetof(RecHgdrWin, motamTexts), 6450, "motamTexts"},
        {offsetof(RecHgdrWin, docTexts), 6850, "docTexts"},
        {offsetof(RecHgdrWin, osekCaption), 7050, "osekCaption"},
        {offsetof(RecHgdrWin, partnerName), 7250, "partnerName"},
        {offsetof(RecHgdrWin, partnerShare), 7550, "partnerShare"},
        {offsetof(RecHgdrWin, partnerTikMas), 7600, "partnerTikMas"},
        {offsetof(RecHgdrWin, partnerAdvance), 7690, "partnerAdvance"},
        {offsetof(RecHgdrWin, partnerNumber), 7740, "partnerNumber"},
        {offsetof(RecHgdrWin, partnerPeriod), 7760, "partnerPeriod"},
        {offsetof(RecHgdrWin, unused7770), 7770, "unused7770"},
        {offsetof(RecHgdrWin, rvText), 7810, "rvText"},
        {offsetof(RecHgdrWin, rvListChoice), 7860, "rvListChoice"},
        {offsetof(RecHgdrWin, f6111Text1), 7862, "f6111Text1"},
        {offsetof(RecHgdrWin, f6111Text14) + sizeof(RecHgdrWin::f6111Text14), 8051, "end of form 6111 details"},
        {offsetof(RecHgdrWin, unused8051), 8051, "unused8051"},
        {offsetof(RecHgdrWin, netProfit), 8129, "netProfit"},
        {offsetof(RecHgdrWin, flags2), 8133, "flags2"},
        {offsetof(RecHgdrWin, withholding), 8232, "withholding"},
        {offsetof(RecHgdrWin, maxForTaktash), 8233, "maxForTaktash"},
        {offsetof(RecHgdrWin, letterTexts), 8237, "letterTexts"},
        {offsetof(RecHgdrWin, letterFlag), 8261, "letterFlag"},
        {offsetof(RecHgdrWin, unused8263), 8263, "unused8263"},
        {offsetof(RecHgdrWin, rvSetting8265), 8265, "rvSetting8265"},
        {offsetof(RecHgdrWin, rvRemarks), 8269, "rvRemarks"},
        {offsetof(RecHgdrWin, fiscalYearEnd), 9019, "fiscalYearEnd"},
        {offsetof(RecHgdrWin, noHatach99), 9023, "noHatach99"},
        {offsetof(RecHgdrWin, filler), 9024, "filler"},
        {sizeof(RecHgdrWin), 16384, "size"},
    };
    for (const Field& f : fields) EXPECT_EQ(f.offset, f.expected) << f.name;
}

// ---- Year settings --------------------------------------------------------

TEST_F(SettingsFiles, NewYearStartsFromLastYearWithYearBoundFieldsReset) {
    // Last year's file and the template both exist here and differ, so the result also shows which
    // of them is preferred.
    const RecHgdrWin last = SampleYear();
    drive.writeFile(LastYearFile(), Bytes(last));
    RecHgdrWin templ = Blanks<RecHgdrWin>();
    templ.flags.set(QStringLiteral("template"));
    drive.writeFile(TemplateFile(), Bytes(templ));

    OpenFileHagdarot();

    // The expected record is worked out from last year's, and memory and disk are each compared
    // with it, since the opener has to fill one and save the other.
    const RecHgdrWin expected = AsNewYear(last);
    EXPECT_EQ(Bytes(gRecHgdrWin), Bytes(expected));
    EXPECT_EQ(drive.readFile(YearFile()), Bytes(expected));
    EXPECT_EQ(gFiscalYearEnd, QStringLiteral("31/12/2024"));
    // Spot checks of what the comparison above covers.
    EXPECT_TRUE(gRecHgdrWin.rvRemarks[9].isBlank());
    EXPECT_EQ(gRecHgdrWin.motamSettings[0], 1);
    EXPECT_EQ(gRecHgdrWin.motamSettings[1], 9);
    EXPECT_EQ(gRecHgdrWin.motamSettings[4], 0);
    EXPECT_EQ(gRecHgdrWin.netProfit, 0);
    // A cleared text field is four blanks, not empty text: str() gives the field's full width.
    EXPECT_EQ(gRecHgdrWin.rvSetting8265.str(), QStringLiteral("    "));
    EXPECT_EQ(gRecHgdrWin.fiscalYearEnd.str(), QStringLiteral("3112"));
    EXPECT_EQ(gRecHgdrWin.partnerName[0].trimmed(), QStringLiteral("כהן משה"));
    EXPECT_EQ(gRecHgdrWin.fontSize[0], 14.0f);
    EXPECT_EQ(gRecHgdrWin.noHatach99.str(), QStringLiteral("1"));
    // Last year's own record is untouched.
    EXPECT_EQ(drive.readFile(LastYearFile()), Bytes(last));
}

TEST_F(SettingsFiles, FirstYearStartsFromTheTemplate) {
    const RecHgdrWin templ = SampleYear();
    drive.writeFile(TemplateFile(), Bytes(templ));
    // A last-year file that exists but is empty does not count.
    drive.writeFile(LastYearFile(), QByteArray());

    OpenFileHagdarot();

    // The template goes through the same resets as a last-year record: its "3006" becomes "3112"
    // and its net profit 0.
    EXPECT_EQ(Bytes(gRecHgdrWin), Bytes(AsNewYear(templ)));
    EXPECT_EQ(drive.readFile(YearFile()), Bytes(AsNewYear(templ)));
    EXPECT_EQ(gFiscalYearEnd, QStringLiteral("31/12/2024"));
    EXPECT_EQ(drive.readFile(TemplateFile()), Bytes(templ));
}

// Last year's file a link to a file elsewhere (another user's put in its
// place): nothing of it is copied, the template is, and the user is told.
TEST_F(SettingsFiles, LastYearsFileThatIsALinkIsNotReadAndTheUserIsTold) {
    // Created before the opener runs, so that the message to the user is caught and can be read
    // below.
    test::ScriptedInteraction ui;
    QTemporaryDir home;
    const QString own = home.filePath(QStringLiteral("id_rsa"));
    {
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The link's target holds a complete, well-formed record. Had it been read, the new year
        // would carry its values, such as the partner's name, instead of the template's blanks.
        f.write(Bytes(SampleYear()));
    }
    const RecHgdrWin templ = Blanks<RecHgdrWin>();
    drive.writeFile(TemplateFile(), Bytes(templ));
    // The business file's folder has to exist before a link can be put into it.
    QDir().mkpath(QFileInfo(drive.host(LastYearFile())).path());
    ASSERT_TRUE(QFile::link(own, drive.host(LastYearFile())));

    OpenFileHagdarot();

    // The refusal does not stop the opening: the year's record is still built, from the next
    // source in line.
    EXPECT_EQ(drive.readFile(YearFile()), Bytes(AsNewYear(templ)));
    EXPECT_TRUE(ui.lastText().contains(LastYearFile() + QStringLiteral(": קישור או תיקייה שאינם של התוכנה")))
        << ui.lastText().toStdString();
}

TEST_F(SettingsFiles, NoLastYearAndNoTemplateBuildsBlankSettings) {
    OpenFileHagdarot();

    // With nothing to copy, the record is built by field type: blanks in texts, zeros in numbers.
    // The new-year values are then set on top, so motamSettings[0] is 1 and the year end is
    // "3112".
    const QByteArray disk = drive.readFile(YearFile());
    ASSERT_EQ(disk.size(), 16384);
    EXPECT_EQ(disk, Bytes(gRecHgdrWin));
    EXPECT_TRUE(gRecHgdrWin.flags.isBlank());
    EXPECT_EQ(gRecHgdrWin.flags.str(), QString(99, QChar(' ')));
    EXPECT_EQ(gRecHgdrWin.txtBL, 0);
    // The last slot is checked, so that an initialisation stopping short of the array's end is
    // noticed.
    EXPECT_EQ(gRecHgdrWin.fontSize[149], 0.0f);
    EXPECT_EQ(gRecHgdrWin.fontBold[0], kRecFalse);
    EXPECT_EQ(gRecHgdrWin.motamAmounts[24], 0.0);
    EXPECT_EQ(gRecHgdrWin.motamSettings[0], 1);
    EXPECT_EQ(gRecHgdrWin.motamSettings[4], 0);
    EXPECT_EQ(gRecHgdrWin.fiscalYearEnd.str(), QStringLiteral("3112"));
    EXPECT_EQ(gRecHgdrWin.filler.str(), QString(7360, QChar(' ')));
    EXPECT_EQ(gFiscalYearEnd, QStringLiteral("31/12/2024"));
}

TEST_F(SettingsFiles, StoredFiscalYearEndGivesTheDateOfTheTaxYear) {
    // Holds values that a new year would reset, such as the net profit and the remarks, so the
    // byte comparison shows that an existing year is left alone.
    RecHgdrWin r = SampleYear(); // "3006"
    drive.writeFile(YearFile(), Bytes(r));

    OpenFileHagdarot();

    // The stored text has day and month only; the year comes from the tax year, so "3006" in 2024
    // gives 30/06/2024.
    EXPECT_EQ(gFiscalYearEnd, QStringLiteral("30/06/2024"));
    // An existing record is read as it is, not reset.
    EXPECT_EQ(Bytes(gRecHgdrWin), Bytes(r));
    EXPECT_EQ(drive.readFile(YearFile()), Bytes(r));
}

TEST_F(SettingsFiles, BlankFiscalYearEndBecomes3112AndIsSaved) {
    RecHgdrWin r = SampleYear();
    // Only this field is blanked. The opener has to fill it in memory and save it without running
    // the other new-year resets.
    r.fiscalYearEnd.clear();
    drive.writeFile(YearFile(), Bytes(r));

    OpenFileHagdarot();

    EXPECT_EQ(gFiscalYearEnd, QStringLiteral("31/12/2024"));
    EXPECT_EQ(gRecHgdrWin.fiscalYearEnd.str(), QStringLiteral("3112"));
    // Read from the drive and not from the global record, since a default set only in memory would
    // pass the checks above.
    const RecHgdrWin disk = FromBytes<RecHgdrWin>(drive.readFile(YearFile()));
    EXPECT_EQ(disk.fiscalYearEnd.str(), QStringLiteral("3112"));
    EXPECT_EQ(disk.netProfit, 123456); // nothing else changed
    // Opening an existing record also copies its net profit into the global that other code reads.
    EXPECT_EQ(gStoredNetProfit, 123456);
    EXPECT_TRUE(gHagdarotFile.isOpen());
}

TEST_F(SettingsFiles, SaveWritesReopensAndTakesTheNetProfit) {
    OpenFileHagdarot();
    gRecHgdrWin.netProfit = 98765;
    // setAt counts from 0 and flag() from 1, so position 27 is flag 28.
    gRecHgdrWin.flags.setAt(27, QChar('1'));

    SaveHagdarotRecord();

    EXPECT_EQ(gStoredNetProfit, 98765);
    // The file has to be open again after a save, since a save on a closed file is skipped, as the
    // end of this test shows.
    EXPECT_TRUE(gHagdarotFile.isOpen());
    EXPECT_GT(gHagdarotFile.handle(), 0);
    const RecHgdrWin disk = FromBytes<RecHgdrWin>(drive.readFile(YearFile()));
    EXPECT_EQ(disk.netProfit, 98765);
    EXPECT_TRUE(disk.flag(28));
    EXPECT_TRUE(gRecHgdrWin.flag(28));

    // With the file closed a save writes nothing.
    gHagdarotFile.close();
    gRecHgdrWin.netProfit = 1;
    SaveHagdarotRecord();
    // The disk keeps 98765 although memory holds 1, and the skipped save has not opened the file
    // either.
    EXPECT_EQ(FromBytes<RecHgdrWin>(drive.readFile(YearFile())).netProfit, 98765);
    EXPECT_FALSE(gHagdarotFile.isOpen());
}

// ---- Multi-year settings --------------------------------------------------

TEST_F(SettingsFiles, KllIsCreatedOnceAndRead) {
    // The first opening builds the record: 10 Integers of 2 bytes and 20 Singles of 4 make the 100
    // zero bytes, and blanks fill the remaining 16284.
    OpenFileKll();
    const QString path = QStringLiteral("C:\\kem_win\\0001\\0001.kll");
    const QByteArray disk = drive.readFile(path);
    ASSERT_EQ(disk.size(), 16384);
    EXPECT_EQ(disk.left(100), QByteArray(100, '\0'));  // ten Integers, twenty Singles
    EXPECT_EQ(disk.mid(100), QByteArray(16284, ' ')); // 99 texts and the tail
    EXPECT_EQ(Bytes(gRecKll), disk);

    // A stored record is read, not rebuilt.
    gKllFile.close();
    // Starts from the record just built and changes three fields, among them the last of the 99
    // texts, so a record rebuilt with defaults could not match.
    RecKll stored = FromBytes<RecKll>(disk);
    stored.labelsPerPage = 24;
    stored.labelWidth = 6.5f;
    stored.avurTexts[98].set(QStringLiteral("שכר טרחה"));
    drive.writeFile(path, Bytes(stored));
    OpenFileKll();
    EXPECT_EQ(gRecKll.labelsPerPage, 24);
    EXPECT_EQ(gRecKll.labelWidth, 6.5f);
    EXPECT_EQ(gRecKll.avurTexts[98].trimmed(), QStringLiteral("שכר טרחה"));
}

TEST_F(SettingsFiles, KllOfBusinessFileZeroDoesNothing) {
    gTikNumber = gTikFolderNumber = QStringLiteral("0000");
    // The folder is made on purpose, so that the file's absence below comes from the opener's
    // choice and not from a missing folder.
    ASSERT_TRUE(CreateFolder(QStringLiteral("C:\\kem_win\\0000\\")));
    // A marker: had the opener built or read a record, the 7 would be gone.
    gRecKll.labelsPerPage = 7;

    OpenFileKll();

    EXPECT_FALSE(gKllFile.isOpen());
    EXPECT_FALSE(FileExists(QStringLiteral("C:\\kem_win\\0000\\0000.kll")));
    EXPECT_EQ(gRecKll.labelsPerPage, 7);
}

// ---- Workstation settings -------------------------------------------------

TEST_F(SettingsFiles, HagdarotKllCreatedAs32RecordsOf2049Bytes) {
    // The whole file is laid out at the first opening, 32 * 2049 = 65568 bytes, though only record
    // 1 is loaded into the global record.
    OpenFileHagdarotKll();

    const QByteArray disk = drive.readFile(QStringLiteral("C:\\kem_win\\hagdarot.kll"));
    ASSERT_EQ(disk.size(), 32 * 2049);
    // The last element of each array is checked in each record, and ASSERT stops at the first bad
    // one and prints its number.
    for (int n = 1; n <= 32; ++n) {
        const RecHagdarotKll r = FromBytes<RecHagdarotKll>(disk, n);
        ASSERT_EQ(r.flags.str(), QString(200, QChar(' '))) << n;
        ASSERT_EQ(r.numbers[199], 0) << n;
        ASSERT_EQ(r.logoPlacement[19], 0.0) << n;
        ASSERT_EQ(r.backColor, 0) << n;
        ASSERT_EQ(r.blank824.str(), QStringLiteral(" ")) << n;
        ASSERT_EQ(r.letterhead825.str(), QStringLiteral(" ")) << n;
        ASSERT_EQ(r.letterhead826.str(), QStringLiteral("    ")) << n;
        ASSERT_TRUE(r.blank949.isBlank()) << n;
    }
    EXPECT_EQ(Bytes(gRecHagdarotKll), disk.left(2049));

    // Save writes record 1 only and reads it back.
    gRecHagdarotKll.backColor = 0x00C0FF;
    gRecHagdarotKll.flags.setAt(0, QChar('1'));
    SaveHagdarotKllRecord();
    const QByteArray after = drive.readFile(QStringLiteral("C:\\kem_win\\hagdarot.kll"));
    ASSERT_EQ(after.size(), 32 * 2049);
    EXPECT_EQ(FromBytes<RecHagdarotKll>(after, 1).backColor, 0x00C0FF);
    // Records 2 to 32 begin at byte 2049 and must be the same bytes as before the save.
    EXPECT_EQ(after.mid(2049), disk.mid(2049));

    // A second opening keeps what is stored.
    gHagdarotKllFile.close();
    // Emptied first, so that the values found afterwards can only have come from the file.
    gRecHagdarotKll = RecHagdarotKll{};
    OpenFileHagdarotKll();
    EXPECT_EQ(gRecHagdarotKll.backColor, 0x00C0FF);
    EXPECT_EQ(gRecHagdarotKll.flags.at(0), QChar('1'));
}

// The current folder's name decides: one ending in "vq0", in small or capital letters, sends the
// file to the program folder. "vq0x" has those letters only at its front and keeps a file of its
// own, as "tt01" does.
TEST_F(SettingsFiles, HagdarotKllOfABalanceSheetFolderLiesInTheProgramFolder) {
    struct Case { const char* folder; const char* path; };
    const Case cases[] = {
        {"C:\\kem_win\\", "C:\\kem_win\\hagdarot.kll"},
        {"C:\\kem_win\\tt01\\", "C:\\kem_win\\tt01\\hagdarot.kll"},
        {"C:\\balance\\vq0\\", "C:\\kem_win\\hagdarot.kll"},
        {"C:\\balance\\TILOVQ0\\", "C:\\kem_win\\hagdarot.kll"},
        {"C:\\vq0x\\", "C:\\vq0x\\hagdarot.kll"},
    };
    for (const Case& c : cases) {
        SetCurrentFolder(QString::fromLatin1(c.folder));
        EXPECT_EQ(HagdarotKllPath(), QString::fromLatin1(c.path)) << c.folder;
    }
    // The folder exists, so the opener could have created the file there; the last check shows
    // that it did not.
    ASSERT_TRUE(CreateFolder(QStringLiteral("C:\\balance\\vq0\\")));
    SetCurrentFolder(QStringLiteral("C:\\balance\\vq0\\"));
    OpenFileHagdarotKll();
    EXPECT_EQ(drive.readFile(QStringLiteral("C:\\kem_win\\hagdarot.kll")).size(), 32 * 2049);
    EXPECT_FALSE(FileExists(QStringLiteral("C:\\balance\\vq0\\hagdarot.kll")));
}

TEST_F(SettingsFiles, KlaliHevrotFilledWith10000RecordsOnce) {
    OpenFileKlaliHevrot();

    const QString path = QStringLiteral("C:\\kem_win\\KlaliHevrot.hvr");
    // The opener also leaves its path in this shared global.
    EXPECT_EQ(gDialogPath, path);
    QByteArray disk = drive.readFile(path);
    ASSERT_EQ(disk.size(), 10000 * 256);
    // Each of the 10000 records is the character "0" followed by 255 blanks, 2,560,000 bytes in
    // all.
    const QByteArray rec = QByteArray("0") + QByteArray(255, ' ');
    // Gathered into one flag so that a wrong fill is reported once and not for thousands of
    // records.
    bool allSame = true;
    for (int n = 0; n < 10000 && allSame; ++n) allSame = disk.mid(n * 256, 256) == rec;
    EXPECT_TRUE(allSame);

    // Not refilled when it holds data.
    gKlaliHevrotFile.close();
    // Byte 256 is the first of record 2. Filling the file again would turn it back into "0".
    disk[256] = '1';
    drive.writeFile(path, disk);
    OpenFileKlaliHevrot();
    EXPECT_EQ(drive.readFile(path).at(256), '1');
}

// ---- Report pages ---------------------------------------------------------

class RecordingPrintLink : public ReportPrintLink {
public:
    // Each call is noted as text in the order it arrives, so a test can compare order and
    // arguments in a single check.
    void sFontSize(double points) override { calls << QStringLiteral("size %1").arg(points); }
    void JumpToNextLine() override { calls << QStringLiteral("line"); }
    void SetPrintStyle(int element) override { calls << QStringLiteral("style %1").arg(element); }
    QStringList calls;
};

TEST_F(SettingsFiles, ReportSpacingLineFollowsFlag28) {
    RecordingPrintLink link;
    SetReportPrintLink(&link);
    EXPECT_EQ(GetReportPrintLink(), &link);

    // A blank flag and a "0" both count as off; only "1" prints the line.
    gRecHgdrWin.flags.clear();
    ReportSpacingLine();
    EXPECT_TRUE(link.calls.isEmpty());

    gRecHgdrWin.flags.setAt(27, QChar('0'));
    ReportSpacingLine();
    EXPECT_TRUE(link.calls.isEmpty());

    gRecHgdrWin.flags.setAt(27, QChar('1'));
    ReportSpacingLine();
    // The order matters: the size is set before the line is advanced, and the style is set again
    // after it.
    EXPECT_EQ(link.calls, (QStringList{QStringLiteral("size 12"), QStringLiteral("line"), QStringLiteral("style 1")}));

    // Flag 27 or 29 does not count.
    link.calls.clear();
    gRecHgdrWin.flags.clear();
    gRecHgdrWin.flags.setAt(26, QChar('1'));
    gRecHgdrWin.flags.setAt(28, QChar('1'));
    ReportSpacingLine();
    EXPECT_TRUE(link.calls.isEmpty());

    // Without an engine registered nothing happens.
    SetReportPrintLink(nullptr);
    // The flag is on, so it is the missing link alone that keeps the call from printing.
    gRecHgdrWin.flags.setAt(27, QChar('1'));
    ReportSpacingLine();
    EXPECT_TRUE(link.calls.isEmpty());
}

// ---- Other openers --------------------------------------------------------

TEST_F(SettingsFiles, CountingOpenersRoundTheLength) {
    // The count is file size divided by record length, rounded: 7168 / 2048 is 3.5 and gives 4. In
    // the next file 961 / 384 is just over 2.5 and gives 3.
    drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\000124.lkh"), QByteArray(3 * 2048 + 1024, 'x')); // half: to even
    drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\000124.hkz"), QByteArray(2 * 384 + 193, 'x'));
    drive.writeFile(QStringLiteral("C:\\kem_win\\madadwin.mdd"), QByteArray(40 * 96, 'x'));

    EXPECT_EQ(OpenFileLkh(), 4);
    EXPECT_EQ(gLkhCount, 4);
    OpenFileHkz();
    EXPECT_EQ(gHkzCount, 3);
    OpenFileMadad();
    EXPECT_EQ(gMadadCount, 40);

    // Already open: the same handle, counted again.
    const int lkhHandle = gLkhFile.handle();
    std::vector<char> rec(2048, ' ');
    // Writing record 6 stretches the file to 6 * 2048 bytes, past the partial fourth record, so
    // the next call has to count 6. The unchanged handle shows that it counted without opening the
    // file again.
    gLkhFile.write(6, static_cast<const void*>(rec.data()));
    EXPECT_EQ(OpenFileLkh(), 6);
    EXPECT_EQ(gLkhFile.handle(), lkhHandle);
}

TEST_F(SettingsFiles, PzlOpensTheFileOfTheFourDigitYearOnce) {
    OpenFilePzl();
    EXPECT_EQ(gPzlPath, QStringLiteral("C:\\kem_win\\0001\\00012024.pzl"));
    EXPECT_TRUE(FileExists(gPzlPath));
    const int handle = gPzlFile.handle();
    EXPECT_GT(handle, 0);

    // The paths now point to tax year 2025, yet the open file and its recorded path stay those of
    // 2024. A change of year therefore takes effect here only once the file is closed.
    gTikStem = QStringLiteral("000125");
    BuildPathPrefixes();
    OpenFilePzl(); // still open: nothing changes
    EXPECT_EQ(gPzlFile.handle(), handle);
    EXPECT_EQ(gPzlPath, QStringLiteral("C:\\kem_win\\0001\\00012024.pzl"));
}

TEST_F(SettingsFiles, Tofes6111FindsTheProfitRecord) {
    // Builds a 128-byte table record with its code in the first two bytes, in the machine's own
    // byte order.
    auto record = [](std::int16_t code) {
        QByteArray r(128, ' ');
        std::memcpy(r.data(), &code, sizeof code);
        return r;
    };
    drive.writeFile(QStringLiteral("C:\\kem_win\\tofes.6111"),
                    record(100) + record(5510) + record(670) + record(670) + record(2000));

    OpenFileTofes6111();
    EXPECT_EQ(gTofes6111Count, 5);
    EXPECT_EQ(gTofes6111ProfitRecord, 3);

    gRv6111Mode = true;
    // The table is still open from the first call, so this also shows that the search is made
    // again when the mode has changed.
    OpenFileTofes6111();
    EXPECT_EQ(gTofes6111ProfitRecord, 2);
}

TEST_F(SettingsFiles, Tofes6111WithoutTheCodeLeavesTheProfitRecord) {
    drive.writeFile(QStringLiteral("C:\\kem_win\\tofes.6111"), QByteArray(3 * 128, '\0'));
    // A marker value: a search without a match must leave the earlier record number as it was, not
    // set it to 0. Code that relies on this number has to allow for an old one.
    gTofes6111ProfitRecord = 42;
    OpenFileTofes6111();
    EXPECT_EQ(gTofes6111Count, 3);
    EXPECT_EQ(gTofes6111ProfitRecord, 42);

    // A missing table opens empty.
    gTofes6111File.close();
    ASSERT_TRUE(DeleteFile(QStringLiteral("C:\\kem_win\\tofes.6111")));
    OpenFileTofes6111();
    // Opening creates no table contents, so a missing table cannot be told by isOpen(); the count
    // of 0 shows it.
    EXPECT_TRUE(gTofes6111File.isOpen());
    EXPECT_EQ(gTofes6111Count, 0);
    EXPECT_EQ(gTofes6111ProfitRecord, 42);
}

TEST_F(SettingsFiles, RhnCreatedWithTheDefaultCodes) {
    gRecRhn = RecRhn{};
    // The return value is the size the file had when opened: 0 for one just created, 2048 at the
    // second call below.
    EXPECT_EQ(OpenFileRhn(), 0);

    const QByteArray disk = drive.readFile(QStringLiteral("C:\\kem_win\\0001\\00012024.rhn"));
    ASSERT_EQ(disk.size(), 2048);
    EXPECT_EQ(Bytes(gRecRhn), disk);
    // Slots 1 to 4 and 11 to 14 get a code; the other twelve stay 0.
    const std::int16_t codes[20] = {5210, 5220, 5310, 5320, 0, 0, 0, 0, 0, 0,
                                    1400, 1450, 2005, 2095, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(gRecRhn.code[i], codes[i]) << "slot " << i + 1;
        EXPECT_EQ(gRecRhn.amount[i], 0) << "slot " << i + 1;
        EXPECT_EQ(gRecRhn.text[i].str(), QString(40, QChar(' '))) << "slot " << i + 1;
    }
    EXPECT_EQ(gRecRhn.filler.str(), QString(1128, QChar(' ')));

    // A file with data is reopened on a new handle and not rebuilt or read.
    RecRhn stored = gRecRhn;
    // Disk gets 5000 and memory -1. After the second opening both are still there: the file was
    // not rebuilt, and the global record was not read from it. A caller that needs the stored
    // values has to read them itself.
    stored.amount[11] = 5000;
    gRhnFile.write(1, stored);
    gRecRhn.amount[11] = -1;
    EXPECT_EQ(OpenFileRhn(), 2048);
    EXPECT_TRUE(gRhnFile.isOpen());
    EXPECT_EQ(gRecRhn.amount[11], -1);
    EXPECT_EQ(FromBytes<RecRhn>(drive.readFile(QStringLiteral("C:\\kem_win\\0001\\00012024.rhn"))).amount[11], 5000);
}

TEST_F(SettingsFiles, Firma856FilledFlag) {
    OpenFileFirma856();
    // False means that this call had to create the record, here as 1024 blanks; true means that a
    // record was already there.
    EXPECT_FALSE(gFirma856Filled);
    const QByteArray disk = drive.readFile(QStringLiteral("C:\\kem_win\\firma856.856"));
    EXPECT_EQ(disk, QByteArray(1024, ' '));
    EXPECT_EQ(Bytes(gRecFirma856), disk);

    // The next opening finds the record.
    gRecFirma856.name.set(QStringLiteral("משרד רואי חשבון"));
    gFirma856File.write(1, gRecFirma856);
    gFirma856File.close();
    // Clearing the global record makes sure that the name checked below was read from the file.
    gRecFirma856 = RecFirma856{};
    OpenFileFirma856();
    EXPECT_TRUE(gFirma856Filled);
    EXPECT_EQ(gRecFirma856.name.trimmed(), QStringLiteral("משרד רואי חשבון"));

    // Also while it stays open.
    OpenFileFirma856();
    EXPECT_TRUE(gFirma856Filled);
}

} // namespace
