#pragma once
// Registration of the windows and services of fixed assets, depreciation and asset sales.

namespace kem {

// Registers this folder's windows by form name (shared/windowregistry.h) and
// its services; called once at start-up.
void RegisterAssetsWindows();

} // namespace kem
