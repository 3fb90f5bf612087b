/*
 * Edits the yearly profit and loss settings that live in the shared record gRecHgdrWin. The
 * constructor creates the controls and then fills them from a freshly read record; while the
 * window is open the record is left alone. Closing is the moment of saving: the close event
 * collects the controls into an RvSettingsBoxes, has it converted into the record and writes the
 * record out. A refused year end cancels the close. A new setting therefore needs its line in
 * building, loading and storing alike.
 */
#include "reports/frmHagdarotShnatiRV.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "masterdata/MasterDataLink.h"
#include "platform/Controls.h"
#include "platform/Interaction.h"
#include "platform/TextAlign.h"
#include "platform/VbKeys.h"
#include "reports/ReportSupport.h"
#include "reports/RvSettings.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/settingsfiles.h"
#include "shell/mdlResize.h"

namespace kem {

frmHagdarotShnatiRV::frmHagdarotShnatiRV(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHagdarotShnatiRV"));
    // An accepted close deletes the window, so the pointer that Open returns must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("הגדרות שנתיות לדוח רווח והפסד"));
    build();
    load();
}

frmHagdarotShnatiRV* frmHagdarotShnatiRV::Open() {
    auto* w = new frmHagdarotShnatiRV;
    ShellShowChildWindow(w);
    SetFormTwips(w, {1882, 1118, 8055, 5580});
    // The layout record is looked up by object name, which the constructor has set by now; another
    // object name would lead to another record.
    AttachFormLayout(w, LayoutRecordNumber(w->objectName()));
    return w;
}

void frmHagdarotShnatiRV::build() {
    auto* grid = new QGridLayout(this);
    int row = 0;
    chkRevahKoteret = new QCheckBox(QStringLiteral("רווח נוסף בין שורות כותרות עליונות בדוח רווח והפסד"), this);
    chkRevahKoteret->setObjectName(QStringLiteral("chkRevahKoteret"));
    grid->addWidget(chkRevahKoteret, row++, 0, 1, 2);

    auto* label6 = new QLabel(QStringLiteral("מספר שורות מהכותרת של תחילת הדף  עד תחילת הדפסת סוג המטבע"), this);
    label6->setObjectName(QStringLiteral("Label6"));
    cboRevahim1 = new QComboBox(this);
    cboRevahim1->setObjectName(QStringLiteral("cboRevahim1"));
    // The index is what gets loaded and stored, not the text: "3" travels as 2. Inserting or
    // reordering entries would change the meaning of settings already saved.
    cboRevahim1->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5")});
    grid->addWidget(label6, row, 0);
    grid->addWidget(cboRevahim1, row++, 1);

    auto* lblRevah = new QLabel(QStringLiteral("מס' רווחים נוסף בדוח רווח והפסד"), this);
    lblRevah->setObjectName(QStringLiteral("lblRevahRvLost"));
    cboRevahim2 = new QComboBox(this);
    cboRevahim2->setObjectName(QStringLiteral("cboRevahim2"));
    // The position counts here too. From index 4 on the entries are fractions of a line, so the
    // index cannot be read as a number of lines.
    cboRevahim2->addItems({QStringLiteral("0"), QStringLiteral("1   שורות"), QStringLiteral("2   שורות"),
                           QStringLiteral("3   שורות"), QStringLiteral("3/4 שורה"), QStringLiteral("1/2 שורה"),
                           QStringLiteral("1/4 שורה"), QStringLiteral("1/8 שורה")});
    grid->addWidget(lblRevah, row, 0);
    grid->addWidget(cboRevahim2, row++, 1);

    chkHdpRemark = new QCheckBox(QStringLiteral("להדפיס הערות בתחתית דוח רווח והפסד"), this);
    chkHdpRemark->setObjectName(QStringLiteral("chkHdpRemark"));
    grid->addWidget(chkHdpRemark, row++, 0, 1, 2);

    auto* label1 = new QLabel(QStringLiteral("תאריך סיום דוח רווח והפסד"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    mskDateSiumRV = new DateBox(this, QStringLiteral("##-##"));
    mskDateSiumRV->setObjectName(QStringLiteral("mskDateSiumRV"));
    grid->addWidget(label1, row, 0);
    grid->addWidget(mskDateSiumRV, row++, 1);

    chkKoteretRV = new QCheckBox(QStringLiteral("סמן וי אם ברצונך כותרת שונה מהכותרת 'דוח רווח והפסד'"), this);
    chkKoteretRV->setObjectName(QStringLiteral("chkKoteretRV"));
    grid->addWidget(chkKoteretRV, row++, 0, 1, 2);
    auto* label2 = new QLabel(QStringLiteral("רשום להלן  את הכותרת המבוקשת במקום 'דוח רווח והפסד' ."), this);
    label2->setObjectName(QStringLiteral("Label2"));
    grid->addWidget(label2, row++, 0, 1, 2);
    txtKoteretRV = new QLineEdit(this);
    txtKoteretRV->setObjectName(QStringLiteral("txtKoteretRV"));
    SetTextAlign(txtKoteretRV, TextAlign::Right);
    // The limit cuts typed text as well as text set by load().
    txtKoteretRV->setMaxLength(kRvTitleLength);
    grid->addWidget(txtKoteretRV, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);

    connect(chkKoteretRV, &QCheckBox::toggled, txtKoteretRV, &QLineEdit::setEnabled);
    // Has to follow the creation of all controls: findChildren sees just what exists now, and a
    // control added later would miss the Enter, Escape and function key handling.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    installEventFilter(this);
}

void frmHagdarotShnatiRV::load() {
    ReadHagdarotRecord();
    const RvSettingsBoxes b = RvSettingsFromRecord(gRecHgdrWin);
    cboRevahim1->setCurrentIndex(b.cboRevahim1);
    cboRevahim2->setCurrentIndex(b.cboRevahim2);
    txtKoteretRV->setText(b.txtKoteretRV);
    chkKoteretRV->setChecked(b.chkKoteretRV);
    // Setting an unticked box to unticked emits no toggled signal, so the connection made in
    // build() would leave the title field enabled. Hence the explicit call.
    txtKoteretRV->setEnabled(b.chkKoteretRV);
    chkRevahKoteret->setChecked(b.chkRevahKoteret);
    chkHdpRemark->setChecked(b.chkHdpRemark);
    mskDateSiumRV->setText(b.mskDateSiumRV);
}

// Returns false in one case only, an invalid year end while the program keeps running; closeEvent
// then keeps the window open.
bool frmHagdarotShnatiRV::store() {
    RvSettingsBoxes b;
    b.cboRevahim1 = cboRevahim1->currentIndex();
    b.cboRevahim2 = cboRevahim2->currentIndex();
    b.txtKoteretRV = txtKoteretRV->text();
    b.chkKoteretRV = chkKoteretRV->isChecked();
    b.chkRevahKoteret = chkRevahKoteret->isChecked();
    b.chkHdpRemark = chkHdpRemark->isChecked();
    b.mskDateSiumRV = mskDateSiumRV->Text();
    // The tax year goes into the check because a day such as 29-02 exists only in leap years.
    if (!RvYearEndValid(b.mskDateSiumRV, gShnatMasNum)) {
        // The program ends at once: the rest is kept, the year end stays as stored.
        if (!gEnding) {
            ShowMessage(QStringLiteral("תאריך סיום דוח רווח והפסד אינו תאריך חוקי") + QStringLiteral("\r\n") +
                            QStringLiteral("נא רשום יום וחודש קיימים"),
                        ProgramTitle(), true);
            mskDateSiumRV->setFocus();
            return false;
        }
        // Rebuilds the masked form from the first and last two characters of the stored value:
        // "3112" becomes "31-12".
        const QString end = gRecHgdrWin.fiscalYearEnd.str();
        b.mskDateSiumRV = end.left(2) + QChar('-') + end.right(2);
    }
    RvSettingsToRecord(b, gRecHgdrWin);
    SaveHagdarotRecord();
    return true;
}

void frmHagdarotShnatiRV::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    ShellHideMenusForForm();
}

void frmHagdarotShnatiRV::closeEvent(QCloseEvent* e) {
    // A close event that arrives after the settings were stored passes straight through, without a
    // second save.
    if (closed_) {
        e->accept();
        return;
    }
    if (!store()) {
        e->ignore();
        return;
    }
    // Set before the shell calls below, so that a close event raised during them finds the work
    // done.
    closed_ = true;
    LayoutFormUnload(this);
    ShellBackToMainMenu();
    e->accept();
}

bool frmHagdarotShnatiRV::key(int keyCode) {
    switch (keyCode) {
    case kKeyReturn:
        SendKeysShell(QStringLiteral("{TAB}"), true);
        return true;
    // Escape is no cancel: it closes just as F10 does, and the edits are stored.
    case kKeyEscape:
    case kKeyF10:
        CloseReportWindow(this);
        return true;
    case kKeyF1:
        ShellShowContextHelp(0, false);
        return true;
    default:
        return false;
    }
}

bool frmHagdarotShnatiRV::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Combinations with Ctrl or Alt are left to the controls. Returning true swallows the key,
        // so a handled Enter does not also reach the control that has the focus.
        if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && key(VbKeyCode(k))) return true;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace kem
