// The asset files: record layouts, the openers of each mode, the seeding of
// the book files from the tax files and the files created full.
#include <cstddef>

#include "AssetFixture.h"
#include "platform/FileSystem.h"
#include "shared/windowregistry.h"

using namespace kem;
using namespace kem::test;

namespace {

// Opens the asset files in different states, such as missing, empty, short or long, and compares
// the bytes left behind. gPhatMode chooses the set: 0 and 2 the tax files, 1 the book files, which
// are filled from their tax counterparts on opening. The file objects are shared, so the register
// and yearly tests close them before changing the file underneath. Record numbers count from 1,
// the vectors of assets from 0.
class PhatFiles : public AssetTest {};

// The layout is that of the stored files, so a field that moved would make existing files read
// wrongly without any error.
TEST(AssetRecords, FieldsLieAtTheirOffsets) {
    struct Case {
        std::size_t actual, expected;
        const char* name;
    };
    const Case cases[] = {
        {offsetof(RecRnp, daterechisha), 40, "rnp purchase"},   {offsetof(RecRnp, mehirmekori), 56, "rnp cost"},
        {offsetof(RecRnp, kodkvuza), 64, "rnp group"},          {offsetof(RecRnp, datemechira), 69, "rnp sale"},
        {offsetof(RecRnp, soogrechev), 85, "rnp vehicle"},      {offsetof(RecRnp, datepizul), 94, "rnp split"},
        {offsetof(RecRnp, shanathatchala), 107, "rnp year"},    {offsetof(RecRnp, reserved115), 115, "rnp 115"},
        {offsetof(RecRnp, misparNechesKizuz), 195, "rnp kizuz"}, {offsetof(RecPht, iluzphat), 13, "pht forced"},
        {offsetof(RecPht, filler), 35, "pht filler"},           {offsetof(RecGra, dateMechira), 21, "gra date"},
        {offsetof(RecGra, line21), 683, "gra 21"},              {offsetof(RecGra, kizuz96Line21), 795, "gra 795"},
        {offsetof(RecGra, misparNeches), 815, "gra asset"},     {offsetof(RecGra, holdingExpenses), 1741, "gra 1741"},
        {offsetof(RecGra, phatNizbar), 1773, "gra 1773"},       {offsetof(RecGra, kizuzHonLine22), 1806, "gra 1806"},
        {offsetof(RecGra, prisa), 1826, "gra 1826"},            {offsetof(RecGra, kizuzText), 1875, "gra 1875"},
        {offsetof(RecGra, olehHadash), 2175, "gra 2175"},       {offsetof(RecGra, filler), 2177, "gra filler"},
        {offsetof(RecNsh, reserved252), 252, "nsh 252"},        {offsetof(RecNsh, reserved961), 961, "nsh 961"},
        {offsetof(RecRc1, variableExpenses), 153, "rc1 153"},   {offsetof(RecRc1, employeeUsageValue), 1253, "rc1 1253"},
        {offsetof(RecRc1, odometerStart), 1853, "rc1 1853"},    {offsetof(RecRc1, filler), 1998, "rc1 filler"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST_F(PhatFiles, TaxModesOpenTheTaxFilesAndTheBookModeTheBookFiles) {
    writeRegister({Asset{}, Asset{}});
    for (int mode : {0, 2}) {
        gPhatMode = mode;
        EXPECT_EQ(OpenFileRnp(), 2);
        OpenPhatFiles();
        EXPECT_EQ(gRnpFile.path(), QStringLiteral("C:\\kem_win\\0001\\0001.rnp"));
        EXPECT_EQ(gPhtFile.path(), QStringLiteral("C:\\kem_win\\0001\\00012024.pht"));
        EXPECT_EQ(gGraFile.path(), QStringLiteral("C:\\kem_win\\0001\\00012024.gra"));
        EXPECT_EQ(gRc1File.path(), QStringLiteral("C:\\kem_win\\0001\\0001.rc1"));
    }
    gPhatMode = 1;
    OpenFileRnp();
    OpenPhatFiles();
    EXPECT_EQ(gRnpFile.path(), QStringLiteral("C:\\kem_win\\0001\\0001.rn1"));
    EXPECT_EQ(gPhtFile.path(), QStringLiteral("C:\\kem_win\\0001\\00012024.ph1"));
    EXPECT_EQ(gGraFile.path(), QStringLiteral("C:\\kem_win\\0001\\00012024.grt"));
}

TEST_F(PhatFiles, BookRegisterIsSeededFromTheTaxRegisterAndToppedUp) {
    std::vector<Asset> tax(12);
    for (std::size_t i = 0; i < tax.size(); ++i) tax[i].cost = std::int32_t(1000 + i);
    writeRegister(tax, 0);
    gPhatMode = 1;

    // No book register: a byte-for-byte copy.
    EXPECT_EQ(OpenFileRnp(), 12);
    EXPECT_EQ(bytes(RnpPath(1)), bytes(RnpPath(0)));

    // A book register of 10 with its own values: records 11 and 12 added, 1..10 kept.
    gRnpFile.close();
    std::vector<Asset> books(10);
    for (Asset& a : books) a.cost = 7;
    writeRegister(books, 1);
    {
        // Cuts the file to exactly ten records of 1024 bytes, two short of the tax register's
        // twelve.
        QByteArray shorter = bytes(RnpPath(1)).left(10 * 1024);
        file.drive().writeFile(RnpPath(1), shorter);
    }
    EXPECT_EQ(OpenFileRnp(), 12);
    // Record 10 keeps the book value 7. Records 11 and 12 come from the same places in the tax
    // register, tax[10] and tax[11], hence 1010 and 1011.
    EXPECT_EQ(readRecord<RecRnp>(RnpPath(1), 1024, 10).mehirmekori, 7);
    EXPECT_EQ(readRecord<RecRnp>(RnpPath(1), 1024, 11).mehirmekori, 1010);
    EXPECT_EQ(readRecord<RecRnp>(RnpPath(1), 1024, 12).mehirmekori, 1011);

    // A book register longer than the tax register: nothing copied.
    gRnpFile.close();
    std::vector<Asset> longer(14);
    writeRegister(longer, 1);
    const QByteArray before = bytes(RnpPath(1));
    EXPECT_EQ(OpenFileRnp(), 14);
    EXPECT_EQ(bytes(RnpPath(1)), before);
}

TEST_F(PhatFiles, BookYearlyFileIsSeededLikeTheRegister) {
    std::vector<Asset> tax(3);
    tax[2].accum = 333;
    writeRegister(tax, 0);
    gPhatMode = 1;
    OpenFilePht();
    EXPECT_EQ(bytes(PhtPath(1, 2024)), bytes(PhtPath(0, 2024)));
    // Equal bytes would also hold for two empty files; the count shows that records were copied.
    EXPECT_EQ(gPhtFile.count(), 3);

    // A missing tax file leaves the book file as it is (created empty).
    gPhtFile.close();
    // Both files go: the tax one so that there is nothing to copy, the book one so that the
    // opening has to create it.
    DeleteFile(PhtPath(0, 2024));
    DeleteFile(PhtPath(1, 2024));
    OpenFilePht();
    EXPECT_TRUE(FileExists(PhtPath(1, 2024)));
    EXPECT_EQ(gPhtFile.count(), 0);
}

// gAccumFromLastYear turns true once the 2023 file holds data, here one record of 512 bytes; no
// file and an empty file both give false. gAccumLockOn comes on either way.
TEST_F(PhatFiles, AccumulationFromLastYearNeedsLastYearsFileWithData) {
    writeRegister({Asset{}});
    OpenFilePht();
    EXPECT_FALSE(gAccumFromLastYear);
    EXPECT_TRUE(gAccumLockOn);
    gPhtFile.close();
    file.drive().writeFile(PhtPath(0, 2023), QByteArray());
    OpenFilePht();
    EXPECT_FALSE(gAccumFromLastYear);
    gPhtFile.close();
    file.drive().writeFile(PhtPath(0, 2023), QByteArray(512, ' '));
    // Cleared so that the true expected below has to come from this opening and not from the first
    // one.
    gAccumLockOn = false;
    OpenFilePht();
    EXPECT_TRUE(gAccumFromLastYear);
    EXPECT_TRUE(gAccumLockOn);
    // The book mode looks at last year's book file.
    gPhatMode = 1;
    OpenFilePht();
    EXPECT_FALSE(gAccumFromLastYear);
}

TEST_F(PhatFiles, NextYearsFileGetsOneBlankRecordPerAssetOnlyWhenEmpty) {
    writeRegister(std::vector<Asset>(7));
    OpenFileRnp();
    OpenFilePhtNextYear();
    const QByteArray next = bytes(PhtPath(0, 2025));
    ASSERT_EQ(next.size(), 7 * 512);
    QByteArray blank(512, '\0');
    // The blank record is zero bytes up to 34, with the character 0 at byte 8, then spaces from
    // 35, where the filler of RecPht begins, to the end: 35 + 477 = 512.
    blank[8] = '0';
    blank.replace(35, 477, QByteArray(477, ' '));
    for (int n = 0; n < 7; ++n) EXPECT_EQ(next.mid(n * 512, 512), blank) << n;

    // A file that holds records is left as it is.
    gPhtNextFile.close();
    // Two records for seven assets: a file that holds data is not topped up here, unlike the book
    // register.
    file.drive().writeFile(PhtPath(0, 2025), QByteArray(2 * 512, 'x'));
    OpenFilePhtNextYear();
    EXPECT_EQ(bytes(PhtPath(0, 2025)), QByteArray(2 * 512, 'x'));
}

// 99 groups of 512 bytes make 50688. A blank group is all spaces but for four zero bytes at 40 to
// 43.
TEST_F(PhatFiles, NewGroupsFileHoldsExactly99BlankGroups) {
    OpenFileRkp();
    const QByteArray rkp = bytes(RkpPath());
    ASSERT_EQ(rkp.size(), 50688);
    QByteArray blank(512, ' ');
    blank.replace(40, 4, QByteArray(4, '\0'));
    EXPECT_EQ(rkp.left(512), blank);
    EXPECT_EQ(rkp.right(512), blank);

    RecRkp named = NewRecRkp();
    named.shamkvuza.set(QStringLiteral("מכונות"));
    gRkpFile.write(5, named);
    // Opening again must not rebuild the file: the size stays the same and group 5 keeps its name.
    OpenFileRkp();
    EXPECT_EQ(size(RkpPath()), 50688);
    EXPECT_EQ(readRecord<RecRkp>(RkpPath(), 512, 5).shamkvuza.trimmed(), QStringLiteral("מכונות"));
}

// Records 4 to 8 are added behind the three that exist, which stay as they are; a file that
// already has nine is not cut back.
TEST_F(PhatFiles, SettingsFileIsPaddedToEightRecords) {
    file.drive().writeFile(NshPath(), QByteArray(3 * 4096, 'a'));
    OpenFileNsh();
    const QByteArray nsh = bytes(NshPath());
    ASSERT_EQ(nsh.size(), 8 * 4096);
    EXPECT_EQ(nsh.left(3 * 4096), QByteArray(3 * 4096, 'a'));
    const QByteArray fourth = nsh.mid(3 * 4096, 4096);
    // An added record starts with two spaces and ten 0 characters, has zero bytes from 12 to 251
    // and spaces from 252, the offset of reserved252 in RecNsh.
    EXPECT_EQ(fourth.left(12), QByteArray("  0000000000"));
    EXPECT_EQ(fourth.mid(12, 240), QByteArray(240, '\0'));
    EXPECT_EQ(fourth.mid(252), QByteArray(4096 - 252, ' '));
    // The added records contain no letter a, so the buffer was loaded from one of the records
    // already there.
    EXPECT_EQ(QByteArray(gRecNsh.masShuli.bytes, 2), QByteArray("aa"));

    file.drive().writeFile(NshPath(), QByteArray(9 * 4096, 'b'));
    OpenFileNsh();
    EXPECT_EQ(size(NshPath()), 9 * 4096);
}

TEST_F(PhatFiles, MenuServicesOpenTheFiles) {
    writeRegister({Asset{}, Asset{}, Asset{}});
    // GetMenuServices() hands out one shared table. It is emptied first, so that entries found
    // later must come from the registration, and again at the end, so that they do not reach other
    // tests.
    GetMenuServices() = MenuServices{};
    RegisterPhatFileServices();
    MenuServices& s = GetMenuServices();
    ASSERT_TRUE(s.OpenFileRnp && s.OpenFileRkp && s.OpenPhatFiles);
    EXPECT_EQ(s.OpenFileRnp(), 3);
    s.OpenPhatFiles();
    EXPECT_TRUE(gPhtFile.isOpen() && gRkpFile.isOpen() && gGraFile.isOpen() && gRc1File.isOpen());
    GetMenuServices() = MenuServices{};
}

} // namespace
