#pragma once
// Services the journal window calls that other parts of the program supply.
// An unregistered service is skipped where it is called.
#include <cstdint>
#include <functional>

namespace kem {

struct JournalHooks {
    // Document issuing: shows saved document `number` of kind 1..12 again
    // (ReprintMismach).
    std::function<void(int kind, std::int32_t number)> ReprintMismach;
};

JournalHooks& GetJournalHooks();

} // namespace kem
