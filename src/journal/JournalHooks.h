#pragma once
// Services the journal window calls that other parts of the program supply.
// An unregistered service is skipped where it is called.
#include <functional>

namespace kem {

struct JournalHooks {
    // The continuity check of income invoice numbers (mode 2: the month just
    // left, from gRetzifutFromRecord); gResultOk when it found gaps.
    std::function<void(int mode)> CheckRetzifutHeshboniot;
    // The customer chains and balances over the permanent movements.
    std::function<void()> RechainLkhPermanent;
    // The duplicate check of expense references.
    std::function<void()> CheckKfilutAsmachtaot;
};

JournalHooks& GetJournalHooks();

} // namespace kem
