// The tools of the customer ledger card: sorting, subtotals, the date cut,
// print and copy, the grid's events and the card of another tax year.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QMouseEvent>
#include <QRadioButton>

#include "CardFixture.h"
#include "cards/KartisGrid.h"
#include "cards/globals.h"
#include "cards/kartisbuild.h"
#include "cards/kartisyear.h"
#include "masterdata/indexglobals.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/VsGrid.h"
#include "shared/prevyear.h"
#include "shared/mdlFunctions.h"
#include "support/ScriptedDialogs.h"

using namespace kem;
using namespace kem::test;

namespace {

class KartisTools : public ::testing::Test, public CardFixture {
protected:
    // Customer 1: debits and credits over the year, in record order
    // 1 (Jan 10 +100), 2 (Mar 15 -40), 3 (Feb 20 +300), 4 (May 5 -25),
    // 5 (Jul 1 +60), 6 (Mar 1 +7), and one document of April (+50).
    frmShowKartis_LK* openFixture() {
        c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח ראשון"));
        addKlt(Klt(c1, u"ח", 100, kAccSales, 1, QStringLiteral("10012024"), QStringLiteral("ב"), QStringLiteral("7")));
        addKlt(Klt(c1, u"ז", 40, kAccKupa, 3, QStringLiteral("15032024"), QStringLiteral("א"), QStringLiteral("3")));
        addKlt(Klt(c1, u"ח", 300, kAccSales, 2, QStringLiteral("20022024"), QStringLiteral("ג"), QStringLiteral("5")));
        addKlt(Klt(c1, u"ז", 25, kAccKupa, 5, QStringLiteral("05052024"), QStringLiteral("א"), QStringLiteral("1")));
        addKlt(Klt(c1, u"ח", 60, kAccRent, 7, QStringLiteral("01072024"), QStringLiteral("ד"), QStringLiteral("9")));
        addKlt(Klt(c1, u"ח", 7, kAccRent, 3, QStringLiteral("01032024"), QStringLiteral("ב"), QStringLiteral("2")));
        addTna(Tna(4, c1, 50, 1, QStringLiteral("12042024"), QString(), QStringLiteral("88")));
        finishYear();
        return openCard(c1);
    }
    static QStringList Column(const VsGrid* g, int col, int from, int to) {
        QStringList out;
        for (int r = from; r <= to; ++r)
            if (!g->RowHidden(r)) out << g->TextMatrix(r, col);
        return out;
    }
    static void pick(QComboBox* box, int index) { box->setCurrentIndex(index); }

    std::int32_t c1 = 0;
};

TEST_F(KartisTools, TheRowsShowTheOrderChosenFromTheFirstOpeningAndEverySortKeepsTheFinalBalance) {
    frmShowKartis_LK* w = openFixture();
    const VsGrid* g = w->grid();
    const int last = w->lastMovementRow();
    ASSERT_EQ(last, kKartisFixedRows + 6);
    const QStringList expected[8] = {
        {"1", "1", "2", "3", "4", "5", "6"},    // movement number (the journal's 1 before the document's)
        {"1", "3", "2", "6", "1", "4", "5"},    // entry month (stable: March in movement order)
        {"1", "3", "6", "2", "1", "4", "5"},    // value date
        {"4", "6", "2", "3", "1", "1", "5"},    // reference "1", "2", "3", "5", "7", "88", "9"
        {"4", "2", "6", "1", "3", "5", "1"},    // details (stable; the document's last: "פרטי מסמך")
        {"6", "4", "2", "1", "5", "1", "3"},    // amount up
        {"3", "1", "5", "1", "2", "4", "6"},    // amount down
        {"1", "3", "6", "2", "1", "4", "5"},    // month of the value date
    };
    // The window opens with "מספר תנועה" on, and its rows in that order.
    ASSERT_TRUE(w->sortOption(0)->isChecked());
    EXPECT_EQ(Column(g, kKcNumber, 4, last), expected[0]);
    EXPECT_EQ(g->TextDisplay(4, kKcBalance), QStringLiteral("100.00"));
    EXPECT_EQ(g->TextDisplay(last, kKcBalance), QStringLiteral("452.00"));
    for (int option = 0; option < 8; ++option) {
        SCOPED_TRACE(option);
        w->sortOption(option)->click();
        EXPECT_EQ(Column(g, kKcNumber, 4, last), expected[option]);
        EXPECT_EQ(g->TextDisplay(last, kKcBalance), QStringLiteral("452.00"));
        EXPECT_EQ(g->TextMatrix(last, kKcSide), QStringLiteral("ח"));
        EXPECT_EQ(w->lastMovementRow(), last);
    }
    // The table brought back keeps the order of the option on.
    w->sortOption(6)->click();
    w->cmdShowSTClick();
    w->cmdBitulClick();
    EXPECT_EQ(w->lastMovementRow(), last);
    EXPECT_EQ(Column(g, kKcNumber, 4, last), expected[6]);
    EXPECT_EQ(g->TextDisplay(4, kKcBalance), QStringLiteral("300.00"));
    EXPECT_EQ(g->TextDisplay(last, kKcBalance), QStringLiteral("452.00"));
}

// The rows of a card built while an option is on, whole: each option's key,
// lines of equal keys in the card's first order (entry month, value date, a
// date before a value date that is no date, the journal's lines before the
// documents'), as the grid's sort of the rows in their first order leaves
// them.
TEST_F(KartisTools, ACardBuiltWithAnOptionOnShowsItsRowsInThatOptionsOrder) {
    const auto other = addCustomer(QStringLiteral("C0"), QStringLiteral("לקוח אחר"));
    c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח ראשון"));
    // Record: month, value date, amount, details, reference.
    addKlt(Klt(c1, u"ח", 100, kAccSales, 3, QStringLiteral("20032024"), QStringLiteral("ב"), QStringLiteral("7")));
    addKlt(Klt(c1, u"ז", 40, kAccKupa, 1, QStringLiteral("10012024"), QStringLiteral("א"), QStringLiteral("3")));
    addKlt(Klt(c1, u"ח", 100, kAccSales, 3, QStringLiteral("05032024"), QStringLiteral("א"), QStringLiteral("7")));
    addKlt(Klt(c1, u"ז", 25, kAccKupa, 4, QStringLiteral("20032024"), QStringLiteral("ג"), QStringLiteral("b")));
    addKlt(Klt(c1, u"ח", 60, kAccRent, 2, QStringLiteral("00000000"), QStringLiteral("ב"), QStringLiteral("3")));
    addKlt(Klt(c1, u"ח", 40, kAccRent, 3, QStringLiteral("12032024"), QStringLiteral("ד"), QStringLiteral("C")));
    addKlt(Klt(other, u"ח", 11, kAccSales, 1, QStringLiteral("10012024")));
    // Movement 1 of the documents, of February: "פרטי מסמך", reference 88.
    addTna(Tna(4, c1, 50, 1, QStringLiteral("12022024"), QString(), QStringLiteral("88")));
    finishYear();
    // The first order: 2, the document's 1, 5, 3, 6, 1, 4.
    const QStringList expected[8] = {
        {"מ1", "1", "2", "3", "4", "5", "6"}, // the document's 1 first, as in the first order
        {"2", "מ1", "5", "3", "6", "1", "4"}, // March by its dates
        {"5", "2", "מ1", "3", "6", "1", "4"}, // "00000000" is the number 0; 1 and 4 on the same day
        {"2", "5", "3", "1", "מ1", "6", "4"}, // "3", "7", "88", "C", "b": letter case counts
        {"2", "3", "5", "1", "4", "6", "מ1"}, // א, ב, ג, ד, then "פרטי מסמך"
        {"4", "2", "6", "מ1", "5", "3", "1"}, // 25, 40, 50, 60, 100
        {"3", "1", "5", "מ1", "2", "6", "4"}, // 100, 60, 50, 40, 25: equal amounts keep their order
        {"2", "מ1", "3", "6", "1", "4", "5"}, // "00/00/0000" is no date: last
    };
    const auto rows = [](const VsGrid* g, int last) {
        QStringList out;
        for (int r = kKartisFixedRows; r <= last; ++r)
            out << g->TextMatrix(r, kKcMark).trimmed() + g->TextMatrix(r, kKcNumber);
        return out;
    };
    for (int option = 0; option < 8; ++option) {
        SCOPED_TRACE(option);
        frmShowKartis_LK* w = openCard(other);
        w->sortOption(option)->click();
        // An opener shows the card of customer 1 in the window, the option on.
        ASSERT_EQ(openCard(c1), w);
        ASSERT_TRUE(w->sortOption(option)->isChecked());
        const VsGrid* g = w->grid();
        ASSERT_EQ(w->lastMovementRow(), kKartisFixedRows + 6);
        EXPECT_EQ(rows(g, w->lastMovementRow()), expected[option]);
        EXPECT_EQ(g->TextDisplay(w->lastMovementRow(), kKcBalance), QStringLiteral("285.00"));

        // The same as the grid's own sort of the rows in their first order.
        const std::unique_ptr<KartisYear> year = KartisYear::Current(false);
        VsGrid sorted;
        SetUpKartisGrid(&sorted, false);
        AppendKartisLines(&sorted, BuildKartisCard(*year, c1, false), year->rules());
        SortKartisRows(&sorted, sorted.Rows() - 1, option);
        EXPECT_EQ(rows(&sorted, sorted.Rows() - 1), expected[option]);
    }
}

TEST_F(KartisTools, SubtotalsFollowTheSortOption) {
    frmShowKartis_LK* w = openFixture();
    VsGrid* g = w->grid();
    const int rows = g->Rows();
    w->sortOption(1)->click(); // entry month
    w->cmdShowSTClick();
    // Months 1, 2, 3, 4, 5, 7: six groups, each followed by its subtotal.
    EXPECT_EQ(g->Rows(), rows + 6);
    EXPECT_EQ(w->lastMovementRow(), kKartisFixedRows + 6 + 6);
    const int march = kKartisFixedRows + 6; // rows 4 Jan, 5 sub, 6 Feb, 7 sub, 8..9 Mar, 10 sub
    ASSERT_TRUE(IsKartisSubtotalRow(g, march));
    EXPECT_EQ(g->TextMatrix(march, kKcDetails), QStringLiteral("סה\"כ"));
    EXPECT_EQ(g->TextMatrix(march, kKcDebit), QStringLiteral("7.00"));
    EXPECT_EQ(g->TextMatrix(march, kKcCredit), QStringLiteral("40.00"));
    EXPECT_EQ(g->TextMatrix(march, kKcMark), QString());
    EXPECT_EQ(g->Cell(CellProp::BackColor, march, 0).value<QColor>(), QColor(255, 0, 0));
    // No subtotal among the summary rows.
    for (int r = w->lastMovementRow() + 1; r < g->Rows(); ++r) EXPECT_FALSE(IsKartisSubtotalRow(g, r));
    w->cmdBitulSTClick();
    EXPECT_EQ(g->Rows(), rows);
    EXPECT_EQ(w->lastMovementRow(), kKartisFixedRows + 6);
    // The movement number, and the two amount orders, have none.
    for (int option : {0, 5, 6}) {
        w->sortOption(option)->click();
        w->cmdShowSTClick();
        EXPECT_EQ(g->Rows(), rows);
    }
}

TEST_F(KartisTools, ACutShowsTheOpeningBalanceTheRangeAndTheLaterMovements) {
    frmShowKartis_LK* w = openFixture();
    const VsGrid* g = w->grid();
    EXPECT_EQ(w->fromDates()->count(), 12);
    EXPECT_EQ(w->fromDates()->itemText(0), QStringLiteral("עד 01/01/2024"));
    EXPECT_EQ(w->toDates()->itemText(1), QStringLiteral("29/02/2024"));
    EXPECT_EQ(w->toDates()->itemText(11), QStringLiteral("31/12/2099"));
    pick(w->fromDates(), 2); // 01/03/2024
    pick(w->toDates(), 4);   // 31/05/2024
    w->cmdIshurClick();
    const int last = w->lastMovementRow();
    EXPECT_EQ(g->TextMatrix(4, kKcDetails), QStringLiteral("יתרה קודמת"));
    EXPECT_EQ(g->TextDisplay(4, kKcDebit), QStringLiteral("400.00")); // January and February
    EXPECT_EQ(g->TextDisplay(4, kKcBalance), QStringLiteral("400.00"));
    // The range in the order of the option on: the movement number.
    EXPECT_EQ(Column(g, kKcNumber, 5, last - 1), (QStringList{"1", "2", "4", "6"}));
    EXPECT_EQ(g->TextMatrix(last, kKcDetails), QStringLiteral("תנועות נוספות"));
    EXPECT_EQ(g->TextDisplay(last, kKcDebit), QStringLiteral("60.00"));
    EXPECT_EQ(g->TextDisplay(last, kKcBalance), QStringLiteral("452.00"));
    // A second cut starts again from the card as first built; a sort after a
    // cut keeps the cut.
    pick(w->fromDates(), 0);
    pick(w->toDates(), 1); // to 29/02
    w->cmdIshurClick();
    EXPECT_EQ(Column(g, kKcNumber, 4, w->lastMovementRow() - 1), (QStringList{"1", "3"}));
    w->sortOption(6)->click();
    EXPECT_EQ(Column(g, kKcNumber, 4, w->lastMovementRow() - 1), (QStringList{"3", "1"}));
    EXPECT_EQ(g->TextMatrix(w->lastMovementRow(), kKcDetails), QStringLiteral("תנועות נוספות"));
    EXPECT_EQ(g->TextDisplay(w->lastMovementRow(), kKcBalance), QStringLiteral("452.00"));
    w->cmdBitulClick();
    EXPECT_EQ(w->lastMovementRow(), kKartisFixedRows + 6);
    EXPECT_FALSE(g->RowHidden(4));
}

TEST_F(KartisTools, TheCardOfTheNextAccountRestoresItsOwnRowsNotTheCopyKeptBefore) {
    frmShowKartis_LK* w = openFixture();
    w->sortOption(1)->click(); // keeps customer 1's card in kartis.gkr
    const auto c2 = addCustomer(QStringLiteral("C2"), QStringLiteral("לקוח שני"));
    addKlt(Klt(c2, u"ח", 11, kAccSales, 1, QStringLiteral("10012024")));
    addKlt(Klt(c2, u"ח", 22, kAccSales, 4, QStringLiteral("10042024")));
    ASSERT_EQ(openCard(c2), w);
    const VsGrid* g = w->grid();
    w->cmdBitulClick();
    EXPECT_EQ(w->lastMovementRow(), kKartisFixedRows + 1);
    EXPECT_EQ(Column(g, kKcNumber, 4, w->lastMovementRow()), (QStringList{"7", "8"}));
    pick(w->fromDates(), 2);
    w->cmdIshurClick();
    w->cmdBitulClick();
    EXPECT_EQ(w->lastMovementRow(), kKartisFixedRows + 1);
    EXPECT_EQ(Column(g, kKcNumber, 4, w->lastMovementRow()), (QStringList{"7", "8"}));
    EXPECT_EQ(g->TextDisplay(w->lastMovementRow(), kKcBalance), QStringLiteral("33.00"));
}

TEST_F(KartisTools, PrintNumbersItsPagesAndCopyGivesTheCardAsText) {
    c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    for (int i = 0; i < 75; ++i) addKlt(Klt(c1, i % 2 ? u"ח" : u"ז", 10 + i, kAccSales, 1 + i / 7));
    finishYear();
    gTikName = QStringLiteral("העסק");
    frmShowKartis_LK* w = openCard(c1);
    VsGrid* g = w->grid();
    ScriptedDialogs dialogs;
    dialogs.answerPrinter(file.drive().host(QStringLiteral("C:\\kem_win\\card.pdf")));
    QStringList pages;
    QObject::connect(g, &VsGrid::StartPage, [&](int, bool&) { pages << g->TextMatrix(0, kKartisPageCol); });
    const QColor back = g->BackColor();
    w->cmdPrintClick();
    EXPECT_EQ(pages, (QStringList{"דף 1", "דף 2", "דף 3"}));
    EXPECT_EQ(g->TextMatrix(0, kKartisPageCol), QString());
    EXPECT_EQ(g->BackColor(), back);
    ASSERT_EQ(dialogs.printerRequests.size(), 1);
    EXPECT_EQ(dialogs.printerRequests[0], QPageLayout::Landscape);

    w->cmdToExcelClick();
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), g->Rows());
    EXPECT_EQ(lines[0].split(QLatin1Char('\t')),
              (QStringList{"", " ", "", "תיק:", "0001", "שם התיק:", "העסק", "שנת מס:", "2024"}));
    EXPECT_EQ(lines[1].split(QLatin1Char('\t')),
              (QStringList{"", "מ לקוח: ", "1", "קוד לקוח:", "C1", "לקוח הרצל 5 חיפה 3100000", "", "", ""}));
    EXPECT_EQ(lines[4].split(QLatin1Char('\t')).size(), 9); // no balance columns
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("התוכנה ביצעה פעולת 'העתק' לשמירה בזכרון\r\n")));
    EXPECT_EQ(ui.lastText().count(QStringLiteral("\r\n")), 6);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(g->TextMatrix(0, 3), QStringLiteral("במערכת:"));
    EXPECT_EQ(g->TextMatrix(1, 8), QStringLiteral("שם וכתובת הלקוח: לקוח הרצל 5 חיפה 3100000"));
    gTikName.clear();
}

TEST_F(KartisTools, TheGridExplainsItsMarksAndOpensTheDocumentBehindARow) {
    c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    addKlt(Klt(c1, u"ח", 100, kAccSales, 1, QStringLiteral("01012024"), QString(), QStringLiteral("44"), 4));
    addKlt(Klt(c1, u"ז", 100, kAccKupa, 1, QStringLiteral("02012024"), QString(), QStringLiteral("45"), 10));
    RecTna redeem = Tna(10, c1, 30, 0, QStringLiteral("03012024"), QString(), QStringLiteral("46"));
    redeem.RedeemsKbz.set(QStringLiteral("1"));
    addTna(redeem);
    addTna(Tna(11, c1, 20, 0, QStringLiteral("04012024"), QString(), QStringLiteral("47")));
    finishYear(2);
    frmShowKartis_LK* w = openCard(c1);
    VsGrid* g = w->grid();
    w->show();
    w->sortOption(2)->click(); // by value date: 44, 45, 46, 47

    QList<std::pair<int, QString>> shown;
    const KartisHooks saved = GetKartisHooks();
    GetKartisHooks().ReprintMismach = [&](int kind, const QString& number) { shown.append({kind, number}); };
    for (int r = 4; r <= 7; ++r) {
        g->Select(r, kKcReference);
        w->GridDblClick();
    }
    g->Select(4, kKcDetails);
    w->GridDblClick();
    GetKartisHooks() = saved;
    // A tax invoice; the receipt part of a tax invoice/receipt opens that
    // document, not a deposit voucher; a deposit voucher's movement opens it.
    EXPECT_EQ(shown, (QList<std::pair<int, QString>>{{4, "44       "}, {2, "45       "}, {2, "46"}, {10, "47"}}));

    const auto move = [&](int row, int col) {
        const QRect cell = g->visualRect(g->model()->index(row, col));
        QMouseEvent e(QEvent::MouseMove, QPointF(cell.center()), g->viewport()->mapToGlobal(QPointF(cell.center())),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &e);
    };
    move(5, kKcMark);
    EXPECT_EQ(g->ToolTipText(), QStringLiteral("האות ט מסמלת ששורה זאת נקלטה בתנועות להנה'ח ונחשבת כשורת טיוטה"));
    move(5, kKcReference); // the reference column leaves the tip as it is
    EXPECT_TRUE(g->ToolTipText().startsWith(QStringLiteral("האות ט")));
    EXPECT_EQ(g->MousePointer(), GridPointer::Custom);
    move(6, kKcMark);
    EXPECT_TRUE(g->ToolTipText().startsWith(QStringLiteral("האות מ")));
    move(4, kKcAccount);
    EXPECT_EQ(g->ToolTipText(), QStringLiteral("קוד מספר 1 - מכירות"));
    move(4, kKcDetails);
    EXPECT_EQ(g->ToolTipText(), QString());
    EXPECT_EQ(g->MousePointer(), GridPointer::Default);
    // Editing never starts.
    g->Select(4, kKcDetails);
    g->EditCell();
    EXPECT_FALSE(g->IsEditing());
}

class KartisYears : public KartisTools {
protected:
    // Another tax year of the business file: a journal and a customer index
    // in which the customer of code C1 is the second account.
    void writeYear(int year, bool withMovements) {
        const QString prefix = TikFolder() + gTikNumber + PadZeros(qint64(year % 100), 2) + QStringLiteral(".");
        RecordFile klt, lkh, ind;
        klt.open(prefix + QStringLiteral("klt"), 256);
        if (withMovements) {
            klt.append(Klt(2, u"ח", 999, 1, 6, QStringLiteral("01062022")));
            klt.append(Klt(1, u"ח", 5, 1, 6, QStringLiteral("01062022")));
        }
        lkh.open(prefix + QStringLiteral("lkh"), 2048);
        RecLkh other = NewLkhRecord();
        other.code.set(QStringLiteral("C9"));
        lkh.append(other);
        RecLkh same = NewLkhRecord();
        same.code.set(QStringLiteral("C1"));
        lkh.append(same);
        ind.open(prefix + QStringLiteral("ind"), 1024);
        RecInd sales{};
        sales.key.set(QStringLiteral("4000"));
        sales.name.set(QStringLiteral("מכירות 2022"));
        ind.append(sales);
    }
};

TEST_F(KartisYears, TheListOffersTheOtherYearsWithDataNewestFirst) {
    addKlt(Klt(1, u"ח", 1, kAccSales, 1)); // this year's journal
    writeYear(2021, false);
    writeYear(2022, true);
    writeYear(2099, true);
    writeYear(2025, true);
    EXPECT_EQ(ListKartisYears(2024), (QStringList{"2025", "2022", "1999"}));
    EXPECT_EQ(ListKartisYears(2025), (QStringList{"2024", "2022", "1999"}));
    EXPECT_EQ(ListKartisYears(2022), (QStringList{"2025", "2024", "1999"}));
}

TEST_F(KartisYears, AnotherYearIsShownFromItsOwnFilesAndTheProgramStaysInItsYear) {
    writeYear(2022, true);
    frmShowKartis_LK* w = openFixture();
    const VsGrid* g = w->grid();
    ASSERT_EQ(w->years()->count(), 2);
    EXPECT_EQ(w->years()->itemText(0), QStringLiteral("הדפס הכרטיס לשנת מס אחרת"));
    const QString stem = gTikStem, indPath = gIndPath, kltPath = gKltFile.path();
    const QStringList before = ListFiles(TikFolder());

    w->years()->setCurrentIndex(1);
    w->cboChoosDateClick();
    EXPECT_TRUE(w->showsOtherYear());
    EXPECT_EQ(w->years()->currentIndex(), 0);
    EXPECT_EQ(g->TextMatrix(0, 8), QStringLiteral("2022"));
    EXPECT_EQ(g->TextMatrix(1, 4), QStringLiteral("C1")); // the title keeps the account
    ASSERT_EQ(w->lastMovementRow(), 4);                    // found again by its code: account 2 there
    EXPECT_EQ(g->TextMatrix(4, kKcNumber), QStringLiteral("1"));
    EXPECT_EQ(g->TextDisplay(4, kKcDebit), QStringLiteral("999.00"));
    EXPECT_EQ(w->fromDates()->itemText(3), QStringLiteral("01/04/2022"));
    EXPECT_TRUE(QFile::exists(HostPath(QStringLiteral("C:\\kem_win\\kartis.gkr"))));

    // The program's year is untouched: a line the open journal window saves
    // now goes into this year's journal; nothing was created in either year.
    EXPECT_EQ(gTikStem, stem);
    EXPECT_EQ(gIndPath, indPath);
    EXPECT_EQ(gShnatMasNum, 2024);
    EXPECT_FALSE(YearContextSaved());
    const std::int32_t count = gKltFile.count();
    gKltFile.append(Klt(c1, u"ח", 1, kAccSales, 12));
    EXPECT_EQ(gKltFile.path(), kltPath);
    EXPECT_EQ(gKltFile.count(), count + 1);
    EXPECT_EQ(FileSize(TikFolder() + QStringLiteral("000122.klt")), 2 * 256);
    EXPECT_EQ(ListFiles(TikFolder()), before);

    // A cut there works on that year's card.
    pick(w->fromDates(), 5);
    w->cmdIshurClick();
    EXPECT_EQ(g->TextMatrix(4, kKcDetails), QStringLiteral("יתרה קודמת"));
    EXPECT_FALSE(g->RowHidden(5));

    // Back with another order chosen than the one the card was built in: the
    // card as first built, in that order, with its balance.
    w->sortOption(1)->click();
    w->cmdShanaMekoritClick();
    EXPECT_FALSE(w->showsOtherYear());
    EXPECT_EQ(g->TextMatrix(0, 8), QStringLiteral("2024"));
    const int last = w->lastMovementRow();
    ASSERT_EQ(last, kKartisFixedRows + 6);
    ASSERT_TRUE(w->sortOption(1)->isChecked());
    // Entry months 1, 2, 3, 3, 4, 5, 7; March as the card showed it, by number.
    EXPECT_EQ(Column(g, kKcNumber, 4, last), (QStringList{"1", "3", "2", "6", "1", "4", "5"}));
    EXPECT_EQ(Column(g, kKcMark, 4, last), (QStringList{" ", " ", " ", " ", "מ", " ", " "}));
    QStringList balances;
    for (int r = 4; r <= last; ++r) balances << g->TextDisplay(r, kKcBalance);
    EXPECT_EQ(balances, (QStringList{"100.00", "400.00", "360.00", "367.00", "417.00", "392.00", "452.00"}));
    EXPECT_EQ(w->fromDates()->itemText(3), QStringLiteral("01/04/2024"));
    // Pressing it again changes nothing.
    w->cmdShanaMekoritClick();
    EXPECT_EQ(g->TextMatrix(0, 8), QStringLiteral("2024"));
}

} // namespace
