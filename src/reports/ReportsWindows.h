#pragma once
// Registration of the windows and services of the financial reports, balances and listings.

namespace kem {

// Registers this folder's windows by form name (shared/windowregistry.h) and
// its services; called once at start-up.
void RegisterReportsWindows();

} // namespace kem
