#include "reports/ReportsWindows.h"

#include "reports/frmHagdarotShnatiRV.h"
#include "reports/frmHdpRV.h"
#include "reports/frmKltRemark.h"
#include "shared/windowregistry.h"

namespace kem {

void RegisterReportsWindows() {
    RegisterWindow(QStringLiteral("frmHdpRV"), [] { frmHdpRV::Open(); });
    RegisterWindow(QStringLiteral("frmHagdarotShnatiRV"), [] { frmHagdarotShnatiRV::Open(); });
    RegisterWindow(QStringLiteral("frmKltRemark"), [] { frmKltRemark::ShowRemarks(); });
}

} // namespace kem
