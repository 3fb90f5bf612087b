/*
 * Shows the yearly reporting periods, advance figures and switches from the shared record
 * gRecHgdrWin and stores them again on closing. Small helpers translate between list positions or
 * ticks and the single characters kept in the record. Typing in the advances rate box passes
 * through eventFilter, while the other values are interpreted on loading or in unload. The tax
 * year also has a say in what is stored for one of the switches.
 */
#include "settings/frmHagdarotShnatiKlali.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Controls.h"
#include "platform/Interaction.h"
#include "platform/WindowLook.h"
#include "settings/documentoptions.h"
#include "shared/globals.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"

namespace kem {
namespace {

QComboBox* Period(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItem(QStringLiteral("חודשית"));
    c->addItem(QStringLiteral("דו חודשית"));
    return c;
}

// A flag that counts as 1 selects the two-month entry; every other value, a blank included, falls
// back to the monthly entry at position 0.
int PeriodIndex(QChar c) { return FlagCount(c) == 1 ? 1 : 0; }
// Works for a single digit, 0 to 9: position 1 becomes '1'. The period lists have positions 0 and
// 1.
QChar Digit(int i) { return QChar(char16_t(u'0' + i)); }
QChar Tick(const QCheckBox* b) { return b->isChecked() ? QChar('1') : QChar('0'); }

} // namespace

frmHagdarotShnatiKlali::frmHagdarotShnatiKlali(QWidget* parent) : SettingsChildWindow(parent) {
    setObjectName(QStringLiteral("frmHagdarotShnatiKlali"));
    setWindowTitle(QStringLiteral("הגדרות שנתיות כלליות"));
    SetTitleButtons(this, true, false);

    cboMam = Period(this, "cboMam");
    cboMasHachnasa = Period(this, "cboMasHachnasa");
    cboNikooim = Period(this, "cboNikooim");
    txtMikdamotMH = new QLineEdit(this);
    txtMikdamotMH->setObjectName(QStringLiteral("txtMikdamotMH"));
    txtMikdamotMH->setMaxLength(5);
    // The filter lets this window see the keys of the rate box before the box itself handles them.
    txtMikdamotMH->installEventFilter(this);
    txtBL = new QLineEdit(this);
    txtBL->setObjectName(QStringLiteral("txtBL"));
    txtMaxForTaktash = new QLineEdit(this);
    txtMaxForTaktash->setObjectName(QStringLiteral("txtMaxForTaktash"));
    txtMaxForTaktash->setMaxLength(4);
    for (QLineEdit* t : {txtMikdamotMH, txtBL, txtMaxForTaktash}) {
        t->setFixedWidth(t->fontMetrics().averageCharWidth() * 12);
        InstallEnterMovesNext(t);
    }
    auto check = [this](const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    chkKartis3 = check("chkKartis3", QStringLiteral("אל תציג כרטיס לקוח במבנה של עורכי דין"));
    chkHaster = check("chkHaster", QStringLiteral("בקליטת הכנסות והוצאות חודשיות  דלג על טור ח/ז"));
    // The long caption in two lines.
    chkOmTz = check("chkOmTz", QStringLiteral("העסק אינו חייב ברישום מספר עוסק מורשה או ת.ז. של הלקוח.\n(אופציה זאת "
                                              "תהיה חסומה החל מ 1.1.2012 שאז חלה חובה על כל המשק ברישום מספר עוסק "
                                              "מורשה של הלקוח)"));
    chkNoHatach99 = check("chkNoHatach99", QStringLiteral("בבנית טבלה של לקוחות/ספקים .. אל תכלול בטבלה אם החתך 99"));

    auto* g = new QGridLayout(this);
    int row = 0;
    // Each call takes the next grid row, because row is captured by reference. The order of the
    // calls is thus the order on screen, and the check boxes continue from where the last call
    // stopped.
    auto line = [&](const QString& label, QWidget* w) {
        g->addWidget(new QLabel(label, this), row, 0);
        g->addWidget(w, row++, 1, Qt::AlignRight);
    };
    line(QStringLiteral("תקופת דיווח למע\"מ"), cboMam);
    line(QStringLiteral("תקופת דיווח למקדמות מס הכנסה"), cboMasHachnasa);
    line(QStringLiteral("שיעור מקדמות מס הכנסה"), txtMikdamotMH);
    line(QStringLiteral("תקופת דיווח למס הכנסה ניכויים"), cboNikooim);
    line(QStringLiteral("הכנסה שחושבה על ידי המוסד לביטוח לאומי כבסיס למקדמות השנה"), txtBL);
    line(QStringLiteral("כאשר מספר שורות הקליטה בשנה קטן ממספר זה, בקליטה יוצגו שורות כל השנה,\nאחרת רק שורות "
                        "חודש הקליטה האחרון"),
         txtMaxForTaktash);
    for (QCheckBox* c : {chkKartis3, chkHaster, chkOmTz, chkNoHatach99}) g->addWidget(c, row++, 0, 1, 2);
    g->setColumnStretch(2, 1);

    const RecHgdrWin& rec = gRecHgdrWin;
    cboMam->setCurrentIndex(PeriodIndex(rec.vatPeriod.at(0)));
    cboMasHachnasa->setCurrentIndex(PeriodIndex(rec.advancesPeriod.at(0)));
    cboNikooim->setCurrentIndex(PeriodIndex(rec.withholding.at(0)));
    txtBL->setText(QString::number(rec.txtBL));
    chkKartis3->setChecked(FlagCount(OptionFlag(rec, HgdrFlag::chkKartis3)) == 1);
    chkHaster->setChecked(FlagCount(OptionFlag(rec, HgdrFlag::chkHaster)) == 1);
    txtMikdamotMH->setText(rec.advanceRate.trimmed());
    const QString lines = rec.maxForTaktash.trimmed();
    // A limit below 100 is shown as 9999, the largest number the four-character box can hold. A
    // stored "50" appears as 9999 and "250" stays 250. The replacement happens on loading; unload
    // stores whatever the box then contains.
    txtMaxForTaktash->setText(Val(lines) < 100 ? QStringLiteral("9999") : lines);
    chkOmTz->setChecked(FlagCount(OptionFlag(rec, HgdrFlag::chkOmTz)) == 1);
    chkNoHatach99->setChecked(rec.noHatach99.at(0) == QChar('1'));
    adjustSize();
    // The size is frozen after adjustSize has fitted the window to its contents, and before it is
    // centred, so the placing uses the final size.
    setFixedSize(size());
    PlaceFormCentred(this);
}

frmHagdarotShnatiKlali* frmHagdarotShnatiKlali::Open() {
    auto* w = new frmHagdarotShnatiKlali;
    ShellShowChildWindow(w);
    return w;
}

// Lets ASCII digits and the decimal point through to the rate box and swallows other printable
// keys with a beep. Keys without text, such as the arrows, and control characters below 32, such
// as Backspace and Enter, go on as usual. The test against 128 is needed because isDigit also
// accepts digits of other scripts.
bool frmHagdarotShnatiKlali::eventFilter(QObject* watched, QEvent* e) {
    if (watched == txtMikdamotMH && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        if (!t.isEmpty() && t[0].unicode() >= 32) {
            const QChar c = t[0];
            if (!(c.isDigit() && c.unicode() < 128) && c != QChar('.')) {
                Beep();
                return true;
            }
        }
    }
    return SettingsChildWindow::eventFilter(watched, e);
}

void frmHagdarotShnatiKlali::unload() {
    RecHgdrWin& rec = gRecHgdrWin;
    rec.vatPeriod.setAt(0, Digit(cboMam->currentIndex()));
    rec.advancesPeriod.setAt(0, Digit(cboMasHachnasa->currentIndex()));
    // CLngRound may give no result, in which case 0 is stored as the income base.
    rec.txtBL = CLngRound(Val(txtBL->text())).value_or(0);
    SetOptionFlag(rec, HgdrFlag::chkKartis3, Tick(chkKartis3));
    SetOptionFlag(rec, HgdrFlag::chkHaster, Tick(chkHaster));
    // Trimming comes before the cut to five characters, so surrounding spaces do not use up room
    // in the field.
    rec.advanceRate.set(txtMikdamotMH->text().trimmed().left(5));
    rec.withholding.setAt(0, Digit(cboNikooim->currentIndex()));
    rec.maxForTaktash.set(txtMaxForTaktash->text());
    // The exemption from the customer's dealer or identity number held only
    // in 2010 and 2011.
    const bool exemptYear = gShnatMasNum == 2010 || gShnatMasNum == 2011;
    // Outside those two years the tick is ignored: a ticked box in tax year 2015 is stored as '0',
    // which also clears a '1' kept earlier in the record.
    SetOptionFlag(rec, HgdrFlag::chkOmTz, exemptYear ? Tick(chkOmTz) : QChar('0'));
    rec.noHatach99.setAt(0, Tick(chkNoHatach99));
    SaveHagdarotRecord();
    ShellBackToMainMenu();
}

} // namespace kem
