#pragma once
// Registration of the windows and services of form 6111 and the reconciliation report.

namespace kem {

// Registers this folder's windows by form name (shared/windowregistry.h) and
// its services; called once at start-up.
void RegisterForm6111Windows();

} // namespace kem
