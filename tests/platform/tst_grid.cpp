// The grid's data: keyed access, formats, sorting, subtotals, merging, list
// cells and the text of a block.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include <QClipboard>
#include <QHeaderView>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QStyle>
#include <QStyledItemDelegate>

#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "platform/GridTestUtil.h"

using namespace kem;

namespace {

// A ledger-like grid: one fixed row, columns id, date, text, amount.
void ledger(VsGrid& g, const QList<QStringList>& rows) {
    g.setCols(4);
    g.setRows(1);
    g.setFixedRows(1);
    g.setColKey(0, QStringLiteral("Id"));
    g.setColKey(1, QStringLiteral("date"));
    g.setColKey(2, QStringLiteral("Pratim"));
    g.setColKey(3, QStringLiteral("schoom"));
    g.setColDataType(1, CellType::Date);
    for (const QStringList& r : rows) g.AddItem(r.join(QLatin1Char('\t')));
}

QStringList column(const VsGrid& g, int col, int from) {
    QStringList out;
    for (int r = from; r < g.Rows(); ++r) out << g.TextMatrix(r, col);
    return out;
}

} // namespace

TEST(Grid, KeyedAccessAndRows) {
    VsGrid g;
    ledger(g, {{"1", "01/02/2024", "שכר", "1,234.50"}, {"2", "", "x"}, {"3", "a", "b", "c", "extra"}});
    EXPECT_EQ(g.ColIndex(QStringLiteral("pratim")), 2);
    EXPECT_EQ(g.ColIndex(QStringLiteral("SCHOOM")), 3);
    EXPECT_EQ(g.ColIndex(QStringLiteral("none")), -1);
    EXPECT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.TextMatrix(1, g.ColIndex(QStringLiteral("pratim"))), QStringLiteral("שכר"));
    EXPECT_EQ(g.TextMatrix(2, 3), QString()); // fewer fields leave the rest empty
    EXPECT_EQ(g.TextMatrix(3, 3), QStringLiteral("c")); // more fields than columns are dropped
    EXPECT_DOUBLE_EQ(g.ValueMatrix(1, 3), 1234.5);
    EXPECT_DOUBLE_EQ(g.ValueMatrix(1, 2), 0.0);

    // A row's style and data move with it.
    g.setCell(CellProp::BackColor, 3, 0, 3, 3, QColor(255, 0, 0));
    g.setCell(CellProp::Data, 3, 1, QStringLiteral("v3"));
    g.setRowData(3, 33);
    g.AddItem(QStringLiteral("0\tfirst"), 1);
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("first"));
    EXPECT_EQ(g.Cell(CellProp::BackColor, 4, 2).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(g.Cell(CellProp::Data, 4, 1).toString(), QStringLiteral("v3"));
    EXPECT_EQ(g.RowData(4).toInt(), 33);
    g.RemoveItem(1);
    g.RemoveItem(1);
    EXPECT_EQ(g.TextMatrix(2, 0), QStringLiteral("3"));
    EXPECT_EQ(g.Cell(CellProp::BackColor, 2, 2).value<QColor>(), QColor(255, 0, 0));
    EXPECT_NE(g.Cell(CellProp::BackColor, 1, 2).value<QColor>(), QColor(255, 0, 0));

    // Cutting back to the fixed row and growing again gives empty rows.
    g.setRows(1);
    g.setRows(3);
    EXPECT_EQ(g.TextMatrix(2, 0), QString());
    EXPECT_NE(g.Cell(CellProp::BackColor, 2, 2).value<QColor>(), QColor(255, 0, 0));
}

TEST(Grid, NumberMasks) {
    struct Case {
        const char* mask;
        double value;
        const char* shown;
    };
    const Case cases[] = {
        {"##0.#0", 117, "117.00"},        {"##0.#0", -5.5, "-5.50"},     {"##0.#0", 0.25, "0.25"},
        {"##0.#0", 2.675, "2.68"},        {"##0.#0", 1.005, "1.01"},     {"##0.#0", -0.004, "0.00"},
        {"#,##0.#0", 1234.5, "1,234.50"}, {"#,,##0.#0", 1234567.891, "1,234,567.89"},
        {"##.00", 0, ".00"},              {"##.00", 17, "17.00"},        {"0#", 5, "05"},
        {"#####", 0, ""},                 {"#####", 123, "123"},         {"#0.##", 50, "50"},
        {"###.#0", 99.999, "100.00"},     {"#,##0.00", -1234, "-1,234.00"},
        // A point with no decimals after it is left out.
        {"#.##", 33, "33"},               {"#.##", 15, "15"},            {"#.##", 12.5, "12.5"},
        {"#.##", 0, ""},                  {"#,###.##", 1200, "1,200"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VsGridModel::formatNumber(c.value, QString::fromLatin1(c.mask)), QString::fromUtf8(c.shown))
            << c.mask << " " << c.value;

    VsGrid g;
    ledger(g, {{"1", "", "", "1234.5"}, {"2", "", "", "abc"}, {"3", "", "", ""}});
    g.setColFormat(3, QStringLiteral("#,##0.#0"));
    EXPECT_EQ(g.TextDisplay(1, 3), QStringLiteral("1,234.50"));
    EXPECT_EQ(g.TextMatrix(1, 3), QStringLiteral("1234.5")); // the text itself is kept
    EXPECT_EQ(g.TextDisplay(2, 3), QStringLiteral("abc"));
    EXPECT_EQ(g.TextDisplay(3, 3), QString());
}

TEST(Grid, TwoKeyStableSortOfABlock) {
    VsGrid g;
    // Rows 1 and 2 stay above the block; the block is rows 3..8.
    ledger(g, {{"a", "09/09/2024", "", "1"},
               {"b", "01/01/2020", "", "2"},
               {"1", "05/03/2024", "", "10"},
               {"2", "15/01/2024", "", "5"},
               {"3", "05/03/2024", "", "30"},
               {"4", "15/01/2024", "", "5"},
               {"5", "31/12/2023", "", "7"},
               {"6", "05/03/2024", "", "10"}});
    // By date (a date column compares as dates), then amount descending.
    g.Sort(3, 8, {{1, GridSort::GenericAscending}, {3, GridSort::NumericDescending}});
    EXPECT_EQ(column(g, 0, 1), (QStringList{"a", "b", "5", "2", "4", "3", "1", "6"}));

    // Text order counts letter case only when asked.
    VsGrid t;
    ledger(t, {{"1", "", "b"}, {"2", "", "B"}, {"3", "", "a"}, {"4", "", "A"}});
    t.Sort(GridSort::TextNoCaseAscending, 2);
    EXPECT_EQ(column(t, 0, 1), (QStringList{"3", "4", "1", "2"}));
    t.Sort(GridSort::TextAscending, 2);
    EXPECT_EQ(column(t, 2, 1), (QStringList{"A", "B", "a", "b"}));

    // Generic order: empty first, then numbers as numbers, then text.
    VsGrid n;
    ledger(n, {{"x", "", "", "10"}, {"y", "", "", "9"}, {"z", "", "", "abc"}, {"w", "", "", ""}});
    n.Sort(GridSort::GenericAscending, 3);
    EXPECT_EQ(column(n, 0, 1), (QStringList{"w", "y", "x", "z"}));
    n.Sort(GridSort::NumericDescending, 3);
    EXPECT_EQ(column(n, 0, 1), (QStringList{"x", "y", "w", "z"})); // text and empty read 0, keep their order
}

TEST(Grid, SubtotalsInsertedFilledAndCleared) {
    VsGrid g;
    g.setCols(4);
    g.setRows(1);
    g.setFixedRows(1);
    for (const char* r : {"03\tx\t10\t1", "03\ty\t5\t2", "04\tz\t7\t0", "03\tw\t1\t4"}) g.AddItem(QString::fromUtf8(r));
    const QColor red(255, 0, 0), white(255, 255, 255);
    g.Subtotal(SubtotalFunc::Sum, 0, 2, QStringLiteral("#,##0.00"), red, white, false, QStringLiteral("סהכ"));
    g.Subtotal(SubtotalFunc::Sum, 0, 3, QStringLiteral("#,##0.00"), red, white, false, QStringLiteral("סהכ"));
    // Groups end where column 0 changes, so the last "03" is a group of its own.
    ASSERT_EQ(g.Rows(), 8);
    EXPECT_EQ(column(g, 1, 1), (QStringList{"x", "y", "", "z", "", "w", ""}));
    EXPECT_TRUE(g.IsSubtotal(3) && g.IsSubtotal(5) && g.IsSubtotal(7));
    EXPECT_FALSE(g.IsSubtotal(4));
    EXPECT_EQ(g.TextMatrix(3, 2), QStringLiteral("15.00"));
    EXPECT_EQ(g.TextMatrix(3, 3), QStringLiteral("3.00")); // the second pass fills the same rows
    EXPECT_EQ(g.TextMatrix(5, 3), QStringLiteral("0.00"));
    EXPECT_EQ(g.TextMatrix(3, 0), QStringLiteral("סהכ"));
    EXPECT_EQ(g.Cell(CellProp::BackColor, 3, 0).value<QColor>(), red);
    EXPECT_EQ(g.Cell(CellProp::ForeColor, 3, 2).value<QColor>(), white);

    g.Subtotal(SubtotalFunc::Clear);
    EXPECT_EQ(g.Rows(), 5);
    EXPECT_EQ(column(g, 1, 1), (QStringList{"x", "y", "z", "w"}));
    EXPECT_NE(g.Cell(CellProp::BackColor, 3, 0).value<QColor>(), red);
}

TEST(Grid, MergingOfEqualNeighbours) {
    VsGrid g;
    g.setCols(5);
    g.setRows(5);
    g.setFixedRows(2);
    for (int c = 0; c < 4; ++c) g.setTextMatrix(0, c, QStringLiteral("כותרת"));
    g.setTextMatrix(0, 4, QStringLiteral("דף"));
    g.setTextMatrix(1, 0, QStringLiteral("a"));
    g.setTextMatrix(1, 1, QStringLiteral("b"));
    for (int c = 0; c < 5; ++c) g.setTextMatrix(3, c, QStringLiteral("same"));
    g.setMergeRow(0, true);
    g.setMergeRow(3, true);
    g.setColHidden(2, true);

    g.setMergeCells(MergeMode::Never);
    EXPECT_TRUE(g.MergedRange(0, 1).isSingle());

    // Fixed rows only: the title spans columns 0..3 (the hidden column 2
    // inside it included); the data row stays apart.
    g.setMergeCells(MergeMode::FixedOnly);
    EXPECT_EQ(g.MergedRange(0, 1), (CellRange{0, 0, 0, 3}));
    EXPECT_TRUE(g.MergedRange(0, 4).isSingle());
    EXPECT_TRUE(g.MergedRange(3, 0).isSingle());

    g.setMergeCells(MergeMode::Free);
    EXPECT_EQ(g.MergedRange(3, 4), (CellRange{3, 0, 3, 4}));
    EXPECT_TRUE(g.MergedRange(1, 0).isSingle()); // row 1 does not merge

    // Down columns: equal texts merge, empty cells never do; with the
    // column restriction, column 1 merges only where column 0 does.
    VsGrid v;
    v.setCols(2);
    v.setRows(6);
    const char* col0[] = {"", "x", "x", "y", "y", ""};
    const char* col1[] = {"", "k", "k", "k", "k", ""};
    for (int r = 0; r < 6; ++r) {
        v.setTextMatrix(r, 0, QString::fromLatin1(col0[r]));
        v.setTextMatrix(r, 1, QString::fromLatin1(col1[r]));
    }
    v.setMergeCol(0, true);
    v.setMergeCol(1, true);
    v.setMergeCells(MergeMode::Free);
    EXPECT_EQ(v.MergedRange(2, 1), (CellRange{1, 1, 4, 1}));
    EXPECT_TRUE(v.MergedRange(0, 0).isSingle());
    v.setMergeCells(MergeMode::RestrictColumns);
    EXPECT_EQ(v.MergedRange(2, 1), (CellRange{1, 1, 2, 1}));
    EXPECT_EQ(v.MergedRange(4, 1), (CellRange{3, 1, 4, 1}));
    // A text change is seen at once.
    v.setTextMatrix(4, 0, QStringLiteral("z"));
    EXPECT_TRUE(v.MergedRange(4, 1).isSingle());
}

TEST(Grid, ListCellsHoldItemValues) {
    VsGrid g;
    g.setCols(2);
    g.setRows(4);
    g.setFixedRows(1);
    g.setColComboList(0, QStringLiteral("#0;|#1;ח|#2;ז"));
    g.setColComboList(1, QStringLiteral("2-המחאה|3-כרטיס אשראי|1-מזומן"));
    g.setTextMatrix(1, 0, QStringLiteral("2"));
    g.setTextMatrix(2, 0, QStringLiteral("7")); // no such item: shown as it is
    g.setTextMatrix(1, 1, QStringLiteral("3-כרטיס אשראי"));
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("2"));
    EXPECT_EQ(g.TextDisplay(1, 0), QStringLiteral("ז"));
    EXPECT_EQ(g.TextDisplay(2, 0), QStringLiteral("7"));
    EXPECT_EQ(g.TextDisplay(1, 1), QStringLiteral("3-כרטיס אשראי"));
}

TEST(Grid, ClipIsTheShownBlockAsTabbedLines) {
    VsGrid g;
    test::fillGrid(g, 5, 4, 1);
    g.setColComboList(1, QStringLiteral("#1;ח|#2;ז"));
    g.setTextMatrix(2, 1, QStringLiteral("1"));
    g.setColFormat(3, QStringLiteral("#,##0.00"));
    g.setTextMatrix(2, 3, QStringLiteral("1234"));
    g.setTextMatrix(3, 0, QStringLiteral("a\tb"));
    g.setColHidden(2, true);
    g.setRowHidden(4, true);
    g.Select(1, 0, 4, 3);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.RowSel(), 4);
    EXPECT_EQ(g.Clip(), QStringLiteral("r1c0\tr1c1\tr1c3\nr2c0\tח\t1,234.00\na b\tr3c1\tr3c3"));
    g.CopySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), g.Clip());
}

TEST(Grid, AutoSizeFitsTheTexts) {
    VsGrid g;
    test::fillGrid(g, 4, 3, 1);
    g.setMergeCells(MergeMode::FixedOnly);
    g.setMergeRow(0, true);
    const QString title = QStringLiteral("כותרת ארוכה מאוד שמתפרשת על פני כל הטורים של הטבלה");
    for (int c = 0; c < 3; ++c) g.setTextMatrix(0, c, title); // one merged title
    g.setTextMatrix(2, 1, QStringLiteral("שם ארוך של לקוח מסוים"));
    g.setCell(CellProp::FontSize, 3, 2, 20.0);
    g.AutoSize(0, 2);
    EXPECT_LT(g.ColWidth(0), 1500); // the merged title takes no part
    EXPECT_GT(g.ColWidth(1), g.ColWidth(0) * 2);
    g.AutoSize(0, 2, GridAutoSize::RowHeight);
    EXPECT_GT(g.RowHeight(3), g.RowHeight(2)); // the row with the large font
}

// Many texts of their own are not each measured, yet the width is that of
// the widest, also where kerning makes the text of the widest characters
// narrower than another.
TEST(Grid, AutoSizeOfManyTextsIsTheWidestMeasured) {
    VsGrid g;
    g.setCols(3);
    g.setRows(1 + 3000);
    g.setFixedRows(1);
    const QFont font = g.gridModel()->cellFont(1, 0);
    const QFontMetrics fm(font);
    const QFontMetricsF fmf(font);
    auto summed = [&](const QString& t) {
        qreal w = 0;
        for (QChar ch : t) w += fmf.horizontalAdvance(ch);
        return qRound(w);
    };
    const QString kerned = QStringLiteral("AVAVAVAVAV To Ta");
    if (summed(kerned) <= fm.horizontalAdvance(kerned)) GTEST_SKIP() << "the grid's font has no kerning";
    // Column 0: Hebrew texts of their own, one longer than the rest.
    for (int r = 1; r <= 3000; ++r)
        g.setTextMatrix(r, 0, QStringLiteral("חשבונית מס מספר %1 ללקוח").arg(100000 + r));
    g.setTextMatrix(1700, 0, QStringLiteral("קבלה מספר 101700 בהעברה בנקאית"));
    // Column 1: the kerned text, and one without kerning wider than it is
    // though narrower than its characters added up.
    QString plain;
    while (fm.horizontalAdvance(plain + QLatin1Char('H')) < summed(kerned)) plain += QLatin1Char('H');
    ASSERT_GT(fm.horizontalAdvance(plain), fm.horizontalAdvance(kerned)) << "no room between the kerned widths";
    g.setTextMatrix(10, 1, kerned);
    g.setTextMatrix(20, 1, plain);
    // Column 2: more kerned texts than are measured one by one.
    for (int r = 1; r <= 200; ++r) g.setTextMatrix(r, 2, kerned + QString::number(r));
    g.AutoSize(0, 2);

    auto widest = [&](int c) {
        int w = 0;
        for (int r = 0; r < g.Rows(); ++r) w = std::max(w, fm.horizontalAdvance(g.TextMatrix(r, c)));
        return w + 8;
    };
    EXPECT_EQ(g.ColWidth(0), PixelsToTwips(widest(0)));
    EXPECT_EQ(g.ColWidth(1), PixelsToTwips(fm.horizontalAdvance(plain) + 8));
    // Never narrower than the widest, never wider than its characters.
    EXPECT_GE(g.ColWidth(2), PixelsToTwips(widest(2)));
    EXPECT_LE(g.ColWidth(2), PixelsToTwips(summed(kerned + QStringLiteral("200")) + 8));
}

TEST(Grid, CellPicturesAreDrawnAndNotSaved) {
    VsGrid g;
    g.setCols(2);
    g.setRows(3);
    g.setFixedRows(1);
    QImage plus(11, 11, QImage::Format_RGB32);
    plus.fill(Qt::white);
    g.setCell(CellProp::Picture, 1, 0, 2, 1, plus);
    EXPECT_EQ(g.Cell(CellProp::Picture, 2, 1).value<QImage>().size(), QSize(11, 11));
    EXPECT_FALSE(g.gridModel()->data(g.gridModel()->index(1, 0), Qt::DecorationRole).isNull());
    g.setCell(CellProp::Picture, 1, 0, QImage());
    EXPECT_TRUE(g.gridModel()->data(g.gridModel()->index(1, 0), Qt::DecorationRole).isNull());
    // The grid file keeps texts and styles, not pictures.
    VsGridModel copy;
    ASSERT_TRUE(copy.deserialize(g.gridModel()->serialize()));
    EXPECT_TRUE(copy.data(copy.index(2, 1), Qt::DecorationRole).isNull());
}

TEST(Grid, AutoSizeMeasuresNumbersAsShownAndEachFontApart) {
    VsGrid g;
    g.setCols(2);
    g.setRows(6);
    g.setFixedRows(1);
    g.setColFormat(0, QStringLiteral("#,##0.00"));
    const QStringList numbers = {QStringLiteral("5"), QStringLiteral("123456.5"), QStringLiteral("-7"),
                                 QStringLiteral("text")};
    for (int r = 0; r < numbers.size(); ++r) g.setTextMatrix(r + 1, 0, numbers[r]);
    g.setTextMatrix(5, 1, QStringLiteral("12/03/2024"));
    g.setTextMatrix(4, 1, QStringLiteral("שורה"));
    g.AutoSize(0, 1);
    const QFontMetrics fm(g.gridModel()->cellFont(1, 0));
    const int widest = std::max(fm.horizontalAdvance(QStringLiteral("123,456.50")), fm.horizontalAdvance(QStringLiteral("text")));
    EXPECT_EQ(g.ColWidth(0), PixelsToTwips(widest + 8));
    const int date = fm.horizontalAdvance(QStringLiteral("12/03/2024"));
    EXPECT_EQ(g.ColWidth(1), PixelsToTwips(std::max(date, fm.horizontalAdvance(QStringLiteral("שורה"))) + 8));
    // A number in a larger font of its own is measured in that font.
    g.setCell(CellProp::FontSize, 2, 0, 20.0);
    g.AutoSize(0, 0);
    EXPECT_EQ(g.ColWidth(0),
              PixelsToTwips(QFontMetrics(g.gridModel()->cellFont(2, 0)).horizontalAdvance(QStringLiteral("123,456.50")) + 8));
}

TEST(Grid, HiddenRowsFollowASortAndTheRedrawOfManyRows) {
    VsGrid g;
    g.setCols(2);
    g.setRows(1 + 2000);
    g.setFixedRows(1);
    g.setRedraw(false);
    for (int r = 1; r <= 2000; ++r) {
        g.setTextMatrix(r, 0, QString::number(2001 - r));
        g.setRowHidden(r, r % 3 == 0);
    }
    g.setRedraw(true);
    for (int r = 1; r <= 2000; ++r) ASSERT_EQ(g.isRowHidden(r), r % 3 == 0) << r;
    g.Sort(GridSort::NumericAscending, 0);
    for (int r = 1; r <= 2000; ++r) {
        const int original = 2001 - int(g.ValueMatrix(r, 0));
        ASSERT_EQ(g.RowHidden(r), original % 3 == 0) << r;
        ASSERT_EQ(g.isRowHidden(r), g.RowHidden(r)) << r;   // the view shows what the grid holds
    }
    EXPECT_TRUE(g.verticalHeader()->updatesEnabled());
    EXPECT_EQ(g.rowHeight(1), TwipsToPixels(g.RowHeight(1)));
}

TEST(Grid, HiddenRowsLeaveInOnePass) {
    VsGrid g;
    g.setCols(2);
    g.setRows(1 + 9);
    g.setFixedRows(1);
    for (int r = 1; r <= 9; ++r) {
        g.setTextMatrix(r, 0, QString::number(r));
        g.setCell(CellProp::FontBold, r, 1, r == 8);
        g.setRowHidden(r, r % 3 != 2);   // 2, 5 and 8 stay
    }
    EXPECT_EQ(g.RemoveHiddenRows(1), 6);
    ASSERT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("2"));
    EXPECT_EQ(g.TextMatrix(3, 0), QStringLiteral("8"));
    EXPECT_TRUE(g.Cell(CellProp::FontBold, 3, 1).toBool());   // styles go with their rows
    EXPECT_FALSE(g.Cell(CellProp::FontBold, 2, 1).toBool());
    for (int r = 1; r < 4; ++r) EXPECT_FALSE(g.RowHidden(r));
    EXPECT_EQ(g.RemoveHiddenRows(1), 0);
}

namespace {
// The look a grid's delegate gives a cell, as the view asks for it.
struct CellLook : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
};
QStyleOptionViewItem LookOf(VsGrid& g, int row, int col) {
    QStyleOptionViewItem option;
    option.initFrom(g.viewport());
    option.widget = &g;
    option.font = g.font();
    option.rect = g.visualRect(g.model()->index(row, col));
    const QModelIndex index = g.model()->index(row, col);
    auto* delegate = static_cast<QStyledItemDelegate*>(g.itemDelegateForIndex(index));
    (delegate->*(&CellLook::initStyleOption))(&option, index);
    return option;
}
} // namespace

// A text a little wider than its column in this face (the payment type of
// the payments grid in its 1170 twips) shows whole in a smaller size; a text
// far wider is cut as before, and one that fits keeps the grid's font.
TEST(GridCells, ATextALittleWiderThanItsCellShowsWhole) {
    VsGrid g;
    g.setCols(1);
    g.setRows(4);
    g.setFixedRows(1);
    g.setColWidth(0, 1170);
    const QString card = QStringLiteral("3-כרטיס אשראי");
    g.setTextMatrix(1, 0, card);
    g.setTextMatrix(2, 0, QStringLiteral("1-מזומן"));
    g.setTextMatrix(3, 0, QStringLiteral("פרטי התקבול של המחאה ארוכה מאוד מאוד"));
    g.resize(300, 200);
    g.show();
    QCoreApplication::processEvents();
    const QStyleOptionViewItem shown = LookOf(g, 1, 0);
    const int margin = 2 * (g.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &g) + 1);
    const int room = shown.rect.width() - margin;
    ASSERT_GT(QFontMetricsF(g.font()).horizontalAdvance(card), room) << "the face here is wider than the widths' own";
    EXPECT_LE(QFontMetricsF(shown.font).horizontalAdvance(card), room);
    EXPECT_LT(shown.font.pointSizeF(), g.font().pointSizeF());
    EXPECT_EQ(LookOf(g, 2, 0).font, g.font());
    EXPECT_EQ(LookOf(g, 3, 0).font, g.font());
}
