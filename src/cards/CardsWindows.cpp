/*
 * Ties form names to functions that open the card windows, so that a caller needs the name alone;
 * no window is built until its function is called.
 */
#include "cards/CardsWindows.h"

#include "cards/frmHdpKartisLK.h"
#include "cards/frmHadpasatTakTash.h"
#include "cards/frmHdpKartisLK_All.h"
#include "cards/frmHdpKartisRVEX.h"
#include "cards/frmHdpKartisRVEX_All.h"
#include "cards/frmShowKartis_RVEX.h"
#include "cards/frmShowKartis_LK.h"
#include "shared/prevyear.h"
#include "shared/windowregistry.h"

namespace kem {

void RegisterCardsWindows() {
    RegisterWindow(QStringLiteral("frmShowKartis_LK"), [] { frmShowKartis_LK::ShowKartis(); });
    RegisterWindow(QStringLiteral("frmHdpKartisLK"), [] { frmHdpKartisLK::ShowWindow(); });
    RegisterWindow(QStringLiteral("frmHdpKartisLK_All"), [] { frmHdpKartisLK_All::ShowWindow(); });
    RegisterWindow(QStringLiteral("frmHadpasatTakTash"), [] { frmHadpasatTakTash::ShowWindow(); });
    RegisterWindow(QStringLiteral("frmHdpKartisRVEX"), [] { frmHdpKartisRVEX::ShowWindow(); });
    RegisterWindow(QStringLiteral("frmShowKartis_RVEX"), [] { frmShowKartis_RVEX::ShowCard(); });
    RegisterWindow(QStringLiteral("frmHdpKartisRVEX_All"), [] { frmHdpKartisRVEX_All::ShowWindow(); });
    // frmShowKartis_RVEX can be opened by name or through this hook. Both end in the same ShowCard
    // call, so a change to how it opens must suit both.
    GetKartisPreviewHooks().ShowKartisRvex = [] { frmShowKartis_RVEX::ShowCard(); };
}

} // namespace kem
