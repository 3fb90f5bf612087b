// Rows whose texts a row source makes: the same grid as rows holding those
// texts, through every operation of the grid, and rows that take the texts
// as their own when they are written.
#include <gtest/gtest.h>

#include "platform/VsGrid.h"
#include "support/TempDrive.h"

using namespace kem;

namespace {

constexpr int kCols = 5; // id, date, details, amount (masked), kind
constexpr int kFixed = 2;

// Items of four texts each; the amount also as a number.
class Items : public GridRowSource {
public:
    std::vector<QStringList> rows;
    mutable int asked = 0;
    QString text(int item, int col) const override {
        ++asked;
        const QStringList& r = rows[std::size_t(item)];
        return col < r.size() ? r[col] : QString();
    }
    bool number(int item, int col, double& v) const override {
        if (col != 3) return false;
        return VsGridModel::parseNumber(rows[std::size_t(item)][3], &v);
    }
    // The kinds are four shared texts.
    int sharedIndex(int item, int col) const override { return col == 4 ? rows[std::size_t(item)][4].toInt() : -1; }
    QString shared(int col, int index) const override { return col == 4 ? QString::number(index) : QString(); }
};

std::vector<QStringList> SomeItems(int n) {
    std::vector<QStringList> out;
    const QStringList details = {QStringLiteral("חשבונית מס"), QStringLiteral("קבלה"), QString(),
                                 QStringLiteral("העברה בנקאית ללקוח"), QStringLiteral("abc")};
    for (int i = 0; i < n; ++i) {
        const QString date = i % 11 == 0 ? QString() : QStringLiteral("%1/%2/2024").arg(1 + i % 28).arg(1 + i % 12);
        const QString amount = i % 7 == 0 ? QString() : QString::number((i % 13) * 125.5 - 300, 'f', i % 3);
        out.push_back({QString::number(i + 1), date, details[i % 5], amount, QString::number(i % 4)});
    }
    return out;
}

void SetUpGrid(VsGrid& g) {
    g.setCols(kCols);
    g.setRows(kFixed);
    g.setFixedRows(kFixed);
    g.setColDataType(1, CellType::Date);
    g.setColFormat(3, QStringLiteral("#,##0.00"));
    for (int c = 0; c < kCols; ++c) g.setTextMatrix(0, c, QStringLiteral("h%1").arg(c));
}

// The same items as rows of their own texts and as rows of a source.
struct TwoGrids {
    VsGrid own, sourced;
    Items* items = nullptr;
    explicit TwoGrids(int n) {
        const std::vector<QStringList> data = SomeItems(n);
        SetUpGrid(own);
        SetUpGrid(sourced);
        own.setRows(kFixed + n);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < kCols; ++c) own.setTextMatrix(kFixed + i, c, data[std::size_t(i)][c]);
        auto source = std::make_unique<Items>();
        source->rows = data;
        items = source.get();
        sourced.gridModel()->setRowSource(std::move(source));
        sourced.gridModel()->appendSourceRows(0, n);
    }
    void expectSame() {
        ASSERT_EQ(own.Rows(), sourced.Rows());
        for (int r = 0; r < own.Rows(); ++r) {
            ASSERT_EQ(own.RowHidden(r), sourced.RowHidden(r)) << "row " << r;
            for (int c = 0; c < kCols; ++c) {
                ASSERT_EQ(own.TextMatrix(r, c), sourced.TextMatrix(r, c)) << r << "," << c;
                ASSERT_EQ(own.TextDisplay(r, c), sourced.TextDisplay(r, c)) << r << "," << c;
                ASSERT_EQ(own.ValueMatrix(r, c), sourced.ValueMatrix(r, c)) << r << "," << c;
            }
        }
        EXPECT_EQ(own.gridModel()->clip(0, 0, own.Rows() - 1, kCols - 1),
                  sourced.gridModel()->clip(0, 0, sourced.Rows() - 1, kCols - 1));
        EXPECT_EQ(own.gridModel()->serialize(), sourced.gridModel()->serialize());
    }
    int sourcedRows() const {
        int n = 0;
        for (int r = 0; r < sourced.Rows(); ++r) n += sourced.gridModel()->sourceItem(r) >= 0;
        return n;
    }
};

} // namespace

TEST(GridSource, RowsOfASourceAreTheGridTheirTextsWouldMake) {
    TwoGrids g(300);
    g.expectSame();
    EXPECT_EQ(g.sourcedRows(), 300);

    // Column widths from the widest text, and a search.
    g.own.AutoSize(0, kCols - 1);
    g.sourced.AutoSize(0, kCols - 1);
    for (int c = 0; c < kCols; ++c) EXPECT_EQ(g.own.ColWidth(c), g.sourced.ColWidth(c)) << "col " << c;
    EXPECT_EQ(g.own.FindRow(2, QStringLiteral("העברה"), 40), g.sourced.FindRow(2, QStringLiteral("העברה"), 40));

    // Sorts of every kind; the rows stay rows of the source.
    const QList<QList<SortKey>> sorts = {{{1, GridSort::GenericAscending}, {3, GridSort::NumericDescending}},
                                         {{2, GridSort::TextAscending}},
                                         {{2, GridSort::TextNoCaseDescending}, {0, GridSort::NumericAscending}},
                                         {{1, GridSort::DateDescending}},
                                         {{3, GridSort::GenericAscending}}};
    for (const QList<SortKey>& keys : sorts) {
        g.own.Sort(kFixed, g.own.Rows() - 1, keys);
        g.sourced.Sort(kFixed, g.sourced.Rows() - 1, keys);
        g.expectSame();
    }
    EXPECT_EQ(g.sourcedRows(), 300);

    // Subtotals, and rows hidden and taken out.
    for (VsGrid* v : {&g.own, &g.sourced}) {
        v->Subtotal(SubtotalFunc::Sum, 4, 3, QStringLiteral("#,##0.00"), QColor(255, 0, 0), QColor(255, 255, 255),
                    true, QStringLiteral("סה\"כ"));
    }
    g.expectSame();
    for (VsGrid* v : {&g.own, &g.sourced}) v->Subtotal(SubtotalFunc::Clear);
    g.expectSame();
    for (VsGrid* v : {&g.own, &g.sourced}) {
        for (int r = kFixed; r < v->Rows(); r += 3) v->setRowHidden(r, true);
        v->AddItem(QStringLiteral("x\t\tשורה חדשה\t5"), kFixed + 10);
        v->RemoveItem(kFixed + 20);
    }
    g.expectSame();
    for (VsGrid* v : {&g.own, &g.sourced}) v->RemoveHiddenRows(kFixed);
    g.expectSame();
    // Only what was written left the source.
    EXPECT_EQ(g.sourcedRows(), g.sourced.Rows() - kFixed - 1);
}

TEST(GridSource, ARowWrittenOrReferencedTakesItsTextsAsItsOwn) {
    TwoGrids g(20);
    VsGridModel* m = g.sourced.gridModel();
    const int r = kFixed + 4;
    ASSERT_EQ(m->sourceItem(r), 4);

    // Writing one cell keeps the row's other texts.
    g.own.setTextMatrix(r, 2, QStringLiteral("נכתב"));
    g.sourced.setTextMatrix(r, 2, QStringLiteral("נכתב"));
    EXPECT_EQ(m->sourceItem(r), -1);
    g.expectSame();
    // A reference into a row's text makes the row keep its texts.
    const QString& held = m->text(r + 1, 2);
    EXPECT_EQ(m->sourceItem(r + 1), -1);
    EXPECT_EQ(held, g.own.TextMatrix(r + 1, 2));

    // Rows of the source show what the source holds now; the rows that
    // keep their texts do not change.
    g.items->rows[3][2] = QStringLiteral("אחר");
    g.items->rows[4][2] = QStringLiteral("אחר");
    m->sourceChanged(kFixed, 2, kFixed + 19, 2);
    EXPECT_EQ(g.sourced.TextMatrix(kFixed + 3, 2), QStringLiteral("אחר"));
    EXPECT_EQ(g.sourced.TextMatrix(r, 2), QStringLiteral("נכתב"));

    // Reading, showing, copying and saving a row take no texts for it.
    const int asked = g.items->asked;
    (void)g.sourced.TextMatrix(kFixed + 7, 1);
    (void)g.sourced.TextDisplay(kFixed + 7, 3);
    (void)g.sourced.gridModel()->serialize();
    EXPECT_GT(g.items->asked, asked);
    EXPECT_EQ(m->sourceItem(kFixed + 7), 7);

    // Another column: the rows of the source have it empty.
    g.sourced.setCols(kCols + 1);
    EXPECT_EQ(g.sourced.TextMatrix(kFixed + 7, kCols), QString());
    EXPECT_EQ(g.sourced.TextMatrix(kFixed + 7, 2), g.items->rows[7][2]);

    // Another source: the rows of the first keep their texts.
    const QString before = g.sourced.TextMatrix(kFixed + 9, 2);
    m->setRowSource(std::make_unique<Items>());
    EXPECT_EQ(m->sourceItem(kFixed + 9), -1);
    EXPECT_EQ(g.sourced.TextMatrix(kFixed + 9, 2), before);
}

TEST(GridSource, ASavedGridLoadsAsRowsOfTheirOwn) {
    test::TempDrive drive;
    TwoGrids g(50);
    ASSERT_TRUE(g.sourced.SaveGrid(QStringLiteral("source.gkr")));
    VsGrid loaded;
    ASSERT_TRUE(loaded.LoadGrid(QStringLiteral("source.gkr")));
    ASSERT_EQ(loaded.Rows(), g.own.Rows());
    for (int r = 0; r < loaded.Rows(); ++r) {
        EXPECT_EQ(loaded.gridModel()->sourceItem(r), -1);
        for (int c = 0; c < kCols; ++c) ASSERT_EQ(loaded.TextMatrix(r, c), g.own.TextMatrix(r, c));
    }
}
