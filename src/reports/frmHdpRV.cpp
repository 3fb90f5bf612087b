/*
 * Collects the settings for printing a profit and loss report and passes them to report_, which
 * does the loading and printing. The constructor builds the widgets and then loads values into
 * them, showing the groups that suit the layout: working papers, commercial or regular. On
 * printing, options gathers the state of the widgets into one structure. The number of spacing
 * rows takes another way: it lives in report_.SpacingRows, is changed by the list and is saved
 * when a working papers window closes.
 */
#include "reports/frmHdpRV.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "masterdata/MasterDataLink.h"
#include "platform/TextAlign.h"
#include "platform/Twips.h"
#include "reports/ReportSupport.h"
#include "reports/RvSettings.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/settingsfiles.h"

namespace kem {
namespace {

QLabel* Label(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

QCheckBox* Check(const QString& text, const QString& name, QWidget* parent) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

// Appends to the list without clearing it, so it must run once per list. Month m ends up at index
// m - 1.
void FillMonths(QComboBox* box) {
    for (int m = 1; m <= 12; ++m) box->addItem(PadZeros(m, 2) + QStringLiteral(" - ") + MonthName(m));
}

} // namespace

// build has to come before load, which writes into the widgets and sets the final window title for
// the layout.
frmHdpRV::frmHdpRV(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHdpRV"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("הדפסת דוח רווח והפסד"));
    SetFixedReportFrame(this, 8070, 6705);
    build();
    load();
}

frmHdpRV* frmHdpRV::Open() {
    auto* w = new frmHdpRV;
    ShowReportWindow(w);
    return w;
}

// Fills a grid four columns wide from top to bottom. The counter row moves on with the last widget
// of each line, so a new line is added by using row++ in its final addWidget.
void frmHdpRV::build() {
    auto* grid = new QGridLayout(this);
    int row = 0;

    cboFromMonth = new QComboBox(this);
    cboFromMonth->setObjectName(QStringLiteral("cboFromMonth"));
    cboToMonth = new QComboBox(this);
    cboToMonth->setObjectName(QStringLiteral("cboToMonth"));
    grid->addWidget(Label(QStringLiteral("מחודש"), this, "Label1"), row, 0);
    grid->addWidget(cboFromMonth, row, 1);
    grid->addWidget(Label(QStringLiteral("עד חודש"), this, "Label2"), row, 2);
    grid->addWidget(cboToMonth, row++, 3);

    txtMlaiPtiha = new QLineEdit(this);
    txtMlaiPtiha->setObjectName(QStringLiteral("txtMlaiPtiha"));
    txtMlaiSgira = new QLineEdit(this);
    txtMlaiSgira->setObjectName(QStringLiteral("txtMlaiSgira"));
    for (QLineEdit* e : {txtMlaiPtiha, txtMlaiSgira}) {
        SetTextAlign(e, TextAlign::Right);
        e->setMaxLength(11);
    }
    grid->addWidget(Label(QStringLiteral("מלאי פתיחה"), this, "Label3"), row, 0);
    grid->addWidget(txtMlaiPtiha, row, 1);
    grid->addWidget(Label(QStringLiteral("מלאי סגירה"), this, "Label4"), row, 2);
    grid->addWidget(txtMlaiSgira, row++, 3);

    auto* fraInform = new QGroupBox(QStringLiteral("סעיפי אינפורמציה"), this);
    fraInform->setObjectName(QStringLiteral("fraInform"));
    auto* inform = new QVBoxLayout(fraInform);
    chkInform = Check(QStringLiteral("להדפיס סעיפי אינפורמציה"), QStringLiteral("chkInform"), fraInform);
    chkInform_DafHadash = Check(QStringLiteral("להתחיל הדפסת סעיפי אינפורמציה בדף חדש"),
                                QStringLiteral("chkInform_DafHadash"), fraInform);
    inform->addWidget(chkInform);
    inform->addWidget(chkInform_DafHadash);
    // Leaves row unchanged, because fraHashvaa goes into columns 2 and 3 of the same line.
    grid->addWidget(fraInform, row, 0, 1, 2);

    fraHashvaa = new QGroupBox(QStringLiteral("טור מספרי השואה"), this);
    fraHashvaa->setObjectName(QStringLiteral("fraHashvaa"));
    auto* compare = new QVBoxLayout(fraHashvaa);
    chkHashvaa = Check(QStringLiteral("להדפיס טור של מספרי השואה"), QStringLiteral("chkHashvaa"), fraHashvaa);
    chkTurAhooz = Check(QStringLiteral("להדפיס טור של שינוי ב-%"), QStringLiteral("chkTurAhooz"), fraHashvaa);
    compare->addWidget(chkHashvaa);
    compare->addWidget(chkTurAhooz);
    grid->addWidget(fraHashvaa, row++, 2, 1, 2);

    fraWp = new QGroupBox(QStringLiteral("פרמטרים להדפסת ניירות עבודה"), this);
    fraWp->setObjectName(QStringLiteral("fraWp"));
    auto* wp = new QHBoxLayout(fraWp);
    cboShoorotRevah = new QComboBox(fraWp);
    cboShoorotRevah->setObjectName(QStringLiteral("cboShoorotRevah"));
    wp->addWidget(Label(QStringLiteral("מספר שורות רווח בין חשבון לחשבון"), fraWp, "Label5"));
    wp->addWidget(cboShoorotRevah);
    wp->addStretch();
    grid->addWidget(fraWp, row++, 0, 1, 4);

    fraMishari = new QGroupBox(QStringLiteral("פרמטרים להדפסת רווח והפסד במבנה עסק מסחרי"), this);
    fraMishari->setObjectName(QStringLiteral("fraMishari"));
    auto* mishari = new QGridLayout(fraMishari);
    mishari->addWidget(Label(QStringLiteral("להדפיס את הפרוטים להלן"), fraMishari, "Label6"), 0, 0);
    const char* const details[4] = {"מכירות", "קניות", "הוצאות/הכנסות מימון", "הוצאות/הכנסות אחרות"};
    for (int k = 0; k < 4; ++k) {
        chkP[std::size_t(k)] = Check(QString::fromUtf8(details[k]), QStringLiteral("chkP(%1)").arg(k), fraMishari);
        mishari->addWidget(chkP[std::size_t(k)], k + 1, 0);
    }
    chkAhoozRevah = Check(QStringLiteral("להדפיס % רווח גולמי"), QStringLiteral("chkAhoozRevah"), fraMishari);
    mishari->addWidget(chkAhoozRevah, 5, 0);
    auto* fraAuto = new QGroupBox(QStringLiteral("חישוב אוטומטי של מלאי סגירה ע\"י התוכנה לפי אחוז רווח"), fraMishari);
    fraAuto->setObjectName(QStringLiteral("fraAuto"));
    auto* autoLayout = new QVBoxLayout(fraAuto);
    auto* optGroup = new QButtonGroup(this);
    const char* const ways[2] = {"לפי % רווח מהמכירות", "לפי % רווח מעלות המכירות"};
    for (int k = 0; k < 2; ++k) {
        optP[std::size_t(k)] = new QRadioButton(QString::fromUtf8(ways[k]), fraAuto);
        optP[std::size_t(k)]->setObjectName(QStringLiteral("optP(%1)").arg(k));
        // The group makes the two options exclusive, with ids 0 and 1 matching their places in
        // optP.
        optGroup->addButton(optP[std::size_t(k)], k);
        autoLayout->addWidget(optP[std::size_t(k)]);
    }
    // One way is chosen from the start, so options can read optP[0] alone: unticked means the
    // second way.
    optP[0]->setChecked(true);
    auto* percent = new QHBoxLayout;
    txtP = new QLineEdit(fraAuto);
    txtP->setObjectName(QStringLiteral("txtP"));
    txtP->setMaxLength(6);
    txtP->setMaximumWidth(TwipsToPixels(900));
    SetTextAlign(txtP, TextAlign::Right);
    percent->addWidget(Label(QStringLiteral("נא רשום את % הרווח"), fraAuto, "Label7"));
    percent->addWidget(txtP);
    autoLayout->addLayout(percent);
    // Spans rows 0 to 5 of the second column, beside the label, the four detail boxes and the
    // gross profit box. Another box on the left needs a larger span.
    mishari->addWidget(fraAuto, 0, 1, 6, 1);
    grid->addWidget(fraMishari, row++, 0, 1, 4);

    // An empty row that takes up spare height, so the print button stays at the bottom and the
    // groups keep together.
    grid->setRowStretch(row++, 1);
    cmdPrint = new QPushButton(QStringLiteral("הדפסה"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    grid->addWidget(cmdPrint, row++, 1, 1, 2);

    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    // Qt sends activated for a choice by the user and not for setCurrentIndex. The list holds the
    // numbers 0 to 50 in order, so the index is itself the number of rows.
    connect(cboShoorotRevah, &QComboBox::activated, this, [this](int index) {
        if (FormLoaded) report_.SpacingRows = index;
    });
}

// Needs report_ loaded first: the layout, the stored stocks and the spacing rows are all asked
// from it. FormLoaded is false while the widgets are being filled, which keeps the spacing list's
// handler from writing to report_.
void frmHdpRV::load() {
    FormLoaded = false;
    report_.load(PnlLayoutFromGlobals());
    FillMonths(cboFromMonth);
    FillMonths(cboToMonth);
    // Month 4 selects index 3; a value outside 1 to 12 selects nothing, giving index -1. That -1
    // reaches report_ unchanged through options.
    const auto select = [](QComboBox* box, int month) { box->setCurrentIndex(month >= 1 && month <= 12 ? month - 1 : -1); };
    select(cboFromMonth, gKltFirstMonth);
    select(cboToMonth, gKltLastMonth);
    chkInform->setChecked(true);
    // The comparison group starts hidden and disabled, and is opened at the end of load if the
    // journal of the previous year has data and this is not a working papers run.
    fraHashvaa->setVisible(false);
    chkHashvaa->setEnabled(false);
    fraWp->setVisible(report_.workingPapers());
    fraMishari->setVisible(report_.commercial());
    if (report_.workingPapers()) {
        setWindowTitle(QStringLiteral("הדפסת ניירות עבודה לדוח רווח והפסד"));
        // Number i must stay at index i, as both the selection below and the handler in build use
        // the index as the number.
        for (int i = 0; i <= 50; ++i) cboShoorotRevah->addItem(QString::number(i));
        cboShoorotRevah->setCurrentIndex(report_.SpacingRows);
    } else if (report_.commercial()) {
        setWindowTitle(QStringLiteral("הדפסת דוח רווח והפסד - מבנה עסק מסחרי"));
    } else {
        setWindowTitle(QStringLiteral("הדפסת דוח רווח והפסד - מבנה רגיל"));
    }
    FormLoaded = true;
    txtMlaiPtiha->setText(QString::number(report_.storedOpeningStock()));
    txtMlaiSgira->setText(QString::number(report_.storedClosingStock()));
    if (report_.prevJournalHasData() && !report_.workingPapers()) {
        chkHashvaa->setEnabled(true);
        fraHashvaa->setVisible(true);
    }
}

// A plain snapshot of the widgets: the stocks and the percentage go over as typed, and the months
// as list indexes from 0, not as month numbers.
PnlPrintOptions frmHdpRV::options() const {
    PnlPrintOptions o;
    o.fromIndex = cboFromMonth->currentIndex();
    o.toIndex = cboToMonth->currentIndex();
    o.openingStock = txtMlaiPtiha->text();
    o.closingStock = txtMlaiSgira->text();
    // Counts the tick just while the box is enabled, which load does solely when there are figures
    // of the previous year to compare with.
    o.compare = chkHashvaa->isEnabled() && chkHashvaa->isChecked();
    o.changeColumn = chkTurAhooz->isChecked();
    o.inform = chkInform->isChecked();
    o.informNewPage = chkInform_DafHadash->isChecked();
    // Taken from report_ and not from the list, which stays empty outside the working papers
    // layout.
    o.spacingRows = report_.SpacingRows;
    for (std::size_t k = 0; k < 4; ++k) o.details[k] = chkP[k]->isChecked();
    o.grossPercent = chkAhoozRevah->isChecked();
    o.bySales = optP[0]->isChecked();
    o.profitPercent = txtP->text();
    return o;
}

void frmHdpRV::cmdPrint_Click() {
    // The window closes after a finished print. With any other result it stays open with its
    // entries, so the user can change them and try again.
    if (report_.print(options()) == PnlRunResult::Printed) CloseReportWindow(this);
}

void frmHdpRV::closeEvent(QCloseEvent* e) {
    // The closing work is done once; a second close event for the same window is merely accepted
    // and does not save or return to the menu again.
    if (!closed_) {
        closed_ = true;
        if (report_.workingPapers()) {
            // RvWpSpacingRows gives access to the field inside gRecHgdrWin, so the number is put
            // into the record first and the record saved after it. Other layouts leave the saved
            // setting untouched.
            RvWpSpacingRows(gRecHgdrWin) = std::int16_t(report_.SpacingRows);
            SaveHagdarotRecord();
        }
        // This flag is global and outlives the window, so it is dropped here and does not carry
        // over to the next report.
        gRvWorkingPapers = false;
        ShellBackToMainMenu();
    }
    e->accept();
}

} // namespace kem
