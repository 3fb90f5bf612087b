/*
 * Computes the income tax advance for a chosen period, stores it and prints the report. Choosing a
 * period fills sums_, ComputeMikdama turns the turnover and the percentage into the advance, and
 * OffsetMikdama sets the withheld tax against it and leaves the result in lines_. For a business
 * that last step also writes the figures to the records, printed or not. For a partnership the
 * screen shows the common figures, and cmdPrint_Click computes, stores and prints the partners one
 * by one. chosen_ blocks calculation and printing until a period with data has been summed.
 */
#include "vat/frmHdpMikdamotMH.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include "issuing/mdlMismachim.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Interaction.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/ComputerDate.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/windowregistry.h"
#include "vat/VatPeriod.h"
#include "vat/globals.h"

namespace kem {
namespace {

QLabel* Value(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(120);
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return l;
}

QLabel* Caption(const char* name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    return l;
}

QString Amount(double v) { return Format(v, QStringLiteral("#,##0")); }

} // namespace

frmHdpMikdamotMH::frmHdpMikdamotMH(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHdpMikdamotMH"));
    // The window is deleted when it closes, so the pointer from ShowHdpMikdamotMH is good only
    // while the window is open.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("הדפסת דו\"ח מקדמות מס הכנסה"));
    build();
    load();
}

frmHdpMikdamotMH::~frmHdpMikdamotMH() = default;

frmHdpMikdamotMH* frmHdpMikdamotMH::ShowHdpMikdamotMH() {
    auto* w = new frmHdpMikdamotMH;
    ShellShowChildWindow(w);
    return w;
}

void frmHdpMikdamotMH::build() {
    auto* top = new QVBoxLayout(this);
    cboTkoofatMikdamot = new QComboBox(this);
    cboTkoofatMikdamot->setObjectName(QStringLiteral("cboTkoofatMikdamot"));
    cboTkoofatMikdamot->setMinimumWidth(330);
    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(cboTkoofatMikdamot);
    periodRow->addStretch();
    top->addLayout(periodRow);

    auto* who = new QGridLayout;
    lblSham = new QLabel(this);
    lblSham->setObjectName(QStringLiteral("lblSham"));
    lblTikmh = new QLabel(this);
    lblTikmh->setObjectName(QStringLiteral("lblTikmh"));
    who->addWidget(Caption("lblSham1", QStringLiteral("שם  "), this), 0, 0);
    who->addWidget(lblSham, 0, 1);
    who->addWidget(Caption("Label5", QStringLiteral("מס' תיק מס הכנסה"), this), 1, 0);
    who->addWidget(lblTikmh, 1, 1);
    who->setColumnStretch(2, 1);
    top->addLayout(who);

    lblTyoota = new QLabel(QStringLiteral("***  הדו\"ח מהווה טיוטה כי קיימות בו שורות טיוטה ***"), this);
    lblTyoota->setObjectName(QStringLiteral("lblTyoota"));
    lblTyoota->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    lblTyoota->setAlignment(Qt::AlignCenter);
    lblTyoota->hide();
    top->addWidget(lblTyoota);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* g = new QGridLayout(Frame1);
    // The marks tie the rows to the formulas: (ד) is the percentage of (א), and (ו) is (ד) less
    // (ה). PrintMikdamaPage prints the same marks and has to stay in step with them.
    const char* const marks[6] = {"(א)", "(ב)", "(ג)", "(ד)", "(ה)", "(ו)"};
    for (int i = 0; i < 6; ++i) {
        auto* m = new QLabel(QString::fromUtf8(marks[i]), Frame1);
        m->setObjectName(QStringLiteral("lblOt(%1)").arg(i));
        m->setStyleSheet(QStringLiteral("font-weight: bold"));
        g->addWidget(m, i, 0);
    }
    lblMahzor = Value("lblMahzor", Frame1);
    txtMasMakor = new QLineEdit(Frame1);
    txtMasMakor->setObjectName(QStringLiteral("txtMasMakor"));
    txtOdfot = new QLineEdit(Frame1);
    txtOdfot->setObjectName(QStringLiteral("txtOdfot"));
    for (QLineEdit* e : {txtMasMakor, txtOdfot}) {
        e->setAlignment(Qt::AlignCenter);
        e->setMaximumWidth(140);
        // Lets eventFilter see key presses and loss of focus in the two boxes the user can fill.
        e->installEventFilter(this);
    }
    lblSchoomMikdama = Value("lblSchoomMikdama", Frame1);
    lblShioorMikdamot = Value("lblShioorMikdamot", Frame1);
    lblShioorMikdamot->setMinimumWidth(60);
    lblMasmakor = Value("lblMasmakor", Frame1);
    lblTashlum = Value("lblTashlum", Frame1);
    g->addWidget(Caption("Label1", QStringLiteral("המחזור העסקי בש\"ח "), Frame1), 0, 1);
    g->addWidget(lblMahzor, 0, 2);
    g->addWidget(Caption("Label4", QStringLiteral("סה\"כ ניכויים שנוכו בחודש/ים"), Frame1), 1, 1);
    g->addWidget(txtMasMakor, 1, 2);
    g->addWidget(Caption("Label3", QStringLiteral("מקדמות ששולמו בשל הוצאה עודפת"), Frame1), 2, 1);
    g->addWidget(txtOdfot, 2, 2);
    g->addWidget(Caption("lblMikdama", QStringLiteral("מקדמה עפ\"י ה - % מהמחזור העסקי"), Frame1), 3, 1);
    g->addWidget(lblSchoomMikdama, 3, 2);
    auto* rate = new QHBoxLayout;
    rate->addWidget(Caption("Label9", QStringLiteral("=  %"), Frame1));
    rate->addWidget(lblShioorMikdamot);
    rate->addWidget(Caption("Label8", QStringLiteral("X"), Frame1));
    rate->addWidget(new QLabel(QStringLiteral("(א)"), Frame1));
    rate->addStretch();
    g->addLayout(rate, 3, 3);
    g->addWidget(Caption("Label2",
                         QStringLiteral("ניכויים במקור לקיזוז עד סכום המקדמה           שלא קוזזו בחודשים קודמים           "
                                        "(בחברה, כולל מקדמה בשל הוצאה עודפת וניכוי מתשלומים לבעלי שליטה)"),
                         Frame1),
                 4, 1);
    g->addWidget(lblMasmakor, 4, 2);
    g->addWidget(Caption("Label6", QStringLiteral("סה\"כ לתשלום בש\"ח (ד - ה = ו )"), Frame1), 5, 1);
    g->addWidget(lblTashlum, 5, 2);
    g->setColumnStretch(1, 1);
    lblItratMasmakor = new QLabel(Frame1);
    lblItratMasmakor->setObjectName(QStringLiteral("lblItratMasmakor"));
    lblItratMasmakor->setStyleSheet(QStringLiteral("color: blue"));
    lblItratMasmakor->hide();
    g->addWidget(lblItratMasmakor, 6, 0, 1, 4);
    top->addWidget(Frame1);
    Frame1->hide();

    lblBoza = new QLabel(this);
    lblBoza->setObjectName(QStringLiteral("lblBoza"));
    lblHoofak = new QLabel(this);
    lblHoofak->setObjectName(QStringLiteral("lblHoofak"));
    for (QLabel* l : {lblBoza, lblHoofak}) {
        l->setStyleSheet(QStringLiteral("font-size: 8pt; color: gray"));
        top->addWidget(l);
    }

    auto* buttons = new QHBoxLayout;
    cmdPrint = new QPushButton(QStringLiteral("הדפסה"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdHashev = new QPushButton(QStringLiteral("חשב שוב"), this);
    cmdHashev->setObjectName(QStringLiteral("cmdHashev"));
    cmdHashvaati = new QPushButton(QStringLiteral("לדו\"ח השוואתי מקדמות"), this);
    cmdHashvaati->setObjectName(QStringLiteral("cmdHashvaati"));
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdHashev);
    buttons->addStretch();
    buttons->addWidget(cmdHashvaati);
    top->addLayout(buttons);
    top->addStretch();
    // cmdPrint waits for a chosen period, and cmdHashev for a key press in one of the two input
    // boxes.
    cmdPrint->setEnabled(false);
    cmdHashev->setEnabled(false);

    // Qt sends activated only when the user picks an item, so setting the index in code starts no
    // calculation; choosePeriod therefore calls the handler itself.
    connect(cboTkoofatMikdamot, &QComboBox::activated, this, [this] { cboTkoofatMikdamot_Click(); });
    connect(cmdHashev, &QPushButton::clicked, this, &frmHdpMikdamotMH::ComputeMikdama);
    connect(cmdPrint, &QPushButton::clicked, this, &frmHdpMikdamotMH::cmdPrint_Click);
    connect(cmdHashvaati, &QPushButton::clicked, this, &frmHdpMikdamotMH::cmdHashvaati_Click);
}

void frmHdpMikdamotMH::load() {
    // Makes cboTkoofatMikdamot_Click ignore any call while the list is being filled.
    loading_ = true;
    OpenFileKlt();
    OpenFileInd();
    OpenFileMam();
    UpdateFirstDraftRecord();
    gMakorKind = 1;
    txtOdfot->setEnabled(KeepsExcessAdvances(gBusinessKind));
    // Put together once, when the window opens; PrintMikdamaPage prints the label as it stands.
    lblBoza->setText(gPreparedBy + QStringLiteral("    ") + QStringLiteral("תאריך הדפסה:") +
                     ComputerDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("   ") +
                     QStringLiteral("שעת הדפסה:") + QTime::currentTime().toString(QStringLiteral("H:mm:ss")));
    lblHoofak->setText(gCreditLine);
    lblSham->setText(gTikName);
    lblTikmh->setText(gRecHkm.TikMasHachnasa.trimmed());

    int first = 0, last = 0;
    // The months on offer run from the month of the first record to that of the last, which relies
    // on the records being in month order. With no records both stay 0 and the list holds just the
    // prompt. The shared gRecKlt is left holding the last record.
    if (gKltCount > 0) {
        gKltFile.read(1, gRecKlt);
        first = gRecKlt.chodesh;
        gKltFile.read(gKltCount, gRecKlt);
        last = gRecKlt.chodesh;
    }
    const bool bimonthly = AdvancesBimonthly();
    // A two-month period goes by its even month, so data ending in May (5) must offer June (6), or
    // May would have no period to be reported in.
    if (bimonthly && last % 2 != 0) ++last;
    cboTkoofatMikdamot->addItem(QStringLiteral("נא בחר תקופת דיווח למקדמות מס הכנסה"));
    // A business that reports every two months gets the even months only. A partnership gets the
    // odd ones too, because its partners have reporting periods of their own, which cmdPrint_Click
    // sorts out.
    for (int m = std::max(first, 1); m <= std::min(last, 12); ++m)
        if (!(bimonthly && !IsPartnership()) || m % 2 == 0) cboTkoofatMikdamot->addItem(VatPeriodItemText(m));
    cboTkoofatMikdamot->setCurrentIndex(0);
    MikdamaColumnX[0] = 0;
    // The size has to be settled before the window can be centred.
    adjustSize();
    PlaceFormCentred(this);
    loading_ = false;
    WarnUntransferredDocs();
}

// Reads the month from the first two characters of the item, so the texts made by
// VatPeriodItemText must begin with the month number.
int frmHdpMikdamotMH::chosenMonth() const { return int(Val(cboTkoofatMikdamot->currentText().left(2))); }

void frmHdpMikdamotMH::choosePeriod(int index) {
    cboTkoofatMikdamot->setCurrentIndex(index);
    cboTkoofatMikdamot_Click();
}

void frmHdpMikdamotMH::cboTkoofatMikdamot_Click() {
    // Index 0 is the prompt and stands for no period.
    if (loading_ || cboTkoofatMikdamot->currentIndex() <= 0) return;
    lblItratMasmakor->clear();
    cmdPrint->setEnabled(true);
    Frame1->show();
    SumMikdamaPeriod();
}

// Gathers the figures of the chosen period and starts the calculation. MikdamaMonth,
// MikdamaTitleText and sums_ are set together, after the check for missing data, so that they
// describe the same period.
void frmHdpMikdamotMH::SumMikdamaPeriod() {
    const int m = chosenMonth();
    const bool partnership = IsPartnership();
    const bool bimonthly = AdvancesBimonthly();
    const QString title = MikdamaTitle(m, bimonthly && !partnership);
    // The box is refilled before the calculation because OffsetMikdama reads it and stores the
    // result; a figure left from another period would otherwise go into this month.
    if (KeepsExcessAdvances(gBusinessKind)) {
        gMamFile.read(m, gRecMam);
        txtOdfot->setText(QString::number(gRecMam.at(88)));
    }
    // The kem:: is needed because the member of the same name hides the free function. Two-month
    // sums are requested for a partnership as well, since single partners may report every two
    // months.
    const AdvanceSums s = kem::SumMikdamaPeriod(m, bimonthly || partnership);
    if (s.noData) {
        MsgBoxRequest r;
        r.text = QStringLiteral("לא קיימים נתונים לחודש שביקשת");
        ShowMsgBox(r);
        return;
    }
    MikdamaMonth = m;
    MikdamaTitleText = title;
    sums_ = s;
    chosen_ = true;
    lblTyoota->setVisible(s.hasDrafts);
    // Without withholding entries the box is left alone, and OffsetMikdama works with the figure
    // in it.
    if (s.withholdingEntries)
        txtMasMakor->setText(QString::number(CLngRoundOr0(bimonthly ? s.withheldTwoMonths : s.withheldMonth)));
    ComputeMikdama();
}

// Works from the kept sums_ and the input boxes without summing the period again, so it can run
// whenever a box changes. It does nothing before a period has been summed.
void frmHdpMikdamotMH::ComputeMikdama() {
    if (!chosen_) return;
    const std::int32_t t1 = CLngRoundOr0(sums_.turnoverMonth);
    const std::int32_t t2 = CLngRoundOr0(sums_.turnoverTwoMonths);
    const std::int32_t turnover = AdvancesBimonthly() ? t2 : t1;
    const double percent = Val(AdvancesPercent());
    lblMahzor->setText(Amount(turnover));
    lblShioorMikdamot->setText(Format(percent, QStringLiteral("#0.0")));
    // This first pass, with no offsets, gives the advance alone: 100,000 at 2.5 percent makes
    // 2,500. It must come before OffsetMikdama, which takes the turnover from lines_ and, for a
    // business, replaces lines_ with the full result.
    lines_ = ComputeAdvance(turnover, percent, 0, 0, 0);
    lblSchoomMikdama->setText(Amount(lines_.advance));
    OffsetMikdama();
}

// PrintMikdamaRemark takes the note from this label, so showing or hiding it here also decides
// what appears on paper.
void frmHdpMikdamotMH::showRemainder(std::int32_t remainder) {
    if (remainder > 0) {
        lblItratMasmakor->setText(QStringLiteral("יתרת ניכויים במקור שלא קוזזה בסך ") + Amount(remainder) +
                                  QStringLiteral(" ") + QStringLiteral("ש\"ח תקוזז בדיווחים הבאים"));
        lblItratMasmakor->show();
    } else {
        lblItratMasmakor->hide();
    }
}

// Sets the withheld tax, the excess advances and the amount carried from earlier months against
// the advance. With an advance of 2,500 and an offset of 800, 1,700 is left to pay.
void frmHdpMikdamotMH::OffsetMikdama() {
    const std::int32_t withheld = CLngRoundOr0(Val(txtMasMakor->text()));
    const std::int32_t excess = CLngRoundOr0(Val(txtOdfot->text()));
    if (IsPartnership()) {
        // A partnership's offsets are per partner, at printing.
        lines_.withheld = withheld;
        lines_.excess = excess;
        lblMasmakor->clear();
        lblTashlum->clear();
        lblItratMasmakor->hide();
        // Nothing is stored on this path; StorePartnerAdvance does that during printing.
        return;
    }
    const bool twoMonths = AdvancesBimonthly();
    // The 0 stands for the business itself; cmdPrint_Click passes a partner's number here.
    const std::int32_t carried = CarriedWithholding(MikdamaMonth, twoMonths, 0);
    lines_ = ComputeAdvance(lines_.turnover, Val(AdvancesPercent()), withheld, excess, carried);
    lblMasmakor->setText(Amount(lines_.offset));
    lblTashlum->setText(Amount(lines_.toPay));
    showRemainder(lines_.remainder);
    // Runs with each recalculation, so the record follows the boxes even when nothing is printed.
    StoreBusinessAdvance(MikdamaMonth, lines_, KeepsExcessAdvances(gBusinessKind));
}

// A key press only enables the recalculate button; the new figure counts once the box loses focus.
// The events go on to the base class, so the boxes still receive them. Leaving a box before a
// period is chosen has no effect, as ComputeMikdama checks chosen_.
bool frmHdpMikdamotMH::eventFilter(QObject* watched, QEvent* e) {
    if (watched == txtMasMakor || watched == txtOdfot) {
        if (e->type() == QEvent::KeyPress) cmdHashev->setEnabled(true);
        else if (e->type() == QEvent::FocusOut) ComputeMikdama();
    }
    return QWidget::eventFilter(watched, e);
}

// ---- Printing ---------------------------------------------------------------------

void frmHdpMikdamotMH::PrintMikdamaPage(const Partner* partner, const AdvanceLines& l, const QString& title,
                                        double percent) {
    TiloPrintEngine& e = ReportEngine();
    const float rm = e.gtRightMargin();
    // cmdPrint_Click must set these four positions before the first page is printed.
    const float* x = MikdamaColumnX;
    const auto at = [&](float px, const QString& text, std::int32_t entr) {
        e.sCurrentX(px);
        e.printText(text, entr);
    };
    // Leaves the font at size 16, so the size has to be set again before the next figure.
    const auto mark = [&](float px, const char* text) {
        e.sFontbold(true);
        e.sFontSize(16);
        at(px, QString::fromUtf8(text), 1);
        e.sFontbold(false);
    };
    // Centres the text between two neighbouring positions. It also reads the one after from, so
    // with four positions from can be 2 at most.
    const auto caption = [&](int from, const QString& text, std::int32_t entr) {
        float y = 0;
        e.SpecialCenter(x[from], x[from + 1], text, entr, y, 0, 0);
    };

    e.sCurrentY(e.gtTopMargin());
    e.sFontName(QStringLiteral("ms sans serif"));
    e.sFontSize(8);
    e.sFontbold(false);
    e.sFontunderline(false);
    e.sCurrentX(rm);
    e.RightIT(lblBoza->text(), 2);
    e.sCurrentX(rm);
    e.RightIT(lblHoofak->text(), 2);
    e.JumpToNextLine();
    if (sums_.hasDrafts) {
        e.sFontbold(true);
        e.sFontSize(12);
        e.centerIT(lblTyoota->text(), 2);
        e.sFontbold(false);
        e.JumpToNextLine();
        e.JumpToNextLine();
    }
    e.sFontSize(12);
    e.sFontunderline(true);
    // A null partner means the page is for the business itself, with its own name and tax file
    // number.
    e.centerIT(partner ? QStringLiteral("שם השותפות: ") + gTikName : gTikName, 2);
    e.JumpToNextLine();
    if (partner) {
        e.centerIT(QStringLiteral("שם השותף: ") + partner->name, 2);
        e.JumpToNextLine();
        e.centerIT(QStringLiteral("מס' תיק מס הכנסה של השותף: ") + partner->tikMh, 2);
    } else {
        e.centerIT(QStringLiteral("מס' תיק מס הכנסה: ") + gRecHkm.TikMasHachnasa.trimmed(), 2);
    }
    e.JumpToNextLine();
    if (partner) {
        e.centerIT(QStringLiteral("שיעור חלקו של השותף בשותפות: ") + Format(partner->share, QStringLiteral("#0.##")) +
                       QStringLiteral("%"),
                   2);
        e.JumpToNextLine();
    }
    e.centerIT(title, 1);
    e.sFontunderline(false);
    e.JumpToNextLine();
    e.JumpToNextLine();

    // (ד) = % x (א)
    mark(rm, "(ד)");
    e.sFontSize(14);
    at(x[0], Amount(l.advance), 1);
    at(x[1], QStringLiteral("(=)  %"), 1);
    e.sFontbold(true);
    // Starting 100 units past the end of the last text keeps the percentage and the X beside it,
    // whatever the width of the number.
    at(e.gCurrentX() + 100, Format(percent, QStringLiteral("#0.0")), 1);
    e.sFontbold(false);
    at(e.gCurrentX() + 100, QStringLiteral("X"), 1);
    at(x[2], Amount(l.turnover), 1);
    mark(x[3], "(א)");
    e.JumpToNextLine();
    e.sFontSize(10);
    caption(0, QStringLiteral("מקדמה עפ\"י ה-% מהמחזור העסקי"), 1);
    caption(2, QStringLiteral("המחזור העסקי בש\"ח"), 1);
    e.JumpToNextLine();
    e.JumpToNextLine();

    // (ה) and (ב)
    mark(rm, "(ה)");
    e.sFontSize(14);
    at(x[0], Amount(l.offset), 1);
    at(x[2], Amount(l.withheld), 1);
    mark(x[3], "(ב)");
    e.JumpToNextLine();
    e.sFontSize(10);
    caption(0, QStringLiteral("ניכויים במקור לקזוז עד סכום המקדמה"), 1);
    // The caption before this one passes 1 so that both land on the same line; the three after it
    // carry on the first column alone.
    caption(2, QStringLiteral("סה\"כ ניכויים שנוכו בחודש/ים"), 2);
    caption(0, QStringLiteral("שלא קוזזו בחודשים קודמים"), 2);
    caption(0, QStringLiteral("(בחברה, כולל מקדמה בשל הוצאה עודפת"), 2);
    caption(0, QStringLiteral("וניכוי מתשלומים לבעלי שליטה)"), 2);

    // (ג)
    e.sFontSize(14);
    at(x[2], Amount(l.excess), 1);
    mark(x[3], "(ג)");
    e.JumpToNextLine();
    e.sFontSize(10);
    caption(2, QStringLiteral("מקדמות ששולמו בשל הוצאה עודפת"), 2);

    // (ו)
    mark(rm, "(ו)");
    e.sFontSize(14);
    at(x[0], Amount(l.toPay), 2);
    e.sFontSize(10);
    caption(0, QStringLiteral("סה\"כ לתשלום בש\"ח (ד-ה=ו)"), 1);
}

void frmHdpMikdamotMH::PrintMikdamaRemark() {
    // isVisibleTo asks whether the label is shown within this window, whereas isVisible would also
    // need the window itself to be on the screen.
    if (!lblItratMasmakor->isVisibleTo(this) || lblItratMasmakor->text().trimmed().isEmpty()) return;
    TiloPrintEngine& e = ReportEngine();
    for (int i = 0; i < 4; ++i) e.JumpToNextLine();
    e.sFontbold(true);
    e.sFontunderline(true);
    e.sCurrentX(e.gtRightMargin());
    e.printText(QStringLiteral("הערה"), 2);
    e.sFontbold(false);
    e.sFontunderline(false);
    e.sCurrentX(e.gtRightMargin());
    e.printText(lblItratMasmakor->text().trimmed(), 2);
}

void frmHdpMikdamotMH::cmdPrint_Click() {
    // The print button is enabled as soon as a period is picked, even one without data, so this
    // check is what holds back an empty report.
    if (!chosen_) return;
    OpenPrintPreview();
    TiloPrintEngine& e = ReportEngine();
    e.tfCenterPages(true);
    e.sDontPrintNumberPage(true);
    const float rm = e.gtRightMargin();
    // Measured from the engine's right margin, so they are set anew for each printout.
    MikdamaColumnX[0] = rm + 500;
    MikdamaColumnX[1] = rm + 3835;
    MikdamaColumnX[2] = rm + 6140;
    MikdamaColumnX[3] = rm + 8000;
    const int m = MikdamaMonth;
    if (!IsPartnership()) {
        // Uses lines_ as OffsetMikdama left it, so the page agrees with the screen and with the
        // stored record.
        PrintMikdamaPage(nullptr, lines_, MikdamaTitleText, Val(AdvancesPercent()));
        PrintMikdamaRemark();
        e.printLastPage();
        return;
    }
    const std::int32_t t1 = CLngRoundOr0(sums_.turnoverMonth), t2 = CLngRoundOr0(sums_.turnoverTwoMonths);
    int printed = 0;
    for (int n = 1; n <= 10; ++n) {
        const Partner p = PartnerOf(n);
        // Skips slots without a name, and partners whose share or percentage is not strictly
        // between 0 and 100.
        if (p.name.isEmpty() || !(p.share > 0 && p.share < 100) || !(p.advancePercent > 0 && p.advancePercent < 100))
            continue;
        // Period "0" is a partner who reports each month. A two-month partner gets a page only for
        // an even month: he is skipped for month 5 and printed for month 6 with both months
        // together.
        if (!(p.period == QLatin1String("0") || (p.twoMonths() && m % 2 == 0))) continue;
        // Counts the partners printed and not the slots passed, so skipped slots leave no blank
        // pages.
        if (printed++ > 0) e.printPage();
        const bool two = p.twoMonths();
        // The partner's part of the common sums: a share of 40 in a two-month turnover of 250,000
        // is 100,000, and at 2.5 percent his advance is 2,500. The percentage is his own and not
        // the general one.
        const std::int32_t withheld = CLngRoundOr0(p.share * (two ? sums_.withheldTwoMonths : sums_.withheldMonth) / 100);
        const std::int32_t turnover = CLngRoundOr0(p.share * double(two ? t2 : t1) / 100);
        const AdvanceLines l =
            ComputeAdvance(turnover, p.advancePercent, withheld, 0, CarriedWithholding(m, two, n));
        // Set before the remark is printed, because that is read from the label; a partner with no
        // remainder hides the note of the one before him.
        showRemainder(l.remainder >= 1 ? l.remainder : 0);
        // Printing is what stores a partner's figures, so printing again writes them again. The
        // carried amount was read before this write.
        StorePartnerAdvance(m, n, l);
        PrintMikdamaPage(&p, l, MikdamaTitle(m, two), p.advancePercent);
        PrintMikdamaRemark();
    }
    e.printLastPage();
}

void frmHdpMikdamotMH::cmdHashvaati_Click() {
    // Closing brings back the main menu before the menu item runs. Qt defers the deletion to the
    // event loop, and nothing after this line uses a member.
    close();
    RunMenuItem(QStringLiteral("pMikdamotHashvaati"));
}

// Needs no save of its own, because OffsetMikdama and cmdPrint_Click store their results as they
// go.
void frmHdpMikdamotMH::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    ShellBackToMainMenu();
}

} // namespace kem
