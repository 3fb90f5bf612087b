// The marks of a business file's runs: a line a run wrote stays written
// whatever is done to it afterwards (a correction in the grid, the draft
// deletion's rewrite), and a restore leaves no mark the archive did not hold.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>

#include "FolderFiles.h"
#include "backup/frmGibKemwin_Zip.h"
#include "backup/mdlBdikot.h"
#include "backup/mdlTyoota.h"
#include "journal/JournalFixture.h"
#include "masterdata/frmChooseCust.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/VbKeys.h"
#include "shared/indexvat.h"
#include "shared/journalrun.h"
#include "shared/markfiles.h"
#include "shared/runmark.h"
#include "shared/tikfiles.h"
#include "shared/yearcheck.h"
#include "support/CountedCalls.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedModals.h"
#include "support/TikTestSupport.h"

using namespace kem;
using namespace kem::test;

namespace {

// The journal window on entry month 3 of the journal as the fixture left it;
// customers 1..5, customer 4 a bank (group 905), the transfer account
// "מעבר" (9).
struct Journal : JournalFixture {
    explicit Journal(const std::vector<RecKlt>& before = {}) {
        ResetTikState();
        addCustomers(5);
        RecLkh bank;
        gLkhFile.read(4, bank);
        bank.group = 905;
        gLkhFile.write(4, bank);
        gIndFile.write(9, IndAccount("7", "מעבר", 0));
        OpenFileInd();
        if (!before.empty()) {
            addMovements(before);
            setMonthFirst(3, 1);
            setFirstDraft(1);
        }
        open();
    }
    ~Journal() { gDirty = false; }
    // The window opened from the menu: month 3 chosen or continued.
    void open() {
        if (gKltFile.count() > 0) ui.answer(kMsgYes); // "continue the month of the last entry?"
        w = std::make_unique<frmTakTash>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Load();
        if (gKlitaMonth == 0) w->lstHodeshKlitaClick(2);
        w->show();
    }
    void close() {
        w->close();
        w.reset();
    }
    void pick(ScriptedModals& modals, std::int32_t account) {
        modals.expect(QStringLiteral("frmChooseCust"), [account](QDialog* d) {
            gChosenLakoach = account;
            static_cast<frmChooseCust*>(d)->closeByProgram();
        });
    }
    // "פקודה כפולה": customer 3 debit, bank 4 credit, "הפקדה לבנק",
    // reference 77, 100.
    void typeDoubleEntry() {
        w->OpenDoubleEntry();
        {
            ScriptedModals modals;
            pick(modals, 3);
            pick(modals, 4);
            w->cboSoogIndexClick(0, 1);
            w->cboSoogIndexClick(1, 3);
        }
        w->findChild<QComboBox*>(QStringLiteral("cboSoogIndex_0"))->setCurrentIndex(1);
        w->findChild<QComboBox*>(QStringLiteral("cboSoogIndex_1"))->setCurrentIndex(3);
        w->findChild<QLineEdit*>(QStringLiteral("txtPratim"))->setText(QStringLiteral("הפקדה לבנק"));
        w->findChild<QLineEdit*>(QStringLiteral("txtAsmachta"))->setText(QStringLiteral("77"));
        w->findChild<QLineEdit*>(QStringLiteral("txtSchoom"))->setText(QStringLiteral("100"));
    }
    std::unique_ptr<frmTakTash> w;
};

QByteArray BusinessFolder() { return QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001"))) + '/'; }

// Runs `act` with the journal's first flush failing once (EIO); true when it
// failed.
bool JournalFlushFailsOnce(const std::function<void()>& act) {
    KeptCountedCalls kept;
    gWatchedFolder = BusinessFolder();
    bool flushNow = false;
    CountedCalls().seen = [&flushNow](const char* call, const char* path, const char*) {
        flushNow = (std::strcmp(call, "fsync") == 0 || std::strcmp(call, "fdatasync") == 0) && path &&
                   QByteArray(path).endsWith(".klt");
    };
    CountedCalls().mayFail = [&flushNow](const char*) { return std::exchange(flushNow, false); };
    gKltFile.close(); // opened again, its calls watched
    OpenFileKlt();
    gFailErrno = EIO;
    gFailSteps = 0;
    gFailed = false;
    gFailAt = 1;
    act();
    gFailAt = 0;
    return gFailed;
}

// The double entry typed and confirmed, its journal flush failing once; the
// user presses "ביטול" and closes the window.
void StoppedDoubleEntry(Journal& f) {
    f.typeDoubleEntry();
    ASSERT_TRUE(JournalFlushFailsOnce([&] { f.w->cmdIshoorClick(); }));
    ASSERT_TRUE(f.ui.lastText().contains(QStringLiteral("נכתבו ביומן 2 מתוך 2 השורות, אך שמירתן בדיסק לא הושלמה")))
        << f.ui.lastText().toStdString();
    ASSERT_TRUE(f.ui.lastText().contains(QStringLiteral("אם לא, הפקודה תושלם בפתיחה הבאה של היומן")));
    ASSERT_TRUE(RunMark::HasUnfinished(JournalRunMarkPath()));
    f.w->cmdBitulClick();
    f.close();
}

// The journal's lines as (customer, side, amount), in record order.
using Line = std::tuple<int, QString, double>;
std::vector<Line> Lines(const Journal& f) {
    std::vector<Line> v;
    for (std::int32_t n = 1; n <= gKltFile.count(); ++n) {
        const RecKlt r = f.klt(n);
        v.emplace_back(r.misparlk, r.dbcr.str(), r.schoomkollelmam);
    }
    return v;
}
const Line kDebit{3, QStringLiteral("ח"), 100};
const Line kCredit{4, QStringLiteral("ז"), 100};

// The next entry into the business file: the journal opened afresh.
void EnterAgain() {
    gKltFile.close();
    OpenFileKlt();
}

} // namespace

// The stopped entry, the window opened again: its opening finishes the run
// (the mark settled, its lines shown once); the debit line's details then
// corrected in its cell and the cursor moved on; the next entry into the
// business file writes nothing again.
TEST(RunMarks, AStoppedEntryIsFinishedByTheWindowsOpeningAndACorrectionDoesNotDoubleIt) {
    Journal f;
    StoppedDoubleEntry(f);
    f.open();
    EXPECT_FALSE(RunMark::HasUnfinished(JournalRunMarkPath())) << "the window's opening finishes the run";
    ASSERT_EQ(f.w->grid()->Rows(), 4); // both lines, and the new row
    VsGrid* g = f.w->grid();
    TypeInto(g, 1, f.w->col(kJcPratim), QStringLiteral("הפקדה לבנק לאומי"));
    g->Select(1, f.w->col(kJcSchoomKollelMam));
    int key = kKeyReturn;
    f.w->KeyPressJournalGrid(key);
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(f.klt(1).pratim.trimmed(), QStringLiteral("הפקדה לבנק לאומי"));
    f.close();
    EnterAgain();
    EXPECT_EQ(Lines(f), (std::vector<Line>{kDebit, kCredit}));
}

// The stopped entry, then "מחיקת שורות טיוטה שסכומן אפס" with a zero draft
// earlier in the month, which rewrites the journal and opens it again: the
// entry is there once, and the next entry into the file writes nothing more.
TEST(RunMarks, TheDraftDeletionsRewriteCarriesTheStoppedEntry) {
    Journal f({Klt(QStringLiteral("01032024"), 3, 1, 0, 0, 1, QStringLiteral("ח"))});
    StoppedDoubleEntry(f);
    f.ui.answer(kMsgYes);
    MehikatTyootaEfes();
    EXPECT_EQ(f.ui.lastText(), QStringLiteral("פעולת מחיקת שורות טיוטה עם סכום אפס בוצעה"));
    EXPECT_EQ(Lines(f), (std::vector<Line>{kDebit, kCredit}));
    EnterAgain();
    EXPECT_EQ(Lines(f), (std::vector<Line>{kDebit, kCredit}));
    EXPECT_FALSE(RunMark::HasUnfinished(JournalRunMarkPath()));
}

// A run that may not be finished by the draft deletion (of an entry month
// the journal's end is no longer in: April opened after it) goes with the
// line it wrote; the months built again after the rewrite end in March, and
// the journal opened again finishes the run with only the line it did not
// write.
TEST(RunMarks, ARunTheDraftDeletionMayNotFinishGoesWithItsLines) {
    Journal f({Klt(QStringLiteral("01032024"), 3, 1, 0, 0, 1, QStringLiteral("ח"))});
    RunPlan plan;
    plan.kind = QStringLiteral("journal-lines");
    plan.station = RunStationName();
    plan.year = gShnatMas;
    plan.month = 3;
    for (const double amount : {11.0, 12.0}) {
        RecKlt r = Klt(QStringLiteral("02032024"), 3, 1, amount, 0, 2, QStringLiteral("ח"));
        plan.items.emplace_back(reinterpret_cast<const char*>(&r), qsizetype(sizeof r));
    }
    {
        RunMark mark(JournalRunMarkPath());
        mark.begin(plan, 2);
        gKltFile.write(2, static_cast<const void*>(plan.items[0].constData()));
        mark.reach(2);
    }
    f.close();
    f.setMonthFirst(4, 3);
    ASSERT_THROW(FinishJournalRun(), RunMarkNotHere);
    f.ui.answer(kMsgYes);
    MehikatTyootaEfes();
    EXPECT_EQ(f.ui.lastText(), QStringLiteral("פעולת מחיקת שורות טיוטה עם סכום אפס בוצעה"));
    ASSERT_EQ(gKltFile.count(), 2);
    EXPECT_DOUBLE_EQ(f.klt(1).schoomkollelmam, 11);
    EXPECT_DOUBLE_EQ(f.klt(2).schoomkollelmam, 12);
    EXPECT_FALSE(RunMark::HasUnfinished(JournalRunMarkPath()));
}

// The stopped entry given up (cancel) with the window still open: the
// station's next row saved in the grid finishes it first, so that no other
// station waits for it; the row goes after its lines.
TEST(RunMarks, TheHoldingStationsNextRowFinishesItsStoppedEntry) {
    Journal f;
    f.typeDoubleEntry();
    ASSERT_TRUE(JournalFlushFailsOnce([&] { f.w->cmdIshoorClick(); }));
    f.w->cmdBitulClick();
    ASSERT_TRUE(RunMark::HasUnfinished(JournalRunMarkPath()));
    const int row = f.w->grid()->Rows() - 1;
    f.w->putLine(row, TypedLine(*f.w, row));
    gDirty = true;
    f.w->AddNewGridRow(); // the cursor leaves the row
    EXPECT_FALSE(RunMark::HasUnfinished(JournalRunMarkPath()));
    EXPECT_EQ(Lines(f), (std::vector<Line>{kDebit, kCredit, Line{5, QStringLiteral("ח"), 1170}}));
    EnterAgain();
    EXPECT_EQ(gKltFile.count(), 3);
}

namespace {

// The backup window over the journal's business file: a whole-file backup
// copied to C:\save, and the restore of it.
struct Backup {
    explicit Backup(JournalFixture& f) : f(f) {
        f.ui.answering = YesToTheRestoreQuestion;
        QDir().mkpath(f.book.drive().host(QStringLiteral("C:\\save")));
    }
    void backUp() {
        QFile::remove(f.book.drive().host(QStringLiteral("C:\\save\\0001_KEM.zip")));
        frmGibKemwin_Zip w;
        dialogs.answerSave(QStringLiteral("C:\\save\\x.zip"));
        w.RunBackup(1); // "גיבוי כל מחיצת התיק"
        ASSERT_TRUE(QFileInfo::exists(f.book.drive().host(QStringLiteral("C:\\save\\0001_KEM.zip"))));
        enter();
    }
    void restore() {
        {
            frmGibKemwin_Zip w;
            dialogs.answerOpen(QStringLiteral("C:\\save\\0001_KEM.zip"));
            w.RunRestore(3); // "שיחזור כל מחיצת התיק"
            EXPECT_EQ(f.ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
        }
    }
    // The business file entered again after the window let its files go.
    static void enter() {
        OpenFileInd();
        OpenFileKlt();
        OpenFileMam();
        OpenFileLkh();
    }
    JournalFixture& f;
    ScriptedDialogs dialogs;
};

// Each mark of the list as a program path of business file 0001, year 2024.
std::vector<QString> EveryMark() {
    std::vector<QString> out;
    for (const MarkFile& m : MarkFiles()) {
        QString name = QString::fromLatin1(m.name);
        name.replace(QStringLiteral("{stem}"), QStringLiteral("000124"))
            .replace(QStringLiteral("{tik}"), QStringLiteral("0001"))
            .replace(QStringLiteral("*"), QStringLiteral("hir"));
        const QString folder = m.place == MarkPlace::Station && !CurrentFolder().isEmpty()
                                   ? CurrentFolder()
                                   : QStringLiteral("C:\\kem_win\\0001\\");
        out.push_back(folder + name);
    }
    return out;
}

} // namespace

// The double entry stopped after a whole-file backup, the backup restored:
// the journal holds the backup's one line, and the next entry into the
// business file writes nothing into it.
TEST(RunMarks, ARestoreLeavesNoRunMarkTheBackupDidNotHold) {
    Journal f({Klt(QStringLiteral("01032024"), 3, 1, 50, 0, 1, QStringLiteral("ח"))});
    f.close();
    Backup b(f);
    b.backUp();
    f.open();
    StoppedDoubleEntry(f);
    b.restore();
    Backup::enter(); // the next entry into the business file
    ASSERT_EQ(gKltFile.count(), 1);
    EXPECT_DOUBLE_EQ(f.klt(1).schoomkollelmam, 50);
    EXPECT_FALSE(FileIsThere(JournalRunMarkPath()));
    f.open();
    EXPECT_EQ(gKltFile.count(), 1);
}

// The restore killed before each of its calls, a stopped double entry's
// mark present: after the next start and the next entry into the business
// file the journal is the one the entry was typed into, the entry in it
// once, or the backup's with no mark; never the backup's with the mark.
TEST(RunMarks, ARestoreKilledAtEveryCallLeavesTheStoppedEntryWithItsOwnJournal) {
    Journal f({Klt(QStringLiteral("01032024"), 3, 1, 50, 0, 1, QStringLiteral("ח"))});
    f.close();
    Backup b(f);
    b.backUp();
    f.addMovements({Klt(QStringLiteral("02032024"), 3, 1, 70, 0, 1, QStringLiteral("ח"))}); // after the backup
    f.open();
    StoppedDoubleEntry(f);
    const QString mark = JournalRunMarkPath();
    CloseTikFiles();
    ASSERT_TRUE(RunMark::HasUnfinished(mark));
    const std::vector<Line> typedInto = {Line{1, QStringLiteral("ח"), 50}, Line{1, QStringLiteral("ח"), 70}, kDebit,
                                         kCredit};
    const std::vector<Line> backedUp = {Line{1, QStringLiteral("ח"), 50}};
    TempDrive& drive = f.book.drive();
    const QString folder = drive.host(QStringLiteral("C:\\kem_win\\0001"));
    const QString saved = drive.root() + QStringLiteral("/stopped");
    const auto copyFolder = [](const QString& from, const QString& to) {
        QDir(to).removeRecursively();
        QProcess cp;
        cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), from, to});
        return cp.waitForFinished(20000) && cp.exitCode() == 0;
    };
    ASSERT_TRUE(copyFolder(folder, saved));
    // The restore's calls, counted once here.
    long steps = 0;
    {
        KeptCountedCalls kept;
        gWatchedFolder = BusinessFolder();
        gSteps = 0;
        b.restore();
        steps = gSteps;
    }
    ASSERT_GT(steps, 10);
    int old = 0, restored = 0;
    for (long k = 1; k <= steps; ++k) {
        const std::string at = "killed before call " + std::to_string(k) + " of " + std::to_string(steps);
        CloseTikFiles();
        ASSERT_TRUE(copyFolder(saved, folder));
        ASSERT_TRUE(ChildKilledAt(drive.root(), k, "RestoreKillChild.RestoresUntilKilled")) << at;
        // The next start at this station, then the next entry into the file.
        drive.writeFile(QStringLiteral("C:\\kem_win\\numfl"), QByteArray("000124").leftJustified(128, ' '));
        f.ui.answer(kMsgYes); // a damaged journal's question, when asked
        ASSERT_NE(OpenCurrentTik(), TikEntry::Ended) << at;
        EnterAgain();
        const std::vector<Line> lines = Lines(f);
        if (lines == typedInto) {
            ++old;
            EXPECT_FALSE(RunMark::HasUnfinished(mark)) << at;
        } else {
            ++restored;
            EXPECT_EQ(lines, backedUp) << at;
            EXPECT_FALSE(FileIsThere(mark)) << at << ": the backup's journal with the mark of the entry typed after it";
        }
    }
    EXPECT_GT(old, 0);
    EXPECT_GT(restored, 0);
}

// Every mark of the list: backed up and restored with the business file
// when the archive holds it, removed by the restore when it does not.
TEST(RunMarks, EveryMarkOfTheListGoesWithTheBackupAndTheRestore) {
    Journal f;
    f.close();
    Backup b(f);
    const std::vector<QString> marks = EveryMark();
    ASSERT_GE(marks.size(), 9u);
    TempDrive& drive = f.book.drive();
    for (const QString& m : marks) drive.writeFile(m, "mark " + m.toUtf8());
    b.backUp();
    for (const QString& m : marks) QFile::remove(drive.host(m));
    b.restore();
    for (const QString& m : marks) {
        const bool station = !m.startsWith(QStringLiteral("C:\\kem_win\\0001\\"));
        if (station) continue; // the station's own are in no archive
        EXPECT_EQ(drive.readFile(m), "mark " + m.toUtf8()) << m.toStdString() << " restored with the file";
    }
    for (const QString& m : marks) QFile::remove(drive.host(m));
    b.backUp();
    for (const QString& m : marks) drive.writeFile(m, "later");
    b.restore();
    for (const QString& m : marks)
        EXPECT_FALSE(QFileInfo::exists(drive.host(m))) << m.toStdString() << " left by the restore";
}

namespace {

std::vector<float> Rates() {
    OpenFileInd();
    std::vector<float> v;
    for (std::int32_t n = 1; n <= 3; ++n) {
        RecInd r{};
        gIndFile.read(n, r);
        v.push_back(r.vatRate);
    }
    return v;
}

} // namespace

// A backup made before the year's VAT check of the index, then the check,
// then the restore: the index is back as it was, and so is what the mark
// says of it; the check converts the restored index, once.
TEST(RunMarks, AnIndexRestoredFromBeforeTheVatCheckIsCheckedAgain) {
    JournalFixture f(2025);
    f.writeIndex({IndAccount("1", "100", 17), IndAccount("2", "200", 11.333f), IndAccount("2", "10", 4.25f)});
    Backup b(f);
    b.backUp();
    f.ui.answer(kMsgYes);
    BdikatAhooziMam();
    EXPECT_EQ(f.ui.lastText(), QStringLiteral("בוצע"));
    EXPECT_EQ(Rates(), (std::vector<float>{18, 12, 4.5f}));
    b.restore();
    Backup::enter();
    EXPECT_EQ(Rates(), (std::vector<float>{17, 11.333f, 4.25f}));
    EXPECT_FALSE(IndexVatConverted());
    f.ui.answer(kMsgYes);
    BdikatAhooziMam();
    EXPECT_EQ(f.ui.lastText(), QStringLiteral("בוצע"));
    EXPECT_EQ(Rates(), (std::vector<float>{18, 12, 4.5f}));
    f.ui.answer(kMsgYes);
    BdikatAhooziMam();
    EXPECT_TRUE(f.ui.lastText().contains(QStringLiteral("לכן לא תבוצע הבדיקה שוב")));
    EXPECT_EQ(Rates(), (std::vector<float>{18, 12, 4.5f}));
}

// A mark of the list that cannot be read is named by the damaged-files
// check: the run it speaks for cannot tell what it wrote.
TEST(RunMarks, AMarkThatCannotBeReadIsNamedByTheDamagedFilesCheck) {
    JournalFixture f;
    f.book.drive().writeFile(JournalRunMarkPath(), QByteArray(100, 'r'));
    std::vector<YearFileDamage> found;
    {
        // Its reading fails (EIO).
        KeptCountedCalls kept;
        gWatchedFolder = BusinessFolder();
        CountedCalls().mayFail = [](const char* path) { return QByteArray(path).endsWith(".klt.run"); };
        gFailErrno = EIO;
        gFailSteps = 0;
        gFailed = false;
        gFailAt = 1;
        found = FindYearFileDamage();
        gFailAt = 0;
        EXPECT_TRUE(gFailed);
    }
    bool named = false;
    for (const YearFileDamage& d : found)
        if (d.path == JournalRunMarkPath()) {
            named = true;
            EXPECT_TRUE(d.reason.startsWith(QStringLiteral("לא ניתן לקרוא את הסימון"))) << d.reason.toStdString();
            EXPECT_FALSE(d.fix);
        }
    EXPECT_TRUE(named);
    // Read, it is no damage of the year's files.
    for (const YearFileDamage& d : FindYearFileDamage()) EXPECT_NE(d.path, JournalRunMarkPath());
}
