/*
 * These tests check the settings code against exact bytes and cell texts: the catalogue record's
 * layout, the two bdk flags, the code grids, and the settings carried over from last year. The
 * code under test takes its input from globals such as gKddFile, gKtlFile and gTikNumber, so a
 * test opens or sets those before it calls a builder or a carry function. Results are then read
 * back from the grid model, the open record files or the raw file on the drive.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>

#include <QFile>

#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "platform/FileSystem.h"
#include "platform/cp1255.h"
#include "platform/VsGridModel.h"
#include "issuing/mdlPtihatShana.h"
#include "settings/documentsettings.h"
#include "settings/globals.h"
#include "settings/records.h"
#include "settings/settingsgrids.h"
#include "shared/globals.h"
#include "shared/records.h"
#include "SettingsFixture.h"
#include "support/BusinessFile.h"
#include "support/TikTestSupport.h"

using namespace kem;

namespace {

// The member file is constructed before SetUp and destroyed after TearDown, so both resets run
// while the business file exists.
class DocumentSettings : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetTikState();
        // The carry test expects zeros here after its first call, so numbers left by an earlier
        // test must not remain.
        gFirstNumbers.fill(0);
    }
    void TearDown() override { test::ResetTikState(); }

    test::BusinessFile file{QStringLiteral("0001"), 2024};
};

// Compares the record as raw memory, so a moved field or an inserted padding byte fails the test.
// The amount sits at byte 44, which is not a multiple of 8; natural alignment would push it to 48.
TEST_F(DocumentSettings, KtlLayout) {
    RecKtl k{};
    k.incomeCode = 12;
    k.pratimCode = 99;
    k.details.set(QStringLiteral("מוצר"));
    k.amount = 117.5;
    // The expected buffer is blank from byte 52 on, so these fields must hold blanks and not zero
    // bytes.
    k.unused52.clear();
    k.unused53.clear();
    k.unused54.clear();
    QByteArray expected(256, ' ');
    const std::int16_t code = 12, pratim = 99;
    const double amount = 117.5;
    std::memcpy(expected.data(), &code, 2);
    std::memcpy(expected.data() + 2, &pratim, 2);
    // Code page 1255 takes one byte per Hebrew letter: 4 letters plus 36 blanks fill the 40 bytes
    // from 4 to 43.
    expected.replace(4, 40, ToCp1255(QStringLiteral("מוצר")).leftJustified(40, ' '));
    std::memcpy(expected.data() + 44, &amount, 8);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&k), 256), expected);
}

// The first ReadBdk leaves a file with both flags at 0. Setting only checkKbz then turns "00" into
// "10", which fixes the order: checkKbz is the first character, checkKupa the second.
TEST_F(DocumentSettings, BdkIsReadAsTextAndWrittenAsARecord) {
    RecBdk flags = ReadBdk();
    EXPECT_EQ(file.drive().readFile(BdkPath()), QByteArray("00\r\n"));
    EXPECT_EQ(flags.checkKbz.str(), QStringLiteral("0"));
    EXPECT_EQ(flags.checkKupa.str(), QStringLiteral("0"));

    flags.checkKbz.set(QStringLiteral("1"));
    WriteBdk(flags);
    EXPECT_EQ(file.drive().readFile(BdkPath()), QByteArray("10\r\n"));
    flags = ReadBdk();
    EXPECT_EQ(flags.checkKbz.str(), QStringLiteral("1"));
    EXPECT_EQ(flags.checkKupa.str(), QStringLiteral("0"));
}

// The settings file made in a business folder that several users share is
// the folder group's to write, whatever the user's umask.
TEST_F(DocumentSettings, BdkMadeInASharedBusinessFolderIsTheGroupsToWrite) {
    const QString folder = file.drive().host(gRoot + gTikFolderNumber);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0775), 0);
    // A umask of 022 would reduce a plain 0666 creation to 0644, so the 0664 expected below needs
    // group write to be granted explicitly. The umask belongs to the whole process, so it is put
    // back before any assertion can leave the test.
    const mode_t umaskBefore = ::umask(022);
    ReadBdk();
    ::umask(umaskBefore);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file.drive().host(BdkPath())).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
    EXPECT_EQ(file.drive().readFile(BdkPath()), QByteArray("00\r\n"));
}

// Row n of a grid shows record n, and row 0 is the heading, so 97 codes give 98 rows. The other
// two grids have 100 and 1000 rows whatever the number of records in their files.
TEST_F(DocumentSettings, GridsShowTheYearsCodes) {
    gKddFile.open(gMismachPath + QStringLiteral("kdd"), 1024);
    for (int n = 1; n <= 97; ++n) gKddFile.write(n, test::BlankRecord<RecKdd>());
    RecKdd r = test::BlankRecord<RecKdd>();
    // The blanks on both sides show that the grid trims the name.
    r.name.set(QStringLiteral("  מכירות  "));
    r.vatFlag.set(QStringLiteral("1"));
    r.indKey.set(QStringLiteral("4000"));
    r.doubleEntryKey.set(QStringLiteral("K4000"));
    r.shortDetails.set(QStringLiteral("שירות"));
    gKddFile.write(3, r);
    r.vatFlag.set(QStringLiteral("2"));  // box cleared: not liable, like "0"
    gKddFile.write(4, r);

    // A cell without a style of its own counts as unchecked.
    const auto checked = [](const VsGridModel& g, int r, int c) {
        const CellStyle* st = g.style(r, c);
        return st && st->check == CellCheck::Checked;
    };
    VsGridModel gh;
    BuildGhGrid(gh);
    EXPECT_EQ(gh.rows(), 98);
    EXPECT_EQ(gh.cols(), 7);
    EXPECT_EQ(gh.fixedRows(), 1);
    EXPECT_EQ(gh.text(0, 1), QStringLiteral("שם חשבון ההכנסה"));
    EXPECT_EQ(gh.colWidth(1), 2310);
    EXPECT_EQ(gh.text(3, 0), QStringLiteral("3"));
    EXPECT_EQ(gh.text(3, 1), QStringLiteral("מכירות"));
    EXPECT_TRUE(checked(gh, 3, 2));
    EXPECT_FALSE(checked(gh, 4, 2));
    EXPECT_EQ(gh.text(3, 3), QStringLiteral("4000"));
    EXPECT_EQ(gh.text(3, 4), QStringLiteral("K4000"));
    EXPECT_TRUE(gh.col(5).hidden);

    VsGridModel gp;
    BuildGpGrid(gp);
    EXPECT_EQ(gp.rows(), 100);
    EXPECT_EQ(gp.cols(), 5);
    EXPECT_EQ(gp.text(3, 1), QStringLiteral("שירות"));
    EXPECT_EQ(gp.text(99, 0), QStringLiteral("99"));  // past the 97 records: empty text
    EXPECT_TRUE(gp.text(99, 1).isEmpty());

    gKtlFile.open(gIndPath + QStringLiteral("ktl"), 256);
    RecKtl k{};
    k.incomeCode = 3;
    k.pratimCode = 3;
    k.details.set(QStringLiteral(" פריט "));
    k.amount = 117.5;
    // Only record 7 is written, so rows 8 and 500 lie past the end of the file and must show zeros
    // instead of failing.
    gKtlFile.write(7, k);
    VsGridModel gktl;
    BuildGktlGrid(gktl);
    EXPECT_EQ(gktl.rows(), 1000);
    EXPECT_EQ(gktl.cols(), 9);
    EXPECT_EQ(gktl.text(7, 0), QStringLiteral("7"));
    EXPECT_EQ(gktl.text(7, 1), QStringLiteral("3"));
    EXPECT_EQ(gktl.text(7, 3), QStringLiteral("פריט"));
    EXPECT_EQ(gktl.text(7, 4), QStringLiteral("117.50"));
    EXPECT_EQ(gktl.text(8, 1), QStringLiteral("0"));
    EXPECT_EQ(gktl.text(500, 4), QStringLiteral("0.00"));

    gGridFileGh = gIndPath + QStringLiteral("gh");
    // The number must differ from "0000", for which CreateGridFileGh writes nothing.
    gTikNumber = QStringLiteral("0001");
    CreateGridFileGh();
    VsGridModel back;
    ASSERT_TRUE(back.loadFile(gGridFileGh));
    // Comparing the serialized forms covers the whole grid, so anything serialized but lost in
    // saving or loading shows up here.
    EXPECT_EQ(back.serialize(), gh.serialize());
    EXPECT_TRUE(checked(back, 3, 2));
}

// All three functions are called in the same way; for file 0000 the first two must return without
// creating their file.
TEST_F(DocumentSettings, FirstSetupOfFileZeroWritesOnlyTheCatalogue) {
    gTikNumber = QStringLiteral("0000");
    gGridFileGh = gIndPath + QStringLiteral("gh");
    gGridFileGp = gIndPath + QStringLiteral("gp");
    gGridFileGktl = gIndPath + QStringLiteral("gktl");
    CreateGridFileGh();
    CreateGridFileGp();
    CreateGridFileGktl();
    EXPECT_FALSE(FileExists(gGridFileGh));
    EXPECT_FALSE(FileExists(gGridFileGp));
    EXPECT_TRUE(FileExists(gGridFileGktl));
}

// The carry must bring last year's codes and remarks but reset the first numbers.
// SetCarriedFirstNumber then fills in the number of one document kind from the receipts already
// present.
TEST_F(DocumentSettings, CarriedTemporaryReceiptsKeepTheirNumbers) {
    // Last year's settings.
    {
        RecordFile hms;
        hms.open(gMismachPathPrev + QStringLiteral("hms"), 1024);
        for (int kind = 1; kind <= 13; ++kind) {
            RecHms r = test::BlankRecord<RecHms>();
            // The numbers run from 1001 to 1013, so one carried over by mistake would show which
            // kind it came from.
            r.firstNumber = 1000 + kind;
            r.remarks[0].set(QStringLiteral("הערה %1").arg(kind));
            hms.write(kind, r);
        }
        RecordFile kdd;
        kdd.open(gMismachPathPrev + QStringLiteral("kdd"), 1024);
        kdd.write(1, test::BlankRecord<RecKdd>());
        file.drive().writeFile(gIndPathPrev + QStringLiteral("gp"), "grid");
        file.drive().writeFile(gIndPathPrev + QStringLiteral("ktl"), QByteArray(256, 'k'));
    }
    // This year's kdd is open, as the opening of the year leaves it.
    gKddFile.open(gMismachPath + QStringLiteral("kdd"), 1024);

    CarryDocumentSettings();
    // This year's kdd was opened before the carry, which must replace its content and still leave
    // it open. The count of 1 is last year's single record.
    EXPECT_TRUE(gKddFile.isOpen());
    EXPECT_EQ(gKddFile.count(), 1);
    EXPECT_EQ(file.drive().readFile(gIndPath + QStringLiteral("gp")), QByteArray("grid"));
    EXPECT_FALSE(FileExists(gIndPath + QStringLiteral("gh")));   // last year had none
    // The catalogue goes with its grid file gktl.
    EXPECT_EQ(file.drive().readFile(gIndPath + QStringLiteral("ktl")), QByteArray(256, 'k'));
    for (int kind = 1; kind <= 13; ++kind) EXPECT_EQ(gFirstNumbers[kind - 1], 0) << kind;

    // A temporary receipt carried with 0 in its header: its first payment
    // line gives the number.
    RecordFile kdr, kdm;
    kdr.open(gMismachPath + QStringLiteral("kdr"), 1024);
    kdm.open(gMismachPath + QStringLiteral("kdm"), 1024);
    RecKabalaHead head{};
    head.Number = 0;
    // FirstLine points to line record 2. Record 1 holds 999 as a decoy, so taking the first line
    // of the file instead of following FirstLine would give the wrong number.
    head.FirstLine = 2;
    kdr.append(head);
    RecKabalaLine line{};
    line.Number = 999;
    kdm.write(1, line);
    line.Number = 4321;
    kdm.write(2, line);
    SetCarriedFirstNumber(kMismachKbz);

    RecHms r;
    for (int kind = 1; kind <= 13; ++kind) {
        gHmsFile.read(kind, r);
        // Only kMismachKbz gets 4321. The record on disk and the array entry at kind - 1 must
        // agree, and the remark must survive the rewriting of the record.
        const std::int32_t expected = kind == kMismachKbz ? 4321 : 0;
        EXPECT_EQ(r.firstNumber, expected) << kind;
        EXPECT_EQ(gFirstNumbers[kind - 1], expected) << kind;
        EXPECT_EQ(r.remarks[0].trimmed(), QStringLiteral("הערה %1").arg(kind));
    }
}

} // namespace
