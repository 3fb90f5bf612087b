#include "exports/frmOpenFormat.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/frmHKM.h"
#include "masterdata/frmKlitaIndex.h"
#include "masterdata/mdlCountries.h"
#include "platform/Interaction.h"
#include "platform/RecordFile.h"
#include "platform/Twips.h"
#include "shared/ComputerDate.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/records.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kLtr = QString(QChar(0x200E));

void Tell(const QString& text, bool beep) {
    if (beep) Beep();
    MsgBoxRequest r;
    r.text = text;
    gMsgAnswer = ShowMsgBox(r);
}

} // namespace

frmOpenFormat::frmOpenFormat(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmOpenFormat"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("הפקת קבצים במבנה אחיד למס הכנסה"));
    auto* layout = new QVBoxLayout(this);
    chkBalancesOnly = new QCheckBox(QStringLiteral("הפקת יתרות החשבונות בלבד (ממאזן הבוחן)"), this);
    chkBalancesOnly->setObjectName(QStringLiteral("chkBalancesOnly"));
    layout->addWidget(chkBalancesOnly);
    cboCountry = new QComboBox(this);
    cboCountry->setObjectName(QStringLiteral("cboCountry"));
    cboCountry->addItems(CountryEntries());
    cboCountry->hide();  // a table of the writers; nothing reads its choice
    cmdPrint = new QPushButton(QStringLiteral("החל בהפקה"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    layout->addWidget(cmdPrint);
    connect(cmdPrint, &QPushButton::clicked, this, &frmOpenFormat::cmdPrint_Click);
    resize(TwipsToPixels(6000), TwipsToPixels(2000));
    Form_Load();
}

frmOpenFormat* frmOpenFormat::Show() {
    auto* w = new frmOpenFormat;
    ShellShowChildWindow(w);
    PlaceFormCentred(w->parentWidget() ? w->parentWidget() : w);
    return w;
}

void frmOpenFormat::Form_Load() {
    OpenFileKlt();
    OpenFileInd();
    OpenFileLkh();
    if (gKltCount > 0) {
        RecKlt r{};
        gKltFile.read(1, r);
        gFromMonth = r.chodesh;
        gKltFile.read(gKltCount, r);
        gToMonth = r.chodesh;
    }
    FindSystemIndexAccounts();
    totals_ = LoadExportTotals();
}

bool frmOpenFormat::CheckIdentifiers() {
    const struct {
        QString value;
        const char16_t* label;
    } ids[] = {{gRecHkm.OsekMorshe.trimmed(), u"מספר עוסק מורשה של בית העסק"},
               {gRecHkm.TikMasHachnasa.trimmed(), u"מספר תיק מס הכנסה"},
               {gRecHkm.TeudatZehoot.trimmed(), u"מספר תעודת זהות"},
               {gRecHkm.TikNikoiim.trimmed(), u"מספר תיק ניכויים"}};
    for (const auto& id : ids) {
        QString value = id.value;
        if (CheckIdNumber(value, QString::fromUtf16(id.label), 1) != 0) {
            frmHKM::ShowHKM(this);
            return false;
        }
    }
    return true;
}

bool frmOpenFormat::CheckCodes6111() {
    RecordScanner scan(gIndFile, 1, gIndCount);
    while (const RecInd* r = scan.nextAs<RecInd>()) {
        const QString t = r->type.str();
        if ((t == QStringLiteral("1") || t == QStringLiteral("2")) && r->code6111 == 0) {
            Tell(QStringLiteral("לקוד מספר ") + QString::number(scan.number()) + QStringLiteral(" ") +
                     QStringLiteral("באינדכס הכנסות והוצאות") + kCrLf + QStringLiteral("ששמו ") + r->name.trimmed() +
                     kCrLf + kLtr + QStringLiteral("לא הוגדר מספר בטופס 6111") + kCrLf +
                     QStringLiteral("נא הגדר קוד 6111 לסעיף הנ'ל וכמו כן") + kCrLf + kLtr +
                     QStringLiteral("נא וודא שלכל סעיפי ההכנסות והוצאות יש שיוך בקוד לטופס 6111"),
                 true);
            close();
            frmKlitaIndex::Open();
            return false;
        }
    }
    return true;
}

void frmOpenFormat::cmdPrint_Click() {
    if (!CheckIdentifiers() || !CheckCodes6111()) return;
    // Every date and time of the run from one reading of the clock.
    const QDateTime now = ComputerDateTime();
    if (chkBalancesOnly->isChecked()) {
        result_ = RunBalancesOnlyExport(totals_, run_, now);
    } else {
        result_ = RunFullExport(totals_, run_, now);
    }
    if (!result_.ok) {
        Tell(QStringLiteral("לא נוצרו הקבצים במבנה אחיד") + kCrLf + result_.error, true);
        return;
    }
    Tell(QStringLiteral("נסתיימה הפקת קבצים במבנה אחיד") + kCrLf + QStringLiteral("לצרכי מס הכנסה.") + kCrLf +
                 QStringLiteral("נוצרו על ידי התוכנה 2 קבצים") + kCrLf + QStringLiteral("קובץ בשם ") +
                 QStringLiteral("INI.TXT") + QStringLiteral(" ") + QStringLiteral("והקובץ השני בשם ") +
                 QStringLiteral("BKMVDATA.TXT") + kCrLf + QStringLiteral("2 הקבצים נמצאים בספריה ") + result_.folder +
                 kCrLf,
             true);
    if (!chkBalancesOnly->isChecked()) {
        Tell(QStringLiteral("התוכנה תפיק כעת 2 דוחות בהתאם לדרישות מס הכנסה") + kCrLf +
                 QStringLiteral("בקשר להוראות להפקת קבצים במבנה אחיד"),
             false);
        PrintUniformReports(run_, result_);
    }
    close();
}

void frmOpenFormat::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    ShellBackToMainMenu();
}

} // namespace kem
