// The annual VAT comparison: the reported figures in the grid and in the
// month records, the balance check, and the comparison with the books.
#include <gtest/gtest.h>

#include <QPointer>

#include "VatFixture.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "vat/VatCompare.h"
#include "vat/frmHdpMamCompare.h"

using namespace kem;
using namespace kem::test;

namespace {

struct CompareWindow {
    CompareWindow() : w(frmHdpMamCompare::ShowHdpMamCompare()) {}
    ~CompareWindow() {
        if (w) {
            gDirty = false;
            delete w.data();
        }
    }
    frmHdpMamCompare* operator->() const { return w.data(); }
    VsGrid* grid() const { return w->grid(); }
    void type(int month, const QList<int>& values) {
        for (int k = 1; k <= values.size(); ++k) grid()->setTextMatrix(month + 2, k, QString::number(values[k - 1]));
        gDirty = true;
    }
    QPointer<frmHdpMamCompare> w;
};

class VatCompareTest : public ::testing::Test, public VatFixture {
protected:
    VatCompareTest() { journal({{1, 1, 117, 17}}); }
};

} // namespace

TEST_F(VatCompareTest, TheGridShowsTheReportedFiguresAndEnterWalksThroughTheMonths) {
    StoreReportedVat(3, {0, 1000, 10000, 1700, 200, 300, 1200});
    CompareWindow w;
    EXPECT_EQ(w.grid()->TextMatrix(5, 2), QStringLiteral("10000"));
    EXPECT_EQ(w.grid()->TextMatrix(5, 6), QStringLiteral("1200"));
    EXPECT_EQ(w.grid()->TextMatrix(3, 0), QStringLiteral("ינואר"));
    EXPECT_EQ(w.grid()->Row(), 3);
    w.grid()->Select(14, 6);
    w->MoveToNextVatCell();
    EXPECT_EQ(w.grid()->Row(), 15);
    EXPECT_EQ(w.grid()->Col(), 1);
    w.grid()->Select(4, 3);
    w->MoveToNextVatCell();
    EXPECT_EQ(w.grid()->Col(), 4);
}

TEST_F(VatCompareTest, BimonthlyOnlyTheEvenMonthsAreLoadedAndSaved) {
    gRecHgdrWin.vatPeriod.set(QStringLiteral("1"));
    StoreReportedVat(1, {0, 5, 5, 5, 5, 5, 5});
    StoreReportedVat(2, {0, 1, 2, 3, 1, 1, 1});
    CompareWindow w;
    EXPECT_EQ(w.grid()->TextMatrix(3, 1), QString());
    EXPECT_EQ(w.grid()->TextMatrix(4, 1), QStringLiteral("1"));
    EXPECT_EQ(w.grid()->Row(), 4);
    w.grid()->Select(4, 6);
    w->MoveToNextVatCell();
    EXPECT_EQ(w.grid()->Row(), 6);
    w.type(4, {7, 7, 7, 1, 1, 5});
    EXPECT_TRUE(w->SaveReportedVat());
    EXPECT_EQ(ReadReportedVat(4)[1], 7);
    EXPECT_EQ(ReadReportedVat(1)[1], 5); // odd months are never written
    // An odd month cannot be typed into.
    w.grid()->Select(5, 1);
    w.grid()->EditCell();
    EXPECT_FALSE(w.grid()->IsEditing());
}

TEST_F(VatCompareTest, AWrongBalanceNamesItsMonthAndKeepsThePrintoutBack) {
    CompareWindow w;
    w.type(3, {1000, 10000, 1700, 200, 300, 1200});
    EXPECT_TRUE(w->SaveReportedVat());
    EXPECT_EQ(ReadReportedVat(3)[6], 1200);
    w.type(5, {0, 1000, 170, 0, 0, 169});
    w->cmdPrint_Click();
    EXPECT_EQ(messages().last(), WrongVatBalanceMessage(5));
    EXPECT_TRUE(messages().last().contains(QStringLiteral("בשורה של חודש מאי")));
    EXPECT_EQ(ReadReportedVat(5)[6], 169); // saved as typed
    EXPECT_EQ(w.grid()->Row(), 7);
    EXPECT_EQ(w.grid()->Col(), 1);
    EXPECT_TRUE(printed().isEmpty());
    // Printing again without a change still refuses.
    w->cmdPrint_Click();
    EXPECT_TRUE(printed().isEmpty());
}

TEST_F(VatCompareTest, ClosingWritesOnlyWhatWasEdited) {
    StoreReportedVat(2, {0, 1, 2, 3, 1, 1, 1});
    {
        CompareWindow w;
        w.grid()->setTextMatrix(4, 1, QStringLiteral("99"));
        gDirty = false;
        w->cmdBitul_Click();
    }
    EXPECT_EQ(ReadReportedVat(2)[1], 1);
    {
        CompareWindow w;
        w.grid()->setTextMatrix(4, 1, QStringLiteral("99"));
        emit w.grid()->LostFocus();
        w->cmdBitul_Click();
        EXPECT_GE(link.back, 1);
    }
    EXPECT_EQ(ReadReportedVat(2)[1], 99);
}

TEST_F(VatCompareTest, KeysAboveTheDigitsAreRefusedWhileTyping) {
    CompareWindow w;
    int key = 'a';
    const int beeps = ui.beeps;
    emit w.grid()->KeyPressEdit(3, 1, key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(ui.beeps, beeps + 1);
    gDirty = false;
    key = '-';
    emit w.grid()->KeyPressEdit(3, 1, key);
    EXPECT_EQ(key, '-');
    EXPECT_TRUE(gDirty);
}

TEST_F(VatCompareTest, TheBooksUseTheirOwnThresholdAndThePrintoutComparesThem) {
    journal({
        {1, 1, 100.05, 0.05},            // taxable here, exempt in the periodic report
        {2, 1, 1000, 0},
        {2, 4, 1170, 170},               // a sundry receipt with VAT
        {8, 2, 117, 17},
        {8, 3, 234, 34},
        {8, 9, 5000, 0},                 // no such account: no part
    });
    LoadIndexTypes();
    const VatBooks b = ComputeBooksVat();
    EXPECT_EQ(BooksVatOfMonth(b, 1, false)[2], 100);
    EXPECT_EQ(BooksVatOfMonth(b, 1, false)[1], 0);
    EXPECT_EQ(BooksVatOfMonth(b, 8, false)[6], -51);
    EXPECT_EQ(BooksVatOfMonth(b, 2, true)[2], 1100); // January and February together
    EXPECT_EQ(BooksVatOfMonth(b, 1, true)[2], 0);
    EXPECT_EQ(b.salesTotal, 2100);
    EXPECT_TRUE(b.salesIncludeSundryVat);

    CompareWindow w;
    w.type(8, {0, 0, 0, 34, 17, -51});
    w->cmdPrint_Click();
    const QStringList p = printed();
    EXPECT_TRUE(p.contains(QStringLiteral("הסכום כולל גם תקבולים ממכירת רכוש קבוע ו/או חשבוניות עצמיות")));
    EXPECT_TRUE(p.contains(QStringLiteral("דו\"ח השואתי מס ערך מוסף לשנת מס 2024")));
    EXPECT_TRUE(p.contains(QStringLiteral("-2,100")));
    // Months 1 to 7 on the first page, August on the second.
    EXPECT_EQ(pageOf(QStringLiteral("יולי")), 1);
    EXPECT_EQ(pageOf(QStringLiteral("אוגוסט")), 2);
}
