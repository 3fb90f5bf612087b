// What the program registers at start-up, seen from outside every folder.
#include <gtest/gtest.h>

#include "app/ProgramServices.h"
#include "cards/globals.h"
#include "journal/JournalHooks.h"
#include "shared/tikhooks.h"
#include "shared/windowregistry.h"
#include "shell/UnwiredHandlers.h"

using namespace kem;

TEST(ProgramWiring, NoWindowAFolderRegistersIsStillListedAsUnwired) {
    ClearWindowRegistry();
    RegisterProgramServices();
    for (const char* form : kUnwiredWindows)
        EXPECT_FALSE(IsWindowRegistered(QString::fromLatin1(form)))
            << form << " is registered: take it off kUnwiredWindows";
    ClearWindowRegistry();
    GetTikHooks() = TikHooks{};
    GetShellHandlers() = ShellHandlers{};
    SetCurrentMismachKindSource({});
}

TEST(ProgramWiring, DocumentIssuingOpensItsWindowAndTheReturnFromItsPrint) {
    ClearWindowRegistry();
    RegisterProgramServices();
    EXPECT_TRUE(IsWindowRegistered(QStringLiteral("frmHafaka")));
    EXPECT_TRUE(bool(GetShellHandlers().HafakaAfterPrint));
    // Without an issuing window the return does nothing.
    GetShellHandlers().HafakaAfterPrint();
    ClearWindowRegistry();
    GetTikHooks() = TikHooks{};
    GetShellHandlers() = ShellHandlers{};
    SetCurrentMismachKindSource({});
}

TEST(ProgramWiring, TheServicesOneFolderCallsInAnotherAreConnected) {
    ClearWindowRegistry();
    RegisterProgramServices();
    EXPECT_TRUE(GetJournalHooks().ReprintMismach);
    EXPECT_TRUE(GetKartisHooks().ReprintMismach);
    EXPECT_TRUE(GetMenuServices().CreateLkhFromPrevYear);
    EXPECT_TRUE(GetMenuServices().CreateIndFromPrevYear);
    EXPECT_TRUE(GetMenuServices().miunLK);
    EXPECT_TRUE(GetShellHandlers().HafakaAfterPrint);
    ClearWindowRegistry();
    GetTikHooks() = TikHooks{};
    GetShellHandlers() = ShellHandlers{};
    SetCurrentMismachKindSource({});
}
