/*
 * Tests the income and expense account index in three layers: the plain rules on type, report
 * group, VAT rate and form 6111 code, then SaveIndexRow on its own, then the editing window driven
 * through its grid. The window tests share global state with the code they drive (the year, the
 * open index file, the count of accounts, the dirty flag), so it has to be set before the window
 * opens. A row typed in the grid reaches the file when the cursor leaves it or the window closes,
 * and the tests then read the record back. Messages are caught by a scripted user interface, and
 * the failure tests make chosen file calls fail by count.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <iterator>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "IndexFixture.h"
#include "masterdata/frmKlitaIndex.h"
#include "shared/referencetables.h"
#include "platform/DriveMap.h"
#include "platform/GridTestUtil.h"
#include "support/CountedCalls.h"
#include "support/ScriptedDialogs.h"

using namespace kem;
using namespace kem::test;

namespace {

// ---- Rules -------------------------------------------------------------------

TEST(IndexRules, ReportGroupIsRepairedFromTheType) {
    // Each case is a type, its report group before the repair, the group after it, and whether the
    // repair reports a change. Type 2 with a blank group gets 3 and type 4 with group 8 gets 9,
    // while type 2 with 9 or 1 stands, as the repair only replaces groups it doesn't accept. Types
    // 0 and 9 stay as they are even with a group of 0 or a blank.
    struct Case {
        const char* type;
        const char* group;
        const char* after;
        bool changed;
    } cases[] = {
        {"2", " ", "3", true}, {"2", "0", "3", true}, {"1", "6", "1", true}, {"5", "7", "5", true},
        {"4", "8", "9", true}, {"3", "x", "9", true}, {"2", "9", "9", false}, {"2", "1", "1", false},
        {"7", "5", "5", false}, {"0", "0", "0", false}, {"9", " ", " ", false},
    };
    for (const Case& c : cases) {
        RecInd r{};
        r.type.set(QString::fromLatin1(c.type));
        r.reportGroup.set(QString::fromLatin1(c.group));
        EXPECT_EQ(RepairReportGroup(r), c.changed) << c.type << c.group;
        EXPECT_EQ(r.reportGroup.str(), QString::fromLatin1(c.after)) << c.type << c.group;
    }
}

TEST(IndexRules, TypedVatRateOfSeventeenIsCorrectedInTwoYears) {
    // Only a rate of exactly 17 is corrected, and only in some years: in 2012 it becomes 16.00, in
    // 2015 it becomes 18.00, and in 2014 it stands. 17.5 in 2012 is left alone, which guards
    // against matching on the whole part of the rate.
    struct Case {
        int year;
        double rate;
        const char* text; // nullptr: the rate stands
    } cases[] = {{2012, 17, "16.00"}, {2015, 17.0, "18.00"}, {2014, 17, nullptr},
                 {2015, 16, nullptr}, {2012, 17.5, nullptr}};
    for (const Case& c : cases) {
        const VatRateCorrection v = CheckTypedVatRate(c.year, c.rate);
        EXPECT_EQ(v.corrected, c.text != nullptr) << c.year << " " << c.rate;
        if (c.text) {
            EXPECT_EQ(v.text, QString::fromLatin1(c.text));
            // The message names the rate without its decimals, so only the first two characters
            // are looked for: "16" out of "16.00".
            EXPECT_TRUE(v.message.contains(QString::fromLatin1(c.text).left(2)));
        }
    }
    // Zero is written without a leading digit, as .00, and the grid tests below expect the same
    // form for an empty or zero rate.
    EXPECT_EQ(IndVatText(0), QStringLiteral(".00"));
    EXPECT_EQ(IndVatText(17), QStringLiteral("17.00"));
    EXPECT_EQ(IndVatText(17.5), QStringLiteral("17.50"));
}

TEST(IndexRules, TheReportGroupFollowsATypeChangeUnlessTheUserChoseIt) {
    // The group moves with the type only while it is still the old type's own group, or blank, or
    // 0. From type 1 to 2, group 1 becomes 3, but group 2 stays because type 1 would have given 1.
    // From type 2 to 3, group 2 stays too, since type 2's own group is 3. A change to type 0
    // leaves the group alone.
    struct Case {
        const char *from, *to, *group, *after;
    } cases[] = {
        {"1", "2", "1", "3"}, {"1", "3", "1", "9"}, {"1", "5", "1", "5"}, {"2", "1", "3", "1"},
        {"1", "2", "0", "3"}, {"1", "2", " ", "3"}, {"1", "2", "2", "2"}, {"2", "3", "2", "2"},
        {"2", "6", "4", "4"}, {"3", "2", "9", "3"}, {"1", "0", "1", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportGroupAfterTypeChange(QString::fromLatin1(c.from), QString::fromLatin1(c.to),
                                             QString::fromLatin1(c.group)),
                  QString::fromLatin1(c.after))
            << c.from << "->" << c.to << " group " << c.group;
}

TEST(IndexRules, Form6111CodesMustSuitTheAccountType) {
    // The accepted codes of a type are not one unbroken range: type 2 takes 5099, 5310 and 5510
    // but refuses 5110 and 5400. Type 5 takes 5290 and refuses 5310, so it doesn't share the
    // expense codes. Types 3 and 6 accept the codes tried here, which type 2 or the income types
    // might refuse.
    struct Case {
        int type, code;
        bool fits;
    } cases[] = {{2, 5110, false}, {2, 1305, true}, {2, 5099, true}, {2, 5310, true}, {2, 5400, false},
                 {2, 5510, true},  {2, 1030, false}, {1, 5110, true}, {1, 1030, true}, {1, 1305, false},
                 {5, 5290, true},  {5, 5310, false}, {1, 5810, true}, {3, 5110, true}, {6, 1, true}};
    for (const Case& c : cases) EXPECT_EQ(Kod6111FitsType(c.type, c.code), c.fits) << c.type << " " << c.code;
    EXPECT_TRUE(Kod6111MismatchMessage(2).contains(QStringLiteral("שאינה הוצאות")));
    EXPECT_TRUE(Kod6111MismatchMessage(1).contains(QStringLiteral("שאינה הכנסות")));
    // The text opens with U+200E, the invisible left-to-right mark, so a comparison with the
    // visible words from the first character would fail.
    EXPECT_TRUE(Kod6111MismatchMessage(2).startsWith(QChar(0x200E)));
}

// Calls SaveIndexRow without a window, so these checks depend on the row and the file alone.
class IndexSave : public ::testing::Test, public IndexFixture {};

TEST_F(IndexSave, ARowKeepsWhatItDoesNotHoldAndNewAccountsGetDefaults) {
    RecInd old = IndAccount("2", "הוצ");
    // The two chain fields and the total have no place in IndexRow. They are given values here so
    // that the checks below can show that saving over an existing account carries them over from
    // the old record instead of clearing them.
    old.chainFirst = 11;
    old.chainLast = 99;
    old.total447 = 5.5;
    writeIndex({old});

    IndexRow row;
    row.record = 1;
    row.type = QStringLiteral("2");
    row.code = QStringLiteral("ספק");
    row.name = QStringLiteral("קניות");
    row.vat = QStringLiteral("17.00");
    row.coefficient = QStringLiteral("0.5");
    row.advances = true;
    row.kod6111 = QStringLiteral("2010");
    row.group = QStringLiteral("3");
    // The result tells whether the advances mark survived the save. It is false here although the
    // row asks for the mark, and true for the type 5 row below, so a caller can bring its checkbox
    // into line with what was stored.
    EXPECT_FALSE(SaveIndexRow(row, 1)); // type 2 loses the advances mark
    RecInd r = account(1);
    // Text fields are padded with spaces to their fixed width: the three letters of the code fill
    // up to 8 characters and "0.5" fills up to 5. Comparisons with the stored value must either
    // include the padding or trim it.
    EXPECT_EQ(r.key.str(), QStringLiteral("ספק     "));
    EXPECT_EQ(r.name.trimmed(), QStringLiteral("קניות"));
    EXPECT_EQ(r.vatRate, 17.0f);
    EXPECT_EQ(r.percent.str(), QStringLiteral("0.5  "));
    EXPECT_EQ(r.advancesFlag.str(), QStringLiteral("0"));
    EXPECT_EQ(r.code6111, 2010);
    EXPECT_EQ(r.chainFirst, 11);
    EXPECT_EQ(r.chainLast, 99);
    EXPECT_EQ(r.total447, 5.5);

    // Record 2 is one past the only account, so this save appends and the count goes from 1 to 2.
    // The name, rate and coefficient are still those of the first save.
    row.record = 2;
    row.type = QStringLiteral("5");
    row.kod6111.clear();
    row.group = QStringLiteral("4");
    // Set by hand so that the check after the save proves that SaveIndexRow itself clears the
    // flag.
    gDirty = true;
    EXPECT_TRUE(SaveIndexRow(row, 1));
    EXPECT_FALSE(gDirty);
    EXPECT_EQ(gIndCount, 2);
    r = account(2);
    EXPECT_EQ(r.advancesFlag.str(), QStringLiteral("1"));
    EXPECT_EQ(r.code6111, 0);
    EXPECT_EQ(r.reportGroup.str(), QStringLiteral("4")); // the row's group over the type's
    EXPECT_EQ(r.chainFirst, 0);
    // A new record's unused tail is filled with spaces, not zero bytes, and has to keep its exact
    // length for the records after it to stay in place.
    EXPECT_EQ(r.filler.str(), QString(568, QChar(' ')));
}

// ---- The window ----------------------------------------------------------------

class IndexEditor : public ::testing::Test, public IndexFixture {
protected:
    frmKlitaIndex* open() {
        w = frmKlitaIndex::Open();
        return w;
    }
    void TearDown() override {
        // The flag is cleared first so that a row a test left half typed is not treated as a
        // pending change while the window closes. Some tests close the window themselves, hence
        // the check for null.
        if (w) {
            gDirty = false;
            w->close();
        }
        QApplication::processEvents();
    }
    VsGrid* grid() { return w->grid(); }
    // A QPointer becomes null by itself when the window is destroyed, so a test can ask after a
    // close whether the window is gone without touching a dead object.
    QPointer<frmKlitaIndex> w;
};

TEST_F(IndexEditor, ANewAccountOf2026TakesTheRateInForce) {
    // The year and the rate are set before open(), because an empty index gets its first row, with
    // the rate already filled in, while the window loads.
    gShnatMasNum = 2026;
    SetVatRate(3);
    open();
    EXPECT_EQ(grid()->TextMatrix(kIndFixedRows, kIndColVat), QStringLiteral("18.00"));
}

TEST_F(IndexEditor, AnEmptyIndexStartsWithOneRowThatIsWrittenWhenLeft) {
    open();
    ASSERT_EQ(grid()->Rows(), kIndFixedRows + 1);
    // Data rows follow the fixed heading rows, so grid row kIndFixedRows shows record 1, the next
    // one record 2, and so on. The tests below turn record numbers into rows the same way.
    const int r = kIndFixedRows;
    EXPECT_EQ(grid()->TextMatrix(r, kIndColRecord), QStringLiteral("1"));
    EXPECT_EQ(grid()->TextMatrix(r, kIndColType), QStringLiteral("1"));
    EXPECT_EQ(grid()->TextMatrix(r, kIndColVat), QStringLiteral("17.00"));
    EXPECT_TRUE(Checked(grid(), r, kIndColAdvances));
    EXPECT_EQ(grid()->TextMatrix(r, kIndColGroup), QStringLiteral("1")); // the group of type 1, shown by its name
    EXPECT_TRUE(grid()->RowHidden(0));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("קליטת אינדכס הכנסות והוצאות"));
    // isVisibleTo asks whether the button would be seen if its window were shown, so the check
    // doesn't depend on the window being on the screen. The button and heading row 0 belong to the
    // print view, tested further down.
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->isVisibleTo(w));

    TypeInto(grid(), r, kIndColCode, QStringLiteral("מכר"));
    EXPECT_TRUE(gDirty);
    grid()->Select(r, kIndColGroup);
    w->EnterStep(); // a new row, and the first one is written
    EXPECT_EQ(grid()->Row(), r + 1);
    EXPECT_EQ(grid()->Col(), kIndColType);
    EXPECT_EQ(grid()->TextMatrix(r + 1, kIndColRecord), QStringLiteral("2"));
    EXPECT_EQ(grid()->TextMatrix(r + 1, kIndColGroup), QStringLiteral("1"));
    // The grid now has two rows but the index one account: the new row has no code yet, so it
    // exists only on the screen.
    EXPECT_EQ(gIndCount, 1);
    EXPECT_EQ(account(1).key.trimmed(), QStringLiteral("מכר"));
    EXPECT_EQ(account(1).reportGroup.str(), QStringLiteral("1"));
    EXPECT_FALSE(gDirty);
}

TEST_F(IndexEditor, NewExpenseAndAssetRowsTakeTheGroupOfTheirTypeAndKeepIt) {
    open();
    struct Row {
        const char* type; // as chosen from the list; empty: the row's own type 1
        const char* code;
        const char* group; // chosen by the user after the type; empty: none chosen
        const char* typeAfter; // chosen after the group; empty: none
        // The group expected in the grid at once and in the index after the close. In the fifth
        // row, type 2 gives 3, the user picks group 2, and the change to type 3 leaves it at 2
        // because 2 is not what type 2 would have given.
        const char* stored;
    } rows[] = {
        {"", "מכר", "", "", "1"},
        {"2-הוצאות", "שכד", "", "", "3"},
        {"3-רכוש קבוע", "מחשב", "", "", "9"},
        {"2-הוצאות", "קני", "קניות", "", "2"},
        {"2-הוצאות", "ציוד", "קניות", "3-רכוש קבוע", "2"}, // the user's choice stays
        {"5-הכנסות שאינן עסקאות למע'מ", "ריב", "", "", "5"},
    };
    const int n = int(std::size(rows));
    for (int i = 0; i < n; ++i) {
        const Row& row = rows[i];
        const int r = kIndFixedRows + i;
        if (*row.type) TypeInto(grid(), r, kIndColType, QString::fromUtf8(row.type));
        TypeInto(grid(), r, kIndColCode, QString::fromUtf8(row.code));
        if (*row.group) TypeInto(grid(), r, kIndColGroup, QString::fromUtf8(row.group));
        if (*row.typeAfter) TypeInto(grid(), r, kIndColType, QString::fromUtf8(row.typeAfter));
        EXPECT_EQ(grid()->TextMatrix(r, kIndColGroup), QString::fromUtf8(row.stored)) << row.code;
        grid()->Select(r, kIndColGroup);
        // Enter in the last column adds the next row and writes this one. The last row gets no
        // Enter, so it is still pending and the close below has to write it. With an Enter there
        // too, the close would be left with a blank extra row instead.
        if (i + 1 < n) w->EnterStep(); // a new row of type 1, the sales group
    }
    w->close();
    ASSERT_EQ(gIndCount, n);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(account(i + 1).reportGroup.str(), QString::fromUtf8(rows[i].stored)) << rows[i].code;

    // Opened again, every row keeps its group and nothing is rewritten.
    const QByteArray before = indexBytes();
    open();
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(grid()->TextMatrix(kIndFixedRows + i, kIndColGroup), QString::fromUtf8(rows[i].stored));
    EXPECT_EQ(indexBytes(), before);
}

TEST_F(IndexEditor, TheVatColumnShowsEveryRateWithTwoDecimals) {
    writeIndex({IndAccount("1", "א")});
    open();
    const int r = kIndFixedRows;
    // The first element names std::pair and so fixes the element type; the bare braces after it
    // are converted to that type. An empty cell and a typed 0 both come out as .00.
    for (const auto& [typed, shown] : {std::pair{"18", "18.00"}, {"0", ".00"}, {"17.5", "17.50"}, {"", ".00"}}) {
        TypeInto(grid(), r, kIndColVat, QString::fromLatin1(typed));
        EXPECT_EQ(grid()->TextMatrix(r, kIndColVat), QString::fromLatin1(shown)) << typed;
    }
    TypeInto(grid(), r, kIndColVat, QStringLiteral("18"));
    grid()->Select(r, kIndColName);
    // The row was never left, only its column, so it is the close that writes the rate.
    w->close();
    EXPECT_EQ(account(1).vatRate, 18.0f);
}

TEST_F(IndexEditor, BlankReportGroupsAreRepairedWhenTheWindowLoads) {
    writeIndex({IndAccount("2", "א", " "), IndAccount("1", "ב", "9"), IndAccount("6", "ג", "7")});
    // Records are 1024 bytes long, so this is the whole second account. Its type 1 with group 9 is
    // accepted and must not be rewritten, while the blank group of the first becomes 3 and group 7
    // of the third becomes 9.
    const QByteArray second = indexBytes().mid(1024, 1024);
    open();
    EXPECT_EQ(account(1).reportGroup.str(), QStringLiteral("3"));
    EXPECT_EQ(account(3).reportGroup.str(), QStringLiteral("9"));
    EXPECT_EQ(indexBytes().mid(1024, 1024), second);
    EXPECT_EQ(grid()->TextMatrix(kIndFixedRows, kIndColGroup), QStringLiteral("3"));
    EXPECT_EQ(grid()->TextMatrix(kIndFixedRows + 1, kIndColGroup), QStringLiteral("9"));
}

// An index copied whole from an earlier year, its report groups blank: the
// window's repair of the first of them failing (EIO, a full disk) is told
// in the window's words with the index's path; the rows show what the index
// holds, nothing of it written, and the next opening repairs them.
TEST_F(IndexEditor, ARepairOfReportGroupsThatCannotBeWrittenIsToldAndTheNextOpeningMakesIt) {
    const KeptCountedCalls kept;
    for (const int error : {EIO, ENOSPC}) {
        SCOPED_TRACE(error == EIO ? "EIO" : "ENOSPC");
        writeIndex({IndAccount("2", "א", " "), IndAccount("1", "ב", "9"), IndAccount("6", "ג", "7")});
        const QByteArray before = indexBytes();
        // The starting bytes are written and read back while nothing is watched. The file is then
        // closed and opened again under the watched folder, so the counted calls are only those
        // made from here on.
        gIndFile.close();
        gWatchedFolder = QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001"))) + '/';
        OpenFileInd();  // its calls watched
        const QByteArray index = QFile::encodeName(HostPath(gIndPath + QStringLiteral("ind")));
        // Only calls on the index file itself may fail. Other files in the same folder are left
        // out, so the failure counted below can't land on one of them. The path is captured by
        // value because the filter outlives this statement.
        CountedCalls().mayFail = [index](const char* path) { return path && index == path; };
        // Loading the window reads the index before it repairs it. With reads exempt, the first
        // call that can fail belongs to the writing of the repair.
        gReadsMayFail = false;
        gFailErrno = error;
        gFailSteps = 0;
        gFailed = false;
        gFailAt = 1;
        ui.shown.clear();
        open();
        // Failing is switched off, and the filter and the reads put back, before any check,
        // because the checks and the second opening use the same file.
        gFailAt = 0;
        gWatchedFolder.clear();
        CountedCalls().mayFail = {};
        gReadsMayFail = true;
        ASSERT_TRUE(gFailed);
        // One message covers the whole repair. Accounts 1 and 3 both needed it, so the text must
        // speak of 2 accounts even though only one call failed.
        ASSERT_EQ(ui.shown.size(), 1);
        const QString told = ui.lastText();
        EXPECT_TRUE(told.startsWith(QStringLiteral("ארעה שגיאה ברישום קבוצות הדוח של החשבונות באינדכס")))
            << told.toStdString();
        EXPECT_TRUE(told.contains(gIndPath + QStringLiteral("ind"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("2 חשבונות מוצגים כפי שהם רשומים באינדכס"))) << told.toStdString();
        EXPECT_EQ(indexBytes(), before);
        EXPECT_EQ(grid()->TextMatrix(kIndFixedRows, kIndColGroup).trimmed(), QString());
        w->close();
        QApplication::processEvents();

        ui.shown.clear();
        // With no failure set, this opening finds the same blank groups, since nothing was written
        // the first time, and repairs them without a message.
        open();
        EXPECT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
        EXPECT_EQ(account(1).reportGroup.str(), QStringLiteral("3"));
        EXPECT_EQ(account(3).reportGroup.str(), QStringLiteral("9"));
        EXPECT_EQ(grid()->TextMatrix(kIndFixedRows, kIndColGroup), QStringLiteral("3"));
        w->close();
        QApplication::processEvents();
    }
}

TEST_F(IndexEditor, ADuplicateCodeNamesBothRowsAndKeepsTheUserInTheCodeCell) {
    writeIndex({IndAccount("1", "א"), IndAccount("1", "ב")});
    open();
    const int second = kIndFixedRows + 1;
    TypeInto(grid(), second, kIndColCode, QStringLiteral("א"));
    // Cleared after the typing, so the one message counted below comes from leaving the row and
    // not from entering the code.
    ui.shown.clear();
    grid()->Select(kIndFixedRows, kIndColCode);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("קוד להכנסה/הוצאה שרשמת בשורה 2\nקיים כבר באינדכס בשורה 1\n"
                                            "נא רשום קוד אחר"));
    // The grid has already been asked to go to the first row; the failed check brings the cursor
    // back to the offending cell. The file still holds the old code of account 2, as the row was
    // not written.
    EXPECT_EQ(grid()->Row(), second);
    EXPECT_EQ(grid()->Col(), kIndColCode);
    EXPECT_TRUE(w->rowCheckFailed());
    EXPECT_EQ(account(2).key.trimmed(), QStringLiteral("ב"));

    // Closing while the row duplicates another keeps the window open.
    w->close();
    EXPECT_TRUE(w && w->isVisible());

    TypeInto(grid(), second, kIndColCode, QStringLiteral("ג"));
    grid()->Select(kIndFixedRows, kIndColCode);
    EXPECT_FALSE(w->rowCheckFailed());
    EXPECT_EQ(account(2).key.trimmed(), QStringLiteral("ג"));
}

TEST_F(IndexEditor, EnterOnTheLastBlankRowAppendsARowButTheBlankCodesCollide) {
    open();
    grid()->Select(kIndFixedRows, kIndColGroup);
    w->EnterStep();
    EXPECT_EQ(grid()->Rows(), kIndFixedRows + 2);
    // The new row is added before the row being left is checked. Both codes are blank, so row 1 is
    // found to duplicate row 2, and the cursor returns to row 1's code cell while the added row
    // stays.
    EXPECT_EQ(grid()->Row(), kIndFixedRows);
    EXPECT_EQ(grid()->Col(), kIndColCode);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("בשורה 1\nקיים כבר באינדכס בשורה 2")));
    EXPECT_EQ(gIndFile.count(), 0); // a row without a code is never written
}

TEST_F(IndexEditor, EnterMovesAlongTheRow) {
    writeIndex({IndAccount("1", "א")});
    open();
    const int r = kIndFixedRows;
    grid()->Select(r, kIndColRecord);
    // One Enter per column, from the record column to the report group. Stopping at the group
    // matters, since one more Enter on this last row would add a new row.
    for (int c = 1; c <= kIndColGroup; ++c) {
        w->EnterStep();
        EXPECT_EQ(grid()->Col(), c);
        EXPECT_EQ(grid()->Row(), r);
    }
}

TEST_F(IndexEditor, SeventeenPercentIsCorrectedIn2015AndStandsIn2014) {
    writeIndex({IndAccount("1", "א")});
    gShnatMasNum = 2015;
    open();
    const int r = kIndFixedRows;
    TypeInto(grid(), r, kIndColVat, QStringLiteral("17"));
    EXPECT_EQ(grid()->TextMatrix(r, kIndColVat), QStringLiteral("18.00"));
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("% המע'מ צריך להיות 18\n")));
    EXPECT_TRUE(ui.shown.back().title.isEmpty());
    EXPECT_EQ(ui.beeps, 1);

    // Enter in the corrected cell stays there.
    grid()->Select(r, kIndColVat);
    // The cell is left in editing with 17.00 typed, so Enter itself has to commit, find the rate
    // wrong and correct it. The cursor staying put lets the user see the corrected value before
    // moving on.
    grid()->EditCell();
    grid()->setEditText(QStringLiteral("17.00"));
    w->EnterStep();
    EXPECT_EQ(grid()->Col(), kIndColVat);
    EXPECT_EQ(grid()->TextMatrix(r, kIndColVat), QStringLiteral("18.00"));

    gShnatMasNum = 2014;
    TypeInto(grid(), r, kIndColVat, QStringLiteral("17"));
    EXPECT_EQ(grid()->TextMatrix(r, kIndColVat), QStringLiteral("17.00"));
    // Two messages in all for 2015, one from the first typing and one from the Enter. The 17 typed
    // after the year became 2014 adds none.
    EXPECT_EQ(ui.shown.size(), 2);
}

TEST_F(IndexEditor, TheAdvancesMarkBelongsToTypesOneAndFive) {
    RecInd expense = IndAccount("2", "ב");
    writeIndex({IndAccount("5", "א"), expense});
    open();
    const int income = kIndFixedRows, cost = kIndFixedRows + 1;
    // Older data: a type-2 account with the mark.
    EXPECT_TRUE(Checked(grid(), cost, kIndColAdvances));

    grid()->Select(cost, kIndColAdvances);
    // EditCell on this column acts as a click and toggles the mark. On the type 2 row it is
    // refused with a message and the old mark stays as it was. On the type 5 row below, two
    // toggles bring the mark back on, which the later save relies on.
    grid()->EditCell(); // a click on the box
    EXPECT_TRUE(Checked(grid(), cost, kIndColAdvances));
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("סימון אם ההכנסה חייבת במקדמות\n")));

    grid()->Select(income, kIndColAdvances);
    grid()->EditCell();
    EXPECT_FALSE(Checked(grid(), income, kIndColAdvances));
    grid()->EditCell();
    EXPECT_TRUE(Checked(grid(), income, kIndColAdvances));

    // The type-2 row loses the mark when it is saved; the type-5 row keeps it.
    TypeInto(grid(), cost, kIndColName, QStringLiteral("הוצאות משרד"));
    // Moving to the other row saves the type 2 row. The mark is dropped both in the stored account
    // and in the grid, so the two agree afterwards.
    grid()->Select(income, kIndColName);
    EXPECT_EQ(account(2).advancesFlag.str(), QStringLiteral("0"));
    EXPECT_FALSE(Checked(grid(), cost, kIndColAdvances));
    TypeInto(grid(), income, kIndColName, QStringLiteral("הכנסות"));
    grid()->Select(cost, kIndColName);
    EXPECT_EQ(account(1).advancesFlag.str(), QStringLiteral("1"));

    // Leaving the type column of a row that became type 3 clears the mark.
    TypeInto(grid(), income, kIndColType, QStringLiteral("3-רכוש קבוע")); // chosen from the list
    ASSERT_EQ(grid()->TextMatrix(income, kIndColType), QStringLiteral("3"));
    // The cursor must still be in the type column here, because the mark is cleared by leaving
    // that column. The Select that follows stays within the same row, so no save is needed for it.
    ASSERT_EQ(grid()->Col(), kIndColType);
    grid()->Select(income, kIndColCode);
    EXPECT_FALSE(Checked(grid(), income, kIndColAdvances));
}

TEST_F(IndexEditor, AClickOnARefusedAdvancesBoxSaysSoOnce) {
    writeIndex({IndAccount("3", "רכוש")});
    open();
    w->show();
    QApplication::processEvents();
    const int row = kIndFixedRows;
    // The first click also moves the cursor to the cell and the second doesn't, so the two take
    // different routes through the grid. Each must add exactly one message and one beep.
    for (int click = 1; click <= 2; ++click) { // the second on the current cell
        test::click(*grid(), row, kIndColAdvances);
        EXPECT_EQ(ui.shown.size(), qsizetype(click)) << click;
    }
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("סימון אם ההכנסה חייבת במקדמות\n")));
    EXPECT_EQ(ui.beeps, 2);
}

TEST_F(IndexEditor, TheTypeListOpensAtTheRowsTypeAndItsPromptIsNoType) {
    writeIndex({IndAccount("2", "הוצ")});
    open();
    w->show();
    QApplication::processEvents();
    const int row = kIndFixedRows;
    grid()->Select(row, kIndColType);
    grid()->setFocus();
    test::press(*grid(), Qt::Key_Space, QStringLiteral(" "));
    ASSERT_TRUE(grid()->IsEditing());
    // While the list is open the editor shows the whole entry; once committed, the cell holds only
    // its leading digit, as the check after Enter shows.
    EXPECT_EQ(grid()->EditText(), QStringLiteral("2-הוצאות"));
    test::press(*grid(), Qt::Key_Down); // the next entry, shown; Enter takes it
    EXPECT_EQ(grid()->EditText(), QStringLiteral("3-רכוש קבוע"));
    test::press(*grid(), Qt::Key_Return, QStringLiteral("\r"));
    QApplication::processEvents();
    EXPECT_EQ(grid()->TextMatrix(row, kIndColType), QStringLiteral("3"));

    // The prompt chosen leaves the row its type, and no type 0 is written.
    TypeInto(grid(), row, kIndColType, QStringLiteral("בחר סוג פעולה"));
    EXPECT_EQ(grid()->TextMatrix(row, kIndColType), QStringLiteral("3"));
    grid()->Select(row, kIndColName);
    TypeInto(grid(), row, kIndColName, QStringLiteral("ציוד"));
    w->close();
    // The file started with type 2. Finding 3 shows that the choice made with Enter was written
    // and that the prompt chosen afterwards neither undid it nor put a 0 in its place.
    EXPECT_EQ(account(1).type.str(), QStringLiteral("3"));
}

// The user's mouse as the window system gives it, through the window under
// it: a dropped list takes the clicks that fall on it, as on the screen.
void DoubleClickCell(VsGrid* g, int row, int col) {
    // The cell's centre is mapped from the viewport to its top-level window, because the click is
    // given to the native window and not to the widget. The native handle exists only once the
    // window has been created, so the test must show it first.
    QWidget* vp = g->viewport();
    const QPoint p = g->visualRect(g->gridModel()->index(row, col)).center();
    QTest::mouseDClick(vp->window()->windowHandle(), Qt::LeftButton, {}, vp->mapTo(vp->window(), p));
    QApplication::processEvents();
}
// Sends a single click by the same route; used to leave a row with the mouse, which makes the
// window save it.
void ClickCell(VsGrid* g, int row, int col) {
    QWidget* vp = g->viewport();
    const QPoint p = g->visualRect(g->gridModel()->index(row, col)).center();
    QTest::mouseClick(vp->window()->windowHandle(), Qt::LeftButton, {}, vp->mapTo(vp->window(), p));
    QApplication::processEvents();
}
// The cell's list as it is dropped down before the user, or nullptr.
QComboBox* DroppedList(VsGrid* g) {
    auto* cb = qobject_cast<QComboBox*>(g->EditWindow());
    // A list counts as dropped only if the editor is a combo box, its view is visible and its
    // popup is the active one. An editor that opened without its list, or whose list closed again
    // at once, gives nullptr.
    if (!cb || !cb->view()->isVisible() || QApplication::activePopupWidget() != cb->view()->window()) return nullptr;
    return cb;
}
void ChooseFromList(QComboBox* cb, const QString& entry) {
    QAbstractItemView* v = cb->view();
    const int i = cb->findText(entry);
    // A failed ASSERT ends only this helper, not the calling test, which goes on to its own
    // checks. The entry must also be in view in the list, since the click is aimed at its drawn
    // position without scrolling.
    ASSERT_GE(i, 0) << entry.toStdString();
    QWidget* popup = v->window();
    const QPoint p(v->viewport()->width() / 2, v->visualRect(v->model()->index(i, 0)).center().y());
    QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, v->viewport()->mapTo(popup, p));
    QApplication::processEvents();
}

// New rows one after another, as the user types them: a double-click on the
// type of each (its first click on it) drops the list and the list stays down
// for the choice; F4 drops it from the keyboard; the mark of advances goes
// with an expense type, in the grid and in the index.
TEST_F(IndexEditor, EveryDoubleClickOnATypeDropsItsListAndTheRowTakesTheTypeChosen) {
    open();
    w->show();
    w->activateWindow();
    QApplication::processEvents();
    VsGrid* g = grid();
    g->setFocus();
    const char* chosen[] = {"2-הוצאות", "1-הכנסות", "2-הוצאות", "2-הוצאות", "5-הכנסות שאינן עסקאות למע'מ",
                            "2-הוצאות", "1-הכנסות"};
    const int rows = int(std::size(chosen));
    for (int i = 0; i < rows; ++i) {
        SCOPED_TRACE(i + 1);
        const int r = kIndFixedRows + i;
        // Each round relies on the previous one having ended on the type cell of a fresh row.
        // Asserting it here stops the test at the first row that went astray instead of clicking
        // in the wrong place.
        ASSERT_EQ(g->Row(), r);
        ASSERT_EQ(g->Col(), kIndColType);
        DoubleClickCell(g, r, kIndColType);
        QComboBox* list = DroppedList(g);
        ASSERT_NE(list, nullptr) << "the list is down after the double-click";
        ChooseFromList(list, QString::fromUtf8(chosen[i]));
        EXPECT_EQ(DroppedList(g), nullptr);
        EXPECT_EQ(g->TextMatrix(r, kIndColType), QString::fromUtf8(chosen[i]).left(1));
        test::press(*g, Qt::Key_Return, QStringLiteral("\r"));
        test::type(*g, QString::number(101 + i));
        test::press(*g, Qt::Key_Return, QStringLiteral("\r"));
        test::type(*g, QStringLiteral("name"));
        // One Enter for each column from the name to the report group. The last one, in the group
        // column, writes the row and adds the next, where the following round starts; after the
        // seventh row a blank one is left over.
        for (int c = kIndColName; c <= kIndColGroup; ++c) test::press(*g, Qt::Key_Return, QStringLiteral("\r"));
    }
    for (int i = 0; i < rows; ++i) {
        SCOPED_TRACE(i + 1);
        const QString type = QString::fromUtf8(chosen[i]).left(1);
        // The choices are of types 1, 2 and 5, and only type 2 loses the mark, so comparing with 2
        // is enough here.
        const bool advances = type != QStringLiteral("2");
        EXPECT_EQ(account(i + 1).key.trimmed(), QString::number(101 + i));
        EXPECT_EQ(account(i + 1).type.str(), type);
        EXPECT_EQ(account(i + 1).advancesFlag.str(), advances ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(Checked(g, kIndFixedRows + i, kIndColAdvances), advances);
    }

    // An account's type that is not the current cell: the double-click drops
    // its list too; leaving the row writes the type chosen and its mark.
    const int second = kIndFixedRows + 1;
    // The second account was entered as type 1 and had the mark, so the change to type 2 must turn
    // its stored flag from 1 to 0 once the click on the first row leaves it.
    DoubleClickCell(g, second, kIndColType);
    QComboBox* list = DroppedList(g);
    ASSERT_NE(list, nullptr);
    ChooseFromList(list, QStringLiteral("2-הוצאות"));
    ClickCell(g, kIndFixedRows, kIndColName);
    EXPECT_EQ(account(2).type.str(), QStringLiteral("2"));
    EXPECT_EQ(account(2).advancesFlag.str(), QStringLiteral("0"));
    EXPECT_FALSE(Checked(g, second, kIndColAdvances));

    // From the keyboard: F4 drops the list, Down and Enter choose in it.
    g->Select(second, kIndColType);
    g->setFocus();
    QTest::keyClick(g, Qt::Key_F4);
    list = DroppedList(g);
    ASSERT_NE(list, nullptr);
    // The keys go to the list's view, which takes the keyboard while the popup is open. The list
    // opens at type 2, so one Down reaches type 3.
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(g->TextMatrix(second, kIndColType), QStringLiteral("3"));
}

TEST_F(IndexEditor, TheForm6111PickerRefusesCodesOfTheWrongGroup) {
    writeIndex({IndAccount("2", "הוצ"), IndAccount("1", "")});
    int picks = 0;
    int next = 5110;
    // Stands in for the form's window: it counts the calls and leaves a code in gChosenKod6111,
    // where the window looks for the choice. next is read at the time of the call, so changing it
    // below changes what the following pick gives.
    GetIndexWindowHooks().ShowTofes6111 = [&] {
        ++picks;
        gChosenKod6111 = next;
    };
    open();
    const int cost = kIndFixedRows;
    const QByteArray before = indexBytes();

    grid()->Select(cost, kIndColKod6111);
    w->PickKod6111();
    EXPECT_EQ(picks, 1);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("לחצת על קוד בטופס 6111 בקבוצה שאינה הוצאות")));
    EXPECT_EQ(indexBytes(), before);
    EXPECT_EQ(grid()->TextMatrix(cost, kIndColKod6111), QStringLiteral("0"));

    next = 2010;
    // Cleared so that the menu call looked for below can only come from this second pick.
    link.calls.clear();
    w->PickKod6111();
    EXPECT_EQ(grid()->TextMatrix(cost, kIndColKod6111), QStringLiteral("2010"));
    // The code is already in the file although the cursor has not left the row: a pick that is
    // accepted is written straight away.
    EXPECT_EQ(account(1).code6111, 2010);
    EXPECT_TRUE(link.calls.contains(QStringLiteral("HideMenusForForm")));

    // A row without a code, or another column: no picker.
    grid()->Select(kIndFixedRows + 1, kIndColKod6111);
    w->PickKod6111();
    grid()->Select(cost, kIndColName);
    w->PickKod6111();
    // Still the two earlier picks: neither the row with an empty code nor the name column reached
    // the picker.
    EXPECT_EQ(picks, 2);

    // A new row not written yet is written whole with its code.
    TypeInto(grid(), kIndFixedRows + 1, kIndColCode, QStringLiteral("הכנ"));
    grid()->Select(kIndFixedRows + 1, kIndColGroup);
    w->EnterStep();
    const int added = kIndFixedRows + 2;
    TypeInto(grid(), added, kIndColCode, QStringLiteral("חדש"));
    grid()->Select(added, kIndColKod6111);
    next = 1030;
    // The index holds two accounts at this point and the third row is only on the screen. The pick
    // has no stored record to put the code in, so it writes the whole row as account 3; 1030 suits
    // the row's type 1.
    w->PickKod6111();
    EXPECT_EQ(gIndCount, 3);
    EXPECT_EQ(account(3).key.trimmed(), QStringLiteral("חדש"));
    EXPECT_EQ(account(3).code6111, 1030);
    EXPECT_EQ(account(3).type.str(), QStringLiteral("1"));
}

TEST_F(IndexEditor, ClosingWritesThePendingRowAndResetsTheModes) {
    writeIndex({IndAccount("1", "א"), IndAccount("1", "ב")});
    open();
    TypeInto(grid(), kIndFixedRows + 1, kIndColName, QStringLiteral("שם חדש"));
    // Set to something other than 0 so that the check after the close shows the window resetting
    // it.
    gIndFormMode = 1;
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    QApplication::sendEvent(grid(), &f10);
    QApplication::processEvents();
    // The window may be hidden or already destroyed after the close, and either counts as closed;
    // testing w first keeps the call off a null pointer.
    EXPECT_FALSE(w && w->isVisible());
    EXPECT_EQ(account(2).name.trimmed(), QStringLiteral("שם חדש"));
    EXPECT_EQ(gIndFormMode, 0);
    EXPECT_TRUE(link.calls.contains(QStringLiteral("BackToMainMenu")));
}

TEST_F(IndexEditor, F1ShowsTheWindowsHelp) {
    open();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(grid(), &f1);
    EXPECT_TRUE(link.calls.contains(QStringLiteral("ShowContextHelp 0 0")));
}

TEST_F(IndexEditor, ThePrintViewRefusesEditsAndPrintsPageNumbers) {
    std::vector<RecInd> recs;
    // Sixty accounts take more than one page, which the checks for a second page number need.
    for (int i = 0; i < 60; ++i) recs.push_back(IndAccount("1", QString::number(i)));
    writeIndex(recs);
    // The mode, the file's number and name and the credit line are read into the headings while
    // the window opens, so they are set before open().
    gIndPrintMode = true;
    gTikNumber = QStringLiteral("0001");
    gTikName = QStringLiteral("עסק לדוגמה");
    gCreditLine = QStringLiteral("שורת קרדיט");
    open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("תצוגה והדפסת אינדכס הכנסות והוצאות"));
    EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->isVisibleTo(w));
    EXPECT_FALSE(grid()->RowHidden(0));
    EXPECT_EQ(grid()->TextMatrix(1, 3), QStringLiteral("שורת קרדיט"));
    EXPECT_EQ(grid()->TextMatrix(2, 2), QStringLiteral("0001"));
    EXPECT_EQ(grid()->TextMatrix(2, 4), QStringLiteral("עסק לדוגמה"));
    EXPECT_TRUE(grid()->TextMatrix(0, 0).contains(QStringLiteral("תאריך הדפסה:")));

    grid()->Select(kIndFixedRows, kIndColName);
    grid()->EditCell();
    EXPECT_FALSE(grid()->IsEditing());

    ScriptedDialogs dialogs;
    QTemporaryDir out;
    dialogs.answerPrinter(out.filePath(QStringLiteral("index.pdf")));
    // The page number stands in a grid cell that is rewritten for each page and emptied at the
    // end. It can only be seen while printing, so it is collected at every page break; a set
    // ignores repeats within a page.
    QSet<QString> pageCells; // row 0, column 7 while the pages print
    QObject::connect(grid(), &VsGrid::BeforePageBreak, grid(),
                     [&](int, bool&) { pageCells.insert(grid()->TextMatrix(0, 7)); });
    w->Print();
    ASSERT_EQ(dialogs.printerRequests.size(), 1);
    EXPECT_EQ(dialogs.printerRequests[0], QPageLayout::Landscape);
    EXPECT_GE(gGridPrintCount, 2);
    EXPECT_TRUE(pageCells.contains(QStringLiteral("דף 1")));
    EXPECT_TRUE(pageCells.contains(QStringLiteral("דף 2")));
    EXPECT_TRUE(grid()->TextMatrix(0, 7).isEmpty());
}

} // namespace

// Every call of a row's save failing once (EIO, ENOSPC), for a changed
// account and a new one: the window tells it in its own words, the cursor
// stays on the row as typed, and leaving the row again writes the account
// once.
TEST_F(IndexEditor, ARowWhoseSaveFailsStaysTypedAndIsWrittenWhenLeftAgain) {
    const QString notSaved = QStringLiteral("ארעה שגיאה בשמירת החשבון ולכן החשבון לא נשמר באינדכס");
    const KeptCountedCalls kept;
    writeIndex({IndAccount("1", "א"), IndAccount("2", "ב")});
    const QByteArray before = indexBytes();
    const int first = kIndFixedRows, second = kIndFixedRows + 1;
    int trials = 0;
    for (const bool added : {false, true}) {
        for (const int error : {EIO, ENOSPC}) {
            long calls = 0;
            // Pass 0 is a trial run that lets everything succeed and counts the calls of one save
            // into calls. Passes 1 to calls then fail the first, second and so on. With 3 calls
            // there would be 4 passes and 3 trials. The k == 0 test lets the loop start while
            // calls is still 0.
            for (long k = 0; k == 0 || k <= calls; ++k) {
                SCOPED_TRACE(std::string(added ? "a new account" : "a changed account") +
                             (error == EIO ? ", EIO" : ", ENOSPC") + ", call " + std::to_string(k) + " failing");
                if (w) {
                    gDirty = false;
                    w->close();
                    QApplication::processEvents();
                }
                gIndFile.close();
                // Each pass starts from the same two accounts, whatever the previous one wrote.
                // The file is closed before its bytes are replaced and opened only after the
                // folder is set to be watched.
                book.write(QStringLiteral("ind"), before);
                gWatchedFolder = QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001"))) + '/';
                OpenFileInd();  // its calls watched
                open();
                int row = second;
                if (added) {
                    grid()->Select(second, kIndColGroup);
                    w->EnterStep();  // a new row
                    row = grid()->Row();
                    ASSERT_EQ(row, second + 1);
                    TypeInto(grid(), row, kIndColCode, QStringLiteral("חדש"));
                } else {
                    TypeInto(grid(), row, kIndColName, QStringLiteral("שם חדש"));
                }
                ui.shown.clear();
                gFailErrno = error;
                // The trial run aims at a call number far beyond what a save makes, so calls are
                // counted but none fails.
                gFailAt = k == 0 ? 1L << 30 : k;
                gFailSteps = 0;
                gFailed = false;
                // Leaving the row is what saves it. The counters are reset just before, so opening
                // the window and typing don't count towards the failing call.
                grid()->Select(first, kIndColName);
                gFailAt = 0;
                gWatchedFolder.clear();
                // Read before the retry, to show that the failed save left the typed text in the
                // grid.
                const QString typed = added ? grid()->TextMatrix(row, kIndColCode) : grid()->TextMatrix(row, kIndColName);
                if (k == 0) {
                    calls = gFailSteps;
                    // If no call were counted, the loop would end here without having made
                    // anything fail, and the test would pass without testing.
                    ASSERT_GT(calls, 0);
                    EXPECT_TRUE(ui.shown.isEmpty());
                    continue;
                }
                ++trials;
                ASSERT_TRUE(gFailed);
                ASSERT_EQ(ui.shown.size(), 1);
                EXPECT_TRUE(ui.lastText().startsWith(notSaved)) << ui.lastText().toStdString();
                EXPECT_TRUE(ui.lastText().contains(QStringLiteral(".ind"))) << ui.lastText().toStdString();
                EXPECT_EQ(grid()->Row(), row);
                EXPECT_EQ(typed, added ? QStringLiteral("חדש") : QStringLiteral("שם חדש"));
                // Left again on a sound disk: written, once.
                ui.shown.clear();
                grid()->Select(first, kIndColName);
                EXPECT_TRUE(ui.shown.isEmpty());
                EXPECT_EQ(grid()->Row(), first);
                ASSERT_EQ(gIndCount, added ? 3 : 2);
                // The count in memory and the count in the file are both checked, since a first
                // attempt that got part of the way could otherwise leave a new account in the
                // index twice.
                EXPECT_EQ(gIndFile.count(), added ? 3 : 2);
                if (added)
                    EXPECT_EQ(account(3).key.trimmed(), QStringLiteral("חדש"));
                else
                    EXPECT_EQ(account(2).name.trimmed(), QStringLiteral("שם חדש"));
                EXPECT_EQ(account(1).key.trimmed(), QStringLiteral("א"));
            }
        }
    }
    std::printf("[ tally ] index rows with a call of their save failing once: %d trials, each told and written at the retry\n",
                trials);
    EXPECT_GT(trials, 0);
}

// Closing over a row that cannot be written asks: Yes keeps the window and
// the row, and the next close writes it; No closes without it.
TEST_F(IndexEditor, ClosingOverARowThatCannotBeWrittenAsks) {
    const KeptCountedCalls kept;
    for (const int answer : {kMsgYes, kMsgNo}) {
        SCOPED_TRACE(answer == kMsgYes ? "stay" : "close");
        writeIndex({IndAccount("1", "א"), IndAccount("2", "ב")});
        gIndFile.close();
        gWatchedFolder = QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001"))) + '/';
        OpenFileInd();
        open();
        TypeInto(grid(), kIndFixedRows + 1, kIndColName, QStringLiteral("שם חדש"));
        ui.shown.clear();
        // The answer is queued before the close, because the question comes up inside w->close().
        ui.answer(answer);
        gFailAt = 1;
        gFailSteps = 0;
        gFailed = false;
        const bool closed = w->close();
        gFailAt = 0;
        gWatchedFolder.clear();
        ASSERT_TRUE(gFailed);
        ASSERT_EQ(ui.shown.size(), 1);
        EXPECT_TRUE(ui.lastText().contains(QStringLiteral("האם להשאיר את החלון פתוח כדי לשמור את השורה?")));
        // close() returns false when the window refuses to close, so Yes, which keeps the window,
        // gives false and No gives true.
        EXPECT_EQ(closed, answer == kMsgNo);
        if (answer == kMsgNo) {
            // Closing without the row leaves the account the name it had before the typing.
            EXPECT_EQ(account(2).name.trimmed(), QStringLiteral("חשבון ב"));
            QApplication::processEvents();
            continue;
        }
        EXPECT_EQ(grid()->TextMatrix(kIndFixedRows + 1, kIndColName), QStringLiteral("שם חדש"));
        // Failing is switched off by now and the row is still pending, so this close writes it and
        // asks nothing.
        EXPECT_TRUE(w->close());
        QApplication::processEvents();
        EXPECT_EQ(account(2).name.trimmed(), QStringLiteral("שם חדש"));
    }
}

// A row is written only with its code: a row typed without one (its code's
// paste refused, the rest typed) is told at the close and stays until the
// user gives its code or lets it go.
TEST_F(IndexEditor, ARowTypedWithoutItsCodeIsToldAtTheCloseAndKeptUntilItsCodeIsGiven) {
    writeIndex({IndAccount("1", "א")});
    for (const int answer : {kMsgYes, kMsgNo}) { // let go first: it writes nothing
        SCOPED_TRACE(answer == kMsgYes ? "let go" : "kept");
        open();
        // The grid belongs to the window, so this reference is good only while the window lives.
        // After a close the checks look at w and the index instead.
        VsGrid& g = *grid();
        const int r = kIndFixedRows + 1;
        g.Select(kIndFixedRows, kIndColGroup);
        press(g, Qt::Key_Return, QStringLiteral("\r")); // a new row, at its type
        ASSERT_EQ(g.Row(), r);
        press(g, Qt::Key_Return, QStringLiteral("\r"));
        ASSERT_EQ(g.Col(), kIndColCode);
        // Nine characters with the space, one more than the 8 a code can hold. The paste is
        // refused as a whole instead of being cut short, so the code cell stays empty.
        QApplication::clipboard()->setText(QStringLiteral("חומרי גלם"));
        press(g, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        EXPECT_EQ(g.EditHint(), QStringLiteral("ההדבקה לא נקלטה: בתא זה עד 8 תווים"));
        press(g, Qt::Key_Return, QStringLiteral("\r"));
        ASSERT_EQ(g.Col(), kIndColName);
        type(g, QStringLiteral("קניות"));
        press(g, Qt::Key_Return, QStringLiteral("\r"));
        type(g, QStringLiteral("17"));
        // The first Enter commits the 17 typed in the VAT cell and the others step on until the
        // cursor reaches the form 6111 column.
        for (int c = kIndColVat; c < kIndColKod6111; ++c) press(g, Qt::Key_Return, QStringLiteral("\r"));
        ASSERT_EQ(g.Col(), kIndColKod6111);
        type(g, QStringLiteral("3190"));
        press(g, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(g.TextMatrix(r, kIndColName), QStringLiteral("קניות"));

        ui.shown.clear();
        // Here Yes lets the row go and No keeps it, the reverse of the question asked when a write
        // fails. That is why the default has to be the second button.
        ui.answer(answer);
        QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
        QApplication::sendEvent(&g, &f10);
        QApplication::processEvents();
        ASSERT_EQ(ui.shown.size(), 1);
        EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("בשורה 2 נרשמו פרטים ללא קוד להכנסה/הוצאה")))
            << ui.lastText().toStdString();
        EXPECT_EQ(ui.shown.back().buttons, MsgButtons::YesNo);
        EXPECT_EQ(ui.shown.back().defaultButton, 1) << "the default keeps the row";
        EXPECT_EQ(gIndCount, 1);
        if (answer == kMsgYes) {
            EXPECT_FALSE(w);
            continue;
        }
        ASSERT_TRUE(w && w->isVisible());
        // Keeping the row also takes the user from the form 6111 column back to the empty code
        // cell, so the code can be typed at once.
        EXPECT_EQ(g.Row(), r);
        EXPECT_EQ(g.Col(), kIndColCode);
        type(g, QStringLiteral("חומרים"));
        press(g, Qt::Key_Return, QStringLiteral("\r"));
        QApplication::sendEvent(&g, &f10);
        QApplication::processEvents();
        EXPECT_FALSE(w);
        // The list was not cleared since the first F10, so a size of 1 means that the second
        // close, with the code now given, raised no message.
        EXPECT_EQ(ui.shown.size(), 1) << "nothing more to tell";
        ASSERT_EQ(gIndCount, 2);
        EXPECT_EQ(account(2).key.trimmed(), QStringLiteral("חומרים"));
        EXPECT_EQ(account(2).name.trimmed(), QStringLiteral("קניות"));
        EXPECT_EQ(account(2).code6111, 3190);
        EXPECT_EQ(account(2).vatRate, 17.0f);
    }
}
