#pragma once
// Registration of the windows and services of ledger cards, the income and expense book and account cards.

namespace kem {

// Registers this folder's windows by form name (shared/windowregistry.h) and
// its services; called once at start-up.
void RegisterCardsWindows();

} // namespace kem
