// A station's hold of its working folder and of its business file through
// the backup window, as other stations (child processes of this binary) see
// it; the backups that read other business files; where a backup's copy goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "backup/frmGibKemwin_Zip.h"
#include "backup/mdlIndexCopy.h"
#include "platform/DriveMap.h"
#include "shared/globals.h"
#include "shared/mdlZip.h"
#include "shared/records.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"
#include "support/BusinessFile.h"
#include "support/ScriptedDialogs.h"
#include "support/StationChild.h"
#include "support/TikTestSupport.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace kem;
using namespace kem::test;

namespace {

class StationLocks : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTikState();
        put(QStringLiteral("0001"), QStringLiteral("0001.hkm"), "details");
        put(QStringLiteral("0001"), QStringLiteral("000125.klt"), QByteArray(5000, 'j'));
        put(QStringLiteral("0001"), QStringLiteral("000125m.hms"), "settings");
    }
    void TearDown() override {
        SetTikMaintenanceWaitForTests(0);
        CloseTikFiles();
    }
    QString root() const { return drive.root(); }
    QString host(const QString& win) const { return drive.host(win); }
    void put(const QString& tik, const QString& name, const QByteArray& bytes) {
        drive.writeFile(QStringLiteral("C:\\kem_win\\") + tik + u'\\' + QString(name).replace(u'/', u'\\'), bytes);
    }
    // Station 1 (C:\kem_win) enters business file 0001, as at start-up.
    void enter() {
        drive.writeFile(QStringLiteral("C:\\kem_win\\numfl"), QByteArray("000125").leftJustified(128, ' '));
        ASSERT_EQ(OpenCurrentTik(), 0);
    }
    QStringList entries(const QString& archive) {
        QStringList names = ZipEntryNames(host(archive));
        names.sort();
        return names;
    }

    BusinessFile file{QStringLiteral("0001"), 2025};
    TempDrive& drive = file.drive();
    ScriptedInteraction ui;
    ScriptedDialogs dialogs;
    RecordingMainWindow main;
};

// The backup window closes the business file's files for its runs, but the
// station stays its own and stays in the file: another program finds
// station 1 taken, working in 0001, and cannot take 0001 for maintenance;
// closing the window goes on working in the same station.
TEST_F(StationLocks, TheBackupWindowKeepsTheStationAndItsBusinessFile) {
    enter();
    ASSERT_FALSE(gMustChooseTik) << ui.lastText().toStdString();
    QDir().mkpath(host(QStringLiteral("C:\\save")));
    auto* w = new frmGibKemwin_Zip;
    dialogs.answerSave(QStringLiteral("C:\\save\\x.zip"));
    w->RunBackup(1);
    ASSERT_TRUE(QFileInfo::exists(host(QStringLiteral("C:\\save\\0001_KEM.zip"))));
    const auto inTheWindow = [&](const char* after) {
        const Look look = LookFromAnotherStation(root(), QStringLiteral("0001"));
        EXPECT_FALSE(look.stationOneFree) << after;
        EXPECT_TRUE(look.working.contains(QStringLiteral("C:\\kem_win"))) << after << ": " << look.working.join(u' ').toStdString();
        EXPECT_FALSE(look.maintained) << after;
    };
    inTheWindow("after a backup");
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(3);
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
    inTheWindow("after a restore");

    ui.shown.clear();
    w->close();
    for (const MsgBoxRequest& r : ui.shown) EXPECT_FALSE(r.text.contains(QStringLiteral("אינך רשאי"))) << r.text.toStdString();
    EXPECT_EQ(main.programEnded, 0);
    EXPECT_TRUE(gNumflFile.isOpen());
    EXPECT_EQ(gTikNumber, QStringLiteral("0001"));
    EXPECT_FALSE(LookFromAnotherStation(root(), QStringLiteral("0001")).maintained);
}

TEST(StationChild, Works) { StationChildWorks(); }

} // namespace
