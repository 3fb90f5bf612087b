#include "journal/JournalMessages.h"

#include "platform/Interaction.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"

namespace kem {

void JournalTell(const QString& text) { ShowMessage(text, ProgramTitle(), false); }

bool JournalAsk(const QString& text) {
    MsgBoxRequest r;
    r.text = text;
    r.title = ProgramTitle();
    r.buttons = MsgButtons::YesNo;
    r.defaultButton = 0;
    r.icon = MsgIcon::Question;
    gMsgAnswer = ShowMsgBox(r);
    return gMsgAnswer == kMsgYes;
}

} // namespace kem
