// A station whose lock of its business file cannot be had (the lock file
// cannot be opened, once or always, or the drive keeps no record locks)
// never works in the file without it; another station's restore, repair,
// year opening and deletion of an index then lose none of its writes, and
// every box on either station says what is so. What a refused maintenance
// tells, as the lock says it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "backup/frmGibKemwin_Zip.h"
#include "backup/mdlKvatzimPgumim.h"
#include "backup/mdlMehikot.h"
#include "issuing/mdlPtihatShana.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/mdlZip.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"
#include "shared/yearcheck.h"
#include "support/BusinessFile.h"
#include "support/CountedCalls.h"
#include "support/ScriptedDialogs.h"
#include "support/StationChild.h"
#include "support/TikTestSupport.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace kem;
using namespace kem::test;

namespace {

constexpr const char* kOperationChild = "LockFaultsChild.Operates";
const QString kLockFile = QStringLiteral("C:\\kem_win\\0001\\0001.lck");
const QString kRefusedMaintenance = QStringLiteral("לא ניתן לבצע את הפעולה");

// Each way the lock of 0001 cannot be had, in this station only.
struct LockFault {
    const char* name;
    int openError;  // the lock file's opening fails so
    int lockError;  // the record lock call fails so
    bool always;    // every time, or only the first
    const char* told;  // what the box says of it
};
const LockFault kLockFaults[] = {
    {"open EIO once", EIO, 0, false, "אירעה שגיאת דיסק"},
    {"open EIO always", EIO, 0, true, "אירעה שגיאת דיסק"},
    {"open EACCES always (mode 0600, another user's)", EACCES, 0, true, "אין הרשאה לפתוח את הקובץ"},
    {"lock ENOLCK once", 0, ENOLCK, false, "אינו שומר נעילות של קבצים"},
    {"lock ENOLCK always", 0, ENOLCK, true, "אינו שומר נעילות של קבצים"},
};

const char* const kOperations[] = {"restore", "repair", "year", "index"};

// The boxes a child station showed, one "BOX " line each.
QStringList BoxesOf(const QString& out) {
    QStringList boxes;
    for (const QString& line : out.split(u'\n'))
        if (line.startsWith(QStringLiteral("BOX "))) boxes << line.mid(4);
    return boxes;
}

class LockFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTikState();
        SetTikMaintenanceWaitForTests(100);
        gWatchedFolder = QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win\\0001"))) + '/';
    }
    void TearDown() override {
        noFaults();
        gWatchedFolder.clear();
        SetTikMaintenanceWaitForTests(0);
        CloseTikFiles();
    }
    QString root() const { return drive.root(); }
    // The hooks and faults of the calls counted as they were before the
    // test, given back after its TearDown (the other tests of the program
    // keep theirs).
    KeptCountedCalls kept;
    // The lock calls and openings fail no more (the other hooks of the
    // binary's interposed calls stay).
    static void noFaults() {
        CountedCalls().refuseOpen = nullptr;
        CountedCalls().refuseLock = nullptr;
    }
    // The business file as the operations find it: this year and last,
    // and a backup of it in C:\save.
    void makeFiles() {
        QDir(drive.host(QStringLiteral("C:\\kem_win\\0001"))).removeRecursively();
        for (const char* name : {"0001.hkm", "000124.klt", "000124.lkh", "000124.ind", "000125.klt", "000125.lkh",
                                 "000125.ind"})
            drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\") + QLatin1String(name),
                            QByteArray(2048, name[5] == '5' ? 'n' : 'p'));
        // This year's journal is empty: the index may be deleted.
        drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\000125.klt"), QByteArray());
        QTemporaryDir made;
        QDir().mkpath(made.filePath(QStringLiteral("0001")));
        QStringList items;
        for (const char* name : {"0001/0001.hkm", "0001/000125.klt", "0001/000125.lkh"}) {
            QFile f(made.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(2048, 'b'));
            items << QString::fromLatin1(name);
        }
        QDir().mkpath(drive.host(QStringLiteral("C:\\save")));
        ASSERT_TRUE(ZipFileList(made.path(), items, drive.host(QStringLiteral("C:\\save\\0001_KEM.zip"))));
    }
    // This station's lock of 0001 fails as `fault` says.
    void plant(const LockFault& fault) {
        auto used = std::make_shared<bool>(false);
        auto refuse = [fault, used](int error) {
            return [fault, used, error](const char* path) {
                const std::size_t n = std::strlen(path);
                if (error == 0 || n < 9 || std::strcmp(path + n - 9, "/0001.lck") != 0) return 0;
                if (*used && !fault.always) return 0;
                *used = true;
                return error;
            };
        };
        CountedCalls().refuseOpen = refuse(fault.openError);
        CountedCalls().refuseLock = refuse(fault.lockError);
    }
    // Station 1 (C:\kem_win) enters business file 0001, as at start-up,
    // answering the box of a lock that cannot be had (when `faulty`) Retry,
    // and (when it is asked again) Cancel.
    bool enter(bool faulty = false, bool askedAgain = false) {
        drive.writeFile(QStringLiteral("C:\\kem_win\\numfl"), QByteArray("000125").leftJustified(128, ' '));
        if (faulty) ui.answer(kMsgRetry);
        if (askedAgain) ui.answer(kMsgCancel);
        // The entry's verdict says what it did: entered, or left for the chooser.
        const TikEntry entry = OpenCurrentTik();
        const bool entered = !gMustChooseTik && gTikNumber == QStringLiteral("0001");
        EXPECT_EQ(entry == TikEntry::Entered, entered);
        return entered;
    }

    BusinessFile file{QStringLiteral("0001"), 2025};
    TempDrive& drive = file.drive();
    ScriptedInteraction ui;
    RecordingMainWindow main;
};

// Each way the lock cannot be had × each operation of another station that
// replaces files of the business file: this station enters only holding its
// lock, the other station's operation is refused while it is inside (and
// its box names it) and runs when it is not; what this station writes
// through the files it opened is all there afterwards; this station's box
// names the lock file as the program names it and why it cannot be locked.
TEST_F(LockFaults, AStationThatCannotLockItsBusinessFileNeverWorksInIt) {
    int entriesTotal = 0, lostTotal = 0, untrueTotal = 0;
    for (const LockFault& fault : kLockFaults) {
        for (const char* operation : kOperations) {
            SCOPED_TRACE(std::string(fault.name) + " × " + operation);
            CloseTikFiles();
            ResetTikState();
            makeFiles();
            if (HasFatalFailure()) return;
            plant(fault);
            ui.shown.clear();
            main.mavarShown = 0;
            const bool entered = enter(true, fault.always);
            noFaults();
            int untrue = 0;
            // This station's boxes: which file could not be locked, and why.
            for (const MsgBoxRequest& r : ui.shown) {
                const bool named = r.buttons == MsgButtons::RetryCancel && r.text.contains(kLockFile) &&
                                   r.text.contains(QString::fromUtf8(fault.told)) &&
                                   r.text.startsWith(QStringLiteral("לא ניתן להיכנס לתיק 0001"));
                EXPECT_TRUE(named) << r.text.toStdString();
                untrue += !named;
            }
            EXPECT_EQ(ui.shown.size(), fault.always ? 2 : 1);
            EXPECT_EQ(entered, !fault.always);
            if (entered) {
                EXPECT_TRUE(TikWorkLockHeld(QStringLiteral("0001"))) << "entered without its lock";
            } else {
                EXPECT_FALSE(TikWorkLockHeld(QStringLiteral("0001")));
                EXPECT_EQ(main.mavarShown, 1) << "the chooser takes over";
            }
            // It works in every file of the year it has open.
            std::vector<std::unique_ptr<QFile>> open;
            if (entered)
                for (const QString& name : QDir(drive.host(QStringLiteral("C:\\kem_win\\0001"))).entryList(QDir::Files)) {
                    if (name.endsWith(QStringLiteral(".lck"))) continue;
                    open.push_back(std::make_unique<QFile>(drive.host(QStringLiteral("C:\\kem_win\\0001\\") + name)));
                    EXPECT_TRUE(open.back()->open(QIODevice::ReadWrite));
                }
            QProcess other;
            StartStation(other, root(), QString::fromLatin1(operation), kOperationChild);
            ASSERT_TRUE(other.waitForFinished(60000));
            const QString out = QString::fromLocal8Bit(other.readAll());
            EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
            const QStringList boxes = BoxesOf(out);
            bool refused = false;
            for (const QString& b : boxes) refused = refused || b.contains(kRefusedMaintenance);
            // The other station's boxes: refused naming this station while
            // it is inside, never refused when it is not.
            if (entered) {
                const bool named = refused && boxes.join(u'\n').contains(QStringLiteral("|תחנה מספר 1 (C:\\kem_win)|"));
                EXPECT_TRUE(named) << boxes.join(u'\n').toStdString();
                untrue += !named;
            } else {
                EXPECT_FALSE(refused) << boxes.join(u'\n').toStdString();
                untrue += refused;
            }
            int lost = 0;
            for (std::size_t n = 0; n < open.size(); ++n) {
                const QByteArray mine = "written by station 1, " + QByteArray::number(qulonglong(n));
                open[n]->seek(open[n]->size());
                open[n]->write(mine);
                open[n]->flush();
                QFile now(open[n]->fileName());
                const bool kept = now.open(QIODevice::ReadOnly) && now.readAll().contains(mine);
                EXPECT_TRUE(kept) << open[n]->fileName().toStdString() << ": written and lost";
                lost += !kept;
            }
            std::printf("[ tally ] %s x %s: entered %d, written %d, lost %d, untrue boxes %d\n", fault.name, operation,
                        int(entered), int(open.size()), lost, untrue);
            entriesTotal += entered;
            lostTotal += lost;
            untrueTotal += untrue;
        }
    }
    std::printf("[ tally ] all: %d entries, %d writes lost, %d untrue boxes\n", entriesTotal, lostTotal, untrueTotal);
}

// A maintenance refused says what is in the way: the lock that cannot be
// had (and why), a station reading the file for a backup of every business
// file, a station of an earlier version working in it, a station maintaining
// it, another station working in it.
TEST_F(LockFaults, ARefusedMaintenanceSaysWhatIsInTheWay) {
    makeFiles();
    ASSERT_TRUE(enter());
    const auto refusal = [&] {
        TikMaintenanceLock alone(100);
        EXPECT_FALSE(alone.held());
        ui.shown.clear();
        if (!alone.held()) TellTikMaintenanceRefused(alone);
        return ui.lastText();
    };
    // The drive keeps no record locks (as this station's lock call says).
    CountedCalls().refuseLock = [](const char*) { return ENOLCK; };
    QString told = refusal();
    EXPECT_TRUE(told.contains(kLockFile) && told.contains(QStringLiteral("אינו שומר נעילות של קבצים")))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("עובדים כעת"))) << told.toStdString();
    noFaults();
    // A backup of every business file reads it (a lock of its own handle).
    {
        const int reader = ::open(QFile::encodeName(drive.host(kLockFile)).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_TRUE(SetTikLock(reader, TikLockMode::Reading));
        told = refusal();
        EXPECT_TRUE(told.contains(QStringLiteral("גיבוי של כל התיקים"))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("עובדים כעת"))) << told.toStdString();
        ::close(reader);
    }
    // A station of an earlier version works in it: that one locks the whole
    // lock file, shared.
    const auto wholeLock = [&](short type) {
        const int fd = ::open(QFile::encodeName(drive.host(kLockFile)).constData(), O_RDWR | O_CLOEXEC);
        struct flock fl {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0) << std::strerror(errno);
        return fd;
    };
    {
        const int earlier = wholeLock(F_RDLCK);
        told = refusal();
        EXPECT_TRUE(told.contains(QStringLiteral("עובדת כעת תחנה של גירסה קודמת של התוכנה"))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("גיבוי"))) << told.toStdString();
        ::close(earlier);
    }
    // A station (of this version or an earlier one: both lock the whole file
    // and name themselves in it) maintains the file, and so works in it.
    {
        const QString numfl = drive.host(QStringLiteral("C:\\kem_win\\tt03\\numfl"));
        drive.writeFile(QStringLiteral("C:\\kem_win\\tt03\\numfl"), QByteArray("000125").leftJustified(128, ' '));
        const int running = ::open(QFile::encodeName(numfl).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(running, LOCK_SH), 0);  // its program runs there
        ReleaseTikWorkLock();
        const int maintainer = wholeLock(F_WRLCK);
        const QByteArray name = QByteArrayLiteral("C:\\kem_win\\tt03");
        ASSERT_EQ(::pwrite(maintainer, name.constData(), std::size_t(name.size()), 0), name.size());
        told = refusal();
        EXPECT_TRUE(told.contains(QStringLiteral("מתבצעת פעולת תחזוקה בתחנה אחרת:\nתחנה מספר 4 (C:\\kem_win\\tt03)")))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("עובדים כעת"))) << told.toStdString();
        ::close(maintainer);
        ::close(running);
        QFile::remove(numfl);
        ASSERT_TRUE(HoldTikWorkLock(QStringLiteral("0001")).held());
    }
    // Another station works in it.
    {
        ChildStation other(root(), QStringLiteral("stay 0001"));
        ASSERT_TRUE(other.ready()) << other.output().toStdString();
        told = refusal();
        EXPECT_TRUE(told.contains(QStringLiteral("עובדים כעת בתחנות נוספות:\nתחנה מספר 4 (C:\\kem_win\\tt03)"))) << told.toStdString();
        other.finish();
    }
    // Alone again, the station still in the file: granted.
    TikMaintenanceLock alone(100);
    EXPECT_TRUE(alone.held());
}

// A business-file folder that cannot be looked at is no missing folder:
// the lock cannot be had, and the station does not take the file as one
// with nothing to hold.
TEST_F(LockFaults, AFolderThatCannotBeLookedAtIsALockThatCannotBeHad) {
    makeFiles();
    const QByteArray folder = QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win\\0001")));
    gWatchedFolder = QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win"))) + '/';
    static QByteArray looked;
    looked = folder;
    CountedCalls().mayFail = [](const char* path) { return looked == path; };
    gLooksMayFail = true;
    gFailErrno = EIO;
    gFailSteps = 0;
    gFailed = false;
    gFailAt = 1;
    const TikLockOutcome out = HoldTikWorkLock(QStringLiteral("0001"));
    gLooksMayFail = false;
    gFailAt = 0;
    EXPECT_TRUE(gFailed) << "the folder was never looked at";
    EXPECT_EQ(out.kind, TikLockOutcome::Kind::Unavailable);
    EXPECT_EQ(out.error, EIO);
    ReleaseTikWorkLock();
}

// A backup of every business file reads a folder only under its read
// lock: one whose lock file cannot be opened, or whose drive keeps no
// record locks, is left out, and the box says which lock file and why.
TEST_F(LockFaults, ABackupOfEveryFileLeavesOutAFileWhoseLockCannotBeHad) {
    makeFiles();
    for (const char* tik : {"0002", "0003"})
        drive.writeFile(QStringLiteral("C:\\kem_win\\") + QLatin1String(tik) + u'\\' + QLatin1String(tik) +
                            QStringLiteral(".hkm"),
                        "details");
    ASSERT_TRUE(enter());
    gWatchedFolder = QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win"))) + '/';
    CountedCalls().refuseOpen = [](const char* path) { return std::strstr(path, "/0002/0002.lck") ? EIO : 0; };
    CountedCalls().refuseLock = [](const char* path) { return std::strstr(path, "/0003/0003.lck") ? ENOLCK : 0; };
    ScriptedDialogs dialogs;
    dialogs.answerSave(QStringLiteral("C:\\save\\x.zip"));
    frmGibKemwin_Zip w;
    w.RunBackup(3);
    noFaults();
    QStringList entries = ZipEntryNames(drive.host(QStringLiteral("C:\\save\\AllCompanies_KEM.zip")));
    for (const QString& e : entries) EXPECT_FALSE(e.startsWith(QStringLiteral("0002/")) || e.startsWith(QStringLiteral("0003/"))) << e.toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("0001/0001.hkm"))) << entries.join(u' ').toStdString();
    QString told;
    for (const MsgBoxRequest& r : ui.shown) told += r.text + u'\n';
    EXPECT_TRUE(told.contains(QStringLiteral("C:\\kem_win\\0002\\0002.lck")) && told.contains(QStringLiteral("אירעה שגיאת דיסק")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("C:\\kem_win\\0003\\0003.lck")) &&
                told.contains(QStringLiteral("אינו שומר נעילות של קבצים")))
        << told.toStdString();
}

// The station tt03, working in business file 0001 for the year 2025, runs
// one operation that replaces files of the file; it prints its boxes.
TEST(LockFaultsChild, Operates) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    const QString operation = StationTag();
    DriveMap::useRootForTests(root);
    ResetTikState();
    ScriptedInteraction ui;
    ScriptedDialogs dialogs;
    SetTikMaintenanceWaitForTests(100);
    const QString station = QStringLiteral("C:\\kem_win\\tt03\\");
    QDir().mkpath(HostPath(station));
    SetCurrentFolder(station);
    UseBusinessFile(QStringLiteral("0001"), 2025);
    gShnatMasNum = 2025;
    gShnatMas = QStringLiteral("2025");
    gShnatMasPrev = QStringLiteral("2024");
    gToday = QStringLiteral("02012025");
    QFile running(HostPath(station + QStringLiteral("numfl")));
    ASSERT_TRUE(running.open(QIODevice::ReadWrite));
    running.write(QByteArray("000125").leftJustified(128, ' '));
    running.flush();
    ASSERT_EQ(::flock(running.handle(), LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(HoldTikWorkLock(QStringLiteral("0001")).held());
    if (operation == QLatin1String("restore")) {
        dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
        ui.answering = YesToTheRestoreQuestion;
        frmGibKemwin_Zip w;
        w.RunRestore(3);
    } else if (operation == QLatin1String("repair")) {
        // A journal whose repair writes it again whole, as the repairs do.
        SetYearFileDamageSource([] {
            YearFileDamage d;
            d.path = gIndPath + QStringLiteral("klt");
            d.reason = QStringLiteral("פגום");
            d.repair = QStringLiteral("ייכתב מחדש");
            d.fix = [] {
                const QString host = HostPath(gIndPath + QStringLiteral("klt"));
                QFile copy(host + QStringLiteral(".new"));
                copy.open(QIODevice::WriteOnly);
                copy.write(QByteArray(2048, 'r'));
                copy.close();
                ::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(host).constData());
            };
            return std::vector<YearFileDamage>{d};
        });
        ui.answer(kMsgYes);
        BdikatKvatzimPgumim();
    } else if (operation == QLatin1String("year")) {
        RunYearOpening();
    } else if (operation == QLatin1String("index")) {
        ui.answer(kMsgYes);
        MehikatInd();
    } else {
        FAIL() << "no such operation: " << operation.toStdString();
    }
    for (const MsgBoxRequest& r : ui.shown) std::printf("BOX |%s|\n", qPrintable(QString(r.text).replace(u'\n', u'|')));
    ReleaseTikWorkLock();
}

} // namespace

// A record file's lock that the system cannot give for the moment (ENOLCK)
// is asked for again and held; one it keeps refusing fails the write that
// needs it, which never goes on unlocked beside another station's.
TEST_F(LockFaults, ARecordLockTheSystemCannotGiveIsNeverTakenAsHeld) {
    makeFiles();
    const QString path = QStringLiteral("C:\\kem_win\\0001\\000125.klt");
    drive.writeFile(path, QByteArray(256, ' '));
    RecordFile file;
    file.open(path, 128);
    gWatchedFolder = QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win"))) + '/';
    static int refusals = 0;
    CountedCalls().refuseLock = [](const char* p) { return std::strstr(p, "000125.klt") && refusals-- > 0 ? ENOLCK : 0; };
    // Whether another handle of the file meets a lock on it.
    const auto lockedForOthers = [&] {
        const int fd = ::open(QFile::encodeName(drive.host(path)).constData(), O_RDWR | O_CLOEXEC);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        const bool locked = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
        if (fd >= 0) ::close(fd);
        return locked;
    };

    refusals = 1;
    {
        RecordFileLock lock(file);
        EXPECT_TRUE(lockedForOthers()) << "went on unlocked";
        file.write(1, static_cast<const void*>(QByteArray(128, 'a').constData()));
    }
    refusals = 1 << 30;
    EXPECT_THROW(
        {
            RecordFileLock lock(file);
            file.write(2, static_cast<const void*>(QByteArray(128, 'b').constData()));
        },
        FileError);
    refusals = 0;
    noFaults();
    EXPECT_EQ(drive.readFile(path), QByteArray(128, 'a') + QByteArray(128, ' '));
}

// A lock file that cannot be made (no right to write in the folder) and is
// not there to be read: the reason is the right that is missing, not a
// folder that does not exist.
TEST_F(LockFaults, ALockFileThatCannotBeMadeSaysWhy) {
    makeFiles();
    QFile::remove(drive.host(kLockFile));
    gWatchedFolder = QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win"))) + '/';
    static int refusals = 0;
    refusals = 1;  // the opening that would make it; the look for it then finds none
    CountedCalls().refuseOpen = [](const char* p) { return std::strstr(p, "/0001/0001.lck") && refusals-- > 0 ? EACCES : 0; };
    const TikLockOutcome out = HoldTikWorkLock(QStringLiteral("0001"));
    noFaults();
    EXPECT_EQ(out.kind, TikLockOutcome::Kind::Unavailable);
    EXPECT_EQ(out.error, EACCES);
    ReleaseTikWorkLock();
}
