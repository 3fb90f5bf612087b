// The tax withheld on a receipt, saved as the issuing window saves it, is no
// money in the cash box: the list of open amounts, a deposit voucher that
// takes them, the list of deposited amounts and the next year's carry of the
// open amounts know only the payments.
#include <gtest/gtest.h>

#include "collections/kupa.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlPtihatShana.h"
#include "issuing/mdlShmor.h"
#include "journal/IssuedDocuments.h"
#include "shared/globals.h"
#include "support/BusinessFile.h"
#include "support/Payments.h"
#include "support/TempDrive.h"

using namespace kem;
using namespace kem::test;

namespace {

// What the list shows of each row: its means and amount.
QStringList Shown(const std::vector<KupaRow>& rows) {
    QStringList out;
    for (const KupaRow& r : rows) out << r.payWord + QStringLiteral(" ") + QString::number(r.amount);
    return out;
}

} // namespace

TEST(KupaWithholding, TheTaxWithheldIsNeverListedDepositedOrCarried) {
    ScriptedInteraction ui;
    IssuingFixture f;
    // A receipt of 100 by cheque with 17 withheld.
    f.firstNumber(kMismachKabala, 5001);
    OpenMismachKind(kMismachKabala);
    ReceiptDocument receipt;
    receipt.head.customer = 1;
    receipt.head.forText1 = QStringLiteral("חשבונית 1001");
    receipt.head.taxWithheld = 17;
    receipt.totalReceived = 117;
    receipt.rows = {Payment("2-המחאה", 100, QStringLiteral("10/04/2024"))};
    ASSERT_EQ(SaveReceiptDocument(receipt), 5001);
    OpenFileTna();
    ASSERT_EQ(gTnaFile.count(), 2) << "the withholding and the cheque";
    const std::int32_t cheque = 2;

    // Open in the cash box: the cheque alone, in every mode that lists open
    // amounts.
    for (int mode : {kKupaForVoucher, kKupaDetail, kKupaClose})
        EXPECT_EQ(Shown(ReadKupaRows(mode)), QStringList{QStringLiteral("שיק 100")}) << "mode " << mode;

    // A deposit voucher takes what the list offers, as its confirm copies it.
    f.firstNumber(kMismachHafkada, 9001);
    OpenMismachKind(kMismachHafkada);
    gHafkadaKind = 1;
    ReceiptDocument deposit;
    deposit.head.customer = 2;
    deposit.head.forText1 = QStringLiteral("הפקדה");
    for (const KupaRow& r : ReadKupaRows(kKupaForVoucher)) {
        PaymentRow p = Payment("2-המחאה", r.amount, r.dueDate);
        p.cheque = r.cheque;
        p.tnaRecord = r.record;
        deposit.rows << p;
        deposit.totalReceived += r.amount;
    }
    ASSERT_EQ(deposit.rows.size(), 1);
    ASSERT_EQ(SaveReceiptDocument(deposit), 9001);
    for (int mode : {kKupaForVoucher, kKupaDetail, kKupaClose})
        EXPECT_TRUE(ReadKupaRows(mode).empty()) << "mode " << mode;
    // Deposited: the cheque; the tax withheld is no deposited amount either.
    const std::vector<KupaRow> deposited = ReadKupaRows(kKupaReopen);
    EXPECT_EQ(Shown(deposited), QStringList{QStringLiteral("שיק 100")});

    // The cheque reopened, the year ends with it in the box: the next year
    // carries the cheque and nothing of the tax withheld.
    ASSERT_EQ(WriteKupaMarks({cheque}, false), 1);
    f.addMovements({Klt(QStringLiteral("10042024"), 4, 1, 100, 0, 1, QStringLiteral("ז"))});
    CloseSharedFiles();
    CloseMismachFiles();
    UseBusinessFile(QStringLiteral("0001"), 2025);
    gToday = QStringLiteral("02012025");
    CarryBalances();
    OpenFileTna();
    ASSERT_EQ(gTnaFile.count(), 1);
    RecTna carried{};
    gTnaFile.read(1, carried);
    EXPECT_DOUBLE_EQ(carried.Amount, 100);
    EXPECT_EQ(carried.Cheque.str(), QStringLiteral("100200"));
    EXPECT_EQ(Shown(ReadKupaRows(kKupaDetail)), QStringList{QStringLiteral("שיק 100")});
}
