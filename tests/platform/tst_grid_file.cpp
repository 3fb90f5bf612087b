// The whole-grid file: a round trip keeps content and layout; a file that is
// not a sound grid file is refused and leaves the grid as it was.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "platform/GridTestUtil.h"
#include "support/TempDrive.h"

using namespace kem;

namespace {

// A pick-list-like grid with something of every kind the file keeps.
void build(VsGrid& g) {
    // Six rows, five columns and one fixed row; fillGrid writes texts such as "r3c2" for row 3,
    // column 2, and the lines below replace some of them.
    test::fillGrid(g, 6, 5, 1);
    g.setColKey(0, QStringLiteral("shamlakoha"));
    g.setColKey(2, QStringLiteral("Siduri"));
    g.setColWidth(0, 3270);
    g.setColHidden(4, true);
    g.setColAlignment(1, CellAlign::RightCenter);
    g.setFixedAlignment(1, CellAlign::CenterCenter);
    g.setColFormat(3, QStringLiteral("#,##0.00"));
    g.setColDataType(3, CellType::Number);
    g.setColComboList(2, QStringLiteral("#1;ח|#2;ז"));
    g.setColEditMask(1, QStringLiteral("##/##/####"));
    g.setColSort(0, GridSort::TextAscending);
    g.setMergeCol(1, true);
    g.setMergeCells(MergeMode::FixedOnly);
    g.setMergeRow(0, true);
    g.setFontName(QStringLiteral("MS Sans Serif"));
    g.setFontSize(8.25);
    g.setBackColor(QColor(255, 255, 192));
    g.setTextMatrix(0, 0, QStringLiteral("שם לקוח"));
    // The file parts fields with tabs and ends records with line feeds, and a backslash begins an
    // escape, so this text comes back whole only if those characters are escaped on saving and
    // restored on loading.
    g.setTextMatrix(1, 0, QStringLiteral("חש' בהנה\"ח כפולה\ttab\nline\\back\rcr"));
    g.setTextMatrix(2, 3, QStringLiteral("1234.5"));
    g.setRowHeight(2, 400);
    g.setRowHidden(3, true);
    g.setRowData(4, 17);
    g.setCell(CellProp::BackColor, 1, 0, 1, 4, QColor(255, 0, 0));
    g.setRowBackColor(1, QColor(0, 128, 0)); // under the cells' own red
    g.setRowBackColor(2, QColor(255, 255, 192));
    g.setCell(CellProp::ForeColor, 1, 1, QColor(0, 0, 255));
    g.setCell(CellProp::FontName, 2, 0, QStringLiteral("david"));
    g.setCell(CellProp::FontSize, 2, 0, 12.0);
    g.setCell(CellProp::FontBold, 2, 0, true);
    g.setCell(CellProp::FontItalic, 2, 1, true);
    g.setCell(CellProp::FontUnderline, 2, 2, true);
    g.setCell(CellProp::Alignment, 2, 3, int(CellAlign::LeftCenter));
    g.setCell(CellProp::Checked, 4, 1, int(CellCheck::Checked));
    // The data of these two cells differs from their text, once as a string and once as a number,
    // so a file that kept only one of the two would show up in expectSame.
    g.setCell(CellProp::Data, 4, 2, QStringLiteral("value apart"));
    g.setCell(CellProp::Data, 4, 3, 2.5);
    g.setTextMatrix(5, 0, QString()); // a row with no text at all
    for (int c = 1; c < 5; ++c) g.setTextMatrix(5, c, QString());
}

// A failed ASSERT leaves only this helper, not the test that called it. The sizes are compared
// first because the loops below index both grids by the bounds of the first.
void expectSame(const VsGrid& a, const VsGrid& b) {
    ASSERT_EQ(a.Rows(), b.Rows());
    ASSERT_EQ(a.Cols(), b.Cols());
    EXPECT_EQ(a.FixedRows(), b.FixedRows());
    EXPECT_EQ(a.MergeCells(), b.MergeCells());
    EXPECT_EQ(a.BackColor(), b.BackColor());
    for (int c = 0; c < a.Cols(); ++c) {
        EXPECT_EQ(a.ColKey(c), b.ColKey(c));
        EXPECT_EQ(a.ColWidth(c), b.ColWidth(c));
        EXPECT_EQ(a.ColHidden(c), b.ColHidden(c));
        EXPECT_EQ(a.ColAlignment(c), b.ColAlignment(c));
        EXPECT_EQ(a.FixedAlignment(c), b.FixedAlignment(c));
        EXPECT_EQ(a.ColFormat(c), b.ColFormat(c));
        EXPECT_EQ(a.ColDataType(c), b.ColDataType(c));
        EXPECT_EQ(a.ColComboList(c), b.ColComboList(c));
        EXPECT_EQ(a.ColEditMask(c), b.ColEditMask(c));
        EXPECT_EQ(a.ColSort(c), b.ColSort(c));
        EXPECT_EQ(a.MergeCol(c), b.MergeCol(c));
    }
    // TextDisplay stands beside Text because it also depends on the column's format: equal texts
    // with a lost format would differ here.
    const CellProp props[] = {CellProp::Text,      CellProp::TextDisplay, CellProp::Data,     CellProp::Alignment,
                              CellProp::ForeColor, CellProp::BackColor,   CellProp::FontName, CellProp::FontSize,
                              CellProp::FontBold,  CellProp::FontItalic,  CellProp::FontUnderline, CellProp::Checked};
    for (int r = 0; r < a.Rows(); ++r) {
        EXPECT_EQ(a.RowHeight(r), b.RowHeight(r)) << r;
        EXPECT_EQ(a.RowHidden(r), b.RowHidden(r)) << r;
        EXPECT_EQ(a.MergeRow(r), b.MergeRow(r)) << r;
        EXPECT_EQ(a.IsSubtotal(r), b.IsSubtotal(r)) << r;
        EXPECT_EQ(a.RowData(r), b.RowData(r)) << r;
        // Compared apart from the cells: build() gives every cell of row 1 its own red, so the
        // green beneath never shows through Cell and its loss would go unnoticed there.
        EXPECT_EQ(a.RowBackColor(r), b.RowBackColor(r)) << r;
        for (int c = 0; c < a.Cols(); ++c)
            for (CellProp p : props) EXPECT_EQ(a.Cell(p, r, c), b.Cell(p, r, c)) << r << "," << c << " " << int(p);
    }
}

} // namespace

TEST(GridFile, RoundTripKeepsContentAndLayout) {
    test::TempDrive drive;
    VsGrid a;
    build(a);
    // Done before saving, so that the file must also carry rows the grid made itself: sums of
    // column 3, grouped by column 4.
    a.Subtotal(SubtotalFunc::Sum, 4, 3, QStringLiteral("#,##0.00"), QColor(255, 0, 0), QColor(255, 255, 255), true,
               QStringLiteral("סהכ"));
    EXPECT_FALSE(a.SaveGrid(QStringLiteral("C:\\kem_win\\0001\\000124.gcust"))); // no such folder
    ASSERT_TRUE(a.SaveGrid(QStringLiteral("kartis.gkr")));                                // the current folder

    // The relative name given to SaveGrid is read back by its full path, which shows that the
    // current folder was C:\kem_win.
    const QByteArray bytes = drive.readFile(QStringLiteral("C:\\kem_win\\kartis.gkr"));
    EXPECT_TRUE(bytes.startsWith("KEMGRID\t1\n"));
    EXPECT_TRUE(bytes.contains(QStringLiteral("שם לקוח").toUtf8()));

    VsGrid b;
    // The name differs from the saved one in letter case, and must still find the file.
    ASSERT_TRUE(b.LoadGrid(QStringLiteral("C:\\KEM_WIN\\Kartis.GKR")));
    expectSame(a, b);
    // expectSame would also pass if neither grid marked any subtotal; this makes sure that there
    // is one to keep.
    EXPECT_TRUE(b.IsSubtotal(b.Rows() - 1));
    EXPECT_EQ(b.MergedRange(0, 0), a.MergedRange(0, 0));
    // The current row is not taken from the saved grid: after loading it is the first data row,
    // here row 1.
    EXPECT_EQ(b.Row(), b.FixedRows());

    // Loading over a grid that holds something else replaces it whole.
    VsGrid c;
    // Nine columns against the file's five and three fixed rows against one, so anything left of
    // the old grid would show.
    test::fillGrid(c, 30, 9, 3);
    c.setCell(CellProp::BackColor, 10, 2, QColor(1, 2, 3));
    ASSERT_TRUE(c.LoadGrid(QStringLiteral("kartis.gkr")));
    expectSame(a, c);
}

TEST(GridFile, BadFilesAreRefusedAndChangeNothing) {
    test::TempDrive drive;
    VsGrid good;
    test::fillGrid(good, 3, 2, 1);
    ASSERT_TRUE(good.SaveGrid(QStringLiteral("good.gkr")));
    const QByteArray sound = drive.readFile(QStringLiteral("C:\\kem_win\\good.gkr"));

    // Works on a copy and replaces every occurrence. The check matters because a pattern that is
    // not in the file would leave it sound, and the case would then fail for a misleading reason.
    // It is an EXPECT because ASSERT cannot be used in a function that returns a value.
    auto edited = [&](const char* from, const char* to) {
        QByteArray b = sound;
        EXPECT_TRUE(b.contains(from)) << from;
        b.replace(from, to);
        return b;
    };
    // Each case is damaged in one way. The foreign bytes carry an explicit length of 18 because
    // they begin with a zero byte, at which a plain C string would end, repeating the empty case.
    // The case of too many cells asks for 30000 * 9000 = 270 million.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"foreign", QByteArray("\x00\x01grid in binary\xff\xfe", 18)},
        {"text of another kind", QByteArray("name,phone\nmoshe,123\n")},
        {"newer version", edited("KEMGRID\t1", "KEMGRID\t2")},
        {"cut short", sound.left(sound.size() - 12)},
        {"no line end", sound.left(sound.size() - 1)},
        {"wrong count", edited("END\t", "END\t9")},
        {"row out of range", edited("T\t2\t", "T\t7\t")},
        {"too few fields", edited("\tr2c1\n", "\n")},
        {"unknown record", edited("T\t1\t", "Q\t1\t")},
        {"bad escape", edited("r1c0", "r1\\qc0")},
        {"bad number", edited("rows=3", "rows=x")},
        {"fixed rows above rows", edited("fixedrows=1", "fixedrows=9")},
        {"not UTF-8", edited("r1c0", "r1\xff\xfe")},
        // Sizes the file cannot hold: a few bytes never build a huge grid.
        {"39 bytes of ten million rows", QByteArray("KEMGRID\t1\nG\trows=10000000\tcols=1\nEND\t1\n")},
        {"rows beyond the file", edited("rows=3", "rows=1500000")},
        {"cells beyond any grid", edited("rows=3\tcols=2", "rows=30000\tcols=9000")},
        {"54 bytes of a million fixed rows",
         QByteArray("KEMGRID\t1\nG\trows=999999\tcols=1\tfixedrows=999999\nEND\t1\n")},
    };
    for (const auto& c : cases) {
        drive.writeFile(QStringLiteral("C:\\kem_win\\bad.gkr"), c.bytes);
        VsGrid g;
        // The size, 4 by 3 with two fixed rows, differs from the sound file's 3 by 2 with one, so
        // a load that stopped halfway would be seen in the counts below.
        test::fillGrid(g, 4, 3, 2);
        g.setCell(CellProp::BackColor, 3, 1, QColor(9, 9, 9));
        EXPECT_FALSE(g.LoadGrid(QStringLiteral("bad.gkr"))) << c.what;
        EXPECT_EQ(g.Rows(), 4) << c.what;
        EXPECT_EQ(g.Cols(), 3) << c.what;
        EXPECT_EQ(g.FixedRows(), 2) << c.what;
        EXPECT_EQ(g.TextMatrix(3, 2), QStringLiteral("r3c2")) << c.what;
        EXPECT_EQ(g.Cell(CellProp::BackColor, 3, 1).value<QColor>(), QColor(9, 9, 9)) << c.what;
    }
    VsGrid g;
    EXPECT_FALSE(g.LoadGrid(QStringLiteral("missing.gkr")));
}

TEST(GridFile, LargeGridWithEmptyRowsLoads) {
    test::TempDrive drive;
    VsGrid big;
    big.setRows(300000);
    big.setCols(3);
    // The only text is in the very last cell, so it lands there only if the empty rows before it
    // are all counted. A limit that simply refused large row counts would fail here.
    big.setTextMatrix(299999, 2, QStringLiteral("last"));
    ASSERT_TRUE(big.SaveGrid(QStringLiteral("big.gkr")));
    VsGrid g;
    ASSERT_TRUE(g.LoadGrid(QStringLiteral("big.gkr")));
    EXPECT_EQ(g.Rows(), 300000);
    EXPECT_EQ(g.TextMatrix(299999, 2), QStringLiteral("last"));
}

TEST(GridFile, ManyFixedRowsAreLaidOutInOneStep) {
    VsGrid g;
    g.setCols(2);
    g.setRows(200000);
    QElapsedTimer t;
    // Started after the rows exist, so only the three changes of fixed rows are timed: up to
    // 150000, down to 2 and up again.
    t.start();
    g.setFixedRows(150000);
    g.setFixedRows(2);
    g.setFixedRows(150000);
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(g.FixedRows(), 150000);
    g.setFixedRows(1);
    EXPECT_FALSE(g.isRowHidden(1)); // a data row again
    EXPECT_TRUE(g.isRowHidden(0));  // the main view leaves the fixed row to its own view
}

TEST(GridFile, ARowBackgroundLiesUnderTheCellsOwn) {
    VsGrid g;
    test::fillGrid(g, 4, 3, 1);
    // Set before the row colours, so the cell's red must win by rank and not by being written
    // last.
    g.setCell(CellProp::BackColor, 2, 1, QColor(255, 0, 0));
    for (int r = 0; r < 4; ++r) g.setRowBackColor(r, QColor(255, 255, 192));
    EXPECT_EQ(g.Cell(CellProp::BackColor, 2, 0).value<QColor>(), QColor(255, 255, 192));
    EXPECT_EQ(g.Cell(CellProp::BackColor, 2, 1).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(g.Cell(CellProp::BackColor, 0, 0).value<QColor>(), g.BackColorFixed()); // a fixed row keeps its colour
    // An invalid colour takes the row's background away, and cells without their own fall back to
    // the grid's.
    g.setRowBackColor(2, QColor());
    EXPECT_EQ(g.Cell(CellProp::BackColor, 2, 0).value<QColor>(), g.BackColor());
    // Old row 2, just cleared, becomes row 1, and old row 3, still coloured, becomes row 2.
    // Colours tied to row numbers would give the opposite.
    g.RemoveItem(1); // the colours go with their rows
    EXPECT_EQ(g.Cell(CellProp::BackColor, 1, 0).value<QColor>(), g.BackColor());
    EXPECT_EQ(g.RowBackColor(2), QColor(255, 255, 192));
}
