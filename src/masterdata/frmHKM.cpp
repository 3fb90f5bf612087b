#include "masterdata/frmHKM.h"

#include <algorithm>
#include <iterator>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Controls.h"
#include "platform/TextAlign.h"
#include "platform/TextAlign.h"
#include "shared/globals.h"
#include "shared/hkm.h"
#include "shared/mdlFunctions.h"
#include "shared/referencetables.h"
#include "shared/tikfiles.h"

namespace kem {
namespace {

struct HkmBoxDef {
    const char* name;
    const char* label;
    int maxLength;   // 0 no limit
    QString HkmBoxes::*field;
};

// The text boxes, in the order in which Enter moves through them (the
// kinds of business, the method and the branches come before the two
// joined files).
const HkmBoxDef kBoxes[] = {
    {"txtShamHevra", "שם העסק", 40, &HkmBoxes::txtShamHevra},
    {"txtStreet", "רחוב", 14, &HkmBoxes::txtStreet},
    {"txtTown", "עיר", 14, &HkmBoxes::txtTown},
    {"txtTikMasHachnasa", "מס' תיק מס הכנסה", 9, &HkmBoxes::txtTikMasHachnasa},
    {"txtTikNikoiim", "מס' תיק ניכויים", 9, &HkmBoxes::txtTikNikoiim},
    {"txtHoolia", "חוליה במס הכנסה", 3, &HkmBoxes::txtHoolia},
    {"txtMisparBait", "מספר בית", 5, &HkmBoxes::txtMisparBait},
    {"txtMikood", "מיקוד", 7, &HkmBoxes::txtMikood},
    {"txtTeudatZehoot", "מס' ת. זהות", 9, &HkmBoxes::txtTeudatZehoot},
    {"txtOsekMorshe", "מס' עוסק מורשה", 9, &HkmBoxes::txtOsekMorshe},
    {"txtMisradMam", "שם משרד מס ערך מוסף", 20, &HkmBoxes::txtMisradMam},
    {"txtTel1", "מס' טלפון", 13, &HkmBoxes::txtTel1},
    {"txtTel2", "מס' טלפון נוסף", 13, &HkmBoxes::txtTel2},
    {"txtFax", "מס' פקס", 13, &HkmBoxes::txtFax},
    {"txtEmail", "דואר אלק'", 40, &HkmBoxes::txtEmail},
    {"txtRashi", "רשום מספר תיק ראשי אם התיק הנוכחי יצורף אליו בדוח מע\"מ", 0, &HkmBoxes::txtRashi},
    {"txtMishni", "רשום מספר תיק מישני שיצורף לתיק הנוכחי בדוח מע\"מ", 0, &HkmBoxes::txtMishni},
};

const char* LabelOf(const QString& box) {
    static const QHash<QString, const char*> names = {
        {QStringLiteral("txtTikMasHachnasa"), "lblTikMasHachnasa"},
        {QStringLiteral("txtMishni"), "Label7"},
        {QStringLiteral("txtRashi"), "Label5"},
    };
    return names.value(box, nullptr);
}

} // namespace

frmHKM::frmHKM(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmHKM"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("עדכון פרטי העסק"));
    // A fixed border: the window keeps the size its fields need.
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    build();
    load();
    adjustSize();
    PlaceFormCentred(this);
}

void frmHKM::ShowHKM(QWidget* parent) {
    frmHKM w(parent);
    RunModal(&w);
}

QLineEdit* frmHKM::edit(const char* name) const { return edits_.value(QString::fromLatin1(name)); }

void frmHKM::build() {
    // One row per field, top to bottom in the order Enter moves through them.
    auto* grid = new QGridLayout(this);
    int row = 0;
    QGroupBox* fraMAM = nullptr;
    QGridLayout* mam = nullptr;
    const auto addBox = [&](const HkmBoxDef& d) {
        const QString name = QString::fromLatin1(d.name);
        const bool inMam = name == QStringLiteral("txtOsekMorshe") || name == QStringLiteral("txtMisradMam");
        if (inMam && !fraMAM) {
            fraMAM = new QGroupBox(QStringLiteral("מס ערך מוסף"), this);
            fraMAM->setObjectName(QStringLiteral("fraMAM"));
            mam = new QGridLayout(fraMAM);
            grid->addWidget(fraMAM, row++, 0, 1, 2);
        }
        QWidget* owner = inMam ? static_cast<QWidget*>(fraMAM) : this;
        auto* label = new QLabel(QString::fromUtf8(d.label), owner);
        const char* labelName = LabelOf(name);
        label->setObjectName(labelName ? QString::fromLatin1(labelName) : QStringLiteral("lbl") + name.mid(3));
        // The two long captions of the joined files break over two lines.
        label->setWordWrap(name == QStringLiteral("txtRashi") || name == QStringLiteral("txtMishni"));
        auto* e = new QLineEdit(owner);
        e->setObjectName(name);
        if (d.maxLength > 0) e->setMaxLength(d.maxLength);
        if (name == QStringLiteral("txtOsekMorshe") || name == QStringLiteral("txtTikMasHachnasa") ||
            name == QStringLiteral("txtTeudatZehoot") || name == QStringLiteral("txtTikNikoiim"))
            SetDigitsOnly(e, d.maxLength);
        e->setLayoutDirection(Qt::RightToLeft);
        SetTextAlign(e, TextAlign::Right);
        e->installEventFilter(this);
        edits_.insert(name, e);
        if (inMam) {
            const int r = mam->rowCount();
            mam->addWidget(label, r, 0);
            mam->addWidget(e, r, 1);
        } else {
            grid->addWidget(label, row, 0);
            grid->addWidget(e, row, 1);
            ++row;
        }
        if (name == QStringLiteral("txtTikNikoiim")) {
            auto* l = new QLabel(QStringLiteral("פקיד שומה"), this);
            l->setObjectName(QStringLiteral("lblPshooma"));
            cboPshooma = new QComboBox(this);
            cboPshooma->setObjectName(QStringLiteral("cboPshooma"));
            cboPshooma->installEventFilter(this);
            grid->addWidget(l, row, 0);
            grid->addWidget(cboPshooma, row, 1);
            ++row;
        }
    };
    // The text boxes up to the e-mail; the two joined files come last.
    const auto* joined = std::find_if(std::begin(kBoxes), std::end(kBoxes),
                                      [](const HkmBoxDef& d) { return qstrcmp(d.name, "txtRashi") == 0; });
    for (const auto* d = std::begin(kBoxes); d != joined; ++d) addBox(*d);

    auto* fraKod = new QGroupBox(QStringLiteral("קוד סוג העסק"), this);
    fraKod->setObjectName(QStringLiteral("fraKodSoogHevra"));
    auto* kinds = new QHBoxLayout(fraKod);
    auto* group = new QButtonGroup(this);
    const char* const captions[6] = {"חברה", "עמותה", "יחיד", "שותפות", "אג. שיתופית", "חברה בפרוק"};
    for (int i = 0; i < 6; ++i) {
        optKodSoogEseq[i] = new QRadioButton(QString::fromUtf8(captions[i]), fraKod);
        optKodSoogEseq[i]->setObjectName(QStringLiteral("optKodSoogEseq(%1)").arg(i));
        optKodSoogEseq[i]->installEventFilter(this);
        group->addButton(optKodSoogEseq[i], i);
        kinds->addWidget(optKodSoogEseq[i]);
    }
    grid->addWidget(fraKod, row++, 0, 1, 2);

    auto* l12 = new QLabel(QStringLiteral("שיטת רישום הנהלת חשבונות"), this);
    l12->setObjectName(QStringLiteral("Label12"));
    cboShitatRishoom = new QComboBox(this);
    cboShitatRishoom->setObjectName(QStringLiteral("cboShitatRishoom"));
    cboShitatRishoom->addItems({QStringLiteral("הכנסות הוצאות"), QStringLiteral("תקבולים תשלומים")});
    cboShitatRishoom->installEventFilter(this);
    grid->addWidget(l12, row, 0);
    grid->addWidget(cboShitatRishoom, row++, 1);
    cboSnifim = new QComboBox(this);
    cboSnifim->setObjectName(QStringLiteral("cboSnifim"));
    cboSnifim->addItems({QStringLiteral("לעסק הנוכחי אין סניפים"), QStringLiteral("לעסק הנוכחי יש סניפים")});
    cboSnifim->installEventFilter(this);
    grid->addWidget(cboSnifim, row++, 1);

    for (const auto* d = joined; d != std::end(kBoxes); ++d) addBox(*d);
    // The window has no save button: it says how it saves.
    auto* saves = new QLabel(QStringLiteral("הפרטים נשמרים עם סגירת החלון (בכפתור הסגירה, Esc או F10)"), this);
    saves->setObjectName(QStringLiteral("lblSaveOnClose"));
    QFont bold = saves->font();
    bold.setBold(true);
    saves->setFont(bold);
    grid->addWidget(saves, grid->rowCount(), 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    for (const char* name : {"txtShamHevra", "txtStreet", "txtTown"}) {
        connect(edit(name), &QLineEdit::textChanged, this, [this, name] {
            if (loading_) return;
            SetKeyboardByLanguage();
            if (qstrcmp(name, "txtShamHevra") == 0) nameChanged_ = true;
        });
    }
}

void frmHKM::load() {
    loading_ = true;
    // Name, street and town follow the language of the interface.
    for (const char* name : {"txtShamHevra", "txtStreet", "txtTown"}) {
        edit(name)->setLayoutDirection(gHebrew ? Qt::RightToLeft : Qt::LeftToRight);
        SetTextAlign(edit(name), gHebrew ? TextAlign::Right : TextAlign::Left);
    }
    nameChanged_ = false;
    FillPshoomaList(cboPshooma);
    // Always show the stored record.
    if (gHkmFile.isOpen())
        gHkmFile.read(1, gRecHkm);
    else
        ReadFileHkm();
    SetKeyboardHebrew();
    writeBoxes(HkmBoxesFromRecord(gRecHkm, gPshoomaCount));
    loading_ = false;
}

HkmBoxes frmHKM::readBoxes() const {
    HkmBoxes b;
    for (const HkmBoxDef& d : kBoxes) b.*d.field = edits_.value(QString::fromLatin1(d.name))->text();
    b.cboPshooma = PshoomaChoice(cboPshooma);
    b.cboShitatRishoom = cboShitatRishoom->currentIndex();
    b.cboSnifim = cboSnifim->currentIndex();
    b.optKodSoogEseq = -1;
    for (int i = 0; i < 6; ++i)
        if (optKodSoogEseq[i]->isChecked()) b.optKodSoogEseq = i;
    return b;
}

void frmHKM::writeBoxes(const HkmBoxes& b) {
    for (const HkmBoxDef& d : kBoxes) edits_.value(QString::fromLatin1(d.name))->setText(b.*d.field);
    SetPshoomaChoice(cboPshooma, b.cboPshooma);
    cboShitatRishoom->setCurrentIndex(b.cboShitatRishoom < cboShitatRishoom->count() ? b.cboShitatRishoom : 0);
    cboSnifim->setCurrentIndex(b.cboSnifim < cboSnifim->count() ? b.cboSnifim : 0);
    if (b.optKodSoogEseq >= 0 && b.optKodSoogEseq < 6) optKodSoogEseq[b.optKodSoogEseq]->setChecked(true);
}

void frmHKM::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    ShellHideMenusForForm();
}

bool frmHKM::eventFilter(QObject* watched, QEvent* e) {
    const QString name = watched->objectName();
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            SendKeysShell(QStringLiteral("{TAB}"), false);
            return true;
        }
        if (k->key() == Qt::Key_F1 || k->key() == Qt::Key_F10 || k->key() == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
    } else if (e->type() == QEvent::FocusOut) {
        if (name == QStringLiteral("txtMishni") || name == QStringLiteral("txtRashi")) nameChanged_ = true;
        if (name == QStringLiteral("txtTikNikoiim")) {
            // Moving on from the deductions file (Tab, Enter) goes to the
            // assessing office; a click elsewhere keeps the box clicked, so
            // that what is typed next goes where the user put it and not
            // into the office list.
            cboPshooma->setVisible(true);
            if (static_cast<QFocusEvent*>(e)->reason() == Qt::TabFocusReason) cboPshooma->setFocus();
        }
    }
    return QDialog::eventFilter(watched, e);
}

void frmHKM::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F1:
        ShellShowContextHelp(0, false);
        return;
    case Qt::Key_F10:
        closedByF10_ = true;
        close();
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void frmHKM::reject() {
    if (closing_) QDialog::reject();
    else close();
}

void frmHKM::closeEvent(QCloseEvent* e) {
    if (closing_) {
        QDialog::closeEvent(e);
        return;
    }
    HkmBoxes b = readBoxes();
    static const QHash<HkmField, const char*> focus = {
        {HkmField::OsekMorshe, "txtOsekMorshe"}, {HkmField::TikMasHachnasa, "txtTikMasHachnasa"},
        {HkmField::TeudatZehoot, "txtTeudatZehoot"}, {HkmField::TikNikoiim, "txtTikNikoiim"},
        {HkmField::Mishni, "txtMishni"}, {HkmField::Rashi, "txtRashi"},
    };
    const HkmField refused = CheckHkmBoxes(b);
    if (refused != HkmField::None) {
        closedByF10_ = false;
        edit(focus.value(refused))->setFocus();
        e->ignore();
        return;
    }
    if (nameChanged_) UpdateHevrotName(edit("txtShamHevra")->text());
    nameChanged_ = false;
    SaveHkm(b);
    gHkmFile.close();
    ReadFileHkm();
    SetMainCaption();
    ShellSaveFormSize(this);
    ShellBackToMainMenu();
    ShellEnablePicRashi(closedByF10_);
    closing_ = true;
    QDialog::closeEvent(e);
}

} // namespace kem
