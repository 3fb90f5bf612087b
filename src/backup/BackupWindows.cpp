#include "backup/BackupWindows.h"

#include "backup/frmGibKemwin_Zip.h"
#include "shared/windowregistry.h"

namespace kem {

void RegisterBackupWindows() {
    RegisterWindow(QStringLiteral("frmGibKemwin_Zip"), [] { frmGibKemwin_Zip::Show(); });
}

} // namespace kem
