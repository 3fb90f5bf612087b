#include "shell/EntryQuestions.h"

#include "platform/Dialogs.h"
#include "platform/Interaction.h"
#include "shared/mdlFunctions.h"
#include "shared/tikentryquestions.h"
#include "shared/tikfiles.h"

namespace kem {
namespace {

const QString kNl = QStringLiteral("\n");

QString Lines(const QStringList& lines) {
    QString text;
    for (const QString& l : lines) text += kNl + l;
    return text;
}

QString MaintainedText(const TikEntryQuestion& q) {
    return QStringLiteral("לא ניתן להיכנס כעת לתיק ") + q.tik + kNl +
           QStringLiteral("כי מתבצעת בו פעולת תחזוקה בתחנה אחרת") +
           (q.station.isEmpty() ? QString() : QStringLiteral(":") + kNl + q.station) + kNl +
           QStringLiteral("ניתן לנסות שוב בסיום הפעולה באותה תחנה");
}

QString LockUnavailableText(const TikEntryQuestion& q) {
    return QStringLiteral("לא ניתן להיכנס לתיק ") + q.tik + kNl + TikLockUnavailableText(q.lock) + kNl +
           QStringLiteral("ללא נעילת הקובץ תחנה אחרת עלולה להחליף את קבצי התיק בזמן העבודה בו, ולכן לא ניתן לעבוד "
                          "בתיק עד שהקובץ יינעל") +
           kNl + QStringLiteral("נסה שוב, או בחר ביטול לחזרה לרשימת התיקים");
}

QString RecoveryWaitsText(const TikEntryQuestion& q) {
    return QStringLiteral("לא ניתן להיכנס כעת לתיק ") + q.tik + kNl +
           QStringLiteral("כי שיחזור של התיק נקטע באמצעו, ויש להשלים אותו או לבטל אותו כשאין בתיק תחנה אחרת") +
           (q.stations.isEmpty() ? QString()
                                 : QStringLiteral(".") + kNl + QStringLiteral("בתיק עובדים כעת בתחנות:") + Lines(q.stations)) +
           kNl + QStringLiteral("נא צא מהתיק בכל התחנות האחרות ונסה שוב");
}

QString DamagedRestoreText(const TikEntryQuestion& q) {
    return InterruptedRestoreText(q.tik, q.found) + kNl + QStringLiteral("האם להשלים את השיחזור?") + kNl +
           QStringLiteral("כן - הקבצים מהגיבוי יוצבו במקום כל הקבצים שהשיחזור החליף") + kNl +
           QStringLiteral("לא - הקבצים המקוריים יוחזרו למקומם, והקבצים החדשים שנוספו בשיחזור יוסרו");
}

class Questions final : public TikEntryQuestions {
public:
    bool Ask(const TikEntryQuestion& q) override {
        using Kind = TikEntryQuestion::Kind;
        Beep();
        MsgBoxRequest r;
        r.title = ProgramTitle();
        if (q.kind == Kind::DamagedRestore) {
            r.text = DamagedRestoreText(q);
            r.buttons = MsgButtons::YesNo;
            r.icon = MsgIcon::Question;
            return ShowMsgBox(r) == kMsgYes;
        }
        r.text = q.kind == Kind::Maintained        ? MaintainedText(q)
                 : q.kind == Kind::LockUnavailable ? LockUnavailableText(q)
                                                   : RecoveryWaitsText(q);
        r.buttons = MsgButtons::RetryCancel;
        r.icon = MsgIcon::Exclamation;
        return ShowMsgBox(r) == kMsgRetry;
    }

    void TellRecovered(const QString& tik, const SwapRecovery& done) override {
        const QString text = InterruptedRestoreText(tik, done);
        if (text.isEmpty()) return;
        if (done.kind == SwapRecovery::Kind::Failed) Beep();
        MsgBoxRequest r;
        r.text = text;
        ShowMsgBox(r);
    }
};

} // namespace

void RegisterEntryQuestions() {
    static Questions questions;
    SetTikEntryQuestions(&questions);
}

} // namespace kem
