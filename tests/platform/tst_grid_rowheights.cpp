// Row heights of long grids: fitting a range of rows, and the view taking
// the heights of the model.
#include <gtest/gtest.h>

#include <QHeaderView>

#include "platform/Twips.h"
#include "platform/VsGrid.h"

using namespace kem;

TEST(GridRowHeights, FittingARangeOfRowsLeavesTheOthers) {
    VsGrid g;
    g.setCols(2);
    g.setRows(1);
    g.setFixedRows(1);
    for (int r = 0; r < 10; ++r) g.AddItem(QStringLiteral("%1\tשורה").arg(r));
    for (int r = 1; r < g.Rows(); ++r) g.setRowHeight(r, 900);
    g.setCell(CellProp::FontSize, 8, 1, 30.0);
    g.AutoSize(0, 1, GridAutoSize::RowHeight, 7, 8);
    EXPECT_EQ(g.RowHeight(6), 900);
    EXPECT_EQ(g.RowHeight(9), 900);
    EXPECT_LT(g.RowHeight(7), 900);
    EXPECT_GT(g.RowHeight(8), g.RowHeight(7));
    // Without a range every row is fitted.
    g.AutoSize(0, 1, GridAutoSize::RowHeight);
    EXPECT_EQ(g.RowHeight(6), g.RowHeight(7));
}

TEST(GridRowHeights, TheViewTakesEveryHeightOfALongGrid) {
    VsGrid g;
    g.setCols(1);
    g.setRows(1);
    g.setFixedRows(1);
    g.setRedraw(false);
    for (int r = 0; r < 5000; ++r) g.AddItem(QString::number(r));
    for (int r = 1; r < g.Rows(); ++r) g.setRowHeight(r, r % 1000 == 0 ? 600 : 300);
    g.setRedraw(true);
    for (int r : {1, 999, 1000, 2500, 4000, 5000})
        EXPECT_EQ(g.verticalHeader()->sectionSize(r), TwipsToPixels(r % 1000 == 0 ? 600 : 300)) << r;
}
