#include "docprint/DocPrintWindows.h"

#include "shared/windowregistry.h"

namespace kem {

void RegisterDocPrintWindows() {
}

} // namespace kem
