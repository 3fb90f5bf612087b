#include "form6111/Form6111Windows.h"

#include "shared/windowregistry.h"

namespace kem {

void RegisterForm6111Windows() {
}

} // namespace kem
