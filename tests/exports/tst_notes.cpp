// A tax debit or credit note moves its customer by its signed total and the
// income by its signed sum, the whole way (the transaction notes move the
// transaction clearing account instead: tests/vat/tst_transactionnotes.cpp): issued, transferred into the
// journal, on the ledger card, in the balances listing, the trial balance,
// the profit and loss, the VAT report and its PCN874 records, and the C100
// and B110 records of the uniform-structure export.
#include <gtest/gtest.h>

#include <string_view>

#include "cards/kartisbuild.h"
#include "cards/kartislines.h"
#include "cards/kartisyear.h"
#include "exports/UniformExport.h"
#include "exports/UniformFormat.h"
#include "journal/IssuedDocuments.h"
#include "platform/cp1255.h"
#include "reports/ItrotBalances.h"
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

double CardBalance() {
    const auto year = KartisYear::Current(false);
    BuildKartisCard(*year, kCustomer, false);
    return KartisTotalsBalance(false);
}

// A signed amount field of the uniform structure: a sign, then whole units
// and two decimals.
double UniformAmount(const QString& field) {
    const double v = field.mid(1).toLongLong() / 100.0;
    return field.startsWith(QLatin1Char('-')) ? -v : v;
}

// The signed amount and VAT of a PCN874 transaction record (the VAT at
// positions 32..40, the amount's sign at 41 and its digits at 42..51).
struct Pcn874Amounts {
    std::int64_t amount = 0, vat = 0;
};
Pcn874Amounts Pcn874RecordAmounts(const QString& r) {
    const bool minus = r.at(40) == QLatin1Char('-');
    const std::int64_t a = r.mid(41, 10).toLongLong(), v = r.mid(31, 9).toLongLong();
    return {minus ? -a : a, minus ? -v : v};
}

struct NoteCase {
    int kind;
    double sign;          // of the note's total
    const char* docType;  // its document type in the uniform structure
};

void PrintTo(const NoteCase& c, std::ostream* os) { *os << "kind " << c.kind << (c.sign > 0 ? " +" : " -"); }

std::string NoteName(const ::testing::TestParamInfo<NoteCase>& i) {
    static const char* const names[] = {"TransactionDebitNote", "TransactionCreditNote", "TaxDebitNote",
                                        "TaxCreditNote"};
    return std::string(names[i.param.kind - kMismachThIska]) + (i.param.sign > 0 ? "Positive" : "Negative");
}

class NoteThroughTheBooks : public ::testing::TestWithParam<NoteCase> {};

} // namespace

TEST_P(NoteThroughTheBooks, MovesTheCustomerAndTheIncomeByItsSignedAmount) {
    const NoteCase c = GetParam();
    const double s = c.sign;

    IssuingFixture f;
    f.firstNumber(kMismachHesh, 1000);
    f.firstNumber(c.kind, 2000);

    // A tax invoice of 1,170, then the note of 100 + VAT 17 with its sign.
    ASSERT_EQ(IssueDocument(kMismachHesh, kCustomer, 1000, 1170), 1000);
    ASSERT_EQ(IssueDocument(c.kind, kCustomer, s * 100, s * 117), 2000);
    const double balance = 1170 + s * 117;
    const double income = 1000 + s * 100;
    const QString side(s > 0 ? kMarkDebit : kMarkCredit);

    // Issued: the movement's side, the issuing window's balance and the card.
    ASSERT_EQ(gTnaFile.count(), 2);
    RecTna movement;
    gTnaFile.read(2, movement);
    EXPECT_EQ(movement.SourceKind, c.kind);
    EXPECT_EQ(movement.DebitCredit.str(), side);
    EXPECT_DOUBLE_EQ(CustomerBalance(kCustomer), balance);
    EXPECT_DOUBLE_EQ(CardBalance(), balance);

    // Transferred: the note's journal line takes the side of its sign.
    frmTakTash w;
    w.Load();
    w.lstHodeshKlitaClick(kApril - 1);
    ASSERT_EQ(gKltCount, 2);
    const RecKlt line = f.klt(2);
    EXPECT_EQ(line.soogmismach, c.kind);
    EXPECT_EQ(line.misparlk, kCustomer);
    EXPECT_EQ(line.dbcr.str(), side);
    EXPECT_DOUBLE_EQ(line.schoomkollelmam, s * 117);
    EXPECT_DOUBLE_EQ(line.schoommam, s * 17);

    // The customer's balance, wherever it is read.
    EXPECT_DOUBLE_EQ(CustomerBalance(kCustomer), balance);
    EXPECT_DOUBLE_EQ(CardBalance(), balance);
    {
        const auto year = KartisYear::Current(false);
        const KartisCard card = BuildKartisCard(*year, kCustomer, false);
        ASSERT_EQ(card.lines.size(), 2u);
        EXPECT_EQ(QString(card.lines[1]->side), side);
        EXPECT_DOUBLE_EQ(card.lines[1]->amount, 117);
    }
    bool split = false;
    const ItrotAmounts listing = ComputeItrotBalances(2, 0, split);
    ASSERT_GT(listing.balance.size(), std::size_t(kCustomer));
    EXPECT_DOUBLE_EQ(listing.balance[kCustomer], balance);

    // Trial balance: the income and the sales VAT by the note's sign. Income
    // lines move no customer there, the invoice's no more than the note's.
    LoadIndexTypes();
    FindSystemIndexAccounts();
    const TrialBalance tb = ComputeTrialBalance(TrialBalanceOptions{});
    EXPECT_DOUBLE_EQ(tb.IndBalance[kIncome], -income);
    EXPECT_DOUBLE_EQ(tb.VatOnSales, -(170 + s * 17));
    EXPECT_DOUBLE_EQ(tb.LkhBalance[kCustomer], 0);

    // Profit and loss.
    PnlReport pnl;
    pnl.SumJournalByMonth();
    EXPECT_DOUBLE_EQ(pnl.monthSum(kIncome, kApril), income);

    // The VAT report of April and its PCN874 records.
    SetVatRate(kApril);
    const VatComputation vat = ComputeVatPeriod(kApril, false);
    ASSERT_EQ(vat.status, VatComputation::Status::Ok);
    EXPECT_EQ(vat.taxableSales, std::int32_t(income));
    EXPECT_EQ(vat.vatOnSales, std::int32_t(170 + s * 17));
    const QStringList pcn = vat.pcn874.lines();
    ASSERT_EQ(pcn.size(), 2);
    const Pcn874Amounts note = Pcn874RecordAmounts(pcn[1]);
    EXPECT_EQ(note.amount, std::int64_t(s * 100)) << pcn[1].toStdString();
    EXPECT_EQ(note.vat, std::int64_t(s * 17)) << pcn[1].toStdString();
    EXPECT_EQ(vat.pcn874.totals.taxableSales, std::int64_t(income));

    // The uniform structure: the customer's B110 totals and the note's C100.
    UniformWriter writer;
    UniformRun run;
    run.data = &writer;
    run.vatNumber = "514713288";
    const ExportTotals totals = LoadExportTotals();
    WriteAccountSection(run, totals);
    ExportDocumentHeaders(run);
    QString b110, c100;
    for (const QString& r : FromCp1255(writer.pending()).split(QStringLiteral("\r\n"))) {
        if (r.startsWith(QLatin1String("B110")) && r.mid(22, 15).trimmed() == QString::number(kCustomer)) b110 = r;
        if (r.startsWith(QLatin1String("C100")) && r.mid(25, 20).toInt() == 2000) c100 = r;
    }
    ASSERT_FALSE(b110.isEmpty());
    const double debit = UniformAmount(b110.mid(292, 15)), credit = UniformAmount(b110.mid(307, 15));
    EXPECT_DOUBLE_EQ(debit, 1170 + (s > 0 ? 117 : 0));
    EXPECT_DOUBLE_EQ(credit, s < 0 ? 117 : 0);
    EXPECT_DOUBLE_EQ(debit - credit, balance);
    ASSERT_FALSE(c100.isEmpty());
    EXPECT_EQ(c100.mid(22, 3), QString::fromLatin1(c.docType));
    // Positive where the note did what its type says: a debit note raised
    // income, a credit note lowered it.
    const int direction = c.docType == std::string_view("330") ? -1 : 1;
    EXPECT_DOUBLE_EQ(UniformAmount(c100.mid(317, 15)), direction * s * 100);
    EXPECT_DOUBLE_EQ(UniformAmount(c100.mid(332, 15)), direction * s * 17);
    EXPECT_DOUBLE_EQ(UniformAmount(c100.mid(347, 15)), direction * s * 117);
    gDirty = false;
}

INSTANTIATE_TEST_SUITE_P(DebitAndCreditNotes, NoteThroughTheBooks,
                         ::testing::Values(NoteCase{kMismachThMas, -1, "305"}, NoteCase{kMismachThMas, 1, "305"},
                                           NoteCase{kMismachTzMas, -1, "330"}, NoteCase{kMismachTzMas, 1, "330"}),
                         NoteName);
