/*
 * Checks how the program finds its data drive and start folder, and how a work station is chosen.
 * The drive tests map letters to temporary folders, script the kinds of drive and read the outcome
 * from globals and the current folder. The station tests lay out tt folders with their records and
 * call the chooser's handlers directly. One of them runs this same test program as a child process
 * that keeps a station's file locked; the two tell each other how far they are through marker
 * files, whose paths travel in environment variables.
 */
#include "ShellFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "shared/mdlFunctions.h"
#include "shell/Stations.h"
#include "shell/frmChooseKonan.h"
#include "shell/frmTahanot.h"
#include "support/TikTestSupport.h"
#include "support/Waits.h"

using namespace kem;
using namespace kem::test;

namespace {

// The parent sets both variables only in the child's environment. Without them the child test
// skips itself, as in an ordinary run.
const char* const kLockPathVar = "KEM_STATION_LOCK_PATH";
const char* const kLockDoneVar = "KEM_STATION_LOCK_DONE";

class Drives : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Drive C loses its folder so that it does not end a search before the letters a test
        // maps. It comes after the base set-up, which works with that folder.
        QDir(drive.host(QStringLiteral("C:\\kem_win"))).removeRecursively();
        SetCurrentFolder(QStringLiteral("C:\\"));
    }
    void TearDown() override {
        // Puts the mapping back on the fixture's own drive while the folders in dirs_ still exist;
        // those go when the fixture is destroyed.
        DriveMap::useRootForTests(drive.root());
        ShellTest::TearDown();
    }
    // Maps a letter to a new folder; with kemWin, \kem_win exists there.
    void Map(QChar letter, bool kemWin) {
        auto* dir = new QTemporaryDir;
        // Takes ownership of the folder. It has to live as long as the mapping, because a
        // QTemporaryDir deletes its folder when destroyed.
        dirs_.emplace_back(dir);
        DriveMap::setDrive(letter, dir->path());
        if (kemWin) QDir(dir->path()).mkpath(QStringLiteral("kem_win"));
    }
    std::vector<std::unique_ptr<QTemporaryDir>> dirs_;
};

TEST_F(Drives, KindComesFromTheMountsFileSystem) {
    // The mount table writes a space in a path as \040, so the sshfs line has to match the folder
    // /mnt/my ssh/c.
    const QString mounts = QStringLiteral(
        "/dev/sda1 / ext4 rw 0 0\n"
        "server:/srv /mnt/nfs nfs4 rw 0 0\n"
        "//srv/share /mnt/smb cifs rw 0 0\n"
        "me@host:/x /mnt/my\\040ssh fuse.sshfs rw 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n"
        "/dev/sdb1 /media/usb vfat rw 0 0\n"
        "/dev/sr0 /media/cd iso9660 ro 0 0\n");
    // The vfat type alone does not make a drive removable; this answer about the device does.
    auto removable = [](const QString& dev) { return dev == QLatin1String("/dev/sdb1"); };
    struct Case {
        const char* folder;
        DriveKind kind;
    } cases[] = {
        {"/home/u/data", DriveKind::Fixed},        {"/mnt/nfs/kem", DriveKind::Network},
        {"/mnt/smb", DriveKind::Network},          {"/mnt/my ssh/c", DriveKind::Network},
        {"/tmp/x", DriveKind::Ram},                {"/media/usb/c", DriveKind::Removable},
        {"/media/cd", DriveKind::Optical},         {"/mnt/nfsother", DriveKind::Fixed},
    };
    // The deepest mount has to win, since / holds all the folders. It must match whole path parts:
    // /mnt/nfsother begins like /mnt/nfs but lies outside it, so it falls to / and is Fixed.
    for (const Case& c : cases)
        EXPECT_EQ(DriveKindOfHostFolder(QString::fromUtf8(c.folder), mounts, removable), c.kind) << c.folder;
    EXPECT_EQ(DriveKindOfFsType(QStringLiteral("smb3")), DriveKind::Network);
}

// D and F both hold the folder and D comes first, although it is scripted as removable. gDrive
// keeps the lower case letter of the search while the current folder shows a capital.
TEST_F(Drives, TheFirstDriveHoldingTheFolderIsTaken) {
    Map(QLatin1Char('D'), true);
    Map(QLatin1Char('F'), true);
    Map(QLatin1Char('E'), false);
    SetDriveKindForTests([](QChar c) { return c == QLatin1Char('d') ? DriveKind::Removable : DriveKind::Fixed; });
    FindDataDrive();
    // The search does not look at the kind of drive.
    EXPECT_EQ(gDrive, QStringLiteral("d"));
    EXPECT_EQ(CurrentFolder(), QStringLiteral("D:\\"));
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(Drives, NoDriveHoldsTheFolderTheUserPicksOne) {
    Map(QLatin1Char('D'), false);
    Map(QLatin1Char('E'), false);
    Map(QLatin1Char('G'), false);
    // Letters are compared in lower case. The removable D has to be missing from the offer, while
    // the network drive E stays in it.
    SetDriveKindForTests([](QChar c) {
        if (c == QLatin1Char('d')) return DriveKind::Removable;
        if (c == QLatin1Char('e')) return DriveKind::Network;
        return DriveExists(c) ? DriveKind::Fixed : DriveKind::None;
    });
    ScriptedModals modals;
    QStringList offered;
    modals.expect(QStringLiteral("frmChooseKonan"), [&](QDialog* d) {
        auto* w = static_cast<frmChooseKonan*>(d);
        // Button 1 stands for C, so 24 buttons reach Z and button 3 is E. The texts are collected
        // before the click, which ends the choice.
        for (int i = 1; i <= 24; ++i)
            if (w->button(i)->isVisibleTo(w)) offered.append(w->button(i)->text());
        Click(d, "cmdKonan(3)");
    });
    FindDataDrive();
    EXPECT_EQ(ui.beeps, 1);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("נא שים לב!\r\n"
                                               "לא זוהתה ספרית תוכנת תבלית KEM_WIN באף אחד מהכוננים\r\n"
                                               "נא לחץ בתפריט הבא עם העכבר על הכונן שבו תותקן ספרית התוכנה"));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("C"), QStringLiteral("E"), QStringLiteral("G")}));
    EXPECT_EQ(gChosenDrive, QStringLiteral("E"));
    EXPECT_EQ(gDrive, QStringLiteral("E"));
    EXPECT_EQ(CurrentDrive(), QLatin1Char('E'));
    // E was mapped without the folder, so finding it now shows that the choice created it.
    EXPECT_TRUE(FolderExists(QStringLiteral("E:\\kem_win")));
    // The new data root can start: its letterhead holds one record.
    EXPECT_EQ(FileSize(QStringLiteral("E:\\kem_win\\lgokem.lgo")), 8192);
}

TEST_F(Drives, StartFolderFollowsTheProcessFolder) {
    QDir(drive.root()).mkpath(QStringLiteral("kem_win/tt03"));
    EXPECT_EQ(StartFolderOf(drive.root() + QStringLiteral("/kem_win/tt03")), QStringLiteral("C:\\kem_win\\tt03"));
    QTemporaryDir elsewhere;
    EXPECT_EQ(StartFolderOf(elsewhere.path()), QStringLiteral("C:\\kem_win"));
    // rmpath also removes parents that are left empty; the next line takes the folder away even if
    // something else lies in it.
    QDir(drive.root()).rmpath(QStringLiteral("kem_win/tt03"));
    QDir(drive.host(QStringLiteral("C:\\kem_win"))).removeRecursively();
    EXPECT_EQ(StartFolderOf(elsewhere.path()), QStringLiteral("C:\\"));
}

// ---- Stations ------------------------------------------------------------------

class Stations : public ShellTest {};

// Run only as the child of ATakenStationCannotBeChosen: holds a station's
// lock until the parent says it is done.
TEST(StationChild, HoldsTheLock) {
    const QByteArray path = qgetenv(kLockPathVar);
    if (path.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    RecordFile numfl;
    // tryOpen gives 0 on success. The lock lasts as long as numfl does, that is until this test
    // returns.
    ASSERT_EQ(numfl.tryOpen(QString::fromLocal8Bit(path), 128, RecordFile::Access::Exclusive), 0);
    // Made only after the lock is held, because the parent goes on as soon as it sees this marker.
    QFile(QString::fromLocal8Bit(path) + QStringLiteral(".held")).open(QIODevice::WriteOnly);
    const QString done = QString::fromLocal8Bit(qgetenv(kLockDoneVar));
    // The limit of 60 seconds ends the child even if the parent stops without making its marker.
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(done); }, 60000)) << "not told the parent is done";
}

// Station 1 is the main folder, and station n above it uses tt with n - 1 in two digits: 2 gives
// tt01 and 51 gives tt50.
TEST_F(Stations, FoldersOfTheStations) {
    EXPECT_EQ(StationFolder(1), QStringLiteral("\\kem_win"));
    EXPECT_EQ(StationFolder(2), QStringLiteral("\\kem_win\\tt01"));
    EXPECT_EQ(StationFolder(51), QStringLiteral("\\kem_win\\tt50"));
}

TEST_F(Stations, ATakenStationCannotBeChosen) {
    // A count of 3 means four stations, the main folder and tt01 to tt03, so the grid below has 5
    // rows with its heading.
    gStationCount = 3;
    PutLetterhead(3, QStringLiteral("משרד כהן"));
    // The spaces at the end have to be gone from the caption.
    gRecLgo.officeName.set(QStringLiteral("משרד כהן   "));
    CreateFolder(QStringLiteral("C:\\kem_win\\tt01"));
    CreateFolder(QStringLiteral("C:\\kem_win\\tt03"));   // tt02 is missing
    RecNumflT t = Zeroed<RecNumflT>();
    t.tikName.set(QStringLiteral("עסק ג"));
    t.tikNumber.set(QStringLiteral("0003"));
    t.shnatMas.set(QStringLiteral("2025"));
    drive.writeFile(QStringLiteral("C:\\kem_win\\tt03\\NumflT"), Bytes(t));
    drive.writeFile(QStringLiteral("C:\\kem_win\\tt01\\NumflT"), QByteArray());

    // Another program works at station 4.
    const QString lock = drive.host(QStringLiteral("C:\\kem_win\\tt03\\numfl"));
    const QString done = drive.root() + QStringLiteral("/done");
    QProcess child;
    // Starts from the parent's own environment so that the child still finds what it needs to run,
    // and adds the two paths.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kLockPathVar), lock);
    env.insert(QString::fromLatin1(kLockDoneVar), done);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=StationChild.HoldsTheLock")});
    const QString held = lock + QStringLiteral(".held");
    // The wait also ends when the child does, so a failed start is not waited out. The marker is
    // then checked again, because an ended child satisfies the wait without having taken the lock.
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(held) || HasEnded(child); }) && QFile::exists(held))
        << child.readAll().toStdString();

    // Built only once the child holds the lock, since the rows are already filled when the
    // constructor returns.
    frmTahanot w;
    VsGrid* g = w.grid();
    ASSERT_EQ(g->Rows(), 5);
    EXPECT_EQ(Control<QLabel>(&w, "lblBoza")->text(), QStringLiteral("שם המשרד: משרד כהן"));
    EXPECT_EQ(g->TextMatrix(1, 0), QStringLiteral("תחנה מספר 1"));
    EXPECT_EQ(g->TextMatrix(4, 0), QStringLiteral("תחנה מספר 4"));
    EXPECT_EQ(g->TextMatrix(1, 1), QStringLiteral("פנויה"));
    EXPECT_EQ(g->TextMatrix(2, 1), QStringLiteral("פנויה"));
    EXPECT_EQ(g->TextMatrix(3, 1), QStringLiteral("תפוסה"));   // no folder
    EXPECT_EQ(g->TextMatrix(4, 1), QStringLiteral("תפוסה"));   // held by the other program
    EXPECT_EQ(g->Cell(CellProp::ForeColor, 4, 1).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(g->Cell(CellProp::ForeColor, 1, 1).value<QColor>(), QColor(0, 128, 0));
    // The file, its number and the year come from NumflT, a different file from the locked numfl,
    // so they can be shown for a taken station.
    EXPECT_EQ(g->TextMatrix(4, 2), QStringLiteral("עסק ג"));
    EXPECT_EQ(g->TextMatrix(4, 3), QStringLiteral("0003"));
    EXPECT_EQ(g->TextMatrix(4, 4), QStringLiteral("2025"));
    // An empty NumflT got its blank record.
    EXPECT_EQ(drive.readFile(QStringLiteral("C:\\kem_win\\tt01\\NumflT")), QByteArray(4096, ' '));

    // A taken station is not chosen; the user is told why, with the file and
    // year the row shows.
    w.show();
    w.vsTahanot_Click(4);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("תחנה מספר 4 תפוסה: התוכנה פועלת בה כעת בתיק 0003 - עסק ג, שנת המס 2025.\r\n"
                                            "נא בחר תחנה פנויה."));
    EXPECT_EQ(ui.shown.back().title, ProgramTitle());
    // Station 3 belongs to tt02, which was not created, so the message names the folder and not a
    // business file. The beep count runs on from the first refusal.
    w.vsTahanot_Click(3);
    EXPECT_EQ(ui.beeps, 2);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(ui.lastText(), QStringLiteral("תחנה מספר 3 אינה זמינה: הספריה C:\\kem_win\\tt02 של התחנה אינה קיימת.\r\n"
                                            "נא בחר תחנה פנויה."));
    // Station 2 is free: the window closes and the work moves to tt01. Only CurrentFolder ends in
    // a backslash; the two globals do not.
    w.vsTahanot_Click(2);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(CurrentFolder(), QStringLiteral("C:\\kem_win\\tt01\\"));
    EXPECT_EQ(gWorkFolderName, QStringLiteral("C:\\kem_win\\tt01"));
    EXPECT_EQ(gCaptionFolder, QStringLiteral("C:\\kem_win\\tt01"));

    // Lets the child end, and then waits for it so that the drive's folder is not removed while
    // the child still has a file open there.
    QFile(done).open(QIODevice::WriteOnly);
    EXPECT_TRUE(child.waitForFinished(30000));
}

// A letterhead without the office's name: the chooser leaves the caption out.
TEST_F(Stations, NoOfficeNameNoCaption) {
    gStationCount = 1;
    gRecLgo.officeName.clear();
    frmTahanot w;
    // The window is not shown here, so isVisible would be false for any label. isVisibleTo asks
    // whether the label would show along with its window.
    EXPECT_FALSE(Control<QLabel>(&w, "lblBoza")->isVisibleTo(&w));
}

TEST_F(Stations, CancelEndsTheProgram) {
    gStationCount = 1;
    // Stands in as the main window and counts the request to end, so the test can check that
    // exactly one came.
    RecordingMainWindow main;
    frmTahanot w;
    w.show();
    w.cmdBitulMazanHadash_Click();
    // The flag stays set after this test's body; the base TearDown clears it for the next one.
    EXPECT_TRUE(gClosing);
    EXPECT_EQ(main.programEnded, 1);
    EXPECT_FALSE(w.isVisible());
}

} // namespace
