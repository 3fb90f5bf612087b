/*
 * Keeps the advances reported for each month in a grid, for the business or for one partner at a
 * time, and prints them against the advances the program produced and the turnover in the books.
 * Edits live in vsM, marked by the shared gDirty flag, until SaveReportedAdvances writes them to
 * the month records. The printout reads those records and not the grid, so a save comes before
 * printing. Changing partner, printing and closing all go through that save and stop when it sets
 * SaveFailed. CurrentShootaf selects the partner in the grid, and partner 0 stands for a business
 * that is no partnership.
 */
#include "vat/frmHdpMikdamotCompare.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "issuing/mdlMismachim.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shared/windowregistry.h"
#include "vat/AdvanceCompare.h"
#include "vat/CompareSupport.h"
#include "vat/Advances.h"
#include "vat/globals.h"

namespace kem {
namespace {

// Rows 0 to 2 hold the headings and rows 3 to 14 the months, so the row of a month is its number
// plus 2 (May is row 7) and the totals come right below December. These row numbers are also
// written as plain figures further down and have to change together.
constexpr int kTotalRow = 15;
const QColor kBlue(0, 0, 255);
const QChar kEnDash(0x2013);

// The last 0 of the pattern makes a zero amount print as 0 and not as an empty text; 1234567
// prints as 1,234,567.
QString Amount(double v) { return Format(v, QStringLiteral("#,##0")); }

} // namespace

frmHdpMikdamotCompare::frmHdpMikdamotCompare(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHdpMikdamotCompare"));
    // Qt deletes the window once a close is accepted, so a pointer from ShowHdpMikdamotCompare
    // must not be used after that. A close that closeEvent refuses leaves the object alive.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("דו\"ח השואתי מקדמות מס הכנסה"));
    // load() fills the grid and labels that build() creates, so the order matters.
    build();
    load();
}

frmHdpMikdamotCompare::~frmHdpMikdamotCompare() = default;

frmHdpMikdamotCompare* frmHdpMikdamotCompare::ShowHdpMikdamotCompare() {
    auto* w = new frmHdpMikdamotCompare;
    ShellShowChildWindow(w);
    return w;
}

void frmHdpMikdamotCompare::build() {
    Label1 = new QLabel(QStringLiteral("קליטת פנקס מקדמות מס הכנסה כפי שדווח"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("font-size: 13pt; font-weight: bold; color: blue"));
    lblShootaf = new QLabel(this);
    lblShootaf->setObjectName(QStringLiteral("lblShootaf"));
    lblShootaf->setAlignment(Qt::AlignCenter);
    lblShootaf->setStyleSheet(QStringLiteral("font-weight: bold"));
    lblAhoozS = new QLabel(this);
    lblAhoozS->setObjectName(QStringLiteral("lblAhoozS"));
    lblAhoozS->setAlignment(Qt::AlignCenter);

    vsM = new VsGrid(this);
    vsM->setObjectName(QStringLiteral("vsM"));
    vsM->setCols(7);
    vsM->setRows(16);
    vsM->setFixedRows(3);
    vsM->setFixedCols(1);
    vsM->setColWidth(0, 960);
    // Indexed by column and then by heading row, the other way round from setTextMatrix. The loop
    // below starts at column 1, since load() gives the month column to SetUpMonthColumn.
    const char* const heads[7][3] = {
        {"", "", ""},
        {"המחזור", "העסקי החייב", "במקדמות"},
        {"מקדמה עפ\"י", "ה-% מהמחזור", "העסקי"},
        {"ניכויים במקור", "לקזוז עד ", "סכום המקדמה"},
        {" ", "סך הכל", "לתשלום"},
        {"תשלום", "הפרשי", "מקדמות"},
        {"", "סך הכל", "שולם"},
    };
    for (int c = 1; c <= 6; ++c) {
        vsM->setColWidth(c, 1215);
        vsM->setColFormat(c, QStringLiteral("#,###"));
        vsM->setColAlignment(c, CellAlign::RightCenter);
        vsM->setFixedAlignment(c, CellAlign::CenterCenter);
        for (int r = 0; r < 3; ++r) vsM->setTextMatrix(r, c, QString::fromUtf8(heads[c][r]));
    }
    vsM->setEditable(GridEditable::KeyboardMouse);

    cmdPreviousShootaf = new QPushButton(QStringLiteral("לשותף הקודם"), this);
    cmdPreviousShootaf->setObjectName(QStringLiteral("cmdPreviousShootaf"));
    cmdNextShootaf = new QPushButton(QStringLiteral("לשותף הבא"), this);
    cmdNextShootaf->setObjectName(QStringLiteral("cmdNextShootaf"));
    cmdPrint = new QPushButton(
        QStringLiteral("הדפס השואה בין הדווחים למס הכנסה לבין דו\"חות מקדמות שהופקו ע\"י התוכנה"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdMikdamotTkoofati = new QPushButton(QStringLiteral("לדו\"ח  מקדמות תקופתי"), this);
    cmdMikdamotTkoofati->setObjectName(QStringLiteral("cmdMikdamotTkoofati"));
    cmdBitul = new QPushButton(QStringLiteral("צא ללא הדפסה"), this);
    cmdBitul->setObjectName(QStringLiteral("cmdBitul"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(lblShootaf);
    layout->addWidget(lblAhoozS);
    auto* partners = new QHBoxLayout;
    partners->addWidget(cmdPreviousShootaf);
    partners->addStretch();
    partners->addWidget(cmdNextShootaf);
    layout->addLayout(partners);
    layout->addWidget(vsM, 1);
    layout->addWidget(cmdPrint);
    auto* row = new QHBoxLayout;
    row->addWidget(cmdMikdamotTkoofati);
    row->addStretch();
    row->addWidget(cmdBitul);
    layout->addLayout(row);
    setFixedSize(TwipsToPixels(9180), TwipsToPixels(6840));

    connect(cmdPreviousShootaf, &QPushButton::clicked, this, &frmHdpMikdamotCompare::cmdPreviousShootaf_Click);
    connect(cmdNextShootaf, &QPushButton::clicked, this, &frmHdpMikdamotCompare::cmdNextShootaf_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmHdpMikdamotCompare::cmdPrint_Click);
    connect(cmdMikdamotTkoofati, &QPushButton::clicked, this, &frmHdpMikdamotCompare::cmdMikdamotTkoofati_Click);
    // Leaving without printing is an ordinary close, so closeEvent still saves the edits and can
    // refuse to close.
    connect(cmdBitul, &QPushButton::clicked, this, &QWidget::close);
    // The totals row is computed by SumAdvanceColumns, so typing there is cancelled.
    connect(vsM, &VsGrid::BeforeEdit, this, [](int row, int, bool& cancel) {
        if (row == kTotalRow) cancel = true;
    });
    ConnectComparisonKeys(vsM, [this] { MoveToNextCell(); });
    // When the selection leaves a month row after an edit, column 6 becomes column 4 plus column
    // 5, so 700 and 50 give 750, and the totals are added up again. Moves inside one row are
    // skipped, so column 6 lags behind until the row is left; finishRow relies on this handler to
    // bring it up to date.
    connect(vsM, &VsGrid::AfterRowColChange, this, [this](int oldRow, int, int newRow, int) {
        if (newRow == oldRow || !gDirty || oldRow < 3 || oldRow > 14) return;
        const double total = AdvanceCellValue(vsM->TextMatrix(oldRow, 4)) + AdvanceCellValue(vsM->TextMatrix(oldRow, 5));
        vsM->setTextMatrix(oldRow, 6, NumberText(total));
        SumAdvanceColumns();
    });
}

// In a partnership the answer depends on the partner now shown, so it can change with each move to
// another partner.
bool frmHdpMikdamotCompare::twoMonthly() const { return AdvancesTwoMonthly(IsPartnership() ? CurrentShootaf : 0); }

// PrintMikdamotCompareHeading takes its partner lines from these two labels, so they must name the
// partner being printed and not just the one on the screen.
void frmHdpMikdamotCompare::setPartnerLabels(int n) {
    const Partner p = PartnerOf(n);
    lblShootaf->setText(QStringLiteral("לשותף מס' ") + QString::number(n) + QStringLiteral(" - ") + p.name +
                        QStringLiteral(" ") + QStringLiteral("מס' תיק במס הכנסה ") + p.tikMh);
    lblAhoozS->setText(QStringLiteral("(שיעור חלקו בשותפות ") + Format(p.share, QStringLiteral("#0.##")) +
                       QStringLiteral("%") + QStringLiteral(")"));
}

// The files are opened before LoadShootafAdvances reads the month records. In a partnership the
// first of partners 1 to 10 who qualifies is shown; if none does, CurrentShootaf stays 1 and the
// labels stay empty.
void frmHdpMikdamotCompare::load() {
    OpenFileKlt();
    OpenFileInd();
    OpenFileMam();
    OpenFileLkh();
    CurrentShootaf = 1;
    SaveFailed = false;
    BooksTurnoverDone = false;
    const bool partnership = IsPartnership();
    for (QWidget* w : {static_cast<QWidget*>(lblShootaf), static_cast<QWidget*>(lblAhoozS),
                       static_cast<QWidget*>(cmdNextShootaf), static_cast<QWidget*>(cmdPreviousShootaf)})
        w->setVisible(partnership);
    SetUpMonthColumn(vsM);
    if (partnership) {
        for (int n = 1; n <= 10; ++n) {
            if (!PartnerQualifies(PartnerOf(n))) continue;
            setPartnerLabels(n);
            CurrentShootaf = n;
            break;
        }
    }
    LoadShootafAdvances();
    PlaceComparisonWindow(this);
    WarnUntransferredDocs();
}

// Replaces the whole grid with the stored figures of the current partner. Unsaved edits would be
// lost, which is why moveToPartner saves first.
void frmHdpMikdamotCompare::LoadShootafAdvances() {
    // Months outside the reporting period are skipped in the loop below, so without this wipe they
    // would keep the figures of the previous partner.
    vsM->setCell(CellProp::Text, 3, 1, kTotalRow, 6, QString());
    vsM->setCell(CellProp::ForeColor, 3, 1, kTotalRow, 6, QColor());
    vsM->setCell(CellProp::FontBold, 3, 1, kTotalRow, 6, false);
    vsM->setCell(CellProp::ForeColor, kTotalRow, 1, kTotalRow, 6, kBlue);
    vsM->setCell(CellProp::FontBold, kTotalRow, 1, kTotalRow, 6, true);
    const int partner = IsPartnership() ? CurrentShootaf : 0;
    const bool two = AdvancesTwoMonthly(partner);
    for (int m = 1; m <= 12; ++m) {
        if (!IsReportedAdvanceMonth(m, two)) continue;
        const ReportedAdvances r = ReadReportedAdvances(m, partner);
        // Index 0 is a filler so that the index equals the grid column. Columns 4 and 6 are
        // derived: an advance of 1000 with 300 offset and a payment of 50 gives 700 to pay and 750
        // in total. The 64-bit arithmetic keeps these sums from overflowing.
        const qint64 values[7] = {0, r.turnover, r.advance, r.offset, qint64(r.advance) - r.offset, r.payment,
                                  qint64(r.advance) - r.offset + r.payment};
        for (int k = 1; k <= 6; ++k) vsM->setTextMatrix(m + 2, k, QString::number(values[k]));
    }
    SumAdvanceColumns();
    // The cursor starts on the first month that can be reported: row 4 is February, the end of the
    // first two-month period, and row 3 is January.
    vsM->Select(two ? 4 : 3, 1);
    vsM->setFocus();
}

// Adds up the cell texts, so figures not yet saved count too. The sum is rounded after each
// addition and not once at the end, so fractions do not build up down the column.
void frmHdpMikdamotCompare::SumAdvanceColumns() {
    for (int k = 1; k <= 6; ++k) {
        double sum = 0;
        for (int row = 3; row <= 14; ++row) sum = RoundHalfEven(sum + AdvanceCellValue(vsM->TextMatrix(row, k)));
        ColumnTotals[std::size_t(k)] = CLngRoundOr0(sum);
        vsM->setTextMatrix(kTotalRow, k, NumberText(sum));
    }
}

void frmHdpMikdamotCompare::MoveToNextCell() {
    const int row = vsM->Row(), col = vsM->Col();
    if (col == 5 && row < kTotalRow) {
        int next = row + 1;
        // Even rows are even months, so with two-month reporting row 4 (February) goes on to row 6
        // (April), and an odd row steps down to the even row below it. Row 14 stays on December;
        // with monthly reporting the same step does reach the totals row.
        if (twoMonthly()) {
            if (row == 14) next = 14;
            else if (row % 2 == 0) next = row + 2;
        }
        vsM->Select(next, 1);
        return;
    }
    if (col >= 1 && col <= 5) vsM->Select(row, col + 1);
}

// Writes the edited grid to the records of the current partner and tells the outcome through
// SaveFailed. With gDirty off nothing is written and the save counts as successful. gDirty is
// cleared before the checks, so a caller that finds SaveFailed set has to turn it on again, or the
// next attempt would skip both the writing and the checks.
void frmHdpMikdamotCompare::SaveReportedAdvances() {
    // The new text of a cell still being edited has to reach the grid before the cells are read.
    if (vsM->IsEditing()) vsM->FinishEditing();
    SaveFailed = false;
    if (!gDirty) return;
    gDirty = false;
    const int partner = IsPartnership() ? CurrentShootaf : 0;
    const bool two = AdvancesTwoMonthly(partner);
    std::array<AdvanceRow, 13> rows{};
    for (int m = 1; m <= 12; ++m) {
        // Rows of months that are not reported are collected too, because the balance check after
        // the loop is given the whole table.
        for (int k = 1; k <= 6; ++k) rows[std::size_t(m)][std::size_t(k)] = AdvanceCellValue(vsM->TextMatrix(m + 2, k));
        if (!IsReportedAdvanceMonth(m, two)) continue;
        const AdvanceRow& c = rows[std::size_t(m)];
        const auto turnover = CLngRound(c[1]), advance = CLngRound(c[2]), offset = CLngRound(c[3]),
                   payment = CLngRound(c[5]);
        // An empty result from CLngRound means the amount is too large to store. The reported
        // months before this one have been written by then; this one and the later ones have not.
        if (!turnover || !advance || !offset || !payment) {
            Beep();
            MsgBoxRequest r;
            r.text = QStringLiteral("בשורה של חודש ") + MonthName(m) + QStringLiteral(" רשום סכום גדול מדי") +
                     QStringLiteral("\r\n") + QStringLiteral("נא תקן את הסכום");
            r.title = ProgramTitle();
            ShowMsgBox(r);
            SaveFailed = true;
            failedMonth_ = m;
            return;
        }
        StoreReportedAdvances(m, partner, {*turnover, *advance, *offset, *payment});
    }
    char kind = 0;
    // The check follows the writing loop, so it decides whether the caller may go on and not
    // whether the figures are stored. A result of 0 means no wrong row was found.
    failedMonth_ = FirstWrongAdvanceRow(rows, kind);
    if (failedMonth_ == 0) return;
    Beep();
    MsgBoxRequest r;
    r.text = WrongAdvanceMessage(failedMonth_, kind);
    r.title = ProgramTitle();
    ShowMsgBox(r);
    SaveFailed = true;
}

// Makes the row-change handler run for the row being edited, so that column 6 and the totals are
// current before a save. Two moves are needed: from row 3 a lone Select(3, 1) would not change the
// row, while from row 4 it is the second move that leaves it.
void frmHdpMikdamotCompare::finishRow() {
    vsM->Select(4, 1);
    vsM->Select(3, 1);
}

// The save runs before CurrentShootaf changes, since it picks the records by that number. If
// nobody further on in the direction of step qualifies, the loop ends without a change and the
// same partner is loaded again.
void frmHdpMikdamotCompare::moveToPartner(int step) {
    if (step < 0 && CurrentShootaf == 1) return;
    finishRow();
    SaveReportedAdvances();
    if (SaveFailed) {
        gDirty = true;
        return;
    }
    for (int n = CurrentShootaf + step; n >= 1 && n <= 10; n += step) {
        if (!PartnerQualifies(PartnerOf(n))) continue;
        setPartnerLabels(n);
        CurrentShootaf = n;
        break;
    }
    LoadShootafAdvances();
}

void frmHdpMikdamotCompare::cmdNextShootaf_Click() { moveToPartner(1); }
void frmHdpMikdamotCompare::cmdPreviousShootaf_Click() { moveToPartner(-1); }

void frmHdpMikdamotCompare::cmdMikdamotTkoofati_Click() {
    // close() runs closeEvent before it returns, so the save is attempted before the menu item is
    // run.
    close();
    RunMenuItem(QStringLiteral("pMikdamotTkoofati"));
}

// A failed save keeps the window open for correction, and gDirty is turned back on so that the
// next close saves and checks again. The main menu comes back only after an accepted close.
void frmHdpMikdamotCompare::closeEvent(QCloseEvent* e) {
    SaveReportedAdvances();
    if (SaveFailed) {
        gDirty = true;
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
    ShellBackToMainMenu();
}

// ---- Printout ----------------------------------------------------------------------

void frmHdpMikdamotCompare::PrintMikdamotCompareHeading(int partner) {
    TiloPrintEngine& e = ReportEngine();
    PrintComparisonHeading(QStringLiteral("דו\"ח השואתי מקדמות מס הכנסה לשנת מס ") + gShnatMas);
    e.JumpToNextLine();
    e.JumpToNextLine();
    if (partner > 0) {
        e.centerIT(lblShootaf->text(), 2);
        e.centerIT(lblAhoozS->text(), 2);
    }
    e.sFontunderline(false);
    e.JumpToNextLine();
}

void frmHdpMikdamotCompare::PrintMikdamotCompareRule() { PrintComparisonRule(); }

void frmHdpMikdamotCompare::PrintMikdamotCompareTitles() {
    // Indexed by heading line and then by column, unlike the heads table of the grid.
    const QString lines[3][6] = {
        {QStringLiteral("המחזור"), QStringLiteral("מקדמה עפ\"י"), QStringLiteral("נכויים במקור"), QString(),
         QStringLiteral("תשלום"), QString()},
        {QStringLiteral("העסקי החייב"), QStringLiteral("% מהמחזור"), QStringLiteral("לקזוז עד"),
         QStringLiteral("סך הכל"), QStringLiteral("הפרשי"), QStringLiteral("סך הכל")},
        {QStringLiteral("במקדמות"), QStringLiteral("העסקי"), QStringLiteral("סכום המקדמה"), QStringLiteral("לתשלום"),
         QStringLiteral("מקדמות"), QStringLiteral("שולם")},
    };
    PrintComparisonTitles(lines);
}

// Prints a block of three rows for each reported month (reported, produced, difference), the
// yearly totals and a summary page. BooksTurnover must be filled beforehand. The summary page is
// left open, so cmdPrint_Click decides whether another partner or the end of the printout follows.
void frmHdpMikdamotCompare::PrintMikdamotCompare(int partner) {
    TiloPrintEngine& e = ReportEngine();
    using Row = std::array<std::int64_t, 6>;
    Row reportedTotals{}, producedTotals{};
    const auto row = [&](float x, const QString& label, const Row& v) {
        e.sCurrentX(x);
        e.printText(label, 1);
        // The last column passes 2, which ends the printed line; the others pass 1 and stay on it.
        for (int k = 0; k < 6; ++k) {
            e.sCurrentX(ComparisonColumnX(k + 1));
            e.printText(Amount(double(v[std::size_t(k)])), k == 5 ? 2 : 1);
        }
    };
    PrintMikdamotCompareHeading(partner);
    PrintMikdamotCompareTitles();
    const bool two = AdvancesTwoMonthly(partner);
    for (int m = 1; m <= 12; ++m) {
        if (!IsReportedAdvanceMonth(m, two)) continue;
        // Monthly reporting is split over two pages: January to July on the first, and August
        // onwards on the second under a repeated heading. The six blocks of two-month reporting
        // stay together.
        if (!two && m == 8) {
            e.printPage();
            PrintMikdamotCompareHeading(partner);
            PrintMikdamotCompareTitles();
        }
        e.sCurrentX(1050.5f);
        e.sFontbold(true);
        e.sFontunderline(true);
        e.printText(MonthName(m), 2);
        e.sFontbold(false);
        e.sFontunderline(false);
        const ReportedAdvances r = ReadReportedAdvances(m, partner);
        const ProducedAdvances p = ReadProducedAdvances(m, partner);
        const Row reported = {r.turnover, r.advance, r.offset, std::int64_t(r.advance) - r.offset, r.payment,
                              std::int64_t(r.advance) - r.offset + r.payment};
        // The produced side has no payment of differences, so that column is 0 and its total
        // equals the amount to pay. A positive difference means more was reported than produced.
        const Row produced = {p.turnover, p.advance, p.offset, std::int64_t(p.advance) - p.offset, 0,
                              std::int64_t(p.advance) - p.offset};
        Row diff{};
        for (std::size_t k = 0; k < 6; ++k) {
            reportedTotals[k] += reported[k];
            producedTotals[k] += produced[k];
            diff[k] = reported[k] - produced[k];
        }
        row(850.5f, QStringLiteral("דווח למ\"ה"), reported);
        row(850.5f, QStringLiteral("דו\"חות שהופקו"), produced);
        PrintMikdamotCompareRule();
        row(1350.5f, QStringLiteral("הפרש"), diff);
        PrintMikdamotCompareRule();
    }
    PrintMikdamotCompareRule();
    e.sCurrentX(850.5f);
    e.sFontbold(true);
    e.sFontunderline(true);
    e.printText(QStringLiteral("סך הכל כללי"), 2);
    e.sFontbold(false);
    e.sFontunderline(false);
    row(850.5f, QStringLiteral("דווחים למ\"ה"), reportedTotals);
    row(850.5f, QStringLiteral("דו\"חות שהופקו"), producedTotals);
    PrintMikdamotCompareRule();
    Row totalDiff{};
    for (std::size_t k = 0; k < 6; ++k) totalDiff[k] = reportedTotals[k] - producedTotals[k];
    e.sCurrentX(850.5f);
    e.sFontbold(true);
    e.sFontSize(10);
    e.printText(QStringLiteral("סך הכל הפרש"), 1);
    e.sFontbold(false);
    for (int k = 0; k < 6; ++k) {
        e.sCurrentX(ComparisonColumnX(k + 1));
        e.printText(Amount(double(totalDiff[std::size_t(k)])), k == 5 ? 2 : 1);
    }
    for (int k = 0; k < 6; ++k) {
        e.sCurrentX(ComparisonColumnX(k + 1));
        e.printText(QString(10, QChar('=')), k == 5 ? 2 : 1);
    }
    e.printPage();

    // The summary page.
    PrintMikdamotCompareHeading(partner);
    e.sFontSize(18);
    e.sFontbold(true);
    e.sFontunderline(true);
    e.sForeColor(0);
    e.centerIT(QStringLiteral("רכוז"), 2);
    e.JumpToNextLine();
    e.sFontbold(false);
    e.sFontunderline(false);
    e.sFontSize(12);
    const Partner shootaf = partner > 0 ? PartnerOf(partner) : Partner{};
    // A partner has an advance percentage of his own; the business uses the general one, which is
    // kept as text.
    const double p = partner > 0 ? shootaf.advancePercent : Val(AdvancesPercent().trimmed());
    const std::int64_t t =
        partner > 0 ? CLngRoundOr0(double(BooksTurnover) * shootaf.share / 100) : std::int64_t(BooksTurnover);
    const auto amount = [&](float x, const QString& text, std::int32_t entr) {
        e.sDontConsiderForCenter(true);
        e.sCurrentX(x);
        e.printText(text, entr);
    };
    // The figure is printed first because the label is placed relative to the text printed last.
    const auto line = [&](float x, const QString& value, const QString& label) {
        amount(x, value, 1);
        e.PrintTextBeforeLasttextprinted(QStringLiteral("arial"), 12, false, false, false, 0, label, 2);
    };
    const auto rule = [&](float x, int n) { amount(x, QString(n, kEnDash), 2); };
    const QString turnoverLabel =
        QStringLiteral("סה\"כ המחזור העסקי החייב במקדמות לפי הספרים עד סוף חודש דצמבר");
    line(8200, Amount(double(t)), turnoverLabel);
    line(8200, Format(p, QStringLiteral("#0.#0")), QStringLiteral("כפול % המקדמות האחרון שנקבע על ידי מס הכנסה"));
    rule(8200, 10);
    // A turnover of 400,000 at 2.5 percent makes 10,000 due.
    std::int64_t due = CLngRoundOr0(double(t) * p / 100);
    line(8200, Amount(double(due)), QStringLiteral("סה\"כ המקדמות המגיעות למס הכנסה עפ\"י % המקדמות הנ\"ל"));
    const std::int64_t r3 = reportedTotals[2];
    line(8200, Amount(double(r3)),
         QStringLiteral("סה\"כ מס במקור שנוכה עד סוף חודש דצמבר לפי הדיווחים בפועל למ\"ה"));
    const KlkTaxWithheld klk = SumKlkTaxWithheld();
    // A partner's own share of the tax withheld is set against his own claims.
    const std::int64_t k =
        partner > 0 ? CLngRoundOr0(double(klk.total) * shootaf.share / 100) : std::int64_t(klk.total);
    // Tax withheld beyond what the monthly reports claimed lowers the amount due. With 10,000 due,
    // 3,000 claimed and 3,500 withheld, the 500 left over bring the due to 9,500, and the balance
    // below becomes 9,500 - 3,000 = 6,500.
    if (!klk.noEntries && k - r3 > 0) {
        e.sCurrentX(850.5f);
        e.sFontbold(true);
        e.sFontunderline(true);
        e.printText(QStringLiteral("סה\"כ מס במקור שנוכה עד סוף חודש דצמבר ועדיין לא נתבע בדווחי המקדמות:"), 2);
        e.sFontbold(false);
        e.sFontunderline(false);
        line(7100, Amount(double(k)),
             QStringLiteral("סה\"כ מס במקור שנוכה עד סוף חודש דצמבר לפי נתוני קליטת ניכויים במקור"));
        line(7100, Amount(double(r3)), QStringLiteral("סה\"כ מס במקור שנוכה עד סוף חודש דצמבר בדיווחי המקדמות כדלעיל"));
        rule(7100, 8);
        amount(7100, Amount(double(k - r3)), 1);
        e.sCurrentX(8200);
        e.printText(Amount(double(k - r3)), 2);
        due = due + r3 - k;
    }
    rule(8200, 10);
    const std::int64_t balance = due - r3;
    line(8200, Amount(double(balance)), QStringLiteral("יתרה לשלם"));
    const std::int64_t r6 = reportedTotals[5];
    line(8200, Amount(double(r6)), QStringLiteral("סה\"כ שולמו מקדמות למס הכנסה לפי הדווחים בפועל"));
    rule(8200, 10);
    // Going on with that example, a balance of 6,500 against 6,000 reported as paid leaves 500
    // still owed. A negative result means too much was paid and selects the wording about setting
    // it off.
    const std::int64_t result = balance - r6;
    line(8200, Amount(double(result)),
         result < 0    ? QStringLiteral("מקדמות ששולמו יותר למס הכנסה - לקזוז במקדמות לתשלום עד סוף השנה")
         : result == 0 ? QStringLiteral("הפרש")
                       : QStringLiteral("חוסר בתשלום מקדמות - סכום שיש לשלמו למס הכנסה"));
    amount(8200, QString(10, QChar('=')), 2);
    for (int i = 0; i < 4; ++i) e.JumpToNextLine();
    const std::int64_t p1 = producedTotals[0];
    line(8200, Amount(double(p1)),
         QStringLiteral("סה\"כ המחזור העסקי החייב במקדמות לפי דווחי המקדמות למ\"ה עד סוף חודש דצמבר"));
    line(8200, Amount(double(t)), turnoverLabel);
    rule(8200, 10);
    line(8200, Amount(double(p1 - t)), QStringLiteral("סה\"כ הפרש במחזור העסקי החייב במקדמות עד סוף חודש דצמבר"));
    amount(8200, QString(10, QChar('=')), 2);
}

void frmHdpMikdamotCompare::cmdPrint_Click() {
    finishRow();
    SaveReportedAdvances();
    if (SaveFailed) {
        // Both failure paths of the save set failedMonth_, so the cursor lands on the month the
        // message named. Nothing has been sent to the print engine yet.
        vsM->Select(failedMonth_ + 2, 1);
        gDirty = true;
        return;
    }
    // The turnover is computed at the first print and reused by later prints from this window. It
    // covers the whole business; each partner's share is taken while printing.
    if (!BooksTurnoverDone) {
        BooksTurnover = ComputeBooksTurnover();
        BooksTurnoverDone = true;
    }
    OpenPrintPreview();
    TiloPrintEngine& e = ReportEngine();
    e.tfCenterPages(true);
    if (twoMonthly()) e.sDontPrintNumberPage(true);
    if (!IsPartnership()) {
        PrintMikdamotCompare(0);
    } else {
        int printed = 0;
        for (int n = 1; n <= 10; ++n) {
            if (!PartnerQualifies(PartnerOf(n))) continue;
            // The break goes between partners and not before the first one, and is left out when
            // the engine already reports a fresh page.
            if (printed++ > 0 && !e.gtAfterPage()) e.printPage();
            setPartnerLabels(n);
            PrintMikdamotCompare(n);
        }
        // The labels name the partner the grid shows again.
        setPartnerLabels(CurrentShootaf);
    }
    e.printLastPage();
}

} // namespace kem
