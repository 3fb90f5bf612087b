// The backup and restore window over a business file on a temporary drive.
#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <minizip/zip.h>

#include "backup/BackupFiles.h"
#include "backup/BackupWindows.h"
#include "backup/frmGibKemwin_Zip.h"
#include "shared/windowregistry.h"
#include "shell/MDIRashi.h"
#include "shell/mdlMavar.h"
#include "shared/mdlZip.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/VsGrid.h"
#include "platform/WrittenFile.h"
#include "shared/ComputerDate.h"
#include "issuing/records.h"
#include "shared/globals.h"
#include "support/BusinessFile.h"
#include "support/CountedCalls.h"
#include "support/HakzaaWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/TikLocks.h"
#include "support/TikTestSupport.h"

#include <QCheckBox>
#include <QLabel>

// Readable texts in failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace kem;
using namespace kem::test;

namespace {

class BackupWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTikState();
        ui.answering = YesToTheRestoreQuestion;
        put("0001.hkm", "details");
        put("000125.klt", QByteArray(5000, 'j'));
        put("000125m.hms", "settings");
        put("00012025.pzl", "6111");
        put("000124.klt", "last year");
        put("tz/tz00012025.txt", "reminder");
        file.drive().writeFile(QStringLiteral("C:\\kem_win\\0002\\0002.hkm"), "other file");
        w = new frmGibKemwin_Zip;
    }
    void TearDown() override { delete w.data(); }

    void put(const char* name, const QByteArray& bytes) {
        file.drive().writeFile(QStringLiteral("C:\\kem_win\\0001\\") + QString::fromLatin1(name).replace(u'/', u'\\'),
                               bytes);
    }
    QByteArray live(const char* name) {
        return file.drive().readFile(QStringLiteral("C:\\kem_win\\0001\\") +
                                     QString::fromLatin1(name).replace(u'/', u'\\'));
    }
    QString host(const QString& win) { return file.drive().host(win); }
    // A whole-file backup copied to C:\save (temp is emptied by every run).
    void backUpToSave() {
        QDir().mkpath(host(QStringLiteral("C:\\save")));
        dialogs.answerSave(QStringLiteral("C:\\save\\x.zip"));
        w->RunBackup(1);
        ASSERT_TRUE(QFileInfo::exists(host(QStringLiteral("C:\\save\\0001_KEM.zip"))));
    }
    // Every file of business file 0001 with its contents (but its lock file,
    // which the stations open to work in it).
    QMap<QString, QByteArray> snapshot() {
        QMap<QString, QByteArray> out;
        const QString folder = host(QStringLiteral("C:\\kem_win\\0001"));
        for (const QString& rel : FilesUnder(folder)) {
            if (rel == QLatin1String("0001.lck")) continue;
            QFile f(folder + u'/' + rel);
            f.open(QIODevice::ReadOnly);
            out.insert(rel, f.readAll());
        }
        return out;
    }

    // Every name in the business file's folder and in temp, hidden ones too.
    QStringList leftovers() {
        QStringList out;
        for (const char* folder : {"C:\\kem_win\\0001", "C:\\kem_win\\temp"}) {
            QDirIterator it(host(QString::fromLatin1(folder)), QDir::Files | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString name = it.next();
                if (name.contains(QStringLiteral(".restore")) || name.contains(QStringLiteral("/temp/")))
                    out << name;
            }
        }
        return out;
    }

    BusinessFile file{QStringLiteral("0001"), 2025};
    ScriptedInteraction ui;
    ScriptedDialogs dialogs;
    QPointer<frmGibKemwin_Zip> w;
};

TEST_F(BackupWindow, ListsNameTheFileAndYear) {
    EXPECT_EQ(w->vsZipVelk->TextMatrix(0, 0), QStringLiteral(" 1.  גיבוי נתונים של כל מחיצת תיק מספר 0001"));
    EXPECT_EQ(w->vsZipVelk->TextMatrix(3, 0), QStringLiteral(" 4.  גיבוי נתונים של התיק לשנת 2025"));
    EXPECT_EQ(w->vsUnzipVelk->TextMatrix(0, 0), QStringLiteral(" א.  שיחזור תיק 0001 לשנת מס 2025 מגיבוי 1 לעיל"));
    EXPECT_EQ(w->vsUnzipVelk->TextMatrix(4, 0), QStringLiteral(" ה.  שיחזור כל מחיצת תיק 0001 מגיבוי 3 לעיל"));
    EXPECT_TRUE(w->ZipFile->isHidden());
}

TEST_F(BackupWindow, WholeFileBackupPacksTheFolderAndCopiesTheArchiveToTheChosenFolder) {
    file.drive().writeFile(QStringLiteral("C:\\kem_win\\temp"), "a file named temp");
    QDir().mkpath(host(QStringLiteral("C:\\save")));
    dialogs.answerSave(QStringLiteral("C:\\save\\anything.zip"));
    w->RunBackup(1);
    const QString archive = host(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip"));
    ASSERT_TRUE(QFileInfo(archive).isFile());
    QStringList names = ZipEntryNames(archive);
    names.sort();
    EXPECT_EQ(names, (QStringList{"0001/0001.hkm", "0001/00012025.pzl", "0001/000124.klt", "0001/000125.klt",
                                  "0001/000125m.hms", "0001/tz/tz00012025.txt"}));
    ASSERT_EQ(dialogs.saveRequests.size(), 1);
    // Proposed outside temp, which the next run empties.
    EXPECT_EQ(dialogs.saveRequests[0].initDir, QStringLiteral("C:\\kem_win\\gib"));
    EXPECT_EQ(dialogs.saveRequests[0].fileName, QStringLiteral("0001_KEM.zip"));
    EXPECT_EQ(dialogs.saveRequests[0].filter, QStringLiteral("0001_KEM.zip|0001_KEM.zip"));
    EXPECT_EQ(QFile(host(QStringLiteral("C:\\save\\0001_KEM.zip"))).size(), QFileInfo(archive).size());
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("הקובץ C:\\kem_win\\temp\\0001_KEM.zip\nהועתק לנתיב שנבחר")));
    EXPECT_TRUE(w->vsZipVelk->isEnabled());

    // A second backup empties temp first; cancelling the copy says so.
    file.drive().writeFile(QStringLiteral("C:\\kem_win\\temp\\stale.dat"), "x");
    w->RunBackup(3);
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_FALSE(QFileInfo::exists(host(QStringLiteral("C:\\kem_win\\temp\\stale.dat"))));
    EXPECT_EQ(ZipEntryNames(host(QStringLiteral("C:\\kem_win\\temp\\AllCompanies_KEM.zip"))).size(), 7);
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא הועתק כל קובץ כי לחצת על ביטול"));
}

TEST_F(BackupWindow, AFolderNoDriveHoldsTakesTheArchiveUnderItsOwnPath) {
    // The dialog browses the whole machine: a folder that no drive of the
    // drive map holds comes back as the machine's own path.
    QTemporaryDir outside;
    dialogs.answerSave(outside.filePath(QStringLiteral("anything.zip")));
    w->RunBackup(1);
    const QString copy = outside.filePath(QStringLiteral("0001_KEM.zip"));
    ASSERT_TRUE(QFileInfo(copy).isFile()) << ui.lastText().toStdString();
    EXPECT_EQ(QFileInfo(copy).size(), QFileInfo(host(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip"))).size());
    EXPECT_TRUE(ui.lastText().endsWith(copy)) << ui.lastText().toStdString();
}

// While a backup packs and a restore unpacks, the window names each file as
// the program names it (C:\kem_win\... packed, 0001\... as the archive holds
// it unpacked), reading left to right in its
// right-to-left line; a long path is cut at its beginning and never widens
// the window, and its tool tip holds it whole.
TEST_F(BackupWindow, TheFileAtWorkIsNamedAsTheProgramNamesItWithoutWideningTheWindow) {
    const char* longName = "PDF/0001_4_1001_the_original_of_a_long_invoice_to_a_customer_with_a_long_name.pdf";
    put(longName, "pdf");
    w->resize(575, 445);
    w->show();
    QApplication::processEvents();
    const int width = w->width();
    QStringList paths, shown;
    bool widened = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!w || w->ItemList->isHidden()) return;
        widened |= w->width() > width || w->minimumSizeHint().width() > width ||
                   w->ItemList->fontMetrics().horizontalAdvance(w->ItemList->text()) > w->ItemList->contentsRect().width();
        const QString path = w->ItemList->toolTip();
        if (path.isEmpty() || (!paths.isEmpty() && paths.last() == path)) return;
        paths << path;
        shown << w->ItemList->text();
    });
    watch.start();
    backUpToSave();
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(3);
    watch.stop();
    ASSERT_EQ(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
    EXPECT_FALSE(widened);
    const QString packed = QStringLiteral("C:\\kem_win\\0001\\") + QString::fromLatin1(longName).replace(u'/', u'\\');
    EXPECT_TRUE(paths.contains(packed)) << paths.join(u'|').toStdString();
    // Packed, a file is named where it lies; unpacked, as the archive names
    // it (the folder it is unpacked into is the restore's own).
    bool unpacked = false;
    for (const QString& p : paths) {
        EXPECT_FALSE(p.contains(u'/')) << p.toStdString();
        EXPECT_TRUE(p.startsWith(QStringLiteral("C:\\kem_win\\0001\\")) || p.startsWith(QStringLiteral("0001\\")))
            << p.toStdString();
        unpacked |= p == QStringLiteral("0001\\") + QString::fromLatin1(longName).replace(u'/', u'\\');
    }
    EXPECT_TRUE(unpacked) << paths.join(u'|').toStdString();
    for (const QString& t : shown) {
        EXPECT_TRUE(t.startsWith(QChar(0x202A)) && t.endsWith(QChar(0x202C))) << t.toStdString();
        EXPECT_FALSE(t.contains(file.drive().root())) << t.toStdString();
    }
}

TEST_F(BackupWindow, AFolderTheArchiveCannotGoIntoIsRefusedInTheDialog) {
    QDir().mkpath(host(QStringLiteral("C:\\save")));
    dialogs.answerSave(QStringLiteral("C:\\nowhere\\x.zip"));
    dialogs.answerSave(QStringLiteral("C:\\save\\x.zip"));
    w->RunBackup(1);
    ASSERT_EQ(dialogs.saveRequests.size(), 2);
    bool refused = false;
    for (const MsgBoxRequest& r : ui.shown)
        refused |= r.text.startsWith(QStringLiteral("לא ניתן לכתוב בתיקיה ") + LeftToRightPath(QStringLiteral("C:\\nowhere\\")));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(QFileInfo::exists(host(QStringLiteral("C:\\save\\0001_KEM.zip"))));
}

// The save dialog, with something another user of the computer does in the
// shared temp folder while it waits.
class DialogsWhileWaiting : public ScriptedDialogs {
public:
    std::function<void()> whileOpen;
    bool saveFile(const FileDialogRequest& request, QString& path) override {
        if (whileOpen) whileOpen();
        return ScriptedDialogs::saveFile(request, path);
    }
};

// While the "where to copy" dialog waits, another user of the computer puts
// a link at the name of the "not copied" mark, or another archive (one of
// his, or a link to a file of this user) in place of the one built: the
// mark is put in place of the link, and only the archive this run built is
// copied.
TEST_F(BackupWindow, WhatAnotherUserPutsInTheSharedTempWhileTheDialogWaitsIsNeverFollowedOrCopied) {
    QTemporaryDir home;  // this user's own files
    const QString own = home.filePath(QStringLiteral("own"));
    const QString built = host(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip"));
    const QString mark = built + QStringLiteral(".notcopied");
    const QByteArray ownText("the user's own file");
    const QString hers = host(QStringLiteral("C:\\kem_win\\gib\\her_older.zip"));
    const struct {
        const char* what;
        std::function<void()> plant;
        bool copied;  // the backup is copied all the same
        bool toldReplaced;  // told that the archive's name no longer holds it
    } cases[] = {
        {"a link at the mark", [&] { ASSERT_TRUE(QFile::link(own, mark)); }, true, false},
        // A file of hers, as an older archive of hers in the shared backup
        // folder, renamed over the one built.
        {"a file of hers renamed over the archive",
         [&] {
             QDir().mkpath(QFileInfo(hers).path());
             QFile older(hers);
             ASSERT_TRUE(older.open(QIODevice::WriteOnly));
             older.write("PK an older archive of hers");
             older.close();
             ASSERT_TRUE(::rename(QFile::encodeName(hers).constData(), QFile::encodeName(built).constData()) == 0);
         },
         false, true},
        // The archive is shared with the folder's group: his bytes written
        // into the very file built.
        {"his bytes written into the archive",
         [&] {
             QFile into(built);
             ASSERT_TRUE(into.open(QIODevice::ReadWrite));
             ASSERT_TRUE(into.seek(into.size() / 2));
             into.write("another user's archive");
             into.close();
         },
         false, true},
        {"a link in the archive's place",
         [&] {
             ASSERT_TRUE(QFile::remove(built));
             ASSERT_TRUE(QFile::link(own, built));
         },
         false, false},
        {"another user's archive in its place",
         [&] {
             ASSERT_TRUE(QFile::remove(built));
             QFile other(built);
             ASSERT_TRUE(other.open(QIODevice::WriteOnly));
             other.write("PK another user's archive");
             other.close();
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(QFile::encodeName(built).constData(), 61002, 61002), 0);
             } else {
                 GTEST_SKIP() << "gives a file to another user: runs as root only";
             }
         },
         false, true},
    };
    QDir().mkpath(host(QStringLiteral("C:\\save")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ownText);
        f.close();
        QFile::remove(host(QStringLiteral("C:\\save\\0001_KEM.zip")));
        DialogsWhileWaiting waiting;
        waiting.whileOpen = c.plant;
        waiting.answerSave(QStringLiteral("C:\\save\\x.zip"));
        ui.shown.clear();
        w->RunBackup(1);
        if (HasFatalFailure() || IsSkipped()) return;
        QFile after(own);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), ownText) << "written through the link";
        const QByteArray copy = file.drive().readFile(QStringLiteral("C:\\save\\0001_KEM.zip"));
        EXPECT_NE(copy, ownText);
        EXPECT_FALSE(copy.contains("another user's archive"));
        EXPECT_FALSE(copy.contains("an older archive of hers"));
        EXPECT_EQ(!copy.isEmpty(), c.copied) << ui.lastText().toStdString();
        if (!c.copied)
            EXPECT_TRUE(ui.lastText().contains(QStringLiteral("לא ניתן להעתיק את הקובץ אל C:\\save\\0001_KEM.zip")))
                << ui.lastText().toStdString();
        EXPECT_EQ(ui.lastText().contains(NotAsWrittenText(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip"))),
                  c.toldReplaced)
            << ui.lastText().toStdString();
        QFile::remove(built);
        QFile::remove(mark);
    }
}

// The shared temp folder put as a link to this user's home: the backup
// removes and writes nothing there, and its message names the folder and
// why.
TEST_F(BackupWindow, ATempFolderThatIsALinkToTheHomeIsRefusedAndNamed) {
    QTemporaryDir home;
    {
        QFile f(home.filePath(QStringLiteral(".bashrc")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own file");
    }
    const QString temp = host(QStringLiteral("C:\\kem_win\\temp"));
    QDir(temp).removeRecursively();
    ASSERT_TRUE(QFile::link(home.path(), temp));
    QDir().mkpath(host(QStringLiteral("C:\\save")));
    dialogs.answerSave(QStringLiteral("C:\\save\\x.zip"));
    w->RunBackup(1);
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral(".bashrc")});
    QFile own(home.filePath(QStringLiteral(".bashrc")));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("the user's own file"));
    EXPECT_FALSE(QFileInfo::exists(host(QStringLiteral("C:\\save\\0001_KEM.zip"))));
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("C:\\kem_win\\temp: קישור או תיקייה שאינם של התוכנה")))
        << ui.lastText().toStdString();
}

// The restore with "temp" a link to the user's home stops before anything:
// no archive is asked for, nothing is made or unpacked there, no file of
// the business file changes, and the link is named.
TEST_F(BackupWindow, ARestoreWhoseTempIsALinkStopsBeforeAnythingAndNamesIt) {
    backUpToSave();
    const QMap<QString, QByteArray> before = snapshot();
    QTemporaryDir home;
    const QString temp = host(QStringLiteral("C:\\kem_win\\temp"));
    QDir(temp).removeRecursively();
    ASSERT_TRUE(QFile::link(home.path(), temp));
    dialogs.openRequests.clear();
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(3);
    EXPECT_TRUE(dialogs.openRequests.isEmpty());
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("C:\\kem_win\\temp: קישור או תיקייה שאינם של התוכנה")))
        << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("לכן לא יבוצע שיחזור"))) << ui.lastText().toStdString();
}

// A backup copied over an earlier one of the same name, each flush of the
// copy failing once (EIO and ENOSPC): the message tells what is on the disk.
// The copy's own flush leaves the earlier backup; the folder's flush after
// the rename leaves the new backup in its place, which is told, and the
// archive stays until the next backup finds it copied. The retry copies it.
TEST_F(BackupWindow, ABackupOverAnEarlierOneSaysWhatTheFailedFlushLeftInItsPlace) {
    const QString target = QStringLiteral("C:\\save\\0001_KEM.zip");
    const QString archive = host(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip"));
    const QByteArray earlier("the earlier backup");
    const QByteArray saveFolder = QFile::encodeName(host(QStringLiteral("C:\\save"))) + '/';
    const CountedCallHooks kept = CountedCalls();
    const auto backUp = [&](long failAt, int error) {
        file.drive().writeFile(target, earlier);
        ui.shown.clear();
        // An archive left uncopied is replaced by the new backup.
        if (FileExists(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip.notcopied"))) ui.answer(kMsgYes);
        ui.answer(kMsgYes);  // the earlier one in the chosen folder is replaced
        dialogs.answerSave(QStringLiteral("C:\\save\\x.zip"));
        FlushesFail(saveFolder, failAt, error);
        w->RunBackup(1);
        const long flushes = gFlushes;
        const bool failed = gFailed;
        FlushesSound(kept);
        EXPECT_EQ(failed, failAt > 0);
        return flushes;
    };
    const long flushes = backUp(0, 0);
    ASSERT_TRUE(ui.lastText().contains(QStringLiteral("הועתק לנתיב שנבחר"))) << ui.lastText().toStdString();
    ASSERT_GE(flushes, 2);  // the copy's and its folder's

    int inPlace = 0, kept0 = 0;
    for (const int error : {EIO, ENOSPC}) {
        for (long k = 1; k <= flushes; ++k) {
            SCOPED_TRACE(std::string(error == EIO ? "EIO" : "ENOSPC") + ", flush " + std::to_string(k) + " failing");
            backUp(k, error);
            QFile built(archive);
            ASSERT_TRUE(built.open(QIODevice::ReadOnly)) << "the archive is gone";
            const QByteArray bytes = built.readAll();
            const QByteArray there = file.drive().readFile(target);
            const QString told = ui.lastText();
            if (there == bytes) {
                ++inPlace;
                EXPECT_TRUE(told.startsWith(QStringLiteral("הגיבוי הועתק אל ") + target +
                                            QStringLiteral(" במקום הקובץ הקודם באותו שם")))
                    << told.toStdString();
                EXPECT_TRUE(told.contains(QStringLiteral("שמירת התיקיה בדיסק נכשלה"))) << told.toStdString();
            } else {
                ++kept0;
                EXPECT_EQ(there, earlier);
                EXPECT_TRUE(told.contains(QStringLiteral("לא ניתן להעתיק את הקובץ אל ") + target)) << told.toStdString();
                EXPECT_TRUE(told.contains(QStringLiteral("הקובץ הקודם באותו שם נשאר כפי שהיה"))) << told.toStdString();
            }
            EXPECT_TRUE(told.contains(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip נשאר במקומו"))) << told.toStdString();
            EXPECT_TRUE(FileExists(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip.notcopied")));

            // The next backup, nothing failing, is copied and told so.
            backUp(0, 0);
            EXPECT_TRUE(ui.lastText().contains(QStringLiteral("הועתק לנתיב שנבחר"))) << ui.lastText().toStdString();
            EXPECT_NE(file.drive().readFile(target), earlier);
        }
    }
    EXPECT_EQ(inPlace, 2) << "the folder's flush, once with each error";
    EXPECT_GT(kept0, 0);
}

// A backup copied under a name no earlier backup has, each flush of the
// copy failing once: the folder's flush after the rename leaves the new
// backup under its name, told as a copy in place whose flush failed (not as
// a copy that could not be made); the copy's own flush leaves no file there.
TEST_F(BackupWindow, ABackupUnderANewNameSaysWhatTheFailedFlushLeftThere) {
    const QString target = QStringLiteral("C:\\save\\0001_KEM.zip");
    const QString archive = host(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip"));
    QDir().mkpath(host(QStringLiteral("C:\\save")));
    const QByteArray saveFolder = QFile::encodeName(host(QStringLiteral("C:\\save"))) + '/';
    const CountedCallHooks kept = CountedCalls();
    const auto backUp = [&](long failAt, int error) {
        QFile::remove(host(target));
        ui.shown.clear();
        if (FileExists(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip.notcopied"))) ui.answer(kMsgYes);
        dialogs.answerSave(QStringLiteral("C:\\save\\x.zip"));
        FlushesFail(saveFolder, failAt, error);
        w->RunBackup(1);
        const long flushes = gFlushes;
        const bool failed = gFailed;
        FlushesSound(kept);
        EXPECT_EQ(failed, failAt > 0);
        return flushes;
    };
    const long flushes = backUp(0, 0);
    ASSERT_TRUE(ui.lastText().contains(QStringLiteral("הועתק לנתיב שנבחר"))) << ui.lastText().toStdString();
    ASSERT_GE(flushes, 2);

    int inPlace = 0, notThere = 0;
    for (const int error : {EIO, ENOSPC}) {
        for (long k = 1; k <= flushes; ++k) {
            SCOPED_TRACE(std::string(error == EIO ? "EIO" : "ENOSPC") + ", flush " + std::to_string(k) + " failing");
            backUp(k, error);
            QFile built(archive);
            ASSERT_TRUE(built.open(QIODevice::ReadOnly)) << "the archive is gone";
            const QString told = ui.lastText();
            if (QFileInfo::exists(host(target))) {
                ++inPlace;
                EXPECT_EQ(file.drive().readFile(target), built.readAll());
                EXPECT_TRUE(told.startsWith(QStringLiteral("הגיבוי הועתק אל ") + target + QStringLiteral(",")))
                    << told.toStdString();
                EXPECT_TRUE(told.contains(QStringLiteral("שמירת התיקיה בדיסק נכשלה"))) << told.toStdString();
            } else {
                ++notThere;
                EXPECT_TRUE(told.contains(QStringLiteral("לא ניתן להעתיק את הקובץ אל ") + target)) << told.toStdString();
                EXPECT_FALSE(told.contains(QStringLiteral("הקובץ הקודם באותו שם"))) << told.toStdString();
            }
            EXPECT_TRUE(told.contains(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip נשאר במקומו"))) << told.toStdString();
        }
    }
    EXPECT_EQ(inPlace, 2) << "the folder's flush, once with each error";
    EXPECT_GT(notThere, 0);
}

TEST_F(BackupWindow, AnArchiveThatCouldNotBeCopiedStaysUntilItIsCopiedOrReplaced) {
    // Something in the chosen folder stands where the copy would go.
    QDir().mkpath(host(QStringLiteral("C:\\save\\0001_KEM.zip")));
    dialogs.answerSave(QStringLiteral("C:\\save\\x.zip"));
    w->RunBackup(1);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("לא ניתן להעתיק את הקובץ אל C:\\save\\0001_KEM.zip")))
        << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("נשאר במקומו"))) << ui.lastText().toStdString();
    const QString archive = host(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip"));
    QFile built(archive);
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    const QByteArray bytes = built.readAll();
    built.close();

    // Other backups and restores empty temp of everything but it.
    w->RunBackup(3);
    w->RunRestore(3);
    EXPECT_FALSE(QFileInfo::exists(host(QStringLiteral("C:\\kem_win\\temp\\AllCompanies_KEM.zip"))));
    ASSERT_TRUE(QFileInfo::exists(archive));

    // The same backup asks before it builds another in its place.
    put("0001.hkm", "changed");
    ui.answer(kMsgNo);
    w->RunBackup(1);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("הגיבוי לא בוצע"))) << ui.lastText().toStdString();
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    EXPECT_EQ(built.readAll(), bytes);
    built.close();
    QDir().rmdir(host(QStringLiteral("C:\\save\\0001_KEM.zip")));
    ui.answer(kMsgYes);
    dialogs.answerSave(QStringLiteral("C:\\save\\x.zip"));
    w->RunBackup(1);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("הועתק לנתיב שנבחר"))) << ui.lastText().toStdString();
    // Copied, it is an archive of temp like any other: the next run removes it.
    w->RunBackup(3);
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_TRUE(QDir(host(QStringLiteral("C:\\kem_win\\temp"))).entryList({QStringLiteral("*.notcopied")}, QDir::Files).isEmpty());
}

TEST_F(BackupWindow, YearBackupGoesToTheYearsFolderAndClosesTheWindow) {
    w->RunBackup(4);
    const QString name = QStringLiteral("gib\\2025\\00012025_") +
                         ComputerDate().toString(QStringLiteral("dd_MM_yyyy")) + QStringLiteral(".zip");
    const QString archive = host(QStringLiteral("C:\\kem_win\\") + name);
    QStringList names = ZipEntryNames(archive);
    names.sort();
    EXPECT_EQ(names, (QStringList{"0001/0001.hkm", "0001/00012025.pzl", "0001/000125.klt", "0001/000125m.hms",
                                  "0001/tz/tz00012025.txt"}));
    ASSERT_FALSE(ui.shown.isEmpty());
    EXPECT_EQ(ui.shown.front().text, QStringLiteral("בוצע גיבוי לקבצי 2025\nשם ונתיב הקבץ הינו C:\\kem_win\\") + name);
    EXPECT_FALSE(w->isVisible());
}

// The moment the archive takes its name, another user renames a file of
// his over that name: the backup is told as not made, with the name, and
// his file is left where he put it (nothing of it removed, copied or taken
// for the backup).
TEST_F(BackupWindow, AnArchiveWhoseNameAnotherUserTakesAsItLandsIsNoBackup) {
    const QString yearName = QStringLiteral("00012025_") + ComputerDate().toString(QStringLiteral("dd_MM_yyyy")) +
                             QStringLiteral(".zip");
    const struct {
        int kind;
        QString archive;  // where the archive is given its name
    } cases[] = {{1, QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip")},
                 {4, QStringLiteral("C:\\kem_win\\gib\\2025\\") + yearName}};
    QDir().mkpath(host(QStringLiteral("C:\\save")));
    const QString his = host(QStringLiteral("C:\\his.zip"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        QFile f(his);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK his archive");
        f.close();
        dialogs.saveRequests.clear();
        dialogs.answerSave(QStringLiteral("C:\\save\\x.zip"));
        ui.shown.clear();
        {
            KeptCountedCalls kept;
            WhenItLands(QFile::encodeName(host(QStringLiteral("C:\\kem_win"))) + '/',
                        QFile::encodeName(c.archive.mid(c.archive.lastIndexOf(u'\\')).replace(u'\\', u'/')),
                        QFile::encodeName(his), HisTurn::RenamedOver);
            w->RunBackup(c.kind);
        }
        ASSERT_EQ(gHisTurns, 1) << "his file was put under the archive's name";
        EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("הגיבוי לא בוצע\n"))) << ui.lastText().toStdString();
        EXPECT_TRUE(ui.lastText().contains(NotAsWrittenText(c.archive))) << ui.lastText().toStdString();
        EXPECT_EQ(file.drive().readFile(c.archive), QByteArray("PK his archive")) << "his file is left as it stands";
        EXPECT_TRUE(dialogs.saveRequests.isEmpty()) << "nothing offered to copy";
        EXPECT_FALSE(QFileInfo::exists(host(QStringLiteral("C:\\save\\0001_KEM.zip"))));
        QFile::remove(host(c.archive));
    }
}

TEST_F(BackupWindow, NothingToBackUpIsSaid) {
    UseBusinessFile(QStringLiteral("0003"), 2025);
    QDir(host(QStringLiteral("C:\\kem_win\\0003"))).removeRecursively();
    w->RunBackup(1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא נמצאו כל נתונים לגיבוי שביקשת"));
    EXPECT_TRUE(dialogs.saveRequests.isEmpty());
}

TEST_F(BackupWindow, BackupThenRestoreGivesBackEveryFileByteForByte) {
    backUpToSave();
    const QMap<QString, QByteArray> before = snapshot();
    put("000125.klt", "changed");
    put("0001.hkm", "changed");
    QFile::remove(host(QStringLiteral("C:\\kem_win\\0001\\000124.klt")));
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(3);
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(dialogs.openRequests[0].filter, QStringLiteral("0001_KEM.zip|0001_KEM.zip"));
}

// The allocation register typed in after a restore is the restored one: the
// number shown is the backup's, and the number typed goes into the file the
// restore put in place.
TEST_F(BackupWindow, TheRegisterTypedInAfterARestoreIsTheRestoredOne) {
    TypeHakzaa(kHakzaaHesh, QStringLiteral("1001"), QStringLiteral("111111111"));
    backUpToSave();
    EXPECT_EQ(TypeHakzaa(kHakzaaHesh, QStringLiteral("1001"), QStringLiteral("222222222")), QStringLiteral("111111111"));
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(3);
    ASSERT_EQ(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
    EXPECT_EQ(TypeHakzaa(kHakzaaHesh, QStringLiteral("1001"), QStringLiteral("333333333")), QStringLiteral("111111111"))
        << "the register shown is the one the restore replaced";
    const QByteArray hkz = live("000125.hkz");
    ASSERT_EQ(hkz.size(), int(sizeof(RecHkz)));
    RecHkz entry;
    std::memcpy(static_cast<void*>(&entry), hkz.constData(), sizeof entry);
    EXPECT_EQ(entry.allocation.str().trimmed(), QStringLiteral("333333333"));
}

TEST_F(BackupWindow, AFileThatCannotBeReplacedLeavesTheWholeFolderAsItWas) {
    backUpToSave();
    put("0001.hkm", "changed");
    put("000125.klt", "changed");
    QFile::remove(host(QStringLiteral("C:\\kem_win\\0001\\000124.klt")));
    // The settings file cannot be replaced: something else stands in its place.
    QFile::remove(host(QStringLiteral("C:\\kem_win\\0001\\000125m.hms")));
    QDir().mkpath(host(QStringLiteral("C:\\kem_win\\0001\\000125m.hms")));
    const auto before = snapshot();
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(3);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לא ניתן להחליף את הקובץ "))) << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().endsWith(QStringLiteral("לכן לא יבוצע שיחזור")));
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
    EXPECT_TRUE(w->vsUnzipVelk->isEnabled());

    // With the obstacle gone the same archive restores every file.
    QDir().rmdir(host(QStringLiteral("C:\\kem_win\\0001\\000125m.hms")));
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(3);
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
    EXPECT_EQ(live("0001.hkm"), QByteArray("details"));
    EXPECT_EQ(live("000124.klt"), QByteArray("last year"));
    EXPECT_EQ(live("000125m.hms"), QByteArray("settings"));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(BackupWindow, ARestoreWaitsForTheOtherStationsToLeaveTheFile) {
    backUpToSave();
    put("000125.klt", "changed");
    const auto before = snapshot();
    // Another station's program, in a process of its own: it holds its numfl
    // (naming this business file) and works in the business file.
    file.drive().writeFile(QStringLiteral("C:\\kem_win\\tt03\\numfl"), QByteArray("000125") + QByteArray(122, ' '));
    const QString lck = host(QStringLiteral("C:\\kem_win\\0001\\0001.lck"));
    QFile(lck).open(QIODevice::WriteOnly);
    const QByteArray lckPath = QFile::encodeName(lck);
    const QByteArray numflPath = QFile::encodeName(host(QStringLiteral("C:\\kem_win\\tt03\\numfl")));
    int ready[2], leave[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(leave), 0);
    const pid_t child = fork();
    if (child == 0) {
        const int a = ::open(lckPath.constData(), O_RDWR), b = ::open(numflPath.constData(), O_RDWR);
        SetTikLock(a, TikLockMode::Shared);
        ::flock(b, LOCK_EX);
        char c = 1;
        (void)!::write(ready[1], &c, 1);
        ::close(leave[1]);
        (void)!::read(leave[0], &c, 1);
        _exit(0);
    }
    ::close(leave[0]);
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(3);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("עובדים כעת בתחנות נוספות"))) << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("C:\\kem_win\\tt03"))) << ui.lastText().toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_TRUE(w->vsUnzipVelk->isEnabled());
    ::close(leave[1]);
    waitpid(child, nullptr, 0);

    // Once it has left, the restore goes ahead.
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(3);
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
    EXPECT_EQ(live("000125.klt"), QByteArray(5000, 'j'));
}

TEST_F(BackupWindow, TheRestoreLetsTheBusinessFileGoBeforeAnyMessageWaits) {
    backUpToSave();
    put("000125.klt", "changed");
    // While a box waits for the user, another station can take the business
    // file's lock (a lock of its own on the file, as another process has).
    const QByteArray lck = QFile::encodeName(host(QStringLiteral("C:\\kem_win\\0001\\0001.lck")));
    QStringList underLock;
    ui.whileShown = [&](const MsgBoxRequest& r) {
        if (!OtherStationCouldEnter(QFile::decodeName(lck))) underLock << r.text;
    };
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(3);
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
    // and when a file cannot be replaced
    QFile::remove(host(QStringLiteral("C:\\kem_win\\0001\\000125m.hms")));
    QDir().mkpath(host(QStringLiteral("C:\\kem_win\\0001\\000125m.hms")));
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(3);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לא ניתן להחליף את הקובץ "))) << ui.lastText().toStdString();
    EXPECT_TRUE(underLock.isEmpty()) << underLock.join(u'|').toStdString();
    ui.whileShown = {};
}

TEST_F(BackupWindow, OneYearRestoreTakesTheYearAndTheMultiYearFilesOnlyWhenTicked) {
    backUpToSave();
    put("000125.klt", "changed");
    put("000124.klt", "changed");
    put("0001.hkm", "changed");
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(0);
    EXPECT_EQ(live("000125.klt"), QByteArray(5000, 'j'));
    EXPECT_EQ(live("000124.klt"), QByteArray("changed"));
    EXPECT_EQ(live("0001.hkm"), QByteArray("changed"));
    w->chkRavshnati->setChecked(true);
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(0);
    EXPECT_EQ(live("0001.hkm"), QByteArray("details"));
    EXPECT_EQ(live("000124.klt"), QByteArray("changed"));
}

// What was made in the business file after its backup (the month's
// automatic run: headers, lines and movements of new documents; a new year
// opened; a signed document) goes with a whole-file restore (but an empty
// file, which no archive holds), and the
// question says how many files go and of which kinds; nothing outside the
// business file's folder is touched, and a No leaves all of it.
TEST_F(BackupWindow, AWholeRestoreLeavesExactlyTheArchivesFilesAndSaysWhatGoes) {
    backUpToSave();
    const QMap<QString, QByteArray> before = snapshot();
    put("000125m.hir", "transaction accounts 100-102");
    put("000125m.him", "their lines");
    put("000125m.tna", "their movements");
    put("000125.klt", "changed");
    put("000126.klt", "the new year's journal");
    put("000126m.kdd", "the new year's income codes");
    put("PDF/2025makor/100.pdf", "a signed document");
    // An empty file, which no archive holds (nor can tell it did not): kept.
    put("000125m.kdr", "");
    TempDrive& drive = file.drive();
    const QMap<QString, QByteArray> outside = {{QStringLiteral("C:\\kem_win\\0002\\0002.hkm"), "other file"},
                                               {QStringLiteral("C:\\kem_win\\0002\\000225m.hir"), "other's"},
                                               {QStringLiteral("C:\\kem_win\\hagdarot.kll"), "root's settings"},
                                               {QStringLiteral("C:\\kem_win\\tt01\\hagdarot.kll"), "station's"}};
    for (auto it = outside.begin(); it != outside.end(); ++it) drive.writeFile(it.key(), it.value());
    const QMap<QString, QByteArray> after = snapshot();

    // Answered No: nothing changes.
    ui.answering = {};
    ui.answer(kMsgNo);
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(3);
    EXPECT_EQ(snapshot(), after);

    ui.answering = YesToTheRestoreQuestion;
    ui.shown.clear();
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(3);
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
    QMap<QString, QByteArray> restored = before;
    restored.insert(QStringLiteral("000125m.kdr"), QByteArray());
    EXPECT_EQ(snapshot(), restored);
    for (auto it = outside.begin(); it != outside.end(); ++it) EXPECT_EQ(drive.readFile(it.key()), it.value()) << it.key().toStdString();
    QString question;
    for (const MsgBoxRequest& r : ui.shown)
        if (r.text.startsWith(QStringLiteral("האם לשחזר את תיק"))) question = r.text;
    EXPECT_TRUE(question.contains(QStringLiteral("קבצי התיק שאינם בגיבוי יימחקו מהתיק: 6 קבצים (כל קבצי שנת המס "
                                                 "2026, מסמכים ותנועותיהם)")))
        << question.toStdString();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

// A file another station saves in the business file while the question
// waits, which the archive does not hold, is not removed unasked: the
// restore stops, names it, and changes nothing.
TEST_F(BackupWindow, AFileMadeWhileTheQuestionWaitsStopsTheRestore) {
    backUpToSave();
    put("000125m.hir", "a document made since the backup");
    ui.answering = [this](const MsgBoxRequest& r) {
        if (!r.text.startsWith(QStringLiteral("האם לשחזר את תיק"))) return -1;
        put("000125m.him", "its lines, saved while the question waits");
        return kMsgYes;
    };
    const QMap<QString, QByteArray> asked = snapshot();
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(3);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("C:\\kem_win\\0001\\000125m.him")) &&
                ui.lastText().contains(QStringLiteral("לא שוחזר אף קובץ")))
        << ui.lastText().toStdString();
    QMap<QString, QByteArray> now = asked;
    now.insert(QStringLiteral("000125m.him"), "its lines, saved while the question waits");
    EXPECT_EQ(snapshot(), now);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

// A restore of one year takes out only that year's files the archive did
// not hold, and the business file's own only with the multi-year files.
TEST_F(BackupWindow, AOneYearRestoreRemovesOnlyItsYearsFilesTheArchiveDidNotHold) {
    backUpToSave();
    put("000125m.hir", "documents of 2025 made since");
    put("000124m.hir", "documents of 2024 made since");
    put("0001.6111", "a multi-year file made since");
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(0);
    ASSERT_EQ(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
    QMap<QString, QByteArray> now = snapshot();
    EXPECT_FALSE(now.contains(QStringLiteral("000125m.hir")));
    EXPECT_EQ(now.value(QStringLiteral("000124m.hir")), QByteArray("documents of 2024 made since"));
    EXPECT_EQ(now.value(QStringLiteral("0001.6111")), QByteArray("a multi-year file made since"));
    w->chkRavshnati->setChecked(true);
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(0);
    ASSERT_EQ(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
    now = snapshot();
    EXPECT_FALSE(now.contains(QStringLiteral("0001.6111")));
    EXPECT_EQ(now.value(QStringLiteral("000124m.hir")), QByteArray("documents of 2024 made since"));
}

// The marks of every station of the data root (the first station's in the
// root, the others' in tt01 to tt50) that speak for the restored files go
// with the restore, whichever station restores; another business file's
// marks and the stations' own files stay.
TEST_F(BackupWindow, EveryStationsMarkOfTheRestoredFilesGoesWithTheRestore) {
    backUpToSave();
    TempDrive& drive = file.drive();
    const QStringList gone = {QStringLiteral("C:\\kem_win\\000125.tnt"), QStringLiteral("C:\\kem_win\\tt01\\000125.tnt"),
                              QStringLiteral("C:\\kem_win\\tt50\\000125.tnt")};
    const QStringList stay = {QStringLiteral("C:\\kem_win\\tt01\\000225.tnt"), QStringLiteral("C:\\kem_win\\tt01\\numfl"),
                              QStringLiteral("C:\\kem_win\\tt51\\000125.tnt")};
    for (const QString& station : {QStringLiteral("C:\\kem_win\\"), QStringLiteral("C:\\kem_win\\tt01\\")}) {
        SCOPED_TRACE(station.toStdString());
        for (const QString& m : gone + stay) drive.writeFile(m, "a transfer cut off after the backup");
        SetCurrentFolder(station);
        dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
        w->RunRestore(3);
        EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
        for (const QString& m : gone) EXPECT_FALSE(QFileInfo::exists(host(m))) << m.toStdString();
        for (const QString& m : stay) EXPECT_TRUE(QFileInfo::exists(host(m))) << m.toStdString();
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
    }
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\"));
}

TEST_F(BackupWindow, AnArchiveOfAnotherFileOrACancelledChoiceChangesNothing) {
    QTemporaryDir other;
    QDir().mkpath(other.filePath(QStringLiteral("0002")));
    QFile f(other.filePath(QStringLiteral("0002/000225.klt")));
    f.open(QIODevice::WriteOnly);
    f.write("other");
    f.close();
    const QString archive = host(QStringLiteral("C:\\kem_win\\other.zip"));
    ASSERT_TRUE(ZipFileList(other.path(), {"0002/000225.klt"}, archive));
    const auto before = snapshot();

    dialogs.answerOpen(QStringLiteral("C:\\kem_win\\other.zip"));
    w->RunRestore(0);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("בקובץ שבחרת אין נתונים של תיק 0001")));
    w->RunRestore(3);  // no file chosen
    EXPECT_EQ(ui.lastText(), QString(QChar(0x200E)) + QStringLiteral(" לא נבחר קובץ\nלכן לא יבוצע שיחזור"));
    EXPECT_EQ(snapshot(), before);
}

// A window that keeps its work when asked at its close, until let go.
class KeepsItsWork : public QWidget {
public:
    bool keep = true;

protected:
    void closeEvent(QCloseEvent* e) override {
        if (keep)
            e->ignore();
        else
            QWidget::closeEvent(e);
    }
};

// The window opened from the menus with windows of the business file open:
// opened and closed (F10) it leaves them with what was typed in them; a
// restore clicked closes them before it starts, and one that will not close
// keeps the run from starting (no archive asked for) until it is let go.
TEST_F(BackupWindow, OpenedFromTheMenusItClosesTheFilesWindowsOnlyForARun) {
    MDIRashi main;
    main.show();
    RegisterBackupWindows();
    const auto forget = qScopeGuard([] { ClearWindowRegistry(); });
    auto* work = new QWidget;
    work->setObjectName(QStringLiteral("frmWork"));
    QPointer<QLineEdit> typed = new QLineEdit(work);
    main.ShowChildWindow(work);
    typed->setFocus();
    for (const QChar ch : QStringLiteral("1234")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(typed, &press);
    }
    ASSERT_EQ(typed->text(), QStringLiteral("1234"));
    QPointer<KeepsItsWork> kept = new KeepsItsWork;
    kept->setObjectName(QStringLiteral("frmKeepsItsWork"));
    main.ShowChildWindow(kept);
    const auto openBackup = [&main]() -> frmGibKemwin_Zip* {
        main.BackToMainMenu();  // as the menus come back under a window
        main.findChild<QAction*>(QStringLiteral("mnuGibooiZip"))->trigger();
        QCoreApplication::processEvents();
        for (QMdiSubWindow* sub : main.mdiArea()->subWindowList())
            if (auto* b = qobject_cast<frmGibKemwin_Zip*>(sub->widget()); b && b->isVisible()) return b;
        return nullptr;
    };
    const auto clickRestore = [](frmGibKemwin_Zip* b, int row) {
        const QPoint p = b->vsUnzipVelk->visualRect(b->vsUnzipVelk->gridModel()->index(row, 0)).center();
        for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, p, b->vsUnzipVelk->viewport()->mapToGlobal(p), Qt::LeftButton,
                          t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(b->vsUnzipVelk->viewport(), &e);
        }
        QCoreApplication::processEvents();
    };
    const auto refused = [this] {
        return ui.lastText().contains(QStringLiteral("כל עוד פתוחים חלונות של התיק הנוכחי"));
    };

    QPointer<frmGibKemwin_Zip> backup = openBackup();
    ASSERT_FALSE(backup.isNull());
    ASSERT_FALSE(typed.isNull()) << "the windows closed at the opening";
    EXPECT_TRUE(typed->isVisible());
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    QCoreApplication::sendEvent(backup, &f10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(backup.isNull());
    ASSERT_FALSE(typed.isNull()) << "the windows closed with a backup window that did nothing";
    EXPECT_TRUE(typed->isVisible());
    EXPECT_EQ(typed->text(), QStringLiteral("1234"));
    ASSERT_FALSE(kept.isNull());

    backup = openBackup();
    ASSERT_FALSE(backup.isNull());
    clickRestore(backup, 0);
    EXPECT_TRUE(refused()) << ui.lastText().toStdString();
    EXPECT_TRUE(dialogs.openRequests.isEmpty()) << "the restore ran with a window of the file open";
    ASSERT_FALSE(kept.isNull());
    EXPECT_TRUE(kept->isVisible());
    ASSERT_FALSE(backup.isNull());

    kept->keep = false;
    dialogs.answerOpen(std::nullopt);  // no archive chosen
    clickRestore(backup, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialogs.openRequests.size(), 1);
    EXPECT_TRUE(kept.isNull() || !kept->isVisible()) << "the restore started with a window of the file open";
    EXPECT_TRUE(typed.isNull() || !typed->isVisible());
    ASSERT_FALSE(backup.isNull()) << "the backup window closed with the file's windows";
    EXPECT_TRUE(backup->isVisible());
    backup->close();
}

TEST_F(BackupWindow, ClosingTheWindowWhileARunWorksIsRefusedAndTheRunEndsWhole) {
    // A journal of a few blocks, so that the run has a while to go.
    put("000125.klt", QByteArray(3 << 20, 'j'));
    const auto before = snapshot();
    w->show();
    // While the journal is packed or unpacked, F10; at the next file the
    // window's close as its frame asks for it, or, in the restore, an end of
    // the program at once (which closes every window and is never held back).
    bool programEnds = false;
    int presses = 0;
    QTimer press;
    press.setInterval(0);
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (!w || w->ItemList->isHidden()) return;
        const QString at = w->ItemList->path();
        if (presses == 0 && at.endsWith(QStringLiteral("\\000125.klt"))) {
            ++presses;
            QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
            QApplication::sendEvent(w, &f10);
        } else if (presses == 1 && at.endsWith(QStringLiteral("\\000125m.hms"))) {
            ++presses;
            gEnding = programEnds;
            w->close();
        }
    });
    press.start();
    const auto refusals = [&](const QString& text) {
        int n = 0;
        for (const MsgBoxRequest& r : ui.shown) n += r.text == text;
        return n;
    };
    backUpToSave();
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(refusals(QStringLiteral("הגיבוי עדיין מתבצע\nניתן לסגור את החלון בסיום הגיבוי")), 2);
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("הועתק לנתיב שנבחר"))) << ui.lastText().toStdString();
    const QStringList names = ZipEntryNames(host(QStringLiteral("C:\\save\\0001_KEM.zip")));
    EXPECT_EQ(names.size(), 6) << names.join(u' ').toStdString();

    put("000125.klt", "changed");
    presses = 0;
    programEnds = true;
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(3);
    gEnding = false;
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(refusals(QStringLiteral("השיחזור עדיין מתבצע\nניתן לסגור את החלון בסיום השיחזור")), 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();

    // Once the run has ended the window closes.
    press.stop();
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    QApplication::sendEvent(w, &f10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

TEST_F(BackupWindow, HostileArchivesChangeNoLiveFileAndWriteNothingOutside) {
    const QByteArray bad[] = {
        "../0001/000125.klt", "0001/../../x", "..\\0001\\000125.klt", "/0001/000125.klt", "\\0001\\000125.klt",
        "C:\\kem_win\\0001\\000125.klt", "c:/kem_win/0001/000125.klt", "0001/./../../../etc/x", "0001/..",
        "0001\\..\\..\\kem_win\\0001\\000125.klt",
    };
    const auto before = snapshot();
    const QString temp = host(QStringLiteral("C:\\kem_win\\temp"));
    int count = 0;
    for (const QByteArray& name : bad) {
        // Alone, after a good entry, before one, as a link, and with data that fails its CRC.
        for (int placement = 0; placement < 5; ++placement) {
            const QString archive = host(QStringLiteral("C:\\kem_win\\h.zip"));
            zipFile z = zipOpen64(QFile::encodeName(archive).constData(), APPEND_STATUS_CREATE);
            auto add = [&](const QByteArray& entry, const QByteArray& data, bool link) {
                zip_fileinfo zi{};
                zi.external_fa = link ? uLong(0120777) << 16 : 0;
                zipOpenNewFileInZip4_64(z, entry.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 0,
                                        -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                        link ? (3 << 8) | 20 : 20, 0, 0);
                zipWriteInFileInZip(z, data.constData(), unsigned(data.size()));
                zipCloseFileInZip(z);
            };
            if (placement == 1) add("0001/000125.klt", "evil", false);
            if (placement == 3)
                add("0001/000125.klt", "../../etc", true);
            else if (placement == 4)
                add("0001/000125.klt", "evil data", false);
            else
                add(name, "evil", false);
            if (placement == 2) add("0001/000125.klt", "evil", false);
            zipClose(z, nullptr);
            if (placement == 4) {
                // Damage the stored data so that its CRC fails.
                QFile a(archive);
                a.open(QIODevice::ReadWrite);
                QByteArray bytes = a.readAll();
                const int at = bytes.indexOf("0001/000125.klt") + 15 + 2;
                bytes[at] = char(bytes[at] ^ 0x20);
                a.seek(0);
                a.write(bytes);
            }
            dialogs.answerOpen(QStringLiteral("C:\\kem_win\\h.zip"));
            w->RunRestore(3);
            ++count;
            EXPECT_NE(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה")) << name.constData() << placement;
            EXPECT_EQ(snapshot(), before) << name.constData() << placement;
            EXPECT_FALSE(QFileInfo::exists(host(QStringLiteral("C:\\x"))));
            EXPECT_FALSE(QFileInfo::exists(host(QStringLiteral("C:\\kem_win\\x"))));
            // Nothing of it stays in temp either.
            EXPECT_TRUE(FilesUnder(temp).isEmpty()) << name.constData() << placement;
        }
    }
    EXPECT_EQ(count, 50);
}

} // namespace

// A new computer: no business file is open, the chooser is empty. The whole
// business file is restored from its own backup, the number read from the
// archive (the lines and the question named no number, the year 2000), and
// the chooser lists it at once; the lines that need an open file say so and
// do nothing.
TEST_F(BackupWindow, ANewComputerRestoresAWholeFileFromItsBackupByTheArchivesNumber) {
    backUpToSave();
    const QMap<QString, QByteArray> before = snapshot();
    delete w.data();
    ASSERT_TRUE(QDir(host(QStringLiteral("C:\\kem_win\\0001"))).removeRecursively());
    ASSERT_TRUE(QDir(host(QStringLiteral("C:\\kem_win\\0002"))).removeRecursively());
    gTikNumber.clear();
    gTikFolderNumber.clear();
    gShnatMas = QStringLiteral("2000");
    w = new frmGibKemwin_Zip;
    EXPECT_EQ(w->vsUnzipVelk->TextMatrix(3, 0),
              QStringLiteral(" ד.  שיחזור כל מחיצת תיק מגיבוי 1 לעיל (מספר התיק נקרא מהגיבוי)"));
    for (int r : {0, 1, 2, 4}) {
        SCOPED_TRACE(r);
        EXPECT_FALSE(w->vsUnzipVelk->TextMatrix(r, 0).contains(QStringLiteral("2000")));
        const int asked = dialogs.openRequests.size();
        w->RunRestore(r);
        EXPECT_EQ(ui.lastText(), QStringLiteral("אין תיק פתוח במחשב זה: לשיחזור תיק מגיבוי שלו בחר בשורה ד"));
        EXPECT_EQ(dialogs.openRequests.size(), asked) << "no archive asked for";
    }

    // "לא" to the question makes nothing, not even the file's folder.
    ui.answering = nullptr;
    ui.answer(kMsgNo);
    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(3);
    ui.answering = YesToTheRestoreQuestion;
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("האם לשחזר את תיק 0001"))) << ui.lastText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(host(QStringLiteral("C:\\kem_win\\0001"))));

    dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
    w->RunRestore(3);
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(dialogs.openRequests.last().filter, QStringLiteral("????_KEM.zip|????_KEM.zip"));
    bool asked = false;
    for (const auto& box : ui.shown)
        if (box.text.startsWith(QStringLiteral("האם לשחזר את תיק 0001 מהגיבוי הבא?"))) asked = true;
    EXPECT_TRUE(asked) << "the question names the archive's file";
    const QList<HevrotRow> listed = ReadHevrotList();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].number, 1);
    EXPECT_TRUE(gTikNumber.isEmpty()) << "the restore enters no file";

    // The list of business files that cannot be written: the files are in
    // place and the message says so, with the road to the list.
    ASSERT_TRUE(QDir(host(QStringLiteral("C:\\kem_win\\0001"))).removeRecursively());
    gHevrotFile.close();  // as at the first start of the program
    ASSERT_TRUE(QFile::remove(host(QStringLiteral("C:\\kem_win\\hevrot.hvr"))));
    {
        const KeptCountedCalls kept;
        gWatchedFolder = QFile::encodeName(host(QStringLiteral("C:\\kem_win"))) + '/';
        int refused = 0;
        CountedCalls().refuseOpen = [&refused](const char* path) {
            if (!std::strstr(path, "hevrot.hvr")) return 0;
            ++refused;
            return EIO;
        };
        dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
        w->RunRestore(3);
        EXPECT_GT(refused, 0) << "the list was opened";
    }
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("רשימת התיקים לא עודכנה"))) << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("הקבצים שוחזרו"))) << ui.lastText().toStdString();
    EXPECT_EQ(snapshot(), before);
}
