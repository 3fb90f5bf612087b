#include "assets/AssetsWindows.h"

#include "assets/PhatFiles.h"
#include "assets/frmIdkunKvuzotPhat.h"
#include "assets/frmKlitaPhat.h"
#include "assets/frmMadad.h"
#include "shared/windowregistry.h"

namespace kem {

void RegisterAssetsWindows() {
    RegisterWindow(QStringLiteral("frmMadad"), [] { frmMadad::Open(); });
    RegisterWindow(QStringLiteral("frmKlitaPhat"), [] { frmKlitaPhat::Open(); });
    RegisterWindow(QStringLiteral("frmIdkunKvuzotPhat"), [] { frmIdkunKvuzotPhat::ShowModal(); });
    RegisterPhatFileServices();
}

} // namespace kem
