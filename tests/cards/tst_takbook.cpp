// The income and expense book, its window, the account card and its chooser.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QPushButton>

#include "CardFixture.h"
#include "cards/BookTable.h"
#include "cards/frmHadpasatTakTash.h"
#include "cards/frmHdpKartisRVEX.h"
#include "cards/frmShowKartis_RVEX.h"
#include "cards/takbook.h"
#include "masterdata/FormSupport.h"
#include "masterdata/indexglobals.h"
#include "platform/DriveMap.h"
#include "platform/VsGrid.h"
#include "shared/prevyear.h"
#include "support/ScriptedDialogs.h"

using namespace kem;
using namespace kem::test;

namespace {

class Book : public ::testing::Test, public CardFixture {
protected:
    // The card window stays open after the test that showed it, so it is closed and deleted here.
    // Otherwise current() would not be null when the chooser test checks that no card has opened.
    ~Book() override {
        if (frmShowKartis_RVEX* w = frmShowKartis_RVEX::current()) {
            w->close();
            delete w;
        }
        // The chooser test's runner captures its locals by reference and must not outlive the
        // test.
        SetModalRunner(nullptr);
    }
    // Accounts 1 to 7 of types 1 to 7 (the fixture's own accounts follow).
    void typedIndex() {
        // The index is emptied and opened again, so the seven appends take records 1 to 7. Record
        // number, account number and type then agree: move(3, ...) posts to an account of type 3.
        gIndFile.close();
        file.drive().writeFile(file.path(QStringLiteral("ind")), QByteArray());
        OpenFileInd();
        for (int t = 1; t <= 7; ++t) {
            RecInd r{};
            std::memset(static_cast<void*>(&r), ' ', sizeof r);
            r.type.set(QString::number(t));
            r.key.set(QStringLiteral("T%1").arg(t));
            r.name.set(QStringLiteral("סוג %1").arg(t));
            gIndFile.append(r);
        }
        gIndCount = gIndFile.count();
        FindSystemIndexAccounts();
    }
    std::int32_t move(int account, double amount, double vat, int month, int customer = 0) {
        RecKlt r = Klt(customer, u"ח", amount, account, month,
                       QStringLiteral("10%1%2").arg(month, 2, 10, QChar('0')).arg(2024));
        // The amount includes the VAT: move(1, 117, 17, 1) is 100 net. The date is the 10th, so
        // month 2 gives "10022024".
        r.schoommam = vat;
        return addKlt(r);
    }
    // The cells of a row of the book, columns 5 and 9 to 14.
    static QStringList Amounts(const IncomeBook& b, int row) {
        // The label comes first, so callers comparing figures alone drop it with mid(1). Columns 9
        // to 11 are income with VAT, its VAT and the net; 12 to 14 are the same for expenses.
        QStringList out{b.text(row, 5)};
        for (int c = 9; c <= 14; ++c) out << b.text(row, c);
        return out;
    }
    static int Find(const IncomeBook& b, const QString& label) {
        for (int r = kBookFixedRows; r < b.rows(); ++r)
            if (b.text(r, 5) == label) return r;
        return -1;
    }
};

TEST_F(Book, TheMonthListOffersTheMonthsWithMovementsAndTheYear) {
    typedIndex();
    move(1, 10, 0, 1);
    move(1, 20, 0, 3);
    finishYear();
    frmHadpasatTakTash w;
    const QComboBox* months = w.months();
    ASSERT_EQ(months->count(), 3);
    EXPECT_EQ(months->itemText(0), QStringLiteral("01   ינואר"));
    EXPECT_EQ(months->itemText(1), QStringLiteral("03   מרץ"));
    EXPECT_EQ(months->itemText(2), QStringLiteral("ספר הכנסות והוצאות שנתי"));
    // The window opens on the last month that has movements, here March, and not on the annual
    // book.
    EXPECT_EQ(months->currentIndex(), 1);
    EXPECT_EQ(w.bookMonth(), 3);
    EXPECT_FALSE(w.printButton()->isEnabled());
    w.cmdHazagaClick();
    EXPECT_TRUE(w.printButton()->isEnabled());
    EXPECT_EQ(w.book()->text(3, 5), QStringLiteral("ספר הכנסות והוצאות לחודש מרץ 2024"));
    // This column holds the journal record number, not a count within the month: the March
    // movement is record 2.
    EXPECT_EQ(w.book()->text(kBookFixedRows, kBcTnua), QStringLiteral("2"));
    w.months()->setCurrentIndex(2);
    // Choosing another period empties the book down to its heading rows and disables printing
    // until the book is built again. Month 0 stands for the whole year.
    w.cboLehodeshClick();
    EXPECT_EQ(w.bookMonth(), 0);
    EXPECT_EQ(w.book()->rows(), kBookFixedRows);
    EXPECT_FALSE(w.printButton()->isEnabled());
}

TEST_F(Book, TheAnnualBookOfTenMovementsMatchesTheFiguresByHand) {
    typedIndex();
    move(1, 117, 17, 1);
    move(1, 50, 0, 1); // income without VAT
    move(2, 234, 34, 1);
    move(4, 11.7, 1.7, 1);
    move(5, 100, 0, 1);
    move(3, 1170, 170, 2);
    move(6, 300, 0, 2);
    move(7, 80, 0, 2);
    move(1, 234, 34, 2);
    move(5, 20, 5, 2, 1); // a type-5 movement with VAT
    finishYear();
    IncomeBook b;
    b.build(0, false);
    EXPECT_EQ(b.text(3, 5), QStringLiteral("ספר הכנסות והוצאות לשנת המס 2024"));
    // The first movement row and a row of an expense account.
    EXPECT_EQ(b.text(6, kBcTnua), QStringLiteral("1"));
    EXPECT_EQ(b.text(6, kBcKod), QStringLiteral("T1"));
    EXPECT_EQ(b.text(6, kBcSm), QStringLiteral("אוטומטי"));
    EXPECT_EQ(b.text(6, kBcHlelo), QStringLiteral("100.00"));
    EXPECT_EQ(b.text(6, kBcZkollel), QString());
    EXPECT_EQ(b.text(8, kBcZmam), QStringLiteral("34.00"));
    EXPECT_EQ(b.text(8, kBcHkollel), QString());

    const QStringList jan = Amounts(b, Find(b, QStringLiteral("סה\"כ לחודש ינואר 2024")));
    // January income is 117 + 50 + 11.70 + 100 = 278.70, with VAT 17 + 1.70 = 18.70.
    EXPECT_EQ(jan.mid(1), (QStringList{"278.70", "18.70", "260.00", "234.00", "34.00", "200.00"}));
    const QStringList feb = Amounts(b, Find(b, QStringLiteral("סה\"כ לחודש פברואר 2024")));
    // February income is 300 + 234 + 20 = 554, with VAT 34 + 5 = 39: the month lines count the VAT
    // of the type-5 movement, unlike the class lines below.
    EXPECT_EQ(feb.mid(1), (QStringList{"554.00", "39.00", "515.00", "1,250.00", "170.00", "1,080.00"}));
    const QStringList year = Amounts(b, Find(b, QStringLiteral("סה\"כ לשנת המס 2024")));
    EXPECT_EQ(year.mid(1), (QStringList{"832.70", "57.70", "775.00", "1,484.00", "204.00", "1,280.00"}));

    const int head = Find(b, QStringLiteral("פרוט לפי סוגי פעולה"));
    ASSERT_GT(head, 0);
    // Type 1 is split by VAT: 117 + 234 = 351 is liable and 50 is not. Type 5 adds up to 100 + 20
    // = 120 with an empty VAT cell, so its 5 is not taken off the net.
    const QList<QStringList> expected = {
        {"הכנסות רגילות החייבות במע\"מ", "351.00", "51.00", "300.00", "", "", ""},
        {"תקבולים שונים ורווחי הון", "11.70", "1.70", "10.00", "", "", ""},
        {"", "――――――――――――", "――――――――――――", "――――――――――――", "――――――――――――", "――――――――――――", "――――――――――――"},
        {"סך עסקאות החייבות במע\"מ", "362.70", "52.70", "310.00", "", "", ""},
        {"הכנסות רגילות שאינן חייבות במע\"מ", "50.00", "0.00", "50.00", "", "", ""},
        {"הכנסות שאינן עסקאות למע\"מ", "120.00", "", "120.00", "", "", ""},
        {"הוצאות רגילות", "", "", "", "234.00", "34.00", "200.00"},
        {"רכוש קבוע", "", "", "", "1,170.00", "170.00", "1,000.00"},
        {"הכנסות פרטיות - חש עסקה,קבלות זמניות,קופה ועוד", "300.00", "", "300.00", "", "", ""},
        {"הוצאות פרטיות", "", "", "", "80.00", "", "80.00"},
    };
    for (int i = 0; i < expected.size(); ++i) {
        QStringList want = expected[i];
        // The table above is typed with U+2015 but the book draws its rules with U+2013, so the
        // expected text is converted first.
        for (QString& s : want) s.replace(QChar(0x2015), QChar(0x2013));
        EXPECT_EQ(Amounts(b, head + 1 + i), want) << i;
    }
    // The grand totals: the class lines without the subtotal.
    EXPECT_EQ(Amounts(b, head + 12), (QStringList{"", "832.70", "52.70", "780.00", "1,484.00", "204.00", "1,280.00"}));
    EXPECT_EQ(b.text(head + 13, 9), QString(12, QChar('=')));
    EXPECT_EQ(b.rows(), head + 14);
}

TEST_F(Book, MakingTheDraftsPermanentWritesTheFirstDraftRecord) {
    typedIndex();
    for (int i = 0; i < 4; ++i) move(1, 10, 0, 1);
    // The drafts start at record 2, so row 6 is already permanent and row 7 carries the first
    // draft mark.
    finishYear(2);
    IncomeBook b;
    b.build(0, false);
    EXPECT_EQ(b.text(6, 0), QStringLiteral(" "));
    EXPECT_EQ(b.text(7, 0), QStringLiteral("ט"));
    // Passing true makes the drafts permanent. The first draft record then moves past the last
    // movement, 4 + 1 = 5, both in the file and in gFirstDraftRecord.
    b.build(0, true);
    for (int r = 6; r < 10; ++r) EXPECT_EQ(b.text(r, 0), QStringLiteral(" "));
    RecMam m{};
    gMamFile.read(1, m);
    EXPECT_EQ(m.special44(), 5);
    EXPECT_EQ(gFirstDraftRecord, 5);
}

TEST_F(Book, AMovementWithoutAnAccountIsReportedAndTheBookStillBuilds) {
    typedIndex();
    move(1, 10, 0, 1);
    // The movement on account 0 is left out of rows and totals: row 7 goes on with record 3, and
    // the month comes to 10 + 20 = 30.00 without the 99.
    move(0, 99, 0, 1);
    move(1, 20, 0, 1);
    finishYear();
    IncomeBook b;
    b.build(1, false);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("במספר סדורי 2 חל שיבוש\r\nיש לקלוט מחדש את הקוד של הכנסה/הוצאה בשורה\r\n"
                                            "בקליטת הכנסות והוצאות ולעבור עם אנטרים עד סוף השורה"));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(b.text(7, kBcTnua), QStringLiteral("3"));
    EXPECT_EQ(b.text(Find(b, QStringLiteral("סה\"כ לחודש ינואר 2024")), 9), QStringLiteral("30.00"));
}

TEST_F(Book, ACellOfARowOpensItsAccountCardOrItsCustomersCard) {
    typedIndex();
    const auto c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    move(2, 50, 0, 1, c1);
    finishYear();
    frmHadpasatTakTash w;
    w.cmdHazagaClick();
    w.GridClick(kBookFixedRows, kBcKod);
    ASSERT_NE(frmShowKartis_RVEX::current(), nullptr);
    EXPECT_EQ(frmShowKartis_RVEX::current()->account(), 2);
    w.GridClick(kBookFixedRows, kBcMisparlk);
    ASSERT_NE(frmShowKartis_LK::current(), nullptr);
    EXPECT_EQ(frmShowKartis_LK::current()->account(), c1);
    // A rule row opens nothing.
    gKartisRvexAccount = 0;
    // The account was set to 0 just before, so a card opened from this row would show as a changed
    // value.
    w.GridClick(kBookFixedRows + 1, kBcKod);
    EXPECT_EQ(gKartisRvexAccount, 0);
}

TEST_F(Book, PrintingNumbersThePagesFromOneEachTime) {
    typedIndex();
    for (int i = 0; i < 60; ++i) move(1 + i % 7, 10 + i, 1, 1);
    finishYear();
    frmHadpasatTakTash w;
    w.cmdHazagaClick();
    ScriptedDialogs dialogs;
    for (int i = 0; i < 2; ++i) {
        dialogs.answerPrinter(file.drive().host(QStringLiteral("C:\\kem_win\\book%1.pdf").arg(i)));
        w.cmdPrintClick();
        // The count is 3 after both jobs; one carried over from the first would read 6 after the
        // second.
        EXPECT_EQ(gGridPrintCount, 3);
    }
    EXPECT_EQ(w.book()->text(0, kBookPageCol), QString());
    ASSERT_EQ(dialogs.printerRequests.size(), 2);
    EXPECT_EQ(dialogs.printerRequests[0], QPageLayout::Landscape);
}

// The last three columns depend on the account: receipts, payments and running balance for the
// cash box, but amount, VAT and net for sales. The test needs the fixture's own accounts, so it
// does not call typedIndex.
TEST_F(Book, TheCashBoxCardRunsItsBalanceAndAnOrdinaryCardSplitsTheVat) {
    const auto c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    addKlt(Klt(c1, u"ז", 1000, kAccKupa, 1, QStringLiteral("01012024")));
    addKlt(Klt(c1, u"ח", -300, kAccKupa, 1, QStringLiteral("05012024")));
    RecKlt sale = Klt(0, u" ", 117, kAccSales, 1, QStringLiteral("03012024"));
    sale.schoommam = 17;
    addKlt(sale);
    finishYear();
    gKartisRvexAccount = kAccKupa;
    frmShowKartis_RVEX* w = frmShowKartis_RVEX::ShowCard();
    const VsGrid* g = w->grid();
    EXPECT_EQ(g->TextMatrix(2, kRcFirst), QStringLiteral("כניסות"));
    EXPECT_EQ(g->TextMatrix(3, kRcThird), QStringLiteral("קופה"));
    // Movements start at row 4, so a last row of 5 means two of them: the sale on the other
    // account is kept out.
    ASSERT_EQ(w->lastDataRow(), 5);
    EXPECT_EQ(g->TextDisplay(4, kRcFirst), QStringLiteral("1,000.00"));
    EXPECT_EQ(g->TextMatrix(4, kRcThird), QStringLiteral("1,000.00"));
    EXPECT_EQ(g->TextDisplay(5, kRcSecond), QStringLiteral("300.00"));
    // The -300 stands unsigned among the payments, and the balance runs 1,000 - 300 = 700.
    EXPECT_EQ(g->TextMatrix(5, kRcThird), QStringLiteral("700.00"));
    EXPECT_EQ(g->TextMatrix(7, kRcDetails), QStringLiteral("סה'כ תנועות"));
    EXPECT_EQ(g->TextDisplay(7, kRcThird), QStringLiteral("700.00"));
    EXPECT_EQ(g->TextMatrix(1, 5), QStringLiteral("כותרת: חשבון קופה"));
    EXPECT_TRUE(QFile::exists(HostPath(QStringLiteral("C:\\kem_win\\kartisrv.gkr"))));
    EXPECT_FALSE(QFile::exists(HostPath(QStringLiteral("C:\\kem_win\\kartis.gkr"))));

    // The card of another account is that account's.
    gKartisRvexAccount = kAccSales;
    // ShowCard fills the open window again from gKartisRvexAccount, so w and its grid g stay in
    // use.
    EXPECT_EQ(frmShowKartis_RVEX::ShowCard(), w);
    EXPECT_EQ(w->account(), kAccSales);
    EXPECT_EQ(g->TextMatrix(2, kRcFirst), QStringLiteral("סכום"));
    EXPECT_EQ(g->TextDisplay(4, kRcFirst), QStringLiteral("117.00"));
    EXPECT_EQ(g->TextDisplay(4, kRcSecond), QStringLiteral("17.00"));
    EXPECT_EQ(g->TextDisplay(4, kRcThird), QStringLiteral("100.00"));
}

TEST_F(Book, TheTemporaryReceiptsCardGoesByTheSign) {
    // The sign works the other way round from the cash box: -200 goes to the first column as 200
    // and 300 to the second, so the balance ends at 200 - 300 = -100.
    addKlt(Klt(0, u"ח", -200, kAccKzmanit, 1));
    addKlt(Klt(0, u"ח", 300, kAccKzmanit, 1));
    finishYear();
    gKartisRvexAccount = kAccKzmanit;
    const VsGrid* g = frmShowKartis_RVEX::ShowCard()->grid();
    EXPECT_EQ(g->TextDisplay(4, kRcFirst), QStringLiteral("200.00"));
    EXPECT_EQ(g->TextDisplay(5, kRcSecond), QStringLiteral("300.00"));
    EXPECT_EQ(g->TextDisplay(7, kRcFirst), QStringLiteral("200.00"));
    EXPECT_EQ(g->TextDisplay(7, kRcSecond), QStringLiteral("300.00"));
    EXPECT_EQ(g->TextDisplay(7, kRcThird), QStringLiteral("-100.00"));
    EXPECT_EQ(g->TextMatrix(5, kRcThird), QStringLiteral("-100.00"));
}

TEST_F(Book, TheAccountCardReadsTheWholeJournal) {
    std::vector<RecKlt> many(40000, Klt(0, u"ח", 1, kAccRent, 1));
    // Index 39000 is record 39001, beyond the 32767 that a signed 16-bit number can hold.
    many[39000] = Klt(0, u"ח", 55, kAccSales, 1);
    file.write(QStringLiteral("klt"),
               QByteArray(reinterpret_cast<const char*>(many.data()), qsizetype(many.size() * sizeof(RecKlt))));
    // The journal was replaced on disk in one block, so it is opened again to work from the new
    // contents.
    gKltFile.close();
    OpenFileKlt();
    finishYear();
    gKartisRvexAccount = kAccSales;
    const frmShowKartis_RVEX* w = frmShowKartis_RVEX::ShowCard();
    ASSERT_EQ(w->lastDataRow(), 4);
    EXPECT_EQ(w->grid()->TextMatrix(4, kRcNumber), QStringLiteral("39001"));
}

TEST_F(Book, TheChooserOpensTheCardOfThePickedAccountOnly) {
    addKlt(Klt(0, u"ח", 5, kAccSales, 1));
    finishYear();
    frmHdpKartisRVEX w;
    std::int32_t pick = 0;
    // The runner replaces the index dialog, which is never executed, and just leaves a choice in
    // gChosenIndAccount. pick is captured by reference: the first click sees 0, nothing chosen,
    // and the second sees the sales account.
    SetModalRunner([&](QDialog* d) {
        EXPECT_EQ(gIndFormMode, 2);
        gChosenIndAccount = pick;
        return d->result();
    });
    w.cmdChooseClick();
    EXPECT_EQ(frmShowKartis_RVEX::current(), nullptr);
    pick = kAccSales;
    w.cmdChooseClick();
    ASSERT_NE(frmShowKartis_RVEX::current(), nullptr);
    EXPECT_EQ(frmShowKartis_RVEX::current()->account(), kAccSales);
}

} // namespace
