// The open amounts of temporary receipts: which lines are listed, the views,
// settling and reopening lines, the hand-over to the cash-box list.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "CollectionsFixture.h"
#include "collections/frmBdkKBZ.h"
#include "collections/kbz.h"
#include "shared/windowregistry.h"

using namespace kem;
using namespace kem::test;

namespace {

class Kbz : public CollectionsFixture {
protected:
    Kbz() {
        addCustomer(QStringLiteral("כהן"));
        addCustomer(QStringLiteral("לוי"));
    }
    ~Kbz() override { delete list_.data(); }
    frmBdkKBZ* openList(int mode) {
        gKbzMode = mode;
        list_ = new frmBdkKBZ;
        list_->show();
        return list_;
    }
    VsGrid* g() const { return list_->grid(); }
    int c(const char* key) const { return list_->col(key); }
    int rowOfLine(std::int32_t line) const {
        for (int r = 3; r < g()->Rows(); ++r)
            if (list_->isLineRow(r) && int(g()->ValueMatrix(r, c("sidurimishni"))) == line) return r;
        return -1;
    }
    QList<int> shownLines() const {
        QList<int> out;
        for (int r = 3; r < g()->Rows(); ++r)
            if (list_->isLineRow(r) && !g()->RowHidden(r)) out << int(g()->ValueMatrix(r, c("sidurimishni")));
        return out;
    }
    void tick(std::int32_t line, bool on) {
        g()->setCell(CellProp::Checked, rowOfLine(line), c("SimunKbz"), int(on ? CellCheck::Checked : CellCheck::Unchecked));
    }
    QPointer<frmBdkKBZ> list_;
};

TEST_F(Kbz, LinesListedByMode) {
    struct Case {
        double amount;
        char closed;
        std::int16_t customer;
        std::int32_t number;
        bool listed[3];   // modes 2, 3, 4
    };
    const Case cases[] = {
        {100, '0', 1, 1000, {true, true, false}},
        {0, '0', 1, 1000, {false, false, false}},     // amount 0
        {0, '1', 1, 1000, {false, false, true}},      // settled, amount 0: reopenable
        {100, '1', 1, 1000, {false, false, true}},
        {100, '0', 0, 1000, {false, false, false}},   // customer 0
        {100, '0', 9, 1000, {false, false, false}},   // customer beyond the index
        {100, '0', 1, 999, {false, false, false}},    // below the first number
        {100, '0', 1, 1003, {false, false, false}},   // beyond the last header
        {100, '0', 1, 0, {false, false, false}},
    };
    receipt(1000, {});
    receipt(1001, {});
    receipt(1002, {});
    for (const Case& k : cases) {
        RecKabalaLine l{};
        l.Customer = k.customer;
        l.Number = k.number;
        l.Amount = k.amount;
        l.Redeemed.bytes[0] = k.closed;
        for (int mode = 2; mode <= 4; ++mode)
            EXPECT_EQ(KbzLineListed(l, mode, 1000, 3, gLkhCount), k.listed[mode - 2])
                << k.amount << k.closed << " " << k.customer << " " << k.number << " mode " << mode;
    }
}

TEST_F(Kbz, CashLinesAreAlwaysDueAndTheDueCutHidesLaterOnes) {
    receipt(1000, {{100, 0}, {200, 5}, {300, 40, kPaymentCash, QStringLiteral("")},
                   {400, 3, kPaymentCheque, QStringLiteral("*")}, {500, 2, kPaymentCreditCard}});
    openList(kFollowDetail);
    // The cash lines (type 1, or a cheque starting with "*") come first, never hidden.
    EXPECT_EQ(shownLines(), (QList<int>{3, 4, 1}));
    EXPECT_EQ(g()->TextMatrix(rowOfLine(3), c("soogtashlum")), QStringLiteral("מזומנים"));
    EXPECT_DOUBLE_EQ(list_->shownTotal(), 800);
    EXPECT_EQ(Child<QLabel>(list_, "lblMiztaber")->text(), QStringLiteral("800.00"));
    EXPECT_TRUE(g()->ColHidden(c("SimunKbz")));
    EXPECT_TRUE(Child<QPushButton>(list_, "cmdIshoor")->isHidden());
    list_->optHafkadaClick(1);
    EXPECT_EQ(shownLines().size(), 5);
    EXPECT_DOUBLE_EQ(list_->shownTotal(), 1500);
    EXPECT_EQ(list_->windowTitle(), QStringLiteral("פרוט כל הסכומים הפתוחים בקבלות זמניות"));
    list_->OptMiunClick(7);   // amount, descending
    EXPECT_EQ(g()->ValueMatrix(3, c("schoomkbz")), 500);
    list_->OptMiunClick(3);
    list_->cmdShowSTClick();
    int totals = 0;
    for (int r = 3; r < g()->Rows(); ++r) totals += g()->IsSubtotal(r);
    EXPECT_EQ(totals, 3);   // cash, cheque, card
    list_->cmdBitulSTClick();
    EXPECT_EQ(g()->Rows(), 3 + 5);
}

TEST_F(Kbz, SettlingBothLinesOfAReceiptSettlesTheReceipt) {
    const std::int32_t a = receipt(1000, {{100}, {200}});
    const std::int32_t b = receipt(1001, {{300}, {400}});
    openList(kFollowSettle);
    tick(1, true);
    tick(2, true);
    tick(3, true);   // one line of the second receipt only
    list_->cmdIshoorClick();
    EXPECT_EQ(ui.lastText(), QStringLiteral("בוצעו הסימונים בקבלות זמניות"));
    for (int n : {1, 2, 3}) EXPECT_EQ(kdm(n).Redeemed.str(), QStringLiteral("1")) << n;
    EXPECT_EQ(kdm(4).Redeemed.str(), QStringLiteral("0"));
    EXPECT_EQ(kdr(a).Closed.str(), QStringLiteral("1"));
    EXPECT_EQ(kdr(b).Closed.str(), QStringLiteral("0"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Nothing ticked: nothing written, the message says so.
    openList(kFollowSettle);
    list_->cmdIshoorClick();
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא סימנת אף שיק ולכן לא בוצע אף סימון בקבלות זמניות"));
    EXPECT_EQ(kdm(4).Redeemed.str(), QStringLiteral("0"));
}

TEST_F(Kbz, ReopeningALineRedeemedByATaxInvoiceReceiptAsksFirst) {
    const std::int32_t head = receipt(1000, {{100, 0, kPaymentCheque, QStringLiteral("111"), '1'},
                                             {200, 0, kPaymentCheque, QStringLiteral("222"), '1'}});
    RecKabalaHead h = kdr(head);
    h.Closed.set(QStringLiteral("1"));
    gKdrFile.write(head, h);
    Movement pay;
    pay.kind = kTnaHeshKabPayment;
    pay.cheque = QStringLiteral("111");
    pay.refNumber = QStringLiteral("1000");
    pay.doc = QStringLiteral("2345");
    movement(pay);

    openList(kFollowReopen);
    tick(1, false);
    tick(2, false);
    ui.answer(kMsgNo);   // the redeemed one stays closed
    list_->cmdIshoorClick();
    ASSERT_GE(ui.shown.size(), 2);
    const MsgBoxRequest& q = ui.shown[ui.shown.size() - 2];
    EXPECT_EQ(q.buttons, MsgButtons::YesNo);
    EXPECT_EQ(q.defaultButton, 1);   // No
    EXPECT_TRUE(q.text.contains(QStringLiteral("2345")));
    EXPECT_EQ(kdm(1).Redeemed.str(), QStringLiteral("1"));
    EXPECT_EQ(kdm(2).Redeemed.str(), QStringLiteral("0"));   // settled by hand: reopened without a question
    EXPECT_EQ(kdr(head).Closed.str(), QStringLiteral("0"));
    EXPECT_EQ(ui.lastText(), QStringLiteral("בוצעו הסימונים בקבלות זמניות"));
}

TEST_F(Kbz, CancelClosesWithoutChangesAndTheCashBoxFollowsAtStartUp) {
    receipt(1000, {{100}});
    bool kupa = false;
    RegisterWindow(QStringLiteral("frmPeraonKupa"), [&kupa] { kupa = true; });
    gStartupCheck = true;
    gKupaCheckNext = true;
    openList(kFollowSettle);
    tick(1, true);
    list_->cmdBitulClick();
    EXPECT_FALSE(list_ && list_->isVisible());
    EXPECT_EQ(kdm(1).Redeemed.str(), QStringLiteral("0"));
    EXPECT_TRUE(kupa);
    EXPECT_EQ(gKupaMode, 2);
    EXPECT_FALSE(gKupaCheckNext);
    EXPECT_TRUE(gStartupCheck);   // the cash-box list clears it
}

TEST_F(Kbz, ThePrintedTableEndsWithTheShownTotal) {
    receipt(1000, {{100}, {250.5}, {900, 30}});
    openList(kFollowDetail);
    QTemporaryDir dir;
    dialogs.answerPrinter(dir.filePath(QStringLiteral("kbz.pdf")));
    VsGrid* grid = g();
    list_->cmdPrintClick();
    EXPECT_EQ(grid->FixedRows(), 7);
    EXPECT_TRUE(grid->ColHidden(c("SimunKbz")));
    const int last = grid->Rows() - 1;
    EXPECT_EQ(grid->TextMatrix(last, c("shamlakoha")), QStringLiteral("סך הכל"));
    EXPECT_EQ(grid->TextMatrix(last, c("schoomkbz")), QStringLiteral("350.50"));
    EXPECT_EQ(grid->TextMatrix(0, c("schoomkbz")), QStringLiteral("דף 1"));
    EXPECT_FALSE(list_->isVisible());
}

} // namespace
