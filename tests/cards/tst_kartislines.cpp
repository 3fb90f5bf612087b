// The card line rules that every ledger card of the customer index shares.
#include <gtest/gtest.h>

#include "CardFixture.h"
#include "cards/kartislines.h"
#include "issuing/records.h"
#include "journal/TnaTransfer.h"
#include "shared/prevyear.h"

using namespace kem;
using namespace kem::test;

namespace {

KartisRules Rules() {
    KartisRules r;
    r.year = 2024;
    r.firstDraft = 120;
    r.iska = kAccIska;
    r.kupa = kAccKupa;
    r.kzmanit = kAccKzmanit;
    r.hiuvHk = kAccHiuvHk;
    r.pikadon = kAccPikadon;
    r.hotzLakoach = kAccHotz;
    r.kodIndex.assign(98, 0);
    r.kodIndex[1] = kAccSales;
    r.kodIndex[3] = kAccPikadon;
    r.codes = {QString(), QStringLiteral("4000"), QStringLiteral("6000"), QStringLiteral("עסקה"),
               QStringLiteral("קופה"), QStringLiteral("קזמנית"), QStringLiteral("חיובחק"),
               QStringLiteral("פקדון"), QStringLiteral("ה.לקוח")};
    return r;
}

struct TnaCase {
    int kind;
    double amount;
    int code;
    const char* marks; // "redeems,paysIska"
    int lines;
    const char16_t* sides; // side of each line
    int lastAccount;       // counter account of the movement's own line
};

TEST(KartisLines, EachKindOfDocumentTakesItsCounterAccountAndSide) {
    const TnaCase cases[] = {
        {1, 100, 0, "00", 1, u"ח", kAccIska},
        {2, 100, 1, "00", 2, u"חז", kAccSales},  // charge, then the line
        {2, -100, 1, "00", 2, u"זח", kAccSales}, // a correction reverses both
        {2, 100, 1, "01", 1, u"ז", kAccSales},   // closes a transaction account
        {2, 100, 3, "00", 1, u"ז", kAccPikadon}, // a deposit line is charged nothing
        {3, 100, 0, "00", 1, u"ז", kAccKupa},
        {3, -200, 0, "00", 1, u"ח", kAccKupa},
        {4, 117, 1, "00", 1, u"ח", kAccSales},
        {4, -50, 1, "00", 1, u"ז", kAccSales},
        {5, 80, 0, "00", 1, u"ז", kAccKzmanit},
        // A transaction debit note debits the customer, a credit note credits
        // it by its signed total; both move the transaction accounts, whatever
        // their income code, as the transfer writes them.
        {6, 500, 1, "00", 1, u"ח", kAccIska},
        {7, -500, 3, "00", 1, u"ז", kAccIska},
        {7, 500, 0, "00", 1, u"ח", kAccIska},
        {8, 500, 1, "00", 1, u"ח", kAccSales},
        {9, -500, 1, "00", 1, u"ז", kAccSales},
        {9, 500, 1, "00", 1, u"ח", kAccSales},
        {10, 300, 0, "00", 0, u"", 0},          // pays no temporary receipt
        {10, 300, 0, "10", 1, u"ח", kAccKzmanit},
        {11, 400, 0, "00", 1, u"ח", kAccKupa},
        {12, 300, 1, "00", 1, u"ח", kAccSales},
        {20, 300, 1, "00", 0, u"", 0},
        {111, 250, 1, "00", 1, u" ", kAccSales}, // a delivery note: no side and no amount
        {4, 0, 1, "00", 0, u"", 0},
        {4, 100, 0, "00", 0, u"", 0},  // no income code
        {4, 100, 40, "00", 0, u"", 0}, // a code beyond the index
    };
    const KartisRules rules = Rules();
    for (const TnaCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " amount " << c.amount << " code " << c.code);
        RecTna t = Tna(c.kind, 1, c.amount, c.code, QStringLiteral("05032024"), QStringLiteral("20042024"));
        t.RedeemsKbz.set(QString(QChar(c.marks[0])));
        t.PaysIska.set(QString(QChar(c.marks[1])));
        std::array<KartisLine, 2> lines;
        const int n = KartisLinesOfTna(t, 17, rules, false, lines);
        ASSERT_EQ(n, c.lines);
        const QString sides = QString::fromUtf16(c.sides);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(lines[std::size_t(i)].side, sides[i]);
            EXPECT_EQ(lines[std::size_t(i)].mark, QStringLiteral("מ"));
            EXPECT_EQ(lines[std::size_t(i)].number, 17);
            EXPECT_EQ(lines[std::size_t(i)].amount, c.kind == 111 ? 0.0 : std::fabs(c.amount));
            EXPECT_EQ(lines[std::size_t(i)].entryMonth, 3);
        }
        if (n > 0) {
            EXPECT_EQ(lines[std::size_t(n - 1)].account, c.lastAccount);
        }
    }
}

// A document not yet in the journal is on the card with the counter account
// its transfer will post: a receipt's tax withheld on the withholding account,
// not in the cash box (a cheque of 10,120 and 500 withheld put 10,120 in the
// box), a bank transfer like a cheque until its deposit.
TEST(KartisLines, ADocumentNotYetTransferredCarriesTheCounterAccountOfItsTransfer) {
    constexpr int kAccMasMakor = 9;
    KartisRules rules = Rules();
    rules.masMakor = kAccMasMakor;
    TransferAccounts a;
    a.iska = kAccIska;
    a.kupa = kAccKupa;
    a.kzmanit = kAccKzmanit;
    a.hiuvHk = kAccHiuvHk;
    a.masMakor = kAccMasMakor;
    a.kodToIndex = rules.kodIndex;
    a.kodHasKey.assign(98, false);
    a.lkhCount = 5;
    struct Case {
        int kind;
        double amount;
        int code;
        bool withheld;
        int paymentType;
        int account; // of the movement's own line
    };
    const Case cases[] = {
        {3, 10120, 0, false, kPaymentCheque, kAccKupa},     {3, 500, 0, true, 0, kAccMasMakor},
        {3, 4720, 0, false, kPaymentBankTransfer, kAccKupa}, {5, 500, 0, true, 0, kAccKzmanit},
        {5, 300, 0, false, kPaymentCash, kAccKzmanit},       {1, 4720, 0, false, 0, kAccIska},
        {2, 4720, 1, false, 0, kAccSales},                   {11, 400, 0, false, kPaymentCheque, kAccKupa},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " amount " << c.amount);
        RecTna t = Tna(c.kind, 1, c.amount, c.code, QStringLiteral("05032024"));
        t.PaymentType = std::int16_t(c.paymentType);
        t.Cheque.set(c.withheld ? QStringLiteral("@     ") : QStringLiteral("123"));
        std::array<KartisLine, 2> card;
        const int n = KartisLinesOfTna(t, 1, rules, false, card);
        // The transfer's lines that move the customer, in their order.
        std::vector<std::int32_t> posted;
        for (const JournalLine& l : TnaJournalLines(t, a))
            if (!l.mark().isEmpty() && l.whole(kJcMisparlk) == 1) posted.push_back(l.whole(kJcMisparIndex));
        ASSERT_EQ(std::size_t(n), posted.size());
        for (int i = 0; i < n; ++i) EXPECT_EQ(card[std::size_t(i)].account, posted[std::size_t(i)]) << i;
        EXPECT_EQ(card[std::size_t(n - 1)].account, c.account);
    }
}

TEST(KartisLines, TheChargeLineOfATaxInvoiceReceiptPrecedesItsLine) {
    KartisRules rules = Rules();
    std::array<KartisLine, 2> lines;
    RecTna t = Tna(2, 1, 100, 1, QStringLiteral("05032024"), QString(), QStringLiteral("77  "));
    ASSERT_EQ(KartisLinesOfTna(t, 9, rules, false, lines), 2);
    EXPECT_EQ(lines[0].account, kAccHiuvHk);
    EXPECT_EQ(lines[0].accountCode, QStringLiteral("חיובחק"));
    EXPECT_EQ(lines[0].details, QStringLiteral("חיוב מחש'/קבלה"));
    EXPECT_EQ(lines[0].docKind, 2);
    EXPECT_EQ(lines[0].reference, QStringLiteral("77"));
    EXPECT_EQ(lines[1].accountCode, QStringLiteral("4000"));
    EXPECT_EQ(lines[1].details, QStringLiteral("פרטי מסמך"));

    rules.noAutoCharge = true; // option flag 26
    EXPECT_EQ(KartisLinesOfTna(t, 9, rules, false, lines), 1);
    EXPECT_EQ(lines[0].side, kMarkCredit);
}

TEST(KartisLines, ValueDatesFollowTheKindAndTheCardOfACardCompany) {
    const KartisRules rules = Rules();
    std::array<KartisLine, 2> lines;
    // A receipt's cheque is dated by its due date; an invoice by its own date.
    RecTna receipt = Tna(3, 1, 100, 0, QStringLiteral("05032024"), QStringLiteral("20042024"));
    ASSERT_EQ(KartisLinesOfTna(receipt, 1, rules, false, lines), 1);
    EXPECT_EQ(lines[0].ScreenDate(), QStringLiteral("20/04/2024"));
    EXPECT_EQ(lines[0].entryMonth, 3);
    RecTna invoice = Tna(4, 1, 100, 1, QStringLiteral("05032024"), QStringLiteral("20042024"));
    ASSERT_EQ(KartisLinesOfTna(invoice, 1, rules, false, lines), 1);
    EXPECT_EQ(lines[0].DateKey(), QStringLiteral("20240305"));
    // On a credit-card company's card every document is dated by its due date,
    // the charge line of a tax invoice/receipt too.
    ASSERT_EQ(KartisLinesOfTna(invoice, 1, rules, true, lines), 1);
    EXPECT_EQ(lines[0].MonthKey(), QStringLiteral("202404"));
    RecTna heshKab = Tna(2, 1, 100, 1, QStringLiteral("05032024"), QStringLiteral("20042024"));
    ASSERT_EQ(KartisLinesOfTna(heshKab, 1, rules, true, lines), 2);
    EXPECT_EQ(lines[0].ScreenDate(), QStringLiteral("20/04/2024"));
    EXPECT_EQ(lines[1].ScreenDate(), QStringLiteral("20/04/2024"));

    // A cheque due next year is not on this year's card; nor is the charge
    // line of a card company's document due next year.
    RecTna nextYear = Tna(3, 1, 100, 0, QStringLiteral("28122024"), QStringLiteral("05012025"));
    EXPECT_EQ(KartisLinesOfTna(nextYear, 1, rules, false, lines), 0);
    RecTna heshKabNextYear = Tna(2, 1, 100, 1, QStringLiteral("28122024"), QStringLiteral("05012025"));
    EXPECT_EQ(KartisLinesOfTna(heshKabNextYear, 1, rules, true, lines), 0);
    EXPECT_EQ(KartisLinesOfTna(heshKabNextYear, 1, rules, false, lines), 2);
}

TEST(KartisLines, DetailsOfDocumentsByLayout) {
    KartisRules rules = Rules();
    std::array<KartisLine, 2> lines;
    RecTna redeem = Tna(10, 1, 300, 0, QStringLiteral("05032024"));
    redeem.RedeemsKbz.set(QStringLiteral("1"));
    ASSERT_EQ(KartisLinesOfTna(redeem, 1, rules, false, lines), 1);
    EXPECT_EQ(lines[0].details, QStringLiteral("חש/קב שנפרעה מקב' זמנית"));
    rules.trust = true;
    ASSERT_EQ(KartisLinesOfTna(redeem, 1, rules, false, lines), 1);
    EXPECT_EQ(lines[0].details.size(), 40);
    EXPECT_TRUE(lines[0].details.startsWith(QStringLiteral("פרטי מסמך")));
}

TEST(KartisLines, JournalMovementsKeepTheirSideAndAreMarkedDraftFromTheFirstDraftRecord) {
    const KartisRules rules = Rules(); // first draft record 120
    KartisLine line;
    RecKlt r = Klt(1, u"ח", -250, kAccSales, 7, QStringLiteral("05032024"), QStringLiteral("פרטים"),
                   QStringLiteral("123"), 4);
    ASSERT_TRUE(KartisLineOfKlt(r, 119, rules, line));
    EXPECT_EQ(line.mark, QStringLiteral(" "));
    EXPECT_EQ(line.side, kMarkDebit); // the stored sign never changes the side
    EXPECT_EQ(line.amount, 250);
    EXPECT_EQ(line.reference.size(), 9);
    EXPECT_EQ(line.details.size(), 30);
    EXPECT_EQ(line.accountCode, QStringLiteral("4000"));
    EXPECT_EQ(line.docKind, 4);
    EXPECT_EQ(line.MonthKey(), QStringLiteral("202403"));
    ASSERT_TRUE(KartisLineOfKlt(r, 120, rules, line));
    EXPECT_EQ(line.mark, QStringLiteral("ט"));

    r.dbcr.set(QStringLiteral(" "));
    EXPECT_FALSE(KartisLineOfKlt(r, 1, rules, line));
    RecKlt blank = Klt(1, u"ז", 5, 0, 1, QStringLiteral("        "));
    ASSERT_TRUE(KartisLineOfKlt(blank, 1, rules, line));
    EXPECT_EQ(line.ScreenDate(), QStringLiteral("  /  /    "));
    EXPECT_EQ(line.accountCode, QString());
}

TEST(KartisLines, TotalsGoBySideAndByTheYearsDepositAccounts) {
    KartisRules rules = Rules();
    ClearKartisTotals(8);
    KartisLine l;
    l.account = kAccSales;
    l.amount = 100;
    l.side = kMarkDebit;
    AddKartisLineToTotals(l, rules);
    l.side = kMarkCredit;
    l.amount = 40;
    AddKartisLineToTotals(l, rules);
    l.side = QChar(' '); // a delivery note: both sides, no net
    l.amount = 30;
    AddKartisLineToTotals(l, rules);
    EXPECT_DOUBLE_EQ(gKartisDebitTotal, 130);
    EXPECT_DOUBLE_EQ(gKartisCreditTotal, 70);
    EXPECT_DOUBLE_EQ(gKartisBalances[kAccSales], 60);
    EXPECT_DOUBLE_EQ(KartisTotalsBalance(false), 60);

    // Trust layout: the year's own deposits account, whatever the program's is.
    rules.trust = true;
    rules.pikadon = 2;
    gSysAccPikadon = kAccPikadon;
    ClearKartisTotals(8);
    l.account = 2;
    l.side = kMarkCredit;
    l.amount = 1234.5;
    AddKartisLineToTotals(l, rules);
    EXPECT_DOUBLE_EQ(gPikadonCredit, 1234.5);
    EXPECT_DOUBLE_EQ(gOtherCredit, 0);
    EXPECT_DOUBLE_EQ(KartisTotalsBalance(true), -1234.5);
    gSysAccPikadon = 0;
}

TEST(KartisLines, PaddedAmountText) {
    EXPECT_EQ(KartisPaddedAmount(1234.5), QStringLiteral("1234.50      "));
    EXPECT_EQ(KartisPaddedAmount(1000000000), QStringLiteral("1000000000.00"));
    EXPECT_EQ(KartisPaddedAmount(12345678901.5), QStringLiteral("12345678901.50"));
}

} // namespace
