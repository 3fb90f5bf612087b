#include "collections/CollectionsWindows.h"

#include "shared/windowregistry.h"

namespace kem {

void RegisterCollectionsWindows() {
}

} // namespace kem
