#include "vat/frmHdpMamCompare.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "issuing/mdlMismachim.h"
#include "masterdata/FormSupport.h"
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
#include "shared/windowregistry.h"
#include "vat/CompareSupport.h"
#include "vat/VatCompare.h"
#include "vat/globals.h"

namespace kem {
namespace {

constexpr int kFirstMonthRow = 3;   // month m in row m + 2
constexpr int kTotalRow = 15;
const QChar Q(u'"');
const QChar kEnDash(0x2013);

float ColumnX(int k) { return ComparisonColumnX(k); }

} // namespace

frmHdpMamCompare::frmHdpMamCompare(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHdpMamCompare"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("דו\"ח השואתי מס ערך מוסף"));
    build();
    load();
}

frmHdpMamCompare::~frmHdpMamCompare() = default;

frmHdpMamCompare* frmHdpMamCompare::ShowHdpMamCompare() {
    auto* w = new frmHdpMamCompare;
    ShellShowChildWindow(w);
    return w;
}

void frmHdpMamCompare::build() {
    auto* title = new QLabel(QStringLiteral("קליטת פנקס מע\"מ כפי שדווח"), this);
    title->setObjectName(QStringLiteral("Label1"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold; color: blue"));
    vsM = new VsGrid(this);
    vsM->setObjectName(QStringLiteral("vsM"));
    vsM->setCols(10);
    vsM->setRows(16);
    vsM->setFixedRows(3);
    vsM->setFixedCols(1);
    vsM->setColWidth(0, 960);
    for (int c = 1; c <= 6; ++c) {
        vsM->setColWidth(c, 1215);
        vsM->setColAlignment(c, CellAlign::RightCenter);
        vsM->setFixedAlignment(c, CellAlign::CenterCenter);
    }
    for (int c = 7; c <= 9; ++c) vsM->setColHidden(c, true);
    const char* const heads[7][3] = {
        {"", "", ""},
        {"עסקאות", "פטורות", "ממע\"מ"},
        {"עסקאות", "חייבות ", "ללא מע\"מ"},
        {"המס", "על", "העסקאות"},
        {"מס תשומות על", "ציוד ונכסים", "קבועים"},
        {"המס על", "תשומות", "אחרות"},
        {" ", "יתרת", "תשלום"},
    };
    for (int c = 1; c <= 6; ++c)
        for (int r = 0; r < 3; ++r) vsM->setTextMatrix(r, c, QString::fromUtf8(heads[c][r]));
    vsM->setEditable(GridEditable::KeyboardMouse);
    vsM->setMinimumSize(TwipsToPixels(960 + 6 * 1215 + 400), TwipsToPixels(16 * 300));

    cmdPrint = new QPushButton(QStringLiteral("הדפס השואה בין הדווחים למע\"מ לבין הרישום בספר הכנסות והוצאות"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdBitul = new QPushButton(QStringLiteral("צא ללא הדפסה"), this);
    cmdBitul->setObjectName(QStringLiteral("cmdBitul"));
    cmdMamTkoofati = new QPushButton(QStringLiteral("לדו\"ח  מע\"מ תקופתי"), this);
    cmdMamTkoofati->setObjectName(QStringLiteral("cmdMamTkoofati"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(vsM);
    layout->addWidget(cmdPrint);
    auto* row = new QHBoxLayout;
    row->addWidget(cmdMamTkoofati);
    row->addStretch();
    row->addWidget(cmdBitul);
    layout->addLayout(row);

    connect(cmdPrint, &QPushButton::clicked, this, &frmHdpMamCompare::cmdPrint_Click);
    connect(cmdBitul, &QPushButton::clicked, this, &frmHdpMamCompare::cmdBitul_Click);
    connect(cmdMamTkoofati, &QPushButton::clicked, this, &frmHdpMamCompare::cmdMamTkoofati_Click);
    // Only the reported months' figures are typed.
    connect(vsM, &VsGrid::BeforeEdit, this, [](int row, int col, bool& cancel) {
        const int month = row - 2;
        if (col < 1 || col > 6 || !IsReportedVatMonth(month, VatBimonthly())) cancel = true;
    });
    ConnectComparisonKeys(vsM, [this] { MoveToNextVatCell(); });
}

void frmHdpMamCompare::load() {
    OpenFileKlt();
    OpenFileInd();
    OpenFileMam();
    SetUpMonthColumn(vsM);
    const bool bimonthly = VatBimonthly();
    for (int m = 1; m <= 12; ++m) {
        if (!IsReportedVatMonth(m, bimonthly)) continue;
        const VatColumns c = ReadReportedVat(m);
        for (int k = 1; k <= 6; ++k) vsM->setTextMatrix(m + 2, k, QString::number(c[std::size_t(k)]));
    }
    vsM->Select(bimonthly ? kFirstMonthRow + 1 : kFirstMonthRow, 1);
    adjustSize();
    PlaceComparisonWindow(this);
    WarnUntransferredDocs();
}

void frmHdpMamCompare::MoveToNextVatCell() {
    const int row = vsM->Row(), col = vsM->Col();
    if (col == 6 && row < kTotalRow) {
        int next = row + 1;
        if (VatBimonthly()) {
            if (row == 14) next = 14;
            else if (row % 2 == 0) next = row + 2;
        }
        vsM->Select(next, 1);
        return;
    }
    if (col >= 1 && col <= 5) vsM->Select(row, col + 1);
}

bool frmHdpMamCompare::SaveReportedVat() {
    if (vsM->IsEditing()) vsM->FinishEditing();
    if (!gDirty) return failedMonth_ == 0;
    gCancelAction = false;
    gDirty = false;
    const bool bimonthly = VatBimonthly();
    std::array<VatColumnSums, 13> rows{};
    for (int m = 1; m <= 12; ++m) {
        VatColumns c{};
        for (int k = 1; k <= 6; ++k) {
            rows[std::size_t(m)][std::size_t(k)] = Val(vsM->TextMatrix(m + 2, k));
            c[std::size_t(k)] = CLngRoundOr0(rows[std::size_t(m)][std::size_t(k)]);
        }
        if (IsReportedVatMonth(m, bimonthly)) StoreReportedVat(m, c);
    }
    failedMonth_ = FirstWrongVatBalance(rows);
    if (failedMonth_ == 0) return true;
    Beep();
    MsgBoxRequest r;
    r.text = WrongVatBalanceMessage(failedMonth_);
    r.title = ProgramTitle();
    ShowMsgBox(r);
    gCancelAction = true;
    return false;
}

void frmHdpMamCompare::cmdBitul_Click() { close(); }

void frmHdpMamCompare::cmdMamTkoofati_Click() {
    close();
    RunMenuItem(QStringLiteral("pMamTkoofati"));
}

void frmHdpMamCompare::closeEvent(QCloseEvent* e) {
    SaveReportedVat();
    QWidget::closeEvent(e);
    ShellBackToMainMenu();
}

void frmHdpMamCompare::PrintVatCompareHeading() {
    TiloPrintEngine& e = ReportEngine();
    PrintComparisonHeading(QStringLiteral("דו") + Q + QStringLiteral("ח השואתי מס ערך מוסף לשנת מס ") + gShnatMas);
    e.sFontunderline(false);
    e.JumpToNextLine();
    e.JumpToNextLine();
}

void frmHdpMamCompare::PrintVatCompareTitles() {
    const QString lines[3][6] = {
        {QStringLiteral("עסקאות"), QStringLiteral("עסקאות"), QString(), QStringLiteral("מס תשומות על"),
         QStringLiteral("המס על"), QStringLiteral("יתרת תשלום")},
        {QStringLiteral("פטורות"), QStringLiteral("חייבות"), QStringLiteral("המס על"), QStringLiteral("ציוד ונכסים"),
         QStringLiteral("תשומות"), QStringLiteral("או")},
        {QStringLiteral("ממע") + Q + QStringLiteral("מ"), QStringLiteral("ללא מע") + Q + QStringLiteral("מ"),
         QStringLiteral("העסקאות"), QStringLiteral("קבועים"), QStringLiteral("אחרות"), QStringLiteral("להחזר")},
    };
    PrintComparisonTitles(lines);
}

void frmHdpMamCompare::PrintVatCompareRule() { PrintComparisonRule(); }

void frmHdpMamCompare::cmdPrint_Click() {
    if (!SaveReportedVat()) {
        vsM->Select(failedMonth_ + 2, 1);
        return;
    }
    LoadIndexTypes();
    const VatBooks books = ComputeBooksVat();
    const bool bimonthly = VatBimonthly();

    OpenPrintPreview();
    TiloPrintEngine& e = ReportEngine();
    e.tfCenterPages(true);
    if (bimonthly) e.sDontPrintNumberPage(true);
    PrintVatCompareHeading();
    PrintVatCompareTitles();
    const auto row = [&](float labelX, const QString& label, const VatColumns& v) {
        e.sCurrentX(labelX);
        e.printText(label, 1);
        for (int k = 1; k <= 6; ++k) {
            e.sCurrentX(ColumnX(k));
            e.printText(Format(v[std::size_t(k)], QStringLiteral("#,##0")), k == 6 ? 2 : 1);
        }
    };
    VatColumns reportedTotals{}, booksTotals{};
    for (int m = 1; m <= 12; ++m) {
        if (!IsReportedVatMonth(m, bimonthly)) continue;
        if (!bimonthly && m == 8) {
            e.printPage();
            PrintVatCompareHeading();
            PrintVatCompareTitles();
        }
        e.sCurrentX(1050.5f);
        e.sFontbold(true);
        e.sFontunderline(true);
        e.printText(MonthName(m), 1);
        e.sFontbold(false);
        e.sFontunderline(false);
        e.JumpToNextLine();
        const VatColumns reported = ReadReportedVat(m);
        const VatColumns booksRow = BooksVatOfMonth(books, m, bimonthly);
        row(850.5f, QStringLiteral("דווח למע") + Q + QStringLiteral("מ"), reported);
        row(850.5f, QStringLiteral("לפי הנה") + Q + QStringLiteral("ח"), booksRow);
        PrintVatCompareRule();
        VatColumns diff{};
        for (int k = 1; k <= 6; ++k) {
            reportedTotals[std::size_t(k)] += reported[std::size_t(k)];
            booksTotals[std::size_t(k)] += booksRow[std::size_t(k)];
            diff[std::size_t(k)] = reported[std::size_t(k)] - booksRow[std::size_t(k)];
        }
        row(1350.5f, QStringLiteral("הפרש"), diff);
        PrintVatCompareRule();
    }
    PrintVatCompareRule();
    e.sCurrentX(850.5f);
    e.sFontbold(true);
    e.sFontunderline(true);
    e.printText(QStringLiteral("סך הכל כללי"), 1);
    e.sFontbold(false);
    e.sFontunderline(false);
    e.JumpToNextLine();
    row(850.5f, QStringLiteral("דווחים למע") + Q + QStringLiteral("מ"), reportedTotals);
    row(850.5f, QStringLiteral("לפי הנה") + Q + QStringLiteral("ח"), booksTotals);
    PrintVatCompareRule();
    VatColumns totalDiff{};
    for (int k = 1; k <= 6; ++k) totalDiff[std::size_t(k)] = reportedTotals[std::size_t(k)] - booksTotals[std::size_t(k)];
    e.sCurrentX(850.5f);
    e.sFontbold(true);
    e.sFontSize(10);
    e.printText(QStringLiteral("סך הכל הפרש"), 1);
    e.sFontbold(false);
    for (int k = 1; k <= 6; ++k) {
        e.sCurrentX(ColumnX(k));
        e.printText(Format(totalDiff[std::size_t(k)], QStringLiteral("#,##0")), k == 6 ? 2 : 1);
    }
    for (int k = 1; k <= 6; ++k) {
        e.sCurrentX(ColumnX(k));
        e.printText(QString(10, QChar('=')), k == 6 ? 2 : 1);
    }

    // Sales as reported against the books.
    const std::int32_t reportedSales = reportedTotals[1] + reportedTotals[2];
    e.JumpToNextLine();
    e.sCurrentX(2300);
    e.printText(QStringLiteral("סה") + Q + QStringLiteral("כ עסקאות לפי הדווחים למע") + Q + QStringLiteral("מ"), 1);
    e.sCurrentX(5100);
    e.printText(Format(reportedSales, QStringLiteral("#,##0")), 2);
    e.sCurrentX(2300);
    e.printText(QStringLiteral("סה") + Q + QStringLiteral("כ עסקאות לפי דו") + Q + QStringLiteral("ח רווח והפסד"), 1);
    e.sCurrentX(5100);
    e.printText(Format(books.salesTotal, QStringLiteral("#,##0")), books.salesIncludeSundryVat ? 1 : 2);
    if (books.salesIncludeSundryVat) {
        e.sCurrentX(e.gCurrentX() + 100);
        e.printText(QStringLiteral("הסכום כולל גם תקבולים ממכירת רכוש קבוע ו/או חשבוניות עצמיות"), 2);
    }
    e.sCurrentX(5100);
    e.printText(QString(10, kEnDash), 2);
    const QString diffText = QStringLiteral("סה") + Q + QStringLiteral("כ הפרש בעסקאות");
    e.sCurrentX(4900 - e.gTextWidth(diffText));
    e.printText(diffText, 1);
    e.sCurrentX(5100);
    e.printText(Format(reportedSales - books.salesTotal, QStringLiteral("#,##0")), 2);
    e.sCurrentX(5100);
    e.printText(QString(9, QChar('=')), 2);
    e.printLastPage();
}

} // namespace kem
