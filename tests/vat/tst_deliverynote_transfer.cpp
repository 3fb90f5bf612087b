// A delivery note is no tax document: its movements never become journal
// lines, so the profit and loss, the trial balance and the PCN874 file
// take only the tax invoice that follows it.
#include <gtest/gtest.h>

#include <QListWidget>

#include "journal/IssuedDocuments.h"
#include "reports/ItrotBalances.h"
#include "reports/PnlReport.h"
#include "reports/TrialBalance.h"
#include "vat/LkhLookup.h"
#include "vat/Pcn874Letters.h"
#include "vat/Pcn874.h"

using namespace kem;
using namespace kem::test;

TEST(DeliveryNoteTransfer, OnlyTheTaxInvoiceReachesTheBooks) {
    IssuingFixture f;
    f.firstNumber(kMismachHesh, 1000);
    f.firstNumber(kMismachTM, 500);
    const std::int32_t note = IssueDocument(kMismachTM, 3, 2000, 2340);
    const std::int32_t invoice = IssueDocument(kMismachHesh, 3, 1000, 1170);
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
    EXPECT_EQ(body.recordCount, 1);
    ASSERT_EQ(body.lines().size(), 1);
    // A sale's record (the customer has no dealer number: an unidentified customer's).
    EXPECT_EQ(Pcn874SideOf(body.lines().front().at(0)), Pcn874Side::Sale) << body.lines().front().toStdString();
    EXPECT_EQ(body.totals.taxableSales + body.totals.exemptSales, 1000);
    EXPECT_EQ(body.totals.vatOnSales, 170);

    // Transferring the month again never takes the note (and not the
    // invoice either, whose line is there).
    w.show();
    const int last = w.lastRow();
    w.grid()->setTextMatrix(last, w.col(kJcShana), QStringLiteral("9999"));
    w.grid()->setTextMatrix(last, w.col(kJcHodesh), QStringLiteral("99"));
    f.ui.answer(kMsgYes);
    TypeInto(w.grid(), last, w.col(kJcYom), QStringLiteral("99"));
    ASSERT_EQ(gKltFile.count(), 1);
    EXPECT_EQ(f.klt(1).asmachta.trimmed(), QStringLiteral("1000"));
    gDirty = false;
}
