/*
 * Lets the user pick a kind of account and then one account of that kind, and opens its ledger
 * card. The radio buttons and the kKinds table share one index, which settles the caption, colour,
 * account kind and wording. The choice travels through globals: the kind is set before the chooser
 * opens, and the chosen number is read from gChosenLakoach when it returns. The window stays open
 * afterwards, so several cards can be viewed in turn.
 */
#include "cards/CardWindowParts.h"
#include "cards/frmHdpKartisLK.h"

#include <QCloseEvent>
#include <QColor>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

#include "cards/frmShowKartis_LK.h"
#include "issuing/globals.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/frmChooseCust.h"
#include "masterdata/globals.h"
#include "platform/Controls.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/WindowLook.h"
#include "shared/globals.h"
#include "shared/reclkh.h"
#include "shell/MDIRashi.h"

namespace kem {

namespace {

struct KindOption {
    const char16_t* caption;
    QColor colour;
    int kind;
    const char16_t* word;
    const char16_t* button;
};

// The position in this table is the radio button's index, so entries can't be reordered without
// moving the buttons too. A sixth entry would also need the loop limits, the bounds in OptClick
// and cmdChooseClick, and the size of Opt changed.
const KindOption kKinds[5] = {
    {u"הדפסת כרטיס לקוח", QColor(192, 255, 192), kKindCustomers, u"לקוח", u"בחר לקוח מטבלת הלקוחות"},
    {u"הדפסת כרטיס ספק/קבלן משנה", QColor(255, 255, 192), kKindSuppliers, u"ספק/ק.מ.", u"בחר ספק מטבלת הספקים"},
    {u"הדפסת כרטיס בנק", QColor(255, 192, 192), kKindBanks, u"בנק", u"בחר בנק מטבלת הבנקים"},
    {u"הדפסת כרטיס חברת כרטיסי אשראי", QColor(192, 255, 255), kKindCardCompanies, u"כ. אשראי",
     u"בחר חברת כרטיסי אשראי מטבלת ח.כ.א."},
    {u"הדפסת כרטיס סעיף מאזן אחר", QColor(192, 192, 255), kKindBalanceSheet, u"סעיף מאזן",
     u"בחר סעיף מאזן מטבלת סעיפי מאזן"},
};

QString Str(const char16_t* s) { return QString::fromUtf16(s); }

void Colour(QWidget* w, const QColor& c) {
    w->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
}

} // namespace

frmHdpKartisLK::frmHdpKartisLK(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHdpKartisLK"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    SetTitleButtons(this, false, false);
    setWindowTitle(QStringLiteral("הדפסת כרטיס לקוח, ספק/קבלן משנה, בנק, חברת כרטיסי אשראי"));
    setFixedSize(TwipsToPixels(7665), TwipsToPixels(5955));

    fraKind = new QGroupBox(this);
    fraKind->setObjectName(QStringLiteral("fraKind"));
    fraKind->setGeometry(TwipsToPixels(1200), TwipsToPixels(240), TwipsToPixels(5100), TwipsToPixels(3000));
    for (int i = 0; i < 5; ++i) {
        QRadioButton* o = new QRadioButton(Str(kKinds[i].caption), fraKind);
        o->setObjectName(QStringLiteral("Opt_%1").arg(i));
        o->setGeometry(TwipsToPixels(240), TwipsToPixels(240 + i * 540), TwipsToPixels(4620), TwipsToPixels(420));
        Colour(o, kKinds[i].colour);
        Opt[std::size_t(i)] = o;
        connect(o, &QRadioButton::clicked, this, [this, i] { OptClick(i); });
    }
    // setChecked doesn't emit clicked, so OptClick isn't run here; the button below takes its text
    // and colour from entry 0 directly to agree with this default.
    Opt[0]->setChecked(true);
    cmdChoose = new WrapButton(Str(kKinds[0].button), this);
    cmdChoose->setObjectName(QStringLiteral("cmdChoose"));
    cmdChoose->setGeometry(TwipsToPixels(1200), TwipsToPixels(3500), TwipsToPixels(5100), TwipsToPixels(660));
    Colour(cmdChoose, kKinds[0].colour);
    Prg1 = new ProgressBar(this);
    Prg1->setObjectName(QStringLiteral("Prg1"));
    Prg1->setGeometry(TwipsToPixels(1200), TwipsToPixels(4500), TwipsToPixels(5100), TwipsToPixels(300));
    Prg1->setVisible(false);
    connect(cmdChoose, &QPushButton::clicked, this, &frmHdpKartisLK::cmdChooseClick);

    PlaceFormCentred(this);
    gChooseForKfula = false;
}

frmHdpKartisLK::~frmHdpKartisLK() = default;

frmHdpKartisLK* frmHdpKartisLK::ShowWindow(QWidget* parent) {
    auto* w = new frmHdpKartisLK(parent);
    ShellShowChildWindow(w);
    return w;
}

void frmHdpKartisLK::OptClick(int index) {
    if (index < 0 || index > 4) return;
    cmdChoose->setText(Str(kKinds[index].button));
    Colour(cmdChoose, kKinds[index].colour);
}

void frmHdpKartisLK::cmdChooseClick() {
    // The search stops at 4, so the last kind is used if none of the first four is checked. With
    // the third button checked, chosen ends at 2 and the bank kind is taken.
    int chosen = 0;
    while (chosen < 4 && !Opt[std::size_t(chosen)]->isChecked()) ++chosen;
    gLakoachKind = kKinds[chosen].kind;
    gLakoachKindText = Str(kKinds[chosen].word);
    gChoosePickMode = 1;
    frmChooseCust::ShowChooser(this);
    // A number outside 1 to gLkhCount isn't an existing account, so no card is opened and the
    // window simply waits for another pick.
    if (gChosenLakoach < 1 || gChosenLakoach > gLkhCount) return;
    gDocLakoach = gChosenLakoach;
    Prg1->setVisible(true);
    frmShowKartis_LK::ShowKartis();
    // The card is built: its progress goes with it.
    Prg1->setVisible(false);
}

bool frmHdpKartisLK::event(QEvent* e) {
    // Runs on each activation, so the menus are hidden again when the user comes back from the
    // chooser or a card.
    if (e->type() == QEvent::WindowActivate) ShellHideMenusForForm();
    return QWidget::event(e);
}

void frmHdpKartisLK::keyPressEvent(QKeyEvent* e) {
    const int key = VbKeyCode(e);
    // Esc counts only without modifier keys; other keys go to the shared help and close handling
    // first, and to Qt only if that didn't use them.
    if (key == kKeyEscape && !e->modifiers()) {
        close();
        return;
    }
    if (HelpOrCloseKey(this, key)) return;
    QWidget::keyPressEvent(e);
}

void frmHdpKartisLK::closeEvent(QCloseEvent* e) {
    // The menus are given back on the first close event only; closed_ stops a repeat.
    if (!closed_) {
        closed_ = true;
        GiveBackMainMenus();
    }
    QWidget::closeEvent(e);
}

} // namespace kem
