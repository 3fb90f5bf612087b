// The customer ledger card window: its build, rows, totals, breakdown,
// withholding detail and the way it opens and closes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QRadioButton>

#include "CardFixture.h"
#include "cards/KartisGrid.h"
#include "cards/globals.h"
#include "cards/kartisbuild.h"
#include "platform/RecordFile.h"
#include "cards/kartisyear.h"
#include "shared/chains.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "platform/DriveMap.h"
#include "platform/VsGrid.h"
#include "shared/optionflags.h"
#include "shared/prevyear.h"
#include "shell/globals.h"
#include "issuing/mdlShmor.h"
#include "shared/runtime.h"
#include "support/Payments.h"

using namespace kem;
using namespace kem::test;

namespace {

class KartisCard : public ::testing::Test, public CardFixture {
protected:
    // The texts of one grid row, columns 0 to 11.
    static QStringList Row(const VsGrid* g, int r) {
        QStringList out;
        for (int c = 0; c <= kKcSide; ++c) out << g->TextMatrix(r, c);
        return out;
    }
    // The first row from `from` whose details column holds the text.
    static int FindDetails(const VsGrid* g, const QString& text, int from = kKartisFixedRows) {
        for (int r = from; r < g->Rows(); ++r)
            if (g->TextMatrix(r, kKcDetails).trimmed() == text) return r;
        return -1;
    }
};

TEST_F(KartisCard, AFixtureCardShowsItsRowsTotalsBreakdownAndFinalBalance) {
    const auto c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח ראשון"));
    const auto c2 = addCustomer(QStringLiteral("C2"), QStringLiteral("לקוח שני"));
    addKlt(Klt(c1, u"ח", 1000, kAccSales, 1, QStringLiteral("05012024"), QStringLiteral("מכירה"),
               QStringLiteral("INV1")));
    addKlt(Klt(c1, u"ז", -400, kAccKupa, 2, QStringLiteral("10022024"), QStringLiteral("תקבול")));
    addKlt(Klt(c2, u"ח", 50, kAccSales, 1));
    addKlt(Klt(c1, u"x", 999, kAccSales, 1)); // no customer side: not on the card
    addKlt(Klt(c1, u"ח", 300, kAccRent, 3, QStringLiteral("02032024")));
    addKlt(Klt(c1, u"ז", 300, kAccRent, 3, QStringLiteral("01032024")));
    addTna(Tna(4, c1, 117, 1, QStringLiteral("10032024")));
    finishYear(5);

    frmShowKartis_LK* w = openCard(c1);
    const VsGrid* g = w->grid();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("תצוגת כרטיס"));
    ASSERT_EQ(w->lastMovementRow(), kKartisFixedRows + 4);
    // In the order of the option on when it opens, the movement number (the
    // journal's 1 before the document's 1, as they were built).
    ASSERT_TRUE(w->sortOption(0)->isChecked());
    EXPECT_EQ(g->TextMatrix(4, kKcNumber), QStringLiteral("1"));
    EXPECT_EQ(g->TextMatrix(5, kKcNumber), QStringLiteral("1"));
    EXPECT_EQ(g->TextMatrix(6, kKcNumber), QStringLiteral("2"));
    EXPECT_EQ(g->TextMatrix(7, kKcNumber), QStringLiteral("5"));
    EXPECT_EQ(g->TextMatrix(8, kKcNumber), QStringLiteral("6"));
    const QStringList marks = {Row(g, 4)[0], Row(g, 5)[0], Row(g, 6)[0], Row(g, 7)[0], Row(g, 8)[0]};
    EXPECT_EQ(marks, (QStringList{" ", "מ", " ", "ט", "ט"}));
    EXPECT_EQ(Row(g, 4).mid(1, 6), (QStringList{"1", "4000", "01", "05/01/2024", "INV1     ",
                                                "מכירה" + QString(25, ' ')}));
    EXPECT_EQ(g->TextDisplay(4, kKcDebit), QStringLiteral("1000.00"));
    EXPECT_EQ(g->TextDisplay(6, kKcCredit), QStringLiteral("400.00"));
    EXPECT_EQ(g->TextMatrix(5, kKcReference), QStringLiteral("1001"));
    EXPECT_EQ(g->TextMatrix(5, kKcKind), QStringLiteral("4"));
    EXPECT_EQ(g->TextMatrix(5, kKcAccountNo), QString::number(kAccSales));
    // The running balance and its side after every row.
    EXPECT_EQ(g->TextDisplay(5, kKcBalance), QStringLiteral("1117.00"));
    EXPECT_EQ(g->TextDisplay(6, kKcBalance), QStringLiteral("717.00"));
    EXPECT_EQ(g->TextMatrix(6, kKcSide), QStringLiteral("ח"));
    EXPECT_EQ(g->TextDisplay(8, kKcBalance), QStringLiteral("717.00"));
    EXPECT_EQ(g->TextMatrix(8, kKcSide), QStringLiteral("ח"));
    EXPECT_DOUBLE_EQ(gKartisBalance, 717);

    const int totals = FindDetails(g, QStringLiteral("סה'כ תנועות"));
    ASSERT_EQ(totals, 10);
    EXPECT_EQ(g->TextMatrix(9, kKcDebit), QString(12, QChar(0x2013)));
    EXPECT_EQ(g->TextDisplay(totals, kKcDebit), QStringLiteral("1417.00"));
    EXPECT_EQ(g->TextDisplay(totals, kKcCredit), QStringLiteral("700.00"));
    EXPECT_EQ(g->TextMatrix(totals + 1, kKcCredit), QStringLiteral("============"));

    // The breakdown leaves out the rent, which nets to 0.
    const int head = FindDetails(g, QStringLiteral("פרוט היתרה כולל מע'מ לפי חשבון נגדי"));
    ASSERT_EQ(head, totals + 2);
    EXPECT_EQ(Row(g, head + 1).mid(6, 3), (QStringList{"מכירות", "1117", "ח"}));
    EXPECT_EQ(Row(g, head + 2).mid(6, 3), (QStringList{"חשבון קופה", "400", "ז"}));
    EXPECT_EQ(g->TextMatrix(head + 3, kKcDebit), QString(12, QChar(0x2013)));
    EXPECT_EQ(Row(g, head + 4).mid(6, 3), (QStringList{"סה\"כ", "717", "ח"}));
    EXPECT_EQ(g->Rows(), head + 6); // the double rule ends the card: no tax withheld
    EXPECT_TRUE(ui.shown.isEmpty());
}

// Documents not yet in the journal take their place among the journal's
// movements by entry month and value date; of one month and date the
// journal's come first, each source in record order, and a value date that
// is no date comes after the dates of its month.
TEST_F(KartisCard, TheFirstOrderMergesDocumentsAndJournalByMonthAndDate) {
    const auto c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    const auto c2 = addCustomer(QStringLiteral("C2"), QStringLiteral("לקוח שני"));
    addKlt(Klt(c1, u"ח", 1, kAccSales, 2, QStringLiteral("10022024")));
    addKlt(Klt(c1, u"ח", 2, kAccSales, 1, QStringLiteral("15012024")));
    addKlt(Klt(c1, u"ח", 3, kAccSales, 1, QString()));
    addKlt(Klt(c1, u"ח", 4, kAccSales, 1, QStringLiteral("05012024")));
    addKlt(Klt(c1, u"ז", 5, kAccSales, 1, QStringLiteral("15012024")));
    addKlt(Klt(c2, u"ח", 6, kAccSales, 1, QStringLiteral("20012024")));
    addKlt(Klt(c2, u"ח", 7, kAccSales, 1, QStringLiteral("03012024")));
    addTna(Tna(4, c1, 10, 1, QStringLiteral("15012024"), QString(), QStringLiteral("11")));
    addTna(Tna(4, c1, 20, 1, QStringLiteral("01012024"), QString(), QStringLiteral("12")));
    finishYear(7);

    struct Shown {
        QString mark, number, reference;
        bool operator==(const Shown&) const = default;
    };
    // The lines of the card as built, before any order is chosen.
    const auto firstOrder = [&](std::int32_t account) {
        const std::unique_ptr<KartisYear> year = KartisYear::Current(false);
        const kem::KartisCard card = BuildKartisCard(*year, account, false);
        std::vector<Shown> out;
        for (std::size_t i = 0; i < card.size(); ++i) {
            const KartisLine l = card.line(i, year->rules());
            out.push_back({l.mark, QString::number(l.number), l.reference.trimmed()});
        }
        return out;
    };
    const std::vector<Shown> expected = {{"מ", "2", "12"}, {" ", "4", ""}, {" ", "2", ""}, {" ", "5", ""},
                                         {"מ", "1", "11"}, {" ", "3", ""}, {" ", "1", ""}};
    EXPECT_EQ(firstOrder(c1), expected);
    frmShowKartis_LK* w = openCard(c1);
    ASSERT_EQ(w->lastMovementRow(), kKartisFixedRows + 6);
    EXPECT_DOUBLE_EQ(gKartisBalance, 35);
    EXPECT_EQ(gKartisRowMark, QStringLiteral("מ")); // the last line read is a document's
    w->close();

    // Without documents, the mark of the last movement read: a draft, though
    // it is not the last line.
    EXPECT_EQ(firstOrder(c2), (std::vector<Shown>{{"ט", "7", ""}, {" ", "6", ""}}));
    openCard(c2);
    EXPECT_EQ(gKartisRowMark, QStringLiteral("ט"));
}

// A journal read in parts at once: the card's lines in their first order
// are the order the grid's own stable sort on entry month and value date
// gives them (dates that read as one day, a blank date and one that is no
// date among them), and its rows keep no texts of their own.
TEST_F(KartisCard, AJournalReadInPartsGivesTheFirstOrderOfItsMonthsAndDates) {
    const auto c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    const auto c2 = addCustomer(QStringLiteral("C2"), QStringLiteral("לקוח שני"));
    const QStringList dates = {QStringLiteral("01032024"), QStringLiteral("01 32024"), QStringLiteral("15012024"),
                               QStringLiteral("        "), QStringLiteral("ab122024"), QStringLiteral("31122024"),
                               QStringLiteral("05022024")};
    constexpr std::int32_t kRecords = 70000;
    std::vector<RecKlt> journal;
    journal.reserve(kRecords);
    int mine = 0;
    for (std::int32_t n = 0; n < kRecords; ++n) {
        const bool ours = n % 37 == 0;
        mine += ours;
        journal.push_back(Klt(ours ? c1 : c2, n % 3 ? u"ח" : u"ז", 1 + n % 9, kAccSales, 1 + (n / 37) % 4,
                              dates[(n / 37) % dates.size()], QStringLiteral("פרטים %1").arg(n)));
    }
    gKltFile.writeRecords(1, journal.data(), kRecords);
    gKltCount = gKltFile.count();
    finishYear();
    ASSERT_GT(RecordParts(gKltCount), 1);

    frmShowKartis_LK* w = openCard(c1);
    VsGrid* g = w->grid();
    ASSERT_EQ(w->lastMovementRow(), kKartisFixedRows + mine - 1);
    for (int r = kKartisFixedRows; r <= w->lastMovementRow(); ++r) {
        ASSERT_GE(g->gridModel()->sourceItem(r), 0) << "row " << r;
        // Each row shows its own movement's details.
        ASSERT_EQ(g->TextMatrix(r, kKcDetails).trimmed(),
                  QStringLiteral("פרטים %1").arg(g->TextMatrix(r, kKcNumber).toInt() - 1));
    }
    QStringList numbers;
    {
        const std::unique_ptr<KartisYear> year = KartisYear::Current(false);
        const kem::KartisCard card = BuildKartisCard(*year, c1, false);
        for (std::size_t i = 0; i < card.size(); ++i) numbers << QString::number(card.line(i, year->rules()).number);
    }
    g->Sort(kKartisFixedRows, w->lastMovementRow(),
            {{kKcMonth, GridSort::NumericAscending}, {kKcDate, GridSort::GenericAscending}});
    QStringList sorted;
    for (int r = kKartisFixedRows; r <= w->lastMovementRow(); ++r) sorted << g->TextMatrix(r, kKcNumber);
    EXPECT_EQ(sorted, numbers);
}

TEST_F(KartisCard, TitleRowsNameTheFileTheYearAndTheAccount) {
    gTikName = QStringLiteral("העסק שלי");
    RecLkh r = NewLkhRecord();
    r.code.set(QStringLiteral("A7"));
    r.name.set(QStringLiteral("בלי כתובת"));
    gLkhFile.append(r);
    gLkhCount = gLkhFile.count();
    addKlt(Klt(1, u"ח", 10, kAccSales, 1));
    finishYear();
    const VsGrid* g = openCard(1)->grid();
    EXPECT_EQ(g->TextMatrix(0, 4), QStringLiteral("0001"));
    EXPECT_EQ(g->TextMatrix(0, 6), QStringLiteral("העסק שלי"));
    EXPECT_EQ(g->TextMatrix(0, 8), QStringLiteral("2024"));
    EXPECT_EQ(g->TextMatrix(1, 2), QStringLiteral("1"));
    EXPECT_EQ(g->TextMatrix(1, 4), QStringLiteral("A7"));
    const QString text = QStringLiteral("שם וכתובת הלקוח: בלי כתובת    ");
    for (int c = 5; c <= 10; ++c) EXPECT_EQ(g->TextMatrix(1, c), text);
    EXPECT_EQ(g->MergedRange(1, 7), (CellRange{1, 5, 1, 10}));
    EXPECT_EQ(g->TextMatrix(3, kKcDetails), QStringLiteral("פרטים"));
    EXPECT_TRUE(g->ColHidden(kKcFees));
    gTikName.clear();
}

TEST_F(KartisCard, EveryUntransferredDocumentIsOnTheCardWhereverItLies) {
    const auto c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    addTna(Tna(4, c1, 100, 1, QStringLiteral("05012024"), QString(), QStringLiteral("11")));
    RecTna done = Tna(4, c1, 50, 1, QStringLiteral("06012024"), QString(), QStringLiteral("12"));
    done.Transferred.set(QStringLiteral("1"));
    addTna(done);
    addTna(Tna(4, c1, 30, 1, QStringLiteral("07012024"), QString(), QStringLiteral("13")));
    finishYear();

    const VsGrid* g = openCard(c1)->grid();
    ASSERT_EQ(g->Rows() > 6, true);
    EXPECT_EQ(g->TextMatrix(4, kKcReference), QStringLiteral("11"));
    EXPECT_EQ(g->TextMatrix(5, kKcReference), QStringLiteral("13"));
    EXPECT_EQ(g->TextMatrix(6, kKcMark), QString());
    EXPECT_DOUBLE_EQ(gKartisBalance, 130);
    EXPECT_EQ(gTnaFirstUntransferred, 1);
}

TEST_F(KartisCard, DocumentsNotYetInTheJournal) {
    const auto c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    const auto card = addCustomer(QStringLiteral("K1"), QStringLiteral("ישראכרט"), 960);
    addTna(Tna(2, c1, 100, 1, QStringLiteral("05012024"), QString(), QStringLiteral("500")));
    addTna(Tna(3, c1, 70, 0, QStringLiteral("20122024"), QStringLiteral("10012025"))); // due next year
    addTna(Tna(4, card, 80, 1, QStringLiteral("05012024"), QStringLiteral("15022024")));
    finishYear();

    frmShowKartis_LK* w = openCard(c1);
    const VsGrid* g = w->grid();
    ASSERT_EQ(w->lastMovementRow(), 5);
    EXPECT_EQ(Row(g, 4).mid(0, 7), (QStringList{"מ", "1", "חיובחק", "01", "05/01/2024", "500", "חיוב מחש'/קבלה"}));
    EXPECT_EQ(g->TextDisplay(4, kKcDebit), QStringLiteral("100.00"));
    EXPECT_EQ(g->TextMatrix(4, kKcKind), QStringLiteral("2"));
    EXPECT_EQ(Row(g, 5).mid(0, 7), (QStringList{"מ", "1", "4000", "01", "05/01/2024", "500", "פרטי מסמך"}));
    EXPECT_EQ(g->TextDisplay(5, kKcCredit), QStringLiteral("100.00"));
    EXPECT_EQ(g->TextDisplay(5, kKcBalance), QStringLiteral("0.00"));
    EXPECT_EQ(g->TextMatrix(5, kKcSide), QString());
    EXPECT_DOUBLE_EQ(gKartisDebitTotal, 100);
    EXPECT_DOUBLE_EQ(gKartisCreditTotal, 100);

    // A credit-card company's card dates the document by its due date and
    // keeps the month of the document in the entry-month column.
    const VsGrid* k = openCard(card)->grid();
    EXPECT_EQ(k->TextMatrix(4, kKcDate), QStringLiteral("15/02/2024"));
    EXPECT_EQ(k->TextMatrix(4, kKcMonth), QStringLiteral("01"));
    EXPECT_EQ(k->TextMatrix(4, kKcMonthKey), QStringLiteral("202402"));
}

// A receipt and a temporary receipt, each by a cheque due next month and
// one due next year, saved as the issuing window saves them: on this year's
// card of the customer each is the line of its cheque of next month, dated
// by its due date and in the month of its due date (the entry month the
// document's); neither has a line of its cheque due next year.
TEST_F(KartisCard, AReceiptsAndATemporaryReceiptsChequesAreOnTheCardByTheirDueDates) {
    const auto c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    gToday = QStringLiteral("15012024");
    gFirstNumbers.fill(0);
    OpenFileTna();
    struct Case {
        int kind;
        std::int32_t number;
        double nextMonth, nextYear;
        const char* due;         // of the cheque of next month
    } cases[] = {{kMismachKabala, 5001, 100, 200, "15/02/2024"}, {kMismachKbz, 7001, 300, 400, "20/02/2024"}};
    for (const Case& c : cases) {
        gFirstNumbers[std::size_t(c.kind - 1)] = c.number;
        OpenMismachKind(c.kind);
        ReceiptDocument r;
        r.head.customer = c1;
        r.head.forText1 = QStringLiteral("תשלום");
        r.rows = {Payment("2-המחאה", c.nextMonth, QString::fromLatin1(c.due)),
                  Payment("2-המחאה", c.nextYear, QString::fromLatin1(c.due).left(6) + QStringLiteral("2025"))};
        r.totalReceived = c.nextMonth + c.nextYear;
        ASSERT_EQ(SaveReceiptDocument(r), c.number);
    }
    CloseMismachFiles();
    finishYear();

    const VsGrid* g = openCard(c1)->grid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<int> rows;
        for (int r = kKartisFixedRows; r < g->Rows(); ++r)
            if (g->TextMatrix(r, kKcReference) == QString::number(c.number)) rows.push_back(r);
        ASSERT_EQ(rows.size(), 1u) << "the cheque due next year is not on this year's card";
        const int r = rows[0];
        EXPECT_EQ(g->TextMatrix(r, kKcMark), QStringLiteral("מ"));
        EXPECT_EQ(g->TextMatrix(r, kKcDate), QString::fromLatin1(c.due));
        EXPECT_EQ(g->TextMatrix(r, kKcMonthKey), QStringLiteral("202402"));
        EXPECT_EQ(g->TextMatrix(r, kKcMonth), QStringLiteral("01"));
        EXPECT_EQ(g->TextDisplay(r, kKcCredit), AmountText(c.nextMonth));
    }
    EXPECT_DOUBLE_EQ(gKartisCreditTotal, 100 + 300);
    EXPECT_DOUBLE_EQ(gKartisBalance, -400);
}

// The journal never books a delivery note: its row is on the card with no
// amount on either side, and the totals and the balance do not move.
TEST_F(KartisCard, ADeliveryNoteIsARowWithoutAmount) {
    const auto c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    addTna(Tna(4, c1, 590, 1, QStringLiteral("05012024"), QString(), QStringLiteral("31")));
    addTna(Tna(111, c1, 2360, 1, QStringLiteral("06012024"), QString(), QStringLiteral("32")));
    finishYear();

    frmShowKartis_LK* w = openCard(c1);
    const VsGrid* g = w->grid();
    ASSERT_EQ(w->lastMovementRow(), 5);
    EXPECT_EQ(Row(g, 5).mid(0, 6), (QStringList{"מ", "2", "4000", "01", "06/01/2024", "32"}));
    EXPECT_EQ(g->TextMatrix(5, kKcDebit), QString());
    EXPECT_EQ(g->TextMatrix(5, kKcCredit), QString());
    EXPECT_EQ(g->TextDisplay(5, kKcBalance), QStringLiteral("590.00"));
    EXPECT_DOUBLE_EQ(gKartisDebitTotal, 590);
    EXPECT_DOUBLE_EQ(gKartisCreditTotal, 0);
    EXPECT_DOUBLE_EQ(gKartisBalance, 590);
}

TEST_F(KartisCard, ADebitNoteIsADebitBeforeAndAfterItsTransfer) {
    const auto c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    const auto c2 = addCustomer(QStringLiteral("C2"), QStringLiteral("לקוח"));
    addTna(Tna(6, c1, 500, 1, QStringLiteral("05012024")));
    // The journal line the transfer makes of the same debit note.
    addKlt(Klt(c2, u"ח", 500, kAccSales, 1, QStringLiteral("05012024"), QString(), QStringLiteral("1001"), 6));
    finishYear();
    for (const auto account : {c1, c2}) {
        const VsGrid* g = openCard(account)->grid();
        EXPECT_EQ(g->TextDisplay(4, kKcDebit), QStringLiteral("500.00"));
        EXPECT_EQ(g->TextMatrix(4, kKcCredit), QString());
        EXPECT_EQ(g->TextMatrix(4, kKcSide), QStringLiteral("ח"));
    }
}

TEST_F(KartisCard, AnEmptyAccountIsReportedAndKeepsOnlyItsHeadings) {
    addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    const auto c2 = addCustomer(QStringLiteral("C2"), QStringLiteral("ריק"));
    addKlt(Klt(1, u"ח", 10, kAccSales, 1));
    addKlk(c2, 1000, 50, 1, QStringLiteral("01012024"));
    finishYear();
    const VsGrid* g = openCard(c2)->grid();
    EXPECT_EQ(g->Rows(), kKartisFixedRows);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("אין נתונים לכרטיס לקוח מספר 2\r\nריק"));
    EXPECT_EQ(ui.beeps, 1);
}

TEST_F(KartisCard, OpeningTheCardForAnotherAccountShowsThatAccount) {
    const auto c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("ראשון"));
    const auto c2 = addCustomer(QStringLiteral("C2"), QStringLiteral("שני"));
    addKlt(Klt(c1, u"ח", 10, kAccSales, 1));
    addKlt(Klt(c2, u"ז", 20, kAccSales, 1));
    finishYear();
    frmShowKartis_LK* first = openCard(c1);
    frmShowKartis_LK* again = openCard(c1);
    EXPECT_EQ(first, again);
    frmShowKartis_LK* second = openCard(c2);
    EXPECT_EQ(second, first); // one card window
    EXPECT_EQ(second->account(), c2);
    EXPECT_EQ(second->grid()->TextMatrix(1, 4), QStringLiteral("C2"));
    EXPECT_EQ(second->grid()->TextMatrix(4, kKcNumber), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(gKartisBalance, -20);
}

TEST_F(KartisCard, TaxWithheldByTheCustomer) {
    const auto c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    const auto c2 = addCustomer(QStringLiteral("C2"), QStringLiteral("לקוח"));
    addKlt(Klt(c1, u"ח", 1000, kAccSales, 1));
    addKlt(Klt(c2, u"ח", 1000, kAccSales, 1));
    addKlk(c1, 1000, 50, 2, QStringLiteral("15022024"));
    addKlk(c1, 900, 0.5, 2, QStringLiteral("15022024")); // 0.5 and less is not tax withheld
    addKlk(c2, 700, 30, 3, QStringLiteral("15032024"));
    addKlk(c1, 2000, 100.25, 3, QStringLiteral("20032024"));
    finishYear();

    const VsGrid* g = openCard(c1)->grid();
    int title = -1;
    for (int r = kKartisFixedRows; r < g->Rows(); ++r)
        if (g->TextMatrix(r, 0) == QStringLiteral("פרוט מס במקור שנוכה על ידי הלקוח")) title = r;
    ASSERT_GT(title, 0);
    EXPECT_EQ(g->TextMatrix(title, 8), QStringLiteral("פרוט מס במקור שנוכה על ידי הלקוח"));
    EXPECT_EQ(g->TextMatrix(title + 1, kKcDebit), QStringLiteral("ברוטו"));
    EXPECT_EQ(g->TextMatrix(title + 2, 0), QStringLiteral("מס' תנועה בקליטת מס במקור: 0002     חודש הקליטה: 02     "
                                                         "ז.פ. השיק: 15/02/2024"));
    EXPECT_EQ(g->TextMatrix(title + 2, kKcDebit), QStringLiteral("1,000.00"));
    EXPECT_TRUE(g->TextMatrix(title + 3, 0).startsWith(QStringLiteral("מס' תנועה בקליטת מס במקור: 0005 ")));
    EXPECT_EQ(Row(g, title + 4).mid(6, 3), (QStringList{"סך הכל", "3,000.00", "150.25"}));
    EXPECT_EQ(g->Rows(), title + 5);

    // With a single entry there is no total row.
    const VsGrid* g2 = openCard(c2)->grid();
    EXPECT_EQ(g2->TextMatrix(g2->Rows() - 1, kKcCredit), QStringLiteral("30.00"));
}

class KartisTrustCard : public KartisCard {
protected:
    KartisTrustCard() {
        // The index again, with the deposits and client-expenses accounts.
        gIndFile.close();
        file.drive().writeFile(file.path(QStringLiteral("ind")), QByteArray());
        writeIndex(true);
    }
};

TEST_F(KartisTrustCard, TheTrustLayoutKeepsTheSideOfEveryAmountInTheGrid) {
    const auto c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    addKlt(Klt(c1, u"ז", 1234.5, kAccPikadon, 1, QStringLiteral("01012024")));
    addKlt(Klt(c1, u"ח", 1234.5, kAccSales, 1, QStringLiteral("02012024")));
    addKlt(Klt(c1, u"ח", 200, kAccPikadon, 1, QStringLiteral("03012024")));
    finishYear();

    frmShowKartis_LK* w = openCard(c1);
    VsGrid* g = w->grid();
    ASSERT_TRUE(gKartisPikadon);
    EXPECT_FALSE(g->ColHidden(kKcFees));
    EXPECT_EQ(g->TextMatrix(2, kKcDebit), QStringLiteral("הוצאות  לקוח"));
    EXPECT_EQ(g->TextMatrix(3, kKcFees), QStringLiteral("חובה      זכות"));
    EXPECT_EQ(g->TextMatrix(4, kKcCredit), QStringLiteral("1234.50      "));
    EXPECT_EQ(g->Cell(CellProp::Alignment, 4, kKcCredit).toInt(), int(CellAlign::LeftCenter));
    EXPECT_EQ(KartisCellSide(g, 4, kKcCredit), QStringLiteral("ז"));
    EXPECT_EQ(g->TextMatrix(5, kKcFees), QStringLiteral("1234.5"));
    EXPECT_EQ(g->TextMatrix(4, kKcAmountKey), QString());
    EXPECT_EQ(g->TextDisplay(6, kKcBalance), QStringLiteral("200.00"));
    EXPECT_EQ(g->TextMatrix(6, kKcSide), QStringLiteral("ח"));

    // The first sort keeps the card as first built (in record order already).
    w->sortOption(0)->click();
    // The balance goes by the side kept with the amount, not by how the cell
    // is aligned.
    g->setCell(CellProp::Alignment, 4, kKcCredit, int(CellAlign::RightCenter));
    CalcKartisBalance(g, w->lastMovementRow(), true);
    EXPECT_DOUBLE_EQ(gKartisBalance, 200);
    // And the saved copy keeps it.
    ASSERT_TRUE(g->LoadGrid(QStringLiteral("kartis.gkr")));
    EXPECT_EQ(KartisCellSide(g, 4, kKcCredit), QStringLiteral("ז"));

    // Totals: debits and credits of each pair, then the nets.
    const int debitRow = FindDetails(g, QStringLiteral("סה'כ תנועות בחובה"));
    ASSERT_GT(debitRow, 0);
    EXPECT_EQ(g->TextMatrix(debitRow, kKcCredit), QStringLiteral("200"));
    EXPECT_EQ(g->TextMatrix(debitRow + 1, kKcCredit), QStringLiteral("1234.50      "));
    EXPECT_EQ(g->TextMatrix(debitRow + 1, kKcFees), QStringLiteral("0.00         "));
    const int net = FindDetails(g, QStringLiteral("יתרות נטו"));
    EXPECT_EQ(g->TextMatrix(net, kKcCredit), QStringLiteral("1034.50      "));
    EXPECT_EQ(g->Cell(CellProp::Alignment, net, kKcCredit).toInt(), int(CellAlign::LeftCenter));
    EXPECT_EQ(g->TextMatrix(net, kKcFees), QStringLiteral("1234.5"));
}

TEST_F(KartisCard, TheTrustLayoutNeedsADepositAccountAndTheYearsConsent) {
    gSysAccPikadon = gSysAccHotzLakoach = 0;
    EXPECT_FALSE(KartisTrustLayout());
    gSysAccPikadon = 7;
    EXPECT_TRUE(KartisTrustLayout());
    gSysAccPikadon = 0;
    gSysAccHotzLakoach = 8;
    EXPECT_TRUE(KartisTrustLayout());
    SetOptionFlag(gRecHgdrWin, HgdrFlag::chkKartis3, QChar('1'));
    EXPECT_FALSE(KartisTrustLayout());
}

TEST_F(KartisCard, ClosingGivesBackTheAccountAndTheKindOfTheIssuingWindow) {
    const auto c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    addKlt(Klt(c1, u"ח", 10, kAccSales, 1));
    finishYear();
    frmShowKartis_LK* w = openCard(c1);
    // Opening writes nothing; the first sort keeps the card as first built in
    // the station's working folder.
    const QString saved = HostPath(QStringLiteral("C:\\kem_win\\kartis.gkr"));
    EXPECT_FALSE(QFile::exists(saved));
    w->sortOption(2)->click();
    EXPECT_TRUE(QFile::exists(saved));
    gCallerFormName = QStringLiteral("frmHafaka");
    gHafakaKindSaved[0] = 11;
    gMismachKind = 4;
    w->close();
    EXPECT_EQ(gChosenLakoach, 0);
    EXPECT_EQ(gMismachKind, 11);
    EXPECT_EQ(gMismachLayout, 1);
    EXPECT_TRUE(gMismachHeadFile.isOpen());
    EXPECT_EQ(frmShowKartis_LK::current(), nullptr);
    CloseMismachFiles();
}

} // namespace

namespace {

class KartisChains : public KartisCard {
protected:
    // Customer 1 with movements at records 1, 3 and 5 (permanent) and 6
    // (draft); customer 2 in between; the customer chains built.
    void SetUp() override {
        c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
        c2 = addCustomer(QStringLiteral("C2"), QStringLiteral("אחר"));
        addKlt(Klt(c1, u"ח", 100, kAccSales, 1));
        addKlt(Klt(c2, u"ח", 7, kAccSales, 1));
        addKlt(Klt(c1, u"ז", 30, kAccKupa, 1));
        addKlt(Klt(c2, u"ז", 7, kAccKupa, 1));
        addKlt(Klt(c1, u"ח", 5, kAccSales, 1));
        addKlt(Klt(c1, u"ח", 1, kAccRent, 1));
        finishYear(6);
        RecalcItrotLK(); // chains 1..5
    }
    std::vector<std::int32_t> numbers() {
        auto year = KartisYear::Current(false);
        std::vector<std::int32_t> out;
        const auto card = BuildKartisCard(*year, c1, false);
        for (std::size_t i = 0; i < card.size(); ++i) out.push_back(card.line(i, year->rules()).number);
        return out;
    }
    std::int32_t c1 = 0, c2 = 0;
};

TEST_F(KartisChains, APermanentMovementWhoseCustomerWasCorrectedMovesToTheOtherCard) {
    RecMam mark{};
    gMamFile.read(3, mark);
    ASSERT_EQ(mark.special44(), 5);
    EXPECT_EQ(numbers(), (std::vector<std::int32_t>{1, 3, 5, 6}));

    // Record 2, chained to customer 2, is given to customer 1; the chains are
    // not rebuilt.
    RecKlt r{};
    gKltFile.read(2, r);
    r.misparlk = std::int16_t(c1);
    gKltFile.write(2, r);
    EXPECT_EQ(numbers(), (std::vector<std::int32_t>{1, 2, 3, 5, 6}));
    EXPECT_DOUBLE_EQ(gKartisDebitTotal, 113);

    // And the card window shows it on customer 1's card, not on customer 2's.
    const VsGrid* g = openCard(c1)->grid();
    EXPECT_EQ(frmShowKartis_LK::current()->lastMovementRow(), kKartisFixedRows + 4);
    EXPECT_DOUBLE_EQ(gKartisBalance, 83);
    g = openCard(c2)->grid();
    EXPECT_EQ(frmShowKartis_LK::current()->lastMovementRow(), kKartisFixedRows);
    EXPECT_EQ(g->TextMatrix(kKartisFixedRows, kKcNumber), QStringLiteral("4"));
}

} // namespace

namespace {

class KartisTrustTools : public KartisTrustCard {};

// A trust card built while an option is on: each amount keeps its side with
// its row, and the amount orders, whose keys the trust layout leaves empty,
// keep the first order.
TEST_F(KartisTrustTools, ACardBuiltWithAnOptionOnKeepsEachSideWithItsRow) {
    const auto other = addCustomer(QStringLiteral("C0"), QStringLiteral("לקוח אחר"));
    const auto c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    addKlt(Klt(c1, u"ז", 1234.5, kAccPikadon, 2, QStringLiteral("05022024")));
    addKlt(Klt(c1, u"ח", 200, kAccPikadon, 1, QStringLiteral("10012024")));
    addKlt(Klt(c1, u"ח", 34.5, kAccSales, 1, QStringLiteral("20012024")));
    addKlt(Klt(other, u"ח", 1, kAccSales, 1, QStringLiteral("10012024")));
    finishYear();
    const struct {
        int option;
        QStringList numbers;
    } cases[] = {
        {0, {"1", "2", "3"}},
        {5, {"2", "3", "1"}}, // the first order: entry month, then value date
        {6, {"2", "3", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        frmShowKartis_LK* w = openCard(other);
        w->sortOption(c.option)->click();
        ASSERT_EQ(openCard(c1), w);
        const VsGrid* g = w->grid();
        ASSERT_EQ(w->lastMovementRow(), kKartisFixedRows + 2);
        QStringList numbers;
        for (int r = kKartisFixedRows; r <= w->lastMovementRow(); ++r) {
            numbers << g->TextMatrix(r, kKcNumber);
            const bool credit = g->TextMatrix(r, kKcNumber) == QStringLiteral("1");
            // Deposits in their column, the sales in the fees'.
            const int col = g->TextMatrix(r, kKcNumber) == QStringLiteral("3") ? kKcFees : kKcCredit;
            EXPECT_EQ(KartisCellSide(g, r, col), credit ? QStringLiteral("ז") : QStringLiteral("ח")) << r;
            EXPECT_EQ(g->Cell(CellProp::Alignment, r, col).toInt(),
                      int(credit ? CellAlign::LeftCenter : CellAlign::RightCenter))
                << r;
        }
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(g->TextDisplay(w->lastMovementRow(), kKcBalance), QStringLiteral("1000.00"));
    }
}

TEST_F(KartisTrustTools, TheCutAndTheSubtotalsSumEachColumnBySide) {
    const auto c1 = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    addKlt(Klt(c1, u"ז", 1234.5, kAccPikadon, 1, QStringLiteral("10012024")));
    addKlt(Klt(c1, u"ח", 200, kAccPikadon, 1, QStringLiteral("20012024")));
    addKlt(Klt(c1, u"ח", 1234.5, kAccSales, 1, QStringLiteral("25012024")));
    addKlt(Klt(c1, u"ז", 34.5, kAccSales, 2, QStringLiteral("05022024")));
    finishYear();
    frmShowKartis_LK* w = openCard(c1);
    VsGrid* g = w->grid();
    ASSERT_TRUE(gKartisPikadon);

    // Subtotals by entry month: January nets deposits 1034.50 credit, fees
    // 1234.50 debit.
    w->sortOption(1)->click();
    w->cmdShowSTClick();
    const int jan = 7;
    ASSERT_TRUE(IsKartisSubtotalRow(g, jan));
    EXPECT_EQ(g->TextMatrix(jan, kKcCredit), QStringLiteral("1034.50      "));
    EXPECT_EQ(KartisCellSide(g, jan, kKcCredit), QStringLiteral("ז"));
    EXPECT_EQ(g->TextMatrix(jan, kKcFees), QStringLiteral("1234.5"));
    EXPECT_EQ(KartisCellSide(g, jan, kKcFees), QStringLiteral("ח"));
    w->cmdBitulSTClick();

    // A cut from February: the opening row carries January by side, and the
    // running balance goes on from it.
    w->fromDates()->setCurrentIndex(1);
    w->cmdIshurClick();
    EXPECT_EQ(g->TextMatrix(4, kKcDetails), QStringLiteral("יתרה קודמת"));
    EXPECT_EQ(g->TextMatrix(4, kKcCredit), QStringLiteral("1034.50      "));
    EXPECT_EQ(g->Cell(CellProp::Alignment, 4, kKcCredit).toInt(), int(CellAlign::LeftCenter));
    EXPECT_EQ(g->TextMatrix(4, kKcFees), QStringLiteral("1234.5"));
    EXPECT_EQ(g->TextDisplay(4, kKcBalance), QStringLiteral("200.00"));
    EXPECT_EQ(g->TextMatrix(4, kKcSide), QStringLiteral("ח"));
    EXPECT_EQ(g->TextDisplay(w->lastMovementRow(), kKcBalance), QStringLiteral("165.50"));
}

} // namespace
