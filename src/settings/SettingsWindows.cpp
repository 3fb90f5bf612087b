// Registration of the settings windows and printouts by their form names,
// and of the creation of missing settings grid files.
#include "settings/documentsettings.h"
#include "settings/frmFonts.h"
#include "settings/frmHagdarotHatima.h"
#include "settings/frmHagdarotKlaliotMismach.h"
#include "settings/frmHagdarotLogo.h"
#include "settings/frmHagdarotOsekMorshe.h"
#include "settings/frmHagdarotShnatiKlali.h"
#include "settings/frmMadbekot.h"
#include "settings/frmMisparRishon.h"
#include "settings/settingsgridforms.h"
#include "settings/settingsgrids.h"
#include "settings/settingsprint.h"
#include "shared/tikhooks.h"
#include "shared/windowregistry.h"

namespace kem {

// Connects the settings module to the rest of the program by filling in hooks and a table of
// names, so that callers need not include the settings headers. It has to run before a business
// file needs one of the grid files or a window is asked for by name.
void RegisterSettingsHooks() {
    TikHooks& h = GetTikHooks();
    h.CreateGridFileGh = CreateGridFileGh;
    h.CreateGridFileGp = CreateGridFileGp;
    h.CreateGridFileGktl = CreateGridFileGktl;

    // The string is the key a window is found by, so renaming a class must not change it unless
    // the callers change too.
    RegisterWindow(QStringLiteral("frmMisparRishon"), frmMisparRishon::ShowMisparRishon);
    RegisterWindow(QStringLiteral("frmHagdarotHachnasot"), frmHagdarotHachnasot::ShowHachnasot);
    RegisterWindow(QStringLiteral("frmHagdarotPratimMekuzarim"), frmHagdarotPratimMekuzarim::ShowPratimMekuzarim);
    RegisterWindow(QStringLiteral("frmHagdarotKtl"), frmHagdarotKtl::ShowKtl);
    // These three names without the frm prefix lead straight to a print routine and not to a
    // settings window.
    RegisterWindow(QStringLiteral("MaftehotHachnasot"), PrintMaftehotHachnasot);
    RegisterWindow(QStringLiteral("PratimMekuzarim"), PrintPratimMekuzarim);
    RegisterWindow(QStringLiteral("Katalogi"), PrintKatalogi);
    // Where Open() is wrapped in a lambda, the handler returns nothing, and a result of Open() is
    // dropped.
    RegisterWindow(QStringLiteral("frmFonts"), [] { frmFonts::Open(); });
    RegisterWindow(QStringLiteral("frmHagdarotLogo"), frmHagdarotLogo::ShowLogo);
    RegisterWindow(QStringLiteral("frmHagdarotOsekMorshe"), [] { frmHagdarotOsekMorshe::Open(); });
    RegisterWindow(QStringLiteral("frmHagdarotKlaliotMismach"), [] { frmHagdarotKlaliotMismach::Open(); });
    RegisterWindow(QStringLiteral("frmHagdarotHatima"), frmHagdarotHatima::ShowHatima);
    RegisterWindow(QStringLiteral("frmHagdarotShnatiKlali"), [] { frmHagdarotShnatiKlali::Open(); });
    RegisterWindow(QStringLiteral("frmHagdaratMadbekot"), [] { frmHagdaratMadbekot::Open(); });
    RegisterWindow(QStringLiteral("frmHadpasatMadbekot"), [] { frmHadpasatMadbekot::Open(); });
}

} // namespace kem
