#include "docprint/Letterhead.h"

#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"

namespace kem {

// The letterheads themselves come with their own change; until then the
// document starts at the top margin.
void PrintLetterheadPicture() { ReportEngine().sCurrentY(ReportEngine().gtTopMargin()); }

void PrintLetterheadText(bool printSemel, const QString& folder) {
    (void)printSemel;
    (void)folder;
    ReportEngine().sCurrentY(ReportEngine().gtTopMargin());
}

} // namespace kem
