// Partners of a partnership, the periodic income-tax advance and the annual
// advances comparison.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "shell/MDIRashi.h"
#include "support/WindowGeometry.h"

#include "VatFixture.h"
#include "platform/VsGrid.h"
#include "shared/referencetables.h"
#include "vat/AdvanceCompare.h"
#include "vat/Advances.h"
#include "vat/frmHdpMikdamotCompare.h"
#include "vat/frmHdpMikdamotMH.h"
#include "vat/frmShootafim.h"
#include "vat/globals.h"

using namespace kem;
using namespace kem::test;

namespace {

enum Account { Income = 1, Expense = 2 };

class AdvancesTest : public ::testing::Test, public VatFixture {
protected:
    AdvancesTest() {
        gRecHgdrWin.advanceRate.set(QStringLiteral("5"));
        gRecHgdrWin.fiscalYearEnd.set(QStringLiteral("3112"));
        gHagdarotFile.open(gMismachPath + QStringLiteral("hgdr_WIN"), int(sizeof(RecHgdrWin)));
        gHagdarotFile.write(1, gRecHgdrWin);
        gShootafimChooseMode = false;
        gChosenShootaf = 0;
    }
    ~AdvancesTest() override { gShootafimChooseMode = false; }

    // Tax withheld by customers: (month, tax) entries of klk.
    void withheld(const std::vector<std::pair<int, double>>& entries) {
        gMakorKind = 1;
        OpenFileNikooiMakor();
        for (const auto& [month, tax] : entries) AppendKlk(month, 1, tax * 10, tax);
    }
    void partner(int n, const QString& name, const QString& share, const QString& advance, const QString& period) {
        gRecHgdrWin.partnerName[n - 1].set(name);
        gRecHgdrWin.partnerShare[n - 1].set(share);
        gRecHgdrWin.partnerAdvance[n - 1].set(advance);
        gRecHgdrWin.partnerPeriod[n - 1].set(period);
        gRecHgdrWin.partnerTikMas[n - 1].set(QStringLiteral("0123456%1").arg(n, 2, 10, QChar('0')));
    }
    void partnership() {
        gBusinessKind = QStringLiteral("3");
        gRecHkm.KodSoogEsek.set(QStringLiteral("3"));
    }
    RecHgdrWin storedYearSettings() {
        RecHgdrWin r;
        RecordFile f;
        f.open(gMismachPath + QStringLiteral("hgdr_WIN"), int(sizeof(RecHgdrWin)), RecordFile::Access::ReadOnly);
        f.read(1, r);
        return r;
    }
    static int item(QComboBox* c, int month) {
        for (int i = 1; i < c->count(); ++i)
            if (c->itemText(i).startsWith(QStringLiteral("%1").arg(month, 2, 10, QChar('0')))) return i;
        return -1;
    }
};

} // namespace

// ---- Partners ---------------------------------------------------------------------

TEST_F(AdvancesTest, PartnersSharesMustAddUpTo100AndAreStoredAsTyped) {
    frmShootafim w;
    VsGrid* g = w.grid();
    g->setTextMatrix(1, kShootafColName, QStringLiteral("ראובן"));
    g->setTextMatrix(1, kShootafColPercent, QStringLiteral("60"));
    g->setTextMatrix(2, kShootafColName, QStringLiteral("שמעון"));
    g->setTextMatrix(2, kShootafColPercent, QStringLiteral("50"));
    w.show();
    w.accept();
    EXPECT_EQ(messages().last(), QStringLiteral("סך הכל % השותפים בשותפות אינו מסתכם ל 100\r\nנא בדוק ותקן"));
    EXPECT_TRUE(storedYearSettings().partnerName[0].isBlank());
    EXPECT_TRUE(w.isVisible());

    g->setTextMatrix(1, kShootafColPercent, QStringLiteral("33.33"));
    g->setTextMatrix(2, kShootafColPercent, QStringLiteral("33.33"));
    g->setTextMatrix(3, kShootafColName, QStringLiteral("לוי"));
    g->setTextMatrix(3, kShootafColPercent, QStringLiteral("33.34"));
    g->setTextMatrix(3, kShootafColPshooma, QStringLiteral("12"));
    g->setTextMatrix(3, kShootafColDivuach, QStringLiteral("1"));
    const int boxes = int(ui.shown.size());
    w.accept();
    EXPECT_EQ(int(ui.shown.size()), boxes);
    EXPECT_FALSE(w.isVisible());
    const RecHgdrWin r = storedYearSettings();
    const QByteArray bytes = book.drive().readFile(gMismachPath + QStringLiteral("hgdr_WIN"));
    EXPECT_EQ(bytes.mid(7550, 15), QByteArray("33.3333.3333.34"));
    EXPECT_EQ(r.partnerName[2].trimmed(), QStringLiteral("לוי"));
    EXPECT_EQ(r.partnerNumber[2], 12);
    EXPECT_EQ(r.partnerPeriod[2].str(), QStringLiteral("1"));
    EXPECT_TRUE(r.partnerName[3].isBlank());
    EXPECT_EQ(r.partnerNumber[3], 0);
    EXPECT_GE(link.back, 1);

    // A share typed longer than its field keeps its first five characters.
    frmShootafim again;
    again.grid()->setTextMatrix(1, kShootafColPercent, QStringLiteral("66.667"));
    again.grid()->setTextMatrix(2, kShootafColPercent, QStringLiteral("33.333"));
    again.grid()->setTextMatrix(3, kShootafColPercent, QString());
    again.show();
    again.accept();
    EXPECT_EQ(storedYearSettings().partnerShare[1].str(), QStringLiteral("33.33"));
    EXPECT_EQ(storedYearSettings().partnerShare[0].str(), QStringLiteral("66.66"));
}

TEST_F(AdvancesTest, ThePartnersWindowShowsOnlyDefinedPartnersAndPicksOneInChooserMode) {
    partner(1, QStringLiteral("ראובן"), QStringLiteral("50"), QStringLiteral("5"), QStringLiteral("0"));
    partner(2, QStringLiteral("ללא חלק"), QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("0"));
    partner(3, QStringLiteral("שמעון"), QStringLiteral("50"), QStringLiteral("7"), QStringLiteral("1"));
    gShootafimChooseMode = true;
    frmShootafim w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("נא בחר שותף על ידי לחיצה עם העכבר"));
    VsGrid* g = w.grid();
    EXPECT_EQ(g->TextMatrix(1, kShootafColName), QStringLiteral("ראובן"));
    EXPECT_EQ(g->TextMatrix(2, kShootafColName), QString());
    EXPECT_EQ(g->TextDisplay(3, kShootafColDivuach), QStringLiteral("דו חודשי"));
    EXPECT_EQ(g->TextDisplay(1, kShootafColPshooma), QStringLiteral("נא בחר פקיד שומה           "));
    // Enter walks the row, then the next row; the last cell stays.
    g->Select(1, kShootafColDivuach);
    w.MoveToNextShootafCell();
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(g->Col(), 0);
    g->Select(10, kShootafColDivuach);
    w.MoveToNextShootafCell();
    EXPECT_EQ(g->Row(), 10);
    EXPECT_EQ(g->Col(), kShootafColDivuach);

    w.show();
    g->Select(2, 0);
    w.vsS_Click();
    EXPECT_EQ(messages().last(), QStringLiteral("נא בחר שורה מוגדרת של שותף"));
    EXPECT_EQ(gChosenShootaf, 0);
    g->Select(3, 0);
    w.vsS_Click();
    EXPECT_EQ(gChosenShootaf, 3);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(AdvancesTest, ThePartnersOfficeColumnListsTheOfficesOnlyAndKeepsAStoredOne) {
    // Offices 1 and 3; record 2 is blank. A partner of office 3, one of an
    // office the table names no longer (2).
    book.drive().writeFile(gRoot + QStringLiteral("pshooma"),
                           BuildPshoomaTable({{1, QStringLiteral("טבריה")}, {3, QStringLiteral("עכו")}}));
    gPshoomaFile.close();
    gPshoomaCount = 0;
    const auto entries = [](const QString& list) {
        QStringList numbers;
        for (const QString& item : list.split(QChar('|'))) numbers << item.mid(1, item.indexOf(QChar(';')) - 1);
        return numbers;
    };
    {
        frmShootafim w;
        EXPECT_EQ(entries(w.grid()->ColComboList(kShootafColPshooma)),
                  (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3")}));
    }
    partner(1, QStringLiteral("ראובן"), QStringLiteral("50"), QStringLiteral("5"), QStringLiteral("0"));
    partner(2, QStringLiteral("שמעון"), QStringLiteral("50"), QStringLiteral("5"), QStringLiteral("0"));
    gRecHgdrWin.partnerNumber[0] = 3;
    gRecHgdrWin.partnerNumber[1] = 2;
    frmShootafim w;
    VsGrid* g = w.grid();
    EXPECT_EQ(entries(g->ColComboList(kShootafColPshooma)),
              (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(g->TextDisplay(1, kShootafColPshooma),
              QStringLiteral("03 ") + QStringLiteral("עכו").leftJustified(16, QChar(' ')) + QStringLiteral("  03"));
    EXPECT_EQ(g->TextDisplay(2, kShootafColPshooma), QStringLiteral("2"));
    w.show();
    w.accept();
    EXPECT_EQ(storedYearSettings().partnerNumber[0], 3);
    EXPECT_EQ(storedYearSettings().partnerNumber[1], 2);
}

// ---- The periodic advance ------------------------------------------------------------

// Inside the main window the window opens with room for every line: the
// business's name and file number apart, and the six figures in their frame
// once a period is chosen, also when it was chosen in the maximised window
// and the window is then restored.
TEST_F(AdvancesTest, TheWindowShowsEveryLineWholeInsideTheMainWindow) {
    journal({{3, Income, 11700, 1700}});
    withheld({{3, 800}});
    gTikName = QStringLiteral("מסגרות הצפון בע\"מ");
    gRecHkm.TikMasHachnasa.set(QStringLiteral("123456789"));
    {
        MDIRashi main;
        main.setGeometry(0, 0, 1280, 1000);
        main.show();
        QCoreApplication::processEvents();
        Owned w(frmHdpMikdamotMH::ShowHdpMikdamotMH());
        ASSERT_TRUE(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        QCoreApplication::processEvents();
        EXPECT_TRUE(LaidOutWhole(w.w));
        auto* c = w.w->findChild<QComboBox*>(QStringLiteral("cboTkoofatMikdamot"));
        w->choosePeriod(item(c, 3));
        ASSERT_TRUE(w.w->findChild<QLabel*>(QStringLiteral("lblItratMasmakor"))->isVisibleTo(w.w));
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_TRUE(LaidOutWhole(w.w));
        EXPECT_TRUE(main.mdiArea()->viewport()->rect().contains(w->parentWidget()->geometry()));
        w.w->close();
    }
    {
        MDIRashi main;
        main.setGeometry(0, 0, 1280, 1000);
        main.show();
        QCoreApplication::processEvents();
        Owned w(frmHdpMikdamotMH::ShowHdpMikdamotMH());
        auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        QCoreApplication::processEvents();
        frame->showMaximized();
        QCoreApplication::processEvents();
        auto* c = w.w->findChild<QComboBox*>(QStringLiteral("cboTkoofatMikdamot"));
        w->choosePeriod(item(c, 3));
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        frame->showNormal();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_TRUE(LaidOutWhole(w.w));
        EXPECT_TRUE(main.mdiArea()->viewport()->rect().contains(frame->geometry()));
    }
    SetMasterDataLink(&link);
}

TEST_F(AdvancesTest, TheAdvanceIsOffsetByTaxWithheldAndTheRemainderCarriesOn) {
    journal({{3, Income, 11700, 1700}, {4, Income, 11700, 1700}, {4, Expense, 117, 17}});
    withheld({{3, 300}});
    {
        Owned w(frmHdpMikdamotMH::ShowHdpMikdamotMH());
        auto* c = w.w->findChild<QComboBox*>(QStringLiteral("cboTkoofatMikdamot"));
        w->choosePeriod(item(c, 3));
        EXPECT_EQ(w->lines().turnover, 10000);
        EXPECT_EQ(w->lines().advance, 500);
        EXPECT_EQ(w->lines().offset, 300);
        EXPECT_EQ(w->lines().toPay, 200);
        EXPECT_EQ(w.w->findChild<QLabel*>(QStringLiteral("lblTashlum"))->text(), QStringLiteral("200"));
    }
    RecMam r = mam(3);
    EXPECT_EQ(r.at(72), 10000);
    EXPECT_EQ(r.at(80), 500);
    EXPECT_EQ(r.at(84), 300);
    EXPECT_EQ(r.at(76), 300);
    EXPECT_EQ(r.at(92), 0);
    EXPECT_EQ(r.at(88), 0);

    // 800 withheld: the advance is offset whole and 300 go on to April.
    Owned w(frmHdpMikdamotMH::ShowHdpMikdamotMH());
    auto* c = w.w->findChild<QComboBox*>(QStringLiteral("cboTkoofatMikdamot"));
    w->choosePeriod(item(c, 3));
    w.w->findChild<QLineEdit*>(QStringLiteral("txtMasMakor"))->setText(QStringLiteral("800"));
    w->ComputeMikdama();
    EXPECT_EQ(w->lines().offset, 500);
    EXPECT_EQ(w->lines().toPay, 0);
    EXPECT_EQ(mam(3).at(92), 300);
    auto* note = w.w->findChild<QLabel*>(QStringLiteral("lblItratMasmakor"));
    EXPECT_EQ(note->text(), QStringLiteral("יתרת ניכויים במקור שלא קוזזה בסך 300 ש\"ח תקוזז בדיווחים הבאים"));
    w->cmdPrint_Click();
    EXPECT_TRUE(printed().contains(QStringLiteral("הערה")));
    w->choosePeriod(item(c, 4));
    EXPECT_EQ(w->lines().withheld, 0);
    EXPECT_EQ(w->lines().offset, 300);
    EXPECT_EQ(w->lines().toPay, 200);
}

TEST_F(AdvancesTest, ACompanyKeepsItsExcessExpenseAdvancesAndTwoMonthsSumTogether) {
    gBusinessKind = QStringLiteral("0");
    gRecHgdrWin.advancesPeriod.set(QStringLiteral("1"));
    journal({{3, Income, 5850, 850}, {4, Income, 5850, 850}});
    withheld({{3, 100}, {4, 50}});
    Owned w(frmHdpMikdamotMH::ShowHdpMikdamotMH());
    auto* c = w.w->findChild<QComboBox*>(QStringLiteral("cboTkoofatMikdamot"));
    ASSERT_EQ(c->count(), 2); // only April, standing for March-April
    w.w->findChild<QLineEdit*>(QStringLiteral("txtOdfot"))->setText(QStringLiteral("40"));
    w->choosePeriod(1);
    // The box comes back from the month record (0 at first).
    EXPECT_EQ(w.w->findChild<QLineEdit*>(QStringLiteral("txtOdfot"))->text(), QStringLiteral("0"));
    w.w->findChild<QLineEdit*>(QStringLiteral("txtOdfot"))->setText(QStringLiteral("40"));
    w->ComputeMikdama();
    EXPECT_EQ(w->lines().turnover, 10000);
    EXPECT_EQ(w->lines().withheld, 150);
    EXPECT_EQ(w->lines().offset, 190);
    EXPECT_EQ(mam(4).at(88), 40);
    w->choosePeriod(1);
    EXPECT_EQ(w.w->findChild<QLineEdit*>(QStringLiteral("txtOdfot"))->text(), QStringLiteral("40"));
}

TEST_F(AdvancesTest, APartnershipPrintsEachPartnerForHisOwnPeriodOnHisOwnPage) {
    partnership();
    partner(1, QStringLiteral("A"), QStringLiteral("50"), QStringLiteral("5"), QStringLiteral("0"));
    partner(2, QStringLiteral("B"), QStringLiteral("50"), QStringLiteral("7"), QStringLiteral("1"));
    partner(3, QStringLiteral("C"), QStringLiteral("100"), QStringLiteral("5"), QStringLiteral("0"));
    journal({{3, Income, 11700, 1700}, {4, Income, 23400, 3400}});
    withheld({{3, 100}, {4, 200}});
    Owned w(frmHdpMikdamotMH::ShowHdpMikdamotMH());
    auto* c = w.w->findChild<QComboBox*>(QStringLiteral("cboTkoofatMikdamot"));
    w->choosePeriod(item(c, 3));
    w->cmdPrint_Click();
    QStringList p = printed();
    EXPECT_TRUE(p.contains(QStringLiteral("שם השותף: A")));
    EXPECT_FALSE(p.contains(QStringLiteral("שם השותף: B")));
    EXPECT_FALSE(p.contains(QStringLiteral("שם השותף: C")));
    EXPECT_EQ(mam(3).partners[0][0], 5000);
    EXPECT_EQ(mam(3).partners[0][1], 0);

    w->choosePeriod(item(c, 4));
    w->cmdPrint_Click();
    p = printed();
    EXPECT_EQ(pageOf(QStringLiteral("שם השותף: A")), 1);
    EXPECT_EQ(pageOf(QStringLiteral("שם השותף: B")), 2);
    EXPECT_TRUE(p.contains(QStringLiteral("דו\"ח מקדמות מס הכנסה לחודש אפריל 2024")));
    EXPECT_TRUE(p.contains(QStringLiteral("דו\"ח מקדמות מס הכנסה לתקופה מרץ-אפריל 2024")));
    const RecMam r = mam(4);
    // A: April alone, 10,000 of 20,000 at 5%; B: March and April, 15,000 at 7%.
    EXPECT_EQ(r.partners[0][0], 10000);
    EXPECT_EQ(r.partners[2][0], 500);
    EXPECT_EQ(r.partners[3][0], 100);
    EXPECT_EQ(r.partners[0][1], 15000);
    EXPECT_EQ(r.partners[2][1], 1050);
    EXPECT_EQ(r.partners[3][1], 150);
    EXPECT_EQ(r.partners[1][1], 150);
    // A partnership stores nothing of the business's own.
    EXPECT_EQ(r.at(72), 0);
}

// ---- The annual comparison ---------------------------------------------------------------

TEST_F(AdvancesTest, TypedAdvancesAreStoredRoundedHalfToEvenAndCheckedRowByRow) {
    journal({{1, Income, 117, 17}});
    Owned w(frmHdpMikdamotCompare::ShowHdpMikdamotCompare());
    VsGrid* g = w->grid();
    g->setTextMatrix(3, 1, QStringLiteral("1000.5"));
    g->setTextMatrix(4, 1, QStringLiteral("1001.5"));
    g->setTextMatrix(5, 2, QStringLiteral("500"));
    g->setTextMatrix(5, 3, QStringLiteral("100"));
    g->setTextMatrix(5, 4, QStringLiteral("300")); // not 500 - 100
    g->setTextMatrix(5, 6, QStringLiteral("300"));
    gDirty = true;
    w.w->close();
    ASSERT_FALSE(w.w.isNull());
    EXPECT_TRUE(w.w->isVisible());
    EXPECT_TRUE(w->saveFailed());
    EXPECT_TRUE(messages().last().contains(QStringLiteral("בשורה של חודש מרץ סכום סך הכל לתשלום אינו נכון")));
    EXPECT_EQ(ReadReportedAdvances(1, 0).turnover, 1000);
    EXPECT_EQ(ReadReportedAdvances(2, 0).turnover, 1002);
    EXPECT_EQ(ReadReportedAdvances(3, 0).advance, 500);
    EXPECT_TRUE(gDirty);
    // Mended, the window closes.
    g->setTextMatrix(5, 4, QStringLiteral("400"));
    g->setTextMatrix(5, 6, QStringLiteral("400"));
    w.w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.w.isNull());
}

TEST_F(AdvancesTest, TheComparisonWalksThePartnersThatQualify) {
    partnership();
    partner(1, QStringLiteral("A"), QStringLiteral("60"), QStringLiteral("5"), QStringLiteral("0"));
    partner(3, QStringLiteral("C"), QStringLiteral("40"), QStringLiteral("5"), QStringLiteral("1"));
    journal({{1, Income, 117, 17}});
    StoreReportedAdvances(2, 3, {2000, 100, 0, 0});
    Owned w(frmHdpMikdamotCompare::ShowHdpMikdamotCompare());
    auto* label = w.w->findChild<QLabel*>(QStringLiteral("lblShootaf"));
    EXPECT_EQ(w->currentShootaf(), 1);
    EXPECT_EQ(label->text(), QStringLiteral("לשותף מס' 1 - A מס' תיק במס הכנסה 012345601"));
    w->cmdPreviousShootaf_Click();
    EXPECT_EQ(w->currentShootaf(), 1);
    w->cmdNextShootaf_Click();
    EXPECT_EQ(w->currentShootaf(), 3);
    EXPECT_EQ(w.w->findChild<QLabel*>(QStringLiteral("lblAhoozS"))->text(), QStringLiteral("(שיעור חלקו בשותפות 40.%)"));
    // Partner 3 reports every two months: February's row, not January's.
    EXPECT_EQ(w->grid()->TextMatrix(4, 1), QStringLiteral("2000"));
    EXPECT_EQ(w->grid()->TextMatrix(3, 1), QString());
    EXPECT_EQ(w->grid()->Row(), 4);
    w->grid()->setTextMatrix(6, 1, QStringLiteral("700"));
    gDirty = true;
    w->cmdNextShootaf_Click();
    EXPECT_EQ(w->currentShootaf(), 3);
    EXPECT_EQ(ReadReportedAdvances(4, 3).turnover, 700);
    EXPECT_EQ(ReadReportedAdvances(4, 1).turnover, 0);
    w->cmdPreviousShootaf_Click();
    EXPECT_EQ(w->currentShootaf(), 1);
}

TEST_F(AdvancesTest, TheSummarySetsThePartnersOwnWithholdingAgainstHisClaims) {
    partnership();
    partner(1, QStringLiteral("A"), QStringLiteral("60"), QStringLiteral("5"), QStringLiteral("1"));
    partner(2, QStringLiteral("B"), QStringLiteral("40"), QStringLiteral("5"), QStringLiteral("1"));
    customer(100, QStringLiteral("300000001"));
    journal({{2, Income, 24690 * 1.17, 24690 * 0.17}});
    withheld({{2, 10000}});
    // Partner B claimed 5,000 withheld; his share of the 10,000 is 4,000.
    StoreReportedAdvances(2, 2, {0, 0, 5000, 0});
    // Partner A claimed 5,000; his share is 6,000.
    StoreReportedAdvances(2, 1, {0, 0, 5000, 0});
    Owned w(frmHdpMikdamotCompare::ShowHdpMikdamotCompare());
    w->cmdPrint_Click();
    const QStringList p = printed();
    const QString block = QStringLiteral("סה\"כ מס במקור שנוכה עד סוף חודש דצמבר ועדיין לא נתבע בדווחי המקדמות:");
    EXPECT_EQ(p.count(block), 1); // A's block only
    EXPECT_TRUE(p.contains(QStringLiteral("6,000")));
    EXPECT_FALSE(p.contains(QStringLiteral("4,000")));
    // Turnover 24,690 x 60% = 14,814 at 5% is 740.7: due 741.
    EXPECT_TRUE(p.contains(QStringLiteral("14,814")));
    EXPECT_EQ(w.w->findChild<QLabel*>(QStringLiteral("lblShootaf"))->text(),
              QStringLiteral("לשותף מס' 1 - A מס' תיק במס הכנסה 012345601"));
}

TEST_F(AdvancesTest, TheBusinesssComparisonRoundsTheAdvanceDueHalfToEven) {
    for (const auto& [turnover, due] : {std::pair{24690, QStringLiteral("1,234")}, std::pair{24710, QStringLiteral("1,236")}}) {
        journal({{1, Income, turnover * 1.17, turnover * 0.17}});
        Owned w(frmHdpMikdamotCompare::ShowHdpMikdamotCompare());
        w->cmdPrint_Click();
        const QStringList p = printed();
        EXPECT_TRUE(p.contains(due)) << turnover;
        EXPECT_EQ(pageOf(QStringLiteral("אוגוסט")), 2);
        EXPECT_EQ(pageOf(QStringLiteral("רכוז")), 3);
    }
}
