// Every road into a business file's year takes the entry's steps: a year
// moved into from the menu and one chosen in the chooser finish or name a
// service repair stopped in it, and tell a transfer into its journal cut off.
#include "ShellFixture.h"

#include <QFile>

#include "shared/runmark.h"
#include "shared/settingsfiles.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"
#include "shared/transfermark.h"
#include "shell/MenuChecks.h"
#include "shell/frmMavar.h"

using namespace kem;
using namespace kem::test;

namespace {

const QString kRepairKind = QStringLiteral("repair-yearroads");
const QString kRepairItem = QStringLiteral("תיקון לבדיקת הכניסה לשנה");

class YearRoads : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        OpenFileHagdarotKll();
        RegisterRepairKind({kRepairKind, kRepairItem, [this](const RunPlan&) {
                                ++redone;
                                return QString();
                            }});
        PutHkm(QStringLiteral("0001"), QStringLiteral("עסק"));
        PutJournal(QStringLiteral("0001"), 2026, 1);
        PutJournal(QStringLiteral("0001"), 2025, 1);
        // 2025 as a station left it: a service repair stopped part way, and
        // March's transfer into the journal cut at station 2 (tt01), whose
        // program is gone, a movement of March still to be transferred.
        UseBusinessFile(QStringLiteral("0001"), 2025);
        {
            TikMaintenanceLock alone;
            ASSERT_TRUE(alone.held());
            RepairRun stopped(kRepairKind, {QByteArray("item")});
        }
        ASSERT_TRUE(RunMark::HasUnfinished(RepairRunMarkPath()));
        RecTna m = Zeroed<RecTna>();
        m.Date.set(QStringLiteral("10032025"));
        m.IncomeCode = 5;
        m.Amount = 117;
        m.Transferred.set(QStringLiteral("0"));
        drive.writeFile(gMismachPath + QStringLiteral("tna"), Bytes(m));
        drive.writeFile(TransferMarkPath(), "transfer 3 0 1 tt01-host:77 counted 0 2\n");
        CloseSharedFiles();
        // The station is in 2026.
        PutNumfl(QStringLiteral("000126"));
        ASSERT_EQ(OpenTikFiles(), TikEntry::Entered);
        ASSERT_EQ(gShnatMas, QStringLiteral("2026"));
        ui.shown.clear();
    }
    int redone = 0;
};

TEST_F(YearRoads, AYearEnteredByAnyRoadFinishesOrNamesAStoppedRepairAndTellsACutTransfer) {
    struct Road {
        const char* name;
        std::function<void()> enter2025;
    };
    const Road roads[] = {
        {"the menu's move to the year before", [] { MoveTaxYear(-1); }},
        {"the chooser's choice of the year",
         [] {
             frmMavar w(MDIRashi::current());
             int row = -1;
             for (int r = 1; r < w.grid()->Rows(); ++r)
                 if (w.grid()->TextMatrix(r, 0).toInt() == 1) row = r;
             ASSERT_GT(row, 0);
             w.clickRow(row);
             for (int i = 0; i < w.yearList()->count(); ++i)
                 if (w.yearList()->item(i)->text() == QStringLiteral("2025")) w.lstTarichMazan_Click(i);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        MDIRashi main;
        road.enter2025();
        if (HasFatalFailure()) return;
        ASSERT_EQ(gShnatMas, QStringLiteral("2025"));
        const QString told = shownTexts().join(u'\n');
        // The repair: finished whole, or named with its item.
        EXPECT_TRUE(told.contains(QStringLiteral("\"") + kRepairItem + QStringLiteral("\" נעצרה באמצע ביצועה")))
            << told.toStdString();
        const bool left = RunMark::HasUnfinished(RepairRunMarkPath());
        EXPECT_TRUE((redone == 1 && !left) || (redone == 0 && left)) << redone;
        // The transfer: its month, its station, and where it is finished.
        EXPECT_TRUE(told.contains(QStringLiteral("העברת תנועות המסמכים ליומן לחודש מרץ נקטעה ולא הושלמה")) &&
                    told.contains(QStringLiteral("תחנה מספר 2 (C:\\kem_win\\tt01)")))
            << told.toStdString();
        // Back in 2026 for the next road, the repair stopped again.
        CloseSharedFiles();
        {
            TikMaintenanceLock alone;
            ASSERT_TRUE(alone.held());
            RepairRun stopped(kRepairKind, {QByteArray("item")});
        }
        redone = 0;
        CloseTikFiles();
        PutNumfl(QStringLiteral("000126"));
        ASSERT_EQ(OpenTikFiles(), TikEntry::Entered);
        ui.shown.clear();
    }
}

} // namespace
