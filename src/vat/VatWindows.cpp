#include "vat/VatWindows.h"

#include "shared/windowregistry.h"
#include "vat/frmHdpMam.h"
#include "vat/frmHdpMamCompare.h"
#include "vat/frmHdpMikdamotCompare.h"
#include "vat/frmHdpMikdamotMH.h"
#include "vat/frmShootafim.h"

namespace kem {

void RegisterVatWindows() {
    RegisterWindow(QStringLiteral("frmHdpMam"), [] { frmHdpMam::ShowHdpMam(); });
    RegisterWindow(QStringLiteral("frmHdpMamCompare"), [] { frmHdpMamCompare::ShowHdpMamCompare(); });
    RegisterWindow(QStringLiteral("frmHdpMikdamotMH"), [] { frmHdpMikdamotMH::ShowHdpMikdamotMH(); });
    RegisterWindow(QStringLiteral("frmHdpMikdamotCompare"), [] { frmHdpMikdamotCompare::ShowHdpMikdamotCompare(); });
    RegisterWindow(QStringLiteral("frmShootafim"), [] { frmShootafim::ShowShootafim(); });
}

} // namespace kem
