/*
 * Loads the letterhead and trade-symbol settings from the shared record gRecHagdarotKll into a
 * dialog and puts them back when it closes. The constructor rereads the record from disk, fills
 * the controls and then applies the enabling rules, which clicks apply again later. On closing,
 * unload gathers the controls into one LogoSettings, merges it into the same record and saves that
 * record.
 */
#include "settings/frmHagdarotLogo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Controls.h"
#include "settings/logosettings.h"
#include "shared/globals.h"
#include "shared/settingsfiles.h"

namespace kem {

frmHagdarotLogo::frmHagdarotLogo(QWidget* parent) : SettingsDialog(parent) {
    setObjectName(QStringLiteral("frmHagdarotLogo"));
    setWindowTitle(QStringLiteral("הגדרות להדפסת הלוגו"));

    // Returns the pointer with its own type, so a control can be created, named and assigned to
    // its member in one expression.
    auto named = [this](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    chkSemel = named(new QCheckBox(QStringLiteral("להדפיס בלוגו סמל מסחרי"), this), "chkSemel");
    cboMikumSemelV = named(new QComboBox(this), "cboMikumSemelV");
    // The position in the list is the value that is stored, so the entries must keep their order.
    // Entry 0 is free placement, the one choice under which the centimetre box can be edited.
    for (const char16_t* t : {u"קביעת המיקום באופן יזום", u"מיקום בתחילת הדף", u"מיקום במרכז הדף", u"מיקום בתחתית הדף"})
        cboMikumSemelV->addItem(QString::fromUtf16(t));
    cboMikumSemelH = named(new QComboBox(this), "cboMikumSemelH");
    for (const char16_t* t : {u"קביעת המיקום באופן יזום", u"הצמדת הסמל לימין הדף", u"הצמדת הסמל במרכז השורה",
                              u"הצמדת הסמל לשמאל הדף"})
        cboMikumSemelH->addItem(QString::fromUtf16(t));
    txtSemelCMv = named(new QLineEdit(this), "txtSemelCMv");
    txtSemelCMh = named(new QLineEdit(this), "txtSemelCMh");
    chkDontPrintLogo =
        named(new QCheckBox(QStringLiteral("אל תדפיס לוגו.   הלוגו כבר מודפס על הדפים שלנו"), this), "chkDontPrintLogo");
    txtCM = named(new QLineEdit(this), "txtCM");
    for (QLineEdit* t : {txtSemelCMv, txtSemelCMh, txtCM}) {
        t->setFixedWidth(t->fontMetrics().averageCharWidth() * 8);
        InstallEnterMovesNext(t);
    }

    auto* semel = new QGroupBox(QStringLiteral("סמל מסחרי"), this);
    auto* sg = new QGridLayout(semel);
    sg->addWidget(chkSemel, 0, 0, 1, 3);
    sg->addWidget(new QLabel(QStringLiteral("מיקום אנכי"), semel), 1, 0);
    sg->addWidget(cboMikumSemelV, 1, 1);
    sg->addWidget(new QLabel(QStringLiteral("ס\"מ מראש הדף"), semel), 2, 0);
    sg->addWidget(txtSemelCMv, 2, 1, Qt::AlignRight);
    sg->addWidget(new QLabel(QStringLiteral("מיקום אופקי"), semel), 3, 0);
    sg->addWidget(cboMikumSemelH, 3, 1);
    sg->addWidget(new QLabel(QStringLiteral("ס\"מ מימין הדף"), semel), 4, 0);
    sg->addWidget(txtSemelCMh, 4, 1, Qt::AlignRight);
    auto* logo = new QGroupBox(QStringLiteral("לוגו"), this);
    auto* lg = new QGridLayout(logo);
    lg->addWidget(chkDontPrintLogo, 0, 0, 1, 2);
    lg->addWidget(new QLabel(QStringLiteral("ס\"מ מראש הדף שבו יתחיל המסמך"), logo), 1, 0);
    lg->addWidget(txtCM, 1, 1, Qt::AlignRight);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(semel);
    layout->addWidget(logo);

    // Qt sends clicked and activated for the user's actions, not for setChecked or
    // setCurrentIndex. Filling the controls below therefore triggers none of these rules, and the
    // constructor has to call them itself.
    connect(chkSemel, &QCheckBox::clicked, this, [this] { EnableSymbolControls(); });
    connect(cboMikumSemelV, &QComboBox::activated, this, [this] { EnableSymbolCmFromTop(); });
    connect(cboMikumSemelH, &QComboBox::activated, this, [this] { EnableSymbolCmFromRight(); });

    // The record as it is on disk now: the rest of it is written back with it.
    ReadHagdarotKllRecord();
    const LogoSettings s = ReadLogoSettings(gRecHagdarotKll);
    cboMikumSemelV->setCurrentIndex(s.vertical);
    cboMikumSemelH->setCurrentIndex(s.horizontal);
    txtSemelCMv->setText(s.cmFromTop);
    txtSemelCMh->setText(s.cmFromRight);
    chkSemel->setChecked(s.semel);
    // The order matters: the first call switches all the symbol inputs together, and the next two
    // narrow that down. With the symbol ticked and vertical entry 2 chosen, txtSemelCMv is first
    // enabled and then disabled again.
    EnableSymbolControls();
    EnableSymbolCmFromTop();
    EnableSymbolCmFromRight();
    chkDontPrintLogo->setChecked(s.dontPrintLogo);
    txtCM->setText(s.cmDocumentStart);
    adjustSize();
    PlaceFormCentred(this);
}

// The dialog is a local object, so it lasts just until RunModal returns.
void frmHagdarotLogo::ShowLogo() {
    frmHagdarotLogo w(QApplication::activeWindow());
    RunModal(&w);
}

void frmHagdarotLogo::EnableSymbolControls() {
    const bool on = chkSemel->isChecked();
    // The casts give the braced list a single element type; combo boxes and line edits mixed would
    // not compile.
    for (QWidget* w : {static_cast<QWidget*>(cboMikumSemelV), static_cast<QWidget*>(cboMikumSemelH),
                       static_cast<QWidget*>(txtSemelCMv), static_cast<QWidget*>(txtSemelCMh)})
        w->setEnabled(on);
}

// A fixed position disables the box whatever the tick says. Free placement enables it when the
// symbol is ticked; without the tick the box is left in the state it had.
void frmHagdarotLogo::EnableSymbolCmFromTop() {
    if (cboMikumSemelV->currentIndex() != 0)
        txtSemelCMv->setEnabled(false);
    else if (chkSemel->isChecked())
        txtSemelCMv->setEnabled(true);
}

void frmHagdarotLogo::EnableSymbolCmFromRight() {
    if (cboMikumSemelH->currentIndex() != 0)
        txtSemelCMh->setEnabled(false);
    else if (chkSemel->isChecked())
        txtSemelCMh->setEnabled(true);
}

void frmHagdarotLogo::unload() {
    // Text is taken from disabled boxes too, so the measurements survive while the symbol is
    // switched off.
    LogoSettings s;
    s.vertical = cboMikumSemelV->currentIndex();
    s.horizontal = cboMikumSemelH->currentIndex();
    s.cmFromTop = txtSemelCMv->text();
    s.cmFromRight = txtSemelCMh->text();
    s.semel = chkSemel->isChecked();
    s.dontPrintLogo = chkDontPrintLogo->isChecked();
    s.cmDocumentStart = txtCM->text();
    // The shared record must be updated first, because the save takes no argument and works from
    // that record.
    StoreLogoSettings(gRecHagdarotKll, s);
    SaveHagdarotKllRecord();
    ShellBackToMainMenu();
}

} // namespace kem
