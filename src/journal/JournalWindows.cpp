#include "journal/JournalWindows.h"

#include "shared/windowregistry.h"

namespace kem {

void RegisterJournalWindows() {
}

} // namespace kem
