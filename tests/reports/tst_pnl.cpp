// The profit and loss report: sums, layouts, closing sections and the
// stored net profit.
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>

#include "ReportFixture.h"
#include "platform/cp1255.h"
#include "printengine/ReportAdapters.h"
#include "reports/PnlReport.h"
#include "reports/RvSettings.h"
#include "reports/frmHdpRV.h"
#include "masterdata/frmKlitaIndex.h"
#include "platform/VsGrid.h"

using namespace kem;
using namespace kem::test;

namespace {

const QString kEnDash = QString(QChar(Cp1255ToUnicode(150)));

class PnlTest : public ReportTest {
protected:
    PnlTest() {
        gRvWorkingPapers = false;
        gRvStructure = 0;
    }
    ~PnlTest() override {
        gRvWorkingPapers = false;
        gRvStructure = 0;
    }

    // Sales, rent and electricity over months 1 to 3.
    void smallYear() {
        sales = addInd(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("מכירות"));
        rent = addInd(QStringLiteral("2"), QStringLiteral("200"), QStringLiteral("שכר דירה"));
        power = addInd(QStringLiteral("2"), QStringLiteral("201"), QStringLiteral("חשמל"));
        addKlt({1, sales, 117000, 17000, kCreditMark});
        addKlt({2, rent, 11700, 1700});
        addKlt({3, power, 5850, 850});
    }

    PnlPrintOptions months(int from, int to) {
        PnlPrintOptions o;
        o.fromIndex = from - 1;
        o.toIndex = to - 1;
        return o;
    }

    PnlRunResult run(PnlLayout layout, const PnlPrintOptions& o) {
        report = std::make_unique<PnlReport>();
        report->load(layout);
        return report->print(o);
    }

    std::int32_t storedNetProfit() {
        const QByteArray bytes = book.drive().readFile(gMismachPath + QStringLiteral("hgdr_WIN"));
        std::int32_t v = 0;
        std::memcpy(&v, bytes.constData() + 8129, 4);
        return v;
    }

    std::int32_t sales = 0, rent = 0, power = 0;
    std::unique_ptr<PnlReport> report;
};

} // namespace

TEST_F(PnlTest, MovementsAddByTheRulesOfTheirAccounts) {
    const std::int32_t opening = addInd(QStringLiteral("7"), QStringLiteral("י פתיחה"), QStringLiteral("יתרת פתיחה"));
    const std::int32_t expense = addInd(QStringLiteral("2"), QStringLiteral("300"), QStringLiteral("משרד"));
    const std::int32_t privateOut = addInd(QStringLiteral("7"), QStringLiteral("400"), QStringLiteral("פרטי"));
    const std::int32_t privateIn = addInd(QStringLiteral("6"), QStringLiteral("401"), QStringLiteral("פרטי הכנסה"));
    addKlt({2, opening, 500, 85, kDebitMark});
    addKlt({2, expense, 500, 85, kDebitMark});
    addKlt({3, privateOut, 0.005, 0});
    addKlt({3, privateOut, 0.01, 0});
    addKlt({4, privateIn, 117, 17});
    addKlt({13, expense, 1000, 0});   // no such month
    addKlt({4, 99, 1000, 0});         // no such account
    PnlReport r;
    r.load(PnlLayout::Regular);
    EXPECT_DOUBLE_EQ(r.monthSum(opening, 2), -500);
    EXPECT_DOUBLE_EQ(r.monthSum(expense, 2), 415);
    EXPECT_DOUBLE_EQ(r.monthSum(privateOut, 3), 0.01);
    EXPECT_DOUBLE_EQ(r.monthSum(privateIn, 4), 117);
    EXPECT_TRUE(r.TypeHasMovements[2]);
    EXPECT_TRUE(r.TypeHasMovements[7]);   // by the built-in account, not by the private one
    EXPECT_FALSE(r.TypeHasMovements[6]);
    EXPECT_EQ(gKltFirstMonth, 2);
    EXPECT_EQ(gKltLastMonth, 4);
}

TEST_F(PnlTest, LastYearCountsByThisYearsRules) {
    const std::int32_t opening = addInd(QStringLiteral("7"), QStringLiteral("י פתיחה"), QStringLiteral("יתרת פתיחה"));
    const std::int32_t privateOut = addInd(QStringLiteral("7"), QStringLiteral("400"), QStringLiteral("פרטי"));
    sales = addInd(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("מכירות"));
    addKlt({1, sales, 1170, 170, kCreditMark});
    writePrevYear<RecKlt>(QStringLiteral("klt"), {KltRecord({1, opening, 500, 85, kDebitMark}, 2023),
                                                  KltRecord({1, privateOut, 0.005, 0.001}, 2023),
                                                  KltRecord({1, sales, 2340, 340, kCreditMark}, 2023)});
    writePrevYear<RecInd>(QStringLiteral("ind"), {IndRecord(QStringLiteral("7"), QStringLiteral("י פתיחה"), {}),
                                                  IndRecord(QStringLiteral("7"), QStringLiteral("400"), {}),
                                                  IndRecord(QStringLiteral("1"), QStringLiteral("100"), {})});
    PnlPrintOptions o = months(1, 1);
    o.compare = true;
    ASSERT_EQ(run(PnlLayout::Regular, o), PnlRunResult::Printed);
    EXPECT_DOUBLE_EQ(report->PrevAccountSums[std::size_t(opening)], -500);
    EXPECT_DOUBLE_EQ(report->PrevAccountSums[std::size_t(privateOut)], 0);
    EXPECT_DOUBLE_EQ(report->PrevAccountSums[std::size_t(sales)], 2000);
}

TEST_F(PnlTest, RegularLayoutWithAStockDecreaseStoresAFullYearsProfit) {
    smallYear();
    PnlPrintOptions o = months(1, 3);
    o.openingStock = QStringLiteral("50000");
    o.closingStock = QStringLiteral("30000");
    ASSERT_EQ(run(PnlLayout::Regular, o), PnlRunResult::Printed);

    EXPECT_TRUE(has(QStringLiteral("דוח רווח והפסד")));
    EXPECT_TRUE(has(QStringLiteral("מחודש ינואר עד חודש מרץ 2024")));
    EXPECT_EQ(at(QStringLiteral("מכירות"), 8165), QStringLiteral("100,000"));
    EXPECT_EQ(at(QStringLiteral("שכר דירה"), 8165), QStringLiteral("10,000"));
    EXPECT_TRUE(has(QStringLiteral("ירידה במלאי")));
    const QString stockText = QString(QChar(Cp1255ToUnicode(254))) +
                              QStringLiteral("מלאי פתיחה בסך 50000 בניכוי מלאי סגירה בסך 30000");
    EXPECT_EQ(at(stockText, 8165), QStringLiteral("20,000"));
    // 100,000 - 15,000 + 30,000 - 50,000
    EXPECT_EQ(at(QStringLiteral("רווח נקי"), 8165), QStringLiteral("65,000"));
    EXPECT_EQ(report->NetProfit, 65000);
    // One income row: a single "-"; two expense rows: "–", the total, "-".
    EXPECT_EQ(rules(), QStringLiteral("-") + kEnDash + QStringLiteral("-") + kEnDash + QStringLiteral("="));
    EXPECT_EQ(at(QStringLiteral("חשמל"), 8165), QStringLiteral("5,000"));
    EXPECT_TRUE(has(QStringLiteral("15,000")));

    EXPECT_EQ(gRecHgdrWin.netProfit, 65000);
    EXPECT_EQ(storedNetProfit(), 65000);
    // The typed stock is kept for the next load and in the form-6111 record.
    RecMam first{};
    gMamFile.read(1, first);
    EXPECT_EQ(first.n516, 50000);
    EXPECT_EQ(first.n520, 30000);
    gRhnFile.read(1, gRecRhn);
    EXPECT_EQ(gRecRhn.amount[10], 50000);
    EXPECT_EQ(gRecRhn.amount[11], 30000);
    EXPECT_EQ(gRvPreviewKind, 1);

    // Over part of the journal's months nothing is stored.
    PnlPrintOptions part = months(1, 2);
    ASSERT_EQ(run(PnlLayout::Regular, part), PnlRunResult::Printed);
    EXPECT_EQ(report->NetProfit, 90000);
    EXPECT_EQ(storedNetProfit(), 65000);
}

TEST_F(PnlTest, TheStockTypedIsStoredEvenAsZero) {
    smallYear();
    RecMam first{};
    gMamFile.read(1, first);
    first.n516 = 1000;
    first.n520 = 800;
    gMamFile.write(1, first);
    {
        QPointer<frmHdpRV> w = new frmHdpRV;
        EXPECT_EQ(w->txtMlaiPtiha->text(), QStringLiteral("1000"));
        EXPECT_EQ(w->txtMlaiSgira->text(), QStringLiteral("800"));
        EXPECT_EQ(w->cboFromMonth->currentText(), QStringLiteral("01 - ינואר"));
        EXPECT_EQ(w->cboToMonth->currentIndex(), 2);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("הדפסת דוח רווח והפסד - מבנה רגיל"));
        w->txtMlaiPtiha->setText(QStringLiteral("0"));
        w->txtMlaiSgira->setText(QStringLiteral("0"));
        w->cmdPrint_Click();
        // A print that runs to its end closes the window.
        flushDeletes();
        EXPECT_TRUE(w.isNull());
    }
    gMamFile.read(1, first);
    EXPECT_EQ(first.n516, 0);
    EXPECT_EQ(first.n520, 0);
    gRhnFile.read(1, gRecRhn);
    EXPECT_EQ(gRecRhn.amount[10], 0);
    EXPECT_EQ(gRecRhn.amount[11], 0);
    EXPECT_FALSE(has(QStringLiteral("ירידה במלאי")));
}

TEST_F(PnlTest, TheEndMonthBeforeTheStartIsRefused) {
    smallYear();
    EXPECT_EQ(run(PnlLayout::Regular, months(3, 2)), PnlRunResult::MonthsRefused);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(ui.shown.size(), 1);
    RecMam first{};
    gMamFile.read(1, first);
    EXPECT_EQ(first.n516, 0);
}

TEST_F(PnlTest, RowsNeedMoreThanAnAgoraAndCapitalGainsFollowTheNetLine) {
    smallYear();
    const std::int32_t tiny = addInd(QStringLiteral("2"), QStringLiteral("202"), QStringLiteral("זעיר"));
    const std::int32_t small = addInd(QStringLiteral("2"), QStringLiteral("203"), QStringLiteral("קטן"));
    addKlt({3, tiny, 0.008, 0});
    addKlt({3, small, -0.009, 0});
    OpenFileRhn();
    gRhnFile.read(1, gRecRhn);
    gRecRhn.amount[0] = 5000;   // a capital gain on fixed assets
    gRhnFile.write(1, gRecRhn);
    ASSERT_EQ(run(PnlLayout::Regular, months(1, 3)), PnlRunResult::Printed);
    EXPECT_FALSE(has(QStringLiteral("זעיר")));
    EXPECT_TRUE(has(QStringLiteral("קטן")));
    EXPECT_TRUE(has(QStringLiteral("רווח נקי לפני הכנסות אחרות")));
    EXPECT_EQ(at(QStringLiteral("רווח נקי לפני הכנסות אחרות"), 8165), QStringLiteral("85,000"));
    EXPECT_EQ(at(QStringLiteral("רווח הון ממימוש רכוש קבוע"), 8165), QStringLiteral("5,000"));
    EXPECT_EQ(at(QStringLiteral("רווח נקי"), 8165), QStringLiteral("90,000"));
    EXPECT_EQ(report->NetProfit, 90000);
}

TEST_F(PnlTest, ComparisonColumnsAndChangePercentages) {
    smallYear();
    writePrevYear<RecKlt>(QStringLiteral("klt"), {KltRecord({1, sales, 93600, 13600, kCreditMark}, 2023),
                                                  KltRecord({2, power, 11700, 1700}, 2023)});
    writePrevYear<RecInd>(QStringLiteral("ind"), {IndRecord(QStringLiteral("1"), {}, {}),
                                                  IndRecord(QStringLiteral("2"), {}, {}),
                                                  IndRecord(QStringLiteral("2"), {}, {})});
    RecMam prevStock{};
    prevStock.n516 = 10000;
    prevStock.n520 = 12000;
    writePrevYear<RecMam>(QStringLiteral("mam"), {prevStock});
    {
        frmHdpRV w;
        EXPECT_TRUE(w.fraHashvaa->isVisibleTo(&w));
        EXPECT_TRUE(w.chkHashvaa->isEnabled());
        w.setAttribute(Qt::WA_DeleteOnClose, false);
    }
    PnlPrintOptions o = months(1, 3);
    o.compare = true;
    o.changeColumn = true;
    o.openingStock = QStringLiteral("50000");
    o.closingStock = QStringLiteral("30000");
    ASSERT_EQ(run(PnlLayout::Regular, o), PnlRunResult::Printed);
    EXPECT_EQ(at(QStringLiteral("מכירות"), 6861), QStringLiteral("100,000"));
    EXPECT_EQ(at(QStringLiteral("מכירות"), 8165), QStringLiteral("80,000"));
    EXPECT_EQ(at(QStringLiteral("מכירות"), 9355), QStringLiteral("25.00"));
    EXPECT_EQ(at(QStringLiteral("חשמל"), 9355), QStringLiteral("50.00-"));
    // A rent account with figures this year only: no change.
    EXPECT_EQ(at(QStringLiteral("שכר דירה"), 9355), QString());
    EXPECT_TRUE(has(QStringLiteral("ירידה במלאי (אשתקד עלייה)")));
    const QString stockText = QString(QChar(Cp1255ToUnicode(254))) +
                              QStringLiteral("מלאי פתיחה בסך 50000 בניכוי מלאי סגירה בסך 30000");
    EXPECT_EQ(at(stockText, 8165), QStringLiteral("2,000-"));
    // 80,000 - 10,000 + 12,000 - 10,000
    EXPECT_EQ(report->PrevNetProfit, 72000);
    EXPECT_TRUE(has(QStringLiteral("2023")));
}

TEST_F(PnlTest, ARowOfThePreviewOpensTheCardOfItsYear) {
    smallYear();
    writePrevYear<RecKlt>(QStringLiteral("klt"), {KltRecord({1, sales, 93600, 13600, kCreditMark}, 2023)});
    writePrevYear<RecInd>(QStringLiteral("ind"), {IndRecord(QStringLiteral("1"), {}, {})});
    PnlPrintOptions o = months(1, 3);
    o.compare = true;
    ASSERT_EQ(run(PnlLayout::Regular, o), PnlRunResult::Printed);
    const SpoolText row = find(QStringLiteral("מכירות")).at(0);
    const TiloPrintEngine& e = PrintEngine();
    EXPECT_EQ(e.HotRows.code(row.page, 1, int(row.y) + 10), sales);
    EXPECT_EQ(e.HotRows.code(row.page, 2, int(row.y) + 10), sales);

    std::vector<QString> shown;
    GetKartisPreviewHooks().ShowKartisRvex = [&] {
        shown.push_back(gShnatMas + QStringLiteral(":") + QString::number(gKartisYearKind) + QStringLiteral(":") +
                        QString::number(gKartisRvexAccount));
    };
    ShowKartisFromPreview(e.HotRows.code(row.page, 1, int(row.y) + 10), 1);
    ShowKartisFromPreview(e.HotRows.code(row.page, 2, int(row.y) + 10), 2);
    ASSERT_EQ(shown.size(), 2u);
    // The previous year's card reads that year's files; the program stays in its year.
    EXPECT_EQ(shown[0], QStringLiteral("2024:0:%1").arg(sales));
    EXPECT_EQ(shown[1], QStringLiteral("2024:2:%1").arg(sales));
    EXPECT_EQ(gShnatMas, QStringLiteral("2024"));
}

TEST_F(PnlTest, WorkingPapersNumberTheAccountsAndLeaveSpacingRows) {
    smallYear();
    RvWpSpacingRows(gRecHgdrWin) = 60;
    SaveHagdarotRecord();
    gRvWorkingPapers = true;
    {
        QPointer<frmHdpRV> w = new frmHdpRV;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("הדפסת ניירות עבודה לדוח רווח והפסד"));
        EXPECT_EQ(w->cboShoorotRevah->currentText(), QStringLiteral("4"));
        EXPECT_EQ(RvWpSpacingRows(gRecHgdrWin), 4);
        EXPECT_FALSE(w->fraHashvaa->isVisibleTo(w));
        w->cboShoorotRevah->setCurrentIndex(2);
        emit w->cboShoorotRevah->activated(2);
        w->cmdPrint_Click();
        flushDeletes();
        EXPECT_TRUE(w.isNull());
    }
    EXPECT_EQ(RvWpSpacingRows(gRecHgdrWin), 2);
    EXPECT_FALSE(gRvWorkingPapers);
    EXPECT_TRUE(has(QStringLiteral("ניירות עבודה לדוח רווח והפסד")));
    EXPECT_TRUE(has(QStringLiteral("שכר דירה  (קוד %1)").arg(rent)));
    // Two ruled rows after each of the three account rows and the two
    // information lines (advances, last movement); no single rule after the
    // lone income account.
    int across = 0;
    for (const RecPrintItem& r : items())
        if (r.Kind == KindCharRuleNewLine && r.Special == SpecialRuleAcross) ++across;
    EXPECT_EQ(across, 10);
    EXPECT_EQ(rules().count(QChar('-')), 1);   // the expenses' total only
    bool pageNumbers = false;
    for (const RecPrintItem& r : items())
        if (r.FooterMark == 3) pageNumbers = true;
    EXPECT_TRUE(pageNumbers);
}

TEST_F(PnlTest, ALongIncomeListBreaksItsPages) {
    for (int i = 1; i <= 90; ++i) {
        const std::int32_t a = addInd(QStringLiteral("1"), QString::number(i), QStringLiteral("הכנסה %1").arg(i));
        addKlt({1, a, 100.0 * i, 0, kCreditMark});
    }
    ASSERT_EQ(run(PnlLayout::Regular, months(1, 1)), PnlRunResult::Printed);
    EXPECT_GT(pages(), 1);
    EXPECT_TRUE(has(QStringLiteral("דוח רווח והפסד - המשך")));
    const float limit = PrintEngine().gCurrentYofPageNumber();
    for (const SpoolText& t : texts()) EXPECT_LT(t.y, limit) << t.text.toStdString();
    // The last account continues in the rows' style.
    EXPECT_TRUE(has(QStringLiteral("הכנסה 90")));
}

TEST_F(PnlTest, RemarkLinesPrintTrimmedAndBreakPagesToo) {
    smallYear();
    gRecHgdrWin.rvSetting8265.set(kRvPrintRemarksOn);
    for (int i = 0; i < 10; ++i) gRecHgdrWin.rvRemarks[i].set(i % 2 ? QString() : QStringLiteral("  הערה %1 ").arg(i + 1));
    SaveHagdarotRecord();
    ASSERT_EQ(run(PnlLayout::Regular, months(1, 3)), PnlRunResult::Printed);
    const auto first = find(QStringLiteral("הערה 1")), third = find(QStringLiteral("הערה 3"));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_GT(third[0].y, first[0].y);
    // Remark 3 comes right under remark 1 on the next line.
    const float lineStep = third[0].y - first[0].y;
    EXPECT_LT(lineStep, 400);

    // With the page nearly full, the remarks go on to a new page.
    for (int n = 30; n < 60; ++n) {
        const std::int32_t a = addInd(QStringLiteral("2"), QString::number(1000 + n), QStringLiteral("הוצאה %1").arg(n));
        addKlt({2, a, 100, 0});
        ASSERT_EQ(run(PnlLayout::Regular, months(1, 3)), PnlRunResult::Printed);
        const float limit = PrintEngine().gCurrentYofPageNumber();
        for (const SpoolText& t : texts()) ASSERT_LT(t.y, limit) << n << " " << t.text.toStdString();
    }
}

TEST_F(PnlTest, CommercialStructureWithAnAutomaticClosingStock) {
    sales = addInd(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("מכירות סחורה"), QStringLiteral("1"));
    const std::int32_t purchases =
        addInd(QStringLiteral("2"), QStringLiteral("200"), QStringLiteral("קניות"), QStringLiteral("2"));
    rent = addInd(QStringLiteral("2"), QStringLiteral("300"), QStringLiteral("שכר דירה"), QString());
    addKlt({1, sales, 117000, 17000, kCreditMark});
    addKlt({1, purchases, 93600, 13600});
    addKlt({2, rent, 11700, 1700});
    gRvStructure = 1;
    PnlPrintOptions o = months(1, 2);
    o.openingStock = QStringLiteral("10000");
    o.grossPercent = true;
    o.profitPercent = QStringLiteral("25");
    o.details = {true, false, true, false};
    ASSERT_EQ(run(PnlLayout::Commercial, o), PnlRunResult::Printed);
    // The blank group of a type-2 account became "3" in the index.
    RecInd rec{};
    gIndFile.read(rent, rec);
    EXPECT_EQ(rec.reportGroup.str(), QStringLiteral("3"));

    EXPECT_EQ(at(QStringLiteral("מכירות (פרוט 1)"), 8165), QStringLiteral("100,000"));
    EXPECT_EQ(at(QStringLiteral("מכירות (פרוט 1)"), 8165 - 850), QStringLiteral("100.00%"));
    // 25% of the sales: gross profit 25,000, cost 75,000, closing stock
    // 10,000 + 80,000 - 75,000.
    EXPECT_EQ(report->ClosingStock, 15000);
    EXPECT_EQ(at(QStringLiteral("רווח גולמי"), 8165), QStringLiteral("25,000"));
    EXPECT_EQ(at(QStringLiteral("רווח גולמי"), 8165 - 850), QStringLiteral("25.00%"));
    EXPECT_EQ(at(QStringLiteral("סך עלות המכירות"), 8165), QStringLiteral("75,000"));
    EXPECT_EQ(at(QStringLiteral("רווח נקי"), 8165), QStringLiteral("15,000"));
    EXPECT_EQ(report->NetProfit, 15000);
    EXPECT_EQ(gRvPreviewKind, 2);
    // The typed closing stock stays stored.
    RecMam first{};
    gMamFile.read(1, first);
    EXPECT_EQ(first.n520, 0);
    // The detail list of sales; the finance list is left out without a number.
    EXPECT_TRUE(has(QStringLiteral("פרוטים לדוח רווח והפסד")));
    EXPECT_TRUE(has(QStringLiteral("מכירות - פרוט 1")));
    EXPECT_FALSE(has(QStringLiteral("הוצאות מימון - פרוט 2")));
}

// Accounts added in the index editor take the group of their type: an
// expense is listed under the general expenses and a fixed asset is left out,
// neither is counted as sales.
TEST_F(PnlTest, AccountsAddedInTheIndexEditorTakeTheGroupOfTheirType) {
    sales = addInd(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("מכירות סחורה"), QStringLiteral("1"));
    const std::int32_t purchases =
        addInd(QStringLiteral("2"), QStringLiteral("200"), QStringLiteral("קניות"), QStringLiteral("2"));
    {
        QPointer<frmKlitaIndex> w = frmKlitaIndex::Open();
        VsGrid* g = w->grid();
        const auto type = [g](int row, int col, const QString& text) {
            g->Select(row, col);
            g->EditCell();
            g->setEditText(text);
            g->FinishEditing();
        };
        const struct {
            const char *type, *code, *name;
        } added[] = {{"2-הוצאות", "300", "שכר דירה"}, {"3-רכוש קבוע", "400", "מחשב"}};
        int r = kIndFixedRows + 1;
        for (const auto& a : added) {
            g->Select(r, kIndColGroup);
            w->EnterStep(); // a new row, of type 1 in the sales group
            ++r;
            type(r, kIndColType, QString::fromUtf8(a.type));
            type(r, kIndColCode, QString::fromUtf8(a.code));
            type(r, kIndColName, QString::fromUtf8(a.name));
        }
        w->close();
        flushDeletes();
    }
    ASSERT_EQ(gIndCount, 4);
    rent = 3;
    const std::int32_t computer = 4;
    addKlt({1, sales, 10000, 0, kCreditMark});
    addKlt({1, purchases, 4000, 0});
    addKlt({1, rent, 1000, 0});
    addKlt({1, computer, 3000, 0});
    ASSERT_EQ(run(PnlLayout::Commercial, months(1, 1)), PnlRunResult::Printed);
    EXPECT_EQ(at(QStringLiteral("מכירות"), 8165), QStringLiteral("10,000"));
    EXPECT_EQ(at(QStringLiteral("רווח גולמי"), 8165), QStringLiteral("6,000"));
    EXPECT_EQ(at(QStringLiteral("שכר דירה"), 8165), QStringLiteral("1,000"));
    EXPECT_EQ(at(QStringLiteral("רווח נקי"), 8165), QStringLiteral("5,000"));
    EXPECT_EQ(report->NetProfit, 5000);
    EXPECT_EQ(find(QStringLiteral("מחשב")).size(), 1u); // among the information items only
}

TEST_F(PnlTest, AProfitPercentOnTheCostOfSalesIsAMarkup) {
    sales = addInd(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("מכירות סחורה"), QStringLiteral("1"));
    const std::int32_t purchases =
        addInd(QStringLiteral("2"), QStringLiteral("200"), QStringLiteral("קניות"), QStringLiteral("2"));
    addKlt({1, sales, 100000, 0, kCreditMark});
    addKlt({1, purchases, 80000, 0});
    PnlPrintOptions o = months(1, 1);
    o.profitPercent = QStringLiteral("25");
    o.bySales = false;
    ASSERT_EQ(run(PnlLayout::Commercial, o), PnlRunResult::Printed);
    // Cost 80,000 with a 25% markup sells for 100,000.
    EXPECT_EQ(at(QStringLiteral("רווח גולמי"), 8165), QStringLiteral("20,000"));
    EXPECT_EQ(report->ClosingStock, 0);

    // 80% and more is asked about; "No" keeps the typed stock.
    ui.answer(kMsgNo);
    o.profitPercent = QStringLiteral("80");
    o.closingStock = QStringLiteral("7");
    ASSERT_EQ(run(PnlLayout::Commercial, o), PnlRunResult::Printed);
    EXPECT_EQ(report->ClosingStock, 7);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("קבעת % רווח בשיעור 80%")));
}

TEST_F(PnlTest, CommercialWithoutPurchasesFallsBackToTheRegularLayout) {
    smallYear();
    gRvStructure = 1;
    frmHdpRV w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(w.report().layout(), PnlLayout::Regular);
    EXPECT_EQ(gRvStructure, 0);
    EXPECT_TRUE(ui.shown.front().text.contains(QStringLiteral("ביקשת דוח רווח והפסד במבנה של עסק מסחרי")));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("הדפסת דוח רווח והפסד - מבנה רגיל"));
}

TEST_F(PnlTest, PartnersShareTheProfitToTheShekel) {
    sales = addInd(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("מכירות"));
    addKlt({1, sales, 1001, 0, kCreditMark});
    gBusinessKind = QStringLiteral("3");
    gRecHgdrWin.partnerName[0].set(QStringLiteral("ראובן"));
    gRecHgdrWin.partnerShare[0].set(QStringLiteral("50"));
    gRecHgdrWin.partnerTikMas[0].set(QStringLiteral("123456782"));
    gRecHgdrWin.partnerName[1].set(QStringLiteral("שמעון"));
    gRecHgdrWin.partnerShare[1].set(QStringLiteral("50"));
    gRecHgdrWin.partnerTikMas[1].set(QStringLiteral("234567891"));
    SaveHagdarotRecord();
    ASSERT_EQ(run(PnlLayout::Regular, months(1, 1)), PnlRunResult::Printed);
    EXPECT_TRUE(has(QStringLiteral("חלוקת הרווח הנקי לשותפים")));
    EXPECT_EQ(at(QStringLiteral("ראובן (50%) - ת.ז. 123456782"), 8165), QStringLiteral("500"));
    EXPECT_EQ(at(QStringLiteral("שמעון (50%) - ת.ז. 234567891"), 8165), QStringLiteral("501"));
}

TEST_F(PnlTest, PartnersWhoseSharesDoNotMakeAHundredAreRefused) {
    sales = addInd(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("מכירות"));
    addKlt({1, sales, 1000, 0, kCreditMark});
    gBusinessKind = QStringLiteral("3");
    for (int p = 0; p < 2; ++p) {
        gRecHgdrWin.partnerName[p].set(QStringLiteral("שותף %1").arg(p + 1));
        gRecHgdrWin.partnerShare[p].set(p == 0 ? QStringLiteral("60") : QStringLiteral("30"));
    }
    SaveHagdarotRecord();
    EXPECT_EQ(run(PnlLayout::Regular, months(1, 1)), PnlRunResult::PartnersRefused);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("סך אחוזי השותפים אינו 100%")));
    EXPECT_FALSE(has(QStringLiteral("חלוקת הרווח הנקי לשותפים")));
    // The full-range profit was stored before the partners' section.
    EXPECT_EQ(storedNetProfit(), 1000);

    // A single partner of 100% takes no part: no partners at all.
    gRecHgdrWin.partnerName[1].clear();
    gRecHgdrWin.partnerShare[0].set(QStringLiteral("100"));
    SaveHagdarotRecord();
    EXPECT_EQ(run(PnlLayout::Regular, months(1, 1)), PnlRunResult::PartnersRefused);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("אולם לא מוגדרים כלל שותפים")));
}

TEST_F(PnlTest, InformationItemsAdvancesWithholdingAndTheLastMovement) {
    smallYear();
    const std::int32_t asset = addInd(QStringLiteral("3"), QStringLiteral("500"), QStringLiteral("מחשב"));
    addKlt({2, asset, 5850, 850});
    for (int m = 1; m <= 3; ++m) {
        RecMam rec{};
        gMamFile.read(m, rec);
        rec.n[26] = 1000;   // advance due
        rec.n[25] = 100;    // offset
        std::memset(&rec.n524, ' ', 4);   // written before the field existed
        gMamFile.write(m, rec);
    }
    gMakorKind = 1;
    OpenFileNikooiMakor();
    RecKlk k{};
    std::memset(&k, 0, sizeof k);
    k.month = 2;
    k.tax = 250.5;
    gMakorFile.append(k);
    ASSERT_EQ(run(PnlLayout::Regular, months(1, 3)), PnlRunResult::Printed);
    EXPECT_TRUE(has(QStringLiteral("סעיפי אינפורמציה לתקופת דוח רווח והפסד המוגדרת לעיל")));
    EXPECT_EQ(at(QStringLiteral("מחשב"), 8165), QStringLiteral("5,000"));
    EXPECT_EQ(at(QStringLiteral("מקדמות ששולמו למס הכנסה"), 8165), QStringLiteral("2,700"));
    RecMam rec{};
    gMamFile.read(2, rec);
    EXPECT_EQ(rec.n524, 0);
    EXPECT_EQ(at(QStringLiteral("סכומי מס במקור שנוכו על ידי לקוחות"), 8165), QStringLiteral("250"));
    EXPECT_FALSE(has(QStringLiteral("סכומי מס במקור שנוכו לספקים/קבלני משנה")));
    EXPECT_TRUE(has(QStringLiteral("מספר תנועה אחרונה של קליטת הכנסות והוצאות הינו 4")));
}

TEST_F(PnlTest, CommercialFinanceIncomeAddsToTheResult) {
    sales = addInd(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("מכירות סחורה"), QStringLiteral("1"));
    const std::int32_t purchases =
        addInd(QStringLiteral("2"), QStringLiteral("200"), QStringLiteral("קניות"), QStringLiteral("2"));
    rent = addInd(QStringLiteral("2"), QStringLiteral("300"), QStringLiteral("שכר דירה"), QStringLiteral("3"));
    const std::int32_t interest =
        addInd(QStringLiteral("4"), QStringLiteral("400"), QStringLiteral("ריבית"), QStringLiteral("4"));
    addKlt({1, sales, 10000, 0, kCreditMark});
    addKlt({1, purchases, 4000, 0});
    addKlt({1, rent, 1000, 0});
    addKlt({1, interest, -1200, 0, kCreditMark});
    ASSERT_EQ(run(PnlLayout::Commercial, months(1, 1)), PnlRunResult::Printed);
    EXPECT_EQ(at(QStringLiteral("רווח מהפעלה"), 8165), QStringLiteral("5,000"));
    EXPECT_EQ(at(QStringLiteral("הכנסות מימון"), 8165), QStringLiteral("1,200"));
    EXPECT_EQ(at(QStringLiteral("רווח נקי"), 8165), QStringLiteral("6,200"));
    EXPECT_EQ(report->NetProfit, 6200);
    // The general expense row opens the account's card.
    const SpoolText row = find(QStringLiteral("שכר דירה")).at(0);
    EXPECT_EQ(PrintEngine().HotRows.code(row.page, 1, int(row.y) + 10), rent);
}
