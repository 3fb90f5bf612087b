#include "shared/hkm.h"

#include <cstring>
#include <exception>

#include "platform/FileError.h"
#include "platform/Interaction.h"
#include "platform/cp1255.h"
#include "shared/amounts.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shared/tikfiles.h"
#include "shared/tikhooks.h"
#include "platform/RecordUpdate.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kHkmLength = 8192;

// Set while the year settings are being opened, so that a failure there is
// told apart from a failure of the business details.
bool sInYearSettings = false;

void OpenYearSettings() {
    sInYearSettings = true;
    OpenFileHagdarot();
    sInYearSettings = false;
}

void ShowPlain(const QString& text) {
    MsgBoxRequest r;
    r.text = text;
    r.title = ProgramTitle();
    ShowMsgBox(r);
}

void CheckPartners() {
    const int tik = int(Val(gTikFolderNumber));
    if (gRecHkm.KodSoogEsek.str() != QStringLiteral("3") || gPartnersCheckedTik == tik) return;
    OpenYearSettings();
    gPartnersCheckedTik = tik;

    int defined = 0;
    float sum = 0;
    for (int i = 0; i < 10; ++i) {
        const float share = float(Val(gRecHgdrWin.partnerShare[i].str()));
        if (gRecHgdrWin.partnerName[i].isBlank() || !(share > 0 && share < 100)) continue;
        ++defined;
        sum += share;
    }
    const QString head = QString(QChar(kLrm)) + QStringLiteral("!") + QStringLiteral("נא שים לב") + kCrLf +
                         QStringLiteral("התיק הנוכחי מוגדר כשותפות") + kCrLf;
    const QString tail = QStringLiteral("להגדרת שותפים נא עבור להגדרות שנתיות") + kCrLf +
                         QStringLiteral("ומשם להגדרות שותפים בשותפות");
    if (defined == 0) {
        ShowPlain(head + QStringLiteral("אולם לא מוגדרים כלל שותפים") + kCrLf + tail);
    } else if (AmountExceedsTolerance(double(sum) - 100.0)) {
        ShowPlain(head + QStringLiteral("אולם סך הכל % השותפים בשותפות") + kCrLf + QChar(kLrm) +
                  QStringLiteral("100") + QStringLiteral("אינו מתסכם ל ") + kCrLf + tail);
    }
}

void SetCaption(const QString& caption) {
    if (MainWindowLink* w = GetMainWindowLink()) w->SetCaption(caption);
    gMainCaption = caption;
}

} // namespace

void ReadFileHkm() {
    if (!gHkmFile.isOpen()) {
        const QString path = gRoot + gTikFolderNumber + QStringLiteral("\\") + gTikFolderNumber +
                             QStringLiteral(".hkm");
        gHkmFile.open(path, kHkmLength, RecordFile::Access::Shared);
    }
    gHkmFile.read(1, gRecHkm);
    if (gRecHkm.Mikood.isBlank() || gRecHkm.MikoodB.isBlank()) {
        UpdateRecord(gHkmFile, 1, gRecHkm, [](RecHkm& r) {
            if (r.Mikood.isBlank()) r.Mikood.set(r.Mikood5.str());
            if (r.MikoodB.isBlank()) r.MikoodB.set(r.Mikood5B.str());
        });
    }
    gTikName = gRecHkm.ShamHevra.trimmed();
    gBusinessKind = gRecHkm.KodSoogEsek.str();
    gMisparTikMas = gRecHkm.TikMasHachnasa.trimmed();
    CheckPartners();
}

void ForgetTikSettings() {
    gHkmFile.close();
    std::memset(static_cast<void*>(&gRecHkm), 0, sizeof gRecHkm);
    gTikName.clear();
    gBusinessKind.clear();
    gMisparTikMas.clear();
    gWordIncome = QStringLiteral("הכנסות");
    gWordExpense = QStringLiteral("הוצאות");
    gHagdarotFile.close();
    std::memset(static_cast<void*>(&gRecHgdrWin), 0, sizeof gRecHgdrWin);
    gFiscalYearEnd.clear();
    gStoredNetProfit = 0;
    gKllFile.close();
    std::memset(static_cast<void*>(&gRecKll), 0, sizeof gRecKll);
}

bool LoadTikSettings() {
    sInYearSettings = false;
    // A station that entered no business file (the chooser is up) has none
    // to load.
    if (!IsTikNumber(gTikFolderNumber)) return false;
    int number = 0;
    QString description;
    QString path;
    try {
        ReadFileHkm();
        const double method = Val(gRecHkm.ShitatRishoom.str());
        if (method == 0) {
            gWordIncome = QStringLiteral("הכנסות");
            gWordExpense = QStringLiteral("הוצאות");
        } else if (method == 1) {
            gWordIncome = QStringLiteral("תקבולים");
            gWordExpense = QStringLiteral("תשלומים");
        }
        SetMainCaption();
        OpenYearSettings();
        return true;
    } catch (const FileError& e) {
        number = e.number();
        description = FileErrorDescription(number);
        path = e.path();
    } catch (const std::exception& e) {
        description = QString::fromLocal8Bit(e.what());
    }

    const bool yearFailed = sInYearSettings;
    sInYearSettings = false;
    // Nothing of the file that could not be loaded, nor of the file opened
    // before it, stays in memory.
    ForgetTikSettings();
    if (MainWindowLink* w = GetMainWindowLink()) w->HideMenusForForm();

    if (yearFailed) {
        Beep();
        ShowPlain(QStringLiteral("אירעה שגיאה מספר ") + QString::number(number) +
                  QStringLiteral(" בפתיחת הגדרות שנת המס ") + gShnatMas + kCrLf + description + kCrLf + path +
                  kCrLf + QStringLiteral("נא בחר תיק ושנת מס מרשימת התיקים"));
        SetCaption(QStringLiteral("פתיחת שנת מס חדשה"));
    } else {
        // A missing folder is a new business file: the caption says so.
        if (number != kErrPathNotFound) {
            Beep();
            ShowPlain(QStringLiteral("אירעה שגיאה מספר ") + QString::number(number) +
                      QStringLiteral(" בקריאת פרטי העסק של תיק ") + gTikFolderNumber + kCrLf + description +
                      kCrLf + path + kCrLf + QStringLiteral("נא בחר תיק ושנת מס מרשימת התיקים"));
        }
        SetCaption(QStringLiteral("פתיחת תיק חדש"));
    }
    if (MainWindowLink* w = GetMainWindowLink()) w->ShowMavar();
    return false;
}

} // namespace kem
