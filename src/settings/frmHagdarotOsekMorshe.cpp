/*
 * Edits the wording, alignment and spacing of the dealer-number line held in the shared year
 * record gRecHgdrWin. The constructor turns the record's one-character flags into list positions,
 * and unload turns the positions back into flags before the record is saved. Nothing is written to
 * the record in between.
 */
#include "settings/frmHagdarotOsekMorshe.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "masterdata/MasterDataLink.h"
#include "platform/Twips.h"
#include "settings/documentoptions.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/settingsfiles.h"

namespace kem {
namespace {

// Entries run from 0 up to and including last, so a position in the list equals the number it
// shows. With last = 6 there are seven entries, and position 4 reads "4".
QComboBox* Counts(QWidget* parent, const char* name, int last) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i <= last; ++i) c->addItem(QString::number(i));
    return c;
}

} // namespace

frmHagdarotOsekMorshe::frmHagdarotOsekMorshe(QWidget* parent) : SettingsChildWindow(parent) {
    setObjectName(QStringLiteral("frmHagdarotOsekMorshe"));
    setWindowTitle(QStringLiteral("הגדרות למספר עוסק מורשה"));
    SetLayoutRecord(this, 3);

    txtOsekMorshe = new QLineEdit(this);
    txtOsekMorshe->setObjectName(QStringLiteral("txtOsekMorshe"));
    txtOsekMorshe->setMaxLength(40);
    txtOsekMorshe->setMinimumWidth(txtOsekMorshe->fontMetrics().averageCharWidth() * 44);
    cboRevahim1 = Counts(this, "cboRevahim1", 6);
    cboAlignOsekMorshe = new QComboBox(this);
    cboAlignOsekMorshe->setObjectName(QStringLiteral("cboAlignOsekMorshe"));
    for (const char16_t* t : {u"לימין", u"מירכוז", u"לשמאל"}) cboAlignOsekMorshe->addItem(QString::fromUtf16(t));
    cboRevahim2 = Counts(this, "cboRevahim2", 10);

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("נוסח השורה של מספר עוסק מורשה"), this), 0, 0);
    g->addWidget(txtOsekMorshe, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("שורות רווח בין הלוגו לשורת עוסק מורשה"), this), 1, 0);
    g->addWidget(cboRevahim1, 1, 1, Qt::AlignRight);
    g->addWidget(new QLabel(QStringLiteral("יישור השורה"), this), 2, 0);
    g->addWidget(cboAlignOsekMorshe, 2, 1, Qt::AlignRight);
    g->addWidget(new QLabel(QStringLiteral("שורות רווח בין שורת עוסק מורשה לתחילת המסמך"), this), 3, 0);
    g->addWidget(cboRevahim2, 3, 1, Qt::AlignRight);
    g->setRowStretch(4, 1);

    txtOsekMorshe->setText(OsekWording(gRecHgdrWin));
    // The list ends at 6, and a higher position would leave it with no selection. A stored 8 is
    // shown as 6, and 6 is what gets stored on closing.
    cboRevahim1->setCurrentIndex(std::min(OsekLinesBefore(gRecHgdrWin), 6));
    const int align = FlagCount(OptionFlag(gRecHgdrWin, HgdrFlag::OsekMorsheAlign));
    // The stored alignment counts from 1 and the list from 0: a stored 2 selects position 1,
    // centred. A value outside 1 to 3 shows as right-aligned and is stored as 1 on closing.
    cboAlignOsekMorshe->setCurrentIndex(align >= 1 && align <= 3 ? align - 1 : 0);
    cboRevahim2->setCurrentIndex(OsekLinesAfter(gRecHgdrWin));
    resize(TwipsToPixels(7755), TwipsToPixels(3480));
    SetKeyboardHebrew();
}

frmHagdarotOsekMorshe* frmHagdarotOsekMorshe::Open() {
    auto* w = new frmHagdarotOsekMorshe;
    ShellShowChildWindow(w);
    return w;
}

bool frmHagdarotOsekMorshe::event(QEvent* e) {
    // The event still goes on to the base class, so hiding the menus does not replace the normal
    // activation handling.
    if (e->type() == QEvent::WindowActivate) ShellHideMenusForForm();
    return SettingsChildWindow::event(e);
}

void frmHagdarotOsekMorshe::unload() {
    // All the fields are set in the shared record before SaveHagdarotRecord, which takes no
    // argument.
    gRecHgdrWin.osekCaption[0].set(txtOsekMorshe->text());
    SetOptionFlag(gRecHgdrWin, HgdrFlag::BlankLinesBeforeOsekMorshe, CountFlag(cboRevahim1->currentIndex()));
    SetOptionFlag(gRecHgdrWin, HgdrFlag::OsekMorsheAlign, CountFlag(cboAlignOsekMorshe->currentIndex() + 1));
    // Ten lines are kept too: the one character after "9" stands for 10.
    SetOptionFlag(gRecHgdrWin, HgdrFlag::BlankLinesAfterOsekMorshe, CountFlag(cboRevahim2->currentIndex()));
    SaveHagdarotRecord();
    ShellSaveFormSize(this);
    ShellBackToMainMenu();
}

} // namespace kem
