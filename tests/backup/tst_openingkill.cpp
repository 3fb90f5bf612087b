// The opening of a new year of documents killed at each of its calls, and
// killed again while the next run does it again: the year ends as one whole
// opening makes it, nothing carried twice or lost, and until then the year is
// never taken for opened; so too when its writes fail on a full disk. A mark
// that cannot be read, and another station at work in the business file,
// stop the run before it writes anything. A mark whose read fails once keeps
// the user out of the year, a redo cuts back only what the opening wrote, a
// damaged mark keeps the year from being worked in, and the window closed
// with the year not opened keeps the station at the chooser. A flush that
// fails is never taken as done, and a file the opening appends to that is cut
// inside a record keeps it from beginning until the file is mended.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>

#include "FolderFiles.h"
#include "backup/frmGibKemwin_Zip.h"
#include "backup/mdlBdikot.h"
#include "backup/mdlKvatzimPgumim.h"
#include "collections/kbz.h"
#include "collections/kupa.h"
#include "issuing/frmPtihatShanaH.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlPtihatShana.h"
#include "issuing/mdlShmor.h"
#include "issuing/mdlTnua.h"
#include "backup/mdlIndexCopy.h"
#include "masterdata/mdlLakoach.h"
#include "../masterdata/LakoachCards.h"
#include "journal/IssuedDocuments.h"
#include "platform/DriveMap.h"
#include "settings/documentsettings.h"
#include "shared/settingsfiles.h"
#include "settings/frmMisparRishon.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlZip.h"
#include "shared/mdlFunctions.h"
#include "shared/records.h"
#include "shared/tikfiles.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/RecordFileDamage.h"
#include "support/StationChild.h"
#include "shared/tiklock.h"
#include "shared/yearcheck.h"
#include "support/CountedCalls.h"
#include "support/FullDisk.h"
#include "support/Payments.h"
#include "support/ScriptedDialogs.h"
#include "support/TikTestSupport.h"
#include "support/Waits.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace kem;
using namespace kem::test;

namespace {

constexpr const char* kRootVar = "KEM_OPENINGKILL_ROOT";
constexpr const char* kKillVar = "KEM_OPENINGKILL_AT";
constexpr const char* kWorkedInVar = "KEM_OPENINGKILL_WORKEDIN";

QString TikHost() { return HostPath(QStringLiteral("C:\\kem_win\\0001")); }

CountedCallHooks& KeptHooks() {
    static CountedCallHooks hooks;
    return hooks;
}
// No call fails any more, nothing is watched, the hooks are the other tests'.
void SoundDisk();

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

// The document settings of a kind as the user types them in the first
// number window (copies and remark lines left empty when not given).
void TypeKindSettings(int kind, const QString& first, const QString& copies = {}, const QString& remark = {}) {
    frmMisparRishon w;
    w.findChild<QComboBox*>(QStringLiteral("cboChoose"))->setCurrentIndex(kind);
    w.cboChooseClick();
    w.findChild<QLineEdit*>(QStringLiteral("txtMisparRishon"))->setText(first);
    w.findChild<QLineEdit*>(QStringLiteral("txtOtek"))->setText(copies);
    w.findChild<QLineEdit*>(QStringLiteral("txtRemark(0)"))->setText(remark);
    w.cmdShmorClick();
}

// Last year as the program's runs leave it: its document settings typed
// (every first number, and the tax invoices' two copies and remark line),
// tax invoices of 1,000, 2,000
// and 3,000 to customers 1 to 3, a transaction account of 500 to customer 4
// left open, a temporary receipt of 300 by cheque from customer 5 left
// open, a receipt of 400 in cash from customer 1 never deposited; April
// entered in the journal, which takes every movement. The business file's
// files, made on a drive of their own.
Files LastYear() {
    IssuingFixture f;
    for (int kind : {kMismachIska, kMismachKbz, kMismachKabala}) TypeKindSettings(kind, QStringLiteral("1"));
    TypeKindSettings(kMismachHesh, QStringLiteral("1001"), QStringLiteral("2"), QStringLiteral("תודה על הקנייה"));
    EXPECT_EQ(gFirstNumbers[std::size_t(kMismachHesh - 1)], 1001);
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
// A child not killed writes how many calls it made into `root`/calls. With
// `entry`, the child enters the year as the program does (the window's run
// following its showing), knowing nothing of this process.
bool RunChild(const QString& root, long killAt, bool entry = false) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRootVar, root);
    env.insert(kKillVar, QString::number(killAt));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {entry ? QStringLiteral("--gtest_filter=OpeningKillChild.EntersTheYear")
                       : QStringLiteral("--gtest_filter=OpeningKillChild.Opens")});
    EXPECT_TRUE(child.waitForFinished(60000));
    if (child.exitStatus() == QProcess::CrashExit) return true;
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    return false;
}

// The entry into the year, its opening window confirmed where it shows;
// whether it showed.
bool EnterConfirmingTheOpening() {
    bool shown = false;
    SetPtihatShanaHandler([&shown] { shown = true; });
    OpenShanaMismachim();
    SetPtihatShanaHandler({});
    if (shown) {
        auto* w = new frmPtihatShanaH;
        w->cmdIshoor_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return shown;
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
        SoundDisk();
        SetFolder(before);
        UseNewYear(book.drive().root());
        CheckYearFiles();  // no mark passes to the next test
        SetYearFileDamageSource({});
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

    // The entry into the year as the program makes it, the window's run
    // following its showing: true when the station is in the year at its
    // end (not sent to the chooser). `fresh`: the station enters anew (else
    // it goes on holding what it held).
    bool entersYear(bool fresh = true) {
        if (fresh) UseNewYear(book.drive().root());
        // The way to the chooser hides the menus (and so does the showing
        // of the window; the fixture's numfl names no business file, so the
        // files the window opens again when it closes are not opened).
        const int hidden = main.menusHidden;
        const bool shown = EnterConfirmingTheOpening();
        if (shown) gShanaOpening = false;
        return !gCancelAction && main.menusHidden == hidden + (shown ? 1 : 0);
    }

    // The user's work in the year: journal lines typed, each named by its
    // details. False when the year refused them (nothing is written into
    // it).
    static bool typeLines(const QStringList& names) {
        OpenFileKlt();
        try {
        for (const QString& name : names) {
            RecKlt r{};
            std::memset(static_cast<void*>(&r), ' ', sizeof r);
            r.date.set(QStringLiteral("1501") + gShnatMas);
            r.soogmam.set(QStringLiteral("0"));
            r.pratim.set(name);
            r.soogmismach = 0;
            r.misparlk = 0;
            r.schoomkollelmam = 117;
            r.schoommam = 17;
            r.chodesh = 1;
            r.misparindex = 1;
            r.nextInd = r.zero75 = r.nextLkh = 0;
            r.chequeBank = r.chequeBranch = 0;
            gKltFile.append(r);
        }
        } catch (const FileError&) {
            gKltFile.close();
            return false;
        }
        gKltFile.close();
        return true;
    }
    // How many of them the journal holds.
    static int linesKept(const QStringList& names) {
        OpenFileKlt();
        int kept = 0;
        for (std::int32_t n = 1; n <= gKltCount; ++n) {
            gKltFile.read(n, gRecKlt);
            kept += names.contains(gRecKlt.pratim.trimmed());
        }
        gKltFile.close();
        return kept;
    }

    // The year's files with the typed lines taken out of its journal.
    static Files WithoutTyped(Files files, int typed) {
        QByteArray& klt = files[QStringLiteral("000125.klt")];
        klt.chop(qsizetype(typed) * qsizetype(sizeof(RecKlt)));
        return files;
    }

    // The year one whole opening makes; the folder is then as before it with
    // the opening killed before its call `killAt` (cut off), the year entered
    // anew.
    Files openedThenCutAt(long killAt) {
        const QString root = book.drive().root();
        EXPECT_FALSE(RunChild(root, 0));
        const Files opened = Snapshot();
        QFile::remove(root + QStringLiteral("/calls"));
        SetFolder(before);
        EXPECT_TRUE(RunChild(root, killAt));
        UseNewYear(root);
        EXPECT_TRUE(YearOpeningCutOff());
        return opened;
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
    // (A year worked in before its opening is refused, nothing written.)
    EXPECT_EQ(run.outcome, qEnvironmentVariableIsSet(kWorkedInVar) ? YearOpeningRun::Outcome::WorkedIn
                                                                    : YearOpeningRun::Outcome::Ran);
    EXPECT_TRUE(run.failed.isEmpty()) << run.failed.join(u',').toStdString();
    QFile calls(root + QStringLiteral("/calls"));
    calls.open(QIODevice::WriteOnly);
    calls.write(QByteArray::number(qint64(gSteps)));
}

// A station that enters the year, as the program does after it was started
// again: the year's opening window is run when shown (the new year's
// question answered yes); the year must be entered, its opening whole.
TEST(OpeningKillChild, EntersTheYear) {
    const QString root = QString::fromLocal8Bit(qgetenv(kRootVar));
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    ScriptedInteraction ui;
    ui.answering = [](const MsgBoxRequest& box) { return box.text.contains(QStringLiteral("הינך פותח שנה חדשה")) ? kMsgYes : -1; };
    RecordingMainWindow main;
    UseNewYear(root);
    EnterConfirmingTheOpening();
    EXPECT_FALSE(gCancelAction) << ui.lastText().toStdString();
    EXPECT_EQ(ReadYearOpeningMark().state, YearOpeningMark::State::Done) << ui.lastText().toStdString();
}

// A station in the year-opening window, clicking at the parent's word: it
// holds the business file as a station that works in it, then runs the
// opening and writes what came of it.
TEST(OpeningKillChild, RunsInTheWindowOfAStation) {
    const QString root = QString::fromLocal8Bit(qgetenv(kRootVar));
    if (root.isEmpty() || qEnvironmentVariableIsEmpty("KEM_OPENINGKILL_STATION")) GTEST_SKIP() << "runs as a child process only";
    ScriptedInteraction ui;
    UseNewYear(root);
    ASSERT_TRUE(HoldTikWorkLock(QStringLiteral("0001")).held());
    QFile::remove(root + QStringLiteral("/ready"));
    QFile(root + QStringLiteral("/ready")).open(QIODevice::WriteOnly);
    const QString go = root + QStringLiteral("/go");
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(go); }, 60000, std::chrono::microseconds(200)));
    // When told so, it has let the file go (its click) but tries for it
    // alone after the other station has taken it (or run the opening by
    // then): that one runs first.
    if (qEnvironmentVariableIntValue("KEM_OPENINGKILL_LATER") > 0) {
        ReleaseTikWorkLock();
        const QByteArray lockFile = QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001\\0001.lck")));
        const auto heldAlone = [&] {
            const int fd = ::open(lockFile.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) return false;
            const bool shared = SetTikLock(fd, TikLockMode::Shared);
            ::close(fd);
            return !shared;
        };
        ASSERT_TRUE(WaitUntil(
            [&] { return heldAlone() || ReadYearOpeningMark().state == YearOpeningMark::State::Done; }, 60000))
            << "the other station did not take the file";
    }
    const YearOpeningRun run = RunYearOpening();
    QFile out(root + QStringLiteral("/outcome"));
    out.open(QIODevice::WriteOnly);
    out.write(QByteArray::number(int(run.outcome)) + ' ' + QByteArray::number(qint64(run.failed.size())));
    ReleaseTikWorkLock();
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

// Last year's index (17%, with an account at a quarter of it) opened into
// 2025: its rates are the year's, and the year's VAT check after the opening
// says they were converted already and changes nothing.
TEST_F(OpeningKill, TheYearsVatCheckAfterTheOpeningConvertsNothingAgain) {
    {
        RecordFile ind;
        ind.open(gIndPathPrev + QStringLiteral("ind"), int(sizeof(RecInd)));
        RecInd quarter{};
        quarter.type.set(QStringLiteral("1"));
        quarter.key.set(QStringLiteral("רבע"));
        quarter.vatRate = 4.25f;
        ind.append(quarter);
    }
    const YearOpeningRun run = open();
    ASSERT_EQ(run.outcome, YearOpeningRun::Outcome::Ran);
    ASSERT_TRUE(run.failed.isEmpty()) << run.failed.join(u',').toStdString();
    const auto rates = [] {
        QList<float> all;
        OpenFileInd();
        for (std::int32_t n = 1; n <= gIndCount; ++n) {
            gIndFile.read(n, gRecInd);
            if (gRecInd.key.trimmed() == QStringLiteral("רבע") || gRecInd.vatRate != 0) all << gRecInd.vatRate;
        }
        return all;
    };
    const QList<float> opened = rates();
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_NEAR(opened.back(), 4.5f, 1e-4) << "a quarter of 17 made a quarter of 18";
    for (qsizetype i = 0; i + 1 < opened.size(); ++i) EXPECT_FLOAT_EQ(opened[i], 18.0f);
    const QByteArray index = Snapshot().value(QStringLiteral("000125.ind"));

    ui.shown.clear();
    ui.answering = [](const MsgBoxRequest& box) { return box.buttons == MsgButtons::Ok ? -1 : kMsgYes; };
    BdikatAhooziMam();
    ui.answering = {};
    bool told = false;
    for (const MsgBoxRequest& box : ui.shown) told = told || box.text.contains(QStringLiteral("כבר הותאמו"));
    EXPECT_TRUE(told) << ui.lastText().toStdString();
    EXPECT_EQ(rates(), opened);
    EXPECT_TRUE(Snapshot().value(QStringLiteral("000125.ind")) == index) << "the index written again";
    CloseSharedFiles();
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

// The opening killed before each of its calls, then the whole-file backup
// made before it restored through the window: the business file is the
// backup's, file for file (nothing the opening wrote stays beside it but an
// empty file, which no archive holds), and the entry into the year opens
// it, whole, once.
TEST_F(OpeningKill, ARestoreOfTheBackupMadeBeforeAnOpeningCutOffLeavesTheYearToBeOpenedWhole) {
    const QString root = book.drive().root();
    ASSERT_FALSE(RunChild(root, 0));
    QFile counted(root + QStringLiteral("/calls"));
    ASSERT_TRUE(counted.open(QIODevice::ReadOnly));
    const long calls = counted.readAll().toLong();
    counted.close();
    QFile::remove(root + QStringLiteral("/calls"));
    const Files opened = Snapshot();
    // The backup of the whole business file, made before the opening.
    SetFolder(before);
    const QString archive = QStringLiteral("C:\\save\\0001_KEM.zip");
    QString rootHost = HostPath(QStringLiteral("C:\\kem_win\\"));
    while (rootHost.endsWith(u'/')) rootHost.chop(1);
    QDir().mkpath(HostPath(QStringLiteral("C:\\save")));
    ASSERT_TRUE(ZipFileList(rootHost, BackupItems(1, rootHost, QStringLiteral("0001"), 2025), HostPath(archive)));
    ui.answering = YesToTheRestoreQuestion;
    const auto answering = qScopeGuard([this] { ui.answering = {}; });
    int cut = 0;
    for (long k = 1; k <= calls; ++k) {
        SCOPED_TRACE("killed before call " + std::to_string(k) + " of " + std::to_string(calls));
        SetFolder(before);
        ASSERT_TRUE(RunChild(root, k));
        cut += Snapshot() != before;  // the opening began
        UseNewYear(root);
        ui.shown.clear();
        {
            ScriptedDialogs dialogs;
            dialogs.answerOpen(archive);
            frmGibKemwin_Zip w;
            w.RunRestore(3);
        }
        ASSERT_EQ(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
        // An empty file the opening made stays (no archive holds one).
        Files restored = Snapshot();
        for (auto it = restored.begin(); it != restored.end();)
            it = it.value().isEmpty() && !before.contains(it.key()) ? restored.erase(it) : std::next(it);
        EXPECT_EQ(restored, before) << Differing(restored, before);
        ui.shown.clear();
        EXPECT_TRUE(enter()) << "the year taken as opened";
        EXPECT_EQ(Snapshot(), opened) << Differing(Snapshot(), opened);
        if (HasFailure()) break;
    }
    EXPECT_GT(cut, calls / 2);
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
    version.replace("year opening 2", "year opening 3");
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
    const Files opened = openedThenCutAt(40);
    ASSERT_FALSE(HasFailure());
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

namespace {

// Calls below the business file's folder on the host path `path` alone fail,
// the `at`-th of them once (EIO); LONG_MAX: none, they are only counted.
// The hooks the other tests of this program set, given back after.
CountedCallHooks& OtherTestsHooks() {
    static const bool kept = [] {
        static_cast<void>(KeptHooks() = CountedCalls());
        return true;
    }();
    static_cast<void>(kept);
    return KeptHooks();
}

void FailOnce(const QByteArray& path, long at) {
    OtherTestsHooks();
    gLooksMayFail = true;
    CountedCalls().mayFail = [path](const char* p) { return p && path == p; };
    gWatchedFolder = QFile::encodeName(TikHost()) + '/';
    gFailAt = at;
    gFailSteps = 0;
    gFailed = false;
}
// The flushes of the folder at host path `folder` alone fail, the `at`-th
// of them once (EIO).
const char* gLastCall = "";
void FailFlushOnce(const QByteArray& folder, long at) {
    OtherTestsHooks();
    gLooksMayFail = true;
    CountedCalls().seen = [](const char* call, const char*, const char*) { gLastCall = call; };
    CountedCalls().mayFail = [folder](const char* p) {
        return p && folder == p && std::strcmp(gLastCall, "fsync") == 0;
    };
    gWatchedFolder = folder + '/';
    gFailAt = at;
    gFailSteps = 0;
    gFailed = false;
}
void SoundDisk() {
    CountedCalls() = OtherTestsHooks();
    gLooksMayFail = false;
    gLastCall = "";
    gFailAt = 0;
    gWatchedFolder.clear();
}

bool Told(const ScriptedInteraction& ui, const QString& what) {
    for (const MsgBoxRequest& box : ui.shown)
        if (box.text.contains(what)) return true;
    return false;
}

// A whole mark of the year, made to name another business folder.
QByteArray MarkNaming(const QByteArray& mark, const QByteArray& name) {
    QByteArray body = mark.left(mark.lastIndexOf("E "));
    const qsizetype at = body.indexOf("file ") + 5;
    body.replace(at, body.indexOf('\n', at) - at, name);
    return body + "E " + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n';
}

} // namespace

// A file of last year that cannot be looked at (EIO, once) is not taken as
// empty: the run names the step it failed, or it carries everything as a
// sound disk does.
TEST_F(OpeningKill, ALastYearFileThatCannotBeLookedAtIsNotTakenAsEmpty) {
    ASSERT_EQ(open().outcome, YearOpeningRun::Outcome::Ran);
    const Files opened = Snapshot();
    int failedLooks = 0;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!it.key().startsWith(QStringLiteral("000124")) || it.value().isEmpty()) continue;
        SCOPED_TRACE(it.key().toStdString());
        SetFolder(before);
        UseNewYear(book.drive().root());
        FailOnce(QFile::encodeName(TikHost() + u'/' + it.key()), 1);
        const YearOpeningRun run = RunYearOpening();
        const bool failed = gFailed;
        SoundDisk();
        if (!failed) continue;  // not looked at by the opening
        ++failedLooks;
        UseNewYear(book.drive().root());
        EXPECT_TRUE(!run.failed.isEmpty() || Snapshot() == opened)
            << "opened whole without what it could not look at: " << Differing(Snapshot(), opened);
    }
    EXPECT_GT(failedLooks, 0);
}

// The mark of an opening cut off failing once (EIO) at each call of an entry
// into the year that looks at it, reads it or writes it, then an entry with
// the disk sound; the user types journal lines whenever an entry lets them
// in. No entry lets the user into the year before its opening was done again
// whole, an entry that keeps them out names the mark or the step that failed,
// and no typed line is lost.
TEST_F(OpeningKill, AMarkThatFailsToBeReadOnceNeverLetsTheUserIntoACutOffYear) {
    const Files opened = openedThenCutAt(40);
    ASSERT_FALSE(HasFailure());
    const Files cut = Snapshot();
    const QByteArray mark = QFile::encodeName(HostPath(YearOpeningMarkPath()));

    FailOnce(mark, LONG_MAX);
    ASSERT_TRUE(entersYear()) << ui.lastText().toStdString();
    const long calls = gFailSteps;
    SoundDisk();
    ASSERT_EQ(Snapshot(), opened) << Differing(Snapshot(), opened);
    ASSERT_GE(calls, 4) << "looked at, opened, read and closed at least";

    int keptOut = 0, enteredWhole = 0, lost = 0, untrue = 0;
    for (long at = 1; at <= calls; ++at) {
        SCOPED_TRACE("the mark's call " + std::to_string(at) + " of " + std::to_string(calls) + " failing");
        SetFolder(cut);
        ui.shown.clear();
        FailOnce(mark, at);
        const bool first = entersYear();
        const bool failed = gFailed;
        SoundDisk();
        EXPECT_TRUE(failed);
        QStringList typed;
        if (first) {
            ++enteredWhole;
            EXPECT_EQ(ReadYearOpeningMark().state, YearOpeningMark::State::Done) << "let into a year cut off";
            const QStringList work{QStringLiteral("עבודה א1"), QStringLiteral("עבודה א2"), QStringLiteral("עבודה א3")};
            if (typeLines(work)) typed = work;
            else EXPECT_TRUE(Told(ui, YearOpeningMarkPath())) << "refused unsaid";
        } else {
            ++keptOut;
            const bool named = Told(ui, YearOpeningMarkPath()) || Told(ui, QStringLiteral("לא הושלמה"));
            untrue += !named;
            EXPECT_TRUE(named) << ui.lastText().toStdString();
        }
        const bool alreadyOpened = Told(ui, QStringLiteral("כבר נפתחה"));
        untrue += alreadyOpened;
        EXPECT_FALSE(alreadyOpened);
        ui.shown.clear();
        const bool second = entersYear();
        EXPECT_TRUE(second) << ui.lastText().toStdString();
        const QStringList more{QStringLiteral("עבודה ב1"), QStringLiteral("עבודה ב2"), QStringLiteral("עבודה ב3")};
        if (second && typeLines(more)) typed += more;
        const int kept = linesKept(typed);
        lost += int(typed.size()) - kept;
        EXPECT_EQ(kept, typed.size());
        EXPECT_EQ(WithoutTyped(Snapshot(), int(typed.size())), opened)
            << Differing(WithoutTyped(Snapshot(), int(typed.size())), opened);
        std::printf("[ tally ] mark's call %ld failing: %s; %lld lines typed, %lld lost\n", at,
                    first ? "entered once the opening was done whole" : "kept out and told",
                    qlonglong(typed.size()), qlonglong(typed.size() - kept));
        if (HasFailure()) break;
    }
    std::printf("[ tally ] %ld entries: %d kept out and told, %d entered whole, %d lines lost, %d untrue boxes\n",
                calls, keptOut, enteredWhole, lost, untrue);
    EXPECT_GT(keptOut, 0);
}

// An opening cut off in a year whose journal holds lines typed after it (a
// station of an earlier version): the redo writes nothing, the year check
// names the journal and what it holds beyond the opening, nothing is written
// into the year, and the window's run refuses to cut them away.
TEST_F(OpeningKill, ARedoCutsBackOnlyWhatTheOpeningWrote) {
    const QString root = book.drive().root();
    ASSERT_TRUE(RunChild(root, 40));
    UseNewYear(root);
    ASSERT_TRUE(YearOpeningCutOff());
    const QStringList typed{QStringLiteral("שורה 1"), QStringLiteral("שורה 2"), QStringLiteral("שורה 3")};
    ASSERT_TRUE(typeLines(typed));
    const Files worked = Snapshot();
    ui.shown.clear();
    EXPECT_TRUE(entersYear()) << "entered for the service menu";
    EXPECT_FALSE(Told(ui, QStringLiteral("נקטעה"))) << "the opening is not done again";
    EXPECT_EQ(Snapshot(), worked) << Differing(Snapshot(), worked);
    EXPECT_FALSE(CheckYearFiles());
    EXPECT_TRUE(ui.lastText().contains(gIndPath + QStringLiteral("klt"))) << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("3 רשומות"))) << ui.lastText().toStdString();
    EXPECT_FALSE(typeLines({QStringLiteral("שורה 4")})) << "nothing is written into the year";
    ui.shown.clear();
    const YearOpeningRun run = RunYearOpening();
    EXPECT_EQ(run.outcome, YearOpeningRun::Outcome::NotRedone);
    ASSERT_TRUE(run.finding.has_value());
    EXPECT_EQ(run.finding->path, gIndPath + QStringLiteral("klt"));
    EXPECT_EQ(run.finding->count, 3);
    EXPECT_EQ(Snapshot(), worked) << Differing(Snapshot(), worked);
    EXPECT_EQ(linesKept(typed), 3);
}

namespace {

// The mark of the first version, which kept the lengths of the files
// appended to alone.
QByteArray LengthsOnlyMark(const QList<std::pair<QString, std::int64_t>>& lengths) {
    QByteArray body = "KEM_WIN year opening 1\nfile 000125m.pts\nstate running\n";
    for (const auto& [ext, length] : lengths) body += ext.toLatin1() + ' ' + QByteArray::number(qint64(length)) + '\n';
    return body + "E " + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n';
}

} // namespace

// An opening cut off before it appended anything, and a movement then
// written at the end of the movements by a station of an earlier version:
// the redo looks at every file it appends to, not only up to the first that
// did not grow, and cuts nothing away; so too under a mark of the first
// version, which the redo still reads.
TEST_F(OpeningKill, ARedoLooksAtEveryFileItAppendsTo) {
    const QString root = book.drive().root();
    for (const bool lengthsOnly : {false, true}) {
        SCOPED_TRACE(lengthsOnly ? "a mark of the first version" : "a mark of this version");
        SetFolder(before);
        UseNewYear(root);
        const QString tna = gMismachPath + QStringLiteral("tna");
        if (lengthsOnly) {
            QList<std::pair<QString, std::int64_t>> lengths;
            for (const char* ext : {"klt", "tna", "hir", "him", "kdr", "kdm"}) lengths.append({QLatin1String(ext), 0});
            book.drive().writeFile(YearOpeningMarkPath(), LengthsOnlyMark(lengths));
        } else {
            // Killed at the first call after its mark was written.
            for (long k = 1; !YearOpeningCutOff(); ++k) {
                SetFolder(before);
                ASSERT_TRUE(RunChild(root, k));
                UseNewYear(root);
            }
            ASSERT_FALSE(FileHasData(gIndPath + QStringLiteral("klt")));
        }
        ASSERT_EQ(ReadYearOpeningMark().state, YearOpeningMark::State::Running);
        RecTna movement{};
        std::memset(static_cast<void*>(&movement), ' ', sizeof movement);
        movement.Amount = 250;
        {
            RecordFile f;
            f.open(tna, 512);
            f.append(movement);
        }
        const Files written = Snapshot();
        const std::optional<OpeningFinding> found = BeyondTheOpening(ReadYearOpeningMark());
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->path, tna);
        EXPECT_EQ(found->first, 1);
        EXPECT_EQ(found->count, 1);
        EXPECT_EQ(open().outcome, YearOpeningRun::Outcome::NotRedone);
        EXPECT_EQ(Snapshot(), written) << Differing(Snapshot(), written);
    }
}

// The "done" mark renamed into place but its folder's flush failing: the
// window says the opening was not completed and will be done again, and so
// it is. The run's mark is written back over the "done", so that a new
// process (another station, the program started again), which knows nothing
// of this one, finds the opening cut off and does it again; the year is then
// what one opening makes of it. When that write back fails too (its rename
// refused), the "done" stands on the disk and this process takes it as not
// done: its next entry does the opening again.
TEST_F(OpeningKill, ADoneMarkNotKnownToBeOnTheDiskIsDoneAgain) {
    const QByteArray folder = QFile::encodeName(TikHost());
    // The flushes of the folder counted; then the `failAt`-th of them fails,
    // and with `writeBackFails` the rename of the mark after it too.
    static long flushes = 0, failAt = 0;
    static bool writeBackFails = false;
    static QByteArray markHost;
    const auto flushFails = [&folder](long at, bool andWriteBack) {
        FailFlushOnce(folder, 1);
        flushes = 0;
        failAt = at;
        writeBackFails = andWriteBack;
        markHost = QFile::encodeName(HostPath(YearOpeningMarkPath()));
        CountedCalls().seen = [folder](const char* call, const char* path, const char*) {
            gLastCall = call;
            if (std::strcmp(call, "fsync") == 0 && path && folder == path) ++flushes;
            if (writeBackFails && gFailed && std::strcmp(call, "rename") == 0) {
                gFailed = false;  // one call more may fail
                gFailSteps = 0;
            }
        };
        CountedCalls().mayFail = [folder](const char* path) {
            if (!path || flushes != failAt) return false;
            if (std::strcmp(gLastCall, "rename") == 0) return writeBackFails && markHost == path;
            return folder == path && std::strcmp(gLastCall, "fsync") == 0;
        };
    };
    const QString root = book.drive().root();
    flushFails(0, false);
    ASSERT_EQ(open().outcome, YearOpeningRun::Outcome::Ran);
    const long counted = flushes;
    SoundDisk();
    const Files opened = Snapshot();
    const QString markName = QDir(TikHost()).relativeFilePath(HostPath(YearOpeningMarkPath()));
    ASSERT_TRUE(opened.value(markName).contains("\nstate done\n"));
    ASSERT_GT(counted, 1);
    const auto failLastFlush = [&](bool andWriteBack) {
        SetFolder(before);
        UseNewYear(root);
        flushFails(counted, andWriteBack);  // the last: of the "done" mark's name
        const YearOpeningRun run = RunYearOpening();
        const bool failed = gFailed;
        SoundDisk();
        EXPECT_TRUE(failed);
        EXPECT_EQ(run.failed, QStringList{QStringLiteral("רישום סיום פתיחת השנה")}) << run.failed.join(u',').toStdString();
        EXPECT_EQ(run.doneNotKnownOnDisk, andWriteBack);
    };
    {
        SCOPED_TRACE("the run's mark written back");
        failLastFlush(false);
        Files cutOff = Snapshot();
        EXPECT_TRUE(cutOff.value(markName).contains("\nstate running\n")) << "the disk says what the window says";
        cutOff.remove(markName);
        Files openedButTheMark = opened;
        openedButTheMark.remove(markName);
        EXPECT_EQ(cutOff, openedButTheMark) << Differing(cutOff, openedButTheMark);
        // A new process finds the opening cut off: its run does it again
        // (one that took the year as opened would say so and fail).
        EXPECT_FALSE(RunChild(root, 0));
        EXPECT_EQ(Snapshot(), opened) << Differing(Snapshot(), opened);
        UseNewYear(root);
        EXPECT_FALSE(YearOpeningCutOff());
    }
    {
        SCOPED_TRACE("the write back failing too, in the window");
        SetFolder(before);
        UseNewYear(root);
        flushFails(counted, true);
        ui.shown.clear();
        gShanaOpening = true;
        auto* w = new frmPtihatShanaH;
        w->cmdIshoor_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gShanaOpening = false;
        const bool failed = gFailed;
        SoundDisk();
        EXPECT_TRUE(failed);
        // The box tells what each entry will find: this station does the
        // opening again, another finds the year opened whole.
        EXPECT_TRUE(Told(ui, QStringLiteral("בכניסה הבאה לשנה מתחנה זו פתיחת השנה תבוצע שוב")))
            << ui.lastText().toStdString();
        EXPECT_TRUE(Told(ui, QStringLiteral("תחנה אחרת, או התוכנה לאחר שתופעל מחדש, תמצא את השנה פתוחה ושלמה")));
        EXPECT_FALSE(Told(ui, QStringLiteral("לא הושלמה")));
        EXPECT_EQ(Snapshot(), opened) << "the \"done\" stands under its name: " << Differing(Snapshot(), opened);
        EXPECT_FALSE(RunChild(root, 0, true)) << "another station enters the year as it stands";
        EXPECT_EQ(Snapshot(), opened) << Differing(Snapshot(), opened);
        failLastFlush(true);
        EXPECT_EQ(Snapshot(), opened) << "the \"done\" stands under its name: " << Differing(Snapshot(), opened);
        EXPECT_TRUE(YearOpeningCutOff()) << "taken as not done";
        ui.shown.clear();
        EXPECT_TRUE(entersYear()) << ui.lastText().toStdString();
        EXPECT_TRUE(Told(ui, QStringLiteral("נקטעה"))) << "entered without the opening done again";
        EXPECT_EQ(Snapshot(), opened) << Differing(Snapshot(), opened);
        EXPECT_FALSE(YearOpeningCutOff());
    }
}

namespace {

// Last year worked in as its windows write it: the cash never deposited is
// deposited (the cash box marks it), and the temporary receipt is settled.
void WorkInLastYear(const QString& root) {
    UseNewYear(root, 2024);
    OpenFileTna();
    std::vector<std::int32_t> cash;
    const TransfersDepositedInJournal deposited = TransfersDepositedInYearJournal();
    for (std::int32_t n = 1; n <= gTnaFile.count(); ++n) {
        RecTna t;
        gTnaFile.read(n, t);
        if (TnaOpenInKupa(t, deposited.contains(n))) cash.push_back(n);
    }
    EXPECT_FALSE(cash.empty());
    EXPECT_EQ(WriteKupaMarks(cash, true), int(cash.size()));
    OpenFileKdr();
    OpenFileKdm();
    RecKabalaHead receipt;
    gKdrFile.read(1, receipt);
    SettleKbzLine(receipt.FirstLine, 1, receipt.Number);
    CloseSharedFiles();
    CloseLinkedMismachFiles();
    gTnaFile.close();
    UseNewYear(root);
}

Files WithoutEmpty(Files files) {
    for (const QString& name : files.keys())
        if (files.value(name).isEmpty()) files.remove(name);
    return files;
}

// A record of the year's file `ext` (of its documents' folder, or else its
// journal's) holds data.
bool Holds(const char* ext, bool document) {
    return FileHasData((document ? gMismachPath : gIndPath) + QLatin1String(ext));
}

} // namespace

// The opening killed at each call after it carried something (an open
// document or the cash), then last year worked in: the carried copies are no
// longer last year's records, yet the entry cuts back exactly what the
// opening wrote and opens the year as one opening from last year as it is
// now makes it, every time.
TEST_F(OpeningKill, KilledAfterACarryWithLastYearWorkedInSinceTheYearIsOpenedWhole) {
    const QString root = book.drive().root();
    // The year one opening makes from last year as it is once worked in.
    SetFolder(before);
    WorkInLastYear(root);
    ASSERT_FALSE(RunChild(root, 0));
    QFile counted(root + QStringLiteral("/calls"));
    ASSERT_TRUE(counted.open(QIODevice::ReadOnly));
    const long calls = counted.readAll().toLong();
    counted.close();
    QFile::remove(root + QStringLiteral("/calls"));
    const Files opened = WithoutEmpty(Snapshot());

    int afterACarry = 0, whole = 0;
    for (long k = 1; k <= calls + 40; ++k) {
        SCOPED_TRACE("killed before call " + std::to_string(k));
        SetFolder(before);
        if (!RunChild(root, k)) break;  // the whole run made fewer calls
        UseNewYear(root);
        if (!YearOpeningCutOff() || !(Holds("hir", true) || Holds("kdr", true) || Holds("tna", true))) continue;
        ++afterACarry;
        WorkInLastYear(root);
        ui.shown.clear();
        EXPECT_TRUE(enter()) << "the opening is done again";
        // (A file the killed run made and the redo cut back to nothing is
        // as none.)
        const Files after = WithoutEmpty(Snapshot());
        whole += after == opened;
        EXPECT_EQ(after, opened) << Differing(after, opened) << " " << ui.lastText().toStdString();
        if (HasFailure()) break;
    }
    std::printf("[ tally ] %d kills after a carry, last year then worked in: %d opened whole\n", afterACarry, whole);
    EXPECT_GT(afterACarry, 10);
}

// A half-opened year whose mark is then damaged is entered only for the
// service menu: nothing is written into the files the opening appends to, the
// year check names the mark, and the repair offered is the one the files
// prove: the opening done again when the year holds nothing but what an
// opening writes, a restore from a backup when it holds more. A finished
// year's mark that names another business folder is no fault for that alone.
// The repair offered for a damaged mark, once it has the file alone, looks at
// the mark again: a mark another station mended meanwhile (the opening done
// whole) is left as it stands.
TEST_F(OpeningKill, ARepairOfTheMarkLeavesAMarkMendedMeanwhile) {
    const Files opened = openedThenCutAt(60);
    ASSERT_FALSE(HasFailure());
    UseNewYear(book.drive().root());
    const QByteArray running = book.drive().readFile(YearOpeningMarkPath());
    book.drive().writeFile(YearOpeningMarkPath(), running.left(running.size() / 2));
    const std::optional<YearFileDamage> damage = YearOpeningMarkDamage();
    ASSERT_TRUE(damage && damage->fix) << "a repair is offered";
    // Another station mends the year meanwhile.
    SetFolder(opened);
    UseNewYear(book.drive().root());
    damage->fix();
    EXPECT_EQ(Snapshot(), opened) << Differing(Snapshot(), opened);
    // A mark it cannot read then is not taken as mended: the repair fails
    // and writes nothing.
    FailOnce(QFile::encodeName(HostPath(YearOpeningMarkPath())), 1);
    EXPECT_THROW(damage->fix(), FileError);
    const bool failed = gFailed;
    SoundDisk();
    EXPECT_TRUE(failed);
    EXPECT_EQ(Snapshot(), opened) << Differing(Snapshot(), opened);
}

TEST_F(OpeningKill, AYearWhoseMarkIsDamagedIsNotWorkedInAndIsMendedAsItsFilesProve) {
    const QString root = book.drive().root();
    const Files opened = openedThenCutAt(60);
    ASSERT_FALSE(HasFailure());
    const QByteArray done = opened.value(QStringLiteral("000125m.pts"));
    const Files cut = Snapshot();

    for (const bool worked : {false, true}) {
        SCOPED_TRACE(worked ? "lines typed in the year" : "only the opening's records in the year");
        SetFolder(cut);
        UseNewYear(root);
        if (worked) {
            ASSERT_TRUE(typeLines({QStringLiteral("שורה")}));
        }
        const QByteArray running = book.drive().readFile(YearOpeningMarkPath());
        book.drive().writeFile(YearOpeningMarkPath(), running.left(running.size() / 2));
        const Files damaged = Snapshot();
        ui.shown.clear();
        EXPECT_TRUE(entersYear());
        EXPECT_EQ(Snapshot(), damaged);
        EXPECT_TRUE(gKddFile.isOpen()) << "the year's income codes are read where they stand";
        EXPECT_FALSE(CheckYearFiles());
        EXPECT_TRUE(ui.lastText().contains(YearOpeningMarkPath())) << ui.lastText().toStdString();
        // The files kept from writing with it are named too.
        EXPECT_TRUE(ui.lastText().contains(gIndPath + QStringLiteral("klt"))) << ui.lastText().toStdString();
        EXPECT_FALSE(typeLines({QStringLiteral("עבודה")})) << "nothing is written into the year";
        ui.shown.clear();
        ui.answer(kMsgYes);
        BdikatKvatzimPgumim();
        if (!worked) {
            // Done again from last year's files at the next entry.
            EXPECT_TRUE(Told(ui, QStringLiteral("פתיחת השנה תבוצע מחדש"))) << ui.lastText().toStdString();
            ui.shown.clear();
            EXPECT_TRUE(entersYear()) << ui.lastText().toStdString();
            EXPECT_TRUE(Told(ui, QStringLiteral("נקטעה")));
            // (The service menu's check makes the month file it reads whole.)
            Files after = Snapshot(), one = opened;
            after.remove(QStringLiteral("000125.mam"));
            one.remove(QStringLiteral("000125.mam"));
            EXPECT_EQ(after, one) << Differing(after, one);
            EXPECT_TRUE(CheckYearFiles()) << ui.lastText().toStdString();
        } else {
            EXPECT_TRUE(Told(ui, QStringLiteral("יש לשחזר את השנה מגיבוי"))) << ui.lastText().toStdString();
            EXPECT_EQ(Snapshot(), damaged) << Differing(Snapshot(), damaged);
        }
    }

    // The finished year copied whole from business folder 0002.
    SetFolder(opened);
    book.drive().writeFile(YearOpeningMarkPath(), MarkNaming(done, "000225m.pts"));
    UseNewYear(root);
    EXPECT_EQ(ReadYearOpeningMark().state, YearOpeningMark::State::Done);
    ui.shown.clear();
    EXPECT_TRUE(entersYear());
    EXPECT_TRUE(CheckYearFiles()) << ui.lastText().toStdString();
    EXPECT_TRUE(typeLines({QStringLiteral("עבודה")}));
    // Of another year, or not finished: damaged still.
    book.drive().writeFile(YearOpeningMarkPath(), MarkNaming(done, "000226m.pts"));
    EXPECT_EQ(ReadYearOpeningMark().state, YearOpeningMark::State::Damaged);
    QByteArray running = done;
    running.replace("state done", "state running");
    book.drive().writeFile(YearOpeningMarkPath(), MarkNaming(running, "000225m.pts"));
    EXPECT_EQ(ReadYearOpeningMark().state, YearOpeningMark::State::Damaged);
}

// The window closed with the year not opened (its run refused because
// another station is in the business file, or failed on a full disk): the
// chooser takes over and the station stays this program's, as it does in
// the backup window; a year never opened is left as it was, no file of it
// made.
TEST_F(OpeningKill, AWindowClosedWithTheYearNotOpenedKeepsTheStationAndLeavesNoYear) {
    const QString root = book.drive().root();
    const auto stationKept = [&](const char* after) {
        EXPECT_TRUE(gNumflFile.isOpen()) << after;
        EXPECT_FALSE(TikWorkLockHeld(QStringLiteral("0001"))) << after << ": the business file is let go";
        EXPECT_FALSE(LookFromAnotherStation(root, QStringLiteral("0001")).stationOneFree) << after;
    };
    const auto otherStation = [] {
        const int fd = ::open(QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001\\0001.lck"))).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_TRUE(SetTikLock(fd, TikLockMode::Shared));
        return fd;
    };
    // The station as at start-up: its numfl taken, the business file entered.
    book.drive().writeFile(QStringLiteral("C:\\kem_win\\numfl"), QByteArray("000125").leftJustified(128, ' '));
    const auto station = [&] {
        UseNewYear(root);
        EXPECT_EQ(OpenCurrentTik(), TikEntry::Entered);
        EXPECT_TRUE(gNumflFile.isOpen());
        EXPECT_TRUE(TikWorkLockHeld(QStringLiteral("0001")));
    };
    station();
    const Files entered = Snapshot();  // the business file's own files read

    // A year never opened, its opening refused.
    int other = otherStation();
    ui.answer(kMsgYes);  // "הינך פותח שנה חדשה"
    EXPECT_FALSE(entersYear(false));
    EXPECT_TRUE(Told(ui, QStringLiteral("עובדים כעת בתחנות נוספות"))) << ui.lastText().toStdString();
    stationKept("refused in a year never opened");
    EXPECT_EQ(Snapshot(), entered) << Differing(Snapshot(), entered);
    ::close(other);

    // Cut off, its redo refused.
    ASSERT_TRUE(RunChild(root, 40));
    QFile::remove(root + QStringLiteral("/calls"));
    const Files cut = Snapshot();
    station();
    other = otherStation();
    ui.shown.clear();
    EXPECT_FALSE(entersYear(false));
    stationKept("refused in a year cut off");
    EXPECT_EQ(Snapshot(), cut) << Differing(Snapshot(), cut);
    ::close(other);

    // Failed on a full disk.
    SetFolder(before);
    station();
    ui.shown.clear();
    ui.answer(kMsgYes);
    {
        FullDisk full(4096);
        EXPECT_FALSE(entersYear(false));
    }
    EXPECT_TRUE(Told(ui, QStringLiteral("לא הושלמה"))) << ui.lastText().toStdString();
    stationKept("failed on a full disk");
    EXPECT_TRUE(YearOpeningCutOff());
}

// Two stations in the year-opening window of a year cut off click at once:
// one runs the opening whole, the other waits for it and is told that the
// year is opened, also when the one that ran is back at work in the
// business file by then (every other round the other station tries for the
// file a moment late, so that this one runs first); both go on working in it.
TEST_F(OpeningKill, TwoStationsThatRunTheOpeningAtOnceOneRunsTheOtherWaits) {
    const QString root = book.drive().root();
    const Files opened = openedThenCutAt(40);
    ASSERT_FALSE(HasFailure());
    const Files cut = Snapshot();
    int ran = 0, waited = 0;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const bool later = round % 2 == 1;
        SetFolder(cut);
        UseNewYear(root);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kRootVar, root);
        env.insert(QStringLiteral("KEM_OPENINGKILL_STATION"), QStringLiteral("1"));
        env.insert(QStringLiteral("KEM_OPENINGKILL_LATER"), later ? QStringLiteral("1") : QStringLiteral("0"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=OpeningKillChild.RunsInTheWindowOfAStation")});
        ASSERT_TRUE(HoldTikWorkLock(QStringLiteral("0001")).held());
        const QString ready = root + QStringLiteral("/ready");
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(ready) || HasEnded(child); }) && QFile::exists(ready))
            << child.readAll().toStdString();
        QFile(root + QStringLiteral("/go")).open(QIODevice::WriteOnly);
        ui.shown.clear();
        const YearOpeningRun mine = RunYearOpening();
        EXPECT_TRUE(TikWorkLockHeld(QStringLiteral("0001"))) << "this station is in the business file again";
        // The wait for the lock lets events run, so the child may be seen
        // finished already.
        ASSERT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(120000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        QFile out(root + QStringLiteral("/outcome"));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        const QList<QByteArray> theirs = out.readAll().split(' ');
        out.close();
        for (const char* name : {"/ready", "/go", "/outcome"}) QFile::remove(root + QLatin1String(name));
        ReleaseTikWorkLock();
        ASSERT_EQ(theirs.size(), 2);
        const auto outcome = [](int o) { return YearOpeningRun::Outcome(o); };
        const int mineRan = mine.outcome == YearOpeningRun::Outcome::Ran && mine.failed.isEmpty();
        if (later) EXPECT_TRUE(mineRan) << "the station that tried for the file first runs";
        const int theirsRan = outcome(theirs[0].toInt()) == YearOpeningRun::Outcome::Ran && theirs[1].toInt() == 0;
        EXPECT_EQ(mineRan + theirsRan, 1) << "one of them runs";
        EXPECT_TRUE(mineRan || mine.outcome == YearOpeningRun::Outcome::AlreadyOpened) << int(mine.outcome);
        EXPECT_TRUE(theirsRan || outcome(theirs[0].toInt()) == YearOpeningRun::Outcome::AlreadyOpened)
            << theirs[0].toStdString();
        ran += mineRan + theirsRan;
        waited += !mineRan;
        UseNewYear(root);
        EXPECT_EQ(Snapshot(), opened) << Differing(Snapshot(), opened);
        if (HasFailure()) break;
    }
    std::printf("[ tally ] 4 rounds: %d runs, this station waited in %d\n", ran, waited);
}

// A year whose mark is damaged is only to be viewed: no file the opening
// writes or replaces takes a write, as a record file or rewritten whole
// (the indexes, the customer index and its pick lists, the income codes, the
// document settings and grids, the catalogue, the mark of the index's VAT
// rates, the six files appended to).
// The repair then offered does the opening again only when every file it
// would replace holds what the opening wrote there: a customer added to the
// year by a station of an earlier version is named, and nothing is written.
TEST_F(OpeningKill, AViewOnlyYearTakesNoWriteThatItsRepairWouldReplace) {
    const QString root = book.drive().root();
    ASSERT_EQ(open().outcome, YearOpeningRun::Outcome::Ran);
    const Files opened = Snapshot();
    const QByteArray done = book.drive().readFile(YearOpeningMarkPath());
    for (const bool added : {false, true}) {
        SCOPED_TRACE(added ? "a customer added to the year" : "nothing but the opening's");
        SetFolder(opened);
        UseNewYear(root);
        book.drive().writeFile(YearOpeningMarkPath(), done.left(done.size() / 2));
        const QString lkh = gIndPath + QStringLiteral("lkh");
        if (added) {
            RecordFile customers;
            customers.open(lkh, int(sizeof(RecLkh)));
            RecLkh c;
            customers.read(1, c);
            c.code.set(QStringLiteral("999"));
            c.name.set(QStringLiteral("לקוח חדש"));
            customers.append(c);
        }
        ui.shown.clear();
        EXPECT_TRUE(entersYear());
        EXPECT_FALSE(CheckYearFiles());
        const Files viewed = Snapshot();
        const QStringList files = YearOpeningFilePaths();
        EXPECT_EQ(files.size(), 19);
        for (const QString& path : files) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_THROW(WriteFileAtomically(path, "x"), FileError);
            RecordFile f;
            f.open(path, 1);
            EXPECT_THROW(f.write(1, static_cast<const void*>("x")), FileError);
        }
        // Files the steps did not make (none of last year's to copy) are
        // made by the open above: taken away again.
        for (const QString& path : files)
            if (!viewed.contains(QFileInfo(HostPath(path)).fileName())) QFile::remove(HostPath(path));
        EXPECT_EQ(Snapshot(), viewed) << Differing(Snapshot(), viewed);
        ui.shown.clear();
        if (!added) ui.answer(kMsgYes);
        BdikatKvatzimPgumim();
        if (added) {
            EXPECT_TRUE(Told(ui, QStringLiteral("פתיחת השנה לא תבוצע מחדש, כי הקובץ ") + lkh)) << ui.lastText().toStdString();
            EXPECT_EQ(Snapshot(), viewed) << Differing(Snapshot(), viewed);
            continue;
        }
        EXPECT_TRUE(Told(ui, QStringLiteral("פתיחת השנה תבוצע מחדש"))) << ui.lastText().toStdString();
        ui.shown.clear();
        EXPECT_TRUE(entersYear()) << ui.lastText().toStdString();
        EXPECT_TRUE(Told(ui, QStringLiteral("נקטעה")));
        // (The service menu's check makes the month file it reads whole.)
        Files after = Snapshot(), one = opened;
        after.remove(QStringLiteral("000125.mam"));
        one.remove(QStringLiteral("000125.mam"));
        EXPECT_EQ(after, one) << Differing(after, one);
    }
}

// Leaving an unopened year while another station is in the business file
// takes away none of the year's empty files: that station may have them
// open.
TEST_F(OpeningKill, LeavingAnUnopenedYearWithAnotherStationInTheFileRemovesNothing) {
    const QString root = book.drive().root();
    book.drive().writeFile(QStringLiteral("C:\\kem_win\\numfl"), QByteArray("000125").leftJustified(128, ' '));
    UseNewYear(root);
    ASSERT_EQ(OpenCurrentTik(), TikEntry::Entered);
    const QString made = gMismachPath + QStringLiteral("kdd");
    book.drive().writeFile(made, QByteArray());
    const int other = ::open(QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001\\0001.lck"))).constData(),
                             O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_TRUE(SetTikLock(other, TikLockMode::Shared));
    LeaveUnopenedYearForChooser();
    EXPECT_TRUE(QFileInfo::exists(HostPath(made)));
    ::close(other);
}

// A rewrite whose folder cannot be flushed (fsync failing once) is not
// saved: WriteFileAtomically throws, as the restore's journal fails; the
// year opening's first mark so written stops the run before anything else
// is written, and the next entry does the opening whole.
TEST_F(OpeningKill, AMarkWhoseFolderIsNotFlushedIsNotTakenAsWritten) {
    const QByteArray folder = QFile::encodeName(TikHost());
    FailFlushOnce(folder, 1);
    EXPECT_THROW(WriteFileAtomically(QStringLiteral("C:\\kem_win\\0001\\x.txt"), "x"), FileError);
    const bool failed = gFailed;
    SoundDisk();
    EXPECT_TRUE(failed);
    QFile::remove(TikHost() + QStringLiteral("/x.txt"));
    // A file system that flushes no folders at all (EINVAL) is no failure.
    FailFlushOnce(folder, 1);
    gFailErrno = EINVAL;
    EXPECT_NO_THROW(WriteFileAtomically(QStringLiteral("C:\\kem_win\\0001\\x.txt"), "x"));
    const bool refused = gFailed;
    gFailErrno = EIO;
    SoundDisk();
    EXPECT_TRUE(refused);
    EXPECT_TRUE(QFile::exists(TikHost() + QStringLiteral("/x.txt")));
    QFile::remove(TikHost() + QStringLiteral("/x.txt"));

    ASSERT_EQ(open().outcome, YearOpeningRun::Outcome::Ran);
    const Files opened = Snapshot();
    SetFolder(before);
    UseNewYear(book.drive().root());
    FailFlushOnce(folder, 1);  // the first: of the mark's name
    const YearOpeningRun run = RunYearOpening();
    SoundDisk();
    ASSERT_EQ(run.outcome, YearOpeningRun::Outcome::Ran);
    EXPECT_EQ(run.failed, QStringList{QStringLiteral("רישום תחילת פתיחת השנה")});
    ui.shown.clear();
    EXPECT_TRUE(entersYear()) << ui.lastText().toStdString();
    EXPECT_EQ(Snapshot(), opened) << Differing(Snapshot(), opened);
}

// Leaving a year unopened for the chooser takes away the empty files its
// entry made, never the opening's mark: one left empty is damage the year
// check names (taken away, the year would read as never opened).
TEST_F(OpeningKill, LeavingAnUnopenedYearKeepsAnEmptyMark) {
    const QString root = book.drive().root();
    book.drive().writeFile(QStringLiteral("C:\\kem_win\\numfl"), QByteArray("000125").leftJustified(128, ' '));
    UseNewYear(root);
    ASSERT_EQ(OpenCurrentTik(), TikEntry::Entered);
    const QString made = gMismachPath + QStringLiteral("kdd");
    book.drive().writeFile(made, QByteArray());
    book.drive().writeFile(YearOpeningMarkPath(), QByteArray());
    ASSERT_EQ(ReadYearOpeningMark().state, YearOpeningMark::State::Damaged);
    LeaveUnopenedYearForChooser();
    EXPECT_FALSE(QFileInfo::exists(HostPath(made)));
    EXPECT_TRUE(QFileInfo::exists(HostPath(YearOpeningMarkPath())));
}

namespace {

// Every flush in the business file's folder (of a file there, or of the
// folder itself) counted; the `at`-th of them fails once (EIO); LONG_MAX:
// none fails.
void FailAFlushOnce(long at) {
    OtherTestsHooks();
    gLooksMayFail = false;
    CountedCalls().seen = [](const char* call, const char*, const char*) { gLastCall = call; };
    // (Taken once: the calls that are not told, a close after the flush,
    // are not flushes.)
    CountedCalls().mayFail = [](const char*) {
        const bool flush = std::strcmp(gLastCall, "fsync") == 0 || std::strcmp(gLastCall, "fdatasync") == 0;
        gLastCall = "";
        return flush;
    };
    gWatchedFolder = QFile::encodeName(TikHost()) + '/';
    gFailAt = at;
    gFailSteps = 0;
    gFailed = false;
}

long CallsCounted(const QString& root) {
    QFile counted(root + QStringLiteral("/calls"));
    if (!counted.open(QIODevice::ReadOnly)) return 0;
    const long calls = counted.readAll().toLong();
    counted.close();
    QFile::remove(root + QStringLiteral("/calls"));
    return calls;
}

} // namespace

// The opening with each of its flushes failing once (a file it appended to,
// one it replaced, its mark, the folder), run anew and as the redo of one
// cut off near its end (whose cut-back flushes too): the run names a step
// that failed and the disk never holds its "done" mark, and the next entry,
// by a process that knows nothing of this one, makes the year what one
// opening makes.
TEST_F(OpeningKill, AFlushThatFailsIsNeverDoneAndTheNextEntryRedoesIt) {
    const QString root = book.drive().root();
    ASSERT_FALSE(RunChild(root, 0));
    const long calls = CallsCounted(root);
    const Files opened = Snapshot();
    const QString markName = QDir(TikHost()).relativeFilePath(HostPath(YearOpeningMarkPath()));
    // Cut off after its last append, before its "done".
    Files cutOff;
    for (long k = calls; cutOff.isEmpty() && k > 0; --k) {
        SetFolder(before);
        ASSERT_TRUE(RunChild(root, k));
        if (Snapshot().value(markName).contains("\nstate running\n") && Snapshot() != before) cutOff = Snapshot();
    }
    ASSERT_FALSE(cutOff.isEmpty());
    ASSERT_FALSE(cutOff.value(QStringLiteral("000125m.tna")).isEmpty()) << "the cash carried, to be cut back";

    int trials = 0, doneOverAFailure = 0, notRedoneWhole = 0;
    for (const bool redo : {false, true}) {
        SCOPED_TRACE(redo ? "the redo of an opening cut off" : "a new opening");
        const Files start = redo ? cutOff : before;
        SetFolder(start);
        UseNewYear(root);
        FailAFlushOnce(LONG_MAX);
        ASSERT_TRUE(RunYearOpening().yearWhole());
        const long flushes = gFailSteps;
        SoundDisk();
        ASSERT_GT(flushes, 12) << "the six files appended to, the copies, the mark's writes";
        for (long at = 1; at <= flushes; ++at) {
            SCOPED_TRACE("flush " + std::to_string(at) + " of " + std::to_string(flushes) + " failing");
            SetFolder(start);
            UseNewYear(root);
            FailAFlushOnce(at);
            const YearOpeningRun run = RunYearOpening();
            const bool failed = gFailed;
            SoundDisk();
            EXPECT_TRUE(failed);
            ++trials;
            const bool done = run.yearWhole() || Snapshot().value(markName).contains("\nstate done\n");
            doneOverAFailure += done;
            EXPECT_FALSE(done) << "a flush that failed, the year marked opened";
            EXPECT_FALSE(run.failed.isEmpty());
            EXPECT_FALSE(RunChild(root, 0, true)) << "the next entry";
            const bool whole = Snapshot() == opened;
            notRedoneWhole += !whole;
            EXPECT_TRUE(whole) << Differing(Snapshot(), opened);
            if (HasFailure()) break;
        }
        std::printf("[ tally ] %s: %ld flushes failing once\n", redo ? "redo" : "new opening", flushes);
    }
    std::printf("[ tally ] %d trials: %d marked done over a flush that failed, %d not redone whole by the next entry\n",
                trials, doneOverAFailure, notRedoneWhole);
}

// A file the opening appends to, cut inside a record before the opening (a
// write into it cut off): the run is not begun over it, the entry names the
// file with its repair and promises the opening at the next entry; the
// service menu's repair completes the record as a blank one, and that
// record is no work: the next entry opens the year from last year, the
// record kept where it stood. Lines typed into the year before the cut stay
// work, and the year is then refused naming them alone.
TEST_F(OpeningKill, AFileCutInsideARecordWaitsForItsRepairAndTheNextEntryOpensTheYear) {
    const QString root = book.drive().root();
    ui.answering = [](const MsgBoxRequest& box) {
        const bool asks = box.text.contains(QStringLiteral("הינך פותח שנה חדשה")) ||
                          box.text.contains(QStringLiteral("האם לתקן את הקבצים"));
        return asks ? kMsgYes : -1;
    };
    const struct {
        const char* ext;
        bool document;
        int length;
        bool typed;  // a journal line typed before the cut
    } files[] = {{"klt", false, int(sizeof(RecKlt)), false}, {"tna", true, 512, false},
                 {"hir", true, 1024, false},                 {"him", true, 1024, false},
                 {"kdr", true, 1024, false},                 {"kdm", true, 1024, false},
                 {"klt", false, int(sizeof(RecKlt)), true}};
    for (const auto& c : files) {
        SCOPED_TRACE(std::string(c.ext) + (c.typed ? ", a line typed before" : ""));
        SetFolder(before);
        UseNewYear(root);
        const QString path = (c.document ? gMismachPath : gIndPath) + QLatin1String(c.ext);
        const QString last = QFileInfo(HostPath((c.document ? gMismachPathPrev : gIndPathPrev) + QLatin1String(c.ext))).fileName();
        if (c.typed) ASSERT_TRUE(typeLines({QStringLiteral("שורה לפני הפתיחה")}));
        const QByteArray half = before.value(last).left(c.length / 2);
        ASSERT_EQ(half.size(), c.length / 2);
        {
            QFile f(HostPath(path));
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write(half);
        }
        const Files cut = Snapshot();

        const YearOpeningRun run = RunYearOpening();
        EXPECT_EQ(run.outcome, YearOpeningRun::Outcome::FileCut) << int(run.outcome);
        EXPECT_TRUE(run.finding && run.finding->path == path);
        EXPECT_TRUE(Snapshot() == cut) << Differing(Snapshot(), cut);
        UseNewYear(root);
        ui.shown.clear();
        EXPECT_TRUE(entersYear()) << "entered as it stands, for the repair";
        EXPECT_TRUE(Told(ui, QStringLiteral("הקובץ ") + path + QStringLiteral(" נקטע באמצע רשומה")))
            << ui.lastText().toStdString();
        EXPECT_TRUE(Told(ui, QStringLiteral("התיקון: שרות - בדיקה ותיקון קבצים פגומים (")))
            << "named with the repair that mends it: " << ui.lastText().toStdString();
        EXPECT_TRUE(Told(ui, QStringLiteral("לאחר התיקון פתיחת השנה תבוצע בכניסה הבאה לשנה")));
        EXPECT_FALSE(Told(ui, QStringLiteral("כבר נפתחה")));
        // Nothing of the year's files changed (a note of the cut beside them).
        Files entered = WithoutEmpty(Snapshot());
        EXPECT_TRUE(entered.remove(QStringLiteral("000125m.ptc")) == 1);
        EXPECT_TRUE(entered == WithoutEmpty(cut)) << Differing(entered, cut);
        EXPECT_EQ(ReadYearOpeningMark().state, YearOpeningMark::State::None);

        ui.shown.clear();
        BdikatKvatzimPgumim();
        EXPECT_TRUE(Told(ui, QStringLiteral("הקבצים תוקנו"))) << ui.lastText().toStdString();
        EXPECT_EQ(QFileInfo(HostPath(path)).size() % c.length, 0) << "mended";
        const QByteArray mended = book.drive().readFile(path);

        ui.shown.clear();
        if (c.typed) {
            // The typed line is the year's: refused, that one record named.
            const Files worked = Snapshot();
            EXPECT_TRUE(entersYear());
            EXPECT_TRUE(Told(ui, QStringLiteral("יומן הכנסות והוצאות (") + path + QStringLiteral("): 1 רשומות (רשומה 1)")))
                << ui.lastText().toStdString();
            EXPECT_TRUE(WithoutEmpty(Snapshot()) == WithoutEmpty(worked)) << Differing(Snapshot(), worked);
            EXPECT_EQ(ReadYearOpeningMark().state, YearOpeningMark::State::None);
        } else {
            // The promise kept: the next entry opens the year.
            EXPECT_TRUE(enter()) << ui.lastText().toStdString();
            EXPECT_FALSE(Told(ui, QStringLiteral("כבר נכתבו בשנה"))) << ui.lastText().toStdString();
            EXPECT_EQ(ReadYearOpeningMark().state, YearOpeningMark::State::Done) << ui.lastText().toStdString();
            EXPECT_TRUE(book.drive().readFile(path).startsWith(mended)) << "the completed record where it stood";
            UseNewYear(root);
            ui.shown.clear();
            EXPECT_TRUE(CheckYearFiles()) << ui.lastText().toStdString();
            EXPECT_TRUE(typeLines({QStringLiteral("עבודה")})) << "the year is worked in";
        }
        if (HasFailure()) break;
    }
}

// The note of the files cut before the opening keeps each cut until the
// opening: a journal cut and repaired, then a transaction account's file cut
// and repaired, and the next entry opens the year, both completed records
// where they stood. A cut record completed by anything but the repair (the
// rest of the record written after all) holds what the repair does not
// write: it is the year's, and the opening is refused naming it.
TEST_F(OpeningKill, EveryCutNotedBeforeTheOpeningStaysNotedAndOnlyWhatItsRepairWritesIsNoWork) {
    const QString root = book.drive().root();
    ui.answering = [](const MsgBoxRequest& box) {
        const bool asks = box.text.contains(QStringLiteral("הינך פותח שנה חדשה")) ||
                          box.text.contains(QStringLiteral("האם לתקן את הקבצים"));
        return asks ? kMsgYes : -1;
    };
    const auto lastYears = [this](const QString& path) {
        return before.value(QFileInfo(HostPath(path)).fileName().replace(QStringLiteral("0001") + QStringLiteral("25"),
                                                                           QStringLiteral("000124")));
    };
    // Half of last year's first record of the file appended to it, as a
    // write cut off leaves it; the entry names it and notes the cut.
    const auto cutAndEnter = [&](const QString& path, int length) {
        const QByteArray half = lastYears(path).left(length / 2);
        ASSERT_EQ(half.size(), length / 2) << path.toStdString();
        QFile f(HostPath(path));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(half);
        f.close();
        ui.shown.clear();
        EXPECT_TRUE(entersYear());
        EXPECT_TRUE(Told(ui, QStringLiteral("הקובץ ") + path + QStringLiteral(" נקטע באמצע רשומה")))
            << ui.lastText().toStdString();
    };
    const QString klt = gIndPath + QStringLiteral("klt"), hir = gMismachPath + QStringLiteral("hir");

    {
        SCOPED_TRACE("two files cut one after the other, each repaired");
        SetFolder(before);
        UseNewYear(root);
        cutAndEnter(klt, int(sizeof(RecKlt)));
        BdikatKvatzimPgumim();
        ASSERT_TRUE(Told(ui, QStringLiteral("הקבצים תוקנו"))) << ui.lastText().toStdString();
        const QByteArray journal = book.drive().readFile(klt);
        UseNewYear(root);
        cutAndEnter(hir, 1024);
        BdikatKvatzimPgumim();
        ASSERT_TRUE(Told(ui, QStringLiteral("הקבצים תוקנו"))) << ui.lastText().toStdString();
        const QByteArray headers = book.drive().readFile(hir);
        ui.shown.clear();
        EXPECT_TRUE(enter()) << ui.lastText().toStdString();
        EXPECT_FALSE(Told(ui, QStringLiteral("כבר נכתבו בשנה"))) << ui.lastText().toStdString();
        EXPECT_EQ(ReadYearOpeningMark().state, YearOpeningMark::State::Done) << ui.lastText().toStdString();
        EXPECT_TRUE(book.drive().readFile(klt).startsWith(journal)) << "the journal's completed record where it stood";
        EXPECT_TRUE(book.drive().readFile(hir).startsWith(headers)) << "the header's completed record where it stood";
    }
    {
        SCOPED_TRACE("the cut record completed by the rest of it, not by the repair");
        SetFolder(before);
        UseNewYear(root);
        cutAndEnter(klt, int(sizeof(RecKlt)));
        QFile f(HostPath(klt));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(lastYears(klt).mid(int(sizeof(RecKlt)) / 2, int(sizeof(RecKlt)) - int(sizeof(RecKlt)) / 2));
        f.close();
        ASSERT_EQ(QFileInfo(HostPath(klt)).size(), qint64(sizeof(RecKlt)));
        const Files worked = Snapshot();
        ui.shown.clear();
        EXPECT_TRUE(entersYear());
        EXPECT_TRUE(Told(ui, QStringLiteral("יומן הכנסות והוצאות (") + klt + QStringLiteral("): 1 רשומות (רשומה 1)")))
            << ui.lastText().toStdString();
        EXPECT_TRUE(WithoutEmpty(Snapshot()) == WithoutEmpty(worked)) << Differing(Snapshot(), worked);
        EXPECT_EQ(ReadYearOpeningMark().state, YearOpeningMark::State::None);
    }
}

// After the opening was declined, last year's income and expense index
// copied by "הזנת הכנסות והוצאות" and an account of the year's own whose
// write was cut inside its record: the index cannot be read as records, so
// it is not taken for a copy of last year's. Yes at a later entry is refused
// naming the file; the index stays as it is, never replaced by last year's.
TEST_F(OpeningKill, ACutIndexOfTheYearIsNeverTakenForNoWork) {
    const QString root = book.drive().root();
    int newYearAnswer = kMsgNo;
    ui.answering = [&](const MsgBoxRequest& box) {
        if (box.text.contains(QStringLiteral("הינך פותח שנה חדשה"))) return newYearAnswer;
        if (box.text.contains(QStringLiteral("?האם ברצונך להעתיק"))) return kMsgYes;
        return -1;
    };
    gNewTaxYear = true;
    EXPECT_TRUE(OpenShanaMismachim());
    CreateIndFromPrevYear();
    CloseSharedFiles();
    const QString ind = gIndPath + QStringLiteral("ind");
    const QByteArray copied = book.drive().readFile(ind);
    ASSERT_GT(copied.size(), 0);
    ASSERT_EQ(copied.size() % qsizetype(sizeof(RecInd)), 0);
    RecInd own = RecordAt<RecInd>(copied.constData());
    own.key.set(QStringLiteral("שלי"));
    {
        QFile f(HostPath(ind));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(reinterpret_cast<const char*>(&own), qsizetype(sizeof own) / 2);
    }
    const QByteArray cut = book.drive().readFile(ind);

    newYearAnswer = kMsgYes;
    ui.shown.clear();
    UseNewYear(root);
    EXPECT_TRUE(entersYear(false));
    EXPECT_TRUE(Told(ui, QStringLiteral("אינדכס הכנסות והוצאות (") + ind +
                             QStringLiteral("): נתונים, והקובץ נקטע באמצע רשומה")))
        << ui.lastText().toStdString();
    EXPECT_EQ(book.drive().readFile(ind), cut) << "the year's index replaced by last year's";
    EXPECT_NE(ReadYearOpeningMark().state, YearOpeningMark::State::Done);
}

// After the opening was declined, a first number given to a kind of
// document whose settings last year's file does not hold (or when there is
// no such file): the opening would set it to 0. Yes at a later entry is
// refused naming that kind's record, and the number stays.
TEST_F(OpeningKill, AFirstNumberGivenBeforeTheOpeningIsNeverSetToZero) {
    const QString root = book.drive().root();
    int newYearAnswer = kMsgNo;
    ui.answering = [&](const MsgBoxRequest& box) {
        return box.text.contains(QStringLiteral("הינך פותח שנה חדשה")) ? newYearAnswer : -1;
    };
    const QString lastHms = QFileInfo(HostPath(gMismachPathPrev + QStringLiteral("hms"))).fileName();
    ASSERT_EQ(before.value(lastHms).size(), 5 * 1024) << "last year's settings end at the temporary receipts";
    enum class Road { Window, NumberAlone, WithoutLastYears };
    const struct {
        const char* what;
        Road road;
    } cases[] = {
        {"typed in the first number window", Road::Window},
        {"the year's settings as last year's, the number stored alone", Road::NumberAlone},
        {"no settings last year, typed in the window", Road::WithoutLastYears},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Files start = before;
        if (c.road == Road::WithoutLastYears) start.remove(lastHms);
        SetFolder(start);
        UseNewYear(root);
        newYearAnswer = kMsgNo;
        gNewTaxYear = true;
        EXPECT_TRUE(OpenShanaMismachim());
        const QString hms = gMismachPath + QStringLiteral("hms");
        if (c.road == Road::NumberAlone) {
            CloseSharedFiles();
            gHmsFile.close();
            book.drive().writeFile(hms, before.value(lastHms));
            StoreFirstNumber(kMismachThMas, 501);
        } else {
            TypeKindSettings(kMismachThMas, QStringLiteral("501"));
        }
        gHmsFile.close();
        CloseSharedFiles();
        ASSERT_EQ(RecordAt<RecHms>(book.drive().readFile(hms).constData() + (kMismachThMas - 1) * 1024).firstNumber, 501);
        const Files worked = Snapshot();

        newYearAnswer = kMsgYes;
        ui.shown.clear();
        UseNewYear(root);
        EXPECT_TRUE(entersYear(false));
        EXPECT_TRUE(Told(ui, QStringLiteral("הגדרות שנתיות למסמכים (") + hms + QStringLiteral("): 1 רשומות (רשומה 8)")))
            << ui.lastText().toStdString();
        gHmsFile.close();
        EXPECT_EQ(RecordAt<RecHms>(book.drive().readFile(hms).constData() + (kMismachThMas - 1) * 1024).firstNumber, 501)
            << "the first number given set to 0";
        EXPECT_TRUE(WithoutEmpty(Snapshot()) == WithoutEmpty(worked)) << Differing(Snapshot(), worked);
        EXPECT_EQ(ReadYearOpeningMark().state, YearOpeningMark::State::None);
        if (HasFailure()) break;
    }
}

// An entry that tells the user nothing was written (the mark of an opening
// cut off that cannot be read, once) takes nothing away as it leaves the
// year: an emptied index stays as it was.
TEST_F(OpeningKill, AnEntryThatSaysNothingWasWrittenTakesNothingAway) {
    openedThenCutAt(40);
    ASSERT_FALSE(HasFailure());
    book.drive().writeFile(gIndPath + QStringLiteral("ind"), QByteArray());
    const Files cut = Snapshot();
    ui.shown.clear();
    FailOnce(QFile::encodeName(HostPath(YearOpeningMarkPath())), 1);
    EXPECT_FALSE(entersYear());
    const bool failed = gFailed;
    SoundDisk();
    EXPECT_TRUE(failed);
    EXPECT_TRUE(Told(ui, QStringLiteral("לא נכתב דבר"))) << ui.lastText().toStdString();
    EXPECT_TRUE(Snapshot() == cut) << Differing(Snapshot(), cut);
}

namespace {

// The year's journal lines that open it with last year's balances.
int OpeningBalancesInTheJournal() {
    OpenFileKlt();
    int n = 0;
    for (std::int32_t r = 1; r <= gKltCount; ++r) {
        gKltFile.read(r, gRecKlt);
        n += gRecKlt.pratim.str().startsWith(QStringLiteral("י.פ. "));
    }
    gKltFile.close();
    return n;
}

// The name on the year's customer card `n`.
QString CardName(std::int32_t n) {
    OpenFileLkh();
    RecLkh r{};
    if (n <= gLkhCount) gLkhFile.read(n, r);
    gLkhFile.close();
    return r.name.trimmed();
}

} // namespace

// The new year entered with its opening declined ("הינך פותח שנה חדשה" No),
// then worked in as the user does: a customer card and journal lines typed
// after last year's index was declined, or last year's index copied with its
// balances; or a year an earlier version opened, which left no mark. At a
// later entry Yes (or the new year chosen) is refused naming the records
// that stand in its way: the card stays the year's, no balance is carried
// twice, and the year entered as it stands takes more work; so too the run
// itself (another station's window clicked after the work), and the run
// killed before each of its calls leaves the year as the work left it.
TEST_F(OpeningKill, AYearWorkedInBeforeItsOpeningIsNeverOpenedOverIt) {
    const QString root = book.drive().root();
    int newYearAnswer = kMsgNo, indexAnswer = kMsgNo;
    ui.answering = [&](const MsgBoxRequest& box) {
        if (box.text.contains(QStringLiteral("הינך פותח שנה חדשה"))) return newYearAnswer;
        if (box.text.contains(QStringLiteral("?האם ברצונך להעתיק"))) return indexAnswer;
        return -1;
    };
    enum class Work { Card, IndexCopy, EarlierOpening };
    const struct Road {
        const char* what;
        Work work;
    } roads[] = {{"a card typed", Work::Card},
                 {"last year's index copied with its balances", Work::IndexCopy},
                 {"opened by an earlier version, without a mark", Work::EarlierOpening}};
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        SetFolder(before);
        UseNewYear(root);
        if (road.work == Work::EarlierOpening) {
            // The year as an opening makes it, its mark unknown to that version.
            ASSERT_EQ(open().outcome, YearOpeningRun::Outcome::Ran);
            ASSERT_TRUE(QFile::remove(HostPath(YearOpeningMarkPath())));
        } else {
            // The chooser's new year, its opening declined.
            gNewTaxYear = true;
            newYearAnswer = kMsgNo;
            int windows = 0;
            SetPtihatShanaHandler([&windows] { ++windows; });
            EXPECT_TRUE(OpenShanaMismachim());
            EXPECT_FALSE(gNewTaxYear) << "the answer is kept";
            // A menu that reads the year's income codes enters it as it stands.
            EXPECT_TRUE(OpenShanaMismachim());
            EXPECT_EQ(windows, 0);
            SetPtihatShanaHandler({});

            // "הוספת לקוח": last year's index offered.
            indexAnswer = road.work == Work::IndexCopy ? kMsgYes : kMsgNo;
            EXPECT_EQ(CreateLkhFromPrevYear(), road.work == Work::IndexCopy);
        }
        if (road.work == Work::Card) {
            LakoachCard card = NewCard(kKindCustomers, QStringLiteral("N1"));
            ASSERT_EQ(card.save(false), LakoachSaveResult::Saved) << ui.lastText().toStdString();
            ASSERT_TRUE(typeLines({QStringLiteral("שורה א"), QStringLiteral("שורה ב")}));
        }
        CloseSharedFiles();
        const int balances = OpeningBalancesInTheJournal();
        EXPECT_EQ(balances > 0, road.work != Work::Card);
        const QString firstCard = CardName(1);
        EXPECT_EQ(firstCard == QStringLiteral("לקוח N1"), road.work == Work::Card);
        const Files worked = Snapshot();

        // A later entry, the new year confirmed (the year an earlier version
        // opened chosen as a new year): refused, the year entered as it
        // stands.
        newYearAnswer = kMsgYes;
        ui.shown.clear();
        UseNewYear(root);
        gNewTaxYear = road.work == Work::EarlierOpening;
        EXPECT_TRUE(entersYear(false));
        EXPECT_TRUE(Told(ui, QStringLiteral("לא בוצעה, כי כבר נכתבו בשנה נתונים לפני פתיחתה")))
            << ui.lastText().toStdString();
        // The card is the year's; an index as the opening copies it is not
        // named, the balances beside it in the journal are.
        EXPECT_EQ(Told(ui, QStringLiteral("אינדכס לקוחות,ספקים,בנקים (") + gIndPath +
                               QStringLiteral("lkh): 1 רשומות (רשומה 1)")),
                  road.work == Work::Card)
            << ui.lastText().toStdString();
        EXPECT_EQ(Told(ui, QStringLiteral("יומן הכנסות והוצאות (") + gIndPath + QStringLiteral("klt)")),
                  balances > 0 || road.work == Work::Card)
            << ui.lastText().toStdString();
        if (road.work == Work::Card)
            EXPECT_TRUE(Told(ui, QStringLiteral("יומן הכנסות והוצאות (") + gIndPath + QStringLiteral("klt): 2 רשומות (רשומות 1-2)")))
                << ui.lastText().toStdString();
        if (balances > 0)
            EXPECT_TRUE(Told(ui, QStringLiteral("מהן ") + QString::number(balances) + QStringLiteral(" יתרות פתיחה")))
                << ui.lastText().toStdString();
        CloseSharedFiles();
        EXPECT_EQ(OpeningBalancesInTheJournal(), balances) << "no balance carried twice";
        EXPECT_EQ(CardName(1), firstCard) << "the year's card kept";
        EXPECT_TRUE(WithoutEmpty(Snapshot()) == WithoutEmpty(worked)) << Differing(Snapshot(), worked);
        // The year entered as it stands takes the user's work.
        UseNewYear(root);
        EXPECT_TRUE(CheckYearFiles()) << ui.lastText().toStdString();
        EXPECT_TRUE(typeLines({QStringLiteral("עבודה")}));
        CloseSharedFiles();

        // The run, as another station's window clicked after the work.
        SetFolder(worked);
        const YearOpeningRun run = open();
        EXPECT_EQ(run.outcome, YearOpeningRun::Outcome::WorkedIn) << int(run.outcome);
        EXPECT_TRUE(Snapshot() == worked) << Differing(Snapshot(), worked);

        // Killed before each of its calls: nothing of it is left.
        qputenv(kWorkedInVar, "1");
        EXPECT_FALSE(RunChild(root, 0));
        const long calls = CallsCounted(root);
        EXPECT_GT(calls, 0);
        for (long k = 1; k <= calls && !HasFailure(); ++k) {
            SCOPED_TRACE("killed before call " + std::to_string(k));
            SetFolder(worked);
            EXPECT_TRUE(RunChild(root, k));
            EXPECT_TRUE(Snapshot() == worked) << Differing(Snapshot(), worked);
            UseNewYear(root);
            EXPECT_EQ(ReadYearOpeningMark().state, YearOpeningMark::State::None);
        }
        qunsetenv(kWorkedInVar);
        std::printf("[ tally ] %s: refused at the entry and by the run; the run killed before each of its %ld calls, "
                    "the year as the work left it\n",
                    road.what, calls);
        if (HasFailure()) break;
    }
}

// After the new year's opening was declined ("הינך פותח שנה חדשה" No), the
// program's own offers copy last year's indexes as they are: the customer
// index by "הוספת לקוח" (its balances not taken), the income and expense
// index by "הזנת הכנסות והוצאות". That is what the opening writes, no work:
// Yes at a later entry opens the year whole, with last year's balances once
// and its cards.
TEST_F(OpeningKill, LastYearsIndexCopiedAsItIsAfterANoIsNoWorkAndTheYearOpensLater) {
    const QString root = book.drive().root();
    int newYearAnswer = kMsgNo;
    ui.answering = [&](const MsgBoxRequest& box) {
        if (box.text.contains(QStringLiteral("הינך פותח שנה חדשה"))) return newYearAnswer;
        if (box.text.contains(QStringLiteral("?האם ברצונך להעתיק יתרות"))) return kMsgNo;
        if (box.text.contains(QStringLiteral("?האם ברצונך להעתיק את האינדכס מתיק נוכחי"))) return kMsgYes;
        return -1;
    };
    // The year one whole opening makes, from the same last year.
    ASSERT_EQ(open().outcome, YearOpeningRun::Outcome::Ran);
    CloseSharedFiles();
    const int carried = OpeningBalancesInTheJournal();
    const QString lastYearsCard = CardName(1);
    ASSERT_GT(carried, 0);
    ASSERT_FALSE(lastYearsCard.isEmpty());

    for (const bool customers : {true, false}) {
        SCOPED_TRACE(customers ? "the customer index copied" : "the income and expense index copied");
        SetFolder(before);
        UseNewYear(root);
        gNewTaxYear = true;
        newYearAnswer = kMsgNo;
        EXPECT_TRUE(OpenShanaMismachim());
        if (customers) {
            EXPECT_TRUE(CreateLkhFromPrevYear());
            EXPECT_EQ(CardName(1), lastYearsCard);
        } else {
            CreateIndFromPrevYear();
            EXPECT_GT(QFileInfo(HostPath(gIndPath + QStringLiteral("ind"))).size(), 0);
        }
        CloseSharedFiles();
        EXPECT_EQ(OpeningBalancesInTheJournal(), 0);

        newYearAnswer = kMsgYes;
        ui.shown.clear();
        EXPECT_TRUE(enter()) << "the opening's window: " << ui.lastText().toStdString();
        EXPECT_FALSE(Told(ui, QStringLiteral("כבר נכתבו בשנה"))) << ui.lastText().toStdString();
        UseNewYear(root);
        EXPECT_EQ(ReadYearOpeningMark().state, YearOpeningMark::State::Done);
        CloseSharedFiles();
        EXPECT_EQ(OpeningBalancesInTheJournal(), carried) << "each balance once";
        EXPECT_EQ(CardName(1), lastYearsCard);
        UseNewYear(root);
        EXPECT_TRUE(CheckYearFiles()) << ui.lastText().toStdString();
        if (HasFailure()) break;
    }
}

// A card saved by another station while this one's opening window waits for
// its click: the run refuses, the window says what the year holds and that
// nothing was written, and the station is left at the chooser; the next
// entry enters the year as it stands.
TEST_F(OpeningKill, AYearWorkedInWhileTheOpeningWindowWaitsIsNotOpenedOverIt) {
    ui.answering = [](const MsgBoxRequest& box) {
        return box.text.contains(QStringLiteral("הינך פותח שנה חדשה")) ? kMsgYes : -1;
    };
    const QString lkh = HostPath(gIndPath + QStringLiteral("lkh"));
    QByteArray card = before.value(QFileInfo(HostPath(gIndPathPrev + QStringLiteral("lkh"))).fileName()).left(
        qsizetype(sizeof(RecLkh)));
    ASSERT_EQ(card.size(), qsizetype(sizeof(RecLkh)));
    // A card of the year's own (last year's first card copied as it is would
    // be what the opening writes).
    {
        RecLkh r;
        std::memcpy(static_cast<void*>(&r), card.constData(), sizeof r);
        r.name.set(QStringLiteral("לקוח של השנה"));
        card = QByteArray(reinterpret_cast<const char*>(&r), sizeof r);
    }
    bool shown = false;
    SetPtihatShanaHandler([&] {
        shown = true;
        QFile f(lkh);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(card);
    });
    OpenShanaMismachim();
    SetPtihatShanaHandler({});
    ASSERT_TRUE(shown);
    const Files worked = Snapshot();
    ui.shown.clear();
    auto* w = new frmPtihatShanaH;
    w->cmdIshoor_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Told(ui, QStringLiteral("אינדכס לקוחות,ספקים,בנקים (") + gIndPath + QStringLiteral("lkh): 1 רשומות")))
        << ui.lastText().toStdString();
    EXPECT_TRUE(Told(ui, QStringLiteral("לא נכתב דבר בשנה."))) << ui.lastText().toStdString();
    EXPECT_FALSE(gShanaOpening);
    EXPECT_TRUE(Snapshot() == worked) << Differing(Snapshot(), worked);
    EXPECT_EQ(ReadYearOpeningMark().state, YearOpeningMark::State::None);
    ui.shown.clear();
    EXPECT_TRUE(entersYear());
    EXPECT_TRUE(Told(ui, QStringLiteral("לא נכתב דבר: השנה נפתחת כפי שהיא"))) << ui.lastText().toStdString();
    EXPECT_TRUE(WithoutEmpty(Snapshot()) == WithoutEmpty(worked)) << Differing(Snapshot(), worked);
}

// Each file the opening appends to is flushed at its whole new length before
// the mark that says the opening is done is put in place: a year marked
// opened holds on the disk all that its opening carried.
TEST_F(OpeningKill, EveryAppendedFileIsFlushedWholeBeforeTheDoneMark) {
    struct Call {
        std::string name, path;
        std::int64_t length;  // of the file flushed, as the flush found it
    };
    std::vector<Call> calls;
    OtherTestsHooks();
    CountedCalls().seen = [&calls](const char* call, const char* path, const char* to) {
        if (!path) return;
        std::int64_t length = -1;
        struct stat st {};
        if ((std::strcmp(call, "fsync") == 0 || std::strcmp(call, "fdatasync") == 0) &&
            ::syscall(SYS_newfstatat, AT_FDCWD, path, &st, 0) == 0)
            length = std::int64_t(st.st_size);
        calls.push_back({call, to ? to : path, length});
    };
    gWatchedFolder = QFile::encodeName(TikHost()) + '/';
    const YearOpeningRun run = open();
    SoundDisk();
    ASSERT_EQ(run.outcome, YearOpeningRun::Outcome::Ran);
    ASSERT_TRUE(run.failed.isEmpty()) << run.failed.join(u',').toStdString();
    ASSERT_EQ(ReadYearOpeningMark().state, YearOpeningMark::State::Done);

    const std::string mark = QFile::encodeName(HostPath(YearOpeningMarkPath())).toStdString();
    std::size_t done = calls.size();
    for (std::size_t i = 0; i < calls.size(); ++i)
        if ((calls[i].name == "rename" || calls[i].name == "link") && calls[i].path == mark) done = i;
    ASSERT_LT(done, calls.size()) << "the done mark put in place";
    int appended = 0;
    for (const QString& path : {gIndPath + QStringLiteral("klt"), gMismachPath + QStringLiteral("tna"),
                                gMismachPath + QStringLiteral("hir"), gMismachPath + QStringLiteral("him"),
                                gMismachPath + QStringLiteral("kdr"), gMismachPath + QStringLiteral("kdm")}) {
        const QString host = HostPath(path);
        const std::int64_t length = QFileInfo(host).size();
        if (length == before.value(QFileInfo(host).fileName()).size()) continue;
        ++appended;
        const std::string name = QFile::encodeName(host).toStdString();
        bool flushed = false;
        for (std::size_t i = 0; i < done; ++i)
            flushed = flushed || ((calls[i].name == "fsync" || calls[i].name == "fdatasync") && calls[i].path == name &&
                                  calls[i].length == length);
        EXPECT_TRUE(flushed) << name << " not flushed at its " << length << " bytes before the done mark";
    }
    EXPECT_GE(appended, 4) << "the journal, the movements and the two kinds of open documents";
}

// The year's settings file the entry makes in the new year before the run
// (as it enters the year): on the disk, after its last write, before the
// done mark says the year is opened; a power cut after the mark never leaves
// an opened year without it.
TEST_F(OpeningKill, TheSettingsFileTheEntryMadeIsFlushedBeforeTheDoneMark) {
    struct Call {
        std::string name, path;
    };
    std::vector<Call> calls;
    OtherTestsHooks();
    CountedCalls().written = [&calls](const char* path) { calls.push_back({"write", path}); };
    CountedCalls().seen = [&calls](const char* call, const char* path, const char* to) {
        if (path) calls.push_back({call, to ? to : path});
    };
    gWatchedFolder = QFile::encodeName(TikHost()) + '/';
    UseNewYear(book.drive().root());
    OpenFileHagdarot();
    const YearOpeningRun run = RunYearOpening();
    SoundDisk();
    ASSERT_EQ(run.outcome, YearOpeningRun::Outcome::Ran);
    ASSERT_TRUE(run.failed.isEmpty()) << run.failed.join(u',').toStdString();

    const std::string mark = QFile::encodeName(HostPath(YearOpeningMarkPath())).toStdString();
    std::size_t done = calls.size();
    for (std::size_t i = 0; i < calls.size(); ++i)
        if ((calls[i].name == "rename" || calls[i].name == "link") && calls[i].path == mark) done = i;
    ASSERT_LT(done, calls.size()) << "the done mark put in place";
    for (const QString& path : {gMismachPath + QStringLiteral("hgdr_WIN")}) {
        const std::string name = QFile::encodeName(HostPath(path)).toStdString();
        std::size_t last = done;
        for (std::size_t i = 0; i < done; ++i)
            if (calls[i].name == "write" && calls[i].path == name) last = i;
        ASSERT_LT(last, done) << name << " written by the entry";
        bool flushed = false;
        for (std::size_t i = last + 1; i < done; ++i)
            flushed = flushed || ((calls[i].name == "fsync" || calls[i].name == "fdatasync") && calls[i].path == name);
        EXPECT_TRUE(flushed) << name << " not flushed after its last write before the done mark";
    }
}
