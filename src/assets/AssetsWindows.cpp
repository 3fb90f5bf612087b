#include "assets/AssetsWindows.h"

#include "assets/PhatFiles.h"
#include "assets/frmHatamatRechev.h"
#include "assets/frmHdpPhat.h"
#include "assets/frmIdkunKvuzotPhat.h"
#include "assets/frmKlitaPhat.h"
#include "assets/frmMadad.h"
#include "shared/windowregistry.h"

namespace kem {

void RegisterAssetsWindows() {
    RegisterWindow(QStringLiteral("frmMadad"), [] { frmMadad::Open(); });
    RegisterWindow(QStringLiteral("frmKlitaPhat"), [] { frmKlitaPhat::Open(); });
    RegisterWindow(QStringLiteral("frmIdkunKvuzotPhat"), [] { frmIdkunKvuzotPhat::ShowModal(); });
    RegisterWindow(QStringLiteral("frmHdpPhat"), [] { frmHdpPhat::Open(); });
    RegisterWindow(QStringLiteral("frmHatamatRechev"), [] { frmHatamatRechev::Open(); });
    RegisterPhatFileServices();
}

} // namespace kem
