// A December of a bookkeeper's: a transaction account and its debit and
// credit notes, a tax invoice and its tax debit and credit notes, a receipt
// with tax withheld, a tax invoice/receipt paid by card, all issued and
// transferred by the program, and three journal lines typed into December (a
// supplier's expense, a fixed asset, a petty-cash expense). The customer's
// card, the trial balance, the profit and loss, the VAT report, the PCN874
// file and the uniform-structure files, read back from what the program
// computes and writes, against the figures worked by hand.
#include <gtest/gtest.h>

#include <QDateTime>

#include "Pcn874Reader.h"
#include "cards/kartisbuild.h"
#include "cards/kartislines.h"
#include "cards/kartisyear.h"
#include "exports/UniformExport.h"
#include "exports/UniformLayout.h"
#include "issuing/DocumentSave.h"
#include "journal/IssuedDocuments.h"
#include "platform/FileSystem.h"
#include "platform/cp1255.h"
#include "reports/PnlReport.h"
#include "reports/TrialBalance.h"
#include "shared/custbalance.h"
#include "shared/referencetables.h"
#include "vat/Pcn874.h"
#include "vat/VatPeriod.h"

using namespace kem;
using namespace kem::test;

namespace {

constexpr int kCustomer = 3;
constexpr int kSupplier = 6;
constexpr int kIncome = 1;     // "100"
constexpr int kExpense = 2;    // "200"
constexpr int kFixed = 3;      // "300"
constexpr int kPetty = 7;      // "10", an expense
constexpr int kDecember = 12;

PaymentRow Payment(const QString& type, const QString& cheque, double bank, double branch, const QString& due,
                   double amount) {
    PaymentRow p;
    p.typeText = type;
    p.cheque = cheque;
    p.bank = bank;
    p.branch = branch;
    p.account = QStringLiteral("678");
    p.due = due;
    p.details = QStringLiteral("תשלום");
    p.amount = amount;
    return p;
}

// A signed amount of the uniform structure in agorot.
qint64 Agorot(const QString& field) { return (field[0] == u'-' ? -1 : 1) * field.mid(1).toLongLong(); }

} // namespace

TEST(DecemberMonth, EveryBookAndFilingAgreesWithTheFiguresWorkedByHand) {
    IssuingFixture f;
    gToday = QStringLiteral("15122024");
    gRecHkm.OsekMorshe.set(QStringLiteral("513456789"));
    // The customer and a supplier, both with a dealer number.
    {
        RecLkh c{};
        gLkhFile.read(kCustomer, c);
        c.dealerNumber.set(QStringLiteral("300000001"));
        gLkhFile.write(kCustomer, c);
        RecLkh s = NewLkhRecord();
        s.code.set(QStringLiteral("S1"));
        s.name.set(QStringLiteral("ספק"));
        s.group = 600;
        s.dealerNumber.set(QStringLiteral("500000002"));
        gLkhFile.write(kSupplier, s);
        OpenFileLkh();
    }

    // The documents.
    struct Doc {
        int kind;
        std::int32_t number;
        double net, gross;
    };
    const Doc docs[] = {
        {kMismachIska, 3001, 1000, 1170},  {kMismachThIska, 6001, 100, 117}, {kMismachTzIska, 7001, -300, -351},
        {kMismachHesh, 1001, 2000, 2340},  {kMismachThMas, 8001, 200, 234},  {kMismachTzMas, 9001, -100, -117},
    };
    for (const Doc& d : docs) {
        f.firstNumber(d.kind, d.number);
        ASSERT_EQ(IssueDocument(d.kind, kCustomer, d.net, d.gross), d.number) << d.kind;
    }
    // The receipt of the tax invoice: a cheque of 2,240 and 100 withheld.
    f.firstNumber(kMismachKabala, 5001);
    OpenMismachKind(kMismachKabala);
    ReceiptDocument receipt;
    receipt.head.customer = kCustomer;
    receipt.head.forText1 = QStringLiteral("חשבונית 1001");
    receipt.head.taxWithheld = 100;
    receipt.totalReceived = 2340;
    receipt.rows = {Payment(QStringLiteral("2-המחאה"), QStringLiteral("500"), 12, 345, QStringLiteral("20/12/2024"), 2240)};
    ASSERT_EQ(SaveReceiptDocument(receipt), 5001);
    // A tax invoice/receipt of 500 and its VAT, paid by card.
    f.firstNumber(kMismachHeshKab, 2001);
    ReceiptDocument card;
    card.head.customer = kCustomer;
    card.totalReceived = 585;
    card.rows = {Payment(QStringLiteral("3-כרטיס אשראי"), QStringLiteral("4580"), 1, 1, QStringLiteral("15/01/2025"), 585)};
    ASSERT_EQ(IssueDocument(kMismachHeshKab, kCustomer, 500, 585, [&card](DocumentSave& s) { SaveReceiptPart(s, card); }),
              2001);

    // December transferred into the journal, then the three lines typed.
    frmTakTash w;
    w.Load();
    w.lstHodeshKlitaClick(kDecember - 1);
    const std::int32_t transferred = gKltCount;
    ASSERT_GT(transferred, 0);
    f.addMovements({Klt(QStringLiteral("05122024"), kDecember, kExpense, 1170, 170, kSupplier, QStringLiteral("ז"),
                        QStringLiteral("77")),
                    Klt(QStringLiteral("06122024"), kDecember, kFixed, 5850, 850, kSupplier, QStringLiteral("ז"),
                        QStringLiteral("78")),
                    Klt(QStringLiteral("07122024"), kDecember, kPetty, 117, 17, 0, QStringLiteral(" "),
                        QStringLiteral("13"))});
    ASSERT_EQ(gKltCount, transferred + 3);
    LoadIndexTypes();
    LinkKodimToIndex();
    FindSystemIndexAccounts();

    // The figures by hand.
    const double income = 2000 + 200 - 100 + 500;          // the tax documents
    const double salesVat = 340 + 34 - 17 + 85;
    const double otherInputVat = 170 + 17, fixedInputVat = 850;
    const double expenses = 1000 + 100;
    const double customer = 1170 + 117 - 351 + 2340 + 234 - 117 - 2340;  // the card's sale is paid at once
    const double supplier = -(1170 + 5850);

    // The cards.
    EXPECT_DOUBLE_EQ(CustomerBalance(kCustomer), customer);
    EXPECT_DOUBLE_EQ(CustomerBalance(kSupplier), supplier);
    {
        const auto year = KartisYear::Current(false);
        BuildKartisCard(*year, kCustomer, false);
        EXPECT_DOUBLE_EQ(KartisTotalsBalance(false), customer);
    }

    // The tax withheld, in the customers' withholding file (after its first
    // record).
    gMakorKind = 1;
    OpenFileNikooiMakor();
    ASSERT_EQ(gMakorFile.count(), 2);
    {
        RecKlk k{};
        gMakorFile.read(2, k);
        EXPECT_DOUBLE_EQ(k.gross, 2340);
        EXPECT_DOUBLE_EQ(k.tax, 100);
        EXPECT_EQ(k.month, kDecember);
    }

    // The trial balance of the single-entry books: an income line moves no
    // customer, and the transaction accounts and the charges of the tax
    // invoice/receipt stay out, so the customer shows what it paid (the
    // cheque and the tax withheld); the cash box holds the cheque and the
    // card's payment; the petty-cash line has no counter side. Its totals
    // are those of its rows, 9,962 and 12,402, and differ.
    const TrialBalance tb = ComputeTrialBalance(TrialBalanceOptions{});
    EXPECT_DOUBLE_EQ(tb.IndBalance[kIncome], -income);
    EXPECT_DOUBLE_EQ(tb.IndBalance[kExpense], 1000);
    EXPECT_DOUBLE_EQ(tb.IndBalance[kPetty], 100);
    EXPECT_DOUBLE_EQ(tb.IndBalance[kFixed], 5000);
    EXPECT_DOUBLE_EQ(tb.IndBalance[std::size_t(gSysAccKupa)], 2240 + 585);
    EXPECT_DOUBLE_EQ(tb.VatOnSales, -salesVat);
    EXPECT_DOUBLE_EQ(tb.VatOnInputs, otherInputVat + fixedInputVat);
    EXPECT_DOUBLE_EQ(tb.LkhBalance[kCustomer], -(2240 + 100));
    EXPECT_DOUBLE_EQ(tb.LkhBalance[kSupplier], supplier);
    const double debits = expenses + 5000 + otherInputVat + fixedInputVat + 2240 + 585;
    const double credits = income + salesVat + 2240 + 100 - supplier;
    EXPECT_DOUBLE_EQ(tb.TotalDebit, debits);
    EXPECT_DOUBLE_EQ(tb.TotalCredit, credits);
    EXPECT_DOUBLE_EQ(tb.Difference, debits - credits);

    // The profit and loss.
    PnlReport pnl;
    pnl.SumJournalByMonth();
    EXPECT_DOUBLE_EQ(pnl.monthSum(kIncome, kDecember), income);
    EXPECT_DOUBLE_EQ(pnl.monthSum(kExpense, kDecember) + pnl.monthSum(kPetty, kDecember), expenses);

    // The VAT report of December.
    SetVatRate(kDecember);
    const VatComputation vat = ComputeVatPeriod(kDecember, false);
    ASSERT_EQ(vat.status, VatComputation::Status::Ok);
    EXPECT_EQ(vat.taxableSales, std::int32_t(income));
    EXPECT_EQ(vat.vatOnSales, std::int32_t(salesVat));
    EXPECT_EQ(vat.exemptSales, 0);
    EXPECT_EQ(vat.otherInputVat, std::int32_t(otherInputVat));
    EXPECT_EQ(vat.fixedAssetsInputVat, std::int32_t(fixedInputVat));

    // Its PCN874 file, written and read back.
    CreateFolder(gRoot + QStringLiteral("PCN874"));
    CreateFolder(gRoot + QStringLiteral("PCN874\\") + gTikNumber);
    WritePcn874File(Pcn874Path(gTikNumber), gRecHkm.OsekMorshe.str(), QStringLiteral("202412"),
                    QStringLiteral("20241231"), vat.pcn874);
    const Pcn874Read pcn = ReadPcn874(f.book.drive().readFile(Pcn874Path(gTikNumber)));
    ASSERT_TRUE(pcn.error.isEmpty()) << pcn.error.toStdString();
    EXPECT_TRUE(pcn.consistency().isEmpty()) << pcn.consistency().toStdString();
    EXPECT_EQ(pcn.taxable, std::int64_t(income));
    EXPECT_EQ(pcn.vat, std::int64_t(salesVat));
    EXPECT_EQ(pcn.salesCount, 4);
    EXPECT_EQ(pcn.otherInput, std::int64_t(otherInputVat));
    EXPECT_EQ(pcn.fixedInput, std::int64_t(fixedInputVat));
    EXPECT_EQ(pcn.inputCount, 3);
    EXPECT_EQ(pcn.balance, std::int64_t(salesVat - otherInputVat - fixedInputVat));
    QStringList records;
    for (const Pcn874Read::Rec& r : pcn.records)
        records << QStringLiteral("%1 %2 %3 %4").arg(r.type).arg(r.reference.toInt()).arg(r.vat).arg(r.amount);
    records.sort();
    EXPECT_EQ(records, (QStringList{QStringLiteral("K 1 17 100"), QStringLiteral("S 1001 340 2000"),
                                    QStringLiteral("S 2001 85 500"), QStringLiteral("S 8001 34 200"),
                                    QStringLiteral("S 9001 -17 -100"), QStringLiteral("T 77 170 1000"),
                                    QStringLiteral("T 78 850 5000")}));

    // The uniform structure, written and read back.
    f.book.drive().writeFile(gRoot + QStringLiteral("publisher.ini"),
                             "[General]\r\nSoftwareRegistrationNumber=2468\r\nManufacturerVatNumber=512345679\r\n"
                             "ManufacturerName=Maker Ltd\r\n");
    const ExportTotals totals = LoadExportTotals();
    UniformRun run;
    const UniformResult r = RunFullExport(totals, run, QDateTime(QDate(2025, 1, 20), QTime(9, 0)));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QStringList data = FromCp1255(f.book.drive().readFile(r.folder + QStringLiteral("\\BKMVDATA.TXT")))
                                 .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QStringList headers, payments;
    QMap<QString, qint64> debit, credit;
    QStringList named;
    for (const QString& rec : data) {
        EXPECT_TRUE(UniformRecordProblems(rec).isEmpty()) << rec.toStdString();
        if (rec.startsWith(QLatin1String("C100")))
            headers << QStringLiteral("%1/%2 %3 %4 %5")
                           .arg(UniformFieldText(rec, 1203))
                           .arg(UniformFieldText(rec, 1204).toInt())
                           .arg(Agorot(UniformFieldText(rec, 1219)) / 100)
                           .arg(Agorot(UniformFieldText(rec, 1222)) / 100)
                           .arg(Agorot(UniformFieldText(rec, 1223)) / 100);
        if (rec.startsWith(QLatin1String("D120")))
            payments << QStringLiteral("%1/%2 %3 %4")
                            .arg(UniformFieldText(rec, 1303))
                            .arg(UniformFieldText(rec, 1304).toInt())
                            .arg(UniformFieldText(rec, 1306))
                            .arg(Agorot(UniformFieldText(rec, 1312)) / 100);
        if (rec.startsWith(QLatin1String("B100"))) {
            (UniformFieldText(rec, 1366) == QStringLiteral("2") ? credit : debit)[UniformFieldText(rec, 1364).trimmed()] +=
                Agorot(UniformFieldText(rec, 1368));
            if (UniformFieldText(rec, 1358) != QStringLiteral("000"))
                named << UniformFieldText(rec, 1358) + u'/' + QString::number(UniformFieldText(rec, 1357).toInt());
        }
    }
    headers.sort();
    // The receipt's tax withheld, beside its amount.
    for (const QString& rec : data)
        if (rec.startsWith(QLatin1String("C100")) && UniformFieldText(rec, 1203) == QStringLiteral("400"))
            EXPECT_EQ(Agorot(UniformFieldText(rec, 1224)), 10000);
    EXPECT_EQ(headers, (QStringList{QStringLiteral("300/3001 1000 170 1170"), QStringLiteral("300/6001 100 17 117"),
                                    QStringLiteral("300/7001 -300 -51 -351"), QStringLiteral("305/1001 2000 340 2340"),
                                    QStringLiteral("305/8001 200 34 234"), QStringLiteral("320/2001 500 85 585"),
                                    QStringLiteral("330/9001 100 17 117"), QStringLiteral("400/5001 2240 0 2240")}));
    payments.sort();
    EXPECT_EQ(payments, (QStringList{QStringLiteral("320/2001 3 585"), QStringLiteral("400/5001 2 2240")}));
    // The journal lines by account: the income and the two VAT accounts.
    EXPECT_EQ(credit.value(QStringLiteral("100")) - debit.value(QStringLiteral("100")), qint64(income * 100));
    EXPECT_EQ(credit.value(QStringLiteral("מעמ עס")) - debit.value(QStringLiteral("מעמ עס")), qint64(salesVat * 100));
    EXPECT_EQ(debit.value(QStringLiteral("מעמ תש")) - credit.value(QStringLiteral("מעמ תש")),
              qint64((otherInputVat + fixedInputVat) * 100));
    // Every line that names a document names one the file holds.
    for (const QString& n : named) EXPECT_TRUE(headers.join(u' ').contains(n)) << n.toStdString();
    EXPECT_FALSE(named.isEmpty());
    gDirty = false;
}
