// Balances and listings of the customer index: the fold of the permanent
// movements, the balances, the rows and totals, the window.
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "ItrotFixture.h"
#include "masterdata/globals.h"
#include "masterdata/indexglobals.h"
#include "platform/VsGrid.h"
#include "reports/ItrotBalances.h"
#include "reports/frmHdpItrot.h"
#include "shared/optionflags.h"
#include "support/ScriptedDialogs.h"

using namespace kem;
using namespace kem::test;

namespace {

// The tests lay records into the files of the fixture's test book, then either compute balances
// directly or open the window and read its grid. Grid rows 0 to 5 hold titles and headings, so
// account rows start at 6. In signed balances a debit is positive and a credit negative.
class ItrotTest : public ItrotFixture {
protected:
    // Builds a document that is complete enough to be counted. Every byte is zeroed first, so a
    // field that a test does not set reads as zero, and the two redemption flags are set to "0"
    // explicitly. A test that needs a bank account, an income code or a redemption sets it on the
    // returned copy before addTna.
    RecTna Document(int source, std::int32_t customer, double amount, bool transferred = false) {
        RecTna r{};
        std::memset(&r, 0, sizeof r);
        r.SourceKind = std::int16_t(source);
        r.Date.set(QStringLiteral("01032024"));
        r.Customer = std::int16_t(customer);
        r.Transferred.set(transferred ? QStringLiteral("1") : QStringLiteral("0"));
        r.Amount = amount;
        r.PaysIska.set(QStringLiteral("0"));
        r.RedeemsKbz.set(QStringLiteral("0"));
        return r;
    }
    // Reads the record from the file on each call, so a test sees what the fold has stored and not
    // an earlier copy.
    RecLkh lkh(std::int32_t n) const {
        RecLkh r{};
        gLkhFile.read(n, r);
        return r;
    }
    // Recomputes everything on each call, so a document added between two calls shows up in the
    // second. The split flag is an output that these tests do not need.
    double balanceOf(std::int32_t c, int subKind = 0) {
        bool split = false;
        return ComputeItrotBalances(2, subKind, split).balance[std::size_t(c)];
    }
    frmHdpItrot* window() {
        // With delete-on-close off, close() leaves the object alive and the test can still inspect
        // it. In exchange the test has to delete it.
        auto* w = new frmHdpItrot;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        return w;
    }
    static int rowOfAccount(VsGrid* g, std::int32_t a) {
        for (int r = 6; r < g->Rows(); ++r)
            if (int(g->ValueMatrix(r, 0)) == a) return r;
        return -1;
    }
    // Returns the first row from 6 down whose cell equals the text exactly, or -1 when there is
    // none. Total rows are found as well as account rows.
    static int rowWith(VsGrid* g, int col, const QString& text) {
        for (int r = 6; r < g->Rows(); ++r)
            if (g->TextMatrix(r, col) == text) return r;
        return -1;
    }
    // Number of the income account, set by the tests that post to one.
    std::int32_t income = 0;
};

} // namespace

TEST_F(ItrotTest, StoredDraftsAndDocumentsNotYetInTheJournal) {
    const std::int32_t c = customer(QStringLiteral("A1"), QStringLiteral("לקוח"), 0, 500);
    income = addInd(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("מכירות"));
    addKlt({1, income, 200, 0, kCreditMark, c});
    // Movements from this number on are drafts. The only movement is number 1, so its credit of
    // 200 comes on top of the stored balance: 500 - 200 + 50 for the document gives 350.
    setFirstDraft(1);
    addTna(Document(4, c, 50));
    EXPECT_DOUBLE_EQ(balanceOf(c), 350);
    // A document not yet taken over counts also before one that was.
    addTna(Document(4, c, 999, true));
    EXPECT_DOUBLE_EQ(balanceOf(c), 350);
    // A receipt with a stored amount of -80 adds 80; amount 0 changes nothing.
    addTna(Document(3, c, -80));
    addTna(Document(4, c, 0));
    EXPECT_DOUBLE_EQ(balanceOf(c), 430);
}

TEST_F(ItrotTest, DocumentKindsOfTheUntransferredTail) {
    const std::int32_t supplier = customer(QStringLiteral("S1"), QStringLiteral("ספק"), 600);
    const std::int32_t bank = customer(QStringLiteral("B7"), QStringLiteral("בנק"), 920);
    const std::int32_t c = customer(QStringLiteral("A1"), QStringLiteral("לקוח"), 0);
    const std::int32_t pk = addInd(QStringLiteral("6"), QStringLiteral("פקדון"), QStringLiteral("פקדונות"));
    income = addInd(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("מכירות"));
    // Comes after the addInd calls, because the accounts it is to find must already exist.
    FindSystemIndexAccounts();
    // Maps an income code to its index account: code 1 leads to the deposits account and code 2 to
    // ordinary income. The two receipts below differ only in this code and their amount.
    gKddToInd[1] = pk;
    gKddToInd[2] = income;
    addTna(Document(12, supplier, 1000));
    RecTna pay = Document(20, supplier, 1000);
    // The payment names its bank here, and this is the only document that touches the bank, so the
    // bank's -1000 below comes from it alone.
    pay.BankAccount = std::int16_t(bank);
    addTna(pay);
    RecTna trust = Document(2, c, 300);
    trust.IncomeCode = 1;
    addTna(trust);
    RecTna line = Document(2, c, 70);
    line.IncomeCode = 2;
    addTna(line);
    EXPECT_DOUBLE_EQ(balanceOf(supplier), 1000);
    EXPECT_DOUBLE_EQ(balanceOf(bank), -1000);
    EXPECT_DOUBLE_EQ(balanceOf(c), -300);          // the plain line closes no transaction account
    bool split = false;
    // Sub-kind 1 reports the deposits by themselves: the 300 that went through income code 1,
    // without the 70.
    EXPECT_DOUBLE_EQ(ComputeItrotBalances(2, 1, split).deposits[std::size_t(c)], -300);
    SetOptionFlag(gRecHgdrWin, HgdrFlag::chkBitulHiuvHK, QChar('1')); // every line of a tax invoice/receipt charges
    // With the option on, the plain line counts too: -300 - 70 = -370.
    EXPECT_DOUBLE_EQ(balanceOf(c), -370);
}

TEST_F(ItrotTest, TemporaryReceiptsRedeemedComeToNothing) {
    const std::int32_t c = customer(QStringLiteral("A1"), QStringLiteral("לקוח"), 0);
    const std::int32_t kbz = addInd(QStringLiteral("6"), QStringLiteral("קזמנית"), QStringLiteral("זמניות"));
    FindSystemIndexAccounts();
    addKlt({1, kbz, 400, 0, kCreditMark, c});
    // Movement 1 lies below the first draft, so it is permanent here, unlike in the tests that
    // pass 1.
    setFirstDraft(2);
    RecTna redeem = Document(10, c, 400);
    redeem.RedeemsKbz.set(QStringLiteral("1"));
    addTna(redeem);
    // The credit of 400 and the document that redeems 400 cancel out under sub-kind 3. The new
    // document of 250 that follows then stands alone as -250.
    EXPECT_DOUBLE_EQ(balanceOf(c, 3), 0);
    addTna(Document(5, c, 250));
    EXPECT_DOUBLE_EQ(balanceOf(c, 3), -250);
}

TEST_F(ItrotTest, TheFoldChainsThePermanentMovementsAndStoresTrustBalances) {
    const std::int32_t c = customer(QStringLiteral("A1"), QStringLiteral("לקוח"), 0);
    const std::int32_t pk = addInd(QStringLiteral("6"), QStringLiteral("פקדון"), QStringLiteral("פקדונות"));
    income = addInd(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("מכירות"));
    FindSystemIndexAccounts();
    SetOptionFlag(gRecHgdrWin, HgdrFlag::chkKartis3, QChar('1'));   // the split layout is off
    // Only movements 3, 9 and 14 carry a debit or credit mark. The others have a blank mark and
    // must not enter the customer's chain, even though they name the customer.
    for (int r = 1; r <= 15; ++r) {
        if (r == 3 || r == 9)
            addKlt({1, pk, 100, 0, kCreditMark, c});
        else if (r == 14)
            addKlt({1, income, -100, 0, kDebitMark, c});
        else
            addKlt({1, income, 5, 0, QStringLiteral(" "), c});
    }
    // Movement 15 becomes the only draft, so the fold may go no further than 14.
    setFirstDraft(15);
    // The second run must give the same result as the first. A fold that added to the stored
    // balances instead of rebuilding them would double the amounts here.
    for (int run = 0; run < 2; ++run) {
        FoldPermanentMovements();
        const RecLkh r = lkh(c);
        EXPECT_EQ(r.chainHead, 3);
        EXPECT_EQ(r.chainTail, 14);
        EXPECT_DOUBLE_EQ(r.balance, -100);
        // The deposit balance comes from the two credits of 100 on the deposits account, movements
        // 3 and 9.
        EXPECT_DOUBLE_EQ(r.depositBalance, -200);
        RecKlt k{};
        gKltFile.read(3, k);
        // The links run 3, 9, 14, and a 0 ends the chain. Together with the head and tail in the
        // customer record this pins the whole chain.
        EXPECT_EQ(k.nextLkh, 9);
        gKltFile.read(14, k);
        EXPECT_EQ(k.nextLkh, 0);
        RecMam m{};
        gMamFile.read(3, m);
        // The fold also leaves the number of the last permanent movement, 14, in this record.
        EXPECT_EQ(m.special44(), 14);
    }
    // Everything a draft: nothing is written.
    const QByteArray before = book.read(QStringLiteral("lkh"));
    setFirstDraft(1);
    FoldPermanentMovements();
    // Compares the raw bytes of the customer file, so a rewrite that changed just one field would
    // be noticed.
    EXPECT_EQ(book.read(QStringLiteral("lkh")), before);
}

TEST_F(ItrotTest, PlainListingTotalsAndTheBalanceRow) {
    const std::int32_t a = customer(QStringLiteral("A1"), QStringLiteral("אלף"), 0, 1000.125);
    const std::int32_t b = customer(QStringLiteral("B2"), QStringLiteral("בית"), 0, -600);
    const std::int32_t g = customer(QStringLiteral("G3"), QStringLiteral("גימל"), 0, -400);
    // A balance of 0.005 is too small to be listed. With the supplier left out as well, three
    // accounts remain, in rows 6 to 8.
    customer(QStringLiteral("Z0"), QStringLiteral("אפס"), 0, 0.005);
    customer(QStringLiteral("S1"), QStringLiteral("ספק"), 600, 77);
    income = addInd(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("מכירות"));
    addKlt({1, income, 1, 0, QStringLiteral(" "), 0});
    // No movement is permanent, so a fold has nothing to write and the balances given above stand.
    setFirstDraft(1);
    QPointer<frmHdpItrot> w = window();
    VsGrid* v = w->vsI;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("פרוט יתרות לקוחות"));
    EXPECT_EQ(w->lastCol(), 11);
    EXPECT_FALSE(w->cmdPrint->isEnabled());
    EXPECT_FALSE(w->cmdExcel->isVisibleTo(w));
    w->OptMiun_Click(7);   // credit, descending
    EXPECT_TRUE(w->cmdExcel->isVisibleTo(w));
    EXPECT_EQ(v->TextMatrix(4, 0), QStringLiteral("פרוט יתרות לקוחות (בשקלים חדשים) מחתך 0 עד חתך 99"));
    EXPECT_EQ(w->lastAccountRow(), 8);
    // Credits of 600 and 400 come first, and the account with a debit balance goes last.
    EXPECT_EQ(int(v->ValueMatrix(6, 0)), b);
    EXPECT_EQ(int(v->ValueMatrix(7, 0)), g);
    EXPECT_EQ(int(v->ValueMatrix(8, 0)), a);
    // TextMatrix gives the stored text with all its decimals, while TextDisplay below gives the
    // formatted amount.
    EXPECT_EQ(v->TextMatrix(8, 10), QStringLiteral("1000.125"));
    EXPECT_EQ(v->TextDisplay(6, 11), QStringLiteral("600.00"));
    // Totals, "=" and the balance below the account rows, in their order.
    EXPECT_EQ(v->TextMatrix(9, 10), QString(13, QChar(0x2013)));
    EXPECT_EQ(v->TextMatrix(10, 3), QStringLiteral("סך הכל"));   // the nearest visible column
    EXPECT_EQ(v->TextMatrix(10, 10), QStringLiteral("1000.125"));
    EXPECT_EQ(v->TextMatrix(10, 11), QStringLiteral("1000"));
    EXPECT_EQ(v->TextMatrix(11, 10), QString(13, QChar('=')));
    EXPECT_EQ(v->TextMatrix(12, 3), QStringLiteral("יתרה"));
    // 1000.125 of debits less 1000 of credits leaves 0.125, placed in the debit column because
    // debits are larger.
    EXPECT_EQ(v->TextMatrix(12, 10), QStringLiteral("0.125"));
    EXPECT_EQ(v->Rows(), 13);
    w->OptMiun_Click(2);   // by name: the total rows stay below
    EXPECT_EQ(v->TextMatrix(6, 2), QStringLiteral("אלף"));
    EXPECT_EQ(v->TextMatrix(12, 3), QStringLiteral("יתרה"));
    delete w;

    // 1000.0625 against 1000: no balance row.
    RecLkh r = lkh(a);
    // The change goes straight into the file, and a new window has to be opened to pick it up. The
    // difference of 0.0625 is small enough to be dropped, while 0.125 above got its row, so the
    // grid ends with the totals at row 10.
    r.balance = 1000.0625;
    gLkhFile.write(a, r);
    w = window();
    w->OptMiun_Click(0);
    EXPECT_EQ(w->vsI->Rows(), 11);
    EXPECT_EQ(rowWith(w->vsI, 3, QStringLiteral("יתרה")), -1);
    delete w;
}

TEST_F(ItrotTest, SplitLayoutOfDepositsClientExpensesAndFees) {
    const std::int32_t c = customer(QStringLiteral("A1"), QStringLiteral("לקוח"), 0);
    const std::int32_t pk = addInd(QStringLiteral("6"), QStringLiteral("פקדון"), QStringLiteral("פקדונות"));
    const std::int32_t hz = addInd(QStringLiteral("6"), QStringLiteral("ה.לקוח"), QStringLiteral("הוצאות לקוח"));
    income = addInd(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("שכר טרחה"));
    FindSystemIndexAccounts();
    addKlt({1, pk, 1500, 0, kCreditMark, c});
    addKlt({1, hz, 265.5, 0, kDebitMark, c});
    addKlt({1, income, 0, 0, kDebitMark, c});
    // All three movements are permanent. The customer record itself starts at 0, so every amount
    // shown comes from the movements.
    setFirstDraft(4);
    QPointer<frmHdpItrot> w = window();
    ASSERT_TRUE(w->splitLayout());
    EXPECT_EQ(w->lastCol(), 13);
    w->OptMiun_Click(0);
    VsGrid* v = w->vsI;
    // Balance -1234.5 = client expenses 265.5 + deposits -1500 + fees 0.
    EXPECT_EQ(v->TextMatrix(6, 10), QStringLiteral("265.5"));
    // In the split layout a credit is stored as ready text, without a sign, padded with blanks and
    // aligned left, which sets it apart from a debit in the same column. Comparisons must include
    // the blanks.
    EXPECT_EQ(v->TextMatrix(6, 11), QStringLiteral("1500.00      "));
    EXPECT_EQ(v->Cell(CellProp::Alignment, 6, 11).toInt(), int(CellAlign::LeftCenter));
    // Fees of 0 leave the cell empty instead of showing a zero.
    EXPECT_EQ(v->TextMatrix(6, 12), QString());
    EXPECT_EQ(v->TextMatrix(6, 13), QStringLiteral("1234.50      "));
    EXPECT_EQ(rowWith(v, 2, QStringLiteral("סך הכל חובה")), 8);
    EXPECT_EQ(v->TextMatrix(8, 10), QStringLiteral("265.5"));
    EXPECT_EQ(v->TextMatrix(9, 13), QStringLiteral("1234.50      "));
    EXPECT_EQ(v->TextMatrix(11, 2), QStringLiteral("יתרה"));
    EXPECT_EQ(v->TextMatrix(11, 10), QStringLiteral("265.5"));
    EXPECT_EQ(v->TextMatrix(11, 11), QStringLiteral("1500.00      "));
    EXPECT_EQ(v->TextMatrix(12, 13), QString(13, QChar('=')));
    EXPECT_EQ(v->Cell(CellProp::ForeColor, 8, 2).value<QColor>(), QColor(255, 0, 0));
    delete w;
    // Deposits per customer keep the debit and credit columns.
    gItrotSubKind = 1;
    w = window();
    w->OptMiun_Click(0);
    EXPECT_FALSE(w->splitLayout());
    EXPECT_EQ(w->vsI->TextMatrix(6, 11), QStringLiteral("1500"));
    delete w;
}

TEST_F(ItrotTest, ColumnOptionsAreStoredOnlyAfterAClick) {
    customer(QStringLiteral("A1"), QStringLiteral("לקוח"), 0, 10);
    gItrotMode = 1;
    // Cuts out the seven option characters, at offsets 59 to 65 of the stored file, so other
    // settings in it cannot disturb the comparison.
    const auto stored = [this] { return book.drive().readFile(gMismachPath + QStringLiteral("hgdr_WIN")).mid(59, 7); };
    const QByteArray before = stored();
    QPointer<frmHdpItrot> w = window();
    EXPECT_EQ(w->lastCol(), 3);   // every option unticked: columns 0, 2 and 3
    EXPECT_TRUE(w->vsI->ColHidden(10));
    EXPECT_FALSE(w->optMiun[3]->isVisibleTo(w));
    w->close();
    EXPECT_EQ(stored(), before);
    delete w;

    w = window();
    w->chkTel->setChecked(true);
    // setChecked does not emit clicked, so the handler is called by hand, after the box already
    // has its new state.
    w->ColumnOption_Click(w->chkTel);
    w->chkTaarif->setChecked(true);
    w->ColumnOption_Click(w->chkTaarif);
    EXPECT_EQ(w->lastCol(), 9);
    EXPECT_FALSE(w->vsI->ColHidden(5));
    w->close();
    // Two ticked boxes give two ones among the seven characters. The next window must read the
    // same choice back.
    EXPECT_EQ(stored(), QByteArray("0010001"));
    delete w;
    w = window();
    EXPECT_TRUE(w->chkTel->isChecked());
    EXPECT_EQ(w->lastCol(), 9);
    delete w;
}

TEST_F(ItrotTest, TheDoubleEntryKeyBoxShowsOnlyItsColumn) {
    customer(QStringLiteral("A1"), QStringLiteral("לקוח"), 0, -10);
    QPointer<frmHdpItrot> w = window();
    w->OptMiun_Click(0);
    w->chkHeshbonKfula->setChecked(true);
    // Ticking the box reveals column 14, and unticking hides it again. Column 11, the credits,
    // must stay visible both times.
    w->ColumnOption_Click(w->chkHeshbonKfula);
    EXPECT_FALSE(w->vsI->ColHidden(14));
    EXPECT_EQ(w->vsI->TextMatrix(5, 14), QStringLiteral("חשבון כפולה"));
    EXPECT_FALSE(w->vsI->ColHidden(11));
    w->chkHeshbonKfula->setChecked(false);
    w->ColumnOption_Click(w->chkHeshbonKfula);
    EXPECT_TRUE(w->vsI->ColHidden(14));
    EXPECT_FALSE(w->vsI->ColHidden(11));
    w->close();
    delete w;
}

TEST_F(ItrotTest, RangeKindDrillDownAndPrint) {
    const std::int32_t a = customer(QStringLiteral("A1"), QStringLiteral("לקוח"), 0, 10, 5);
    customer(QStringLiteral("A2"), QStringLiteral("לקוח ב"), 0, 20, 50);
    customer(QStringLiteral("S1"), QStringLiteral("ספק"), 600, 30, 5);
    std::vector<std::int32_t> opened;
    // Stands in for the card window and notes which customer was chosen at the moment it would
    // open.
    RegisterWindow(QStringLiteral("frmShowKartis_LK"), [&] { opened.push_back(gChosenLakoach); });
    QPointer<frmHdpItrot> w = window();
    w->cboToHatach->setCurrentIndex(10);
    w->cboToHatach_Click(10);
    // A new range empties the grid, and choosing a sort order fills it again. Of cuts 5 and 50,
    // only 5 lies in 0 to 10, and the supplier is left out in spite of its cut 5.
    EXPECT_FALSE(w->gridFilled());
    w->OptMiun_Click(0);
    VsGrid* v = w->vsI;
    EXPECT_EQ(w->lastAccountRow(), 6);
    EXPECT_EQ(int(v->ValueMatrix(6, 0)), a);
    EXPECT_TRUE(v->TextMatrix(4, 0).endsWith(QStringLiteral("מחתך 0 עד חתך 10")));
    // The same position again clears the sort options and keeps the rows.
    w->cboToHatach_Click(10);
    EXPECT_TRUE(w->gridFilled());
    EXPECT_FALSE(w->optMiun[0]->isChecked());

    v->Select(6, 2);
    w->vsI_Click();
    v->Select(3, 2);
    w->vsI_Click();
    v->Select(rowWith(v, 3, QStringLiteral("סך הכל")), 2);
    w->vsI_Click();
    // Three clicks, one opening: the heading in row 3 and the totals row belong to no account, so
    // they must not open a card.
    EXPECT_EQ(opened, std::vector<std::int32_t>{a});

    ScriptedDialogs dialogs;
    dialogs.answerPrinter(book.drive().host(QStringLiteral("C:\\kem_win\\itrot.pdf")));
    w->cmdPrint_Click();
    ASSERT_EQ(dialogs.printerRequests.size(), 1);
    EXPECT_EQ(dialogs.printerRequests[0], QPageLayout::Portrait);
    EXPECT_TRUE(v->RowHidden(0));
    EXPECT_EQ(v->BackColorFixed(), QColor(255, 255, 192));
    int total = 0;
    for (int c = 0; c <= 11; ++c)
        if (!v->ColHidden(c)) total += v->ColWidth(c);
    EXPECT_GE(total, 7400);   // the last visible column was widened
    delete w;
}

TEST_F(ItrotTest, WideListingsPrintInLandscape) {
    // Every column shown and filled: far wider than a portrait page in any font.
    RecLkh full = LkhRecord(QStringLiteral("A123456789"), QStringLiteral("חברת הבדיקות הארוכה מאוד בעירבון מוגבל"), 0);
    full.street.set(QStringLiteral("שדרות ירושלים"));
    full.houseNumber.set(QStringLiteral("123"));
    full.town.set(QStringLiteral("קרית ביאליק"));
    full.dealerNumber.set(QStringLiteral("514713288"));
    full.phone.set(QStringLiteral("04-1234567"));
    full.phone2.set(QStringLiteral("050-1234567"));
    full.fax.set(QStringLiteral("04-7654321"));
    full.email.set(QStringLiteral("accounts.department@example.co.il"));
    full.balance = 1234567.89;
    addLkh(full);
    const auto orientation = [](frmHdpItrot* w) {
        ScriptedDialogs dialogs;
        // No printer file is given; the test needs only the orientation that was asked for.
        dialogs.answerPrinter(std::nullopt);
        w->cmdPrint_Click();
        return dialogs.printerRequests.value(0);
    };
    QPointer<frmHdpItrot> w = window();
    w->OptMiun_Click(0);
    EXPECT_EQ(orientation(w), QPageLayout::Portrait);   // the default columns
    delete w;
    for (int i = 0; i < kItrotColumnFlags; ++i)
        SetOptionFlag(gRecHgdrWin, OptionFlagAfter(HgdrFlag::ItrotColumns, i), QChar('1'));
    w = window();
    w->OptMiun_Click(0);
    EXPECT_EQ(orientation(w), QPageLayout::Landscape);
    delete w;
}
