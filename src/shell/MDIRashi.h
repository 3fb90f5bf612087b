#pragma once
// The main window: an MDI frame, right to left, with the twelve top menus,
// the progress bar Prg1 and the background picture frmPicRashi. Loading it
// (MDIForm_Load) performs the whole start-up; closing it ends the program.
// It is the main-window link of the shared and master-data routines.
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
    void DisableMainMenus();
    void EnableMainMenus();
    void AfterPrintPreview();
    void PicRLock();

    // ---- Handlers of the main window ------------------------------------------
    void mnuMavarOther_Click();
    void mnuHKM_Click();
    void OdotMH_Click();
    void Rashi_Click(int index);
    void ConnectToTilowebsite();
    void SendMailToTilo();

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

    // The background colour of the main window (stored form 0x00BBGGRR).
    void setWindowColour(quint32 colour);
    quint32 windowColour() const { return colour_; }

    frmPicRashi* picRashi() const { return pic_; }
    QMdiArea* mdiArea() const { return mdi_; }
    ProgressBar* Prg1() const { return prg1_; }
    // The file chooser shown without waiting, nullptr when none is open.
    frmMavar* mavar() const { return mavar_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void buildMenus();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption);
    QMenu* addSubmenu(QMenu* menu, const QString& name, const QString& caption);
    void showPicRashiWindow();
    void unloadAll();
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
    bool unloading_ = false;
};

} // namespace kem
