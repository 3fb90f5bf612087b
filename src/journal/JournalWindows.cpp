#include "journal/JournalWindows.h"

#include "journal/JournalChecks.h"
#include "journal/TnaTransfer.h"
#include "journal/frmRishumHakzaa.h"
#include "journal/frmTakTash.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/transfermark.h"
#include "shared/windowregistry.h"
#include "shell/MDIRashi.h"

namespace kem {

void RegisterJournalWindows() {
    RegisterWindow(QStringLiteral("frmTakTash"), [] { frmTakTash::Open(); });
    RegisterWindow(QStringLiteral("frmRishumHakzaa"), [] { frmRishumHakzaa::Open(); });
    // The checks of the service menu, over the whole journal.
    RegisterWindow(QStringLiteral("BdkRezifoot"), [] {
        OpenFileKlt();
        OpenFileInd();
        MDIRashi* main = MDIRashi::current();
        CheckRetzifutHeshboniot(1, main ? main->Prg1() : nullptr);
    });
    RegisterWindow(QStringLiteral("BdkKfilutHozaot"), [] { CheckKfilutAsmachtaot(1); });
    // A month transferred again that another station did meanwhile is done
    // at the entry when the journal holds its lines.
    SetMonthAgainLinesLook(MonthAgainLinesInJournal);
}

} // namespace kem
