// The months' first journal lines built again by the service menu, the
// station killed before each call of the run or the power cut there: the
// next entry by another station finds every month's first line as it was
// or as the journal gives it, never one lost in between.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "backup/mdlShihzurim.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/records.h"
#include "support/BusinessFile.h"
#include "support/CountedCalls.h"
#include "support/PowerCut.h"

using namespace kem;
using namespace kem::test;

namespace {

constexpr const char* kRootVar = "KEM_MONTHSCUT_ROOT";
constexpr const char* kKillVar = "KEM_MONTHSCUT_KILL";
constexpr const char* kPowerVar = "KEM_MONTHSCUT_POWER";

using Months = std::array<std::int32_t, 13>;  // first line of months 1..12

// March has lines 1 to 6, April line 7. The month file had April's first
// line wrong (line 3, which is March's) and May's left from an older
// journal (line 9, past the end).
const Months kBefore{0, 0, 0, 1, 3, 9, 0, 0, 0, 0, 0, 0, 0};
const Months kRebuilt{0, 0, 0, 1, 7, 0, 0, 0, 0, 0, 0, 0, 0};

QString TikFolder(const QString& root) {
    DriveMap::useRootForTests(root);
    return HostPath(QStringLiteral("C:\\kem_win\\0001"));
}
QString KeptFolder(const QString& root) { return root + QStringLiteral(".flushed"); }
QString CallsFile(const QString& root) { return root + QStringLiteral(".calls"); }

template <class R> QByteArray Bytes(const std::vector<R>& recs) {
    return QByteArray(reinterpret_cast<const char*>(recs.data()), qsizetype(recs.size() * sizeof(R)));
}

void WriteYear(const BusinessFile& book) {
    std::vector<RecKlt> journal;
    for (const int m : {3, 3, 3, 3, 3, 3, 4}) {
        RecKlt r{};
        r.date.set(QStringLiteral("01%1").arg(m, 2, 10, QLatin1Char('0')) + QStringLiteral("2024"));
        r.dbcr.set(QStringLiteral("ח"));
        r.schoomkollelmam = 100;
        r.chodesh = std::int16_t(m);
        r.misparindex = 1;
        r.filler.clear();
        journal.push_back(r);
    }
    book.write(QStringLiteral("klt"), Bytes(journal));
    std::vector<RecMam> mam(32);
    for (RecMam& r : mam) r.filler.clear();
    for (int m = 1; m <= 12; ++m) mam[std::size_t(m - 1)].monthFirstRecord() = kBefore[std::size_t(m)];
    mam[0].special44() = 8;  // no drafts
    book.write(QStringLiteral("mam"), Bytes(mam));
}

Months Entered() {
    CloseSharedFiles();
    OpenFileKlt();
    OpenFileMam();
    Months found{};
    for (int m = 1; m <= 12; ++m) {
        RecMam r{};
        gMamFile.read(m, r);
        found[std::size_t(m)] = r.monthFirstRecord();
    }
    CloseSharedFiles();
    return found;
}

// Runs the child; true when it was killed.
bool Rebuild(const QString& root, long killAt, bool power) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRootVar, root);
    env.insert(kKillVar, QString::number(killAt));
    env.insert(kPowerVar, power ? QStringLiteral("1") : QStringLiteral("0"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=MonthsCutChild.RebuildsTheMonths"});
    EXPECT_TRUE(child.waitForFinished(60000));
    if (child.exitStatus() == QProcess::NormalExit) {
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    }
    return child.exitStatus() == QProcess::CrashExit;
}

} // namespace

// The station that runs the service's rebuild of the months' first lines,
// killed before the call the parent names (keeping what its flushes put on
// the disk when told).
TEST(MonthsCutChild, RebuildsTheMonths) {
    const QString root = QString::fromLocal8Bit(qgetenv(kRootVar));
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    DriveMap::useRootForTests(root);
    UseBusinessFile(QStringLiteral("0001"), 2024);
    ScriptedInteraction ui;
    if (qEnvironmentVariableIntValue(kPowerVar)) KeepWhatIsFlushed(KeptFolder(root));
    gWatchedFolder = QFile::encodeName(TikFolder(root)) + '/';
    gSteps = 0;
    gKillAtStep = qEnvironmentVariableIntValue(kKillVar);
    ShihzoorFirstNumklt();
    CloseSharedFiles();
    gWatchedFolder.clear();
    QFile calls(CallsFile(root));
    if (calls.open(QIODevice::WriteOnly)) calls.write(QByteArray::number(qint64(gSteps)));
    calls.close();
    _exit(ui.lastText().startsWith(QStringLiteral("שיחזור מספר ראשון הסתיים")) ? 0 : 1);
}

namespace {

// A fresh folder holding the year's journal and month file (no mark, no
// temporary of a run killed before).
void FreshYear(BusinessFile& book) {
    const QString folder = TikFolder(book.drive().root());
    CloseSharedFiles();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    WriteYear(book);
}

// The rebuild run whole; the calls it made (with its temporaries when
// their flushes are kept).
long CountCalls(BusinessFile& book, bool power) {
    const QString root = book.drive().root();
    FreshYear(book);
    const PowerCut cut(TikFolder(root), KeptFolder(root));
    EXPECT_FALSE(Rebuild(root, 0, power));
    QDir(KeptFolder(root)).removeRecursively();
    QFile counted(CallsFile(root));
    EXPECT_TRUE(counted.open(QIODevice::ReadOnly));
    EXPECT_EQ(Entered(), kRebuilt);
    return counted.readAll().toLong();
}

} // namespace

TEST(MonthsCut, ARebuildKilledOrPowerCutAtEachCallLeavesTheMonthsAsTheyWereOrAsTheJournalGivesThem) {
    BusinessFile book;
    const QString root = book.drive().root();
    for (const bool power : {false, true}) {
        const long calls = CountCalls(book, power);
        ASSERT_GT(calls, 3);
        int old = 0, rebuilt = 0;
        for (long at = 1; at <= calls; ++at) {
            SCOPED_TRACE(std::string(power ? "the power cut" : "killed") + " before call " + std::to_string(at) +
                         " of " + std::to_string(calls));
            FreshYear(book);
            const PowerCut cut(TikFolder(root), KeptFolder(root));
            ASSERT_TRUE(Rebuild(root, at, power));
            if (power) cut.cut();
            QDir(KeptFolder(root)).removeRecursively();
            // The next entry, by this process's station.
            const Months found = Entered();
            if (found == kBefore) {
                ++old;
            } else {
                ++rebuilt;
                EXPECT_EQ(found, kRebuilt);
            }
            EXPECT_FALSE(QFile::exists(book.drive().host(MonthsToRebuildMarkPath())))
                << "the mark is gone once the months are built";
        }
        EXPECT_GT(old, 0);
        EXPECT_GT(rebuilt, 0);
    }
}
