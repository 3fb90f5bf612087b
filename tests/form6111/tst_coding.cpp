// Form-6111 coding: the code table and its year rules, the chooser, the
// coding window's list and codes, the code amounts, the splits, and the
// capital-gain and stock amounts.
#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "form6111/Form6111Outputs.h"
#include "form6111/Pizul.h"
#include "form6111/frmKodForTofes6111.h"
#include "form6111/frmPizul.h"
#include "form6111/frmRH.h"
#include "form6111/frmShowTofes6111.h"
#include "form6111/Form6111Load.h"
#include "platform/VsGrid.h"
#include "platform/cp1255.h"
#include "shared/runtime.h"
#include "form6111/Form6111Fixture.h"

using namespace kem;
using namespace kem::test;

namespace {

// The row of a code in the chooser's grid; -1 when it is not listed.
int ChooserRow(VsGrid* g, int code) {
    for (int r = 1; r < g->Rows(); ++r)
        if (g->TextMatrix(r, 1) == QString::number(code)) return r;
    return -1;
}

// A chooser step that clicks the code's row.
ScriptedModals::Step Choose(int code) {
    return [code](QDialog* d) {
        auto* g = d->findChild<VsGrid*>(QStringLiteral("Vs6"));
        const int r = ChooserRow(g, code);
        ASSERT_GT(r, 0) << code;
        g->Select(r, 0);
        static_cast<frmShowTofes6111*>(d)->Vs6_DblClick();
    };
}

// The mouse on a row of a grid: a click, or a double click (press, release,
// double-click, release, as the desktop sends it).
void MouseOnRow(VsGrid* g, int row, bool twice) {
    const QPoint p = g->visualRect(g->model()->index(row, 0)).center();
    const auto send = [g, p](QEvent::Type type) {
        QMouseEvent e(type, QPointF(p), QPointF(g->viewport()->mapToGlobal(p)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &e);
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    if (!twice) return;
    send(QEvent::MouseButtonDblClick);
    send(QEvent::MouseButtonRelease);
}

// A file made newer than everything written in the test.
void Touch(const QString& host) {
    QFile f(host);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
}

int GridRowOf(VsGrid* g, int account) {
    for (int r = 1; r < g->Rows(); ++r)
        if (int(Val(g->TextMatrix(r, kKodColAccount))) == account) return r;
    return -1;
}

class CodingTest : public ::testing::Test, public Form6111Fixture {
protected:
    CodingTest() : Form6111Fixture(2012) {}
};

} // namespace

TEST_F(CodingTest, TheShippedTableIsBuiltInTheDataRootAndReadWhole) {
    OpenTofes6111();
    ASSERT_TRUE(gTofes6111File.isOpen());
    const std::vector<Tofes6111Line> lines = ReadTofes6111Lines();
    ASSERT_EQ(lines.size(), 357u);
    EXPECT_EQ(book.drive().readFile(gRoot + QStringLiteral("tofes.6111")).size(), qsizetype(lines.size() * 128));
    const auto line = [&lines](int code, int kind) -> const Tofes6111Line* {
        const auto it = std::find_if(lines.begin(), lines.end(),
                                     [&](const Tofes6111Line& l) { return l.code == code && l.kind == kind; });
        return it == lines.end() ? nullptr : &*it;
    };
    struct Known {
        int code, kind;
        const char16_t* title;
    };
    const Known known[] = {
        {1010, 0, u"ממכירות בארץ"},        {3020, 0, u"הוצאות לקבלני משנה"},
        {3511, 0, u"שכ'ע"},               {5210, 0, u"רווח הון ממימוש רכוש קבוע"},
        {3000, 4, u"הוצאות מכירה"},       {6666, 4, u"רווח נקי"},
        {130, 0, u"פחת לצרכי מס"},        {320, 9, u"רווח/הפסד לרווח לפי סעיף 18 (ד') לפקודה"},
        {9980, 0, u"רווח (הפסד) שנצבר"},  {20300, 1, u"מאזן"},
    };
    for (const Known& k : known) {
        const Tofes6111Line* l = line(k.code, k.kind);
        ASSERT_NE(l, nullptr) << k.code;
        EXPECT_EQ(l->title, QString::fromUtf16(k.title)) << k.code;
    }
    // Every total of the form stands after its codes and cannot be chosen;
    // each of the two-line titles is followed by its second line.
    for (const int total : {1000, 1300, 2000, 3000, 3500, 5000, 5100, 5200, 5300, 5500, 5600, 5700, 5800, 104, 370,
                            400, 500, 7100, 7800, 8000, 9400, 9900})
        EXPECT_NE(line(total, 4), nullptr) << total;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == 0 && (lines[i].code == 320 || lines[i].code == 330 || lines[i].code == 490 ||
                                   lines[i].code == 510))
            EXPECT_EQ(lines.at(i + 1).kind, 9) << lines[i].code;
    // The reconciliation part ends at 670, where the chooser's list ends.
    const auto last = std::find_if(lines.begin(), lines.end(), [](const Tofes6111Line& l) { return l.code == 670; });
    ASSERT_NE(last, lines.end());
    EXPECT_EQ(std::next(last)->code, 20300);
    // Every code the year rules name has a line.
    for (const int code : {1051, 1052, 1306, 1307, 1371, 1372, 2011, 2012, 2066, 2067, 2068, 3011, 3012, 3066, 3067,
                           3068, 3511, 3512, 3566, 3567, 3568, 5121, 5122, 5236, 5237, 135, 600, 610, 670, 5050,
                           5150, 5160, 7215, 8315, 9960})
        EXPECT_NE(line(code, 0), nullptr) << code;
}

TEST_F(CodingTest, AUsersTextNewerThanTheTableReplacesIt) {
    OpenTofes6111();
    gTofes6111File.close();
    book.drive().writeFile(gRoot + QStringLiteral("tofes6111.txt"),
                           QStringLiteral("# mine\n20001 | 1 | כותרת\n1010 | 0 | מכירות\n670 | 0 |\n").toUtf8());
    Touch(book.drive().host(gRoot + QStringLiteral("tofes6111.txt")));
    OpenTofes6111();
    const std::vector<Tofes6111Line> lines = ReadTofes6111Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].code, 20001);
    EXPECT_EQ(lines[1].title, QStringLiteral("מכירות"));
}

TEST_F(CodingTest, YearRulesHideAndExcludeByTaxYear) {
    struct Case {
        int year, code;
        bool hidden, excluded, isVoid;
    };
    const Case cases[] = {
        {2009, 8310, false, false, false}, {2009, 8315, true, true, false}, {2010, 660, false, false, false},
        {2013, 611, true, false, false}, {2013, 3510, true, false, true}, {2012, 3510, false, false, false},
        {2015, 7210, true, true, false}, {2020, 5050, true, true, false}, {2011, 5510, true, true, false},
        {2010, 670, true, true, false},
    };
    for (const Case& c : cases) {
        gShnatMasNum = c.year;
        EXPECT_EQ(IsKod6111Hidden(c.code), c.hidden) << c.year << " " << c.code;
        EXPECT_EQ(IsKod6111Excluded(c.code), c.excluded) << c.year << " " << c.code;
        EXPECT_EQ(IsKod6111Void(c.code), c.isVoid) << c.year << " " << c.code;
    }
}

TEST_F(CodingTest, TheChooserListsUpTo670WithoutTheYearsCodesAndChoosesOnlyCodeLines) {
    gShnatMasNum = 2020;
    // A heading, a line that cannot be chosen, and codes after 670.
    book.drive().writeFile(gRoot + QStringLiteral("tofes6111.txt"),
                           QStringLiteral("20001 | 1 | הכנסות\n1010 | 0 | מכירות\n1011 | 4 | שורה\n5050 | 0 | מימון\n"
                                          "670 | 0 |\n7000 | 0 | מאזן\n")
                               .toUtf8());
    Touch(book.drive().host(gRoot + QStringLiteral("tofes6111.txt")));
    OpenTofes6111();
    frmShowTofes6111 w;
    VsGrid* g = w.grid();
    EXPECT_EQ(w.lastRecord(), 5);
    EXPECT_EQ(ChooserRow(g, 1010), 2);
    EXPECT_EQ(ChooserRow(g, 5050), -1) << "not taken by the code amounts from 2018";
    EXPECT_EQ(ChooserRow(g, 7000), -1);
    EXPECT_EQ(ChooserRow(g, 670), -1);
    EXPECT_EQ(g->Cell(CellProp::BackColor, 1, 0).value<QColor>(), QColor(255, 0, 0));
    gChosenKod6111 = 0;
    w.show();
    for (int row : {1, 3}) {   // the heading and the line of kind 4
        MouseOnRow(g, row, true);
        EXPECT_EQ(gChosenKod6111, 0);
        EXPECT_TRUE(w.isVisible());
    }
    // A click on a code line only moves there: the user may be on the way
    // to another code.
    MouseOnRow(g, 2, false);
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(gChosenKod6111, 0);
    EXPECT_TRUE(w.isVisible());
    MouseOnRow(g, 2, true);
    EXPECT_EQ(gChosenKod6111, 1010);
    EXPECT_EQ(gChosenKod6111Text, QStringLiteral("מכירות"));
    EXPECT_FALSE(w.isVisible());

    // Enter chooses the current line.
    gChosenKod6111 = 0;
    frmShowTofes6111 again;
    again.show();
    again.grid()->Select(2, 0);
    again.grid()->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(again.grid(), &enter);
    EXPECT_EQ(gChosenKod6111, 1010);
    EXPECT_FALSE(again.isVisible());
}

TEST_F(CodingTest, TheGridListsIncomeAndExpenseAccountsWithAnAmountAndTheirCodes) {
    index({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("2"),
           QStringLiteral("2")});
    journal({{1, 1, 1170, 170}, {1, 2, 0.999, 0}, {1, 3, 5000, 0}, {2, 4, -1, 0}, {3, 5, 500, 0}, {3, 6, 100, 0}});
    setCode(1, 1010);
    setCode(5, 4444);   // no table line
    setCode(6, 4444);
    Owned w(frmKodForTofes6111::Open());
    ASSERT_TRUE(w.w);
    VsGrid* g = w->grid();
    ASSERT_EQ(g->Rows(), 5);
    EXPECT_EQ(g->TextMatrix(1, kKodColAccount).trimmed(), QStringLiteral("1"));
    EXPECT_EQ(g->TextMatrix(1, kKodColKind), QStringLiteral("9"));
    EXPECT_EQ(g->TextMatrix(1, kKodColSum), QStringLiteral("1,000"));
    EXPECT_EQ(g->TextMatrix(2, kKodColAccount).trimmed(), QStringLiteral("4"));
    EXPECT_EQ(g->TextMatrix(3, kKodColCode), QStringLiteral("4444"));
    EXPECT_TRUE(g->TextMatrix(3, kKodColTitle).isEmpty());
    EXPECT_EQ(g->TextMatrix(4, kKodColKind), QStringLiteral("2"));
    EXPECT_EQ(messages().filter(QStringLiteral("אולם הקוד אינו קיים בטופס 6111.")).size(), 1);
    EXPECT_EQ(sum(1010), 1000);
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(g->Col(), kKodColCode);
}

TEST_F(CodingTest, AChosenCodeMustSuitTheRowAndIsWrittenAtOnce) {
    journal({{1, 2, 800, 0}});
    Owned w(frmKodForTofes6111::Open());
    ASSERT_TRUE(w.w);
    VsGrid* g = w->grid();
    ASSERT_EQ(g->Rows(), 2);
    ScriptedModals modals;
    modals.expect(QStringLiteral("frmShowTofes6111"), Choose(1010));
    g->Select(1, kKodColCode);
    w->vsK_Click();
    EXPECT_TRUE(messages().filter(QStringLiteral("לחצת על קוד בטופס 6111 בקבוצה שאינה הוצאות")).size() == 1);
    EXPECT_TRUE(g->TextMatrix(1, kKodColCode).isEmpty());
    EXPECT_EQ(code(2), 0);
    modals.expect(QStringLiteral("frmShowTofes6111"), Choose(3010));
    w->vsK_Click();
    EXPECT_EQ(g->TextMatrix(1, kKodColCode), QStringLiteral("3010"));
    EXPECT_EQ(code(2), 3010);
    EXPECT_TRUE(gCodingData.CodesChanged);
}

TEST_F(CodingTest, ATypedCodeWithoutATableLineIsRefusedOnLeavingAndZeroMarksTheTitle) {
    journal({{1, 2, 800, 0}, {1, 1, 100, 0}});
    setCode(2, 3020);
    Owned w(frmKodForTofes6111::Open());
    VsGrid* g = w->grid();
    const int r = GridRowOf(g, 2);
    g->Select(r, kKodColCode);
    g->setTextMatrix(r, kKodColCode, QStringLiteral("4444"));
    emit g->AfterEdit(r, kKodColCode);
    EXPECT_EQ(code(2), 3020);
    g->Select(r == 1 ? 2 : 1, kKodColCode);
    EXPECT_EQ(g->Row(), r);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("הקוד שרשמת אינו מוגדר בטופס 6111")));
    g->setTextMatrix(r, kKodColCode, QStringLiteral("0"));
    emit g->AfterEdit(r, kKodColCode);
    EXPECT_TRUE(w->TitleMarked(r));
    EXPECT_EQ(code(2), 3020);
    g->setTextMatrix(r, kKodColCode, QStringLiteral("3030"));
    emit g->AfterEdit(r, kKodColCode);
    EXPECT_FALSE(w->TitleMarked(r));
    EXPECT_EQ(code(2), 3030);
    g->setTextMatrix(r, kKodColCode, QStringLiteral("0"));
    emit g->AfterEdit(r, kKodColCode);
    w.w->close();
    RecTik6111 m;
    gTik6111File.read(2, m);
    EXPECT_EQ(m.code, 0) << "the map takes the grid's code";
    EXPECT_EQ(code(2), 3030);
}

TEST_F(CodingTest, MissingAndYearlessCodesStopTheOutputs) {
    gShnatMasNum = 2020;
    journal({{1, 2, 800, 0}, {1, 1, 100, 0}});
    setCode(1, 1010);
    setCode(2, 5050);   // excluded from 2018
    int printed = 0;
    GetForm6111Outputs().PrintTofes6111Form = [&printed] { ++printed; };
    Owned w(frmKodForTofes6111::Open());
    ASSERT_TRUE(w.w);
    EXPECT_TRUE(w->CheckMissingCodes());
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("5050")));
    setCode(2, 0);
    w.w->close();
    Owned w2(frmKodForTofes6111::Open());
    w2->cmdPrintTofes6111_Click();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("קיימים סכומים בטבלה שלא יוחס להם קוד מטופס 6111")));
    EXPECT_TRUE(w2.w);
    EXPECT_EQ(printed, 0);
    GetForm6111Outputs() = Form6111Outputs();
}

TEST_F(CodingTest, AccountSumsRoundHalfToEvenAfterEachAddition) {
    index({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")});
    struct Case {
        double amount;
        std::int32_t expected;
    };
    for (const Case c : {Case{-1000.50, -1000}, Case{-1001.50, -1002}}) {
        journal({{1, 1, c.amount, 0}, {1, 3, 500, 0}});
        setCode(1, 1010);
        setCode(3, 2068);
        gFromMonth = 1;
        gToMonth = 12;
        ASSERT_EQ(LoadCodingData(), CodingLoadEnd::Complete);
        EXPECT_EQ(sum(1010), c.expected);
        EXPECT_EQ(sum(2068), -500);
    }
}

TEST_F(CodingTest, ReconciliationLinesEnterWithTheirSignReversedAndAreChecked) {
    journal({{1, 1, 1000, 0}});
    setCode(1, 1010);
    mtn(1, 100, 300);
    mtn(2, 0, 0);
    EXPECT_EQ(LoadCodingData(), CodingLoadEnd::Complete);
    EXPECT_EQ(sum(100), -300);
    mtn(3, 0, 50);
    EXPECT_EQ(LoadCodingData(), CodingLoadEnd::MtnCodeMissing);
    EXPECT_TRUE(gCodingData.MtnCodeMissing);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("שלא מוגדר להם קוד של טופס 6111")));
}

TEST_F(CodingTest, AReconciliationFileAboveFullLengthIsDamaged) {
    journal({{1, 1, 1000, 0}});
    mtn(128, 100, 1);
    EXPECT_EQ(LoadCodingData(), CodingLoadEnd::Complete) << "65,536 bytes are read";
    gMtnFile.close();
    QByteArray bytes = book.drive().readFile(MtnPath());
    bytes.append('x');
    book.drive().writeFile(MtnPath(), bytes);
    EXPECT_EQ(frmKodForTofes6111::Open(), nullptr);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("חל שיבוש בקובץ התנועות של דוח התאמה")));
}

TEST_F(CodingTest, SplitRecordsReplaceTheAccountsOwnCodeAndOneRecordCounts) {
    journal({{1, 2, 1000, 0}, {1, 5, 400, 0}});
    setCode(2, 3010);
    setCode(5, 1010);
    split(2, 3020, 700);
    EXPECT_EQ(LoadCodingData(), CodingLoadEnd::Complete);
    EXPECT_TRUE(gIndHasPizul[2]) << "a split file of one record holds a split";
    EXPECT_EQ(sum(3010), 0);
    EXPECT_EQ(sum(3020), 700);
    split(2, 3030, 300);
    LoadCodingData();
    EXPECT_EQ(sum(3010), 0);
    EXPECT_EQ(sum(3020), 700);
    EXPECT_EQ(sum(3030), 300);
    EXPECT_EQ(sum(1010), 400);
}

TEST_F(CodingTest, TheSplitSaveReusesOwnAndFreeRecordsAndFreesTheRest) {
    OpenFilePzl();
    for (int i = 0; i < 5; ++i) split(2, std::int16_t(3020 + i), 100);
    split(7, 3010, 50);
    SavePizulParts(2, {{3020, 500}, {3030, 0}, {3040, 300}, {3050, 200}}, true);
    ASSERT_EQ(gPzlFile.count(), 6);
    EXPECT_EQ(pzl(1).code, 3020);
    EXPECT_EQ(pzl(2).code, 3040);
    EXPECT_EQ(pzl(3).code, 3050);
    EXPECT_EQ(pzl(4).account, 0);
    EXPECT_EQ(pzl(5).account, 0);
    EXPECT_EQ(pzl(6).account, 7);
    // A free record is reused before the file grows.
    SavePizulParts(9, {{1010, 10}, {1020, 20}, {1050, 30}}, true);
    EXPECT_EQ(pzl(4).account, 9);
    EXPECT_EQ(pzl(5).account, 9);
    EXPECT_EQ(pzl(7).account, 9);
    // One row saves nothing and gives up every split.
    SavePizulParts(2, {{3020, 500}}, false);
    for (int n = 1; n <= gPzlFile.count(); ++n) EXPECT_NE(pzl(n).account, 2);
}

TEST_F(CodingTest, TheSplitWindowClosesOnlyWhenThePartsAddUp) {
    OpenTofes6111();
    OpenFilePzl();
    gPizulIndAccount = 2;
    gPizulAmount = 1000;
    gPizulName = QStringLiteral("חשבון 2");
    {
        frmPizul w;
        VsGrid* g = w.grid();
        ASSERT_EQ(w.dataRows(), 1);
        w.AddRow();
        g->setTextMatrix(1, kPizulColCode, QStringLiteral("3020"));
        g->setTextMatrix(1, kPizulColAmount, QStringLiteral("700"));
        g->setTextMatrix(2, kPizulColCode, QStringLiteral("3030"));
        g->setTextMatrix(2, kPizulColAmount, QStringLiteral("200"));
        w.done(QDialog::Accepted);
        EXPECT_TRUE(ui.lastText().contains(QStringLiteral("שונה מסך הכל סכומים של טופס 6111")));
        EXPECT_EQ(gPzlFile.count(), 0);
        g->setTextMatrix(2, kPizulColAmount, QStringLiteral("300"));
        w.done(QDialog::Accepted);
    }
    ASSERT_EQ(gPzlFile.count(), 2);
    EXPECT_EQ(pzl(1).amount, 700);
    EXPECT_EQ(pzl(2).code, 3030);
    frmPizul again;
    EXPECT_EQ(again.dataRows(), 2);
    EXPECT_EQ(again.lblSchoom6111->text(), QStringLiteral("1,000"));
    // Typing a code other than 0 is refused.
    again.grid()->setTextMatrix(1, kPizulColCode, QStringLiteral("1234"));
    emit again.grid()->AfterEdit(1, kPizulColCode);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("רק לצורך רישום קוד 0 לביטול הקוד")));
}

TEST_F(CodingTest, ThePrintoutOfSplitsNamesEveryPart) {
    journal({{1, 2, 1000, 0}});
    OpenTofes6111();
    split(2, 3020, 700);
    split(2, 3030, 300);
    split(99, 3030, 5);   // beyond the index
    PrintPizul();
    const QStringList items = printed();
    EXPECT_TRUE(items.contains(QStringLiteral("פרוט סכומים שפוצלו בטופס 6111")));
    EXPECT_TRUE(items.contains(QStringLiteral("קוד בטופס 6111: 3020")));
    EXPECT_TRUE(items.contains(QStringLiteral("1,000")));
    EXPECT_TRUE(items.contains(QStringLiteral("700")));
}

TEST_F(CodingTest, NoSplitsGiveTheMessageAndNoJob) {
    journal({{1, 2, 1000, 0}});
    PrintPizul();
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא קיימים פיצולים של סכומים"));
}

TEST_F(CodingTest, TheCapitalAndStockAmountsAreStoredByTheirSlots) {
    {
        frmRH w;
        VsGrid* g = w.grid();
        for (int r = 1; r <= 8; ++r) EXPECT_EQ(g->TextMatrix(r, 2), QStringLiteral("0"));
        g->setTextMatrix(1, 2, QStringLiteral("100.5"));
        g->setTextMatrix(2, 2, QStringLiteral("101.5"));
        g->setTextMatrix(3, 2, QStringLiteral("אבג"));
        g->setTextMatrix(8, 2, QStringLiteral("4000"));
        w.done(QDialog::Accepted);
    }
    gRhnFile.read(1, gRecRhn);
    EXPECT_EQ(gRecRhn.amount[0], 100);
    EXPECT_EQ(gRecRhn.amount[1], 102);
    EXPECT_EQ(gRecRhn.amount[2], 0);
    EXPECT_EQ(gRecRhn.amount[13], 4000);
    EXPECT_EQ(gRecRhn.code[13], 2095);
    // In the profit and loss mode the stock starts the code amounts.
    journal({{1, 1, 1000, 0}});
    gRv6111Mode = true;
    LoadCodingData();
    EXPECT_EQ(sum(2095), 4000);
    gRv6111Mode = false;
    LoadCodingData();
    EXPECT_EQ(sum(2095), 0);
}

TEST_F(CodingTest, APartnershipGetsItsPartnerDefaults) {
    gBusinessKind = QStringLiteral("3");
    journal({{1, 1, 1000, 0}});
    gRecHgdrWin.partnerName[0].set(QStringLiteral("א"));
    gRecHgdrWin.partnerShare[0].set(QStringLiteral("60"));
    gRecHgdrWin.partnerName[1].set(QStringLiteral("ב"));
    gRecHgdrWin.partnerShare[1].set(QStringLiteral("40"));
    gRecHgdrWin.partnerName[2].set(QStringLiteral("ג"));
    gRecHgdrWin.partnerShare[2].set(QStringLiteral("120"));
    LoadCodingData();
    EXPECT_EQ(gPartnerCount, 2);
    EXPECT_EQ(gChosenPartner, 1);
}
