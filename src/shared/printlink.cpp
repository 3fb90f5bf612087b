#include "shared/printlink.h"

namespace kem {
namespace {
ReportPrintLink* gPrintLink = nullptr;
}

void SetReportPrintLink(ReportPrintLink* link) { gPrintLink = link; }
ReportPrintLink* GetReportPrintLink() { return gPrintLink; }

} // namespace kem
