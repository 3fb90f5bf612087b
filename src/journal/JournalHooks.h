#pragma once
// Services the journal window calls that other parts of the program supply.
// An unregistered service is skipped where it is called.
#include <cstdint>
#include <functional>

namespace kem {

struct JournalHooks {
    // The continuity check of income invoice numbers (mode 2: the month just
    // left, from gRetzifutFromRecord); gResultOk when it found gaps.
    std::function<void(int mode)> CheckRetzifutHeshboniot;
    // The duplicate check of expense references.
    std::function<void()> CheckKfilutAsmachtaot;
    // Document issuing: shows saved document `number` of kind 1..12 again
    // (ReprintMismach).
    std::function<void(int kind, std::int32_t number)> ReprintMismach;
};

JournalHooks& GetJournalHooks();

} // namespace kem
