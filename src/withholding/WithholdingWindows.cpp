#include "withholding/WithholdingWindows.h"

#include "shared/windowregistry.h"

namespace kem {

void RegisterWithholdingWindows() {
}

} // namespace kem
