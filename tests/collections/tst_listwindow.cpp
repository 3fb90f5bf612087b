// What the lists of open amounts share, on a small list of its own: the tick
// of a row, the sum of the shown amounts, the view of what is due up to and
// including today, the cut between two dates, subtotals by the sort, and the
// window's unload run once as it closes.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>

#include "collections/CollectionListWindow.h"
#include "collections/CollectionsForm.h"
#include "platform/VsGrid.h"
#include "shared/ComputerDate.h"

using namespace kem;

namespace {

// These index both kColumns and the grid's cells, so the order here must stay the order of the
// entries in kColumns.
enum { cGroup, cAmount, cTick, cDue };
// The first list row. The tests write row numbers out from it: the first row added is 3, the
// second 4, which holds as long as the empty grid has exactly kFirst rows.
constexpr int kFirst = 3;
const CellAlign R = CellAlign::RightCenter;
const ListColumn kColumns[4] = {
    {"group", 900, R, R, {u"", u"", u"קבוצה"}, false},
    {"amount", 900, R, R, {u"", u"", u"סכום"}, false},
    {"tick", 600, R, R, {u"", u"", u"סימון"}, false},
    {"due", 900, R, R, {u"", u"", u"ז.פ."}, true},
};

// A list window of four columns. It opens the protected views and sorts of the base to the tests
// through using declarations and counts how often it is unloaded.
class SmallList : public CollectionListWindow {
public:
    explicit SmallList(int* unloads = nullptr) : CollectionListWindow("frmSmallList", QStringLiteral("רשימה"), nullptr),
                                                 unloads_(unloads) {
        auto* g = new VsGrid(this);
        SetListColumns(*g, kColumns, 4, kFirst);
        g->setColDataType(cAmount, CellType::Number);
        g->setColDataType(cTick, CellType::Boolean);
        // Here the base learns its grid, first row, tick and amount columns; ticked, isListRow and
        // shownAmount are later called without them.
        setList(g, kFirst, cTick, cAmount);
    }
    // Rows of (group, amount, due key), in this order.
    void add(const QString& group, double amount, const QString& due) {
        // Taken before the grid grows, so r is the index of the row about to be appended.
        const int r = list_->Rows();
        list_->setRows(r + 1);
        list_->setTextMatrix(r, cGroup, group);
        list_->setTextMatrix(r, cAmount, QString::number(amount));
        list_->setTextMatrix(r, cDue, due);
        setTicked(r, false);
    }
    QList<int> shownRows() const {
        QList<int> out;
        for (int r = kFirst; r < list_->Rows(); ++r)
            if (!list_->RowHidden(r)) out << r;
        return out;
    }
    using CollectionListWindow::showDueBetween;
    using CollectionListWindow::showDueUpToToday;
    using CollectionListWindow::showSubtotals;
    using CollectionListWindow::sortList;

protected:
    // Replaces the base's unload without calling it; a window built without a counter counts
    // nothing.
    void unload() override {
        if (unloads_) ++*unloads_;
    }

private:
    // Borrowed from the test, so the counter must outlive the window.
    int* unloads_;
};

class ListWindow : public ::testing::Test {
protected:
    // The date in force is saved in before_ before the body sets 15 March 2026, and the destructor
    // puts it back for the tests that follow.
    ListWindow() : before_(ComputerDate()) { SetComputerDateForTests(QDate(2026, 3, 15)); }
    ~ListWindow() override { SetComputerDateForTests(before_); }
    QDate before_;
};

} // namespace

TEST_F(ListWindow, TheDueViewKeepsWhatIsDueTodayAndHidesWhatIsDueTomorrow) {
    // The keys are year, month, day, so their order as text is their order as dates; a key equal
    // to today is not after today.
    EXPECT_FALSE(DueAfterToday(QStringLiteral("20260315"), QStringLiteral("20260315")));
    EXPECT_TRUE(DueAfterToday(QStringLiteral("20260316"), QStringLiteral("20260315")));
    EXPECT_EQ(TodayKey().toStdString(), "20260315");
    EXPECT_EQ(TodayOnScreen().toStdString(), "15-03-2026");

    SmallList w;
    w.add(QStringLiteral("א"), 100, QStringLiteral("20260314"));
    w.add(QStringLiteral("א"), 20, QStringLiteral("20260315"));
    w.add(QStringLiteral("ב"), 3, QStringLiteral("20260316"));
    QList<int> counted;
    // Row 5, due on the 16th, is hidden and the callback is not run for it; 100 + 20 leaves 120.
    w.showDueUpToToday(false, cDue, [&](int r) { counted << r; });
    EXPECT_EQ(w.shownRows(), (QList<int>{3, 4}));
    EXPECT_EQ(counted, (QList<int>{3, 4}));
    EXPECT_DOUBLE_EQ(w.shownAmount(), 120);
    // With true the hidden row returns, and the sum is 120 + 3 = 123.
    w.showDueUpToToday(true, cDue);
    EXPECT_EQ(w.shownRows(), (QList<int>{3, 4, 5}));
    EXPECT_DOUBLE_EQ(w.shownAmount(), 123);
}

TEST_F(ListWindow, TheDateCutHoldsBothOfItsEnds) {
    SmallList w;
    // These become rows 3 to 7. The first and last lie one day outside the cut, so an end treated
    // wrongly would show at once.
    for (const char* due : {"20260131", "20260201", "20260215", "20260228", "20260301"})
        w.add(QStringLiteral("א"), 1, QString::fromLatin1(due));
    QList<int> counted;
    w.showDueBetween(20260201, 20260228, cDue, [&](int r) { counted << r; });
    EXPECT_EQ(w.shownRows(), (QList<int>{4, 5, 6}));
    EXPECT_EQ(counted, (QList<int>{4, 5, 6}));
}

TEST_F(ListWindow, SubtotalsSumEachGroupOfTheShownRowsAndAreNoListRows) {
    SmallList w;
    w.add(QStringLiteral("ב"), 5, QStringLiteral("20260301"));
    w.add(QStringLiteral("א"), 10.5, QStringLiteral("20260301"));
    w.add(QStringLiteral("א"), 7, QStringLiteral("20260401"));  // due later: hidden, leaves the list
    w.add(QStringLiteral("ב"), 2.25, QStringLiteral("20260302"));
    w.add(QStringLiteral("א"), 4, QStringLiteral("20260303"));
    w.showDueUpToToday(false, cDue);
    // The rows were added as ב, א, א, ב; the sort brings each group together before the subtotals
    // are asked for.
    w.sortList(cGroup, GridSort::TextAscending);
    w.showSubtotals(cGroup);
    VsGrid* g = w.grid();
    // א 10.5, א 4, subtotal 14.5, ב 5, ב 2.25, subtotal 7.25
    ASSERT_EQ(g->Rows(), kFirst + 6);
    const QList<int> subtotals{kFirst + 2, kFirst + 5};
    for (int r = kFirst; r < g->Rows(); ++r) {
        EXPECT_EQ(g->IsSubtotal(r), subtotals.contains(r)) << r;
        EXPECT_EQ(w.isListRow(r), !subtotals.contains(r)) << r;
    }
    EXPECT_DOUBLE_EQ(g->ValueMatrix(kFirst + 2, cAmount), 14.5);
    EXPECT_DOUBLE_EQ(g->ValueMatrix(kFirst + 5, cAmount), 7.25);
    EXPECT_EQ(g->TextMatrix(kFirst + 2, cGroup).toStdString(), "סהכ");
    // The shown amounts are the rows', never the subtotals' as well.
    EXPECT_DOUBLE_EQ(w.shownAmount(), 21.75);
}

TEST_F(ListWindow, ASortWithoutAGroupOnlyDropsTheHiddenRows) {
    SmallList w;
    w.add(QStringLiteral("א"), 1, QStringLiteral("20260301"));
    w.add(QStringLiteral("א"), 2, QStringLiteral("20260401"));
    w.add(QStringLiteral("ב"), 3, QStringLiteral("20260302"));
    w.showDueUpToToday(false, cDue);
    // Minus one stands for no group: the hidden row of 2 goes, no subtotal comes, and 1 + 3 = 4
    // remains.
    w.showSubtotals(-1);
    VsGrid* g = w.grid();
    ASSERT_EQ(g->Rows(), kFirst + 2);
    EXPECT_FALSE(g->IsSubtotal(kFirst + 1));
    EXPECT_DOUBLE_EQ(w.shownAmount(), 4);
}

TEST_F(ListWindow, TheTickOfARowAndTheCloseThatUnloadsOnce) {
    int unloads = 0;
    // On the heap because closing deletes the window; the QPointer turns null when that happens.
    QPointer<SmallList> w = new SmallList(&unloads);
    w->add(QStringLiteral("א"), 1, QStringLiteral("20260301"));
    w->add(QStringLiteral("א"), 2, QStringLiteral("20260301"));
    w->setTicked(kFirst + 1, true);
    EXPECT_FALSE(w->ticked(kFirst));
    EXPECT_TRUE(w->ticked(kFirst + 1));
    EXPECT_EQ(w->grid()->Cell(CellProp::Checked, kFirst + 1, cTick).toInt(), int(CellCheck::Checked));
    w->setTicked(kFirst + 1, false);
    EXPECT_FALSE(w->ticked(kFirst + 1));
    EXPECT_EQ(w->grid()->Cell(CellProp::Checked, kFirst + 1, cTick).toInt(), int(CellCheck::Unchecked));
    // The row above the first and the index one past the last are both outside the list.
    EXPECT_FALSE(w->isListRow(kFirst - 1));
    EXPECT_FALSE(w->isListRow(w->grid()->Rows()));

    w->show();
    QCloseEvent again;
    // Sent straight to the window, this event already runs the unload; the real close below must
    // not run it a second time.
    QCoreApplication::sendEvent(w, &again);
    EXPECT_EQ(unloads, 1);
    w->close();
    EXPECT_EQ(unloads, 1);
    // A deferred delete waits for an event loop, which the test does not run, so it is delivered
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}
