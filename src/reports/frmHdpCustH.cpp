/*
 * Shows one row per customer with twelve monthly amounts and their total, for the kind of account
 * in gCustHashvaatiKind. Loading prepares an empty grid with its headings; the first click on a
 * sort option computes the rows and appends a totals row, and computed_ makes later clicks sort
 * only. totalsRow_ marks the border between the sortable customer rows and the totals. Printing,
 * copying and the jump to a ledger card all work on this one grid.
 */
#include "reports/frmHdpCustH.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "masterdata/MasterDataLink.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "reports/ComparisonGrid.h"
#include "reports/MonthlyComparison.h"
#include "reports/ReportSupport.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"

namespace kem {
namespace {

// Three leading columns, twelve months and the total: 3 + 12 + 1 = 16, which puts the total in
// column 15.
constexpr int kCols = 16;
constexpr int kColAccount = 0, kColCode = 1, kColName = 2, kColTotal = 15;
const QString kAmountMask = QStringLiteral("#,###");

// The order must match the cells that compute() joins for a row: number, code, name, months 1 to
// 12, total.
QStringList Headings() {
    QStringList h{QStringLiteral("מספר"), QStringLiteral("קוד לקוח"), QStringLiteral("שם לקוח")};
    for (int m = 1; m <= 12; ++m) h << MonthName(m);
    h << QStringLiteral("סה\"כ");
    return h;
}


} // namespace

frmHdpCustH::frmHdpCustH(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHdpCustH"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("הדפסת דו\"ח השואתי חודשי הכנסות לפי לקוחות (ללא מע\"מ)"));
    SetFixedReportFrame(this, 11055, 7800);
    build();
    load();
}

frmHdpCustH* frmHdpCustH::Open() {
    auto* w = new frmHdpCustH;
    ShowReportWindow(w);
    return w;
}

void frmHdpCustH::build() {
    auto* layout = new QVBoxLayout(this);
    vsC = new VsGrid(this);
    vsC->setObjectName(QStringLiteral("vsC"));
    layout->addWidget(vsC, 1);
    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom);

    auto* frame = new QGroupBox(QStringLiteral("אפשרויות מיון"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    // The QGroupBox selector keeps this colour to the frame; a style without a selector would be
    // inherited by the child controls.
    frame->setStyleSheet(QStringLiteral("QGroupBox { ") + BackgroundStyle(224, 224, 224) + QStringLiteral(" }"));
    auto* options = new QGridLayout(frame);
    // The position of a caption is the option index, and sortBy() picks its key by the same index.
    // Both lists have to be changed together.
    const char* const captions[6] = {"לפי מספר לקוח",  "לפי קוד לקוח אלפא נומרי", "לפי שם לקוח",
                                     "לפי סכום סה\"כ עולה", "לפי סכום סה\"כ יורד", "לפי קוד לקוח  נומרי"};
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        auto* o = new QRadioButton(QString::fromUtf8(captions[i]), frame);
        o->setObjectName(QStringLiteral("optMiun(%1)").arg(i));
        o->setStyleSheet(BackgroundStyle(255, 255, 128));
        group->addButton(o, i);
        // Fills column by column with three options each: option 4 lands in row 1, column 1.
        options->addWidget(o, i % 3, i / 3);
        optMiun[std::size_t(i)] = o;
        // clicked also fires when the chosen option is clicked again, so the same order can be
        // applied once more.
        connect(o, &QRadioButton::clicked, this, [this, i] { OptMiun_Click(i); });
    }
    bottom->addWidget(frame, 1);

    cboFromHatach = new QComboBox(this);
    cboFromHatach->setObjectName(QStringLiteral("cboFromHatach"));
    cboToHatach = new QComboBox(this);
    cboToHatach->setObjectName(QStringLiteral("cboToHatach"));
    auto* cuts = new QGridLayout;
    int col = 0;
    for (auto [box, text, name] : {std::tuple{cboFromHatach, "מחתך", "Label1"}, std::tuple{cboToHatach, "עד חתך", "Label2"}}) {
        // Entries run from 0 without gaps, so the index of an entry is the cut number itself;
        // compute() relies on that.
        for (int c = 0; c <= 99; ++c) box->addItem(QStringLiteral(" %1 ").arg(c));
        auto* label = new QLabel(QString::fromUtf8(text), this);
        label->setObjectName(QString::fromLatin1(name));
        label->setStyleSheet(BackgroundStyle(255, 255, 192));
        label->setAlignment(Qt::AlignCenter);
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        cuts->addWidget(label, 0, col);
        cuts->addWidget(box, 1, col);
        ++col;
    }
    cuts->setRowStretch(2, 1);
    bottom->addLayout(cuts);

    cmdPrint = ComparisonPrintButton(this);
    cmdToExcel = ComparisonCopyButton(this);
    bottom->addWidget(cmdToExcel);
    bottom->addWidget(cmdPrint);

    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdToExcel, &QPushButton::clicked, this, [this] { cmdToExcel_Click(); });
    connect(vsC, &VsGrid::Click, this, [this] { vsC_Click(); });
    connect(vsC, &VsGrid::MouseMove, this, [this](int, int, double, double) {
        vsC->setMousePointer(vsC->MouseRow() >= kComparisonFixedRows ? GridPointer::Hand : GridPointer::Default);
    });
}

void frmHdpCustH::load() {
    computed_ = false;
    kindWord_ = CustComparisonKindWord(gCustHashvaatiKind);
    // For other kinds the title set in the constructor stands.
    if (gCustHashvaatiKind == 1) setWindowTitle(QStringLiteral("הדפסת דו\"ח השואתי חודשי פקדונות לפי לקוחות"));
    if (gCustHashvaatiKind == 2) setWindowTitle(QStringLiteral("הדפסת דו\"ח השואתי חודשי הוצאות לקוח לפי לקוחות"));
    SetUpComparisonGrid(vsC, kCols, Headings());
    // The two top rows are meant for paper: they stay hidden on screen and cmdPrint_Click shows
    // them while it prints.
    vsC->setRowHidden(0, true);
    vsC->setRowHidden(1, true);
    cboFromHatach->setCurrentIndex(0);
    cboToHatach->setCurrentIndex(99);
    vsC->AutoSize(0, kCols - 1, GridAutoSize::RowHeight);
    vsC->AutoSize(0, kCols - 1);
}

int frmHdpCustH::firstDataRow() const { return kComparisonFixedRows; }

// Rebuilds the grid below the headings from the chosen cut range. It ends by setting computed_ and
// totalsRow_, which the sorting depends on.
void frmHdpCustH::compute() {
    const int fromCut = cboFromHatach->currentIndex(), toCut = cboToHatach->currentIndex();
    SetComparisonTitle(vsC, QStringLiteral("דו\"ח השואתי חודשי - ") + kindWord_ + QStringLiteral(" ") +
                                QStringLiteral("מחתך ") + QString::number(fromCut) + QStringLiteral(" ") +
                                QStringLiteral("עד חתך ") + QString::number(toCut));
    vsC->setRedraw(false);
    // Cutting back to the heading rows drops any earlier customer rows and totals before the new
    // ones are appended.
    vsC->setRows(kComparisonFixedRows);
    const CustComparison table = BuildCustComparison(gCustHashvaatiKind, fromCut, toCut);
    const auto amount = [](std::int32_t v) { return Format(v, kAmountMask); };
    for (const CustComparisonRow& r : table.rows) {
        QStringList cells{QString::number(r.account), r.code, r.name};
        // Amounts are indexed from 1: 1 to 12 are the months and 13 is the year's total. A zero
        // becomes an empty cell, which keeps quiet months blank.
        for (int m = 1; m <= 13; ++m) cells << (r.amounts[std::size_t(m)] != 0 ? amount(r.amounts[std::size_t(m)]) : QString());
        vsC->AddItem(cells.join(QChar('\t')));
    }
    vsC->AddItem(QStringLiteral(" "));
    // Taken right after the append, while the totals row is certain to be the last one.
    totalsRow_ = vsC->Rows() - 1;
    vsC->setTextMatrix(totalsRow_, kColName, QStringLiteral("סך הכל"));
    // Index m belongs in column 2 + m: January goes to column 3, the total with m = 13 to column
    // 15.
    for (int m = 1; m <= 13; ++m) vsC->setTextMatrix(totalsRow_, 2 + m, amount(table.totals[std::size_t(m)]));
    for (int c : {kColName, kColTotal}) {
        vsC->setCell(CellProp::FontBold, totalsRow_, c, true);
        vsC->setCell(CellProp::FontSize, totalsRow_, c, 10.0);
        vsC->setCell(CellProp::ForeColor, totalsRow_, c, QColor(255, 0, 0));
    }
    vsC->setCell(CellProp::Alignment, totalsRow_, kColName, int(CellAlign::LeftCenter));
    vsC->AutoSize(0, kCols - 1, GridAutoSize::RowHeight);
    vsC->AutoSize(0, kCols - 1);
    // Comes after the height fitting, so that this fixed height is the one that stands.
    vsC->setRowHeight(0, 300);
    vsC->setRedraw(true);
    computed_ = true;
    cmdPrint->setEnabled(true);
}

void frmHdpCustH::sortBy(int index) {
    // The sort range ends one row above the totals, which therefore stay at the bottom. Without
    // customers totalsRow_ equals first, last falls below first, and sorting is skipped.
    const int first = firstDataRow(), last = totalsRow_ - 1;
    if (last >= first) {
        // The code column has two keys because codes may be words or numbers: as text "10" comes
        // before "9", as numbers after it.
        static const SortKey kKeys[6] = {
            {kColAccount, GridSort::NumericAscending}, {kColCode, GridSort::TextAscending},
            {kColName, GridSort::TextAscending},       {kColTotal, GridSort::NumericAscending},
            {kColTotal, GridSort::NumericDescending},  {kColCode, GridSort::NumericAscending},
        };
        vsC->Sort(first, last, {kKeys[index]});
    }
    vsC->Select(first, 0);
    vsC->setFocus();
}

void frmHdpCustH::OptMiun_Click(int index) {
    // The method is public and the index goes straight into the six sort keys, so other values
    // must be turned away here.
    if (index < 0 || index > 5) return;
    if (!computed_) compute();
    sortBy(index);
}

void frmHdpCustH::cmdPrint_Click() {
    // The title rows are visible just for the printing and are hidden again below. The width given
    // to the name column stays as it is afterwards.
    vsC->setRowHidden(0, false);
    vsC->setRowHidden(1, false);
    vsC->setColWidth(kColName, 2200);
    PrintComparisonGrid(vsC, false);
    vsC->setRowHidden(0, true);
    vsC->setRowHidden(1, true);
}

void frmHdpCustH::cmdToExcel_Click() {
    CopyComparisonGrid(vsC, [this](VsGrid* g) {
        // Inserts the heading line at the top of the grid handed in, which moves the rows of that
        // grid down by one. The cells alternate labels and values, with empty cells as spacing.
        g->AddItem(QString(), 0);
        const QString cells[10] = {QString(), QStringLiteral("שם תיק:"), gTikName, QStringLiteral("פרוט"), kindWord_,
                                   QStringLiteral("לפי"), QStringLiteral("לקוחות"), QString(),
                                   QStringLiteral("שנת מס:"), gShnatMas};
        for (int c = 0; c < 10; ++c) g->setTextMatrix(0, c, cells[c]);
    });
}

void frmHdpCustH::vsC_Click() {
    const int row = vsC->Row();
    if (row < kComparisonFixedRows) return;
    const double account = vsC->ValueMatrix(row, kColAccount);
    // The totals row has a blank in the account column instead of a number, so this range test
    // also keeps a click there from opening a card. The value is tested as a double before it is
    // narrowed to an integer.
    if (account >= 1 && account <= gLkhCount) ShowLedgerCard(std::int32_t(account));
}

void frmHdpCustH::closeEvent(QCloseEvent* e) {
    ShellBackToMainMenu();
    e->accept();
}

} // namespace kem
