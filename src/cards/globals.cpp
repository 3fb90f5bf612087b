#include "cards/globals.h"

#include "issuing/mdlMismachim.h"
#include "shared/globals.h"
#include "shared/sysaccounts.h"

namespace kem {

bool gKartisPikadon = false;
QString gKartisRowMark = QStringLiteral(" ");
double gKartisBalance = 0;
double gKartisByAccountSum = 0;
QString gKartisAmountText;
QString gKartisSideMark = QStringLiteral(" ");
std::int32_t gTnaRecNo = 0;
std::int32_t gTnaFirstUntransferred = 0;

std::int32_t gGridTipRow = 0;
std::int32_t gGridTipCol = 0;

KartisHooks& GetKartisHooks() {
    static KartisHooks hooks{[](int kind, const QString& number) { ReprintMismach(kind, number); }};
    return hooks;
}

bool KartisTrustLayout() {
    return gRecHgdrWin.flags.at(49) != QChar('1') && (gSysAccPikadon > 0 || gSysAccHotzLakoach > 0);
}

} // namespace kem
