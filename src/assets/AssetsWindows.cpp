/*
 * Ties the asset windows to the names they are opened by, hands the menu its print service and
 * registers the tables that the asset work needs in the data root. The window entries open nothing
 * here: each lambda opens its window only when it is called later.
 */
#include "assets/AssetsWindows.h"

#include "assets/PerutRvHon.h"
#include "assets/PhatFiles.h"
#include "assets/MadadTable.h"
#include "assets/frmHatamatRechev.h"
#include "assets/frmHdpPhat.h"
#include "assets/frmIdkunKvuzotPhat.h"
#include "assets/frmKlitaPhat.h"
#include "assets/TaxYearSettings.h"
#include "assets/frmMadad.h"
#include "assets/frmMechiratNeches.h"
#include "assets/frmShowShiurePhat.h"
#include "shared/sourcedata.h"
#include "shared/windowregistry.h"

namespace kem {

void RegisterAssetsWindows() {
    RegisterWindow(QStringLiteral("frmMadad"), [] { frmMadad::Open(); });
    RegisterWindow(QStringLiteral("frmKlitaPhat"), [] { frmKlitaPhat::Open(); });
    RegisterWindow(QStringLiteral("frmIdkunKvuzotPhat"), [] { frmIdkunKvuzotPhat::ShowModal(); });
    RegisterWindow(QStringLiteral("frmHdpPhat"), [] { frmHdpPhat::Open(); });
    RegisterWindow(QStringLiteral("frmHatamatRechev"), [] { frmHatamatRechev::Open(); });
    RegisterWindow(QStringLiteral("frmMechiratNeches"), [] { frmMechiratNeches::Open(); });
    RegisterWindow(QStringLiteral("frmHagdarotShnatMas"), [] { frmHagdarotShnatMas::Open(); });
    RegisterPhatFileServices();
    // The services object is shared, so this assignment replaces whatever handler stood in the
    // field before.
    GetMenuServices().PrintPerutRvHon = [] { PrintPerutRvHon(); };
    // The price index and the depreciation rates, into the data root at
    // start-up.
    RegisterShippedTable(QStringLiteral("madadwin.mdd"), [] { InstallMadadTable(); });
    // RatesTablePath is called for its effect alone; no result of it is used.
    RegisterShippedTable(QStringLiteral("GridPhat.tlq"), [] { RatesTablePath(); });
}

} // namespace kem
