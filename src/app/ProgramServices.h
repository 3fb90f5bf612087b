#pragma once
// What every folder supplies to the rest of the program: the services that
// opening a business file calls, and the windows the menus open by name.

namespace kem {

// Registers the hooks, handlers and windows of every folder; called once at
// start-up, before the main window loads.
void RegisterProgramServices();

} // namespace kem
