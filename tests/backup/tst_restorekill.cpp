// A restore killed at each step that renames, links or removes a file of the
// business file's folder: after the next entry into the business file the
// folder is either as it was before the restore or wholly restored, and
// nothing the restore made (journal, kept originals, copies, the unpacked
// archive) is left behind. And a backup killed while its archive is copied.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include "backup/BackupFiles.h"
#include "backup/frmGibKemwin_Zip.h"
#include "platform/DriveMap.h"
#include "shared/globals.h"
#include "shared/mdlZip.h"
#include "shared/tikfiles.h"
#include "support/BusinessFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TikTestSupport.h"

// The steps of this program that change a name below one folder are counted;
// a child told so kills itself just before its n-th step.
namespace {
QByteArray gWatchedFolder;  // host path with its closing "/"; empty: nothing counted
long gSteps = 0;
long gKillAtStep = 0;
bool gKeptOriginalsStay = false;  // a kept original ("….orig") cannot be removed

void Step(const char* a, const char* b) {
    if (gWatchedFolder.isEmpty()) return;
    const bool inside = std::strncmp(a, gWatchedFolder.constData(), size_t(gWatchedFolder.size())) == 0 ||
                        (b && std::strncmp(b, gWatchedFolder.constData(), size_t(gWatchedFolder.size())) == 0);
    if (inside && ++gSteps == gKillAtStep) ::kill(::getpid(), SIGKILL);
}
} // namespace

extern "C" int rename(const char* from, const char* to) noexcept {
    Step(from, to);
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}
extern "C" int link(const char* from, const char* to) noexcept {
    Step(from, to);
    return ::linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}
extern "C" int unlink(const char* path) noexcept {
    Step(path, nullptr);
    const std::size_t n = std::strlen(path);
    if (gKeptOriginalsStay && n > 5 && std::strcmp(path + n - 5, ".orig") == 0) {
        errno = EACCES;
        return -1;
    }
    return ::unlinkat(AT_FDCWD, path, 0);
}

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace kem;
using namespace kem::test;

namespace {

constexpr const char* kRootVar = "KEM_RESTOREKILL_ROOT";
constexpr const char* kKillVar = "KEM_RESTOREKILL_AT";

const QString kArchive = QStringLiteral("C:\\save\\0001_KEM.zip");

using Files = QMap<QString, QByteArray>;

// The business file before the restore: a file the archive does not hold
// stays; one file of the archive is new to the folder, one of its folders too.
const Files kLive = {
    {"0001.hkm", QByteArray(8192, 'h')},  // a whole business-details record
    {"000125.klt", QByteArray(5000, 'k')},
    {"000125m.hms", "settings, changed"},
    {"tz/tz00012025.txt", "reminder, changed"},
    {"000125.ind", "not in the archive"},
};
const Files kArchived = {
    {"0001.hkm", QByteArray(8192, 'H')},
    {"000125.klt", QByteArray(5000, 'j')},
    {"000125m.hms", "settings"},
    {"tz/tz00012025.txt", "reminder"},
    {"000125.lkh", "only in the archive"},
    {"PDF/2025makor/4001.pdf", "a document"},
};

void UseStation(const QString& root) {
    DriveMap::useRootForTests(root);
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\"));
    ResetTikState();
    UseBusinessFile(QStringLiteral("0001"), 2025);
    gShnatMas = QStringLiteral("2025");
    gShnatMasNum = 2025;
}

QString TikHost() { return HostPath(QStringLiteral("C:\\kem_win\\0001")); }

// The restore of the whole folder from the archive, as the window runs it
// (its messages go to the caller's scripted interaction).
void RunTheRestore() {
    ScriptedDialogs dialogs;
    dialogs.answerOpen(kArchive);
    frmGibKemwin_Zip w;
    w.RunRestore(3);
}

// The files of a folder and their first bytes, for a failure's message.
QString Described(const Files& files) {
    QStringList out;
    for (auto it = files.begin(); it != files.end(); ++it)
        out << it.key() + QStringLiteral("=") + QString::fromUtf8(it.value().left(12));
    return out.join(u' ');
}

class RestoreKill : public ::testing::Test {
protected:
    void SetUp() override { UseStation(drive.root()); }
    void TearDown() override { CloseTikFiles(); }

    void setFolder(const Files& files) {
        QDir(TikHost()).removeRecursively();
        for (auto it = files.begin(); it != files.end(); ++it)
            drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\") + QString(it.key()).replace(u'/', u'\\'), it.value());
    }
    Files snapshot() const {
        Files out;
        for (const QString& rel : FilesUnder(TikHost())) {
            if (rel == QLatin1String("0001.lck")) continue;
            QFile f(TikHost() + u'/' + rel);
            f.open(QIODevice::ReadOnly);
            out.insert(rel, f.readAll());
        }
        return out;
    }
    // Whatever a restore leaves when it does not end: hidden files of the
    // business file's folder, folders in temp.
    QStringList leftovers() const {
        QStringList out;
        QDirIterator it(TikHost(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            if (it.next().contains(QStringLiteral("/."))) out << it.filePath();
        const QString temp = drive.host(QStringLiteral("C:\\kem_win\\temp"));
        for (const QString& name : QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            out << temp + u'/' + name;
        return out;
    }
    void makeArchive() {
        QTemporaryDir made;
        QStringList items;
        for (auto it = kArchived.begin(); it != kArchived.end(); ++it) {
            const QString path = made.filePath(QStringLiteral("0001/") + it.key());
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(it.value());
            items << QStringLiteral("0001/") + it.key();
        }
        QDir().mkpath(drive.host(QStringLiteral("C:\\save")));
        ASSERT_TRUE(ZipFileList(made.path(), items, drive.host(kArchive)));
    }
    // The program started again at this station: it enters the business
    // file that numfl names.
    void nextStart() {
        drive.writeFile(QStringLiteral("C:\\kem_win\\numfl"), QByteArray("000125").leftJustified(128, ' '));
        ASSERT_EQ(OpenCurrentTik(), 0);
        CloseTikFiles();
    }

    BusinessFile file{QStringLiteral("0001"), 2025};
    TempDrive& drive = file.drive();
    ScriptedInteraction ui;
};

TEST_F(RestoreKill, AtEveryStepTheNextStartLeavesTheOldFolderOrTheRestoredOne) {
    makeArchive();
    setFolder(kLive);
    const Files before = snapshot();

    // The restore run through once, its steps counted.
    gWatchedFolder = QFile::encodeName(TikHost()) + '/';
    gSteps = 0;
    RunTheRestore();
    const long steps = gSteps;
    gWatchedFolder.clear();
    Files restored = kLive;
    for (auto it = kArchived.begin(); it != kArchived.end(); ++it) restored.insert(it.key(), it.value());
    ASSERT_EQ(snapshot(), restored);
    ASSERT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
    // Each file a link and a rename at least.
    ASSERT_GE(steps, 2 * kArchived.size());

    int old = 0, whole = 0;
    for (long k = 1; k <= steps; ++k) {
        setFolder(kLive);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kRootVar, drive.root());
        env.insert(kKillVar, QString::number(k));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RestoreKillChild.RestoresUntilKilled"});
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "step " << k << " of " << steps << ": "
                                                           << child.readAll().toStdString();

        ui.shown.clear();
        nextStart();
        const Files after = snapshot();
        EXPECT_TRUE(after == before || after == restored)
            << "killed before step " << k << " of " << steps << ": " << Described(after).toStdString() ;
        EXPECT_TRUE(leftovers().isEmpty()) << "step " << k << ": " << leftovers().join(u' ').toStdString();
        if (after == before) {
            ++old;
            EXPECT_TRUE(ui.shown.isEmpty() || ui.lastText().contains(QStringLiteral("הוחזרו למצבם"))) << ui.lastText().toStdString();
        } else if (after == restored) {
            ++whole;
            EXPECT_TRUE(ui.shown.isEmpty() || ui.lastText().contains(QStringLiteral("השיחזור הושלם"))) << ui.lastText().toStdString();
        }
    }
    EXPECT_GT(old, 0);
    EXPECT_GT(whole, 0);
}

// The station that runs the restore and is killed at the step it is told.
TEST(RestoreKillChild, RestoresUntilKilled) {
    const QString root = QString::fromLocal8Bit(qgetenv(kRootVar));
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    UseStation(root);
    ScriptedInteraction ui;
    gWatchedFolder = QFile::encodeName(TikHost()) + '/';
    gKillAtStep = qEnvironmentVariableIntValue(kKillVar);
    RunTheRestore();
    _exit(0);  // not killed: the parent counts it a failure
}

// A restore whose last clean-up fails (a kept original cannot be removed)
// said it restored the files: the next entry removes what was left and says
// nothing more.
TEST_F(RestoreKill, ARestoreWhoseCleanUpFailedIsFinishedQuietlyAtTheNextEntry) {
    makeArchive();
    setFolder(kLive);
    Files restored = kLive;
    for (auto it = kArchived.begin(); it != kArchived.end(); ++it) restored.insert(it.key(), it.value());
    gKeptOriginalsStay = true;
    RunTheRestore();
    gKeptOriginalsStay = false;
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
    EXPECT_EQ(snapshot(), restored);
    EXPECT_FALSE(leftovers().isEmpty()) << "the kept originals were removed";

    ui.shown.clear();
    nextStart();
    EXPECT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
    EXPECT_EQ(snapshot(), restored);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

// A backup of the business file killed while its archive is copied to the
// chosen folder: the archive stays in temp, marked as not copied, through
// the next runs that empty temp.
TEST_F(RestoreKill, ABackupKilledWhileItsArchiveIsCopiedKeepsTheArchive) {
    setFolder(kLive);
    QDir().mkpath(drive.host(QStringLiteral("C:\\save")));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRootVar, drive.root());
    env.insert(kKillVar, QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RestoreKillChild.BacksUpUntilKilled"});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
    EXPECT_FALSE(QFileInfo::exists(drive.host(kArchive)));
    const QString built = drive.host(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip"));
    ASSERT_TRUE(QFileInfo::exists(built));
    const QStringList names = ZipEntryNames(built);

    // Another backup empties temp of everything else.
    {
        ScriptedDialogs dialogs;
        dialogs.answerSave(QStringLiteral("C:\\save\\x.zip"));
        frmGibKemwin_Zip w;
        w.RunBackup(3);
    }
    ASSERT_TRUE(QFileInfo::exists(built));
    EXPECT_EQ(ZipEntryNames(built), names);
    EXPECT_TRUE(QFileInfo::exists(built + QStringLiteral(".notcopied")));
}

// The station that backs the business file up to C:\save and is killed at
// the first name the copy changes there.
TEST(RestoreKillChild, BacksUpUntilKilled) {
    const QString root = QString::fromLocal8Bit(qgetenv(kRootVar));
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    UseStation(root);
    ScriptedInteraction ui;
    ScriptedDialogs dialogs;
    dialogs.answerSave(QStringLiteral("C:\\save\\x.zip"));
    gWatchedFolder = QFile::encodeName(HostPath(QStringLiteral("C:\\save"))) + '/';
    gKillAtStep = qEnvironmentVariableIntValue(kKillVar);
    frmGibKemwin_Zip w;
    w.RunBackup(1);
    _exit(0);  // not killed: the parent counts it a failure
}

} // namespace
