// The withholding window: entry of a month, its checks and save; the
// reports and the ledger with its printout; the summary by deductor.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "platform/VsGrid.h"
#include "support/ScriptedDialogs.h"
#include "vat/VatFixture.h"
#include "withholding/MakorFile.h"
#include "withholding/MakorSummary.h"
#include "withholding/frmHdpRikuzMakor.h"
#include "withholding/frmKltMakor.h"

using namespace kem;
using namespace kem::test;

namespace {

// Every test starts with three customers, one supplier and an open file whose first added record
// is number 2. The constructor sets the globals for the customers' entry window before it opens
// the file; a test that needs another kind or mode changes them and opens the file again before
// adding records.
class MakorTest : public ::testing::Test, public VatFixture {
protected:
    MakorTest() {
        for (int i = 0; i < 3; ++i)
            customers.push_back(customer(100, QStringLiteral("30000000%1").arg(i), QStringLiteral("0"),
                                         QStringLiteral("3"), QStringLiteral("לקוח %1").arg(i + 1)));
        supplier = customer(600, QStringLiteral("500000001"));
        journal({{1, 1, 117, 17}});
        gMakorKind = 1;
        gMakorMode = 1;
        gMakorReport = 0;
        gMakorKarteset = false;
        OpenFileNikooiMakor();
    }
    // These globals outlive the fixture object, and the report and ledger tests change them. gtest
    // destroys the object after each test, even one that an ASSERT cut short, so they are always
    // put back.
    ~MakorTest() override {
        gMakorKarteset = false;
        gMakorMode = 1;
    }
    // The month is passed apart from the date, so a record can belong to May and still carry the
    // default date of 10 March 2024.
    void record(int month, int lakoach, double gross, double tax, const QString& date = QStringLiteral("10032024")) {
        AppendKlk(month, lakoach, gross, tax, date);
    }
    RecKlk at(int n) {
        RecKlk k;
        gMakorFile.read(n, k);
        return k;
    }
    // Customer 0 gives an empty number text, as in a cell left blank, instead of "0". The fixed
    // day and year, with the default month, make the date 15032024 expected in the saved records.
    static MakorRow Row(int customer, double gross, double tax, const QString& month = QStringLiteral("03")) {
        MakorRow r;
        r.year = QStringLiteral("2024");
        r.month = month;
        r.day = QStringLiteral("15");
        r.number = customer ? QString::number(customer) : QString();
        r.gross = gross;
        r.tax = tax;
        return r;
    }
    void typeRow(VsGrid* g, int r, const frmKltMakor* w, int customer, double gross, double tax) {
        g->setTextMatrix(r, w->col("shana"), QStringLiteral("2024"));
        g->setTextMatrix(r, w->col("hodesh"), QStringLiteral("03"));
        g->setTextMatrix(r, w->col("yom"), QStringLiteral("15"));
        g->setTextMatrix(r, w->col("misparlk"), QString::number(customer));
        g->setTextMatrix(r, w->col("bruto"), QString::number(gross));
        g->setTextMatrix(r, w->col("masmakor"), QString::number(tax));
    }
    std::vector<int> customers;
    int supplier = 0;
};

} // namespace

TEST_F(MakorTest, SavingAMonthReusesItsOwnAndFreeRecordsThenAppends) {
    record(3, customers[0], 1000, 100); // 2
    record(0, 0, 0, 0);                 // 3, free
    record(5, customers[1], 500, 50);   // 4, another month
    record(3, customers[1], 2000, 200); // 5
    // The rows take the usable records in file order: 1100 goes to record 2, 1200 to the free
    // record 3 and 1300 to record 5. Record 4 is passed over because it belongs to month 5. No
    // record is left for 1400, so it is appended as 6.
    SaveMakorMonth(3, {Row(customers[0], 1100, 110), Row(customers[1], 1200, 120), Row(customers[2], 1300, 130),
                       Row(customers[0], 1400, 140)},
                   1);
    EXPECT_EQ(at(2).gross, 1100);
    EXPECT_EQ(at(3).gross, 1200);
    EXPECT_EQ(at(3).month, 3);
    EXPECT_EQ(at(3).ownNumber, 3);
    EXPECT_EQ(at(4).gross, 500);
    EXPECT_EQ(at(4).month, 5);
    EXPECT_EQ(at(5).gross, 1300);
    EXPECT_EQ(at(6).gross, 1400);
    EXPECT_EQ(at(6).ownNumber, 6);
    EXPECT_EQ(at(6).deductionDate.str(), QStringLiteral("15032024"));
    EXPECT_EQ(gMakorCount, 6);

    // A gross of 0 frees the month's record left over.
    SaveMakorMonth(3, {Row(customers[0], 1100, 110), Row(customers[1], 0, 0), Row(customers[2], 1300, 130)}, 1);
    // The row with gross 0 takes no record, so 1300 moves from record 5 to 3. Records 5 and 6 are
    // left without rows and are freed: their month goes to 0, the same value the free record had
    // above.
    EXPECT_EQ(at(3).gross, 1300);
    EXPECT_EQ(at(4).month, 5);
    EXPECT_EQ(at(5).month, 0);
    EXPECT_EQ(at(6).month, 0);
    EXPECT_EQ(at(6).gross, 0);
    EXPECT_EQ(at(6).lakoach, 0);
    EXPECT_EQ(at(6).deductionDate.str(), QStringLiteral("15032024")); // its other fields stay
}

TEST_F(MakorTest, EveryRowIsCheckedAndTheRefusedOnesAreNamed) {
    struct Case { MakorRow row; MakorRowUse use; const char* problem; };
    MakorRow sevenMonth = Row(customers[0], 100, 10, QStringLiteral("7"));
    MakorRow supplierRow = Row(supplier, 100, 10);
    MakorRow blank = Row(0, 0, 0);
    // In the window a Refused row stops the save, while a Dropped one makes it ask first. Tax may
    // equal the gross: 100 of 100 is written, 100.01 is refused. The limit 4 in one expected text
    // is the number of accounts the fixture creates, so adding an account there changes it.
    const Case cases[] = {
        {Row(customers[0], 100, 100), MakorRowUse::Write, ""},
        {Row(customers[0], 100, 100.01), MakorRowUse::Refused, "סכום מס במקור צ.ל. נמוך מהסכום ברוטו"},
        {sevenMonth, MakorRowUse::Refused, "נא רשום חודש ב 2 ספרות"},
        {supplierRow, MakorRowUse::Refused, "המספר שרשמת אינו של לקוח"},
        {Row(99, 100, 10), MakorRowUse::Refused, "נא רשום מספר לקוח חוקי\r\nהמספר צ.ל. בין 1 ל 4"},
        {Row(0, 100, 10), MakorRowUse::Dropped, "אין מספר לקוח"},
        {Row(customers[0], 0, 0), MakorRowUse::Dropped, "סכום ברוטו 0"},
        {Row(customers[0], 100, 0), MakorRowUse::Dropped, "מס במקור 0"},
        {blank, MakorRowUse::Blank, ""},
    };
    for (const Case& c : cases) {
        const MakorRowCheck r = CheckMakorRow(c.row, 1);
        EXPECT_EQ(r.use, c.use) << c.problem;
        EXPECT_EQ(r.problem, QString::fromUtf8(c.problem));
    }
    // A supplier's row with no tax is written in the suppliers' file.
    EXPECT_EQ(CheckMakorRow(Row(supplier, 100, 0), 2).use, MakorRowUse::Write);
}

TEST_F(MakorTest, TheEntryGridChecksARowWhenTheCursorLeavesIt) {
    record(3, customers[0], 1000, 100);
    Owned w(frmKltMakor::ShowKltMakor());
    w->choosePeriod(3);
    VsGrid* g = w->grid();
    ASSERT_EQ(g->Rows(), 3); // heading, record 2, the new row
    EXPECT_EQ(g->TextMatrix(1, w->col("siduri")), QStringLiteral("2"));
    EXPECT_EQ(g->TextDisplay(1, w->col("bruto")), QStringLiteral("1,000.00"));
    EXPECT_EQ(g->TextDisplay(1, w->col("masmakor")), QStringLiteral("100.00"));
    EXPECT_EQ(g->TextMatrix(2, w->col("hodesh")), QStringLiteral("03"));
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(g->Col(), w->col("yom"));
    g->setTextMatrix(1, w->col("hodesh"), QStringLiteral("7"));
    // The cursor stands in row 2, and setting the text of row 1 does not move it. It has to enter
    // row 1 and leave it again for the check to run.
    g->Select(1, w->col("bruto"));
    g->Select(2, w->col("bruto"));
    EXPECT_EQ(messages().last(), QStringLiteral("נא רשום חודש ב 2 ספרות"));
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->Col(), w->col("yom"));
    g->setTextMatrix(1, w->col("hodesh"), QStringLiteral("03"));
    g->setTextMatrix(1, w->col("masmakor"), QStringLiteral("1000.01"));
    g->Select(2, w->col("yom"));
    EXPECT_EQ(messages().last(), QStringLiteral("סכום מס במקור צ.ל. נמוך מהסכום ברוטו"));
    EXPECT_EQ(g->Col(), w->col("masmakor"));
    // A supplier's number in the customers' window.
    g->setTextMatrix(1, w->col("masmakor"), QStringLiteral("1000"));
    // With tax and gross both 1000 the row passes again. The next move leaves only the number
    // cell, not the row, and the number is checked already then.
    g->Select(1, w->col("misparlk"));
    g->setTextMatrix(1, w->col("misparlk"), QString::number(supplier));
    g->Select(1, w->col("misparcheck"));
    EXPECT_EQ(messages().last(), QStringLiteral("המספר שרשמת אינו של לקוח"));
    EXPECT_EQ(g->Col(), w->col("misparlk"));
    // Save refuses the row and names it; the file keeps its record.
    w->cmdShmor_Click();
    EXPECT_TRUE(messages().last().contains(QStringLiteral("שורה 1 (תנועה 2): המספר שרשמת אינו של לקוח")));
    EXPECT_EQ(at(2).lakoach, customers[0]);
}

TEST_F(MakorTest, TypedNumbersAndCodesFillTheAccountAndTheSaveAsksBeforeDroppingRows) {
    record(3, customers[0], 1000, 100);
    record(3, customers[1], 2000, 200);
    Owned w(frmKltMakor::ShowKltMakor());
    w->choosePeriod(3);
    VsGrid* g = w->grid();
    const int r = g->Rows() - 1;
    g->setTextMatrix(r, w->col("kodlk"), QStringLiteral("לא קיים"));
    // The test emits the signal itself to run the window's handler for a finished edit. A code
    // that no account has is wiped from the cell.
    emit g->AfterEdit(r, w->col("kodlk"));
    EXPECT_EQ(g->TextMatrix(r, w->col("kodlk")), QString());
    // The account gets its code after the window has opened, and the lookup must still find it.
    // The blanks typed around C3 must not hinder it.
    changeLkh(customers[2], [](RecLkh& c) { c.code.set(QStringLiteral("C3")); });
    g->setTextMatrix(r, w->col("kodlk"), QStringLiteral(" C3 "));
    emit g->AfterEdit(r, w->col("kodlk"));
    EXPECT_EQ(g->TextMatrix(r, w->col("misparlk")), QString::number(customers[2]));
    EXPECT_EQ(g->TextMatrix(r, w->col("shamlakoha")).trimmed(), QStringLiteral("לקוח 3"));
    EXPECT_EQ(g->Col(), w->col("misparcheck"));
    g->setTextMatrix(r, w->col("bruto"), QStringLiteral("300"));
    g->setTextMatrix(r, w->col("masmakor"), QStringLiteral("30"));
    // The second record's gross goes to 0: it is dropped, after a question.
    g->setTextMatrix(2, w->col("bruto"), QStringLiteral("0"));
    g->setTextMatrix(2, w->col("masmakor"), QStringLiteral("0"));
    ui.answer(kMsgNo);
    w->cmdShmor_Click();
    EXPECT_TRUE(messages().last().contains(QStringLiteral("שורה 2 (תנועה 3): סכום ברוטו 0")));
    // After No the file keeps record 3 as it was, and the grid keeps its rows for the second try.
    EXPECT_EQ(at(3).gross, 2000);
    ui.answer(kMsgYes);
    w->cmdShmor_Click();
    EXPECT_EQ(at(2).gross, 1000);
    // Record 3 belonged to March and lost its row, so the new row reuses it instead of being
    // appended as 4.
    EXPECT_EQ(at(3).lakoach, customers[2]);
    EXPECT_EQ(at(3).gross, 300);
    EXPECT_EQ(g->Rows(), 1);
    EXPECT_FALSE(gDirty);
}

TEST_F(MakorTest, ChoosingAnotherMonthAsksAboutTheChangesOfTheMonthShown) {
    record(3, customers[0], 1000, 100);
    Owned w(frmKltMakor::ShowKltMakor());
    w->choosePeriod(3);
    VsGrid* g = w->grid();
    g->setTextMatrix(1, w->col("bruto"), QStringLiteral("1500"));
    // The test raises the flag of unsaved changes itself, as the text came from setTextMatrix and
    // not from typing.
    gDirty = true;
    ui.answer(kMsgYes);
    // March has to be saved before the grid is filled for April, or the 1500 would be lost; record
    // 2 shows that it was.
    w->choosePeriod(4);
    EXPECT_TRUE(messages().last().contains(QStringLiteral("האם ברצונך לשמור את השינויים")));
    EXPECT_EQ(at(2).gross, 1500);
    EXPECT_EQ(g->TextMatrix(1, w->col("hodesh")), QStringLiteral("04")); // April's new row
    // No lets the changes go.
    w->choosePeriod(3);
    g->setTextMatrix(1, w->col("bruto"), QStringLiteral("9999"));
    gDirty = true;
    ui.answer(kMsgNo);
    w->choosePeriod(4);
    EXPECT_EQ(at(2).gross, 1500);
}

TEST_F(MakorTest, ReportsListTheirPeriodWithTotalsAndRecipients) {
    gMakorKind = 2;
    gMakorMode = 2;
    gMakorReport = 2;
    gRecHgdrWin.withholding.set(QStringLiteral("1"));
    const int other = customer(700, QStringLiteral("500000009"));
    OpenFileNikooiMakor();
    record(3, supplier, 1000, 100);
    record(4, supplier, 234.5, 23.45);
    record(4, other, 100, 10);
    record(4, 30000, 50, 5);            // outside the index: listed, not counted
    record(5, supplier, 1, 1);
    Owned w(frmKltMakor::ShowKltMakor());
    auto* combo = w.w->findChild<QComboBox*>(QStringLiteral("cboTkoofatMasmakor"));
    ASSERT_EQ(combo->count(), 7);
    // Item 2 closes with month 4, so the number given to choosePeriod counts pairs of months here,
    // not single months as in the entry window.
    EXPECT_EQ(combo->itemText(2), QStringLiteral("04 - מרץ-אפריל"));
    w->choosePeriod(2);
    VsGrid* g = w->grid();
    // Six rows stand above the records, so the four records of March and April fill rows 6 to 9,
    // the total is row 10 and the recipients row 11.
    ASSERT_EQ(g->Rows(), 6 + 4 + 2);
    EXPECT_EQ(g->TextMatrix(4, 1), w.w->windowTitle() + QStringLiteral(" לחודשים מרץ-אפריל"));
    EXPECT_EQ(g->TextMatrix(10, w->col("forhesh")), QStringLiteral("סך הכל"));
    // 1000 + 234.5 + 100 + 50 = 1384.50: the record of account 30000 is in the sum, the one of May
    // is not.
    EXPECT_EQ(g->TextMatrix(10, w->col("bruto")), QStringLiteral("1,384.50"));
    // Rows show their amounts as the total does: always two decimals.
    QStringList gross;
    for (int r = 6; r < 10; ++r) gross << g->TextMatrix(r, w->col("bruto"));
    EXPECT_TRUE(gross.contains(QStringLiteral("1,000.00"))) << gross.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(gross.contains(QStringLiteral("234.50"))) << gross.join(QLatin1Char('|')).toStdString();
    // Accounts are counted, not records: the supplier has two records but is one recipient, the
    // other account is the second, and 30000 adds none.
    EXPECT_EQ(g->TextMatrix(11, 0), QStringLiteral("מספר המקבלים בדו\"ח זה 2"));
}

TEST_F(MakorTest, TheLedgerSortsByAccountWithOneRedSubtotalEachAndPrintsItsPages) {
    while (gLkhCount < 10) customer(100, QStringLiteral("300000099"));
    // Account 10 exists by now. Beside account 2 it tells a sort by number from a sort by text,
    // which would put "10" before "2".
    gMakorMode = 2;
    gMakorReport = 0;
    gMakorKarteset = true;
    OpenFileNikooiMakor();
    record(5, 10, 100, 10, QStringLiteral("01052024"));
    // This April record carries a later date than the May one below, so the order expected in rows
    // 6 and 7 comes from the month and not from the date.
    record(4, 2, 200, 20, QStringLiteral("30052024"));
    record(5, 2, 300, 30, QStringLiteral("01052024"));
    // Sixty more rows for account 10 carry the printout past its first page.
    for (int i = 0; i < 60; ++i) record(6, 10, 1, 1, QStringLiteral("01062024"));
    Owned w(frmKltMakor::ShowKltMakor());
    VsGrid* g = w->grid();
    w->cmdShow_Click();
    EXPECT_EQ(g->TextMatrix(4, 1), w.w->windowTitle());
    EXPECT_EQ(g->TextMatrix(6, w->col("misparlk")), QStringLiteral("2"));
    EXPECT_EQ(g->TextMatrix(6, w->col("hodesh")), QStringLiteral("04"));
    EXPECT_EQ(g->TextMatrix(7, w->col("hodesh")), QStringLiteral("05"));
    EXPECT_EQ(g->TextMatrix(8, w->col("misparlk")), QStringLiteral("סהכ"));
    EXPECT_EQ(g->TextMatrix(8, w->col("bruto")), QStringLiteral("500.00"));
    EXPECT_EQ(g->TextMatrix(8, w->col("masmakor")), QStringLiteral("50.00"));
    EXPECT_EQ(g->Cell(CellProp::BackColor, 8, w->col("bruto")).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(g->TextMatrix(9, w->col("misparlk")), QStringLiteral("10"));
    int subtotals = 0;
    for (int r = 6; r < g->Rows(); ++r)
        if (g->TextMatrix(r, w->col("misparlk")) == QStringLiteral("סהכ")) ++subtotals;
    EXPECT_EQ(subtotals, 2);

    // A range that is out of the index is corrected and not built.
    w.w->findChild<QLineEdit*>(QStringLiteral("txtFromNumber"))->setText(QStringLiteral("0"));
    const int rows = g->Rows();
    w->cmdShow_Click();
    EXPECT_TRUE(messages().last().endsWith(QStringLiteral("צ.ל. בין 1 ל ") + QString::number(gLkhCount)));
    EXPECT_EQ(w.w->findChild<QLineEdit*>(QStringLiteral("txtFromNumber"))->text(), QStringLiteral("1"));
    EXPECT_EQ(g->Rows(), rows);

    ScriptedDialogs dialogs;
    dialogs.answerPrinter(book.drive().root() + QStringLiteral("/ledger.pdf"));
    QStringList labels;
    // The label is read as each page starts, because the cell is empty again once the printing is
    // over, as the last check shows.
    QObject::connect(g, &VsGrid::StartPage, g, [&](int, bool&) { labels << g->TextMatrix(0, w->pageLabelCol()); });
    w->cmdPrint_Click();
    ASSERT_EQ(dialogs.printerRequests.size(), 1);
    EXPECT_EQ(dialogs.printerRequests[0], QPageLayout::Landscape);
    ASSERT_GE(labels.size(), 2);
    EXPECT_EQ(labels[0], QStringLiteral("דף 1"));
    EXPECT_EQ(labels[1], QStringLiteral("דף 2"));
    EXPECT_EQ(g->TextMatrix(0, w->pageLabelCol()), QString());
}

TEST_F(MakorTest, TheSummaryDividesAPartnershipsTaxSoThatItAddsUp) {
    gBusinessKind = QStringLiteral("3");
    const char* const names[3] = {"A", "B", "C"};
    const char* const shares[3] = {"33.33", "33.33", "33.34"};
    for (int i = 0; i < 3; ++i) {
        gRecHgdrWin.partnerName[i].set(QString::fromLatin1(names[i]));
        gRecHgdrWin.partnerShare[i].set(QString::fromLatin1(shares[i]));
    }
    const std::vector<PartnerShareOfTax> parts = DividePartnersTax(10.00);
    ASSERT_EQ(parts.size(), 3u);
    // The exact shares of 10.00 are 3.333, 3.333 and 3.334, and each rounds to 3.33, 9.99
    // together. The missing 0.01 goes to the first partner, not to the third, whose share is the
    // largest.
    EXPECT_DOUBLE_EQ(parts[0].amount, 3.34);
    EXPECT_DOUBLE_EQ(parts[1].amount, 3.33);
    EXPECT_DOUBLE_EQ(parts[2].amount, 3.33);

    // 6 and 4 make the same total of 10.00, so the printed shares match those computed above. The
    // months of the records also give the printed span from March to April.
    record(3, customers[0], 100, 6);
    record(4, customers[1], 100, 4);
    record(4, customers[2], 100, 0); // no tax: not printed
    Owned w(frmHdpRikuzMakor::ShowHdpRikuzMakor());
    w->cmdPrint_Click();
    const QStringList p = printed();
    EXPECT_TRUE(p.contains(QStringLiteral("מחודש מרץ עד חודש אפריל 2024")));
    EXPECT_TRUE(p.contains(QStringLiteral("לקוח 1")));
    EXPECT_FALSE(p.contains(QStringLiteral("לקוח 3")));
    EXPECT_TRUE(p.contains(QStringLiteral("10.00")));
    EXPECT_TRUE(p.contains(QStringLiteral("חלוקת מס במקור לשותפים")));
    EXPECT_TRUE(p.contains(QStringLiteral("3.34")));
    EXPECT_EQ(p.count(QStringLiteral("3.33")), 2);
}

TEST_F(MakorTest, ASummaryOfAnEmptyFileTellsSoInsteadOfPrinting) {
    Owned w(frmHdpRikuzMakor::ShowHdpRikuzMakor());
    // The fixture's file has no records yet, so the click ends in a message and nothing reaches
    // the printer.
    w->cmdPrint_Click();
    EXPECT_EQ(messages().last(), QStringLiteral("לא קיימים נתוני ניכוי מס במקור על ידי לקוחות"));
    EXPECT_TRUE(printed().isEmpty());
}
