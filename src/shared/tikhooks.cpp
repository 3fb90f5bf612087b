/*
 * Holds the process-wide registrations through which shared code reaches folders built above it,
 * and ends the program through the registered main window.
 */
#include "shared/tikhooks.h"

#include <cstdlib>

#include "shared/globals.h"
#include "shared/tikfiles.h"

namespace kem {
namespace {
MainWindowLink* gMainWindowLink = nullptr;
}

TikHooks& GetTikHooks() {
    static TikHooks hooks;
    return hooks;
}

namespace {
// Built on first call, so registering is independent of static initialisation order.
std::function<int()>& KindSource() {
    static std::function<int()> source;
    return source;
}
} // namespace

int CurrentMismachKind() { return KindSource() ? KindSource()() : 0; }
void SetCurrentMismachKindSource(std::function<int()> source) { KindSource() = std::move(source); }

void SetMainWindowLink(MainWindowLink* link) { gMainWindowLink = link; }
MainWindowLink* GetMainWindowLink() { return gMainWindowLink; }

void EndProgram() {
    gClosing = true;
    gEnding = true;
    CloseTikFiles();
    gLogoFile.close();
    gLogoCheckFile.close();
    // With a link registered, control can come back to the caller, which must then stop its own
    // work; std::exit never returns.
    if (gMainWindowLink) {
        gMainWindowLink->EndProgram();
        return;
    }
    std::exit(0);
}

} // namespace kem
