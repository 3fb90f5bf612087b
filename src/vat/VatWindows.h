#pragma once
// Registration of the windows and services of VAT and income-tax advances.

namespace kem {

// Registers this folder's windows by form name (shared/windowregistry.h) and
// its services; called once at start-up.
void RegisterVatWindows();

} // namespace kem
