// The handlers of the printouts menu and the income-tax menu of the main
// window.
#include "issuing/mdlMismachim.h"
#include "masterdata/globals.h"
#include "masterdata/indexglobals.h"
#include "masterdata/frmTezoogatIndex.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/sysaccounts.h"
#include "shared/transfermark.h"
#include "shared/windowregistry.h"
#include "shell/Guards.h"
#include "shell/MDIRashi.h"
#include "shell/MenuChecks.h"
#include "shell/globals.h"

namespace kem {

// ---- Documents and open amounts ------------------------------------------------

void MDIRashi::mnuHadpasatMismachim_Click() {
    PicRLock();
    gHadpasaMode = 1;
    HideMenusForForm();
    showWindow("frmHadpasatMismach");
}

void MDIRashi::mnuDohKlitaMismachim_Click() {
    PicRLock();
    gHadpasaMode = 2;
    HideMenusForForm();
    unloadChild("frmHadpasatMismach");
    showWindow("frmHadpasatMismach");
}

// The lists of open amounts manage the menus themselves; the menu items
// only clear the start-up chain of checks and set the list's mode.
void MDIRashi::openAmounts(int& mode, int value, const char* form, bool clearStartupCheck) {
    if (clearStartupCheck) gStartupCheck = false;
    mode = value;
    runAction(form);
}

void MDIRashi::PerutSchoomiKupaPtoohim_Click() { openAmounts(gKupaMode, 2, "frmPeraonKupa"); }
void MDIRashi::SgiratSchoomiKupa_Click() { openAmounts(gKupaMode, 3, "frmPeraonKupa"); }
void MDIRashi::PtihatSchoomiKupa_Click() { openAmounts(gKupaMode, 4, "frmPeraonKupa"); }
void MDIRashi::PerutSchoomiKbzPtoohim_Click() { openAmounts(gKbzMode, 2, "frmBdkKBZ", true); }
void MDIRashi::SgiratSchoomiKBZ_Click() { openAmounts(gBdkKbzMode, 3, "frmBdkKBZ", true); }
void MDIRashi::PtihatSchoomiKBZ_Click() { openAmounts(gBdkKbzMode, 4, "frmBdkKBZ", true); }
void MDIRashi::PerutSchoomiIskaPtoohim_Click() { openAmounts(gIskaMode, 2, "frmBdkIska"); }
void MDIRashi::SgiratSchoomiISKA_Click() { openAmounts(gIskaMode, 3, "frmBdkIska"); }
void MDIRashi::PtihatSchoomiISKA_Click() { openAmounts(gIskaMode, 4, "frmBdkIska"); }

void MDIRashi::MaftehotHachnasot_Click() { runAction("MaftehotHachnasot"); }
void MDIRashi::PratimMekuzarim_Click() { runAction("PratimMekuzarim"); }

void MDIRashi::Katalogi_Click() {
    if (!OpenShanaMismachim()) return;
    runAction("Katalogi");
}

// ---- Income and expense book, profit and loss, VAT and advances -------------------

void MDIRashi::reportItem(const char* form) {
    if (!kltHasData()) return;
    PicRLock();
    sizeOff();
    showWindow(form);
}

void MDIRashi::pTakTash_Click() {
    if (!kltHasData()) return;
    PicRLock();
    showLockedWindow("frmHadpasatTakTash");
}

void MDIRashi::pKartesetTakTash_Click() {
    if (!kltHasData()) return;
    OpenFileInd();
    OpenFileKlt();
    if (!KltMonthCheck()) return;
    PicRLock();
    sizeOff();
    showWindow("frmHdpKartisRVEX_All");
}

void MDIRashi::pKartisRVEX_Click() {
    if (!kltHasData()) return;
    PicRLock();
    showLockedWindow("frmHdpKartisRVEX");
}

void MDIRashi::pIndexTakTash_Click() {
    PicRLock();
    sizeOff();
    gIndPrintMode = true;
    OpenFileInd();
    if (gIndCount > 0) {
        gIndFormMode = 0;
        frmTezoogatIndex::ShowIndex(this);
        return;
    }
    createIndFromPrevYear();
    OpenFileKlt();
    OpenFileMam();
}

void MDIRashi::pDohHashvaatiRV_Click() { reportItem("frmHdpRvH"); }

void MDIRashi::rvItem(bool workPapers, int structure) {
    if (!kltHasData()) return;
    PicRLock();
    sizeOff();
    gRvWorkPapers = workPapers;
    if (structure >= 0) gRvStructure = structure;
    showWindow("frmHdpRV");
}

void MDIRashi::pRvRagil_Click() { rvItem(false, 0); }
void MDIRashi::pRvMishari_Click() { rvItem(false, 1); }
void MDIRashi::pRvWp_Click() { rvItem(true, -1); }

void MDIRashi::pRv6111_Click() {
    PicRLock();
    sizeOff();
    gRv6111Mode = true;
    gRvWorkingPapers = false;
    showWindow("frmKodForTofes6111");
}

void MDIRashi::pMamTkoofati_Click() { reportItem("frmHdpMam"); }
void MDIRashi::pMamHashvaati_Click() { reportItem("frmHdpMamCompare"); }
void MDIRashi::pMikdamotTkoofati_Click() { reportItem("frmHdpMikdamotMH"); }
void MDIRashi::pMikdamotHashvaati_Click() { reportItem("frmHdpMikdamotCompare"); }

// ---- Withholding tax ----------------------------------------------------------------

void MDIRashi::makorItem(bool suppliers, int mode, int report, bool karteset, bool openFile, const char* form) {
    CheckIndexHasKind(suppliers ? 1 : 0);
    if (gCancelAction) return;
    if (suppliers)
        CheckNbsHasData();
    else
        CheckKlkHasData();
    if (gCancelAction) return;
    PicRLock();
    sizeOff();
    gMakorKind = suppliers ? 2 : 1;
    if (mode) gMakorMode = mode;
    if (report >= 0) gMakorReport = report;
    if (karteset) gMakorKarteset = true;
    if (openFile) OpenFileNikooiMakor();
    showWindow(form);
}

void MDIRashi::nlDohKlitaHodshi_Click() { makorItem(false, 2, 1, false, false, "frmKltMakor"); }
void MDIRashi::nlPerutForMikdamot_Click() { makorItem(false, 2, 2, false, false, "frmKltMakor"); }
void MDIRashi::nlRikuzMasMakor_Click() { makorItem(false, 0, -1, false, true, "frmHdpRikuzMakor"); }
void MDIRashi::nlKartesetMasMakor_Click() { makorItem(false, 2, 0, true, false, "frmKltMakor"); }
void MDIRashi::nIshoorMeyazeg_Click() { makorItem(false, 2, -1, false, true, "frmIshoorNL"); }
void MDIRashi::nsDohKlitaHodshi_Click() { makorItem(true, 2, 1, false, false, "frmKltMakor"); }
void MDIRashi::nsPerutForTofes102_Click() { makorItem(true, 2, 2, false, false, "frmKltMakor"); }
void MDIRashi::nslRikuzMasMakor_Click() { makorItem(true, 0, -1, false, true, "frmHdpRikuzMakor"); }
void MDIRashi::nsKartesetMasMakor_Click() { makorItem(true, 2, 0, true, false, "frmKltMakor"); }
void MDIRashi::Hdp857_Click() { makorItem(true, 2, -1, false, true, "Frm857"); }

void MDIRashi::Hafakat856_Click() {
    if (!Form856PreCheck()) return;
    PicRLock();
    sizeOff();
    showWindow("frm856");
}

// ---- Customers, suppliers and other accounts --------------------------------------------

void MDIRashi::itrotItem(int mode, int kind, int subKind, bool needKlt, bool rechain) {
    if (needKlt) {
        if (!kltHasData()) return;
    }
    if (!CheckLkhHasAccounts()) return;
    if (rechain) runMiunLK();
    gItrotMode = mode;
    gLakoachKind = kind;
    if (subKind >= 0) gItrotSubKind = subKind;
    PicRLock();
    showLockedWindow("frmHdpItrot");
}

void MDIRashi::pIndexCust_Click() { itrotItem(1, 0, -1, false, false); }
void MDIRashi::pIndexSP_Click() { itrotItem(1, 1, -1, false, false); }
void MDIRashi::pIndexBank_Click() { itrotItem(1, 2, -1, false, false); }
void MDIRashi::pIndexAshrai_Click() { itrotItem(1, 3, -1, false, false); }
void MDIRashi::pIndexKollel_Click() { itrotItem(1, 4, -1, false, false); }
void MDIRashi::pItrotCust_Click() { itrotItem(2, 0, 0, true, true); }
void MDIRashi::pItrotSP_Click() { itrotItem(2, 1, 0, true, true); }
void MDIRashi::pItrotBank_Click() { itrotItem(2, 2, 0, true, true); }
void MDIRashi::pItrotAshrai_Click() { itrotItem(2, 3, 0, true, true); }
void MDIRashi::pItrotKollel_Click() { itrotItem(2, 4, 0, true, true); }
void MDIRashi::pPerutKbzPerCust_Click() { itrotItem(2, 0, 3, true, false); }
void MDIRashi::pPerutPk_Click() { itrotItem(2, 0, 1, true, false); }
void MDIRashi::pPerutHz_Click() { itrotItem(2, 0, 2, true, false); }

void MDIRashi::pKartesetCust_All_Click() {
    if (!kltHasData()) return;
    if (!CheckLkhHasAccounts()) return;
    runMiunLK();
    OpenFileInd();
    OpenFileKlt();
    if (!KltMonthCheck()) return;
    PicRLock();
    sizeOff();
    LinkKodimToIndex();
    FindSystemIndexAccounts();
    WarnUntransferredDocs();
    showWindow("frmHdpKartisLK_All");
}

void MDIRashi::pKartesetCust_Click() {
    if (!CheckLkhHasAccounts()) return;
    runMiunLK();
    PicRLock();
    sizeOff();
    if (gSysAccIska == 0 || gSysAccKzmanit == 0) {
        LinkKodimToIndex();
        FindSystemIndexAccounts();
    }
    WarnUntransferredDocs();
    showLockedWindow("frmHdpKartisLK");
}

void MDIRashi::custHashvaati(int kind) {
    if (!kltHasData()) return;
    LoadIndexTypes();
    LinkKodimToIndex();
    FindSystemIndexAccounts();
    if (kind != 0 && !BuiltInAccountCheck(kind)) return;
    if (!CheckLkhHasAccounts()) return;
    PicRLock();
    sizeOff();
    gCustHashvaatiKind = kind;
    showWindow("frmHdpCustH");
}

void MDIRashi::pCustHashvaati_Click() { custHashvaati(0); }
void MDIRashi::pCustHashvaatiPK_Click() { custHashvaati(1); }
void MDIRashi::pCustHashvaatiHZ_Click() { custHashvaati(2); }

// ---- Labels and the trial balance --------------------------------------------------------

void MDIRashi::mnuHagdarotMadbekot_Click() {
    if (!CheckLkhHasAccounts()) return;
    PicRLock();
    sizeOff();
    showWindow("frmHagdaratMadbekot");
}

void MDIRashi::mnuHadpasatMadbekot_Click() {
    if (!kltHasData()) return;
    if (!CheckLkhHasAccounts()) return;
    PicRLock();
    sizeOff();
    showWindow("frmHadpasatMadbekot");
}

void MDIRashi::MazanBohan_Click() {
    // An empty journal gives no trial balance, as with the other reports.
    if (!kltHasData()) return;
    // Nor does a month whose transfer into the journal was cut off go
    // into it untold.
    TellCutTransfers();
    if (!OpenRegisteredWindow(QStringLiteral("frmHdpMB"))) {
        notAvailable();
        return;
    }
    HideMenusForForm();
    sizeOff();
}

// ---- Income tax: depreciation, vehicles, capital gains ----------------------------------

// Opens the asset register of the kind; false with the message when the
// asset register cannot be opened here.
bool MDIRashi::assetRegister(int phatKind) {
    gPhatKind = phatKind;
    if (!GetMenuServices().OpenFileRnp) {
        notAvailable();
        return false;
    }
    return true;
}

void MDIRashi::phatEntry(int phatKind, bool initial) {
    if (!assetRegister(phatKind)) return;
    MenuServices& s = GetMenuServices();
    s.OpenFileRnp();
    if (s.OpenPhatFiles) s.OpenPhatFiles();
    PicRLock();
    HideMenusForForm();
    sizeOff();
    if (initial) gPhatPrevYearData = false;
    showWindow("frmKlitaPhat");
}

void MDIRashi::phatPrint(int phatKind) {
    gCallerFormName.clear();
    if (!assetRegister(phatKind)) return;
    MenuServices& s = GetMenuServices();
    if (!FixedAssetGuard(s.OpenFileRnp())) return;
    if (s.OpenPhatFiles) s.OpenPhatFiles();
    PicRLock();
    HideMenusForForm();
    sizeOff();
    showWindow("frmHdpPhat");
}

void MDIRashi::IdkunTofesPhatMH_Click() { phatEntry(0, false); }
void MDIRashi::IdkunTofesPhatSF_Click() { phatEntry(1, false); }
void MDIRashi::KlitaTofesPhatMH_Click() { phatEntry(0, true); }
void MDIRashi::KlitaTofesPhatSF_Click() { phatEntry(1, true); }
void MDIRashi::HdpTofesPhatMH_Click() { phatPrint(0); }
void MDIRashi::HdpTofesPhatSF_Click() { phatPrint(1); }
void MDIRashi::HdpNikooiPhat_Click() { phatPrint(2); }

void MDIRashi::IdkunKvuzotPhat_Click() {
    if (auto& rkp = GetMenuServices().OpenFileRkp) rkp();
    PicRLock();
    HideMenusForForm();
    sizeOff();
    showModal("frmIdkunKvuzotPhat", After::Picture);
}

void MDIRashi::HatamatRechev_Click() {
    if (!VehicleYearAllowed()) return;
    if (!assetRegister(0)) return;
    MenuServices& s = GetMenuServices();
    s.OpenFileRnp();
    if (s.OpenPhatFiles) s.OpenPhatFiles();
    PicRLock();
    HideMenusForForm();
    sizeOff();
    showWindow("frmHatamatRechev");
}

void MDIRashi::hdpPerutRvHon_Click() {
    if (!assetRegister(0)) return;
    MenuServices& s = GetMenuServices();
    if (!FixedAssetGuard(s.OpenFileRnp())) return;
    PicRLock();
    if (s.PrintPerutRvHon) {
        s.PrintPerutRvHon();
        return;
    }
    notAvailable();
    BackToMainMenu();
}

} // namespace kem
