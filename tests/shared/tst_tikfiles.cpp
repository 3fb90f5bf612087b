/*
 * Checks how a business file and tax year are entered, switched and closed. A six-character stem
 * in the numfl record leads to the folder, the path prefixes, the year and the caption; locks
 * decide whether the entry may go on, and failures send the user to the chooser. The tests place
 * records on a test drive, call functions such as OpenCurrentTik, OpenTikFiles and CloseAllFiles,
 * and then look at global handles, paths and recorded dialogs. As those globals outlive a test,
 * the fixture resets them before and after each of its tests. Locks between processes are tried by
 * running this executable again as a child, filtered to one test and given the test drive through
 * environment variables.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "platform/RecordFileDamage.h"
#include "platform/cp1255.h"
#include "shared/accountfield.h"
#include "shared/globals.h"
#include "shared/hkm.h"
#include "shared/logo.h"
#include "shared/records.h"
#include "shared/restoreswap.h"
#include "shared/tikfiles.h"
#include "shared/tikhooks.h"
#include "shared/tiklock.h"
#include "support/BusinessFile.h"
#include "support/EntryQuestions.h"
#include "support/TikLocks.h"
#include "support/TikTestSupport.h"
#include "support/Waits.h"

using namespace kem;

namespace {

// A child learns the test drive's root from the first variable and the place for its answer from
// the second. In an ordinary run they are unset and the child tests skip themselves.
const char* const kChildRootVar = "KEM_NUMFL_CHILD_ROOT";
const char* const kChildOutVar = "KEM_NUMFL_CHILD_OUT";

QByteArray Cp(const QString& s) { return ToCp1255(s); }

// Copies the record's memory image, which the tests also use as its image on disk. It therefore
// suits plain record structures without pointers or owned memory.
template <class R> QByteArray Bytes(const R& rec) {
    return QByteArray(reinterpret_cast<const char*>(&rec), sizeof(R));
}

// Clears the whole object with memset, padding included, so that two such records are equal when
// compared byte by byte through Bytes.
template <class R> R Zeroed() {
    R rec;
    std::memset(static_cast<void*>(&rec), 0, sizeof(R));
    return rec;
}

// The member file is built before SetUp runs and lives until after TearDown, so both resets happen
// while the test drive still exists.
class TikFiles : public ::testing::Test {
protected:
    void SetUp() override { test::ResetTikState(); }
    void TearDown() override { test::ResetTikState(); }

    QString Tik(const QString& tik, const QString& file) const {
        return QStringLiteral("C:\\kem_win\\") + tik + QStringLiteral("\\") + file;
    }

    // numfl with the stem and a pattern in the bytes after it.
    void PutNumfl(const QByteArray& stem) {
        // Byte 6 holds 6, byte 7 holds 7 and so on up to 127, giving a 128-byte record whose tail
        // can be recognised after a save. leftJustified pads but does not cut, so a stem of more
        // than six characters would make the record too long.
        QByteArray rec = stem.leftJustified(6, ' ');
        for (int i = 6; i < 128; ++i) rec.append(char(i));
        file.drive().writeFile(QStringLiteral("C:\\kem_win\\numfl"), rec);
    }

    void PutHkm(const QString& tik, const QString& name, const QString& kind = QStringLiteral("2"),
                const QString& method = QStringLiteral("0")) {
        RecHkm h = Zeroed<RecHkm>();
        h.ShamHevra.set(name);
        h.KodSoogEsek.set(kind);
        h.ShitatRishoom.set(method);
        // Both postcodes are filled because ReadFileHkm completes blank ones and writes the record
        // back; with these values, reading leaves the file as it was put.
        h.Mikood.set(QStringLiteral("1234567"));
        h.MikoodB.set(QStringLiteral("7654321"));
        file.drive().writeFile(Tik(tik, tik + QStringLiteral(".hkm")), Bytes(h));
    }

    // The year settings of a file and year, with the partners given.
    void PutYearSettings(const QString& tik, const QString& yy,
                         const QList<QPair<QString, QString>>& partners = {}) {
        // Partners fill the slots from the first one on and the rest stay zero. The list must not
        // be longer than the record's partner arrays.
        RecHgdrWin r = Zeroed<RecHgdrWin>();
        r.fiscalYearEnd.set(QStringLiteral("3112"));
        r.flags.set(QStringLiteral("1111"));
        for (int i = 0; i < partners.size(); ++i) {
            r.partnerName[i].set(partners[i].first);
            r.partnerShare[i].set(partners[i].second);
        }
        file.drive().writeFile(Tik(tik, tik + yy + QStringLiteral("m.hgdr_WIN")), Bytes(r));
    }

    // The chooser's way of changing the business file or year.
    void ChangeTo(const QString& tik, const QString& stem) {
        // The order matters. The new stem goes into the globals first; numfl and the hkm file are
        // closed by hand because CloseAllFiles leaves them open; SaveNumfl then stores the stem,
        // and OpenTikFiles reads it from there. Without the save, the old file and year would be
        // entered again.
        gTikFolderNumber = tik;
        gTikStem = stem;
        gNumflFile.close();
        gHkmFile.close();
        CloseAllFiles();
        ASSERT_EQ(SaveNumfl(), 0);
        OpenTikFiles();
    }

    test::BusinessFile file{QStringLiteral("0001"), 2013};
    test::ScriptedInteraction ui;
    test::RecordingMainWindow main;
};

TEST_F(TikFiles, StemGivesPathsCaptionAndStationRecord) {
    // The stem splits into file number 0001 and year digits 13. The expected prefixes follow:
    // 000113. for the year, 000113m. for its documents, and the same two with 12 for the year
    // before.
    PutNumfl("000113");
    PutHkm(QStringLiteral("0001"), QStringLiteral("שם העסק"));
    ASSERT_EQ(OpenCurrentTik(), TikEntry::Entered);

    EXPECT_EQ(gTikNumber, QStringLiteral("0001"));
    EXPECT_EQ(gTikFolderNumber, QStringLiteral("0001"));
    EXPECT_EQ(gShnatMas, QStringLiteral("2013"));
    EXPECT_EQ(gShnatMasPrev, QStringLiteral("2012"));
    EXPECT_EQ(gIndPath, QStringLiteral("C:\\kem_win\\0001\\000113."));
    EXPECT_EQ(gMismachPath, QStringLiteral("C:\\kem_win\\0001\\000113m."));
    EXPECT_EQ(gIndPathPrev, QStringLiteral("C:\\kem_win\\0001\\000112."));
    EXPECT_EQ(gMismachPathPrev, QStringLiteral("C:\\kem_win\\0001\\000112m."));
    EXPECT_FALSE(gMustChooseTik);

    const QByteArray station = file.drive().readFile(QStringLiteral("C:\\kem_win\\NumflT"));
    // The station record is laid out as 45 bytes of name, 4 of file number and 4 of year, and the
    // remaining 4043 are blanks: 45 + 4 + 4 + 4043 = 4096.
    ASSERT_EQ(station.size(), 4096);
    EXPECT_EQ(station.left(45), Cp(QStringLiteral("שם העסק")).leftJustified(45, ' '));
    EXPECT_EQ(station.mid(45, 4), QByteArray("0001"));
    EXPECT_EQ(station.mid(49, 4), QByteArray("2013"));
    EXPECT_EQ(station.mid(53), QByteArray(4043, ' '));

    const QString caption = QStringLiteral("מס' תיק במערכת 0001,  שנת מס 2013,  שם העסק,  (ספרית העבודה  C:\\kem_win)");
    EXPECT_EQ(gMainCaption, caption);
    ASSERT_FALSE(main.captions.isEmpty());
    EXPECT_EQ(main.captions.last(), caption);
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(TikFiles, YearDigitsOfTheStem) {
    struct Case {
        const char* stem;
        const char* year;
        const char* prev;
        const char* prevPrefix;
    };
    // Two digits have to give the right century: 99 is 1999, while 00 and 24 are 2000 and 2024.
    // The stem with 00 is the edge, since its previous year is 1999 and its previous prefix must
    // end in 99, not in a negative number.
    const Case cases[] = {
        {"000199", "1999", "1998", "C:\\kem_win\\0001\\000198."},
        {"000100", "2000", "1999", "C:\\kem_win\\0001\\000199."},
        {"000124", "2024", "2023", "C:\\kem_win\\0001\\000123."},
    };
    PutHkm(QStringLiteral("0001"), QStringLiteral("עסק"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        // The handle from the previous round is closed before the file is replaced, so that the
        // next entry opens and reads the new stem.
        gNumflFile.close();
        PutNumfl(c.stem);
        ASSERT_EQ(OpenCurrentTik(), TikEntry::Entered);
        EXPECT_EQ(gShnatMas, QLatin1String(c.year));
        EXPECT_EQ(gShnatMasPrev, QLatin1String(c.prev));
        EXPECT_EQ(gIndPathPrev, QLatin1String(c.prevPrefix));
    }
}

TEST_F(TikFiles, NoValidFileNumberSendsToTheChooser) {
    // A stem whose first digits make a number but whose characters reach
    // paths, or digits that are not ASCII, name no file either.
    const QByteArray numfls[] = {QByteArray(),   QByteArray(128, ' '), QByteArray("000013"),
                                 QByteArray("1/..24"), QByteArray("0 1224"), QByteArray("0001/."),
                                 QByteArray("12a424")};
    for (const QByteArray& content : numfls) {
        SCOPED_TRACE(content.constData());
        // Lets go of numfl from the round before, which would otherwise still be open while its
        // contents are replaced. The box list and the counter are cleared too, because the
        // expectations hold for one round.
        CloseTikFiles();
        ui.shown.clear();
        main.mavarShown = 0;
        file.drive().writeFile(QStringLiteral("C:\\kem_win\\numfl"), content);

        OpenTikFiles();
        EXPECT_EQ(ui.lastText(), QStringLiteral("נא בחר תיק מרשימת התיקים"));
        EXPECT_EQ(main.mavarShown, 1);
        EXPECT_FALSE(gMustChooseTik);  // cleared again: the chooser takes over
        // The folder's own record stays open although no business file was entered; the year's
        // files do not.
        EXPECT_TRUE(gNumflFile.isOpen());
        EXPECT_FALSE(gKltFile.isOpen());
        // The stem 000013 gives the number 0000, which must be refused before a folder of that
        // name is created.
        EXPECT_FALSE(FileExists(QStringLiteral("C:\\kem_win\\0000")));
        EXPECT_FALSE(IsTikNumber(gTikNumber));
        EXPECT_FALSE(gIndPath.contains(QStringLiteral("..")));
    }
}

TEST_F(TikFiles, SaveNumflStoresTheStemAndKeepsTheRest) {
    PutNumfl("000113");
    const QByteArray before = file.drive().readFile(QStringLiteral("C:\\kem_win\\numfl"));
    gTikStem = QStringLiteral("000224");
    ASSERT_EQ(SaveNumfl(), 0);
    const QByteArray after = file.drive().readFile(QStringLiteral("C:\\kem_win\\numfl"));
    EXPECT_EQ(after.left(6), QByteArray("000224"));
    // Bytes 6 to 127 still hold the pattern from PutNumfl, so the save replaced the six characters
    // of the stem and nothing behind them.
    EXPECT_EQ(after.mid(6), before.mid(6));
    EXPECT_TRUE(gNumflFile.isOpen());
}

// Run only as the child of SecondProcessInTheFolderIsRefused.
TEST(NumflChild, OpensTheLockedFolder) {
    const QByteArray root = qgetenv(kChildRootVar);
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    // The root has to be in place before the current folder is set and the entry is tried, since
    // those C: paths are mapped below it. The child then acts as a second program started in the
    // same folder.
    DriveMap::useRootForTests(QString::fromLocal8Bit(root));
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\"));
    test::ResetTikState();
    test::ScriptedInteraction ui;
    test::RecordingMainWindow main;
    const TikEntry entry = OpenCurrentTik();
    const QByteArray rc = entry == TikEntry::Ended ? "ended" : entry == TikEntry::Entered ? "entered" : "other";
    QFile out(QString::fromLocal8Bit(qgetenv(kChildOutVar)));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The answer has three parts: the outcome, the number of times the program was told to end,
    // and the text of the last box. The text comes last because it may contain line breaks itself.
    out.write(rc + "\n" + QByteArray::number(main.programEnded) + "\n" +
              ui.lastText().toUtf8());
}

TEST_F(TikFiles, SecondProcessInTheFolderIsRefused) {
    PutNumfl("000113");
    PutHkm(QStringLiteral("0001"), QStringLiteral("עסק"));
    ASSERT_EQ(OpenCurrentTik(), TikEntry::Entered);

    const QString out = file.drive().root() + QStringLiteral("/child.txt");
    // Runs the child to its end and returns its answer split into lines. The old answer is removed
    // first, so a child that stops early cannot pass off the previous run's result as its own.
    auto runChild = [&]() {
        QFile::remove(out);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildRootVar), file.drive().root());
        env.insert(QString::fromLatin1(kChildOutVar), out);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=NumflChild.OpensTheLockedFolder")});
        EXPECT_TRUE(child.waitForFinished(60000));
        QFile f(out);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll()).split('\n');
    };

    const QStringList refused = runChild();
    ASSERT_GE(refused.size(), 3);
    EXPECT_EQ(refused[0], QStringLiteral("ended"));
    EXPECT_EQ(refused[1], QStringLiteral("1"));  // the program ends
    // Everything from the third line on belongs to the message, so the pieces are joined again
    // before its beginning and end are compared.
    EXPECT_TRUE(refused.mid(2).join('\n').startsWith(QStringLiteral("אינך רשאי להפעיל את התוכנה כעת")));
    EXPECT_TRUE(refused.mid(2).join('\n').endsWith(QStringLiteral("תחנה מספר 1 (C:\\kem_win)")));

    // The first user goes on unaffected.
    EXPECT_TRUE(gNumflFile.isOpen());
    gTikStem = QStringLiteral("000114");
    EXPECT_EQ(SaveNumfl(), 0);
    EXPECT_EQ(file.drive().readFile(QStringLiteral("C:\\kem_win\\numfl")).left(6), QByteArray("000114"));

    // Released, the folder is free for the next one.
    CloseTikFiles();
    // The same child that was refused now enters, with nothing changed but the lock being
    // released. This shows that the lock was the cause of the refusal.
    EXPECT_EQ(runChild().value(0), QStringLiteral("entered"));
}

// Run only as the child of EnteringAFileUnderMaintenanceSaysWhoHoldsItAndWaits:
// station tt03 holds business file 0001 for maintenance until told to leave.
TEST(MaintenanceChild, HoldsTheFile) {
    const QString root = QString::fromLocal8Bit(qgetenv(kChildRootVar));
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    DriveMap::useRootForTests(root);
    test::ResetTikState();
    // The station named in messages comes from the current folder: tt03 is reported as station 4,
    // whereas the main folder C:\\kem_win is station 1. The parent compares the question it is
    // asked with that name.
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\tt03\\"));
    gTikNumber = QStringLiteral("0001");
    test::ScriptedInteraction ui;
    // The lock lasts until this object is destroyed at the end of the test, which is why the child
    // has to stay in the function while it waits.
    TikMaintenanceLock lock;
    ASSERT_TRUE(lock.held()) << ui.lastText().toStdString();
    // Created after the lock is confirmed, so the parent cannot start its entry before the file is
    // really held.
    QFile(root + QStringLiteral("/held")).open(QIODevice::WriteOnly);
    const QString leave = root + QStringLiteral("/leave");
    // The limit lets the child end and free the file even if the parent fails before giving the
    // signal.
    EXPECT_TRUE(test::WaitUntil([&] { return QFile::exists(leave); }, 60000)) << "not told to leave";
}

TEST_F(TikFiles, EnteringAFileUnderMaintenanceSaysWhoHoldsItAndWaits) {
    PutNumfl("000113");
    PutHkm(QStringLiteral("0001"), QStringLiteral("עסק"));
    PutYearSettings(QStringLiteral("0001"), QStringLiteral("13"));
    // A work lock kept by this process would count as a station working in the file and keep the
    // child from getting its maintenance lock.
    ReleaseTikWorkLock();
    const QString root = file.drive().root();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildRootVar), root);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=MaintenanceChild.HoldsTheFile")});
    ASSERT_TRUE(child.waitForStarted());
    const QString held = root + QStringLiteral("/held");
    // The wait also ends when the child does, so a child that fails at once is reported quickly
    // with its output. The second look at the file tells the two endings apart.
    ASSERT_TRUE(test::WaitUntil([&] { return QFile::exists(held) || test::HasEnded(child); }) &&
                QFile::exists(held))
        << child.readAll().toStdString();
    QElapsedTimer t;
    t.start();
    // Shortens the time an entry waits before it asks the user. The elapsed time checked below has
    // to reach the same 150 ms, which proves that the entry waited first and did not ask at once.
    SetTikMaintenanceWaitForTests(150);
    test::RecordedEntryQuestions questions;
    const auto askedOfTheMaintenance = [&questions] {
        for (const TikEntryQuestion& q : questions.asked) {
            EXPECT_EQ(q.kind, TikEntryQuestion::Kind::Maintained);
            EXPECT_EQ(q.tik, QStringLiteral("0001"));
            EXPECT_EQ(q.station, QStringLiteral("תחנה מספר 4 (C:\\kem_win\\tt03)"));
        }
    };

    // Given up: nothing of the file is opened, the chooser takes over.
    t.restart();
    // No answer has been prepared in questions, and the entry takes that as giving up: one
    // question is asked, the chooser is shown and no business file remains current.
    OpenTikFiles();
    EXPECT_GE(t.elapsed(), 150);
    ASSERT_EQ(questions.asked.size(), 1);
    askedOfTheMaintenance();
    EXPECT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
    EXPECT_EQ(main.mavarShown, 1);
    EXPECT_EQ(main.menusHidden, 1);
    EXPECT_FALSE(IsTikNumber(gTikNumber));
    EXPECT_FALSE(gHkmFile.isOpen());
    EXPECT_FALSE(gHagdarotFile.isOpen());
    EXPECT_FALSE(gKltFile.isOpen());
    EXPECT_TRUE(gNumflFile.isOpen());
    // The stem stays in numfl after giving up, so the second OpenTikFiles below tries the same
    // file again without being told which one.
    EXPECT_EQ(file.drive().readFile(QStringLiteral("C:\\kem_win\\numfl")).left(6), QByteArray("000113"));

    // Waited for again, twice: the file is entered once the maintenance is over.
    questions.asked.clear();
    questions.answers = {true, true};
    // Runs while a question is open. The first question passes with the file still held, so the
    // entry must wait and ask again; at the second, the child is told to leave and is waited for,
    // so the lock is free by the time the answer is acted on.
    questions.whileAsked = [&](const TikEntryQuestion&) {
        if (questions.asked.size() < 2) return;
        QFile(root + QStringLiteral("/leave")).open(QIODevice::WriteOnly);
        child.waitForFinished(30000);
    };
    OpenTikFiles();
    // The callback would otherwise still signal and wait for the child if a further question came
    // up.
    questions.whileAsked = nullptr;
    EXPECT_EQ(questions.asked.size(), 2);
    askedOfTheMaintenance();
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    EXPECT_EQ(gTikNumber, QStringLiteral("0001"));
    EXPECT_TRUE(gKltFile.isOpen());
    EXPECT_EQ(gTikName, QStringLiteral("עסק"));

    // The maintenance over, its lock file names nobody.
    EXPECT_EQ(file.drive().readFile(Tik(QStringLiteral("0001"), QStringLiteral("0001.lck"))), QByteArray());
    // Clears the 150 ms set above, which is a process-wide setting and would carry over into later
    // tests.
    SetTikMaintenanceWaitForTests(0);
    CloseTikFiles();
}

// Every file of a folder (hidden ones too) with its contents, one line each.
std::string FolderFiles(const QString& host) {
    std::string files;
    // Sorting by name makes two snapshots of an unchanged folder equal as strings. The hidden
    // entries matter because the restore's own files begin with a dot.
    for (const QFileInfo& f : QDir(host).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        QFile in(f.filePath());
        // A file that cannot be opened still gets its line, so its appearance or disappearance
        // shows in the comparison.
        files += f.fileName().toStdString() + ": " +
                 (in.open(QIODevice::ReadOnly) ? in.readAll().toHex().toStdString() : "unreadable") + "\n";
    }
    return files;
}

// A restore cut off in the middle of its replacements whose journal is
// damaged: the journal, the first file's copy in place and its original
// kept aside, the other two files' copies beside the originals, the mark
// that every copy was made. What to do with it only the user can say: with
// no window to ask, the entry leaves every file as it was, holds no lock of
// the file and gives up; an entry that can ask does as it is answered.
TEST_F(TikFiles, AnEntryWithNoWindowLeavesADamagedRestoreAsItWasAndGivesUp) {
    PutNumfl("000113");
    PutHkm(QStringLiteral("0001"), QStringLiteral("עסק"));
    PutYearSettings(QStringLiteral("0001"), QStringLiteral("13"));
    const QString folder = file.drive().host(QStringLiteral("C:\\kem_win\\0001"));
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(folder + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QString id = QStringLiteral("Ab3dE6g8");
    const QStringList names = {QStringLiteral("000113.klt"), QStringLiteral("000113.ind"), QStringLiteral("000113.mam")};
    // The first file is past its replacement: restored bytes under its real name, the original
    // under the -k- name. The two files in the loop are still before theirs: original in place,
    // restored copy under the -c- name. Going back therefore means moving one file and leaving
    // two.
    put(names[0], "restored klt");
    put(QStringLiteral(".restore-") + id + QStringLiteral("-k-") + names[0], "original " + names[0].toLatin1());
    for (const QString& n : names.mid(1)) {
        put(n, "original " + n.toLatin1());
        put(QStringLiteral(".restore-") + id + QStringLiteral("-c-") + n, "restored " + n.toLatin1());
    }
    put(QStringLiteral(".restore-") + id + QStringLiteral(".ready"), {});
    // The journal starts like a proper one but breaks off, which makes it damaged while still
    // counting as a pending restore.
    put(QStringLiteral(".restore.journal"), "KEM-RESTORE-SWAP 2\nU\ncut off here");
    put(QStringLiteral("0001.lck"), {});  // as every entry leaves it
    const QString journal = RestoreJournalPath(QStringLiteral("0001"));
    ASSERT_TRUE(SwapPending(journal));
    const std::string before = FolderFiles(folder);

    // No object that can answer questions is installed at this point, which is the condition for
    // the entry to give up. RecordedEntryQuestions further down changes that.
    ASSERT_EQ(GetTikEntryQuestions(), nullptr);
    EXPECT_EQ(OpenTikFiles(), TikEntry::Chooser);
    EXPECT_EQ(FolderFiles(folder), before);
    EXPECT_TRUE(SwapPending(journal));
    EXPECT_FALSE(TikWorkLockHeld(QStringLiteral("0001")));
    {
        // Another station could hold the file alone.
        const int fd = ::open(QFile::encodeName(folder + QStringLiteral("/0001.lck")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(SetTikLock(fd, TikLockMode::Exclusive));
        ::close(fd);
    }
    EXPECT_FALSE(gKltFile.isOpen());
    EXPECT_FALSE(IsTikNumber(gTikNumber));
    EXPECT_EQ(main.mavarShown, 1);

    // Asked, and the originals chosen: they are back and the file is entered.
    test::RecordedEntryQuestions questions;
    // False chooses the originals. The refused entry had left no current file, so the folder
    // number and stem are set and saved again before the second attempt.
    questions.answers = {false};
    gTikFolderNumber = QStringLiteral("0001");
    gTikStem = QStringLiteral("000113");
    ASSERT_EQ(SaveNumfl(), 0);
    EXPECT_EQ(OpenTikFiles(), TikEntry::Entered);
    ASSERT_EQ(questions.asked.size(), 1);
    EXPECT_EQ(questions.asked[0].kind, TikEntryQuestion::Kind::DamagedRestore);
    EXPECT_FALSE(SwapPending(journal));
    // The first file has to come back from its kept original; the other two must show that their
    // restored copies were not put in place.
    for (const QString& n : names) EXPECT_EQ(file.drive().readFile(Tik(QStringLiteral("0001"), n)), "original " + n.toLatin1()) << n.toStdString();
    EXPECT_TRUE(TikWorkLockHeld(QStringLiteral("0001")));
    CloseTikFiles();
}

// Host paths of the descriptors open in this process.
QStringList OpenHostFiles() {
    QStringList paths;
    // Each entry in this folder is a link to what the descriptor refers to. Asking the system
    // finds files that are still open through some other handle, which the global RecordFile
    // objects would not show.
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
        paths << fd.symLinkTarget();
    return paths;
}

// A prepared form-6111 map left by an index deletion, whose name cannot be
// looked at (a name that loops), is told at the entry naming it, and the
// file is entered all the same; the name is left as it is.
TEST_F(TikFiles, APreparedMapThatCannotBeLookedAtIsToldAndTheFileEntered) {
    PutNumfl("000113");
    PutHkm(QStringLiteral("0001"), QStringLiteral("עסק"));
    PutYearSettings(QStringLiteral("0001"), QStringLiteral("13"));
    const QString pending = QStringLiteral("C:\\kem_win\\0001\\0001.6111.new");
    const QString host = file.drive().host(pending);
    // The link's target is its own name, so following it never ends and the system returns an
    // error. That differs from a name that does not exist, and the entry has to tell the two
    // apart.
    ASSERT_TRUE(QFile::link(QFileInfo(host).fileName(), host)); // a link to itself
    EXPECT_EQ(OpenTikFiles(), TikEntry::Entered);
    EXPECT_EQ(gTikNumber, QStringLiteral("0001"));
    bool told = false;
    // All boxes are searched, as the message need not be the last one shown during the entry.
    for (const auto& box : ui.shown) told = told || box.text.startsWith(QStringLiteral("לא ניתן לקרוא את הקובץ ") + pending);
    EXPECT_TRUE(told) << ui.lastText().toStdString();
    EXPECT_TRUE(QFileInfo(host).isSymLink());
}

TEST_F(TikFiles, ASwitchLeavesNoFileOfThePreviousYearOpen) {
    PutNumfl("000113");
    PutHkm(QStringLiteral("0001"), QStringLiteral("עסק"));
    PutYearSettings(QStringLiteral("0001"), QStringLiteral("13"));
    OpenTikFiles();
    // Files that readers of the year open on their own handles.
    gMakorFile.open(gIndPath + QStringLiteral("klk"), 512);
    gFile1024.open(gIndPath + QStringLiteral("pzl"), 1024);
    gMamPrevFile.open(gIndPathPrev + QStringLiteral("mam"), 1024);
    auto ofTheYear = [](const QStringList& open) {
        QStringList found;
        for (const QString& p : open)
            if (p.contains(QStringLiteral("/000113")) || p.contains(QStringLiteral("/000112"))) found << p;
        return found;
    };
    // Guards the check after it: if the filter matched nothing even now, an empty list after
    // closing would prove nothing.
    ASSERT_GE(ofTheYear(OpenHostFiles()).size(), 3);
    CloseAllFiles(); // as every switch of business file or year does
    EXPECT_EQ(ofTheYear(OpenHostFiles()), QStringList());
    EXPECT_EQ(gFile1024Count, 0);
}

TEST_F(TikFiles, AFileCutInsideARecordIsNamedWhenTheYearOpensAndNothingIsWrittenIntoIt) {
    PutNumfl("000113");
    PutHkm(QStringLiteral("0001"), QStringLiteral("עסק"));
    PutYearSettings(QStringLiteral("0001"), QStringLiteral("13"));
    QByteArray journal;
    for (int i = 1; i <= 11; ++i) {
        RecKlt r = Zeroed<RecKlt>();
        r.date.set(QStringLiteral("15012013"));
        r.chodesh = 1;
        r.pratim.set(QString::number(i));
        journal += Bytes(r);
    }
    // Eleven records of 256 bytes make 2816. Cutting 156 leaves 2660, that is ten whole records
    // and the first 100 bytes of the eleventh, which is the number the message must name.
    journal.chop(256 - 100); // the eleventh movement, cut short
    file.write(QStringLiteral("klt"), journal);
    OpenTikFiles();
    const QString klt = gIndPath + QStringLiteral("klt");
    ASSERT_FALSE(ui.shown.isEmpty());
    EXPECT_TRUE(ui.lastText().contains(klt)) << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("הרשומה האחרונה (מספר 11) נקטעה"))) << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("לא ייכתב דבר בקבצים אלה עד שיתוקנו")));

    // Nothing is written into it, through any handle.
    const RecKlt rec = Zeroed<RecKlt>();
    // Runs a write and tells whether it was refused for the right reason. A FileError with another
    // number gives false, and so does a write that goes through.
    auto refused = [](auto&& write) {
        try {
            write();
        } catch (const FileError& e) {
            return e.number() == kErrBadRecordLength;
        }
        return false;
    };
    EXPECT_TRUE(refused([&] { gKltFile.append(rec); }));
    // Record 3 is whole and lies well before the cut, yet writing it is refused as well: the block
    // covers the whole file, not just its damaged end.
    EXPECT_TRUE(refused([&] { gKltFile.write(3, rec); }));
    // A handle opened separately must be refused too, so the block cannot depend on the state of
    // gKltFile alone.
    RecordFile other;
    other.open(klt, 256);
    EXPECT_TRUE(refused([&] { other.write(1, rec); }));
    EXPECT_EQ(file.read(QStringLiteral("klt")), journal);
    // The whole files beside it are written as always.
    EXPECT_EQ(gIndFile.append(Zeroed<RecInd>()), 1);

    // Repaired: the cut record is filled up, nothing of it lost.
    CompleteCutRecord(klt, 256);
    other.close();
    CloseAllFiles();
    ui.shown.clear();
    OpenTikFiles();
    for (const MsgBoxRequest& m : ui.shown) EXPECT_FALSE(m.text.contains(klt)) << m.text.toStdString();
    EXPECT_EQ(gKltCount, 11);
    // The 100 bytes of the cut record must have survived, so the comparison covers the full length
    // of the damaged file. The next append then gets number 12.
    EXPECT_EQ(file.read(QStringLiteral("klt")).left(journal.size()), journal);
    EXPECT_EQ(gKltFile.append(rec), 12);
}

TEST_F(TikFiles, CloseAllFilesClosesTheYearAndKeepsTheLock) {
    PutNumfl("000113");
    PutHkm(QStringLiteral("0001"), QStringLiteral("עסק"));
    PutYearSettings(QStringLiteral("0001"), QStringLiteral("13"));
    OpenTikFiles();
    ASSERT_TRUE(gKltFile.isOpen());
    RecordFile* const docFiles[] = {&gCfgTemplateFile, &gKddFile, &gHmsFile, &gKtlFile, &gTnaFile,
                                    &gMismachHeadFile, &gKabalaHeadFile, &gMismachLineFile,
                                    &gKabalaLineFile, &gHirFile, &gHimFile, &gKdrFile, &gKdmFile, &gRhnFile};
    int n = 0;
    // Each handle gets a throwaway name, x0, x1 and so on, because only its being open matters
    // here and not its contents.
    for (RecordFile* f : docFiles) f->open(gIndPath + QStringLiteral("x%1").arg(n++), 16);
    gKlaliHevrotFile.open(QStringLiteral("C:\\kem_win\\KlaliHevrot.hvr"), 256);

    CloseAllFiles();
    for (RecordFile* f : docFiles) EXPECT_FALSE(f->isOpen());
    for (RecordFile* f : {&gHagdarotFile, &gLkhFile, &gKltFile, &gMamFile, &gIndFile, &gKllFile})
        EXPECT_FALSE(f->isOpen());
    // These three belong to the station or the business file and not to the year. Keeping numfl
    // open keeps the folder's lock, so a switch of year gives no other program the chance to take
    // the folder.
    EXPECT_TRUE(gNumflFile.isOpen());
    EXPECT_TRUE(gHkmFile.isOpen());
    EXPECT_TRUE(gKlaliHevrotFile.isOpen());
    CloseAllFiles();  // nothing left to close
    EXPECT_TRUE(gNumflFile.isOpen());

    CloseTikFiles();
    EXPECT_FALSE(gNumflFile.isOpen());
    EXPECT_FALSE(gHkmFile.isOpen());
    EXPECT_FALSE(gKlaliHevrotFile.isOpen());
    RecordFile other;
    // Exclusive access is granted, with result 0, once nobody has numfl open any more; this shows
    // that CloseTikFiles really gave up the folder.
    EXPECT_EQ(other.tryOpen(QStringLiteral("C:\\kem_win\\numfl"), 128, RecordFile::Access::Exclusive), 0);
}

TEST_F(TikFiles, PostcodesAreCompletedOnlyWhenBlank) {
    gTikFolderNumber = QStringLiteral("0001");
    // The first address has both postcodes, so its longer one must stay. The second has just the
    // five-digit one, which must be copied into the seven-character field and padded: "22222"
    // becomes "22222" and two blanks.
    RecHkm h = Zeroed<RecHkm>();
    h.ShamHevra.set(QStringLiteral("  עסק  "));
    h.Mikood5.set(QStringLiteral("11111"));
    h.Mikood5B.set(QStringLiteral("22222"));
    h.Mikood.set(QStringLiteral("3333333"));
    h.MikoodB.clear();
    const QString path = Tik(QStringLiteral("0001"), QStringLiteral("0001.hkm"));
    file.drive().writeFile(path, Bytes(h));

    ReadFileHkm();
    const QByteArray stored = file.drive().readFile(path);
    EXPECT_EQ(stored.mid(929, 7), QByteArray("3333333"));
    EXPECT_EQ(stored.mid(936, 7), QByteArray("22222  "));
    EXPECT_EQ(gTikName, QStringLiteral("עסק"));

    // Both filled: the record is not written.
    gHkmFile.close();
    QFile f(file.drive().host(path));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Setting the modification time three days back makes a write visible even if it stored
    // identical bytes. The times are compared in whole seconds.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    f.close();
    ReadFileHkm();
    EXPECT_EQ(QFileInfo(file.drive().host(path)).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
}

TEST_F(TikFiles, PartnersOfAPartnershipAreChecked) {
    struct Case {
        QList<QPair<QString, QString>> partners;
        const char16_t* warning;  // nullptr: no warning
    };
    // Shares must add up to exactly 100: 33.33 + 33.33 + 33.34 passes, 60 + 39.99 does not. A
    // single partner, whether with 100 or 0, is reported as no partners at all. A share without a
    // name is not counted, so in the last case 50 + 50 falls short.
    const Case cases[] = {
        {{{"א", "60"}, {"ב", "40"}}, nullptr},
        {{{"א", "33.33"}, {"ב", "33.33"}, {"ג", "33.34"}}, nullptr},
        {{{"א", "60"}, {"ב", "39.99"}}, u"אולם סך הכל % השותפים בשותפות"},
        {{{"א", "100"}}, u"אולם לא מוגדרים כלל שותפים"},
        {{{"א", "0"}}, u"אולם לא מוגדרים כלל שותפים"},
        {{{"", "50"}, {"ב", "50"}}, u"אולם סך הכל % השותפים בשותפות"},
    };
    gTikFolderNumber = QStringLiteral("0001");
    PutHkm(QStringLiteral("0001"), QStringLiteral("שותפות"), QStringLiteral("3"));
    for (const Case& c : cases) {
        PutYearSettings(QStringLiteral("0001"), QStringLiteral("13"), c.partners);
        // The file last warned about is remembered, and without this reset each case after the
        // first warning would stay silent, since all of them use file 0001.
        gPartnersCheckedTik = 0;
        ui.shown.clear();
        ReadFileHkm();
        if (!c.warning) {
            EXPECT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
            continue;
        }
        ASSERT_EQ(ui.shown.size(), 1);
        const QString text = ui.lastText();
        EXPECT_TRUE(text.startsWith(QString(QChar(kLrm)) + QStringLiteral("!נא שים לב\r\nהתיק הנוכחי מוגדר כשותפות")));
        EXPECT_TRUE(text.contains(QString::fromUtf16(c.warning)));
        EXPECT_TRUE(text.endsWith(QStringLiteral("ומשם להגדרות שותפים בשותפות")));
    }
}

TEST_F(TikFiles, PartnersWarnOncePerFile) {
    PutHkm(QStringLiteral("0001"), QStringLiteral("שותפות א"), QStringLiteral("3"));
    PutHkm(QStringLiteral("0002"), QStringLiteral("שותפות ב"), QStringLiteral("3"));
    PutHkm(QStringLiteral("0003"), QStringLiteral("חברה"), QStringLiteral("0"));
    for (const char* tik : {"0001", "0002", "0003"}) {
        PutYearSettings(QLatin1String(tik), QStringLiteral("13"));
        PutYearSettings(QLatin1String(tik), QStringLiteral("14"));
    }
    // Makes a file current without a full entry: number, stem and path prefixes are set, and the
    // open hkm handle is closed so that ReadFileHkm reads the record of the new file.
    const auto open = [&](const char* tik) {
        gTikFolderNumber = QLatin1String(tik);
        gTikNumber = gTikFolderNumber;
        gTikStem = gTikNumber + QStringLiteral("13");
        BuildPathPrefixes();
        gHkmFile.close();
        ReadFileHkm();
    };
    open("0001");
    open("0001");
    EXPECT_EQ(ui.shown.size(), 1);
    open("0003");
    open("0001");
    EXPECT_EQ(ui.shown.size(), 1);  // a company in between changes nothing
    // File 0002 brings the second warning, and going back to 0001 the third: just the last
    // partnership warned about is remembered, not a list of them.
    open("0002");
    open("0001");
    EXPECT_EQ(ui.shown.size(), 3);
}

TEST_F(TikFiles, WordsOfTheBookkeepingMethod) {
    struct Case {
        const char* method;
        const char16_t* income;
        const char16_t* expense;
    };
    // The order of the cases counts. "2" sets no words of its own and keeps those left by "1", so
    // it has to come right after it; "0" and a blank then have to bring the other pair back.
    const Case cases[] = {
        {"1", u"תקבולים", u"תשלומים"},
        {"2", u"תקבולים", u"תשלומים"},  // any other value keeps the words
        {"0", u"הכנסות", u"הוצאות"},
        {" ", u"הכנסות", u"הוצאות"},
    };
    PutNumfl("000113");
    PutYearSettings(QStringLiteral("0001"), QStringLiteral("13"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        PutHkm(QStringLiteral("0001"), QStringLiteral("עסק"), QStringLiteral("2"), QLatin1String(c.method));
        // Closed so that the entry reads the record just written; a handle left from the previous
        // case would belong to the old state.
        gHkmFile.close();
        ASSERT_EQ(OpenCurrentTik(), TikEntry::Entered);
        ASSERT_TRUE(LoadTikSettings());
        EXPECT_EQ(gWordIncome, QString::fromUtf16(c.income));
        EXPECT_EQ(gWordExpense, QString::fromUtf16(c.expense));
    }
}

TEST_F(TikFiles, MissingBusinessFolderOpensTheChooserAsANewFile) {
    // File 0007 has no folder on the test drive. That counts as a new file and not as an error, so
    // the chooser opens without a message and no folder is created yet.
    PutNumfl("000713");
    OpenTikFiles();
    EXPECT_EQ(gMainCaption, QStringLiteral("פתיחת תיק חדש"));
    EXPECT_EQ(main.captions.last(), QStringLiteral("פתיחת תיק חדש"));
    EXPECT_EQ(main.menusHidden, 1);
    EXPECT_EQ(main.mavarShown, 1);
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_FALSE(gKltFile.isOpen());
    EXPECT_FALSE(gKllFile.isOpen());
    EXPECT_FALSE(FolderExists(QStringLiteral("C:\\kem_win\\0007")));
    EXPECT_TRUE(gNumflFile.isOpen());
}

TEST_F(TikFiles, FailedYearSettingsLeaveNothingOfThePreviousFile) {
    PutNumfl("000113");
    PutHkm(QStringLiteral("0001"), QStringLiteral("עסק ראשון"));
    PutYearSettings(QStringLiteral("0001"), QStringLiteral("13"));
    OpenTikFiles();
    ASSERT_EQ(gTikName, QStringLiteral("עסק ראשון"));
    ASSERT_EQ(gRecHgdrWin.flags.str().left(4), QStringLiteral("1111"));

    // File 0002 exists, but its year settings cannot be opened.
    PutHkm(QStringLiteral("0002"), QStringLiteral("עסק שני"));
    // A folder with the settings file's name makes the opening fail with error 75, whereas a file
    // that is simply absent would not serve as a failure.
    QDir().mkpath(file.drive().host(Tik(QStringLiteral("0002"), QStringLiteral("000213m.hgdr_WIN"))));
    ChangeTo(QStringLiteral("0002"), QStringLiteral("000213"));

    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("אירעה שגיאה מספר 75 בפתיחת הגדרות שנת המס 2013")));
    EXPECT_EQ(gMainCaption, QStringLiteral("פתיחת שנת מס חדשה"));
    EXPECT_EQ(main.mavarShown, 1);
    EXPECT_TRUE(gTikName.isEmpty());
    // Both records are compared in full with zeroed ones. Details left over from file 0001 could
    // otherwise be shown, or later saved, as those of 0002.
    EXPECT_EQ(Bytes(gRecHgdrWin), Bytes(Zeroed<RecHgdrWin>()));
    EXPECT_EQ(Bytes(gRecHkm), Bytes(Zeroed<RecHkm>()));
    EXPECT_FALSE(gHkmFile.isOpen());
    EXPECT_FALSE(gHagdarotFile.isOpen());
    EXPECT_FALSE(gKltFile.isOpen());
}

TEST_F(TikFiles, UnreadableBusinessDetailsAreReported) {
    PutNumfl("000113");
    // Here the folder stands in the place of the business details. The failure is reported with
    // its number, and the caption is then the one for a new file.
    QDir().mkpath(file.drive().host(Tik(QStringLiteral("0001"), QStringLiteral("0001.hkm"))));
    OpenTikFiles();
    ASSERT_FALSE(ui.shown.isEmpty());
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("אירעה שגיאה מספר 75 בקריאת פרטי העסק של תיק 0001")));
    EXPECT_EQ(gMainCaption, QStringLiteral("פתיחת תיק חדש"));
    EXPECT_FALSE(gKltFile.isOpen());
}

TEST_F(TikFiles, LetterheadTexts) {
    struct Case {
        std::int16_t stations;
        int expected;
    };
    // Station counts of 7 and 50 are taken as they are; 51 and -1 lie outside the accepted range
    // and give 0.
    const Case cases[] = {{7, 7}, {50, 50}, {51, 0}, {-1, 0}};
    RecLgo lgo = Zeroed<RecLgo>();
    lgo.officeName.set(QStringLiteral("משרד רואי חשבון"));
    // The texts are longer than what is kept of them: 24 letters come back as 20, ten digits as
    // nine, and the profession loses its leading blanks and its last word.
    lgo.mesayeaName.set(QStringLiteral("אבגדהוזחטיכלמנסעפצקרשתאב"));  // 24 letters
    lgo.mesayeaMikzoa.set(QStringLiteral("  רואה חשבון מוסמך"));
    lgo.mesayeaOsekNo.set(QStringLiteral("0123456789"));
    for (const Case& c : cases) {
        lgo.stationCount = c.stations;
        file.drive().writeFile(QStringLiteral("C:\\kem_win\\lgokem.lgo"), Bytes(lgo));
        OpenFileLogo();
        EXPECT_EQ(gStationCount, c.expected) << c.stations;
    }

    PutNumfl("000113");
    PutHkm(QStringLiteral("0001"), QStringLiteral("עסק"));
    PutYearSettings(QStringLiteral("0001"), QStringLiteral("13"));
    gLogoCheckFile.open(QStringLiteral("C:\\kem_win\\lgokem.lgo"), 8192);
    ReadLogoHeaders();
    EXPECT_EQ(gPreparedBy, QStringLiteral("בוצע ע\"י משרד רואי חשבון"));
    EXPECT_EQ(gMesayeaName, QStringLiteral("אבגדהוזחטיכלמנסעפצקר"));
    EXPECT_EQ(gMesayeaMikzoa, QStringLiteral("רואה חשבון"));
    EXPECT_EQ(gMesayeaOsekNo, QStringLiteral("012345678"));
    EXPECT_EQ(gShekelSign, QStringLiteral("ש\"ח"));
    EXPECT_TRUE(gKltFile.isOpen());  // the business file and year were opened on the way

    // No copy of its own: an empty one is created and the office's text stays.
    OpenFileLogoTik();
    EXPECT_EQ(FileSize(QStringLiteral("C:\\kem_win\\0001\\lgokem_0001.lgo")), 0);
    EXPECT_EQ(gLogoPath, QStringLiteral("C:\\kem_win\\0001\\lgokem_0001.lgo"));
    EXPECT_EQ(gPreparedBy, QStringLiteral("בוצע ע\"י משרד רואי חשבון"));
    // The name taken from the office's letterhead is emptied when the business file's own, empty
    // letterhead is opened, unlike gPreparedBy, which keeps the office's text.
    EXPECT_TRUE(gMesayeaName.isEmpty());
}

TEST_F(TikFiles, MissingYearGridFilesAreCreated) {
    gIndPath = QStringLiteral("C:\\kem_win\\0001\\000113.");
    QStringList calls;
    TikHooks& h = GetTikHooks();
    h.CheckPickLists = [&] { calls << QStringLiteral("choose"); };
    // Each creating hook must run while its setup flag is on. A question mark in the recorded name
    // would show that the flag was off at the time of the call.
    h.CreateGridFileGh = [&] { calls << (gHachnasotSetup ? QStringLiteral("gh") : QStringLiteral("gh?")); };
    h.CreateGridFileGp = [&] { calls << (gPratimSetup ? QStringLiteral("gp") : QStringLiteral("gp?")); };
    h.CreateGridFileGktl = [&] { calls << (gKtlSetup ? QStringLiteral("gktl") : QStringLiteral("gktl?")); };

    PrepareYearSettingFiles();
    EXPECT_EQ(calls, QStringList({"choose", "gh", "gp", "gktl"}));
    // The flags are on just during the hooks; left on, they would make later code believe that a
    // setup is still running.
    EXPECT_FALSE(gHachnasotSetup || gPratimSetup || gKtlSetup);
    EXPECT_EQ(gGridFileCust, QStringLiteral("C:\\kem_win\\0001\\000113.gcust"));
    EXPECT_EQ(gGridFileMazan, QStringLiteral("C:\\kem_win\\0001\\000113.gmazan"));
    EXPECT_EQ(gGridFileGktl, QStringLiteral("C:\\kem_win\\0001\\000113.gktl"));

    // With these three in place, gp is the one grid file left to create, so a single creating hook
    // is expected in the second run.
    for (const char* f : {"gcust", "gh", "gktl"}) file.drive().writeFile(gIndPath + QLatin1String(f), "x");
    calls.clear();
    PrepareYearSettingFiles();
    EXPECT_EQ(calls, QStringList({"choose", "gp"})) << "the pick lists are checked at every entry";

    // A file whose name cannot be looked at (here a link to itself) is not
    // taken as missing: nothing is made over it.
    file.drive().writeFile(gIndPath + QLatin1String("gp"), "x");
    const QString gh = HostPath(gIndPath + QLatin1String("gh"));
    // The ordinary file has to go first, since QFile::link does not replace an existing name.
    ASSERT_TRUE(QFile::remove(gh));
    ASSERT_TRUE(QFile::link(gh, gh));
    calls.clear();
    PrepareYearSettingFiles();
    EXPECT_EQ(calls, QStringList({"choose"}));
}

TEST_F(TikFiles, HevrotListOpensOnce) {
    OpenFileHevrot();
    EXPECT_EQ(gDialogPath, QStringLiteral("C:\\kem_win\\hevrot.hvr"));
    ASSERT_TRUE(gHevrotFile.isOpen());
    const int handle = gHevrotFile.handle();
    OpenFileHevrot();
    // The same handle number after the second call shows that the open file was kept and not
    // closed and opened again.
    EXPECT_EQ(gHevrotFile.handle(), handle);
    gHevrotFile.close();
}

TEST(AccountField, AccountsThatDoNotFitAreRefused) {
    test::ScriptedInteraction ui;
    struct Case {
        std::int32_t account;
        bool stored;
    };
    // The field has 16 bits, so 32767 is the last account that fits. 32768 would turn negative if
    // it were simply cast. A refused number leaves the 5 in the field and brings one box that
    // names it.
    const Case cases[] = {{0, true}, {1, true}, {32767, true}, {32768, false}, {70000, false}, {-1, false}};
    for (const Case& c : cases) {
        std::int16_t field = 5;
        ui.shown.clear();
        EXPECT_EQ(StoreAccountNumber(field, c.account), c.stored) << c.account;
        EXPECT_EQ(field, c.stored ? std::int16_t(c.account) : std::int16_t(5)) << c.account;
        EXPECT_EQ(ui.shown.size(), c.stored ? 0 : 1) << c.account;
        if (!c.stored) {
            EXPECT_TRUE(ui.lastText().contains(QString::number(c.account)));
        }
    }
}

} // namespace

// A maintenance refused by another's lock of the whole lock file for
// writing (a maintenance, of this version or an earlier one, which may not
// name its station in it) is told as that maintenance, named when its lock
// names the station, and never as stations working in the file, though one
// works there.
TEST_F(TikFiles, AMaintenanceRefusedByAnotherMaintenanceIsToldSo) {
    PutNumfl("000113");
    PutHkm(QStringLiteral("0001"), QStringLiteral("עסק"));
    PutYearSettings(QStringLiteral("0001"), QStringLiteral("13"));
    ASSERT_EQ(OpenTikFiles(), TikEntry::Entered);
    // The entry above left this process holding a work lock. It is released so that the refusal
    // comes from the other maintenance lock alone.
    ReleaseTikWorkLock();
    // Station tt03's program runs in the file.
    file.drive().writeFile(QStringLiteral("C:\\kem_win\\tt03\\numfl"), QByteArray("000113").leftJustified(128, ' '));
    const int running = ::open(QFile::encodeName(file.drive().host(QStringLiteral("C:\\kem_win\\tt03\\numfl"))).constData(),
                               O_RDONLY | O_CLOEXEC);
    // A shared lock on tt03's numfl plays the part of a program running there. It gives the
    // refusal a tempting wrong explanation, namely a station at work, which the expected texts
    // rule out.
    ASSERT_EQ(::flock(running, LOCK_SH), 0);
    const QString lck = file.drive().host(Tik(QStringLiteral("0001"), QStringLiteral("0001.lck")));
    const QString refused = QStringLiteral("לא ניתן לבצע את הפעולה כעת כי בתיק 0001 מתבצעת פעולת תחזוקה בתחנה אחרת");
    const struct {
        const char* what;
        QByteArray named;
        QString told;
    } cases[] = {
        {"its lock names the station", "C:\\kem_win\\tt03",
         refused + QStringLiteral(":\nתחנה מספר 4 (C:\\kem_win\\tt03)\nניתן לנסות שוב בסיום הפעולה באותה תחנה")},
        {"its lock names none", {}, refused + QStringLiteral("\nניתן לנסות שוב בסיום הפעולה באותה תחנה")},
    };
    // Each round ends by emptying the lock file and closing its descriptor, so the second case
    // starts without the first one's lock and without its station name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = ::open(QFile::encodeName(lck).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // The remaining members are zero, and a length of 0 means to the end of the file however
        // far it grows, so the whole file is covered.
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        // This kind of lock belongs to the open file description and not to the process. That is
        // why it can stand for another station here: a traditional fcntl lock would not conflict
        // with a second one taken by the same process.
        ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &whole), 0);
        // The name is written at the start of the lock file, where the refused station reads it.
        // In the second case it is empty, so nothing is written and the message must do without a
        // station.
        ASSERT_EQ(::pwrite(fd, c.named.constData(), std::size_t(c.named.size()), 0), c.named.size());
        ASSERT_FALSE(test::OtherStationCouldEnter(lck));
        ui.shown.clear();
        {
            TikMaintenanceLock alone(100);
            ASSERT_FALSE(alone.held());
            // The refused lock object is handed over for the message, so the call has to stay
            // inside the block in which the object lives.
            TellTikMaintenanceRefused(alone);
        }
        EXPECT_EQ(ui.lastText(), c.told);
        (void)!::ftruncate(fd, 0);
        ::close(fd);
    }
    ::close(running);
}
