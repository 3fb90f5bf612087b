/*
 * Decides whether work on a business file may go on, and answers through shared globals instead of
 * return values. The password, index and kind checks can overwrite gResultOk, so an answer held
 * there must be read before another of them runs. The index check also reads its records into
 * gRecLkh, the record that the kind check judges, so a caller's record does not survive it.
 * Explanations to the user go through one message box helper.
 */
#include "shell/Guards.h"

#include <cmath>

#include "masterdata/globals.h"
#include "platform/FileError.h"
#include "platform/Interaction.h"
#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/windowregistry.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shared/tikhooks.h"
#include "masterdata/FormSupport.h"
#include "shell/MDIRashi.h"
#include "shell/PasswordStore.h"
#include "shell/UnwiredHandlers.h"
#include "shell/frmSisma.h"
#include "shell/frmTizkorot.h"
#include "shell/globals.h"
#include "shell/records.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

void Show(const QString& text, const QString& title) {
    MsgBoxRequest r;
    r.text = text;
    r.title = title;
    ShowMsgBox(r);
}

QString KindWord(int kind) {
    switch (kind) {
    case 0: return QStringLiteral("לקוחות");
    case 1: return QStringLiteral("ספקים/קבלני משנה");
    case 2: return QStringLiteral("בנקים");
    case 3: return QStringLiteral("חברות כרטיסי אשראי");
    default: return {};
    }
}

// Kind 4 accepts a group of whatever class, and a number outside 0 to 5 accepts none. KindWord has
// no word for 4 and 5, so they suit the test of a single record and not the messages.
bool GroupInKind(int group, int kind) {
    const AccountClass c = AccountClassOfGroup(group);
    switch (kind) {
    case 0: return c == AccountClass::Customer;
    case 1: return c == AccountClass::Supplier;
    case 2: return c == AccountClass::Bank;
    case 3: return c == AccountClass::CardCompany;
    case 4: return true;
    case 5: return c == AccountClass::BalanceSheet;
    default: return false;
    }
}

} // namespace

void CheckTikPassword() {
    gTikPassword = PasswordStore::tik(gTikFolderNumber);
    if (!gTikPassword.isSet()) return;
    // Reached only for an entry that reports itself set. It is refused before the password window
    // is opened.
    if (gTikPassword.damaged) {
        gMustChooseTik = true;
        gTikPasswordFailed = true;
        Beep();
        Show(PasswordStore::damagedMessage(), ProgramTitle());
        return;
    }
    // Cleared before the window opens, so closing it without a confirmed password counts as a
    // refusal. The mode must also be in place before the window is built.
    gResultOk = false;
    gSismaMode = 2;
    {
        frmSisma w;
        RunModal(&w);
    }
    if (gResultOk) return;
    gMustChooseTik = true;
    gTikPasswordFailed = true;
    Beep();
    Show(QStringLiteral("לא הצלחת לרשום סיסמה פרטית לתיק ") + gTikFolderNumber + kCrLf +
             QStringLiteral("ולכן תועבר לרשימת התיקים לצורך בחירת תיק אחר"),
         ProgramTitle());
}

void CheckIndexHasKind(int kind) {
    gCancelAction = false;
    const QString word = KindWord(kind);
    const std::int32_t count = OpenFileLkh();
    if (count == 0) {
        Beep();
        Show(QStringLiteral("לא קיים אינדכס ") + word + kCrLf + QStringLiteral("נא קלוט קודם ") + word +
                 QStringLiteral(" ") + QStringLiteral("באינדכס"),
             ProgramTitle());
        gCancelAction = true;
        return;
    }
    gResultOk = false;
    // A kind outside 0 to 3 skips the scan and ends as a refusal.
    if (kind >= 0 && kind <= 3) {
        // Records are numbered from 1, so the last one is count itself. The scan stops at the
        // first match and leaves that record in gRecLkh.
        for (std::int32_t n = 1; n <= count; ++n) {
            gLkhFile.read(n, gRecLkh);
            if (GroupInKind(gRecLkh.group, kind)) {
                gResultOk = true;
                break;
            }
        }
    }
    if (gResultOk) return;
    Show(QStringLiteral("לא נמצאו ") + word + QStringLiteral(" ") + QStringLiteral("באינדכס") + kCrLf +
             QStringLiteral("נא קלוט קודם ") + word + QStringLiteral(" ") + QStringLiteral("באינדכס"),
         ProgramTitle());
    gCancelAction = true;
}

void IsLakoachOfKind() { gResultOk = GroupInKind(gRecLkh.group, gLakoachKind); }

void CheckShootafim() {
    gCancelAction = false;
    gPartnerCount = 0;
    double sum = 0;
    for (int i = 0; i < 10; ++i) {
        const double share = Val(gRecHgdrWin.partnerShare[i].str());
        // A slot counts only with a name and a share strictly between 0 and 100. A lone partner
        // holding 100 is therefore skipped, the sum stays 0 and the check refuses.
        if (gRecHgdrWin.partnerName[i].isBlank() || !(share > 0 && share < 100)) continue;
        sum += share;
        // This is a position and not a tally: partners in the first and fourth slots give 4.
        gPartnerCount = i + 1;
    }
    // Rounding lets shares with cut decimals pass: three of 33.33 sum to 99.99, which rounds to
    // 100.
    if (RoundHalfEven(sum) == 100 && gPartnerCount > 1) return;
    Beep();
    Show(QStringLiteral("התיק הנוכחי מוגדר כשותפות") + kCrLf + QStringLiteral("אולם לא קיימות הגדרות של השותפים") +
             kCrLf + QStringLiteral("או שההגדרות לוקות בחסר") + kCrLf + QStringLiteral("נא הגדר את פרטי השותפים"),
         QString());
    OpenRegisteredWindow(QStringLiteral("frmShootafim"));
    if (MDIRashi* w = MDIRashi::current()) {
        w->HideMenusForForm();
        w->setSizeMenuEnabled(false);
    }
    // Set whatever happens in the partners window, since the shares are not checked again here.
    gCancelAction = true;
}

void CheckTizkorotOnEntry() {
    // Cleared first, so that a missing file or a failed read leaves no flags from the file entered
    // before.
    gTizkorotMonths.fill(false);
    gTizkorotPath = TizkorotTextPath(gShnatMas);
    if (!FileHasData(gTizkorotPath)) return;
    std::array<std::int16_t, kTizkorotFlags> flags{};
    if (ReadTizkorotFlags(gTizkorotPath, flags)) {
        // Only the value 1 turns a flag on. Slot 0 is the one that decides below whether the user
        // is interrupted.
        for (int m = 0; m < kTizkorotFlags; ++m) gTizkorotMonths[std::size_t(m)] = flags[std::size_t(m)] == 1;
        gResultOk = true;
    }
    if (!gTizkorotMonths[0]) return;
    Beep();
    Show(QStringLiteral("קיימות תזכורות לשנת המס הנוכחית.") + kCrLf +
             QStringLiteral("באפשרותך לבצע קליטה/עדכון/מחיקת תזכורות") + kCrLf + QStringLiteral("בכל רגע שתרצה") +
             kCrLf + QStringLiteral("באמצעות אופציה שנמצאת בין אופציות קליטה") + kCrLf +
             QStringLiteral("'קליטה/עדכון/מחיקת תזכורות לשנות מס עתידיות'") + kCrLf +
             QStringLiteral("כעת תועבר לתצוגה ועדכון התזכורות"),
         QString());
    if (auto& show = GetShellHandlers().ShowTizkorot) show();
}

} // namespace kem
