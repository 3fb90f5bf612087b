#pragma once
// Registration of the windows and services of withholding tax and forms 856 and 857.

namespace kem {

// Registers this folder's windows by form name (shared/windowregistry.h) and
// its services; called once at start-up.
void RegisterWithholdingWindows();

} // namespace kem
