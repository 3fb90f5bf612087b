#include "journal/JournalWindows.h"

#include "journal/frmTakTash.h"
#include "shared/windowregistry.h"

namespace kem {

void RegisterJournalWindows() {
    RegisterWindow(QStringLiteral("frmTakTash"), [] { frmTakTash::Open(); });
}

} // namespace kem
