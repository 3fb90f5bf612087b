// The cash-box list cut at today's date: an amount due today is in the list
// of "due up to and including today", however often the view is changed;
// one due tomorrow is not.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>

#include "CollectionsFixture.h"
#include "collections/frmPeraonKupa.h"
#include "collections/kupa.h"
#include "shared/ComputerDate.h"

using namespace kem;
using namespace kem::test;

namespace {

class KupaDueToday : public CollectionsFixture {
protected:
    KupaDueToday() { addCustomer(QStringLiteral("כהן")); }
    ~KupaDueToday() override { delete list_.data(); }

    std::int32_t cheque(int dueInDays, double amount) {
        Movement m;
        m.dueInDays = dueInDays;
        m.amount = amount;
        return movement(m);
    }
    QList<int> shownRecords() const {
        VsGrid* g = list_->grid();
        QList<int> out;
        for (int r = 3; r < g->Rows(); ++r)
            if (!g->RowHidden(r) && list_->isAmountRow(r)) out << int(g->ValueMatrix(r, list_->col("siduritna")));
        return out;
    }
    QPointer<frmPeraonKupa> list_;
};

} // namespace

TEST_F(KupaDueToday, AChequeDueTodayStaysInTheListUpToToday) {
    const std::int32_t yesterday = cheque(-1, 100);
    const std::int32_t today = cheque(0, 20);
    const std::int32_t tomorrow = cheque(1, 3);
    gKupaMode = kKupaDetail;
    list_ = new frmPeraonKupa;
    list_->show();
    const QList<int> upToToday{yesterday, today};
    EXPECT_EQ(shownRecords(), upToToday);
    EXPECT_DOUBLE_EQ(list_->runningTotal(), 120);
    // Every amount, then back to those due up to and including today.
    list_->optHafkadaClick(1);
    EXPECT_EQ(shownRecords(), (QList<int>{yesterday, today, tomorrow}));
    list_->optHafkadaClick(0);
    EXPECT_EQ(shownRecords(), upToToday);
    EXPECT_DOUBLE_EQ(list_->runningTotal(), 120);
    EXPECT_EQ(Child<QLabel>(list_, "lblMiztaber")->text().toStdString(), "120.00");
    EXPECT_TRUE(list_->windowTitle().endsWith(ComputerDate().toString(QStringLiteral("dd-MM-yyyy"))));
}
