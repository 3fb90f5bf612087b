// When another user has taken the private folder of her name in the
// temporary folder, each run of the program makes one of its own and keeps
// its print spool there. Those of runs that have ended go at a later start
// once a day old, as the desktop's copies do; that of a run still going
// stays, its spool too. Each run is a child process of this binary.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "EngineFixture.h"
#include "platform/DataRoot.h"
#include "support/Stations.h"
#include "support/Waits.h"

using namespace kem;
using namespace kem::test;

namespace {

constexpr const char* kChildTest = "PrivateFoldersChild.Works";

// The folders runs made in place of the usual one, in the temporary folder.
QStringList MadeFolders(const QString& temp) {
    QStringList made;
    const QString usual = QStringLiteral("kem_win-") + QString::number(::geteuid());
    for (const QString& name : QDir(temp).entryList({QStringLiteral("kem_win-*")}, QDir::Dirs | QDir::Hidden))
        if (name != usual) made << temp + u'/' + name;
    return made;
}

// The spools below a folder.
QStringList Spools(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("tilo.rpt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    return found;
}

// A day and an hour ago, for a folder's own time.
void MadeADayAgo(const QString& path) {
    const time_t then = ::time(nullptr) - 25 * 3600;
    const struct timespec times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

class PrivateFoldersChild : public EngineTest {};

// One run of the program: its start, then a report, its spool written. A run
// tagged "hold" keeps its report open until told to end.
TEST_F(PrivateFoldersChild, Works) {
    const QString temp = StationRoot();
    if (temp.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    // The temporary folder every run of hers shares, with no session folder.
    qputenv("TMPDIR", QFile::encodeName(temp));
    qunsetenv("XDG_RUNTIME_DIR");
    RemoveOldDesktopCopies();
    start();
    e->printText(QStringLiteral("דוח"), 2);
    ASSERT_FALSE(Spools(temp).isEmpty()) << "the run's spool, in a folder of its own";
    if (StationTag() == QLatin1String("hold")) {
        QFile(temp + QStringLiteral("/held")).open(QIODevice::WriteOnly);
        ASSERT_TRUE(FileAppears(temp + QStringLiteral("/release"), 60000));
    }
    e->printLastPage();
}

TEST(PrivateFolders, ThoseOfRunsThatEndedGoOnceADayOldThoseOfARunGoingStay) {
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    const QString temp = shared.path();
    // Another user's folder under her private folder's name: open to all.
    const QString usual = temp + QStringLiteral("/kem_win-") + QString::number(::geteuid());
    ASSERT_TRUE(QDir().mkdir(usual));
    ASSERT_EQ(::chmod(QFile::encodeName(usual).constData(), 0777), 0);

    for (int run = 1; run <= 4; ++run) {
        SCOPED_TRACE(run);
        RunStation(temp, QStringLiteral("run"), kChildTest);
        if (HasFatalFailure()) return;
        const QStringList made = MadeFolders(temp);
        EXPECT_EQ(made.size(), 1) << made.join(u' ').toStdString();
        EXPECT_EQ(Spools(temp).size(), 1);
        // A day goes by.
        for (const QString& f : made) MadeADayAgo(f);
    }

    // A run still going, its folder a day old: the next start leaves it.
    QProcess going;
    StartStation(going, temp, QStringLiteral("hold"), kChildTest);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(FileAppears(temp + QStringLiteral("/held"), 60000));
    const QStringList before = MadeFolders(temp);
    for (const QString& f : before) MadeADayAgo(f);
    ASSERT_EQ(before.size(), 1) << "the earlier run's folder went at the going run's start";
    RunStation(temp, QStringLiteral("run"), kChildTest);
    const QStringList after = MadeFolders(temp);
    EXPECT_EQ(after.size(), 2) << after.join(u' ').toStdString();
    EXPECT_TRUE(after.contains(before[0]));
    EXPECT_EQ(Spools(before[0]).size(), 1) << "the going run's spool was removed";
    QFile(temp + QStringLiteral("/release")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(going.waitForFinished(60000));
    EXPECT_EQ(going.exitCode(), 0) << going.readAll().toStdString();
    EXPECT_TRUE(QFileInfo(usual).isDir()) << "the other user's folder is left as it is";
}

} // namespace
