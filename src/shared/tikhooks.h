#pragma once
// Services that opening a business file and year needs from folders built
// above this one, and the main window's side of it.
//
// Document issuing and the document settings register their routines at
// start-up (RegisterIssuingHooks, RegisterSettingsHooks); the main window
// registers its MainWindowLink. An unregistered service is skipped.
#include <functional>

#include <QString>

#include "shared/tikentry.h"

namespace kem {

struct TikHooks {
    // Document issuing: the opening of the document year (how the entry
    // stands after it) and the year's document files.
    std::function<TikEntry()> OpenShanaMismachim;
    std::function<void()> OpenFileHms;
    std::function<void()> OpenFileKtl;
    std::function<void()> OpenFileTna;
    // Document settings: create a missing settings grid file (the first-setup
    // mode of frmHagdarotHachnasot, frmHagdarotPratimMekuzarim, frmHagdarotKtl).
    std::function<void()> CreateGridFileGh;
    std::function<void()> CreateGridFileGp;
    std::function<void()> CreateGridFileGktl;
    // Master data: the five pick lists of the year, each built again when
    // it does not hold what the customer index gives it.
    std::function<void()> CheckPickLists;
};

TikHooks& GetTikHooks();

// The current document kind (gMismachKind of document issuing), read through
// the source document issuing registers; 0 while none is registered.
int CurrentMismachKind();
void SetCurrentMismachKindSource(std::function<int()> source);

// What the main window MDIRashi does for the opening of a business file.
class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;
    // The main window's caption.
    virtual void SetCaption(const QString& caption) = 0;
    // Shows the file and year chooser frmMavar without waiting.
    virtual void ShowMavar() = 0;
    // HideMenusForForm and SetMenusByModules of the main menus.
    virtual void HideMenusForForm() = 0;
    virtual void SetMenusByModules() = 0;
    // Unloads the main window: the program ends.
    virtual void EndProgram() = 0;
};

// nullptr removes the link; the caller keeps ownership.
void SetMainWindowLink(MainWindowLink* link);
MainWindowLink* GetMainWindowLink();

// Ends the program: gClosing is set, every data file of the business file is
// closed (the workstation's lock too), then the main window unloads. Without
// a main window the process exits.
void EndProgram();

} // namespace kem
