#pragma once
// State of the document settings of the open business file and year.
#include "settings/records.h"

namespace kem {

extern RecKtl gRecKtl;

} // namespace kem
