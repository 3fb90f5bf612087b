#pragma once
// Registration of the windows and services of the income and expense journal.

namespace kem {

// Registers this folder's windows by form name (shared/windowregistry.h) and
// its services; called once at start-up.
void RegisterJournalWindows();

} // namespace kem
