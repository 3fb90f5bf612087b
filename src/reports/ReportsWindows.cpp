#include "reports/ReportsWindows.h"

#include "reports/frmHagdarotShnatiRV.h"
#include "reports/frmHdpCustH.h"
#include "reports/frmHdpItrot.h"
#include "reports/frmHdpMB.h"
#include "reports/frmHdpRV.h"
#include "reports/frmHdpRvH.h"
#include "reports/frmKltRemark.h"
#include "shared/windowregistry.h"

namespace kem {

void RegisterReportsWindows() {
    RegisterWindow(QStringLiteral("frmHdpRV"), [] { frmHdpRV::Open(); });
    RegisterWindow(QStringLiteral("frmHagdarotShnatiRV"), [] { frmHagdarotShnatiRV::Open(); });
    RegisterWindow(QStringLiteral("frmKltRemark"), [] { frmKltRemark::ShowRemarks(); });
    RegisterWindow(QStringLiteral("frmHdpRvH"), [] { frmHdpRvH::Open(); });
    RegisterWindow(QStringLiteral("frmHdpCustH"), [] { frmHdpCustH::Open(); });
    RegisterWindow(QStringLiteral("frmHdpMB"), [] { frmHdpMB::Open(); });
    RegisterWindow(QStringLiteral("frmHdpItrot"), [] { frmHdpItrot::Open(); });
}

} // namespace kem
