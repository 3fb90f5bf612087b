/*
 * Connects document printing to the program's window registry and service hooks. The lambdas read
 * gOptZeva and reach the print window when called, not at registration.
 */
#include "docprint/DocPrintWindows.h"

#include "docprint/frmHadpasatMismach.h"
#include "docprint/globals.h"
#include "printengine/ReportAdapters.h"
#include "shared/docprintlink.h"
#include "shared/windowregistry.h"

namespace kem {

void RegisterDocPrintWindows() {
    RegisterWindow(QStringLiteral("frmHadpasatMismach"), [] { frmHadpasatMismach::OpenFromMenu(); });
    SetMismachPrintHandler([](const MismachPrintRequest& r) { frmHadpasatMismach::PrintRequested(r); });
    SetZevaOptionHandler([] { return gOptZeva; });
}

} // namespace kem
