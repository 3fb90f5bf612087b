#pragma once
// Services of the main window that other parts of the program supply, and
// the list of what no folder supplies yet.
//
// Registered by RegisterHelpHandlers (mdlHelp.h): ShowContextHelp,
// ShowHelpBook, SetHelpCaption, ShowTizkorot, EndFormResize, SaveFormSize.
// Not registered yet: HafakaAfterPrint (frmHafaka renews the last
// customer's details, fxCustParameters1, and enables txtAvur1 for the next
// document on the return from a print preview).
//
// Windows and actions that the menu handlers open by name through the
// window registry (shared/windowregistry.h). Until a folder registers one,
// its menu item says that it is not available yet and the main menu comes
// back. kUnwiredWindows is the list of those names no folder registers yet;
// a folder that registers one removes it here. RegisterVatWindows
// (vat/VatWindows.h) registers frmHdpMam, frmHdpMamCompare, frmHdpMikdamotMH,
// frmHdpMikdamotCompare and frmShootafim; RegisterWithholdingWindows
// (withholding/WithholdingWindows.h) registers frmKltMakor and frmHdpRikuzMakor.
//
// The document settings (RegisterSettingsHooks, settings/documentsettings.h)
// register frmMisparRishon, frmHagdarotHachnasot, frmHagdarotPratimMekuzarim,
// frmHagdarotKtl and the printed tables MaftehotHachnasot, PratimMekuzarim and
// Katalogi.
//
// Menu services (GetMenuServices) not registered yet, and what the handlers
// do without them: CreateLkhFromPrevYear (no copy is offered),
// CreateIndFromPrevYear (the index editor opens without the offer), miunLK
// (the customer chains are rebuilt by RecalcItrotLK), OpenFileRnp, OpenFileRkp,
// OpenPhatFiles, PrintPerutRvHon (the depreciation and capital-gains items
// are not available).
//
// Registered by RegisterDocPrintWindows (docprint/DocPrintWindows.h): the
// window frmHadpasatMismach, the print of saved documents through it
// (docprint/DocPrintLink.h) and the colour option of SetPrintStyle.
//
// No window sets the program password or a file's password yet; the store
// (PasswordStore.h) offers setProgram and setTik for it.
#include <functional>

#include <QString>

class QWidget;

namespace kem {

inline constexpr const char* kUnwiredWindows[] = {
    // document issuing
    "frmHafaka", "frmAutoMismach", "frmAvur", "frmRishumHakzaa",
    // journal, withholding, reconciliation, indices, uniform structure, double entry
    "frmTakTash", "frmIshoorNL", "Frm857", "frm856", "frmKlitaMotam",
    "frmMadad", "frmOpenFormat", "frmMimshak1", "frmTnuotKfula",
    // form 6111 and profit and loss
    "frmIdkunKlali6111", "frmRH", "PrintPizul", "frmKodForTofes6111", "frmKltRemark", "frmHdpRV", "frmHdpRvH",
    // settings
    "frmHagdarotLogo", "frmHagdarotShnatiKlali", "frmHagdarotShnatiRV", "frmHagdarotShnatiMotam",
    "frmHagdarotKlaliotMismach", "frmHagdarotOsekMorshe", "frmFonts", "frmHagdarotShnatMas",
    "frmHagdaratMadbekot", "frmHadpasatMadbekot",
    // open amounts, book and cards, balances, VAT and advances, trial balance
    "frmPeraonKupa", "frmBdkKBZ", "frmBdkIska", "frmHadpasatTakTash",
    "frmHdpKartisRVEX_All", "frmHdpKartisRVEX", "frmHdpItrot", "frmHdpKartisLK_All", "frmHdpKartisLK",
    "frmHdpCustH", "frmHdpMB",
    // fixed assets
    "frmKlitaPhat", "frmHdpPhat", "frmIdkunKvuzotPhat", "frmHatamatRechev",
    // backup and data maintenance
    "ShihzoorFirstNumklt", "ShihzoorTfasim", "ShihzurTavlatLekuot", "miunRV", "miunLK",
    "HaatakatKodim6111_SK", "HaatakatKodim6111_Other", "CloseKbzMeupas", "ShihzurMishniHeshkab",
    "IpusTaarifLakoha", "MehikatTyootaEfes", "MehikatTyootaChoose", "MehikatInd", "MehikatLkh", "Mehikat_Motam",
    "BdikatAhooziMam", "BdkRezifoot", "BdkKfilutHozaot", "BdikatPkHz",
};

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
