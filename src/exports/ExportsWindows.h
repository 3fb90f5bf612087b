#pragma once
// Registration of the windows and services of the uniform-structure and double-entry exports.

namespace kem {

// Registers this folder's windows by form name (shared/windowregistry.h) and
// its services; called once at start-up.
void RegisterExportsWindows();

} // namespace kem
