#include "reports/ReportsWindows.h"

#include "shared/windowregistry.h"

namespace kem {

void RegisterReportsWindows() {
}

} // namespace kem
