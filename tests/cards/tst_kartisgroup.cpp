// The group ledger cards: the window, its checks, the re-chaining, the
// printed cards and the spreadsheet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>

#include "CardFixture.h"
#include "cards/frmHdpKartisLK_All.h"
#include "cards/globals.h"
#include "cards/kartisgroup.h"
#include "cards/kartisgroupsheet.h"
#include "cards/kartisyear.h"
#include "masterdata/mdlChooseGrids.h"
#include "platform/DriveMap.h"
#include "platform/VsGrid.h"
#include "platform/VsGridModel.h"
#include "printengine/PrintRecords.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/printglobals.h"
#include "support/Spool.h"

using namespace kem;
using namespace kem::test;

namespace {

// Tests call setUpBook first, add any further accounts or documents, and then call openWindow or
// write the pick lists themselves, because the window and the runs choose accounts from lists
// written to file beforehand.
class KartisGroup : public ::testing::Test, public CardFixture {
protected:
    // The probe reports no default printer, so the result doesn't depend on the machine. The month
    // globals cover January to March, the months in which setUpBook places its movements, and must
    // be set before a window is built.
    KartisGroup() {
        SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
        TiloPrintEngine::ResetRunWarnings();
        gKltFirstMonth = 1;
        gKltLastMonth = 3;
    }
    // A run may already have closed and deleted the window, so the pointer is tested first. The
    // probe and the print form are globals that outlive the fixture and are put back for the next
    // test.
    ~KartisGroup() override {
        if (window) window->close();
        PrintEngine().Unload();
        gPrintForm = nullptr;
        SetDefaultPrinterProbe({});
    }
    // Customers 1 and 2 (cut 0 and 30) and a bank, their pick lists, and the
    // window.
    void setUpBook() {
        c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח ראשון"));
        c2 = addCustomer(QStringLiteral("C2"), QStringLiteral("לקוח שני"));
        RecLkh r;
        // The record is read, changed and written back whole, so that only the cut differs from
        // what addCustomer stored.
        gLkhFile.read(c2, r);
        r.cut = 30;
        gLkhFile.write(c2, r);
        bank = addCustomer(QStringLiteral("B1"), QStringLiteral("בנק"), 905);
        // Customer 1 gets a debit of 100 and a credit of 250, a balance of -150. The later draft
        // of 0 cannot change that sum, and customer 2 has a single debit of 70.
        addKlt(Klt(c1, u"ח", 100, kAccSales, 1, QStringLiteral("05012024")));
        addKlt(Klt(c1, u"ז", 250, kAccKupa, 2, QStringLiteral("05022024")));
        addKlt(Klt(c2, u"ח", 70, kAccSales, 2, QStringLiteral("06022024")));
        addKlt(Klt(c1, u"ז", 0, kAccKupa, 3, QStringLiteral("01032024"))); // a draft
        finishYear(4);
    }
    void openWindow() {
        // The lists are written before the window is built. An account changed afterwards needs
        // another WriteChooseGrids call, as the test of the empty bank group makes.
        WriteChooseGrids(kKindWholeIndex);
        window = new frmHdpKartisLK_All;
    }
    // The texts of the print job, in order.
    static QStringList spoolTexts() {
        // Only text items are kept, trimmed and in job order, so a test can find a caption and
        // read the figures that follow it by position.
        QStringList t;
        for (const RecPrintItem& r : test::SpoolItems())
            if (test::IsSpoolText(r)) t.append(r.Text.trimmed());
        return t;
    }

    // The window can delete itself after a run. QPointer then turns null, which lets the tests
    // tell a closed window from one that stayed open.
    QPointer<frmHdpKartisLK_All> window;
    std::int32_t c1 = 0, c2 = 0, bank = 0;
};

TEST_F(KartisGroup, TheWindowOpensOnTheCustomersAndRelabelsItsRanges) {
    setUpBook();
    openWindow();
    EXPECT_TRUE(window->group(0)->isChecked());
    EXPECT_TRUE(window->order(0)->isChecked());
    EXPECT_EQ(window->fromNumber()->text(), QStringLiteral("1"));
    // The upper number is 3 because the book holds three accounts, the bank included, although the
    // customers are the chosen group.
    EXPECT_EQ(window->toNumber()->text(), QStringLiteral("3"));
    EXPECT_EQ(window->fromCut()->currentText(), QStringLiteral(" 0 "));
    EXPECT_EQ(window->toCut()->currentText(), QStringLiteral(" 98 "));
    EXPECT_EQ(window->fromMonth()->currentText(), QStringLiteral("01 - ינואר"));
    // Index 11 is December: the upper month opens at the year's end even though gKltLastMonth is
    // 3. Tests that want January to March must set index 2.
    EXPECT_EQ(window->toMonth()->currentIndex(), 11);

    window->order(1)->click();
    EXPECT_FALSE(window->fromNumber()->isVisibleTo(window));
    EXPECT_TRUE(window->fromName()->isVisibleTo(window));
    // A typed value shows what resets a range: it survives the change of group below, but the
    // change of order after that replaces it with the widest range of names.
    window->fromName()->setText(QStringLiteral("ל"));
    window->group(1)->click();
    EXPECT_EQ(window->fromNameLabel()->text(), QStringLiteral("משם ספק/ק.משנה"));
    EXPECT_EQ(window->toNameLabel()->text(), QStringLiteral("עד שם ספק/ק.משנה"));
    EXPECT_EQ(window->fromName()->text(), QStringLiteral("ל")); // kept
    window->order(2)->click();
    EXPECT_EQ(window->fromName()->text(), QStringLiteral("א"));
    EXPECT_EQ(window->toName()->text(), QStringLiteral("תתתתתתתתתת"));
    window->order(3)->click();
    EXPECT_EQ(window->toNumber()->text(), QStringLiteral("999999999"));
    EXPECT_EQ(window->fromNumberLabel()->text(), QStringLiteral("מקוד ספק/ק.משנה"));
}

TEST_F(KartisGroup, TheChecksOfARunStopItWithTheirMessages) {
    setUpBook();
    openWindow();
    const QString lrm(QChar(0x200E));
    struct Case {
        std::function<void()> set;
        QString message;
        bool beep;
    };
    // Each case spoils one range and leaves the others valid, so the message it expects can come
    // only from the check of that range.
    const Case cases[] = {
        {[&] { window->fromMonth()->setCurrentIndex(5); window->toMonth()->setCurrentIndex(2); },
         QStringLiteral("אסור ש 'עד חודש קליטה' יהיה נמוך מחודש קליטה קודם"), true},
        {[&] { window->fromNumber()->setText(QStringLiteral("3")); window->toNumber()->setText(QStringLiteral("2")); },
         lrm + QStringLiteral("!נא שים לב\r\nממספר לקוח עד מספר לקוח\r\nאסור שהמספר הראשון יהיה גדול מהשני"), true},
        {[&] { window->toNumber()->setText(QStringLiteral("99")); },
         lrm + QStringLiteral("!נא שים לב\r\nממספר לקוח עד מספר לקוח\r\nמספר לקוח צ.ל. בין 1 ל 3"), true},
        {[&] { window->fromCut()->setCurrentIndex(20); window->toCut()->setCurrentIndex(10); },
         lrm + QStringLiteral("!נא שים לב\r\nממספר חתך עד מספר חתך\r\nאסור שהמספר הראשון יהיה גדול מהשני"), true},
    };
    // The window stays open between cases and each case sets only its own fields, so every range
    // is first put back to a valid one. Otherwise the reversed months of the first case would
    // still be there in the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        window->fromMonth()->setCurrentIndex(0);
        window->toMonth()->setCurrentIndex(11);
        window->fromNumber()->setText(QStringLiteral("1"));
        window->toNumber()->setText(QStringLiteral("3"));
        window->fromCut()->setCurrentIndex(0);
        window->toCut()->setCurrentIndex(98);
        c.set();
        ui.shown.clear();
        ui.beeps = 0;
        window->cmdIshurClick();
        // Exactly one message is expected: a failed check ends the run instead of going on to
        // report the next one.
        ASSERT_EQ(ui.shown.size(), 1);
        EXPECT_EQ(ui.lastText(), c.message);
        EXPECT_EQ(ui.beeps, c.beep ? 1 : 0);
        EXPECT_FALSE(window.isNull());
    }
    // The bounds check corrects the numbers to the accounts of the index.
    EXPECT_EQ(window->toNumber()->text(), QStringLiteral("3"));

    // A group without accounts closes the window without a beep.
    window->group(2)->click();
    // The bank is the only account of its group. Once its group is 0 and the pick lists are
    // rewritten, the bank group is empty; without the rewrite the old list would still offer it.
    RecLkh r;
    gLkhFile.read(bank, r);
    r.group = 0;
    gLkhFile.write(bank, r);
    WriteChooseGrids(kKindWholeIndex);
    // The last case left the cuts reversed, 20 to 10. They are widened again so that the run isn't
    // stopped by the cut check before it reaches the empty group.
    window->fromCut()->setCurrentIndex(0);
    window->toCut()->setCurrentIndex(98);
    ui.shown.clear();
    ui.beeps = 0;
    window->cmdIshurClick();
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא קיימות תנועות בנקים בתיק"));
    EXPECT_EQ(ui.beeps, 0);
    // A deferred delete waits for an event loop, and none is running here, so it is delivered by
    // hand before the pointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// A rebuild must depend on the movements alone and not on the chains or balances an earlier
// rebuild left, so a second pass has to reproduce the files byte for byte.
TEST_F(KartisGroup, TwoRebuildsInARowLeaveTheSameFiles) {
    setUpBook();
    addKlt(Klt(c2, u"ז", 30, kAccKupa, 3));
    // The three digests are joined in a fixed order, so a difference in any one of the files makes
    // the comparison fail.
    const auto hashes = [&] {
        QByteArray h;
        for (const char* ext : {"klt", "lkh", "mam"})
            h += QCryptographicHash::hash(file.read(QString::fromLatin1(ext)), QCryptographicHash::Sha1);
        return h;
    };
    RebuildKartisChainsLK(false, nullptr);
    const QByteArray once = hashes();
    RecLkh r;
    gLkhFile.read(c1, r);
    // Customer 1 owns records 1, 2 and 4, but the chain ends at 2: the draft of 0 in record 4
    // stays out. The balance is 100 - 250 = -150.
    EXPECT_EQ(r.chainHead, 1);
    EXPECT_EQ(r.chainTail, 2);
    EXPECT_DOUBLE_EQ(r.balance, -150);
    RebuildKartisChainsLK(false, nullptr);
    EXPECT_EQ(hashes(), once);
}

TEST_F(KartisGroup, ThePrintedCardShowsItsAccountHeadingsTotalsAndBalance) {
    setUpBook();
    openWindow();
    window->toMonth()->setCurrentIndex(2); // January to March
    window->cmdIshurClick();
    const QStringList t = spoolTexts();
    const QString account = QStringLiteral("מספר לקוח: 1       קוד: C1     שם וכתובת: לקוח ראשון הרצל 5 חיפה 3100000");
    EXPECT_TRUE(t.contains(account)) << t.join(QLatin1Char('|')).toStdString();
    for (const char16_t* h : {u"ט/מ", u"תנועה", u"נגדי", u"קליטה", u"ערך", u"אסמכתא", u"פרטים", u"חובה", u"זכות", u"יתרה"})
        EXPECT_TRUE(t.contains(QString::fromUtf16(h))) << QString::fromUtf16(h).toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("לתקופה ינואר-מרץ 2024")));
    const qsizetype caption = t.indexOf(QStringLiteral("סך הכל לתקופה ינואר-מרץ 2024"));
    // indexOf gives -1 for a missing caption, and the slice below would then start at the first
    // text of the job, so the test stops here.
    ASSERT_GE(caption, 0);
    // The four texts after the caption are debit, credit, balance and side. The printed balance
    // keeps its minus sign as well as the credit letter.
    EXPECT_EQ(t.mid(caption + 1, 4), (QStringList{"100.00", "250.00", "-150.00", "ז"}));
    // Customer 2, outside no range, has its own card; the bank is no customer.
    EXPECT_TRUE(t.contains(QStringLiteral("מספר לקוח: 2       קוד: C2     שם וכתובת: לקוח שני הרצל 5 חיפה 3100000")));
    EXPECT_FALSE(t.join(QString()).contains(QStringLiteral("B1")));
    EXPECT_FALSE(window.isNull()); // the window stays for another run
}

TEST_F(KartisGroup, DocumentsOfAnAccountOutsideTheChosenCutsAreNotPrinted) {
    setUpBook();
    addTna(Tna(4, c2, 40, 1, QStringLiteral("10012024"), QString(), QStringLiteral("501")));
    // This customer becomes account 4 and has a document but no journal movement, which is why the
    // upper number is raised to 4 below.
    const auto d = addCustomer(QStringLiteral("C4"), QStringLiteral("מסמכים בלבד"));
    addTna(Tna(4, d, 60, 1, QStringLiteral("11012024"), QString(), QStringLiteral("502")));
    openWindow();
    window->toNumber()->setText(QStringLiteral("4"));
    window->toMonth()->setCurrentIndex(2); // the months the window opened with: no movement marks
    window->toCut()->setCurrentIndex(10);  // customer 2 has cut 30
    window->cmdIshurClick();
    const QStringList t = spoolTexts();
    // Both the reference and the account heading are looked for, so the document of customer 2 may
    // appear neither on a card of its own nor on somebody else's.
    EXPECT_FALSE(t.contains(QStringLiteral("501")));
    EXPECT_FALSE(t.join(QString()).contains(QStringLiteral("קוד: C2")));
    EXPECT_TRUE(t.contains(QStringLiteral("502"))); // a card of documents alone
}

TEST_F(KartisGroup, TheSheetGivesTheWithholdingItsColumns) {
    setUpBook();
    addKlk(c1, 1000, 50, 1, QStringLiteral("15012024"));
    addKlk(c1, 400, 20, 2, QStringLiteral("15022024"));
    WriteChooseGrids(kKindWholeIndex);
    VsGridModel pick;
    ASSERT_TRUE(pick.loadFile(ChooseGridFile(kKindCustomers)));
    // The choice is built by hand in place of the window's fields. Month index 2 is March, counted
    // from 0, while the opened months are counted from 1.
    KartisGroupChoice c;
    c.toNumber = QStringLiteral("2");
    c.toMonthIndex = 2;
    c.openedFromMonth = 1;
    c.openedToMonth = 3;
    // The ranges are checked before the run is built, the same order as in the other test that
    // drives a run without the window.
    ASSERT_TRUE(CheckKartisGroupRanges(c));
    const auto year = KartisYear::Current(false);
    KartisGroupRun run(c, *year, pick, nullptr);
    VsGridModel grid;
    KartisGroupSheet sheet(c, *year, false, grid);
    KartisGroupCard card;
    ASSERT_TRUE(run.next(card));
    EXPECT_EQ(card.withholding.size(), 2u);
    sheet.card(card);
    // The title's row depends on how many movements precede it, so it is searched for and the rows
    // below are addressed relative to it.
    int title = -1;
    for (int r = 0; r < grid.rows(); ++r)
        if (grid.text(r, 6) == QStringLiteral("פרוט מס במקור שנוכה על ידי הלקוח")) title = r;
    ASSERT_GT(title, 0);
    EXPECT_EQ(grid.text(title, 7), QStringLiteral("ברוטו"));
    EXPECT_EQ(grid.text(title + 1, 7), QStringLiteral("1,000.00"));
    EXPECT_EQ(grid.text(title + 1, 8), QStringLiteral("50.00"));
    // Two withholding rows follow the title, so the total is on the third: 50 + 20 = 70.
    EXPECT_EQ(grid.text(title + 3, 6), QStringLiteral("סך הכל מס במקור"));
    EXPECT_EQ(grid.text(title + 3, 8), QStringLiteral("70.00"));
    // The card's rows: a blank row, the account line, two heading rows, a blank row.
    EXPECT_EQ(grid.text(0, 1), QString());
    EXPECT_TRUE(grid.text(1, 1).startsWith(QStringLiteral("מספר לקוח: 1")));
    EXPECT_EQ(grid.text(3, 0), QStringLiteral("ט/מ"));
    EXPECT_EQ(grid.text(5, 3), QStringLiteral("1")); // a journal row's month is not padded
    // After the second movement the balance is 100 - 250. The sheet shows it as 150.00 without a
    // sign and gives the side in the next column, unlike the printed card with its -150.00.
    EXPECT_EQ(grid.text(6, 9), QStringLiteral("150.00"));
    EXPECT_EQ(grid.text(6, 10), QStringLiteral("ז"));
    EXPECT_FALSE(sheet.clipText().contains(QLatin1Char('\n')));
    // Rows are parted by a carriage return alone, with none after the last row, hence one fewer
    // than the number of rows.
    EXPECT_EQ(sheet.clipText().count(QLatin1Char('\r')), grid.rows() - 1);
}

// A transfer received, not yet in the journal, is on its customer's card and
// on the card of the bank it went into, as its deposit line will be.
TEST_F(KartisGroup, ATransferReceivedIsOnTheCardOfTheBankItWentInto) {
    setUpBook();
    RecTna t = Tna(kTnaKabala, c1, 4720, 0, QStringLiteral("10022024"), QString(), QStringLiteral("503"));
    t.PaymentType = kPaymentBankTransfer;
    t.Cheque.clear();
    t.KupaClosed.set(QStringLiteral("0"));
    // The bank is named only in this field, while the document's own account is customer 1. The
    // bank's card has to find the document through it.
    t.BankAccount = std::int16_t(bank);
    addTna(t);
    WriteChooseGrids(kKindWholeIndex);
    const auto year = KartisYear::Current(false);
    // Runs all cards of one group and collects the document lines of one account. EXPECT is used
    // because the ASSERT macros can't be used in a function that returns a value.
    const auto documentLines = [&](int group, std::int32_t account) {
        VsGridModel pick;
        EXPECT_TRUE(pick.loadFile(ChooseGridFile(KartisGroupOf(group).lakoachKind)));
        KartisGroupChoice c;
        c.group = group;
        c.toNumber = QString::number(gLkhCount);
        c.toMonthIndex = 2;
        c.openedFromMonth = 1;
        c.openedToMonth = 3;
        EXPECT_TRUE(CheckKartisGroupRanges(c));
        KartisGroupRun run(c, *year, pick, nullptr);
        KartisGroupCard card;
        std::vector<KartisLine> lines;
        // The same card object is filled again by each call to next, so the wanted lines are
        // copied out. The mark keeps document lines and drops the journal movements of customer 1.
        while (run.next(card))
            if (card.account == account)
                for (const KartisLine& l : card.lines)
                    if (l.mark == QStringLiteral("מ")) lines.push_back(l);
        return lines;
    };
    const std::vector<KartisLine> onBank = documentLines(2, bank);
    ASSERT_EQ(onBank.size(), 1u);
    // The two cards mirror each other: the amount is a debit on the bank's card, against the cash
    // box, and a credit on the customer's.
    EXPECT_EQ(onBank[0].side, QChar(u'ח'));
    EXPECT_DOUBLE_EQ(onBank[0].amount, 4720);
    EXPECT_EQ(onBank[0].account, kAccKupa);
    EXPECT_EQ(onBank[0].reference, QStringLiteral("503"));
    const std::vector<KartisLine> onCustomer = documentLines(0, c1);
    ASSERT_EQ(onCustomer.size(), 1u);
    EXPECT_EQ(onCustomer[0].side, QChar(u'ז'));
}

class KartisGroupTrust : public KartisGroup {
protected:
    // The base constructors have already run, so the index exists by now. It is closed and emptied
    // before being written again in the trust layout.
    KartisGroupTrust() {
        gIndFile.close();
        file.drive().writeFile(file.path(QStringLiteral("ind")), QByteArray());
        writeIndex(true);
    }
};

TEST_F(KartisGroupTrust, TheTrustExportOpensAsARightToLeftWorkbook) {
    QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python)) python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Python is used only to read the workbook back independently, so a machine without it or
    // without openpyxl skips the test instead of failing it.
    if (python.isEmpty() || QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) != 0)
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    setUpBook();
    addKlt(Klt(c1, u"ז", 500, kAccPikadon, 2, QStringLiteral("07022024")));
    gTikName = QStringLiteral("העסק");
    openWindow();
    // The column checks below hold only for the layout with deposits, so the test stops here if
    // the window did not turn it on.
    ASSERT_TRUE(gKartisPikadon);
    window->cmdExcelClick();
    ASSERT_EQ(ui.opened.size(), 1) << ui.lastText().toStdString();
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QLatin1Char('\r')));
    const QString xlsx = HostPath(ui.opened[0]);
    // The script prints four lines, which the checks below read by position as out[0] to out[3]. A
    // line added or moved here must be matched there.
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "a1 = ws['A1']\n"
        "merged = sorted(str(r) for r in ws.merged_cells.ranges)\n"
        "print(ws.sheet_view.rightToLeft, ws.max_column, a1.font.b, a1.font.u, a1.font.color.rgb, a1.value)\n"
        "print(' '.join(merged))\n"
        "print('|'.join(str(ws.cell(2, c).value) for c in (8, 10, 12, 14)))\n"
        "print(int(ws.column_dimensions['B'].width), int(ws.column_dimensions['J'].width))\n");
    QProcess p;
    // After -c, Python puts the first extra argument in sys.argv[1], which is where the script
    // expects the workbook's path.
    p.start(python, {QStringLiteral("-c"), script, xlsx});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_GE(out.size(), 4) << p.readAllStandardError().toStdString();
    EXPECT_EQ(out[0], QStringLiteral("True 15 True single FFFF0000 העסק שנת 2024 כרטסת חשבונות"));
    EXPECT_EQ(out[1], QStringLiteral("H2:I2 J2:K2 L2:M2 N2:O2"));
    // Columns 8, 10, 12 and 14 are H, J, L and N, the first cells of the merged pairs, and a
    // merged range keeps its value in its first cell.
    EXPECT_EQ(out[2], QStringLiteral("הוצאות לקוח|פקדונות|שכר טרחה|יתרה כללית"));
    EXPECT_EQ(out[3], QStringLiteral("8 8")); // 8 characters, stored with the cell padding
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()); // the run closes the window
    // The name is a global that the fixture's destructor does not reset, so it is cleared here for
    // the tests that follow.
    gTikName.clear();
}

} // namespace
