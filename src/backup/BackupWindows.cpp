#include "backup/BackupWindows.h"

#include "shared/windowregistry.h"

namespace kem {

void RegisterBackupWindows() {
}

} // namespace kem
