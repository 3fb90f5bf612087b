// The transfer of the movements of issued documents into the journal, the
// lines each movement gives, the details texts of payments, and the
// customers' chains of the permanent movements.
#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

#include <QApplication>
#include <QFile>

#include "TransferFixture.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlTnua.h"
#include "issuing/records.h"
#include "journal/Hakzaa.h"
#include "journal/JournalChains.h"
#include "journal/TnaTransfer.h"
#include "platform/GridTestUtil.h"
#include "platform/Interaction.h"
#include "shared/chains.h"
#include "shared/custbalance.h"
#include "shared/optionflags.h"
#include "shared/runmark.h"
#include "shared/tikfiles.h"
#include "support/CountedCalls.h"

using namespace kem;
using namespace kem::test;

TEST(TransferLines, TheSideOfEveryKindAndSign) {
    struct Case {
        int kind, customer;
        const char *above, *below;
    } cases[] = {
        {kTnaIska, 3, "ח", "ז"},     {kTnaHeshKab, 3, "ז", "ח"}, {kTnaKabala, 3, "ז", "ח"},
        {kTnaHesh, 3, "ח", "ז"},     {kTnaKbz, 3, "ז", "ח"},     {kTnaThIska, 3, "ח", "ז"},
        {kTnaTzIska, 3, "ח", "ז"},   {kTnaThMas, 3, "ח", "ז"},   {kTnaTzMas, 3, "ח", "ז"},
        {kTnaHafkada, 3, "ח", "ז"},  {kTnaHafkada, 0, " ", " "}, {kTnaShovar, 3, "ח", "ז"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TnaJournalMark(c.kind, 500, c.customer), QString::fromUtf8(c.above)) << c.kind;
        EXPECT_EQ(TnaJournalMark(c.kind, -500, c.customer), QString::fromUtf8(c.below)) << c.kind;
        EXPECT_EQ(TnaJournalMark(c.kind, 0, c.customer), QString::fromUtf8(c.below)) << c.kind;
    }
}

TEST(TransferLines, TheDetailsOfPayments) {
    struct Case {
        int type;
        const char* cheque;
        int bank;
        const char16_t *takbul, *hafkada, *kupa;
    } cases[] = {
        {0, "@     ", 0, u"מס במקור שנוכה", u"מס במקור שנוכה", u"מס במקור שנוכה"},
        {1, "", 0, u"תקבול בשיק ", u"הפקדת שיק ", u"תקבול מזומן"},
        {2, "*12", 0, u"תקבול בשיק *12", u"הפקדת שיק *12", u"תקבול מזומן"},
        {2, "1234  ", 0, u"תקבול בשיק 1234", u"הפקדת שיק 1234", u"תקבול בשיק 1234"},
        {3, "", 4, u"תקבול בא. אקספרס", u"הפקדה לא. אקספרס", u"תקבול בא. אקספרס"},
        {3, "", 5, u"תקבול בישראכרט", u"הפקדה לישראכרט", u"תקבול בישראכרט"},
        {3, "", 6, u"תקבול בלאומי כרד", u"הפקדה ללאומי כרד", u"תקבול בלאומי כרד"},
        {4, "", 0, u"תקבול בהעברה בנקאית", u"העברה בנקאית", u"תקבול בהעברה בנקאית"},
        {5, "", 0, u"תקבול בתווי קניה", u"הפקדת תווי קניה", u"תקבול בתווי קניה"},
        {6, "", 0, u"תקבול בתלוש החלפה", u"הפקדת תלוש החלפה", u"תקבול בתלוש החלפה"},
        {7, "", 0, u"תקבול בשטר", u"הפקדת שטר", u"תקבול בשטר"},
        {0, "77", 0, u"תקבול בשיק 77", u"הפקדת שיק 77", u"תקבול בשיק 77"},
    };
    for (const Case& c : cases) {
        RecTna m = Tna(kTnaKabala, 100);
        m.PaymentType = std::int16_t(c.type);
        m.Cheque.set(QString::fromLatin1(c.cheque));
        m.Bank = std::int16_t(c.bank);
        EXPECT_EQ(PratimTakbul(m), QString::fromUtf16(c.takbul)) << c.type << c.cheque;
        EXPECT_EQ(PratimHafkada(m), QString::fromUtf16(c.hafkada)) << c.type << c.cheque;
        EXPECT_EQ(PratimKupa(m), QString::fromUtf16(c.kupa)) << c.type << c.cheque;
    }
}

TEST(Transfer, ATaxInvoiceReceiptLineGivesTheChargeAndTheIncome) {
    for (bool noCharge : {false, true}) {
        TransferFixture f;
        if (noCharge) SetOptionFlag(gRecHgdrWin, HgdrFlag::chkBitulHiuvHK, QChar('1'));
        RecTna m = Tna(kTnaHeshKab, 1170);
        m.AmountNet = 1000;
        f.add({m});
        f.openMonth(3);
        ASSERT_EQ(gKltFile.count(), noCharge ? 1 : 2);
        if (!noCharge) {
            const RecKlt c = f.klt(1);
            EXPECT_EQ(c.misparindex, gSysAccHiuvHk);
            EXPECT_EQ(c.pratim.trimmed(), QStringLiteral("חיוב מחש'/קבלה"));
            EXPECT_EQ(c.dbcr.str(), QStringLiteral("ח"));
            EXPECT_EQ(c.schoomkollelmam, 1170);
            EXPECT_EQ(c.schoommam, 0);
            EXPECT_EQ(c.misparlk, 3);
            EXPECT_EQ(c.soogmismach, kTnaHeshKab) << "the charge is a line of its document";
            EXPECT_EQ(c.date.str(), QStringLiteral("10032024"));
        }
        const RecKlt l = f.klt(noCharge ? 1 : 2);
        EXPECT_EQ(l.misparindex, 1);
        EXPECT_EQ(l.dbcr.str(), QStringLiteral("ז"));
        EXPECT_EQ(l.schoomkollelmam, 1170);
        EXPECT_EQ(l.schoommam, 170);
        EXPECT_EQ(l.soogmismach, kTnaHeshKab);
        EXPECT_EQ(l.pratim.trimmed(), QStringLiteral("מכירת סחורה"));
        EXPECT_EQ(l.asmachta.trimmed(), QStringLiteral("1001"));
        EXPECT_EQ(l.chodesh, 3);
        EXPECT_EQ(f.tna(1).Transferred.str(), QStringLiteral("1"));
        // The grid shows both lines and the next new row.
        EXPECT_EQ(f.w->grid()->Rows(), noCharge ? 3 : 4);
        EXPECT_EQ(f.w->totalKollelText(1), QStringLiteral("1,170.00"));
    }
}

// An invoice's allocation number is kept in the register alone: the lines
// the transfer writes carry no copy of it, so that a number corrected later
// is read the same by the print and the PCN874 file.
TEST(Transfer, AnInvoicesLinesKeepNoCopyOfItsAllocationNumber) {
    TransferFixture f;
    SaveHkzEntry(kMismachHesh, 1001, QString(), QString(), QStringLiteral("123456789"));
    SaveHkzEntry(kMismachHeshKab, 2001, QString(), QString(), QStringLiteral("987654321"));
    const auto doc = [](int kind, const char* number) {
        RecTna m = Tna(kind, 35400);
        m.AmountNet = 30000;
        m.DocNumber.set(QString::fromLatin1(number));
        return m;
    };
    f.add({doc(kTnaHesh, "1001"), doc(kTnaHesh, "1002"), doc(kTnaHeshKab, "2001"), doc(kTnaKabala, "1001")});
    f.openMonth(3);
    ASSERT_EQ(gKltFile.count(), 5);
    for (std::int32_t n = 1; n <= 5; ++n) EXPECT_EQ(f.klt(n).misparHakzaa.str(), QString(30, QChar('0'))) << n;
    EXPECT_EQ(f.klt(3).misparindex, gSysAccHiuvHk);
    HakzaaRegister reg;
    reg.load();
    EXPECT_EQ(HakzaaOfLine(f.klt(1).misparHakzaa.trimmedBytes(), f.klt(1).soogmismach,
                           f.klt(1).asmachta.trimmedBytes(), reg),
              QStringLiteral("123456789"));
}

TEST(Transfer, LinesOfTrustAccountsAndOfBadCodesGetNoChargeRow) {
    TransferFixture f;
    f.add({Tna(kTnaHeshKab, 500, QStringLiteral("10032024"), 3, 6), Tna(kTnaHeshKab, 300, QStringLiteral("10032024"), 3, 0),
           Tna(kTnaHeshKab, -200)});
    f.openMonth(3);
    ASSERT_EQ(gKltFile.count(), 3);
    EXPECT_EQ(f.klt(1).misparindex, gSysAccPikadon); // the trust line alone
    EXPECT_EQ(f.klt(2).misparindex, gSysAccHiuvHk);  // the refund's charge
    EXPECT_EQ(f.klt(2).dbcr.str(), QStringLiteral("ז"));
    EXPECT_EQ(f.klt(2).schoomkollelmam, -200);
    EXPECT_EQ(f.tna(2).Transferred.str(), QStringLiteral("0")); // code 0: left for later, unmarked
}

TEST(Transfer, AReceiptsChequeAndWithholding) {
    for (int kind : {int(kTnaKabala), int(kTnaKbz)}) {
        TransferFixture f;
        RecTna cheque = Tna(kind, 1000);
        cheque.PaymentType = kPaymentCheque;
        cheque.Cheque.set(QStringLiteral("1234"));
        RecTna withheld = Tna(kind, 50);
        withheld.Cheque.set(QStringLiteral("@     "));
        f.add({cheque, withheld});
        f.openMonth(4);
        const bool temporary = kind == kTnaKbz;
        ASSERT_EQ(gKltCount, temporary ? 4 : 2);
        const RecKlt c = f.klt(1);
        EXPECT_EQ(c.pratim.trimmed(), QStringLiteral("תקבול בשיק 1234"));
        EXPECT_EQ(c.misparindex, temporary ? gSysAccKzmanit : gSysAccKupa);
        EXPECT_EQ(c.dbcr.str(), QStringLiteral("ז"));
        EXPECT_EQ(c.date.str(), QStringLiteral("15042024"));
        EXPECT_EQ(c.schoommam, 0);
        if (temporary) {
            const RecKlt k = f.klt(2);
            EXPECT_EQ(k.misparindex, gSysAccKupa);
            EXPECT_EQ(k.pratim.trimmed(), QStringLiteral("תקבול בשיק 1234"));
            EXPECT_EQ(k.dbcr.str(), QStringLiteral(" "));
            EXPECT_EQ(k.soogmismach, kTnaKbz) << "the cash-box line is a line of its document";
        }
        const RecKlt w = f.klt(temporary ? 3 : 2);
        EXPECT_EQ(w.pratim.trimmed(), QStringLiteral("מס במקור שנוכה"));
        EXPECT_EQ(w.misparindex, temporary ? gSysAccKzmanit : gSysAccMasMakor);
        EXPECT_EQ(f.w->grid()->TextMatrix(temporary ? 3 : 2, f.w->col(kJcKod)), QStringLiteral("מסמקור"));
        if (temporary) {
            EXPECT_EQ(f.klt(4).misparindex, gSysAccMasMakor);
        }
    }
}

// A payment received by bank transfer is in the bank: the box takes it in
// and deposits it into the bank its row names in the same transfer, so the
// box keeps nothing of it. Files of earlier versions keep their meaning: a
// transfer that names no bank waits in the box for a deposit voucher, and
// one the box marked deposited, its deposit voucher's movement into the bank
// written, is not deposited a second time.
TEST(Transfer, ABankTransferReceivedIsDepositedIntoItsBankOnce) {
    struct Case {
        int kind;
        int bank;         // the bank its row names
        bool deposited;   // by an earlier version's deposit voucher into bank 4
        int lines;        // the journal's lines, the voucher's included
        double cash;      // the cash account, which is what the box holds
        double onBank;    // bank 4's balance
    };
    for (const Case c : {Case{kTnaKabala, 4, false, 2, 0, 4720}, Case{kTnaKbz, 4, false, 3, 0, 4720},
                         Case{kTnaHeshKabPayment, 4, false, 2, 0, 4720}, Case{kTnaKabala, 0, false, 1, 4720, 0},
                         Case{kTnaKabala, 0, true, 2, 0, 4720}, Case{kTnaKbz, 0, true, 3, 0, 4720},
                         Case{kTnaHeshKabPayment, 0, true, 2, 0, 4720}, Case{kTnaKabala, 4, true, 2, 0, 4720}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " bank " << c.bank << " deposited " << c.deposited);
        TransferFixture f;
        RecTna transfer = Tna(c.kind, 4720);
        transfer.PaymentType = kPaymentBankTransfer;
        transfer.BankAccount = std::int16_t(c.bank);
        std::vector<RecTna> movements{transfer};
        if (c.deposited) {
            movements[0].KupaClosed.set(QStringLiteral("1"));
            RecTna voucher = Tna(kTnaHafkada, 4720, QStringLiteral("12032024"), 4);
            voucher.PaymentType = kPaymentBankTransfer;
            voucher.KupaClosed.set(QStringLiteral("1"));
            voucher.DocNumber.set(QStringLiteral("50"));
            movements.push_back(voucher);
        }
        f.add(movements);
        f.openMonth(4);
        EXPECT_EQ(gKltCount, c.lines);
        double cash = 0;
        for (std::int32_t n = 1; n <= gKltCount; ++n)
            if (f.klt(n).misparindex == gSysAccKupa) cash += f.klt(n).schoomkollelmam;
        double box = 0;
        const TransfersDepositedInJournal deposited = TransfersDepositedInYearJournal();
        for (std::int32_t n = 1; n <= gTnaFile.count(); ++n)
            if (TnaOpenInKupa(f.tna(n), deposited.contains(n))) box += f.tna(n).Amount;
        EXPECT_DOUBLE_EQ(cash, c.cash);
        EXPECT_DOUBLE_EQ(box, c.cash);
        EXPECT_DOUBLE_EQ(CustomerBalance(4), c.onBank);
        if (c.bank == 0 || c.deposited) continue;
        const RecKlt d = f.klt(gKltCount);
        EXPECT_EQ(d.misparindex, gSysAccKupa);
        EXPECT_EQ(d.pratim.trimmed(), QStringLiteral("העברה בנקאית"));
        EXPECT_EQ(d.misparlk, 4);
        EXPECT_EQ(d.dbcr.str(), QStringLiteral("ח"));
        EXPECT_EQ(d.schoomkollelmam, -4720);
        EXPECT_EQ(d.date.str(), QStringLiteral("15042024"));
        EXPECT_EQ(d.asmachta.trimmed(), QStringLiteral("1001"));
    }
}

// One receipt paid by two equal transfers: one into bank 4, written by this
// version, and one that names no bank (taken over from a temporary receipt
// of an earlier version). The deposit line of the first names its bank and a
// side: it is no earlier version's deposit of the second, which waits in the
// box as the cash account says.
TEST(Transfer, ADepositIntoABankAnswersForNoBanklessTransfer) {
    TransferFixture f;
    RecTna intoBank = Tna(kTnaKabala, 4720);
    intoBank.PaymentType = kPaymentBankTransfer;
    intoBank.BankAccount = 4;
    RecTna bankless = intoBank;
    bankless.BankAccount = 0;
    f.add({intoBank, bankless});
    f.openMonth(4);
    double cash = 0;
    for (std::int32_t n = 1; n <= gKltCount; ++n)
        if (f.klt(n).misparindex == gSysAccKupa) cash += f.klt(n).schoomkollelmam;
    const TransfersDepositedInJournal deposited = TransfersDepositedInYearJournal();
    EXPECT_FALSE(deposited.contains(2));
    double box = 0;
    for (std::int32_t n = 1; n <= gTnaFile.count(); ++n)
        if (TnaOpenInKupa(f.tna(n), deposited.contains(n))) box += f.tna(n).Amount;
    EXPECT_DOUBLE_EQ(cash, 4720);
    EXPECT_DOUBLE_EQ(box, 4720);
    EXPECT_DOUBLE_EQ(CustomerBalance(4), 4720);
}

TEST(Transfer, ATransactionDebitNoteDebitsTheCustomer) {
    TransferFixture f;
    f.add({Tna(kTnaThIska, 500), Tna(kTnaThMas, 200)});
    f.openMonth(3);
    ASSERT_EQ(gKltCount, 2);
    EXPECT_EQ(f.klt(1).dbcr.str(), QStringLiteral("ח"));
    EXPECT_EQ(f.klt(2).dbcr.str(), QStringLiteral("ח"));
    EXPECT_EQ(f.klt(1).misparlk, 3);
}

TEST(Transfer, PaymentsOfVouchersAndRedeemedReceipts) {
    TransferFixture f;
    RecTna redeemed = Tna(kTnaHeshKabPayment, 500);
    redeemed.RedeemsKbz.set(QStringLiteral("1"));
    redeemed.RefNumber.set(QStringLiteral("1234"));
    RecTna cash = Tna(kTnaShovarPayment, 300);
    cash.ShovarKind.set(QStringLiteral("2"));
    cash.BankAccount = 0;
    RecTna bank = cash;
    bank.BankAccount = 4;
    RecTna deposit = Tna(kTnaHafkada, 500);
    RecTna voucher = Tna(kTnaShovar, 300);
    f.add({redeemed, cash, bank, deposit, voucher});
    f.openMonth(4);
    ASSERT_EQ(gKltCount, 5);
    EXPECT_EQ(f.klt(1).misparindex, gSysAccKzmanit);
    EXPECT_EQ(f.klt(1).pratim.trimmed(), QStringLiteral("חש/קב שנפרעה מקב' זמנית 1234"));
    EXPECT_EQ(f.klt(1).dbcr.str(), QStringLiteral("ח"));
    EXPECT_EQ(f.klt(1).schoomkollelmam, -500);
    EXPECT_EQ(f.klt(1).date.str(), QStringLiteral("15042024"));
    EXPECT_EQ(f.klt(2).misparindex, gSysAccKupa);
    EXPECT_EQ(f.klt(2).pratim.trimmed(), QStringLiteral("ש.ת.ה.-פרטי התנועה"));
    EXPECT_EQ(f.klt(2).dbcr.str(), QStringLiteral(" "));
    EXPECT_EQ(f.klt(2).misparlk, 0);
    EXPECT_EQ(f.klt(2).schoomkollelmam, -300);
    EXPECT_EQ(f.klt(3).misparindex, gSysAccTashlumShek);
    EXPECT_EQ(f.klt(3).dbcr.str(), QStringLiteral("ז"));
    EXPECT_EQ(f.klt(3).misparlk, 4);
    EXPECT_EQ(f.klt(3).schoomkollelmam, 300);
    EXPECT_EQ(f.klt(4).misparindex, gSysAccKupa); // a deposit voucher's payment
    EXPECT_EQ(f.klt(4).dbcr.str(), QStringLiteral("ח"));
    EXPECT_EQ(f.klt(4).schoomkollelmam, -500);
    EXPECT_EQ(f.klt(5).misparindex, 1); // a payment voucher's line, on its income code
    EXPECT_EQ(f.klt(5).dbcr.str(), QStringLiteral("ח"));
    EXPECT_EQ(f.klt(5).schoomkollelmam, -300);
    EXPECT_EQ(f.klt(5).schoommam, 0);
}

TEST(Transfer, WhichMovementsAreTakenAndMarked) {
    TransferFixture f;
    f.addMovements({Klt(QStringLiteral("01052024"), 5, 1, 1)});
    f.setMonthFirst(5, 1);
    RecTna tiny = Tna(kTnaHesh, 0.0005, QStringLiteral("10122023"));
    RecTna otherYear = Tna(kTnaHesh, 100, QStringLiteral("10122023"));
    RecTna march = Tna(kTnaHesh, 100, QStringLiteral("10032024"));
    RecTna june = Tna(kTnaHesh, 100, QStringLiteral("10062024"));
    RecTna mayDone = Tna(kTnaHesh, 100, QStringLiteral("10052024"));
    mayDone.Transferred.set(QStringLiteral("1"));
    RecTna special = Tna(kTnaHesh, 100, QStringLiteral("10032024"), 3, 888);
    f.add({tiny, otherYear, march, june, mayDone, special});
    f.ui.answer(kMsgYes); // continue month 5
    frmTakTash w;
    w.Load();
    EXPECT_EQ(f.tna(1).Transferred.str(), QStringLiteral("1"));
    EXPECT_EQ(f.tna(2).Transferred.str(), QStringLiteral("0"));
    EXPECT_EQ(f.tna(3).Transferred.str(), QStringLiteral("1"));
    EXPECT_EQ(f.tna(4).Transferred.str(), QStringLiteral("0"));
    EXPECT_EQ(f.tna(6).Transferred.str(), QStringLiteral("0"));
    ASSERT_EQ(gKltCount, 2); // the record of month 5, then March's line
    EXPECT_EQ(f.klt(2).date.str(), QStringLiteral("10032024"));

    // Again for the month: the marked May movement, not March's nor June's.
    const int last = w.lastRow();
    w.grid()->setTextMatrix(last, w.col(kJcShana), QStringLiteral("9999"));
    w.grid()->setTextMatrix(last, w.col(kJcHodesh), QStringLiteral("99"));
    w.show();
    TypeInto(w.grid(), last, w.col(kJcYom), QStringLiteral("99"));
    ASSERT_EQ(gKltCount, 3);
    EXPECT_EQ(f.klt(3).date.str(), QStringLiteral("10052024"));
    EXPECT_EQ(f.klt(3).schoomkollelmam, 100);
}

// ---- Chains ------------------------------------------------------------------------

namespace {

RecLkh Customer(int n) {
    RecLkh r;
    gLkhFile.read(n, r);
    return r;
}

} // namespace

TEST(Chains, TheMonthChoiceChainsThePermanentMovementsOfEachCustomer) {
    JournalFixture f;
    f.addCustomers(5);
    f.addMovements({Klt(QStringLiteral("01022024"), 2, 1, 100, 0, 5, QStringLiteral("ח")),
                    Klt(QStringLiteral("02022024"), 2, 1, 40, 0, 5, QStringLiteral("ז")),
                    Klt(QStringLiteral("03022024"), 2, 1, -10, 0, 5, QStringLiteral("ח")),
                    Klt(QStringLiteral("04022024"), 2, 1, 70, 0, 0, QStringLiteral("ח")),
                    Klt(QStringLiteral("05022024"), 2, 1, 80, 0, 4, QStringLiteral(" "))});
    f.setMonthFirst(2, 1);
    // Made permanent before (by the income and expense book): the month
    // choice chains them before it locks the month.
    f.setFirstDraft(6);
    f.ui.answer(kMsgNo);
    f.ui.answer(kMsgYes);
    frmTakTash w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.Load();
    w.lstHodeshKlitaClick(0);
    const RecLkh c = Customer(5);
    EXPECT_EQ(c.chainHead, 1);
    EXPECT_EQ(c.chainTail, 3);
    EXPECT_EQ(c.balance, 70);
    EXPECT_EQ(f.klt(1).nextLkh, 2);
    EXPECT_EQ(f.klt(2).nextLkh, 3);
    EXPECT_EQ(f.klt(3).nextLkh, 0);
    EXPECT_EQ(Customer(4).chainHead, 0); // no side: not chained
    EXPECT_EQ(f.mam(3).special44(), 5);
}

TEST(Chains, DraftsAreNeverChainedEvenWhenAllAreDrafts) {
    JournalFixture f;
    f.addCustomers(5);
    RecLkh stale = Customer(5);
    stale.balance = 999;
    stale.chainHead = stale.chainTail = 1;
    gLkhFile.write(5, stale);
    f.addMovements({Klt(QStringLiteral("01022024"), 2, 1, 100, 0, 5, QStringLiteral("ח"))});
    f.setMonthFirst(2, 1);
    f.setFirstDraft(1);
    RechainLkhPermanent(nullptr);
    EXPECT_EQ(Customer(5).chainHead, 0);
    EXPECT_EQ(Customer(5).balance, 0);
    EXPECT_EQ(f.mam(3).special44(), 0);
}

TEST(Chains, TheClientExpenseBalanceInTheLawyerFormat) {
    for (bool lawyerOff : {false, true}) {
        JournalFixture f;
        f.addCustomers(5);
        f.writeIndex({IndAccount("1", "100"), IndAccount("6", "ה.לקוח", 0)});
        FindSystemIndexAccounts();
        if (lawyerOff) SetOptionFlag(gRecHgdrWin, HgdrFlag::chkKartis3, QChar('1'));
        f.addMovements({Klt(QStringLiteral("01022024"), 2, 2, 200, 0, 5, QStringLiteral("ח"))});
        f.setFirstDraft(2);
        RechainLkhPermanent(nullptr);
        EXPECT_EQ(Customer(5).balance, 200);
        EXPECT_EQ(Customer(5).clientExpenseBalance, lawyerOff ? 0 : 200);
    }
}

TEST(Transfer, AMovementIsMarkedOnlyAfterItsLinesAreWritten) {
    TransferFixture f;
    f.add({Tna(kTnaHesh, 117)});
    f.w = std::make_unique<frmTakTash>();
    f.w->setAttribute(Qt::WA_DeleteOnClose, false);
    f.w->Load();
    // The journal cannot be written: the line is not saved, and so the
    // movement stays untransferred for the next time; the user is told.
    gKltFile.open(gIndPath + QStringLiteral("klt"), 256, RecordFile::Access::ReadOnly);
    f.w->lstHodeshKlitaClick(2);
    EXPECT_TRUE(f.ui.lastText().contains(QStringLiteral("לא נרשמה ביומן אף שורה"))) << f.ui.lastText().toStdString();
    EXPECT_EQ(f.tna(1).Transferred.str(), QStringLiteral("0"));
    EXPECT_FALSE(f.w->fillingGrid());
    EXPECT_TRUE(f.w->grid()->Redraw());
    gKltFile.open(gIndPath + QStringLiteral("klt"), 256);
}

// ---- A movement becomes its lines once -----------------------------------------------

namespace {

RecTna Document(int kind, double amount, const QString& number) {
    RecTna m = Tna(kind, amount);
    m.DocNumber.set(number);
    if (kind == kTnaHesh || kind == kTnaHeshKab) m.AmountNet = amount / 1.17;
    if (kind == kTnaKbz) m.Cheque.set(QStringLiteral("5555"));
    return m;
}

// The special entry of the day cell: every movement of the entry month again.
void TransferMonthAgain(frmTakTash& w, ScriptedInteraction& ui) {
    const int last = w.lastRow();
    w.grid()->setTextMatrix(last, w.col(kJcShana), QStringLiteral("9999"));
    w.grid()->setTextMatrix(last, w.col(kJcHodesh), QStringLiteral("99"));
    w.show();
    ui.answer(kMsgYes);
    TypeInto(w.grid(), last, w.col(kJcYom), QStringLiteral("99"));
}

} // namespace

TEST(TransferOnce, LinesAnEarlierVersionWroteBeforeTheMarkAreNotWrittenAgain) {
    // An earlier version stopped after writing lines and before marking
    // their movements, its mark of an earlier form (three fields, or five
    // with the station: it recorded no lines): a whole movement, and the
    // first line of a movement of two. Its lines are known by their contents.
    for (const bool withStation : {false, true}) {
        SCOPED_TRACE(withStation ? "a mark with its station" : "a mark of three fields");
        TransferFixture f;
        f.add({Document(kTnaHesh, 117, "3001"), Document(kTnaHesh, 117, "3001"), Document(kTnaKbz, 500, "3002"),
               Document(kTnaHeshKab, 1170, "3003")});
        f.openMonth(3);
        ASSERT_EQ(gKltFile.count(), 6);
        f.w.reset();
        for (int r : {2, 3, 4}) {
            RecTna m = f.tna(r);
            m.Transferred.set(QStringLiteral("0"));
            gTnaFile.write(r, m);
        }
        gKltFile.truncate(5); // the income line of 3003 was not written
        gKltCount = gKltFile.count();
        WriteTransferMark({withStation ? TransferMarkLine{TransferRun{3, false}, 4, RunStationName()}
                                       : TransferMarkLine{TransferRun{3, false}, 0, QString()}});
        ASSERT_FALSE(ReadTransferMark().lines.at(0).counted);

        f.ui.answer(kMsgYes); // continue March
        frmTakTash w;
        w.Load();
        const QHash<QString, int> lines = JournalLinesByReference();
        EXPECT_EQ(lines.value("3001"), 2);
        EXPECT_EQ(lines.value("3002"), 2);
        EXPECT_EQ(lines.value("3003"), 2);
        EXPECT_EQ(gKltFile.count(), 6);
        EXPECT_EQ(f.klt(6).soogmismach, kTnaHeshKab); // the missing one, not the charge again
        for (int r = 1; r <= 4; ++r) EXPECT_EQ(f.tna(r).Transferred.str(), QStringLiteral("1")) << r;
        EXPECT_TRUE(ReadTransferMark().empty());
    }
}

TEST(TransferOnce, TheMonthAgainWritesOnlyTheLinesTheJournalLacks) {
    TransferFixture f;
    RecTna cheque = Document(kTnaKabala, 300, "4004");
    cheque.PaymentType = kPaymentCheque;
    cheque.Cheque.set(QStringLiteral("77"));
    RecTna voucher = Document(kTnaShovarPayment, 200, "4005");
    voucher.BankAccount = 4;
    f.add({Document(kTnaHesh, 117, "4001"), Document(kTnaHesh, 117, "4001"), Document(kTnaKbz, 500, "4002"),
           Document(kTnaHeshKab, 1170, "4003"), cheque, voucher, Document(kTnaHafkada, 80, "4006")});
    f.openMonth(3);
    ASSERT_EQ(gKltFile.count(), 9);
    // Every movement's lines are there: nothing is written again.
    TransferMonthAgain(*f.w, f.ui);
    EXPECT_EQ(gKltFile.count(), 9);

    // A movement marked without its lines (a line of two equal ones among
    // them) gets them now, and once.
    RecTna lost = Document(kTnaHesh, 117, "4001");
    lost.Transferred.set(QStringLiteral("1"));
    f.add({lost});
    TransferMonthAgain(*f.w, f.ui);
    EXPECT_EQ(gKltFile.count(), 10);
    EXPECT_EQ(JournalLinesByReference().value("4001"), 3);
    TransferMonthAgain(*f.w, f.ui);
    EXPECT_EQ(gKltFile.count(), 10);
}

TEST(TransferOnce, ALineKeepsBeingItsMovementsWhateverSideItCarries) {
    // Lines of tax credit notes transferred when a credit note took the
    // other side ("ח" for a negative total), and a side corrected by hand:
    // the month again writes neither again.
    TransferFixture f;
    f.add({Document(kTnaTzMas, -117, "5001"), Document(kTnaTzMas, 117, "5002"), Document(kTnaHesh, 234, "5003")});
    f.openMonth(3);
    ASSERT_EQ(gKltFile.count(), 3);
    EXPECT_EQ(f.klt(1).dbcr.str(), QStringLiteral("ז"));
    EXPECT_EQ(f.klt(2).dbcr.str(), QStringLiteral("ח"));
    for (std::int32_t r : {1, 2, 3}) {
        RecKlt l = f.klt(r);
        l.dbcr.set(QString(IsDebitMark(l.dbcr) ? kMarkCredit : kMarkDebit));
        gKltFile.write(r, l);
    }
    TransferMonthAgain(*f.w, f.ui);
    EXPECT_EQ(gKltFile.count(), 3);
}

// A month transferred by an earlier version, whose charge, payment, cash-box
// and deposit lines carry no document kind, transferred again: nothing is
// written twice (the lines of a tax invoice/receipt were all written again).
TEST(TransferOnce, LinesOfAnEarlierVersionWithoutTheirDocumentsKindAreNotWrittenAgain) {
    TransferFixture f;
    RecTna transfer = Document(kTnaKabala, 400, "6002");
    transfer.PaymentType = kPaymentBankTransfer;
    transfer.BankAccount = 4;
    f.add({Document(kTnaHeshKab, 1170, "6001"), transfer, Document(kTnaKbz, 500, "6003")});
    f.openMonth(3);
    const std::int32_t written = gKltFile.count();
    ASSERT_GT(written, 4);
    for (std::int32_t r = 1; r <= written; ++r) {
        RecKlt l = f.klt(r);
        l.soogmismach = 0;
        gKltFile.write(r, l);
    }
    TransferMonthAgain(*f.w, f.ui);
    EXPECT_EQ(gKltFile.count(), written);
}

// A deposit voucher's lines an earlier version dated by the items' due
// dates (cash taken before the voucher's day), the month transferred again:
// nothing is written twice.
TEST(TransferOnce, ADepositLineAnEarlierVersionDatedByTheDueDateIsNotWrittenAgain) {
    TransferFixture f;
    RecTna cash = Tna(kTnaHafkada, 590, QStringLiteral("20032024"), 4);
    cash.DueDate.set(QStringLiteral("04032024"));
    cash.DocNumber.set(QStringLiteral("5001"));
    f.add({cash});
    f.openMonth(3);
    const std::int32_t written = gKltFile.count();
    ASSERT_GT(written, 0);
    bool redated = false;
    for (std::int32_t r = 1; r <= written; ++r) {
        RecKlt l = f.klt(r);
        if (l.date.str() != QStringLiteral("20032024")) continue;
        l.date.set(QStringLiteral("04032024"));
        gKltFile.write(r, l);
        redated = true;
    }
    ASSERT_TRUE(redated) << "the deposit is dated the voucher's day";
    TransferMonthAgain(*f.w, f.ui);
    EXPECT_EQ(gKltFile.count(), written);
}

// February transferred with a cheque received in February and due on 28
// January: the last line is dated the cheque's day, and the new row proposes
// the entry month's first day, not January's date.
TEST(TransferDates, ANewRowAfterALineOfTheMonthBeforeProposesTheEntryMonthsFirstDay) {
    TransferFixture f;
    RecTna cheque = Tna(kTnaKabala, 500, QStringLiteral("10022024"));
    cheque.PaymentType = kPaymentCheque;
    cheque.DueDate.set(QStringLiteral("28012024"));
    f.add({cheque});
    f.openMonth(2);
    ASSERT_EQ(f.klt(gKltFile.count()).date.str(), QStringLiteral("28012024"));
    const int r = f.w->lastRow();
    VsGrid* g = f.w->grid();
    EXPECT_EQ(g->TextMatrix(r, f.w->col(kJcYom)) + g->TextMatrix(r, f.w->col(kJcHodesh)) +
                  g->TextMatrix(r, f.w->col(kJcShana)),
              QStringLiteral("01022024"));
}

// February transferred with a card slip charged on 2 March: the last line is
// its deposit, dated the charge day. The new row proposes a date of
// February (its last day), so purchases typed by their day alone are
// February's and nothing asks about their month; a row that does hold
// another month is asked about by that month's name.
TEST(TransferDates, ANewRowAfterALineOfTheNextMonthProposesADateOfTheEntryMonth) {
    TransferFixture f;
    RecTna card = Tna(kTnaKabala, 500, QStringLiteral("20022024"));
    card.PaymentType = kPaymentCreditCard;
    card.DueDate.set(QStringLiteral("02032024"));
    f.add({card});
    f.openMonth(2);
    ASSERT_GE(gKltFile.count(), 1);
    const std::int32_t transferred = gKltFile.count();
    ASSERT_EQ(f.klt(transferred).date.str(), QStringLiteral("02032024")) << "the deposit is dated its charge day";
    VsGrid* g = f.w->grid();
    f.w->show();
    QApplication::setActiveWindow(f.w.get());
    g->setFocus();
    QApplication::processEvents();
    const int r = f.w->lastRow();
    EXPECT_EQ(g->TextMatrix(r, f.w->col(kJcYom)), QStringLiteral("29"));
    EXPECT_EQ(g->TextMatrix(r, f.w->col(kJcHodesh)), QStringLiteral("02"));
    EXPECT_EQ(g->TextMatrix(r, f.w->col(kJcShana)), QStringLiteral("2024"));

    // Two purchases typed by their day, their code and their amount.
    f.ui.shown.clear();
    for (const char* day : {"15", "20"}) {
        const int row = f.w->lastRow();
        g->Select(row, f.w->col(kJcYom));
        test::type(*g, QString::fromLatin1(day));
        test::press(*g, Qt::Key_Return, QStringLiteral("\r"));
        g->Select(row, f.w->col(kJcKod));
        test::type(*g, QStringLiteral("2"));
        test::press(*g, Qt::Key_Return, QStringLiteral("\r"));
        g->Select(row, f.w->col(kJcSchoomKollelMam));
        test::type(*g, QStringLiteral("117"));
        test::press(*g, Qt::Key_Return, QStringLiteral("\r"));
    }
    for (const MsgBoxRequest& box : f.ui.shown) ADD_FAILURE() << box.text.toStdString();
    ASSERT_EQ(gKltFile.count(), transferred + 2);
    EXPECT_EQ(f.klt(transferred + 1).date.str(), QStringLiteral("15022024"));
    EXPECT_EQ(f.klt(transferred + 2).date.str(), QStringLiteral("20022024"));
    EXPECT_EQ(f.klt(transferred + 1).chodesh, 2);

    // The deposit's own row, its details changed: the question names March.
    const int deposit = f.w->lastRow() - 3;
    ASSERT_EQ(g->TextMatrix(deposit, f.w->col(kJcHodesh)), QStringLiteral("03"));
    TypeInto(g, deposit, f.w->col(kJcPratim), QStringLiteral("הפקדת שובר"));
    f.ui.answer(kMsgNo);
    g->Select(deposit + 1, f.w->col(kJcYom));
    ASSERT_FALSE(f.ui.shown.isEmpty());
    EXPECT_EQ(f.ui.lastText(), QStringLiteral("חודש התאריך בשורה (מרץ) שונה מחודש הקליטה פברואר\r\n") + QChar(0x200E) +
                                   QStringLiteral("?האם לאשר"));
    EXPECT_EQ(g->Row(), deposit);
    gDirty = false;
}

// The window opened over an index that lacks the built-in accounts the
// transfer posts to, with the index's write failing (an I/O error, a full
// disk): the window tells it in its own words, with what the disk holds,
// and closes; nothing reaches the journal or the index, and the next
// opening makes the accounts.
TEST(TransferWindow, AFailedWriteOfTheBuiltInAccountsIsToldInTheWindowsWordsAndTheWindowCloses) {
    for (const int error : {EIO, ENOSPC}) {
        SCOPED_TRACE("error " + std::to_string(error));
        TransferFixture f;
        RecTna m = Tna(kTnaHesh, 117);
        m.DocNumber.set(QStringLiteral("501"));
        f.add({m});
        const std::int32_t index = gIndFile.count(), journal = gKltFile.count();
        bool failed = false;
        {
            KeptCountedCalls kept;
            gWatchedFolder = QFile::encodeName(f.book.drive().root()) + '/';
            gReadsMayFail = false;
            bool failNext = false;
            CountedCalls().written = [&](const char* path) {
                if (QByteArray(path).endsWith("/000124.ind")) failNext = true;
            };
            CountedCalls().mayFail = [&](const char*) { return std::exchange(failNext, false); };
            gFailErrno = error;
            gFailAt = 1;
            gFailSteps = 0;
            gFailed = false;
            CloseSharedFiles();
            OpenTransferFiles();
            frmTakTash w;
            w.setAttribute(Qt::WA_DeleteOnClose, false);
            EXPECT_NO_THROW(w.Load());
            failed = gFailed;
            gFailAt = 0;
            EXPECT_TRUE(w.closedByProgram());
        }
        ASSERT_TRUE(failed) << "the index was not written";
        const QString told = f.ui.lastText();
        EXPECT_TRUE(told.contains(QStringLiteral("חלון קליטת הכנסות והוצאות לא נפתח"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("לא נוסף חשבון לאינדכס"))) << told.toStdString();
        OpenTransferFiles();
        EXPECT_EQ(gIndFile.count(), index);
        EXPECT_EQ(gKltFile.count(), journal);
        EXPECT_EQ(f.tna(1).Transferred.str(), QStringLiteral("0"));

        // The next opening makes them, and transfers.
        f.ui.shown.clear();
        f.openMonth(3);
        EXPECT_GT(gIndFile.count(), index);
        EXPECT_EQ(f.tna(1).Transferred.str(), QStringLiteral("1"));
    }
}

// Each call of the journal window's opening that changes a file (over an
// index that lacks the built-in accounts, with movements to transfer)
// failing once: the window tells it in its own words, never by the
// program's error box, and is usable or closed.
TEST(TransferWindow, EachCallOfTheWindowsOpeningFailingOnceIsToldByTheWindow) {
    int trials = 0;
    for (long k = 1; k < 400; ++k) {
        SCOPED_TRACE("call " + std::to_string(k));
        TransferFixture f;
        RecTna m = Tna(kTnaHesh, 117);
        m.DocNumber.set(QStringLiteral("501"));
        f.add({m});
        f.addMovements({Klt(QStringLiteral("03032024"), 3, 1, 10)});
        f.setMonthFirst(3, 1);
        f.setFirstDraft(1);
        bool failed = false;
        {
            KeptCountedCalls kept;
            gWatchedFolder = QFile::encodeName(f.book.drive().root()) + '/';
            CountedCalls().temporaries = true;
            gReadsMayFail = false;
            gFailErrno = EIO;
            CloseSharedFiles(); // opened again, their calls watched
            OpenTransferFiles();
            gFailAt = k;
            gFailSteps = 0;
            gFailed = false;
            f.ui.answer(kMsgYes); // go on with March
            frmTakTash w;
            w.setAttribute(Qt::WA_DeleteOnClose, false);
            EXPECT_NO_THROW(w.Load());
            failed = gFailed;
            gFailAt = 0;
        }
        if (!failed) break;
        ++trials;
    }
    EXPECT_GT(trials, 5);
}
