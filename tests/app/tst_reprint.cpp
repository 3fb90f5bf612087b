// Showing a saved document again goes through the printing window that
// document printing registers.
#include <gtest/gtest.h>

#include "app/ProgramServices.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "shared/globals.h"
#include "shared/tikhooks.h"
#include "shared/windowregistry.h"
#include "shell/UnwiredHandlers.h"
#include "support/BusinessFile.h"
#include "support/TempDrive.h"

using namespace kem;

TEST(Reprint, ANumberBelowTheKindsFirstGivesTheRangeMessage) {
    test::BusinessFile file;
    test::ScriptedInteraction ui;
    SetInteractionHandler(&ui);
    // The registry is emptied first, so the windows found in this test come from the registration
    // that follows.
    ClearWindowRegistry();
    RegisterProgramServices();
    OpenFileHms();
    RecHms hms{};
    // Numbering for this kind starts at 100 and the only receipt saved below is also 100, so both
    // ends of the expected range are 100.
    hms.firstNumber = 100;
    gHmsFile.write(kMismachKabala, hms);
    RecKabalaHead receipt{};
    receipt.Number = 100;
    RecordFile kbr;
    kbr.open(gMismachPath + "kbr", 1024);
    kbr.append(receipt);
    kbr.close();

    // 5 lies below 100, so a message naming the range is expected.
    ReprintMismach(kMismachKabala, QStringLiteral("5"));
    ASSERT_FALSE(ui.shown.isEmpty());
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("מספר מסמך בסוג מסמך נוכחי אפשרי"))) << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("ממספר 100 עד מספר 100")));
    EXPECT_EQ(gMismachKind, kMismachKabala);

    // The handler points at the local ui, so it is cleared before ui is destroyed; the other
    // resets keep global registrations from reaching later tests.
    SetInteractionHandler(nullptr);
    ClearWindowRegistry();
    GetTikHooks() = TikHooks{};
    GetShellHandlers() = ShellHandlers{};
    SetCurrentMismachKindSource({});
}
