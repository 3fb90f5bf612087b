// The balance of a customer-index account that the issuing window shows for
// a document's customer: the balance its ledger card shows, for every kind of
// document not yet in the journal, over journal lines that no chain holds
// (the opening lines of a new year).
#include <gtest/gtest.h>

#include "CardFixture.h"
#include "cards/kartisbuild.h"
#include "cards/kartislines.h"
#include "cards/kartisyear.h"
#include "issuing/mdlMismachim.h"
#include "shared/custbalance.h"

using namespace kem;
using namespace kem::test;

namespace {

class CustomerBalanceTest : public ::testing::Test, public CardFixture {
protected:
    CustomerBalanceTest() : CardFixture(true) {} // income code 3 posts to the deposits account
    ~CustomerBalanceTest() override { gTnaFile.close(); }

    static double cardBalance(std::int32_t account) {
        const auto year = KartisYear::Current(false);
        BuildKartisCard(*year, account, false);
        return KartisTotalsBalance(false);
    }
};

TEST_F(CustomerBalanceTest, EveryKindOfDocumentMovesTheBalanceAsTheCardShowsIt) {
    struct Case {
        const char* name;
        int kind;
        double amount;
        int code;
        bool paysIska = false;
        bool redeems = false;
        double effect = 0;
    };
    const Case cases[] = {
        {"transaction account", kTnaIska, 500, 0, false, false, 500},
        {"tax invoice", kTnaHesh, 500, 1, false, false, 500},
        {"tax invoice corrected down", kTnaHesh, -200, 1, false, false, -200},
        {"transaction debit note", kTnaThIska, 500, 1, false, false, 500},
        {"tax debit note", kTnaThMas, 500, 1, false, false, 500},
        {"payment voucher line", kTnaShovar, 500, 2, false, false, 500},
        {"deposit voucher", kTnaHafkada, 500, 0, false, false, 500},
        {"receipt", kTnaKabala, 500, 0, false, false, -500},
        {"temporary receipt", kTnaKbz, 500, 0, false, false, -500},
        {"transaction credit note", kTnaTzIska, -500, 1, false, false, -500},
        {"tax credit note", kTnaTzMas, -500, 1, false, false, -500},
        {"tax invoice/receipt line charged and paid at once", kTnaHeshKab, 500, 1, false, false, 0},
        {"tax invoice/receipt line closing a transaction account", kTnaHeshKab, 500, 1, true, false, -500},
        {"tax invoice/receipt line on the deposits account", kTnaHeshKab, 500, 3, false, false, -500},
        {"receipt part redeeming nothing", kTnaHeshKabPayment, 500, 0, false, false, 0},
        {"receipt part redeeming a temporary receipt", kTnaHeshKabPayment, 500, 0, false, true, 500},
        {"delivery note", kTnaTM, 2360, 1, false, false, 0},
        {"tax credit note saved positive", kTnaTzMas, 500, 1, false, false, 500},
    };
    std::vector<std::int32_t> accounts;
    for (const Case& c : cases) {
        const std::int32_t a = addCustomer(QString::fromLatin1(c.name).left(10), QString::fromLatin1(c.name));
        accounts.push_back(a);
        // The opening line of the year: permanent, on no chain, and the
        // balance carried in the account's record left at 0.
        addKlt(Klt(a, u"ח", 1000, kAccIska, 1, QStringLiteral("01012024"), QStringLiteral("י.פ. עסקה 01/01/24")));
        RecTna t = Tna(c.kind, a, c.amount, c.code, QStringLiteral("10032024"));
        t.PaysIska.set(c.paysIska ? QStringLiteral("1") : QStringLiteral("0"));
        t.RedeemsKbz.set(c.redeems ? QStringLiteral("1") : QStringLiteral("0"));
        addTna(t);
    }
    finishYear();
    OpenFileTna();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::int32_t a = accounts[i];
        EXPECT_DOUBLE_EQ(CustomerBalance(a), 1000 + cases[i].effect);
        EXPECT_DOUBLE_EQ(CustomerBalance(a), cardBalance(a));
    }

    // Without the automatic charge (option 26) a line that closes nothing
    // counts as well, on the card and in the balance.
    gRecHgdrWin.flags.setAt(25, QChar('1'));
    EXPECT_DOUBLE_EQ(CustomerBalance(accounts[11]), 500);
    EXPECT_DOUBLE_EQ(cardBalance(accounts[11]), 500);
}

TEST_F(CustomerBalanceTest, AnOpeningDebitIsOwedUntilATaxInvoiceReceiptRepaysItsTransactionAccount) {
    const std::int32_t a = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    addKlt(Klt(a, u"ח", 11800, kAccIska, 1, QStringLiteral("01012024"), QStringLiteral("י.פ. עסקה 01/01/24")));
    finishYear();
    OpenFileTna();
    EXPECT_DOUBLE_EQ(CustomerBalance(a), 11800);
    EXPECT_DOUBLE_EQ(cardBalance(a), 11800);

    // The tax invoice/receipt: its line closes the carried transaction
    // account, its receipt part (a cheque) redeems no temporary receipt.
    RecTna line = Tna(kTnaHeshKab, a, 11800, 1, QStringLiteral("05022024"));
    line.PaysIska.set(QStringLiteral("1"));
    addTna(line);
    addTna(Tna(kTnaHeshKabPayment, a, 11800, 0, QStringLiteral("05022024")));
    EXPECT_DOUBLE_EQ(CustomerBalance(a), 0);
    EXPECT_DOUBLE_EQ(cardBalance(a), 0);
}

// A transfer received, not yet in the journal, moves the bank its row names
// on the bank's card and in its balance, as its deposit line will; files of
// earlier versions keep their meaning: a transfer that names no bank, or
// that the cash box marked deposited, moves no bank (the cash box or the
// deposit voucher holds it).
TEST_F(CustomerBalanceTest, ATransferReceivedMovesTheBankItWentInto) {
    struct Case {
        int kind;
        bool named;      // its row names the bank
        bool deposited;  // the cash box marked it deposited
        double onBank;
    };
    const Case cases[] = {{kTnaKabala, true, false, 300},        {kTnaKbz, true, false, 300},
                          {kTnaHeshKabPayment, true, false, 300}, {kTnaKabala, false, false, 0},
                          {kTnaKabala, true, true, 0},            {kTnaHafkada, true, false, 0}};
    struct Accounts {
        std::int32_t customer, bank;
    };
    std::vector<Accounts> accounts;
    for (const Case& c : cases) {
        const Accounts n{addCustomer(QStringLiteral("C"), QStringLiteral("לקוח")),
                         addCustomer(QStringLiteral("B"), QStringLiteral("בנק"), 910)};
        accounts.push_back(n);
        RecTna t = Tna(c.kind, n.customer, 300, 0, QStringLiteral("10032024"));
        t.PaymentType = kPaymentBankTransfer;
        t.Cheque.clear();
        t.BankAccount = std::int16_t(c.named ? n.bank : 0);
        t.KupaClosed.set(c.deposited ? QStringLiteral("1") : QStringLiteral("0"));
        addTna(t);
    }
    finishYear();
    OpenFileTna();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " named " << c.named << " deposited " << c.deposited);
        EXPECT_DOUBLE_EQ(CustomerBalance(accounts[i].bank), c.onBank);
        EXPECT_DOUBLE_EQ(cardBalance(accounts[i].bank), c.onBank);
        EXPECT_DOUBLE_EQ(CustomerBalance(accounts[i].customer), cardBalance(accounts[i].customer));
    }
}

TEST(UntransferredBalanceShare, APaymentVoucherIsPaidFromItsBankAndTrustLinesMoveTheirAccount) {
    gKddToInd.assign(kIncomeCodeCount + 1, 0);
    gKddToInd[3] = 7;
    gKddToInd[4] = 8;
    gSysAccPikadon = 7;
    gSysAccHotzLakoach = 8;
    gRecHgdrWin = RecHgdrWin{};
    gRecHgdrWin.flags.clear();
    RecTna t = Tna(kTnaShovarPayment, 5, 1000, 0, QStringLiteral("10032024"));
    t.BankAccount = 9;
    TnaBalanceShare s = UntransferredBalanceShare(t);
    EXPECT_EQ(s.account, 9);
    EXPECT_DOUBLE_EQ(s.balance, -1000);

    s = UntransferredBalanceShare(Tna(kTnaHeshKab, 5, 300, 3, QStringLiteral("10032024")));
    EXPECT_EQ(s.account, 5);
    EXPECT_DOUBLE_EQ(s.balance, -300);
    EXPECT_DOUBLE_EQ(s.deposits, -300);
    EXPECT_DOUBLE_EQ(s.clientExpenses, 0);
    s = UntransferredBalanceShare(Tna(kTnaHeshKab, 5, 300, 4, QStringLiteral("10032024")));
    EXPECT_DOUBLE_EQ(s.clientExpenses, -300);
    EXPECT_DOUBLE_EQ(s.deposits, 0);

    s = UntransferredBalanceShare(Tna(kTnaKbz, 5, 400, 0, QStringLiteral("10032024")));
    EXPECT_DOUBLE_EQ(s.balance, -400);
    EXPECT_DOUBLE_EQ(s.temporaryReceipts, -400);
    t = Tna(kTnaHeshKabPayment, 5, 400, 0, QStringLiteral("10032024"));
    t.RedeemsKbz.set(QStringLiteral("1"));
    s = UntransferredBalanceShare(t);
    EXPECT_DOUBLE_EQ(s.temporaryReceipts, 400);

    // Every line posted by its income code moves the trust account of its
    // code by what it moves the customer, as its journal line will, and its
    // income account takes its amount without VAT; a transaction account and
    // its notes post by none.
    const struct {
        int kind;
        double amount;
        int code;
        double deposits, clientExpenses, income;
    } lines[] = {
        {kTnaTzMas, -117, 3, -117, 0, -100},      // a tax credit note saved with its minus
        {kTnaTzIska, -117, 4, 0, 0, 0},           // the transaction notes move the transaction
        {kTnaThIska, 117, 3, 0, 0, 0},            // accounts, as the transfer writes them
        {kTnaHesh, 117, 3, 117, 0, 100},
        {kTnaThMas, 117, 1, 0, 0, 100},
        {kTnaShovar, 70, 3, 70, 0, -70},          // a payment voucher's line, without VAT
        {kTnaIska, 117, 3, 0, 0, 0},              // posted to the transaction accounts
    };
    for (const auto& l : lines) {
        t = Tna(l.kind, 5, l.amount, l.code, QStringLiteral("10032024"));
        t.AmountNet = l.amount == 70 ? 70 : l.amount / 1.17;
        s = UntransferredBalanceShare(t);
        EXPECT_EQ(s.account, 5) << l.kind;
        EXPECT_DOUBLE_EQ(s.deposits, l.deposits) << l.kind;
        EXPECT_DOUBLE_EQ(s.clientExpenses, l.clientExpenses) << l.kind;
        EXPECT_NEAR(s.income, l.income, 1e-9) << l.kind;
        EXPECT_EQ(s.incomeAccount, TnaMovesTransactionAccount(l.kind) ? 0 : gKddToInd[std::size_t(l.code)]) << l.kind;
    }
    // A line charged and paid at once moves no balance but its income.
    s = UntransferredBalanceShare(Tna(kTnaHeshKab, 5, 300, 1, QStringLiteral("10032024")));
    EXPECT_EQ(s.account, 5);
    EXPECT_DOUBLE_EQ(s.balance, 0);
    EXPECT_DOUBLE_EQ(s.income, 300);

    // A delivery note moves nothing, and neither does an amount of 0.
    EXPECT_EQ(UntransferredBalanceShare(Tna(kTnaTM, 5, 2360, 1, QStringLiteral("10032024"))).account, 0);
    EXPECT_EQ(UntransferredBalanceShare(Tna(kTnaHesh, 5, 0, 1, QStringLiteral("10032024"))).account, 0);
    ClearSystemIndexAccounts();
    gKddToInd.clear();
}

} // namespace
