// An invoice of two income accounts is one record of the PCN874 file: the
// invoice's VAT and its amount, each rounded once, its number and its
// allocation number once; the report's figures are those of its records.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPointer>
#include <QPushButton>

#include "Pcn874Reader.h"
#include "issuing/mdlShmor.h"
#include "IssuedSales.h"
#include "journal/IssuedDocuments.h"
#include "shared/referencetables.h"
#include "support/HakzaaWindow.h"
#include "vat/LkhLookup.h"
#include "vat/Pcn874.h"
#include "vat/VatPeriod.h"
#include "vat/frmHdpMam.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/printglobals.h"
#include "shared/mamfiles.h"

using namespace kem;
using namespace kem::test;

namespace {

// Income code 6 on the income account "1055" (account 4).
void SecondIncomeCode() {
    RecKdd r;
    gKddFile.read(5, r);
    r.name.set(QStringLiteral("שירותים"));
    r.indKey.set(QStringLiteral("1055"));
    gKddFile.write(6, r);
}

DocumentLine IncomeLine(int code, double net, double gross) {
    DocumentLine l;
    l.incomeCode = code;
    l.pratimCode = 1;
    l.pratimTitle = l.details = QStringLiteral("סחורה");
    l.sumNet = net;
    l.sumGross = gross;
    return l;
}

// June chosen in the report window of a business with a dealer number and
// printed, which writes the PCN874 file: the window's figures.
VatComputation PrintJuneReport() {
    gRecHkm.OsekMorshe.set(QStringLiteral("513456789"));
    gRecHkm.TikMishni.set(QStringLiteral("0000"));
    gRecHkm.TikRashi.set(QStringLiteral("0000"));
    gRecHgdrWin.vatPeriod.set(QStringLiteral("0"));
    SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
    VatComputation shown;
    QPointer<frmHdpMam> report(frmHdpMam::ShowHdpMam());
    EXPECT_TRUE(report);
    if (report) {
        auto* periods = report->findChild<QComboBox*>(QStringLiteral("cboTkoofatMam"));
        int june = -1;
        for (int i = 1; periods && i < periods->count(); ++i)
            if (periods->itemText(i).startsWith(QStringLiteral("06"))) june = i;
        EXPECT_GT(june, 0);
        report->choosePeriod(june);
        shown = report->computation();
        report->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
        delete report.data();
    }
    SetDefaultPrinterProbe({});
    return shown;
}

} // namespace

TEST(InvoiceRecords, AnInvoiceOfTwoIncomeAccountsIsOneRecordOfItsSums) {
    JuneSalesFixture f;
    SecondIncomeCode();
    f.firstNumber(kMismachHesh, 1001);
    OpenMismachKind(kMismachHesh);
    DocumentHead head;
    head.customer = 3;
    head.forText1 = QStringLiteral("סחורה");
    // 100.50 and 52.04 of VAT: 100 and 52 rounded apart, 153 together.
    ASSERT_EQ(SaveLinesDocument(head, {IncomeLine(5, 591.18, 691.68), IncomeLine(6, 306.11, 358.15)}), 1001);
    ASSERT_EQ(IssueDocument(kMismachHesh, 3, 591.18, 691.68), 1002);
    TypeHakzaa(kHakzaaHesh, QStringLiteral("1001"), QStringLiteral("111111111"));

    frmTakTash w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.Load();
    f.ui.shown.clear();
    w.lstHodeshKlitaClick(5);
    ASSERT_EQ(gKltCount, 3) << "a line for each income account of 1001, one of 1002";

    LoadIndexTypes();
    SetVatRate(6);
    const VatComputation c = ComputeVatPeriod(6, false);
    ASSERT_EQ(c.status, VatComputation::Status::Ok);
    QStringList records;
    for (const QString& r : c.pcn874.lines())
        records << r.left(10) + u' ' + r.mid(22, 9) + u' ' + r.mid(31, 9) + u' ' + r.mid(40, 11) + u' ' + r.right(9);
    EXPECT_EQ(records.join(u'|').toStdString(), "S300000001 000001001 000000153 +0000000897 111111111|"
                                                "S300000001 000001002 000000100 +0000000591 000000000");
    EXPECT_EQ(c.pcn874.totals.salesCount, 2);
    // The report: the records' sums.
    EXPECT_EQ(c.vatOnSales, 253);
    EXPECT_EQ(c.taxableSales, 1488);
    EXPECT_EQ(c.pcn874.totals.vatOnSales, c.vatOnSales);
    EXPECT_EQ(c.pcn874.totals.taxableSales, c.taxableSales);
    EXPECT_TRUE(f.ui.shown.isEmpty()) << f.ui.lastText().toStdString();

    // June in the report window, printed: its figures and the file's
    // opening record are the records'.
    EXPECT_EQ(PrintJuneReport().vatOnSales, 253);
    EXPECT_EQ(VatFiguresOf([] { RecMam r; gMamFile.read(6, r); return r; }()).vatOnSales, 253);
    const Pcn874Read file = ReadPcn874(f.book.drive().readFile(Pcn874Path(gTikNumber)));
    ASSERT_TRUE(file.error.isEmpty()) << file.error.toStdString();
    EXPECT_TRUE(file.consistency().isEmpty()) << file.consistency().toStdString();
    EXPECT_EQ(file.vat, 253);
    EXPECT_EQ(file.taxable, 1488);
    EXPECT_EQ(file.salesCount, 2);
    EXPECT_TRUE(f.ui.lastText().endsWith(QStringLiteral("וניתן לשדר אותו למע'מ"))) << f.ui.lastText().toStdString();
    PrintEngine().Unload();
    gPrintForm = nullptr;
    gDirty = false;
}

// An invoice of a sale of 1,000 and a return of 100 on another income code
// is one record of the invoice: its VAT 170 - 17 = 153 and its amount
// 1,000 - 100 = 900, signed "+" by the invoice's total (1,170 - 117 =
// 1,053); the report and the file's opening record take the same.
TEST(InvoiceRecords, AnInvoiceWithAReturnLineIsOneRecordOfItsNet) {
    JuneSalesFixture f;
    SecondIncomeCode();
    f.firstNumber(kMismachHesh, 1001);
    OpenMismachKind(kMismachHesh);
    DocumentHead head;
    head.customer = 3;
    head.forText1 = QStringLiteral("סחורה והחזרה");
    ASSERT_EQ(SaveLinesDocument(head, {IncomeLine(5, 1000, 1170), IncomeLine(6, -100, -117)}), 1001);

    frmTakTash w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.Load();
    w.lstHodeshKlitaClick(5);
    ASSERT_EQ(gKltCount, 2) << "a line for each income account";

    const VatComputation shown = PrintJuneReport();
    EXPECT_EQ(shown.vatOnSales, 153);
    EXPECT_EQ(shown.taxableSales, 900);
    const Pcn874Read file = ReadPcn874(f.book.drive().readFile(Pcn874Path(gTikNumber)));
    ASSERT_TRUE(file.error.isEmpty()) << file.error.toStdString();
    ASSERT_EQ(file.records.size(), 1u);
    EXPECT_EQ(file.records[0].raw.mid(40, 11), QStringLiteral("+0000000900"));
    EXPECT_EQ(file.records[0].vat, 153);
    EXPECT_EQ(file.records[0].reference, QStringLiteral("000001001"));
    EXPECT_TRUE(file.consistency().isEmpty()) << file.consistency().toStdString();
    EXPECT_EQ(file.taxable, 900);
    EXPECT_EQ(file.vat, 153);
    EXPECT_EQ(file.salesCount, 1);
    EXPECT_EQ(file.exempt, 0);
    EXPECT_EQ(file.balance, 153);
    PrintEngine().Unload();
    gPrintForm = nullptr;
    gDirty = false;
}

// One invoice of a taxable line and a line without VAT is a record of each
// part of the report: the taxable sale with its VAT, the exempt sale apart.
TEST(InvoiceRecords, AnInvoiceOfATaxableAndAnExemptLineIsARecordOfEach) {
    JuneSalesFixture f;
    {
        RecKdd r;
        gKddFile.read(5, r);
        r.name.set(QStringLiteral("פטור"));
        r.indKey.set(QStringLiteral("1055"));
        r.vatFlag.set(QStringLiteral("0"));
        gKddFile.write(7, r);
    }
    f.firstNumber(kMismachHesh, 1001);
    OpenMismachKind(kMismachHesh);
    DocumentHead head;
    head.customer = 3;
    head.forText1 = QStringLiteral("סחורה");
    ASSERT_EQ(SaveLinesDocument(head, {IncomeLine(5, 591.18, 691.68), IncomeLine(7, 300, 300)}), 1001);
    TypeHakzaa(kHakzaaHesh, QStringLiteral("1001"), QStringLiteral("111111111"));

    frmTakTash w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.Load();
    w.lstHodeshKlitaClick(5);
    ASSERT_EQ(gKltCount, 2);

    LoadIndexTypes();
    SetVatRate(6);
    const VatComputation c = ComputeVatPeriod(6, false);
    ASSERT_EQ(c.status, VatComputation::Status::Ok);
    QStringList records;
    for (const QString& r : c.pcn874.lines())
        records << r.left(10) + u' ' + r.mid(22, 9) + u' ' + r.mid(31, 9) + u' ' + r.mid(40, 11);
    EXPECT_EQ(records.join(u'|').toStdString(), "S300000001 000001001 000000100 +0000000591|"
                                                "S300000001 000001001 000000000 +0000000300");
    EXPECT_EQ(c.taxableSales, 591);
    EXPECT_EQ(c.exemptSales, 300);
    EXPECT_EQ(c.vatOnSales, 100);
    gDirty = false;
}
