/*
 * Shows a modal dialog of yearly print settings and keeps it in step with the global record
 * gRecHgdrWin. The constructor builds the widgets and then fills them from the record, and closing
 * writes them back through store(). QDialog routes accept, reject and the window's close button to
 * done(), so saving hangs on that one method. The combo boxes exchange their index with the record
 * helpers, not the number they show, which ties the order of their entries to the stored values.
 */
#include "form6111/frmHagdarotShnatiMotam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "form6111/MotamSettings.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/TextAlign.h"
#include "platform/VbKeys.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/settingsfiles.h"
#include "shell/mdlResize.h"

namespace kem {
namespace {

QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

// Both ends are included: Numbers(0, 3) gives "0", "1", "2", "3". The list is empty when from is
// greater than to.
QStringList Numbers(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << QString::number(i);
    return out;
}

} // namespace

frmHagdarotShnatiMotam::frmHagdarotShnatiMotam(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmHagdarotShnatiMotam"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("הגדרות שנתיות לדוח התאמה לצרכי מס הכנסה"));
    build();
    load();
    PlaceFormCentred(this);
}

void frmHagdarotShnatiMotam::ShowModal(QWidget* parent) {
    frmHagdarotShnatiMotam d(parent);
    RunModal(&d);
}

void frmHagdarotShnatiMotam::build() {
    auto* grid = new QGridLayout(this);
    int row = 0;
    // row is captured by reference and moves on once per call, after the caption and its widget
    // have been placed on the same line.
    const auto add = [&](const QString& caption, QWidget* w) {
        auto* l = new QLabel(caption, this);
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row++, 1);
    };
    txtMenahel = new QLineEdit(this);
    txtMenahel->setObjectName(QStringLiteral("txtMenahel"));
    txtMenahel->setMaxLength(20);
    SetTextAlign(txtMenahel, TextAlign::Right);
    add(QStringLiteral("שם המנהל ותוארו"), txtMenahel);
    chkHatimatMenahel = new QCheckBox(QStringLiteral("להדפיס חתימת מנהל בדוח מותאם למס הכנסה"), this);
    chkHatimatMenahel->setObjectName(QStringLiteral("chkHatimatMenahel"));
    grid->addWidget(chkHatimatMenahel, row++, 0, 1, 2);
    // This list starts at 1, so index 0 stands for the number 1, while in cboRevahim2 index 0
    // stands for 0. Changing a starting number changes what an already stored index means.
    cboRevahim1 = Combo(this, "cboRevahim1", Numbers(1, 5));
    add(QStringLiteral("מספר שורות מהכותרת של תחילת הדוח המותאם עד תחילת הדפסת הדוח"), cboRevahim1);
    cboRevahim2 = Combo(this, "cboRevahim2", Numbers(0, 3));
    add(QStringLiteral("מספר רווחים נוסף בין השורות בדוח המותאם"), cboRevahim2);
    cboRevahim7 = Combo(this, "cboRevahim7", Numbers(1, 5));
    add(QStringLiteral("מספר שורות רווח בין סוף הדוח המותאם לחתימת מנהל"), cboRevahim7);
    cboRevahim8 = Combo(this, "cboRevahim8", Numbers(0, 2));
    add(QStringLiteral("מספר שורות לפני הדפסת השורה הראשונה של הדוח המותאם"), cboRevahim8);
    cboRevahim9 = Combo(this, "cboRevahim9", Numbers(0, 2));
    add(QStringLiteral("מספר שורות לאחר הדפסת השורה הראשונה של הדוח המותאם"), cboRevahim9);
    cboVmenahel = Combo(this, "cboVmenahel", MotamVerticalEntries());
    add(QStringLiteral("מיקום הדפסת 'מנהל' בגובה הדף - מספר ס\"מ מעל מספר העמוד"), cboVmenahel);
    cboHmenahel = Combo(this, "cboHmenahel", MotamHorizontalEntries());
    add(QStringLiteral("התחלת הדפסת 'מנהל' ברוחב הדף - מספר ס\"מ מתחילת שוליים ימניים"), cboHmenahel);
    // A key press reaches the focused child before the dialog, so the filter goes on the children
    // as well. This has to stay after the last widget is created, because findChildren sees just
    // those that exist by now.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    installEventFilter(this);
}

void frmHagdarotShnatiMotam::load() {
    ReadHagdarotRecord();
    const MotamSettingsBoxes b = MotamSettingsFromRecord(gRecHgdrWin);
    chkHatimatMenahel->setChecked(b.chkHatimatMenahel);
    cboRevahim1->setCurrentIndex(b.cboRevahim1);
    cboRevahim2->setCurrentIndex(b.cboRevahim2);
    cboRevahim7->setCurrentIndex(b.cboRevahim7);
    cboRevahim8->setCurrentIndex(b.cboRevahim8);
    cboRevahim9->setCurrentIndex(b.cboRevahim9);
    cboVmenahel->setCurrentIndex(b.cboVmenahel);
    cboHmenahel->setCurrentIndex(b.cboHmenahel);
    txtMenahel->setText(b.txtMenahel);
}

// currentIndex() is -1 when nothing is selected; std::max turns that into 0, the first entry, so
// no negative index reaches the record. The record is filled before SaveHagdarotRecord writes it.
void frmHagdarotShnatiMotam::store() {
    MotamSettingsBoxes b;
    b.txtMenahel = txtMenahel->text();
    b.chkHatimatMenahel = chkHatimatMenahel->isChecked();
    b.cboRevahim1 = std::max(cboRevahim1->currentIndex(), 0);
    b.cboRevahim2 = std::max(cboRevahim2->currentIndex(), 0);
    b.cboRevahim7 = std::max(cboRevahim7->currentIndex(), 0);
    b.cboRevahim8 = std::max(cboRevahim8->currentIndex(), 0);
    b.cboRevahim9 = std::max(cboRevahim9->currentIndex(), 0);
    b.cboVmenahel = std::max(cboVmenahel->currentIndex(), 0);
    b.cboHmenahel = std::max(cboHmenahel->currentIndex(), 0);
    MotamSettingsToRecord(b, gRecHgdrWin);
    SaveHagdarotRecord();
    if (!gFormSizeStored) SaveFormSize();
    ShellBackToMainMenu();
}

// stored_ is set before store() runs, so a second done() during or after the saving goes straight
// to QDialog and does not store twice. The result code plays no part: a rejected dialog is stored
// too.
void frmHagdarotShnatiMotam::done(int result) {
    if (!stored_) {
        stored_ = true;
        store();
    }
    QDialog::done(result);
}

bool frmHagdarotShnatiMotam::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        switch (VbKeyCode(k)) {
        case kKeyF1:
            ShellShowContextHelp(0, false);
            return true;
        // Both keys close through reject(), which still stores the settings by way of done().
        case kKeyF10:
        case kKeyEscape:
            reject();
            return true;
        case kKeyReturn:
            SendKeysShell(QStringLiteral("{TAB}"), false);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace kem
