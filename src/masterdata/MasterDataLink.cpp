/*
 * Passes requests from the work windows on to one registered link, held in a single pointer that
 * is tested before each request is forwarded.
 */
#include "masterdata/MasterDataLink.h"

#include <QWidget>

#include "platform/WindowLook.h"

namespace kem {
namespace {
MasterDataLink* gLink = nullptr;
}

void SetMasterDataLink(MasterDataLink* link) { gLink = link; }
MasterDataLink* GetMasterDataLink() { return gLink; }

void ShellBackToMainMenu() {
    if (gLink) gLink->BackToMainMenu();
}
void ShellHideMenusForForm() {
    if (gLink) gLink->HideMenusForForm();
}
void ShellShowContextHelp(int topic, bool modal) {
    if (gLink) gLink->ShowContextHelp(topic, modal);
}
void ShellShowPicRashi() {
    if (gLink) gLink->ShowPicRashi();
}
void ShellEnablePicRashi(bool focus) {
    if (gLink) gLink->EnablePicRashi(focus);
}
// With no link the name is empty, so a caller that compares it with a form name simply finds no
// match.
QString ShellActiveChildFormName() { return gLink ? gLink->ActiveChildFormName() : QString(); }
void ShellSaveFormSize(QWidget* window) {
    if (gLink) gLink->SaveFormSize(window);
}
void ShellShowChildWindow(QWidget* window) {
    // Done ahead of the branch, so the window gets it whether the link or show() displays it.
    KeepCloseKey(window);
    if (gLink)
        gLink->ShowChildWindow(window);
    else
        window->show();
}

void ShellDisableMainMenus() {
    if (gLink) gLink->DisableMainMenus();
}
void ShellEnableMainMenus() {
    if (gLink) gLink->EnableMainMenus();
}
void ShellSetSizeMenuEnabled(bool on) {
    if (gLink) gLink->SetSizeMenuEnabled(on);
}
void ShellHidePicRashi() {
    if (gLink) gLink->HidePicRashi();
}

} // namespace kem
