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

QLineEdit* Box(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

QComboBox* List(QWidget* parent, const char* name, const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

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
    cboSoogEsek = List(this, "cboSoogEsek",
                       {QStringLiteral("בחר את סוג העסק המדווח"), QStringLiteral("תעשייתי"), QStringLiteral("מסחרי"),
                        QStringLiteral("נותני שירותים"), QStringLiteral("הדוח כולל יותר מעסק אחד")});
    cboShitatDivuha = List(this, "cboShitatDivuha", {QStringLiteral("מזומן"), QStringLiteral("מצטבר")});
    cboHanhalatHeshbonot = List(this, "cboHanhalatHeshbonot",
                                {QStringLiteral("ידני"), QStringLiteral("ממוחשב"), QStringLiteral("מעורב")});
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

    txtAnaf->installEventFilter(this);
    txtTeurIsuk->installEventFilter(this);
}

void frmIdkunKlali6111::load() {
    LoadAnafKalkali();
    GeneralDetails6111 d = Details6111();
    const RecHkm& h = gRecHkm;
    const auto orHkm = [](const QString& own, const QString& fallback) { return own.isEmpty() ? fallback : own; };
    const auto orHkmNumber = [](const QString& own, const QString& fallback) { return Val(own) == 0 ? fallback : own; };
    txtTeurIsuk->setText(orHkm(d.TeurIsuk.trimmed(), h.TeurIsuk.trimmed()));
    txtStreet->setText(orHkm(d.Street.trimmed(), h.Street.trimmed()));
    txtTown->setText(orHkm(d.Town.trimmed(), h.Town.trimmed() + QStringLiteral(" ") + h.Mikood5.trimmed()));
    txtKtovetHeshbonot->setText(d.KtovetHeshbonot.trimmed());
    txtMisparZehoot->setText(orHkmNumber(d.MisparZehoot.trimmed(), h.TeudatZehoot.trimmed()));
    txtMisparTik->setText(orHkmNumber(d.MisparTik.trimmed(), h.TeudatZehoot.trimmed()));
    txtTikNikooiim->setText(orHkmNumber(d.TikNikooiim.trimmed(), h.TikNikoiim.trimmed()));
    txtTikMam->setText(orHkmNumber(d.TikMam.trimmed(), h.OsekMorshe.trimmed()));

    const QString shootaf = d.Shootaf.str();
    if (shootaf != QLatin1String("0") && shootaf != QLatin1String("1") && shootaf != QLatin1String("2"))
        d.Shootaf.set(QStringLiteral("0"));
    cboShootaf->setCurrentIndex(int(Val(d.Shootaf.str())));

    const QString soog = d.SoogEsek.trimmed();
    int soogItem = 0;
    if (soog == QLatin1String("01") || soog == QLatin1String("02") || soog == QLatin1String("03") ||
        soog == QLatin1String("04")) {
        soogItem = int(Val(soog));
    } else if (soog != QLatin1String("00")) {
        const int hkm = int(Val(h.SoogEsek6111.str()));
        if (hkm >= 1 && hkm <= 3) soogItem = hkm;
    }
    cboSoogEsek->setCurrentIndex(soogItem);

    const int method = int(Val(d.ShitatDivuha.str()));
    if (method != 1 && method != 2) d.ShitatDivuha.set(QStringLiteral("2"));
    cboShitatDivuha->setCurrentIndex(method == 1 ? 0 : 1);
    const int books = int(Val(d.HanhalatHeshbonot.str()));
    if (books < 1 || books > 3) d.HanhalatHeshbonot.set(QStringLiteral("2"));
    cboHanhalatHeshbonot->setCurrentIndex(books >= 1 && books <= 3 ? books - 1 : 1);

    txtAnaf->setText(d.Anaf.trimmed());
    if (!txtAnaf->text().isEmpty()) CheckAnaf();

    txtShamMesayea->setText(PreparerName6111());
    txtMikzoaMesayea->setText(PreparerProfession6111());
    txtMisparOsekMesayea->setText(PreparerDealer6111());
    txtMisparRishumTochna->setText(SoftwareRegistrationCertificate());
}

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
    QString zehut = txtMisparZehoot->text().trimmed();
    if (CheckIdNumber(zehut, QStringLiteral("מספר תעודת זהות"), 0) != 0) return false;
    QString tikMas = txtMisparTik->text().trimmed();
    if (CheckIdNumber(tikMas, QStringLiteral("מספר תיק מס הכנסה"), 0) != 0) return false;
    gMisparTikNikooiim = txtTikNikooiim->text().trimmed();
    if (CheckIdNumber(gMisparTikNikooiim, QStringLiteral("מספר תיק ניכויים"), 1) != 0) return false;
    gMisparTikMam = txtTikMam->text().trimmed();
    if (CheckIdNumber(gMisparTikMam, QStringLiteral("מספר תיק מע'מ"), 1) != 0) return false;
    if (txtTeurIsuk->text().trimmed().isEmpty()) {
        Refuse(QStringLiteral("נא למלא את הפרטים בתיאור העיסוק המדווח"));
        return false;
    }
    if (txtKtovetHeshbonot->text().trimmed().isEmpty()) {
        Refuse(QStringLiteral("נא למלא את הכתובת בה מוחזקת מערכת החשבונות"));
        return false;
    }
    if (txtAnaf->text().trimmed().isEmpty()) {
        Refuse(QStringLiteral("נא לציין מספר ענף כלכלי"));
        return false;
    }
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
    d.SoogEsek.set(soog > 0 ? QStringLiteral("0") + QString::number(soog) : QStringLiteral("99"));
    d.ShitatDivuha.set(QStringLiteral("0") + QString::number(std::max(cboShitatDivuha->currentIndex(), 0) + 1));
    d.HanhalatHeshbonot.set(QStringLiteral("0") + QString::number(std::max(cboHanhalatHeshbonot->currentIndex(), 0) + 1));
    SaveHagdarotRecord();
    ShellBackToMainMenu();
}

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
            return true;
        }
        if (e->type() == QEvent::FocusOut && !AnafChooserOpen && isVisible()) {
            const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) CheckAnaf();
        }
    } else if (watched == txtTeurIsuk && e->type() == QEvent::FocusIn) {
        SetKeyboardHebrew();
    }
    return QDialog::eventFilter(watched, e);
}

void frmIdkunKlali6111::keyPressEvent(QKeyEvent* e) {
    if (VbKeyCode(e) == kKeyF10) {
        if (!close()) return;
        ShellEnablePicRashi(true);
        return;
    }
    // Enter moves to the next field.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace kem
