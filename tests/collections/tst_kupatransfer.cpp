// Each means of payment as it reaches the business: what waits in the cash
// box for a deposit (cash, cheques, card slips for their company, vouchers,
// coupons and notes) is listed, deposited and carried into the next year; a
// bank transfer is in the bank already, and is never listed, deposited or
// carried as cash, in the list, the journal or the next year's opening.
#include <gtest/gtest.h>

#include "collections/kupa.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlPtihatShana.h"
#include "issuing/mdlShmor.h"
#include "journal/IssuedDocuments.h"
#include "shared/custbalance.h"
#include "shared/globals.h"
#include "support/Payments.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace kem;
using namespace kem::test;

namespace {

constexpr int kCashBox = 5;  // "קופה" of the journal fixture's index
constexpr int kBank = 4;     // the customer-index account of the business's bank

QStringList Shown(const std::vector<KupaRow>& rows) {
    QStringList out;
    for (const KupaRow& r : rows) out << r.payWord + QStringLiteral(" ") + QString::number(r.amount);
    return out;
}

double CashBoxInJournal() {
    double sum = 0;
    for (std::int32_t n = 1; n <= gKltFile.count(); ++n) {
        RecKlt k;
        gKltFile.read(n, k);
        if (k.misparindex == kCashBox) sum += k.schoomkollelmam;
    }
    return sum;
}

} // namespace

TEST(KupaTransfer, ABankTransferIsNeverListedDepositedOrCarriedAsCash) {
    ScriptedInteraction ui;
    IssuingFixture f;
    ASSERT_EQ(FindSystemIndexAccounts(), gIndCount);
    ASSERT_EQ(gSysAccKupa, kCashBox);
    // A receipt of 100 in cash, a card slip of 300 and 4,720 by bank transfer
    // into the business's bank.
    f.firstNumber(kMismachKabala, 5001);
    OpenMismachKind(kMismachKabala);
    ReceiptDocument receipt;
    receipt.head.customer = 1;
    receipt.head.forText1 = QStringLiteral("חשבונית 1001");
    PaymentRow transfer = Payment("4-העברה בנקאית", 4720, QStringLiteral("15/04/2024"));
    transfer.accountLk = kBank;
    receipt.rows = {Payment("1-מזומן", 100, QStringLiteral("15/04/2024")),
                    Payment("3-כרטיס אשראי", 300, QStringLiteral("15/05/2024")), transfer};
    receipt.totalReceived = 5120;
    ASSERT_EQ(SaveReceiptDocument(receipt), 5001);

    // The box holds the cash and the slip, in every mode that lists open
    // amounts; the transfer is no deposited amount either.
    const QStringList inTheBox{QStringLiteral("מזומנים 100"), QStringLiteral("כ. אשראי 300")};
    for (int mode : {kKupaForVoucher, kKupaDetail, kKupaClose})
        EXPECT_EQ(Shown(ReadKupaRows(mode)), inTheBox) << "mode " << mode;
    OpenFileTna();
    std::vector<std::int32_t> listed;
    for (const KupaRow& r : ReadKupaRows(kKupaClose)) listed.push_back(r.record);
    ASSERT_EQ(WriteKupaMarks(listed, true), 2);
    EXPECT_EQ(Shown(ReadKupaRows(kKupaReopen)), inTheBox);
    ASSERT_EQ(WriteKupaMarks(listed, false), 2);

    // In the journal the box takes in what it holds; the transfer is
    // deposited into the bank as it comes in.
    frmTakTash w;
    w.Load();
    w.lstHodeshKlitaClick(3);
    ASSERT_EQ(gKltCount, 4);
    EXPECT_DOUBLE_EQ(CashBoxInJournal(), 400);
    EXPECT_DOUBLE_EQ(CustomerBalance(1), -5120);
    EXPECT_DOUBLE_EQ(CustomerBalance(kBank), 4720);
    const RecKlt deposit = f.klt(4);
    EXPECT_EQ(deposit.misparindex, kCashBox);
    EXPECT_EQ(deposit.misparlk, kBank);
    EXPECT_EQ(deposit.dbcr.str(), QStringLiteral("ח"));
    EXPECT_DOUBLE_EQ(deposit.schoomkollelmam, -4720);
    EXPECT_EQ(deposit.pratim.trimmed(), QStringLiteral("העברה בנקאית"));
    EXPECT_EQ(deposit.asmachta.trimmed(), QStringLiteral("5001"));
    gDirty = false;
    w.close();

    // The next year, its index copied as the opening copies it, opens with
    // 400 in the box, the cash and the slip.
    std::vector<RecInd> index(std::size_t(gIndFile.count()));
    for (std::size_t i = 0; i < index.size(); ++i) gIndFile.read(std::int32_t(i + 1), index[i]);
    CloseSharedFiles();
    CloseMismachFiles();
    UseBusinessFile(QStringLiteral("0001"), 2025);
    gToday = QStringLiteral("02012025");
    f.writeIndex(index);
    CarryBalances();
    OpenFileTna();
    EXPECT_EQ(Shown(ReadKupaRows(kKupaDetail)), inTheBox);
    OpenFileKlt();
    double carried = 0;
    for (std::int32_t n = 1; n <= gKltFile.count(); ++n) {
        RecKlt k;
        gKltFile.read(n, k);
        if (k.misparindex == gSysAccKupa) carried += k.schoomkollelmam;
    }
    EXPECT_DOUBLE_EQ(carried, 400);
}
