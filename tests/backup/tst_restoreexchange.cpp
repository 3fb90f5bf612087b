// Another station user exchanges the business folders 0001 and 0002
// (renameat2 RENAME_EXCHANGE) while a restore of 0001 runs, and exchanges
// them back a few calls later, at every call of the restore in turn: the
// restore either stops with nothing changed and nothing of it left, or is
// whole in the folder it began in; 0002 is never touched; it never says it
// restored with its journal left; and the next entry of either business file
// finds nothing of the other's swap.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "FolderFiles.h"
#include "backup/frmGibKemwin_Zip.h"
#include "platform/DriveMap.h"
#include "shared/globals.h"
#include "shared/mdlZip.h"
#include "shared/restoreswap.h"
#include "shared/tikfiles.h"
#include "support/BusinessFile.h"
#include "support/CountedCalls.h"
#include "support/ScriptedDialogs.h"
#include "support/StationChild.h"
#include "support/TempDrive.h"
#include "support/TikTestSupport.h"

using namespace kem;
using namespace kem::test;

namespace {

const QString kArchive = QStringLiteral("C:\\save\\0001_KEM.zip");
const QString kRestored = QStringLiteral("הקבצים שוחזרו בהצלחה");

const Files kLive = {
    {"0001.hkm", QByteArray(8192, 'h')},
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
};
const Files kOther = {
    {"0002.hkm", QByteArray(8192, 'o')},
    {"000225.klt", QByteArray(3000, 'p')},
    {"000225.ind", "the other file's index"},
};

// The exchange: at the first call counted at or after gExchangeAt, and back
// gGap calls later.
QByteArray gFirst, gSecond;
long gExchangeAt = 0, gGap = 0, gBackAt = 0;
bool gExchanged = false, gBack = false;

void Exchange() {
    ASSERT_EQ(::syscall(SYS_renameat2, AT_FDCWD, gFirst.constData(), AT_FDCWD, gSecond.constData(), RENAME_EXCHANGE), 0);
}
void Tick() {
    if (gExchangeAt == 0) return;
    if (!gExchanged && gSteps >= gExchangeAt) {
        Exchange();
        gExchanged = true;
        gBackAt = gSteps + gGap;
    } else if (gExchanged && !gBack && gSteps >= gBackAt) {
        Exchange();
        gBack = true;
    }
}

// A folder's files and their first bytes, for a failure's message.
std::string Described(const Files& files) {
    QStringList out;
    for (auto it = files.begin(); it != files.end(); ++it)
        out << it.key() + QStringLiteral("=") + QString::fromUtf8(it.value().left(8));
    return out.join(u' ').toStdString();
}

class RestoreExchange : public ::testing::Test {
protected:
    void SetUp() override {
        gShnatMas = QStringLiteral("2025");
        gShnatMasNum = 2025;
        gFirst = QFile::encodeName(folder(QStringLiteral("0001")));
        gSecond = QFile::encodeName(folder(QStringLiteral("0002")));
        CountedCalls().seen = [](const char*, const char*, const char*) { Tick(); };
        CountedCalls().written = [](const char*) { Tick(); };
        CountedCalls().refuseUnlink = [](const char*) {
            Tick();
            return 0;
        };
        CountedCalls().mayFail = {};
        // The archive, of 0001.
        QTemporaryDir made;
        QStringList items;
        for (auto it = kArchived.begin(); it != kArchived.end(); ++it) {
            const QString path = made.filePath(QStringLiteral("0001/") + it.key());
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(it.value());
            items << QStringLiteral("0001/") + it.key();
        }
        QDir().mkpath(drive.host(QStringLiteral("C:\\save")));
        ASSERT_TRUE(ZipFileList(made.path(), items, drive.host(kArchive)));
    }
    void TearDown() override {
        gExchangeAt = 0;
        gWatchedFolder.clear();
        CloseTikFiles();
    }

    QString folder(const QString& tik) const { return HostPath(QStringLiteral("C:\\kem_win\\") + tik); }
    void setFolder(const QString& tik, const Files& files) {
        QDir(folder(tik)).removeRecursively();
        QDir().mkpath(folder(tik));
        for (auto it = files.begin(); it != files.end(); ++it)
            drive.writeFile(QStringLiteral("C:\\kem_win\\") + tik + u'\\' + QString(it.key()).replace(u'/', u'\\'),
                            it.value());
    }
    // What a restore leaves of itself: hidden names below the business
    // folders (its journal, copies, kept originals, marks), folders in temp.
    QStringList leftovers() const {
        QStringList out;
        for (const QString& tik : {QStringLiteral("0001"), QStringLiteral("0002")}) {
            QDirIterator it(folder(tik), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                if (it.next().contains(QStringLiteral("/."))) out << it.filePath();
        }
        const QString temp = drive.host(QStringLiteral("C:\\kem_win\\temp"));
        for (const QString& name : QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            out << temp + u'/' + name;
        return out;
    }
    // The restore of the whole folder as the window runs it, its question
    // answered Yes (by `answering` when given); the calls in the data root
    // counted. The calls made.
    long runRestore(const std::function<int(const MsgBoxRequest&)>& answering = {}) {
        ResetTikState();
        UseBusinessFile(QStringLiteral("0001"), 2025);
        gShnatMas = QStringLiteral("2025");
        gShnatMasNum = 2025;
        ScriptedDialogs dialogs;
        dialogs.answerOpen(kArchive);
        ui.shown.clear();
        ui.answering = answering ? answering : YesToTheRestoreQuestion;
        gWatchedFolder = QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win"))) + '/';
        gSteps = 0;
        {
            frmGibKemwin_Zip w;
            w.RunRestore(3);
        }
        gWatchedFolder.clear();
        return gSteps;
    }
    // The program started again at this station in business file `tik`.
    void nextStart(const QString& tik) {
        ResetTikState();
        UseBusinessFile(tik, 2025);
        drive.writeFile(QStringLiteral("C:\\kem_win\\numfl"), (tik + "25").toLatin1().leftJustified(128, ' '));
        ASSERT_NE(OpenCurrentTik(), TikEntry::Ended);
        CloseTikFiles();
    }

    BusinessFile file{QStringLiteral("0001"), 2025};
    TempDrive& drive = file.drive();
    ScriptedInteraction ui;
    KeptCountedCalls kept;
};

TEST_F(RestoreExchange, TheFoldersExchangedAtAnyCallLeaveTheRestoreWholeOrUndoneInTheFolderItBeganIn) {
    setFolder(QStringLiteral("0001"), kLive);
    setFolder(QStringLiteral("0002"), kOther);
    const long steps = runRestore();
    ASSERT_TRUE(ui.shown.last().text == kRestored) << ui.lastText().toStdString();
    ASSERT_EQ(FolderFiles(folder(QStringLiteral("0001"))), kArchived);
    ASSERT_GT(steps, 20);
    int whole = 0, undone = 0, moved = 0;
    for (long gap : {1L, 4L, 16L}) {
        for (long n = 1; n <= steps; ++n) {
            const std::string at = "exchanged at call " + std::to_string(n) + ", back " + std::to_string(gap) + " later: ";
            setFolder(QStringLiteral("0001"), kLive);
            setFolder(QStringLiteral("0002"), kOther);
            nextStart(QStringLiteral("0001"));
            gExchangeAt = n;
            gGap = gap;
            gExchanged = gBack = false;
            runRestore();
            gExchangeAt = 0;
            if (gExchanged && !gBack) Exchange();
            QStringList texts;
            for (const MsgBoxRequest& r : ui.shown) texts << r.text;
            const std::string said = texts.join(QStringLiteral(" / ")).toStdString();
            const Files first = FolderFiles(folder(QStringLiteral("0001")));
            const bool restored = texts.contains(kRestored);
            const Files second = FolderFiles(folder(QStringLiteral("0002")));
            EXPECT_TRUE(second == kOther) << at << Described(second) << " / " << said;
            if (restored) {
                ++whole;
                EXPECT_TRUE(first == kArchived) << at << Described(first) << " / " << said;
            } else {
                ++undone;
                moved += said.find("הוזזה או הוחלפה") != std::string::npos;
                EXPECT_TRUE(first == kLive) << at << Described(first) << " / " << said;
            }
            EXPECT_EQ(leftovers(), QStringList()) << at << said;
            // The next entry of each finds nothing to finish or undo.
            for (const QString& tik : {QStringLiteral("0001"), QStringLiteral("0002")})
                EXPECT_FALSE(SwapPending(folder(tik) + QStringLiteral("/.restore.journal"))) << at << tik.toStdString();
            ui.shown.clear();
            nextStart(QStringLiteral("0001"));
            EXPECT_TRUE(FolderFiles(folder(QStringLiteral("0001"))) == first) << at << ui.lastText().toStdString();
            EXPECT_EQ(FinishInterruptedSwap(folder(QStringLiteral("0002")) + QStringLiteral("/.restore.journal")).kind,
                      SwapRecovery::Kind::None)
                << at;
            EXPECT_TRUE(FolderFiles(folder(QStringLiteral("0002"))) == kOther) << at;
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(whole, 0);
    EXPECT_GT(undone, 0);
    // Some found the folder's name another's before saying done.
    EXPECT_GT(moved, 0);
}

// The folders stand exchanged from the restore's Yes until its lock of the
// business file is opened by the name 0001: the lock file is made and
// locked in the other's folder, and the names are back before anything
// else, so that the swap would work in 0001 while a station entering 0001
// finds nothing in its way. The restore refuses with nothing changed; with
// no exchange it is whole, and another station cannot enter 0001 or hold it
// alone while the swap runs.
TEST_F(RestoreExchange, ALockTakenWhileTheFoldersStandExchangedHoldsNothingAndTheRestoreRefuses) {
    for (const bool exchange : {false, true}) {
        SCOPED_TRACE(exchange ? "exchanged while the lock is taken" : "no exchange");
        setFolder(QStringLiteral("0001"), kLive);
        setFolder(QStringLiteral("0002"), kOther);
        nextStart(QStringLiteral("0001"));
        bool exchanged = false, back = false, probed = false;
        Look look;
        CountedCalls().written = {};
        CountedCalls().refuseUnlink = {};
        CountedCalls().seen = [&](const char* call, const char* path, const char*) {
            const QString at = QFile::decodeName(path ? path : "");
            if (exchanged && !back && QLatin1String(call) == QLatin1String("open") &&
                at.endsWith(QStringLiteral("/0001/0001.lck"))) {
                Exchange();  // its folder found already: the lock file is the other's
                back = true;
            } else if (!probed && at.contains(QStringLiteral("/.restore"))) {
                // The swap's first look at its journal: the business file is
                // held alone now.
                probed = true;
                look = LookFromAnotherStation(drive.root(), QStringLiteral("0001"));
            }
        };
        runRestore([&](const MsgBoxRequest& r) {
            const int a = YesToTheRestoreQuestion(r);
            if (a >= 0 && exchange && !exchanged) {
                Exchange();
                exchanged = true;
            }
            return a;
        });
        CountedCalls().seen = {};
        if (exchanged && !back) Exchange();
        QStringList texts;
        for (const MsgBoxRequest& r : ui.shown) texts << r.text;
        const std::string said = texts.join(QStringLiteral(" / ")).toStdString();
        const Files first = FolderFiles(folder(QStringLiteral("0001")));
        EXPECT_TRUE(FolderFiles(folder(QStringLiteral("0002"))) == kOther) << said;
        if (probed) {
            EXPECT_FALSE(look.entered) << said;
            EXPECT_FALSE(look.maintained) << said;
        }
        if (exchange) {
            EXPECT_TRUE(back);
            EXPECT_FALSE(texts.contains(kRestored)) << said;
            EXPECT_NE(said.find("הוזזה או הוחלפה"), std::string::npos) << said;
            EXPECT_NE(said.find("לא שוחזר אף קובץ"), std::string::npos) << said;
            EXPECT_TRUE(first == kLive) << Described(first);
        } else {
            EXPECT_TRUE(probed);
            EXPECT_TRUE(texts.contains(kRestored)) << said;
            EXPECT_TRUE(first == kArchived) << Described(first);
        }
        EXPECT_EQ(leftovers(), QStringList()) << said;
        for (const QString& tik : {QStringLiteral("0001"), QStringLiteral("0002")})
            EXPECT_FALSE(SwapPending(folder(tik) + QStringLiteral("/.restore.journal"))) << tik.toStdString();
        ui.shown.clear();
        if (HasFailure()) return;
    }
}

} // namespace
