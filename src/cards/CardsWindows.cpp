#include "cards/CardsWindows.h"

#include "cards/frmHdpKartisLK.h"
#include "cards/frmHdpKartisLK_All.h"
#include "cards/frmShowKartis_LK.h"
#include "shared/windowregistry.h"

namespace kem {

void RegisterCardsWindows() {
    RegisterWindow(QStringLiteral("frmShowKartis_LK"), [] { frmShowKartis_LK::ShowKartis(); });
    RegisterWindow(QStringLiteral("frmHdpKartisLK"), [] { frmHdpKartisLK::ShowWindow(); });
    RegisterWindow(QStringLiteral("frmHdpKartisLK_All"), [] { frmHdpKartisLK_All::ShowWindow(); });
}

} // namespace kem
