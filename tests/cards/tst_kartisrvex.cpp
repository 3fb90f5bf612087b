// The tools of the income and expense account card: sorting, subtotals, the
// date cut, another tax year, print, copy and the grid's events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QMouseEvent>
#include <QRadioButton>

#include "CardFixture.h"
#include "cards/KartisGrid.h"
#include "cards/frmShowKartis_RVEX.h"
#include "cards/globals.h"
#include "masterdata/indexglobals.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/VsGrid.h"
#include "shared/mdlFunctions.h"
#include "shared/prevyear.h"
#include "support/ScriptedDialogs.h"

using namespace kem;
using namespace kem::test;

namespace {

// Fixture for tests of the single-account card. A test adds its movements first, calls
// finishYear(), and then opens the card through open(), because the card's rows come from the
// files as they stand at that moment. Grid checks then go by row: movements start at row 4, and
// the totals row lies two below lastDataRow().
class RvexCard : public ::testing::Test, public CardFixture {
protected:
    // A card still open when a test ends is closed and deleted here, so that the next test does
    // not start with a current() left over from this one. Tests that close the card themselves
    // leave current() null and skip the branch.
    ~RvexCard() override {
        if (frmShowKartis_RVEX* w = frmShowKartis_RVEX::current()) {
            w->close();
            delete w;
        }
        // A global that outlives the fixture; it is put back to 0 so that no later card opens in
        // the year kind one test chose.
        gKartisYearKind = 0;
    }
    // The amount includes the VAT: 117 with 17 shows as 117, 17 and 100 in the three sum columns.
    // Klt() takes no VAT, so it is set on the finished record before that is appended.
    std::int32_t sale(double amount, double vat, int month, const QString& date, const QString& details,
                      const QString& ref = QString(), int customer = 0, int kind = 0) {
        RecKlt r = Klt(customer, u"ח", amount, kAccSales, month, date, details, ref, kind);
        r.schoommam = vat;
        return addKlt(r);
    }
    // Sales of the year in record order: 1 Jan 15, 2 Mar 10, 3 Apr 1, 4 Jun
    // 30, 5 Jul 1, 6 May 15.
    frmShowKartis_RVEX* openSales() {
        // The six sales add up to 569.5 with VAT, 59.5 of it VAT and 510 without; the tests
        // compare the totals row with these sums.
        sale(117, 17, 1, QStringLiteral("15012024"), QStringLiteral("ב"), QStringLiteral("1234"), 0, 2);
        sale(234, 34, 3, QStringLiteral("10032024"), QStringLiteral("א"));
        sale(58.5, 8.5, 4, QStringLiteral("01042024"), QStringLiteral("א"));
        sale(100, 0, 6, QStringLiteral("30062024"), QStringLiteral("ב"));
        sale(50, 0, 7, QStringLiteral("01072024"), QStringLiteral("ג"));
        // May is entered after July so that record order and date order differ: the card as built
        // reads 1, 2, 3, 6, 4, 5. A check that expects this order would fail if rows came in
        // record order.
        sale(10, 0, 5, QStringLiteral("15052024"), QStringLiteral("א"));
        finishYear();
        return open(kAccSales);
    }
    // The cash box: 1000 in on Jan 1, 300 out on Jan 5, 500 in on Feb 10.
    frmShowKartis_RVEX* openKupa() {
        const auto c = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
        addKlt(Klt(c, u"ז", 1000, kAccKupa, 1, QStringLiteral("01012024"), QStringLiteral("א")));
        // Money going out is stored as a negative amount, so the balance is a plain running sum:
        // 1000, 700, 1200.
        addKlt(Klt(c, u"ח", -300, kAccKupa, 1, QStringLiteral("05012024"), QStringLiteral("ב")));
        addKlt(Klt(0, u" ", 500, kAccKupa, 2, QStringLiteral("10022024"), QStringLiteral("א")));
        finishYear();
        return open(kAccKupa);
    }
    // ShowCard() takes no argument and finds the account in gKartisRvexAccount, so the global has
    // to be set before the call.
    static frmShowKartis_RVEX* open(std::int32_t account) {
        gKartisRvexAccount = account;
        return frmShowKartis_RVEX::ShowCard();
    }
    // Visible texts of a column over the movement rows.
    static QStringList Column(const VsGrid* g, int col, int from, int to) {
        QStringList out;
        for (int r = from; r <= to; ++r)
            if (!g->RowHidden(r)) out << g->TextMatrix(r, col);
        return out;
    }
    // Returns the texts as the grid holds them, without parsing. The format is therefore part of
    // each comparison: the totals row of the sales card gives "569.5", while a subtotal row gives
    // "302.50".
    static QStringList Totals(const VsGrid* g, int row) {
        return {g->TextMatrix(row, kRcFirst), g->TextMatrix(row, kRcSecond), g->TextMatrix(row, kRcThird)};
    }
    // Another tax year of the business file with the same index and the
    // given sales.
    void writeYear(int year, const std::vector<RecKlt>& moves) {
        // The year goes into the file name as two digits: 2023 % 100 = 23, so the files end in
        // 23.ind and 23.klt beside those of the current year.
        const QString prefix = TikFolder() + gTikNumber + PadZeros(qint64(year % 100), 2) + QStringLiteral(".");
        // The index is a byte copy of the current one at the time of the call, so an account
        // number means the same account in both years.
        file.drive().writeFile(prefix + QStringLiteral("ind"), file.read(QStringLiteral("ind")));
        RecordFile klt;
        klt.open(prefix + QStringLiteral("klt"), 256);
        for (const RecKlt& r : moves) klt.append(r);
    }
};

TEST_F(RvexCard, ACutShowsTheRangeWithTheEarlierAndLaterSumsAndKeepsTheTotals) {
    frmShowKartis_RVEX* w = openSales();
    const VsGrid* g = w->grid();
    const int last = w->lastDataRow();
    // Six movements fill rows 4 to 9, so the totals are in row 11, with a line of dashes in row 10
    // between them.
    ASSERT_EQ(last, kRvexFixedRows + 5);
    const QStringList totals = Totals(g, last + 2);
    EXPECT_EQ(totals, (QStringList{"569.5", "59.5", "510"}));

    w->fromDates()->setCurrentIndex(3); // 01/04/2024
    w->toDates()->setCurrentIndex(5);   // 30/06/2024
    w->cmdIshurClick();
    // The row has to be read again after each cut, since the added lines move it. Here row 4 is
    // the line of earlier sums and this row the line of later ones; the range lies between them.
    int cut = w->lastDataRow();
    EXPECT_EQ(g->TextMatrix(4, kRcDetails), QStringLiteral("יתרה קודמת"));
    // January and March come before the range: 117 + 234 = 351, with VAT 17 + 34 = 51. After it
    // only July's 50 is left, and the row below the dashes still holds the sums of the whole year.
    EXPECT_EQ(Totals(g, 4), (QStringList{"351", "51", "300"}));
    EXPECT_EQ(Column(g, kRcNumber, 5, cut - 1), (QStringList{"3", "6", "4"})); // April to June, both ends in
    EXPECT_EQ(g->TextMatrix(cut, kRcDetails), QStringLiteral("תנועות נוספות"));
    EXPECT_EQ(Totals(g, cut), (QStringList{"50", "0", "50"}));
    EXPECT_EQ(g->TextMatrix(cut + 1, kRcFirst), QString(12, QChar(0x2013)));
    EXPECT_EQ(Totals(g, cut + 2), totals);

    // A second cut starts from the card as built: from the start of the
    // year to the end, no added lines.
    w->fromDates()->setCurrentIndex(0);
    w->toDates()->setCurrentIndex(11);
    w->cmdIshurClick();
    // Being back at the row of the uncut card shows that both lines added by the first cut are
    // gone and did not pile up.
    EXPECT_EQ(w->lastDataRow(), last);
    EXPECT_EQ(Column(g, kRcNumber, 4, last), (QStringList{"1", "2", "3", "6", "4", "5"}));
    EXPECT_EQ(Totals(g, last + 2), totals);

    // A sort after a cut keeps the cut's lines first and last.
    w->fromDates()->setCurrentIndex(3);
    w->toDates()->setCurrentIndex(5);
    w->cmdIshurClick();
    // Option 7 orders by amount, largest first, and only within the range: 100, 58.5, 10 are
    // movements 4, 3, 6.
    w->sortOption(7)->click();
    cut = w->lastDataRow();
    EXPECT_EQ(g->TextMatrix(4, kRcDetails), QStringLiteral("יתרה קודמת"));
    EXPECT_EQ(Column(g, kRcNumber, 5, cut - 1), (QStringList{"4", "3", "6"}));
    EXPECT_EQ(g->TextMatrix(cut, kRcDetails), QStringLiteral("תנועות נוספות"));

    // The table brought back is whole, in the order of the option on.
    w->cmdBitulClick();
    EXPECT_EQ(w->lastDataRow(), last);
    EXPECT_EQ(Column(g, kRcNumber, 4, last), (QStringList{"2", "1", "4", "3", "5", "6"}));
    EXPECT_EQ(Totals(g, last + 2), totals);
}

TEST_F(RvexCard, TheCashBoxBalanceFollowsTheRowsAsShown) {
    frmShowKartis_RVEX* w = openKupa();
    const VsGrid* g = w->grid();
    // The card opens with none of the eight sort options on, though its rows already have an
    // order.
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(w->sortOption(i)->isChecked());
    EXPECT_EQ(Column(g, kRcThird, 4, 6), (QStringList{"1,000.00", "700.00", "1,200.00"}));
    w->sortOption(7)->click(); // amount, largest first
    EXPECT_EQ(Column(g, kRcNumber, 4, 6), (QStringList{"1", "3", "2"}));
    // The balance is worked out again from top to bottom after a sort: 1000, then +500 = 1500,
    // then -300 = 1200. Whatever the order, the last row has to end on 1,200.00.
    EXPECT_EQ(Column(g, kRcThird, 4, 6), (QStringList{"1,000.00", "1,500.00", "1,200.00"}));
    EXPECT_EQ(g->TextMatrix(8, kRcDetails), QStringLiteral("סה'כ תנועות"));
    w->sortOption(6)->click();
    EXPECT_EQ(Column(g, kRcNumber, 4, 6), (QStringList{"2", "3", "1"}));
    // Smallest first puts the 300 paid out on top, so the balance starts below zero: -300, 200,
    // 1200.
    EXPECT_EQ(Column(g, kRcThird, 4, 6), (QStringList{"-300.00", "200.00", "1,200.00"}));

    // The earlier line of a cut opens the range's balance; the later one
    // ends the year.
    w->sortOption(0)->click();
    w->fromDates()->setCurrentIndex(0);
    w->toDates()->setCurrentIndex(0); // to 31/01
    w->cmdIshurClick();
    const int cut = w->lastDataRow();
    EXPECT_EQ(Column(g, kRcNumber, 4, cut - 1), (QStringList{"1", "2"}));
    EXPECT_EQ(g->TextMatrix(cut, kRcDetails), QStringLiteral("תנועות נוספות"));
    // January ends at 700, and February's 500 in the later line brings the balance to the year's
    // 1,200.00.
    EXPECT_EQ(g->TextMatrix(cut, kRcThird), QStringLiteral("1,200.00"));
    w->fromDates()->setCurrentIndex(1); // from 01/02
    w->toDates()->setCurrentIndex(11);
    w->cmdIshurClick();
    EXPECT_EQ(g->TextMatrix(4, kRcDetails), QStringLiteral("יתרה קודמת"));
    // The earlier line carries January's 1000 - 300 = 700, and February's movement goes on from
    // there. The range runs to December, so no later line follows.
    EXPECT_EQ(Column(g, kRcThird, 4, w->lastDataRow()), (QStringList{"700.00", "1,200.00"}));
}

TEST_F(RvexCard, SubtotalsByTheDetailsAreRedRowsOfTheFirstTwoColumns) {
    frmShowKartis_RVEX* w = openSales();
    VsGrid* g = w->grid();
    const int rows = g->Rows();
    // No option, and the movement number, give none.
    w->cmdShowSTClick();
    EXPECT_EQ(g->Rows(), rows);
    w->sortOption(0)->click();
    w->cmdShowSTClick();
    EXPECT_EQ(g->Rows(), rows);

    w->sortOption(4)->click(); // details: א (2, 3, 6), ב (1, 4), ג (5)
    w->cmdShowSTClick();
    ASSERT_EQ(g->Rows(), rows + 3);
    // Each subtotal comes right after its group and pushes the next ones down: א fills rows 4 to 6
    // with its sum in 7, ב rows 8 and 9 with its sum in 10, ג row 11 with its sum in 12.
    const int subs[3] = {7, 10, 12};
    // For א the sums are 234 + 58.5 + 10 = 302.50 and VAT 34 + 8.5 = 42.50; for ב 117 + 100 =
    // 217.00 and 17.00.
    const QStringList sums[3] = {{"302.50", "42.50"}, {"217.00", "17.00"}, {"50.00", "0.00"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int r = subs[i];
        ASSERT_TRUE(IsKartisSubtotalRow(g, r));
        EXPECT_EQ(g->Cell(CellProp::BackColor, r, 0).value<QColor>(), QColor(255, 0, 0));
        EXPECT_EQ(g->Cell(CellProp::BackColor, r, kRcThird).value<QColor>(), QColor(255, 0, 0));
        EXPECT_EQ(g->Cell(CellProp::ForeColor, r, kRcFirst).value<QColor>(), QColor(255, 255, 255));
        EXPECT_EQ(g->TextMatrix(r, kRcCustomer), QStringLiteral("סה\"כ"));
        EXPECT_EQ(g->TextMatrix(r, kRcMark), QString());
        EXPECT_EQ((QStringList{g->TextMatrix(r, kRcFirst), g->TextMatrix(r, kRcSecond)}), sums[i]);
        EXPECT_EQ(g->TextMatrix(r, kRcThird), QString());
    }
    // The subtotal rows count as data rows, so the last one is 4 + 5 + 3 = 12, the subtotal of the
    // last group, and the totals row is still found two below it.
    EXPECT_EQ(w->lastDataRow(), kRvexFixedRows + 5 + 3);
    EXPECT_EQ(g->TextMatrix(w->lastDataRow() + 2, kRcDetails), QStringLiteral("סה'כ תנועות"));
    w->cmdBitulSTClick();
    EXPECT_EQ(g->Rows(), rows);
    EXPECT_EQ(w->lastDataRow(), kRvexFixedRows + 5);
}

TEST_F(RvexCard, AnotherYearIsShownFromItsOwnFilesAndTheProgramStaysInItsYear) {
    // The second movement belongs to the rent account. The sales card of 2023 must leave it out,
    // which the single data row checked below proves.
    writeYear(2023, {Klt(0, u"ח", 999, kAccSales, 6, QStringLiteral("01062023"), QStringLiteral("ישן")),
                     Klt(0, u"ח", 5, kAccRent, 6, QStringLiteral("01062023"))});
    file.drive().writeFile(QStringLiteral("C:\\kem_win\\numfl"), QByteArray("000124").leftJustified(128, ' '));
    frmShowKartis_RVEX* w = openSales();
    const VsGrid* g = w->grid();
    ASSERT_EQ(w->years()->count(), 2);
    EXPECT_EQ(w->years()->itemText(1), QStringLiteral("2023"));
    // The state to compare with is taken once the card is open: the program's paths, the file
    // lists of both folders and the bytes of numfl. Reading another year must leave all of it as
    // it was.
    const QString stem = gTikStem, indPath = gIndPath, kltPath = gKltFile.path();
    const QStringList tikFiles = ListFiles(TikFolder());
    const QStringList workFiles = ListFiles(QStringLiteral("C:\\kem_win\\"));
    const QByteArray numfl = file.drive().readFile(QStringLiteral("C:\\kem_win\\numfl"));

    w->years()->setCurrentIndex(1);
    w->cboChoosDateClick();
    EXPECT_TRUE(w->showsOtherYear());
    // The list goes back to its first entry after the choice, so showsOtherYear() and the title
    // row tell which year is shown, not the list.
    EXPECT_EQ(w->years()->currentIndex(), 0);
    EXPECT_EQ(g->TextMatrix(0, 9), QStringLiteral("2023"));
    ASSERT_EQ(w->lastDataRow(), 4);
    EXPECT_EQ(g->TextMatrix(4, kRcDetails).trimmed(), QStringLiteral("ישן"));
    EXPECT_EQ(g->TextMatrix(6, kRcFirst), QStringLiteral("999"));
    EXPECT_EQ(w->fromDates()->itemText(3), QStringLiteral("01/04/2023"));
    // These are checked while the card still shows 2023: the program's paths and year are already
    // back on 2024, not merely after the card closes.
    EXPECT_EQ(gTikStem, stem);
    EXPECT_EQ(gIndPath, indPath);
    EXPECT_EQ(gKltFile.path(), kltPath);
    EXPECT_EQ(gShnatMasNum, 2024);
    EXPECT_FALSE(YearContextSaved());

    // A cut there cuts that year's card.
    w->fromDates()->setCurrentIndex(6); // 01/07/2023
    // The only movement, of June 2023, lies before July. Its 999 moves into the earlier line in
    // row 4, and the movement itself stays in row 5, hidden.
    w->cmdIshurClick();
    EXPECT_EQ(g->TextMatrix(4, kRcDetails), QStringLiteral("יתרה קודמת"));
    EXPECT_EQ(g->TextMatrix(4, kRcFirst), QStringLiteral("999"));
    EXPECT_TRUE(g->RowHidden(5));

    w->cmdShanaMekoritClick();
    EXPECT_FALSE(w->showsOtherYear());
    EXPECT_EQ(g->TextMatrix(0, 9), QStringLiteral("2024"));
    EXPECT_EQ(w->lastDataRow(), kRvexFixedRows + 5);
    EXPECT_EQ(Column(g, kRcNumber, 4, w->lastDataRow()), (QStringList{"1", "2", "3", "6", "4", "5"}));
    EXPECT_EQ(w->fromDates()->itemText(3), QStringLiteral("01/04/2024"));
    w->cmdShanaMekoritClick(); // again: nothing
    EXPECT_EQ(g->TextMatrix(0, 9), QStringLiteral("2024"));

    w->close();
    EXPECT_EQ(gTikStem, stem);
    EXPECT_EQ(file.drive().readFile(QStringLiteral("C:\\kem_win\\numfl")), numfl);
    // No file was added to or removed from either folder by the visit to 2023, even after the card
    // is closed.
    EXPECT_EQ(ListFiles(TikFolder()), tikFiles);
    EXPECT_EQ(ListFiles(QStringLiteral("C:\\kem_win\\")), workFiles);
}

TEST_F(RvexCard, FromAPreviewOfThePreviousYearTheCardShowsThatYearAndClosesBackToThisOne) {
    writeYear(2023, {Klt(0, u"ח", 999, kAccSales, 6, QStringLiteral("01062023"))});
    sale(117, 17, 1, QStringLiteral("15012024"), QStringLiteral("ב"));
    finishYear();
    KartisPreviewHooks& hooks = GetKartisPreviewHooks();
    // hooks is a reference to the shared set, so a copy is kept to restore it at the end;
    // otherwise later tests would run with this test's lambda.
    const KartisPreviewHooks saved = hooks;
    hooks.ShowKartisRvex = [] { frmShowKartis_RVEX::ShowCard(); };
    hooks.DisableMainMenus = nullptr;
    const QString stem = gTikStem;
    gRvPreviewKind = 2;
    // The second argument picks the year: 2 gives the card of 2023, and 1, further down, that of
    // 2024.
    ShowKartisFromPreview(kAccSales, 2);
    frmShowKartis_RVEX* w = frmShowKartis_RVEX::current();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->year().year(), 2023);
    EXPECT_EQ(w->grid()->TextMatrix(4, kRcFirst), QStringLiteral("999"));
    EXPECT_EQ(gTikStem, stem);
    // The year kind is used up by the opening and back at 0, so it cannot steer the next card.
    EXPECT_EQ(gKartisYearKind, 0);
    // This year's card of the same account, asked for from the same preview.
    ShowKartisFromPreview(kAccSales, 1);
    // The second request loads the other year into the window already open instead of making a new
    // one.
    EXPECT_EQ(frmShowKartis_RVEX::current(), w);
    EXPECT_EQ(w->year().year(), 2024);
    EXPECT_EQ(w->grid()->TextMatrix(4, kRcFirst), QStringLiteral("117"));
    w->close();
    EXPECT_EQ(frmShowKartis_RVEX::current(), nullptr);
    EXPECT_EQ(gTikStem, stem);
    EXPECT_FALSE(YearContextSaved());
    gRvPreviewKind = 0;
    hooks = saved;
}

TEST_F(RvexCard, PrintNumbersItsPagesAndCopyGivesTheVisibleColumns) {
    // Seven sales a month, on the 10th: i = 74 gives month 1 + 74 / 7 = 11. The 75 rows are meant
    // to need more than one page.
    for (int i = 0; i < 75; ++i)
        sale(10 + i, 1, 1 + i / 7, QStringLiteral("10%1%2").arg(1 + i / 7, 2, 10, QChar('0')).arg(2024),
             QStringLiteral("מכירה"));
    finishYear();
    gTikName = QStringLiteral("העסק");
    frmShowKartis_RVEX* w = open(kAccSales);
    VsGrid* g = w->grid();
    ScriptedDialogs dialogs;
    dialogs.answerPrinter(file.drive().host(QStringLiteral("C:\\kem_win\\card.pdf")));
    QStringList pages;
    // Qt calls slots in the order they were connected, so this one reads the page cell after
    // handlers connected earlier have run. The texts it gathers are what each page shows.
    QObject::connect(g, &VsGrid::StartPage, [&](int, bool&) { pages << g->TextMatrix(0, kRvexPageCol); });
    const QColor back = g->BackColor();
    w->cmdPrintClick();
    ASSERT_GE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i], QStringLiteral("דף %1").arg(i + 1));
    EXPECT_EQ(g->TextMatrix(0, kRvexPageCol), QString());
    EXPECT_EQ(g->BackColor(), back);
    ASSERT_EQ(dialogs.printerRequests.size(), 1);
    EXPECT_EQ(dialogs.printerRequests[0], QPageLayout::Landscape);

    w->fromDates()->setCurrentIndex(3);
    w->cmdIshurClick();
    w->cmdToExcelClick();
    // Every row shown; the rows the cut hides are left out.
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    int shownRows = 0;
    for (int r = 0; r < g->Rows(); ++r) shownRows += g->RowHidden(r) ? 0 : 1;
    // Equal counts also mean that the text has no line break after its last row, since that would
    // add an empty entry to the split.
    ASSERT_EQ(lines.size(), shownRows);
    // Makes sure that the cut did hide rows; without that the check of the line count would prove
    // nothing.
    ASSERT_LT(shownRows, g->Rows());
    const QStringList title = lines[0].split(QLatin1Char('\t'));
    ASSERT_EQ(title.size(), 11);
    EXPECT_EQ(title.mid(1, 5), (QStringList{"", "תיק", "0001", "שם התיק:", "העסק"}));
    EXPECT_EQ(lines[4].split(QLatin1Char('\t'))[kRcDetails], QStringLiteral("יתרה קודמת"));
    // The totals row is the last but one of the grid, hence the second line from the end.
    const QStringList totals = lines[lines.size() - 2].split(QLatin1Char('\t'));
    ASSERT_EQ(totals.size(), 11);
    EXPECT_EQ(totals[kRcDetails], QStringLiteral("סה'כ תנועות"));
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("התוכנה ביצעה פעולת 'העתק' לשמירה בזכרון\r\n")));
    EXPECT_EQ(ui.lastText().count(QStringLiteral("\r\n")), 6);
    EXPECT_EQ(ui.beeps, 1);
    // The title row of the grid itself is unchanged by the copying.
    EXPECT_EQ(g->TextMatrix(0, 1), QString());
    EXPECT_EQ(g->TextMatrix(0, 2), QStringLiteral("תיק"));
    gTikName.clear();
}

TEST_F(RvexCard, TheReferenceOpensItsDocumentAndTheCustomerColumnNamesTheAccount) {
    const auto customer = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    // The third argument decides how the account is named: 600 makes it a supplier, the default a
    // customer, and 1000 neither, so its tip stays empty.
    const auto supplier = addCustomer(QStringLiteral("S1"), QStringLiteral("ספק ראשון"), 600);
    const auto none = addCustomer(QStringLiteral("X1"), QStringLiteral("בלי סוג"), 1000);
    sale(117, 17, 1, QStringLiteral("01012024"), QStringLiteral("א"), QStringLiteral("1234"), supplier, 2);
    sale(50, 0, 2, QStringLiteral("01022024"), QStringLiteral("ב"), QStringLiteral("77"), none, 0);
    sale(60, 0, 3, QStringLiteral("01032024"), QStringLiteral("ג"), QStringLiteral("78"), 0, 13);
    sale(70, 0, 4, QStringLiteral("01042024"), QStringLiteral("ד"), QStringLiteral("79"), customer, 12);
    finishYear();
    frmShowKartis_RVEX* w = open(kAccSales);
    VsGrid* g = w->grid();
    w->show();

    QList<std::pair<int, QString>> shown;
    const KartisHooks saved = GetKartisHooks();
    GetKartisHooks().ReprintMismach = [&](int kind, const QString& number) { shown.append({kind, number.trimmed()}); };
    // Rows 4 to 7 hold movements of kinds 2, 0, 13 and 12. All four have a reference, but only
    // kinds 2 and 12 lead to a document.
    for (int r = 4; r <= 7; ++r) {
        g->Select(r, kRcReference);
        w->GridClick();
    }
    g->Select(4, kRcDetails);
    w->GridClick();
    // Restored before the checks because the lambda refers to the local list shown, which is gone
    // once the test returns.
    GetKartisHooks() = saved;
    EXPECT_EQ(shown, (QList<std::pair<int, QString>>{{2, "1234"}, {12, "79"}}));

    // Sends a mouse move with no button down to the viewport, at the centre of the cell, so that
    // the grid's own hit test finds the row and column.
    const auto move = [&](int row, int col) {
        const QRect cell = g->visualRect(g->model()->index(row, col));
        QMouseEvent e(QEvent::MouseMove, QPointF(cell.center()), g->viewport()->mapToGlobal(QPointF(cell.center())),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &e);
    };
    move(4, kRcCustomer);
    EXPECT_EQ(g->ToolTipText(), QStringLiteral("שם הספק: ספק ראשון"));
    move(4, kRcReference); // the tip stays; the pointer says a click opens the document
    EXPECT_EQ(g->ToolTipText(), QStringLiteral("שם הספק: ספק ראשון"));
    EXPECT_EQ(g->MousePointer(), GridPointer::Custom);
    move(5, kRcReference);
    EXPECT_EQ(g->MousePointer(), GridPointer::Default);
    move(5, kRcCustomer);
    EXPECT_EQ(g->ToolTipText(), QString());
    move(7, kRcCustomer);
    EXPECT_EQ(g->ToolTipText(), QStringLiteral("שם הלקוח: לקוח"));
    // Comes straight after a row with a tip, so it proves that the old text is cleared and not
    // just that none is set.
    move(6, kRcCustomer); // customer 0
    EXPECT_EQ(g->ToolTipText(), QString());
    move(7, kRcDetails);
    EXPECT_EQ(g->ToolTipText(), QString());
    move(w->lastDataRow() + 2, kRcCustomer); // the totals row
    EXPECT_EQ(g->ToolTipText(), QString());
}

} // namespace
