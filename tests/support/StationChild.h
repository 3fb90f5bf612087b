#pragma once
// Other stations of the install, each a child process of the test binary on
// the test's drive, that look at what this station holds or do one job in a
// business file until told to end it.
//
// In the test binary, once:
//     TEST(StationChild, Works) { StationChildWorks(); }
// In a test:
//     const Look look = LookFromAnotherStation(drive.root(), "0001");
//     ChildStation other(drive.root(), "maintain 0001");
//     ASSERT_TRUE(other.ready()); ...; other.finish();
#include <gtest/gtest.h>

#include <cstdio>

#include <sys/file.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "platform/DriveMap.h"
#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/tiklock.h"
#include "support/Stations.h"
#include "support/TempDrive.h"
#include "support/TikTestSupport.h"
#include "support/Waits.h"

namespace kem::test {

inline constexpr const char* kStationChildTest = "StationChild.Works";

// A mark file of the stations on the drive `root`.
inline QString StationMark(const QString& root, const QString& name) { return root + QStringLiteral("/mark.") + name; }

// Waits for a mark while `child` runs; false when it did not come.
inline bool WaitForStationMark(const QString& path, QProcess& child) {
    return WaitUntil([&] { return QFile::exists(path) || HasEnded(child); }) &&
           QFile::exists(path);
}

// What another station (tt04, whose program runs beside this one) finds of
// business file `tik` and of station 1 (C:\kem_win).
struct Look {
    QStringList working;       // StationsWorkingIn(tik)
    bool maintained = false;   // its TikMaintenanceLock of the file was held
    bool stationOneFree = false;  // station 1's numfl could be taken
    bool entered = false;      // its shared lock of the file (HoldTikWorkLock) was held
    QString enterRefusedBy;    // else the maintaining station its refusal named
};

inline Look LookFromAnotherStation(const QString& root, const QString& tik) {
    QProcess child;
    StartStation(child, root, QStringLiteral("look ") + tik, kStationChildTest);
    Look look;
    if (::testing::Test::HasFatalFailure()) return look;
    EXPECT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    bool seen = false;
    for (const QString& line : out.split(u'\n')) {
        if (!line.startsWith(QStringLiteral("LOOK "))) continue;
        const QStringList f = line.mid(5).trimmed().split(u'|');
        if (f.size() != 4) break;
        seen = true;
        look.working = f[0].split(u';', Qt::SkipEmptyParts);
        look.maintained = f[1] == QLatin1String("held");
        look.stationOneFree = f[2] == QLatin1String("free");
        look.entered = f[3] == QLatin1String("entered");
        if (!look.entered) look.enterRefusedBy = f[3];
    }
    EXPECT_TRUE(seen) << out.toStdString();
    return look;
}

// A station (tt03) in a process of its own doing one job in business file
// `tik` until told to end it; the tag is "<job> <tik>":
//   stay      its program runs with the file open (numfl held, the file's
//             shared lock) and it works in the file;
//   maintain  it enters the file, then holds it alone as a station that
//             finishes or undoes a restore cut off, and at the end removes
//             the restore's journal, as that recovery does. It says
//             "waiting" once inside and about to ask for the file alone.
// ready() waits until it holds what its job holds.
class ChildStation {
public:
    ChildStation(const QString& root, const QString& tag) : root_(root), job_(tag.section(u' ', 0, 0)) {
        StartStation(child_, root, tag, kStationChildTest);
    }
    ~ChildStation() {
        if (child_.state() != QProcess::NotRunning) {
            child_.kill();
            child_.waitForFinished(30000);
        }
        for (const char* m : {"ready.", "waiting.", "finish."}) QFile::remove(mark(m));
    }
    ChildStation(const ChildStation&) = delete;
    ChildStation& operator=(const ChildStation&) = delete;

    bool waiting() { return WaitForStationMark(mark("waiting."), child_); }
    bool ready() { return WaitForStationMark(mark("ready."), child_); }
    bool running() const { return child_.state() != QProcess::NotRunning; }
    QString output() { return QString::fromLocal8Bit(child_.readAll()); }
    // Tells it to end its job, and waits until it has ended well.
    void finish() {
        QFile(mark("finish.")).open(QIODevice::WriteOnly);
        EXPECT_TRUE(child_.waitForFinished(60000));
        const QString out = output();
        EXPECT_TRUE(child_.exitStatus() == QProcess::NormalExit && child_.exitCode() == 0 &&
                    out.contains(QStringLiteral("[  PASSED  ] 1 test")))
            << out.toStdString();
    }

private:
    QString mark(const char* what) const { return StationMark(root_, QLatin1String(what) + job_); }
    QString root_, job_;
    QProcess child_;
};

// The child's side.
inline void StationChildWorks() {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    const QStringList tag = StationTag().split(u' ');
    ASSERT_EQ(tag.size(), 2);
    const QString& job = tag[0];
    const QString& tik = tag[1];
    DriveMap::useRootForTests(root);
    ResetTikState();
    ScriptedInteraction ui;
    gTikNumber = tik;
    SetTikMaintenanceWaitForTests(50);
    const QString station = job == QLatin1String("look") ? QStringLiteral("C:\\kem_win\\tt04\\")
                                                         : QStringLiteral("C:\\kem_win\\tt03\\");
    QDir().mkpath(HostPath(station));
    SetCurrentFolder(station);
    if (job == QLatin1String("look")) {
        const QStringList working = StationsWorkingIn(tik);
        bool maintained = false;
        {
            TikMaintenanceLock lock(50);
            maintained = lock.held();
        }
        RecordFile numfl;
        const bool free = numfl.tryOpen(QStringLiteral("C:\\kem_win\\numfl"), 128, RecordFile::Access::Exclusive) == 0;
        numfl.close();
        const TikLockOutcome entry = HoldTikWorkLock(tik);
        ReleaseTikWorkLock();
        std::printf("LOOK %s|%s|%s|%s\n", qPrintable(working.join(u';')), maintained ? "held" : "refused",
                    free ? "free" : "taken", entry.held() ? "entered" : qPrintable(entry.maintainer));
        return;
    }
    auto mark = [&](const char* what) { return StationMark(root, QLatin1String(what) + job); };
    auto untilFinished = [&] {
        QFile(mark("ready.")).open(QIODevice::WriteOnly);
        const QString finish = mark("finish.");
        EXPECT_TRUE(WaitUntil([&] { return QFile::exists(finish); }, 60000)) << "not told to finish";
    };
    // Its program runs (its numfl locked, naming the file) and it is inside.
    QFile running(HostPath(station + QStringLiteral("numfl")));
    ASSERT_TRUE(running.open(QIODevice::ReadWrite));
    running.write((tik + QStringLiteral("25")).toLatin1().leftJustified(128, ' '));
    running.flush();
    ASSERT_EQ(::flock(running.handle(), LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(HoldTikWorkLock(tik).held());
    if (job == QLatin1String("stay")) {
        untilFinished();
    } else if (job == QLatin1String("maintain")) {
        QFile(mark("waiting.")).open(QIODevice::WriteOnly);
        TikMaintenanceLock alone(20000);
        ASSERT_TRUE(alone.held());
        untilFinished();
        QFile::remove(HostPath(QStringLiteral("C:\\kem_win\\") + tik + QStringLiteral("\\.restore.journal")));
    } else {
        FAIL() << "no such job: " << job.toStdString();
    }
    ReleaseTikWorkLock();
}

} // namespace kem::test
