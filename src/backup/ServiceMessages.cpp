#include "backup/ServiceMessages.h"

#include <QStringList>

#include "platform/Interaction.h"
#include "shared/globals.h"

namespace kem {

QString Lines(std::initializer_list<QString> lines) {
    return QStringList(lines).join(QStringLiteral("\r\n"));
}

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

} // namespace kem
