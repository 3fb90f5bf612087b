#pragma once
// The main window: an MDI frame, right to left, with the twelve top menus,
// the progress bar Prg1 and the background picture frmPicRashi. Loading it
// (MDIForm_Load) performs the whole start-up; closing it ends the program.
// It is the main-window link of the shared and master-data routines.
#include <functional>

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include "masterdata/MasterDataLink.h"
#include "shared/tikhooks.h"
#include "shell/frmMavar.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace kem {

class ProgressBar;
class frmMavar;
struct MenuEntry;
class frmPicRashi;

class MDIRashi : public QMainWindow, public MainWindowLink, public MasterDataLink {
    Q_OBJECT
public:
    explicit MDIRashi(QWidget* parent = nullptr);
    ~MDIRashi() override;

    // The main window of the program, nullptr when none exists.
    static MDIRashi* current();

    // The start-up. The program has ended when ended() is true afterwards.
    void MDIForm_Load();
    bool ended() const { return ended_; }

    // ---- Menus ---------------------------------------------------------------
    // Top menu i (0..11), as its menu-bar action.
    QAction* Rashi(int i) const { return rashi_[i]; }
    // A menu item or submenu by its name ("Hafaka(2)", "mnuMavarOther").
    QAction* menuItem(const QString& name) const { return items_.value(name); }
    QMenu* topMenu(int i) const { return menus_[i]; }
    void setSizeMenuEnabled(bool on);

    void HideMenusForForm() override;
    void BackToMainMenu() override;
    void SetMenusByModules() override;
    void DisableMainMenus() override;
    void EnableMainMenus() override;
    void AfterPrintPreview();
    void PicRLock();

    // ---- Handlers of the main menu ----------------------------------------------
    // One per menu item, named after it (mnuKBZ is handled by mnuKbz_Click).
    // Other windows call several of them to switch from one piece of work to
    // another; such a call behaves exactly as the menu item.
    void mnuMavarOther_Click();
    void mnuHKM_Click();
    void OdotMH_Click();
    void mnuIska_Click(); void mnuHeshKab_Click(); void mnuKbz_Click(); void mnuHesh_Click();
    void mnuKabala_Click(); void mnuTM_Click(); void mnuThIska_Click(); void mnuTzIska_Click();
    void mnuThMas_Click(); void mnuTzMas_Click(); void mnuHafkadaBankChecks_Click();
    void mnuHafkadaBankMezuman_Click(); void mnuHafkadaAshrai_Click(); void mnuHozaa_Click();
    void mnuShovarPK_Click(); void mnuShovarHZ_Click(); void AutoIska_FromTaarif_Click();
    void AutoHeshKab_FromKbz_Click(); void mnuMimshakKfula_Click(); void BakashatMisparHakzaa_Click();
    void RishumMisparHakzaa_Click(); void kTakTash_Click(); void kIndexTakTash_Click(); void kNikooiCust_Click();
    void kNikooiSupplier_Click(); void mnuChooseCust_Click(); void mnuAddCust_Click(); void mnuChooseSapak_Click();
    void mnuAddSapak_Click(); void mnuChooseBank_Click(); void mnuAddBank_Click(); void mnuChooseAshrai_Click();
    void mnuAddAshrai_Click(); void mnuChooseMazan_Click(); void mnuAddMazan_Click();
    void mnuChooseIndexKollel_Click(); void mnuHataama_Click(); void Tofes6111_Klali_Click(); void RvHon_Click();
    void PrintPizul_Click(); void PrintTofes6111_Click(); void pr6111_Click(); void Madadim_Click();
    void OpenFormat_Click(); void kRemark_Click(); void Tizkorot_Click(); void mnuHadpasatMismachim_Click();
    void mnuDohKlitaMismachim_Click(); void PerutSchoomiKupaPtoohim_Click(); void SgiratSchoomiKupa_Click();
    void PtihatSchoomiKupa_Click(); void PerutSchoomiKbzPtoohim_Click(); void SgiratSchoomiKBZ_Click();
    void PtihatSchoomiKBZ_Click(); void PerutSchoomiIskaPtoohim_Click(); void SgiratSchoomiISKA_Click();
    void PtihatSchoomiISKA_Click(); void MaftehotHachnasot_Click(); void PratimMekuzarim_Click();
    void Katalogi_Click(); void pTakTash_Click(); void pKartesetTakTash_Click(); void pKartisRVEX_Click();
    void pIndexTakTash_Click(); void pDohHashvaatiRV_Click(); void pRvRagil_Click(); void pRvMishari_Click();
    void pRv6111_Click(); void pRvWp_Click(); void pMamTkoofati_Click(); void pMamHashvaati_Click();
    void pMikdamotTkoofati_Click(); void pMikdamotHashvaati_Click(); void nlDohKlitaHodshi_Click();
    void nlPerutForMikdamot_Click(); void nlRikuzMasMakor_Click(); void nlKartesetMasMakor_Click();
    void nIshoorMeyazeg_Click(); void nsDohKlitaHodshi_Click(); void nsPerutForTofes102_Click();
    void nslRikuzMasMakor_Click(); void nsKartesetMasMakor_Click(); void Hdp857_Click(); void Hafakat856_Click();
    void pIndexCust_Click(); void pIndexSP_Click(); void pIndexBank_Click(); void pIndexAshrai_Click();
    void pIndexKollel_Click(); void pItrotCust_Click(); void pItrotSP_Click(); void pItrotBank_Click();
    void pItrotAshrai_Click(); void pItrotKollel_Click(); void pPerutKbzPerCust_Click(); void pPerutPk_Click();
    void pPerutHz_Click(); void pKartesetCust_All_Click(); void pKartesetCust_Click(); void pCustHashvaati_Click();
    void pCustHashvaatiPK_Click(); void pCustHashvaatiHZ_Click(); void mnuHagdarotMadbekot_Click();
    void mnuHadpasatMadbekot_Click(); void MazanBohan_Click(); void mnuHagdarotLogo_Click(); void IdkunAvur_Click();
    void mnuHagdarotShnatiKlali_Click(); void mnuHagdarotShnatiRV_Click(); void mnuHagdarotShnatiMotam_Click();
    void hdKlaliotMismach_Click(); void hdOsekMorshe_Click(); void mnuHagdarotHachnasot_Click();
    void mnuHagdarotPratimMekuzarim_Click(); void mnuHagdarotKtl_Click(); void mnuMisparRishon_Click();
    void hdHatimaDigitalit_Click();
    void mnuFonts_Click(); void mnuShootafim_Click(); void HagdarotSM_Click(); void mnuMavarPrevious_Click();
    void mnuMavarNext_Click(); void mnuGibooiZip_Click(); void IdkunTofesPhatMH_Click();
    void IdkunTofesPhatSF_Click(); void KlitaTofesPhatMH_Click(); void KlitaTofesPhatSF_Click();
    void HdpTofesPhatMH_Click(); void HdpTofesPhatSF_Click(); void HdpNikooiPhat_Click();
    void IdkunKvuzotPhat_Click(); void HatamatRechev_Click(); void hdpPerutRvHon_Click();
    void ShihzoorFirstNumklt_Click(); void ShihzoorTfasim_Click(); void ShihzurTavlatLekuot_Click();
    void miunRV_Click(); void miunLK_Click(); void SivugHadash_Click(); void HaatakatKodim6111_SK_Click();
    void HaatakatKodim6111_Other_Click(); void HaavaratTN_Click(); void CloseKbzMeupas_Click();
    void ShihzurMishniHeshkab_Click(); void IpusTaarifLakoha_Click(); void MehikatTyootaEfes_Click();
    void MehikatTyootaChoose_Click(); void MehikatShoorotInd_Click(); void MehikatInd_Click();
    void MehikatShoorotLkh_Click(); void MehikatLkh_Click(); void Mehikat_Motam_Click();
    void BdikatAhooziMam_Click(); void BdkRezifoot_Click(); void BdkKfilutHozaot_Click(); void BdikatPkHz_Click();
    void BdikatKvatzimPgumim_Click();
    void ChooseColor_Click(); void RestoreDefaultColor_Click(); void Info_Click(); void rTochen_Click();
    void rIndex_Click(); void PrintHelp_Click(); void Mazagot_Click(); void KishurAmmy_Click();
    void raboutVelkon_Click(); void mnuChangeFormSize_Click(); void mnuRestoreForms_Click();
    // The top-menu array: index 10 ends the program, the others do nothing.
    void Rashi_Click(int index);
    void ConnectToTilowebsite();
    void SendMailToTilo();
    // The help menu's items of the maker as the installation names it
    // (publisher.ini): its name in their captions, and an item shown only
    // when its address is given.
    void ShowMakerMenus();

    // ---- Shared steps of the handlers ---------------------------------------------
    // Whether the issuing of the selected kind is cancelled: it has no first
    // number, so the first-number settings open instead.
    bool CheckMismachFirstNumber();
    // The colour dialog started at the window's colour; gDirty set when the
    // user chose one (returned in `colour`).
    void PickColor(quint32& colour);
    // The colour of the main window and the background picture.
    void ApplyWindowColour(quint32 colour);

    // ---- Main-window link ------------------------------------------------------
    void SetCaption(const QString& caption) override;
    void ShowMavar() override;
    void EndProgram() override;

    // ---- Master-data link ---------------------------------------------------------
    void ShowContextHelp(int topic, bool modal) override;
    void ShowPicRashi() override;
    void EnablePicRashi(bool focus) override;
    QString ActiveChildFormName() override;
    void SaveFormSize(QWidget* window) override;
    void ShowChildWindow(QWidget* window) override;
    void SetSizeMenuEnabled(bool on) override { setSizeMenuEnabled(on); }
    void HidePicRashi() override;

    // The background colour of the main window (stored form 0x00BBGGRR).
    void setWindowColour(quint32 colour);
    quint32 windowColour() const { return colour_; }

    frmPicRashi* picRashi() const { return pic_; }
    QMdiArea* mdiArea() const { return mdi_; }
    ProgressBar* Prg1() const { return prg1_; }
    // The file chooser shown without waiting, nullptr when none is open.
    frmMavar* mavar() const { return mavar_; }

    // Whatever way a window was left, the user is never left with neither a
    // window nor the main menu: when no window of the program is shown and
    // the main menus are hidden or locked, they come back with the picture.
    // Runs by itself soon after any window closes or hides.
    void EnsureMainMenuOrWindow();
    // Closes every window of the business file entered, each as its own
    // close does (asking what it asks about work typed in it), before the
    // file or year is left. False, and the user told so, when one of them
    // stays open: the file and year are not left then. `staying` (the
    // window that leaves the file, the backup window) is not closed.
    bool CloseTikWindows(QWidget* staying = nullptr);
    bool windowInFront() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // Runs the item's handler; an item that leaves the file or year closes
    // the file's windows first, or, one whose checks come first, once it is
    // to go ahead (leaveWindows()).
    void runMenuEntry(const MenuEntry& e);
    // What the year moves call once they are to go ahead: the windows
    // closed, when reached by the menus (nothing otherwise).
    std::function<bool()> leaveWindows();
    // What follows a modal window when it has closed.
    enum class After { Nothing, Picture, MenuPicture };
    void buildMenus();
    void sizeOff() { setSizeMenuEnabled(false); }
    // Opens a window another folder registered; false, with the message that
    // it is not available and the main menu back, when none did.
    bool showWindow(const char* form);
    void showModal(const char* form, After after);
    // The same with every top menu disabled while the window is open.
    bool showLockedWindow(const char* form);
    // CheckKltHasData: the journal holds movements (else its message).
    bool kltHasData();
    void afterModal(After after);
    // Runs a registered service item of data maintenance or of the settings
    // printouts; the same message when none is registered.
    void runAction(const char* name);
    void notAvailable();
    // Closes the child window of that form name when it is open.
    void unloadChild(const char* form);
    // Steps shared by groups of items.
    void issueDocument(void (*opener)());
    void issueHafkada(int hafkadaKind, int lakoachKind, const char* title);
    void issueShovar(int shovarKind);
    void autoRun(int kind);
    void openAmounts(int& mode, int value, const char* form, bool clearStartupCheck = false);
    void chooseAccounts(int kind, const char* kindText, bool backAfter);
    void addAccount(int kind, const char* kindText, bool stopAfterCopy);
    void createIndFromPrevYear();
    bool createLkhFromPrevYear();
    void runMiunLK();
    void openIndexEditor();
    void makorItem(bool suppliers, int mode, int report, bool karteset, bool openFile, const char* form);
    void itrotItem(int mode, int kind, int subKind, bool needKlt, bool rechain);
    void custHashvaati(int kind);
    void rvItem(bool workPapers, int structure);
    void reportItem(const char* form);
    bool assetRegister(int phatKind);
    void phatEntry(int phatKind, bool initial);
    void phatPrint(int phatKind);

    void showPicRashiWindow();
    void unloadAll();
    // The program's close: every child window closes as its own close does.
    // False when one of them stays open (it told why), the program staying.
    bool closeWindowsForEnd();
    // The start-up from the password checks on, and its end.
    bool startupPasswords();
    void startupAfterFile();

    QMdiArea* mdi_ = nullptr;
    ProgressBar* prg1_ = nullptr;
    QAction* rashi_[12] = {};
    QMenu* menus_[12] = {};
    QHash<QString, QAction*> items_;
    frmPicRashi* pic_ = nullptr;
    QMdiSubWindow* picSub_ = nullptr;
    QPointer<frmMavar> mavar_;
    quint32 colour_ = 0;
    bool ended_ = false;
    bool leavingByMenu_ = false;
    bool unloading_ = false;
    bool frontCheckPending_ = false;
    bool forwardingF10_ = false;
};

} // namespace kem
