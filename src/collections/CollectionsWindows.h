#pragma once
// Registration of the windows and services of receipts, open items and collections.

namespace kem {

// Registers this folder's windows by form name (shared/windowregistry.h) and
// its services; called once at start-up.
void RegisterCollectionsWindows();

} // namespace kem
