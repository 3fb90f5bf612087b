#include "journal/JournalHooks.h"

namespace kem {

JournalHooks& GetJournalHooks() {
    static JournalHooks hooks;
    return hooks;
}

} // namespace kem
