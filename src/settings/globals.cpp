#include "settings/globals.h"

namespace kem {

RecKtl gRecKtl{};

} // namespace kem
