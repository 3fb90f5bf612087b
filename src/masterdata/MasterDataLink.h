#pragma once
// What the master-data windows need of the main window MDIRashi: the main
// menus around a work window, the background picture, context help, the
// active child window, window layouts and the showing of child windows. The
// main window registers its implementation at start-up; without one the
// windows work alone (tests, tools) and these calls do nothing.
#include <QString>

class QWidget;

namespace kem {

class MasterDataLink {
public:
    virtual ~MasterDataLink() = default;
    // BackToMainMenu: every top menu but the size menu, the menus allowed
    // by the file and workstation, the background picture.
    virtual void BackToMainMenu() = 0;
    // HideMenusForForm: top menus hidden, size menu shown, picture hidden.
    virtual void HideMenusForForm() = 0;
    // ShowContextHelp of the help book (topic 0: the active window's).
    virtual void ShowContextHelp(int topic, bool modal) = 0;
    // frmPicRashi shown again / enabled (and given the focus).
    virtual void ShowPicRashi() = 0;
    virtual void EnablePicRashi(bool focus) = 0;
    // Form name of the main window's active child window; empty when none.
    virtual QString ActiveChildFormName() = 0;
    // SaveFormSize of the window's layout.
    virtual void SaveFormSize(QWidget* window) = 0;
    // Shows a window as a child window of the main window, not modally.
    virtual void ShowChildWindow(QWidget* window) = 0;
    // The work windows that lock the main menus while they run: every top
    // menu disabled or enabled (they stay visible), the size menu enabled or
    // disabled, the background picture hidden.
    virtual void DisableMainMenus() {}
    virtual void EnableMainMenus() {}
    virtual void SetSizeMenuEnabled(bool on) {}
    virtual void HidePicRashi() {}
};

// nullptr removes the link; the caller keeps ownership.
void SetMasterDataLink(MasterDataLink* link);
MasterDataLink* GetMasterDataLink();

// The calls, each doing nothing while no link is registered (except
// ShellShowChildWindow, which then shows the window on its own).
void ShellBackToMainMenu();
void ShellHideMenusForForm();
void ShellShowContextHelp(int topic, bool modal);
void ShellShowPicRashi();
void ShellEnablePicRashi(bool focus);
QString ShellActiveChildFormName();
void ShellSaveFormSize(QWidget* window);
void ShellShowChildWindow(QWidget* window);
void ShellDisableMainMenus();
void ShellEnableMainMenus();
void ShellSetSizeMenuEnabled(bool on);
void ShellHidePicRashi();

} // namespace kem
