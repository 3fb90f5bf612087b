// The post-dated cheques picker of a tax invoice/receipt and the bank list of
// the payments grid: their lists, marks, hand-over and what the save of the
// document then writes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "PickerFixture.h"
#include "collections/frmKodBank.h"
#include "collections/openitempick.h"

using namespace kem;
using namespace kem::test;

namespace {

// Reaches the picker through frmPeraonKbz::current(). list(), rows() and total() dereference it,
// so they need an open picker; once it is confirmed or closed current() is null, while pays() goes
// through the issuing window and still works.
struct PeraonKbz : PickerFixture {
    frmPeraonKbz* picker() const { return frmPeraonKbz::current(); }
    VsGrid* list() const { return grid(picker(), "vsSK"); }
    VsGrid* pays() const { return window->paymentsGrid(); }
    QString total() const { return picker()->findChild<QLabel*>("lblMiztaber")->text(); }
    // The rows of the list as "kodrm:numkbz:schoomkb:misparcheck:sidurimishni".
    QStringList rows() const {
        QStringList out;
        // Rows 0 to 2 are headings, so the data start at row 3 and a list without receipts has
        // Rows() of 3.
        for (int r = 3; r < list()->Rows(); ++r)
            out << QStringList{cell(list(), r, "kodrm"), cell(list(), r, "numkbz"), cell(list(), r, "schoomkb"),
                               cell(list(), r, "misparcheck"), cell(list(), r, "sidurimishni")}
                       .join(':');
        return out;
    }
};

TEST_F(PeraonKbz, ListsOpenReceiptsWithTheirOpenLines) {
    const std::int32_t n = addCustomer(QStringLiteral("לוי"));
    const std::int32_t other = addCustomer(QStringLiteral("אחר"));
    addKbz(other, 400, {{kPaymentCheque, "1", 12, 1, "1", "01082024", 10}});
    addKbz(n, 401, {{kPaymentCheque, "2", 12, 1, "1", "01082024", 20}}, " ");  // redeemed mark blank: not open
    // A blank mark on a line leaves the line open, whereas the blank mark on receipt 401 keeps
    // that whole receipt out. The last two lines differ in their customer number, 0 and 99, and
    // the index holds just two customers.
    addKbz(n, 402, {{kPaymentCheque, "3", 12, 345, " 678 ", "15082024", 300, " "},
                    {kPaymentCash, "*", 0, 0, QStringLiteral("מזומנים"), "02072024", 50},
                    {kPaymentCheque, "5", 12, 345, "678", "15092024", 70, "1"},    // redeemed
                    {kPaymentCheque, "6", 12, 345, "678", "15102024", 0},          // no amount
                    {kPaymentCheque, "7", 12, 345, "678", "15112024", 80, "0", "x", 0},
                    {kPaymentCheque, "8", 12, 345, "678", "15112024", 90, "0", "x", 99}},
           "0", QStringLiteral("  שכר דירה  "));
    addKbz(n, 403, {{kPaymentCheque, "9", 11, 1, "1", "01082024", 40, "1"}});  // nothing open left
    open(kMismachHeshKab);
    // Taken after the window is open, so that the comparison below measures the choice of the
    // customer alone.
    const int hidden = link.hide;
    choose(n);
    ASSERT_NE(picker(), nullptr) << "no transaction account: the cheques come at once";
    EXPECT_FALSE(window->isVisible());
    EXPECT_GT(link.hide, hidden) << "the menus are hidden for it";
    EXPECT_EQ(picker()->windowTitle(), QStringLiteral("פרוט שיקים דחויים לפרעון ללקוח מספר 1-לוי"));
    // A receipt row has kodrm 1, the sum of its open lines and the record of its first line; a
    // line row has kodrm 2. The sum 520 is 300 + 50 + 80 + 90. The redeemed 70 (record 5) and the
    // zero amount (record 6) are skipped, so the records go from 4 to 7. Receipt 403 is still
    // listed, with an empty sum, though none of its lines is open.
    EXPECT_EQ(rows(), (QStringList{"1:402:520::3", "2:402:300:3:3", "2:402:50:*:4", "2:402:80:7:7",
                                   "2:402:90:8:8", "1:403:::9"}));
    VsGrid* g = list();
    EXPECT_EQ(cell(g, 3, "date"), "02/07/2024");
    // The receipt's text comes out trimmed, while the details of a line, checked below, keep their
    // full width of 40 characters.
    EXPECT_EQ(cell(g, 3, "pratim"), QStringLiteral("שכר דירה"));
    EXPECT_EQ(cell(g, 3, "sidurirashi"), "3");
    EXPECT_EQ(cell(g, 4, "sidurirashi"), "3");
    EXPECT_EQ(cell(g, 4, "soogtashlum"), "2");
    EXPECT_EQ(cell(g, 4, "misparbank"), "12");
    EXPECT_EQ(cell(g, 4, "misparsnif"), "345");
    EXPECT_EQ(cell(g, 4, "misparheshbon"), "678");
    EXPECT_EQ(cell(g, 4, "peraon"), "15/08/2024");
    EXPECT_EQ(cell(g, 4, "pratim"), QStringLiteral("שיק דחוי").leftJustified(40));
    EXPECT_EQ(cell(g, 4, "shamlakoha"), QStringLiteral("לוי"));
    // A line's customer outside the index gets no name (and no record read).
    EXPECT_TRUE(cell(g, 6, "shamlakoha").isEmpty());
    EXPECT_TRUE(cell(g, 7, "shamlakoha").isEmpty());
    EXPECT_EQ(g->Cell(CellProp::BackColor, 3, 9).value<QColor>(), QColor(0, 128, 0));
    EXPECT_EQ(total(), "0.00");
    EXPECT_EQ(g->Row(), 3);
}

TEST_F(PeraonKbz, OnlyLinesAreMarkedAndTheTotalFollows) {
    const std::int32_t n = addCustomer();
    // Gives row 3 for the receipt and rows 4 and 5 for its lines.
    addKbz(n, 402, {{kPaymentCheque, "3", 12, 345, "678", "15082024", 300},
                    {kPaymentCheque, "4", 12, 345, "678", "15092024", 200.5}});
    issueFor(n);
    VsGrid* g = list();
    tick(g, 3, "SimunKbz");
    EXPECT_FALSE(checked(g, 3, "SimunKbz")) << "a receipt's own row cannot be marked";
    EXPECT_FALSE(type(g, 4, "misparcheck", "9"));
    tick(g, 4, "SimunKbz");
    tick(g, 5, "SimunKbz");
    EXPECT_EQ(total(), "500.50");
    // A second tick takes the mark off again: 500.50 less the 300 of row 4 leaves 200.50.
    tick(g, 4, "SimunKbz");
    EXPECT_EQ(total(), "200.50");
    EXPECT_DOUBLE_EQ(picker()->markedTotal(), 200.5);
}

TEST_F(PeraonKbz, TwoChequesFillThePaymentRowsAndTheSaveRedeemsThem) {
    const std::int32_t n = addCustomer();
    // 60 and 40 make up the 100 of the document line entered further down, so the payments cover
    // the document when it is saved.
    addKbz(n, 402, {{kPaymentCheque, "3", 12, 345, "678", "15082024", 60},
                    {kPaymentCheque, "4", 12, 345, "679", "15092024", 40}});
    issueFor(n);
    VsGrid* p = pays();
    // The hand-over has no value for this column. Finding the 7 afterwards shows that the row is
    // filled cell by cell and not emptied first.
    p->setTextMatrix(3, col(p, "misparlk"), "7");  // kept
    tick(list(), 4, "SimunKbz");
    tick(list(), 5, "SimunKbz");
    // The counters are compared by difference, because opening the window and the picker may
    // already have moved them.
    const int enabled = link.enabled, back = link.back;
    // Confirming closes the picker, so list() and total() must not be used after this call.
    picker()->cmdIshoor_Click();
    EXPECT_EQ(picker(), nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(link.enabled, enabled + 1);
    EXPECT_EQ(link.back, back + 1);
    EXPECT_FALSE(link.menusShown) << "the issuing window shown again hides the main menus";
    // The last three values are the link back to the receipt: its number, the record of the line
    // and the record of the header. Receipt 402 is the first one written here, so its header is
    // record 1 and its lines are records 1 and 2.
    const QStringList row3 = {"2-המחאה", "3", "12", "345", "678", "15/08/2024", "60", "402", "1", "1"};
    const QStringList row4 = {"2-המחאה", "4", "12", "345", "679", "15/09/2024", "40", "402", "2", "1"};
    for (auto [row, want] : {std::pair{3, row3}, {4, row4}}) {
        const char* keys[] = {"soogtashlum",   "misparcheck", "misparbank",     "misparsnif",      "misparheshbon",
                              "peraon",        "schoomtakbul", "misparkbznifra", "sidurimishnikbz", "sidurirashikbz"};
        // The keys stand in the same order as the values of row3 and row4; a column added to one
        // has to be added to the others at the same place.
        for (int k = 0; k < 10; ++k) EXPECT_EQ(cell(p, row, keys[k]), want[k]) << row << " " << keys[k];
    }
    EXPECT_EQ(cell(p, 3, "misparlk"), "7");
    EXPECT_EQ(text("lblSachTakbul"), "100.00") << "the payments total was recomputed";

    // A line of 100 for the document, and the save.
    VsGrid* l = window->linesGrid();
    l->setTextMatrix(2, col(l, "kodhachnasa"), "7");
    l->setTextMatrix(2, col(l, "kodpm"), "1");
    l->setTextMatrix(2, col(l, "koteretpm"), QStringLiteral("שיעורים"));
    l->setTextMatrix(2, col(l, "pratim"), QStringLiteral("שכר דירה"));
    l->setTextMatrix(2, col(l, "schoomlelomam"), "100");
    l->setTextMatrix(2, col(l, "schoommam"), "0");
    l->setTextMatrix(2, col(l, "schoomkollelmam"), "100");
    // The cells above were filled from code, so the summing step is asked for explicitly before
    // the save.
    window->PrintSikumHesh();
    child<QLineEdit>("txtAvur1")->setText(QStringLiteral("שכר דירה"));
    // The answer has to be waiting before the click, because the question comes up while
    // cmdShmor_Click runs.
    ui.answer(kMsgNo);  // no print
    window->cmdShmor_Click();
    ASSERT_EQ(gMismachHeadFile.count(), 1) << ui.lastText().toStdString();
    // Separate handles read the receipts' line file (kdm) and header file (kdr) back, so the
    // checks concern the stored records and not the picker's own data.
    RecordFile kdm, kdr;
    kdm.open(gMismachPath + "kdm", 1024);
    kdr.open(gMismachPath + "kdr", 1024);
    for (std::int32_t rec : {1, 2}) {
        RecKabalaLine line;
        kdm.read(rec, line);
        EXPECT_EQ(line.Redeemed.str(), "1") << rec;
    }
    RecKabalaHead head;
    kdr.read(1, head);
    EXPECT_EQ(head.Closed.str(), "1") << "every line of it redeemed";
    // The document's payment lines keep their links to what they redeem.
    int linked = 0;
    // A payment with KbzLine 0 redeems nothing and is passed over. The counter is needed because
    // the loop would also succeed if no payment had a link at all.
    for (std::int32_t r = 1; r <= gKabalaLineFile.count(); ++r) {
        RecKabalaLine pay;
        gKabalaLineFile.read(r, pay);
        if (pay.KbzLine == 0) continue;
        ++linked;
        EXPECT_EQ(pay.KbzNumber, 402);
        // Cheque 3 was stored as line record 1 and cheque 4 as record 2. The cheque field is
        // trimmed before it is compared.
        EXPECT_EQ(pay.KbzLine, pay.Cheque.trimmed() == "3" ? 1 : 2);
    }
    EXPECT_EQ(linked, 2);
}

TEST_F(PeraonKbz, LinesGoInTheirOrderAppendingRowsAndNamingTheirMeans) {
    const std::int32_t n = addCustomer();
    // The amounts run from 1 to 8 in the order of the lines, so the amount in a payment row tells
    // which line landed there. Payment code 9 is expected to come out with the same text as a
    // cheque.
    addKbz(n, 401, {{kPaymentCash, "*", 0, 0, QStringLiteral("מזומנים"), "02072024", 1},
                    {kPaymentCreditCard, "", 2, 1, QStringLiteral("ויזה"), "10082024", 2},
                    {kPaymentPromissoryNote, "", 0, 0, "", "01092024", 3},
                    {9, "", 0, 0, "", "01092024", 4}});
    addKbz(n, 402, {{kPaymentCheque, "11", 12, 1, "1", "01082024", 5}, {kPaymentCheque, "12", 12, 1, "1", "01082024", 6},
                    {kPaymentCheque, "13", 12, 1, "1", "01082024", 7}, {kPaymentCheque, "14", 12, 1, "1", "01082024", 8}});
    issueFor(n);
    VsGrid* g = list();
    // The receipts' own rows, 3 and 8, lie among the lines and refuse a mark, so the rows to tick
    // are picked by kodrm.
    for (int r = 3; r < g->Rows(); ++r)
        if (cell(g, r, "kodrm") == "2") tick(g, r, "SimunKbz");
    EXPECT_EQ(total(), "36.00");
    VsGrid* p = pays();
    // Seven rows are there for eight marked lines, so the hand-over must append one, row 10.
    ASSERT_EQ(p->Rows(), 10) << "payment rows 3 to 9";
    picker()->cmdIshoor_Click();
    EXPECT_EQ(p->Rows(), 11);
    const QStringList means = {"1-מזומן", "3-כרטיס אשראי", "7-שטר", "2-המחאה", "2-המחאה",
                               "2-המחאה", "2-המחאה", "2-המחאה"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(cell(p, 3 + i, "soogtashlum"), means[i]) << i;
        EXPECT_EQ(cell(p, 3 + i, "schoomtakbul"), QString::number(i + 1)) << i;
    }
    // Row 10 takes the eighth line, the last of receipt 402. That receipt's header is record 2,
    // since 401 took record 1.
    EXPECT_EQ(cell(p, 10, "misparkbznifra"), "402");
    EXPECT_EQ(cell(p, 10, "sidurirashikbz"), "2");
}

TEST_F(PeraonKbz, TooltipsNameTheCardCompanyAndTheDetails) {
    const std::int32_t n = addCustomer();
    // Bank code 2 stands on a card in row 4 and on a cheque in row 6, so the tooltip has to depend
    // on the means of payment and not on the code alone.
    addKbz(n, 401, {{kPaymentCreditCard, "", 2, 1, "", "10082024", 2, "0", QStringLiteral("עסקה 5")},
                    {kPaymentCreditCard, "", 5, 1, "", "10082024", 2},
                    {kPaymentCheque, "1", 2, 1, "", "10082024", 2}});
    issueFor(n);
    VsGrid* g = list();
    const int bank = col(g, "misparbank"), means = col(g, "soogtashlum"), name = col(g, "shamlakoha");
    // The handler is called with a row and a column in place of a real mouse. It remembers the
    // cell it handled last, so each step up to the final one goes to another cell.
    picker()->vsSK_MouseMove(4, bank);
    EXPECT_EQ(g->ToolTipText(), QStringLiteral("ויזה כאל"));
    picker()->vsSK_MouseMove(5, means);
    EXPECT_TRUE(g->ToolTipText().isEmpty()) << "code 5 names no company";
    picker()->vsSK_MouseMove(6, bank);
    EXPECT_TRUE(g->ToolTipText().isEmpty()) << "a cheque's bank";
    picker()->vsSK_MouseMove(4, name);
    EXPECT_EQ(g->ToolTipText(), QStringLiteral("פרטי התקבול: ") + QStringLiteral("עסקה 5").leftJustified(40));
    // The heading row clears the tooltip but does not replace the remembered cell. That is why the
    // return to row 4 below counts as the same cell and the text stays empty.
    picker()->vsSK_MouseMove(0, name);
    EXPECT_TRUE(g->ToolTipText().isEmpty());
    picker()->vsSK_MouseMove(4, name);
    EXPECT_TRUE(g->ToolTipText().isEmpty()) << "the cell handled last changes nothing";
}

TEST_F(PeraonKbz, ClosingWithoutConfirmingLeavesThePaymentsAsTheyWere) {
    const std::int32_t n = addCustomer();
    addKbz(n, 402, {{kPaymentCheque, "3", 12, 345, "678", "15082024", 60}});
    issueFor(n);
    // With a mark set there is something to discard, so empty payment cells below show that
    // closing hands nothing over.
    tick(list(), 4, "SimunKbz");
    const int enabled = link.enabled;
    picker()->close();
    EXPECT_EQ(picker(), nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(link.enabled, enabled + 1);
    EXPECT_TRUE(cell(pays(), 3, "schoomtakbul").isEmpty());
    EXPECT_TRUE(cell(pays(), 3, "misparkbznifra").isEmpty());
}

TEST_F(PeraonKbz, ACustomerOutsideTheIndexReadsNoRecord) {
    addCustomer();
    // The index holds one customer, so 99 lies beyond it. Open() is called directly and takes the
    // customer from gDocLakoach.
    gDocLakoach = 99;
    // A marker text: reading any customer record into the shared buffer would overwrite it.
    gRecLkh.name.set(QStringLiteral("לפני"));
    frmPeraonKbz::Open();
    ASSERT_NE(picker(), nullptr);
    EXPECT_EQ(picker()->windowTitle(), QStringLiteral("פרוט שיקים דחויים לפרעון ללקוח מספר 99-"));
    EXPECT_EQ(gRecLkh.name.trimmed(), QStringLiteral("לפני")) << "the record buffer is left as it was";
    EXPECT_EQ(list()->Rows(), 3);
}

// ---- The bank list ----------------------------------------------------------------------

struct KodBank : PickerFixture {
    // Opens the list from the bank cell of a cheque row of a receipt; the step
    // clicks row `row` of the list (none when 0).
    void chooseFromRow3(std::initializer_list<int> clicks) {
        // The step is registered before the double click, since the list is modal and runs inside
        // that call. The lambda copies the initializer_list but not the numbers behind it, which
        // live until the caller's statement ends, so the step must run before this method returns.
        modals.expect(QStringLiteral("frmKodBank"), [clicks](QDialog* d) {
            auto* list = static_cast<frmKodBank*>(d);
            VsGrid* g = grid(d, "vsKb");
            for (int r : clicks) {
                g->Select(r, 1);
                list->vsKb_Click();
                // Rows 4 and 5 are the banks these tests choose, and a click on them closes the
                // list. A test that chooses another bank has to add its row here.
                if (r != 4 && r != 5) {
                    EXPECT_TRUE(d->isVisible()) << r;
                }
            }
        });
        VsGrid* p = window->paymentsGrid();
        p->Select(3, col(p, "misparbank"));
        emit p->DblClick();
    }
};

TEST_F(KodBank, ABankClickedGoesIntoTheChequeRowAndTheBranchIsNext) {
    const std::int32_t n = addCustomer();
    open(kMismachKabala);
    choose(n);
    VsGrid* p = window->paymentsGrid();
    p->setTextMatrix(3, 0, QStringLiteral("2-המחאה"));
    // A bank is already entered, so the 12 found later shows that the choice replaces an existing
    // value.
    p->setTextMatrix(3, col(p, "misparbank"), "10");
    // The caption row and the empty rows leave the list open; a bank closes it.
    chooseFromRow3({16, 22, 23, 4});
    // List row 4 carries code 12. It is clicked last because the rows before it must find the list
    // still open.
    EXPECT_EQ(gChosenBankCode, 12);
    EXPECT_EQ(cell(p, 3, "misparbank"), "12");
    EXPECT_EQ(p->Col(), col(p, "misparsnif"));
    // Closed without a choice: the row keeps its bank, and an earlier choice
    // is never returned again.
    chooseFromRow3({});
    // The 12 of the first opening is gone: a list closed without a click gives 0, and on 0 the
    // payment cell is left alone.
    EXPECT_EQ(gChosenBankCode, 0);
    EXPECT_EQ(cell(p, 3, "misparbank"), "12");
    chooseFromRow3({5});
    EXPECT_EQ(cell(p, 3, "misparbank"), "4");
}

TEST(BankList, TwentyBanksAndTheForeignBanksCaption) {
    const std::vector<BankRow>& banks = BankList();
    // Twenty banks, the caption and two empty rows make 23 entries.
    ASSERT_EQ(banks.size(), 23u);
    int count = 0;
    for (const BankRow& b : banks) count += b.code > 0;
    EXPECT_EQ(count, 20);
    // Row 0 of the grid is its heading, so grid row r shows entry r - 1. The constant is a grid
    // row and needs the same shift; entry 3 is likewise grid row 4.
    EXPECT_EQ(banks[kForeignBanksRow - 1].code, 0);
    EXPECT_EQ(QString::fromUtf16(banks[kForeignBanksRow - 1].name), QStringLiteral("בנקי חוץ"));
    EXPECT_EQ(QString::fromUtf16(banks[3].name), QStringLiteral("בנק הפועלים"));

    frmKodBank list;
    VsGrid* g = list.findChild<VsGrid*>("vsKb");
    EXPECT_EQ(g->Rows(), 24);
    EXPECT_EQ(g->TextMatrix(4, 1), QStringLiteral("בנק הפועלים"));
    EXPECT_EQ(g->TextMatrix(4, 0), "12");
    EXPECT_TRUE(g->TextMatrix(16, 0).isEmpty());
    // The caption has no code, which keeps it from being chosen, and is set apart by bold green
    // text.
    EXPECT_TRUE(g->Cell(CellProp::FontBold, 16, 1).toBool());
    EXPECT_EQ(g->Cell(CellProp::ForeColor, 16, 1).value<QColor>(), QColor(0, 128, 0));
    EXPECT_TRUE(g->ColHidden(2) && g->ColHidden(4));
}

} // namespace
