/*
 * Connects the form-6111 and reconciliation windows to the rest of the program without callers
 * having to include them. Windows are registered under a text name, while the index window and the
 * coding window reach their services through shared hook objects filled here. Table installers are
 * registered by file name, so the code table, the reconciliation template and the branch table can
 * be put in place. It has to run before any of these names or hooks is used.
 */
#include "form6111/Form6111Windows.h"

#include "form6111/AnafTable.h"
#include "form6111/Form6111Outputs.h"
#include "form6111/MotamFile.h"
#include "form6111/Pizul.h"
#include "form6111/Tofes6111Calc.h"
#include "form6111/Tofes6111File.h"
#include "form6111/Tofes6111Rv.h"
#include "form6111/Tofes6111Table.h"
#include "form6111/frmAnaf.h"
#include "form6111/frmHagdarotShnatiMotam.h"
#include "form6111/frmIdkunKlali6111.h"
#include "form6111/frmKlitaMotam.h"
#include "form6111/frmKodForTofes6111.h"
#include "form6111/frmRH.h"
#include "form6111/frmShowTofes6111.h"
#include "masterdata/indexglobals.h"
#include "shared/sourcedata.h"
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
    // Hands back the message text for a code and leaves showing it to the caller.
    GetIndexWindowHooks().Kod6111Refusal = [](int code) { return Kod6111VoidMessage(code); };
    // The general details, the branch chooser and the outputs of the coding window.
    RegisterWindow(QStringLiteral("frmIdkunKlali6111"), [] { frmIdkunKlali6111::ShowIdkunKlali6111(); });
    RegisterWindow(QStringLiteral("frmAnaf"), [] { frmAnaf::ShowAnaf(); });
    // Must stay a reference: the functions have to land in the shared object, and a copy would be
    // lost on return.
    Form6111Outputs& outputs = GetForm6111Outputs();
    outputs.PrintTofes6111Form = [] { PrintTofes6111Form(); };
    outputs.WriteForm6111File = [] { WriteForm6111File(); };
    outputs.PrintRv6111 = [] { PrintRv6111(); };
    // The code table, the reconciliation template and the branch table, into
    // the data root at start-up.
    RegisterShippedTable(QStringLiteral("tofes.6111"), [] { InstallTofes6111Table(); });
    // OpenMotamCfg calls the same installer, which does nothing while the template file is open,
    // so running it at both places does no harm.
    RegisterShippedTable(QStringLiteral("motam.cfg"), [] { InstallMotamCfg(); });
    RegisterShippedTable(QStringLiteral("anafKalkali11.hsb"), [] { InstallAnafKalkali(); });
}

} // namespace kem
