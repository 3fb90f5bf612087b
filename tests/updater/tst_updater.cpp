// The updater: the package's kind, the drives it offers, and what each kind
// of update does to the drives.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QLabel>
#include <QTemporaryDir>

#include "platform/DriveMap.h"
#include "platform/DriveTypes.h"
#include "platform/cp1255.h"
#include "shared/records.h"
#include "support/TempDrive.h"
#include "support/Waits.h"
#include "updater/UpdatePackage.h"
#include "updater/frmIdkun.h"

using namespace kem;
using namespace kem::test;

namespace {

// Missing parent folders are made first, so a test can name a nested path such as
// kem_win/tt02/numfl on an empty drive. Earlier contents are replaced. An open that fails marks
// the test failed but leaves only this helper; the calling test runs on.
void WriteHost(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, the same as a file of no bytes, so a check for
// absence needs QFileInfo::exists instead.
QByteArray ReadHost(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes of a letterhead file holding one record. Blanks go over the whole record before the
// two fields are set, so no byte is left to chance and two records made from the same arguments
// compare equal byte for byte, which the letterhead copy test relies on.
QByteArray Letterhead(const QString& office, std::int16_t stations) {
    RecLgo rec{};
    std::memset(&rec, ' ', sizeof rec);
    rec.officeName = office;
    rec.stationCount = stations;
    return QByteArray(reinterpret_cast<const char*>(&rec), sizeof rec);
}

// A package folder and drives C to H in temporary folders, with types and
// started command files recorded.
class Updater : public ::testing::Test {
protected:
    // Maps each letter from C to H to an empty folder of its own and calls it a fixed disc. A test
    // that wants another type sets it again before load(), because the window picks its drives
    // while loading.
    void SetUp() override {
        DriveMap::clear();
        for (QChar l : QStringLiteral("CDEFGH")) {
            auto dir = std::make_unique<QTemporaryDir>();
            DriveMap::setDrive(l, dir->path());
            SetDriveTypeForTests(l, DriveType::Fixed);
            drives_[l] = std::move(dir);
        }
        // Stands in for the shell: nothing runs, and each start becomes one line such as "stup.sh
        // D" or "stup.sh D (waited)". The empty optional returned means the start succeeded. The
        // lambda holds this fixture, so TearDown has to take it out again.
        SetCommandStarter([this](const QString& folder, const QString& file, const QString& arg, bool wait) {
            EXPECT_EQ(folder, package_.path());
            started << file + QStringLiteral(" ") + arg + (wait ? QStringLiteral(" (waited)") : QString());
            return std::optional<UpdateError>{};
        });
    }
    // The starter, the drive types and the drive map are global and would outlive the fixture,
    // leaving the next test with a lambda on a dead object and with folders already removed.
    void TearDown() override {
        SetCommandStarter({});
        ClearDriveTypesForTests();
        DriveMap::clear();
    }

    // The host path behind a drive letter, with rest below it. The map's at() throws for a letter
    // SetUp did not map, so only C to H work here.
    QString drive(QChar l, const QString& rest = QString()) const {
        return drives_.at(l)->path() + (rest.isEmpty() ? QString() : QStringLiteral("/") + rest);
    }
    void makeFolder(QChar l, const QString& rest) { QDir().mkpath(drive(l, rest)); }
    void packageFile(const QString& name, const QByteArray& bytes) { WriteHost(package_.filePath(name), bytes); }
    // Writes a package that passes the check at loading: the kind in kovez1.txt and both command
    // files, whichever of them the kind needs. A test of a missing file writes its package by hand
    // instead.
    void kind(const QByteArray& kovez1) {
        packageFile(QStringLiteral("kovez1.txt"), kovez1);
        packageFile(QStringLiteral("stup.sh"), "exit 0\n");
        packageFile(QStringLiteral("stup1.sh"), "exit 0\n");
    }
    // Form_Load is called directly, so the window is judged without being shown. A package that is
    // refused gives back a window that has already ended.
    std::unique_ptr<frmIdkun> load() {
        auto w = std::make_unique<frmIdkun>(package_.path());
        w->Form_Load();
        return w;
    }
    // Asks isHidden and not isVisible: children of a window that was never shown all count as not
    // visible, while isHidden tells which buttons were hidden themselves.
    QStringList shownDrives(const frmIdkun& w) const {
        QStringList out;
        for (QPushButton* b : w.cmdKonan)
            if (!b->isHidden()) out << b->text();
        return out;
    }
    // The number cmdKonan_Click takes, counted from 1 at C: C gives 1, D gives 2, E gives 3. The
    // same drive's place in the cmdKonan list is one lower, so cmdKonan[1] is D. A letter not in
    // the row gives 0.
    int button(QChar l) const { return QStringLiteral("cdefghijklmnopqrstuvwxyz").indexOf(l.toLower()) + 1; }

    QTemporaryDir package_;
    std::map<QChar, std::unique_ptr<QTemporaryDir>> drives_;
    ScriptedInteraction ui;
    QStringList started;
};

// A comma or a line end closes the item, quotes around it are dropped, and an empty file gives an
// empty item. The lower-casing and the last trim are done by the test, so it does not settle
// whether FirstSequentialItem itself keeps the case or trailing blanks.
TEST(UpdaterKinds, TheKindIsTheFirstItemWhateverItsCaseQuotesAndBlanks) {
    const struct {
        QByteArray file;
        const char* kind;
    } cases[] = {
        {"  \"IHESHKAB\",x\r\n", "iheshkab"}, {"IHESHKAB  \r\n", "iheshkab"}, {"iheshkab,more", "iheshkab"},
        {"\tKem\n", "kem"},                   {"\"ravk\"", "ravk"},           {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstSequentialItem(c.file).toLower().trimmed(), QString::fromLatin1(c.kind)) << c.file.constData();
}

TEST(UpdaterKinds, CaptionsFollowTheKind) {
    EXPECT_EQ(UpdateCaption(QStringLiteral("iheshkab"), {}), QStringLiteral("עדכון תוכנה חדצידית והפקת חש/קבלות"));
    // Only this kind's caption carries the business file number, with its leading zeros kept.
    EXPECT_EQ(UpdateCaption(QStringLiteral("logokemwin_tik"), QStringLiteral("0007")),
              QStringLiteral("עדכון לוגו בתוכנת חשבוניות/קבלות לתיק במערכת שמספרו 0007"));
    EXPECT_EQ(UpdateCaption(QStringLiteral("msinet"), {}), QStringLiteral("עדכון קובץ מערכת MSINET.OCX"));
    // ravk is known but keeps the design caption, as does a word outside the table.
    EXPECT_EQ(UpdateCaption(QStringLiteral("ravk"), {}), QStringLiteral("עדכון תוכנת"));
    EXPECT_EQ(UpdateCaption(QStringLiteral("other"), {}), QStringLiteral("עדכון תוכנת"));
}

TEST_F(Updater, ChosenDriveKindsOfferOnlyFixedAndNetworkDrivesThatHoldTheProgramFolder) {
    // The kind is written with blanks, capitals, quotes and a second item, so the whole path from
    // the file to the window has to cope with them.
    kind("  \"IHESHKAB\",x\r\n");
    makeFolder('C', QStringLiteral("kem_win"));
    WriteHost(drive('C', QStringLiteral("kem_win/lgokem.lgo")), Letterhead(QStringLiteral("משרד כהן"), 0));
    makeFolder('D', QStringLiteral("Kem_Win"));  // no letterhead
    makeFolder('E', QStringLiteral("kem_win"));
    SetDriveTypeForTests('E', DriveType::Removable);
    makeFolder('F', QStringLiteral("other"));
    makeFolder('G', QStringLiteral("kem_win"));
    SetDriveTypeForTests('G', DriveType::Network);
    makeFolder('H', QStringLiteral("kem_win"));
    SetDriveTypeForTests('H', DriveType::CdRom);

    auto w = load();
    EXPECT_FALSE(w->ended());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("עדכון תוכנה חדצידית והפקת חש/קבלות"));
    // C and D are fixed and G is a network drive; D's folder differs in case and still counts. E
    // is removable, H is a disc and F has no program folder, so those three stay hidden.
    EXPECT_EQ(shownDrives(*w), (QStringList{"C", "D", "G"}));
    EXPECT_TRUE(w->cmdStart->isHidden());
    EXPECT_FALSE(w->Label3->isHidden());
    EXPECT_FALSE(w->Label4->isHidden());
    EXPECT_EQ(w->cmdKonan[0]->toolTip(), QStringLiteral("שם המשרד: משרד כהן"));
    // Without a letterhead file D is still offered, and its tip is the bare heading with no name
    // after it.
    EXPECT_EQ(w->cmdKonan[1]->toolTip(), QStringLiteral("שם המשרד: "));
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(Updater, IncomeTaxFilesKindHasNoOfficeNamesAndANoDriveMachineOffersNoButton) {
    kind("mashachnasa");
    makeFolder('D', QStringLiteral("kem_win"));
    // The letterhead is there on purpose: the empty tip below then comes from the kind and not
    // from a missing file.
    WriteHost(drive('D', QStringLiteral("kem_win/lgokem.lgo")), Letterhead(QStringLiteral("משרד"), 0));
    auto w = load();
    EXPECT_EQ(shownDrives(*w), QStringList{"D"});
    EXPECT_TRUE(w->cmdKonan[1]->toolTip().isEmpty());

    QDir(drive('D', QStringLiteral("kem_win"))).removeRecursively();
    auto empty = load();
    EXPECT_TRUE(shownDrives(*empty).isEmpty());
    // The label still shows, which tells a window with no drive to offer from one that was
    // refused.
    EXPECT_FALSE(empty->Label3->isHidden());
}

TEST_F(Updater, AllDrivesKindStartsTheCommandFileForEachDriveInOrderAndSkipsDiscs) {
    kind("kem");
    // E is made before C so that the order expected below is that of the letters, not of creation.
    // D holds only a ravk folder and F is a disc, so both are passed over; G is removable and
    // counts here, unlike in the kinds where the user picks a drive.
    makeFolder('E', QStringLiteral("kem"));
    makeFolder('C', QStringLiteral("KEM"));
    makeFolder('D', QStringLiteral("ravk"));
    makeFolder('F', QStringLiteral("kem"));
    SetDriveTypeForTests('F', DriveType::CdRom);
    makeFolder('G', QStringLiteral("kem"));
    SetDriveTypeForTests('G', DriveType::Removable);
    auto w = load();
    EXPECT_FALSE(w->cmdStart->isHidden());
    EXPECT_EQ(shownDrives(*w), QStringList{});
    w->cmdStart_Click();
    // This kind passes the letter in lower case and does not wait for the command.
    EXPECT_EQ(started, (QStringList{"stup1.sh c", "stup1.sh e", "stup1.sh g"}));
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("העדכון הסתיים\nעבודה נעימה"));
    EXPECT_EQ(ui.shown.back().title, QStringLiteral("סיום עדכון"));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(w->ended());
}

TEST_F(Updater, AKindOutsideTheTableChangesNothingAndFinishes) {
    // Written without kind(), so the package has no command files; an unknown word must not be
    // refused for lacking them.
    packageFile(QStringLiteral("kovez1.txt"), "other_program");
    makeFolder('C', QStringLiteral("kem"));
    auto w = load();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("עדכון תוכנת"));
    EXPECT_FALSE(w->cmdStart->isHidden());
    w->cmdStart_Click();
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(ui.lastText(), QStringLiteral("העדכון הסתיים\nעבודה נעימה"));
    EXPECT_TRUE(w->ended());
}

TEST_F(Updater, SystemFileKindsCopyNothingOnThisSystemAndSaySo) {
    kind("sysinfo");
    packageFile(QStringLiteral("sysinfo.ocx"), "x");
    auto w = load();
    w->cmdStart_Click();
    // The text opens with U+200E, the left-to-right mark, which keeps the Latin file name in order
    // within a Hebrew message. Only the start of the message is compared.
    EXPECT_TRUE(ui.lastText().startsWith(QString(QChar(0x200E)) + QStringLiteral("SysInfo.OCX ")));
    EXPECT_EQ(ui.shown.back().title, QStringLiteral("סיום עדכון"));
    EXPECT_TRUE(w->ended());
}

// Each refusal comes out of loading alone, with no button pressed. The message column is a part of
// the expected text: the name of the file that is lacking, or the Hebrew words for "is not valid"
// when the number in kovez2.txt is malformed.
TEST_F(Updater, APackageItCannotApplyIsRefusedBeforeAnythingChanges) {
    const struct {
        QByteArray kovez1;
        QByteArray kovez2;  // empty: no file
        bool withCommandFiles;
        const char* message;
    } cases[] = {
        {"", "", true, "kovez1.txt"},
        {"logokemwin_tik", "", true, "kovez2.txt"},
        {"logokemwin_tik", "1/..", true, "אינו תקין"},
        {"logokemwin_tik", "12345", true, "אינו תקין"},
        {"iheshkab", "", false, "stup.sh"},
        {"ravkkem", "", false, "stup1.sh"},
    };
    for (const auto& c : cases) {
        // Empties the package between cases, or a file left by an earlier case would satisfy a
        // later one. The folder itself goes too, so it is made again.
        QDir(package_.path()).removeRecursively();
        QDir().mkpath(package_.path());
        if (!c.kovez1.isEmpty()) packageFile(QStringLiteral("kovez1.txt"), c.kovez1);
        if (!c.kovez2.isEmpty()) packageFile(QStringLiteral("kovez2.txt"), c.kovez2);
        if (c.withCommandFiles) {
            packageFile(QStringLiteral("stup.sh"), "");
            packageFile(QStringLiteral("stup1.sh"), "");
        }
        // Without this, lastText could pass on the message of the case before.
        ui.shown.clear();
        auto w = load();
        EXPECT_TRUE(w->ended()) << c.kovez1.constData();
        EXPECT_TRUE(ui.lastText().contains(QString::fromUtf8(c.message))) << ui.lastText().toStdString();
    }
    // Checked once after the loop because started is not cleared between cases: it covers all of
    // them.
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(Updater, LetterheadKindCopiesTheFileIntoItsBusinessFileFolder) {
    kind("logokemwin_tik");
    // The line end is not part of the number: 0007 alone names both the file lgokem_0007.lgo and
    // the folder kem_win/0007.
    packageFile(QStringLiteral("kovez2.txt"), "0007\r\n");
    packageFile(QStringLiteral("lgokem_0007.lgo"), Letterhead(QStringLiteral("חדש"), 0));
    makeFolder('D', QStringLiteral("kem_win/0007"));
    WriteHost(drive('D', QStringLiteral("kem_win/0007/lgokem_0007.lgo")), "old");
    auto w = load();
    // An assertion that stops the test, since the click below means nothing if D is not offered.
    ASSERT_EQ(shownDrives(*w), QStringList{"D"});
    w->cmdKonan_Click(button('D'));
    EXPECT_EQ(ReadHost(drive('D', QStringLiteral("kem_win/0007/lgokem_0007.lgo"))),
              Letterhead(QStringLiteral("חדש"), 0));
    EXPECT_EQ(ui.lastText(), QStringLiteral("העדכון הסתיים\nעבודה נעימה"));
    // The command files are in the package, yet this kind only copies.
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(w->ended());
}

TEST_F(Updater, ProgramUpdateCopiesTheProgramThenStartsTheCommandWithTheUpperCaseLetter) {
    kind("iheshkab");
    packageFile(QStringLiteral("Kem_Win"), "new program");
    // WriteHost makes a plain file, so the owner's right to run it is added here; the copy on the
    // drive is checked for it below.
    QFile::setPermissions(package_.filePath(QStringLiteral("Kem_Win")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    makeFolder('D', QStringLiteral("kem_win"));
    auto w = load();
    w->cmdKonan_Click(button('D'));
    EXPECT_EQ(ReadHost(drive('D', QStringLiteral("kem_win/Kem_Win"))), QByteArray("new program"));
    EXPECT_TRUE(QFileInfo(drive('D', QStringLiteral("kem_win/Kem_Win"))).isExecutable());
    // The upper-case letter differs from the lower-case one given by the kinds that go over all
    // drives.
    EXPECT_EQ(started, QStringList{"stup.sh D"});
    EXPECT_EQ(ui.lastText(), QStringLiteral("העדכון הסתיים\nעבודה נעימה"));
}

TEST_F(Updater, AProgramThatCannotBeCopiedStartsNoCommandAndNamesTheDrive) {
    // kind() supplies stup.sh, so the only thing lacking is Kem_Win, and an empty started shows
    // that the failed copy held the command back.
    kind("iheshkab");  // the package lacks the program file
    makeFolder('E', QStringLiteral("kem_win"));
    auto w = load();
    w->cmdKonan_Click(button('E'));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("קיימת תקלה בהעתקת קבצים")));
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("אין אפשרות להעתיק את הקובץ Kem_Win לכונן E\n")));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(w->ended());
}

TEST_F(Updater, YearOpeningPreparesTheWorkstationFolders) {
    kind("openshana_heshkab");
    // Station 2 already has its folder and both files, while the letterhead counts 3 stations. So
    // tt01 and tt03 are made and filled from kem_win; in tt02 numfl stays as it was and only
    // hagdarot.kll is replaced; tt04 is beyond the count and must not appear.
    makeFolder('D', QStringLiteral("kem_win/tt02"));
    WriteHost(drive('D', QStringLiteral("kem_win/lgokem.lgo")), Letterhead(QStringLiteral("משרד"), 3));
    WriteHost(drive('D', QStringLiteral("kem_win/numfl")), "main numfl");
    WriteHost(drive('D', QStringLiteral("kem_win/hagdarot.kll")), "new settings");
    WriteHost(drive('D', QStringLiteral("kem_win/tt02/numfl")), "station 2 numfl");
    WriteHost(drive('D', QStringLiteral("kem_win/tt02/hagdarot.kll")), "old settings");
    auto w = load();
    w->cmdKonan_Click(button('D'));
    EXPECT_EQ(started, QStringList{"stup.sh D (waited)"});
    for (const char* tt : {"tt01", "tt03"}) {
        EXPECT_EQ(ReadHost(drive('D', QStringLiteral("kem_win/%1/numfl").arg(QLatin1String(tt)))), "main numfl");
        EXPECT_EQ(ReadHost(drive('D', QStringLiteral("kem_win/%1/hagdarot.kll").arg(QLatin1String(tt)))),
                  "new settings");
    }
    EXPECT_EQ(ReadHost(drive('D', QStringLiteral("kem_win/tt02/numfl"))), "station 2 numfl");
    EXPECT_EQ(ReadHost(drive('D', QStringLiteral("kem_win/tt02/hagdarot.kll"))), "new settings");
    EXPECT_FALSE(QFileInfo::exists(drive('D', QStringLiteral("kem_win/tt04"))));
    EXPECT_EQ(ui.lastText(), QStringLiteral("העדכון הסתיים\nעבודה נעימה"));
}

// Links another user of the computer put in the shared data folder, at a
// station's settings and in place of a station's folder, each to a file of
// this user: the update replaces the one and writes nothing through either.
TEST_F(Updater, YearOpeningWritesNothingThroughALinkInTheDataFolder) {
    kind("openshana_heshkab");
    QTemporaryDir home;
    const QString own = home.filePath(QStringLiteral("own.kll"));
    WriteHost(own, "the user's own file");
    // Bears the name of the settings file because tt02 links to this whole folder: a copy that
    // followed the link would land exactly here.
    WriteHost(home.filePath(QStringLiteral("hagdarot.kll")), "the user's own file");
    makeFolder('D', QStringLiteral("kem_win/tt01"));
    WriteHost(drive('D', QStringLiteral("kem_win/lgokem.lgo")), Letterhead(QStringLiteral("משרד"), 2));
    WriteHost(drive('D', QStringLiteral("kem_win/numfl")), "main numfl");
    WriteHost(drive('D', QStringLiteral("kem_win/hagdarot.kll")), "new settings");
    ASSERT_TRUE(QFile::link(own, drive('D', QStringLiteral("kem_win/tt01/hagdarot.kll"))));
    ASSERT_TRUE(QFile::link(home.path(), drive('D', QStringLiteral("kem_win/tt02"))));
    auto w = load();
    w->cmdKonan_Click(button('D'));
    EXPECT_EQ(ReadHost(own), QByteArray("the user's own file"));
    EXPECT_EQ(ReadHost(home.filePath(QStringLiteral("hagdarot.kll"))), QByteArray("the user's own file"));
    // The list also catches a new file: numfl is not in this folder, so a copy through the tt02
    // link would add it as a third name.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), (QStringList{"hagdarot.kll", "own.kll"}));
    // The link must have given way to a plain file; writing through it would have left it a link
    // and changed own.kll.
    EXPECT_FALSE(QFileInfo(drive('D', QStringLiteral("kem_win/tt01/hagdarot.kll"))).isSymLink());
    EXPECT_EQ(ReadHost(drive('D', QStringLiteral("kem_win/tt01/hagdarot.kll"))), "new settings");
}

// A count of 10 gives tt01 to tt10, the number padded to two digits. 0, 51 and -1 give no folder
// at all, yet the command is still started and waited for in each case.
TEST_F(Updater, YearOpeningWorkstationCounts) {
    const struct {
        std::int16_t n;
        QStringList folders;
    } cases[] = {
        {10, {"tt01", "tt02", "tt03", "tt04", "tt05", "tt06", "tt07", "tt08", "tt09", "tt10"}},
        {0, {}}, {51, {}}, {-1, {}},
    };
    kind("openshana_heshkab");
    for (const auto& c : cases) {
        // The folders of the case before must go, or the ten of the first case would be counted in
        // the next.
        QDir(drive('C', QStringLiteral("kem_win"))).removeRecursively();
        makeFolder('C', QStringLiteral("kem_win"));
        WriteHost(drive('C', QStringLiteral("kem_win/lgokem.lgo")), Letterhead(QString(), c.n));
        WriteHost(drive('C', QStringLiteral("kem_win/numfl")), "n");
        WriteHost(drive('C', QStringLiteral("kem_win/hagdarot.kll")), "h");
        started.clear();
        auto w = load();
        w->cmdKonan_Click(button('C'));
        // entryList sorts by name, and the padded numbers put tt10 after tt09, so the list can be
        // compared as it is.
        QStringList tt = QDir(drive('C', QStringLiteral("kem_win"))).entryList({QStringLiteral("tt*")}, QDir::Dirs);
        EXPECT_EQ(tt, c.folders) << c.n;
        EXPECT_EQ(started, QStringList{"stup.sh C (waited)"}) << c.n;
    }
}

TEST_F(Updater, TheShellRunsThePackagesCommandFileWithTheDriveLetter) {
    // Takes out the recorder set in SetUp, so the command file really runs.
    SetCommandStarter({});
    kind("kem");
    const QString out = package_.filePath(QStringLiteral("ran.txt"));
    // Replaces the file written by kind(). ran.txt is a relative name, so it turns up in the
    // package folder only if the command runs with that folder as its working directory.
    packageFile(QStringLiteral("stup1.sh"), "echo \"$1\" >> ran.txt\n");
    makeFolder('C', QStringLiteral("kem"));
    makeFolder('E', QStringLiteral("kem"));
    auto w = load();
    w->cmdStart_Click();
    // The command files run on without the updater waiting for them, each
    // in a process of its own.
    EXPECT_TRUE(test::WaitUntil([&] { return ReadHost(out).size() >= 4; })) << ReadHost(out).toStdString();
    // The wait above ends at 4 bytes: "c" and "e", each with its line end. The two processes may
    // write in either order, so the lines are sorted before they are compared.
    QStringList lines = QString::fromLatin1(ReadHost(out)).split(u'\n', Qt::SkipEmptyParts);
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"c", "e"}));
}

TEST(UpdaterCopy, ACopyReplacesTheWholeFileOrReportsWhy) {
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("a")), to = dir.filePath(QStringLiteral("b"));
    // An empty result means the copy succeeded; otherwise it carries an error number, 53 here for
    // a source that does not exist.
    auto missing = CopyReplacing(from, to);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->number, 53);
    // 3 << 20 is 3145728 bytes, against the 3 bytes of the old target, so the size read back shows
    // that the copy went on to the end.
    WriteHost(from, QByteArray(3 << 20, 'x'));
    WriteHost(to, "old");
    EXPECT_FALSE(CopyReplacing(from, to));
    EXPECT_EQ(ReadHost(to).size(), 3 << 20);
    // The source exists and only the target's folder is lacking, which has a number of its own,
    // 76.
    auto noFolder = CopyReplacing(from, dir.filePath(QStringLiteral("none/b")));
    ASSERT_TRUE(noFolder);
    EXPECT_EQ(noFolder->number, 76);
}

} // namespace
