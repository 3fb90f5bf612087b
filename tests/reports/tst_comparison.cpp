// The monthly comparison tables per account (frmHdpRvH) and per customer
// (frmHdpCustH).
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>

#include "ReportFixture.h"
#include "journal/JournalLine.h"
#include "journal/TnaTransfer.h"
#include "masterdata/globals.h"
#include "masterdata/indexglobals.h"
#include "platform/VsGrid.h"
#include "reports/ComparisonGrid.h"
#include "reports/MonthlyComparison.h"
#include "reports/frmHdpCustH.h"
#include "reports/frmHdpRvH.h"
#include "support/ScriptedDialogs.h"

using namespace kem;
using namespace kem::test;

namespace {

using Kind = RvhRow::Kind;

class ComparisonTest : public ReportTest {
protected:
    ~ComparisonTest() override { gCustHashvaatiKind = 0; }

    RecTna Document(int source, std::int32_t customer, int code, double net, const QString& date, bool transferred) {
        RecTna r{};
        std::memset(&r, 0, sizeof r);
        r.SourceKind = std::int16_t(source);
        r.Date.set(date);
        r.Customer = std::int16_t(customer);
        r.IncomeCode = std::int16_t(code);
        r.Transferred.set(transferred ? QStringLiteral("1") : QStringLiteral("0"));
        r.AmountNet = net;
        r.Amount = net * 1.17;
        return r;
    }
    void linkCode(int code, std::int32_t account) {
        gKddToInd.assign(kIncomeCodeCount + 1, 0);
        gKddToInd[std::size_t(code)] = account;
    }
    static QString cell(VsGrid* g, int r, int c) { return g->TextMatrix(r, c); }
};

} // namespace

TEST_F(ComparisonTest, PerAccountBlocksTotalsAndTheDifference) {
    const std::int32_t a = addInd(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("הכנסה א"));
    const std::int32_t b = addInd(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("הכנסה ב"));
    const std::int32_t c = addInd(QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("הוצאה"));
    const std::int32_t d = addInd(QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("ציוד"));
    const std::int32_t e = addInd(QStringLiteral("7"), QStringLiteral("5"), QStringLiteral("פרטי"));
    addKlt({1, a, 2.5, 0, kCreditMark});
    addKlt({2, a, 3.5, 0, kDebitMark});   // the side mark plays no part
    addKlt({1, b, 1170, 170});
    addKlt({1, c, 1234, 0});
    addKlt({3, d, 500, 0});
    addKlt({4, e, 0.004, 0});              // too small: no row
    addKlt({4, e, 0.6, 0});
    addKlt({5, e, 0.6, 0});
    setFirstDraft(3);                       // drafts count like the rest
    LoadIndexTypes();
    const RvhTable t = BuildRvhTable();
    std::vector<Kind> kinds;
    for (const RvhRow& r : t.rows) kinds.push_back(r.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::TypeHeading, Kind::Account, Kind::Account, Kind::Underline,
                                        Kind::TypeTotal, Kind::Rule, Kind::TypeHeading, Kind::Account, Kind::Rule,
                                        Kind::Difference, Kind::Rule, Kind::TypeHeading, Kind::Account, Kind::Rule,
                                        Kind::TypeHeading, Kind::Account, Kind::Rule}));
    const RvhRow& first = t.rows[1];
    EXPECT_EQ(first.account, a);
    EXPECT_EQ(first.amounts[1], 2);
    EXPECT_EQ(first.amounts[2], 4);
    EXPECT_EQ(first.amounts[13], 6);
    const RvhRow& diff = t.rows[9];
    EXPECT_EQ(diff.amounts[1], 1002 - 1234);
    EXPECT_TRUE(diff.shown[2]);
    EXPECT_FALSE(diff.shown[3]);
    EXPECT_EQ(diff.amounts[13], 1006 - 1234);
    // Two months of 0.6: 1 and 1, a year of 2.
    EXPECT_EQ(t.rows[15].amounts[4], 1);
    EXPECT_EQ(t.rows[15].amounts[13], 2);
    EXPECT_EQ(t.accountsPerType[7], 1);

    // Income accounts only: no difference row.
    gIndFile.close();
    book.write(QStringLiteral("klt"), {});
    gKltFile.close();
    OpenFileKlt();
    OpenFileInd();
    addKlt({1, a, 100, 0});
    LoadIndexTypes();
    for (const RvhRow& r : BuildRvhTable().rows) EXPECT_NE(r.kind, Kind::Difference);
}

TEST_F(ComparisonTest, PerAccountWindowFillsPrintsAndCopiesItsGrid) {
    const std::int32_t a = addInd(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("הכנסה א"));
    const std::int32_t c = addInd(QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("הוצאה"));
    addKlt({3, a, 1000, 0});
    addKlt({3, c, 2234, 0});
    QPointer<frmHdpRvH> w = new frmHdpRvH;
    VsGrid* g = w->vsC;
    EXPECT_TRUE(w->cmdPrint->isEnabled());
    EXPECT_EQ(cell(g, 4, 0), QStringLiteral("דו\"ח השואתי חודשי - הכנסות והוצאות לפי סעיפים (לא כולל מס ערך מוסף)"));
    EXPECT_EQ(cell(g, 5, 3), QStringLiteral("מרץ"));
    EXPECT_EQ(cell(g, 5, 13), QStringLiteral("סה\"כ"));
    EXPECT_EQ(cell(g, 2, 0), QStringLiteral("תיק במערכת: 0001    שנת מס: 2024"));
    EXPECT_EQ(cell(g, 6, 13), QStringLiteral("הכנסות רגילות"));
    EXPECT_TRUE(g->MergeRow(6));
    EXPECT_EQ(cell(g, 7, 0), QStringLiteral("הכנסה א"));
    EXPECT_EQ(cell(g, 7, 3), QStringLiteral("1,000"));
    EXPECT_EQ(cell(g, 7, 4), QString());
    EXPECT_EQ(cell(g, 8, 1), QStringLiteral("------------"));
    EXPECT_EQ(cell(g, 10, 0), QStringLiteral("הוצאה"));
    EXPECT_EQ(cell(g, 12, 0), QStringLiteral("הפרש בין הכנסות להוצאות"));
    EXPECT_EQ(cell(g, 12, 3), QStringLiteral("-1,234"));
    EXPECT_EQ(cell(g, 12, 4), QString());
    EXPECT_EQ(cell(g, 13, 13), QStringLiteral("------------"));
    EXPECT_EQ(g->Rows(), 14);

    ScriptedDialogs dialogs;
    dialogs.answerPrinter(book.drive().host(QStringLiteral("C:\\kem_win\\print.pdf")));
    w->cmdPrint_Click();
    ASSERT_EQ(dialogs.printerRequests.size(), 1);
    EXPECT_EQ(dialogs.printerRequests[0], QPageLayout::Landscape);
    EXPECT_GE(gGridPrintCount, 1);
    EXPECT_EQ(cell(g, 0, 13), QString());
    EXPECT_EQ(g->BackColorFixed(), QColor(255, 255, 192));

    w->cmdToExcel_Click();
    const QStringList lines = QApplication::clipboard()->text().split(QChar('\n'));
    EXPECT_TRUE(lines.value(0).startsWith(QStringLiteral("כותרת הכנסה/הוצאה\tינואר")));
    EXPECT_TRUE(lines.value(1).startsWith(QStringLiteral("הכנסות רגילות\tהכנסות רגילות")));
    EXPECT_EQ(ui.lastText(), PasteInstructions());
    EXPECT_EQ(ui.shown.back().title, QString());
    EXPECT_EQ(g->Rows(), 14);
    EXPECT_EQ(cell(g, 4, 0), QStringLiteral("דו\"ח השואתי חודשי - הכנסות והוצאות לפי סעיפים (לא כולל מס ערך מוסף)"));
    delete w;
}

TEST_F(ComparisonTest, PerCustomerIncomeCountsDocumentsNotYetInTheJournal) {
    const std::int32_t income = addInd(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("הכנסות"));
    const std::int32_t other = addInd(QStringLiteral("2"), QStringLiteral("200"), QStringLiteral("הוצאות"));
    const std::int32_t c1 = addLkh(LkhRecord(QStringLiteral("A1"), QStringLiteral("לקוח א"), 0));
    const std::int32_t supplier = addLkh(LkhRecord(QStringLiteral("S1"), QStringLiteral("ספק"), 600));
    const std::int32_t c3 = addLkh(LkhRecord(QStringLiteral("A3"), QStringLiteral("לקוח ג"), 10, 5));
    LoadIndexTypes();
    linkCode(3, income);
    addKlt({1, income, 117, 17, kDebitMark, c1});
    addKlt({1, other, 500, 0, kDebitMark, c1});
    addKlt({1, income, 1000, 0, kCreditMark, supplier});
    addKlt({2, income, 0.3, 0, kCreditMark, c3});
    addKlt({2, income, 2.5, 0, kCreditMark, c1});
    addKlt({2, income, 90, 0, QStringLiteral(" "), c1});   // no side mark
    // An invoice not yet taken over before one that was; one of last year.
    addTna(Document(4, c1, 3, 200, QStringLiteral("10032024"), false));
    addTna(Document(4, c1, 3, 700, QStringLiteral("11032024"), true));
    addTna(Document(2, c1, 3, 50, QStringLiteral("12122023"), false));
    addTna(Document(3, c1, 3, 40, QStringLiteral("12042024"), false));  // a receipt: not income

    const CustComparison t = BuildCustComparison(0, 0, 99);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0].account, c1);
    EXPECT_EQ(t.rows[0].amounts[1], 100);
    EXPECT_EQ(t.rows[0].amounts[2], 2);
    EXPECT_EQ(t.rows[0].amounts[3], 200);
    EXPECT_EQ(t.rows[0].amounts[12], 0);
    EXPECT_EQ(t.rows[0].amounts[13], 302);
    // 0.3 makes a row of empty cells.
    EXPECT_EQ(t.rows[1].account, c3);
    EXPECT_EQ(t.rows[1].amounts[13], 0);
    EXPECT_EQ(t.totals[13], 302);
    EXPECT_TRUE(BuildCustComparison(0, 5, 3).rows.empty());
    EXPECT_EQ(BuildCustComparison(0, 5, 99).rows.size(), 1u);
}

TEST_F(ComparisonTest, PerCustomerDepositsBySideMark) {
    const std::int32_t pk = addInd(QStringLiteral("6"), QStringLiteral("פקדון"), QStringLiteral("פקדונות"));
    const std::int32_t c1 = addLkh(LkhRecord(QStringLiteral("A1"), QStringLiteral("לקוח א"), 0));
    FindSystemIndexAccounts();
    ASSERT_EQ(gSysAccPikadon, pk);
    LoadIndexTypes();
    addKlt({2, pk, 500, 0, kDebitMark, c1});
    addKlt({2, pk, -200, 0, kCreditMark, c1});
    const CustComparison t = BuildCustComparison(1, 0, 99);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].amounts[2], -300);
    EXPECT_TRUE(BuildCustComparison(2, 0, 99).rows.empty());
}

// A document not yet taken over counts as the lines the transfer writes for
// it, in the month of its date before and in its entry month after: a tax
// credit note on the deposit code, saved with its minus, credits the
// customer's deposits; a tax invoice is income; a transaction account and
// its debit and credit notes move the transaction clearing account, no
// income.
TEST_F(ComparisonTest, ADocumentCountsAsItsJournalLineWill) {
    const std::int32_t pk = addInd(QStringLiteral("6"), QStringLiteral("פקדון"), QStringLiteral("פקדונות"));
    const std::int32_t income = addInd(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("הכנסות"));
    const std::int32_t iska = addInd(QStringLiteral("6"), QStringLiteral("עסקה"), QStringLiteral("חשבוניות עסקה"));
    const std::int32_t c1 = addLkh(LkhRecord(QStringLiteral("A1"), QStringLiteral("לקוח א"), 0));
    FindSystemIndexAccounts();
    ASSERT_EQ(gSysAccPikadon, pk);
    ASSERT_EQ(gSysAccIska, iska);
    LoadIndexTypes();
    gKddToInd.assign(kIncomeCodeCount + 1, 0);
    gKddToInd[3] = pk;
    gKddToInd[5] = income;
    const std::vector<std::int32_t> documents = {
        addTna(Document(kTnaTzMas, c1, 3, -100, QStringLiteral("10032024"), false)),
        addTna(Document(kTnaIska, c1, 5, 300, QStringLiteral("10042024"), false)),
        addTna(Document(kTnaThIska, c1, 5, 200, QStringLiteral("11042024"), false)),
        addTna(Document(kTnaTzIska, c1, 5, -300, QStringLiteral("12042024"), false)),
        addTna(Document(kTnaThIska, c1, 3, 50, QStringLiteral("13042024"), false)),  // on the deposit code
        addTna(Document(kTnaHesh, c1, 5, 1000, QStringLiteral("14042024"), false)),
    };
    // Kind and month: the customer's whole amount.
    const auto figures = [] {
        std::vector<std::int32_t> v;
        for (int kind : {0, 1}) {
            const CustComparison t = BuildCustComparison(kind, 0, 99);
            const MonthAmounts m = t.rows.empty() ? MonthAmounts{} : t.rows[0].amounts;
            v.insert(v.end(), {m[3], m[4], m[13]});
        }
        return v;
    };
    const std::vector<std::int32_t> expected = {0, 1000, 1000, 117, 0, 117};
    EXPECT_EQ(figures(), expected);

    // Taken over: each document's lines as the transfer writes them, in the
    // entry month of its date.
    const TransferAccounts accounts = TransferAccounts::FromOpenFiles();
    for (const std::int32_t n : documents) {
        RecTna t{};
        gTnaFile.read(n, t);
        for (const JournalLine& line : TnaJournalLines(t, accounts)) {
            RecKlt rec{};
            PutLineIntoRecord(line, false, t.Date.str().mid(2, 2).toInt(), rec);
            gKltFile.append(rec);
        }
        t.Transferred.set(QStringLiteral("1"));
        gTnaFile.write(n, t);
    }
    OpenFileKlt();
    ASSERT_EQ(gKltCount, std::int32_t(documents.size()));
    EXPECT_EQ(figures(), expected);
}

TEST_F(ComparisonTest, PerCustomerWindowSortsOpensCardsAndCopies) {
    const std::int32_t income = addInd(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("הכנסות"));
    const char* names[] = {"גמל", "אלף", "בית"};
    const int totals[] = {300, 100, 200};
    std::vector<std::int32_t> customers;
    for (int i = 0; i < 3; ++i) {
        customers.push_back(addLkh(LkhRecord(QStringLiteral("K%1").arg(3 - i), QString::fromUtf8(names[i]), 0)));
        addKlt({1, income, double(totals[i]), 0, kCreditMark, customers.back()});
    }
    LoadIndexTypes();
    std::vector<std::int32_t> opened;
    RegisterWindow(QStringLiteral("frmShowKartis_LK"), [&] { opened.push_back(gChosenLakoach); });
    gCustHashvaatiKind = 0;
    frmHdpCustH w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    VsGrid* g = w.vsC;
    EXPECT_TRUE(g->RowHidden(0));
    EXPECT_FALSE(w.cmdPrint->isEnabled());
    EXPECT_EQ(g->Rows(), 6);

    w.OptMiun_Click(2);   // by name
    ASSERT_TRUE(w.computed());
    EXPECT_EQ(cell(g, 4, 0), QStringLiteral("דו\"ח השואתי חודשי - הכנסות מחתך 0 עד חתך 99"));
    EXPECT_EQ(g->Rows(), 10);
    EXPECT_EQ(cell(g, 6, 2), QStringLiteral("אלף"));
    EXPECT_EQ(cell(g, 9, 2), QStringLiteral("סך הכל"));
    EXPECT_EQ(cell(g, 9, 15), QStringLiteral("600"));
    EXPECT_TRUE(w.cmdPrint->isEnabled());
    w.OptMiun_Click(4);   // total, descending
    EXPECT_EQ(cell(g, 6, 2), QStringLiteral("גמל"));
    EXPECT_EQ(cell(g, 8, 2), QStringLiteral("אלף"));
    EXPECT_EQ(cell(g, 9, 2), QStringLiteral("סך הכל"));
    w.OptMiun_Click(1);   // code: K1 is "בית"... K3 "גמל"
    EXPECT_EQ(cell(g, 6, 1), QStringLiteral("K1"));
    EXPECT_EQ(cell(g, 9, 2), QStringLiteral("סך הכל"));

    g->Select(7, 3);
    w.vsC_Click();
    g->Select(9, 3);
    w.vsC_Click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::int32_t(g->ValueMatrix(7, 0)));

    w.cmdToExcel_Click();
    const QStringList lines = QApplication::clipboard()->text().split(QChar('\n'));
    EXPECT_TRUE(lines.value(0).startsWith(QStringLiteral("\tשם תיק:\tעסק לבדיקה\tפרוט\tהכנסות\tלפי\tלקוחות\t\tשנת מס:\t2024")));
    EXPECT_TRUE(lines.value(1).startsWith(QStringLiteral("מספר\tקוד לקוח\tשם לקוח\tינואר")));
    EXPECT_EQ(g->Rows(), 10);
    EXPECT_TRUE(g->RowHidden(0));

    ScriptedDialogs dialogs;
    dialogs.answerPrinter(std::nullopt);   // cancelled: the grid comes back as after a print
    w.cmdPrint_Click();
    EXPECT_TRUE(g->RowHidden(0));
    EXPECT_EQ(g->ColWidth(2), 2200);
}

TEST_F(ComparisonTest, AReversedCutRangeGivesOnlyTheTotalsRow) {
    const std::int32_t income = addInd(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("הכנסות"));
    const std::int32_t c = addLkh(LkhRecord(QStringLiteral("A"), QStringLiteral("לקוח"), 0, 4));
    addKlt({1, income, 100, 0, kCreditMark, c});
    LoadIndexTypes();
    frmHdpCustH w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.cboFromHatach->setCurrentIndex(5);
    w.cboToHatach->setCurrentIndex(3);
    w.OptMiun_Click(3);
    EXPECT_EQ(w.vsC->Rows(), 7);
    EXPECT_EQ(cell(w.vsC, 6, 2), QStringLiteral("סך הכל"));
    EXPECT_EQ(cell(w.vsC, 6, 15), QString());
    EXPECT_EQ(cell(w.vsC, 4, 0), QStringLiteral("דו\"ח השואתי חודשי - הכנסות מחתך 5 עד חתך 3"));
    // Later choices sort the same rows; the lists are not read again.
    w.cboFromHatach->setCurrentIndex(0);
    w.OptMiun_Click(0);
    EXPECT_EQ(w.vsC->Rows(), 7);
}
