/*
 * Edits the general details of form 6111 and writes them to the year settings record. load() fills
 * the boxes from the offered details, and the branch box is checked against the branch table on
 * opening, on leaving the box and after a pick from the chooser. Closing goes through done(),
 * which asks MayClose() first and calls save() once it agrees, so a refusal keeps the window open
 * with nothing saved. gChosenKod6111 carries the code picked in the branch chooser back to this
 * window.
 */
#include "form6111/frmIdkunKlali6111.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "form6111/AnafTable.h"
#include "form6111/GeneralDetails6111.h"
#include "form6111/frmAnaf.h"
#include "form6111/globals.h"
#include "form6111/Tofes6111Calc.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/indexglobals.h"
#include "platform/Interaction.h"
#include "platform/VbKeys.h"
#include "platform/cp1255.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/publisher.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"

namespace kem {
namespace {

// QLineEdit applies the maximum length to setText() as well as to typing, so a longer value put in
// by load() is cut to it.
QLineEdit* Box(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

// The position of an entry is its meaning: save() derives the stored code from the index, so
// inserting or reordering entries changes what is saved.
QComboBox* List(QWidget* parent, const char* name, const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

// The reply is kept in gMsgAnswer, so an earlier answer held there is lost.
void Refuse(const QString& text) {
    Beep();
    MsgBoxRequest r;
    r.text = text;
    gMsgAnswer = ShowMsgBox(r);
}

} // namespace

frmIdkunKlali6111::frmIdkunKlali6111(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmIdkunKlali6111"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("עדכון נתונים כלליים לצורך טופס 6111"));
    build();
    load();
}

// The window lives on the stack and is destroyed when RunModal returns; what has to outlast it
// must have been saved by then.
void frmIdkunKlali6111::ShowIdkunKlali6111(QWidget* parent) {
    frmIdkunKlali6111 w(parent);
    PlaceFormCentred(&w);
    RunModal(&w);
}

void frmIdkunKlali6111::build() {
    txtTeurIsuk = Box(this, "txtTeurIsuk", 50);
    txtMisparZehoot = Box(this, "txtMisparZehoot", 9);
    txtMisparTik = Box(this, "txtMisparTik", 9);
    txtTikMam = Box(this, "txtTikMam", 9);
    txtTikNikooiim = Box(this, "txtTikNikooiim", 9);
    cboShootaf = List(this, "cboShootaf",
                      {QStringLiteral("לא רלוונטי"), QStringLiteral("סעיפי הדו\"ח כוללים את חלקי בשותפות"),
                       QStringLiteral("חלקי בשותפות מולא בשדה 5510")});
    // The first entry is a prompt and not a type of business. MayClose() asks about it when it is
    // still selected, and save() stores it as "99".
    cboSoogEsek = List(this, "cboSoogEsek",
                       {QStringLiteral("בחר את סוג העסק המדווח"), QStringLiteral("תעשייתי"), QStringLiteral("מסחרי"),
                        QStringLiteral("נותני שירותים"), QStringLiteral("הדוח כולל יותר מעסק אחד")});
    cboShitatDivuha = List(this, "cboShitatDivuha", {QStringLiteral("מזומן"), QStringLiteral("מצטבר")});
    cboHanhalatHeshbonot = List(this, "cboHanhalatHeshbonot",
                                {QStringLiteral("ידני"), QStringLiteral("ממוחשב"), QStringLiteral("מעורב")});
    // Four characters match the width to which txtAnaf_DblClick pads a chosen code.
    txtAnaf = Box(this, "txtAnaf", 4);
    txtAnaf->setMaximumWidth(90);
    lblShamAnaf = new QLabel(this);
    lblShamAnaf->setObjectName(QStringLiteral("lblShamAnaf"));
    lblShamAnaf->setFrameShape(QFrame::Panel);
    lblShamAnaf->setFrameShadow(QFrame::Sunken);
    lblShamAnaf->setMinimumWidth(320);
    txtKtovetHeshbonot = Box(this, "txtKtovetHeshbonot", 50);
    txtStreet = Box(this, "txtStreet", 30);
    txtTown = Box(this, "txtTown", 15);
    txtShamMesayea = Box(this, "txtShamMesayea", 20);
    txtMikzoaMesayea = Box(this, "txtMikzoaMesayea", 11);
    txtMisparOsekMesayea = Box(this, "txtMisparOsekMesayea", 10);
    txtMisparRishumTochna = Box(this, "txtMisparRishumTochna", 30);
    // The installation's number: shown, never typed here.
    txtMisparRishumTochna->setReadOnly(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("תיאור העיסוק המדווח"), txtTeurIsuk);
    form->addRow(QStringLiteral("מספר זהות"), txtMisparZehoot);
    form->addRow(QStringLiteral("מספר תיק מס הכנסה"), txtMisparTik);
    form->addRow(QStringLiteral("תיק מדווח למע\"מ"), txtTikMam);
    form->addRow(QStringLiteral("מספר תיק ניכויים"), txtTikNikooiim);
    form->addRow(QStringLiteral("הנתונים בדוח רווח והפסד כוללים את חלקי בשותפות"), cboShootaf);
    form->addRow(QStringLiteral("סוג העסק המדווח"), cboSoogEsek);
    form->addRow(QStringLiteral("שיטת דיווח"), cboShitatDivuha);
    form->addRow(QStringLiteral("הנה\"ח של העסק המדווח"), cboHanhalatHeshbonot);
    auto* anafRow = new QHBoxLayout;
    anafRow->addWidget(txtAnaf);
    anafRow->addWidget(new QLabel(QStringLiteral("שם הענף הכלכלי"), this));
    anafRow->addWidget(lblShamAnaf, 1);
    form->addRow(QStringLiteral("מספר ענף כלכלי"), anafRow);
    auto* hint = new QLabel(QStringLiteral("לחץ לחיצה כפולה עם העכבר על שדה מספר ענף כדי לשלוף מספר ענף כלכלי מתוך "
                                           "רשימה, או קלוט ידנית"),
                            this);
    hint->setWordWrap(true);
    form->addRow(hint);
    form->addRow(QStringLiteral("כתובת בה מוחזקת מערכת החשבונות"), txtKtovetHeshbonot);

    auto* address = new QGroupBox(QStringLiteral("הכתובת העיקרית של העסק"), this);
    auto* addressForm = new QFormLayout(address);
    addressForm->addRow(QStringLiteral("רחוב ומספר"), txtStreet);
    addressForm->addRow(QStringLiteral("עיר ומיקוד"), txtTown);
    auto* preparer = new QGroupBox(QStringLiteral("פרטי המסייע בהכנת הדו\"ח"), this);
    auto* preparerForm = new QFormLayout(preparer);
    preparerForm->addRow(QStringLiteral("שם"), txtShamMesayea);
    preparerForm->addRow(QStringLiteral("מקצוע"), txtMikzoaMesayea);
    preparerForm->addRow(QStringLiteral("מספר עוסק"), txtMisparOsekMesayea);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(address);
    layout->addWidget(preparer);
    auto* rishum = new QFormLayout;
    rishum->addRow(QStringLiteral("מספר תעודת רישום של התוכנה במס הכנסה (אם חייבת ברישום)"), txtMisparRishumTochna);
    layout->addLayout(rishum);

    // These two boxes need more than the dialog's own key handling: the branch box for its double
    // click and for losing focus, the description box for switching the keyboard to Hebrew.
    txtAnaf->installEventFilter(this);
    txtTeurIsuk->installEventFilter(this);
}

void frmIdkunKlali6111::load() {
    // The branch table is loaded first because CheckAnaf() below looks the offered code up.
    LoadAnafKalkali();
    const Offered6111 o = OfferedDetails6111();
    txtTeurIsuk->setText(o.teurIsuk);
    txtStreet->setText(o.street);
    txtTown->setText(o.town);
    txtKtovetHeshbonot->setText(o.ktovetHeshbonot);
    txtMisparZehoot->setText(o.ids.zehut);
    txtMisparTik->setText(o.ids.tikMas);
    txtTikNikooiim->setText(o.ids.tikNikooiim);
    txtTikMam->setText(o.ids.tikMam);
    cboShootaf->setCurrentIndex(o.shootaf);
    cboSoogEsek->setCurrentIndex(o.soogEsek);
    cboShitatDivuha->setCurrentIndex(o.shitatDivuha);
    cboHanhalatHeshbonot->setCurrentIndex(o.hanhalatHeshbonot);
    txtAnaf->setText(o.anaf);
    // An empty box reads as 0, which CheckAnaf() would refuse, so without this test a file with no
    // branch yet could open with a warning.
    if (!txtAnaf->text().isEmpty()) CheckAnaf();

    txtShamMesayea->setText(PreparerName6111());
    txtMikzoaMesayea->setText(PreparerProfession6111());
    txtMisparOsekMesayea->setText(PreparerDealer6111());
    txtMisparRishumTochna->setText(SoftwareRegistrationCertificate());
}

// The text is read as a number, so a leading zero makes no difference: "0111" looks up branch 111.
// A value has to be above 0 and at most 9900 before the table is asked. The method only informs;
// it returns nothing and does not hold the focus in the box.
void frmIdkunKlali6111::CheckAnaf() {
    const double v = Val(txtAnaf->text());
    QString name;
    if (v > 0 && v <= 9900 && AnafName(int(v), name)) {
        lblShamAnaf->setText(name);
        return;
    }
    // Without an installed list no code can be told wrong.
    if (AnafTableEmpty()) return;
    Refuse(QStringLiteral("רשמת מספר ענף כלכלי שאינו קיים"));
}

// AnafChooserOpen keeps the focus loss caused by the chooser from setting off a check of the old
// code. gChosenKod6111 is zeroed first so that a code left from an earlier choice is not taken: if
// it is still 0 afterwards, nothing was picked and the box stays as it was. A chosen 111 is
// entered as "0111".
void frmIdkunKlali6111::txtAnaf_DblClick() {
    AnafChooserOpen = true;
    gChosenKod6111 = 0;
    frmAnaf::ShowAnaf(this);
    AnafChooserOpen = false;
    if (gChosenKod6111 <= 0) return;
    txtAnaf->setText(PadZeros(qint64(gChosenKod6111), 4));
    CheckAnaf();
}

bool frmIdkunKlali6111::MayClose() {
    Identifiers6111 ids{txtMisparZehoot->text(), txtMisparTik->text(), txtTikNikooiim->text(), txtTikMam->text()};
    if (!CheckDetails6111(ids, txtTeurIsuk->text(), txtKtovetHeshbonot->text(), txtAnaf->text())) return false;
    // The globals are set once the details have passed, so refused details leave them alone. They
    // are already updated when the question below keeps the window open.
    gMisparTikNikooiim = ids.tikNikooiim;
    gMisparTikMam = ids.tikMam;
    // This covers both the prompt at index 0 and -1 for no selection. Only an explicit yes lets
    // the window close without a type of business.
    if (cboSoogEsek->currentIndex() <= 0) {
        AskYesNo(QStringLiteral("לא בחרת סוג עסק מדווח") + QStringLiteral("\r\n") + QString(QChar(kLrm)) +
                     QStringLiteral("?") + QStringLiteral("האם ברצונך לצאת בכל אופן מעדכון הנתונים"),
                 QString(), 0);
        if (gMsgAnswer != kMsgYes) return false;
        ShellBackToMainMenu();
    }
    return true;
}

void frmIdkunKlali6111::save() {
    // d is not handed to SaveHagdarotRecord, so the fields have to be set before that call for the
    // saved record to contain them.
    GeneralDetails6111 d = Details6111();
    d.Street.set(txtStreet->text());
    d.Town.set(txtTown->text());
    d.TeurIsuk.set(txtTeurIsuk->text());
    d.KtovetHeshbonot.set(txtKtovetHeshbonot->text());
    d.MisparZehoot.set(txtMisparZehoot->text());
    d.TikMam.set(txtTikMam->text());
    d.TikNikooiim.set(txtTikNikooiim->text());
    d.MisparTik.set(txtMisparTik->text());
    d.Anaf.set(txtAnaf->text());
    d.Shootaf.set(QString::number(std::max(cboShootaf->currentIndex(), 0)));
    const int soog = cboSoogEsek->currentIndex();
    // Index 2 is stored as "02"; the prompt, or no selection, is stored as "99".
    d.SoogEsek.set(soog > 0 ? QStringLiteral("0") + QString::number(soog) : QStringLiteral("99"));
    // These two lists have no prompt, so the code is the index plus one: index 0 gives "01" and
    // index 1 gives "02". Shootaf above is stored as the plain index without a leading zero.
    d.ShitatDivuha.set(QStringLiteral("0") + QString::number(std::max(cboShitatDivuha->currentIndex(), 0) + 1));
    d.HanhalatHeshbonot.set(QStringLiteral("0") + QString::number(std::max(cboHanhalatHeshbonot->currentIndex(), 0) + 1));
    SaveHagdarotRecord();
    ShellBackToMainMenu();
}

// Returning without calling QDialog::done is what keeps the window open after a refusal. saved_ is
// set before save(), so a further call while closing neither repeats the checks nor saves again.
void frmIdkunKlali6111::done(int result) {
    if (!saved_) {
        if (!MayClose()) return;
        saved_ = true;
        save();
    }
    QDialog::done(result);
}

bool frmIdkunKlali6111::eventFilter(QObject* watched, QEvent* e) {
    if (watched == txtAnaf) {
        if (e->type() == QEvent::MouseButtonDblClick) {
            txtAnaf_DblClick();
            // The event is consumed, so the line edit does not also select the word under the
            // mouse.
            return true;
        }
        if (e->type() == QEvent::FocusOut && !AnafChooserOpen && isVisible()) {
            const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
            // Switching to another program or opening a popup such as the context menu also takes
            // the focus away. The user has not left the box in those cases, so no check is made.
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) CheckAnaf();
        }
    } else if (watched == txtTeurIsuk && e->type() == QEvent::FocusIn) {
        SetKeyboardHebrew();
    }
    return QDialog::eventFilter(watched, e);
}

void frmIdkunKlali6111::keyPressEvent(QKeyEvent* e) {
    if (VbKeyCode(e) == kKeyF10) {
        // close() returns false when done() refused and the window is still visible; the shell is
        // then left as it is.
        if (!close()) return;
        ShellEnablePicRashi(true);
        return;
    }
    // Enter moves to the next field.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    // Escape arrives here and QDialog turns it into reject(), so it passes through the same checks
    // and saving as F10.
    QDialog::keyPressEvent(e);
}

} // namespace kem
