// A station's hold of its working folder and of its business file through
// the backup window, as other stations (child processes of this binary) see
// it; the backups that read other business files; where a backup's copy goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGlyphRun>
#include <QTextLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "backup/frmGibKemwin_Zip.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "backup/mdlIndexCopy.h"
#include "platform/DriveMap.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/mdlZip.h"
#include "shared/records.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"
#include "support/BusinessFile.h"
#include "support/ScriptedDialogs.h"
#include "support/StationChild.h"
#include "support/TikTestSupport.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace kem;
using namespace kem::test;

namespace {

bool IsHebrewLetter(QChar c) { return c >= QChar(0x05D0) && c <= QChar(0x05EA); }

// The characters of `line` as a right-to-left line of the program's font
// draws them, from its left (the marks of direction, which draw nothing,
// left out).
QString DrawnFromTheLeft(const QString& line) {
    QTextLayout layout(line, QApplication::font());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine row = layout.createLine();
    row.setLineWidth(100000);
    layout.endLayout();
    QList<std::pair<qreal, QChar>> drawn;
    for (int i = 0; i < line.size(); ++i) {
        if (line[i].category() == QChar::Other_Format) continue;
        const QList<QGlyphRun> glyphs = row.glyphRuns(i, 1);
        if (glyphs.isEmpty() || glyphs[0].positions().isEmpty()) continue;
        drawn.append({glyphs[0].positions()[0].x(), line[i]});
    }
    std::stable_sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QString text;
    for (const auto& [x, c] : drawn) text += c;
    return text;
}

class StationLocks : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTikState();
        ui.answering = YesToTheRestoreQuestion;
        put(QStringLiteral("0001"), QStringLiteral("0001.hkm"), "details");
        put(QStringLiteral("0001"), QStringLiteral("000125.klt"), QByteArray(5000, 'j'));
        put(QStringLiteral("0001"), QStringLiteral("000125m.hms"), "settings");
    }
    void TearDown() override {
        SetTikMaintenanceWaitForTests(0);
        CloseTikFiles();
    }
    QString root() const { return drive.root(); }
    QString host(const QString& win) const { return drive.host(win); }
    void put(const QString& tik, const QString& name, const QByteArray& bytes) {
        drive.writeFile(QStringLiteral("C:\\kem_win\\") + tik + u'\\' + QString(name).replace(u'/', u'\\'), bytes);
    }
    // Station 1 (C:\kem_win) enters business file 0001, as at start-up.
    void enter() {
        drive.writeFile(QStringLiteral("C:\\kem_win\\numfl"), QByteArray("000125").leftJustified(128, ' '));
        ASSERT_EQ(OpenCurrentTik(), TikEntry::Entered);
    }
    QStringList entries(const QString& archive) {
        QStringList names = ZipEntryNames(host(archive));
        names.sort();
        return names;
    }

    BusinessFile file{QStringLiteral("0001"), 2025};
    TempDrive& drive = file.drive();
    ScriptedInteraction ui;
    ScriptedDialogs dialogs;
    RecordingMainWindow main;
};

// The backup window closes the business file's files for its runs, but the
// station stays its own and stays in the file: another program finds
// station 1 taken, working in 0001, and cannot take 0001 for maintenance;
// closing the window goes on working in the same station.
TEST_F(StationLocks, TheBackupWindowKeepsTheStationAndItsBusinessFile) {
    enter();
    ASSERT_FALSE(gMustChooseTik) << ui.lastText().toStdString();
    QDir().mkpath(host(QStringLiteral("C:\\save")));
    auto* w = new frmGibKemwin_Zip;
    dialogs.answerSave(QStringLiteral("C:\\save\\x.zip"));
    w->RunBackup(1);
    ASSERT_TRUE(QFileInfo::exists(host(QStringLiteral("C:\\save\\0001_KEM.zip"))));
    const auto inTheWindow = [&](const char* after) {
        const Look look = LookFromAnotherStation(root(), QStringLiteral("0001"));
        EXPECT_FALSE(look.stationOneFree) << after;
        EXPECT_TRUE(look.working.contains(QStringLiteral("תחנה מספר 1 (C:\\kem_win)"))) << after << ": " << look.working.join(u' ').toStdString();
        EXPECT_FALSE(look.maintained) << after;
    };
    inTheWindow("after a backup");
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(3);
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
    inTheWindow("after a restore");

    ui.shown.clear();
    w->close();
    for (const MsgBoxRequest& r : ui.shown) EXPECT_FALSE(r.text.contains(QStringLiteral("אינך רשאי"))) << r.text.toStdString();
    EXPECT_EQ(main.programEnded, 0);
    EXPECT_TRUE(gNumflFile.isOpen());
    EXPECT_EQ(gTikNumber, QStringLiteral("0001"));
    EXPECT_FALSE(LookFromAnotherStation(root(), QStringLiteral("0001")).maintained);
}

// A backup of every business file, with 0002 held for maintenance by
// another station and a restore of 0003 cut off: the archive leaves both
// out and the user is told which and why; a folder is held while it is
// packed, so no station takes it for maintenance meanwhile. A backup of the
// current file whose restore was cut off is not made.
TEST_F(StationLocks, ABackupReadsNoBusinessFileUnderMaintenanceOrHalfRestored) {
    for (const char* tik : {"0002", "0003", "0004"}) {
        put(QString::fromLatin1(tik), QString::fromLatin1(tik) + QStringLiteral(".hkm"), "details");
        put(QString::fromLatin1(tik), QString::fromLatin1(tik) + QStringLiteral("25.klt"), "journal");
    }
    put(QStringLiteral("0003"), QStringLiteral(".restore.journal"), "cut off");
    enter();
    SetTikMaintenanceWaitForTests(100);
    ChildStation other(root(), QStringLiteral("maintain 0002"));
    ASSERT_TRUE(other.ready()) << other.output().toStdString();
    QDir().mkpath(host(QStringLiteral("C:\\save")));
    frmGibKemwin_Zip w;
    // Once the packing has reached 0004, a station tries to take it.
    bool tried = false, takenWhilePacked = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (tried || !w.ItemList->path().contains(QStringLiteral("\\0004\\"))) return;
        tried = true;
        takenWhilePacked = LookFromAnotherStation(root(), QStringLiteral("0004")).maintained;
    });
    probe.start(0);
    dialogs.answerSave(QStringLiteral("C:\\save\\x.zip"));
    w.RunBackup(3);
    probe.stop();
    EXPECT_EQ(entries(QStringLiteral("C:\\save\\AllCompanies_KEM.zip")),
              (QStringList{"0001/0001.hkm", "0001/000125.klt", "0001/000125m.hms", "0004/0004.hkm", "0004/000425.klt"}));
    EXPECT_TRUE(tried);
    EXPECT_FALSE(takenWhilePacked);
    QString told;
    for (const MsgBoxRequest& r : ui.shown) told += r.text + u'\n';
    EXPECT_TRUE(told.contains(QStringLiteral("התיקים הבאים לא נכללו בגיבוי"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("בתיק 0002 מתבצעת כעת פעולת תחזוקה"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("שיחזור של תיק 0003 נקטע"))) << told.toStdString();
    other.finish();

    // The current file's own restore cut off (in this window, say).
    put(QStringLiteral("0001"), QStringLiteral(".restore.journal"), "cut off");
    QFile::remove(host(QStringLiteral("C:\\kem_win\\gib\\2025")));
    ui.shown.clear();
    w.RunBackup(4);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("הגיבוי לא בוצע:\nשיחזור של תיק 0001 נקטע")))
        << ui.lastText().toStdString();
    EXPECT_TRUE(QDir(host(QStringLiteral("C:\\kem_win\\gib\\2025"))).isEmpty());
}

// Form-6111 codes copied from another business file's index: not from one
// another station maintains, nor from one whose restore was cut off (the
// user is told which and why, and this year's index stays as it was); from
// one that may be read, they are copied.
TEST_F(StationLocks, AnIndexOfAnotherBusinessFileIsReadOnlyWhenThatFileMayBeRead) {
    const auto index = [](std::int16_t code) {
        RecInd r{};
        r.type.set(QStringLiteral("1"));
        r.code6111 = code;
        return QByteArray(reinterpret_cast<const char*>(&r), sizeof r);
    };
    put(QStringLiteral("0001"), QStringLiteral("000125.ind"), index(0));
    for (const char* tik : {"0002", "0003", "0004"})
        put(QString::fromLatin1(tik), QString::fromLatin1(tik) + QStringLiteral("25.ind"), index(1234));
    put(QStringLiteral("0003"), QStringLiteral(".restore.journal"), "cut off");
    enter();
    SetTikMaintenanceWaitForTests(100);
    ChildStation other(root(), QStringLiteral("maintain 0002"));
    ASSERT_TRUE(other.ready()) << other.output().toStdString();
    const auto code = [&] {
        RecInd r{};
        const QByteArray bytes = drive.readFile(QStringLiteral("C:\\kem_win\\0001\\000125.ind"));
        std::memcpy(&r, bytes.constData(), std::min(sizeof r, std::size_t(bytes.size())));
        return r.code6111;
    };
    const struct {
        const char* tik;
        const char* told;
    } cases[] = {
        {"0002", "בתיק 0002 מתבצעת כעת פעולת תחזוקה בתחנה אחרת: תחנה מספר 4 (C:\\kem_win\\tt03)\r\nלא הועתקו קודים של טופס 6111"},
        {"0003", "שיחזור של תיק 0003 נקטע באמצעו"},
        {"0004", "בוצע!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tik);
        ui.shown.clear();
        dialogs.answerOpen(QStringLiteral("C:\\kem_win\\") + QLatin1String(c.tik) + u'\\' + QLatin1String(c.tik) +
                           QStringLiteral("25.ind"));
        HaatakatKodim6111_Other();
        EXPECT_TRUE(ui.lastText().startsWith(QString::fromUtf8(c.told))) << ui.lastText().toStdString();
        EXPECT_EQ(code(), std::strcmp(c.tik, "0004") == 0 ? 1234 : 0);
    }
    other.finish();
}

// The stations' lock file of a business file is theirs: a backup never
// carries it (also when a maintenance killed in the middle left it naming a
// station), and a restore from an archive that holds one keeps the file the
// stations hold, so that a station in the file is still seen there.
TEST_F(StationLocks, ABackupNeverCarriesTheStationsLockFileNorDoesARestoreReplaceIt) {
    put(QStringLiteral("0001"), QStringLiteral("0001.lck"), "C:\\kem_win\\tt03");
    enter();
    QDir().mkpath(host(QStringLiteral("C:\\save")));
    frmGibKemwin_Zip w;
    for (const int kind : {1, 3}) {
        dialogs.answerSave(QStringLiteral("C:\\save\\x.zip"));
        w.RunBackup(kind);
    }
    for (const char* archive : {"C:\\save\\0001_KEM.zip", "C:\\save\\AllCompanies_KEM.zip"})
        EXPECT_EQ(entries(QString::fromLatin1(archive)),
                  (QStringList{"0001/0001.hkm", "0001/000125.klt", "0001/000125m.hms"}));

    QTemporaryDir made;
    for (const char* name : {"0001/0001.hkm", "0001/0001.lck"}) {
        QDir().mkpath(made.filePath(QStringLiteral("0001")));
        QFile f(made.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("from an older archive");
    }
    ASSERT_TRUE(ZipFileList(made.path(), {QStringLiteral("0001/0001.hkm"), QStringLiteral("0001/0001.lck")},
                            host(QStringLiteral("C:\\save\\old.zip"))));
    const QByteArray lck = QFile::encodeName(host(QStringLiteral("C:\\kem_win\\0001\\0001.lck")));
    const auto inode = [&] {
        struct stat st {};
        return ::stat(lck.constData(), &st) == 0 ? st.st_ino : 0;
    };
    const auto before = inode();
    dialogs.answerOpen(QStringLiteral("C:\\save\\old.zip"));
    w.RunRestore(3);
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
    EXPECT_EQ(drive.readFile(QStringLiteral("C:\\kem_win\\0001\\0001.hkm")), QByteArray("from an older archive"));
    EXPECT_EQ(inode(), before) << "the lock file was replaced";
    EXPECT_FALSE(LookFromAnotherStation(root(), QStringLiteral("0001")).maintained);
}

// The copy of a backup goes where the user keeps it: the dialog opens
// outside temp, temp itself (in any letter case) is refused, a backup of
// the name already there is replaced only when the user says so, and the
// message says what was done.
TEST_F(StationLocks, ABackupIsCopiedOutOfTempAndReplacesAKeptOneOnlyWhenAsked) {
    enter();
    drive.writeFile(QStringLiteral("C:\\gibuy\\0001_KEM.zip"), "the backup of last week");
    QDir().mkpath(host(QStringLiteral("C:\\other")));
    frmGibKemwin_Zip w;
    dialogs.answerSave(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip"));
    dialogs.answerSave(QStringLiteral("C:\\KEM_WIN\\Temp\\x.zip"));
    dialogs.answerSave(QStringLiteral("C:\\gibuy\\0001_KEM.zip"));
    dialogs.answerSave(QStringLiteral("C:\\other\\0001_KEM.zip"));
    ui.answer(kMsgOk);
    ui.answer(kMsgOk);
    ui.answer(kMsgNo);  // not in place of last week's
    w.RunBackup(1);
    ASSERT_EQ(dialogs.saveRequests.size(), 4);
    EXPECT_FALSE(dialogs.saveRequests[0].initDir.contains(QStringLiteral("temp"), Qt::CaseInsensitive))
        << dialogs.saveRequests[0].initDir.toStdString();
    ASSERT_GE(ui.shown.size(), 4);
    for (int i : {0, 1})
        EXPECT_TRUE(ui.shown[i].text.startsWith(QStringLiteral("לא ניתן לשמור את הגיבוי בתיקיה ") +
                                               LeftToRightPath(QStringLiteral("C:\\kem_win\\temp"))))
            << ui.shown[i].text.toStdString();
    EXPECT_EQ(ui.shown[2].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(ui.shown[2].text.contains(QStringLiteral("C:\\gibuy\\0001_KEM.zip"))) << ui.shown[2].text.toStdString();
    EXPECT_EQ(drive.readFile(QStringLiteral("C:\\gibuy\\0001_KEM.zip")), QByteArray("the backup of last week"));
    EXPECT_EQ(entries(QStringLiteral("C:\\other\\0001_KEM.zip")).size(), 3);
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקובץ C:\\kem_win\\temp\\0001_KEM.zip\nהועתק לנתיב שנבחר\nC:\\other\\0001_KEM.zip"));

    // Replaced when the user says so, and told so; what was copied out
    // stays through the next run.
    ui.shown.clear();
    dialogs.answerSave(QStringLiteral("C:\\gibuy\\0001_KEM.zip"));
    ui.answer(kMsgYes);
    w.RunBackup(1);
    EXPECT_EQ(entries(QStringLiteral("C:\\gibuy\\0001_KEM.zip")).size(), 3);
    EXPECT_TRUE(ui.lastText().endsWith(QStringLiteral("C:\\gibuy\\0001_KEM.zip\nבמקום הקובץ הקודם באותו שם")))
        << ui.lastText().toStdString();
    w.RunBackup(3);  // cancelled copy; temp emptied
    EXPECT_EQ(entries(QStringLiteral("C:\\other\\0001_KEM.zip")).size(), 3);
    EXPECT_EQ(entries(QStringLiteral("C:\\gibuy\\0001_KEM.zip")).size(), 3);
}

// A restore of the whole folder asks before it replaces anything, naming
// the archive, its date and the files of the business file it replaces;
// answered No (its default) it replaces nothing. While another station
// works in the file it is refused before an archive is chosen.
TEST_F(StationLocks, ARestoreAsksBeforeItReplacesAndIsRefusedBeforeTheDialog) {
    enter();
    QDir().mkpath(host(QStringLiteral("C:\\save")));
    frmGibKemwin_Zip w;
    dialogs.answerSave(QStringLiteral("C:\\save\\x.zip"));
    w.RunBackup(1);
    const QString archive = QStringLiteral("C:\\save\\0001_KEM.zip");
    ASSERT_TRUE(QFileInfo::exists(host(archive)));
    put(QStringLiteral("0001"), QStringLiteral("000125.klt"), "later work");
    ui.answering = nullptr;
    ui.shown.clear();
    dialogs.answerOpen(archive);
    // What the window shows under the question.
    QString underTheQuestion;
    ui.whileShown = [&](const MsgBoxRequest&) {
        for (const PathLabel* label : w.findChildren<PathLabel*>()) underTheQuestion += label->path() + u'\n';
    };
    w.RunRestore(3);
    ui.whileShown = nullptr;
    ASSERT_EQ(ui.shown.size(), 1);
    const MsgBoxRequest& asked = ui.shown[0];
    EXPECT_EQ(asked.buttons, MsgButtons::YesNo);
    EXPECT_EQ(asked.defaultButton, 1);
    EXPECT_TRUE(asked.text.startsWith(QStringLiteral("האם לשחזר את תיק 0001 מהגיבוי"))) << asked.text.toStdString();
    const QDateTime made = QFileInfo(host(archive)).lastModified();
    for (const QString& named : {archive, made.toString(QStringLiteral("dd/MM/yyyy")), made.toString(QStringLiteral("HH:mm")),
                                 QStringLiteral("C:\\kem_win\\0001\\000125.klt"),
                                 QStringLiteral("C:\\kem_win\\0001\\0001.hkm")})
        EXPECT_TRUE(asked.text.contains(named)) << named.toStdString() << " / " << asked.text.toStdString();
    // Read from the right, the question mark ends the question: drawn at
    // the left end of its line beside the question's last word, not beside
    // a path or a date that reads left to right.
    EXPECT_TRUE(asked.text.contains(u'?'));
    for (const QString& line : asked.text.split(u'\n'))
        if (line.contains(u'?')) {
            const QString drawn = DrawnFromTheLeft(line);
            EXPECT_TRUE(drawn.size() > 1 && drawn[0] == u'?' && IsHebrewLetter(drawn[1])) << drawn.toStdString();
        }
    // No path of the folder the restore unpacks into, in the question or
    // in the window under it (which names the last file unpacked).
    EXPECT_FALSE(underTheQuestion.trimmed().isEmpty());
    for (const QString& shown : {asked.text, underTheQuestion})
        EXPECT_FALSE(shown.contains(QStringLiteral("\\temp\\"), Qt::CaseInsensitive)) << shown.toStdString();
    EXPECT_EQ(drive.readFile(QStringLiteral("C:\\kem_win\\0001\\000125.klt")), QByteArray("later work"));

    // Another station in the file: no dialog, and the box names it.
    SetTikMaintenanceWaitForTests(100);
    ChildStation other(root(), QStringLiteral("stay 0001"));
    ASSERT_TRUE(other.ready()) << other.output().toStdString();
    ui.shown.clear();
    dialogs.openRequests.clear();
    dialogs.answerOpen(archive);
    w.RunRestore(3);
    EXPECT_TRUE(dialogs.openRequests.isEmpty());
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("עובדים כעת בתחנות נוספות:\nתחנה מספר 4 (C:\\kem_win\\tt03)")))
        << ui.lastText().toStdString();
    // A click on the restore again while the refusal is pending (the lock is
    // waited for, events running) starts no second restore once it is told:
    // the click waits in the queue for the first events the restore runs.
    w.show();
    VsGrid* restores = w.findChild<VsGrid*>(QStringLiteral("vsUnzipVelk"));
    ASSERT_NE(restores, nullptr);
    ui.shown.clear();
    SetTikMaintenanceWaitForTests(1500);
    const QPoint at = restores->visualRect(restores->model()->index(3, 0)).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(restores->viewport(),
                                    new QMouseEvent(type, at, restores->viewport()->mapToGlobal(at), Qt::LeftButton,
                                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                    Qt::NoModifier));
    w.RunRestore(3);
    SetTikMaintenanceWaitForTests(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.shown.size(), 1) << ui.lastText().toStdString();
    EXPECT_TRUE(dialogs.openRequests.isEmpty());
    other.finish();
    EXPECT_EQ(drive.readFile(QStringLiteral("C:\\kem_win\\0001\\000125.klt")), QByteArray("later work"));
}

// A restore killed while it unpacks its archive into the station's temp:
// the next entry at the station removes the unpacked copy.
TEST_F(StationLocks, AnArchiveUnpackedByARestoreKilledIsRemovedAtTheNextEntry) {
    QDir().mkpath(host(QStringLiteral("C:\\save")));
    {
        frmGibKemwin_Zip w;
        dialogs.answerSave(QStringLiteral("C:\\save\\x.zip"));
        w.RunBackup(1);
    }
    QProcess child;
    StartStation(child, root(), QStringLiteral("restore"), "StationLocksChild.RestoresUntilUnpacking");
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
    const QString temp = host(QStringLiteral("C:\\kem_win\\temp"));
    const auto unpacked = [&] {
        return QDir(temp).entryList({QStringLiteral("restore-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    ASSERT_EQ(unpacked().size(), 1);
    enter();
    EXPECT_TRUE(unpacked().isEmpty()) << unpacked().join(u' ').toStdString();
}

// The station that restores business file 0001 from C:\save\0001_KEM.zip and
// is killed once the first file is unpacked.
TEST(StationLocksChild, RestoresUntilUnpacking) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    DriveMap::useRootForTests(root);
    ResetTikState();
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\"));
    UseBusinessFile(QStringLiteral("0001"), 2025);
    gShnatMas = QStringLiteral("2025");
    gShnatMasNum = 2025;
    ScriptedInteraction ui;
    ScriptedDialogs dialogs;
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    frmGibKemwin_Zip w;
    QTimer kill;
    QObject::connect(&kill, &QTimer::timeout, [&] {
        if (w.ItemList->path().startsWith(QStringLiteral("0001\\"))) ::kill(::getpid(), SIGKILL);
    });
    kill.start(0);
    w.RunRestore(3);
    FAIL() << "not killed";
}

TEST(StationChild, Works) { StationChildWorks(); }

} // namespace
