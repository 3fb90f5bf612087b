#include "journal/frmHiuvHodshi.h"

#include <functional>

#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "journal/JournalMessages.h"
#include "journal/SideEntries.h"
#include "journal/globals.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/FileError.h"
#include "platform/Interaction.h"
#include "platform/RecordFile.h"
#include "platform/TextAlign.h"
#include "platform/Twips.h"
#include "platform/WindowLook.h"
#include "shared/apperrors.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/sysaccounts.h"

namespace kem {
namespace {

// The account the charges are written against, made in the index once.
void MakeChargesAccount() {
    if (gSysAccHiuvHd != 0) return;
    EnsureChargesAccount();
}

// Runs a step that writes the run's accounts into the index; a file error
// is told in the charges' words, with what the index holds after it: false
// then, and nothing is charged.
bool AccountsWritten(const std::function<void()>& step) {
    std::int32_t before = -1;
    try {
        OpenFileInd();
        before = gIndFile.count();
        step();
        return true;
    } catch (const FileError& e) {
        const std::int32_t after = gIndFile.isOpen() ? gIndFile.count() : -1;
        const QString onDisk = before < 0 || after == before
                                   ? QStringLiteral("לא נוסף חשבון לאינדכס, והחיובים החודשיים לא נרשמו ביומן")
                                   : QStringLiteral("ייתכן שחלק מהחשבונות נוספו לאינדכס; החיובים החודשיים לא "
                                                    "נרשמו ביומן");
        Beep();
        JournalTell(SaveFailedMessage(QStringLiteral("ארעה שגיאה ברישום החשבונות הקבועים של החיובים החודשיים "
                                                     "באינדכס הכנסות והוצאות"),
                                      e, onDisk + kCrLf + QStringLiteral("לחיצה נוספת על הכפתור ח תרשום אותם")));
        return false;
    }
}

QLabel* Caption(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    SetTextAlign(l, TextAlign::Right);
    return l;
}

QLineEdit* Box(QWidget* parent, const QString& name, int length, const QString& text) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setMaxLength(length);
    return e;
}

} // namespace

frmHiuvHodshi::frmHiuvHodshi(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmHiuvHodshi"));
    setLayoutDirection(Qt::RightToLeft);
    SetTitleButtons(this, false, false);
    setWindowTitle(QStringLiteral("חיובים אוטומטי חודשי ללקוחות של התיק לפי תעריף מוגדר ללקוח  "));

    Label1 = new QLabel(QStringLiteral("הקוד לחיוב חודשי הינו קוד שמור \"חיובחד\".  הסכומים נלקחים מהתעריף המוגדר לכל "
                                       "לקוח ולקוח. חיוב חודשי ייושם רק ללקוחות שהוגדר להם תעריף והם כלולים בחתך "
                                       "המוגדר להלן."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setStyleSheet(QStringLiteral("color: #800000;"));
    Label6 = new QLabel(QStringLiteral("לתשומת ליבך! מאחר ומופקות חש/קבלות לתיק הנוכחי הרי שבאפשרותך להפיק חשבונות עסקה "
                                       "אוטומטיות לפי התעריף המוגדר וזה עדיף על חיובים חודשיים לפי תפריט נוכחי."),
                        this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setWordWrap(true);
    txtPratim = Box(this, QStringLiteral("txtPratim"), 30, QString());
    txtYomHiuv = Box(this, QStringLiteral("txtYomHiuv"), 2, QStringLiteral("1"));
    txtFromhatach = Box(this, QStringLiteral("txtFromhatach"), 2, QStringLiteral("0"));
    txtTohatach = Box(this, QStringLiteral("txtTohatach"), 2, QStringLiteral("99"));
    cmdIshoor = new QPushButton(QStringLiteral("בצע חיוב חודשי לפי תעריף"), this);
    cmdIshoor->setObjectName(QStringLiteral("cmdIshoor"));
    cmdIshoor->setStyleSheet(QStringLiteral("background-color: #80ff80;"));
    cmdBitul = new QPushButton(QStringLiteral("ביטול"), this);
    cmdBitul->setObjectName(QStringLiteral("cmdBitul"));
    cmdBitul->setStyleSheet(QStringLiteral("background-color: #ffc0c0;"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Caption(this, QStringLiteral("פרטים")), 1, 0);
    grid->addWidget(txtPratim, 1, 1);
    grid->addWidget(Caption(this, QStringLiteral("יום החיוב")), 2, 0);
    grid->addWidget(txtYomHiuv, 2, 1, Qt::AlignLeading);
    grid->addWidget(Caption(this, QStringLiteral("מחתך")), 3, 0);
    grid->addWidget(txtFromhatach, 3, 1, Qt::AlignLeading);
    grid->addWidget(Caption(this, QStringLiteral("עד חתך")), 4, 0);
    grid->addWidget(txtTohatach, 4, 1, Qt::AlignLeading);
    grid->addWidget(Label6, 5, 0, 1, 2);
    grid->addWidget(cmdIshoor, 6, 1);
    grid->addWidget(cmdBitul, 6, 0);
    grid->setColumnStretch(1, 1);
    for (QLineEdit* e : {txtYomHiuv, txtFromhatach, txtTohatach}) e->setFixedWidth(TwipsToPixels(600));
    resize(TwipsToPixels(8430), TwipsToPixels(5715));

    connect(cmdIshoor, &QPushButton::clicked, this, [this] { cmdIshoorClick(); });
    connect(cmdBitul, &QPushButton::clicked, this, [this] { cmdBitulClick(); });

    gHiuvHodshiOk = false;
    SetKeyboardHebrew();
}

void frmHiuvHodshi::ShowHiuvHodshi(QWidget* parent) {
    gHiuvHodshiOk = false;
    if (!AccountsWritten([] { FindSystemIndexAccounts(); })) return;
    frmHiuvHodshi d(parent);
    PlaceFormCentred(&d);
    RunModal(&d);
    if (gHiuvHodshiOk && !AccountsWritten(MakeChargesAccount)) gHiuvHodshiOk = false;
}

void frmHiuvHodshi::cmdIshoorClick() {
    gFromHatach = CLngRoundOr0(Val(txtFromhatach->text()));
    gToHatach = CLngRoundOr0(Val(txtTohatach->text()));
    gTnuaText = txtPratim->text().trimmed();
    gYomHiuv = CLngRoundOr0(Val(txtYomHiuv->text()));
    QString refusal;
    if (gFromHatach < 0 || gToHatach < 0 || gToHatach < gFromHatach)
        refusal = QStringLiteral("החתך יכול להיות מ 0 עד וכולל 99") + kCrLf +
                  QStringLiteral("והחתך בשדה השני יכול להיות שווה או גדול מהראשון");
    else if (gTnuaText.isEmpty())
        refusal = QStringLiteral("נא הגדר פרטים");
    else
        refusal = ChargeDayRefusal(gShnatMasNum, gKlitaMonth, gYomHiuv);
    if (!refusal.isEmpty()) {
        Beep();
        JournalTell(refusal);
        return;
    }
    gHiuvHodshiOk = true;
    accept();
}

void frmHiuvHodshi::cmdBitulClick() { reject(); }

void frmHiuvHodshi::done(int result) {
    ShellHideMenusForForm();
    QDialog::done(result);
}

} // namespace kem
