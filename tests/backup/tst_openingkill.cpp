// The opening of a new year of documents killed at each of its calls, and
// killed again while the next run does it again: the year ends as one whole
// opening makes it, nothing carried twice or lost, and until then the year is
// never taken for opened; so too when its writes fail on a full disk. A mark
// that cannot be read, and another station at work in the business file,
// stop the run before it writes anything.
#include <gtest/gtest.h>

#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "FolderFiles.h"
#include "backup/mdlKvatzimPgumim.h"
#include "issuing/frmPtihatShanaH.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlPtihatShana.h"
#include "issuing/mdlShmor.h"
#include "journal/IssuedDocuments.h"
#include "platform/DriveMap.h"
#include "settings/documentsettings.h"
#include "shared/globals.h"
#include "shared/tiklock.h"
#include "shared/yearcheck.h"
#include "support/CountedCalls.h"
#include "support/FullDisk.h"
#include "support/Payments.h"
#include "support/TikTestSupport.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace kem;
using namespace kem::test;

namespace {

constexpr const char* kRootVar = "KEM_OPENINGKILL_ROOT";
constexpr const char* kKillVar = "KEM_OPENINGKILL_AT";

QString TikHost() { return HostPath(QStringLiteral("C:\\kem_win\\0001")); }

// The business file's files but the temporaries a copy that was killed
// leaves (a later copy of the same file removes them).
Files Snapshot() { return FolderFiles(TikHost(), QStringLiteral(".tmp.")); }

void SetFolder(const Files& files) {
    QDir(TikHost()).removeRecursively();
    QDir().mkpath(TikHost());
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile f(TikHost() + u'/' + it.key());
        f.open(QIODevice::WriteOnly);
        f.write(it.value());
    }
}

// The files whose contents differ, for a failure's message.
std::string Differing(const Files& a, const Files& b) {
    QStringList out;
    for (const QString& name : a.keys() + b.keys())
        if (a.value(name) != b.value(name) && !out.contains(name)) out << name;
    return out.join(u' ').toStdString();
}

// The year 2025 (or `year`) of business file 0001 on the drive `root`,
// entered as the opening finds it: last year before it, the document
// settings' part of the opening registered, the 2nd of January today.
void UseNewYear(const QString& root, int year = 2025) {
    DriveMap::useRootForTests(root);
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\"));
    CloseSharedFiles();
    CloseMismachFiles();
    CloseLinkedMismachFiles();
    ResetTikState();
    UseBusinessFile(QStringLiteral("0001"), year);
    gShnatMasNum = year;
    gShnatMas = QString::number(year);
    gShnatMasPrev = QString::number(year - 1);
    BuildPathPrefixes();
    gToday = QStringLiteral("0201") + gShnatMas;
    GetYearOpeningHooks() = {CarryDocumentSettings, SetCarriedFirstNumber};
    gHafakaOn = true;
    gFirstNumbers.fill(0);
    gRecKll = RecKll{};
    SetTikMaintenanceWaitForTests(50);
    SetYearFileDamageSource(FindDocumentFileDamage);
}

std::int32_t Receive(int kind, std::int32_t customer, const PaymentRow& payment) {
    OpenMismachKind(kind);
    ReceiptDocument r;
    r.head.customer = customer;
    r.head.forText1 = QStringLiteral("תשלום");
    r.rows = {payment};
    r.totalReceived = payment.amount;
    return SaveReceiptDocument(r);
}

// Last year as the program's runs leave it: tax invoices of 1,000, 2,000
// and 3,000 to customers 1 to 3, a transaction account of 500 to customer 4
// left open, a temporary receipt of 300 by cheque from customer 5 left
// open, a receipt of 400 in cash from customer 1 never deposited; April
// entered in the journal, which takes every movement. The business file's
// files, made on a drive of their own.
Files LastYear() {
    IssuingFixture f;
    for (int kind : {kMismachIska, kMismachKbz, kMismachKabala}) f.firstNumber(kind, 1);
    f.firstNumber(kMismachHesh, 1001);
    for (std::int32_t c = 1; c <= 3; ++c) IssueDocument(kMismachHesh, c, 1000.0 * c / 1.17, 1000.0 * c);
    IssueDocument(kMismachIska, 4, 500 / 1.17, 500);
    Receive(kMismachKbz, 5, Payment("2-המחאה", 300, QStringLiteral("15/05/2024")));
    Receive(kMismachKabala, 1, Payment("1-מזומן", 400, QStringLiteral("15/05/2024")));
    CloseMismachFiles();
    {
        frmTakTash w;
        w.Load();
        w.lstHodeshKlitaClick(3);
    }
    EXPECT_GE(gKltCount, 6) << "every movement in the journal";
    CloseSharedFiles();
    gKddFile.close();
    return Snapshot();
}

// The opening run by a child of this program, on the drive `root`, killed
// before its call `killAt` (0: not killed); false when it was not killed.
// A child not killed writes how many calls it made into `root`/calls.
bool RunChild(const QString& root, long killAt) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRootVar, root);
    env.insert(kKillVar, QString::number(killAt));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=OpeningKillChild.Opens")});
    EXPECT_TRUE(child.waitForFinished(60000));
    if (child.exitStatus() == QProcess::CrashExit) return true;
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    return false;
}

class OpeningKill : public ::testing::Test {
protected:
    void SetUp() override {
        static const Files lastYear = LastYear();
        before = lastYear;
        SetInteractionHandler(&ui);  // the last year's own boxes are gone
        UseNewYear(book.drive().root());
        SetFolder(before);
    }
    void TearDown() override {
        CheckYearFiles();  // no mark passes to the next test
        SetYearFileDamageSource({});
        GetYearOpeningHooks() = {};
        SetTikMaintenanceWaitForTests(0);
        CloseSharedFiles();
        CloseMismachFiles();
        CloseLinkedMismachFiles();
    }
    // The entry into the year, as the program makes it after the station
    // was killed: true when it showed the year opening's window (whose run
    // then followed, as the user's click starts it).
    bool enter() {
        UseNewYear(book.drive().root());
        bool shown = false;
        SetPtihatShanaHandler([&shown] { shown = true; });
        OpenShanaMismachim();
        SetPtihatShanaHandler({});
        if (!shown) return false;
        auto* w = new frmPtihatShanaH;
        w->cmdIshoor_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gShanaOpening = false;
        return true;
    }

    // The run, as the window's click starts it.
    YearOpeningRun open() {
        UseNewYear(book.drive().root());
        return RunYearOpening();
    }

    RecordingMainWindow main;
    BusinessFile book{QStringLiteral("0001"), 2025};
    ScriptedInteraction ui;
    Files before;
};

} // namespace

// The station that opens the year, killed where the parent says.
TEST(OpeningKillChild, Opens) {
    const QString root = QString::fromLocal8Bit(qgetenv(kRootVar));
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    ScriptedInteraction ui;
    UseNewYear(root);
    gWatchedFolder = QFile::encodeName(TikHost()) + '/';
    gKillAtStep = qEnvironmentVariableIntValue(kKillVar);
    const YearOpeningRun run = RunYearOpening();
    gWatchedFolder.clear();
    EXPECT_EQ(run.outcome, YearOpeningRun::Outcome::Ran);
    EXPECT_TRUE(run.failed.isEmpty()) << run.failed.join(u',').toStdString();
    QFile calls(root + QStringLiteral("/calls"));
    calls.open(QIODevice::WriteOnly);
    calls.write(QByteArray::number(qint64(gSteps)));
}

// The year one opening makes: its opening balances (customer 1's 1,000 less
// the 400 it paid, 2,000, 3,000 and the open transaction account's 500), the
// open transaction account and temporary receipt, the cash never deposited;
// and the check of the year finds every file whole.
TEST_F(OpeningKill, TheYearOneOpeningMakesIsWhole) {
    const YearOpeningRun run = open();
    ASSERT_EQ(run.outcome, YearOpeningRun::Outcome::Ran);
    EXPECT_TRUE(run.failed.isEmpty()) << run.failed.join(u',').toStdString();
    EXPECT_EQ(ReadYearOpeningMark().state, YearOpeningMark::State::Done);
    OpenFileKlt();
    double balances = 0;
    int records = 0;
    for (std::int32_t n = 1; n <= gKltCount; ++n) {
        gKltFile.read(n, gRecKlt);
        if (gRecKlt.misparindex != gSysAccYpSchar) continue;
        ++records;
        balances += gRecKlt.schoomkollelmam;
    }
    EXPECT_EQ(records, 4) << "customers 1 to 4";
    EXPECT_DOUBLE_EQ(balances, 600 + 2000 + 3000 + 500);
    gKltFile.close();
    const Files opened = Snapshot();
    EXPECT_EQ(opened.value(QStringLiteral("000125m.hir")).size(), 1024) << "the open transaction account";
    EXPECT_EQ(opened.value(QStringLiteral("000125m.kdr")).size(), 1024) << "the open temporary receipt";
    EXPECT_EQ(opened.value(QStringLiteral("000125m.tna")).size(), 2 * 512) << "the cash never deposited";
    EXPECT_TRUE(CheckYearFiles()) << ui.lastText().toStdString();
}

// Killed before each of its calls, and every third time killed again half
// way through the run that does it again: until an opening ends, the year is
// either as before it or marked cut off (the entry opens it again), and the
// run that ends makes it what one opening makes of it, nothing carried twice
// or lost.
TEST_F(OpeningKill, AtEveryCallTheYearIsOpenedWholeOnce) {
    const QString root = book.drive().root();
    ASSERT_FALSE(RunChild(root, 0));
    QFile counted(root + QStringLiteral("/calls"));
    ASSERT_TRUE(counted.open(QIODevice::ReadOnly));
    const long calls = counted.readAll().toLong();
    counted.close();
    QFile::remove(root + QStringLiteral("/calls"));
    ASSERT_GT(calls, 20);
    const Files opened = Snapshot();

    int cutOff = 0, killedAgain = 0;
    for (long k = 1; k <= calls; ++k) {
        SCOPED_TRACE("killed before call " + std::to_string(k) + " of " + std::to_string(calls));
        SetFolder(before);
        ASSERT_TRUE(RunChild(root, k));
        const Files left = Snapshot();
        const bool whole = left == opened;
        UseNewYear(root);
        if (!whole && left != before) {
            ++cutOff;
            EXPECT_FALSE(YearAlreadyOpened()) << "a new try would refuse to open the year";
            // The run that does it again killed too, half way.
            if (k % 3 == 0) killedAgain += RunChild(root, calls / 2);
        }
        ui.shown.clear();
        EXPECT_EQ(enter(), !whole) << "the entry " << (whole ? "opens the year again" : "takes the year as opened")
                                   << ": " << Differing(left, opened);
        const Files after = Snapshot();
        EXPECT_EQ(after, opened) << Differing(after, opened);
        for (const MsgBoxRequest& box : ui.shown)
            EXPECT_FALSE(box.text.contains(QStringLiteral("לא הושלמה")) || box.text.contains(QStringLiteral("כבר נפתחה")))
                << box.text.toStdString();
        if (HasFailure()) break;
    }
    std::printf("[ tally ] %ld calls: %d kills left the opening cut off, %d of them killed again\n", calls, cutOff,
                killedAgain);
    EXPECT_GT(cutOff, calls / 2);
    EXPECT_GT(killedAgain, cutOff / 6);
}

// A run whose writes fail on a full disk: it says which steps failed and
// leaves the opening cut off, and the next entry, with room again, makes the
// year what one opening makes of it.
TEST_F(OpeningKill, ARunThatFailsOnAFullDiskIsDoneAgainWhole) {
    ASSERT_EQ(open().outcome, YearOpeningRun::Outcome::Ran);
    const Files opened = Snapshot();
    SetFolder(before);
    YearOpeningRun run;
    {
        FullDisk full(4096);  // the mark fits, the copies of the indexes do not
        run = open();
    }
    ASSERT_EQ(run.outcome, YearOpeningRun::Outcome::Ran);
    EXPECT_FALSE(run.failed.isEmpty());
    EXPECT_TRUE(YearOpeningCutOff());
    EXPECT_NE(Snapshot(), before) << "some of it was written";
    ui.shown.clear();
    EXPECT_TRUE(enter());
    EXPECT_EQ(Snapshot(), opened) << Differing(Snapshot(), opened);
}

// A mark that is not a whole mark of this year (cut, changed, of another
// version of the program, another year's put in its place, a folder): the
// run writes nothing, the window says why, and the check of the year names
// it, to be restored from a backup.
TEST_F(OpeningKill, AMarkThatCannotBeReadStopsTheRunBeforeItWritesAnything) {
    const QString root = book.drive().root();
    ASSERT_FALSE(RunChild(root, 0));
    const QByteArray done = book.drive().readFile(gMismachPath + QStringLiteral("pts"));
    ASSERT_FALSE(done.isEmpty());
    // The opening of 2026 from it: a whole mark of another year.
    UseNewYear(root, 2026);
    ASSERT_EQ(RunYearOpening().outcome, YearOpeningRun::Outcome::Ran);
    const QByteArray nextYears = book.drive().readFile(gMismachPath + QStringLiteral("pts"));
    ASSERT_FALSE(nextYears.isEmpty());

    QByteArray changed = done;
    changed[changed.indexOf("klt ") + 4] = '9';
    QByteArray version = done;
    version.replace("year opening 1", "year opening 2");
    const struct {
        const char* what;
        QByteArray mark;  // empty: a folder in its place
    } cases[] = {
        {"cut", done.left(done.size() / 2)}, {"changed", changed}, {"of another version", version},
        {"of another year", nextYears},      {"a folder", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetFolder(before);
        UseNewYear(root);
        const QString mark = HostPath(gMismachPath + QStringLiteral("pts"));
        if (c.mark.isEmpty()) QDir().mkpath(mark);
        else book.drive().writeFile(gMismachPath + QStringLiteral("pts"), c.mark);
        const Files damaged = Snapshot();
        EXPECT_EQ(ReadYearOpeningMark().state, YearOpeningMark::State::Damaged);
        EXPECT_TRUE(YearAlreadyOpened()) << "nothing is carried a second time";
        EXPECT_FALSE(YearOpeningCutOff()) << "nothing is cut back";
        ui.shown.clear();
        const YearOpeningRun run = RunYearOpening();
        EXPECT_EQ(run.outcome, YearOpeningRun::Outcome::MarkDamaged);
        EXPECT_EQ(Snapshot(), damaged) << Differing(Snapshot(), damaged);
        auto* w = new frmPtihatShanaH;
        w->cmdIshoor_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bool told = false;
        for (const MsgBoxRequest& box : ui.shown) told = told || box.text.contains(QStringLiteral("סימן פתיחת השנה"));
        EXPECT_TRUE(told) << ui.lastText().toStdString();
        EXPECT_EQ(Snapshot(), damaged);
        UseNewYear(root);
        ui.shown.clear();
        EXPECT_FALSE(CheckYearFiles());
        EXPECT_TRUE(ui.lastText().contains(gMismachPath + QStringLiteral("pts"))) << ui.lastText().toStdString();
        QDir(mark).removeRecursively();
    }
}

// Another station at work in the business file: the run is not begun, the
// station is named, and nothing of the year is written. When the year's
// opening was cut off before, the window does not let the user into it: the
// chooser takes over, and once the other station has left the entry opens
// the year again.
TEST_F(OpeningKill, AnotherStationInTheBusinessFileKeepsTheRunFromBeginning) {
    const QString root = book.drive().root();
    const auto otherStation = [] {
        const int fd = ::open(QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001\\0001.lck"))).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_TRUE(SetTikLock(fd, TikLockMode::Shared));
        return fd;
    };
    int other = otherStation();
    const YearOpeningRun run = open();
    EXPECT_EQ(run.outcome, YearOpeningRun::Outcome::NotAlone);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("עובדים כעת בתחנות נוספות"))) << ui.lastText().toStdString();
    EXPECT_EQ(Snapshot(), before) << Differing(Snapshot(), before);
    EXPECT_FALSE(YearOpeningCutOff());
    ::close(other);

    // Cut off half way, then the window's run while the other station works.
    ASSERT_FALSE(RunChild(root, 0));
    const Files opened = Snapshot();
    QFile::remove(root + QStringLiteral("/calls"));
    SetFolder(before);
    ASSERT_TRUE(RunChild(root, 40));
    UseNewYear(root);
    ASSERT_TRUE(YearOpeningCutOff());
    const Files cut = Snapshot();
    other = otherStation();
    gShanaOpening = true;
    auto* w = new frmPtihatShanaH;
    w->cmdIshoor_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Snapshot(), cut) << Differing(Snapshot(), cut);
    EXPECT_EQ(main.mavarShown, 1) << "the chooser takes over";
    EXPECT_TRUE(gTikNumber.isEmpty()) << "nothing of the business file is named";
    ::close(other);
    ui.shown.clear();
    EXPECT_TRUE(enter());
    EXPECT_TRUE(ui.shown.front().text.contains(QStringLiteral("נקטעה"))) << ui.shown.front().text.toStdString();
    EXPECT_EQ(Snapshot(), opened) << Differing(Snapshot(), opened);
}
