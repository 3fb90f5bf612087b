/*
 * Sums withheld tax per account over a chosen span of months and prints the result as a table
 * through the shared report engine. Opening the window runs load, which fixes the column
 * positions, builds the monthly sums and fills both month lists from them. cmdPrint_Click turns
 * the two choices into the shared gFromMonth and gToMonth, prints the heading, then the rows and
 * totals, and hands the tax total to PrintPartnersDivision when the partners' part applies.
 * PrintSummaryHeading reads those months and IsContinuedHeading, so they have to be set before it
 * is called.
 */
#include "withholding/frmHdpRikuzMakor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "masterdata/MasterDataLink.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "vat/CompareSupport.h"
#include "vat/globals.h"

namespace kem {
namespace {

const QChar Q(u'"');
const QChar kEnDash(0x2013);

QString PartnerAmount(double v) { return Format(v, QStringLiteral("#,###.#0")); }

void Tell(const QString& text) { ShowMessage(text, ProgramTitle(), true); }

} // namespace

frmHdpRikuzMakor::frmHdpRikuzMakor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHdpRikuzMakor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    auto* g = new QGridLayout(this);
    cboFromMonth = new QComboBox(this);
    cboFromMonth->setObjectName(QStringLiteral("cboFromMonth"));
    cboToMonth = new QComboBox(this);
    cboToMonth->setObjectName(QStringLiteral("cboToMonth"));
    for (QComboBox* c : {cboFromMonth, cboToMonth}) c->setMinimumWidth(TwipsToPixels(1935));
    auto* l1 = new QLabel(QStringLiteral("מחודש"), this);
    l1->setObjectName(QStringLiteral("Label1"));
    auto* l2 = new QLabel(QStringLiteral("עד חודש"), this);
    l2->setObjectName(QStringLiteral("Label2"));
    chkKfizatDaf_S = new QCheckBox(QStringLiteral("קפיצת דף לפני התחלת הדפסת חלוקת מס במקור לשותפים"), this);
    chkKfizatDaf_S->setObjectName(QStringLiteral("chkKfizatDaf_S"));
    chkKfizatDaf_S->setStyleSheet(QStringLiteral("background-color: rgb(224, 224, 224)"));
    chkKfizatDaf_S->hide();
    cmdPrint = new QPushButton(QStringLiteral("הדפסה"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setStyleSheet(QStringLiteral("background-color: rgb(192, 192, 255); font-weight: bold"));
    cmdPrint->setProperty("tag", QStringLiteral("dontresize"));
    g->addWidget(l1, 0, 0);
    g->addWidget(cboFromMonth, 0, 1);
    g->addWidget(l2, 1, 0);
    g->addWidget(cboToMonth, 1, 1);
    g->addWidget(chkKfizatDaf_S, 2, 0, 1, 2);
    g->addWidget(cmdPrint, 3, 0, 1, 2, Qt::AlignHCenter);
    setFixedSize(TwipsToPixels(7230), TwipsToPixels(3600));
    connect(cmdPrint, &QPushButton::clicked, this, &frmHdpRikuzMakor::cmdPrint_Click);
    load();
}

frmHdpRikuzMakor::~frmHdpRikuzMakor() = default;

frmHdpRikuzMakor* frmHdpRikuzMakor::ShowHdpRikuzMakor() {
    auto* w = new frmHdpRikuzMakor;
    ShellShowChildWindow(w);
    return w;
}

// tables_ and SummaryColumnX are settled here for the current gMakorKind, while the printing
// methods read gMakorKind again. The kind therefore has to stay the same while the window is open,
// or the columns and sums would belong to the other report.
void frmHdpRikuzMakor::load() {
    PlaceComparisonWindow(this);
    OpenFileLkh();
    const bool suppliers = gMakorKind == 2;
    setWindowTitle(suppliers ? QStringLiteral("הדפסת רכוז מס במקור שנוכה לספקים/קבלני משנה")
                             : QStringLiteral("הדפסת רכוז מס במקור ע") + Q + QStringLiteral("י לקוחות לפי רשימת מנכים"));
    chkKfizatDaf_S->setVisible(IsPartnership());
    // Customers use four columns and suppliers five, the fifth being the VAT. The 0 closing mode1
    // is a filler that the printing loops do not reach, as they stop at index 3 for customers.
    const float mode1[5] = {850.5f, 6000, 7500, 9000, 0};
    const float mode2[5] = {850.5f, 5000, 6500, 8000, 9500};
    for (int i = 0; i < 5; ++i) SummaryColumnX[i] = suppliers ? mode2[i] : mode1[i];
    tables_ = BuildMakorMonthTables(suppliers);
    cboFromMonth->clear();
    cboToMonth->clear();
    // When firstMonth is above lastMonth nothing is added and both lists stay empty, which
    // cmdPrint_Click tests for. The month is padded to two digits because cmdPrint_Click reads it
    // back from the first two characters.
    for (int m = tables_.firstMonth; m <= tables_.lastMonth; ++m) {
        const QString item = PadZeros(qint64(m), 2) + QStringLiteral(" - ") + MonthName(m);
        cboFromMonth->addItem(item);
        cboToMonth->addItem(item);
    }
    if (cboFromMonth->count() > 0) {
        cboFromMonth->setCurrentIndex(0);
        cboToMonth->setCurrentIndex(cboToMonth->count() - 1);
    }
}

// Prints the page top and leaves the engine in plain black size 11, ready for the rows. It is
// called for the first page and again after a page break that cmdPrint_Click notices or
// PrintPartnersDivision makes.
void frmHdpRikuzMakor::PrintSummaryHeading() {
    TiloPrintEngine& e = ReportEngine();
    const bool suppliers = gMakorKind == 2;
    PrintReportHeader(1, QString(), false);
    e.sForeColor(0);
    e.sFontSize(10);
    e.RightIT(QStringLiteral("מס' תיק במערכת: ") + gTikNumber, 2);
    e.JumpToNextLine();
    e.JumpToNextLine();
    SetPrintStyle(1);
    e.centerIT(gTikName, 2);
    ReportSpacingLine();
    ReportTitle = suppliers ? QStringLiteral("רכוז מס במקור לפי ספקים/ק. משנה") : QStringLiteral("רכוז מס במקור לפי לקוחות");
    if (IsContinuedHeading) ReportTitle += QStringLiteral(" - המשך");
    e.centerIT(ReportTitle, 2);
    ReportSpacingLine();
    SetPrintStyle(1);
    // A range of 1 to 12 gets the year-end wording, 3 to 3 names one month, and 3 to 5 names both
    // ends. ReportTitle is reused here, so the title above must already be printed.
    if (gFromMonth == 1 && gToMonth == 12)
        ReportTitle = QStringLiteral("לשנה שהסתיימה ביום 31 בדצמבר ") + gShnatMas;
    else if (gFromMonth == gToMonth)
        ReportTitle = QStringLiteral("לחודש ") + FromMonthName + QStringLiteral(" ") + gShnatMas;
    else
        ReportTitle = QStringLiteral("מחודש ") + FromMonthName + QStringLiteral(" ") + QStringLiteral("עד חודש ") +
                      ToMonthName + QStringLiteral(" ") + gShnatMas;
    e.centerIT(ReportTitle, 2);
    ReportSpacingLine();
    e.centerIT(QStringLiteral("(בשקלים חדשים)"), 2);
    e.sCurrentY(e.gCurrentY() + 200);
    SetPrintStyle(2);
    e.sFontunderline(false);
    e.sFontSize(12);
    e.sForeColor(kPrintGreen);
    const int columns = suppliers ? 5 : 4;
    const QString line1[5] = {QString(), QStringLiteral("מס' תיק/"), QStringLiteral("הסכום"), QStringLiteral("המס שנוכה"),
                              QStringLiteral("מע") + Q + QStringLiteral("מ")};
    const QString line2[5] = {QStringLiteral("שם המנכה"), QStringLiteral("מס' זיהוי"),
                              suppliers ? QStringLiteral("ששולם ברוטו") : QStringLiteral("שנתקבל ברוטו"),
                              QStringLiteral("במקור"), QStringLiteral("שנוכה")};
    for (const QString* line : {line1, line2}) {
        for (int k = 0; k < columns; ++k) {
            e.sCurrentX(SummaryColumnX[k]);
            e.printText(line[k], k == columns - 1 ? 2 : 1);
        }
    }
    e.sFontunderline(false);
    for (int k = 0; k < columns; ++k) {
        // A rule under a heading stops 200 before the next column, and the last one runs 1100 from
        // its own start. For suppliers the first goes from 850.5 to 4800 and the last from 9500 to
        // 10600.
        const float end = k == columns - 1 ? SummaryColumnX[k] + 1100 : SummaryColumnX[k + 1] - 200;
        std::int32_t entr = k == columns - 1 ? 2 : 1, kind = 0;
        e.fxPrintingChars(SummaryColumnX[k], end, 175, 0, entr, kind);
    }
    e.sFontbold(false);
    e.sFontunderline(false);
    e.sFontSize(11);
    e.sForeColor(0);
}

void frmHdpRikuzMakor::cmdPrint_Click() {
    if (cboFromMonth->count() == 0) {
        // No entry month holds a record.
        Tell(gMakorKind == 2 ? QStringLiteral("לא קיימים נתוני ניכוי מס במקור לספקים/קבלני משנה")
                             : QStringLiteral("לא קיימים נתוני ניכוי מס במקור על ידי לקוחות"));
        return;
    }
    if (cboToMonth->currentIndex() < cboFromMonth->currentIndex()) {
        Tell(QStringLiteral("נא וודא שחודש סיום של ההדפסה לא גבוה מחודש התחלה"));
        return;
    }
    const bool suppliers = gMakorKind == 2;
    // An item that starts with "03 - " gives 3. These values and the two names are set before the
    // heading is printed, because it builds the period line from them.
    gFromMonth = int(Val(cboFromMonth->currentText().left(2)));
    gToMonth = int(Val(cboToMonth->currentText().left(2)));
    FromMonthName = MonthName(gFromMonth);
    ToMonthName = MonthName(gToMonth);

    OpenPrintPreview();
    TiloPrintEngine& e = ReportEngine();
    e.tfCenterPages(true);
    e.sDontPrintNumberPage_IfOnly1Page();
    IsContinuedHeading = false;
    PrintSummaryHeading();
    double taxTotal = 0, grossTotal = 0, vatTotal = 0;
    const float* x = SummaryColumnX;
    for (std::int32_t c = 1; c <= gLkhCount; ++c) {
        const MakorSums s = SumMakorMonths(tables_, c, gFromMonth, gToMonth);
        // A customer needs withheld tax above zero to be listed, while a supplier is also listed
        // for a gross or VAT amount alone. With gross 500 and tax 0 a customer is skipped and a
        // supplier printed. Skipped accounts do not enter the totals either.
        if (!(s.tax > 0 || (suppliers && (s.gross > 0 || s.vat > 0)))) continue;
        float reserve = 0;
        NewPageIfNeeded(reserve);
        // The heading is repeated before the account's row is printed, so the row lands under
        // column titles on the new page.
        if (e.gtAfterPage()) {
            IsContinuedHeading = true;
            PrintSummaryHeading();
        }
        RecLkh rec;
        gLkhFile.read(c, rec);
        e.sCurrentX(x[0]);
        e.printText(rec.name.trimmed(), 1);
        e.sCurrentX(x[1]);
        e.printText(rec.idNumber.isBlank() ? rec.dealerNumber.trimmed() : rec.deductionsFile.str(), 1);
        e.sCurrentX(x[2]);
        e.printText(AmountText(s.gross), 1);
        grossTotal += s.gross;
        e.sCurrentX(x[3]);
        e.printText(AmountText(s.tax), suppliers ? 1 : 2);
        if (suppliers) {
            e.sCurrentX(x[4]);
            e.printText(AmountText(s.vat), 2);
            vatTotal += s.vat;
        }
        taxTotal += s.tax;
    }
    const int last = suppliers ? 4 : 3;
    for (int k = 2; k <= last; ++k) {
        e.sCurrentX(x[k]);
        e.printText(QString(10, kEnDash), k == last ? 2 : 1);
    }
    e.sCurrentX(x[2] - 1000);
    e.printText(QStringLiteral("סך הכל"), 1);
    const double totals[5] = {0, 0, grossTotal, taxTotal, vatTotal};
    for (int k = 2; k <= last; ++k) {
        e.sCurrentX(x[k]);
        e.printText(AmountText(totals[k]), k == last ? 2 : 1);
    }
    for (int k = 2; k <= last; ++k) {
        e.sCurrentX(x[k]);
        e.printText(QString(9, QChar('=')), k == last ? 2 : 1);
    }
    // The division is made for tax that customers withheld from a partnership, so the supplier
    // report and a zero total go without it.
    if (!suppliers && IsPartnership() && taxTotal != 0) PrintPartnersDivision(taxTotal);
    e.printLastPage();
}

// Lists the partners with their parts of taxTotal under the summary. It continues on the report
// that cmdPrint_Click has opened and must run before printLastPage.
void frmHdpRikuzMakor::PrintPartnersDivision(double taxTotal) {
    TiloPrintEngine& e = ReportEngine();
    const float* x = SummaryColumnX;
    if (chkKfizatDaf_S->isChecked()) {
        e.printPage();
        IsContinuedHeading = true;
        PrintSummaryHeading();
    }
    e.JumpToNextLine();
    ReportTitle = QStringLiteral("חלוקת מס במקור לשותפים");
    e.sCurrentX(x[0]);
    e.sFontunderline(true);
    e.printText(ReportTitle, 1);
    e.sFontunderline(false);
    e.JumpToNextLine();
    const std::vector<PartnerShareOfTax> parts = DividePartnersTax(taxTotal);
    float firstY = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const PartnerShareOfTax& p = parts[i];
        // Remembers the height of the first partner's line before anything is printed on it. With
        // three partners, lines two and three get their amounts at once, then come the total
        // lines, and at the end the position returns here for the first amount.
        if (i == 0) firstY = e.gCurrentY();
        e.sCurrentX(x[0]);
        e.printText(p.name + QStringLiteral(" (") + p.shareText + QStringLiteral("%)") + QStringLiteral(" - ") +
                        QStringLiteral("ת.ז. ") + p.tikMh,
                    1);
        if (i == 0) {
            e.JumpToNextLine(); // its amount, with the remainder, comes last
        } else {
            e.sCurrentX(x[3]);
            e.printText(PartnerAmount(p.amount), 2);
        }
    }
    e.sCurrentX(x[3]);
    e.printText(QString(10, kEnDash), 2);
    e.sCurrentX(x[2] - 1000);
    e.printText(QStringLiteral("סך הכל"), 1);
    e.sCurrentX(x[3]);
    e.printText(PartnerAmount(taxTotal), 2);
    e.sCurrentX(x[3]);
    e.printText(QString(9, QChar('=')), 2);
    // front must not be called on an empty list, and firstY would still be 0 then.
    if (!parts.empty()) {
        e.sCurrentY(firstY);
        e.sCurrentX(x[3]);
        e.printText(PartnerAmount(parts.front().amount), 2);
    }
}

void frmHdpRikuzMakor::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    ShellBackToMainMenu();
}

} // namespace kem
