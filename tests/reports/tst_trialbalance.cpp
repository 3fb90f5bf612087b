// The trial balance: the journal pass, the rows and totals, the sections,
// the window and the export file for the balance-sheet program.
#include <map>
#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QComboBox>

#include "ReportFixture.h"
#include "masterdata/globals.h"
#include "masterdata/indexglobals.h"
#include "platform/Controls.h"
#include "platform/RecordFile.h"
#include "platform/VsGrid.h"
#include "platform/WrittenFile.h"
#include "platform/cp1255.h"
#include "reports/TrialBalance.h"
#include "reports/frmHdpMB.h"
#include "shared/ComputerDate.h"
#include "support/CountedCalls.h"
#include "support/ScriptedDialogs.h"
#include "masterdata/MasterDataLink.h"
#include "shell/MDIRashi.h"
#include <QMdiSubWindow>

using namespace kem;
using namespace kem::test;

namespace {

using K = TbRowKind;

// Fixture for tests that post movements to the account, customer and journal files, compute a
// trial balance from them and check its balances, rows and totals. The first tests call compute()
// and read the TrialBalance directly; later ones drive frmHdpMB, which computes the same result
// into a grid, prints it and writes the export file. Movements stay in the journal for the rest of
// a test, so a second compute() sees the earlier ones as well as the new. In the balances a debit
// is positive and a credit negative.
class TrialBalanceTest : public ReportTest {
protected:
    // Loads the index types and finds the system accounts again before each computation, so
    // accounts added by the test since the last call are known. Both months are included in the
    // range.
    TrialBalance compute(int from = 1, int to = 12, bool byValueDate = false, bool composition = false,
                         bool exportFormat = false) {
        LoadIndexTypes();
        FindSystemIndexAccounts();
        TrialBalanceOptions o;
        o.fromMonth = from;
        o.toMonth = to;
        o.byValueDate = byValueDate;
        o.composition = composition;
        o.exportFormat = exportFormat;
        return ComputeTrialBalance(o);
    }
    // Gives a pointer into tb.rows, good only while tb lives, or null when no account row has the
    // code. The kind is checked because captions keep their text in code too.
    static const TbRow* row(const TrialBalance& tb, const QString& code) {
        for (const TbRow& r : tb.rows)
            if (r.kind == K::Account && r.code == code) return &r;
        return nullptr;
    }
    // Reduces the rows to their kinds in order, so that a whole layout can be compared at once.
    static std::vector<K> kinds(const TrialBalance& tb) {
        std::vector<K> v;
        for (const TbRow& r : tb.rows) v.push_back(r.kind);
        return v;
    }
    // An income of 117 with VAT 17, paid into the cash box.
    void balancedYear() {
        // Sets sales and kupa for the test to use. The three balances cancel out: -100 for the
        // income, -17 for its VAT and 117 in the cash box.
        sales = addInd(QStringLiteral("1"), QStringLiteral("4001"), QStringLiteral("מכירות"));
        kupa = addInd(QStringLiteral("6"), QStringLiteral("קופה"), QStringLiteral("חשבון קופה"));
        addKlt({1, sales, 117, 17, kCreditMark});
        addKlt({1, kupa, 117, 0, kDebitMark});
    }
    // Account numbers, 0 until balancedYear or the test itself has added the accounts.
    std::int32_t sales = 0, kupa = 0;
};

} // namespace

TEST_F(TrialBalanceTest, AnIncomeLineMovesItsAccountAndSalesVatInTheSections) {
    balancedYear();
    const TrialBalance tb = compute();
    // The income is credited without its VAT: -(117 - 17) = -100.
    EXPECT_DOUBLE_EQ(tb.IndBalance[std::size_t(sales)], -100);
    EXPECT_DOUBLE_EQ(tb.VatOnSales, -17);
    EXPECT_DOUBLE_EQ(tb.IndBalance[std::size_t(kupa)], 117);
    // A section with one account takes six rows, from caption to balance, so the captions stand at
    // rows 0, 6 and 12. The closing blank, rule, grand total and rule take rows 18 to 21.
    EXPECT_EQ(kinds(tb), (std::vector<K>{K::Caption, K::Account, K::Rule, K::SectionTotal, K::Rule, K::Balance,
                                         K::Caption, K::Account, K::Rule, K::SectionTotal, K::Rule, K::Balance,
                                         K::Caption, K::Account, K::Rule, K::SectionTotal, K::Rule, K::Balance,
                                         K::Blank, K::Rule, K::GrandTotal, K::Rule}));
    EXPECT_EQ(tb.rows[0].code, QStringLiteral("הכנסות"));
    EXPECT_EQ(tb.rows[1].code, QStringLiteral("4001"));
    // The amount columns show sizes without a sign: the balance of -100 appears as 100 on the
    // credit side.
    EXPECT_EQ(tb.rows[1].creditText(), QStringLiteral("100"));
    EXPECT_EQ(tb.rows[1].classText, QStringLiteral("1"));
    EXPECT_EQ(tb.rows[6].code, QStringLiteral("מס ערך מוסף"));
    EXPECT_EQ(tb.rows[7].code, QStringLiteral("מעמ עס"));
    EXPECT_EQ(tb.rows[7].name, QStringLiteral("מע\"מ עסקאות"));
    EXPECT_EQ(tb.rows[7].creditText(), QStringLiteral("17"));
    EXPECT_EQ(tb.rows[12].code, QStringLiteral("בנקים ומזומנים"));   // the cash box, though of type 6
    EXPECT_EQ(tb.rows[13].debitText(), QStringLiteral("117"));
    EXPECT_EQ(tb.rows[5].label, QStringLiteral("יתרה"));
    EXPECT_EQ(tb.rows[5].creditText(), QStringLiteral("100"));
    EXPECT_EQ(tb.rows[20].label, QStringLiteral("סה\"כ"));
    EXPECT_EQ(tb.rows[20].debitText(), QStringLiteral("117"));
    EXPECT_EQ(tb.rows[20].creditText(), QStringLiteral("117"));
    EXPECT_FALSE(tb.HasDifference);
    // Serial numbers follow the order the rows were added in.
    EXPECT_EQ(tb.rows[1].serial, 1);
    // The cash box is numbered 2 and the sales VAT 3, although the VAT section is printed above
    // the cash box.
    EXPECT_EQ(tb.rows[13].serial, 2);
    EXPECT_EQ(tb.rows[7].serial, 3);

    // An expense with no counter entry upsets the balance: debits become 117 + 25.5 = 142.5
    // against credits of 117, and the last row shows the 25.5 on the debit side.
    const std::int32_t rent = addInd(QStringLiteral("2"), QStringLiteral("5001"), QStringLiteral("שכר דירה"));
    addKlt({2, rent, 25.5, 0});
    const TrialBalance off = compute();
    ASSERT_TRUE(off.HasDifference);
    EXPECT_EQ(off.rows.back().kind, K::Difference);
    EXPECT_EQ(off.rows.back().label, QStringLiteral("הפרש"));
    EXPECT_EQ(off.rows.back().debitText(), QStringLiteral("25.5"));
}

// Other income (type 5, 5290 in the uniform file) posts as income does: its
// amount less its VAT, 585 - 85 = 500, on the credit side among the income,
// its VAT in the sales VAT, and the trial balance balances against the cash
// box's 585.
TEST_F(TrialBalanceTest, OtherIncomeOfTypeFiveIsIncomeWithItsVatInTheSalesVat) {
    const std::int32_t other = addInd(QStringLiteral("5"), QStringLiteral("6100"), QStringLiteral("הכנסות אחרות"));
    kupa = addInd(QStringLiteral("6"), QStringLiteral("קופה"), QStringLiteral("חשבון קופה"));
    addKlt({1, other, 585, 85, kCreditMark});
    addKlt({1, kupa, 585, 0, kDebitMark});
    QPointer<frmHdpMB> w = new frmHdpMB;
    // The handlers are called directly. Activation prepares the month choice and cmdIshur_Click
    // computes and fills the grid, so they have to run in this order.
    w->Form_Activate();
    w->cmdIshur_Click();
    const VsGrid* g = w->VsMb;
    std::map<QString, int> rowOf;
    int totalRow = -1;
    for (int r = kMbFixedRows; r < g->Rows(); ++r) {
        // Asking for both a code and a serial number lets the account rows into the map and keeps
        // captions, rules and totals out.
        if (!g->TextMatrix(r, kMbColCode).isEmpty() && !g->TextMatrix(r, kMbColSerial).isEmpty())
            rowOf[g->TextMatrix(r, kMbColCode)] = r;
        if (g->TextMatrix(r, kMbColLabel) == QStringLiteral("סה\"כ")) totalRow = r;
        EXPECT_NE(g->TextMatrix(r, kMbColLabel), QStringLiteral("הפרש")) << r;
    }
    ASSERT_EQ(rowOf.count(QStringLiteral("6100")), 1u);
    const int income = rowOf[QStringLiteral("6100")];
    // TextDisplay gives the amount as formatted on screen, with two decimals; TextMatrix gives the
    // cell's own content, here empty on the debit side.
    EXPECT_EQ(g->TextDisplay(income, kMbColCredit), QStringLiteral("500.00"));
    EXPECT_EQ(g->TextMatrix(income, kMbColDebit), QString());
    // The account is of type 5 but is shown in class 1, the class of ordinary income.
    EXPECT_EQ(g->TextMatrix(income, kMbColClass), QStringLiteral("1"));
    EXPECT_EQ(g->TextMatrix(income - 1, 2), QStringLiteral("הכנסות")) << "under the income's caption";
    ASSERT_EQ(rowOf.count(QStringLiteral("מעמ עס")), 1u);
    EXPECT_EQ(g->TextDisplay(rowOf[QStringLiteral("מעמ עס")], kMbColCredit), QStringLiteral("85.00"));
    ASSERT_EQ(rowOf.count(QStringLiteral("קופה")), 1u);
    EXPECT_EQ(g->TextDisplay(rowOf[QStringLiteral("קופה")], kMbColDebit), QStringLiteral("585.00"));
    // totalRow is still -1 if no total row was found, so this must hold before the row is read.
    ASSERT_GT(totalRow, 0);
    EXPECT_EQ(g->TextDisplay(totalRow, kMbColDebit), QStringLiteral("585.00"));
    EXPECT_EQ(g->TextDisplay(totalRow, kMbColCredit), QStringLiteral("585.00"));
    EXPECT_FALSE(w->result().HasDifference);
    delete w;
}

TEST_F(TrialBalanceTest, TotalsAreComparedToTheAgora) {
    const std::int32_t a = addInd(QStringLiteral("2"), QStringLiteral("5001"), QStringLiteral("הוצאה"));
    kupa = addInd(QStringLiteral("6"), QStringLiteral("קופה"), QStringLiteral("חשבון קופה"));
    // Ten expenses of 0.1 against one payment of 1: sums with binary residue.
    for (int i = 0; i < 10; ++i) addKlt({1, a, 0.1, 0});
    // The cash box takes the sign of the amount, so -1 lands on its credit side.
    addKlt({1, kupa, -1, 0, kCreditMark});
    const TrialBalance tb = compute();
    // Shows first that the raw totals really differ; otherwise the check for no difference would
    // prove nothing about rounding.
    EXPECT_NE(tb.TotalDebit, tb.TotalCredit);
    EXPECT_FALSE(tb.HasDifference);
    for (const TbRow& r : tb.rows) {
        EXPECT_NE(r.kind, K::Difference);
        if (r.kind == K::Balance) {
            // A leftover of around 1E-16 printed as it is would show an exponent, so an E in the
            // text means the balance was not rounded.
            EXPECT_FALSE(r.debitText().contains(QChar('E'))) << r.debitText().toStdString();
        }
    }
}

TEST_F(TrialBalanceTest, TheOpeningBalanceAccountOfTypeSixBalancesItsCustomers) {
    const std::int32_t c = addLkh(LkhRecord(QStringLiteral("L1"), QStringLiteral("לקוח"), 0));
    const std::int32_t s = addLkh(LkhRecord(QStringLiteral("S1"), QStringLiteral("ספק"), 600));
    LoadIndexTypes();
    FindSystemIndexAccounts();   // creates "י פתיחה" with type 6
    // Records are numbered from 1, so 0 would mean that the account was not found or created.
    ASSERT_GT(gSysAccYPtiha, 0);
    RecInd opening{};
    gIndFile.read(gSysAccYPtiha, opening);
    ASSERT_EQ(opening.type.str(), QStringLiteral("6"));
    // An opening entry moves the customer by its mark and the opening account the opposite way:
    // 500 and -300 for the customers, -(500 - 300) = -200 for the account, together 0.
    addKlt({1, gSysAccYPtiha, 500, 0, kDebitMark, c});
    addKlt({1, gSysAccYPtiha, 300, 0, kCreditMark, s});
    const TrialBalance tb = compute();
    EXPECT_DOUBLE_EQ(tb.LkhBalance[std::size_t(c)], 500);
    EXPECT_DOUBLE_EQ(tb.LkhBalance[std::size_t(s)], -300);
    EXPECT_DOUBLE_EQ(tb.IndBalance[std::size_t(gSysAccYPtiha)], -200);
    EXPECT_FALSE(tb.HasDifference);
}

// Each movement here has a different amount, so a wrong posting to the shared customer can be told
// from the size of the error.
TEST_F(TrialBalanceTest, PostingRulesOfTheJournalPass) {
    const std::int32_t income4 = addInd(QStringLiteral("4"), QStringLiteral("4100"), QStringLiteral("תקבול"));
    const std::int32_t expense = addInd(QStringLiteral("2"), QStringLiteral("5001"), QStringLiteral("הוצאה"));
    // Two accounts share one code and differ in type. The movement of the type 2 account is
    // posted, that of the type 6 account is not, so the code alone does not decide.
    const std::int32_t card = addInd(QStringLiteral("2"), QStringLiteral("ע אשראי"), QStringLiteral("עמלת אשראי"));
    const std::int32_t card6 = addInd(QStringLiteral("6"), QStringLiteral("ע אשראי"), QStringLiteral("אשראי פרטי"));
    const std::int32_t deposit = addInd(QStringLiteral("6"), QStringLiteral("פקדון"), QStringLiteral("פקדונות"));
    kupa = addInd(QStringLiteral("6"), QStringLiteral("קופה"), QStringLiteral("חשבון קופה"));
    const std::int32_t kzmanit = addInd(QStringLiteral("6"), QStringLiteral("קזמנית"), QStringLiteral("זמניות"));
    const std::int32_t iska = addInd(QStringLiteral("6"), QStringLiteral("עסקה"), QStringLiteral("עסקה"));
    const std::int32_t c = addLkh(LkhRecord(QStringLiteral("L1"), QStringLiteral("לקוח"), 0));
    // The record is built by hand so that soogreshooma can be set to "M" before it is appended.
    // Such a movement leaves the income account at 0 but still posts its VAT of 17.
    Movement m{1, income4, 117, 17, kCreditMark};
    RecKlt typeM = KltRecord(m, 2024);
    typeM.soogreshooma.set(QStringLiteral("M"));
    gKltFile.append(typeM);
    addKlt({1, expense, 0.009, 0, kDebitMark, c});    // too small for the account; the customer moves
    // The account takes the signed amount, -50, while the customer goes by the mark and is debited
    // 50.
    addKlt({1, kupa, -50, 0, kDebitMark, c});
    // The temporary receipt, and the deposit below it, move the customer but leave their own
    // accounts at 0.
    addKlt({1, kzmanit, 70, 0, kCreditMark, c});
    addKlt({1, deposit, 40, 0, kCreditMark, c});
    // Moves neither the account nor the customer: the 30 is missing from the customer's sum below,
    // as is the 1000 of the last movement.
    addKlt({1, card6, 30, 0, kDebitMark, c});
    addKlt({1, card, 20, 0, kDebitMark, c});
    addKlt({1, iska, 1000, 0, kDebitMark, c});
    const TrialBalance tb = compute();
    EXPECT_DOUBLE_EQ(tb.IndBalance[std::size_t(income4)], 0);
    EXPECT_DOUBLE_EQ(tb.VatOnSales, -17);
    EXPECT_DOUBLE_EQ(tb.IndBalance[std::size_t(expense)], 0);
    EXPECT_DOUBLE_EQ(tb.IndBalance[std::size_t(kupa)], -50);
    EXPECT_DOUBLE_EQ(tb.IndBalance[std::size_t(kzmanit)], 0);
    EXPECT_DOUBLE_EQ(tb.IndBalance[std::size_t(deposit)], 0);
    EXPECT_DOUBLE_EQ(tb.IndBalance[std::size_t(card6)], 0);
    EXPECT_DOUBLE_EQ(tb.IndBalance[std::size_t(card)], 20);
    EXPECT_DOUBLE_EQ(tb.IndBalance[std::size_t(iska)], 0);
    // 0.009 + 50 (cash box, "ח") - 70 (temporary receipt) - 40 (deposit) + 20
    EXPECT_NEAR(tb.LkhBalance[std::size_t(c)], 0.009 + 50 - 70 - 40 + 20, 1e-9);
}

TEST_F(TrialBalanceTest, MonthsByEntryOrByValueDate) {
    const std::int32_t a = addInd(QStringLiteral("2"), QStringLiteral("5001"), QStringLiteral("הוצאה"));
    // Entered in month 5 with a value date in March, so the two ways of choosing months place it
    // differently.
    addKlt({5, a, 100, 0, kDebitMark, 0, QStringLiteral("10032024")});
    EXPECT_DOUBLE_EQ(compute(3, 3, true).IndBalance[std::size_t(a)], 100);
    EXPECT_DOUBLE_EQ(compute(5, 5, true).IndBalance[std::size_t(a)], 0);
    EXPECT_DOUBLE_EQ(compute(3, 3, false).IndBalance[std::size_t(a)], 0);
    EXPECT_DOUBLE_EQ(compute(5, 5, false).IndBalance[std::size_t(a)], 100);
    // Characters 3 and 4 read as a number with their blanks: " 3" is March,
    // a blank date no month.
    addKlt({5, a, 50, 0, kDebitMark, 0, QStringLiteral("10 32024")});
    addKlt({5, a, 7, 0, kDebitMark, 0, QStringLiteral("        ")});
    // 100 and the 50 dated " 3" make 150.
    EXPECT_DOUBLE_EQ(compute(3, 3, true).IndBalance[std::size_t(a)], 150);
    // By value date even the full year leaves out the 7, whose blank date belongs to no month. By
    // entry month, below, it counts: 100 + 50 + 7 = 157.
    EXPECT_DOUBLE_EQ(compute(1, 12, true).IndBalance[std::size_t(a)], 150);
    EXPECT_DOUBLE_EQ(compute(1, 12, false).IndBalance[std::size_t(a)], 157);
}

// A journal long enough to be read in parts at once sums as the same
// movements one after another do, and its composition rows keep the
// journal's order.
TEST_F(TrialBalanceTest, ALongJournalReadInPartsSumsAsOnePass) {
    const std::int32_t sales = addInd(QStringLiteral("1"), QStringLiteral("4001"), QStringLiteral("מכירות"));
    const std::int32_t expense = addInd(QStringLiteral("2"), QStringLiteral("5001"), QStringLiteral("הוצאה"));
    const std::int32_t kupa = addInd(QStringLiteral("6"), QStringLiteral("קופה"), QStringLiteral("קופה"));
    std::vector<std::int32_t> customers;
    for (int i = 0; i < 7; ++i)
        customers.push_back(addLkh(LkhRecord(QStringLiteral("C%1").arg(i), QStringLiteral("לקוח %1").arg(i), 100)));
    // Done before the expected sums are sized, because finding the system accounts can add to the
    // index file.
    LoadIndexTypes();
    FindSystemIndexAccounts();

    constexpr std::int32_t kMovements = 70001;
    std::vector<RecKlt> journal;
    journal.reserve(kMovements);
    // One place more than the count, since accounts are numbered from 1 and place 0 stays unused.
    std::vector<double> ind(std::size_t(gIndCount) + 1, 0.0), lkh(std::size_t(gLkhCount) + 1, 0.0);
    double vatOnSales = 0, vatOnInputs = 0;
    for (std::int32_t n = 0; n < kMovements; ++n) {
        // The cycles of 3, 5, 7 and 13 share no factor, so accounts, marks, customers and amounts
        // meet in changing combinations. For n = 1 an expense of 10.18 with VAT 0.03 debits
        // customer 1: the account gets 10.15, the input VAT 0.03 and the customer 10.18.
        const std::int32_t account = n % 3 == 0 ? sales : n % 3 == 1 ? expense : kupa;
        const std::int32_t c = customers[std::size_t(n % 7)];
        const bool credit = n % 5 == 0;
        const double amount = 10.07 + (n % 13) * 0.11, vat = account == kupa ? 0 : (n % 13) * 0.03;
        journal.push_back(
            KltRecord({1 + n % 12, account, amount, vat, credit ? kCreditMark : kDebitMark, c}, year()));
        if (account == sales) {
            ind[std::size_t(account)] -= amount - vat;
            vatOnSales -= vat;
            continue; // income moves no customer
        }
        // The mark does not matter for the account here; it decides the customer's side alone. For
        // n = 10, a credited expense, the account still rises.
        ind[std::size_t(account)] += account == kupa ? amount : amount - vat;
        if (account == expense) vatOnInputs += vat;
        lkh[std::size_t(c)] += credit ? -amount : amount;
    }
    // Written in one call and then opened again, so that gKltCount covers the new records before
    // it is used below.
    gKltFile.writeRecords(1, journal.data(), kMovements);
    OpenFileKlt();
    // If the journal were read as a single part, the rest of the test would pass without testing
    // the joining of parts.
    ASSERT_GT(RecordParts(gKltCount), 1);

    const TrialBalance tb = compute(1, 12, false, true);
    // Adding in parts rounds differently from adding one movement after another, hence a tolerance
    // and not an exact match.
    for (std::int32_t a : {sales, expense, kupa}) EXPECT_NEAR(tb.IndBalance[std::size_t(a)], ind[std::size_t(a)], 1e-6);
    for (std::int32_t c : customers) EXPECT_NEAR(tb.LkhBalance[std::size_t(c)], lkh[std::size_t(c)], 1e-6);
    EXPECT_NEAR(tb.VatOnSales, vatOnSales, 1e-6);
    EXPECT_NEAR(tb.VatOnInputs, vatOnInputs, 1e-6);
    // Sales: VAT and account rows; expenses: input VAT (when above an agora),
    // account and customer; the cash box: account and customer.
    ASSERT_FALSE(tb.composition.empty());
    // Column 4 holds the movement's number in the journal, so the first and last rows must belong
    // to movements 1 and 70001.
    EXPECT_EQ(tb.composition.front()[4], QStringLiteral("1"));
    EXPECT_EQ(tb.composition.back()[4], QString::number(kMovements));
    std::int32_t previous = 0;
    for (const TbCompositionRow& row : tb.composition) {
        const std::int32_t number = row[4].toInt();
        // Equal numbers are allowed, as one movement can give several rows; a smaller number would
        // mean that parts were joined out of order.
        ASSERT_GE(number, previous);
        previous = number;
    }
    // The same journal read again gives the same sums to the last digit.
    const TrialBalance again = compute();
    // Compared exactly, unlike the sums above. Floating-point results depend on the order of
    // addition, so this holds only while the parts are split and joined the same way on each run.
    EXPECT_EQ(again.IndBalance, tb.IndBalance);
    EXPECT_EQ(again.LkhBalance, tb.LkhBalance);
}

// A customers file long enough to be read in parts at once gives every
// customer's row once, in account order within its class, with its class,
// and the totals of the rows.
TEST_F(TrialBalanceTest, ALongCustomersFileReadInPartsGivesEveryRowInOrder) {
    LoadIndexTypes();
    FindSystemIndexAccounts(); // the opening-balance account balances its customers
    constexpr int kCustomers = 4500; // 2,048 bytes each: above 8 MiB
    // The three groups lead to class 500, class 501 and no class, and customers take them in turn,
    // so the rows of one class come from all over the file.
    const int groups[] = {0, 600, -1};
    // Customers already in the file keep their places; the new ones follow them without a gap, so
    // customer k has the number first + k.
    const std::int32_t first = gLkhCount + 1;
    std::vector<RecLkh> customers(kCustomers);
    for (int k = 0; k < kCustomers; ++k)
        customers[std::size_t(k)] =
            LkhRecord(QStringLiteral("C%1").arg(k + 1), QStringLiteral("לקוח %1").arg(k + 1), groups[k % 3]);
    gLkhFile.writeRecords(first, customers.data(), kCustomers);
    OpenFileLkh();
    ASSERT_EQ(gLkhCount, first + kCustomers - 1);
    std::vector<RecKlt> journal;
    double debit = 0, credit = 0;
    for (int k = 0; k < kCustomers; ++k) {
        // Every seventh customer gets no movement and must therefore be absent from the rows.
        if (k % 7 == 6) continue; // no balance, no row
        const bool onDebit = k % 2 == 0;
        const double amount = 1 + k % 10;
        // Posted against the opening-balance account, so the counter entries gather in one index
        // account. Amounts run from 1 to 10, debit for even k and credit for odd.
        journal.push_back(KltRecord({1, gSysAccYPtiha, amount, 0, onDebit ? kDebitMark : kCreditMark, first + k}, year()));
        (onDebit ? debit : credit) += amount;
    }
    gKltFile.writeRecords(gKltCount + 1, journal.data(), std::int32_t(journal.size()));
    OpenFileKlt();

    const TrialBalance tb = compute();
    std::map<std::int32_t, const TbRow*> rows;
    std::map<int, std::int32_t> lastOfClass; // the last customer seen in each class
    int previousSerial = 0;
    for (const TbRow& r : tb.rows) {
        // Rows of index accounts have no customer number and are passed over.
        if (r.kind != K::Account || r.lkhAccount == 0) continue;
        EXPECT_TRUE(rows.emplace(r.lkhAccount, &r).second) << "customer " << r.lkhAccount << " twice";
        // A row without a class has cls 0 and an empty class text; -1 keeps such rows apart from a
        // real class number.
        const int cls = r.classText.isEmpty() ? -1 : r.cls;
        // A class met for the first time starts at 0 in the map, below any customer number, so its
        // first row passes.
        EXPECT_GT(r.lkhAccount, lastOfClass[cls]) << "out of order in class " << cls;
        lastOfClass[cls] = r.lkhAccount;
        previousSerial = std::max(previousSerial, r.serial);
    }
    double rowsDebit = 0, rowsCredit = 0;
    for (int k = 0; k < kCustomers; ++k) {
        const auto it = rows.find(first + k);
        if (k % 7 == 6) {
            EXPECT_EQ(it, rows.end());
            continue;
        }
        // Has to stop the test before the iterator is used.
        ASSERT_NE(it, rows.end()) << "customer " << first + k << " missing";
        const TbRow& r = *it->second;
        EXPECT_EQ(r.code, QStringLiteral("C%1").arg(k + 1));
        EXPECT_EQ(r.name, QStringLiteral("לקוח %1").arg(k + 1));
        const int expected = groups[k % 3] == 0 ? 500 : groups[k % 3] == 600 ? 501 : -1;
        EXPECT_EQ(r.classText.isEmpty() ? -1 : r.cls, expected);
        EXPECT_EQ(r.classText.isEmpty(), expected < 0);
        if (expected < 0) {
            EXPECT_EQ(r.cls, 0);
        }
        EXPECT_DOUBLE_EQ(k % 2 == 0 ? r.debit : r.credit, 1 + k % 10);
        rowsDebit += r.debit;
        rowsCredit += r.credit;
    }
    // The amounts are whole numbers, which doubles add exactly, so the order of the rows cannot
    // disturb the comparison.
    EXPECT_DOUBLE_EQ(rowsDebit, debit);
    EXPECT_DOUBLE_EQ(rowsCredit, credit);
    // The serials number the account rows from 1 without a gap.
    EXPECT_EQ(previousSerial, int(rows.size()) + (debit != credit ? 1 : 0));
}

TEST_F(TrialBalanceTest, TitlesAndAmountFormats) {
    const std::int32_t a = addInd(QStringLiteral("2"), QStringLiteral("5001"), QStringLiteral("הוצאה"));
    // One movement in January and one in March, so the range 1 to 1 holds the 1234.5 alone.
    addKlt({1, a, 1234.5, 0});
    addKlt({3, a, 1, 0});
    // The printing date comes from ComputerDate, as in the title, so the test does not depend on
    // the day it runs.
    const QString printed = QString(11, QChar(' ')) + QStringLiteral("תאריך הדפסה: ") +
                            ComputerDate().toString(QStringLiteral("dd/MM/yyyy"));
    // A single month is named alone; a range names both months.
    EXPECT_EQ(compute(1, 1).title, QStringLiteral("מאזן בוחן לחודש ינואר 2024") + printed);
    EXPECT_EQ(compute(1, 3).title, QStringLiteral("מאזן בוחן מחודש ינואר עד חודש מרץ לשנת 2024") + printed);
    // Plain text drops trailing zeros, export text keeps two decimals. The row belongs to a
    // temporary trial balance, which lives until the end of this statement.
    EXPECT_EQ(row(compute(1, 1), QStringLiteral("5001"))->debitText(), QStringLiteral("1234.5"));
    EXPECT_EQ(row(compute(1, 1, false, false, true), QStringLiteral("5001"))->debitText(true), QStringLiteral("1234.50"));
}

TEST_F(TrialBalanceTest, ClassesOfTheCustomerIndexAndASectionForTheUnclassed) {
    struct Case { const char* code; int group; int cls; };
    // The group decides the class, except for the code in the last case: group 5 gives 500 for "X"
    // but 8 for that code. Different groups may share a class, as 920 and 1003 do.
    for (const Case c : {Case{"X", 5, 500}, Case{"X", 600, 501}, Case{"X", 920, 901}, Case{"X", 960, 951},
                         Case{"X", 1003, 901}, Case{"X", 1002, 1002}, Case{"X", 1006, 8}, Case{"X", 1012, 1007},
                         Case{"X", 1009, 1008}, Case{"X", 1011, 1010}, Case{"X", 1014, 3}, Case{"X", 1016, 1016},
                         Case{"X", 1000, 1007}, Case{"X", 1020, 1007}, Case{"מעמ חוז", 5, 8}}) {
        int cls = 0;
        ASSERT_TRUE(LkhTrialBalanceClass(QString::fromUtf8(c.code), c.group, cls)) << c.group;
        EXPECT_EQ(cls, c.cls) << c.group;
    }
    int cls = 0;
    // Group -1 has no class, and the function reports it by returning false.
    EXPECT_FALSE(LkhTrialBalanceClass(QStringLiteral("X"), -1, cls));

    balancedYear();
    const std::int32_t lost = addLkh(LkhRecord(QStringLiteral("N1"), QStringLiteral("ללא קבוצה"), -1));
    const std::int32_t asset = addLkh(LkhRecord(QStringLiteral("R1"), QStringLiteral("מחשבים"), 1014));
    const std::int32_t machine = addInd(QStringLiteral("3"), QStringLiteral("3001"), QStringLiteral("ציוד"));
    addKlt({1, kupa, 10, 0, kDebitMark, lost});
    addKlt({1, kupa, 20, 0, kDebitMark, asset});
    addKlt({1, machine, 40, 0});
    const TrialBalance tb = compute();
    // The unclassed account stands in a section of its own and nowhere else.
    EXPECT_EQ(tb.rows[0].code, QStringLiteral("חשבונות ללא סיווג"));
    // The section without a class comes first and takes six rows like the others, so the income
    // caption moves from row 0 to row 6.
    EXPECT_EQ(tb.rows[1].lkhAccount, lost);
    EXPECT_EQ(tb.rows[1].classText, QString());
    EXPECT_EQ(tb.rows[3].kind, K::SectionTotal);
    // The 20 of the other customer would show here if classed customers leaked into this section.
    EXPECT_EQ(tb.rows[3].debitText(), QStringLiteral("10"));
    EXPECT_EQ(tb.rows[3].creditText(), QStringLiteral("0"));
    EXPECT_EQ(tb.rows[6].code, QStringLiteral("הכנסות"));
    // The balance item of group 1014 stands with the fixed assets.
    bool inAssets = false;
    QString section;
    for (const TbRow& r : tb.rows) {
        // Remembers the last caption passed, so an account row can be placed in its section
        // wherever the sections start.
        if (r.kind == K::Caption) section = r.code;
        if (r.kind == K::Account && r.lkhAccount == asset) inAssets = section == QStringLiteral("רכוש קבוע");
    }
    EXPECT_TRUE(inAssets);
}

TEST_F(TrialBalanceTest, CompositionRowsOfAnExpenseWithVatAndACustomer) {
    const std::int32_t expense = addInd(QStringLiteral("2"), QStringLiteral("5001"), QStringLiteral("הוצאה"));
    const std::int32_t s = addLkh(LkhRecord(QStringLiteral("S1"), QStringLiteral("ספק אחד"), 600));
    // One movement meant to give three composition rows: 17 of VAT, 117 - 17 = 100 for the expense
    // and -117 for the supplier, which add up to 0.
    addKlt({2, expense, 117, 17, kCreditMark, s, QStringLiteral("03022024"), QStringLiteral(" 77 ")});
    const TrialBalance none = compute();
    // Without the composition option no rows are collected, even though there are movements.
    EXPECT_TRUE(none.composition.empty());
    const TrialBalance tb = compute(1, 12, false, true);
    ASSERT_EQ(tb.composition.size(), 3u);
    EXPECT_EQ(tb.composition[0][0], QStringLiteral("מעמ תש"));
    EXPECT_EQ(tb.composition[0][1], QStringLiteral("5001"));
    // The three amounts stand in different columns: the VAT in 8, the net expense in 9 and the
    // supplier's in 7.
    EXPECT_EQ(tb.composition[0][8], QStringLiteral("17"));
    EXPECT_EQ(tb.composition[1][0], QStringLiteral("5001"));
    EXPECT_EQ(tb.composition[1][1], QString::number(s));
    EXPECT_EQ(tb.composition[1][3], QStringLiteral("03/02/2024"));
    // The reference loses the blanks around it, and the date gets its slashes.
    EXPECT_EQ(tb.composition[1][5], QStringLiteral("77"));
    EXPECT_EQ(tb.composition[1][9], QStringLiteral("100"));
    EXPECT_EQ(tb.composition[2][0], QString::number(s));
    EXPECT_EQ(tb.composition[2][2], QStringLiteral("ספק אחד"));
    EXPECT_EQ(tb.composition[2][7], QStringLiteral("-117"));
}

TEST_F(TrialBalanceTest, ExportLinesAreSeventyNineCharacters) {
    // The rows are made by hand, without the files, so that the widths and the cutting of long
    // fields can be tested alone.
    TrialBalance tb;
    TbRow debit;
    debit.kind = K::Account;
    debit.code = QStringLiteral("4001");
    debit.name = QStringLiteral("קניות");
    debit.debit = 1234.5;
    TbRow credit = debit;
    credit.code = QStringLiteral("4002");
    // One letter longer than the name field, to show that a long name is cut to 30 and does not
    // push the later fields along.
    credit.name = QString(31, QChar(u'א'));
    credit.debit = 0;
    credit.credit = 0.5;
    TbRow noCode = debit;
    noCode.code = QStringLiteral("  ");
    TbRow caption;
    caption.kind = K::Caption;
    caption.code = QStringLiteral("הכנסות");
    tb.rows = {caption, debit, credit, noCode};
    const QStringList lines = TrialBalanceExportLines(tb);
    // Two lines from four rows: the caption and the account with a blank code are left out.
    ASSERT_EQ(lines.size(), 2);
    // The fields are 3 zeros, a name of 30, a code of 10, the side letter, an amount of 15, 16
    // blanks and 4 zeros, 79 in all. Text and amount are set to the right, and the amount is in
    // agorot: 1234.5 becomes 123450.
    EXPECT_EQ(lines[0], QStringLiteral("000") + QString(25, QChar(' ')) + QStringLiteral("קניות") + QString(6, QChar(' ')) +
                            QStringLiteral("4001") + QStringLiteral("ח") + QString(9, QChar(' ')) +
                            QStringLiteral("123450") + QString(16, QChar(' ')) + QStringLiteral("0000"));
    EXPECT_EQ(lines[1].mid(3, 30), QString(30, QChar(u'א')));
    // 0.5 is written 050, with the zero of the whole shekels kept.
    EXPECT_EQ(lines[1].mid(43, 16), QStringLiteral("ז") + QString(12, QChar(' ')) + QStringLiteral("050"));
    for (const QString& l : lines) EXPECT_EQ(l.size(), 79);
    const QByteArray bytes = TrialBalanceExportBytes(tb);
    // Each line takes 79 bytes, one per character in code page 1255, and two for the line end.
    EXPECT_EQ(bytes.size(), 2 * 81);
    EXPECT_TRUE(bytes.endsWith("0000\r\n"));
    EXPECT_EQ(FromCp1255(bytes.left(79)), lines[0]);
}

TEST_F(TrialBalanceTest, TheWindowComputesPrintsReturnsAndDrillsDown) {
    balancedYear();
    const std::int32_t supplier = addLkh(LkhRecord(QStringLiteral("S1"), QStringLiteral("ספק החשמל"), 600));
    const std::int32_t holder = addLkh(LkhRecord(QStringLiteral("B1"), QStringLiteral("בעל מניות"), 1005));
    const std::int32_t nothing = addLkh(LkhRecord(QStringLiteral("Z1"), QStringLiteral("ריק"), 1000));
    // These go to month 3 while the earlier movements are in month 1, so the window is expected to
    // offer January to March; list position 2 is March.
    for (std::int32_t c : {supplier, holder, nothing}) addKlt({3, kupa, 10, 0, kCreditMark, c});
    std::vector<QString> opened;
    // Stand in place of the card windows and note which account was chosen at the moment of
    // opening, so the clicks can be checked together at the end.
    RegisterWindow(QStringLiteral("frmShowKartis_LK"), [&] { opened.push_back(QStringLiteral("LK%1").arg(gChosenLakoach)); });
    RegisterWindow(QStringLiteral("frmShowKartis_RVEX"),
                   [&] { opened.push_back(QStringLiteral("RV%1").arg(gKartisRvexAccount)); });
    QPointer<frmHdpMB> w = new frmHdpMB;
    w->Form_Activate();
    EXPECT_EQ(w->cboFromMonth->currentText(), QStringLiteral("01 - ינואר"));
    EXPECT_EQ(w->cboToMonth->currentIndex(), 2);

    // March to February, a range that runs backwards. The window refuses it with a message and
    // keeps the month choice on screen.
    w->cboFromMonth->setCurrentIndex(2);
    w->cboToMonth->setCurrentIndex(1);
    w->cmdIshur_Click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("אסור ש 'עד חודש קליטה' יהיה נמוך מחודש קליטה קודם"));
    EXPECT_TRUE(w->Fra1->isVisibleTo(w));

    // Activating again puts the months back to January and March, as the title below shows.
    w->Form_Activate();
    w->chkHerkevMb->setChecked(true);
    w->cmdIshur_Click();
    VsGrid* g = w->VsMb;
    EXPECT_FALSE(w->Fra1->isVisibleTo(w));
    EXPECT_TRUE(w->cmdToVqrvk->isVisibleTo(w));
    EXPECT_TRUE(w->cmdHerkevMb->isVisibleTo(w));
    EXPECT_FALSE(w->Prg1->isVisibleTo(w));
    EXPECT_TRUE(g->TextMatrix(1, 3).startsWith(QStringLiteral("מאזן בוחן מחודש ינואר עד חודש מרץ לשנת 2024")));
    EXPECT_EQ(g->TextMatrix(3, 2), QStringLiteral("הכנסות"));
    EXPECT_EQ(g->TextMatrix(4, kMbColCode), QStringLiteral("4001"));
    EXPECT_EQ(g->TextDisplay(4, kMbColCredit), QStringLiteral("100.00"));
    // One grid row for each computed row, below the fixed heading rows.
    EXPECT_EQ(g->Rows(), kMbFixedRows + int(w->result().rows.size()));

    // Pointing and clicking.
    int supplierRow = -1, holderRow = -1, nothingRow = -1;
    for (int r = kMbFixedRows; r < g->Rows(); ++r) {
        // Rows are found by the customer number in their cells, so the test does not depend on
        // where the sections fall.
        const int lkh = int(g->ValueMatrix(r, kMbColLkh));
        if (lkh == supplier) supplierRow = r;
        if (lkh == holder) holderRow = r;
        if (lkh == nothing) nothingRow = r;
    }
    ASSERT_GT(supplierRow, 0);
    // The hint's wording follows the customer's group: supplier for 600, card for 1005, and no
    // hint at all for the customer of group 1000.
    w->VsMb_MouseMove(supplierRow, kMbColLkh);
    EXPECT_EQ(g->ToolTipText(), QStringLiteral("שם הספק: ספק החשמל"));
    EXPECT_EQ(g->MousePointer(), GridPointer::Hand);
    // The click handler takes its cell from the grid's selection, so the cell has to be selected
    // first.
    g->Select(supplierRow, kMbColLkh);
    w->VsMb_Click();
    w->VsMb_MouseMove(holderRow, kMbColLkh);
    EXPECT_EQ(g->ToolTipText(), QStringLiteral("שם הכרטיס: בעל מניות"));
    w->VsMb_MouseMove(nothingRow, kMbColLkh);
    EXPECT_EQ(g->ToolTipText(), QString());
    g->Select(nothingRow, kMbColLkh);
    // Must open nothing, which the list of exactly two openings below confirms.
    w->VsMb_Click();
    w->VsMb_MouseMove(4, kMbColInd);
    EXPECT_EQ(g->ToolTipText(), QStringLiteral("מכירות"));
    g->Select(4, kMbColInd);
    w->VsMb_Click();
    EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("LK%1").arg(supplier), QStringLiteral("RV%1").arg(sales)}));

    ScriptedDialogs dialogs;
    // The scripted dialog answers with a PDF path on the test drive, so nothing reaches a real
    // printer.
    dialogs.answerPrinter(book.drive().host(QStringLiteral("C:\\kem_win\\mb.pdf")));
    w->cmdPrint_Click();
    EXPECT_EQ(dialogs.printerRequests.value(0), QPageLayout::Portrait);
    EXPECT_GE(gGridPrintCount, 1);
    // After printing, this heading cell must be empty and the background in its screen colour, so
    // the user returns to the grid as it looked before.
    EXPECT_EQ(g->TextMatrix(0, 7), QString());
    EXPECT_EQ(g->BackColor(), QColor(192, 255, 255));

    // The composition window sorts its rows and adds a sum row per account key.
    frmHerkevMB* h = frmHerkevMB::Instance();
    // Counted before the first activation, to tell the sum rows from the composition rows.
    const int plain = h->VsHmb->Rows();
    h->Form_Activate();
    h->Form_Activate();
    EXPECT_GT(h->VsHmb->Rows(), plain);
    int sums = 0;
    for (int r = 2; r < h->VsHmb->Rows(); ++r)
        if (h->VsHmb->IsSubtotal(r)) ++sums;
    // Shows that the rows gained over two activations are sum rows and nothing else, so no
    // composition row was repeated.
    EXPECT_EQ(sums, h->VsHmb->Rows() - plain);
    delete h;

    w->cmdHazor_Click();
    // Going back empties the grid down to its headings and hides it.
    EXPECT_EQ(g->Rows(), kMbFixedRows);
    EXPECT_TRUE(w->Fra1->isVisibleTo(w));
    EXPECT_FALSE(g->isVisibleTo(w));
    EXPECT_TRUE(w->cmdToVqrvk->isVisibleTo(w));
    delete w;
}

// Printed through the printer dialog from the window inside the main
// window, as the program holds it, the trial balance is named by the
// report, not by the main window's title around it.
TEST_F(TrialBalanceTest, PrintedThroughTheDialogTheFileIsNamedByTheReport) {
    balancedYear();
    MDIRashi main;
    main.setWindowTitle(QStringLiteral("מס' תיק במערכת 0001, שנת מס 2024"));
    main.show();
    QPointer<frmHdpMB> w = new frmHdpMB;
    ShellShowChildWindow(w);
    // Without being inside the main window the report would have no other title around it, and the
    // test would show nothing.
    ASSERT_TRUE(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    w->Form_Activate();
    w->cmdIshur_Click();
    ScriptedDialogs dialogs;
    dialogs.answerPrinter(book.drive().host(QStringLiteral("C:\\kem_win\\mb.pdf")));
    w->cmdPrint_Click();
    ASSERT_EQ(dialogs.printerDocNames.size(), 1);
    EXPECT_EQ(dialogs.printerDocNames.last(), QStringLiteral("מאזן בוחן"));
    // Deleting the window here takes it out of its parent, so the main window does not delete it a
    // second time when it goes.
    delete w.data();
}

TEST_F(TrialBalanceTest, TheExportFileIsWrittenAndCopiedButNeverOntoItself) {
    balancedYear();
    QPointer<frmHdpMB> w = new frmHdpMB;
    w->Form_Activate();
    w->cmdIshur_Click();
    // Answers No to the offer to copy the file, so the export is written in its usual folder and
    // goes nowhere else.
    ui.answer(kMsgNo);
    w->cmdToVqrvk_Click();
    const QByteArray bytes = book.drive().readFile(QStringLiteral("C:\\kem_win\\tilo2024.rvk"));
    ASSERT_EQ(bytes.size(), 3 * 81);   // sales, sales VAT, cash box
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("קובץ tilo2024.rvk נוצר בספריה C:\\kem_win")));
    EXPECT_EQ(ui.shown.back().buttons, MsgButtons::YesNo);

    ScriptedDialogs dialogs;
    // Choosing the export file itself as the target must leave its bytes as they were and tell the
    // user that it is already there.
    dialogs.answerSave(QStringLiteral("C:\\kem_win\\tilo2024.rvk"));
    ui.answer(kMsgYes);
    w->cmdToVqrvk_Click();
    EXPECT_EQ(dialogs.saveRequests.value(0).fileName, QStringLiteral("C:\\kem_win\\tilo2024.rvk"));
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("הקובץ כבר נמצא בספריה שבחרת")));
    EXPECT_EQ(book.drive().readFile(QStringLiteral("C:\\kem_win\\tilo2024.rvk")), bytes);

    // Writing a small file makes sure that the target folder exists on the test drive.
    book.drive().writeFile(QStringLiteral("C:\\kem_win\\copy\\keep.txt"), "x");
    // Only the folder of the chosen name is used: the copy lands as tilo2024.rvk, not as
    // other.txt.
    dialogs.answerSave(QStringLiteral("C:\\kem_win\\copy\\other.txt"));
    ui.answer(kMsgYes);
    w->cmdToVqrvk_Click();
    EXPECT_EQ(book.drive().readFile(QStringLiteral("C:\\kem_win\\copy\\tilo2024.rvk")), bytes);
    EXPECT_EQ(ui.lastText(), QString(QChar(kLrm)) + QStringLiteral("C:\\kem_win\\copy\\ הועתק לספריה tilo2024.rvk הקובץ "));

    // Back to the month choice: the button stays, but with no trial balance
    // computed it refuses, and the file written before stays.
    w->cmdHazor_Click();
    ASSERT_TRUE(w->cmdToVqrvk->isVisibleTo(w));
    // Counting the messages shows that the refusal is a single notice with an OK button and no
    // question about copying after it.
    const int shown = int(ui.shown.size());
    w->cmdToVqrvk_Click();
    ASSERT_EQ(int(ui.shown.size()), shown + 1);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לא הופק מאזן בוחן להעברה")));
    EXPECT_EQ(ui.shown.back().buttons, MsgButtons::Ok);
    EXPECT_EQ(book.drive().readFile(QStringLiteral("C:\\kem_win\\tilo2024.rvk")), bytes);
    // Computed again, it writes again.
    w->cmdIshur_Click();
    ui.answer(kMsgNo);
    w->cmdToVqrvk_Click();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("קובץ tilo2024.rvk נוצר בספריה")));
    EXPECT_EQ(book.drive().readFile(QStringLiteral("C:\\kem_win\\tilo2024.rvk")), bytes);
    delete w;
}

// The export file is copied where the user chooses as it was written:
// another station user's file put under its name the moment it landed
// (renamed over it, or written into it) is copied nowhere, and the user is
// told.
TEST_F(TrialBalanceTest, TheExportCopiedIsTheFileWrittenNeverAnotherUsersInItsPlace) {
    balancedYear();
    const QString his = book.drive().host(QStringLiteral("C:\\his.rvk"));
    const QString copy = QStringLiteral("C:\\kem_win\\copy\\tilo2024.rvk");
    book.drive().writeFile(QStringLiteral("C:\\kem_win\\copy\\keep.txt"), "x");
    for (const HisTurn how : {HisTurn::RenamedOver, HisTurn::WrittenInto}) {
        SCOPED_TRACE(how == HisTurn::RenamedOver ? "renamed over" : "written into");
        QFile f(his);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("his export");
        f.close();
        // Clears the copy and the export of the previous round, so a file left over cannot be
        // taken for one made in this round.
        QFile::remove(book.drive().host(copy));
        QFile::remove(book.drive().host(QStringLiteral("C:\\kem_win\\tilo2024.rvk")));
        QPointer<frmHdpMB> w = new frmHdpMB;
        w->Form_Activate();
        w->cmdIshur_Click();
        ScriptedDialogs dialogs;
        dialogs.answerSave(QStringLiteral("C:\\kem_win\\copy\\other.txt"));
        ui.answer(kMsgYes);
        {
            // The block keeps the interference to this one click; it must be armed after the
            // window has computed and before the export is written.
            KeptCountedCalls kept;
            WhenItLands(QFile::encodeName(book.drive().host(QStringLiteral("C:\\kem_win"))) + '/', "/kem_win/tilo2024.rvk",
                        QFile::encodeName(his), how);
            w->cmdToVqrvk_Click();
        }
        // If the swap did not take place exactly once, a missing copy would prove nothing, so the
        // test stops here.
        ASSERT_EQ(gHisTurns, 1) << "his file was put under the name as it landed";
        EXPECT_FALSE(QFile::exists(book.drive().host(copy))) << book.drive().readFile(copy).toStdString();
        EXPECT_TRUE(ui.lastText().contains(QStringLiteral("נכשלה"))) << ui.lastText().toStdString();
        // The message must say both that the copying failed and that the file under the export's
        // name is not as it was written.
        EXPECT_TRUE(ui.lastText().contains(NotAsWrittenText(QStringLiteral("C:\\kem_win\\tilo2024.rvk"))))
            << ui.lastText().toStdString();
        delete w.data();
        QFile::remove(his);
    }
}

TEST_F(TrialBalanceTest, AWindowThatComputedNothingWritesNoExportFile) {
    balancedYear();
    // No answer is prepared, and the empty request list below shows that the save dialog was not
    // even opened.
    ScriptedDialogs dialogs;
    QPointer<frmHdpMB> w = new frmHdpMB;
    w->Form_Activate();
    w->cmdToVqrvk_Click();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לא הופק מאזן בוחן להעברה")));
    EXPECT_TRUE(dialogs.saveRequests.isEmpty());
    EXPECT_FALSE(QFile::exists(book.drive().host(QStringLiteral("C:\\kem_win\\tilo2024.rvk"))));
    delete w;
}

// F10 closes the window as it closes the program's other work windows, from
// the range choice and from a computed grid.
TEST_F(TrialBalanceTest, F10ClosesTheWindow) {
    balancedYear();
    // Two rounds, since the focus is in a month list before computing and in the grid after it,
    // and F10 has to work from both.
    for (const bool computed : {false, true}) {
        QPointer<frmHdpMB> w = frmHdpMB::Open();
        ASSERT_TRUE(w);
        w->activateWindow();
        if (computed) w->cmdIshur_Click();
        // The cast gives both branches one type, as a grid and a list pointer have no common type
        // by themselves.
        QWidget* at = computed ? static_cast<QWidget*>(w->VsMb) : w->cboFromMonth;
        at->setFocus();
        QApplication::processEvents();
        QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
        QApplication::sendEvent(at, &f10);
        QApplication::processEvents();
        // Closing may delete the window or just hide it, and either counts as closed. Deleting w
        // afterwards does nothing if it is already gone.
        EXPECT_TRUE(!w || !w->isVisible()) << computed;
        delete w;
    }
}
