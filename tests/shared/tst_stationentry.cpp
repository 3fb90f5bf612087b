// A station's hold of its business file when its maintenance is refused and
// when it enters while another station recovers a restore cut off, as other
// stations (child processes of this binary) see it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/DriveMap.h"
#include "shared/globals.h"
#include "shared/restoreswap.h"
#include "shared/stationname.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"
#include "support/BusinessFile.h"
#include "support/EntryQuestions.h"
#include "support/StationChild.h"
#include "support/TikTestSupport.h"
#include "support/Waits.h"

// A station that lets its lock of a business file go for a moment (to take
// it again, or another kind of it) may find another station holding the file
// by then. The test makes that moment last: when told, the next release of
// the lock file (an unlock, or the close of its handle) waits until the mark
// it is given says the other station holds the file.
namespace {
QByteArray gHoldAfterUnlockOf;  // host path of the lock file; empty: nothing waits
QByteArray gUntilMark;
bool gUntilMarkMissed = false;  // the mark did not come in time

bool IsHeldLockFile(int fd) {
    if (gHoldAfterUnlockOf.isEmpty()) return false;
    char target[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    return n > 0 && QByteArray(target, int(n)) == gHoldAfterUnlockOf;
}

void WaitForTheOtherStation() {
    gHoldAfterUnlockOf.clear();
    const int saved = errno;
    const QString until = QFile::decodeName(gUntilMark);
    if (!kem::test::WaitUntil([&] { return QFile::exists(until); })) gUntilMarkMissed = true;
    errno = saved;
}
} // namespace

extern "C" int flock(int fd, int operation) noexcept {
    const bool held = operation == LOCK_UN && IsHeldLockFile(fd);
    const int done = int(::syscall(SYS_flock, fd, operation));
    if (held) WaitForTheOtherStation();
    return done;
}

extern "C" int close(int fd) {
    const bool held = IsHeldLockFile(fd);
    const int done = int(::syscall(SYS_close, fd));
    if (held) WaitForTheOtherStation();
    return done;
}

// A removal below a folder that fails once, as on a disk error.
namespace {
QByteArray gFailRemovalUnder;  // host path with its closing "/"; empty: none fails
} // namespace

extern "C" int unlink(const char* path) noexcept {
    if (!gFailRemovalUnder.isEmpty() && std::strncmp(path, gFailRemovalUnder.constData(), size_t(gFailRemovalUnder.size())) == 0) {
        gFailRemovalUnder.clear();
        errno = EIO;
        return -1;
    }
    return int(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}
// The same removal made in a folder's descriptor, as the data root's layer
// removes a name.
extern "C" int unlinkat(int dirfd, const char* name, int flags) noexcept {
    if (!gFailRemovalUnder.isEmpty() && dirfd != AT_FDCWD && !(flags & AT_REMOVEDIR)) {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
        char folder[PATH_MAX];
        const ssize_t n = ::readlink(link, folder, sizeof folder - 1);
        const QByteArray path = n > 0 ? QByteArray(folder, n) + '/' + name : QByteArray();
        if (path.startsWith(gFailRemovalUnder)) {
            gFailRemovalUnder.clear();
            errno = EIO;
            return -1;
        }
    }
    return int(::syscall(SYS_unlinkat, dirfd, name, flags));
}

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {
QByteArray Read(const QString& host) {
    QFile f(host);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void Write(const QString& host, const QByteArray& bytes) {
    QFile f(host);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}
} // namespace

using namespace kem;
using namespace kem::test;

namespace {

class StationEntry : public ::testing::Test {
protected:
    void SetUp() override { ResetTikState(); }
    void TearDown() override {
        gHoldAfterUnlockOf.clear();
        SetTikMaintenanceWaitForTests(0);
        CloseTikFiles();
    }
    QString root() const { return drive.root(); }
    QString journal() const { return drive.host(QStringLiteral("C:\\kem_win\\0001\\.restore.journal")); }
    // Station 1 (C:\kem_win) enters business file 0001, as at start-up.
    void enter() {
        drive.writeFile(QStringLiteral("C:\\kem_win\\numfl"), QByteArray("000125").leftJustified(128, ' '));
        ASSERT_EQ(OpenCurrentTik(), TikEntry::Entered);
        ASSERT_EQ(gTikNumber, QStringLiteral("0001")) << ui.lastText().toStdString();
    }

    BusinessFile file{QStringLiteral("0001"), 2025};
    TempDrive& drive = file.drive();
    ScriptedInteraction ui;
    RecordingMainWindow main;
};

// Two stations in the file; this one's maintenance is refused: it is still
// in the file, seen so by a third, and once the other has left, the third's
// maintenance is still refused.
TEST_F(StationEntry, ARefusedMaintenanceKeepsTheStationInTheFile) {
    enter();
    ChildStation other(root(), QStringLiteral("stay 0001"));
    ASSERT_TRUE(other.ready()) << other.output().toStdString();
    {
        TikMaintenanceLock alone(100);
        EXPECT_FALSE(alone.held());
    }
    const Look look = LookFromAnotherStation(root(), QStringLiteral("0001"));
    EXPECT_TRUE(look.working.contains(QStringLiteral("תחנה מספר 1 (C:\\kem_win)"))) << look.working.join(u' ').toStdString();
    EXPECT_TRUE(look.working.contains(QStringLiteral("תחנה מספר 4 (C:\\kem_win\\tt03)"))) << look.working.join(u' ').toStdString();
    EXPECT_FALSE(look.maintained);
    other.finish();
    EXPECT_FALSE(LookFromAnotherStation(root(), QStringLiteral("0001")).maintained);
    // Alone in the file now, this station's own maintenance is granted.
    TikMaintenanceLock alone(100);
    EXPECT_TRUE(alone.held());
}

// A station that held its file for maintenance and gave it back works in it
// as before, and holds nothing more of the lock file: another station enters
// it, reads it for a backup, and once this one has left, maintains it.
TEST_F(StationEntry, AfterItsOwnMaintenanceOtherStationsEnterAndReadTheFile) {
    enter();
    const QByteArray lck = QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win\\0001\\0001.lck")));
    const auto otherMay = [&lck](TikLockMode mode) {
        const int fd = ::open(lck.constData(), O_RDWR | O_CLOEXEC);
        const bool taken = fd >= 0 && SetTikLock(fd, mode);
        if (fd >= 0) ::close(fd);
        return taken;
    };
    {
        TikMaintenanceLock alone(100);
        ASSERT_TRUE(alone.held());
        EXPECT_FALSE(otherMay(TikLockMode::Shared));
        EXPECT_FALSE(otherMay(TikLockMode::Reading));
    }
    EXPECT_TRUE(TikWorkLockHeld(QStringLiteral("0001")));
    EXPECT_TRUE(otherMay(TikLockMode::Shared)) << "another station cannot enter";
    EXPECT_TRUE(otherMay(TikLockMode::Reading)) << "another station cannot read the file";
    EXPECT_FALSE(otherMay(TikLockMode::Exclusive)) << "this station is still in the file";
    ReleaseTikWorkLock();
    EXPECT_TRUE(otherMay(TikLockMode::Exclusive));
}

// A maintenance step that runs another inside it (each taking the file
// alone) keeps it alone until the outer step lets it go: after the inner
// one's release another station neither enters the file, being told who
// holds it, nor takes it for maintenance; after the outer one's it enters.
// So for a station working in the file and for one that holds it from
// outside (a restore onto a computer with no business file open).
TEST_F(StationEntry, AMaintenanceInsideAnotherLeavesTheFileAloneUntilTheOuterEnds) {
    const QString tik = QStringLiteral("0001");
    for (const bool working : {true, false}) {
        SCOPED_TRACE(working ? "working in the file" : "holding it from outside");
        CloseTikFiles();
        if (working) enter();
        if (HasFatalFailure()) return;
        {
            TikMaintenanceLock outer(tik, 100);
            ASSERT_TRUE(outer.held());
            {
                TikMaintenanceLock inner(tik, 100);
                EXPECT_TRUE(inner.held());
            }
            EXPECT_TRUE(TikMaintenanceHeld());
            const Look look = LookFromAnotherStation(root(), tik);
            EXPECT_FALSE(look.entered);
            EXPECT_EQ(look.enterRefusedBy, QStringLiteral("תחנה מספר 1 (C:\\kem_win)"));
            EXPECT_FALSE(look.maintained);
        }
        EXPECT_FALSE(TikMaintenanceHeld());
        EXPECT_EQ(TikWorkLockHeld(tik), working);
        const Look look = LookFromAnotherStation(root(), tik);
        EXPECT_TRUE(look.entered) << look.enterRefusedBy.toStdString();
        EXPECT_EQ(look.maintained, !working);
    }
}

// Two stations in the file after a restore was cut off; the other one takes
// the file alone to undo it while this one enters again. The question that
// says this one cannot enter now, answered Cancel, opens nothing (the
// chooser takes over) and holds nothing of the file, also when the other
// station finished while it was asked; answered Retry, the station enters once the
// other has finished, holding the file as a station that works in it.
TEST_F(StationEntry, ACancelWhileAnotherStationRecoversOpensNothing) {
    SetTikMaintenanceWaitForTests(150);
    for (const bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "retry" : "cancel");
        CloseTikFiles();
        enter();
        if (HasFatalFailure()) return;
        drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\.restore.journal"), "cut off");
        ChildStation other(root(), QStringLiteral("maintain 0001"));
        ASSERT_TRUE(other.waiting()) << other.output().toStdString();
        gHoldAfterUnlockOf = QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win\\0001\\0001.lck")));
        gUntilMark = QFile::encodeName(StationMark(root(), QStringLiteral("ready.maintain")));
        main.mavarShown = 0;
        RecordedEntryQuestions questions;
        questions.answers = {retry};
        // The other station ends its recovery while the question is up.
        questions.whileAsked = [&](const TikEntryQuestion&) {
            if (!other.running()) return;
            EXPECT_TRUE(other.ready());
            other.finish();
        };
        // entering it again, as when a window gives the files back
        ASSERT_EQ(OpenCurrentTik(), retry ? TikEntry::Entered : TikEntry::Chooser);
        gHoldAfterUnlockOf.clear();
        EXPECT_FALSE(std::exchange(gUntilMarkMissed, false)) << "the other station did not take the file";
        ASSERT_FALSE(questions.asked.isEmpty());
        // The other station holds the file alone while it recovers it: the
        // entry finds it maintained, or (when it came first to the file)
        // waits for the recovery.
        const TikEntryQuestion& asked = questions.asked[0];
        EXPECT_TRUE(asked.kind == TikEntryQuestion::Kind::Maintained || asked.kind == TikEntryQuestion::Kind::RecoveryWaits)
            << int(asked.kind);
        EXPECT_EQ(asked.tik, QStringLiteral("0001"));
        if (asked.kind == TikEntryQuestion::Kind::Maintained)
            EXPECT_EQ(asked.station, QStringLiteral("תחנה מספר 4 (C:\\kem_win\\tt03)"));
        EXPECT_FALSE(other.running());
        EXPECT_FALSE(QFileInfo::exists(journal()));
        const Look look = LookFromAnotherStation(root(), QStringLiteral("0001"));
        if (retry) {
            EXPECT_FALSE(gMustChooseTik);
            EXPECT_EQ(gTikNumber, QStringLiteral("0001"));
            EXPECT_FALSE(look.maintained) << "works in the file without its lock";
        } else {
            EXPECT_TRUE(gMustChooseTik);
            EXPECT_FALSE(IsTikNumber(gTikNumber)) << gTikNumber.toStdString();
            EXPECT_EQ(main.mavarShown, 1);
            EXPECT_TRUE(look.maintained) << "holds the file it did not enter";
        }
    }
}

// A restore cut off left its archive unpacked in the station's temp: the
// next entry removes it, and names what it could not remove (a removal that
// failed), which goes at the entry after. A folder of another name is not
// the restore's and stays.
TEST_F(StationEntry, AnArchiveLeftUnpackedInTempIsRemovedOrNamedAtTheNextEntry) {
    const QString unpacked = QStringLiteral("C:\\kem_win\\temp\\restore-Ab12Cd");
    drive.writeFile(unpacked + QStringLiteral("\\0001\\000125.klt"), "unpacked");
    drive.writeFile(QStringLiteral("C:\\kem_win\\temp\\restore-of-march\\0001.hkm"), "the user's");
    gFailRemovalUnder = QFile::encodeName(drive.host(unpacked)) + '/';
    enter();
    gFailRemovalUnder.clear();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.lastText().contains(unpacked)) << ui.lastText().toStdString();
    EXPECT_TRUE(QFileInfo::exists(drive.host(unpacked)));

    CloseTikFiles();
    ui.shown.clear();
    enter();
    EXPECT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(drive.host(unpacked)));
    EXPECT_EQ(drive.readFile(QStringLiteral("C:\\kem_win\\temp\\restore-of-march\\0001.hkm")), QByteArray("the user's"));
}

// A lock file that is no file of the program's is no lock: a link at its
// name (to her file outside the data, to another file of the business
// folder), a second name of her file, a folder. The entry is refused and
// told why, so are a backup's read of the file and a maintenance, and
// nothing of what the name leads to is written; the working folder's lock
// (numfl) and the station's record (NumflT) likewise.
TEST_F(StationEntry, ALockFileThatIsNoFileOfTheProgramsIsNoLock) {
    const QString refusedText = QStringLiteral("קישור או תיקייה שאינם של התוכנה");
    QTemporaryDir home;
    const QString hers = home.filePath(QStringLiteral("notes.txt"));
    const QString hkm = drive.host(QStringLiteral("C:\\kem_win\\0001\\0001.hkm"));
    const QByteArray lck = QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win\\0001\\0001.lck")));
    const QByteArray hersName = QFile::encodeName(hers);
    const QByteArray hkmName = QFile::encodeName(hkm);
    struct Case {
        const char* what;
        std::function<int()> plant;
    };
    const Case cases[] = {
        {"a link to her file", [&] { return ::symlink(hersName.constData(), lck.constData()); }},
        {"a link to her file that is not there yet",
         [&] { return ::symlink((hersName + ".new").constData(), lck.constData()); }},
        {"a link to the business file's details", [&] { return ::symlink("0001.hkm", lck.constData()); }},
        {"a second name of her file", [&] { return ::link(hersName.constData(), lck.constData()); }},
        {"a folder", [&] { return ::mkdir(lck.constData(), 0777); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CloseTikFiles();
        ResetTikState();
        Write(hers, "her notes");
        drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\0001.hkm"), "details");
        ::unlink(lck.constData());
        ::rmdir(lck.constData());
        ASSERT_EQ(c.plant(), 0);
        drive.writeFile(QStringLiteral("C:\\kem_win\\numfl"), QByteArray("000125").leftJustified(128, ' '));
        RecordedEntryQuestions questions;  // asked whether to try again: no
        EXPECT_NE(OpenCurrentTik(), TikEntry::Entered);
        EXPECT_FALSE(TikWorkLockHeld(QStringLiteral("0001")));
        EXPECT_EQ(questions.asked.size(), 1);
        if (!questions.asked.isEmpty()) {
            EXPECT_EQ(questions.asked[0].kind, TikEntryQuestion::Kind::LockUnavailable);
            const QString told = TikLockUnavailableText(questions.asked[0].lock);
            EXPECT_TRUE(told.contains(refusedText)) << told.toStdString();
        }
        // The backup of every business file, from another file, reads it not.
        gTikNumber.clear();
        {
            TikReadLock reading(QStringLiteral("0001"), 50);
            EXPECT_FALSE(reading.held());
            EXPECT_EQ(reading.refusal(), TikReadLock::Refusal::NoLock);
            EXPECT_TRUE(TikLockUnavailableText(reading.outcome()).contains(refusedText));
        }
        {
            TikMaintenanceLock alone(QStringLiteral("0001"), 50);
            EXPECT_FALSE(alone.held());
        }
        EXPECT_EQ(Read(hers), QByteArray("her notes"));
        EXPECT_FALSE(QFileInfo::exists(hers + QStringLiteral(".new")));
        EXPECT_EQ(Read(hkm), QByteArray("details"));
    }
    ::unlink(lck.constData());
    ::rmdir(lck.constData());

    // The working folder's lock and the station's record: a link to her
    // file of the station's folder, a second name of it.
    const QString settings = drive.host(QStringLiteral("C:\\kem_win\\hagdarot.kll"));
    const QByteArray settingsName = QFile::encodeName(settings);
    for (const char* name : {"numfl", "NumflT"})
        for (const bool hard : {false, true}) {
            SCOPED_TRACE(std::string(name) + (hard ? ": a second name" : ": a link"));
            CloseTikFiles();
            ResetTikState();
            main.programEnded = 0;
            ui.shown.clear();
            const QByteArray at = QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win\\") + QLatin1String(name)));
            ::unlink(QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win\\numfl"))).constData());
            ::unlink(QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win\\NumflT"))).constData());
            const QByteArray own = QByteArray("000125").leftJustified(128, ' ');
            Write(settings, QByteArray(128, 's') + QByteArray("her settings").leftJustified(4096, ' '));
            const QByteArray before = Read(settings);
            if (std::strcmp(name, "NumflT") == 0) drive.writeFile(QStringLiteral("C:\\kem_win\\numfl"), own);
            ASSERT_EQ(hard ? ::link(settingsName.constData(), at.constData()) : ::symlink("hagdarot.kll", at.constData()), 0);
            const TikEntry entry = OpenCurrentTik();
            EXPECT_FALSE(ui.shown.isEmpty());
            bool told = false;
            for (const MsgBoxRequest& box : ui.shown) told = told || box.text.contains(refusedText);
            EXPECT_TRUE(told) << ui.lastText().toStdString();
            if (std::strcmp(name, "numfl") == 0) {
                EXPECT_EQ(entry, TikEntry::Ended);
                EXPECT_EQ(main.programEnded, 1);
            } else {
                EXPECT_TRUE(QFileInfo(QFile::decodeName(at)).isSymLink() || hard);
            }
            EXPECT_EQ(Read(settings), before) << "written through the station's " << name;
        }
}

// What the entry and the backup say they hold they hold: another station
// takes the file neither alone while this one works in it nor while this
// one reads it for a backup, and takes it once both are let go.
TEST_F(StationEntry, TheEntryAndTheBackupHoldTheLockTheySayTheyHold) {
    enter();
    ASSERT_TRUE(TikWorkLockHeld(QStringLiteral("0001")));
    Look look = LookFromAnotherStation(root(), QStringLiteral("0001"));
    EXPECT_FALSE(look.maintained) << "taken alone while this station works in it";
    EXPECT_TRUE(look.entered);
    CloseTikFiles();
    ReleaseTikWorkLock();
    gTikNumber.clear();
    {
        TikReadLock reading(QStringLiteral("0001"), 50);
        ASSERT_TRUE(reading.held());
        look = LookFromAnotherStation(root(), QStringLiteral("0001"));
        EXPECT_FALSE(look.maintained) << "taken alone while this station reads it";
        EXPECT_TRUE(look.entered);
    }
    EXPECT_TRUE(LookFromAnotherStation(root(), QStringLiteral("0001")).maintained);
}

TEST(StationChild, Works) { StationChildWorks(); }

} // namespace

// A station is named to the user as the station chooser lists it, by its
// number, with its folder; a folder that is no station of the data root
// keeps its own name.
TEST(StationName, AStationIsNamedByItsNumberAsTheChooserNamesIt) {
    const QString root = gRoot;
    gRoot = QStringLiteral("C:\\kem_win\\");
    const struct {
        const char* folder;
        const char* named;
    } cases[] = {
        {"C:\\kem_win", "תחנה מספר 1 (C:\\kem_win)"},
        {"c:\\KEM_WIN\\tt01\\", "תחנה מספר 2 (c:\\KEM_WIN\\tt01)"},
        {"C:\\kem_win\\tt50", "תחנה מספר 51 (C:\\kem_win\\tt50)"},
        {"C:\\kem_win\\tt51", "C:\\kem_win\\tt51"},
        {"C:\\kem_win\\tt00", "C:\\kem_win\\tt00"},
        {"C:\\kem_win\\0001", "C:\\kem_win\\0001"},
        {"D:\\kem_win", "D:\\kem_win"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StationHolderName(QString::fromUtf8(c.folder)), QString::fromUtf8(c.named)) << c.folder;
    EXPECT_EQ(StationCaption(3), QStringLiteral("תחנה מספר 3"));
    gRoot = root;
}

// A swap, and the recovery of one cut off, held alone by the lock of the
// folder it works in: a lock file named in other letters (copied in from
// elsewhere) is that folder's own, while a lock taken before the folder was
// exchanged for another holds nothing of the folder now under the name.
TEST_F(StationEntry, ASwapAndItsRecoveryWorkOnlyUnderTheirFoldersOwnLock) {
    const QString folder = drive.host(QStringLiteral("C:\\kem_win\\0001"));
    const QString staged = drive.host(QStringLiteral("C:\\kem_win\\temp\\000125.klt"));
    struct Case {
        const char* name;
        const char* lockName;  // the lock file's name in the folder
        bool exchanged;        // the folder exchanged after the lock was taken
        bool refused;
    };
    const Case cases[] = {
        {"its own lock", "0001.lck", false, false},
        {"its own lock in capitals", "0001.LCK", false, false},
        {"a lock of the folder before the exchange", "0001.lck", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\000125.klt"), "live");
        drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\") + QLatin1String(c.lockName), "");
        drive.writeFile(QStringLiteral("C:\\kem_win\\temp\\000125.klt"), "restored");
        TikMaintenanceLock alone(QStringLiteral("0001"), 100);
        ASSERT_TRUE(alone.held());
        if (c.exchanged) {
            // Another folder under the name, with a restore cut off in it.
            ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".was")));
            QDir().mkpath(folder);
            drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\0001.lck"), "");
            drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\000125.klt"), "live");
        }
        drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\.restore.journal"), "not a whole journal");
        const SwapRecovery recovered = FinishInterruptedSwap(journal(), &alone);
        EXPECT_EQ(recovered.kind == SwapRecovery::Kind::Failed && recovered.cause == SwapRecovery::Cause::Moved, c.refused);
        EXPECT_EQ(QFileInfo::exists(journal()), c.refused) << "the recovery changed nothing";
        if (c.refused)
            EXPECT_TRUE(InterruptedRestoreText(QStringLiteral("0001"), recovered)
                            .contains(QStringLiteral("הוזזה או הוחלפה בתיקיה אחרת")));
        const SwapRecovery resolved = ResolveDamagedSwap(journal(), true, &alone);
        EXPECT_EQ(resolved.kind == SwapRecovery::Kind::Failed && resolved.cause == SwapRecovery::Cause::Moved, c.refused);
        QFile::remove(journal());
        const SwapResult swap = ReplaceFilesAllOrNone({{staged, folder + QStringLiteral("/000125.klt")}}, journal(), {}, &alone);
        EXPECT_EQ(swap.failed, c.refused ? SwapResult::Step::Moved : SwapResult::Step::None);
        EXPECT_EQ(Read(folder + QStringLiteral("/000125.klt")), c.refused ? QByteArray("live") : QByteArray("restored"));
        alone.release();
        QDir(folder + QStringLiteral(".was")).removeRecursively();
    }
}
