// The depreciation groups window and the table of rates.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "AssetFixture.h"
#include "assets/frmIdkunKvuzotPhat.h"
#include "assets/frmShowShiurePhat.h"
#include "platform/DriveMap.h"
#include "platform/VsGrid.h"
#include "shared/sourcedata.h"

using namespace kem;
using namespace kem::test;

namespace {

// Drives the windows for depreciation groups and for rates by calling their grids and handlers
// directly, and tests the tab-separated text table behind the second. Results are read back from
// the record file, the grid's cursor and globals such as gPickedKvuza and gPickedShiurPhat. The
// groups tests open the record file before they build their window, and the Rates fixture writes
// its table before a window reads it.
class Tables : public AssetTest {};

TEST_F(Tables, GroupsOfANewFileAreNumberedAndNamesSavedTrimmed) {
    OpenFileRkp();
    frmIdkunKvuzotPhat w;
    VsGrid* g = w.grid();
    // Two heading rows come first, so group n sits on grid row n + 1: row 2 shows 1 and the last
    // row, 100, shows 99.
    ASSERT_EQ(g->Rows(), 2 + 99);
    EXPECT_EQ(g->TextMatrix(2, 0), QStringLiteral("1"));
    EXPECT_EQ(g->TextMatrix(100, 0), QStringLiteral("99"));
    EXPECT_EQ(g->TextMatrix(2, 1), QString());

    g->Select(3, 0);
    EXPECT_EQ(g->Col(), 1);                    // the number column passes the cursor on
    g->EditCell();
    g->setEditText(QStringLiteral("  מכונות  "));
    g->FinishEditing();
    g->Select(5, 1);
    RecRkp r{};
    // Row 3 is group 2, hence record 2. The typed outer spaces are gone and the stored field is
    // padded on the right to 40 characters.
    gRkpFile.read(2, r);
    EXPECT_EQ(r.shamkvuza.str(), QStringLiteral("מכונות").leftJustified(40, QChar(' ')));

    // An edit and an immediate close still stores the name; the editor returns to the main menu.
    g->EditCell();
    // FinishEditing is not called here: the text is still in the open editor when close() runs,
    // and row 5 must reach record 4.
    g->setEditText(QStringLiteral("רכב"));
    w.close();
    gRkpFile.read(4, r);
    EXPECT_EQ(r.shamkvuza.trimmed(), QStringLiteral("רכב"));
    EXPECT_EQ(menus.back, 1);
}

TEST_F(Tables, DoubleClickPicksOnlyInPickerMode) {
    OpenFileRkp();
    {
        frmIdkunKvuzotPhat w;
        w.show();
        w.grid()->Select(7, 1);
        emit w.grid()->DblClick();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(gPickedKvuza, 0);
    }
    gKvuzaPickMode = true;
    frmIdkunKvuzotPhat w;
    w.show();
    w.grid()->Select(7, 1);
    emit w.grid()->DblClick();
    EXPECT_FALSE(w.isVisible());
    // Row 7 holds group 6. The pick also clears the mode flag, so picking has to be asked for
    // again before the next use.
    EXPECT_EQ(gPickedKvuza, 6);
    EXPECT_FALSE(gKvuzaPickMode);
}

TEST_F(Tables, RatesTableIsCopiedToTheHelpFolderAndRead) {
    // The help folder follows the data root, wherever it is.
    const QString root = gRoot;
    gRoot = QStringLiteral("C:\\books\\");
    EXPECT_EQ(RatesTablePath(), QStringLiteral("C:\\books\\help\\GridPhat.tlq"));
    // The call to RatesTablePath puts the table in place: this test wrote nothing under the new
    // root, yet the file is there.
    EXPECT_TRUE(QFile::exists(HostPath(QStringLiteral("C:\\books\\help\\GridPhat.tlq"))));
    gRoot = root;
    const QString path = RatesTablePath();
    EXPECT_EQ(path, gRoot + QStringLiteral("help\\GridPhat.tlq"));
    EXPECT_FALSE(HostPath(path).isEmpty());
    EXPECT_TRUE(QFile::exists(HostPath(path)));
    file.drive().writeFile(path, QStringLiteral("# comment\n\nמבנים\nמבנה תעשייתי\t8\nמחשב\tx\n").toUtf8());
    const QList<RateEntry> e = ReadRatesTable(HostPath(path));
    // Five lines give three entries, as the # line and the empty one are skipped. A line without a
    // tab is a heading with an empty rate; when the text after a tab is not a number, the whole
    // line stays the description.
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[0].description, QStringLiteral("מבנים"));
    EXPECT_EQ(e[0].rate, QString());
    EXPECT_EQ(e[1].rate, QStringLiteral("8"));
    EXPECT_EQ(e[2].description, QStringLiteral("מחשב\tx"));
}

TEST_F(Tables, TheShippedRatesTableHoldsTheRegulationsRatesUnderHeadings) {
    const QList<RateEntry> e = ReadRatesTable(ShippedDataFile(QStringLiteral("assets"), QStringLiteral("GridPhat.tlq")));
    ASSERT_EQ(e.size(), 25);
    int headings = 0;
    for (const RateEntry& r : e) {
        // An empty rate marks a heading: 4 of the 25 entries are headings, and the other 21 must
        // parse as numbers above 0 and up to 100.
        if (r.rate.isEmpty()) {
            ++headings;
            continue;
        }
        bool ok = false;
        const double rate = r.rate.toDouble(&ok);
        EXPECT_TRUE(ok && rate > 0 && rate <= 100) << r.description.toStdString();
    }
    EXPECT_EQ(headings, 4);
    EXPECT_EQ(e[1].description, QStringLiteral("מחשבים, ציוד היקפי וטלפונים חכמים"));
    EXPECT_EQ(e[1].rate, QStringLiteral("33"));
    EXPECT_EQ(e[2].rate, QStringLiteral("6"));

    // A help-folder table without an entry takes the shipped one; one with
    // entries is the user's and stays.
    const QString path = gRoot + QStringLiteral("help\\GridPhat.tlq");
    file.drive().writeFile(path, "# nothing yet\n");
    EXPECT_EQ(ReadRatesTable(HostPath(RatesTablePath())).size(), 25);
    file.drive().writeFile(path, QStringLiteral("ריהוט\t7\n").toUtf8());
    EXPECT_EQ(ReadRatesTable(HostPath(RatesTablePath())).size(), 1);
}

// Rows 1 and 3 share their first word and row 2 does not, which gives the search two hits with a
// miss between them.
class Rates : public AssetTest {
protected:
    Rates() {
        file.drive().writeFile(QStringLiteral("C:\\kem_win\\help\\GridPhat.tlq"),
                               QStringLiteral("מחשבים ותוכנה\t33\nריהוט\t7\nמחשבים אישיים\t33\n").toUtf8());
    }
};

TEST_F(Rates, SearchFindsRowsInTurnAndWraps) {
    frmShowShiurePhat w;
    w.show();
    VsGrid* g = w.grid();
    ASSERT_EQ(g->Rows(), 4);
    w.cmdHipus_Click();
    auto* text = w.findChild<QLineEdit*>(QStringLiteral("txtHipus"));
    auto* more = w.findChild<QPushButton*>(QStringLiteral("cmdHemshechHipus"));
    EXPECT_TRUE(text->isVisible());
    text->setText(QStringLiteral("מחשבים"));
    w.txtHipus_Enter();
    EXPECT_FALSE(text->isVisible());
    EXPECT_EQ(g->Row(), 1);
    w.cmdHemshechHipus_Click();
    EXPECT_EQ(g->Row(), 3);
    w.cmdHemshechHipus_Click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא נמצא יותר הטקסט שביקשת"));
    EXPECT_FALSE(more->isVisible());
    // After the search has run out, the next call starts again from the top and lands on row 1.
    // Calling the handler directly works although its button is hidden.
    w.cmdHemshechHipus_Click();
    EXPECT_EQ(g->Row(), 1);

    // A search text that fills the description exactly.
    w.cmdHipus_Click();
    text->setText(QStringLiteral("ריהוט"));
    w.txtHipus_Enter();
    EXPECT_EQ(g->Row(), 2);

    w.cmdHipus_Click();
    text->clear();
    w.txtHipus_Enter();
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא רשמת כל טקסט לחיפוש"));
    EXPECT_FALSE(more->isVisible());
}

TEST_F(Rates, DoubleClickOnARatePicksIt) {
    frmShowShiurePhat w;
    w.show();
    // A double click on the description column picks nothing; the one on column 1 takes the rate
    // of row 2, which is 7, and closes the window.
    w.grid()->Select(2, 0);
    emit w.grid()->DblClick();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(gPickedShiurPhat, 0);
    w.grid()->Select(2, 1);
    emit w.grid()->DblClick();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FLOAT_EQ(gPickedShiurPhat, 7);
}

} // namespace
