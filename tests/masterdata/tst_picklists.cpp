// The pick lists kept by the customer card on a data folder of several
// stations: a save killed at any of its calls, or whose call fails once, and
// two stations saving at once leave no list wrong after the next entry; a
// list that could not be written is said so, and one whose lock cannot be
// had is not written around the lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include "LakoachCards.h"
#include "LkhFixture.h"
#include "masterdata/frmChooseCust.h"
#include "masterdata/mdlChooseGrids.h"
#include "masterdata/mdlLakoach.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "platform/VsGrid.h"
#include "platform/VsGridModel.h"
#include "shared/tikfiles.h"
#include "support/CountedCalls.h"
#include "support/Stations.h"
#include "support/Waits.h"

using namespace kem;
using namespace kem::test;

namespace {

constexpr const char* kRootVar = "KEM_PICKLIST_ROOT";
constexpr const char* kKillVar = "KEM_PICKLIST_KILL_AT";
constexpr const char* kSaveVar = "KEM_PICKLIST_SAVE";
// "all": every call of every save, and 40 rounds of the two stations; CI
// runs a sample.
constexpr const char* kSweepVar = "KEM_PICKLIST_SWEEP";

bool FullSweep() { return qgetenv(kSweepVar) == "all"; }

const QString kSaved = QStringLiteral("הנתונים נשמרו");
const QString kNotSaved = QStringLiteral("ארעה שגיאה בשמירת הנתונים ולכן הנתונים לא נשמרו");

QString TikHost() { return HostPath(QStringLiteral("C:\\kem_win\\0001")); }

// The calls in the business file's folder counted (and one of them failed,
// when told), the temporaries of the files replaced whole among them.
void WatchTik(bool on) {
    gWatchedFolder = on ? QFile::encodeName(TikHost()) + '/' : QByteArray();
    CountedCalls().temporaries = on;
}

// The business file's files, but the temporaries of a replacement that was
// cut off (the next one removes them).
using Files = QMap<QString, QByteArray>;
Files Snapshot() {
    Files out;
    QDirIterator it(TikHost(), QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QStringLiteral(".tmp."))) continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) out.insert(it.fileName(), f.readAll());
    }
    return out;
}

void SetFolder(const Files& files) {
    CloseSharedFiles();
    QDir(TikHost()).removeRecursively();
    QDir().mkpath(TikHost());
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile f(TikHost() + u'/' + it.key());
        f.open(QIODevice::WriteOnly);
        f.write(it.value());
    }
}

// A list's row as the chooser shows it.
struct Row {
    std::int32_t account = 0;
    QString code, name;
    int group = 0;
    bool operator==(const Row&) const = default;
};

QString Text(const QList<Row>& rows) {
    QStringList out;
    for (const Row& r : rows) out << QStringLiteral("%1 %2 %3 %4").arg(r.account).arg(r.code, r.name).arg(r.group);
    return out.join(QStringLiteral(", "));
}

// The rows a list is to hold, read from the index by the lists' rule: the
// group ranges of the five classes, accounts of cut 99 left out of the
// first four when the year setting says so; in record order.
QList<Row> Expected(int kind) {
    static const int ranges[][2] = {{0, 500}, {501, 900}, {901, 950}, {951, 999}, {0, 0}, {1001, 32767}};
    QList<Row> out;
    RecordFile index;
    index.open(gIndPath + QStringLiteral("lkh"), kLkhRecordLength);
    RecLkh r;
    for (std::int32_t n = 1; n <= index.count(); ++n) {
        index.read(n, r);
        if (r.group < ranges[kind][0] || r.group > ranges[kind][1]) continue;
        if (kind != kKindBalanceSheet && r.cut == 99 && gRecHgdrWin.noHatach99.str() == QStringLiteral("1")) continue;
        out.append({n, r.code.trimmed(), r.name.trimmed(), r.group});
    }
    return out;
}

QList<Row> RowsOf(const VsGridModel& g) {
    QList<Row> out;
    for (int r = 1; r < g.rows(); ++r)
        out.append({g.text(r, kColSiduri).trimmed().toInt(), g.text(r, kColKodLakoha).trimmed(),
                    g.text(r, kColShamLakoha).trimmed(), g.text(r, kColKvuza).trimmed().toInt()});
    return out;
}

// The rows of the list file; a missing one is an empty list, one that
// cannot be read a row of account -1.
QList<Row> Listed(int kind) {
    const QString path = ChooseGridFile(kind);
    if (!FileExists(path)) return {};
    VsGridModel g;
    if (!g.loadFile(path)) return {Row{-1, {}, {}, 0}};
    return RowsOf(g);
}

// The rows of the kind's list as a window showing it is given them.
QList<Row> Shown(int kind) {
    VsGridModel g;
    LoadPickList(kind, g);
    return RowsOf(g);
}

// The lists that differ from what the index gives them, and how; empty
// when every list is right.
std::string WrongLists() {
    std::string out;
    for (int kind : {kKindCustomers, kKindSuppliers, kKindBanks, kKindCardCompanies, kKindBalanceSheet}) {
        const QList<Row> listed = Listed(kind), expected = Expected(kind);
        if (listed != expected)
            out += ChooseGridName(kind).toStdString() + " [" + Text(listed).toStdString() + "] for [" +
                   Text(expected).toStdString() + "]; ";
    }
    return out;
}

// The next entry into the business file and year, as the program makes it.
void Enter() {
    RegisterMasterDataHooks();
    PrepareYearSettingFiles();
    GetTikHooks().CheckPickLists = nullptr;
}

// The next entry, which says nothing and leaves every list right.
void EnterFindingEveryListRight(ScriptedInteraction& ui) {
    ui.shown.clear();
    Enter();
    EXPECT_EQ(WrongLists(), "");
    EXPECT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
    CloseSharedFiles();
}

RecLkh WithDealer(RecLkh a) {
    a.dealerNumber.set(kDealer);
    a.idNumber.set(QStringLiteral("000000000"));
    return a;
}

// Customers 1 to 3, a supplier and a bank, and the five lists built.
void MakeIndex(LkhFixture& f) {
    f.add(WithDealer(Account(QStringLiteral("K1"), QStringLiteral("לקוח אחד"), 10)));
    f.add(WithDealer(Account(QStringLiteral("K2"), QStringLiteral("לקוח שניים"), 20)));
    f.add(WithDealer(Account(QStringLiteral("K3"), QStringLiteral("לקוח שלושה"), 30)));
    f.add(WithDealer(Account(QStringLiteral("S4"), QStringLiteral("ספק"), 600)));
    f.add(WithDealer(Account(QStringLiteral("B5"), QStringLiteral("בנק"), 905)));
    gLakoachKind = kKindWholeIndex;
    ASSERT_TRUE(BuildChooseGrids().ok());
    ASSERT_EQ(WrongLists(), "");
}

// The saves of the sweeps: a new customer; account 1 renamed in the
// customers' card; account 2 made a supplier in the card of the whole index.
enum class Save { NewCustomer, Rename, ToSupplier };
constexpr Save kSaves[] = {Save::NewCustomer, Save::Rename, Save::ToSupplier};
const char* const kSaveNames[] = {"a new customer", "a rename", "a customer made a supplier"};

LakoachCard CardOf(Save save) {
    if (save == Save::NewCustomer) return NewCard(kKindCustomers, QStringLiteral("N1"));
    const int kind = save == Save::Rename ? kKindCustomers : kKindWholeIndex;
    gLakoachKind = kind;
    gLkhRecNo = save == Save::Rename ? 1 : 2;
    LakoachCard card(kind);
    card.load();
    if (save == Save::Rename) card.boxes().txtShameLakoha = QStringLiteral("שם חדש");
    else card.boxes().txtKvuza = QStringLiteral("600");
    return card;
}

// The save of `save` by a child of this program on the drive `root`,
// killed before its call `killAt` (0: not killed, and its calls are
// counted into `root`/calls); true when it was killed.
bool RunKilledSave(const QString& root, Save save, long killAt) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRootVar, root);
    env.insert(kKillVar, QString::number(killAt));
    env.insert(kSaveVar, QString::number(int(save)));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PickListKillChild.Saves")});
    EXPECT_TRUE(child.waitForFinished(60000));
    if (child.exitStatus() == QProcess::CrashExit) return true;
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_TRUE(child.exitCode() == 0 && out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
    return false;
}

long ReadCalls(const QString& root) {
    QFile counted(root + QStringLiteral("/calls"));
    if (!counted.open(QIODevice::ReadOnly)) return 0;
    const long calls = counted.readAll().toLong();
    counted.close();
    counted.remove();
    return calls;
}

// Another station's hold of the lists' lock.
class OtherStationsListLock {
public:
    OtherStationsListLock() {
        fd_ = ::open(QFile::encodeName(HostPath(PickListLockFile())).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        held_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
    }
    ~OtherStationsListLock() { release(); }
    bool held() const { return held_; }
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    bool held_ = false;
};

} // namespace

// ---- A save killed, or whose call fails once -----------------------------------

// The save the parent names, in a station of its own, killed where it says.
TEST(PickListKillChild, Saves) {
    const QString root = QString::fromLocal8Bit(qgetenv(kRootVar));
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    LkhStation station(root);
    ScriptedInteraction& ui = station.ui;
    LakoachCard card = CardOf(Save(qEnvironmentVariableIntValue(kSaveVar)));
    gLkhFile.close();  // opened again by the save, its calls counted
    WatchTik(true);
    gKillAtStep = qEnvironmentVariableIntValue(kKillVar);
    const LakoachSaveResult saved = card.save(false);
    WatchTik(false);
    EXPECT_EQ(saved, LakoachSaveResult::Saved);
    EXPECT_EQ(ui.lastText(), kSaved);
    QFile calls(root + QStringLiteral("/calls"));
    calls.open(QIODevice::WriteOnly);
    calls.write(QByteArray::number(qint64(gSteps)));
}

// Each save killed before each of its calls (CI: every third call): after
// the next entry every list holds what the index gives it.
TEST(PickLists, ASaveKilledAtAnyCallLeavesEveryListRightAfterTheNextEntry) {
    for (std::size_t s = 0; s < std::size(kSaves); ++s) {
        SCOPED_TRACE(kSaveNames[s]);
        LkhFixture f;
        MakeIndex(f);
        const QString root = f.file.drive().root();
        CloseSharedFiles();
        const Files before = Snapshot();
        ASSERT_FALSE(RunKilledSave(root, kSaves[s], 0));
        const long calls = ReadCalls(root);
        ASSERT_GT(calls, 8);
        int wrongBefore = 0, kills = 0;
        for (long k = 1; k <= calls; k += FullSweep() ? 1 : 3) {
            SCOPED_TRACE("killed before call " + std::to_string(k) + " of " + std::to_string(calls));
            SetFolder(before);
            ASSERT_TRUE(RunKilledSave(root, kSaves[s], k));
            ++kills;
            wrongBefore += !WrongLists().empty();
            EnterFindingEveryListRight(f.ui);
            if (HasFailure()) break;
        }
        std::printf("[ tally ] %s: %ld calls, %d kills, %d left a list wrong until the next entry, 0 after it\n",
                    kSaveNames[s], calls, kills, wrongBefore);
    }
}

// Each call of each save failing once, with EIO and with ENOSPC: a save
// that says "הנתונים נשמרו" left every list right; one whose list was not
// written says so (the account saved, the list to be built again); one
// whose record was not written, or not flushed, says it was not saved (or
// throws the file error to the window), and the lists show what the index
// holds; after the next entry every list is right.
TEST(PickLists, ASaveWhoseCallFailsOnceSaysWhatItWroteAndTheNextEntryMendsTheLists) {
    for (const int error : {EIO, ENOSPC}) {
        for (std::size_t s = 0; s < std::size(kSaves); ++s) {
            SCOPED_TRACE(std::string(kSaveNames[s]) + (error == EIO ? ", EIO" : ", ENOSPC"));
            LkhFixture f;
            MakeIndex(f);
            CloseSharedFiles();
            const Files before = Snapshot();
            // The calls that may fail, counted on a save that fails none.
            long calls = 0;
            {
                LakoachCard card = CardOf(kSaves[s]);
                gLkhFile.close();
                WatchTik(true);
                gFailAt = 1L << 30;
                gFailSteps = 0;
                gFailed = false;
                EXPECT_EQ(card.save(false), LakoachSaveResult::Saved);
                WatchTik(false);
                calls = gFailSteps;
                gFailAt = 0;
            }
            ASSERT_GT(calls, 8);
            int told = 0, notSaved = 0, saved = 0;
            for (long k = 1; k <= calls; ++k) {
                SCOPED_TRACE("call " + std::to_string(k) + " of " + std::to_string(calls) + " failing");
                SetFolder(before);
                SetUpLkhGlobals();
                LakoachCard card = CardOf(kSaves[s]);
                gLkhFile.close();
                f.ui.shown.clear();
                WatchTik(true);
                gFailErrno = error;
                gFailAt = k;
                gFailSteps = 0;
                gFailed = false;
                bool threw = false;
                LakoachSaveResult result = LakoachSaveResult::Nothing;
                try {
                    result = card.save(false);
                } catch (const FileError&) {
                    threw = true;  // told by the window's handler of file errors
                }
                WatchTik(false);
                gFailAt = 0;
                gFailErrno = EIO;
                EXPECT_TRUE(gFailed);
                const QString said = f.ui.lastText();
                if (threw || result == LakoachSaveResult::Failed) {
                    ++notSaved;
                    if (!threw) EXPECT_TRUE(said.startsWith(kNotSaved)) << said.toStdString();
                    EXPECT_EQ(WrongLists(), "") << "the lists show what the index holds";
                } else if (said == kSaved) {
                    ++saved;
                    EXPECT_EQ(WrongLists(), "") << "\"הנתונים נשמרו\" said while a list is wrong";
                } else {
                    ++told;
                    EXPECT_TRUE(said.startsWith(QStringLiteral("הנתונים נשמרו באינדכס.\nטבלת הבחירה של ")) &&
                                said.contains(QStringLiteral("תיבנה מחדש")))
                        << said.toStdString();
                    EXPECT_FALSE(said.contains(QStringLiteral("/tmp")) || said.contains(QStringLiteral("/home")))
                        << said.toStdString();
                }
                EnterFindingEveryListRight(f.ui);
                if (HasFailure()) break;
            }
            std::printf("[ tally ] %s, %s: %ld calls failing once: %d told the list was not written, %d not saved "
                        "(said so, or the file error told), %d saved with every list right; 0 lists wrong after the next entry\n",
                        kSaveNames[s], error == EIO ? "EIO" : "ENOSPC", calls, told, notSaved, saved);
            EXPECT_GT(told, 0);
        }
    }
}

// ---- The lists' lock ---------------------------------------------------------

// While another station holds the lists' lock past the wait, a save writes
// no list around it: it says so, the list is marked (removed), the chooser
// shows the list from the index and writes nothing; once the lock is free
// the chooser builds it. A lock file that cannot be opened is the same,
// named as the program names it.
TEST(PickLists, AListWhoseLockCannotBeHadIsNotWrittenButMarkedAndShownFromTheIndex) {
    LkhFixture f;
    MakeIndex(f);
    SetPickListLockWaitForTests(100);
    {
        OtherStationsListLock other;
        ASSERT_TRUE(other.held());
        LakoachCard card = NewCard(kKindCustomers, QStringLiteral("N1"));
        ASSERT_EQ(card.save(false), LakoachSaveResult::Saved);
        EXPECT_EQ(f.ui.lastText(), QStringLiteral("הנתונים נשמרו באינדכס.\nטבלת הבחירה של לקוחות לא עודכנה:\n"
                                                  "תחנה אחרת כותבת את טבלאות הבחירה כבר זמן רב.\n"
                                                  "הטבלה תיבנה מחדש מהאינדכס בפתיחתה הבאה ובכניסה הבאה לתיק."));
        EXPECT_FALSE(FileExists(ChooseGridFile(kKindCustomers))) << "marked, not written";
        EXPECT_EQ(ChooserRows(kKindCustomers), "N1/0, K1/10, K3/30, K2/20");  // by name
        EXPECT_FALSE(FileExists(ChooseGridFile(kKindCustomers))) << "the chooser wrote the list around the lock";
    }
    EXPECT_EQ(ChooserRows(kKindCustomers), "N1/0, K1/10, K3/30, K2/20");
    EXPECT_EQ(WrongLists(), "") << "the chooser built the list marked";

    // The lock file cannot be opened (a disk error, once).
    CountedCalls().mayFail = [](const char* path) { return QByteArray(path).endsWith(".glock"); };
    WatchTik(true);
    gFailAt = 1;
    gFailSteps = 0;
    gFailed = false;
    LakoachCard rename = CardOf(Save::Rename);
    ASSERT_EQ(rename.save(false), LakoachSaveResult::Saved);
    WatchTik(false);
    gFailAt = 0;
    CountedCalls().mayFail = nullptr;
    EXPECT_TRUE(gFailed);
    EXPECT_TRUE(f.ui.lastText().contains(QStringLiteral("תקלה בדיסק בפתיחת הקובץ C:\\kem_win\\0001\\000124.glock")))
        << f.ui.lastText().toStdString();
    EXPECT_FALSE(FileExists(ChooseGridFile(kKindCustomers)));
    f.ui.shown.clear();
    Enter();
    EXPECT_EQ(WrongLists(), "");
    EXPECT_TRUE(f.ui.shown.isEmpty());
    SetPickListLockWaitForTests(0);
}

// ---- The next entry ------------------------------------------------------------

// The next entry builds each list that does not hold what the index gives
// it, and no other: missing while the index has its accounts, a row too
// many, an account in the wrong list, an old name, a file that is no list.
TEST(PickLists, TheNextEntryBuildsEachListThatDoesNotMatchTheIndexAndNoOther) {
    struct Case {
        const char* what;
        std::function<void(LkhFixture&)> change;
        std::vector<int> rebuilt;
    };
    auto regroup = [](std::int32_t n, int group) {
        RecLkh r;
        gLkhFile.read(n, r);
        r.group = std::int16_t(group);
        gLkhFile.write(n, r);
    };
    const Case cases[] = {
        {"in step", [](LkhFixture&) {}, {}},
        {"missing", [](LkhFixture&) { DeleteFile(ChooseGridFile(kKindCustomers)); }, {kKindCustomers}},
        {"a row too many", [&](LkhFixture&) { regroup(2, 1000); }, {kKindCustomers}},
        {"in the wrong list", [&](LkhFixture&) { regroup(2, 951); }, {kKindCustomers, kKindCardCompanies}},
        {"an old name",
         [](LkhFixture&) {
             RecLkh r;
             gLkhFile.read(5, r);
             r.name.set(QStringLiteral("שם חדש"));
             gLkhFile.write(5, r);
         },
         {kKindBanks}},
        {"no list", [](LkhFixture& f) { f.file.drive().writeFile(ChooseGridFile(kKindSuppliers), "x"); }, {kKindSuppliers}},
        {"a new account the list lacks", [](LkhFixture& f) { f.add(Account(QStringLiteral("N"), QStringLiteral("חדש"), 1002)); }, {kKindBalanceSheet}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LkhFixture f;
        MakeIndex(f);
        c.change(f);
        QFile::remove(HostPath(PickListLockFile()));
        const Files before = Snapshot();
        Enter();
        EXPECT_EQ(WrongLists(), "");
        EXPECT_TRUE(f.ui.shown.isEmpty()) << f.ui.lastText().toStdString();
        const Files after = Snapshot();
        for (int kind : {kKindCustomers, kKindSuppliers, kKindBanks, kKindCardCompanies, kKindBalanceSheet}) {
            const QString name = QStringLiteral("000124.") + ChooseGridName(kind);
            const bool rebuilt = std::find(c.rebuilt.begin(), c.rebuilt.end(), kind) != c.rebuilt.end();
            EXPECT_EQ(before.value(name) != after.value(name), rebuilt) << name.toStdString();
        }
        EXPECT_EQ(after.contains(QStringLiteral("000124.glock")), !c.rebuilt.empty()) << "the lock taken only to write";
    }
}

// A list marked by a failed write at this station is built by its chooser
// and its next entry even when its old file could not be removed.
TEST(PickLists, AListLeftBehindByAFailedWriteIsBuiltByTheChooser) {
    LkhFixture f;
    MakeIndex(f);
    // The list's write fails (a full disk) and so does its removal.
    CountedCalls().mayFail = [](const char* path) { return QByteArray(path).contains(".gcust.tmp."); };
    CountedCalls().refuseUnlink = [](const char* path) { return QByteArray(path).endsWith(".gcust") ? EIO : 0; };
    WatchTik(true);
    gFailErrno = ENOSPC;
    gFailAt = 1;  // the replacement's temporary cannot be made
    gFailSteps = 0;
    gFailed = false;
    LakoachCard card = CardOf(Save::Rename);
    ASSERT_EQ(card.save(false), LakoachSaveResult::Saved);
    WatchTik(false);
    gFailAt = 0;
    gFailErrno = EIO;
    CountedCalls().mayFail = nullptr;
    CountedCalls().refuseUnlink = nullptr;
    ASSERT_TRUE(gFailed);
    EXPECT_TRUE(f.ui.lastText().contains(QStringLiteral("בתחנות האחרות היא תיבנה מחדש בכניסה הבאה שלהן לתיק")))
        << f.ui.lastText().toStdString();
    ASSERT_NE(WrongLists(), "") << "the old list is still there";
    EXPECT_EQ(ChooserRows(kKindCustomers), "K3/30, K2/20, K1/10");  // by name
    EXPECT_EQ(WrongLists(), "");
    VsGridModel shown;
    LoadPickList(kKindCustomers, shown);
    EXPECT_EQ(shown.text(1, kColShamLakoha), QStringLiteral("שם חדש"));
}

// The marks beside the lists are read through the data root's layer: a
// link put there is never a mark, and a folder whose marks cannot be read
// leaves every list to be built again, never taken as in step.
TEST(PickLists, MarksThatCannotBeReadLeaveTheListsToBeBuiltAgain) {
    LkhFixture f;
    MakeIndex(f);
    ASSERT_TRUE(PickListsOutOfStep().empty());
    const QByteArray tik = QFile::encodeName(TikHost());
    {
        KeptCountedCalls kept;
        CountedCalls().mayFail = [&](const char* path) { return tik == path; };
        gWatchedFolder = tik + '/';
        gFailAt = 1;
        gFailSteps = 0;
        gFailed = false;
        const std::vector<int> out = PickListsOutOfStep();
        gFailAt = 0;
        EXPECT_TRUE(gFailed) << "the marks' folder is read through the layer";
        EXPECT_FALSE(out.empty()) << "a list whose marks were not read is taken as in step";
    }
    gWatchedFolder.clear();
    EXPECT_TRUE(PickListsOutOfStep().empty());
    // A link of a mark's name is no mark.
    const QFileInfo list(HostPath(ChooseGridFile(kKindCustomers)));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), list.absoluteFilePath() + QStringLiteral(".mark.planted")));
    EXPECT_TRUE(PickListsOutOfStep().empty());
}

// ---- Two stations ----------------------------------------------------------------

// A station saving cards at the same time as another: each time a new
// customer of its own, the shared account 1 renamed, and its own account (2
// or 3) moved between customers and suppliers in the card of the whole
// index; every box says "הנתונים נשמרו".
TEST(PickListStationChild, SavesCards) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    LkhStation station(root);
    ScriptedInteraction& ui = station.ui;
    const QString tag = StationTag();
    const int saves = qEnvironmentVariableIntValue("KEM_PICKLIST_SAVES");
    WaitForOtherStation();
    for (int i = 0; i < saves; ++i) {
        LakoachCard added = NewCard(kKindCustomers, tag + QString::number(OpenFileLkh() + 1));
        ASSERT_EQ(added.save(false), LakoachSaveResult::Saved) << ui.lastText().toStdString();
        EXPECT_EQ(ui.lastText(), kSaved);

        gLakoachKind = kKindCustomers;
        gLkhRecNo = 1;
        LakoachCard renamed(kKindCustomers);
        renamed.load();
        renamed.boxes().txtShameLakoha = tag + QStringLiteral(" %1").arg(i);
        ASSERT_EQ(renamed.save(false), LakoachSaveResult::Saved) << ui.lastText().toStdString();
        EXPECT_EQ(ui.lastText(), kSaved);

        gLakoachKind = kKindWholeIndex;
        gLkhRecNo = tag == QLatin1String("A") ? 2 : 3;
        LakoachCard moved(kKindWholeIndex);
        moved.load();
        moved.boxes().txtKvuza = i % 2 == 0 ? QStringLiteral("600") : QStringLiteral("40");
        ASSERT_EQ(moved.save(false), LakoachSaveResult::Saved) << ui.lastText().toStdString();
        EXPECT_EQ(ui.lastText(), kSaved);
    }
}

// Two stations saving cards at once, round after round (CI: 5 rounds of
// two turns; the full sweep 40 rounds): no list is wrong even before the
// next entry, and none after it; every new customer is in the index and in
// the customers' list.
TEST(PickLists, TwoStationsSavingCardsAtOnceLeaveEveryListRight) {
    const int rounds = FullSweep() ? 40 : 5;
    const int turns = 2;
    qputenv("KEM_PICKLIST_SAVES", QByteArray::number(turns));
    LkhFixture f;
    MakeIndex(f);
    const QString root = f.file.drive().root();
    int wrongBefore = 0, wrongAfter = 0;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        CloseSharedFiles();
        for (const char* m : {"/ready.A", "/ready.B", "/go"}) QFile::remove(root + QLatin1String(m));
        RunTwoStations(root, "PickListStationChild.SavesCards");
        ASSERT_FALSE(HasFatalFailure());
        const std::string before = WrongLists();
        wrongBefore += !before.empty();
        EXPECT_EQ(before, "") << "before the next entry";
        Enter();
        const std::string after = WrongLists();
        wrongAfter += !after.empty();
        EXPECT_EQ(after, "") << "after the next entry";
        OpenFileLkh();
        EXPECT_EQ(gLkhCount, 5 + round * turns * 2);
        EXPECT_EQ(int(Listed(kKindCustomers).size() + Listed(kKindSuppliers).size()), gLkhCount - 1);
        if (HasFailure()) break;
    }
    std::printf("[ tally ] two stations, %d rounds of %d turns (3 saves each): %d rounds left a list wrong before "
                "the next entry, %d after it\n",
                rounds, turns, wrongBefore, wrongAfter);
    qunsetenv("KEM_PICKLIST_SAVES");
}

// ---- A station without the lock -------------------------------------------------

namespace {

// Whether a mark stands beside the kind's list.
bool MarkedBeside(int kind) {
    const QFileInfo list(HostPath(ChooseGridFile(kind)));
    return !QDir(list.absolutePath()).entryList({list.fileName() + QStringLiteral(".mark.*")}, QDir::Files).isEmpty();
}

bool NoMarkLeft() {
    return QDir(TikHost()).entryList({QStringLiteral("*.mark.*")}, QDir::Files).isEmpty();
}

// Station B, told so, holds before it removes the customers' list that it
// marked: it says so by the file "marked" and goes on when the file
// "remove" is there.
constexpr const char* kHoldVar = "KEM_PICKLIST_HOLD_REMOVAL";

} // namespace

// A station saving new customers; station B cannot have the lists' lock
// (its drive keeps no record locks), so each of its saves says the list will
// be built again.
TEST(PickListMarkChild, SavesNewCustomers) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    LkhStation station(root);
    ScriptedInteraction& ui = station.ui;
    const QString tag = StationTag();
    const bool noLock = tag == QLatin1String("B");
    if (noLock) {
        WatchTik(true);
        CountedCalls().refuseLock = [](const char* path) { return QByteArray(path).endsWith(".glock") ? ENOLCK : 0; };
    }
    if (noLock && qEnvironmentVariableIsSet(kHoldVar)) {
        CountedCalls().refuseUnlink = [root, held = false](const char* path) mutable {
            if (held || !QByteArray(path).endsWith(".gcust")) return 0;
            held = true;
            QFile(root + QStringLiteral("/marked")).open(QIODevice::WriteOnly);
            const QString remove = root + QStringLiteral("/remove");
            EXPECT_TRUE(WaitUntil([&] { return QFile::exists(remove); })) << "no word to remove the list";
            return 0;
        };
    }
    const int saves = qEnvironmentVariableIntValue("KEM_PICKLIST_SAVES");
    WaitForOtherStation();
    for (int i = 0; i < saves; ++i) {
        LakoachCard added = NewCard(kKindCustomers, tag + QString::number(OpenFileLkh() + 1));
        ASSERT_EQ(added.save(false), LakoachSaveResult::Saved) << ui.lastText().toStdString();
        if (noLock)
            EXPECT_TRUE(ui.lastText().contains(QStringLiteral("הטבלה תיבנה מחדש"))) << ui.lastText().toStdString();
        else
            EXPECT_EQ(ui.lastText(), kSaved);
    }
}

// Station B saves a customer while this station, holding the lists' lock,
// has read the index and is about to put the customers' list in place: B is
// told the list will be built again, so the list put in place is marked, the
// chooser shows B's customer, and the next entry builds the list and takes
// the mark away. Whoever holds the lock, a list is right or marked.
TEST(PickLists, AListMarkedWithoutTheLockWhileAnotherStationWritesItStaysMarked) {
    struct Case {
        const char* what;
        std::function<PickListWrite()> write;  // by this station, under the lock
    };
    const Case cases[] = {
        {"a card's save", [] {
             LakoachCard renamed = CardOf(Save::Rename);
             EXPECT_EQ(renamed.save(false), LakoachSaveResult::Saved);
             return PickListWrite{};
         }},
        {"the entry's build", [] {
             DeleteFile(ChooseGridFile(kKindCustomers));
             Enter();
             return PickListWrite{};
         }},
    };
    qputenv("KEM_PICKLIST_SAVES", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LkhFixture f;
        MakeIndex(f);
        const QString root = f.file.drive().root();
        QFile(root + QStringLiteral("/go")).open(QIODevice::WriteOnly);  // the station starts at once
        bool ran = false;
        CountedCalls().seen = [&](const char* call, const char* path, const char* to) {
            (void)path;
            if (ran || std::strcmp(call, "rename") != 0 || !to || !QByteArray(to).endsWith(".gcust")) return;
            ran = true;
            RunStation(root, QStringLiteral("B"), "PickListMarkChild.SavesNewCustomers");
        };
        WatchTik(true);
        f.ui.shown.clear();
        c.write();
        WatchTik(false);
        CountedCalls().seen = nullptr;
        ASSERT_TRUE(ran);
        for (const MsgBoxRequest& box : f.ui.shown) EXPECT_EQ(box.text, kSaved);
        OpenFileLkh();
        ASSERT_EQ(gLkhCount, 6) << "B's customer is in the index";
        EXPECT_TRUE(WrongLists().empty() || MarkedBeside(kKindCustomers)) << WrongLists();
        EXPECT_NE(ChooserRows(kKindCustomers).find("B6/"), std::string::npos) << ChooserRows(kKindCustomers);
        f.ui.shown.clear();
        Enter();
        EXPECT_EQ(WrongLists(), "");
        EXPECT_TRUE(NoMarkLeft());
        CloseSharedFiles();
    }
    qunsetenv("KEM_PICKLIST_SAVES");
}

// A station without the lock marks a list in two steps, its mark beside it
// and then the list's removal. The holder of the lock may see the mark, write
// the list from the index and take the mark away between the two, and the
// list is then removed with no mark beside it: removed, it is built before it
// is shown, by the chooser, the next save and the next entry alike.
TEST(PickLists, AListRemovedByItsMarkerAfterTheLockHolderWroteItIsBuiltBeforeItIsShown) {
    qputenv("KEM_PICKLIST_SAVES", "1");
    qputenv(kHoldVar, "1");
    LkhFixture f;
    MakeIndex(f);
    const QString root = f.file.drive().root();
    QFile(root + QStringLiteral("/go")).open(QIODevice::WriteOnly);  // the station starts at once
    QProcess b;
    StartStation(b, root, QStringLiteral("B"), "PickListMarkChild.SavesNewCustomers");
    qunsetenv(kHoldVar);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(root + QStringLiteral("/marked")) || HasEnded(b); }) &&
                QFile::exists(root + QStringLiteral("/marked")))
        << "B did not mark the list:\n" << b.readAll().toStdString();
    ASSERT_TRUE(MarkedBeside(kKindCustomers));
    ASSERT_TRUE(FileExists(ChooseGridFile(kKindCustomers)));

    // This station, holding the lock, sees B's mark: the list written whole
    // from the index, B's customer in it, and the mark taken away.
    LakoachCard renamed = CardOf(Save::Rename);
    EXPECT_EQ(renamed.save(false), LakoachSaveResult::Saved);
    EXPECT_EQ(f.ui.lastText(), kSaved);
    EXPECT_EQ(WrongLists(), "");
    EXPECT_TRUE(NoMarkLeft());

    QFile(root + QStringLiteral("/remove")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(b.waitForFinished(kWaitMs));
    const QString out = QString::fromLocal8Bit(b.readAll());
    ASSERT_TRUE(b.exitStatus() == QProcess::NormalExit && b.exitCode() == 0 &&
                out.contains(QStringLiteral("[  PASSED  ] 1 test")))
        << out.toStdString();
    ASSERT_FALSE(FileExists(ChooseGridFile(kKindCustomers))) << "B removed the list after it was written";
    ASSERT_TRUE(NoMarkLeft());
    CloseSharedFiles();
    const Files removed = Snapshot();

    struct Case {
        const char* what;
        std::function<void()> reader;
    };
    const Case cases[] = {
        {"the next entry", [] {
             const std::vector<int> out = PickListsOutOfStep();
             EXPECT_NE(std::find(out.begin(), out.end(), int(kKindCustomers)), out.end());
             Enter();
         }},
        {"the chooser", [] { EXPECT_EQ(Text(Shown(kKindCustomers)), Text(Expected(kKindCustomers))); }},
        {"the next save", [] {
             LakoachCard again = CardOf(Save::Rename);
             EXPECT_EQ(again.save(false), LakoachSaveResult::Saved);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFolder(removed);
        SetUpLkhGlobals();
        f.ui.shown.clear();
        c.reader();
        for (const MsgBoxRequest& box : f.ui.shown) EXPECT_EQ(box.text, kSaved);
        EXPECT_EQ(WrongLists(), "");
        EXPECT_TRUE(NoMarkLeft());
        CloseSharedFiles();
    }
    qunsetenv("KEM_PICKLIST_SAVES");
}

// Two stations saving new customers at once, one of them without the
// lists' lock (CI: 5 rounds; the full sweep 40): after both, every list is
// right or marked (a mark beside it, or removed), every window showing a
// list is given the index's rows, and after the next entry every list is
// right.
TEST(PickLists, TwoStationsOneWithoutTheLockLeaveEveryListRightOrMarked) {
    const int rounds = FullSweep() ? 40 : 5;
    const int saves = 3;
    qputenv("KEM_PICKLIST_SAVES", QByteArray::number(saves));
    LkhFixture f;
    MakeIndex(f);
    const QString root = f.file.drive().root();
    int marked = 0, removed = 0;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        CloseSharedFiles();
        for (const char* m : {"/ready.A", "/ready.B", "/go"}) QFile::remove(root + QLatin1String(m));
        RunTwoStations(root, "PickListMarkChild.SavesNewCustomers");
        ASSERT_FALSE(HasFatalFailure());
        for (int kind : {kKindCustomers, kKindSuppliers, kKindBanks, kKindCardCompanies, kKindBalanceSheet}) {
            const bool beside = MarkedBeside(kind), gone = !FileExists(ChooseGridFile(kind));
            marked += beside;
            removed += gone && !beside;
            EXPECT_TRUE(beside || gone || Listed(kind) == Expected(kind))
                << ChooseGridName(kind).toStdString() << ": [" << Text(Listed(kind)).toStdString() << "] for ["
                << Text(Expected(kind)).toStdString() << "]";
        }
        for (int kind : {kKindCustomers, kKindSuppliers, kKindBanks, kKindCardCompanies, kKindBalanceSheet})
            EXPECT_EQ(Text(Shown(kind)), Text(Expected(kind))) << "shown as " << ChooseGridName(kind).toStdString();
        Enter();
        EXPECT_EQ(WrongLists(), "") << "after the next entry";
        EXPECT_TRUE(NoMarkLeft());
        OpenFileLkh();
        EXPECT_EQ(gLkhCount, 5 + round * saves * 2);
        if (HasFailure()) break;
    }
    std::printf("[ tally ] two stations, one without the lock, %d rounds: %d lists marked beside after them, %d "
                "removed with no mark\n",
                rounds, marked, removed);
    qunsetenv("KEM_PICKLIST_SAVES");
}
