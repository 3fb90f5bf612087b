#pragma once
// Registration of the windows and services of backup, restore and data maintenance.

namespace kem {

// Registers this folder's windows by form name (shared/windowregistry.h) and
// its services; called once at start-up.
void RegisterBackupWindows();

} // namespace kem
