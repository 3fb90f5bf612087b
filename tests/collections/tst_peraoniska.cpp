// The open transaction accounts picker of a tax invoice/receipt: its list,
// the marking rules, the terms filter, the hand-over into the lines grid and
// what the save of the document then writes.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "PickerFixture.h"
#include "collections/openitempick.h"
#include "platform/VbKeys.h"

using namespace kem;
using namespace kem::test;

namespace {

// Helpers over the picker now open. They look it up at each call, since confirming or cancelling
// closes it and current() is then null; list(), total() and click() need it open, while lines()
// belongs to the issuing window and can still be read afterwards.
struct PeraonIska : PickerFixture {
    frmPeraonIska* picker() const { return frmPeraonIska::current(); }
    VsGrid* list() const { return grid(picker(), "vsSI"); }
    VsGrid* lines() const { return window->linesGrid(); }
    QString total() const { return picker()->findChild<QLabel*>("lblMiztaber")->text(); }
    void click(const char* button) const { picker()->findChild<QPushButton*>(button)->click(); }
    // The rows of the list as "kodrm:mispariska:schoom:schoomleperaon".
    QStringList rows() const {
        // Rows 0 and 1 are skipped. In the first field 1 marks an account's header and 2 one of
        // its lines; an empty cell leaves nothing between its colons.
        QStringList out;
        for (int r = 2; r < list()->Rows(); ++r)
            out << cell(list(), r, "kodrm") + ":" + cell(list(), r, "mispariska") + ":" + cell(list(), r, "schoom") +
                       ":" + cell(list(), r, "schoomleperaon");
        return out;
    }
};

// Each line is given as gross, net, paid so far and income code, and what is open is gross less
// paid. Account 100 shows 117 - 17 = 100 and 234 - 234 = 0, so its header reads 351 in all and 100
// open.
TEST_F(PeraonIska, ListsTheCustomersOpenAccountsFromTheFirstOpenOne) {
    const std::int32_t n = addCustomer(QStringLiteral("כהן משה"));
    const std::int32_t other = addCustomer(QStringLiteral("אחר"));
    addIska(n, 90, "לפני", {{50, 50}}, " ");          // before the first open one: never looked at
    addIska(other, 91, "אחר", {{60, 60}});            // another customer's
    addIska(n, 100, "  ייעוץ  ", {{117, 100, 17, 5, "ייעוץ יולי", 1}, {234, 200, 234, 5, "שולם", 0, "כותרת"}},
            "0", " יולי ");
    addIska(n, 101, "סגור", {{10, 10}}, "1");         // closed
    addIska(n, 102, "ריק", {{20, 20}}, " ");          // blank mark counts as open
    addIska(n, 103, "שבור", {}, "0", QString(), 999); // its first line beyond him
    issueFor(n);
    ASSERT_NE(picker(), nullptr);
    // Accounts 90 and 91 took header records 1 and 2. Account 90 has the same blank mark as 102,
    // which is listed; it is missing because the list starts at record 3.
    EXPECT_EQ(gPeraonFirstRecord, 3);
    EXPECT_FALSE(window->isVisible()) << "the issuing window waits hidden";
    EXPECT_EQ(picker()->windowTitle(), QStringLiteral("פרוט חשבונות עסקה לפרעון ללקוח מספר 1-כהן משה"));
    EXPECT_EQ(rows(), (QStringList{"1:100:351:100", "2:100:117:100", "2:100:234:0", "1:102:20:20", "2:102:20:20",
                                   "1:::"}));
    VsGrid* g = list();
    EXPECT_EQ(cell(g, 2, "date"), "01/07/2024");
    EXPECT_EQ(cell(g, 2, "pratim"), QStringLiteral("ייעוץ"));
    EXPECT_EQ(cell(g, 2, "pratimavurnosaf"), QStringLiteral("יולי"));
    // Header and line records are numbered apart. Both are 3 here because accounts 90 and 91 each
    // wrote one header and one line before.
    EXPECT_EQ(cell(g, 2, "sidurirashi"), "3");
    EXPECT_EQ(cell(g, 2, "sidurimishni"), "3") << "the header names its first line";
    EXPECT_EQ(cell(g, 3, "sidurimishni"), "3");
    // The header's details come trimmed, while a line's keep the padding of their 40 characters,
    // so a comparison with a line must pad as well.
    EXPECT_EQ(cell(g, 3, "pratim"), QStringLiteral("ייעוץ יולי").leftJustified(40)) << "details as stored";
    EXPECT_EQ(cell(g, 3, "kodhachnasa"), "5");
    EXPECT_EQ(cell(g, 3, "lelo"), "100");
    EXPECT_EQ(cell(g, 3, "koteretpm"), QStringLiteral("שיעורים")) << "the short details of its code";
    EXPECT_EQ(cell(g, 4, "koteretpm"), QStringLiteral("כותרת")) << "the line's own heading first";
    EXPECT_EQ(g->Cell(CellProp::BackColor, 2, 6).value<QColor>(), QColor(0, 128, 0));
    EXPECT_EQ(g->Cell(CellProp::ForeColor, 2, 0).value<QColor>(), QColor(255, 255, 255));
    EXPECT_EQ(total(), "0.00");
    EXPECT_EQ(g->Row(), 2);
}

// The three faults of the picker: a header's amount repaid now is the sum of
// its lines and cannot be typed, so an account is never named repaid in
// full with nothing paid; what is hidden is neither counted nor handed over.
TEST_F(PeraonIska, AHeaderIsTheSumOfItsLinesAndClosesOnlyWhatIsPaid) {
    // The account fills row 2 with its header and rows 3 and 4 with its lines.
    const std::int32_t n = addCustomer();
    addIska(n, 100, "א", {{117, 100}, {234, 200}});
    issueFor(n);
    VsGrid* g = list();
    // The header's amount cannot be typed, marked or not.
    EXPECT_FALSE(type(g, 2, "schoomnifra", "351"));
    // Marking the header marks both lines with what they have open, 117 + 234 = 351.
    tick(g, 2, "simuniska");
    EXPECT_EQ(cell(g, 2, "schoomnifra"), "351");
    EXPECT_FALSE(type(g, 2, "schoomnifra", "351"));
    EXPECT_TRUE(ui.shown.isEmpty()) << "refused without a message";
    // Both lines cleared: the header stays marked with nothing paid.
    tick(g, 3, "simuniska");
    tick(g, 4, "simuniska");
    EXPECT_TRUE(checked(g, 2, "simuniska"));
    EXPECT_EQ(cell(g, 2, "schoomnifra"), "0");
    EXPECT_EQ(total(), "0.00");
    click("cmdIshoor");
    // Neither an amount nor the record of an account repaid in full may reach the document: the
    // header is still marked, but its lines are not.
    for (int r = 2; r < lines()->Rows(); ++r) {
        EXPECT_TRUE(cell(lines(), r, "sidurirashiiskanifrea").isEmpty()) << r;
        EXPECT_TRUE(cell(lines(), r, "schoomkollelmam").isEmpty()) << r;
    }
}

// The first line has 117 - 117 = 0 open. The second has no amount and code 99, which makes it a
// remark that goes over in spite of its zero.
TEST_F(PeraonIska, AnAccountPaidBeforeIsClosedWithoutALineAndARemarkLineGoesWithIt) {
    const std::int32_t n = addCustomer();
    addIska(n, 100, "שולם", {{117, 100, 117}, {0, 0, 0, 99, "הערה"}});
    issueFor(n);
    VsGrid* g = list();
    tick(g, 2, "simuniska");
    // A marked line with nothing open shows 0, whereas an unmarked one is empty.
    EXPECT_EQ(cell(g, 3, "schoomnifra"), "0");
    click("cmdIshoor");
    EXPECT_EQ(cell(lines(), 2, "kodhachnasa"), "99") << "only the remark line goes over";
    EXPECT_EQ(cell(lines(), 2, "schoomkollelmam"), "0");
    // This cell holds the header's record number, not a yes or no. It is set although nothing is
    // paid now, because nothing was left open.
    EXPECT_EQ(cell(lines(), 2, "sidurirashiiskanifrea"), "1") << "the account is named repaid in full";
    EXPECT_TRUE(cell(lines(), 3, "kodhachnasa").isEmpty());
}

TEST_F(PeraonIska, MarkingLinesAndAccountsKeepsTheHeaderAndTheTotal) {
    const std::int32_t n = addCustomer();
    addIska(n, 100, "א", {{117, 100}, {500, 500, 0, 7}});
    issueFor(n);
    VsGrid* g = list();
    // A line marked alone marks its account and waits for a smaller amount.
    tick(g, 4, "simuniska");
    EXPECT_TRUE(checked(g, 2, "simuniska"));
    EXPECT_EQ(cell(g, 4, "schoomnifra"), "500");
    // The cursor moves to the amount of the line just marked, ready for a smaller one to be typed.
    EXPECT_EQ(g->Col(), col(g, "schoomnifra"));
    EXPECT_EQ(g->Row(), 4);
    EXPECT_EQ(total(), "500.00");
    // Typing in a line not marked is refused with a message.
    EXPECT_FALSE(type(g, 3, "schoomnifra", "5"));
    EXPECT_EQ(ui.lastText(), QStringLiteral("כדי שתוכל לסמן סכום נפרע\r\nנא סמן קודם וי בטור שישי"));
    // A partial amount; only digits and the point can be typed.
    ASSERT_TRUE(type(g, 4, "schoomnifra", "200"));
    // The key goes to the handler by reference, and a handler that refuses it sets it to 0.
    // Emitting the signal types nothing, so the amount is still 200 once the edit ends.
    g->EditCell();
    for (int key : {int('-'), int('a'), int('3')}) {
        int k = key;
        emit g->KeyPressEdit(4, col(g, "schoomnifra"), k);
        EXPECT_EQ(k, key == '3' ? key : 0) << char(key);
    }
    g->FinishEditing(true);
    EXPECT_EQ(cell(g, 2, "schoomnifra"), "200");
    EXPECT_EQ(total(), "200.00");
    // Unmarking the account clears it whole.
    tick(g, 2, "simuniska");
    EXPECT_FALSE(checked(g, 4, "simuniska"));
    EXPECT_TRUE(cell(g, 4, "schoomnifra").isEmpty());
    EXPECT_EQ(total(), "0.00");
    // Mark all, clear all.
    click("cmdAll");
    // Mark all starts again from the open amounts, 117 + 500 = 617; the 200 typed before is not
    // kept.
    EXPECT_EQ(total(), "617.00");
    EXPECT_EQ(cell(g, 2, "schoomnifra"), "617");
    click("cmdBitulAll");
    EXPECT_EQ(total(), "0.00");
    EXPECT_FALSE(checked(g, 2, "simuniska"));
    // Other columns cannot be edited.
    EXPECT_FALSE(type(g, 3, "pratim", "x"));
}

// Follows one repayment from the mark to the files: the picker limits the amount, the confirm
// splits it into net and VAT and fills the lines grid, and the save writes the payment back to the
// account.
TEST_F(PeraonIska, PartialPaymentAtTheDocumentsRateAndWhatTheSaveWrites) {
    const std::int32_t n = addCustomer();
    addIska(n, 100, "עבודות", {{117, 100, 17, 5, "ייעוץ"}}, "0", "יולי");
    issueFor(n);
    // Set before the confirm, which is when the amount is split at this rate.
    gVatRate[0] = 17;
    VsGrid* g = list();
    tick(g, 3, "simuniska");
    EXPECT_EQ(cell(g, 3, "schoomnifra"), "100");
    // More than is open: refused and back to the open amount.
    g->EditCell();
    ASSERT_TRUE(g->IsEditing());
    g->setEditText("200");
    // 200 is more than the 100 open, so the edit refuses to end and its text returns to 100. The
    // editor stays open on row 3, which the confirm below relies on.
    EXPECT_FALSE(g->FinishEditing());
    EXPECT_EQ(ui.lastText(), QStringLiteral("רשמת סכום כנפרע בשורה\r\nבסכום הגבוה מהסכום לפרעון שבטור החמישי"));
    EXPECT_EQ(g->EditText(), "100");
    EXPECT_EQ(g->Row(), 3);
    click("cmdIshoor");  // takes the amount being typed
    EXPECT_EQ(picker(), nullptr);
    EXPECT_TRUE(window->isVisible());

    VsGrid* l = lines();
    EXPECT_EQ(cell(l, 2, "siduri"), "1");
    EXPECT_EQ(cell(l, 2, "kodhachnasa"), "5");
    EXPECT_EQ(cell(l, 2, "shamheshbonh"), QStringLiteral("הכנסות"));
    // The repaid 100 includes VAT: 100 * 17 / 117 = 14.53, leaving 85.47 net.
    EXPECT_EQ(l->TextDisplay(2, col(l, "schoomlelomam")), "85.47");
    EXPECT_EQ(l->TextDisplay(2, col(l, "schoommam")), "14.53");
    EXPECT_EQ(cell(l, 2, "schoomkollelmam"), "100");
    EXPECT_EQ(cell(l, 2, "schoomiskanifra"), "100");
    EXPECT_EQ(cell(l, 2, "mispariskanifra"), "100");
    // The records of the line and of its header travel with the amount, so that the save can find
    // what to mark as paid.
    EXPECT_EQ(cell(l, 2, "sidurimishniiska"), "1");
    EXPECT_EQ(cell(l, 2, "sidurirashiiska"), "1");
    // 17 was paid before and 100 is paid now, which covers the 117, so the header's record is
    // named here as well.
    EXPECT_EQ(cell(l, 2, "sidurirashiiskanifrea"), "1") << "what was open is paid";
    EXPECT_EQ(child<QLineEdit>("txtAvur1")->text(), QStringLiteral("עבודות"));
    EXPECT_EQ(child<QLineEdit>("txtAvur2")->text(), QStringLiteral("יולי"));
    EXPECT_EQ(text("lblSchoomKollel"), "100.00") << "the window's totals were recomputed";

    // One cash payment of 100 matches the document's total. The cells are written directly, so
    // PrintSikumTakbul is called by hand before the save.
    VsGrid* p = window->paymentsGrid();
    p->setTextMatrix(3, 0, QStringLiteral("1-מזומן"));
    p->setTextMatrix(3, col(p, "peraon"), "15/07/2024");
    p->setTextMatrix(3, col(p, "schoomtakbul"), "100");
    window->PrintSikumTakbul();
    // The answer must be queued before the save, which asks its question while it runs.
    ui.answer(kMsgNo);  // no print
    window->cmdShmor_Click();
    ASSERT_EQ(gMismachHeadFile.count(), 1) << ui.lastText().toStdString();
    // The account's lines are in him and its headers in hir, both with records of 1024 bytes; they
    // are opened here separately to read what the save left on disk.
    RecordFile him, hir;
    him.open(gMismachPath + "him", 1024);
    hir.open(gMismachPath + "hir", 1024);
    RecMismachLine paid;
    him.read(1, paid);
    // 17 paid before plus 100 now reaches the line's 117, so the line is marked paid and, below,
    // its header closed.
    EXPECT_DOUBLE_EQ(paid.PaidSoFar, 117);
    EXPECT_EQ(paid.Paid.str(), "1");
    RecMismachHead closed;
    hir.read(1, closed);
    EXPECT_EQ(closed.Closed.str(), "1");
}

// 200 of 500 leaves 300 open, so the account's record is not named as repaid in full. The net
// stays 200 although the rate is 17, because the line's code carries no VAT.
TEST_F(PeraonIska, ASmallerAmountLeavesTheAccountOpen) {
    const std::int32_t n = addCustomer();
    addIska(n, 100, "א", {{500, 500, 0, 7}});
    issueFor(n);
    gVatRate[0] = 17;
    VsGrid* g = list();
    tick(g, 3, "simuniska");
    ASSERT_TRUE(type(g, 3, "schoomnifra", "200"));
    click("cmdIshoor");
    EXPECT_EQ(cell(lines(), 2, "schoomlelomam"), "200") << "an income code free of VAT";
    EXPECT_EQ(cell(lines(), 2, "schoommam"), "0");
    EXPECT_TRUE(cell(lines(), 2, "sidurirashiiskanifrea").isEmpty());
}

TEST_F(PeraonIska, TheFilterShowsWholeAccountsAndHiddenOnesGoNowhere) {
    // Account 100 takes rows 2 and 3, account 101 rows 4 to 6; together they have 100 + 50 + 70 =
    // 220 open.
    const std::int32_t n = addCustomer();
    addIska(n, 100, "שיפוץ", {{100, 100, 0, 7, "חומרים"}});
    addIska(n, 101, "ייעוץ", {{50, 50, 0, 7, "פגישה"}, {70, 70, 0, 7, "דוח שנתי"}});
    issueFor(n);
    VsGrid* g = list();
    VsGrid* terms = grid(picker(), "vsMn");
    auto* filter = picker()->findChild<QPushButton*>("cmdIshoorHatach");
    EXPECT_FALSE(filter->isEnabled());
    EXPECT_TRUE(terms->isHidden());
    click("cmdAll");
    EXPECT_EQ(total(), "220.00");

    picker()->optIska_Click(1);
    EXPECT_TRUE(filter->isEnabled());
    EXPECT_FALSE(terms->isHidden());
    EXPECT_EQ(terms->Row(), 1);
    // Enter moves down the terms, adding a row at the end.
    const int termRows = terms->Rows();
    // Enter is pressed on the last row of the terms, the one place where the move down needs a new
    // row.
    terms->Select(termRows - 1, 0);
    int enter = kKeyReturn;
    emit terms->KeyPress(enter);
    EXPECT_EQ(terms->Rows(), termRows + 1);
    EXPECT_EQ(terms->Row(), termRows);
    // A term found in one line shows its whole account.
    terms->setTextMatrix(1, 0, QStringLiteral("דוח"));
    picker()->cmdIshoorHatach_Click();
    // Indexed from the first list row, hence r - 2 below. The term occurs in row 6, yet rows 4 and
    // 5 stay as well, since an account is shown or hidden whole.
    const QList<bool> hidden = {true, true, false, false, false};
    for (int r = 2; r < g->Rows(); ++r) EXPECT_EQ(g->RowHidden(r), hidden[r - 2]) << r;
    // 50 + 70 of the shown account; the 100 marked before the filter is left out.
    EXPECT_EQ(total(), "120.00") << "the hidden account's marks are not counted";
    // Mark all leaves the hidden account as it is; clear all clears it too.
    click("cmdBitulAll");
    click("cmdAll");
    EXPECT_FALSE(checked(g, 2, "simuniska"));
    // Puts a mark on a hidden account on purpose: neither the total here nor the confirm below may
    // take it.
    tick(g, 2, "simuniska");  // hidden and marked again
    EXPECT_EQ(total(), "120.00");

    click("cmdIshoor");
    VsGrid* l = lines();
    EXPECT_EQ(cell(l, 2, "mispariskanifra"), "101");
    EXPECT_EQ(cell(l, 3, "mispariskanifra"), "101");
    EXPECT_TRUE(cell(l, 4, "mispariskanifra").isEmpty());
    // The header's record is named on the first of the account's two lines and left empty on the
    // second, so the account is named once.
    EXPECT_EQ(cell(l, 2, "sidurirashiiskanifrea"), "2") << "only the shown account is repaid in full";
    EXPECT_TRUE(cell(l, 3, "sidurirashiiskanifrea").isEmpty());
    EXPECT_EQ(child<QLineEdit>("txtAvur1")->text(), QStringLiteral("ייעוץ")) << "from the first line handed over";
}

TEST_F(PeraonIska, NoTermsHideEverythingAndTheFirstOptionShowsItAgain) {
    const std::int32_t n = addCustomer();
    addIska(n, 100, "שיפוץ", {{100, 100}});
    issueFor(n);
    VsGrid* g = list();
    picker()->optIska_Click(1);
    // With the terms grid still empty no account matches, so header and line are both hidden.
    picker()->cmdIshoorHatach_Click();
    EXPECT_TRUE(g->RowHidden(2) && g->RowHidden(3));
    grid(picker(), "vsMn")->setTextMatrix(2, 0, QStringLiteral("x"));
    // Going back to the first option shows the rows without another confirm and hides the terms,
    // but keeps their text.
    picker()->optIska_Click(0);
    EXPECT_FALSE(g->RowHidden(2) || g->RowHidden(3));
    EXPECT_TRUE(grid(picker(), "vsMn")->isHidden());
    EXPECT_EQ(grid(picker(), "vsMn")->TextMatrix(2, 0), "x") << "the terms stay";
    EXPECT_TRUE(picker()->findChild<QRadioButton*>("optIska(0)")->isChecked());
}

// Ten lines starting at row 2 end at row 11, so the grid needs 12 rows. Their amounts run from 10
// to 19 and add up to 145.
TEST_F(PeraonIska, MoreLinesThanTheGridHoldsAppendRows) {
    const std::int32_t n = addCustomer();
    addIska(n, 100, "א",
            {{10, 10, 0, 7}, {11, 11, 0, 7}, {12, 12, 0, 7}, {13, 13, 0, 7}, {14, 14, 0, 7}, {15, 15, 0, 7},
             {16, 16, 0, 7}, {17, 17, 0, 7}, {18, 18, 0, 7}, {19, 19, 0, 7}});
    issueFor(n);
    const int rows = lines()->Rows();
    // A larger grid would already hold the ten lines, and the test would no longer prove that rows
    // are added.
    ASSERT_LT(rows, 12);
    click("cmdAll");
    click("cmdIshoor");
    EXPECT_EQ(lines()->Rows(), 12);
    EXPECT_EQ(cell(lines(), 11, "siduri"), "10");
    EXPECT_EQ(cell(lines(), 11, "schoomkollelmam"), "19");
    EXPECT_EQ(text("lblSchoomKollel"), "145.00");
}

// The customer has both an open account and a cheque, so two pickers come one after the other.
// Cancelling the first drops its mark and opens the second; the issuing window returns when that
// one closes too.
TEST_F(PeraonIska, CancellingTakesNothingAndTheChequesPickerFollows) {
    const std::int32_t n = addCustomer();
    addIska(n, 100, "א", {{100, 100}});
    addKbz(n, 500, {{kPaymentCheque, "1", 12, 345, "678", "15082024", 100}});
    issueFor(n);
    ASSERT_NE(picker(), nullptr);
    EXPECT_EQ(frmPeraonKbz::current(), nullptr) << "the accounts come first";
    tick(list(), 2, "simuniska");
    click("cmdBitul");
    EXPECT_EQ(picker(), nullptr);
    ASSERT_NE(frmPeraonKbz::current(), nullptr);
    EXPECT_FALSE(window->isVisible()) << "the issuing window stays hidden";
    EXPECT_TRUE(cell(lines(), 2, "schoomkollelmam").isEmpty());
    frmPeraonKbz::current()->cmdBitul_Click();
    EXPECT_TRUE(window->isVisible());
}

// VAT is taken out of an amount that includes it, amount * rate / (100 + rate), and the net is the
// rest.
TEST(RepaymentSplit, UsesTheDocumentsRateUnlessTheLineCarriesNoVat) {
    struct Case {
        double amount;
        bool vatFree;
        double lineNet, lineGross, rate;
        double net, vat;
    };
    // 117 at 17 gives 17, and at 18 about 17.85, although the line itself was written at 17. The
    // fourth case is free of VAT by its flag. In the last, gross and net differ by half a
    // hundredth, which counts as a line without VAT.
    const Case cases[] = {
        {117, false, 100, 117, 17, 100, 17},
        {117, false, 100, 117, 18, 117 - 117.0 * 18 / 118, 117.0 * 18 / 118},
        {100, false, 100, 117, 17, 100 - 1700.0 / 117, 1700.0 / 117},
        {100, true, 100, 117, 17, 100, 0},
        {100, false, 100, 100.005, 17, 100, 0},
    };
    for (const Case& c : cases) {
        const RepaymentSplit s = SplitRepayment(c.amount, c.vatFree, c.lineNet, c.lineGross, c.rate);
        // The split is not rounded: 1700 / 117 is compared as 14.5299..., not as the 14.53 shown
        // on screen.
        EXPECT_NEAR(s.net, c.net, 1e-9);
        EXPECT_NEAR(s.vat, c.vat, 1e-9);
    }
}

} // namespace
