// The intake report of issued documents in the printing window's grid.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QRadioButton>

#include "docprint/DocFixture.h"
#include "docprint/frmHadpasatMismach.h"
#include "platform/VsGrid.h"
#include "support/ScriptedDialogs.h"

using namespace kem;
using namespace kem::test;

namespace {

// A double quote, joined between literals because Hebrew abbreviations carry one before their last
// letter.
const QChar Q('"');

class Intake : public DocTest {
protected:
    Intake() {
        // Follows the base constructor, which has set mode 1; the window is created further down
        // with mode 2 in force.
        gHadpasaMode = 2;
        hms(4, 1, 1);
        customer(1, QStringLiteral("ראשון"), QStringLiteral("A1"));
        customer(2, QStringLiteral("שני"), QStringLiteral("B2"));
        // 1: customer 2, two lines; 2: customer 1; 3: customer 2.
        linesDoc(4, 1, 1, 2, QStringLiteral("01022024"),
                 {{5, 100, 117, QStringLiteral("שורה א"), 12}, {6, 50, 58.5, QStringLiteral("שורה ב")}});
        // With document 1 above (net 150, gross 175.5) and document 3 below (10 and 10), this one
        // brings the report to a net of 360, a gross of 419.5 and a VAT of 59.5. The tests check
        // these sums.
        linesDoc(4, 1, 2, 1, QStringLiteral("02022024"), {{5, 200, 234, QStringLiteral("שורה ג")}});
        // The first line has no amounts, so the sums of this document come from its second line
        // alone.
        linesDoc(4, 1, 3, 2, QStringLiteral("03022024"), {{98, 0, 0, QStringLiteral("הערה")}, {7, 10, 10, QStringLiteral("פטור")}});
        OpenFileLkh();
        // Created last, once the records are written and the customer file is open.
        win = new frmHadpasatMismach;
    }
    // Runs before the base destructor, so the window is gone before the files are closed.
    ~Intake() override { delete win; }
    void report(int option, bool fullDetail = false, bool byCustomer = false) {
        // click() toggles a check box, so a second report in the same test would switch the two
        // options off again.
        win->optSoogMismach[std::size_t(option)]->click();
        if (fullDetail) win->chkPerutMale->click();
        if (byCustomer) win->chkMiunKlita[1]->click();
        win->cmdIshur_Click();
    }
    VsGrid& g() { return *win->vsM; }
    QString cell(int r, int c) { return g().TextMatrix(r, c); }
    // Rows whose column 4 is `text`.
    QList<int> rowsWith(int col, const QString& text) {
        QList<int> r;
        // Starts below the three heading rows and compares the whole cell text in the column given
        // by col.
        for (int i = 3; i < g().Rows(); ++i)
            if (cell(i, col) == text) r.append(i);
        return r;
    }
    QString stripped(const QString& s) {
        QString t = s;
        // The closing rows may carry a marker character in their texts. It is removed before
        // trimming, since blanks next to it would otherwise stay.
        t.remove(QChar(kIntakeSentinel));
        return t.trimmed();
    }
    frmHadpasatMismach* win = nullptr;
};

TEST_F(Intake, EveryDocumentAddsTwoRowsWithoutFullDetail) {
    report(4);
    EXPECT_EQ(cell(0, 5), QStringLiteral("דו") + Q + QStringLiteral("ח קליטה לחש' מס"));
    // The two heading cells hold the first and last number of the range, 1 and 3, joined here into
    // one text.
    EXPECT_EQ(cell(1, 1) + cell(1, 3), QStringLiteral("13"));
    // Rows 3..8: opening and document rows of documents 1, 2, 3 in number order.
    for (int d = 0; d < 3; ++d) {
        // Document d + 1 has its opening row at 3 + 2d and its sums one row below, so document 2
        // is in rows 5 and 6.
        EXPECT_EQ(cell(3 + 2 * d, 1), QString::number(d + 1));
        EXPECT_TRUE(cell(3 + 2 * d, 4).startsWith(QStringLiteral("עבור: ")));
        EXPECT_EQ(cell(4 + 2 * d, 1), QString::number(d + 1));
        EXPECT_EQ(cell(4 + 2 * d, 5), QStringLiteral("ייעוץ"));
    }
    EXPECT_EQ(g().ValueMatrix(4, 6), 150);
    EXPECT_DOUBLE_EQ(g().ValueMatrix(4, 8), 175.5);
    EXPECT_EQ(stripped(cell(9, 5)), QStringLiteral("סך הכל"));
    // 175.5 + 234 + 10. This row is also the first of the closing rows, the place mIntakeFirstRow
    // gives.
    EXPECT_DOUBLE_EQ(g().ValueMatrix(9, 8), 419.5);
    EXPECT_EQ(win->run().mIntakeFirstRow, 9);
    // isVisibleTo is used because the window itself is not shown: it tells whether the button
    // would appear if the window did.
    EXPECT_TRUE(win->cmdToExcel->isVisibleTo(win));
}

TEST_F(Intake, FullDetailAddsLineRowsAndAGreenTotal) {
    report(4, true);
    const QList<int> total = rowsWith(4, QStringLiteral("סה") + Q + QStringLiteral("כ חשבונית מס מספר 1"));
    ASSERT_EQ(total.size(), 1);
    EXPECT_EQ(total[0], 6);  // opening row, two line rows, the total
    EXPECT_EQ(cell(4, 5), QStringLiteral("שורה א"));
    EXPECT_EQ(g().Cell(CellProp::ForeColor, 6, 0).value<QColor>(), QColor(0, 128, 0));
    EXPECT_TRUE(g().Cell(CellProp::FontBold, 6, 8).toBool());
    EXPECT_DOUBLE_EQ(g().ValueMatrix(6, 8), 175.5);
    // Document 2 has one line: no total row.
    EXPECT_TRUE(rowsWith(4, QStringLiteral("סה") + Q + QStringLiteral("כ חשבונית מס מספר 2")).isEmpty());
}

TEST_F(Intake, SummariesByIncomeCodeAndShortDetails) {
    // The summary takes its names from this file while the report runs, so it is opened and filled
    // before report and closed after it. The record number is the code: 5 as an income code, 12 as
    // a short-details code.
    gKddFile.open(gMismachPath + QStringLiteral("kdd"), 1024);
    RecKdd k = Zeroed<RecKdd>();
    k.name.set(QStringLiteral("שירותים"));
    k.indKey.set(QStringLiteral("K5"));
    k.shortDetails.set(QStringLiteral("פרט חמש"));
    gKddFile.write(5, k);
    RecKdd twelve = Zeroed<RecKdd>();
    twelve.shortDetails.set(QStringLiteral("פרט 12"));
    gKddFile.write(12, twelve);
    report(4);
    gKddFile.close();
    int line5 = -1, line12 = -1;
    // The search is limited to the closing rows, where the two summaries stand side by side:
    // income codes are found by name in column 4, short details by their text in column 7.
    for (int r = win->run().mIntakeFirstRow; r < g().Rows(); ++r) {
        if (stripped(cell(r, 4)) == QStringLiteral("שירותים")) line5 = r;
        if (stripped(cell(r, 7)) == QStringLiteral("פרט 12")) line12 = r;
    }
    ASSERT_GE(line5, 0);
    ASSERT_GE(line12, 0);
    EXPECT_EQ(cell(line5, 5), QStringLiteral("300.00"));   // code 5: 100 + 200
    EXPECT_EQ(cell(line12, 8), QStringLiteral("100.00"));  // short details 12
    const QString vat = QStringLiteral("סה") + Q + QStringLiteral("כ מע") + Q + QStringLiteral("מ");
    const QString gross = QStringLiteral("סה") + Q + QStringLiteral("כ כולל מע") + Q + QStringLiteral("מ");
    int vatRow = -1, grossRow = -1;
    for (int r = line5; r < g().Rows(); ++r) {
        if (stripped(cell(r, 3)) == vat) vatRow = r;
        if (stripped(cell(r, 3)) == gross) grossRow = r;
    }
    ASSERT_GE(vatRow, 0);
    // 17 + 8.5 + 34 from the three lines with VAT. The same VAT of the whole report stands under
    // both summaries, so the short-details side ends at 100 + 59.5, although one line alone has
    // such a code.
    EXPECT_EQ(cell(vatRow, 5), QStringLiteral("59.50"));
    EXPECT_EQ(cell(vatRow, 8), QStringLiteral("59.50"));
    EXPECT_EQ(cell(grossRow, 5), QStringLiteral("419.50"));  // 360 by income codes + VAT
    EXPECT_EQ(cell(grossRow, 8), QStringLiteral("159.50"));  // 100 by short details + VAT
}

TEST_F(Intake, OpenAmountsOnlyClosesSettledAccounts) {
    hms(1, 1, 1);
    linesDoc(1, 1, 1, 1, QStringLiteral("01022024"), {{5, 100, 117, QStringLiteral("open")}});
    linesDoc(1, 1, 2, 2, QStringLiteral("01022024"), {{5, 100, 117, QStringLiteral("settled")}});
    {
        // The block ends the handle's life before the report opens the same file. Each of the two
        // documents has one line, so record 2 is the line of document 2.
        RecordFile f;
        f.open(gMismachPath + QStringLiteral("him"), 1024);
        RecMismachLine l;
        f.read(2, l);
        // 117 less 116.995 leaves 0.005, within the tolerance, so the document counts as paid in
        // full.
        l.PaidSoFar = 116.995;  // paid within 0.009
        f.write(2, l);
    }
    win->optSoogMismach[1]->click();
    win->chkOnlyOpen->click();
    win->cmdIshur_Click();
    EXPECT_EQ(rowsWith(1, QStringLiteral("2")).size(), 0);
    EXPECT_EQ(rowsWith(1, QStringLiteral("1")).size(), 2);
    RecordFile f;
    f.open(gMismachPath + QStringLiteral("hir"), 1024);
    RecMismachHead h;
    f.read(2, h);
    // The report also writes: the settled document's header is marked closed in the file, while
    // the one still open keeps its mark.
    EXPECT_EQ(h.Closed.str(), QStringLiteral("1"));
    f.read(1, h);
    EXPECT_NE(h.Closed.str(), QStringLiteral("1"));
}

TEST_F(Intake, OrderedByCustomerWithSubtotals) {
    report(4, false, true);
    // Customer 1: document 2 (two rows); customer 2: documents 1 and 3 (four rows).
    EXPECT_EQ(cell(3, 2), QStringLiteral("1"));
    // Customer 1 takes rows 3 and 4, then a ruled row 5, the subtotal in row 6 and a second rule
    // in row 7. The two rules differ: ten en dashes above the subtotal, twenty hyphens below it.
    const QList<int> sub1 = rowsWith(4, QStringLiteral("סה") + Q + QStringLiteral("כ ללקוח מספר 1"));
    const QList<int> sub2 = rowsWith(4, QStringLiteral("סה") + Q + QStringLiteral("כ ללקוח מספר 2"));
    ASSERT_EQ(sub1.size(), 1);
    ASSERT_EQ(sub2.size(), 1);
    EXPECT_EQ(sub1[0], 6);
    EXPECT_EQ(cell(5, 6), QString(10, QChar(0x2013)));
    EXPECT_EQ(cell(7, 8), QString(20, QChar('-')));
    EXPECT_DOUBLE_EQ(g().ValueMatrix(6, 8), 234);
    // Documents 1 and 3 of customer 2: 150 + 10 net, 25.5 + 0 VAT and 175.5 + 10 gross.
    EXPECT_DOUBLE_EQ(g().ValueMatrix(sub2[0], 6), 160);
    EXPECT_DOUBLE_EQ(g().ValueMatrix(sub2[0], 7), 25.5);
    EXPECT_DOUBLE_EQ(g().ValueMatrix(sub2[0], 8), 185.5);
    EXPECT_EQ(stripped(cell(sub2[0] + 2, 5)), QStringLiteral("סך הכל"));  // the closing rows after the last subtotal
    EXPECT_EQ(win->run().mIntakeFirstRow, sub2[0] + 2);
}

TEST_F(Intake, CopyAndGridPrint) {
    report(4);
    win->cmdToExcel_Click();
    // A row of empty cells still holds its tabs, so skipping empty parts drops just the end after
    // the last line break. Nine columns give eight tabs in each line.
    const QStringList lines = QApplication::clipboard()->text().split(QChar('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), g().Rows());
    for (const QString& l : lines) EXPECT_EQ(l.count(QChar('\t')), 8) << l.toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("תאריך\t")));
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("התוכנה ביצעה פעולת 'העתק' לשמירה בזכרון")));

    ScriptedDialogs dialogs;
    QTemporaryDir out;
    // The print dialog is answered with a PDF file in a temporary folder, so no printer is needed.
    dialogs.answerPrinter(out.path() + QStringLiteral("/grid.pdf"));
    QStringList pageTexts;
    // The page number stands in the grid's corner cell during printing and is gone afterwards, so
    // it is caught at the start of each page. Qt calls slots in the order they were connected, so
    // this one runs after those connected before it.
    QObject::connect(win->vsM, &VsGrid::StartPage, win, [&](int, bool&) { pageTexts.append(cell(0, 8)); });
    win->cmdPrint_Click();
    ASSERT_FALSE(pageTexts.isEmpty());
    EXPECT_EQ(pageTexts.front(), QStringLiteral("דף 1"));
    EXPECT_TRUE(cell(0, 8).isEmpty());
    for (int r = win->run().mIntakeFirstRow; r < g().Rows(); ++r)
        for (int c = 0; c < 9; ++c) EXPECT_FALSE(cell(r, c).contains(QChar(kIntakeSentinel))) << r << "," << c;
}

TEST_F(Intake, NothingListedSaysSo) {
    win->optSoogMismach[4]->click();
    // There are customers 1 and 2 only, so the range 9 to 9 matches nothing. The boxes must be
    // filled before the click, which is why report is not used here.
    win->txtFromNumberCust->setText(QStringLiteral("9"));
    win->txtToNumberCust->setText(QStringLiteral("9"));
    win->cmdIshur_Click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("אין מסמכים בחתך שהגדרת"));
    EXPECT_EQ(g().Rows(), 3);
}

TEST_F(Intake, ClickOnANumberPrintsTheDocumentAgain) {
    report(4);
    // Row 5 is the opening row of document 2, and column 1 holds the numbers that can be clicked.
    g().Select(5, 1);
    win->vsM_Click();
    EXPECT_EQ(gHadpasaMode, 2);
    EXPECT_EQ(win->txtFromNumber->text(), QStringLiteral("2"));
    // The window prints with its own run and not the fixture's, but both use the same spool file,
    // so count sees the result.
    EXPECT_EQ(count(QStringLiteral("חשבונית מס מספר 2")), 1);
    EXPECT_TRUE(g().isVisibleTo(win));
}

} // namespace
