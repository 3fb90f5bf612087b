#include "backup/ServiceMessages.h"

#include <QStringList>

#include "platform/Interaction.h"
#include "shared/globals.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"

namespace kem {

QString Lines(std::initializer_list<QString> lines) { return Lines(QStringList(lines)); }
QString Lines(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")); }

void Tell(const QString& text, bool beep) {
    if (beep) Beep();
    MsgBoxRequest r;
    r.text = text;
    gMsgAnswer = ShowMsgBox(r);
}

bool Ask(const QString& text, bool defaultYes, bool beep) {
    if (beep) Beep();
    MsgBoxRequest r;
    r.text = text;
    r.buttons = MsgButtons::YesNo;
    r.defaultButton = defaultYes ? 0 : 1;
    gMsgAnswer = ShowMsgBox(r);
    return gMsgAnswer == kMsgYes;
}

QString ReadRefusalText(const TikReadLock& refused) {
    switch (refused.refusal()) {
    case TikReadLock::Refusal::None:
        break;
    case TikReadLock::Refusal::Maintained:
        return QStringLiteral("בתיק ") + refused.tik() + QStringLiteral(" מתבצעת כעת פעולת תחזוקה בתחנה אחרת") +
               (refused.outcome().maintainer.isEmpty() ? QString() : QStringLiteral(": ") + refused.outcome().maintainer);
    case TikReadLock::Refusal::RestorePending:
        return QStringLiteral("שיחזור של תיק ") + refused.tik() +
               QStringLiteral(" נקטע באמצעו, והוא יושלם או יבוטל בכניסה הבאה לתיק");
    case TikReadLock::Refusal::NoLock:
        return QStringLiteral("לא ניתן לקרוא את תיק ") + refused.tik() + QStringLiteral(": ") +
               QString(TikLockUnavailableText(refused.outcome())).replace(QStringLiteral("\n"), QStringLiteral(" - "));
    }
    return {};
}

} // namespace kem
