#include "assets/AssetsWindows.h"

#include "shared/windowregistry.h"

namespace kem {

void RegisterAssetsWindows() {
}

} // namespace kem
