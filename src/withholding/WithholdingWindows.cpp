/*
 * Hands the window registry five form names, each paired with a callback that shows its window;
 * the windows are created by the callbacks, so registering opens nothing and a new window needs
 * its own line here.
 */
#include "withholding/WithholdingWindows.h"

#include "shared/windowregistry.h"
#include "withholding/Frm857.h"
#include "withholding/frm856.h"
#include "withholding/frmIshoorNL.h"
#include "withholding/frmHdpRikuzMakor.h"
#include "withholding/frmKltMakor.h"

namespace kem {

void RegisterWithholdingWindows() {
    RegisterWindow(QStringLiteral("frmKltMakor"), [] { frmKltMakor::ShowKltMakor(); });
    RegisterWindow(QStringLiteral("frmHdpRikuzMakor"), [] { frmHdpRikuzMakor::ShowHdpRikuzMakor(); });
    RegisterWindow(QStringLiteral("frm856"), [] { frm856::Show856(); });
    RegisterWindow(QStringLiteral("Frm857"), [] { Frm857::Show857(); });
    RegisterWindow(QStringLiteral("frmIshoorNL"), [] { frmIshoorNL::ShowIshoorNL(); });
}

} // namespace kem
