/*
 * Checks the lookup data of the program: VAT rates by date, bank and execution office names, the
 * VAT part of an amount, and the table of assessment offices. The rate and VAT functions read and
 * write globals, so those are set before each call. The office table is a file of 90-byte records
 * that is opened on first use, created when absent, and can be built from a text list; a record's
 * position in the file is the office number.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <cstring>

#include <QByteArray>

#include "platform/cp1255.h"
#include "platform/FileSystem.h"
#include "shared/globals.h"
#include "shared/records.h"
#include "shared/referencetables.h"
#include "shared/sourcedata.h"
#include "support/BusinessFile.h"

using namespace kem;

namespace {

TEST(SetVatRate, EveryChangeOfRate) {
    struct Case { int year, month; double rate; };
    // Rows stand on both sides of each change, such as 2005/8 at 17 and 2005/9 at 16.5. Month 0 of
    // 2015 gets the later rate of that year, 17, and not January's 18.
    const Case cases[] = {
        {1990, 6, 17},   {1991, 1, 18},   {1992, 12, 18},  {1993, 1, 17},   {2001, 12, 17},
        {2002, 1, 17},   {2002, 5, 17},   {2002, 6, 18},   {2002, 12, 18},  {2003, 1, 18},
        {2003, 12, 18},  {2004, 1, 18},   {2004, 2, 18},   {2004, 3, 17},   {2004, 12, 17},
        {2005, 8, 17},   {2005, 9, 16.5}, {2006, 6, 16.5}, {2006, 7, 15.5}, {2007, 1, 15.5},
        {2008, 12, 15.5}, {2009, 6, 15.5}, {2009, 7, 16.5}, {2010, 1, 16},  {2011, 12, 16},
        {2012, 8, 16},   {2012, 9, 17},   {2013, 5, 17},   {2013, 6, 18},   {2014, 7, 18},
        {2015, 1, 18},   {2015, 9, 18},   {2015, 10, 17},  {2015, 0, 17},   {2016, 1, 17},
        {2016, 12, 17},  {2020, 6, 17},   {2024, 12, 17},  {2025, 1, 18},   {2025, 12, 18},
        {2026, 6, 18},
    };
    // The tax year is shared by the whole program, so it is put back after the loop.
    const int savedYear = gShnatMasNum;
    for (const Case& c : cases) {
        gShnatMasNum = c.year;
        // No rate is negative, so -1 shows an element that the call did not write.
        gVatRate[0] = gVatRate[1] = -1;
        SetVatRate(c.month);
        EXPECT_EQ(gVatRate[0], c.rate) << c.year << "/" << c.month;
        EXPECT_EQ(gVatRate[1], c.rate) << c.year << "/" << c.month;
    }
    gShnatMasNum = savedYear;
}

TEST(ReferenceNames, BankNames) {
    struct Case { int code; QString name; };
    // Code 2 is spelled with an apostrophe and code 52 with a double quote, QChar(34); they are
    // different texts. Codes without a bank, negative ones included, give an empty string.
    const Case cases[] = {
        {12, QStringLiteral("בנק הפועלים")},
        {10, QStringLiteral("בנק לאומי")},
        {2, QStringLiteral("בנק צפון אמריקה (כיום בבנק פאג'י)")},
        {52, QStringLiteral("בנק פאג") + QChar(34) + QStringLiteral("י")},
        {48, QStringLiteral("בנק עובד לראומי נתניה (כיום בבנק אוצר החיל)")},
        {99, QStringLiteral("בנק ישראל")},
        {1, QString()},
        {0, QString()},
        {100, QString()},
        {-12, QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(GetBankName(c.code), c.name) << c.code;
    int named = 0;
    // The samples above would not notice a code added or dropped elsewhere; the count over -5 to
    // 199 does.
    for (int code = -5; code < 200; ++code) named += GetBankName(code).isEmpty() ? 0 : 1;
    EXPECT_EQ(named, 43);
}

TEST(ReferenceNames, ExecutionOfficeTowns) {
    struct Case { int code; QString town; };
    const Case cases[] = {
        {25, QStringLiteral("תל אביב")},
        {1, QStringLiteral("אילת")},
        {13, QStringLiteral("נצרת")},
        {22, QStringLiteral("ראש") + QChar(34) + QStringLiteral("צ")},
        {26, QString()},
        {0, QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(GetExecutionOfficeTown(c.code), c.town) << c.code;
    for (int code = 1; code <= 25; ++code) EXPECT_FALSE(GetExecutionOfficeTown(code).isEmpty()) << code;
}

// Business file 0001, tax year 2024, on a fresh drive C.
class ReferenceFiles : public ::testing::Test {
protected:
    test::BusinessFile file;
    // Refers to the drive owned by file, so file must stay declared before it: members are
    // initialized in that order.
    test::TempDrive& drive = file.drive();
};

TEST_F(ReferenceFiles, CalcVatFromKodOnlyForCodesLiableToVat) {
    auto kdd = [](const char* flag) {
        RecKdd r;
        std::memset(static_cast<void*>(&r), ' ', sizeof r);
        r.name.set(QStringLiteral("הכנסות"));
        r.vatFlag.set(QString::fromLatin1(flag));
        return QByteArray(reinterpret_cast<const char*>(&r), sizeof r);
    };
    // Records are numbered from 1, so kod 1 is the liable one and kod 4 has a blank flag. This
    // local hides the fixture's member of the same name.
    QByteArray file = kdd("1") + kdd("0") + kdd("2") + kdd(" ");
    file += QByteArray(1024, '\0'); // a record never written
    drive.writeFile(gMismachPath + QStringLiteral("kdd"), file);
    gKddFile.open(gMismachPath + QStringLiteral("kdd"), 1024);
    gVatRate[0] = 18;
    gVatRate[1] = 17; // only element 0 counts

    struct Case { int kod; double vat; };
    // The amount includes the VAT, so the part is 118 * 18 / (100 + 18) = 18; using element 1
    // would give about 17.15. Only flag "1" is liable. Kod 5 hits the zeroed record, 97 lies past
    // the end of the file and 0 has no record: all give 0.
    const Case cases[] = {{1, 18}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {97, 0}, {0, 0}};
    for (const Case& c : cases) {
        gCurKod = c.kod;
        gAmountWithVat = 118;
        // A value no case expects, so codes without VAT must write their 0.
        gVatOfAmount = -1;
        CalcVatFromKod();
        EXPECT_DOUBLE_EQ(gVatOfAmount, c.vat) << "code " << c.kod;
    }

    // No rounding: 100 at 17% keeps all its decimals.
    gCurKod = 1;
    gVatRate[0] = 17;
    gAmountWithVat = 100;
    CalcVatFromKod();
    EXPECT_DOUBLE_EQ(gVatOfAmount, 1700.0 / 117.0);
    // The record read for the last kod stays in gRecKdd.
    EXPECT_EQ(gRecKdd.vatFlag.str(), QStringLiteral("1"));
}

TEST_F(ReferenceFiles, PshoomaOpensOnceAndBuildsThePickList) {
    // Builds one record: 4 characters, the name at offset 4 in 16 characters, filler up to 60, a
    // two-character code, then blanks to 90. Cp1255 has one byte per character, so the offsets
    // hold for Hebrew as well.
    auto office = [](const QString& name, const QString& code) {
        QString text = QStringLiteral("0001") + name.leftJustified(16, QChar(' '));
        text = text.leftJustified(60, QChar('.')) + code;
        return ToCp1255(text.leftJustified(90, QChar(' ')));
    };
    drive.writeFile(QStringLiteral("C:\\kem_win\\pshooma"),
                    office(QStringLiteral("ירושלים 1"), QStringLiteral("11")) +
                        office(QStringLiteral("תל אביב מרכז"), QStringLiteral("34")));

    OpenFilePshooma();
    // An equal handle after the second call shows that the open file was kept and not opened anew.
    const int handle = gPshoomaFile.handle();
    EXPECT_GT(handle, 0);
    EXPECT_EQ(gPshoomaCount, 2);
    OpenFilePshooma();
    EXPECT_EQ(gPshoomaFile.handle(), handle);

    EXPECT_EQ(PshoomaPrompt(), QStringLiteral("נא בחר פקיד שומה") + QString(11, QChar(' ')));
    const QList<PshoomaOffice> list = PshoomaPickList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].number, 1);
    EXPECT_EQ(list[0].text, QStringLiteral("ירושלים 1       ") + QStringLiteral("  11"));
    // The number is the record's place: both records begin with "0001", and this one still gets 2.
    // The code shown, 34, is separate from it.
    EXPECT_EQ(list[1].number, 2);
    EXPECT_EQ(list[1].text, QStringLiteral("תל אביב מרכז    ") + QStringLiteral("  34"));
    EXPECT_EQ(PshoomaPickList(1).size(), 1);
    EXPECT_EQ(gPshoomaFile.handle(), handle);
}

TEST_F(ReferenceFiles, MissingPshoomaGivesOnlyThePrompt) {
    // Called without opening the file first; the pick list does that itself, and creates an empty
    // file in the process.
    const QList<PshoomaOffice> list = PshoomaPickList();
    EXPECT_TRUE(gPshoomaFile.isOpen());
    EXPECT_EQ(gPshoomaCount, 0);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(FileExists(QStringLiteral("C:\\kem_win\\pshooma")));
}

TEST_F(ReferenceFiles, TheShippedOfficesAreBuiltIntoTheTableByTheirNumbers) {
    const QList<PshoomaEntry> shipped =
        ReadPshoomaText(ShippedDataFile(QStringLiteral("pshooma"), QStringLiteral("pshooma.txt")));
    ASSERT_EQ(shipped.size(), 19);
    EXPECT_EQ(shipped.first().number, 1);
    EXPECT_EQ(shipped.first().name, QStringLiteral("טבריה"));
    EXPECT_EQ(shipped.last().number, 41);
    EXPECT_EQ(shipped.last().name, QStringLiteral("ירושלים 1"));
    // Strictly rising numbers mean no duplicates, and let the list be compared index by index
    // below.
    for (int i = 1; i < shipped.size(); ++i) EXPECT_LT(shipped[i - 1].number, shipped[i].number);

    InstallPshoomaTable();
    // The length follows the highest number, 41, not the 19 offices; the numbers between them take
    // up blank records.
    EXPECT_EQ(FileSize(QStringLiteral("C:\\kem_win\\pshooma")), 41 * 90);
    // A blank record keeps the numbers of the table; the list offers only
    // the offices, each with its own number.
    const QList<PshoomaOffice> list = PshoomaPickList();
    gPshoomaFile.read(3, gRecPshooma);
    EXPECT_EQ(gRecPshooma.name().trimmed(), QString());
    ASSERT_EQ(list.size(), shipped.size());
    for (int i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].number, shipped[i].number);
    EXPECT_EQ(list.first().text, QStringLiteral("טבריה           ") + QStringLiteral("  01"));
    EXPECT_EQ(list.last().text, QStringLiteral("ירושלים 1       ") + QStringLiteral("  41"));
    // Looked up by number, because the gaps make an office's index in the list differ from its
    // number.
    const auto office34 = std::find_if(list.begin(), list.end(), [](const PshoomaOffice& o) { return o.number == 34; });
    ASSERT_NE(office34, list.end());
    EXPECT_EQ(office34->text, QStringLiteral("תל אביב 4       ") + QStringLiteral("  34"));
    // The characters the program does not read are blanks.
    gPshoomaFile.read(41, gRecPshooma);
    EXPECT_EQ(gRecPshooma.text.str().left(4), QString(4, QChar(' ')));
    // The code ends at offset 62, and 62 + 28 = 90 reaches the end of the record.
    EXPECT_EQ(gRecPshooma.text.str().mid(62), QString(28, QChar(' ')));
}

TEST_F(ReferenceFiles, OfficesTextRefusesLinesWithoutANumberOrAName) {
    // Accepted are 7 and 12. Refused are 0 and 100, just outside the two-digit range, x as no
    // number, 8 for its missing name and 9 for its missing bar; the # line and the empty line are
    // passed over.
    drive.writeFile(QStringLiteral("C:\\kem_win\\pshooma.txt"),
                    QStringLiteral("# offices\n\n7 | עכו\n0 | אפס\n100 | מאה\nx | טקסט\n8 |\n9 ירושלים\n"
                                   "12 | שם ארוך מששה עשר תווים\n")
                        .toUtf8());
    const QList<PshoomaEntry> e = ReadPshoomaText(drive.host(QStringLiteral("C:\\kem_win\\pshooma.txt")));
    ASSERT_EQ(e.size(), 2);
    EXPECT_EQ(e[0].number, 7);
    const QByteArray table = BuildPshoomaTable(e);
    // Two entries but twelve records, since 12 is the highest number. The slices below depend on
    // this length.
    ASSERT_EQ(table.size(), 12 * 90);
    // A name longer than its 16 characters is cut there.
    EXPECT_EQ(FromCp1255(table.mid(11 * 90 + 4, 16)), QStringLiteral("שם ארוך מששה עשר תווים").left(16));
    // Record 12 starts at 11 * 90 = 990, so its code is at 1050 and 1051.
    EXPECT_EQ(table.mid(11 * 90 + 60, 2), QByteArray("12"));
}

} // namespace
