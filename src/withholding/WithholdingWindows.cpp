#include "withholding/WithholdingWindows.h"

#include "shared/windowregistry.h"
#include "withholding/frmHdpRikuzMakor.h"
#include "withholding/frmKltMakor.h"

namespace kem {

void RegisterWithholdingWindows() {
    RegisterWindow(QStringLiteral("frmKltMakor"), [] { frmKltMakor::ShowKltMakor(); });
    RegisterWindow(QStringLiteral("frmHdpRikuzMakor"), [] { frmHdpRikuzMakor::ShowHdpRikuzMakor(); });
}

} // namespace kem
