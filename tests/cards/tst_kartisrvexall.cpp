// The printed cards of all income and expense accounts: the window, the
// chains and totals it rebuilds, and the printed cards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPointer>

#include "CardFixture.h"
#include "cards/frmHdpKartisRVEX_All.h"
#include "cards/kartisrvexall.h"
#include "masterdata/FormSupport.h"
#include "masterdata/indexglobals.h"
#include "printengine/PrintRecords.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/printglobals.h"
#include "support/Spool.h"

using namespace kem;
using namespace kem::test;

namespace {

// Fixture for the printing of all cards. Tests add movements, call finishYear() and then run(),
// which works the window; the results are read back from the stored chains and from the items of
// the print job.
class RvexAll : public ::testing::Test, public CardFixture {
protected:
    RvexAll() {
        // The probe answers false instead of asking the system for a default printer, so the runs
        // do not depend on the machine. The destructor puts an empty probe back.
        SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
        TiloPrintEngine::ResetRunWarnings();
        // The window takes its first choice of months from these two globals, so every test starts
        // from the whole year unless it sets them itself.
        gKltFirstMonth = 1;
        gKltLastMonth = 12;
    }
    ~RvexAll() override {
        // The window is held by a QPointer, which turns null when the window is destroyed, so this
        // does not touch one that is already gone.
        if (window) window->close();
        PrintEngine().Unload();
        gPrintForm = nullptr;
        SetDefaultPrinterProbe({});
    }
    // Adds a movement on the 10th of the month. Its reference is the number the record is about to
    // get, gKltCount + 1, so record 2 prints reference 2. Without a customer the side is left
    // blank.
    std::int32_t move(int account, double amount, double vat, int month, int customer = 0,
                      const QString& details = QStringLiteral("תנועה")) {
        RecKlt r = Klt(customer, customer ? u"ח" : u" ", amount, account, month,
                       QStringLiteral("10%1%2").arg(month, 2, 10, QChar('0')).arg(2024), details,
                       QStringLiteral("  %1").arg(gKltCount + 1));
        r.schoommam = vat;
        return addKlt(r);
    }
    // Reads the whole record and writes it back with only the type changed, so the chain and total
    // of the account are kept.
    void setType(std::int32_t account, const QString& type) {
        RecInd r{};
        gIndFile.read(account, r);
        r.type.set(type);
        gIndFile.write(account, r);
    }
    void openWindow() { window = new frmHdpKartisRVEX_All; }
    // Months are given from 1 and the lists count from 0. A window already open is used again, so
    // account and type choices made before the call, or in an earlier run, stay in force.
    void run(int fromMonth, int toMonth) {
        if (!window) openWindow();
        window->fromMonth()->setCurrentIndex(fromMonth - 1);
        window->toMonth()->setCurrentIndex(toMonth - 1);
        window->cmdIshurClick();
    }
    // The items of the print job that hold text, in order.
    static std::vector<RecPrintItem> spoolItems() {
        std::vector<RecPrintItem> items;
        for (const RecPrintItem& r : test::SpoolItems())
            if (test::IsSpoolText(r)) items.push_back(r);
        return items;
    }
    static QStringList spoolTexts() {
        QStringList t;
        for (const RecPrintItem& r : spoolItems()) t.append(r.Text.trimmed());
        return t;
    }
    // The chain of an account as stored: its movements and the total.
    static std::vector<std::int32_t> chain(std::int32_t account, double* total = nullptr) {
        RecInd a{};
        gIndFile.read(account, a);
        if (total) *total = a.total447;
        std::vector<std::int32_t> out;
        for (std::int32_t n = a.chainFirst; n > 0 && out.size() < 100;) {
            out.push_back(n);
            RecKlt r{};
            gKltFile.read(n, r);
            n = r.nextInd;
        }
        if (!out.empty()) {
            EXPECT_EQ(a.chainLast, out.back());
        }
        return out;
    }

    QPointer<frmHdpKartisRVEX_All> window;
};

TEST_F(RvexAll, TheWindowOpensOnEveryAccountTheJournalsMonthsAndEveryType) {
    gKltFirstMonth = 2;
    gKltLastMonth = 5;
    openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("הדפסת כרטסת הכנסות והוצאות"));
    EXPECT_EQ(window->fromAccount()->text(), QStringLiteral("1"));
    EXPECT_EQ(window->toAccount()->text(), QString::number(gIndCount));
    EXPECT_EQ(window->toAccount()->maxLength(), 3);
    EXPECT_EQ(window->fromMonth()->count(), 12);
    EXPECT_EQ(window->fromMonth()->currentText(), QStringLiteral("02 - פברואר"));
    EXPECT_EQ(window->toMonth()->currentText(), QStringLiteral("05 - מאי"));
    for (int n = 1; n <= 7; ++n) EXPECT_TRUE(window->type(n)->isChecked());
    EXPECT_EQ(window->type(6)->text(), QStringLiteral("6 - הכנסות פרטיות,פקדונות,הוצ לקוח ...."));

    // A double click on an account box picks the account from the index.
    SetModalRunner([](QDialog* d) {
        EXPECT_EQ(gIndFormMode, 2);
        gChosenIndAccount = 4;
        return d->result();
    });
    QLineEdit* to = window->toAccount();
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), to->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(to, &click);
    SetModalRunner(nullptr);
    EXPECT_EQ(to->text(), QStringLiteral("4"));
    // Only the box that was double-clicked takes the account; the other keeps its 1.
    EXPECT_EQ(window->fromAccount()->text(), QStringLiteral("1"));
}

TEST_F(RvexAll, MonthsInTheWrongOrderStopTheRunAndChangeNothing) {
    move(kAccSales, 100, 17, 1);
    finishYear();
    RecMam mark{};
    gMamFile.read(2, mark);
    // A rebuild writes its own value into special44, so the 99 would not survive one. Together
    // with the file copies taken after it, this shows that the months are checked before anything
    // is written.
    mark.special44() = 99;
    gMamFile.write(2, mark);
    const QByteArray klt = file.read(QStringLiteral("klt")), ind = file.read(QStringLiteral("ind")),
                     mam = file.read(QStringLiteral("mam"));
    run(3, 2);
    EXPECT_EQ(ui.lastText(), QStringLiteral("אסור ש 'עד חודש קליטה' יהיה נמוך מחודש קליטה קודם"));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(file.read(QStringLiteral("klt")), klt);
    EXPECT_EQ(file.read(QStringLiteral("ind")), ind);
    EXPECT_EQ(file.read(QStringLiteral("mam")), mam);
}

TEST_F(RvexAll, TheRunRebuildsEachAccountsChainOfItsPermanentMovementsAndItsTotal) {
    // Sales and rent interleaved, a movement of no account, then drafts.
    move(kAccSales, 100, 17, 1);
    move(kAccRent, 50, 0, 1);
    move(0, 5, 0, 1);
    move(kAccSales, 200, 34, 2);
    move(kAccRent, 70, 0, 2);
    move(kAccSales, 1, 0, 3); // 6: first draft
    move(kAccRent, 2, 0, 3);
    // Record 6 is the first draft, so records 1 to 5 are permanent and 6 and 7 must stay out of
    // chains and totals.
    finishYear(6);
    // Stale chains and a mark that claims more than there is.
    RecKlt stale{};
    gKltFile.read(1, stale);
    // Links sales movement 1 to record 5, a rent movement; left alone, the sales chain would run
    // into the wrong account.
    stale.nextInd = 5;
    gKltFile.write(1, stale);
    RecMam mark{};
    gMamFile.read(2, mark);
    // Claims that everything up to record 7 is chained already, drafts included. A run that
    // trusted it would add nothing and leave the bad link in place.
    mark.special44() = 7;
    gMamFile.write(2, mark);
    run(1, 12);

    double total = 0;
    // Sales are 100 + 200 = 300 and rent 50 + 70 = 120. Movement 3 has no account and is in
    // neither chain, and the drafts of 1 and 2 are not added.
    EXPECT_EQ(chain(kAccSales, &total), (std::vector<std::int32_t>{1, 4}));
    EXPECT_DOUBLE_EQ(total, 300);
    EXPECT_EQ(chain(kAccRent, &total), (std::vector<std::int32_t>{2, 5}));
    EXPECT_DOUBLE_EQ(total, 120);
    EXPECT_TRUE(chain(kAccKupa, &total).empty());
    EXPECT_DOUBLE_EQ(total, 0);
    gMamFile.read(2, mark);
    EXPECT_EQ(mark.special44(), 5); // first draft - 1
    // The drafts are printed, marked, on their accounts' cards.
    const QStringList t = spoolTexts();
    const qsizetype rent = t.indexOf(QStringLiteral("כרטיס מס' 2  שכירות       מחודש ינואר עד סוף חודש דצמבר 2024"));
    ASSERT_GE(rent, 0) << t.join(QLatin1Char('|')).toStdString();
    // The search begins at the heading of the rent card, so that it finds the number of draft 7
    // there; the text just before it must be the draft sign.
    const qsizetype draft = t.indexOf(QStringLiteral("7"), rent);
    ASSERT_GT(draft, rent);
    EXPECT_EQ(t[draft - 1], QStringLiteral("ט"));
}

// Stops a chain run when it starts giving the accounts their totals.
struct StopAtTotals : ChainProgress {
    void setVisible(bool) override {}
    void setRange(int, std::int32_t, std::int32_t, std::int32_t) override {}
    void setValue(int bar, std::int32_t) override {
        if (bar == 2) throw std::runtime_error("stopped");
    }
};

TEST_F(RvexAll, ARebuildBrokenOffIsRedoneInFullByTheNextUpdate) {
    // The accounts take turns, so account 1 gets records 1, 4, 7 and so on up to 28. Record 28 is
    // the first draft, which leaves it nine permanent movements, the last being 25.
    for (int i = 0; i < 30; ++i) move(1 + i % 3, 10 + i, 0, 1 + i % 12);
    finishYear(28);
    RebuildKartisChainsRVEX(nullptr);
    // The movements file after an undisturbed rebuild; the repaired file must match it byte for
    // byte at the end.
    const QByteArray clean = file.read(QStringLiteral("klt"));
    RecMam mark{};
    gMamFile.read(2, mark);
    ASSERT_EQ(mark.special44(), 27);

    // Stale chains and totals, and a rebuild broken off while it writes.
    for (std::int32_t a = 1; a <= 3; ++a) {
        RecInd r{};
        gIndFile.read(a, r);
        r.chainFirst = r.chainLast = 0;
        r.total447 = 999;
        gIndFile.write(a, r);
    }
    StopAtTotals stop;
    EXPECT_THROW(RebuildKartisChainsRVEX(&stop), std::runtime_error);
    gMamFile.read(2, mark);
    // The mark is 0 while a rebuild is under way and gets its value only when the work is done.
    // That is how a broken run can be told from a finished one.
    EXPECT_EQ(mark.special44(), 0);
    // The card's update then finds nothing to trust and chains from record 1.
    RecalcItrotRVEX();
    gMamFile.read(2, mark);
    EXPECT_EQ(mark.special44(), 27);
    EXPECT_EQ(chain(1), (std::vector<std::int32_t>{1, 4, 7, 10, 13, 16, 19, 22, 25}));
    EXPECT_EQ(file.read(QStringLiteral("klt")), clean);
}

TEST_F(RvexAll, ACardPrintsItsPeriodWithTheEarlierMovementsAndTheBalance) {
    const auto c = addCustomer(QStringLiteral("C1"), QStringLiteral("לקוח"));
    move(kAccSales, 1000, 170, 1);          // before the period
    move(kAccSales, 117, 17, 2, c);         // in it
    move(kAccSales, 234, 34, 3);            // in it
    move(kAccSales, 50, 0, 4);              // after it
    move(kAccRent, 30, 0, 1);               // rent: only before the period
    move(kAccKupa, 10, 0, 1);               // the cash box nets to 0 before the period
    move(kAccKupa, -10, 0, 1);
    move(kAccKupa, 5, 0, 2);
    finishYear();
    run(2, 3);
    const QStringList t = spoolTexts();
    const QString text = t.join(QLatin1Char('|'));
    EXPECT_TRUE(t.contains(QStringLiteral("כרטיס מס' 1  מכירות       מחודש פברואר עד סוף חודש מרץ 2024"))) << text.toStdString();
    // Rent has only earlier movements: no card; its sums reach no other card.
    EXPECT_FALSE(text.contains(QStringLiteral("שכירות")));
    // The search starts after the last column heading, so that a "2" in the title lines is not
    // taken for the movement number.
    const qsizetype first = t.indexOf(QStringLiteral("2"), t.indexOf(QStringLiteral("ללא מע\"מ")));
    ASSERT_GE(first, 0);
    // The texts of one printed line follow each other in the job: movement 2 with its date,
    // reference, details, customer 1, side and the three sums.
    EXPECT_EQ(t.mid(first, 10), (QStringList{"2", "2", "10/02/2024", "2", "תנועה", "1", "ח", "117.00", "17.00",
                                             "100.00"}));
    // A movement without a customer leaves the customer and side out.
    EXPECT_EQ(t.mid(first + 10, 8),
              (QStringList{"3", "3", "10/03/2024", "3", "תנועה", "234.00", "34.00", "200.00"}));
    const qsizetype totals = t.indexOf(QStringLiteral("סה\"כ לתקופה פברואר - מרץ 2024"));
    ASSERT_GE(totals, 0);
    // Only February and March count here: 117 + 234 = 351 and VAT 17 + 34 = 51.
    EXPECT_EQ(t.mid(totals + 1, 3), (QStringList{"351.00", "51.00", "300.00"}));
    EXPECT_EQ(t[totals + 4], QStringLiteral("תנועות קודמות מצטברות ליום 01/02/2024"));
    EXPECT_EQ(t.mid(totals + 5, 3), (QStringList{"1,000.00", "170.00", "830.00"}));
    EXPECT_EQ(t[totals + 11], QStringLiteral("יתרות לסוף חודש מרץ 2024"));
    // The period plus what came before it: 351 + 1000 = 1,351 and 51 + 170 = 221. April's 50 is
    // after the period and is not in the balance.
    EXPECT_EQ(t.mid(totals + 12, 3), (QStringList{"1,351.00", "221.00", "1,130.00"}));
    EXPECT_EQ(t.mid(totals + 15, 3), (QStringList{QString(10, '='), QString(10, '='), QString(10, '=')}));
    // The cash box nets to 0 before February: no earlier lines.
    const qsizetype kupa = t.indexOf(QStringLiteral("סה\"כ לתקופה פברואר - מרץ 2024"), totals + 1);
    ASSERT_GT(kupa, totals);
    // The closing double line comes right after the three period sums, where the sales card has
    // its earlier movements.
    EXPECT_EQ(t[kupa + 4], QString(10, '='));

    // One month: "לחודש"; from January no earlier lines.
    run(1, 1);
    const QStringList m = spoolTexts();
    EXPECT_TRUE(m.contains(QStringLiteral("כרטיס מס' 1  מכירות       לחודש ינואר 2024")));
    const qsizetype jan = m.indexOf(QStringLiteral("סה\"כ לחודש ינואר 2024"));
    ASSERT_GE(jan, 0);
    EXPECT_EQ(m[jan + 4], QString(10, '='));
    EXPECT_FALSE(m.join(QString()).contains(QStringLiteral("תנועות קודמות")));
}

TEST_F(RvexAll, TheRangeAndTheTypeBoxesChooseTheAccounts) {
    for (int a = 1; a <= 6; ++a) move(a, 10 * a, 0, 1);
    setType(kAccRent, QStringLiteral("2"));
    setType(kAccKzmanit, QStringLiteral(" ")); // no type: printed whatever the boxes
    finishYear();
    openWindow();
    // Leaves only type 2 on. Account 2 prints by its type and account 5 because its type is blank,
    // while 1 and 6 are left out.
    for (int n = 1; n <= 7; ++n) window->type(n)->setChecked(n == 2);
    run(1, 12);
    QString text = spoolTexts().join(QLatin1Char('|'));
    EXPECT_TRUE(text.contains(QStringLiteral("כרטיס מס' 2  שכירות"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("כרטיס מס' 5  ")));
    EXPECT_FALSE(text.contains(QStringLiteral("כרטיס מס' 1  ")));
    EXPECT_FALSE(text.contains(QStringLiteral("כרטיס מס' 6  ")));

    // With every type on again, the account range alone decides; both of its ends are printed.
    for (int n = 1; n <= 7; ++n) window->type(n)->setChecked(true);
    window->fromAccount()->setText(QStringLiteral("3"));
    window->toAccount()->setText(QStringLiteral("4"));
    run(1, 12);
    text = spoolTexts().join(QLatin1Char('|'));
    EXPECT_TRUE(text.contains(QStringLiteral("כרטיס מס' 3  ")));
    EXPECT_TRUE(text.contains(QStringLiteral("כרטיס מס' 4  ")));
    EXPECT_FALSE(text.contains(QStringLiteral("כרטיס מס' 2  ")));
    EXPECT_FALSE(text.contains(QStringLiteral("כרטיס מס' 5  ")));

    // An empty last box chooses no account: a job without a card.
    window->toAccount()->clear();
    run(1, 12);
    EXPECT_FALSE(spoolTexts().join(QString()).contains(QStringLiteral("כרטיס מס'")));
    EXPECT_FALSE(window.isNull()); // the window stays for another run
}

TEST_F(RvexAll, EveryPageStartsWithItsHeaderAndNothingRunsIntoTheFooter) {
    // Forty accounts of 1 to 40 lines each and earlier movements, so that
    // headings, lines and totals blocks all meet page ends somewhere.
    RecInd extra{};
    // The added accounts are copies of the sales record, so they have its type and pass the type
    // boxes, which are all on.
    gIndFile.read(kAccSales, extra);
    while (gIndFile.count() < 40) gIndFile.append(extra);
    // The global count has to follow the file, since the window takes its last account from it.
    gIndCount = gIndFile.count();
    for (int a = 1; a <= 40; ++a) move(a, 7, 0, 1);
    // Account a gets a lines, in turn in February and March, so the period holds 1 + 2 + ... + 40
    // = 820 movements besides the 40 of January.
    for (int a = 1; a <= 40; ++a)
        for (int i = 0; i < a; ++i) move(a, 100 + i, 0, 2 + i % 2);
    finishYear();
    run(2, 3);
    const std::vector<RecPrintItem> items = spoolItems();
    const float footer = PrintEngine().gCurrentYofPageNumber();
    int pages = 0, headers = 0, continued = 0;
    int page = 0;
    bool headingOnPage = false;
    for (const RecPrintItem& r : items) {
        const QString text = r.Text.trimmed();
        // A new page number means that this is the first text of the page, which has to be the
        // header. The heading flag starts afresh, so a heading on the page before does not count.
        if (r.Page != page) {
            page = r.Page;
            ++pages;
            headingOnPage = false;
            EXPECT_TRUE(text.contains(QStringLiteral("תאריך הדפסה:"))) << "page " << page << ": " << text.toStdString();
        }
        if (text.contains(QStringLiteral("תאריך הדפסה:"))) ++headers;
        if (text.startsWith(QStringLiteral("המשך כרטיס מס' "))) ++continued;
        if (text.startsWith(QStringLiteral("כרטיס מס' ")) || text.startsWith(QStringLiteral("המשך כרטיס מס' ")))
            headingOnPage = true;
        // Every amount of a card sits under a heading of its page.
        if (text.endsWith(QStringLiteral(".00"))) {
            EXPECT_TRUE(headingOnPage) << "page " << page;
        }
        // Items with another value here are placed relative to the page number line, so their Y
        // cannot be compared with the footer.
        if (r.YFromPageNumberLine == 0) {
            EXPECT_LT(r.Y, footer) << text.toStdString() << " page " << page;
        }
    }
    EXPECT_GT(pages, 2);

    // With the check on the first text of each page, equal counts mean that the header is there
    // exactly once per page.
    EXPECT_EQ(headers, pages);
    // At least one card must run over a page end, or the headings of continued cards would go
    // untested.
    EXPECT_GT(continued, 0);
}

// The captions depend only on the choice and the year text, so no fixture or files are needed.
// Equal months give the one-month wording; otherwise the heading spells the period out, while the
// totals line uses the short form with a dash.
TEST(RvexAllCaptions, OneMonthAndLongerPeriods) {
    RvexAllChoice c;
    c.fromMonth = c.toMonth = 4;
    EXPECT_EQ(RvexAllPeriodCaption(c, QStringLiteral("2024")), QStringLiteral("לחודש אפריל 2024"));
    EXPECT_EQ(RvexAllTotalsCaption(c, QStringLiteral("2024")), QStringLiteral("סה\"כ לחודש אפריל 2024"));
    c.toMonth = 6;
    EXPECT_EQ(RvexAllPeriodCaption(c, QStringLiteral("2024")), QStringLiteral("מחודש אפריל עד סוף חודש יוני 2024"));
    EXPECT_EQ(RvexAllTotalsCaption(c, QStringLiteral("2024")), QStringLiteral("סה\"כ לתקופה אפריל - יוני 2024"));
}

} // namespace
