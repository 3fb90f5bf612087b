#pragma once
// Registration of the windows and services of document printing and the letterheads.

namespace kem {

// Registers this folder's windows by form name (shared/windowregistry.h) and
// its services; called once at start-up.
void RegisterDocPrintWindows();

} // namespace kem
