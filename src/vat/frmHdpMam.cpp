#include "vat/frmHdpMam.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "issuing/mdlMismachim.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/referencetables.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shared/windowregistry.h"
#include "shell/PublisherSettings.h"
#include "vat/VatReportRun.h"
#include "vat/globals.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QChar Q(u'"');

void Tell(const QString& text) { ShowMessage(text, QString(), true); }

QLabel* NumberLabel(const char* name, QWidget* parent) {
    auto* l = new QLabel(QStringLiteral("0"), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(110);
    return l;
}

} // namespace

frmHdpMam::frmHdpMam(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHdpMam"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("הפקת דוח מס ערך מוסף"));
    build();
    load();
}

frmHdpMam::~frmHdpMam() = default;

frmHdpMam* frmHdpMam::ShowHdpMam() {
    auto* w = new frmHdpMam;
    ShellShowChildWindow(w);
    return w;
}

void frmHdpMam::build() {
    auto* top = new QVBoxLayout(this);
    auto* periodRow = new QHBoxLayout;
    auto* lblPeriod = new QLabel(QStringLiteral("תקופת הדיווח"), this);
    lblPeriod->setObjectName(QStringLiteral("lblTkoofa"));
    cboTkoofatMam = new QComboBox(this);
    cboTkoofatMam->setObjectName(QStringLiteral("cboTkoofatMam"));
    cboTkoofatMam->setMinimumWidth(260);
    periodRow->addWidget(lblPeriod);
    periodRow->addWidget(cboTkoofatMam);
    periodRow->addStretch();
    top->addLayout(periodRow);

    chkHdpPerutMam = new QCheckBox(QStringLiteral("הדפס פרוט הרכב דוח מע\"מ"), this);
    chkHdpPerutMam->setObjectName(QStringLiteral("chkHdpPerutMam"));
    chkBitulNeilaMam = new QCheckBox(QStringLiteral("ביטול נעילת מע\"מ יגרום לבניית דוח מע\"מ מחדש"), this);
    chkBitulNeilaMam->setObjectName(QStringLiteral("chkBitulNeilaMam"));
    top->addWidget(chkHdpPerutMam);
    top->addWidget(chkBitulNeilaMam);

    Label8 = new QLabel(this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label9 = new QLabel(this);
    Label9->setObjectName(QStringLiteral("Label9"));
    for (QLabel* l : {Label8, Label9}) {
        l->setStyleSheet(QStringLiteral("color: blue; font-weight: bold"));
        l->hide();
        top->addWidget(l);
    }

    Frame1 = new QGroupBox(QStringLiteral("תביעת מע\"מ תשומות"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* g = new QGridLayout(Frame1);
    auto* claimed = new QLabel(QStringLiteral("נתבע בפועל"), Frame1);
    claimed->setObjectName(QStringLiteral("lblNitba"));
    claimed->setAlignment(Qt::AlignCenter);
    g->addWidget(claimed, 0, 2);
    const QString period = QStringLiteral("מע\"מ תשומות בתקופת דו\"ח זה לפי הקליטה");
    const QString carried = QStringLiteral("מע\"מ תשומות שלא נתבעו עד סוף דו\"ח מע\"מ קודם");
    const auto block = [&](int row, QLabel*& l1, QLabel*& l2, QLabel*& l3, QLineEdit*& box, const char* n1,
                           const char* n2, const char* n3, const char* boxName, const QString& total) {
        l1 = NumberLabel(n1, Frame1);
        l2 = NumberLabel(n2, Frame1);
        l3 = NumberLabel(n3, Frame1);
        box = new QLineEdit(Frame1);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setAlignment(Qt::AlignCenter);
        box->setMaximumWidth(130);
        box->installEventFilter(this);
        g->addWidget(new QLabel(period, Frame1), row, 0);
        g->addWidget(l1, row, 1);
        g->addWidget(new QLabel(carried, Frame1), row + 1, 0);
        g->addWidget(l2, row + 1, 1);
        auto* t = new QLabel(total, Frame1);
        t->setStyleSheet(QStringLiteral("font-weight: bold"));
        g->addWidget(t, row + 2, 0);
        g->addWidget(l3, row + 2, 1);
        g->addWidget(box, row + 2, 2);
    };
    block(1, lblRq1, lblRq2, lblRq3, txtRq, "lblRq1", "lblRq2", "lblRq3", "txtRq",
          QStringLiteral("סה\"כ מע\"מ תשומות על נכסים קבועים "));
    auto* line = new QFrame(Frame1);
    line->setFrameShape(QFrame::HLine);
    g->addWidget(line, 4, 0, 1, 3);
    block(5, lblOther1, lblOther2, lblOther3, txtOther, "lblOther1", "lblOther2", "lblOther3", "txtOther",
          QStringLiteral("סה\"כ מע\"מ תשומות אחרות "));
    top->addWidget(Frame1);

    auto* buttons = new QHBoxLayout;
    cmdPrint = new QPushButton(QStringLiteral("הדפסה"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdHashvaati = new QPushButton(QStringLiteral("לדו\"ח השוואתי מע\"מ"), this);
    cmdHashvaati->setObjectName(QStringLiteral("cmdHashvaati"));
    buttons->addWidget(cmdPrint);
    buttons->addStretch();
    buttons->addWidget(cmdHashvaati);
    top->addLayout(buttons);
    cmdSimulatorMam = new QPushButton(QStringLiteral("עבור לסימולטור של מע\"מ באינטרנט לבדיקת תקינות הקובץ שישודר"), this);
    cmdSimulatorMam->setObjectName(QStringLiteral("cmdSimulatorMam"));
    top->addWidget(cmdSimulatorMam);
    top->addStretch();

    chkBitulNeilaMam->setEnabled(false);
    chkHdpPerutMam->setEnabled(false);
    cmdPrint->setEnabled(false);
    cmdSimulatorMam->setEnabled(false);
    Frame1->hide();

    connect(cboTkoofatMam, &QComboBox::activated, this, [this] { cboTkoofatMam_Click(); });
    connect(chkBitulNeilaMam, &QCheckBox::toggled, this, [this] { chkBitulNeilaMam_Click(); });
    connect(chkHdpPerutMam, &QCheckBox::toggled, this, [this] { chkHdpPerutMam_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, &frmHdpMam::cmdPrint_Click);
    connect(cmdSimulatorMam, &QPushButton::clicked, this, &frmHdpMam::cmdSimulatorMam_Click);
    connect(cmdHashvaati, &QPushButton::clicked, this, &frmHdpMam::cmdHashvaati_Click);
}

void frmHdpMam::load() {
    ComboReady = false;
    OpenFileKlt();
    OpenFileInd();
    OpenFileMam();
    OpenFileLkh();
    MigrateAsmachta9();
    if (gKltCount > 0) {
        gKltFile.read(1, gRecKlt);
        gKltFirstMonth = gRecKlt.chodesh;
        gKltFile.read(gKltCount, gRecKlt);
        gKltLastMonth = gRecKlt.chodesh;
    }
    const bool bimonthly = VatBimonthly();
    if (bimonthly && gKltLastMonth % 2 != 0) ++gKltLastMonth;
    cboTkoofatMam->clear();
    cboTkoofatMam->addItem(QStringLiteral("נא בחר תקופת דיווח למע") + Q + QStringLiteral("מ"));
    for (int m : VatPeriodMonths(gKltFirstMonth, gKltLastMonth, bimonthly)) cboTkoofatMam->addItem(VatPeriodItemText(m));
    cboTkoofatMam->setCurrentIndex(0);
    ComboReady = true;
    adjustSize();
    PlaceFormCentred(this);

    WarnUntransferredDocs();
    PeriodOpen = false;
    if (Val(gRecHkm.TikMishni.str()) > 0) {
        Label8->setText(QStringLiteral("נתוני תיק משני מספר ") + gRecHkm.TikMishni.str() + QStringLiteral(" ") +
                        QStringLiteral("ייכללו בדוח מע'מ זה"));
        Label8->show();
    }
    if (Val(gRecHkm.TikRashi.str()) > 0) {
        Label9->setText(QStringLiteral("נתוני תיק זה ייכללו בדוח מע'מ של תיק ") + gRecHkm.TikRashi.str());
        Label9->show();
    }
    CreateFolder(gRoot + QStringLiteral("PCN874"));
    CreateFolder(gRoot + QStringLiteral("PCN874\\") + gTikNumber);
}

int frmHdpMam::chosenMonth() const { return int(Val(cboTkoofatMam->currentText().left(2))); }

bool frmHdpMam::isLastItem() const { return cboTkoofatMam->currentIndex() == cboTkoofatMam->count() - 1; }

void frmHdpMam::choosePeriod(int index) {
    cboTkoofatMam->setCurrentIndex(index);
    cboTkoofatMam_Click();
}

void frmHdpMam::backToPrompt(bool withHandler) {
    const bool ready = ComboReady;
    ComboReady = withHandler;
    cboTkoofatMam->setCurrentIndex(0);
    ComboReady = ready;
    if (withHandler) cboTkoofatMam_Click();
}

void frmHdpMam::cboTkoofatMam_Click() {
    if (!ComboReady) return;
    computed_ = false;
    if (cboTkoofatMam->currentIndex() <= 0) {
        chkHdpPerutMam->setEnabled(false);
        cmdPrint->setEnabled(false);
        chkHdpPerutMam->setChecked(false);
        chkBitulNeilaMam->setEnabled(false);
        chkBitulNeilaMam->setChecked(false);
        PeriodOpen = false;
        return;
    }
    chkHdpPerutMam->setEnabled(true);
    const int month = chosenMonth();
    SetVatRate(month);
    WritePcn874 = Val(gRecHkm.TikRashi.str()) > 0;
    cmdPrint->setEnabled(true);
    chkBitulNeilaMam->setEnabled(true);
    // A cancelled lock belongs to the period it was cancelled for.
    {
        const QSignalBlocker block(chkBitulNeilaMam);
        chkBitulNeilaMam->setChecked(false);
    }
    if (!isLastItem()) {
        gMamFile.read(month, gRecMam);
        PeriodOpen = !IsVatPeriodLocked(gRecMam);
    } else {
        PeriodOpen = true;
    }
    Frame1->setVisible(PeriodOpen);
    cmdSimulatorMam->setEnabled(false);
    if (chkHdpPerutMam->isChecked())
        chkBitulNeilaMam->setChecked(true); // rebuilds and stores the period
    else
        ComputeVatReport();
}

bool frmHdpMam::ComputeVatReport() {
    computed_ = false;
    UpdateFirstDraftRecord();
    const int m = chosenMonth();
    const bool bimonthly = VatBimonthly();
    ReportTitle = VatReportTitle(m, bimonthly, Val(gRecHkm.TikMishni.str()) > 0 ? gRecHkm.TikMishni.str() : QString());
    DetailTitle = VatDetailTitle(m, bimonthly);
    Frame1->setVisible(PeriodOpen);

    period_ = ComputeVatPeriod(m, bimonthly);
    if (period_.status == VatComputation::Status::NoData) {
        Tell(QStringLiteral("לא קיימים נתונים לתקופה שביקשת"));
        backToPrompt(true);
        return false;
    }
    if (period_.status == VatComputation::Status::MissingReference) {
        Tell(QStringLiteral("בתנועה מספר ") + QString::number(period_.missingReferenceRecord) + QStringLiteral(" ") +
             QStringLiteral("בקליטת הכנסות והוצאות קיים מספר ספק") + kCrLf +
             QStringLiteral("וכן קיים מספר עוסק מורשה לספק, אולם לא קיים מספר אסמכתא.") + kCrLf +
             QStringLiteral("במקרה כזה חובה עליך לרשום מספר אסמכתא") + kCrLf +
             QStringLiteral("כי מע'מ לא יקבל את המסמך הזה במסגרת קופה קטנה.") + kCrLf +
             QStringLiteral("לכן נא רשום את מספר האסמכתא בתנועה הנ'ל."));
        // The journal opens for the correction; the report is made again after it.
        close();
        ShellHideMenusForForm();
        OpenRegisteredWindow(QStringLiteral("frmTakTash"));
        return false;
    }

    lblRq1->setText(QString::number(period_.fixedAssetsInputVat));
    lblOther1->setText(QString::number(period_.otherInputVat));
    carried_ = CarriedInputVat(m, bimonthly);
    gPrevFixedVatCarry = carried_.fixedAssets;
    gPrevOtherVatCarry = carried_.other;
    lblRq2->setText(QString::number(carried_.fixedAssets));
    lblOther2->setText(QString::number(carried_.other));
    const std::int64_t fixedTotal = std::int64_t(period_.fixedAssetsInputVat) + carried_.fixedAssets;
    const std::int64_t otherTotal = std::int64_t(period_.otherInputVat) + carried_.other;
    lblRq3->setText(QString::number(fixedTotal));
    lblOther3->setText(QString::number(otherTotal));
    txtRq->setText(lblRq3->text());
    txtOther->setText(lblOther3->text());

    if (Val(gRecHkm.TikRashi.str()) <= 0) {
        AskYesNo(QStringLiteral("האם ברצונך שהתוכנה תיצור את הקובץ ") + kPcn874FileName +
                     QStringLiteral(" לצורך שידור לשע'מ?"),
                 QString(), 0);
        if (gMsgAnswer == kMsgYes) WritePcn874 = true;
    }
    computed_ = true;
    return true;
}

VatFigures frmHdpMam::ownFigures() const {
    VatFigures f;
    f.exemptSales = period_.exemptSales;
    f.taxableSales = period_.taxableSales;
    f.vatOnSales = period_.vatOnSales;
    f.fixedAssetsInputVat = CLngRoundOr0(Val(lblRq1->text()));
    f.otherInputVat = CLngRoundOr0(Val(lblOther1->text()));
    f.fixedAssetsAvailable = CLngRoundOr0(Val(lblRq3->text()));
    f.otherInputAvailable = CLngRoundOr0(Val(lblOther3->text()));
    f.fixedAssetsClaimed = CLngRoundOr0(Val(txtRq->text()));
    f.otherInputClaimed = CLngRoundOr0(Val(txtOther->text()));
    f.vatBalance = f.vatOnSales - f.fixedAssetsClaimed - f.otherInputClaimed;
    return f;
}

void frmHdpMam::chkBitulNeilaMam_Click() {
    if (!chkBitulNeilaMam->isChecked()) {
        Frame1->hide();
        PeriodOpen = false;
        return;
    }
    // The period is rebuilt from the journal for the coming print, which
    // stores its figures; until then the stored figures stand, so that a
    // locked period left without printing prints again as it was printed.
    PeriodOpen = true;
    Frame1->show();
    ComputeVatReport();
}

void frmHdpMam::chkHdpPerutMam_Click() {
    if (!chkHdpPerutMam->isChecked()) return;
    if (cboTkoofatMam->currentIndex() > 0) {
        chkBitulNeilaMam->setChecked(true);
        return;
    }
    Tell(QStringLiteral("נא הגדר תקופת דיווח למעמ"));
    chkBitulNeilaMam->setEnabled(false);
}

bool frmHdpMam::eventFilter(QObject* watched, QEvent* e) {
    if (watched == txtRq || watched == txtOther) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            const QString t = k->text();
            const bool character = !t.isEmpty() && t[0].isPrint();
            if (character && !t[0].isDigit()) {
                Beep();
                return true; // claims are whole, non-negative numbers
            }
        } else if (e->type() == QEvent::FocusOut) {
            if (watched == txtRq)
                txtRq_LostFocus();
            else
                txtOther_LostFocus();
        }
    }
    return QWidget::eventFilter(watched, e);
}

void frmHdpMam::txtRq_LostFocus() {
    if (Val(txtRq->text()) <= Val(lblRq3->text())) return;
    Tell(QStringLiteral("אין אפשרות לתבוע מע") + Q + QStringLiteral("מ על נכסים קבועים מעל הסך ") +
         QString::number(Val(lblRq3->text()), 'f', 0));
    txtRq->setText(lblRq3->text());
}

void frmHdpMam::txtOther_LostFocus() {
    const double v = Val(txtOther->text());
    if (!(v > 0 && v > Val(lblOther3->text()))) return;
    Tell(QStringLiteral("אין אפשרות לתבוע מע") + Q + QStringLiteral("מ תשומות אחרות מעל הסך ") + lblOther3->text());
    txtOther->setText(lblOther3->text());
}

void frmHdpMam::cmdPrint_Click() {
    if (!computed_ || cboTkoofatMam->currentIndex() <= 0) return;
    txtRq_LostFocus();
    txtOther_LostFocus();
    VatReportInputs in;
    in.periodOpen = PeriodOpen;
    in.period = period_;
    in.own = ownFigures();
    in.carried = carried_;
    in.reportTitle = ReportTitle;
    in.detailTitle = DetailTitle;
    in.writePcn874 = WritePcn874;
    in.printDetail = chkHdpPerutMam->isChecked();
    VatReportRun run(in);
    if (run.run() == VatReportRun::Result::Stopped) return;
    if (run.pcn874Written()) cmdSimulatorMam->setEnabled(true);
    // Back to the state without a period.
    chkBitulNeilaMam->setChecked(false);
    chkBitulNeilaMam->setEnabled(false);
    backToPrompt(true);
    cmdPrint->setEnabled(false);
    chkHdpPerutMam->setChecked(false);
    chkHdpPerutMam->setEnabled(false);
}

void frmHdpMam::cmdSimulatorMam_Click() {
    const QString address = VatSimulatorPageAddress();
    if (address.isEmpty())
        Tell(QStringLiteral("כתובת הסימולטור של מע'מ לא הוגדרה") + kCrLf +
             QStringLiteral("(המפתח VatSimulatorPage בקובץ publisher.ini שבספרית התוכנה)"));
    else
        OpenWebPage(address);
    cmdSimulatorMam->setEnabled(false);
}

void frmHdpMam::cmdHashvaati_Click() {
    close();
    RunMenuItem(QStringLiteral("pMamHashvaati"));
}

void frmHdpMam::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    ShellBackToMainMenu();
}

} // namespace kem
