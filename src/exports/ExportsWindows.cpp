#include "exports/ExportsWindows.h"

#include "shared/windowregistry.h"

namespace kem {

void RegisterExportsWindows() {
}

} // namespace kem
