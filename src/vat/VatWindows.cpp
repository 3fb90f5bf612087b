#include "vat/VatWindows.h"

#include "shared/windowregistry.h"

namespace kem {

void RegisterVatWindows() {
}

} // namespace kem
