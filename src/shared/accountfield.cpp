#include "shared/accountfield.h"

#include <limits>

#include "platform/Interaction.h"
#include "shared/mdlFunctions.h"

namespace kem {

bool StoreAccountNumber(std::int16_t& field, std::int32_t account) {
    if (account >= 0 && account <= std::numeric_limits<std::int16_t>::max()) {
        field = static_cast<std::int16_t>(account);
        return true;
    }
    Beep();
    MsgBoxRequest r;
    r.text = QStringLiteral("מספר החשבון ") + QString::number(account) +
             QStringLiteral(" חורג מהמותר בקבצי התוכנה") + QStringLiteral("\r\n") +
             QStringLiteral("ניתן לרשום מספרי חשבון מ-0 עד 32767 בלבד, והרישום לא בוצע");
    r.title = ProgramTitle();
    ShowMsgBox(r);
    return false;
}

} // namespace kem
