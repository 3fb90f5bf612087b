#pragma once
// Services of the main window that other parts of the program supply, and
// the list of what no folder supplies yet.
//
// Registered by RegisterHelpHandlers (mdlHelp.h): ShowContextHelp,
// ShowHelpBook, SetHelpCaption, ShowTizkorot, EndFormResize, SaveFormSize.
// Registered with document issuing (app/ProgramServices.cpp): HafakaAfterPrint
// (frmHafaka renews the last customer's details, fxCustParameters1, and
// enables txtAvur1 for the next document on the return from a print preview).
//
// Registered by RegisterCardsWindows (cards/CardsWindows.h): the single card
// chooser frmHdpKartisLK, the group ledger cards frmHdpKartisLK_All, the
// customer ledger card frmShowKartis_LK, which other windows open by name
// for gChosenLakoach, the income and expense book frmHadpasatTakTash, the
// account card chooser frmHdpKartisRVEX and the account card
// frmShowKartis_RVEX (gKartisRvexAccount, also the preview's ShowKartisRvex)
// and the printed cards of all accounts frmHdpKartisRVEX_All.
//
// Windows and actions that the menu handlers open by name through the
// window registry (shared/windowregistry.h). Until a folder registers one,
// its menu item says that it is not available yet and the main menu comes
// back. kUnwiredWindows is the list of those names no folder registers yet;
// a folder that registers one removes it here. The journal (RegisterJournalWindows)
// registers frmTakTash, frmRishumHakzaa and the service checks BdkRezifoot
// and BdkKfilutHozaot.
//
// The document settings (RegisterSettingsHooks, settings/documentsettings.h)
// register frmMisparRishon, frmHagdarotHachnasot, frmHagdarotPratimMekuzarim,
// frmHagdarotKtl, frmFonts, frmHagdarotLogo, frmHagdarotOsekMorshe,
// frmHagdarotKlaliotMismach, frmHagdarotShnatiKlali, frmHagdaratMadbekot,
// frmHadpasatMadbekot and the printed tables MaftehotHachnasot,
// PratimMekuzarim and Katalogi.
//
// The lists of open amounts (RegisterCollectionsWindows,
// collections/CollectionsWindows.h) register frmPeraonKupa, frmBdkKBZ and
// frmBdkIska, and the pickers that the issuing window opens for a tax
// invoice/receipt, frmPeraonIska and frmPeraonKbz, with the bank list
// frmKodBank of its payments grid.
//
// The financial reports (RegisterReportsWindows, reports/ReportsWindows.h)
// register frmHdpRV, frmHagdarotShnatiRV, frmKltRemark, frmHdpRvH,
// frmHdpCustH, frmHdpMB and frmHdpItrot.
//
// Menu services (GetMenuServices): CreateLkhFromPrevYear,
// CreateIndFromPrevYear and miunLK are registered by data maintenance
// (RegisterBackupWindows); OpenFileRnp, OpenFileRkp, OpenPhatFiles and the
// capital-gains print PrintPerutRvHon by the fixed assets
// (RegisterAssetsWindows, which also registers frmMadad, frmKlitaPhat,
// frmIdkunKvuzotPhat, frmHdpPhat, frmHatamatRechev, the sale wizard
// frmMechiratNeches and the tax-year settings frmHagdarotShnatMas).
//
// Registered by RegisterForm6111Windows (form6111/Form6111Windows.h): the
// coding window frmKodForTofes6111, the code chooser frmShowTofes6111 (also
// the index window's form-6111 picker), the capital-gain and stock amounts
// frmRH, the printout of splits PrintPizul, the general details
// frmIdkunKlali6111 with the branch chooser frmAnaf, the coding window's
// outputs (the form's printout and file, the profit and loss by codes), the
// reconciliation entry window frmKlitaMotam and its annual settings
// frmHagdarotShnatiMotam.
//
// Registered by RegisterDocPrintWindows (docprint/DocPrintWindows.h): the
// window frmHadpasatMismach, the print of saved documents through it
// (shared/docprintlink.h) and the colour option of SetPrintStyle.
//
// No window sets the program password or a file's password yet; the store
// (PasswordStore.h) offers setProgram and setTik for it.
#include <array>
#include <functional>

#include <QString>

class QWidget;

namespace kem {

// Form names the menus open that no folder registers yet. Every window of the
// program is registered by its folder now; a window added later that is not
// yet registered goes here until its folder registers it.
inline constexpr std::array<const char*, 0> kUnwiredWindows{};

struct ShellHandlers {
    std::function<void()> ShowTizkorot;
    std::function<void(const QString&)> SetHelpCaption;
    std::function<void()> HafakaAfterPrint;
    std::function<void(int topic, bool modal)> ShowContextHelp;
    std::function<void()> ShowHelpBook;
    std::function<void()> EndFormResize;
    std::function<void(QWidget*)> SaveFormSize;
};

ShellHandlers& GetShellHandlers();

} // namespace kem
