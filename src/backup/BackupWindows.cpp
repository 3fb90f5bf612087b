#include "backup/BackupWindows.h"

#include "backup/frmGibKemwin_Zip.h"
#include "backup/mdlBdikot.h"
#include "backup/mdlIndexCopy.h"
#include "backup/mdlKvatzimPgumim.h"
#include "backup/mdlMehikot.h"
#include "backup/mdlShihzurim.h"
#include "backup/mdlTyoota.h"
#include "shared/windowregistry.h"

namespace kem {

void RegisterBackupWindows() {
    RegisterWindow(QStringLiteral("frmGibKemwin_Zip"), [] { frmGibKemwin_Zip::Show(); });

    // The service utilities of the main menu.
    const struct {
        const char* name;
        void (*run)();
    } actions[] = {
        {"ShihzoorFirstNumklt", ShihzoorFirstNumklt},
        {"ShihzoorTfasim", ShihzoorTfasim},
        {"ShihzurTavlatLekuot", ShihzurTavlatLekuot},
        {"ShihzurMishniHeshkab", ShihzurMishniHeshkab},
        {"miunRV", miunRV},
        {"miunLK", miunLK},
        {"HaatakatKodim6111_SK", HaatakatKodim6111_SK},
        {"HaatakatKodim6111_Other", HaatakatKodim6111_Other},
        {"CloseKbzMeupas", CloseKbzMeupas},
        {"IpusTaarifLakoha", IpusTaarifLakoha},
        {"MehikatTyootaEfes", MehikatTyootaEfes},
        {"MehikatTyootaChoose", MehikatTyootaChoose},
        {"MehikatInd", MehikatInd},
        {"MehikatLkh", MehikatLkh},
        {"Mehikat_Motam", Mehikat_Motam},
        {"BdikatAhooziMam", BdikatAhooziMam},
        {"BdikatPkHz", BdikatPkHz},
        {"BdikatKvatzimPgumim", BdikatKvatzimPgumim},
    };
    for (const auto& a : actions) RegisterWindow(QString::fromLatin1(a.name), a.run);
    // The repairs that a station may leave half done, finished at the next entry.
    RegisterBdikotRepairs();
    RegisterIndexCopyRepairs();
    RegisterShihzurimRepairs();
    RegisterMehikotRepairs();
    // The year opening checks the document files too.
    SetYearFileDamageSource(FindDocumentFileDamage);

    MenuServices& services = GetMenuServices();
    services.CreateLkhFromPrevYear = CreateLkhFromPrevYear;
    services.CreateIndFromPrevYear = CreateIndFromPrevYear;
    services.miunLK = RunMiunLK;
}

} // namespace kem
