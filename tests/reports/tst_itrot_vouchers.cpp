// Deposit vouchers not yet in the journal in the customer-balance listing:
// each moves its account's balance to the side its sign gives, as the
// voucher's line on the ledger card does (a positive amount is a debit).
#include <QPointer>

#include "ItrotFixture.h"
#include "platform/VsGrid.h"
#include "reports/frmHdpItrot.h"

using namespace kem;
using namespace kem::test;

namespace {

class ItrotVouchers : public ItrotFixture {
protected:
    void voucher(std::int32_t account, double amount, bool transferred = false) {
        RecTna r{};
        std::memset(&r, 0, sizeof r);
        r.SourceKind = kTnaHafkada;
        r.Date.set(QStringLiteral("01032024"));
        r.DueDate.set(QStringLiteral("01032024"));
        r.Customer = std::int16_t(account);
        r.Transferred.set(transferred ? QStringLiteral("1") : QStringLiteral("0"));
        r.Amount = r.AmountNet = amount;
        r.PaysIska.set(QStringLiteral("0"));
        r.RedeemsKbz.set(QStringLiteral("0"));
        addTna(r);
    }
    // The listing's debit and credit of an account, as shown.
    struct Shown {
        std::string debit, credit;
    };
    static Shown shown(VsGrid* g, std::int32_t account) {
        for (int r = 6; r < g->Rows(); ++r)
            if (int(g->ValueMatrix(r, 0)) == account)
                return {g->TextDisplay(r, kItrotColDebit).trimmed().toStdString(),
                        g->TextDisplay(r, kItrotColCredit).trimmed().toStdString()};
        ADD_FAILURE() << "account " << account << " is not listed";
        return {};
    }
};

} // namespace

TEST_F(ItrotVouchers, AVoucherMovesTheBalanceToTheSideOfItsSign) {
    const std::int32_t owing = customer(QStringLiteral("A1"), QStringLiteral("חייב"), 0, 1000);
    const std::int32_t even = customer(QStringLiteral("B2"), QStringLiteral("מאוזן"), 0, 0);
    const std::int32_t owed = customer(QStringLiteral("C3"), QStringLiteral("זכאי"), 0, -300);
    voucher(owing, 250);
    voucher(even, -400);
    voucher(owed, 100);
    voucher(owing, 5000, true); // in the journal already: in the stored balance
    auto* w = new frmHdpItrot;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    QPointer<frmHdpItrot> window(w);
    w->OptMiun_Click(0);
    const Shown a = shown(w->vsI, owing), b = shown(w->vsI, even), c = shown(w->vsI, owed);
    EXPECT_EQ(a.debit, "1,250.00");
    EXPECT_EQ(a.credit, "");
    EXPECT_EQ(b.debit, "");
    EXPECT_EQ(b.credit, "400.00");
    EXPECT_EQ(c.debit, "");
    EXPECT_EQ(c.credit, "200.00");
    delete window.data();
}
