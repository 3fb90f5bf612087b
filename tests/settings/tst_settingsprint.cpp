// The printed tables of income codes, short details and catalogue numbers.
#include <gtest/gtest.h>

#include "SettingsFixture.h"
#include "platform/FileSystem.h"
#include "settings/settingsprint.h"

using namespace kem;
using namespace kem::test;

namespace {

// Fixture for the print tests. Each test fills the code files, runs one of the print functions and
// then reads the spooled items back through spool(), so no printer is involved and layout is
// checked by coordinates.
class SettingsPrint : public SettingsTest {
protected:
    // Writes income code n with keys built from its number, so code(3, ...) gives I3 and D3 and a
    // value that lands in the wrong row or column shows at once. It replaces the whole record, and
    // fields not set here stay blank.
    void code(int n, const QString& name, const QString& vat, const QString& shortDetails = QString()) {
        RecKdd r = BlankRecord<RecKdd>();
        r.name.set(name);
        r.vatFlag.set(vat);
        r.indKey.set(QStringLiteral("I%1").arg(n));
        r.doubleEntryKey.set(QStringLiteral("D%1").arg(n));
        r.shortDetails.set(shortDetails);
        gKddFile.write(n, r);
    }
    // The texts printed at one X on the first page, in order.
    static QStringList column(float x) {
        // Matching is by position, so page header texts that share the X are returned as well. The
        // tolerance of 0.01 absorbs float rounding of the computed positions.
        QStringList out;
        for (const RecPrintItem& it : spool())
            if ((it.Kind == KindText || it.Kind == KindTextNewLine) && it.Page == 1 && qAbs(it.X - x) < 0.01f)
                out << it.Text.trimmed();
        return out;
    }
    // Counts the pictures of the whole job, on every page, unlike column().
    static int pictures() {
        int n = 0;
        for (const RecPrintItem& it : spool()) n += it.Kind == KindPicture;
        return n;
    }
};

TEST_F(SettingsPrint, IncomeCodesListNamedCodesWithTheirColumns) {
    blankKdd();
    code(3, QStringLiteral("מכירות"), QStringLiteral("1"), QStringLiteral("פרט"));
    // This record has a key but no name. If it were listed, 9999 would appear between I3 and I7 in
    // the key column below.
    RecKdd keysOnly = BlankRecord<RecKdd>();
    keysOnly.indKey.set(QStringLiteral("9999"));
    gKddFile.write(5, keysOnly);               // no name: left out
    code(7, QStringLiteral("שירותים"), QStringLiteral("1"));
    // A VAT flag of 2 must print no check picture, which is why three listed codes give two
    // pictures.
    code(8, QStringLiteral("פטורות"), QStringLiteral("2"));
    PrintMaftehotHachnasot();

    // The page header starts at the right margin too.
    const QStringList first = column(850.5f);
    // Everything before the column's own heading belongs to the page header, so the comparison
    // starts at that heading.
    EXPECT_EQ(first.mid(first.indexOf(QStringLiteral("מספר"))),
              (QStringList{QStringLiteral("מספר"), QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("8")}));
    EXPECT_EQ(column(2050.5f), (QStringList{QStringLiteral("שם ההכנסה"), QStringLiteral("מכירות"),
                                            QStringLiteral("שירותים"), QStringLiteral("פטורות")}));
    // The two lines of the heading are the only texts here, since the marks themselves are
    // pictures.
    EXPECT_EQ(column(6150.5f), (QStringList{QStringLiteral("חייב"), QStringLiteral("במע\"מ")}));
    // The first two texts at this X are skipped, and the rest must be the keys in code order.
    EXPECT_EQ(column(7450.5f).mid(2), (QStringList{QStringLiteral("I3"), QStringLiteral("I7"), QStringLiteral("I8")}));
    EXPECT_EQ(column(9350.5f).mid(2), (QStringList{QStringLiteral("D3"), QStringLiteral("D7"), QStringLiteral("D8")}));
    EXPECT_TRUE(spoolTexts().contains(QStringLiteral("מפתחות חשבון של הכנסות")));
    EXPECT_EQ(pictures(), 2);  // the check picture of codes 3 and 7
    EXPECT_TRUE(FileExists(gRoot + QStringLiteral("Square&v.gif")));
    EXPECT_TRUE(gNoReturnAfterPreview);
}

TEST_F(SettingsPrint, ShortDetailsAndLongTablesRepeatTheirHeadings) {
    blankKdd();
    // The names are left empty on purpose: this table goes by the short details, and 99 rows are
    // enough to run past one page.
    for (int n = 1; n <= 99; ++n) code(n, QString(), QString(), QStringLiteral("פרט %1").arg(n));
    PrintPratimMekuzarim();
    const QStringList all = spoolTexts();
    EXPECT_TRUE(all.contains(QStringLiteral("פרט 99")));
    EXPECT_TRUE(all.contains(QStringLiteral("פרטים מקוצרים")));
    int pages = 0;
    for (const RecPrintItem& it : spool()) pages = std::max<int>(pages, it.Page);
    ASSERT_GE(pages, 2);
    for (int p = 1; p <= pages; ++p) EXPECT_TRUE(spoolTexts(p).contains(QStringLiteral("מספר"))) << p;
    EXPECT_EQ(pictures(), 0);
}

TEST_F(SettingsPrint, CatalogueJoinsItsCodes) {
    blankKdd();
    code(4, QStringLiteral("מכירות"), QStringLiteral("1"), QStringLiteral("שעות"));
    gKtlFile.open(gIndPath + QStringLiteral("ktl"), 256);
    RecKtl item{};
    // Both codes point to record 4, so the row must take its account name and its short detail
    // from two fields of the same record.
    item.incomeCode = 4;
    item.pratimCode = 4;
    item.details.set(QStringLiteral("  שעת ייעוץ  "));
    item.amount = 117.5;
    gKtlFile.write(2, item);
    // Only the income code differs from item 2, so if item 3 were printed, its number would join
    // the "2" expected at X 300.
    item.incomeCode = 98;                      // not an income code: left out
    gKtlFile.write(3, item);
    gKtlFile.close();
    PrintKatalogi();
    EXPECT_TRUE(ui.shown.isEmpty());
    const QStringList all = spoolTexts();
    for (const char16_t* t : {u"מספרים קטלוגיים", u"שם חשבון ההכנסה", u"שעת ייעוץ", u"מכירות", u"שעות", u"117.50"})
        EXPECT_TRUE(all.contains(QString::fromUtf16(t))) << QString::fromUtf16(t).toStdString();
    EXPECT_EQ(column(300.f), QStringList{QStringLiteral("2")});  // the number at X + 200
    EXPECT_FALSE(gNoReturnAfterPreview);
}

TEST_F(SettingsPrint, EmptyCatalogueGivesAMessageAndNoJob) {
    blankKdd();
    // No catalogue item was written in this test, so there is nothing to list and no print form
    // may be created.
    PrintKatalogi();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("אין נתונים של מספרים קטלוגיים"));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(gPrintForm, nullptr);
}

} // namespace
