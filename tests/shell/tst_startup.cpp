#include "ShellFixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QApplication>
#include <QTimer>
#include <QPointer>
#include <QMouseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QCloseEvent>
#include <QScopeGuard>
#include <QMdiArea>

#include "issuing/mdlMismachim.h"
#include "masterdata/mdlChooseGrids.h"
#include "settings/documentsettings.h"
#include "shared/optionflags.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"
#include "shared/tikfiles.h"
#include "shared/yearcheck.h"
#include "issuing/mdlPtihatShana.h"
#include "shell/MDIRashi.h"
#include "shell/mdlMavar.h"
#include "shell/frmMavar.h"
#include "shell/frmAbout_Kem_WIN.h"
#include "shell/frmPicRashi.h"
#include "shell/frmSisma.h"
#include "shell/frmTahanot.h"
#include "support/CountedCalls.h"
#include "support/ScriptedDialogs.h"
#include "support/Waits.h"

using namespace kem;
using namespace kem::test;

namespace {

const char* const kChildRootVar = "KEM_STARTUP_CHILD_ROOT";
const char* const kChildOutVar = "KEM_STARTUP_CHILD_OUT";

class Startup : public ShellTest {
protected:
    // A data root with its letterhead and business file 0001 (journal of
    // 2025 and 2026), numfl naming the stem.
    void Install(const QString& stem, int stations = 0) {
        PutLetterhead(stations);
        PutHkm(QStringLiteral("0001"), QStringLiteral("עסק לבדיקה"));
        PutJournal(QStringLiteral("0001"), 2025, 1);
        PutJournal(QStringLiteral("0001"), 2026, 1);
        PutNumfl(stem);
    }

    // The hagdarot.kll of the working folder with a window colour.
    void PutWindowColour(std::int32_t colour) {
        OpenFileHagdarotKll();
        gRecHagdarotKll.backColor = colour;
        SaveHagdarotKllRecord();
        gHagdarotKllFile.close();
    }

    std::int32_t StoredWindowColour() {
        const QByteArray b = drive.readFile(QStringLiteral("C:\\kem_win\\hagdarot.kll"));
        std::int32_t v = 0;
        std::memcpy(&v, b.constData() + 820, 4);
        return v;
    }

    static ScriptedModals::Step Password(const QString& typed) {
        return [typed](QDialog* d) {
            Type(d, "txtSisma", typed);
            static_cast<frmSisma*>(d)->EnterPressed();
        };
    }
};

// On a new computer the chooser stands over the main window; the backup
// window the user opens for a restore came up behind it. The chooser gives
// its place to that window and comes back when it closes.
TEST_F(Startup, OnANewComputerTheBackupWindowTakesTheChoosersPlace) {
    RegisterMasterDataHooks();
    RegisterIssuingHooks();
    RegisterSettingsHooks();
    QDir(drive.host(QStringLiteral("C:\\kem_win"))).removeRecursively();
    SetCurrentFolder(QStringLiteral("C:\\"));
    ScriptedModals modals;
    modals.expect(QStringLiteral("frmChooseKonan"), [](QDialog* d) { Click(d, "cmdKonan(1)"); });
    MDIRashi w;
    // The backup window closes its run's files and enters the business file
    // again at its close.
    struct BackupWindow : QWidget {
        void closeEvent(QCloseEvent* e) override {
            OpenTikFiles();
            QWidget::closeEvent(e);
        }
    };
    QPointer<QWidget> backup;
    RegisterWindow(QStringLiteral("frmGibKemwin_Zip"), [&] {
        backup = new BackupWindow;
        backup->setAttribute(Qt::WA_DeleteOnClose);
        backup->setObjectName(QStringLiteral("frmGibKemwin_Zip"));
        w.ShowChildWindow(backup);
    });
    const auto forget = qScopeGuard([] { ClearWindowRegistry(); });
    w.MDIForm_Load();
    ASSERT_FALSE(w.ended());
    QPointer<frmMavar> chooser = w.mavar();
    ASSERT_TRUE(chooser && chooser->isVisible());
    w.menuItem(QStringLiteral("mnuGibooiZip"))->trigger();
    ASSERT_TRUE(backup);
    EXPECT_TRUE(backup->isVisibleTo(&w));
    ASSERT_TRUE(chooser);
    EXPECT_FALSE(chooser->isVisible()) << "the chooser stood over the backup window";
    backup->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(backup);
    int choosers = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<frmMavar*>(top) && top->isVisible()) ++choosers;
    EXPECT_EQ(choosers, 1) << "the chooser is back, once";
    ASSERT_NE(w.mavar(), nullptr);
    EXPECT_TRUE(w.mavar()->isVisible());
}

TEST_F(Startup, NewUserCreatesTheFirstBusinessFile) {
    RegisterMasterDataHooks();
    RegisterIssuingHooks();
    RegisterSettingsHooks();
    // An empty machine: drive C holds nothing.
    QDir(drive.host(QStringLiteral("C:\\kem_win"))).removeRecursively();
    SetCurrentFolder(QStringLiteral("C:\\"));

    ScriptedModals modals;
    modals.expect(QStringLiteral("frmChooseKonan"), [](QDialog* d) { Click(d, "cmdKonan(1)"); });
    MDIRashi w;
    w.MDIForm_Load();
    ASSERT_FALSE(w.ended());
    EXPECT_TRUE(shownTexts().join('\n').contains(QStringLiteral("לא זוהתה ספרית תוכנת תבלית KEM_WIN באף אחד מהכוננים")));
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("נא בחר תיק מרשימת התיקים")));
    EXPECT_EQ(CurrentFolder(), QStringLiteral("C:\\kem_win\\"));
    ASSERT_NE(w.mavar(), nullptr);
    frmMavar* chooser = w.mavar();
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->grid()->Rows(), 1);
    // No file chosen yet: the caption names the program, no empty file or year.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("תבלית,  (ספרית העבודה  C:\\kem_win)")) << w.windowTitle().toStdString();

    // The details window of the new file follows the chooser.
    modals.expect(QStringLiteral("frmHKM"), [](QDialog*) {});
    Click(chooser, "cmdHevraHadasha");
    Type(chooser, "txtMisparHevraHadasha", QStringLiteral("1"));
    Type(chooser, "txtShnatMas", QStringLiteral("2026"));
    EXPECT_TRUE(Control<QPushButton>(chooser, "cmdIshurPtihatHevra")->isVisibleTo(chooser));
    Click(chooser, "cmdIshurPtihatHevra");

    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("מס' תיק במערכת 0001,  שנת מס 2026"))) << w.windowTitle().toStdString();
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("(ספרית העבודה  C:\\kem_win)")));
    EXPECT_EQ(drive.readFile(QStringLiteral("C:\\kem_win\\numfl")).left(6), QByteArray("000126"));
    EXPECT_TRUE(gNumflFile.isOpen());
    const QByteArray numflT = drive.readFile(QStringLiteral("C:\\kem_win\\NumflT"));
    ASSERT_EQ(numflT.size(), 4096);
    EXPECT_EQ(numflT.mid(45, 8), QByteArray("00012026"));
    for (const char* f : {"0001.hkm", "0001.kll", "000126.klt", "000126.ind", "000126.mam", "000126.lkh",
                          "000126m.hgdr_WIN", "bdk"})
        EXPECT_TRUE(FileExists(Tik(QStringLiteral("0001"), QString::fromLatin1(f)))) << f;
    EXPECT_TRUE(FileExists(QStringLiteral("C:\\kem_win\\hevrot.hvr")));
    const QList<HevrotRow> list = ReadHevrotList();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].number, 1);
    // The rate in force is the new year's, not the one of no year at start-up.
    EXPECT_EQ(gVatRate[0], 18.0);
    EXPECT_EQ(gVatRate[1], 18.0);
}

TEST_F(Startup, WorkstationSettingsOfTheFirstRunAreThoseOfTheNext) {
    RegisterMasterDataHooks();
    RegisterIssuingHooks();
    RegisterSettingsHooks();
    QDir(drive.host(QStringLiteral("C:\\kem_win"))).removeRecursively();
    SetCurrentFolder(QStringLiteral("C:\\"));
    {
        ScriptedModals modals;
        modals.expect(QStringLiteral("frmChooseKonan"), [](QDialog* d) { Click(d, "cmdKonan(1)"); });
        MDIRashi w;
        w.MDIForm_Load();
        ASSERT_FALSE(w.ended());
        ScriptedDialogs dialogs;
        dialogs.answerColor(0x007FFFAAu);
        w.menuItem(QStringLiteral("ChooseColor"))->trigger();
        ASSERT_NE(w.mavar(), nullptr);
        w.mavar()->optMiun_Click(0); // the chooser sorted by number
        w.mavar()->close();
    }
    CloseSharedFiles();
    gHagdarotKllFile.close();
    EXPECT_FALSE(QFileInfo::exists(drive.root() + QStringLiteral("/hagdarot.kll")));
    EXPECT_TRUE(FileExists(QStringLiteral("C:\\kem_win\\hagdarot.kll")));

    // The next run starts in the working folder.
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\"));
    gClosing = false;
    MDIRashi again;
    again.MDIForm_Load();
    ASSERT_FALSE(again.ended());
    EXPECT_EQ(again.windowColour(), 0x007FFFAAu);
    EXPECT_EQ(OptionFlag(gRecHagdarotKll, KllFlag::HevrotSortFlag), QLatin1Char('0'));
    EXPECT_EQ(StoredWindowColour(), 0x007FFFAA);
}

// Run only as the child of SecondInstanceInTheFolderIsRefused.
TEST(StartupChild, StartsInTheLockedFolder) {
    const QByteArray root = qgetenv(kChildRootVar);
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    DriveMap::useRootForTests(QString::fromLocal8Bit(root));
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\"));
    SetDriveKindForTests([](QChar c) { return DriveExists(c) ? DriveKind::Fixed : DriveKind::None; });
    ScriptedInteraction ui;
    MDIRashi w;
    w.MDIForm_Load();
    QFile out(QString::fromLocal8Bit(qgetenv(kChildOutVar)));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(w.ended() ? "ended" : "running") + "\n" + ui.lastText().toUtf8());
}

// Another program started in the same folder now: whether it ended, and the
// last message it showed.
QStringList EnterFromAnotherProcess(const QString& root, const QStringList& extraEnv = {}) {
    const QString out = root + QStringLiteral("/child.txt");
    QFile::remove(out);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& var : extraEnv) env.insert(var.section(QChar('='), 0, 0), var.section(QChar('='), 1));
    env.insert(QString::fromLatin1(kChildRootVar), root);
    env.insert(QString::fromLatin1(kChildOutVar), out);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StartupChild.StartsInTheLockedFolder")});
    EXPECT_TRUE(child.waitForFinished(60000));
    QFile f(out);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    return {lines.value(0), lines.mid(1).join('\n')};
}

// The other program ended, refused because this user's program (this test's
// process) runs at the station already: it says so, names this process and
// the station, and takes it for no other user.
void ExpectRefusedNamingTheFolder(const QStringList& child) {
    EXPECT_EQ(child.value(0), QStringLiteral("ended"));
    const QString text = child.value(1);
    const std::string shown = text.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("אינך רשאי להפעיל את התוכנה כעת"))) << shown;
    EXPECT_TRUE(text.contains(QStringLiteral("כי התוכנה כבר פועלת בתחנה זו במחשב זה, אצל אותו משתמש"))) << shown;
    EXPECT_TRUE(text.contains(QStringLiteral("(תהליך מספר ") + QString::number(QCoreApplication::applicationPid()) +
                              QStringLiteral(")")))
        << shown;
    EXPECT_TRUE(text.contains(QStringLiteral("נא חזור לחלון התוכנה שכבר פועלת"))) << shown;
    EXPECT_FALSE(text.contains(QStringLiteral("משתמש אחר"))) << shown;
    EXPECT_TRUE(text.endsWith(QStringLiteral("תחנה מספר 1 (C:\\kem_win)"))) << shown;
}

TEST_F(Startup, SecondInstanceInTheFolderIsRefused) {
    Install(QStringLiteral("000126"));
    ASSERT_EQ(LockNumfl(), 0);
    ExpectRefusedNamingTheFolder(EnterFromAnotherProcess(drive.root()));
    // The first user keeps the folder.
    EXPECT_TRUE(gNumflFile.isOpen());
}

// The folder held by a program that runs as another user of this computer
// (a process of the test become user 65534 once it holds the folder's lock):
// the next start is refused as another user's folder, not as this user's
// own program.
TEST_F(Startup, AFolderHeldByAnotherUsersProgramIsNamedAnotherUsers) {
    if (::geteuid() != 0) GTEST_SKIP() << "a process of another user needs the rights to become one";
    Install(QStringLiteral("000126"));
    const QByteArray numfl = QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win\\numfl")));
    int ready[2], done[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        ::close(ready[0]);
        ::close(done[1]);
        const int fd = ::open(numfl.constData(), O_RDWR);
        const char held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0
                              ? '1'
                              : '0';
        char c = 0;
        if (::write(ready[1], &held, 1) == 1) (void)::read(done[0], &c, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    const auto end = qScopeGuard([&] {
        ::close(done[1]);
        ::waitpid(other, nullptr, 0);
        ::close(ready[0]);
    });
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, '1');
    const QStringList child = EnterFromAnotherProcess(drive.root());
    EXPECT_EQ(child.value(0), QStringLiteral("ended"));
    EXPECT_EQ(child.value(1), QStringLiteral("אינך רשאי להפעיל את התוכנה כעת\r\nכי משתמש אחר עובד כעת בתיקיה "
                                             "הנוכחית\r\nתחנה מספר 1 (C:\\kem_win)"));
}

// The folder held by this user's program in another login of the computer
// (a process of the test that holds the lock and runs on another desktop
// session and display): its window is not seen from here, and the refusal
// says where the program runs instead of sending the user back to it.
TEST_F(Startup, AProgramOfThisUserInAnotherLoginIsNamedSo) {
    Install(QStringLiteral("000126"));
    const QByteArray numfl = QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win\\numfl")));
    int done[2];
    ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        const int fd = ::open(numfl.constData(), O_RDWR);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::dup2(done[0], 0) != 0) ::_exit(1);
        char* const argv[] = {const_cast<char*>("cat"), nullptr};
        char* const envp[] = {const_cast<char*>("XDG_SESSION_ID=kem-login-a"), const_cast<char*>("DISPLAY=:71"),
                              nullptr};
        ::execve("/bin/cat", argv, envp);
        ::_exit(1);
    }
    ::close(done[0]);
    const auto end = qScopeGuard([&] {
        ::close(done[1]);
        ::waitpid(other, nullptr, 0);
    });
    // Holding, once it runs with the login it was given.
    QFile environ(QStringLiteral("/proc/%1/environ").arg(other));
    ASSERT_TRUE(WaitUntil([&] {
        if (!environ.open(QIODevice::ReadOnly)) return false;
        const bool running = environ.readAll().contains("XDG_SESSION_ID=kem-login-a");
        environ.close();
        return running;
    })) << "the other program does not run with its login";

    const QStringList child = EnterFromAnotherProcess(
        drive.root(), {QStringLiteral("XDG_SESSION_ID=kem-login-b"), QStringLiteral("DISPLAY=:72")});
    EXPECT_EQ(child.value(0), QStringLiteral("ended"));
    const QString text = child.value(1);
    const std::string shown = text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("בכניסה אחרת למחשב (תהליך מספר ") + QString::number(other) +
                              QStringLiteral(")")))
        << shown;
    EXPECT_TRUE(text.contains(QStringLiteral("חלון התוכנה שפועלת אינו נראה בכניסה זו"))) << shown;
    EXPECT_FALSE(text.contains(QStringLiteral("נא חזור לחלון התוכנה שכבר פועלת"))) << shown;
    EXPECT_TRUE(text.endsWith(QStringLiteral("תחנה מספר 1 (C:\\kem_win)"))) << shown;

    // The same login is sent back to its window, as before.
    const QStringList same = EnterFromAnotherProcess(
        drive.root(), {QStringLiteral("XDG_SESSION_ID=kem-login-a"), QStringLiteral("DISPLAY=:71")});
    EXPECT_TRUE(same.value(1).contains(QStringLiteral("נא חזור לחלון התוכנה שכבר פועלת"))) << same.value(1).toStdString();
}

// Counts the times numfl is closed by anyone while it lives.
class CloseWatch {
public:
    explicit CloseWatch(const QString& host) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) ::inotify_add_watch(fd_, QFile::encodeName(host).constData(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
    }
    ~CloseWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    int closes() {
        int n = 0;
        alignas(struct inotify_event) char buf[4096];
        for (ssize_t got; (got = ::read(fd_, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + got; p += sizeof(struct inotify_event) + reinterpret_cast<struct inotify_event*>(p)->len)
                ++n;
        return n;
    }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

TEST_F(Startup, AnInvalidStoredFileKeepsTheFolderLockedUntilTheChooserIsLeft) {
    RegisterMasterDataHooks();
    RegisterIssuingHooks();
    RegisterSettingsHooks();
    Install(QStringLiteral("1/..24"));
    CloseWatch watch(drive.host(QStringLiteral("C:\\kem_win\\numfl")));
    ASSERT_TRUE(watch.ok());
    MDIRashi w;
    w.MDIForm_Load();
    ASSERT_FALSE(w.ended());
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("נא בחר תיק מרשימת התיקים")));
    ASSERT_NE(w.mavar(), nullptr);
    EXPECT_EQ(watch.closes(), 0); // never let go of, not even for a moment
    ExpectRefusedNamingTheFolder(EnterFromAnotherProcess(drive.root()));
    watch.closes(); // the other program's own attempt

    // Choosing a file from the chooser keeps it too.
    frmMavar* chooser = w.mavar();
    chooser->clickRow(1);
    chooser->lstTarichMazan_Click(0);
    EXPECT_EQ(gTikStem, QStringLiteral("000126"));
    EXPECT_EQ(watch.closes(), 0);
    ExpectRefusedNamingTheFolder(EnterFromAnotherProcess(drive.root()));
}

// A year chosen with the mouse, as a user does: the warning that the tax
// year is not the computer's is up, with its own event loop, while the click
// on the list is still being handled. The chooser outlives the click and
// goes after it.
TEST_F(Startup, TheChooserOutlivesTheClickOnItsYear) {
    RegisterMasterDataHooks();
    RegisterIssuingHooks();
    RegisterSettingsHooks();
    Install(QStringLiteral("1/..24"));
    MDIRashi w;
    w.MDIForm_Load();
    ASSERT_NE(w.mavar(), nullptr);
    QPointer<frmMavar> chooser = w.mavar();
    chooser->clickRow(1);
    QListWidget* years = chooser->yearList();
    const QList<QListWidgetItem*> found = years->findItems(QStringLiteral("2025"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    int warnings = 0;
    bool aliveInBox = false;
    ui.whileShown = [&](const MsgBoxRequest& r) {
        if (!r.text.contains(QStringLiteral("הינך נמצא בתיק בשנת מס 2025"))) return;
        ++warnings;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        aliveInBox = !chooser.isNull();
    };
    QPointer<QWidget> viewport = years->viewport();
    const QPointF at = years->visualItemRect(found[0]).center();
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        if (!viewport) break;
        QMouseEvent e(t, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    }
    ui.whileShown = nullptr;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(aliveInBox);
    EXPECT_EQ(gTikStem, QStringLiteral("000125"));
    // Once the click is over the chooser goes.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(chooser.isNull());
}

TEST_F(Startup, TheDocumentYearOpeningKeepsTheFolderLocked) {
    RegisterMasterDataHooks();
    RegisterIssuingHooks();
    RegisterSettingsHooks();
    Install(QStringLiteral("000126"));
    PutJournal(QStringLiteral("0001"), 2026, 0);  // a year not worked in before its opening
    QStringList whileOpen;
    SetPtihatShanaHandler([&] { whileOpen = EnterFromAnotherProcess(drive.root()); });
    gNewTaxYear = true;
    MDIRashi w;
    w.MDIForm_Load();
    SetPtihatShanaHandler({});
    ASSERT_FALSE(whileOpen.isEmpty()); // the year opening ran
    ExpectRefusedNamingTheFolder(whileOpen);
    EXPECT_TRUE(gNumflFile.isOpen());
}

// The stop message names the maker as the installation names it, and no
// maker when it names none.
TEST_F(Startup, EmptyLetterheadEndsTheProgram) {
    const struct {
        const char* ini;
        const char* text;
    } cases[] = {
        {nullptr, "לא קיים ניר פירמה לתוכנת הנה'ח חד צדדית וחש'/קבלות בגירסת חלונות"},
        {"[General]\nName=תוכנות לדוגמה\n",
         "לא קיים ניר פירמה לתוכנת הנה'ח חד צדדית וחש'/קבלות בגירסת חלונות\r\nנא פנה לחברת תוכנות לדוגמה"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CloseSharedFiles();
        gClosing = false;
        PutNumfl(QStringLiteral("000126"));
        drive.writeFile(QStringLiteral("C:\\kem_win\\lgokem.lgo"), QByteArray());
        if (c.ini) drive.writeFile(QStringLiteral("C:\\kem_win\\publisher.ini"), c.ini);
        MDIRashi w;
        w.MDIForm_Load();
        EXPECT_TRUE(w.ended());
        EXPECT_EQ(ui.lastText(), QString::fromUtf8(c.text));
        EXPECT_EQ(ui.shown.back().icon, MsgIcon::Critical);
        EXPECT_FALSE(gNumflFile.isOpen());
    }
}

// The help menu, the background picture and the About box name the maker
// and its addresses as the installation gives them; an item whose address
// is not given is left out, caption and all.
TEST_F(Startup, TheMakersItemsFollowTheInstallation) {
    const struct {
        const char* ini;
        const char* mailItem;   // nullptr: not shown
        const char* siteItem;
    } cases[] = {
        {"[General]\n", nullptr, nullptr},
        {"[General]\nName=תוכנות לדוגמה\nMail=office@example.org\n", "   שלח דאר לתוכנות לדוגמה", nullptr},
        {"[General]\nWebSite=https://example.org/\nMail=office@example.org\n", "   שלח דאר", "   התחבר לאתר"},
        {"[General]\nName=תוכנות לדוגמה\nWebSite=https://example.org/\n", nullptr, "   התחבר לאתר תוכנות לדוגמה"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        CloseSharedFiles();
        gClosing = false;
        Install(QStringLiteral("000126"));
        drive.writeFile(QStringLiteral("C:\\kem_win\\publisher.ini"), c.ini);
        MDIRashi w;
        w.MDIForm_Load();
        ASSERT_FALSE(w.ended());
        QAction* mail = w.menuItem(QStringLiteral("rSendMailToTilo"));
        QAction* site = w.menuItem(QStringLiteral("rConnectToTilowebsite"));
        ASSERT_TRUE(mail && site);
        EXPECT_EQ(mail->isVisible(), c.mailItem != nullptr);
        if (c.mailItem) {
            EXPECT_EQ(mail->text(), QString::fromUtf8(c.mailItem));
        }
        EXPECT_EQ(site->isVisible(), c.siteItem != nullptr);
        if (c.siteItem) {
            EXPECT_EQ(site->text(), QString::fromUtf8(c.siteItem));
        }
        for (QAction* a : {mail, site}) EXPECT_FALSE(a->text().contains(QStringLiteral("טילו")));
        frmPicRashi* pic = w.picRashi();
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->findChild<QLabel*>(QStringLiteral("Label10"))->isVisibleTo(pic), c.siteItem != nullptr);
        EXPECT_EQ(pic->findChild<QLabel*>(QStringLiteral("Label11"))->isVisibleTo(pic), c.mailItem != nullptr);
        frmAbout_Kem_WIN about;
        EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("Label10"))->isVisibleTo(&about), c.siteItem != nullptr);
        EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("Label11"))->isVisibleTo(&about), c.mailItem != nullptr);
    }
}

TEST_F(Startup, WindowColourOutOfRangeIsReplaced) {
    struct Case {
        std::int32_t stored;
        std::int32_t shown;
    } cases[] = {{0, 3855855}, {-1, 3855855}, {16777216, 3855855}, {16777215, 16777215}, {255, 255}};
    for (const Case& c : cases) {
        CloseSharedFiles();
        gClosing = false;
        Install(QString());
        PutWindowColour(c.stored);
        MDIRashi w;
        w.MDIForm_Load();
        ASSERT_FALSE(w.ended()) << c.stored;
        EXPECT_EQ(w.windowColour(), quint32(c.shown)) << c.stored;
        EXPECT_EQ(StoredWindowColour(), c.shown) << c.stored;
        // No valid business file: the chooser, and none of the later steps.
        EXPECT_NE(w.mavar(), nullptr);
        EXPECT_FALSE(FolderExists(QStringLiteral("C:\\kem_win\\temp")));
        EXPECT_FALSE(FileExists(Tik(QStringLiteral("0001"), QStringLiteral("bdk"))));
    }
}

TEST_F(Startup, StationChooserOnlyWithStationsAndNoNors) {
    // 51 further stations count as none.
    Install(QStringLiteral("000126"), 51);
    {
        MDIRashi w;
        w.MDIForm_Load();
        EXPECT_FALSE(w.ended());
        EXPECT_EQ(gStationCount, 0);
    }
    CloseSharedFiles();
    Install(QStringLiteral("000126"), 2);
    drive.writeFile(QStringLiteral("C:\\kem_win\\nors"), "x");
    {
        MDIRashi w;
        w.MDIForm_Load();
        EXPECT_FALSE(w.ended());
    }
    CloseSharedFiles();
    DeleteFile(QStringLiteral("C:\\kem_win\\nors"));
    CreateFolder(QStringLiteral("C:\\kem_win\\tt01"));
    ScriptedModals modals;
    modals.expect(QStringLiteral("frmTahanot"), [](QDialog* d) {
        auto* t = static_cast<frmTahanot*>(d);
        EXPECT_EQ(t->grid()->Rows(), 4);
        t->vsTahanot_Click(2);
    });
    MDIRashi w;
    w.MDIForm_Load();
    EXPECT_FALSE(w.ended());
    EXPECT_EQ(gStartDir, QStringLiteral("C:\\kem_win\\tt01"));
    EXPECT_TRUE(FileExists(QStringLiteral("C:\\kem_win\\tt01\\numfl")));
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("(ספרית העבודה  C:\\kem_win\\tt01)")));
}

TEST_F(Startup, ProgramPasswordComesBeforeAnyFileIsOpened) {
    Install(QStringLiteral("000126"));
    PasswordStore::setProgram(42);
    ScriptedModals modals;
    modals.expect(QStringLiteral("frmSisma"), [](QDialog* d) {
        for (const char* typed : {"1", "2", "3"}) {
            Type(d, "txtSisma", QString::fromLatin1(typed));
            static_cast<frmSisma*>(d)->EnterPressed();
        }
    });
    MDIRashi w;
    w.MDIForm_Load();
    EXPECT_TRUE(w.ended());
    EXPECT_FALSE(gResultOk);
    EXPECT_EQ(ui.shown.size(), 3);
    EXPECT_FALSE(FileExists(Tik(QStringLiteral("0001"), QStringLiteral("000126.ind"))));
    EXPECT_FALSE(FileExists(QStringLiteral("C:\\kem_win\\NumflT")));
}

TEST_F(Startup, DamagedPasswordStoreRefusesEntry) {
    Install(QStringLiteral("000126"));
    drive.writeFile(QStringLiteral("C:\\kem_win\\sisma.pwd"), QByteArray("program 2000000000 AAAA AAAA\n"));
    MDIRashi w;
    w.MDIForm_Load();
    EXPECT_TRUE(w.ended());
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("קובץ הסיסמאות פגום או שלא ניתן לקרוא אותו")));
    EXPECT_FALSE(FileExists(Tik(QStringLiteral("0001"), QStringLiteral("000126.ind"))));
}

TEST_F(Startup, RefusedLinesOfTheDriveMapAreToldFirst) {
    Install(QStringLiteral("000126"));
    QTemporaryDir cfg;
    QFile ini(cfg.path() + QStringLiteral("/drives.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QString(QStringLiteral("C=%1\nD=kem/data\n")).arg(drive.root()).toUtf8());
    ini.close();
    DriveMap::loadFrom(ini.fileName());
    MDIRashi w;
    w.MDIForm_Load();
    ASSERT_FALSE(ui.shown.isEmpty());
    EXPECT_TRUE(ui.shown.front().text.startsWith(QStringLiteral("שורה 2 בקובץ הכוננים "))) << ui.shown.front().text.toStdString();
    EXPECT_FALSE(w.ended());
}

TEST_F(Startup, RightProgramPasswordGoesOn) {
    Install(QStringLiteral("000126"));
    PasswordStore::setProgram(42);
    ScriptedModals modals;
    modals.expect(QStringLiteral("frmSisma"), Password(QStringLiteral("42")));
    MDIRashi w;
    w.MDIForm_Load();
    EXPECT_FALSE(w.ended());
    EXPECT_TRUE(FileExists(Tik(QStringLiteral("0001"), QStringLiteral("000126.ind"))));
}

TEST_F(Startup, FilePasswordComesBeforeTheFilesFilesAreOpened) {
    Install(QStringLiteral("000726"));
    PutHkm(QStringLiteral("0007"), QStringLiteral("עסק סגור"));
    PasswordStore::setTik(QStringLiteral("0007"), 42);
    ScriptedModals modals;
    modals.expect(QStringLiteral("frmSisma"), [](QDialog* d) { static_cast<frmSisma*>(d)->EscPressed(); });
    bool sawChooser = false;
    modals.expect(QStringLiteral("frmMavar"), [&](QDialog* d) {
        sawChooser = true;
        // Nothing of file 0007 was opened or created.
        EXPECT_FALSE(FileExists(Tik(QStringLiteral("0007"), QStringLiteral("000726.ind"))));
        EXPECT_FALSE(FileExists(Tik(QStringLiteral("0007"), QStringLiteral("0007.kll"))));
        EXPECT_FALSE(gHkmFile.isOpen());
        auto* m = static_cast<frmMavar*>(d);
        // The chooser cannot be left without a file.
        m->closeChooser();
        EXPECT_TRUE(m->isVisible());
        for (int r = 1; r < m->grid()->Rows(); ++r)
            if (m->grid()->TextMatrix(r, 0) == QLatin1String("1")) m->clickRow(r);
        ASSERT_EQ(m->selectedTik(), QStringLiteral("0001"));
        m->lstTarichMazan_Click(0);   // 2026
        EXPECT_FALSE(m->isVisible());
    });
    MDIRashi w;
    w.MDIForm_Load();
    EXPECT_TRUE(sawChooser);
    EXPECT_FALSE(w.ended());
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("לא הצלחת לרשום סיסמה פרטית לתיק 0007\r\n"
                                                     "ולכן תועבר לרשימת התיקים לצורך בחירת תיק אחר")));
    EXPECT_EQ(gTikNumber, QStringLiteral("0001"));
    EXPECT_EQ(drive.readFile(QStringLiteral("C:\\kem_win\\numfl")).left(6), QByteArray("000126"));
    EXPECT_FALSE(FileExists(Tik(QStringLiteral("0007"), QStringLiteral("000726.ind"))));
}

TEST_F(Startup, EntryStepsWithAFileOfTheComputersYear) {
    Install(QStringLiteral("000126"));
    drive.writeFile(Tik(QStringLiteral("0001"), QStringLiteral("bdk")), "11\r\n");
    drive.writeFile(QStringLiteral("C:\\kem_win\\temp"), "a file");
    RecLkh lkh = NewLkhRecord();
    lkh.oldZip.set(QStringLiteral("54321"));
    lkh.oldBoxZip.set(QStringLiteral("11111"));
    lkh.oldMailZip.set(QStringLiteral("22222"));
    drive.writeFile(Tik(QStringLiteral("0001"), QStringLiteral("000126.lkh")), Bytes(lkh));
    int kbzShown = 0, kupaShown = 0;
    RegisterWindow(QStringLiteral("frmBdkKBZ"), [&] { ++kbzShown; });
    RegisterWindow(QStringLiteral("frmPeraonKupa"), [&] { ++kupaShown; });

    MDIRashi w;
    w.MDIForm_Load();
    ASSERT_FALSE(w.ended());
    EXPECT_EQ(gToday.right(4), QStringLiteral("2026"));
    EXPECT_EQ(gTikFolder, QStringLiteral("C:\\kem_win\\0001"));
    EXPECT_FALSE(shownTexts().join('\n').contains(QStringLiteral("לתשומת ליבך")));
    EXPECT_TRUE(gStartupCheck);
    EXPECT_EQ(kbzShown, 1);
    EXPECT_EQ(kupaShown, 0);   // it follows when the first check closes
    EXPECT_EQ(gKbzMode, 2);
    EXPECT_TRUE(gKupaCheckNext);
    EXPECT_EQ(gHafakaKindSaved[1], -1);
    EXPECT_TRUE(FolderExists(QStringLiteral("C:\\kem_win\\temp")));
    EXPECT_FALSE(w.menuItem(QStringLiteral("BdikatAhooziMam"))->isVisible());
    // The customer index took its seven-character postcodes once.
    RecLkh after;
    const QByteArray bytes = drive.readFile(Tik(QStringLiteral("0001"), QStringLiteral("000126.lkh")));
    ASSERT_EQ(bytes.size(), 2048);
    std::memcpy(static_cast<void*>(&after), bytes.constData(), sizeof after);
    EXPECT_EQ(after.oldZip.str(), QStringLiteral("12345"));
    EXPECT_EQ(after.zip.str(), QStringLiteral("54321  "));
    EXPECT_EQ(after.boxZip.str(), QStringLiteral("11111  "));
    EXPECT_EQ(after.mailZip.str(), QStringLiteral("22222  "));
    // Issuing is open in the computer's year.
    EXPECT_TRUE(w.menuItem(QStringLiteral("Hafaka(0)"))->isEnabled());
}

// The year's index with an income account and a journal whose one line
// credits its customer as it credits the income.
void PutOneSidedLine(TempDrive& drive, const QString& tik, const QString& yy) {
    RecInd income{};
    std::memset(static_cast<void*>(&income), 0, sizeof income);
    income.type.set(QStringLiteral("1"));
    income.key.set(QStringLiteral("K1"));
    income.name.set(QStringLiteral("הכנסות"));
    drive.writeFile(QStringLiteral("C:\\kem_win\\") + tik + QStringLiteral("\\") + tik + yy + QStringLiteral(".ind"), Bytes(income));
    RecKlt line{};
    std::memset(static_cast<void*>(&line), ' ', sizeof line);
    line.date.set(QStringLiteral("1004") + QStringLiteral("20") + yy);
    line.misparlk = 1;
    line.dbcr.set(QStringLiteral("ז"));
    line.schoomkollelmam = 1170;
    line.schoommam = 170;
    line.chodesh = 4;
    line.misparindex = 1;
    line.soogmismach = 0;
    line.nextInd = line.zero75 = line.nextLkh = 0;
    line.chequeBank = line.chequeBranch = 0;
    line.asmachta.set(QStringLiteral("501"));
    drive.writeFile(QStringLiteral("C:\\kem_win\\") + tik + QStringLiteral("\\") + tik + yy + QStringLiteral(".klt"), Bytes(line));
}

// A journal line whose customer and income account stand on one side is
// named once at the start and once at a choice of business file in the
// chooser, however many times the letterhead is read. Each business file
// reads its own letterhead copy, and one without a copy gets it, empty, in
// place of the letterhead used before.
TEST_F(Startup, EachEntryNamesAOneSidedLineOnceAndReadsTheFilesOwnLetterhead) {
    Install(QStringLiteral("000125"));
    PutOneSidedLine(drive, QStringLiteral("0001"), QStringLiteral("25"));
    RecLgo own = Zeroed<RecLgo>();
    own.officeName.set(QStringLiteral("משרד התיק"));
    own.headerLine[0].set(QStringLiteral("כותרת התיק"));
    drive.writeFile(Tik(QStringLiteral("0001"), QStringLiteral("lgokem_0001.lgo")), Bytes(own));
    PutHkm(QStringLiteral("0007"), QStringLiteral("עסק שני"));
    PutJournal(QStringLiteral("0007"), 2025, 1);
    PutOneSidedLine(drive, QStringLiteral("0007"), QStringLiteral("25"));
    const auto named = [&] {
        int n = 0;
        for (const QString& t : shownTexts()) n += t.contains(QStringLiteral("רשומים באותו צד"));
        ui.shown.clear();
        return n;
    };

    MDIRashi w;
    w.MDIForm_Load();
    ASSERT_FALSE(w.ended());
    EXPECT_EQ(named(), 1);
    EXPECT_EQ(gLogoPath, QStringLiteral("C:\\kem_win\\0001\\lgokem_0001.lgo"));
    EXPECT_EQ(gRecLgo.headerLine[0].trimmed(), QStringLiteral("כותרת התיק"));
    EXPECT_EQ(gPreparedBy, QStringLiteral("בוצע ע\"י משרד התיק"));

    frmMavar chooser(&w);
    const int row = [&] {
        for (int r = 1; r < chooser.grid()->Rows(); ++r)
            if (chooser.grid()->TextMatrix(r, 0).toInt() == 7) return r;
        return -1;
    }();
    ASSERT_GT(row, 0);
    chooser.clickRow(row);
    chooser.lstTarichMazan_Click(0);
    ASSERT_EQ(gTikNumber, QStringLiteral("0007"));
    EXPECT_EQ(named(), 1);
    EXPECT_EQ(gLogoPath, QStringLiteral("C:\\kem_win\\0007\\lgokem_0007.lgo"));
    EXPECT_EQ(FileSize(gLogoPath), 0);
    EXPECT_TRUE(gRecLgo.headerLine[0].trimmed().isEmpty());
}

// A business file whose letterhead copy cannot be opened is told so and
// prints with no letterhead open: never with the installation's.
TEST_F(Startup, ALetterheadCopyThatCannotBeOpenedIsToldAndNotReplacedByTheInstallations) {
    Install(QStringLiteral("000125"));
    const QString copy = Tik(QStringLiteral("0001"), QStringLiteral("lgokem_0001.lgo"));
    static QByteArray refused;
    refused = QFile::encodeName(drive.host(copy));
    gWatchedFolder = QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win\\0001"))) + '/';
    CountedCalls().refuseOpen = [](const char* path) { return refused == path ? EACCES : 0; };
    const auto restore = qScopeGuard([] {
        CountedCalls().refuseOpen = {};
        gWatchedFolder.clear();
    });

    MDIRashi w;
    w.MDIForm_Load();
    ASSERT_FALSE(w.ended());
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("לא ניתן לפתוח את קובץ ניר הפירמה של תיק 0001:\n") + copy +
                                      QStringLiteral("\n") + FileErrorDescription(kErrPermissionDenied)))
        << shownTexts().join(u'\n').toStdString();
    EXPECT_FALSE(gLogoFile.isOpen());
    EXPECT_TRUE(gRecLgo.officeName.trimmed().isEmpty());
    EXPECT_EQ(gPreparedBy, QStringLiteral("בוצע ע\"י משרד לבדיקה"));
}

TEST_F(Startup, ATaxYearOtherThanTheComputersWarnsAndSkipsTheChecks) {
    Install(QStringLiteral("000125"));
    MDIRashi w;
    w.MDIForm_Load();
    ASSERT_FALSE(w.ended());
    const QString warning = QString(QChar(0x200E)) + QStringLiteral("!לתשומת ליבך\r\n"
                                                                  "הינך נמצא בתיק בשנת מס 2025\r\n"
                                                                  "אולם השנה של תאריך המחשב היא 2026\r\n"
                                                                  "לכן אופציות הפקת מסמכים יהיו נעולות");
    EXPECT_TRUE(shownTexts().contains(warning));
    EXPECT_FALSE(gStartupCheck);
    EXPECT_FALSE(FileExists(Tik(QStringLiteral("0001"), QStringLiteral("bdk"))));
    EXPECT_FALSE(w.menuItem(QStringLiteral("Hafaka(0)"))->isEnabled());
    // 2025's VAT rate is not 2024's: the check of the index's rates is offered.
    EXPECT_TRUE(w.menuItem(QStringLiteral("BdikatAhooziMam"))->isVisible());
}

TEST_F(Startup, ViewOnlyStationGetsNoWarningAndNoIssuingMenus) {
    Install(QString());
    CreateFolder(QStringLiteral("C:\\kem_win\\zf"));
    drive.writeFile(QStringLiteral("C:\\kem_win\\zf\\numfl"), QByteArray("000125").leftJustified(128, ' '));
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\zf"));
    MDIRashi w;
    w.MDIForm_Load();
    ASSERT_FALSE(w.ended());
    EXPECT_TRUE(gViewOnlyStation);
    EXPECT_FALSE(shownTexts().join('\n').contains(QStringLiteral("לתשומת ליבך")));
    EXPECT_FALSE(w.Rashi(0)->isVisible());
    EXPECT_FALSE(w.Rashi(1)->isVisible());
    EXPECT_FALSE(w.Rashi(3)->isVisible());
    EXPECT_TRUE(w.Rashi(4)->isVisible());
}

TEST_F(Startup, F10OnTheBackgroundPictureEndsTheProgram) {
    Install(QStringLiteral("000126"));
    MDIRashi w;
    w.MDIForm_Load();
    ASSERT_NE(w.picRashi(), nullptr);
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    QCoreApplication::sendEvent(w.picRashi(), &f10);
    EXPECT_TRUE(w.ended());
    EXPECT_FALSE(gNumflFile.isOpen());
}

TEST_F(Startup, ExitMenuClosesTheProgramAndReleasesTheLock) {
    Install(QStringLiteral("000126"));
    MDIRashi w;
    w.MDIForm_Load();
    ASSERT_TRUE(gNumflFile.isOpen());
    w.Rashi(10)->trigger();
    EXPECT_TRUE(w.ended());
    EXPECT_TRUE(gClosing);
    EXPECT_FALSE(gNumflFile.isOpen());
    RecordFile again;
    EXPECT_EQ(again.tryOpen(QStringLiteral("C:\\kem_win\\numfl"), 128, RecordFile::Access::Exclusive), 0);
}

// A year whose year-opening mark is damaged, and which lacks the pick lists
// made at the entry ("gh" and the others): the check of the year's files
// names the mark and keeps them from writing, and the entry makes none of
// them; the program starts into the year (and the chooser enters it whole),
// the service menu's repair is there, and after it the next entry offers the
// opening again. Before, the list's write was refused as a disk error and
// the program ended at every start, or the chooser's entry stopped half way.
TEST_F(Startup, AYearWithADamagedMarkAndNoPickListsIsEnteredAndRepaired) {
    RegisterMasterDataHooks();
    RegisterIssuingHooks();
    RegisterSettingsHooks();
    SetYearFileDamageSource([] {
        std::vector<YearFileDamage> found;
        if (std::optional<YearFileDamage> d = YearOpeningMarkDamage()) found.push_back(*d);
        return found;
    });
    const auto restore = qScopeGuard([] {
        SetYearFileDamageSource({});
        ClearYearFileMarks();
        SetPtihatShanaHandler({});
    });
    int openings = 0;
    SetPtihatShanaHandler([&openings] { ++openings; });
    int repairs = 0;
    RegisterWindow(QStringLiteral("BdikatKvatzimPgumim"), [&repairs] {
        // The service menu's window, as its answer Yes runs it: each repair
        // the check of the year's files names.
        for (const YearFileDamage& d : FindYearFileDamage())
            if (d.fix) d.fix(), ++repairs;
    });
    const QString gh = Tik(QStringLiteral("0001"), QStringLiteral("000126.gh"));
    for (const bool chooser : {true, false}) {
        SCOPED_TRACE(chooser ? "through the chooser" : "at the start");
        ui.shown.clear();
        openings = repairs = 0;
        Install(chooser ? QStringLiteral("000125") : QStringLiteral("000126"));
        PutJournal(QStringLiteral("0001"), 2026, 0);  // nothing but what an opening writes
        drive.writeFile(Tik(QStringLiteral("0001"), QStringLiteral("000125.ind")), QByteArray(int(sizeof(RecInd)), ' '));
        drive.writeFile(Tik(QStringLiteral("0001"), QStringLiteral("000126m.pts")), "not a mark\n");
        ASSERT_FALSE(QFileInfo::exists(drive.host(gh)));

        MDIRashi w;
        w.MDIForm_Load();
        ASSERT_FALSE(w.ended()) << shownTexts().join('\n').toStdString();
        if (chooser) {
            EXPECT_EQ(gShnatMasNum, 2025);
            frmMavar c(&w);
            c.clickRow(1);
            const QList<QListWidgetItem*> year = c.yearList()->findItems(QStringLiteral("2026"), Qt::MatchExactly);
            ASSERT_EQ(year.size(), 1);
            EXPECT_NO_THROW(c.lstTarichMazan_Click(c.yearList()->row(year[0])));
        }
        const QString told = shownTexts().join('\n');
        EXPECT_EQ(gShnatMasNum, 2026);
        EXPECT_FALSE(told.contains(QStringLiteral("אירעה שגיאה"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("000126m.pts"))) << told.toStdString();
        EXPECT_FALSE(QFileInfo::exists(drive.host(gh))) << "nothing written that the check keeps";
        EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("מס' תיק במערכת 0001,  שנת מס 2026")));
        EXPECT_EQ(openings, 0);

        // The repair, from the service menu.
        QAction* repair = w.menuItem(QStringLiteral("BdikatKvatzimPgumim"));
        ASSERT_NE(repair, nullptr);
        EXPECT_TRUE(repair->isEnabled());
        w.BdikatKvatzimPgumim_Click();
        EXPECT_EQ(repairs, 1);

        // The next entry: the opening is done again from last year.
        frmMavar again(&w);
        again.clickRow(1);
        const QList<QListWidgetItem*> year = again.yearList()->findItems(QStringLiteral("2026"), Qt::MatchExactly);
        ASSERT_EQ(year.size(), 1);
        again.lstTarichMazan_Click(again.yearList()->row(year[0]));
        EXPECT_EQ(openings, 1) << shownTexts().join('\n').toStdString();
        gShanaOpening = false;
        CloseTikFiles();
        ClearYearFileMarks();
        if (HasFailure()) break;
    }
}

} // namespace
