#pragma once
// Another station that works in a business file while this one waits for
// its user: a child process of the test binary enters the file as station
// tt03, does one job and leaves. It enters only when no station holds the
// file for maintenance; otherwise it gives up after a short wait and fails.
//
// In the test binary, once:
//     TEST(OtherStationChild, Works) { OtherStationChild(); }
// In a test (from a box's whileShown, for example):
//     RunOtherStation(file.drive().root(), OtherStationJob::Journal, 2, "OtherStationChild.Works");
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include "platform/DriveMap.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/reclkh.h"
#include "shared/records.h"
#include "shared/settingsfiles.h"
#include "shared/tiklock.h"
#include "support/BusinessFile.h"
#include "support/Stations.h"

namespace kem::test {

enum class OtherStationJob {
    Enter,     // only enters the file and leaves
    Journal,   // appends a journal line on income account n and customer n
    Index,     // appends an income account
    Customers, // appends a customer account
};

// Runs the other station on the drive `root` in the business file and year
// in use here; returns when it has left.
inline void RunOtherStation(const QString& root, OtherStationJob job, int n, const char* childTest) {
    RunStation(root, QStringList{gTikNumber, gShnatMas, QString::number(int(job)), QString::number(n)}.join(u' '),
               childTest);
}

// The child's side.
inline void OtherStationChild() {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    const QStringList what = StationTag().split(u' ');
    ASSERT_EQ(what.size(), 4);
    DriveMap::useRootForTests(root);
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\tt03\\"));
    UseBusinessFile(what[0], what[1].toInt());
    ScriptedInteraction ui;
    SetTikMaintenanceWaitForTests(500);  // held for maintenance: given up after one wait
    ASSERT_TRUE(HoldTikWorkLock(gTikNumber).held()) << "the business file is held for maintenance";
    const int n = what[3].toInt();
    switch (OtherStationJob(what[2].toInt())) {
    case OtherStationJob::Enter:
        break;
    case OtherStationJob::Journal: {
        OpenFileKlt();
        RecKlt r{};
        r.date.set(QStringLiteral("0101") + gShnatMas);
        r.pratim.set(QStringLiteral("תחנה אחרת"));
        r.dbcr.set(QStringLiteral("ח"));
        r.schoomkollelmam = 1;
        r.chodesh = 1;
        r.misparindex = std::int16_t(n);
        r.misparlk = std::int16_t(n);
        gKltFile.append(r);
        break;
    }
    case OtherStationJob::Index: {
        OpenFileInd();
        RecInd r{};
        r.type.set(QStringLiteral("1"));
        r.key.set(QStringLiteral("תחנה"));
        r.name.set(QStringLiteral("תחנה אחרת"));
        gIndFile.append(r);
        break;
    }
    case OtherStationJob::Customers: {
        OpenFileLkh();
        RecLkh r = NewLkhRecord();
        r.code.set(QStringLiteral("T1"));
        r.name.set(QStringLiteral("תחנה אחרת"));
        r.group = 10;
        gLkhFile.append(r);
        break;
    }
    }
    EXPECT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
    CloseSharedFiles();
    ReleaseTikWorkLock();
}

} // namespace kem::test
