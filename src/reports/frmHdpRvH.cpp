/*
 * Builds the month-by-month income and expense table once, while the window is constructed, and
 * shows it in a grid. load() prepares the accounts and headings, has BuildRvhTable() compute the
 * rows into table_, and passes on to fillGrid(), which turns each row kind into one grid row.
 * Printing and copying then work from the finished grid, not from table_. Grid columns and a row's
 * amounts share one numbering: 0 is the label column, 1 to 12 are the months and 13 is the year.
 */
#include "reports/frmHdpRvH.h"

#include <QCloseEvent>
#include <QPushButton>

#include "issuing/mdlMismachim.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Controls.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "reports/ComparisonGrid.h"
#include "reports/ReportSupport.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/sysaccounts.h"
#include "shell/MDIRashi.h"

namespace kem {
namespace {

// One label column, twelve months and the total make 1 + 12 + 1 = 14, so the last column is 13,
// the bound of the amount loops in fillGrid().
constexpr int kCols = 14;
const QString kAmountMask = QStringLiteral("#,###");

QString Amount(std::int32_t v) { return Format(v, kAmountMask); }

QStringList Headings() {
    QStringList h{QStringLiteral("כותרת הכנסה/הוצאה")};
    for (int m = 1; m <= 12; ++m) h << MonthName(m);
    h << QStringLiteral("סה\"כ");
    return h;
}

} // namespace

frmHdpRvH::frmHdpRvH(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHdpRvH"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("דו\"ח השואתי הכנסות והוצאות לפי חודשים"));
    SetFixedReportFrame(this, 11055, 6240);
    vsC = new VsGrid(this);
    vsC->setObjectName(QStringLiteral("vsC"));
    vsC->setGeometry(TwipsToPixels(120), TwipsToPixels(120), TwipsToPixels(10815), TwipsToPixels(4695));
    cmdToExcel = ComparisonCopyButton(this);
    cmdToExcel->move(TwipsToPixels(5400), TwipsToPixels(5280));
    cmdPrint = ComparisonPrintButton(this);
    cmdPrint->move(TwipsToPixels(8640), TwipsToPixels(5400));
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdToExcel, &QPushButton::clicked, this, [this] { cmdToExcel_Click(); });
    // Runs last because it fills vsC and enables cmdPrint, which must both exist by now.
    load();
}

frmHdpRvH* frmHdpRvH::Open() {
    // The window deletes itself on closing (WA_DeleteOnClose), so the returned pointer is good
    // only while it is open.
    auto* w = new frmHdpRvH;
    ShowReportWindow(w);
    return w;
}

void frmHdpRvH::load() {
    LinkKodimToIndex();
    LoadIndexTypes();
    SetUpComparisonGrid(vsC, kCols, Headings());
    SetComparisonTitle(vsC,
                       QStringLiteral("דו\"ח השואתי חודשי - הכנסות והוצאות לפי סעיפים (לא כולל מס ערך מוסף)"));
    vsC->AutoSize(0, kCols - 1, GridAutoSize::RowHeight);
    vsC->AutoSize(0, kCols - 1);
    // Without a main window the bar stays null and the table is built with no progress shown; each
    // use of the bar here checks for that.
    MDIRashi* main = MDIRashi::current();
    ProgressBar* bar = main ? main->Prg1() : nullptr;
    if (bar) bar->setVisible(true);
    table_ = BuildRvhTable(bar);
    fillGrid();
    cmdPrint->setEnabled(true);
    if (bar) bar->setVisible(false);
    WarnUntransferredDocs();
}

void frmHdpRvH::fillGrid() {
    VsGrid* g = vsC;
    // Drawing is off until the last line of the method; a return in between would leave the grid
    // frozen.
    g->setRedraw(false);
    const auto boldLabel = [g](int row) {
        g->setCell(CellProp::FontName, row, 0, QStringLiteral("miriam"));
        g->setCell(CellProp::FontSize, row, 0, 9.0);
        g->setCell(CellProp::FontBold, row, 0, true);
        g->setCell(CellProp::FontUnderline, row, 0, true);
    };
    for (const RvhRow& r : table_.rows) {
        // The new row is the last one, hence Rows() - 1 below. The blank stays in column 0 for the
        // kinds that set no label: Underline, TypeTotal and Rule.
        g->AddItem(QStringLiteral(" "));
        const int row = g->Rows() - 1;
        switch (r.kind) {
        case RvhRow::Kind::Difference:
            g->setTextMatrix(row, 0, r.label);
            // Here the row's shown flag decides whether a month is written, not its amount;
            // Account rows below instead leave out the zero amounts.
            for (int m = 1; m <= 13; ++m)
                if (r.shown[std::size_t(m)]) g->setTextMatrix(row, m, Amount(r.amounts[std::size_t(m)]));
            boldLabel(row);
            break;
        case RvhRow::Kind::TypeHeading:
            // The heading text goes into all 14 columns, and the row is then marked for merging so
            // that it reads as one wide cell.
            SetAcross(g, row, 0, kCols - 1, r.label);
            g->setMergeRow(row, true);
            boldLabel(row);
            break;
        case RvhRow::Kind::Account:
            g->setTextMatrix(row, 0, r.label);
            for (int m = 1; m <= 13; ++m)
                if (r.amounts[std::size_t(m)] != 0) g->setTextMatrix(row, m, Amount(r.amounts[std::size_t(m)]));
            break;
        case RvhRow::Kind::Underline:
            SetAcross(g, row, 1, 13, QString(8, QChar(0x2013)));
            break;
        case RvhRow::Kind::TypeTotal:
            for (int m = 1; m <= 13; ++m) g->setTextMatrix(row, m, Amount(r.amounts[std::size_t(m)]));
            break;
        case RvhRow::Kind::Rule:
            SetAcross(g, row, 1, 13, QStringLiteral("------------"));
            break;
        }
    }
    // Measured again because load() sized the grid before any data row was in it. The fixed height
    // of row 0 comes afterwards, or the automatic sizing would replace it.
    g->AutoSize(0, kCols - 1, GridAutoSize::RowHeight);
    g->AutoSize(0, kCols - 1);
    g->setRowHeight(0, 300);
    g->setRedraw(true);
}

bool frmHdpRvH::event(QEvent* e) {
    // Each activation moves the selection back to the first data row; with nothing below the fixed
    // rows there is no such row to select.
    if (e->type() == QEvent::WindowActivate && vsC->Rows() > kComparisonFixedRows) {
        vsC->Select(kComparisonFixedRows, 0);
        vsC->setFocus();
    }
    return QWidget::event(e);
}

void frmHdpRvH::cmdPrint_Click() { PrintComparisonGrid(vsC, true); }

void frmHdpRvH::cmdToExcel_Click() { CopyComparisonGrid(vsC); }

void frmHdpRvH::closeEvent(QCloseEvent* e) {
    ShellBackToMainMenu();
    e->accept();
}

} // namespace kem
