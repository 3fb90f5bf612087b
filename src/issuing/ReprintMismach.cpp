// Showing a saved document again: the lists that show documents or their
// movements open one document in the document printing window.
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "shared/docprintlink.h"
#include "shared/globals.h"

namespace kem {

// Kinds outside 1 to 12 are dropped silently, including the 0 that MismachKindOfMovement gives for
// a movement without a document. The kind's settings record is read first, because the first
// number comes from it. The same trimmed number goes in as both ends of the range, so one document
// is shown.
void ReprintMismach(int kind, const QString& number) {
    if (kind < 1 || kind > 12) return;
    gMismachKind = kind;
    OpenFileHms();
    gHmsFile.read(kind, gRecHms);
    gFirstMismachNumber = gRecHms.firstNumber;
    gMismachCopies = 1;
    gMismachLayout = MismachLayoutOf(kind);
    OpenMismachKind(kind);
    RecountMismachFiles();
    MismachPrintRequest request;
    request.txtFromNumber = number.trimmed();
    request.txtToNumber = number.trimmed();
    request.txtOtek = QStringLiteral("1");
    gHadpasaMode = 1;
    LoadMismachRemarks();
    PrintMismachim(request);
    gPrintAfterSave = false;
}

int MismachKindOfMovement(int sourceKind) {
    switch (sourceKind) {
    case kTnaHeshKabPayment: return kMismachHeshKab;
    case kTnaHafkada: return kMismachHafkada;
    case kTnaTM: return kMismachTM;
    case kTnaShovarPayment: return kMismachShovar;
    // Other sources are their own kind number: 12 stays 12, while 0, 13, 10 and 11 give 0.
    default: return (sourceKind >= 1 && sourceKind <= 12 && sourceKind != 10 && sourceKind != 11) ? sourceKind : 0;
    }
}

void ReprintMismachOfMovement(int sourceKind, const QString& number) {
    ReprintMismach(MismachKindOfMovement(sourceKind), number);
}

} // namespace kem
