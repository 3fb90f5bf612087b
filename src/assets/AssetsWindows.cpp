#include "assets/AssetsWindows.h"

#include "assets/PhatFiles.h"
#include "assets/frmMadad.h"
#include "shared/windowregistry.h"

namespace kem {

void RegisterAssetsWindows() {
    RegisterWindow(QStringLiteral("frmMadad"), [] { frmMadad::Open(); });
    RegisterPhatFileServices();
}

} // namespace kem
