#include "vat/VatWindows.h"

#include "shared/windowregistry.h"
#include "vat/frmHdpMam.h"
#include "vat/frmHdpMamCompare.h"

namespace kem {

void RegisterVatWindows() {
    RegisterWindow(QStringLiteral("frmHdpMam"), [] { frmHdpMam::ShowHdpMam(); });
    RegisterWindow(QStringLiteral("frmHdpMamCompare"), [] { frmHdpMamCompare::ShowHdpMamCompare(); });
}

} // namespace kem
