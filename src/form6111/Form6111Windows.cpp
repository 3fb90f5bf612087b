#include "form6111/Form6111Windows.h"

#include "form6111/Pizul.h"
#include "form6111/frmHagdarotShnatiMotam.h"
#include "form6111/frmKlitaMotam.h"
#include "form6111/frmKodForTofes6111.h"
#include "form6111/frmRH.h"
#include "form6111/frmShowTofes6111.h"
#include "masterdata/indexglobals.h"
#include "shared/windowregistry.h"

namespace kem {

void RegisterForm6111Windows() {
    RegisterWindow(QStringLiteral("frmShowTofes6111"), [] { frmShowTofes6111::ShowTofes6111(); });
    RegisterWindow(QStringLiteral("frmKodForTofes6111"), [] { frmKodForTofes6111::Open(); });
    RegisterWindow(QStringLiteral("frmRH"), [] { frmRH::ShowRH(); });
    RegisterWindow(QStringLiteral("PrintPizul"), [] { PrintPizul(); });
    // The reconciliation report for income tax.
    RegisterWindow(QStringLiteral("frmKlitaMotam"), [] { frmKlitaMotam::Open(); });
    RegisterWindow(QStringLiteral("frmHagdarotShnatiMotam"), [] { frmHagdarotShnatiMotam::ShowModal(); });
    GetIndexWindowHooks().ShowTofes6111 = [] { frmShowTofes6111::ShowTofes6111(); };
}

} // namespace kem
