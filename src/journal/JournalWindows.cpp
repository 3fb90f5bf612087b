#include "journal/JournalWindows.h"

#include "journal/frmRishumHakzaa.h"
#include "journal/frmTakTash.h"
#include "shared/windowregistry.h"

namespace kem {

void RegisterJournalWindows() {
    RegisterWindow(QStringLiteral("frmTakTash"), [] { frmTakTash::Open(); });
    RegisterWindow(QStringLiteral("frmRishumHakzaa"), [] { frmRishumHakzaa::Open(); });
}

} // namespace kem
