/*
 * Holds the starting values of the state the ledger cards share, the single set of hooks, and the
 * test for the trust layout.
 */
#include "cards/globals.h"

#include "shared/globals.h"
#include "shared/optionflags.h"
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
    static KartisHooks hooks;
    return hooks;
}

bool KartisTrustLayout() {
    // The flag switches the layout off; without it, either account is enough.
    return !OptionOn(gRecHgdrWin, HgdrFlag::chkKartis3) && (gSysAccPikadon > 0 || gSysAccHotzLakoach > 0);
}

} // namespace kem
