#include "exports/frmTnuotKfula.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "masterdata/globals.h"
#include "platform/Controls.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/Interaction.h"
#include "shared/ComputerDate.h"
#include "shared/globals.h"
#include "shared/optionflags.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"
#include "shared/windowregistry.h"
#include "shell/MDIRashi.h"
#include "platform/RecordUpdate.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kDate = QStringLiteral("##-##-####");

void Tell(const QString& text, bool beep) {
    if (beep) Beep();
    MsgBoxRequest r;
    r.text = text;
    gMsgAnswer = ShowMsgBox(r);
}

} // namespace

frmTnuotKfula::frmTnuotKfula(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTnuotKfula"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("יצירת תנועות לתוכנת הנה\"ח כפולה"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    cboKfula = new QComboBox(this);
    cboKfula->setObjectName(QStringLiteral("cboKfula"));
    cboKfula->addItems({QStringLiteral("נא בחר תוכנה להנה\"ח כפולה"), QStringLiteral("תוכנת חשבשבת")});
    grid->addWidget(cboKfula, 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("מתאריך"), this), 1, 0);
    mskFromDate = new DateBox(this, kDate);
    mskFromDate->setObjectName(QStringLiteral("mskFromDate"));
    grid->addWidget(mskFromDate, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("עד תאריך"), this), 1, 2);
    mskToDate = new DateBox(this, kDate);
    mskToDate->setObjectName(QStringLiteral("mskToDate"));
    grid->addWidget(mskToDate, 1, 3);
    chkKartisMale = new QCheckBox(
        QStringLiteral("במסמכים מסוג חשבונית/קבלה , כרטיס הלקוח יקבל ביטוי מלא באופן של חובה וזכות בסכום החשבונית"), this);
    chkKartisMale->setObjectName(QStringLiteral("chkKartisMale"));
    grid->addWidget(chkKartisMale, 2, 0, 1, 4);
    chkPerutHachnasot = new QCheckBox(QStringLiteral("ההכנסות יירשמו בפרוט מלא, דהיינו כל שורה בתוך החשבונית תהווה תנועה של "
                                                     "זיכוי ההכנסה המתאימה בהנה\"ח הכפולה"),
                                      this);
    chkPerutHachnasot->setObjectName(QStringLiteral("chkPerutHachnasot"));
    grid->addWidget(chkPerutHachnasot, 3, 0, 1, 4);
    cmdStartTnuot = new QPushButton(QStringLiteral("לחץ ליצירת התנועות"), this);
    cmdStartTnuot->setObjectName(QStringLiteral("cmdStartTnuot"));
    cmdStartTnuot->setEnabled(false);
    grid->addWidget(cmdStartTnuot, 4, 0, 1, 4);

    connect(cboKfula, qOverload<int>(&QComboBox::activated), this, [this] { cboKfula_Click(); });
    connect(chkKartisMale, &QCheckBox::toggled, this, [this] { chkKartisMale_Click(); });
    connect(chkPerutHachnasot, &QCheckBox::toggled, this, [this] { chkPerutHachnasot_Click(); });
    connect(cmdStartTnuot, &QPushButton::clicked, this, [this] { cmdStartTnuot_Click(); });
    Form_Load();
}

std::pair<QString, QString> frmTnuotKfula::DefaultRange(const QDate& today) {
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    const QDate last = first.addDays(first.daysInMonth() - 1);
    return {first.toString(QStringLiteral("dd-MM-yyyy")), last.toString(QStringLiteral("dd-MM-yyyy"))};
}

void frmTnuotKfula::Form_Load() {
    loading_ = true;
    const auto [from, to] = DefaultRange(ComputerDate());
    mskFromDate->setText(from);
    mskToDate->setText(to);
    cboKfula->setCurrentIndex(0);
    run_.keys = ReadKfulaKeys();
    const QChar male = OptionFlag(gRecHgdrWin, HgdrFlag::chkKartisMale);
    if (male != u'0' && male != u'1') {
        SetOptionFlag(gRecHgdrWin, HgdrFlag::chkKartisMale, u'1');
        SaveHagdarotRecord();
    }
    chkKartisMale->setChecked(OptionOn(gRecHgdrWin, HgdrFlag::chkKartisMale));
    chkPerutHachnasot->setChecked(OptionOn(gRecHgdrWin, HgdrFlag::chkPerutHachnasot));
    loading_ = false;
}

void frmTnuotKfula::cboKfula_Click() {
    if (cboKfula->currentIndex() <= 0) return;
    chosenProgram_ = cboKfula->currentIndex();
    cmdStartTnuot->setEnabled(true);
}

void frmTnuotKfula::storeFlag(HgdrFlag flag, bool on) {
    if (loading_) return;
    SetOptionFlag(gRecHgdrWin, flag, OptionTick(on));
    SaveHagdarotRecord();
}

void frmTnuotKfula::chkKartisMale_Click() { storeFlag(HgdrFlag::chkKartisMale, chkKartisMale->isChecked()); }
void frmTnuotKfula::chkPerutHachnasot_Click() {
    storeFlag(HgdrFlag::chkPerutHachnasot, chkPerutHachnasot->isChecked());
}

void frmTnuotKfula::toMaintenance() {
    accept();
    RunMenuItem(QStringLiteral("mnuMimshakKfula"));
    if (MDIRashi* w = MDIRashi::current()) w->BackToMainMenu();
}

void frmTnuotKfula::cmdStartTnuot_Click() {
    run_.keys = ReadKfulaKeys();
    for (const QString& k : run_.keys)
        if (k.isEmpty()) {
            Tell(QStringLiteral("קיימים חשבונות שלא הגדרת להם מפתח חשבון של הנה'ח כפולה") + kCrLf +
                     QStringLiteral("נא הגדר את החשבונות ואח'כ תוכל לחזור לביצוע יצירת תנועות להנה'ח כפולה"),
                 false);
            toMaintenance();
            return;
        }
    // The accounts of the customer index need their keys too.
    OpenFileLkh();
    bool missing = false;
    {
        HourglassScope hourglass;
        for (std::int32_t n = 1; n <= gLkhCount && !missing; ++n) {
            gLkhFile.read(n, gRecLkh);
            missing = gRecLkh.group < 1000 && gRecLkh.doubleEntryKey.trimmed().isEmpty();
        }
    }
    if (missing) {
        Beep();
        MsgBoxRequest q;
        q.text = QStringLiteral("קיימים לקוחות/ספקים/בנקים/חברות כרטיסי אשראי") + kCrLf +
                 QStringLiteral("שלא הגדרת להם מפתח חשבון של הנה'ח כפולה.") + kCrLf +
                 QStringLiteral("אם בכל אופן תמשיך אזי התוכנה תשתול") + kCrLf +
                 QStringLiteral("מפתח חשבון לקוחות הנה'ח כפולה כמו קוד לקוח שבתבלית") + kCrLf +
                 QStringLiteral("האם להמשיך עם קביעה אוטומטית של מפתחות הנה'ח כפולה?");
        q.buttons = MsgButtons::YesNo;
        q.defaultButton = 1;
        if (ShowMsgBox(q) != kMsgYes) {
            toMaintenance();
            return;
        }
        for (std::int32_t n = 1; n <= gLkhCount; ++n) {
            UpdateRecord(gLkhFile, n, gRecLkh, [](RecLkh& r) {
                if (r.group >= 1000 || !r.doubleEntryKey.trimmed().isEmpty()) return false;
                r.doubleEntryKey.set(r.code.trimmed());
                return true;
            });
        }
    }

    run_.fromText = mskFromDate->Text();
    run_.toText = mskToDate->Text();
    run_.fromDate = KfulaDateNumber(run_.fromText);
    run_.toDate = KfulaDateNumber(run_.toText);
    run_.perutHachnasot = OptionOn(gRecHgdrWin, HgdrFlag::chkPerutHachnasot);
    run_.kartisMale = OptionOn(gRecHgdrWin, HgdrFlag::chkKartisMale);
    BuildKfulaMovements(run_);
    const QString folder = CurrentFolder();
    WriteKfulaTemp(folder + QStringLiteral("KfulaTemp"), run_.moves);
    if (chosenProgram_ != 1) {
        accept();
        return;
    }
    if (run_.moves.empty()) {
        Tell(QStringLiteral("לא נוצרו כלל תנועות"), true);
        return;
    }
    try {
        WriteMoveinFile(folder + QStringLiteral("movein.dat"), run_.moves);
    } catch (const FileError& e) {
        Tell(QStringLiteral("ארעה שגיאה בכתיבת הקובץ movein.dat") + kCrLf + e.path(), true);
        return;
    }
    QString shownFolder = folder;
    if (shownFolder.endsWith(u'\\') && shownFolder.size() > 3) shownFolder.chop(1);
    // Keys keep their last 8 characters and references their last 5: the
    // report of the run names each value the file holds shortened.
    QString report = QStringLiteral("העברת התנועות הסתיימה") + kCrLf + QStringLiteral("קובץ ") +
                     QStringLiteral("movein.dat") + QStringLiteral(" ") + QStringLiteral("נוצר בספריה ") + shownFolder;
    const QStringList shortened = MoveinFieldsShortened(run_.moves);
    if (!shortened.isEmpty()) {
        QStringList shown = shortened.mid(0, 15);
        if (shortened.size() > 15) shown << QStringLiteral("ועוד ") + QString::number(shortened.size() - 15);
        report += kCrLf + kCrLf + QStringLiteral("השדות הבאים ארוכים ממה שהקובץ מקבל ונרשמו בקיצור:") + kCrLf +
                  shown.join(kCrLf);
    }
    Tell(report, true);
    if (MDIRashi* w = MDIRashi::current()) {
        w->ShowPicRashi();
        w->BackToMainMenu();
    }
    accept();
}

} // namespace kem
