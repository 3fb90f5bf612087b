// A delivery note is no tax document: its movements never become journal
// lines, so the profit and loss, the trial balance and the PCN874 file
// take only the tax invoice that follows it.
#include <gtest/gtest.h>

#include <cstring>

#include <QListWidget>

#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlShmor.h"
#include "journal/JournalFixture.h"
#include "reports/ItrotBalances.h"
#include "reports/PnlReport.h"
#include "reports/TrialBalance.h"
#include "vat/LkhLookup.h"
#include "vat/Pcn874.h"

using namespace kem;
using namespace kem::test;

namespace {

// Income code 5, liable to VAT, on the income account "100" (account 1).
void WriteIncomeCodes() {
    gKddFile.open(gMismachPath + "kdd", 1024);
    for (int c = 1; c <= kIncomeCodeCount; ++c) {
        RecKdd r;
        std::memset(static_cast<void*>(&r), ' ', sizeof r);
        r.vatFlag.set(QStringLiteral("0"));
        if (c == 5) {
            r.name.set(QStringLiteral("הכנסות"));
            r.indKey.set(QStringLiteral("100"));
            r.vatFlag.set(QStringLiteral("1"));
            r.shortDetails.set(QStringLiteral("סחורה"));
        }
        gKddFile.write(c, r);
    }
}

// One line of income code 5 for customer 3, saved as a document of `kind`.
std::int32_t Issue(int kind, double net, double gross) {
    OpenMismachKind(kind);
    DocumentHead head;
    head.customer = 3;
    head.forText1 = QStringLiteral("סחורה");
    DocumentLine line;
    line.incomeCode = 5;
    line.pratimCode = 1;
    line.pratimTitle = QStringLiteral("סחורה");
    line.details = QStringLiteral("סחורה");
    line.sumNet = net;
    line.sumGross = gross;
    return SaveLinesDocument(head, {line});
}

} // namespace

TEST(DeliveryNoteTransfer, OnlyTheTaxInvoiceReachesTheBooks) {
    JournalFixture f;
    f.addCustomers(5);
    WriteIncomeCodes();
    gToday = QStringLiteral("15042024");
    gFirstNumbers.fill(0);
    gFirstNumbers[std::size_t(kMismachHesh - 1)] = 1000;
    gFirstNumbers[std::size_t(kMismachTM - 1)] = 500;
    OpenFileTna();
    const std::int32_t note = Issue(kMismachTM, 2000, 2340);
    const std::int32_t invoice = Issue(kMismachHesh, 1000, 1170);
    ASSERT_EQ(note, 500);
    ASSERT_EQ(invoice, 1000);
    ASSERT_EQ(gTnaFile.count(), 2);
    RecTna noteMovement;
    gTnaFile.read(1, noteMovement);
    ASSERT_EQ(noteMovement.SourceKind, kTnaTM);

    // The journal of April, empty: choosing the month transfers.
    frmTakTash w;
    w.Load();
    ASSERT_FALSE(w.monthList()->isHidden());
    w.lstHodeshKlitaClick(3);
    EXPECT_EQ(gKltCount, 1) << "only the invoice's line";
    const RecKlt l = f.klt(gKltCount);
    EXPECT_EQ(l.asmachta.trimmed(), QStringLiteral("1000"));
    EXPECT_EQ(l.soogmismach, kTnaHesh);
    EXPECT_EQ(l.schoomkollelmam, 1170);
    EXPECT_EQ(l.schoommam, 170);
    EXPECT_EQ(l.misparindex, 1);
    EXPECT_EQ(l.misparlk, 3);
    // The delivery note's movement is marked, as a zero amount is.
    for (std::int32_t r = 1; r <= 2; ++r) {
        RecTna m;
        gTnaFile.read(r, m);
        EXPECT_EQ(m.Transferred.str(), QStringLiteral("1")) << r;
    }

    // Profit and loss: the income of the invoice.
    PnlReport pnl;
    pnl.SumJournalByMonth();
    EXPECT_DOUBLE_EQ(pnl.monthSum(1, 4), 1000);

    // Trial balance: the invoice's income and VAT, on the credit side.
    LoadIndexTypes();
    FindSystemIndexAccounts();
    const TrialBalance tb = ComputeTrialBalance(TrialBalanceOptions{});
    EXPECT_DOUBLE_EQ(tb.IndBalance[1], -1000);
    EXPECT_DOUBLE_EQ(tb.VatOnSales, -170);

    // The customer's balance: debited with the invoice, never credited with
    // the note.
    bool split = false;
    const ItrotAmounts balances = ComputeItrotBalances(2, 0, split);
    ASSERT_GT(balances.balance.size(), 3u);
    EXPECT_DOUBLE_EQ(balances.balance[3], 1170);

    // PCN874: one sale record, of the invoice.
    LkhLookup lkh;
    const Pcn874Body body = BuildPcn874Body(4, 4, 1, lkh);
    EXPECT_EQ(body.records.size(), 1);
    EXPECT_EQ(body.totals.taxableSales + body.totals.exemptSales, 1000);
    EXPECT_EQ(body.totals.vatOnSales, 170);

    // Transferring the month again takes the invoice again, never the note.
    w.show();
    const int last = w.lastRow();
    w.grid()->setTextMatrix(last, w.col(kJcShana), QStringLiteral("9999"));
    w.grid()->setTextMatrix(last, w.col(kJcHodesh), QStringLiteral("99"));
    f.ui.answer(kMsgYes);
    TypeInto(w.grid(), last, w.col(kJcYom), QStringLiteral("99"));
    ASSERT_EQ(gKltCount, 2);
    EXPECT_EQ(f.klt(2).asmachta.trimmed(), QStringLiteral("1000"));
    gDirty = false;
}
