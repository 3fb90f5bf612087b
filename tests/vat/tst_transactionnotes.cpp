// A transaction account and the transaction debit and credit notes against
// it move the transaction clearing account only, without VAT; the tax
// invoice and the tax debit and credit notes carry the income and the VAT.
// A month of all of them, transferred into the journal, read by the routines
// of the trial balance, the profit and loss, the VAT report and its PCN874
// records, and the uniform-structure export; the customer's balance and
// monthly comparison count the same before the transfer as after it.
#include <gtest/gtest.h>

#include "exports/UniformExport.h"
#include "exports/UniformFormat.h"
#include "journal/IssuedDocuments.h"
#include "platform/cp1255.h"
#include "reports/MonthlyComparison.h"
#include "reports/PnlReport.h"
#include "reports/TrialBalance.h"
#include "shared/custbalance.h"
#include "shared/referencetables.h"
#include "vat/VatPeriod.h"

using namespace kem;
using namespace kem::test;

namespace {

constexpr int kCustomer = 3;
constexpr int kIncome = 1;   // the income account "100" of the journal fixture
constexpr int kApril = 4;

// A signed amount field of the uniform structure: a sign, then whole units
// and two decimals.
double UniformAmount(const QString& field) {
    const double v = field.mid(1).toLongLong() / 100.0;
    return field.startsWith(QLatin1Char('-')) ? -v : v;
}

} // namespace

TEST(TransactionNotes, MoveTheClearingAccountWithoutVatWhileTaxNotesMoveTheIncome) {
    IssuingFixture f;
    struct Doc {
        int kind;
        std::int32_t number;
        double net, gross;
    };
    const Doc docs[] = {
        {kMismachHesh, 1001, 1000, 1170},   {kMismachIska, 3001, 2000, 2340},
        {kMismachThIska, 6001, 100, 117},   {kMismachTzIska, 7001, -300, -351},
        {kMismachThMas, 8001, 200, 234},    {kMismachTzMas, 9001, -100, -117},
    };
    for (const Doc& d : docs) {
        f.firstNumber(d.kind, d.number);
        ASSERT_EQ(IssueDocument(d.kind, kCustomer, d.net, d.gross), d.number) << d.kind;
    }
    const double balance = 1170 + 2340 + 117 - 351 + 234 - 117;
    const double income = 1000 + 200 - 100;
    const double salesVat = 170 + 34 - 17;

    // Before the transfer the balance and the comparison per customer count
    // what its lines will: the income of the tax documents only.
    LoadIndexTypes();
    LinkKodimToIndex();
    FindSystemIndexAccounts();
    const auto comparedIncome = [] {
        const CustComparison t = BuildCustComparison(0, 0, 99);
        return t.rows.size() == 1 && t.rows[0].account == kCustomer ? t.rows[0].amounts[kApril] : -1;
    };
    EXPECT_DOUBLE_EQ(CustomerBalance(kCustomer), balance);
    EXPECT_EQ(comparedIncome(), std::int32_t(income));

    frmTakTash w;
    w.Load();
    w.lstHodeshKlitaClick(kApril - 1);
    ASSERT_EQ(gKltCount, 6);
    ASSERT_GT(gSysAccIska, 0);
    for (std::int32_t n = 1; n <= gKltCount; ++n) {
        const RecKlt line = f.klt(n);
        const bool transaction = line.soogmismach == kMismachIska || line.soogmismach == kMismachThIska ||
                                 line.soogmismach == kMismachTzIska;
        EXPECT_EQ(line.misparindex, transaction ? gSysAccIska : kIncome) << "kind " << line.soogmismach;
        if (transaction) {
            EXPECT_DOUBLE_EQ(line.schoommam, 0) << "kind " << line.soogmismach;
        } else {
            EXPECT_NE(line.schoommam, 0) << "kind " << line.soogmismach;
        }
        EXPECT_EQ(line.misparlk, kCustomer);
    }
    EXPECT_DOUBLE_EQ(CustomerBalance(kCustomer), balance);
    EXPECT_EQ(comparedIncome(), std::int32_t(income));

    // Trial balance: the income and the sales VAT of the tax documents only.
    LoadIndexTypes();
    FindSystemIndexAccounts();
    const TrialBalance tb = ComputeTrialBalance(TrialBalanceOptions{});
    EXPECT_DOUBLE_EQ(tb.IndBalance[kIncome], -income);
    EXPECT_DOUBLE_EQ(tb.VatOnSales, -salesVat);

    // Profit and loss.
    PnlReport pnl;
    pnl.SumJournalByMonth();
    EXPECT_DOUBLE_EQ(pnl.monthSum(kIncome, kApril), income);

    // The VAT report of April, and its PCN874 records: one per tax document.
    SetVatRate(kApril);
    const VatComputation vat = ComputeVatPeriod(kApril, false);
    ASSERT_EQ(vat.status, VatComputation::Status::Ok);
    EXPECT_EQ(vat.taxableSales, std::int32_t(income));
    EXPECT_EQ(vat.vatOnSales, std::int32_t(salesVat));
    QStringList references;
    for (const QString& r : vat.pcn874.lines()) references << r.mid(22, 9);
    EXPECT_EQ(references, (QStringList{QStringLiteral("000001001"), QStringLiteral("000008001"),
                                       QStringLiteral("000009001")}));
    EXPECT_EQ(vat.pcn874.totals.taxableSales, std::int64_t(income));
    EXPECT_EQ(vat.pcn874.totals.vatOnSales, std::int64_t(salesVat));

    // The uniform structure: the income account's and the customer's B110.
    UniformWriter writer;
    UniformRun run;
    run.data = &writer;
    run.vatNumber = "514713288";
    WriteAccountSection(run, LoadExportTotals());
    QString incomeB110, customerB110;
    for (const QString& r : FromCp1255(writer.pending()).split(QStringLiteral("\r\n"))) {
        if (!r.startsWith(QLatin1String("B110"))) continue;
        const QString key = r.mid(22, 15).trimmed();
        if (key == QStringLiteral("100")) incomeB110 = r;
        if (key == QString::number(kCustomer)) customerB110 = r;
    }
    ASSERT_FALSE(incomeB110.isEmpty());
    ASSERT_FALSE(customerB110.isEmpty());
    const auto net = [](const QString& b110) { return UniformAmount(b110.mid(292, 15)) - UniformAmount(b110.mid(307, 15)); };
    EXPECT_DOUBLE_EQ(net(incomeB110), -income);
    // The customer's B110 is its card: the transaction account and its notes
    // move it as the tax documents do.
    EXPECT_DOUBLE_EQ(net(customerB110), balance);
    gDirty = false;
}
