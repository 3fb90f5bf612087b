// A restore killed at each step that renames, links or removes a file of the
// business file's folder: after the next entry into the business file the
// folder is either as it was before the restore or wholly restored, and
// nothing the restore made (journal, kept originals, copies, the unpacked
// archive) is left behind. And a backup killed while its archive is copied.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/file.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QProcess>
#include <QTemporaryDir>

#include "FolderFiles.h"
#include "backup/BackupFiles.h"
#include "backup/frmGibKemwin_Zip.h"
#include "platform/Dialogs.h"
#include "platform/DriveMap.h"
#include "shared/globals.h"
#include "shared/mdlZip.h"
#include "shared/restoreswap.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"
#include "support/BusinessFile.h"
#include "support/CountedCalls.h"
#include "support/ScriptedDialogs.h"
#include "support/Stations.h"
#include "support/TikTestSupport.h"
#include "support/Waits.h"

// The calls of the restore are counted (support/CountedCalls.h); of them
// the restore tells which keep an original aside, which make the marks of
// every copy made and of done and which rename a journal into place, and
// its renames and flushes can be traced. A kept original may be made
// impossible to remove, and one removal of a name of the folder made to
// fail. The call failed with EIO is one made while this station holds the
// business file alone, the lock file's aside.
namespace {
bool gKeptOriginalsStay = false;  // a kept original cannot be removed
std::vector<long> gKeptLinks;  // the calls that keep an original aside, as counted
long gDoneMark = 0;            // the call that makes the mark of done
long gReadyMark = 0;           // the call that makes the mark of every copy made
std::vector<long> gJournalRenames;  // the calls that rename a journal into place
const char* gFailUnlinkOf = nullptr;  // the first removal of a name ending so fails
// The renames (their targets) and flushes (their files) in the folder, in
// the order made, while traced.
struct Call {
    long step;
    char what;  // 'r' rename, 'f' flush
    std::string path;
};
bool gTracing = false;
std::vector<Call> gTrace;

bool EndsWith(const char* path, const char* end) {
    const std::size_t n = std::strlen(path), e = std::strlen(end);
    return n >= e && std::strcmp(path + n - e, end) == 0;
}

const bool kRestoreCallHooks = [] {
    kem::test::CountedCalls().seen = [](const char* call, const char* path, const char* to) {
        const long step = kem::test::gSteps;
        if (std::strcmp(call, "open") == 0) {
            if (EndsWith(path, ".done") && gDoneMark == 0) gDoneMark = step;
            if (EndsWith(path, ".ready") && gReadyMark == 0) gReadyMark = step;
        } else if (std::strcmp(call, "fsync") == 0) {
            if (gTracing) gTrace.push_back({step, 'f', path});
        } else if (std::strcmp(call, "rename") == 0 && kem::test::InWatchedFolder(to)) {
            if (EndsWith(to, "/.restore.journal")) gJournalRenames.push_back(step);
            if (gTracing) gTrace.push_back({step, 'r', to});
        } else if (std::strcmp(call, "link") == 0) {
            // A second name given to a file of the folder itself (not to one
            // of the restore's own hidden files) keeps an original aside;
            // that of a file which goes with the restore does not.
            const char* name = kem::test::InWatchedFolder(path) ? std::strrchr(path, '/') : nullptr;
            if (name && name[1] != '.' && kem::test::InWatchedFolder(to) && !std::strstr(to, "-x-"))
                gKeptLinks.push_back(step);
        }
    };
    kem::test::CountedCalls().refuseUnlink = [](const char* path) {
        const char* name = std::strrchr(path, '/');
        if (gKeptOriginalsStay && name && std::strncmp(name, "/.restore-", 10) == 0 && std::strstr(name, "-k-"))
            return EACCES;
        if (gFailUnlinkOf && kem::test::InWatchedFolder(path) && EndsWith(path, gFailUnlinkOf)) {
            gFailUnlinkOf = nullptr;
            return EIO;
        }
        return 0;
    };
    kem::test::CountedCalls().mayFail = [](const char* path) {
        return !EndsWith(path, ".lck") && kem::TikMaintenanceHeld();
    };
    return true;
}();
} // namespace

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
// A folder's files, each with its first bytes.
inline void PrintTo(const QMap<QString, QByteArray>& files, std::ostream* os) {
    for (auto it = files.begin(); it != files.end(); ++it)
        *os << ' ' << it.key().toStdString() << '=' << it.value().left(12).toStdString();
}

using namespace kem;
using namespace kem::test;

namespace {

constexpr const char* kRootVar = kRestoreKillRootVar;
constexpr const char* kKillVar = kRestoreKillAtVar;
// Set: the restoring child counts its calls in the whole data root.
constexpr const char* kWatchRootVar = "KEM_RESTOREKILL_WATCH_ROOT";
// The entering child's answer to the box about a damaged journal: "1" the
// restored files, "0" the originals (unset: the box's default).
constexpr const char* kDamagedAnswerVar = "KEM_RESTOREKILL_KEEP_RESTORED";

const QString kArchive = QStringLiteral("C:\\save\\0001_KEM.zip");

// The business file before the restore: a file the archive does not hold
// and a run's mark, which go with the restore; one file of the archive is
// new to the folder, one of its folders too.
const QString kMarkNotArchived = QStringLiteral("000125.klt.run");
const Files kLive = {
    {kMarkNotArchived, "the mark of a run stopped after the backup"},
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
QByteArray DataRootWatched() { return QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win"))) + '/'; }

// The folder whose calls a child counts: the business file's, or the data
// root (the stations' folders too) when the parent says so.
QByteArray ChildsWatchedFolder() {
    return qEnvironmentVariableIsSet(kWatchRootVar) ? DataRootWatched() : QFile::encodeName(TikHost()) + '/';
}

// The restore of the whole folder from the archive, as the window runs it
// (its messages go to the caller's scripted interaction).
void RunTheRestore() {
    ScriptedDialogs dialogs;
    dialogs.answerOpen(kArchive);
    if (auto* ui = dynamic_cast<ScriptedInteraction*>(&Interaction())) ui->answering = YesToTheRestoreQuestion;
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

// The journal as the next entry finds it.
enum class JournalCase {
    Intact,
    Cut,      // cut to half its length
    Garbage,  // overwritten with bytes of no journal
    Copied,   // the folder copied, journal and all, to business file 0002, which is entered
    Changed,  // a file of the folder made anew and filled while the journal waits
    Foreign,  // another run's journal in its place
};
const char* Named(JournalCase c) {
    static const char* names[] = {"intact", "cut", "garbage", "copied", "changed", "foreign"};
    return names[int(c)];
}

const QByteArray kLaterWork = "work saved after the cut";

// How the entries of a sweep left the folder, per journal case, printed at
// its end: the runs' own account of what was tried.
struct Tally {
    struct Row {
        int entries = 0, old = 0, restored = 0, mixed = 0, asked = 0;
    };
    QMap<QString, Row> rows;
    void add(const QString& what, bool isBefore, bool isRestored, bool asked) {
        Row& r = rows[what];
        ++r.entries;
        r.old += isBefore;
        r.restored += isRestored;
        r.mixed += !isBefore && !isRestored;
        r.asked += asked;
    }
    void print(const char* sweep) const {
        for (auto it = rows.begin(); it != rows.end(); ++it)
            std::printf("[ tally ] %s, %s: %d entries, %d as before, %d restored, %d mixed, %d asked\n", sweep,
                        qPrintable(it.key()), it->entries, it->old, it->restored, it->mixed, it->asked);
    }
};

// What the boxes of an entry said of the folder.
struct Told {
    bool before = false;    // that it is as before the restore
    bool restored = false;  // that the restore is complete
    bool asked = false;     // the choice for a damaged journal
    bool failed = false;
    bool damaged = false;   // that the journal is damaged or missing
    bool hostPath = false;  // a box names a path of the host, not as the program names it
    QString all;
};
Told ToldOf(const QStringList& texts) {
    Told t;
    for (const QString& text : texts) {
        t.all += text + u'\n';
        const QString hostRoot = HostPath(QStringLiteral("C:\\"));
        if (!hostRoot.isEmpty() && text.contains(QDir::cleanPath(hostRoot))) t.hostPath = true;
        if (text.contains(QStringLiteral("פגום")) || text.contains(QStringLiteral("חסר")) ||
            text.contains(QStringLiteral("אינו מתאים")))
            t.damaged = true;
        if (text.contains(QStringLiteral("האם להשלים את השיחזור"))) {
            t.asked = true;
            continue;
        }
        if (text.contains(QStringLiteral("השיחזור הושלם"))) t.restored = true;
        if (text.contains(QStringLiteral("הוחזרו למצבם")) || text.contains(QStringLiteral("לא שונו"))) t.before = true;
        if (text.contains(QStringLiteral("ולא ניתן היה")) || text.contains(QStringLiteral("לא ניתן לבצע")) ||
            text.contains(QStringLiteral("לא ניתן להיכנס")))
            t.failed = true;
    }
    return t;
}
Told ReadTold(const ScriptedInteraction& ui) {
    QStringList texts;
    for (const MsgBoxRequest& r : ui.shown) texts << r.text;
    return ToldOf(texts);
}
// What a child station was told, one box after another.
const QChar kBoxSeparator(0x1e);
Told ReadToldFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return ToldOf(QString::fromUtf8(f.readAll()).split(kBoxSeparator, Qt::SkipEmptyParts));
}

// How far apart the sweeps below take their cases: every one when
// KEM_RESTOREKILL_SWEEP is "all" (run by hand, for the whole table), else
// every `step`-th.
long SweepEvery(long step) { return qgetenv("KEM_RESTOREKILL_SWEEP") == "all" ? 1 : step; }

// How the entries of a sweep with a failing call left the folder.
struct FailTally {
    int entries = 0, toldFailed = 0, old = 0, restored = 0, mixed = 0;
    void add(bool failed, bool isBefore, bool isRestored) {
        ++entries;
        toldFailed += failed;
        old += isBefore;
        restored += isRestored;
        mixed += !isBefore && !isRestored;
    }
    void print(const char* what) const {
        std::printf("[ tally ] %s: %d entries with a call failing, %d told it and left the swap to the next entry, then "
                    "%d as before, %d restored, %d mixed\n",
                    what, entries, toldFailed, old, restored, mixed);
    }
};

void CopyTree(const QString& from, const QString& to, bool keepLinks) {
    QDir(to).removeRecursively();
    QDir().mkpath(QFileInfo(to).path());
    QProcess cp;
    cp.start(QStringLiteral("cp"), {keepLinks ? QStringLiteral("-a") : QStringLiteral("-r"), from, to});
    ASSERT_TRUE(cp.waitForFinished(20000) && cp.exitCode() == 0) << cp.readAllStandardError().toStdString();
}

class RestoreKill : public ::testing::Test {
protected:
    void SetUp() override { UseStation(drive.root()); }
    void TearDown() override { CloseTikFiles(); }

    QString tikHost(const QString& tik = QStringLiteral("0001")) const {
        return HostPath(QStringLiteral("C:\\kem_win\\") + tik);
    }
    void setFolder(const Files& files) {
        QDir(TikHost()).removeRecursively();
        for (auto it = files.begin(); it != files.end(); ++it)
            drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\") + QString(it.key()).replace(u'/', u'\\'), it.value());
    }
    Files snapshot(const QString& tik = QStringLiteral("0001")) const { return FolderFiles(tikHost(tik)); }
    // Whatever a restore leaves when it does not end: hidden files of the
    // business file's folder, folders in temp; as the program names them.
    QStringList leftovers(const QString& tik = QStringLiteral("0001")) const {
        QStringList out;
        QDirIterator it(tikHost(tik), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            if (it.next().contains(QStringLiteral("/."))) out << WinPathFromHost(it.filePath());
        const QString temp = drive.host(QStringLiteral("C:\\kem_win\\temp"));
        for (const QString& name : QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            out << WinPathFromHost(temp + u'/' + name);
        return out;
    }
    void makeArchive(const Files& archived = kArchived) {
        QTemporaryDir made;
        QStringList items;
        for (auto it = archived.begin(); it != archived.end(); ++it) {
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
    // A whole-folder restore leaves exactly the archive's files.
    static Files restoredFiles() { return kArchived; }
    // The program started again at this station: it enters the business
    // file that numfl names.
    void nextStart(const QString& tik = QStringLiteral("0001")) {
        drive.writeFile(QStringLiteral("C:\\kem_win\\numfl"), (tik + "25").toLatin1().leftJustified(128, ' '));
        ASSERT_NE(OpenCurrentTik(), TikEntry::Ended);
        CloseTikFiles();
    }
    // Runs a child that is killed before the k-th counted call of `childTest`;
    // false when it ended without being killed.
    bool killChildAt(long k, const char* childTest) { return ChildKilledAt(drive.root(), k, childTest); }
    // The calls of the restore run once in this process, counted.
    long countRestoreSteps() {
        gWatchedFolder = QFile::encodeName(TikHost()) + '/';
        gSteps = 0;
        gKeptLinks.clear();
        gJournalRenames.clear();
        gDoneMark = 0;
        gReadyMark = 0;
        RunTheRestore();
        gWatchedFolder.clear();
        return gSteps;
    }
    // A restore killed with two originals kept aside, the third not yet.
    void killWithTwoOriginalsAside() {
        const long steps = countRestoreSteps();
        ASSERT_GE(gKeptLinks.size(), 3u);
        const long k = gKeptLinks[1] + 1;
        ASSERT_LE(k, steps);
        setFolder(kLive);
        ASSERT_TRUE(killChildAt(k, "RestoreKillChild.RestoresUntilKilled"));
    }
    // A restore killed after its mark of done, or just before its mark of
    // every copy made (its copies all made, none in place).
    void killAt(long k) {
        setFolder(kLive);
        ASSERT_TRUE(killChildAt(k, "RestoreKillChild.RestoresUntilKilled"));
    }
    // The folder `from` copied to `to` in this process (a sweep makes
    // thousands of copies), each second name of a file linked again.
    static void CopyFolder(const QString& from, const QString& to) {
        QDir(to).removeRecursively();
        std::map<std::pair<dev_t, ino_t>, QString> copied;
        std::function<void(const QString&, const QString&)> copy = [&](const QString& f, const QString& t) {
            QDir().mkpath(t);
            const auto entries =
                QDir(f).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QFileInfo& e : entries) {
                const QString dest = t + u'/' + e.fileName();
                struct stat st {};
                ASSERT_EQ(::lstat(QFile::encodeName(e.filePath()).constData(), &st), 0);
                if (S_ISDIR(st.st_mode)) {
                    copy(e.filePath(), dest);
                    continue;
                }
                const auto key = std::make_pair(st.st_dev, st.st_ino);
                if (const auto it = copied.find(key); it != copied.end()) {
                    ASSERT_EQ(::link(QFile::encodeName(it->second).constData(), QFile::encodeName(dest).constData()), 0);
                    continue;
                }
                copied.emplace(key, dest);
                ASSERT_TRUE(QFile::copy(e.filePath(), dest)) << e.filePath().toStdString();
            }
        };
        copy(from, to);
    }
    // The restore of the whole folder with the n-th call in the business
    // file's folder (or `watched`) failing once with `error`; whether one
    // failed.
    bool restoreFailing(long n, const QByteArray& watched = {}, int error = EIO) {
        ui.shown.clear();
        gWatchedFolder = watched.isEmpty() ? QFile::encodeName(TikHost()) + '/' : watched;
        gFailErrno = error;
        gFailAt = n;
        gFailSteps = 0;
        gFailed = false;
        RunTheRestore();
        const bool failed = gFailed;
        gFailAt = 0;
        gFailErrno = EIO;
        gWatchedFolder.clear();
        return failed;
    }
    // The program started again at this station with the n-th call of what
    // it does holding the business file alone failing once (0: none).
    Told enterFailing(long n, bool* failed = nullptr, const QString& tik = QStringLiteral("0001")) {
        Told told;
        {
            ScriptedInteraction entry;
            entry.answer(kMsgYes);
            gWatchedFolder = QFile::encodeName(tikHost(tik)) + '/';
            gFailAt = n;
            gFailSteps = 0;
            gFailed = false;
            nextStart(tik);
            if (failed) *failed = gFailed;
            gFailAt = 0;
            gWatchedFolder.clear();
            told = ReadTold(entry);
        }
        SetInteractionHandler(&ui);
        return told;
    }
    // After an entry whose call failed once (`first`) the next one: what
    // either said is so, nothing is lost or mixed, nothing is left unnamed.
    // True when the first failed a step and said so.
    bool checkFirstAndNext(const std::string& at, const Told& first, const Files& before, const Files& restored) {
        const QString journal = TikHost() + QStringLiteral("/.restore.journal");
        const Files afterFirst = snapshot();
        const std::string said = first.all.toStdString();
        EXPECT_FALSE(first.hostPath) << at << said;
        if (first.before) { EXPECT_EQ(afterFirst, before) << at << said; }
        if (first.restored) { EXPECT_EQ(afterFirst, restored) << at << said; }
        if (first.failed) {
            // Told to be tried again: what is to be tried is still there.
            EXPECT_TRUE(SwapPending(journal)) << at << said;
        } else {
            EXPECT_TRUE(afterFirst == before || afterFirst == restored) << at << Described(afterFirst).toStdString()
                                                                        << " / " << said;
        }
        const Told next = enterFailing(0);
        const Files after = snapshot();
        const std::string both = said + " / " + next.all.toStdString();
        EXPECT_FALSE(next.hostPath) << at << both;
        EXPECT_FALSE(next.failed) << at << both;
        EXPECT_TRUE(after == before || after == restored) << at << Described(after).toStdString() << " / " << both;
        if (next.before) { EXPECT_EQ(after, before) << at << both; }
        if (next.restored) { EXPECT_EQ(after, restored) << at << both; }
        if (!first.failed) { EXPECT_EQ(after, afterFirst) << at << both; }
        EXPECT_FALSE(SwapPending(journal)) << at << both;
        for (const QString& left : leftovers())
            EXPECT_TRUE(first.all.contains(left) || next.all.contains(left))
                << at << "left behind unnamed: " << left.toStdString() << " / " << both;
        return first.failed;
    }
    // The two stations of RestoreKillStation.EntersAndSaves run on this
    // drive, with nothing left of an earlier run.
    void runTwoStations() {
        for (const char* file : {"/ready.A", "/ready.B", "/go", "/failed.A", "/failed.B", "/told.A", "/told.B"})
            QFile::remove(drive.root() + QLatin1String(file));
        RunTwoStations(drive.root(), "RestoreKillStation.EntersAndSaves");
    }
    // Takes what station `tag` saved out of `after` (into a file the restore
    // replaces, in the order written, and into a file of its own), checking
    // it is there whole; for a station that did not enter, that it saved
    // nothing.
    static void TakeStationsWork(Files& after, const char* tag, bool entered, const std::string& at) {
        const QByteArray work = QByteArray("saved by ") + tag;
        const QString own = QStringLiteral("work.") + tag;
        QByteArray& klt = after[QStringLiteral("000125.klt")];
        if (!entered) {
            EXPECT_FALSE(after.contains(own) || klt.contains(work)) << at << "station " << tag << " did not enter";
            return;
        }
        const qsizetype pos = klt.indexOf(work);
        EXPECT_GE(pos, 0) << at << "the work of station " << tag << " was lost";
        if (pos >= 0) klt.remove(pos, work.size());
        EXPECT_EQ(after.value(own), work) << at;
        after.remove(own);
    }
    // The journal left by a kill cut, garbled or replaced by another run's,
    // as `c` says; the other cases leave it as it is.
    void damageJournal(JournalCase c) {
        const QString journal = TikHost() + QStringLiteral("/.restore.journal");
        if (c == JournalCase::Foreign) {
            QFile::remove(journal);
            QFile f(journal);
            f.open(QIODevice::WriteOnly);
            f.write(foreignJournal);
            return;
        }
        if (!QFileInfo(journal).isFile()) return;
        QFile f(journal);
        f.open(QIODevice::ReadWrite);
        if (c == JournalCase::Cut) f.resize(f.size() / 2);
        if (c == JournalCase::Garbage) f.write(QByteArray(int(f.size()), '\x9c'));
    }
    // Another run's journal, in the middle of its replacements.
    void keepForeignJournal() {
        setFolder(kLive);
        ASSERT_TRUE(killChildAt(gKeptLinks[1] + 1, "RestoreKillChild.RestoresUntilKilled"));
        QFile f(TikHost() + QStringLiteral("/.restore.journal"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        foreignJournal = f.readAll();
    }
    // The entry after a kill, with the journal as `c` says; the choice for
    // a damaged journal is `keepRestored`. Checks that nothing was lost or
    // mixed, that nothing is left behind but what the boxes name, and that
    // every box says what is so.
    void enterAndCheck(const std::string& where, JournalCase c, bool keepRestored, const Files& before,
                       const Files& restored, Tally& tally) {
        const QString journal = TikHost() + QStringLiteral("/.restore.journal");
        const bool journalThere = QFileInfo(journal).isFile();
        QString tik = QStringLiteral("0001");
        QString changed;
        damageJournal(c);
        if (c == JournalCase::Copied) {
            CopyTree(TikHost(), tikHost(QStringLiteral("0002")), false);
            tik = QStringLiteral("0002");
        } else if (c == JournalCase::Changed && journalThere) {
            changed = TikHost() + QStringLiteral("/000125.klt");
            QFile::remove(changed);
            QFile f(changed);
            f.open(QIODevice::WriteOnly);
            f.write(kLaterWork);
        }
        Told told;
        {
            ScriptedInteraction entry;  // its answer goes to this entry only
            entry.answer(keepRestored ? kMsgYes : kMsgNo);
            nextStart(tik);
            told = ReadTold(entry);
        }
        SetInteractionHandler(&ui);
        Files after = snapshot(tik);
        if (c == JournalCase::Copied) after.remove(QStringLiteral("0002.hkm"));  // made by the entry itself
        const std::string at = where + ", journal " + Named(c) + ": ";
        const std::string said = told.all.toStdString();
        EXPECT_FALSE(told.failed) << at << said;
        EXPECT_FALSE(told.hostPath) << at << said;
        if (!changed.isEmpty()) {
            // The later work stays in its place, or beside it under a name
            // the box gives.
            EXPECT_EQ(after.value(QStringLiteral("000125.klt")), kLaterWork) << at << said;
            after.remove(QStringLiteral("000125.klt"));
        }
        Files b = before, r = restored;
        if (!changed.isEmpty()) b.remove(QStringLiteral("000125.klt")), r.remove(QStringLiteral("000125.klt"));
        const bool isBefore = after == b, isRestored = after == r;
        tally.add(QString::fromLatin1(Named(c)), isBefore, isRestored, told.asked);
        EXPECT_TRUE(isBefore || isRestored) << at << Described(after).toStdString() << " / " << said;
        if (told.before) {
            EXPECT_TRUE(isBefore) << at << said;
        }
        if (told.restored) {
            EXPECT_TRUE(isRestored) << at << said;
        }
        if (told.asked) {
            EXPECT_TRUE(keepRestored ? isRestored : isBefore) << at << said;
        }
        if (((c == JournalCase::Cut || c == JournalCase::Garbage) && journalThere) || c == JournalCase::Foreign) {
            EXPECT_TRUE(told.damaged) << at << "the damaged journal was not named: " << said;
        }
        for (const QString& left : leftovers(tik))
            EXPECT_TRUE(told.all.contains(left)) << at << "left behind unnamed: " << left.toStdString() << " / "
                                                 << said;
        if (c == JournalCase::Copied) QDir(tikHost(tik)).removeRecursively();
    }

    // Station tt01's mark of the business file (a transfer cut off there),
    // which goes with a restore, and its mark of another business file.
    const QString stationMark = QStringLiteral("C:\\kem_win\\tt01\\000125.tnt");
    const QString otherFilesMark = QStringLiteral("C:\\kem_win\\tt01\\000225.tnt");
    void putStationMarks() {
        drive.writeFile(stationMark, "1 2 3 station tt01");
        drive.writeFile(otherFilesMark, "another business file's");
    }
    bool stationMarked() const { return QFileInfo::exists(drive.host(stationMark)); }
    QString stationHost() const { return drive.host(QStringLiteral("C:\\kem_win\\tt01")); }
    // What a restore left in station tt01's folder.
    QStringList stationSwapFiles() const {
        QStringList out;
        for (const QString& name : QDir(stationHost()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (name.startsWith(QStringLiteral(".restore"))) out << name;
        return out;
    }
    // The journal of a restore killed removed, cut to half or garbled.
    enum class JournalLost { Removed, Cut, Garbage };
    static const char* LostNamed(JournalLost c) {
        return c == JournalLost::Removed ? "removed" : c == JournalLost::Cut ? "cut" : "garbled";
    }
    void loseJournal(JournalLost c) {
        const QString journal = TikHost() + QStringLiteral("/.restore.journal");
        if (c == JournalLost::Removed) {
            ASSERT_TRUE(QFile::remove(journal));
            return;
        }
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        if (c == JournalLost::Cut) f.resize(f.size() / 2);
        else f.write(QByteArray(int(f.size()), '\x9c'));
    }
    // The program started again at this station, its box about a damaged
    // journal answered as `keepRestored` says; what its boxes said.
    Told startAnswering(bool keepRestored) {
        Told told;
        {
            ScriptedInteraction entry;
            entry.answer(keepRestored ? kMsgYes : kMsgNo);
            nextStart();
            told = ReadTold(entry);
        }
        SetInteractionHandler(&ui);
        return told;
    }
    // The folder as it was with tt01's mark, or restored without it, as the
    // boxes say; nothing of the swap left, the other business file's mark
    // as it was; and nothing more told at the start after. Whether it is as
    // it was.
    bool expectOldWithTheMarkOrRestoredWithout(const std::string& at, const Told& told, const QString& said,
                                               bool keepRestored, const Files& before, const Files& restored) {
        const std::string both = said.toStdString();
        const Files after = snapshot();
        const bool marked = stationMarked();
        const bool isBefore = after == before && marked, isRestored = after == restored && !marked;
        EXPECT_TRUE(isBefore || isRestored) << at << Described(after).toStdString()
                                            << (marked ? " with the mark" : " without the mark") << " / " << both;
        if (told.asked) { EXPECT_TRUE(keepRestored ? isRestored : isBefore) << at << both; }
        if (told.before) { EXPECT_TRUE(isBefore) << at << both; }
        if (told.restored) { EXPECT_TRUE(isRestored) << at << both; }
        EXPECT_FALSE(told.failed) << at << both;
        EXPECT_EQ(drive.readFile(otherFilesMark), QByteArray("another business file's")) << at;
        EXPECT_TRUE(stationSwapFiles().isEmpty()) << at << stationSwapFiles().join(u' ').toStdString();
        EXPECT_FALSE(SwapPending(TikHost() + QStringLiteral("/.restore.journal"))) << at << both;
        for (const QString& left : leftovers())
            EXPECT_TRUE(said.contains(left)) << at << "left behind unnamed: " << left.toStdString() << " / " << both;
        ui.shown.clear();
        nextStart();
        EXPECT_TRUE(ui.shown.isEmpty()) << at << ui.lastText().toStdString();
        EXPECT_EQ(stationMarked(), marked) << at;
        EXPECT_EQ(snapshot(), after) << at;
        return isBefore;
    }

    BusinessFile file{QStringLiteral("0001"), 2025};
    TempDrive& drive = file.drive();
    ScriptedInteraction ui;
    QByteArray foreignJournal;  // of another run of the same restore, killed in the middle
};

// A restore killed before each of its calls, and the next entry with the
// journal intact, damaged or foreign: the folder is either as it was before
// the restore or wholly restored, nothing is lost, nothing is left behind
// that the user is not told of, and every box says what is so.
TEST_F(RestoreKill, AtEveryStepTheNextStartLeavesTheOldFolderOrTheRestoredOne) {
    makeArchive();
    setFolder(kLive);
    const Files before = snapshot();
    const Files restored = restoredFiles();
    const long steps = countRestoreSteps();
    ASSERT_EQ(snapshot(), restored);
    ASSERT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
    // Each file a copy made, a link and a rename at least.
    ASSERT_GE(steps, 4 * kArchived.size());

    const QString saved = drive.root() + QStringLiteral("/killed");
    ASSERT_GE(gKeptLinks.size(), 2u);
    // The journal renamed in as it says "S", "U" and "D": a restore killed
    // after its "D" stood ends restored, one killed before it as it was.
    ASSERT_EQ(gJournalRenames.size(), 3u);
    const long done = gJournalRenames[2];
    keepForeignJournal();
    if (HasFatalFailure()) return;
    int old = 0, whole = 0;
    Tally tally;
    for (long k = 1; k <= steps; ++k) {
        setFolder(kLive);
        ASSERT_TRUE(killChildAt(k, "RestoreKillChild.RestoresUntilKilled")) << "step " << k << " of " << steps;
        CopyTree(TikHost(), saved, true);
        for (JournalCase c : {JournalCase::Intact, JournalCase::Cut, JournalCase::Garbage, JournalCase::Copied,
                              JournalCase::Changed, JournalCase::Foreign}) {
            CopyTree(saved, TikHost(), true);
            enterAndCheck("killed before call " + std::to_string(k) + " of " + std::to_string(steps), c, k % 2 == 0,
                          before, restored, tally);
            if (c == JournalCase::Intact) {
                const Files after = snapshot();
                old += after == before;
                whole += after == restored;
                EXPECT_EQ(after, k > done ? restored : before) << "killed before call " << k << ", \"D\" at " << done;
            }
        }
    }
    EXPECT_GT(old, 0);
    EXPECT_GT(whole, 0);
    std::printf("[ tally ] the restore killed before each of its %ld calls\n", steps);
    tally.print("one station");
}

// Another station's mark of the business file (a transfer cut off at
// station tt01) and the restore killed before each of its calls: after the
// next entry the folder is as it was with the mark, or restored without it;
// nothing of the restore is left in the station's folder.
TEST_F(RestoreKill, AnotherStationsMarkStaysWithTheOldFilesOrGoesWithTheRestoredOnes) {
    makeArchive();
    const QString mark = QStringLiteral("C:\\kem_win\\tt01\\000125.tnt");
    const QString otherFiles = QStringLiteral("C:\\kem_win\\tt01\\000225.tnt");
    const auto putMarks = [&] {
        drive.writeFile(mark, "1 2 3 station tt01");
        drive.writeFile(otherFiles, "another business file's");
    };
    setFolder(kLive);
    putMarks();
    const Files before = snapshot();
    const Files restored = restoredFiles();
    const long steps = countRestoreSteps();
    ASSERT_EQ(snapshot(), restored);
    ASSERT_FALSE(QFileInfo::exists(drive.host(mark)));
    int old = 0, whole = 0;
    for (long k = 1; k <= steps; k += SweepEvery(2)) {
        const std::string at = "killed before call " + std::to_string(k) + " of " + std::to_string(steps) + ": ";
        setFolder(kLive);
        putMarks();
        ASSERT_TRUE(killChildAt(k, "RestoreKillChild.RestoresUntilKilled")) << at;
        nextStart();
        const Files after = snapshot();
        const bool marked = QFileInfo::exists(drive.host(mark));
        EXPECT_TRUE((after == before && marked) || (after == restored && !marked))
            << at << Described(after).toStdString() << (marked ? " with the mark" : " without the mark");
        old += after == before && marked;
        whole += after == restored && !marked;
        EXPECT_EQ(drive.readFile(otherFiles), QByteArray("another business file's")) << at;
        const QStringList besides =
            QDir(drive.host(QStringLiteral("C:\\kem_win\\tt01"))).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : besides) EXPECT_FALSE(name.startsWith(QStringLiteral(".restore"))) << at << name.toStdString();
        if (HasFailure()) return;
    }
    EXPECT_GT(old, 0);
    EXPECT_GT(whole, 0);
}

// Another station's mark of the business file (a transfer cut off at
// station tt01) and the restore killed before calls of its own in the data
// root (every third, those in the stations' folders among them), its journal
// then removed, cut or garbled: the recovery from the swap's own files, at
// the next start (the user's choice when it asks) or at the next restore
// (which refuses while the choice is open, and the start after it asks),
// leaves the folder as it was with the mark, or restored without it; never
// one without the other, nothing of the swap left in the station's folder.
TEST_F(RestoreKill, AStationsMarkInASwapWhoseJournalIsLostGoesOrStaysWithTheFiles) {
    makeArchive();
    const QString journal = TikHost() + QStringLiteral("/.restore.journal");
    setFolder(kLive);
    putStationMarks();
    const Files before = snapshot();
    const Files restored = restoredFiles();
    // The restore's calls in the data root, counted once here.
    gWatchedFolder = DataRootWatched();
    gSteps = 0;
    RunTheRestore();
    gWatchedFolder.clear();
    const long steps = gSteps;
    ASSERT_EQ(snapshot(), restored);
    ASSERT_FALSE(stationMarked());
    const QString savedTik = drive.root() + QStringLiteral("/killed"), savedStation = drive.root() + QStringLiteral("/killed.tt01");
    enum class Road { Start, Restore };
    int old = 0, whole = 0, asked = 0, middles = 0, refused = 0;
    qputenv(kWatchRootVar, "1");
    for (long k = 1; k <= steps; k += SweepEvery(3)) {
        const std::string killed = "killed before call " + std::to_string(k) + " of " + std::to_string(steps);
        setFolder(kLive);
        putStationMarks();
        ASSERT_TRUE(killChildAt(k, "RestoreKillChild.RestoresUntilKilled")) << killed;
        if (!QFileInfo(journal).isFile()) continue;  // no journal yet, or none any more: nothing to lose
        middles += !stationSwapFiles().isEmpty();
        CopyTree(TikHost(), savedTik, true);
        CopyTree(stationHost(), savedStation, true);
        for (const JournalLost c : {JournalLost::Removed, JournalLost::Cut, JournalLost::Garbage}) {
            for (const Road road : {Road::Start, Road::Restore}) {
                const bool keepRestored = (k + int(c)) % 2 == 0;
                const std::string at = killed + ", journal " + LostNamed(c) +
                                       (road == Road::Start ? ", the next start" : ", the next restore") +
                                       (keepRestored ? " (restored chosen): " : " (originals chosen): ");
                CopyTree(savedTik, TikHost(), true);
                CopyTree(savedStation, stationHost(), true);
                loseJournal(c);
                QString said;
                if (road == Road::Restore) {
                    const Files found = snapshot();
                    const bool foundMarked = stationMarked();
                    const QStringList foundAside = stationSwapFiles();
                    ScriptedInteraction restoring;  // its boxes and answers are this restore's only
                    RunTheRestore();
                    said = ReadTold(restoring).all;
                    if (said.contains(QStringLiteral("עד כה לא שונה דבר"))) {
                        // Refused, the choice left to the next entry: nothing changed.
                        EXPECT_TRUE(said.contains(QStringLiteral("הבחירה תוצע בכניסה הבאה לתיק"))) << at << said.toStdString();
                        EXPECT_EQ(snapshot(), found) << at << said.toStdString();
                        EXPECT_EQ(stationMarked(), foundMarked) << at;
                        EXPECT_EQ(stationSwapFiles(), foundAside) << at;
                        ++refused;
                    }
                    if (restoring.lastText() == QStringLiteral("הקבצים שוחזרו בהצלחה")) {
                        EXPECT_EQ(snapshot(), restored) << at << said.toStdString();
                        EXPECT_FALSE(stationMarked()) << at << "the mark stays beside the restored files";
                    }
                }
                const Told told = startAnswering(keepRestored);
                said += told.all;
                const bool isBefore =
                    expectOldWithTheMarkOrRestoredWithout(at, told, said, keepRestored, before, restored);
                old += isBefore;
                whole += !isBefore;
                asked += told.asked;
                if (HasFailure()) {
                    qunsetenv(kWatchRootVar);
                    return;
                }
            }
        }
    }
    qunsetenv(kWatchRootVar);
    EXPECT_GT(middles, 0) << "no kill left the mark's second name in the station's folder";
    EXPECT_GT(old, 0);
    EXPECT_GT(whole, 0);
    EXPECT_GT(asked, 0);
    EXPECT_GT(refused, 0);
    std::printf("[ tally ] the restore killed before every %ld of its %ld calls in the data root, a station's mark in "
                "the swap, its journal lost: %d as before with the mark, %d restored without it, %d asked, %d next "
                "restores refused for the choice\n",
                SweepEvery(3), steps, old, whole, asked, refused);
}

// The same restore killed in the middle of its replacements (two originals
// aside, tt01's mark still in place), after tt01's mark was removed and
// before the journal says "D", and after its mark of done; its journal
// lost; and the recovery of the next start killed before each of its calls
// in the data root: the start after it still keeps the mark with the old
// files or removes it with the restored ones.
TEST_F(RestoreKill, ARecoveryFromTheSwapsFilesKilledAtEveryStepKeepsAStationsMarkWithItsFiles) {
    makeArchive();
    setFolder(kLive);
    putStationMarks();
    const Files before = snapshot();
    const Files restored = restoredFiles();
    gWatchedFolder = DataRootWatched();
    gSteps = 0;
    gKeptLinks.clear();
    gJournalRenames.clear();
    gDoneMark = 0;
    RunTheRestore();
    gWatchedFolder.clear();
    ASSERT_EQ(snapshot(), restored);
    ASSERT_GE(gKeptLinks.size(), 2u);
    ASSERT_EQ(gJournalRenames.size(), 3u);
    ASSERT_GT(gDoneMark, 0);
    struct Case {
        long kill;
        JournalLost lost;
        bool markGone;  // tt01's mark removed by the restore before its kill
        bool asks;      // the swap's files say nothing of the way to go: the user chooses
    };
    const Case cases[] = {{gKeptLinks[1] + 1, JournalLost::Removed, false, true},
                          {gJournalRenames[2], JournalLost::Garbage, true, true},
                          {gDoneMark + 1, JournalLost::Cut, true, false}};
    const QString savedTik = drive.root() + QStringLiteral("/killed"), savedStation = drive.root() + QStringLiteral("/killed.tt01");
    qputenv(kWatchRootVar, "1");
    int old = 0, whole = 0;
    for (const Case& c : cases) {
        const std::string killed = "the restore killed before call " + std::to_string(c.kill) + ", its journal " + LostNamed(c.lost);
        setFolder(kLive);
        putStationMarks();
        ASSERT_TRUE(killChildAt(c.kill, "RestoreKillChild.RestoresUntilKilled")) << killed;
        EXPECT_EQ(stationMarked(), !c.markGone) << killed;
        loseJournal(c.lost);
        // The archive the restore unpacked goes at the first entry: its
        // removal is no call of the recovery.
        QDir(drive.host(QStringLiteral("C:\\kem_win\\temp"))).removeRecursively();
        CopyTree(TikHost(), savedTik, true);
        CopyTree(stationHost(), savedStation, true);
        for (const bool keepRestored : {true, false}) {
            if (!c.asks && !keepRestored) continue;  // finished, nothing asked
            // The recovery's calls with this choice, counted once here.
            CopyTree(savedTik, TikHost(), true);
            CopyTree(savedStation, stationHost(), true);
            // As the entering child does it, from a station just started
            // (whose station record is made anew each time).
            const auto started = [&] { QFile::remove(drive.host(QStringLiteral("C:\\kem_win\\NumflT"))); };
            UseStation(drive.root());
            started();
            drive.writeFile(QStringLiteral("C:\\kem_win\\numfl"), QByteArray("000125").leftJustified(128, ' '));
            {
                ScriptedInteraction entry;
                entry.answer(keepRestored ? kMsgYes : kMsgNo);
                gWatchedFolder = DataRootWatched();
                gSteps = 0;
                OpenCurrentTik();
                CloseTikFiles();
                gWatchedFolder.clear();
            }
            SetInteractionHandler(&ui);
            const long recoverySteps = gSteps;
            ASSERT_GT(recoverySteps, 3) << killed;
            qputenv(kDamagedAnswerVar, keepRestored ? "1" : "0");
            for (long m = 1; m <= recoverySteps; m += SweepEvery(2)) {
                const std::string at = killed + (keepRestored ? ", the restored files chosen" : ", the originals chosen") +
                                       ", its recovery killed before call " + std::to_string(m) + " of " +
                                       std::to_string(recoverySteps) + ": ";
                CopyTree(savedTik, TikHost(), true);
                CopyTree(savedStation, stationHost(), true);
                started();
                ASSERT_TRUE(killChildAt(m, "RestoreKillChild.EntersUntilKilled")) << at;
                // The start after it: asked again only where the choice was not yet made on disk.
                const Told told = startAnswering(keepRestored);
                const bool isBefore =
                    expectOldWithTheMarkOrRestoredWithout(at, told, told.all, keepRestored, before, restored);
                // The choice made stands (or the mark of done): the files as the user chose.
                EXPECT_EQ(isBefore, c.asks && !keepRestored) << at << told.all.toStdString();
                old += isBefore;
                whole += !isBefore;
                if (HasFailure()) {
                    qunsetenv(kWatchRootVar);
                    qunsetenv(kDamagedAnswerVar);
                    return;
                }
            }
            qunsetenv(kDamagedAnswerVar);
        }
    }
    qunsetenv(kWatchRootVar);
    EXPECT_GT(old, 0);
    EXPECT_GT(whole, 0);
}

// The station that runs the restore and is killed at the call it is told.
TEST(RestoreKillChild, RestoresUntilKilled) {
    const QString root = QString::fromLocal8Bit(qgetenv(kRootVar));
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    UseStation(root);
    ScriptedInteraction ui;
    gWatchedFolder = ChildsWatchedFolder();
    gKillAtStep = qEnvironmentVariableIntValue(kKillVar);
    RunTheRestore();
    _exit(0);  // not killed: the parent counts it a failure
}

// The station that enters the business file after a restore was killed and
// is killed itself at the call of the recovery it is told.
TEST(RestoreKillChild, EntersUntilKilled) {
    const QString root = QString::fromLocal8Bit(qgetenv(kRootVar));
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    UseStation(root);
    ScriptedInteraction ui;
    if (qEnvironmentVariableIsSet(kDamagedAnswerVar))
        ui.answer(qgetenv(kDamagedAnswerVar) == "1" ? kMsgYes : kMsgNo);
    {
        QFile numfl(HostPath(QStringLiteral("C:\\kem_win\\numfl")));
        ASSERT_TRUE(numfl.open(QIODevice::WriteOnly));
        numfl.write(QByteArray("000125").leftJustified(128, ' '));
    }
    gWatchedFolder = ChildsWatchedFolder();
    gKillAtStep = qEnvironmentVariableIntValue(kKillVar);
    OpenCurrentTik();
    CloseTikFiles();  // as the parent counted it
    _exit(0);  // not killed: the parent counts it a failure
}

// The recovery killed before each of its own calls, after restores killed in
// the middle of their replacements and after their mark of done: the entry
// that follows still leaves the old folder or the restored one.
TEST_F(RestoreKill, ARecoveryKilledAtEveryStepIsCompletedByTheNextEntry) {
    makeArchive();
    setFolder(kLive);
    const Files before = snapshot();
    const Files restored = restoredFiles();
    ASSERT_GT(countRestoreSteps(), 0);
    const QString saved = drive.root() + QStringLiteral("/killed");
    // The restore's kills whose recovery does most: with some originals kept
    // aside (undone), and with every file in place (finished).
    ASSERT_GE(gKeptLinks.size(), 2u);
    ASSERT_GT(gDoneMark, 0);
    const std::vector<long> kills = {gKeptLinks[1] + 1, gDoneMark + 1};
    Tally tally;
    for (const long k : kills) {
        setFolder(kLive);
        ASSERT_TRUE(killChildAt(k, "RestoreKillChild.RestoresUntilKilled"));
        CopyTree(TikHost(), saved, true);
        // The recovery's calls, counted once here.
        gWatchedFolder = QFile::encodeName(TikHost()) + '/';
        gSteps = 0;
        nextStart();
        gWatchedFolder.clear();
        const long recoverySteps = gSteps;
        ASSERT_GT(recoverySteps, 3);
        for (long m = 1; m <= recoverySteps; ++m) {
            CopyTree(saved, TikHost(), true);
            ASSERT_TRUE(killChildAt(m, "RestoreKillChild.EntersUntilKilled")) << "recovery call " << m;
            enterAndCheck("restore killed before call " + std::to_string(k) + ", its recovery before call " +
                              std::to_string(m) + " of " + std::to_string(recoverySteps),
                          JournalCase::Intact, m % 2 == 0, before, restored, tally);
        }
        std::printf("[ tally ] the restore killed before call %ld, its recovery before each of its %ld calls\n", k,
                    recoverySteps);
    }
    tally.print("recovery killed");
}

// Two stations entering at once after a restore was killed: one of them
// finishes or undoes it while the other waits, then both work; nothing of
// their work is undone later, and the folder is not mixed.
TEST_F(RestoreKill, TwoStationsEnteringAfterAKilledRestoreNeverWorkInAMixedFolder) {
    makeArchive();
    setFolder(kLive);
    const Files before = snapshot();
    const Files restored = restoredFiles();
    const long steps = countRestoreSteps();
    ASSERT_GE(gKeptLinks.size(), 2u);
    keepForeignJournal();
    if (HasFatalFailure()) return;
    const QString saved = drive.root() + QStringLiteral("/killed");
    int damageNamed = 0;  // entries after a damaged or foreign journal that named it
    Tally tally;
    for (long k = 1; k <= steps; k += 3) {
        setFolder(kLive);
        ASSERT_TRUE(killChildAt(k, "RestoreKillChild.RestoresUntilKilled"));
        CopyTree(TikHost(), saved, true);
        // The journal as the kill left it, and at every other kill cut,
        // garbled or another run's.
        for (JournalCase c : {JournalCase::Intact, JournalCase::Cut, JournalCase::Garbage, JournalCase::Foreign}) {
            if (c != JournalCase::Intact && (k / 3) % 2 != 0) continue;
            CopyTree(saved, TikHost(), true);
            damageJournal(c);
            const std::string at = "killed before call " + std::to_string(k) + ", journal " + Named(c);
            runTwoStations();
            if (HasFatalFailure()) return;
            // A third entry alone changes nothing of their work.
            ui.shown.clear();
            nextStart();
            EXPECT_TRUE(ui.shown.isEmpty()) << at << ": " << ui.lastText().toStdString();
            Files after = snapshot();
            for (const char* tag : {"A", "B"}) TakeStationsWork(after, tag, true, at + ": ");
            QString told;  // what both stations were told
            for (const char* tag : {"A", "B"}) {
                // What the station was told is so.
                QFile toldFile(drive.root() + QStringLiteral("/told.") + tag);
                toldFile.open(QIODevice::ReadOnly);
                const QString text = QString::fromUtf8(toldFile.readAll());
                told += text;
                if (text.contains(QStringLiteral("השיחזור הושלם"))) {
                    EXPECT_EQ(after, restored) << at << ": " << text.toStdString();
                }
                if (text.contains(QStringLiteral("הוחזרו למצבם")) || text.contains(QStringLiteral("לא שונו"))) {
                    EXPECT_EQ(after, before) << at << ": " << text.toStdString();
                }
                // Neither station was kept out of its work.
                for (const char* refusal : {"לא ניתן לבצע", "לא ניתן להיכנס", "לא ניתן היה"})
                    EXPECT_FALSE(text.contains(QString::fromUtf8(refusal))) << at << ": " << text.toStdString();
            }
            EXPECT_TRUE(after == before || after == restored) << at << ": " << Described(after).toStdString();
            tally.add(QString::fromLatin1(Named(c)), after == before, after == restored,
                      told.contains(QStringLiteral("האם להשלים את השיחזור")));
            if (c != JournalCase::Intact && told.contains(QStringLiteral("יומן השיחזור"))) ++damageNamed;
            // What is left behind was named to a station.
            for (const QString& left : leftovers())
                EXPECT_TRUE(c != JournalCase::Intact && told.contains(left))
                    << at << ": left " << left.toStdString() << " / " << told.toStdString();
        }
    }
    EXPECT_GT(damageNamed, 0);
    std::printf("[ tally ] the restore killed before every third of its %ld calls, two stations entering\n", steps);
    tally.print("two stations");
}

// A station of the two above: enters the business file (from tt01 or tt02),
// saves a file of its own there and leaves.
TEST(RestoreKillStation, EntersAndSaves) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    const QString tag = StationTag();
    DriveMap::useRootForTests(root);
    const QString station = QStringLiteral("C:\\kem_win\\tt0") + (tag == QLatin1String("A") ? u'1' : u'2') + u'\\';
    QDir().mkpath(HostPath(station.chopped(1)));
    SetCurrentFolder(station);
    ResetTikState();
    UseBusinessFile(QStringLiteral("0001"), 2025);
    ScriptedInteraction ui;
    {
        QFile numfl(HostPath(station + QStringLiteral("numfl")));
        ASSERT_TRUE(numfl.open(QIODevice::WriteOnly));
        numfl.write(QByteArray("000125").leftJustified(128, ' '));
    }
    // The call of its recovery that fails once, when the parent says.
    gFailAt = qEnvironmentVariableIntValue("KEM_RESTOREKILL_FAIL");
    if (gFailAt > 0) gWatchedFolder = QFile::encodeName(TikHost()) + '/';
    WaitForOtherStation();
    ASSERT_NE(OpenCurrentTik(), TikEntry::Ended);
    if (gFailed) QFile(root + QStringLiteral("/failed.") + tag).open(QIODevice::WriteOnly);
    gFailAt = 0;
    gWatchedFolder.clear();
    {
        QFile told(root + QStringLiteral("/told.") + tag);
        told.open(QIODevice::WriteOnly);
        for (const MsgBoxRequest& r : ui.shown) told.write(r.text.toUtf8() + '\n' + QString(kBoxSeparator).toUtf8());
    }
    // An entry that could not recover the restore said so and works nowhere.
    if (gMustChooseTik && qEnvironmentVariableIsSet("KEM_RESTOREKILL_FAIL")) return;
    ASSERT_FALSE(gMustChooseTik) << ui.lastText().toStdString();
    ASSERT_EQ(gTikNumber, QStringLiteral("0001"));
    {
        // Into a file the restore replaces, and into a file of its own.
        QFile work(TikHost() + QStringLiteral("/000125.klt"));
        ASSERT_TRUE(work.open(QIODevice::Append));
        work.write(QByteArray("saved by ") + tag.toLatin1());
        QFile own(TikHost() + QStringLiteral("/work.") + tag);
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write(QByteArray("saved by ") + tag.toLatin1());
    }
    CloseTikFiles();
}

// A mark the archive did not hold that cannot be removed: the restore is
// refused and names it, and the folder stays as it was, the mark with it.
TEST_F(RestoreKill, AMarkThatCannotBeRemovedRefusesTheRestoreAndKeepsTheFolder) {
    makeArchive();
    setFolder(kLive);
    const Files before = snapshot();
    gWatchedFolder = QFile::encodeName(TikHost()) + '/';
    gFailUnlinkOf = ".klt.run";
    RunTheRestore();
    gWatchedFolder.clear();
    EXPECT_EQ(gFailUnlinkOf, nullptr) << "the mark's removal was not tried";
    gFailUnlinkOf = nullptr;
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("לא ניתן למחוק את הסימון C:\\kem_win\\0001\\000125.klt.run")))
        << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("לכן לא יבוצע שיחזור"))) << ui.lastText().toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

// A restore whose last clean-up fails (a kept original cannot be removed)
// said it restored the files: the next entry removes what was left and says
// nothing more.
TEST_F(RestoreKill, ARestoreWhoseCleanUpFailedIsFinishedQuietlyAtTheNextEntry) {
    makeArchive();
    setFolder(kLive);
    const Files restored = restoredFiles();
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

// Station tt03 inside business file 0001 (its shared hold) until told to
// leave.
TEST(RestoreKillStation, StaysInTheFile) {
    const QString root = QString::fromLocal8Bit(qgetenv(kRootVar));
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    DriveMap::useRootForTests(root);
    ResetTikState();
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\tt03\\"));
    ScriptedInteraction ui;
    // Its program runs (its numfl locked, naming the file) and it is inside.
    const QString numfl = HostPath(QStringLiteral("C:\\kem_win\\tt03\\numfl"));
    QDir().mkpath(QFileInfo(numfl).path());
    QFile running(numfl);
    ASSERT_TRUE(running.open(QIODevice::ReadWrite));
    running.write(QByteArray("000125").leftJustified(128, ' '));
    running.flush();
    ASSERT_EQ(::flock(running.handle(), LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(HoldTikWorkLock(QStringLiteral("0001")).held());
    QFile(root + QStringLiteral("/held")).open(QIODevice::WriteOnly);
    const QString leave = root + QStringLiteral("/leave");
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(leave); }, 60000)) << "not told to leave";
}

// While a restore cut off waits to be undone and another station is in the
// file, an entry waits a bounded time, asks, and on cancel opens nothing of
// the file; asked again once the other station left, it undoes the restore
// and enters.
TEST_F(RestoreKill, AnEntryWaitsForTheFileAloneBeforeItUndoesARestoreAndOpensNothingMeanwhile) {
    makeArchive();
    setFolder(kLive);
    const Files before = snapshot();
    killWithTwoOriginalsAside();
    if (HasFatalFailure()) return;
    const Files mixed = snapshot();
    const QString root = drive.root();
    QProcess inside;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRootVar, root);
    inside.setProcessEnvironment(env);
    inside.setProcessChannelMode(QProcess::MergedChannels);
    inside.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RestoreKillStation.StaysInTheFile"});
    const QString held = root + QStringLiteral("/held");
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(held) || HasEnded(inside); }) && QFile::exists(held))
        << inside.readAll().toStdString();
    QElapsedTimer t;
    t.start();
    SetTikMaintenanceWaitForTests(150);

    ui.shown.clear();
    ui.answer(kMsgCancel);
    t.restart();
    nextStart();
    EXPECT_GE(t.elapsed(), 150);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].buttons, MsgButtons::RetryCancel);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("C:\\kem_win\\tt03"))) << ui.lastText().toStdString();
    EXPECT_TRUE(gMustChooseTik);
    EXPECT_FALSE(IsTikNumber(gTikNumber));
    EXPECT_EQ(snapshot(), mixed);

    ui.shown.clear();
    ui.answer(kMsgRetry);
    ui.whileShown = [&](const MsgBoxRequest& r) {
        if (r.buttons != MsgButtons::RetryCancel) return;
        QFile(root + QStringLiteral("/leave")).open(QIODevice::WriteOnly);
        inside.waitForFinished(30000);
    };
    nextStart();
    ui.whileShown = nullptr;
    SetTikMaintenanceWaitForTests(0);
    EXPECT_EQ(inside.exitCode(), 0) << inside.readAll().toStdString();
    EXPECT_EQ(gTikNumber, QStringLiteral("0001"));
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("הוחזרו למצבם"))) << ui.lastText().toStdString();
    EXPECT_EQ(snapshot(), before);
}

// Kept originals that can never be removed: the restores that follow are
// not refused for it, and each says it restored the files.
TEST_F(RestoreKill, KeptOriginalsThatCannotBeRemovedRefuseNoLaterRestore) {
    makeArchive();
    setFolder(kLive);
    gKeptOriginalsStay = true;
    for (int run = 0; run < 3; ++run) {
        ui.shown.clear();
        RunTheRestore();
        EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה")) << run;
        ui.shown.clear();
        nextStart();
        EXPECT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
    }
    gKeptOriginalsStay = false;
    EXPECT_EQ(snapshot(), restoredFiles());
}

// A restore run again in the same window after one was killed in the middle
// of its replacements (no entry between): the cut one is undone first, the
// user told so, and the new one brings every file.
TEST_F(RestoreKill, ARestoreAfterOneKilledUndoesThatOneFirst) {
    makeArchive();
    setFolder(kLive);
    killWithTwoOriginalsAside();
    if (HasFatalFailure()) return;
    ui.shown.clear();
    RunTheRestore();
    const Told told = ReadTold(ui);
    EXPECT_TRUE(told.before) << told.all.toStdString();
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
    EXPECT_EQ(snapshot(), restoredFiles());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

// A restore killed in the middle of its replacements whose journal is then
// removed, replaced by a folder or a link, or changed in one byte that keeps
// its form (its state made "done", a size of a file changed): the entry
// names it, changes nothing until the user chooses, and then brings the
// folder wholly to the restored files or wholly back to the originals.
TEST_F(RestoreKill, AJournalLostOrChangedInTheMiddleLeavesTheChoiceToTheUser) {
    makeArchive();
    setFolder(kLive);
    const Files before = snapshot();
    const QString saved = drive.root() + QStringLiteral("/killed");
    killWithTwoOriginalsAside();
    if (HasFatalFailure()) return;
    CopyTree(TikHost(), saved, true);
    const QString journal = TikHost() + QStringLiteral("/.restore.journal");
    QByteArray written;
    {
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        written = f.readAll();
    }
    // One byte of the journal changed, its lines and fields as they were.
    auto changedAt = [&](const char* how) {
        QByteArray bytes = written;
        const qsizetype state = bytes.indexOf('\n') + 1;
        if (std::strcmp(how, "state") == 0) {
            EXPECT_EQ(bytes.at(state), 'U');
            bytes[state] = 'D';
        } else {
            // The first digit of the first file's first size.
            const qsizetype size = bytes.indexOf('\t', bytes.indexOf("\nR ")) + 1;
            EXPECT_TRUE(size > 0 && std::isdigit(static_cast<unsigned char>(bytes.at(size))));
            bytes[size] = bytes.at(size) == '9' ? '1' : char(bytes.at(size) + 1);
        }
        return bytes;
    };
    for (const char* how : {"removed", "folder", "link", "state", "size"}) {
        for (const bool keepRestored : {true, false}) {
            CopyTree(saved, TikHost(), true);
            QFile::remove(journal);
            if (std::strcmp(how, "folder") == 0) QDir().mkdir(journal);
            if (std::strcmp(how, "link") == 0) QFile::link(TikHost() + QStringLiteral("/000125.klt"), journal);
            if (std::strcmp(how, "state") == 0 || std::strcmp(how, "size") == 0) {
                QFile f(journal);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(changedAt(how));
            }
            const Files mixed = snapshot();
            ui.shown.clear();
            ui.answer(keepRestored ? kMsgYes : kMsgNo);
            nextStart();
            const Told told = ReadTold(ui);
            const std::string at = std::string(how) + (keepRestored ? ", restored: " : ", originals: ");
            const Files after = snapshot();
            EXPECT_TRUE(after == before || after == restoredFiles())
                << at << "left mixed: " << Described(after).toStdString() << " / " << told.all.toStdString();
            EXPECT_TRUE(told.asked) << at << told.all.toStdString();
            EXPECT_TRUE(told.damaged) << at << told.all.toStdString();
            EXPECT_TRUE(ui.shown.front().text.contains(WinPathFromHost(journal))) << at << ui.shown.front().text.toStdString();
            if (told.asked) {
                EXPECT_EQ(after, keepRestored ? restoredFiles() : before) << at << told.all.toStdString();
            }
            EXPECT_NE(mixed, keepRestored ? restoredFiles() : before) << at << "the folder was not mixed";
            QStringList left = leftovers();
            if (std::strcmp(how, "folder") == 0) {
                EXPECT_TRUE(told.all.contains(QStringLiteral("נא הסר אותו"))) << at << told.all.toStdString();
                left.removeAll(WinPathFromHost(journal));
                QDir().rmdir(journal);
            }
            EXPECT_TRUE(left.isEmpty()) << at << left.join(u' ').toStdString();
            // Nothing more to tell at the following entry.
            ui.shown.clear();
            nextStart();
            EXPECT_TRUE(ui.shown.isEmpty()) << at << ui.lastText().toStdString();
        }
    }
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

// A backup killed after its copy stood whole in the chosen folder, before
// its mark of not copied was removed: the next backup does not ask whether
// to replace an archive that was never copied.
TEST_F(RestoreKill, ABackupKilledAfterItsCopyIsNotTakenForOneNeverCopied) {
    setFolder(kLive);
    QDir().mkpath(drive.host(QStringLiteral("C:\\save")));
    auto backUp = [] {
        ScriptedDialogs dialogs;
        dialogs.answerSave(QStringLiteral("C:\\save\\x.zip"));
        frmGibKemwin_Zip w;
        w.RunBackup(1);
    };
    // The calls of a backup in temp, counted: the mark's removal is the last.
    const QString temp = drive.host(QStringLiteral("C:\\kem_win\\temp"));
    QDir().mkpath(temp);
    gWatchedFolder = QFile::encodeName(temp) + '/';
    gSteps = 0;
    backUp();
    gWatchedFolder.clear();
    ASSERT_GT(gSteps, 0);
    QFile::remove(drive.host(kArchive));
    QFile::remove(drive.host(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip")));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRootVar, drive.root());
    env.insert(kKillVar, QString::number(gSteps));
    env.insert(QStringLiteral("KEM_RESTOREKILL_TEMP"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RestoreKillChild.BacksUpUntilKilled"});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
    const QString built = drive.host(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip"));
    ASSERT_TRUE(QFileInfo::exists(built + QStringLiteral(".notcopied")));
    ASSERT_TRUE(QFileInfo::exists(drive.host(kArchive)));

    ui.shown.clear();
    backUp();
    for (const MsgBoxRequest& r : ui.shown)
        EXPECT_FALSE(r.text.contains(QStringLiteral("שלא הועתק"))) << r.text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(built + QStringLiteral(".notcopied")));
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
    gWatchedFolder = QFile::encodeName(HostPath(qEnvironmentVariableIsSet("KEM_RESTOREKILL_TEMP")
                                                    ? QStringLiteral("C:\\kem_win\\temp")
                                                    : QStringLiteral("C:\\save"))) +
                     '/';
    gKillAtStep = qEnvironmentVariableIntValue(kKillVar);
    frmGibKemwin_Zip w;
    w.RunBackup(1);
    _exit(0);  // not killed: the parent counts it a failure
}

// Every folder that had a file replaced is on disk, after its last
// replacement, before the journal says "D": a journal that says every file
// is in place never stands over replacements that a crash could undo.
TEST_F(RestoreKill, EachTargetsFolderIsFlushedAfterItsReplacementsBeforeTheJournalSaysDone) {
    makeArchive();
    setFolder(kLive);
    gTracing = true;
    gTrace.clear();
    countRestoreSteps();
    gTracing = false;
    ASSERT_EQ(snapshot(), restoredFiles());
    ASSERT_EQ(gJournalRenames.size(), 3u);
    const long done = gJournalRenames[2];
    std::map<std::string, long> lastReplacement;  // by folder
    for (const Call& c : gTrace) {
        const std::size_t slash = c.path.rfind('/');
        if (c.what == 'r' && c.step < done && c.path[slash + 1] != '.')
            lastReplacement[c.path.substr(0, slash)] = c.step;
    }
    ASSERT_EQ(lastReplacement.size(), 3u);  // the folder, PDF\2025makor, tz
    for (const auto& [folder, last] : lastReplacement) {
        bool flushed = false;
        for (const Call& c : gTrace) flushed = flushed || (c.what == 'f' && c.path == folder && c.step > last && c.step < done);
        EXPECT_TRUE(flushed) << folder << ": replaced at call " << last << ", not flushed before \"D\" at call " << done;
    }
}

// A restore killed with two originals aside, and the next entry with one
// call of its recovery failing once at each of its calls in turn: a
// recovery that cannot read a file of the swap (the first file's or a later
// one's) has changed nothing, not a file of the folder nor a file or mark
// of the swap, since it looks at every name of every file before it changes
// any; the entry after completes it.
TEST_F(RestoreKill, ARecoveryThatCannotReadAFileOfTheSwapHasChangedNothing) {
    makeArchive();
    setFolder(kLive);
    const Files before = snapshot();
    const Files restored = restoredFiles();
    killWithTwoOriginalsAside();
    if (HasFatalFailure()) return;
    // Every file below the folder, the swap's hidden ones too.
    const auto everything = [&] {
        Files out;
        const QDir base(TikHost());
        QDirIterator it(TikHost(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QStringLiteral(".lck"))) continue;
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            out.insert(base.relativeFilePath(path), f.readAll());
        }
        return out;
    };
    const Files killed = everything();
    const QString saved = drive.root() + QStringLiteral("/killed");
    CopyFolder(TikHost(), saved);
    QStringList unreadable;
    for (long n = 1;; ++n) {
        CopyFolder(saved, TikHost());
        bool failed = false;
        const Told first = enterFailing(n, &failed);
        if (!failed) break;
        const std::string at = "the entry's call " + std::to_string(n) + " failing: " + first.all.toStdString();
        const qsizetype read = first.all.indexOf(QStringLiteral("לא ניתן לקרוא את "));
        if (read >= 0) {
            unreadable << first.all.mid(read).section(u'\n', 0, 0);
            const Files now = everything();
            EXPECT_TRUE(now == killed) << at << Described(now).toStdString() << " / as killed: " << Described(killed).toStdString();
        }
        checkFirstAndNext(at, first, before, restored);
        if (HasFailure()) return;
    }
    unreadable.removeDuplicates();
    // The files of more than one replacement could not be read in turn.
    EXPECT_GE(unreadable.size(), 4) << unreadable.join(u'\n').toStdString();
}

// A restore killed before each of its calls (every fourth), and the next
// entry with one call of its recovery failing once (EIO) at each of its
// calls in turn: an entry whose recovery could not be made says so and
// leaves every file of the swap for the next entry, which completes it;
// one that could says what is so. Nothing is lost or mixed, nothing is left
// behind unnamed.
TEST_F(RestoreKill, ARecoveryCallFailingOnceIsToldAndTheNextEntryCompletesIt) {
    makeArchive();
    setFolder(kLive);
    const Files before = snapshot();
    const Files restored = restoredFiles();
    const long steps = countRestoreSteps();
    const QString saved = drive.root() + QStringLiteral("/killed");
    FailTally tally;
    for (long k = 1; k <= steps; k += SweepEvery(4)) {
        killAt(k);
        if (HasFatalFailure()) return;
        CopyFolder(TikHost(), saved);
        for (long n = 1;; ++n) {
            CopyFolder(saved, TikHost());
            bool failed = false;
            const Told first = enterFailing(n, &failed);
            const std::string at = "killed before call " + std::to_string(k) + " of " + std::to_string(steps) +
                                   ", the entry's call " + std::to_string(n) + " failing: ";
            const bool told = checkFirstAndNext(at, first, before, restored);
            if (!failed) break;
            const Files after = snapshot();
            tally.add(told, after == before, after == restored);
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(tally.toldFailed, 0);
    std::printf("[ tally ] the restore killed before every %ld of its %ld calls\n", SweepEvery(4), steps);
    tally.print("one station");
}

// The same with two stations entering at once, each with its recovery's
// call failing once (every fifth call, after every twelfth kill): a station
// told that the recovery failed works nowhere; the other recovers, or a
// third entry does; the work of those that entered stays, the folder is the
// old one or the restored one, and everything left behind was named.
TEST_F(RestoreKill, TwoStationsWhoseRecoveryCallFailsOnceNeverWorkInAMixedFolder) {
    makeArchive();
    setFolder(kLive);
    const Files before = snapshot();
    const Files restored = restoredFiles();
    const long steps = countRestoreSteps();
    const QString saved = drive.root() + QStringLiteral("/killed");
    const QString root = drive.root();
    FailTally tally;
    int failures = 0;
    for (long k = 2; k <= steps; k += SweepEvery(12)) {
        killAt(k);
        if (HasFatalFailure()) return;
        CopyFolder(TikHost(), saved);
        for (long n = 1;; n += SweepEvery(5)) {
            CopyFolder(saved, TikHost());
            qputenv("KEM_RESTOREKILL_FAIL", QByteArray::number(qlonglong(n)));
            runTwoStations();
            qunsetenv("KEM_RESTOREKILL_FAIL");
            if (HasFatalFailure()) return;
            const std::string at = "killed before call " + std::to_string(k) + ", the stations' call " +
                                   std::to_string(n) + " failing: ";
            const bool failedA = QFile::exists(root + QStringLiteral("/failed.A"));
            const bool failedB = QFile::exists(root + QStringLiteral("/failed.B"));
            const Told third = enterFailing(0);  // alone, nothing failing
            Files after = snapshot();
            QString all = third.all;
            std::vector<Told> claims = {third};
            for (const char* tag : {"A", "B"}) {
                const Told told = ReadToldFile(root + QStringLiteral("/told.") + tag);
                all += told.all;
                claims.push_back(told);
                failures += told.failed;
                for (const char* refusal : {"לא ניתן לבצע", "לא ניתן להיכנס"})
                    EXPECT_FALSE(told.all.contains(QString::fromUtf8(refusal))) << at << told.all.toStdString();
                // The work of a station that entered stays; one told that the
                // recovery failed did none.
                TakeStationsWork(after, tag, !told.failed, at);
            }
            EXPECT_FALSE(third.failed) << at << all.toStdString();
            EXPECT_TRUE(after == before || after == restored) << at << Described(after).toStdString() << " / "
                                                              << all.toStdString();
            for (const Told& c : claims) {
                if (c.restored) { EXPECT_EQ(after, restored) << at << c.all.toStdString(); }
                if (c.before) { EXPECT_EQ(after, before) << at << c.all.toStdString(); }
            }
            EXPECT_FALSE(SwapPending(TikHost() + QStringLiteral("/.restore.journal"))) << at << all.toStdString();
            for (const QString& left : leftovers())
                EXPECT_TRUE(all.contains(left)) << at << "left " << left.toStdString() << " / " << all.toStdString();
            if (!failedA && !failedB) break;
            tally.add(claims[1].failed || claims[2].failed, after == before, after == restored);
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(failures, 0);
    std::printf("[ tally ] the restore killed before every %ld of its %ld calls, two stations entering\n",
                SweepEvery(12), steps);
    tally.print("two stations");
}

// A restore none of whose calls is cut but one, which fails once (EIO) at
// each of its calls in turn: it says it restored the files and did, or it
// says why not and changed nothing, naming what it could not put back; the
// next entry leaves nothing behind unnamed.
TEST_F(RestoreKill, ARestoreWhoseCallFailsOnceSaysWhatItDid) {
    makeArchive();
    const Files restored = restoredFiles();
    int refused = 0, done = 0;
    for (long n = 1;; ++n) {
        setFolder(kLive);
        const Files before = snapshot();
        if (!restoreFailing(n)) break;
        const std::string at = "call " + std::to_string(n) + " failing: ";
        const QString said = ui.lastText();
        const Files after = snapshot();
        if (said == QStringLiteral("הקבצים שוחזרו בהצלחה")) {
            ++done;
            EXPECT_EQ(after, restored) << at;
        } else {
            ++refused;
            EXPECT_TRUE(said.contains(QStringLiteral("לכן לא יבוצע שיחזור"))) << at << said.toStdString();
            EXPECT_EQ(after, before) << at << said.toStdString();
        }
        const Told restore = ReadTold(ui);
        EXPECT_FALSE(restore.hostPath) << at << restore.all.toStdString();
        const Told next = enterFailing(0);
        EXPECT_FALSE(next.failed) << at << next.all.toStdString();
        EXPECT_EQ(snapshot(), after) << at << next.all.toStdString();
        EXPECT_FALSE(SwapPending(TikHost() + QStringLiteral("/.restore.journal"))) << at;
        for (const QString& left : leftovers())
            EXPECT_TRUE(restore.all.contains(left) || next.all.contains(left)) << at << "left " << left.toStdString();
        if (HasFailure()) return;
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(done, 0);
}

// The check that the business file is held alone by its own folder's lock
// (a look at its lock file by the program's name; when none is there, the
// listing of the folder and a look at the name in other letters) with one
// of its calls failing once (EIO), at each of them in turn: in the entry's
// recovery of a restore cut off in the middle of its swap, and in a restore
// (with its look, before it says done, that the folder still stands under
// its name). It is told as the disk's failure, with the file and the error,
// never as a folder moved or exchanged; nothing is changed, and the next
// entry completes the recovery.
namespace {
QByteArray gCheckedFolder;       // host path of the business file's folder
std::string gFailedCall;         // the call that failed: its name and path
std::string gLastSeen;
// Only the calls the check makes may fail: looks at a lock file and the
// opening of the folder for its listing, while the file is held alone.
bool MadeByTheCheck(const char* path) {
    const QByteArray p(path);
    return kem::TikMaintenanceHeld() && (p == gCheckedFolder || p.toLower().endsWith(".lck"));
}
} // namespace

TEST_F(RestoreKill, ALockCheckCallFailingOnceIsToldAsTheDisksFailureNotAsAMovedFolder) {
    makeArchive();
    setFolder(kLive);
    const Files before = snapshot();
    const Files restored = restoredFiles();
    killWithTwoOriginalsAside();
    if (HasFatalFailure()) return;
    const QString saved = drive.root() + QStringLiteral("/killed");
    KeptCountedCalls kept;
    gCheckedFolder = QFile::encodeName(TikHost());
    CountedCalls().seen = [](const char* call, const char* path, const char*) {
        gLastSeen = std::string(call) + ' ' + path;
    };
    CountedCalls().mayFail = [](const char* path) {
        const bool may = MadeByTheCheck(path);
        if (may && !gFailed && gFailSteps + 1 == gFailAt) gFailedCall = gLastSeen;
        return may;
    };
    gLooksMayFail = true;
    const QString disk = FileErrorDescription(kErrDeviceIo);
    const QString moved = QStringLiteral("הוזזה או הוחלפה");
    const QString folder = TikHost();
    const QString lower = folder + QStringLiteral("/0001.lck"), upper = folder + QStringLiteral("/0001.LCK");
    struct Call {
        const QString* at;  // what it looks at
        bool refuses;       // failing, it leaves the check unanswered
    };
    const struct {
        const char* name;
        bool capitals;            // the lock file named in other letters
        std::vector<Call> calls;  // the check's, in order
    } cases[] = {
        {"the lock file named 0001.lck", false, {{&lower, true}}},
        // A look at a name that is not the lock: the lock is found all the
        // same, and the recovery goes on.
        {"the lock file named 0001.LCK", true, {{&lower, false}, {&folder, true}, {&upper, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.capitals) ASSERT_TRUE(QFile::rename(lower, upper));
        // Every file but the lock file, the swap's own hidden ones too.
        const auto everything = [] { return FolderFiles(TikHost(), QStringLiteral(".LCK")); };
        const Files killed = everything();
        CopyFolder(TikHost(), saved);
        for (std::size_t n = 1; n <= c.calls.size(); ++n) {
            CopyFolder(saved, TikHost());
            gFailedCall.clear();
            bool failed = false;
            const Told first = enterFailing(long(n), &failed);
            const QString& at = *c.calls[n - 1].at;
            const std::string trace = "the check's call " + std::to_string(n) + " (" + gFailedCall + ") failing: " +
                                      first.all.toStdString();
            ASSERT_TRUE(failed) << trace;
            EXPECT_TRUE(QString::fromStdString(gFailedCall).endsWith(u' ' + at)) << trace;
            EXPECT_FALSE(first.all.contains(moved)) << trace;
            EXPECT_EQ(first.failed, c.calls[n - 1].refuses) << trace;
            if (c.calls[n - 1].refuses) {
                EXPECT_TRUE(first.all.contains(QStringLiteral("לא ניתן לקרוא את ") + WinPathFromHost(at) +
                                               QStringLiteral(": ") + disk))
                    << trace;
                EXPECT_TRUE(everything() == killed) << trace << " / changed: " << Described(everything()).toStdString();
            }
            const Told next = enterFailing(0);
            EXPECT_FALSE(next.failed) << trace << next.all.toStdString();
            const Files after = everything();
            EXPECT_TRUE(after == before || after == restored) << trace << Described(after).toStdString();
            EXPECT_FALSE(SwapPending(TikHost() + QStringLiteral("/.restore.journal"))) << trace;
            if (HasFailure()) return;
        }
        CopyFolder(saved, TikHost());
        if (c.capitals) ASSERT_TRUE(QFile::rename(upper, lower));
    }
    // The restore's own checks, its look at the lock file before it begins
    // and at the folder's name before it says done, failing: refused, told
    // so, nothing restored. Whatever else fails says what it did.
    QSet<QString> unread;
    for (long n = 1;; ++n) {
        setFolder(kLive);
        gFailedCall.clear();
        if (!restoreFailing(n)) break;
        const Told restore = ReadTold(ui);
        const std::string trace =
            "the restore's call " + std::to_string(n) + " (" + gFailedCall + ") failing: " + restore.all.toStdString();
        EXPECT_FALSE(restore.all.contains(moved)) << trace;
        const Files after = snapshot();
        EXPECT_TRUE(after == before || after == restored) << trace;
        for (const QString* at : {&lower, &folder}) {
            const QString told = QStringLiteral("לא ניתן לקרוא את ") + WinPathFromHost(*at) + QStringLiteral(": ") + disk +
                                 QStringLiteral("\n") + QStringLiteral("לא שוחזר אף קובץ");
            if (!restore.all.contains(told)) continue;
            unread.insert(*at);
            EXPECT_EQ(after, before) << trace;
        }
        if (HasFailure()) return;
    }
    EXPECT_EQ(unread, (QSet<QString>{lower, folder}));
}

// A disk that fails once (full, or a fault) at a write or a flush of the
// unpacking, at each of them in turn, for a file far over the write buffer
// of 16 KB and one under it: no file of the business file is replaced, and
// the restore says which file it could not write and that it restored none.
TEST_F(RestoreKill, AFileTheUnpackingCannotWriteWholeIsNeverPutInPlace) {
    Files archived = kArchived;
    archived[QStringLiteral("000125.ind")] = QByteArray(18432, 'I');  // one write of its whole length
    makeArchive(archived);
    const QByteArray temp = QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win\\temp"))) + '/';
    KeptCountedCalls kept;
    // Only the writes and flushes of the files unpacked may fail.
    bool writing = false;
    std::vector<std::string> calls;  // of those, the file of each, in order
    CountedCalls().written = [&](const char*) { writing = true; };
    CountedCalls().seen = [&](const char* call, const char*, const char*) {
        writing = std::strcmp(call, "fsync") == 0 || std::strcmp(call, "fdatasync") == 0;
    };
    // (A folder's flush, of a folder made there, is not a file's.)
    CountedCalls().mayFail = [&](const char* path) {
        if (!std::exchange(writing, false) || std::strstr(path, "/restore-") == nullptr ||
            QFileInfo(QFile::decodeName(path)).isDir())
            return false;
        calls.emplace_back(path);
        return true;
    };
    std::map<std::string, int> failedOf;
    for (const int err : {ENOSPC, EIO}) {
        for (long n = 1;; ++n) {
            setFolder(kLive);
            const Files before = snapshot();
            calls.clear();
            if (!restoreFailing(n, temp, err)) {
                Files restored = restoredFiles();
                restored[QStringLiteral("000125.ind")] = archived[QStringLiteral("000125.ind")];
                EXPECT_EQ(snapshot(), restored) << ui.lastText().toStdString();
                break;
            }
            ASSERT_GE(calls.size(), std::size_t(n));
            const QString file = QFileInfo(QString::fromStdString(calls[std::size_t(n - 1)])).fileName();
            ++failedOf[file.toStdString()];
            const std::string at = std::string(err == ENOSPC ? "ENOSPC" : "EIO") + " at call " + std::to_string(n) +
                                   " (" + file.toStdString() + "): ";
            const QString said = ui.lastText();
            for (const MsgBoxRequest& r : ui.shown) EXPECT_NE(r.text, QStringLiteral("הקבצים שוחזרו בהצלחה")) << at;
            EXPECT_TRUE(said.contains(QStringLiteral("לא ניתן לכתוב את הקובץ ")) && said.contains(file) &&
                        said.endsWith(QStringLiteral("לא שוחזר אף קובץ")))
                << at << said.toStdString();
            EXPECT_FALSE(said.contains(QStringLiteral("פגום"))) << at << "the archive is whole: " << said.toStdString();
            EXPECT_FALSE(ReadTold(ui).hostPath) << at << said.toStdString();
            EXPECT_EQ(snapshot(), before) << at;
            EXPECT_TRUE(leftovers().isEmpty()) << at << leftovers().join(u' ').toStdString();
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(failedOf["000125.ind"], 0);
    EXPECT_GT(failedOf["0001.hkm"], 0);
}

// A restore killed in the middle (two originals aside), after its mark of
// done, or with all its copies made and none in place, and then the swap's
// own files changed before the next entry: the entry goes the way that the
// files left can complete, removes what is provably the swap's own, names
// the rest and says what is so; the entry after it says nothing more.
TEST_F(RestoreKill, TheSwapsOwnFilesChangedAfterAKillAreRecoveredTheWayTheRestCanComplete) {
    makeArchive();
    setFolder(kLive);
    const Files before = snapshot();
    const Files restored = restoredFiles();
    countRestoreSteps();
    ASSERT_GE(gKeptLinks.size(), 2u);
    ASSERT_GT(gDoneMark, 0);
    ASSERT_GT(gReadyMark, 0);
    const long middle = gKeptLinks[1] + 1, afterDone = gDoneMark + 1, staged = gReadyMark;
    const QString tik = TikHost();
    auto remove = [&](const QString& pattern) {
        QDirIterator it(tik, {pattern}, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        int removed = 0;
        while (it.hasNext()) removed += QFile::remove(it.next());
        EXPECT_GT(removed, 0) << pattern.toStdString();
    };
    Files hkmRestored = before;  // the originals, but 0001.hkm as the restore left it
    hkmRestored[QStringLiteral("0001.hkm")] = kArchived[QStringLiteral("0001.hkm")];
    struct Case {
        const char* what;
        long kill;  // 0: a restore run whole, its mark of done not removed once
        std::function<void()> change;
        int answer;
        Files end;
        QStringList said;  // what the first entry's boxes hold
    };
    const QString journal = QStringLiteral(".restore.journal");
    const std::vector<Case> cases = {
        {"the mark of every copy made removed", middle, [&] { remove(QStringLiteral(".restore-*.ready")); }, kMsgYes,
         before, {QStringLiteral("כל קבצי התיק הוחזרו למצבם שלפני השיחזור")}},
        {"that mark and the journal removed, the restored files chosen", middle,
         [&] { remove(QStringLiteral(".restore-*.ready")), remove(journal); }, kMsgYes, restored,
         {QStringLiteral("חסר"), QStringLiteral("האם להשלים את השיחזור")}},
        {"that mark and the journal removed, the originals chosen", middle,
         [&] { remove(QStringLiteral(".restore-*.ready")), remove(journal); }, kMsgNo, before,
         {QStringLiteral("חסר"), QStringLiteral("האם להשלים את השיחזור")}},
        {"a kept original removed", middle, [&] { remove(QStringLiteral(".restore-*-k-0001.hkm")); }, kMsgYes, restored,
         {QStringLiteral("לכן השיחזור הושלם"), QStringLiteral("C:\\kem_win\\0001\\0001.hkm")}},
        {"a kept original and a copy not yet in place removed", middle,
         [&] { remove(QStringLiteral(".restore-*-k-0001.hkm")), remove(QStringLiteral(".restore-*-c-000125m.hms")); },
         kMsgYes, hkmRestored,
         {QStringLiteral("מלבד המפורטים כאן"), QStringLiteral("לא נמצאו הקבצים המקוריים"), QStringLiteral("C:\\kem_win\\0001\\0001.hkm")}},
        {"a file in place removed after the mark of done", afterDone, [&] { remove(QStringLiteral("000125.lkh")); },
         kMsgYes, before,
         {QStringLiteral("לא נמצאו קבצי הגיבוי"), QStringLiteral("לכן כל קבצי התיק הוחזרו"),
          QStringLiteral("C:\\kem_win\\0001\\000125.lkh")}},
        {"the journal removed while the copies were made", staged, [&] { remove(journal); }, kMsgYes, before,
         {QStringLiteral("לא שונו")}},
        {"the journal and the marks removed after the mark of done", afterDone,
         [&] { remove(journal), remove(QStringLiteral(".restore-*.ready")), remove(QStringLiteral(".restore-*.done")); },
         kMsgYes, restored, {QStringLiteral("הושארו בתיק בשמות אלה")}},
        {"the mark of done left by a removal that failed once at the restore's end", 0, [] {}, kMsgYes, restored, {}},
    };
    for (const Case& c : cases) {
        const std::string at = std::string(c.what) + ": ";
        if (c.kill > 0) {
            killAt(c.kill);
        } else {
            setFolder(kLive);
            gWatchedFolder = QFile::encodeName(tik) + '/';
            gFailUnlinkOf = ".done";
            RunTheRestore();
            EXPECT_EQ(gFailUnlinkOf, nullptr) << at << "the mark was not removed";
            gFailUnlinkOf = nullptr;
            gWatchedFolder.clear();
            EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה")) << at;
        }
        if (HasFatalFailure()) return;
        c.change();
        ui.shown.clear();
        ui.answer(c.answer);
        nextStart();
        const Told first = ReadTold(ui);
        const std::string said = first.all.toStdString();
        EXPECT_EQ(snapshot(), c.end) << at << Described(snapshot()).toStdString() << " / " << said;
        EXPECT_FALSE(first.failed) << at << said;
        for (const QString& text : c.said) EXPECT_TRUE(first.all.contains(text)) << at << text.toStdString() << " / " << said;
        if (c.said.isEmpty()) { EXPECT_TRUE(first.all.isEmpty()) << at << said; }
        EXPECT_FALSE(first.all.contains(QStringLiteral("אינם הקבצים שהשיחזור"))) << at << said;
        const QStringList left = leftovers();
        for (const QString& l : left) EXPECT_TRUE(first.all.contains(l)) << at << "left unnamed: " << l.toStdString();
        ui.shown.clear();
        nextStart();
        EXPECT_TRUE(ui.shown.isEmpty()) << at << ui.lastText().toStdString();
        EXPECT_EQ(snapshot(), c.end) << at;
        EXPECT_EQ(leftovers(), left) << at;
    }
}

// What the program's previous version did to bring the archive's files
// into the folder, a call at a time: its journal written whole, the folders
// made, a copy made beside each target (".restore-XXXXXXXX"), each original
// kept aside by a second link (".orig") as its copy was renamed over it,
// the journal's state made done, the kept originals removed, the journal
// removed. Returns the calls, and the one that made the state done.
std::vector<std::function<void()>> PreviousVersionSwap(const QString& tik, std::size_t& done) {
    struct Item {
        QString rel, copy;
        bool replaces;
    };
    std::vector<Item> items;
    QByteArray journal = "KEM-RESTORE-SWAP 1\nU\nF PDF\nF PDF/2025makor\n";
    int n = 0;
    for (auto it = kArchived.begin(); it != kArchived.end(); ++it) {
        const QString copy = QStringLiteral(".restore-Prev%1").arg(++n, 4, 10, QLatin1Char('0'));
        items.push_back({it.key(), copy, kLive.contains(it.key())});
        journal += QByteArray(items.back().replaces ? "R " : "N ") + it.key().toUtf8() + '\t' + copy.toUtf8() + '\n';
    }
    journal += "E\n";
    auto host = [tik](const QString& rel) { return tik + u'/' + rel; };
    auto beside = [tik](const Item& i) { return tik + u'/' + QFileInfo(i.rel).path() + u'/' + i.copy; };
    std::vector<std::function<void()>> calls;
    calls.push_back([=] {
        QFile f(host(QStringLiteral(".restore.journal")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(journal);
    });
    for (const char* folder : {"PDF", "PDF/2025makor"})
        calls.push_back([=] { ASSERT_TRUE(QDir().mkdir(host(QLatin1String(folder)))); });
    for (const Item& i : items)
        calls.push_back([=] {
            QFile f(beside(i));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kArchived[i.rel]);
        });
    for (const Item& i : items) {
        if (i.replaces)
            calls.push_back([=] {
                ASSERT_EQ(::link(QFile::encodeName(host(i.rel)).constData(),
                                 QFile::encodeName(beside(i) + QStringLiteral(".orig")).constData()),
                          0);
            });
        calls.push_back([=] { ASSERT_EQ(::rename(QFile::encodeName(beside(i)).constData(), QFile::encodeName(host(i.rel)).constData()), 0); });
    }
    done = calls.size();
    calls.push_back([=] {
        QFile f(host(QStringLiteral(".restore.journal")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(qstrlen("KEM-RESTORE-SWAP 1\n"));
        f.write("D");
    });
    for (const Item& i : items)
        if (i.replaces) calls.push_back([=] { ASSERT_TRUE(QFile::remove(beside(i) + QStringLiteral(".orig"))); });
    calls.push_back([=] { ASSERT_TRUE(QFile::remove(host(QStringLiteral(".restore.journal")))); });
    return calls;
}

// A restore of the program's previous version cut off before each of its
// calls: the next entry recovers it by its journal, to the old folder or the
// restored one as that version would have, says so, and leaves nothing of
// it behind; a journal of that version that cannot be read stays, with every
// file beside it, and is named.
TEST_F(RestoreKill, ARestoreCutOffByThePreviousVersionIsRecoveredByItsJournal) {
    const Files before = kLive;
    // That version's swap removed nothing: the files and marks the archive
    // did not hold stay beside the restored ones.
    Files restored = kLive;
    for (auto it = kArchived.begin(); it != kArchived.end(); ++it) restored.insert(it.key(), it.value());
    const QString tik = TikHost();
    std::size_t done = 0;
    const auto calls = PreviousVersionSwap(tik, done);
    for (std::size_t cut = 0; cut <= calls.size(); ++cut) {
        setFolder(kLive);
        for (std::size_t c = 0; c < cut; ++c) calls[c]();
        if (HasFatalFailure()) return;
        const std::string at = "cut before call " + std::to_string(cut + 1) + " of " + std::to_string(calls.size()) + ": ";
        ui.shown.clear();
        nextStart();
        const Told told = ReadTold(ui);
        const Files after = snapshot();
        EXPECT_EQ(after, cut > done ? restored : before) << at << Described(after).toStdString() << " / "
                                                         << told.all.toStdString();
        EXPECT_FALSE(told.failed) << at << told.all.toStdString();
        if (told.before) { EXPECT_EQ(after, before) << at << told.all.toStdString(); }
        if (told.restored) { EXPECT_EQ(after, restored) << at << told.all.toStdString(); }
        if (cut > 0 && cut <= done) { EXPECT_TRUE(told.before) << at << told.all.toStdString(); }
        EXPECT_TRUE(leftovers().isEmpty()) << at << leftovers().join(u' ').toStdString();
    }

    // Its journal cut in the middle of a line: nothing is removed, all is named.
    setFolder(kLive);
    for (std::size_t c = 0; c < done; ++c) calls[c]();
    const QString journal = tik + QStringLiteral("/.restore.journal");
    {
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("KEM-RESTORE-SWAP 1\nU\nF PDF\nR 0001.hkm\t.rest");
    }
    const Files mixed = snapshot();
    const QStringList left = leftovers();
    ui.shown.clear();
    nextStart();
    EXPECT_FALSE(gMustChooseTik) << ui.lastText().toStdString();
    EXPECT_EQ(snapshot(), mixed);
    EXPECT_EQ(leftovers(), left);
    for (const QString& l : left) EXPECT_TRUE(ui.lastText().contains(l)) << l.toStdString() << " / " << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("גירסה קודמת"))) << ui.lastText().toStdString();
}

// A folder of the business file that is a link to another business file's
// folder, or out of the drive: the restore writes and removes nothing
// through it and says why; a restore killed in the middle whose folder was
// made a link since is not recovered through it, and is once the link is
// gone.
TEST_F(RestoreKill, ARestoreWritesNothingThroughAFolderLinkBelowTheBusinessFile) {
    makeArchive();
    const QString other = tikHost(QStringLiteral("0002"));
    QTemporaryDir outside;
    ASSERT_TRUE(QDir().mkpath(outside.filePath(QStringLiteral("PDF"))));
    // 0002's files, its folders and links by name, and what lies outside.
    auto otherFiles = [&] {
        Files out = FolderFiles(other);
        for (const QString& rel : QDir(other).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) out[rel];
        for (const QString& rel : QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            out[QStringLiteral("outside/") + rel];
        return out;
    };
    struct Case {
        const char* what;
        QString folder;  // of 0001
        QString to;
    };
    for (const Case& c : {Case{"PDF a link to 0002's", QStringLiteral("PDF"), QStringLiteral("../0002/PDF")},
                          Case{"PDF a link out of the drive", QStringLiteral("PDF"), outside.filePath(QStringLiteral("PDF"))},
                          Case{"tz a link to 0002's", QStringLiteral("tz"), QStringLiteral("../0002/tz")}}) {
        const std::string at = std::string(c.what) + ": ";
        setFolder(kLive);
        QDir(other).removeRecursively();
        drive.writeFile(QStringLiteral("C:\\kem_win\\0002\\PDF\\2025makor\\4001.pdf"), "0002's signed original");
        drive.writeFile(QStringLiteral("C:\\kem_win\\0002\\tz\\tz00012025.txt"), "0002's reminder");
        QDir(tikHost() + u'/' + c.folder).removeRecursively();
        ASSERT_TRUE(QFile::link(c.to, tikHost() + u'/' + c.folder));
        const Files live = snapshot(), others = otherFiles();
        ui.shown.clear();
        RunTheRestore();
        for (const MsgBoxRequest& r : ui.shown) EXPECT_NE(r.text, QStringLiteral("הקבצים שוחזרו בהצלחה")) << at;
        EXPECT_TRUE(ui.lastText().contains(WinPathFromHost(tikHost() + u'/' + c.folder))) << at << ui.lastText().toStdString();
        EXPECT_TRUE(ui.lastText().contains(QStringLiteral("לכן לא יבוצע שיחזור"))) << at << ui.lastText().toStdString();
        EXPECT_EQ(snapshot(), live) << at;
        EXPECT_EQ(otherFiles(), others) << at;
        EXPECT_TRUE(leftovers().isEmpty()) << at << leftovers().join(u' ').toStdString();
        QFile::remove(tikHost() + u'/' + c.folder);
    }

    setFolder(kLive);
    const Files before = snapshot();
    QDir(other).removeRecursively();
    drive.writeFile(QStringLiteral("C:\\kem_win\\0002\\PDF\\2025makor\\4001.pdf"), "0002's signed original");
    killWithTwoOriginalsAside();
    if (HasFatalFailure()) return;
    const QString pdf = tikHost() + QStringLiteral("/PDF"), aside = drive.root() + QStringLiteral("/PDF aside");
    ASSERT_TRUE(QDir().rename(pdf, aside));
    ASSERT_TRUE(QFile::link(QStringLiteral("../0002/PDF"), pdf));
    const Files others = otherFiles();
    const Told linked = enterFailing(0);
    EXPECT_TRUE(linked.failed) << linked.all.toStdString();
    EXPECT_TRUE(linked.all.contains(QStringLiteral("C:\\kem_win\\0001\\PDF"))) << linked.all.toStdString();
    EXPECT_EQ(otherFiles(), others);
    ASSERT_TRUE(QFile::remove(pdf));
    ASSERT_TRUE(QDir().rename(aside, pdf));
    checkFirstAndNext("the link gone: ", linked, before, restoredFiles());
}

} // namespace

// A restore into a business folder that several users share: every file it
// puts in place, and every folder it makes for them, is the folder group's
// to write whatever the user's umask.
TEST_F(RestoreKill, WhatARestorePutsInASharedBusinessFolderIsTheGroupsToWrite) {
    makeArchive();
    const auto mode = [](const QString& path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return unsigned(st.st_mode & 0777);
    };
    for (const mode_t mask : {mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(mask == 022 ? "umask 022" : "umask 077");
        setFolder(kLive);
        for (const QString& folder : {TikHost(), TikHost() + QStringLiteral("/tz")})
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0775), 0);
        const mode_t umaskBefore = ::umask(mask);
        ui.shown.clear();
        RunTheRestore();
        ::umask(umaskBefore);
        ASSERT_EQ(snapshot(), restoredFiles()) << ui.lastText().toStdString();
        for (auto it = kArchived.begin(); it != kArchived.end(); ++it)
            EXPECT_EQ(mode(TikHost() + u'/' + it.key()) & 0060u, 0060u) << it.key().toStdString();
        // The folders it makes: the group reads, writes and searches them.
        for (const char* folder : {"/PDF", "/PDF/2025makor"})
            EXPECT_EQ(mode(TikHost() + QLatin1String(folder)), (0777u & ~unsigned(mask)) | 0070u) << folder;
    }
}
