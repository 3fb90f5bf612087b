// The service utilities of data maintenance over a small business file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <stdexcept>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QThread>

#include "backup/frmDeleteTyoota.h"
#include "shared/journalrun.h"
#include "shared/runmark.h"
#include "backup/frmShonot.h"
#include "backup/mdlBdikot.h"
#include "backup/mdlIndexCopy.h"
#include "backup/mdlMehikot.h"
#include "backup/mdlShihzurim.h"
#include "backup/mdlTyoota.h"
#include "form6111/globals.h"
#include "form6111/records.h"
#include "shell/mdlResize.h"
#include "issuing/globals.h"
#include "masterdata/frmKlitaIndex.h"
#include "issuing/records.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/RecordUpdate.h"
#include "platform/GridTestUtil.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/indexvat.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/optionflags.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
#include "shared/tikfiles.h"
#include "shared/records.h"
#include "shared/tiklock.h"
#include "support/BusinessFile.h"
#include "support/CountedCalls.h"
#include "support/ScriptedDialogs.h"
#include "support/FullDisk.h"
#include "support/OtherStation.h"
#include "support/PowerCut.h"
#include "support/StationChild.h"
#include "support/TikTestSupport.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace kem;
using namespace kem::test;

namespace {

struct Line {
    int customer;
    const char16_t* mark;
    double amount;
    int account;
    int month = 1;
};

RecKlt Movement(const Line& l, int tag = 0) {
    RecKlt r{};
    r.date.set(QStringLiteral("15%1").arg(l.month, 2, 10, QChar(u'0')) + QString::number(gShnatMasNum));
    r.pratim.set(QStringLiteral("line %1").arg(tag));
    r.dbcr.set(QString::fromUtf16(l.mark));
    r.misparlk = std::int16_t(l.customer);
    r.schoomkollelmam = l.amount;
    r.chodesh = std::int16_t(l.month);
    r.misparindex = std::int16_t(l.account);
    return r;
}

template <class R> QByteArray Bytes(const std::vector<R>& recs) {
    return QByteArray(reinterpret_cast<const char*>(recs.data()), qsizetype(recs.size() * sizeof(R)));
}

class Service : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTikState();
        // As at start-up: a repair left half done is made again by its kind.
        RegisterBdikotRepairs();
        RegisterIndexCopyRepairs();
        RegisterShihzurimRepairs();
        RegisterMehikotRepairs();
    }

    // The year's journal, customer index, index (accounts with the keys given,
    // type 1) and month file with first draft record F.
    void files(const std::vector<Line>& lines, int customers, std::vector<QString> keys, std::int32_t firstDraft,
               const QString& prefix = QString()) {
        const QString p = prefix.isEmpty() ? gIndPath : prefix;
        std::vector<RecKlt> klt;
        for (std::size_t i = 0; i < lines.size(); ++i) klt.push_back(Movement(lines[i], int(i + 1)));
        write(p + QStringLiteral("klt"), Bytes(klt));
        std::vector<RecLkh> accounts(static_cast<std::size_t>(customers));
        for (RecLkh& r : accounts) r.name.set(QStringLiteral("לקוח"));
        write(p + QStringLiteral("lkh"), Bytes(accounts));
        std::vector<RecInd> ind(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            ind[i].type.set(QStringLiteral("1"));
            ind[i].key.set(keys[i]);
        }
        write(p + QStringLiteral("ind"), Bytes(ind));
        if (!prefix.isEmpty()) return;
        std::vector<RecMam> mam(32);
        mam[0].monthFirstRecord() = 1;
        mam[0].special44() = firstDraft;
        write(p + QStringLiteral("mam"), Bytes(mam));
        CloseSharedFiles();
        OpenFileKlt();
        OpenFileLkh();
        OpenFileInd();
        OpenFileMam();
    }
    void write(const QString& path, const QByteArray& bytes) { book.drive().writeFile(path, bytes); }
    RecKlt klt(std::int32_t n) {
        RecKlt r{};
        gKltFile.read(n, r);
        return r;
    }
    RecLkh lkh(std::int32_t n) {
        RecLkh r{};
        gLkhFile.read(n, r);
        return r;
    }
    std::int32_t mam(int record, int offset) {
        RecMam r{};
        gMamFile.read(record, r);
        return r.at(offset);
    }

    BusinessFile book{QStringLiteral("0001"), 2025};
    ScriptedInteraction ui;
};

constexpr const char* kOtherStation = "OtherStationChild.Works";

std::vector<Line> Blank(int n) { return std::vector<Line>(std::size_t(n), Line{0, u" ", 0, 0}); }

TEST_F(Service, CustomerChainsAreRebuiltWithBalancesUpToTheFirstDraft) {
    std::vector<Line> lines = Blank(10);
    lines[2] = {12, u"ח", 100, 1};
    lines[4] = {12, u"ז", -40, 1};
    lines[8] = {12, u"ח", 10, 1};
    lines[9] = {12, u"ח", 999, 1};  // a draft
    lines[6] = {0, u"ח", 55, 1};    // no customer
    files(lines, 12, {QStringLiteral("a")}, 10);
    RecLkh stale = lkh(12);
    stale.balance = 12345;
    gLkhFile.write(12, stale);
    gMiunMode = 2;
    frmShonot::Run();
    const RecLkh c = lkh(12);
    EXPECT_EQ(c.chainHead, 3);
    EXPECT_EQ(c.chainTail, 9);
    EXPECT_EQ(klt(3).nextLkh, 5);
    EXPECT_EQ(klt(5).nextLkh, 9);
    EXPECT_EQ(klt(9).nextLkh, 0);
    EXPECT_DOUBLE_EQ(c.balance, 70);
    EXPECT_EQ(mam(3, 44), 9);
    EXPECT_EQ(ui.lastText(), QStringLiteral("מיון כרטסת לקוחות ובדיקת יתרות לקוחות\r\nהסתיימה בהצלחה"));

    // Accounts: the amounts as stored, whatever the mark.
    std::vector<Line> acc = Blank(8);
    acc[1] = {0, u" ", 100, 4};
    acc[5] = {0, u"ח", -30, 4};
    acc[6] = {3, u"ז", 5, 4};
    files(acc, 3, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}, 9);
    gMiunMode = 1;
    frmShonot::Run();
    RecInd a{};
    gIndFile.read(4, a);
    EXPECT_EQ(a.chainFirst, 2);
    EXPECT_EQ(a.chainLast, 7);
    EXPECT_EQ(klt(2).nextInd, 6);
    EXPECT_EQ(klt(6).nextInd, 7);
    EXPECT_DOUBLE_EQ(a.total447, 75);
    EXPECT_EQ(mam(2, 44), 8);
}

// Another station that writes a record while a run writes it again (the
// re-chainings, the clearing of the customers' chains, the move of the old
// references): a process of its own puts a customer's, an account's or a
// line's details right (under the file's lock, as a station's window does)
// just before the run's first write into that file. What it wrote is not
// written over by what the run read before, and the run does its work all
// the same.
TEST(ServiceChild, WritesARecord) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    const QStringList what = StationTag().split(u' ');
    ASSERT_EQ(what.size(), 4);  // business file, year, file, the text written
    DriveMap::useRootForTests(root);
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\tt03\\"));
    UseBusinessFile(what[0], what[1].toInt());
    ScriptedInteraction ui;
    const QString& text = what[3];
    QFile(StationMark(root, QStringLiteral("writing.record"))).open(QIODevice::WriteOnly);
    if (what[2] == QLatin1String("lkh")) {
        OpenFileLkh();
        RecLkh r{};
        UpdateRecord(gLkhFile, 1, r, [&](RecLkh& x) { x.name.set(text); });
    } else if (what[2] == QLatin1String("ind")) {
        OpenFileInd();
        RecInd r{};
        UpdateRecord(gIndFile, 1, r, [&](RecInd& x) { x.name.set(text); });
    } else {
        OpenFileKlt();
        RecKlt r{};
        UpdateRecord(gKltFile, 1, r, [&](RecKlt& x) { x.pratim.set(text); });
    }
    CloseSharedFiles();
}

TEST_F(Service, RunsThatWriteRecordsAgainKeepWhatAnotherStationWritesMeanwhile) {
    // The station writes just before the run's first write into the file
    // after its first into `after` (the accounts' run starts with the
    // built-in accounts, the chains' writes come after the journal's).
    const auto customersRechained = [this] {
        EXPECT_EQ(lkh(1).chainHead, 1);
        EXPECT_EQ(klt(1).nextLkh, 2);
        EXPECT_DOUBLE_EQ(lkh(1).balance, 60);
    };
    const auto rechain = [](int mode) {
        return [mode] {
            gMiunMode = mode;
            frmShonot::Run();
        };
    };
    const struct {
        const char* name;
        const char* file;
        const char* after;  // nullptr: the first write into the file
        std::int32_t firstDraft;
        std::function<void()> run;
        std::function<void()> check;
    } cases[] = {
        {"the customers' re-chaining", "lkh", "klt", 3, rechain(2), customersRechained},
        {"the customers' re-chaining, its lines", "klt", "mam", 3, rechain(2), customersRechained},
        {"the accounts' re-chaining", "ind", "klt", 3, rechain(1),
         [this] {
             RecInd a{};
             gIndFile.read(1, a);
             EXPECT_EQ(a.chainFirst, 1);
             EXPECT_EQ(klt(1).nextInd, 2);
         }},
        // The customers' sort of the menu over a journal of drafts only
        // clears every customer's chain first, its window's button pressed.
        {"the customers' sort over drafts", "lkh", nullptr, 1,
         [] {
             miunLK();
             frmShonot* w = nullptr;
             for (QWidget* t : QApplication::topLevelWidgets())
                 if (!w && t->isVisible()) w = qobject_cast<frmShonot*>(t);
             if (auto* start = w ? w->findChild<QPushButton*>(QStringLiteral("cmdStartMiun")) : nullptr)
                 start->click();
             else
                 ADD_FAILURE() << "no sort window to start";
         },
         [this] {
             EXPECT_EQ(lkh(1).chainHead, 0);
             EXPECT_DOUBLE_EQ(lkh(1).balance, 0);
         }},
        // The references of the old layout moved into their field.
        {"the references' move", "klt", nullptr, 3, MigrateAsmachta9,
         [this] { EXPECT_EQ(klt(1).asmachta.trimmed(), QStringLiteral("123")); }},
    };
    const QString root = book.drive().root();
    const QString mark = StationMark(root, QStringLiteral("writing.record"));
    const QString text = QStringLiteral("תוקן");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        files({{1, u"ח", 100, 1}, {1, u"ז", 40, 1}}, 1, {QStringLiteral("a")}, c.firstDraft);
        RecLkh stale = lkh(1);
        stale.chainHead = stale.chainTail = 1;
        stale.balance = 100;
        gLkhFile.write(1, stale);
        for (std::int32_t n = 1; n <= 2; ++n) {
            RecKlt r = klt(n);
            r.asmachtaOld.set(QStringLiteral("123"));
            gKltFile.write(n, r);
        }
        CloseSharedFiles();
        QFile::remove(mark);
        QProcess other;
        bool started = false;
        {
            KeptCountedCalls kept;
            gWatchedFolder = QFile::encodeName(QFileInfo(HostPath(gIndPath + QStringLiteral("ind"))).path()) + '/';
            const QByteArray host = QFile::encodeName(book.drive().host(gIndPath + QLatin1String(c.file)));
            const QByteArray after =
                c.after ? QFile::encodeName(book.drive().host(gIndPath + QLatin1String(c.after))) : QByteArray();
            bool armed = !c.after;
            CountedCalls().written = [&](const char* path) {
                if (!path || started) return;
                if (!armed) {
                    armed = after == path;
                    return;
                }
                if (host != path) return;
                started = true;
                StartStation(other,
                             root,
                             QStringList{gTikNumber, gShnatMas, QString::fromLatin1(c.file), text}.join(u' '),
                             "ServiceChild.WritesARecord");
                // It writes at once unless the record is held from its
                // reading to its writing.
                WaitForStationMark(mark, other);
                other.waitForFinished(1000);
            };
            OpenFileKlt();
            OpenFileLkh();
            OpenFileInd();
            OpenFileMam();
            c.run();
            CountedCalls().written = {};
        }
        ASSERT_TRUE(started);
        ASSERT_TRUE(other.state() == QProcess::NotRunning || other.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(other.readAll());
        EXPECT_TRUE(other.exitStatus() == QProcess::NormalExit && other.exitCode() == 0 &&
                    out.contains(QStringLiteral("[  PASSED  ] 1 test")))
            << out.toStdString();
        CloseSharedFiles();
        OpenFileKlt();
        OpenFileLkh();
        OpenFileInd();
        RecInd account{};
        gIndFile.read(1, account);
        const QString written = c.file == QLatin1String("lkh")   ? lkh(1).name.trimmed()
                                : c.file == QLatin1String("ind") ? account.name.trimmed()
                                                                  : klt(1).pratim.trimmed();
        EXPECT_EQ(written, text);
        c.check();
        QFile::remove(mark);
    }
}

TEST_F(Service, TheRechainingWindowIsCaptionedByItsRun) {
    files(Blank(2), 1, {QStringLiteral("a")}, 3);
    for (const auto& [mode, caption] : {std::pair{1, "מיון כל כרטיסי הכנסות והוצאות ובדיקת יתרות"},
                                        std::pair{2, "מיון כרטסת לקוחות ובדיקת יתרות"}}) {
        gMiunMode = mode;
        frmShonot w;
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(caption)) << mode;
    }
}

TEST_F(Service, LawyerBalancesFollowTheDepositAccounts) {
    std::vector<Line> lines{{12, u"ח", 50, 2}, {12, u"ז", 20, 3}, {12, u"ח", 5, 1}};
    files(lines, 12, {QStringLiteral("a"), PikadonKey(), HotzLakoachKey()}, 4);
    gMiunMode = 2;
    frmShonot::Run();
    EXPECT_DOUBLE_EQ(lkh(12).balance, 35);
    EXPECT_DOUBLE_EQ(lkh(12).depositBalance, 50);
    EXPECT_DOUBLE_EQ(lkh(12).clientExpenseBalance, -20);
    gRecHgdrWin.flags.clear();
    SetOptionFlag(gRecHgdrWin, HgdrFlag::chkKartis3, QChar('1'));
    frmShonot::Run();
    EXPECT_DOUBLE_EQ(lkh(12).depositBalance, 0);
    EXPECT_DOUBLE_EQ(lkh(12).clientExpenseBalance, 0);
    gRecHgdrWin.flags.set(QString());
}

TEST_F(Service, DeletedDraftsCloseUpAndTheMonthsPointAtTheirFirstLines) {
    std::vector<Line> lines = Blank(9);
    for (int i = 0; i < 9; ++i) lines[std::size_t(i)] = {0, u"ח", double(i + 1), 1, i < 3 ? 1 : 2};
    files(lines, 1, {QStringLiteral("a")}, 4);
    RecMam month2{};
    gMamFile.read(2, month2);
    month2.monthFirstRecord() = 4;
    gMamFile.write(2, month2);
    ASSERT_TRUE(RewriteJournalDrafts([](std::int32_t n, const RecKlt&) { return n != 5 && n != 7; }));
    ASSERT_EQ(gKltCount, 7);
    for (const auto& [record, former] : std::vector<std::pair<int, int>>{{1, 1}, {4, 4}, {5, 6}, {6, 8}, {7, 9}})
        EXPECT_EQ(klt(record).pratim.trimmed(), QStringLiteral("line %1").arg(former)) << record;
    EXPECT_EQ(mam(1, 0), 1);
    EXPECT_EQ(mam(2, 0), 4);
    EXPECT_EQ(mam(1, 44), 4); // the first draft is where it was
    // With every draft of month 2 gone, month 2 has no first line.
    ASSERT_TRUE(RewriteJournalDrafts([](std::int32_t, const RecKlt&) { return false; }));
    EXPECT_EQ(gKltCount, 3);
    EXPECT_EQ(mam(2, 0), 0);
}

// A transfer stopped with its lines written as the journal's last drafts
// (its record of lines not let go), those drafts then deleted: the lines
// left out stand at the place of the kept line before them, so the record
// still says they were written, and its redo writes none of them again.
TEST_F(Service, LinesOfAStoppedTransferLeftOutAsTheJournalsLastDraftsStayWritten) {
    std::vector<Line> lines = Blank(9);
    for (int i = 0; i < 9; ++i) lines[std::size_t(i)] = {0, u"ח", double(i + 1), 1};
    files(lines, 1, {QStringLiteral("a")}, 4);
    {
        RunPlan plan;
        plan.kind = TransferLinesKind();
        plan.station = RunStationName();
        plan.year = gShnatMas;
        plan.month = 1;
        plan.items = {QByteArray("line 8"), QByteArray("line 9")};
        RunMark mark(TransferLinesMarkPath());
        mark.begin(plan, 8);
        mark.reach(9);
    }
    ASSERT_TRUE(RewriteJournalDrafts([](std::int32_t n, const RecKlt&) { return n < 8; }));
    ASSERT_EQ(gKltCount, 7);
    const std::optional<RunProgress> p = TransferLinesForRewrite();
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->written, 2) << "a line of the stopped transfer is taken as not written";
    for (const std::int32_t place : p->places) EXPECT_TRUE(place >= 1 && place <= gKltCount) << place;
}

TEST_F(Service, TheChoiceWindowDeletesOnlyTheMarkedDraftsAfterTwoYeses) {
    std::vector<Line> lines = Blank(9);
    for (int i = 0; i < 9; ++i) lines[std::size_t(i)] = {0, u"ח", double(i + 1), 1};
    files(lines, 1, {QStringLiteral("a")}, 4);
    UpdateFirstDraftRecord();
    auto* w = new frmDeleteTyoota;
    ASSERT_EQ(w->VsT->Rows(), 1 + 6);
    EXPECT_EQ(w->VsT->TextMatrix(1, 7), QStringLiteral("4.00")); // line 4's amount, two decimals
    // A range from below the first draft is valid and ticks every listed line it covers.
    w->txtFromSiduri->setText(QStringLiteral("1"));
    w->txtToSiduri->setText(QStringLiteral("5"));
    w->cmdIshoorDate_Click();
    w->VsT->setCell(CellProp::Checked, 1, 9, int(CellCheck::Unchecked));  // line 4 kept
    w->VsT->setCell(CellProp::Checked, 4, 9, int(CellCheck::Checked));    // line 7
    ui.answer(kMsgYes);
    ui.answer(kMsgYes);
    w->cmdIshoor_Click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("פעולת מחיקת שורות טיוטה שסומנו בוצעה"));
    ASSERT_EQ(gKltCount, 7);
    EXPECT_EQ(klt(5).pratim.trimmed(), QStringLiteral("line 6"));
    EXPECT_EQ(klt(6).pratim.trimmed(), QStringLiteral("line 8"));

    // Bad ranges and nothing marked.
    auto* v = new frmDeleteTyoota;
    v->txtFromSiduri->setText(QStringLiteral("6"));
    v->txtToSiduri->setText(QStringLiteral("5"));
    v->cmdIshoorDate_Click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("נא בדוק. חתך מספר סדורי אינו חוקי"));
    EXPECT_EQ(v->txtFromSiduri->text(), QStringLiteral("4"));
    v->cmdIshoor_Click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא בוצעה מחיקת שורות כי לא סימנת אף שורה למחיקה"));
    delete v;
}

TEST_F(Service, AClickOnTheMarkCellOfADraftTurnsItsMark) {
    std::vector<Line> lines = Blank(6);
    for (int i = 0; i < 6; ++i) lines[std::size_t(i)] = {0, u"ח", double(i + 1), 1};
    files(lines, 1, {QStringLiteral("a")}, 4);
    UpdateFirstDraftRecord();
    auto* w = new frmDeleteTyoota;
    w->show();
    QApplication::processEvents();
    const auto marked = [w](int row) { return w->VsT->Cell(CellProp::Checked, row, 9).toInt() == int(CellCheck::Checked); };
    test::click(*w->VsT, 2, 9);
    EXPECT_TRUE(marked(2));
    EXPECT_FALSE(marked(1));
    test::click(*w->VsT, 2, 9);
    EXPECT_FALSE(marked(2));
    test::click(*w->VsT, 1, 7);   // the amount: neither edited nor marked
    EXPECT_FALSE(marked(1));
    EXPECT_EQ(w->VsT->EditWindow(), nullptr);
    EXPECT_EQ(w->VsT->TextMatrix(1, 7), QStringLiteral("4.00"));
    delete w;
}

TEST_F(Service, ZeroDraftsGoAndTheOthersStay) {
    std::vector<Line> lines{{0, u"ח", 0, 1}, {0, u"ח", 0.005, 1}, {0, u"ח", -0.008, 1},
                            {0, u"ח", 0.009, 1}, {0, u"ח", -0.009, 1}, {0, u"ח", 0, 1}};
    files(lines, 1, {QStringLiteral("a")}, 2);
    ui.answer(kMsgYes);
    MehikatTyootaEfes();
    ASSERT_EQ(gKltCount, 3);
    EXPECT_DOUBLE_EQ(klt(1).schoomkollelmam, 0);  // permanent
    EXPECT_DOUBLE_EQ(klt(2).schoomkollelmam, 0.009);
    EXPECT_DOUBLE_EQ(klt(3).schoomkollelmam, -0.009);
}

// A rewrite of the journal that fails (a full disk) leaves it whole and
// says so after the file is let go.
TEST_F(Service, ADraftDeletionThatCannotWriteLeavesTheJournalAndSaysSo) {
    std::vector<Line> lines{{0, u"ח", 1, 1}, {0, u"ח", 0, 1}, {0, u"ח", 2, 1}, {0, u"ח", 0, 1}, {0, u"ח", 3, 1}};
    files(lines, 1, {QStringLiteral("a")}, 2);
    const QByteArray before = book.read(QStringLiteral("klt"));
    ui.answer(kMsgYes);
    {
        FullDisk full(500);
        MehikatTyootaEfes();
    }
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("המחיקה לא בוצעה בגלל תקלה בכתיבת הקובץ"))) << ui.lastText().toStdString();
    EXPECT_EQ(book.read(QStringLiteral("klt")), before);
    EXPECT_EQ(gKltCount, 5);
}

// A new journal in place whose folder's flush fails is no deletion "not
// made": the zero drafts' deletion and the choice window both say the
// drafts are deleted and that the disk may bring them back.
TEST_F(Service, ADraftDeletionWhoseFolderFlushFailsIsToldAsTheDiskHoldsIt) {
    const QByteArray folder = QFile::encodeName(QFileInfo(HostPath(gIndPath + QStringLiteral("klt"))).path());
    const auto folderFlushFails = [&folder](const std::function<void()>& run) {
        KeptCountedCalls kept;
        gWatchedFolder = folder + '/';
        // The folder's flush after the journal's replacement.
        bool now = false, failed = false, replaced = false;
        CountedCalls().seen = [&](const char* call, const char* p, const char* to) {
            if (std::strcmp(call, "rename") == 0 && to && QByteArray(to).endsWith(".klt")) replaced = true;
            now = replaced && std::strcmp(call, "fsync") == 0 && p && (folder == p || folder + '/' == p);
        };
        CountedCalls().mayFail = [&](const char*) { return failed = std::exchange(now, false); };
        gFailAt = 1;
        gFailSteps = 0;
        gFailed = false;
        run();
        EXPECT_TRUE(failed);
    };
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "the choice window" : "the zero drafts");
        std::vector<Line> lines{{0, u"ח", 1, 1}, {0, u"ח", 0, 1}, {0, u"ח", 2, 1}, {0, u"ח", 0, 1}};
        files(lines, 1, {QStringLiteral("a")}, 2);
        UpdateFirstDraftRecord();
        ui.answer(kMsgYes);
        if (window) {
            ui.answer(kMsgYes);
            auto* w = new frmDeleteTyoota;
            w->txtFromSiduri->setText(QStringLiteral("2"));
            w->txtToSiduri->setText(QStringLiteral("2"));
            w->cmdIshoorDate_Click();
            folderFlushFails([w] { w->cmdIshoor_Click(); });
            delete w;
        } else {
            folderFlushFails([] { MehikatTyootaEfes(); });
        }
        EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("שורות הטיוטה נמחקו"))) << ui.lastText().toStdString();
        EXPECT_FALSE(ui.lastText().contains(QStringLiteral("ללא שינוי"))) << ui.lastText().toStdString();
        EXPECT_EQ(gKltCount, window ? 3 : 2);
        EXPECT_EQ(klt(2).pratim.trimmed(), QStringLiteral("line 3"));
    }
}

// The journal replaced, then its reopening or the rebuild of its months
// failing: both deletions say the drafts are deleted (never "unchanged") and
// that the months are built at the journal's next opening, which builds
// them. A rebuild that fails once is done again at once.
TEST_F(Service, ADraftDeletionWhoseReopeningOrMonthsFailAfterTheReplacementSaysTheDraftsAreDeleted) {
    enum Fault { ReopenOnce, MonthsOnce, MonthsThroughout };
    const struct {
        const char* what;
        Fault fault;
        bool told;  // told the months are built at the next opening
    } faults[] = {{"the reopening failing once", ReopenOnce, true},
                  {"the months' rebuild failing once", MonthsOnce, false},
                  {"the months' rebuild failing throughout", MonthsThroughout, true}};
    for (const bool window : {false, true}) {
        for (const auto& f : faults) {
            SCOPED_TRACE(std::string(window ? "the choice window, " : "the zero drafts, ") + f.what);
            // Line 1 permanent (month 1); the drafts, all of them deleted, are
            // month 2's lines 2 to 4: month 2 then has no first line.
            std::vector<Line> lines{{0, u"ח", 1, 1, 1}, {0, u"ח", 0, 1, 2}, {0, u"ח", 0, 1, 2}, {0, u"ח", 0, 1, 2}};
            files(lines, 1, {QStringLiteral("a")}, 2);
            RecMam second{};
            gMamFile.read(2, second);
            second.monthFirstRecord() = 2;
            gMamFile.write(2, second);
            gMamFile.close();  // opened again by the deletion, its writes watched
            ui.shown.clear();
            ui.answer(kMsgYes);
            frmDeleteTyoota* w = nullptr;
            if (window) {
                ui.answer(kMsgYes);
                w = new frmDeleteTyoota;
                w->cmdAll_Click();
            }
            {
                KeptCountedCalls kept;
                gWatchedFolder = QFile::encodeName(QFileInfo(HostPath(gIndPath + QStringLiteral("klt"))).path()) + '/';
                bool replaced = false, now = false;
                int failures = 0;
                CountedCalls().seen = [&](const char* call, const char*, const char* to) {
                    if (std::strcmp(call, "rename") == 0 && to && QByteArray(to).endsWith(".klt")) replaced = true;
                };
                CountedCalls().refuseOpen = [&](const char* p) {
                    if (f.fault != ReopenOnce || !replaced || failures > 0 || !QByteArray(p).endsWith(".klt")) return 0;
                    ++failures;
                    return EIO;
                };
                CountedCalls().written = [&](const char* p) {
                    if (f.fault == ReopenOnce || !replaced || !QByteArray(p).endsWith(".mam")) return;
                    if (f.fault == MonthsOnce && failures > 0) return;
                    ++failures;
                    now = true;
                    gFailed = false;  // every write of the months fails while told so
                    gFailSteps = 0;
                };
                CountedCalls().mayFail = [&](const char*) { return std::exchange(now, false); };
                gFailAt = f.fault == ReopenOnce ? 0 : 1;
                gFailSteps = 0;
                gFailed = false;
                if (window)
                    w->cmdIshoor_Click();
                else
                    MehikatTyootaEfes();
                gFailAt = 0;
                EXPECT_GT(failures, 0);
            }
            if (w) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QString told = ui.lastText();
            EXPECT_FALSE(told.contains(QStringLiteral("ללא שינוי"))) << told.toStdString();
            EXPECT_FALSE(told.contains(QStringLiteral("לא בוצעה"))) << told.toStdString();
            if (f.told) {
                EXPECT_TRUE(told.startsWith(QStringLiteral("שורות הטיוטה נמחקו"))) << told.toStdString();
                EXPECT_TRUE(told.contains(QStringLiteral("יעודכן בפתיחה הבאה של קליטת ההכנסות וההוצאות"))) << told.toStdString();
                EXPECT_TRUE(told.contains(QStringLiteral("(שגיאה "))) << told.toStdString();
                EXPECT_TRUE(QFile::exists(HostPath(MonthsToRebuildMarkPath())));
            } else {
                EXPECT_TRUE(told.contains(QStringLiteral("בוצעה"))) << told.toStdString();
                EXPECT_FALSE(QFile::exists(HostPath(MonthsToRebuildMarkPath())));
            }
            // The journal entered again, as the next window does.
            CloseSharedFiles();
            OpenFileKlt();
            OpenFileMam();
            ASSERT_EQ(gKltCount, 1);
            EXPECT_EQ(klt(1).pratim.trimmed(), QStringLiteral("line 1"));
            EXPECT_EQ(mam(1, 0), 1);
            EXPECT_EQ(mam(2, 0), 0) << "month 2 without lines";
            EXPECT_FALSE(QFile::exists(HostPath(MonthsToRebuildMarkPath()))) << "the months built at the opening";
        }
    }
}

TEST_F(Service, LastYearsCustomersOpenTheYearWithTheirBalances) {
    const QString prev = gIndPathPrev;
    const std::vector<QString> prevKeys{QStringLiteral("a"), QStringLiteral("קופה"), PikadonKey()};
    files({{1, u"ח", 100, 1}, {1, u"ח", 50, 1}, {1, u"ז", 30, 1},   // 120 debit
           {2, u"ח", 10, 1},  {2, u"ז", -40, 1},                    // 30 credit
           {3, u"ז", 500, 3},                                        // deposits only
           {4, u"ח", 0.99, 1}, {5, u"ח", 1.0, 1},                    // 0.99 gives nothing, 1.00 does
           {9, u"ח", 70, 1},   {1, u"x", 5, 1},                      // out of range, no mark
           {0, u"ח", -20, 2}},                                       // a negative cash total
          5, prevKeys, 1, prev);
    files({}, 0, {}, 1);
    ui.answer(kMsgYes);  // copy the index
    ui.answer(kMsgYes);  // and the balances
    EXPECT_TRUE(CreateLkhFromPrevYear());
    EXPECT_EQ(gLkhCount, 5);
    std::vector<std::tuple<int, QString, double, QString>> got;
    for (std::int32_t n = 1; n <= gKltCount; ++n) {
        const RecKlt r = klt(n);
        got.emplace_back(r.misparlk, r.dbcr.str(), r.schoomkollelmam, r.pratim.trimmed());
        EXPECT_EQ(r.date.str(), QStringLiteral("01012025"));
    }
    const std::vector<std::tuple<int, QString, double, QString>> expected{
        {1, QStringLiteral("ח"), 120, QStringLiteral("י.פ. שכט 01/01/25")},
        {2, QStringLiteral("ז"), -30, QStringLiteral("י.פ. שכט 01/01/25")},
        {3, QStringLiteral("ז"), 500, QStringLiteral("י.פ. פקדון 01/01/25")},
        {5, QStringLiteral("ח"), 1.0, QStringLiteral("י.פ. שכט 01/01/25")},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(klt(1).misparindex, gSysAccYpSchar);
    EXPECT_EQ(klt(3).misparindex, gSysAccPikadon);
    // The copied accounts have no chains or balances of last year.
    EXPECT_EQ(lkh(1).chainHead, 0);
}

TEST_F(Service, ACopiedIndexTakesTheRatesOfTheYearOnceOnly) {
    std::vector<RecInd> prev(2);
    prev[0].vatRate = 17;
    prev[1].vatRate = 11.333333f;
    write(gIndPathPrev + QStringLiteral("ind"), Bytes(prev));
    files({}, 0, {}, 1);
    ui.answer(kMsgYes);
    CreateIndFromPrevYear();
    RecInd r{};
    gIndFile.read(1, r);
    EXPECT_FLOAT_EQ(r.vatRate, 18.0f);
    gIndFile.read(2, r);
    EXPECT_NEAR(r.vatRate, 12.0f, 1e-4);
    // The VAT check of the index then leaves the rates alone.
    gShnatMasNum = 2025;
    ui.shown.clear();
    BdikatAhooziMam();
    gIndFile.read(1, r);
    EXPECT_FLOAT_EQ(r.vatRate, 18.0f);
}

// The year's VAT check whose write of the converted rates, or whose flush,
// fails once: every rate is as it was and the index not marked, and the
// check given again converts each rate once (a quarter rate converted before
// the failure became 4.76 at the second check).
TEST_F(Service, AVatCheckThatFailsPartWayChangesNoRateAndTheNextOneConvertsEachOnce) {
    for (const char* fault : {"write", "fsync"}) {
        SCOPED_TRACE(fault);
        std::vector<RecInd> own(3);
        own[0].vatRate = 4.25f;
        own[1].vatRate = 17;
        own[2].vatRate = 11.333333f;
        files({}, 0, {}, 1);
        write(gIndPath + QStringLiteral("ind"), Bytes(own));
        QFile::remove(HostPath(VatMarkPath()));
        gShnatMasNum = 2025;
        gIndFile.close();  // opened again by the check, its calls counted
        const QByteArray folder = QFile::encodeName(QFileInfo(HostPath(gIndPath + QStringLiteral("ind"))).path());
        {
            KeptCountedCalls kept;
            gWatchedFolder = folder + '/';
            CountedCalls().temporaries = true;  // the converted index is written whole beside it
            bool now = false;
            const bool flush = std::strcmp(fault, "fsync") == 0;
            CountedCalls().written = [&](const char* p) {
                if (!flush && std::strstr(p, ".ind")) now = true;
            };
            CountedCalls().seen = [&](const char* call, const char* p, const char*) {
                if (flush && (std::strcmp(call, "fsync") == 0 || std::strcmp(call, "fdatasync") == 0) && p &&
                    std::strstr(p, ".ind"))
                    now = true;
            };
            CountedCalls().mayFail = [&](const char*) { return std::exchange(now, false); };
            gFailAt = 1;
            gFailSteps = 0;
            gFailed = false;
            ui.answer(kMsgYes);
            ui.shown.clear();
            EXPECT_NO_THROW(BdikatAhooziMam());
            EXPECT_TRUE(gFailed);
        }
        EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("בדיקת אחוזי המע'מ באינדכס הכנסות והוצאות לא הושלמה")))
            << ui.lastText().toStdString();
        EXPECT_TRUE(ui.lastText().contains(QStringLiteral("אחוזי המע'מ באינדכס לא שונו")));
        RecInd r{};
        for (int n = 1; n <= 3; ++n) {
            gIndFile.read(n, r);
            EXPECT_FLOAT_EQ(r.vatRate, own[std::size_t(n - 1)].vatRate) << n;
        }
        EXPECT_FALSE(IndexVatConverted());
        ui.answer(kMsgYes);
        BdikatAhooziMam();
        gIndFile.read(1, r);
        EXPECT_NEAR(r.vatRate, 4.5f, 1e-4);
        gIndFile.read(2, r);
        EXPECT_FLOAT_EQ(r.vatRate, 18.0f);
        gIndFile.read(3, r);
        EXPECT_NEAR(r.vatRate, 12.0f, 1e-4);
        EXPECT_TRUE(IndexVatConverted());
    }
}

// A copy of last year's index or customer index that cannot be written (a
// full disk) changes nothing, rescales no rate and says which file it could
// not copy; the customer index is not told as copied.
TEST_F(Service, ACopyOfLastYearsIndexThatCannotBeWrittenChangesNothingAndSaysSo) {
    std::vector<RecInd> prev(64);
    for (RecInd& r : prev) r.vatRate = 17;
    write(gIndPathPrev + QStringLiteral("ind"), Bytes(prev));
    files({}, 0, {}, 1);
    ui.answer(kMsgYes);
    {
        FullDisk full(512);
        CreateIndFromPrevYear();
    }
    OpenFileInd();
    EXPECT_EQ(gIndCount, 0);
    bool told = false;
    for (const MsgBoxRequest& m : ui.shown) told = told || m.text.contains(QStringLiteral("לא ניתן להעתיק את הקובץ"));
    EXPECT_TRUE(told) << ui.lastText().toStdString();

    files({{1, u"ח", 100, 1}}, 40, {QStringLiteral("a")}, 1, gIndPathPrev);
    files({}, 0, {QStringLiteral("a")}, 1);
    const QByteArray lkhBefore = book.read(QStringLiteral("lkh"));
    ui.shown.clear();
    ui.answer(kMsgYes);  // copy the customer index
    ui.answer(kMsgNo);   // without the balances
    bool copied = true;
    {
        FullDisk full(512);
        copied = CreateLkhFromPrevYear();
    }
    EXPECT_FALSE(copied);
    EXPECT_EQ(book.read(QStringLiteral("lkh")), lkhBefore);
    ASSERT_FALSE(ui.shown.isEmpty());
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לא ניתן להעתיק את הקובץ"))) << ui.lastText().toStdString();
}

namespace {

// The business file's folder: its files by name, the temporaries of a
// rewrite left out.
using Files = QMap<QString, QByteArray>;
QString TikFolderHost() { return QFileInfo(HostPath(gIndPath + QStringLiteral("ind"))).path(); }
Files TikFiles() {
    Files out;
    QDirIterator it(TikFolderHost(), QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QStringLiteral(".tmp.")) || path.endsWith(QStringLiteral(".lck"))) continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) out.insert(it.fileName(), f.readAll());
    }
    return out;
}
void SetTikFiles(const Files& files) {
    CloseSharedFiles();
    QDir folder(TikFolderHost());
    for (const QString& name : folder.entryList(QDir::Files)) folder.remove(name);
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile f(folder.filePath(it.key()));
        f.open(QIODevice::WriteOnly);
        f.write(it.value());
    }
}

// Every call in the business file's folder (temporaries too) counted; the
// `at`-th fails once with `error` (LONG_MAX: none, they are only counted).
void FailCallOnce(long at, int error) {
    gWatchedFolder = QFile::encodeName(TikFolderHost()) + '/';
    CountedCalls().temporaries = true;
    gFailErrno = error;
    gFailAt = at;
    gFailSteps = 0;
    gFailed = false;
}
void SoundCalls() {
    gWatchedFolder.clear();
    CountedCalls().temporaries = false;
    gFailAt = 0;
    gFailErrno = EIO;
}

bool Told(const ScriptedInteraction& ui, const QString& what) {
    for (const MsgBoxRequest& m : ui.shown)
        if (m.text.contains(what)) return true;
    return false;
}

// One of the year's files after a run: as it was, the whole copy, or
// neither.
enum class State { Before, Whole, Mixed };
State StateOf(const Files& now, const Files& before, const Files& whole, const QString& name) {
    if (now.value(name) == before.value(name)) return State::Before;
    return now.value(name) == whole.value(name) ? State::Whole : State::Mixed;
}

} // namespace

// The copies of last year's customer index (with its index and the
// balances) and of last year's index with each of their calls failing once,
// EIO and ENOSPC: this year's index, customer index and journal are each
// either as they were or the whole copy (the rates of the year, no chains or
// balances of last year, every opening movement), and the boxes say which:
// a copy in place is never told "not copied", nor one not made "copied".
TEST_F(Service, AnIndexCopyWhoseCallFailsOnceLeavesTheYearsFilesAsTheyWereOrTheWholeCopyAndSaysWhich) {
    std::vector<RecInd> prevInd(40);
    for (std::size_t i = 0; i < prevInd.size(); ++i) {
        prevInd[i].type.set(QStringLiteral("1"));
        prevInd[i].key.set(QStringLiteral("k%1").arg(i));
        prevInd[i].reportGroup.set(QStringLiteral("1"));  // nothing for the index window to mend
        prevInd[i].vatRate = 17;
    }
    std::vector<RecLkh> prevLkh(30);
    for (RecLkh& r : prevLkh) {
        r.name.set(QStringLiteral("לקוח"));
        r.chainHead = 1;
        r.chainTail = 2;
        r.balance = 100;
    }
    std::vector<RecKlt> prevKlt;
    for (int c = 1; c <= 30; ++c) prevKlt.push_back(Movement({c, u"ח", 10.0 * c, 1}, c));
    files({}, 0, {}, 1);
    write(gIndPathPrev + QStringLiteral("ind"), Bytes(prevInd));
    write(gIndPathPrev + QStringLiteral("lkh"), Bytes(prevLkh));
    write(gIndPathPrev + QStringLiteral("klt"), Bytes(prevKlt));
    CloseSharedFiles();
    const Files before = TikFiles();
    const QString ind = QFileInfo(HostPath(gIndPath + QStringLiteral("ind"))).fileName();
    const QString lkh = QFileInfo(HostPath(gIndPath + QStringLiteral("lkh"))).fileName();
    const QString klt = QFileInfo(HostPath(gIndPath + QStringLiteral("klt"))).fileName();
    const QString mark = QFileInfo(HostPath(gIndPath + QStringLiteral("vatfix"))).fileName();
    const QString copiedText = QStringLiteral("אינדכס לקוחות,ספקים,בנקים של התיק במערכת הועתק משנה קודמת");
    std::vector<RecInd> converted = prevInd;
    for (RecInd& r : converted) r.vatRate = IndexVatRateIn(17, gShnatMasNum - 1, gShnatMasNum);
    const QByteArray copiedInd = Bytes(converted);

    struct Run {
        const char* name;
        std::function<bool()> run;  // answers its questions; true when it says it copied the customer index
    };
    const Run runs[] = {
        {"the customer index", [this] {
             ui.answer(kMsgYes);  // the index
             ui.answer(kMsgYes);  // and the balances
             return CreateLkhFromPrevYear();
         }},
        {"the index", [this] {
             ui.answer(kMsgYes);
             CreateIndFromPrevYear();
             return false;
         }},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        const bool customers = std::strcmp(r.name, "the customer index") == 0;
        // The calls of a run on a sound disk, and what it makes.
        SetTikFiles(before);
        FailCallOnce(LONG_MAX, EIO);
        ASSERT_EQ(r.run(), customers);
        const long calls = gFailSteps;
        SoundCalls();
        const Files whole = TikFiles();
        ASSERT_NE(whole.value(ind), before.value(ind));
        if (customers) {
            ASSERT_NE(whole.value(lkh), before.value(lkh));
            ASSERT_NE(whole.value(klt), before.value(klt));
        }
        ASSERT_GT(calls, 10);
        for (const int error : {EIO, ENOSPC}) {
            int trials = 0, bad = 0, thrown = 0;
            for (long k = 1; k <= calls; ++k) {
                SCOPED_TRACE(std::string(error == EIO ? "EIO" : "ENOSPC") + " at call " + std::to_string(k) + " of " +
                             std::to_string(calls));
                SetTikFiles(before);
                ui.shown.clear();
                FailCallOnce(k, error);
                bool said = false, threw = false;
                try {
                    said = r.run();
                } catch (const FileError&) {
                    threw = true;  // told by the window's handler of file errors
                }
                const bool failed = gFailed;
                SoundCalls();
                if (!failed) break;
                ++trials;
                const auto failures = [] {
                    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
                };
                const int failuresBefore = failures();
                const Files now = TikFiles();
                // The copy itself, or with some or all of the built-in
                // accounts the run adds after it (made to any index that
                // lacks them, the missing ones at the next look).
                const QByteArray nowInd = now.value(ind);
                const bool withBuiltIn = nowInd == copiedInd || (nowInd.startsWith(copiedInd) &&
                                                                  whole.value(ind).startsWith(nowInd) &&
                                                                  nowInd.size() % qsizetype(sizeof(RecInd)) == 0);
                const State i = withBuiltIn ? State::Whole : StateOf(now, before, whole, ind);
                EXPECT_NE(i, State::Mixed) << "the index neither as it was nor the whole copy";
                if (i == State::Whole) {
                    EXPECT_FALSE(Told(ui, QStringLiteral("לא הועתק כל אינדכס"))) << ui.lastText().toStdString();
                    EXPECT_FALSE(Told(ui, QStringLiteral("הקובץ ") + gIndPath + QStringLiteral("ind נשאר כפי שהיה")));
                    EXPECT_TRUE(now.contains(mark) || Told(ui, QStringLiteral("אין לבצע את בדיקת אחוזי המע'מ")))
                        << "rates of the year, unmarked and untold";
                }
                if (customers) {
                    const State l = StateOf(now, before, whole, lkh), j = StateOf(now, before, whole, klt);
                    EXPECT_NE(l, State::Mixed) << "the customer index neither as it was nor the whole copy";
                    EXPECT_NE(j, State::Mixed) << "the journal neither as it was nor with every opening movement";
                    if (!threw) EXPECT_EQ(said, l == State::Whole);
                    if (l == State::Whole) {
                        EXPECT_TRUE(threw || Told(ui, copiedText)) << ui.lastText().toStdString();
                        EXPECT_FALSE(Told(ui, QStringLiteral("אינדכס לקוחות,ספקים,בנקים של התיק במערכת לא הועתק")) ||
                                     Told(ui, QStringLiteral("לא ניתן להעתיק את הקובץ ") + gIndPathPrev + QStringLiteral("lkh")))
                            << ui.lastText().toStdString();
                        if (j == State::Before)
                            EXPECT_TRUE(threw || Told(ui, QStringLiteral("יתרות הלקוחות משנה קודמת לא הועתקו")))
                                << ui.lastText().toStdString();
                    } else {
                        EXPECT_EQ(j, State::Before);
                        EXPECT_FALSE(Told(ui, copiedText));
                        EXPECT_TRUE(threw || ui.shown.size() > 2) << "nothing told";
                        if (i == State::Whole && !threw)
                            EXPECT_TRUE(Told(ui, QStringLiteral("אינדכס הכנסות והוצאות הועתק משנה קודמת")))
                                << ui.lastText().toStdString();
                    }
                } else if (i == State::Before && !threw) {
                    EXPECT_TRUE(Told(ui, QStringLiteral("לא הועתק כל אינדכס")) ||
                                Told(ui, QStringLiteral("לא ניתן לבצע את הפעולה")))
                        << ui.lastText().toStdString();
                }
                thrown += threw;
                bad += failures() > failuresBefore;
            }
            std::printf("[ tally ] copy of %s, %s: %d trials (each call failing once), %d not as before or whole, or "
                        "told untruly; %d told by the window's handler of file errors\n",
                        r.name, error == EIO ? "EIO" : "ENOSPC", trials, bad, thrown);
        }
    }
}

// An index copied into a year of a VAT change ends with the year's rates:
// one of a year before the change (the file's own last year, another file's
// last year) is rescaled, one of the same year (another file's, its rates
// converted) is taken as it is; and the year's VAT check leaves them.
TEST_F(Service, ACopiedIndexEndsWithTheYearsRatesWhateverYearItIsOf) {
    const struct {
        int year;
        float lastYears[2], years[2];
    } changes[] = {{2016, {18, 12}, {17, 11.333333f}}, {2025, {17, 11.333333f}, {18, 12}}};
    const struct {
        const char* what;
        bool otherFile, sameYear;
    } sources[] = {{"the file's last year", false, false},
                   {"another file's same year", true, true},
                   {"another file's last year", true, false}};
    for (const auto& change : changes) {
        for (const auto& source : sources) {
            SCOPED_TRACE(std::to_string(change.year) + ", " + source.what);
            UseBusinessFile(QStringLiteral("0001"), change.year);
            for (const char* ext : {"ind", "vatfix"}) QFile::remove(book.drive().host(gIndPath + QLatin1String(ext)));
            files({}, 0, {}, 1);
            const int from = source.sameYear ? change.year : change.year - 1;
            const QString yy = QString::number(from % 100).rightJustified(2, u'0');
            const QString path = source.otherFile ? QStringLiteral("C:\\kem_win\\0007\\0007") + yy + QStringLiteral(".ind")
                                                  : gIndPathPrev + QStringLiteral("ind");
            std::vector<RecInd> index(2);
            for (std::size_t i = 0; i < 2; ++i) {
                index[i].type.set(QStringLiteral("1"));
                index[i].key.set(QStringLiteral("k") + QString::number(i));
                index[i].vatRate = source.sameYear ? change.years[i] : change.lastYears[i];
            }
            write(path, Bytes(index));
            if (source.sameYear) write(path.left(path.size() - 3) + QStringLiteral("vatfix"), QByteArray::number(from));
            ScriptedDialogs dialogs;
            if (source.otherFile) dialogs.answerOpen(path);
            ui.answering = [&](const MsgBoxRequest& box) {
                if (box.text.contains(QStringLiteral("מתיק נוכחי משנה קודמת"))) return source.otherFile ? kMsgNo : kMsgYes;
                return box.buttons == MsgButtons::Ok ? -1 : kMsgYes;
            };
            CreateIndFromPrevYear();
            OpenFileInd();
            ASSERT_EQ(gIndCount, 2) << ui.lastText().toStdString();
            for (const bool checked : {false, true}) {
                if (checked) BdikatAhooziMam();
                for (std::int32_t n = 1; n <= 2; ++n) {
                    RecInd r{};
                    gIndFile.read(n, r);
                    EXPECT_NEAR(r.vatRate, change.years[n - 1], 1e-4) << (checked ? "after the VAT check" : "copied");
                }
            }
            ui.answering = {};
            CloseSharedFiles();
        }
    }

    // An index whose name does not tell its year: taken as it is, and the
    // user told to check its rates.
    UseBusinessFile(QStringLiteral("0001"), 2025);
    for (const char* ext : {"ind", "vatfix"}) QFile::remove(book.drive().host(gIndPath + QLatin1String(ext)));
    files({}, 0, {}, 1);
    std::vector<RecInd> index(1);
    index[0].key.set(QStringLiteral("k"));
    index[0].vatRate = 17;
    write(QStringLiteral("C:\\kem_win\\0007\\copy.ind"), Bytes(index));
    ScriptedDialogs dialogs;
    dialogs.answerOpen(QStringLiteral("C:\\kem_win\\0007\\copy.ind"));
    ui.answering = [](const MsgBoxRequest& box) {
        if (box.text.contains(QStringLiteral("מתיק נוכחי משנה קודמת"))) return kMsgNo;
        return box.buttons == MsgButtons::Ok ? -1 : kMsgYes;
    };
    CreateIndFromPrevYear();
    ui.answering = {};
    OpenFileInd();
    RecInd r{};
    gIndFile.read(1, r);
    EXPECT_FLOAT_EQ(r.vatRate, 17.0f);
    bool told = false;
    for (const MsgBoxRequest& m : ui.shown)
        told = told || (m.text.contains(QStringLiteral("אינו מציין את שנת המס")) && m.text.contains(QStringLiteral("נא בדוק")));
    EXPECT_TRUE(told) << ui.lastText().toStdString();
    EXPECT_FALSE(IndexVatConverted());
}

namespace {

// The rates an index of a year holds: the full rate, two thirds of it, a
// quarter of it, none.
struct YearRates {
    int year;
    float rates[4];
    bool checked;   // a year of a change: its index carries the mark of its check
};
const YearRates kYearRates[] = {
    {2014, {18, 12, 4.5f, 0}, true},          {2015, {18, 12, 4.5f, 0}, false},
    {2016, {17, 11.333333f, 4.25f, 0}, true}, {2024, {17, 11.333333f, 4.25f, 0}, false},
    {2025, {18, 12, 4.5f, 0}, true},          {2026, {18, 12, 4.5f, 0}, false},
};
const YearRates& RatesOf(int year) {
    for (const YearRates& y : kYearRates)
        if (y.year == year) return y;
    throw std::logic_error("no rates for the year");
}

} // namespace

// Another file's index of any year copied into this year ends with this
// year's rates, across every change between the two years, forwards or back
// (a new business file's first year, or a file that skipped a year): after
// the copy and after the year's VAT check.
TEST_F(Service, AnIndexOfAnyYearCopiedEndsWithThisYearsRatesAfterTheCopyAndTheCheck) {
    for (const int year : {2016, 2024, 2025, 2026}) {
        for (const int from : {2014, 2015, 2016, 2024, 2025}) {
            SCOPED_TRACE(std::to_string(from) + " into " + std::to_string(year));
            UseBusinessFile(QStringLiteral("0001"), year);
            for (const char* ext : {"ind", "vatfix"}) QFile::remove(book.drive().host(gIndPath + QLatin1String(ext)));
            files({}, 0, {}, 1);
            const QString stem = QStringLiteral("C:\\kem_win\\0007\\0007") + QString::number(from % 100);
            const YearRates& source = RatesOf(from);
            std::vector<RecInd> index(4);
            for (std::size_t i = 0; i < index.size(); ++i) {
                index[i].type.set(QStringLiteral("1"));
                index[i].key.set(QStringLiteral("k") + QString::number(i));
                index[i].vatRate = source.rates[i];
            }
            write(stem + QStringLiteral(".ind"), Bytes(index));
            QFile::remove(book.drive().host(stem + QStringLiteral(".vatfix")));
            if (source.checked) write(stem + QStringLiteral(".vatfix"), QByteArray::number(from));
            ScriptedDialogs dialogs;
            dialogs.answerOpen(stem + QStringLiteral(".ind"));
            ui.answering = [](const MsgBoxRequest& box) {
                if (box.text.contains(QStringLiteral("מתיק נוכחי משנה קודמת"))) return kMsgNo;
                return box.buttons == MsgButtons::Ok ? -1 : kMsgYes;
            };
            CreateIndFromPrevYear();
            OpenFileInd();
            ASSERT_EQ(gIndCount, 4) << ui.lastText().toStdString();
            for (const bool checked : {false, true}) {
                if (checked) BdikatAhooziMam();
                for (std::int32_t n = 1; n <= 4; ++n) {
                    RecInd r{};
                    gIndFile.read(n, r);
                    EXPECT_NEAR(r.vatRate, RatesOf(year).rates[n - 1], 1e-4)
                        << "account " << n << (checked ? ", after the VAT check" : ", copied");
                }
            }
            ui.answering = {};
            CloseSharedFiles();
        }
    }
}

// Another file's index of this year never checked (no mark of its own, its
// rates still last year's) is copied as it is and not taken as converted:
// the year's check then mends it.
TEST_F(Service, AnUncheckedIndexOfThisYearCopiedIsMendedByTheYearsCheck) {
    UseBusinessFile(QStringLiteral("0001"), 2025);
    for (const char* ext : {"ind", "vatfix"}) QFile::remove(book.drive().host(gIndPath + QLatin1String(ext)));
    files({}, 0, {}, 1);
    const QString path = QStringLiteral("C:\\kem_win\\0007\\000725.ind");
    std::vector<RecInd> index(2);
    index[0].key.set(QStringLiteral("a"));
    index[0].vatRate = 17;
    index[1].key.set(QStringLiteral("b"));
    index[1].vatRate = 11.333333f;
    write(path, Bytes(index));
    ScriptedDialogs dialogs;
    dialogs.answerOpen(path);
    ui.answering = [](const MsgBoxRequest& box) {
        if (box.text.contains(QStringLiteral("מתיק נוכחי משנה קודמת"))) return kMsgNo;
        return box.buttons == MsgButtons::Ok ? -1 : kMsgYes;
    };
    CreateIndFromPrevYear();
    OpenFileInd();
    RecInd r{};
    gIndFile.read(1, r);
    EXPECT_FLOAT_EQ(r.vatRate, 17.0f) << "copied as it is";
    EXPECT_FALSE(IndexVatConverted());
    BdikatAhooziMam();
    ui.answering = {};
    gIndFile.read(1, r);
    EXPECT_FLOAT_EQ(r.vatRate, 18.0f);
    gIndFile.read(2, r);
    EXPECT_NEAR(r.vatRate, 12.0f, 1e-4);
    EXPECT_TRUE(IndexVatConverted());
}

// This year's index checked once (its mark of the year on the disk), then
// emptied, and filled again by a copy of an index whose rates are not known
// to be the year's (another file's index of this year never checked, one
// whose name does not tell its year): the mark no longer stands for it, so
// the year's check converts the copied rates. With a call of the copy
// failing once, the index is never the copy under the old mark.
TEST_F(Service, AnIndexCopiedOverTheMarkOfAnEarlierCheckIsConvertedByTheYearsCheck) {
    const struct {
        const char* what;
        const char* path;
    } sources[] = {{"this year's, never checked", "C:\\kem_win\\0007\\000725.ind"},
                   {"a name without its year", "C:\\kem_win\\0007\\copy.ind"}};
    for (const auto& source : sources) {
        SCOPED_TRACE(source.what);
        UseBusinessFile(QStringLiteral("0001"), 2025);
        files({}, 0, {}, 1);
        write(gIndPath + QStringLiteral("ind"), QByteArray());
        write(VatMarkPath(), "2025");
        ASSERT_TRUE(IndexVatConverted());
        const QString path = QString::fromLatin1(source.path);
        std::vector<RecInd> index(2);
        index[0].key.set(QStringLiteral("a"));
        index[0].vatRate = 17;
        index[1].key.set(QStringLiteral("b"));
        index[1].vatRate = 11.333333f;
        write(path, Bytes(index));
        ScriptedDialogs dialogs;
        const auto copy = [&] {
            dialogs.answerOpen(path);
            ui.answering = [](const MsgBoxRequest& box) {
                if (box.text.contains(QStringLiteral("מתיק נוכחי משנה קודמת"))) return kMsgNo;
                return box.buttons == MsgButtons::Ok ? -1 : kMsgYes;
            };
            CreateIndFromPrevYear();
            ui.answering = {};
        };
        copy();
        OpenFileInd();
        RecInd r{};
        gIndFile.read(1, r);
        EXPECT_FLOAT_EQ(r.vatRate, 17.0f) << "copied as it is";
        EXPECT_FALSE(IndexVatConverted());
        ui.answer(kMsgYes);
        BdikatAhooziMam();
        gIndFile.read(1, r);
        EXPECT_FLOAT_EQ(r.vatRate, 18.0f);
        gIndFile.read(2, r);
        EXPECT_NEAR(r.vatRate, 12.0f, 1e-4);
        EXPECT_TRUE(IndexVatConverted());

        // The same copy with each of its calls failing once.
        const QString ind = gIndPath + QStringLiteral("ind");
        int trials = 0, refusedAtTheMark = 0;
        for (long k = 1;; ++k) {
            SCOPED_TRACE("call " + std::to_string(k));
            CloseSharedFiles();
            write(ind, QByteArray());
            write(VatMarkPath(), "2025");
            ui.shown.clear();
            FailCallOnce(k, EIO);
            bool threw = false;
            try {
                copy();
            } catch (const FileError&) {
                threw = true;  // told by the window's handler of file errors
            }
            const bool failed = gFailed;
            SoundCalls();
            const bool copied = book.drive().readFile(ind) == Bytes(index);
            EXPECT_FALSE(copied && IndexVatConverted()) << "the copy under the old mark";
            if (!copied) {
                EXPECT_EQ(book.drive().readFile(ind), QByteArray());
                EXPECT_TRUE(!failed || threw || Told(ui, QStringLiteral("לא הועתק כל אינדכס")) ||
                            Told(ui, QStringLiteral("לא ניתן לבצע את הפעולה")))
                    << ui.lastText().toStdString();
            }
            if (!failed) break;
            ++trials;
            refusedAtTheMark += Told(ui, QStringLiteral("שאחוזי המע'מ באינדכס שיועתק אינם מותאמים לשנת"));
        }
        EXPECT_GT(trials, 5);
        EXPECT_GT(refusedAtTheMark, 0) << "a mark that could not be rewritten";
        CloseSharedFiles();
    }
}

// Last year's index copied into a year of a change of the rate by a station
// killed before each of the copy's calls, and the program started again: the
// index is the one before the copy (the copy then made again) or the whole
// copy, an account is added to it, and the year's VAT check follows: every
// rate is the year's, each converted exactly once (a quarter of 17 never
// 4.76), whether the mark of the conversion was on the disk or not.
TEST_F(Service, ACopyOfLastYearsIndexKilledAtAnyCallConvertsEachRateOnce) {
    const float lastYears[] = {17, 11.333333f, 4.25f, 0}, years[] = {18, 12, 4.5f, 0, 18};
    std::vector<RecInd> prev(4);
    for (std::size_t i = 0; i < prev.size(); ++i) {
        prev[i].type.set(QStringLiteral("1"));
        prev[i].key.set(QStringLiteral("k") + QString::number(i));
        prev[i].vatRate = lastYears[i];
    }
    const auto answer = [this] {
        ui.answering = [](const MsgBoxRequest& box) { return box.buttons == MsgButtons::Ok ? -1 : kMsgYes; };
    };
    int killed = 0, copiedBeforeTheKill = 0, markedBeforeTheKill = 0, namedBeforeTheKill = 0;
    for (long k = 1;; ++k) {
        SCOPED_TRACE("killed before call " + std::to_string(k));
        files({}, 0, {}, 1);
        write(gIndPathPrev + QStringLiteral("ind"), Bytes(prev));
        QFile::remove(HostPath(VatMarkPath()));
        // The temporaries a killed copy leaves (the next copy looks at each).
        for (const QString& t : QDir(TikFolderHost()).entryList({QStringLiteral("*.tmp.*")}, QDir::Files))
            QFile::remove(TikFolderHost() + u'/' + t);
        CloseSharedFiles();
        answer();
        const pid_t child = fork();
        if (child == 0) {
            gWatchedFolder = QFile::encodeName(TikFolderHost()) + '/';
            CountedCalls().temporaries = true;
            gSteps = 0;
            gKillAtStep = k;
            CreateIndFromPrevYear();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const bool wasKilled = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(wasKilled || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        // The program started again: the copy asked again while the index is empty.
        CloseSharedFiles();
        ResetTikState();
        const QByteArray index = book.drive().readFile(gIndPath + QStringLiteral("ind"));
        if (!index.isEmpty()) {
            EXPECT_EQ(index.size(), qsizetype(prev.size() * sizeof(RecInd))) << "the whole copy or nothing";
            copiedBeforeTheKill += wasKilled;
            const bool plain = book.drive().readFile(VatMarkPath()) == QByteArray("2025");
            markedBeforeTheKill += wasKilled && plain;
            namedBeforeTheKill += wasKilled && !plain;
        }
        answer();
        if (OpenFileInd() == 0) CreateIndFromPrevYear();
        // The index worked in: an account of the year's rate added.
        OpenFileInd();
        ASSERT_EQ(gIndCount, 4) << ui.lastText().toStdString();
        RecInd added{};
        added.type.set(QStringLiteral("1"));
        added.key.set(QStringLiteral("new"));
        added.vatRate = 18;
        gIndFile.append(added);
        OpenFileInd();
        BdikatAhooziMam();
        ui.answering = {};
        for (std::int32_t n = 1; n <= 5; ++n) {
            RecInd r{};
            gIndFile.read(n, r);
            EXPECT_NEAR(r.vatRate, years[n - 1], 1e-4) << "account " << n;
        }
        EXPECT_TRUE(IndexVatConverted());
        CloseSharedFiles();
        if (!wasKilled) break;
        ++killed;
    }
    EXPECT_GT(killed, 5);
    EXPECT_GT(copiedBeforeTheKill, 0) << "killed with the copy in place";
    EXPECT_GT(markedBeforeTheKill, 0) << "killed with the copy in place and its mark the year's";
    EXPECT_GT(namedBeforeTheKill, 0) << "killed with the copy in place, its mark naming it";
}

// The year's VAT check of an index of last year's rates, its station killed
// before each of the check's calls, the program started again and the check
// given again: every rate is the year's, each converted exactly once (a
// quarter of 17 never 4.76), whether the kill came before the converted
// index went in place, after it or after its mark.
TEST_F(Service, AVatCheckKilledAtAnyCallConvertsEachRateOnce) {
    const float lastYears[] = {17, 11.333333f, 4.25f, 0}, years[] = {18, 12, 4.5f, 0};
    std::vector<RecInd> own(4);
    for (std::size_t i = 0; i < own.size(); ++i) {
        own[i].type.set(QStringLiteral("1"));
        own[i].key.set(QStringLiteral("k") + QString::number(i));
        own[i].vatRate = lastYears[i];
    }
    const auto answer = [this] {
        ui.answering = [](const MsgBoxRequest& box) { return box.buttons == MsgButtons::Ok ? -1 : kMsgYes; };
    };
    int killed = 0, convertedBeforeTheKill = 0, untouchedBeforeTheKill = 0;
    for (long k = 1;; ++k) {
        SCOPED_TRACE("killed before call " + std::to_string(k));
        files({}, 0, {}, 1);
        gShnatMasNum = 2025;
        write(gIndPath + QStringLiteral("ind"), Bytes(own));
        QFile::remove(HostPath(VatMarkPath()));
        for (const QString& t : QDir(TikFolderHost()).entryList({QStringLiteral("*.tmp.*")}, QDir::Files))
            QFile::remove(TikFolderHost() + u'/' + t);
        CloseSharedFiles();
        answer();
        const pid_t child = fork();
        if (child == 0) {
            gWatchedFolder = QFile::encodeName(TikFolderHost()) + '/';
            CountedCalls().temporaries = true;
            gSteps = 0;
            gKillAtStep = k;
            BdikatAhooziMam();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const bool wasKilled = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(wasKilled || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        // The program started again, the check given again.
        CloseSharedFiles();
        ResetTikState();
        gShnatMasNum = 2025;
        const QByteArray left = book.drive().readFile(gIndPath + QStringLiteral("ind"));
        convertedBeforeTheKill += wasKilled && left != Bytes(own);
        untouchedBeforeTheKill += wasKilled && left == Bytes(own);
        answer();
        OpenFileInd();
        ASSERT_EQ(gIndCount, 4);
        BdikatAhooziMam();
        ui.answering = {};
        for (std::int32_t n = 1; n <= 4; ++n) {
            RecInd r{};
            gIndFile.read(n, r);
            EXPECT_NEAR(r.vatRate, years[n - 1], 1e-4) << "account " << n;
        }
        EXPECT_TRUE(IndexVatConverted());
        CloseSharedFiles();
        if (!wasKilled) break;
        ++killed;
    }
    EXPECT_GT(killed, 5);
    EXPECT_GT(untouchedBeforeTheKill, 0) << "killed before the converted index went in place";
    EXPECT_GT(convertedBeforeTheKill, 0) << "killed with the converted index in place";
}

// The year's VAT check with each of its calls failing once (EIO, a full
// disk): never told as done nor through the program's general error, but in
// the check's words with the file; the index is as the message says (as it
// was, or converted whole), and the check given again leaves each rate
// converted once.
TEST_F(Service, AVatCheckWithACallFailingOnceTellsWhatTheIndexHolds) {
    const float lastYears[] = {17, 11.333333f, 4.25f}, years[] = {18, 12, 4.5f};
    std::vector<RecInd> own(3);
    for (std::size_t i = 0; i < own.size(); ++i) {
        own[i].type.set(QStringLiteral("1"));
        own[i].key.set(QStringLiteral("k") + QString::number(i));
        own[i].vatRate = lastYears[i];
    }
    const auto rates = [] {
        std::vector<float> v;
        for (std::int32_t n = 1; n <= 3; ++n) {
            RecInd r{};
            gIndFile.read(n, r);
            v.push_back(r.vatRate);
        }
        return v;
    };
    const auto near = [](const std::vector<float>& v, const float (&want)[3]) {
        for (std::size_t i = 0; i < 3; ++i)
            if (std::abs(v[i] - want[i]) > 1e-4) return false;
        return true;
    };
    ui.answering = [](const MsgBoxRequest& box) { return box.buttons == MsgButtons::Ok ? -1 : kMsgYes; };
    for (const int error : {EIO, ENOSPC}) {
        int told = 0;
        for (long at = 1;; ++at) {
            SCOPED_TRACE(testing::Message() << (error == EIO ? "EIO" : "ENOSPC") << ", call " << at);
            ASSERT_LT(at, 300);
            files({}, 0, {}, 1);
            gShnatMasNum = 2025;
            write(gIndPath + QStringLiteral("ind"), Bytes(own));
            QFile::remove(HostPath(VatMarkPath()));
            for (const QString& t : QDir(TikFolderHost()).entryList({QStringLiteral("*.tmp.*")}, QDir::Files))
                QFile::remove(TikFolderHost() + u'/' + t);
            CloseSharedFiles();
            ui.shown.clear();
            bool failed = false;
            {
                KeptCountedCalls kept;
                gWatchedFolder = QFile::encodeName(TikFolderHost()) + '/';
                CountedCalls().temporaries = true;
                CountedCalls().mayFail = {};
                gLooksMayFail = true;
                gFailErrno = error;
                gFailSteps = 0;
                gFailed = false;
                gFailAt = at;
                EXPECT_NO_THROW(BdikatAhooziMam());
                gFailAt = 0;
                failed = gFailed;
            }
            const QString said = ui.lastText();
            CloseSharedFiles();
            OpenFileInd();
            if (!failed) {
                EXPECT_EQ(said, QStringLiteral("בוצע"));
                EXPECT_TRUE(near(rates(), years));
                break;
            }
            EXPECT_FALSE(said.startsWith(QStringLiteral("ארעה שגיאה בפעולה שביקשת לבצע"))) << said.toStdString();
            if (said.startsWith(QStringLiteral("לא ניתן לבצע את הפעולה כי לא ניתן להחזיק את תיק 0001 לתחנה זו בלבד"))) {
                // The file not to be held alone: the check not begun.
                ++told;
                EXPECT_TRUE(said.contains(QStringLiteral("C:\\kem_win\\0001\\0001.lck"))) << said.toStdString();
                EXPECT_TRUE(near(rates(), lastYears)) << said.toStdString();
            } else if (said != QStringLiteral("בוצע")) {
                ++told;
                EXPECT_TRUE(said.contains(QStringLiteral("בקובץ ") + gIndPath)) << said.toStdString();
                if (said.contains(QStringLiteral("אחוזי המע'מ באינדכס לא שונו")))
                    EXPECT_TRUE(near(rates(), lastYears)) << said.toStdString();
                else if (said.startsWith(QStringLiteral("אחוזי המע'מ באינדכס הכנסות והוצאות הותאמו")))
                    EXPECT_TRUE(near(rates(), years)) << said.toStdString();
                else
                    ADD_FAILURE() << "what the index holds is not said: " << said.toStdString();
            } else {
                EXPECT_TRUE(near(rates(), years));  // a call that loses nothing
            }
            // The check given again.
            CloseSharedFiles();
            ResetTikState();
            gShnatMasNum = 2025;
            BdikatAhooziMam();
            OpenFileInd();
            EXPECT_TRUE(near(rates(), years)) << ui.lastText().toStdString();
            EXPECT_TRUE(IndexVatConverted());
        }
        EXPECT_GT(told, 0);
    }
    ui.answering = {};
}

// Last year's index copied whole while the program's table of form-6111
// codes cannot be opened: told in the copy's words, with the table's path,
// the index copied and the index window not opened.
TEST_F(Service, AnIndexCopiedWhoseCodesTableCannotBeOpenedSaysSoWithTheTablesPath) {
    KeptCountedCalls kept;
    std::vector<RecInd> prev(2);
    prev[0].key.set(QStringLiteral("a"));
    prev[1].key.set(QStringLiteral("b"));
    write(gIndPathPrev + QStringLiteral("ind"), Bytes(prev));
    files({}, 0, {}, 1);
    CloseSharedFiles();
    const QString table = gRoot + QStringLiteral("tofes.6111");
    const QByteArray host = QFile::encodeName(book.drive().host(table));
    gWatchedFolder = QFile::encodeName(QFileInfo(QString::fromLocal8Bit(host)).path()) + '/';
    int refused = 0;
    CountedCalls().refuseOpen = [&](const char* p) { return host == p ? (++refused, EIO) : 0; };
    const auto indexWindows = [] {
        int n = 0;
        for (QWidget* w : QApplication::allWidgets()) n += qobject_cast<frmKlitaIndex*>(w) != nullptr;
        return n;
    };
    const int windows = indexWindows();
    ui.answer(kMsgYes);
    EXPECT_NO_THROW(CreateIndFromPrevYear());
    CountedCalls().refuseOpen = nullptr;
    gWatchedFolder.clear();
    EXPECT_GT(refused, 0);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("אינדכס הכנסות והוצאות הועתק\r\n") +
                                         QStringLiteral("חלון אינדכס הכנסות והוצאות לא נפתח: לא ניתן לפתוח את הקובץ ") +
                                         table + QStringLiteral(": ")))
        << ui.lastText().toStdString();
    EXPECT_EQ(OpenFileInd(), 2);
    EXPECT_EQ(indexWindows(), windows);
}

// The copy of form-6111 codes from last year's index, its opening of that
// index failing once: told in the copy's own words (the file, why, nothing
// copied), this year's index as it was; chosen again, it copies them.
TEST_F(Service, A6111CodeCopyWhoseIndexFailsToOpenOnceSaysSoAndItsRetryCopies) {
    KeptCountedCalls kept;
    files({}, 0, {QStringLiteral("a"), QStringLiteral("b")}, 1);
    std::vector<RecInd> last(2);
    last[0].code6111 = 1010;
    last[1].code6111 = 2020;
    write(gIndPathPrev + QStringLiteral("ind"), Bytes(last));
    const QByteArray before = book.read(QStringLiteral("ind"));
    const QByteArray source = QFile::encodeName(book.drive().host(gIndPathPrev + QStringLiteral("ind")));
    gWatchedFolder = QFile::encodeName(QFileInfo(QString::fromLocal8Bit(source)).path()) + '/';
    int refused = 0;
    CountedCalls().refuseOpen = [&](const char* p) { return source == p && refused++ == 0 ? EIO : 0; };
    ui.answer(kMsgYes);
    EXPECT_NO_THROW(HaatakatKodim6111_SK());
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("העתקת הקודים של טופס 6111 נכשלה בקובץ ") + gIndPathPrev +
                                         QStringLiteral("ind: ")))
        << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("לא הועתקו קודים של טופס 6111"))) << ui.lastText().toStdString();
    EXPECT_EQ(book.read(QStringLiteral("ind")), before);

    ui.answer(kMsgYes);
    HaatakatKodim6111_SK();
    CountedCalls().refuseOpen = nullptr;
    gWatchedFolder.clear();
    EXPECT_EQ(ui.lastText(), QStringLiteral("בוצע!"));
    OpenFileInd();
    for (std::int32_t n = 1; n <= 2; ++n) {
        RecInd r{};
        gIndFile.read(n, r);
        EXPECT_EQ(r.code6111, last[std::size_t(n - 1)].code6111) << n;
    }
}

// The copy of form-6111 codes with each of its calls failing once (EIO,
// ENOSPC): nothing thrown, the box says in the copy's words what was copied
// and the index holds just that; the copy chosen again copies every code.
TEST_F(Service, A6111CodeCopyWithACallFailingOnceTellsWhatItCopiedAndItsRetryCopiesAll) {
    KeptCountedCalls kept;
    files({}, 0, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 1);
    const QByteArray before = book.read(QStringLiteral("ind"));
    std::vector<RecInd> last(3);
    for (std::size_t i = 0; i < 3; ++i) last[i].code6111 = std::int16_t(1010 * (i + 1));
    write(gIndPathPrev + QStringLiteral("ind"), Bytes(last));
    const auto codesCopied = [this] {
        OpenFileInd();
        int copied = 0;
        for (std::int32_t n = 1; n <= gIndCount; ++n) {
            RecInd r{};
            gIndFile.read(n, r);
            if (r.code6111 == std::int16_t(1010 * n) && copied == n - 1) ++copied;
            else if (r.code6111 != 0) return -1;  // not a run of the first ones
        }
        return copied;
    };
    // The business file's lock is not the copy's to tell. Each call that may
    // fail is named, when it is one that is told by name (a flush).
    static std::string seen;
    static std::vector<std::string> named;
    CountedCalls().seen = [](const char* call, const char*, const char*) { seen = call; };
    CountedCalls().mayFail = [](const char* path) {
        const std::size_t n = std::strlen(path);
        if (n >= 4 && std::strcmp(path + n - 4, ".lck") == 0) return false;
        named.push_back(std::exchange(seen, std::string()));
        return true;
    };
    CloseSharedFiles();
    FailCallOnce(LONG_MAX, EIO);
    ui.answer(kMsgYes);
    HaatakatKodim6111_SK();
    const long calls = gFailSteps;
    SoundCalls();
    ASSERT_EQ(ui.lastText(), QStringLiteral("בוצע!"));
    ASSERT_GT(calls, 5);
    int trials = 0;
    for (const int error : {EIO, ENOSPC}) {
        for (long k = 1; k <= calls; ++k) {
            SCOPED_TRACE(std::string(error == EIO ? "EIO" : "ENOSPC") + " at call " + std::to_string(k));
            write(gIndPath + QStringLiteral("ind"), before);
            CloseSharedFiles();
            ui.shown.clear();
            named.clear();
            FailCallOnce(k, error);
            ui.answer(kMsgYes);
            EXPECT_NO_THROW(HaatakatKodim6111_SK());
            const bool failed = gFailed;
            SoundCalls();
            if (!failed) break;
            ++trials;
            const QString told = ui.lastText();
            const std::string call = std::size_t(k) <= named.size() ? named[std::size_t(k - 1)] : std::string();
            if (call == "fsync" || call == "fdatasync") EXPECT_NE(told, QStringLiteral("בוצע!")) << "a flush that failed";
            const int copied = codesCopied();
            if (told != QStringLiteral("בוצע!")) {
                EXPECT_TRUE(told.startsWith(QStringLiteral("העתקת הקודים של טופס 6111 נכשלה בקובץ "))) << told.toStdString();
                if (told.contains(QStringLiteral("לא הועתקו קודים"))) EXPECT_EQ(copied, 0) << told.toStdString();
                else if (told.contains(QStringLiteral("נכתבו, אך לא ניתן לוודא"))) EXPECT_EQ(copied, 3) << told.toStdString();
                else
                    EXPECT_TRUE(told.contains(QStringLiteral("הועתקו הקודים של ") + QString::number(copied) +
                                              QStringLiteral(" מתוך 3")))
                        << copied << " " << told.toStdString();
            } else {
                EXPECT_EQ(copied, 3);
            }
            ui.answer(kMsgYes);
            HaatakatKodim6111_SK();
            EXPECT_EQ(ui.lastText(), QStringLiteral("בוצע!"));
            EXPECT_EQ(codesCopied(), 3);
            CloseSharedFiles();
            if (HasFailure()) break;
        }
    }
    std::printf("[ tally ] form 6111 codes copied, each of %ld calls failing once: %d trials\n", calls, trials);
}

TEST_F(Service, TheVatCheckOf2014ConvertsTheRatesOfLastYear) {
    UseBusinessFile(QStringLiteral("0001"), 2014);
    files({}, 0, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}, 1);
    const float rates[] = {17, 11.33f, 4.25f, 1, 0};
    for (int i = 0; i < 5; ++i) {
        RecInd r{};
        gIndFile.read(i + 1, r);
        r.vatRate = rates[i];
        gIndFile.write(i + 1, r);
    }
    ui.answer(kMsgYes);
    BdikatAhooziMam();
    const float expected[] = {18, 12, 4.5f, 1, 0};
    for (int i = 0; i < 5; ++i) {
        RecInd r{};
        gIndFile.read(i + 1, r);
        EXPECT_NEAR(r.vatRate, expected[i], 1e-5) << i;
    }
    EXPECT_EQ(ui.lastText(), QStringLiteral("בוצע"));
}

TEST_F(Service, EveryIndexDeletionIsRefusedWhileTheJournalHoldsALine) {
    files({{0, u"ח", 1, 1}}, 2, {QStringLiteral("a")}, 2);
    MehikatInd();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("אינך רשאי למחוק את אינדכס הכנסות והוצאות")));
    MehikatLkh();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("אינך רשאי למחוק את אינדכס לקוחות,ספקים,בנקים")));
    EXPECT_TRUE(QFileInfo::exists(book.drive().host(gIndPath + QStringLiteral("ind"))));
    EXPECT_EQ(OpenFileLkh(), 2);

    // Without journal lines, a customer movement of a document still refuses it.
    files({}, 2, {QStringLiteral("a")}, 1);
    RecTna t{};
    t.Customer = 2;
    write(gMismachPath + QStringLiteral("tna"), QByteArray(reinterpret_cast<const char*>(&t), sizeof t));
    MehikatLkh();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("אינך רשאי למחוק את אינדכס לקוחות,ספקים,בנקים")));
    EXPECT_EQ(OpenFileLkh(), 2);
    QFile::remove(book.drive().host(gMismachPath + QStringLiteral("tna")));
    ui.answer(kMsgYes);
    MehikatLkh();
    EXPECT_EQ(ui.lastText(), QStringLiteral("אינדכס לקוחות,ספקים,בנקים נמחק"));
    EXPECT_EQ(ui.shown[ui.shown.size() - 2].defaultButton, 1);  // No is the default
    EXPECT_FALSE(QFileInfo::exists(book.drive().host(gIndPath + QStringLiteral("lkh"))));
}

TEST(OtherStationChild, Works) { OtherStationChild(); }

// A whole index is deleted with the file free while the question and the
// closing message wait: a journal line another station wrote while the
// question waited keeps the index, and another station enters while the
// closing message is up.
TEST_F(Service, AnIndexDeletionLetsTheFileGoWhileItAsksAndTells) {
    struct Case {
        void (*run)();
        const char* ext;
        QString question, done, refused;
    };
    const Case cases[] = {
        {MehikatInd, "ind", QStringLiteral("האם למחוק את כל האינדכס של הכנסות והוצאות?"),
         QStringLiteral("אינדכס הכנסות והוצאות נמחק"), QStringLiteral("אינך רשאי למחוק את אינדכס הכנסות והוצאות")},
        {MehikatLkh, "lkh", QStringLiteral("האם למחוק את כל האינדכס של לקוחות,ספקים,בנקים?"),
         QStringLiteral("אינדכס לקוחות,ספקים,בנקים נמחק"), QStringLiteral("אינך רשאי למחוק את אינדכס לקוחות,ספקים,בנקים")},
    };
    const QString root = book.drive().root();
    for (const Case& c : cases) {
        const QString file = book.drive().host(gIndPath + QLatin1String(c.ext));
        files({}, 2, {QStringLiteral("a")}, 1);
        ui.whileShown = [&](const MsgBoxRequest& r) {
            if (r.text == c.question) RunOtherStation(root, OtherStationJob::Journal, 1, kOtherStation);
        };
        ui.answer(kMsgYes);
        c.run();
        EXPECT_TRUE(ui.lastText().startsWith(c.refused)) << c.ext << ": " << ui.lastText().toStdString();
        EXPECT_TRUE(QFileInfo::exists(file)) << c.ext;

        files({}, 2, {QStringLiteral("a")}, 1);
        ui.whileShown = [&](const MsgBoxRequest& r) {
            if (r.text == c.done) RunOtherStation(root, OtherStationJob::Enter, 0, kOtherStation);
        };
        ui.answer(kMsgYes);
        c.run();
        EXPECT_EQ(ui.lastText(), c.done) << c.ext;
        EXPECT_FALSE(QFileInfo::exists(file)) << c.ext;
    }
    ui.whileShown = {};
}

// A deletion of the service menu whose removal fails (the disk's error, once)
// says so with the file, and the file is on the disk byte for byte; the
// reconciliation file open in its window is let go first.
TEST_F(Service, ADeletionWhoseRemovalFailsSaysSoWithTheFileAndKeepsIt) {
    struct Case {
        void (*run)();
        QString file;
        QString told;
    };
    const QString mtn = QStringLiteral("C:\\kem_win\\0001\\000125.mtn");
    const Case cases[] = {
        {Mehikat_Motam, mtn, QStringLiteral("לא נמחקו ") + QChar(0x200E) +
                                 QStringLiteral("2025 התנועות לדוח התאמה של התיק הנוכחי לשנת")},
        {MehikatInd, gIndPath + QStringLiteral("ind"), QStringLiteral("אינדכס הכנסות והוצאות לא נמחק")},
        {MehikatLkh, gIndPath + QStringLiteral("lkh"), QStringLiteral("אינדכס לקוחות,ספקים,בנקים לא נמחק")},
        {ShihzoorTfasim, CurrentFolder() + kResizeFileName, QStringLiteral("מידות הטפסים לא שונו לפי ברירת המחדל")},
    };
    const KeptCountedCalls kept;
    for (const Case& c : cases)
        for (const int error : {EIO, EACCES}) {
            SCOPED_TRACE(c.file.toStdString() + (error == EIO ? ", EIO" : ", EACCES"));
            files({}, 2, {QStringLiteral("a")}, 1);
            write(mtn, QByteArray(3 * int(sizeof(RecMtn)), 'm'));
            write(CurrentFolder() + kResizeFileName, QByteArray(4 * 1024, 'r'));
            gMtnPath = mtn;
            gMtnFile.open(mtn, int(sizeof(RecMtn)));
            const QByteArray before = book.drive().readFile(c.file);
            const QByteArray host = QFile::encodeName(book.drive().host(c.file));
            CountedCalls().refuseUnlink = [&](const char* p) { return p && host == p ? error : 0; };
            ui.shown.clear();
            ui.answer(kMsgYes);
            c.run();
            CountedCalls().refuseUnlink = {};
            if (c.file == mtn) EXPECT_FALSE(gMtnFile.isOpen()) << "the reconciliation file is let go first";
            gMtnFile.close();
            const QString told = ui.lastText();
            EXPECT_TRUE(told.startsWith(c.told)) << told.toStdString();
            EXPECT_TRUE(told.contains(c.file)) << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("הקובץ נשאר בדיסק כפי שהיה"))) << told.toStdString();
            EXPECT_EQ(book.drive().readFile(c.file), before);
        }
    gMtnFile.close();
}

// The reconciliation entries' deletion run by a user the business folder
// gives no right to remove a file in (a process of the test become another
// user): refused and told so, the file on the disk byte for byte.
TEST_F(Service, TheReconciliationEntriesOfAFolderTheUserCannotChangeAreToldNotDeleted) {
    if (::geteuid() != 0) GTEST_SKIP() << "a process of another user needs the rights to become one";
    files({}, 2, {QStringLiteral("a")}, 1);
    const QString mtn = QStringLiteral("C:\\kem_win\\0001\\000125.mtn");
    write(mtn, QByteArray(3 * int(sizeof(RecMtn)), 'm'));
    const QByteArray before = book.drive().readFile(mtn);
    // The folders readable to every user, writable to their owner only.
    for (QDirIterator it(book.drive().root(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();)
        ::chmod(QFile::encodeName(it.next()).constData(), 0755);
    ::chmod(QFile::encodeName(book.drive().root()).constData(), 0755);
    // The business file's lock file, as the stations' entries leave it: every
    // station's user locks it.
    ASSERT_TRUE(HoldTikWorkLock(QStringLiteral("0001")).held());
    ReleaseTikWorkLock();
    ASSERT_EQ(::chmod(QFile::encodeName(book.drive().host(QStringLiteral("C:\\kem_win\\0001\\0001.lck"))).constData(), 0666), 0);
    int told[2];
    ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
    ui.answer(kMsgYes);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        ::close(told[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        Mehikat_Motam();
        const QByteArray text = ui.lastText().toUtf8();
        const bool sent = ::write(told[1], text.constData(), size_t(text.size())) == text.size();
        ::_exit(sent ? 0 : 3);
    }
    ::close(told[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(told[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(told[0]);
    int status = -1;
    ::waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const QString message = QString::fromUtf8(text);
    EXPECT_TRUE(message.startsWith(QStringLiteral("לא נמחקו"))) << message.toStdString();
    EXPECT_TRUE(message.contains(mtn)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("שגיאה מספר 70"))) << message.toStdString();
    EXPECT_EQ(book.drive().readFile(mtn), before);
}

// Last year's customer index is copied with both questions asked before the
// file is taken and the messages told after: another station enters while
// they are up, and an index it filled while the first question waited is
// not copied over.
TEST_F(Service, LastYearsCustomerIndexIsCopiedWithTheFileFreeWhileItAsksAndTells) {
    files({{1, u"ח", 100, 1}}, 3, {QStringLiteral("a")}, 1, gIndPathPrev);
    files({}, 0, {}, 1);
    const QString root = book.drive().root();
    const QString question = QStringLiteral("האם ברצונך להעתיק את האינדכס מתיק נוכחי משנה קודמת");
    const QString copied = QStringLiteral("אינדכס לקוחות,ספקים,בנקים של התיק במערכת הועתק משנה קודמת");
    ui.whileShown = [&](const MsgBoxRequest& r) {
        if (r.text == copied) RunOtherStation(root, OtherStationJob::Enter, 0, kOtherStation);
    };
    ui.answer(kMsgYes);  // the index
    ui.answer(kMsgYes);  // and the balances
    EXPECT_TRUE(CreateLkhFromPrevYear());
    EXPECT_EQ(gLkhCount, 3);
    EXPECT_EQ(gKltCount, 1);  // customer 1 opens the year with his balance
    ASSERT_EQ(ui.shown.size(), 4);
    EXPECT_TRUE(ui.shown[0].text.endsWith(question));
    EXPECT_TRUE(ui.shown[1].text.endsWith(QStringLiteral("האם ברצונך להעתיק יתרות לקוחות,ספקים,בנקים משנה קודמת")));
    EXPECT_EQ(ui.shown[2].text, copied);
    EXPECT_EQ(ui.shown[3].text, QStringLiteral("שיחזור טבלאות לקוחות,ספקים/קבלני משנה,בנקים בוצע בהצלחה"));

    files({}, 0, {}, 1);
    ui.whileShown = [&](const MsgBoxRequest& r) {
        if (r.text.endsWith(question)) RunOtherStation(root, OtherStationJob::Customers, 0, kOtherStation);
    };
    ui.answer(kMsgYes);
    ui.answer(kMsgYes);
    EXPECT_FALSE(CreateLkhFromPrevYear());
    EXPECT_EQ(gLkhCount, 1);
    EXPECT_EQ(lkh(1).name.trimmed(), QStringLiteral("תחנה אחרת"));
    OpenFileKlt();
    EXPECT_EQ(gKltCount, 0);
    ui.whileShown = {};
}

// An income/expense index another station filled while the copy was asked
// is not copied over.
TEST_F(Service, AnIndexAnotherStationFilledWhileTheCopyWasAskedIsKept) {
    write(gIndPathPrev + QStringLiteral("ind"), Bytes(std::vector<RecInd>(2)));
    files({}, 0, {}, 1);
    const QString root = book.drive().root();
    ui.whileShown = [&](const MsgBoxRequest& r) {
        if (r.text.endsWith(QStringLiteral("האם ברצונך להעתיק את האינדכס מתיק נוכחי משנה קודמת")))
            RunOtherStation(root, OtherStationJob::Index, 0, kOtherStation);
    };
    ui.answer(kMsgYes);
    CreateIndFromPrevYear();
    ui.whileShown = {};
    ASSERT_EQ(gIndCount, 1);
    RecInd r{};
    gIndFile.read(1, r);
    EXPECT_EQ(r.key.trimmed(), QStringLiteral("תחנה"));
}

TEST_F(Service, AReplacementWaitsForTheOtherStationsToLeaveTheFile) {
    std::vector<Line> lines{{0, u"ח", 0, 1}, {0, u"ח", 0, 1}};
    files(lines, 1, {QStringLiteral("a")}, 1);
    ASSERT_TRUE(HoldTikWorkLock(QStringLiteral("0001")).held());  // this station works in the file too
    // Another station: its numfl names this file, and it works in it.
    const QString tt = book.drive().host(QStringLiteral("C:\\kem_win\\tt03\\numfl"));
    book.drive().writeFile(QStringLiteral("C:\\kem_win\\tt03\\numfl"), QByteArray("000125") + QByteArray(122, ' '));
    const QString lck = book.drive().host(QStringLiteral("C:\\kem_win\\0001\\0001.lck"));
    QFile(lck).open(QIODevice::WriteOnly);
    // The other station's program, in a process of its own: it holds its
    // numfl and works in the business file until told to leave.
    int ready[2], leave[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(leave), 0);
    const QByteArray lckPath = QFile::encodeName(lck), numflPath = QFile::encodeName(tt);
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
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ui.answer(kMsgYes);
    MehikatTyootaEfes();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("עובדים כעת בתחנות נוספות"))) << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("tt03")));
    EXPECT_EQ(gKltCount, 2);
    ::close(leave[1]);
    waitpid(child, nullptr, 0);
    ui.answer(kMsgYes);
    MehikatTyootaEfes();
    EXPECT_EQ(gKltCount, 0);
    ReleaseTikWorkLock();
}

TEST_F(Service, TheMonthRebuildKeepsConfirmedLinesConfirmed) {
    std::vector<Line> lines = Blank(6);
    const int months[] = {1, 2, 3, 2, 3, 3};
    for (int i = 0; i < 6; ++i) lines[std::size_t(i)] = {0, u"ח", 1, 1, months[i]};
    files(lines, 1, {QStringLiteral("a")}, 7);  // no drafts
    ShihzoorFirstNumklt();
    EXPECT_EQ(mam(1, 0), 1);
    EXPECT_EQ(mam(2, 0), 2);
    EXPECT_EQ(mam(3, 0), 3);
    EXPECT_EQ(mam(4, 0), 0);
    EXPECT_EQ(mam(1, 44), 7);
}

TEST_F(Service, TheReceiptPartsOfTaxInvoiceReceiptsAreRebuiltKeepingTheirOwnFields) {
    files({}, 1, {QStringLiteral("a")}, 1);
    gFirstNumbers[1] = 1001;
    std::vector<RecMismachHead> docs(3);
    for (int i = 0; i < 3; ++i) docs[std::size_t(i)].Number = 1001 + i;
    write(gMismachPath + QStringLiteral("hhr"), Bytes(docs));
    std::vector<RecKabalaHead> parts(3);
    for (RecKabalaHead& p : parts) p.TaxWithheld = 7.5f;
    write(gMismachPath + QStringLiteral("khr"), Bytes(parts));
    std::vector<RecKabalaLine> payments(9);
    const int numbers[] = {1001, 1001, 1002, 1002, 1002, 1002, 1003, 1003, 1003};
    for (int i = 0; i < 9; ++i) payments[std::size_t(i)].Number = numbers[i];
    write(gMismachPath + QStringLiteral("khm"), Bytes(payments));
    std::vector<RecHms> hms(13);
    hms[1].firstNumber = 1001;
    write(gMismachPath + QStringLiteral("hms"), Bytes(hms));
    ui.answer(kMsgYes);
    ShihzurMishniHeshkab();
    const int firstLines[] = {1, 3, 7};
    for (int i = 1; i <= 3; ++i) {
        RecKabalaHead p{};
        gKabalaHeadFile.read(i, p);
        EXPECT_EQ(p.FirstLine, firstLines[i - 1]) << i;
        EXPECT_EQ(p.Number, 1000 + i);
        EXPECT_FLOAT_EQ(p.TaxWithheld, 7.5f) << i;
    }
}

// The sign check of the trust accounts turns an amount whose sign is not its
// side's (a debit stored as a minus, a credit as a plus), but leaves a
// document's line on the side its signed amount gives it: a credit note of
// -117 credits its customer as it was saved.
TEST_F(Service, TheTrustAccountsSignCheckLeavesADocumentsLineAsTheDocumentGaveIt) {
    const struct {
        const char16_t* mark;
        double amount;
        int account, kind;
        double after;
    } cases[] = {
        {u"ז", -117, 2, kTnaTzMas, -117},  // a tax credit note saved with its minus
        {u"ז", -117, 3, kTnaTzIska, -117}, // a transaction credit note
        {u"ז", 117, 2, kTnaHeshKab, 117},  // a tax invoice/receipt's line
        {u"ח", -70, 2, kTnaShovar, -70},   // a payment voucher's line
        {u"ח", 50, 2, 0, -50},             // written by hand: turned
        {u"ז", -20, 3, 0, 20},
        {u"ח", 30, 1, 0, 30},              // not a trust account
    };
    std::vector<Line> lines;
    for (const auto& c : cases) lines.push_back({1, c.mark, c.amount, c.account});
    files(lines, 1, {QStringLiteral("a"), PikadonKey(), HotzLakoachKey()}, 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        RecKlt r = klt(std::int32_t(i + 1));
        r.soogmismach = std::int16_t(cases[i].kind);
        gKltFile.write(std::int32_t(i + 1), r);
    }
    ui.answer(kMsgYes);
    BdikatPkHz();
    EXPECT_EQ(gFixCount, 2);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_DOUBLE_EQ(klt(std::int32_t(i + 1)).schoomkollelmam, cases[i].after) << i;
}

TEST_F(Service, ATemporaryReceiptRedeemedInFullIsMarkedClosed) {
    files({}, 1, {QStringLiteral("a")}, 1);
    std::vector<RecKabalaHead> heads(2);
    heads[0].FirstLine = 1;
    heads[1].FirstLine = 3;
    write(gMismachPath + QStringLiteral("kdr"), Bytes(heads));
    std::vector<RecKabalaLine> lines(4);
    lines[0].Number = 1;
    lines[0].Amount = 100;
    lines[0].Redeemed.set(QStringLiteral("1"));
    lines[1].Number = 1;
    lines[1].Amount = 0.005;
    lines[2].Number = 2;
    lines[2].Amount = 0.01;
    lines[3].Number = 2;
    lines[3].Amount = 50;
    lines[3].Redeemed.set(QStringLiteral("1"));
    write(gMismachPath + QStringLiteral("kdm"), Bytes(lines));
    ui.answer(kMsgYes);
    CloseKbzMeupas();
    RecKabalaHead h{};
    gKabalaHeadFile.read(1, h);
    EXPECT_EQ(h.Closed.str(), QStringLiteral("1"));
    gKabalaHeadFile.read(2, h);
    EXPECT_NE(h.Closed.str(), QStringLiteral("1"));
    EXPECT_EQ(ui.lastText(), QStringLiteral("בוצעו הסימונים כבקשתך"));
}

// Each check and repair of the service menu that writes a file of the
// business file again, whole or record by record, does it with the file held
// alone: while another station works in the file (a process of its own,
// holding it as a station's program does) it is refused, told who works
// there, and changes nothing; alone, it is done, and tells so after the file
// is let go.
TEST_F(Service, TheServiceChecksAndRepairsHoldTheFileAlone) {
    const QString mtn = QStringLiteral("C:\\kem_win\\0001\\000125.mtn");
    struct Case {
        const char* name;
        std::function<void()> make;  // the files, the business file's year chosen
        void (*run)();
        QStringList (*files)();      // what it writes
        QString done;                // what one of its boxes says when done
        std::function<void()> check; // what it wrote, done
    };
    const auto receipts = [this] {
        files({}, 1, {QStringLiteral("a")}, 1);
        std::vector<RecKabalaHead> heads(1);
        heads[0].FirstLine = 1;
        write(gMismachPath + QStringLiteral("kdr"), Bytes(heads));
        std::vector<RecKabalaLine> lines(1);
        lines[0].Number = 1;
        lines[0].Amount = 100;
        lines[0].Redeemed.set(QStringLiteral("1"));
        write(gMismachPath + QStringLiteral("kdm"), Bytes(lines));
    };
    const auto receiptParts = [this] {
        files({}, 1, {QStringLiteral("a")}, 1);
        gFirstNumbers[1] = 1001;
        std::vector<RecMismachHead> docs(2);
        for (int i = 0; i < 2; ++i) docs[std::size_t(i)].Number = 1001 + i;
        write(gMismachPath + QStringLiteral("hhr"), Bytes(docs));
        write(gMismachPath + QStringLiteral("khr"), Bytes(std::vector<RecKabalaHead>(2)));
        std::vector<RecKabalaLine> payments(3);
        const int numbers[] = {1001, 1002, 1002};
        for (int i = 0; i < 3; ++i) payments[std::size_t(i)].Number = numbers[i];
        write(gMismachPath + QStringLiteral("khm"), Bytes(payments));
        std::vector<RecHms> hms(13);
        hms[1].firstNumber = 1001;
        write(gMismachPath + QStringLiteral("hms"), Bytes(hms));
    };
    const Case cases[] = {
        {"the index's VAT rates",
         [this] {
             UseBusinessFile(QStringLiteral("0001"), 2014);
             files({}, 0, {QStringLiteral("a")}, 1);
             RecInd r{};
             gIndFile.read(1, r);
             r.vatRate = 17;
             gIndFile.write(1, r);
         },
         BdikatAhooziMam, [] { return QStringList{gIndPath + QStringLiteral("ind")}; }, QStringLiteral("בוצע"),
         [] {
             RecInd r{};
             gIndFile.read(1, r);
             EXPECT_FLOAT_EQ(r.vatRate, 18);
         }},
        {"the trust accounts' signs",
         [this] { files({{1, u"ח", 50, 2}}, 1, {QStringLiteral("a"), PikadonKey(), HotzLakoachKey()}, 1); },
         BdikatPkHz, [] { return QStringList{gIndPath + QStringLiteral("klt")}; }, QStringLiteral("התוכנה ביצעה 1 תיקונים"),
         [this] { EXPECT_DOUBLE_EQ(klt(1).schoomkollelmam, -50); }},
        {"the temporary receipts redeemed in full", receipts, CloseKbzMeupas,
         [] { return QStringList{gMismachPath + QStringLiteral("kdr")}; }, QStringLiteral("בוצעו הסימונים כבקשתך"),
         [] {
             RecKabalaHead h{};
             gKabalaHeadFile.read(1, h);
             EXPECT_EQ(h.Closed.str(), QStringLiteral("1"));
         }},
        {"the receipt parts of tax invoice/receipts", receiptParts, ShihzurMishniHeshkab,
         [] { return QStringList{gMismachPath + QStringLiteral("khr")}; }, QStringLiteral("בוצע"),
         [] {
             RecKabalaHead p{};
             gKabalaHeadFile.read(2, p);
             EXPECT_EQ(p.FirstLine, 2);
         }},
        {"the reconciliation entries",
         [this, mtn] {
             files({}, 1, {QStringLiteral("a")}, 1);
             write(mtn, QByteArray(3 * int(sizeof(RecMtn)), 'm'));
         },
         Mehikat_Motam, [] { return QStringList{QStringLiteral("C:\\kem_win\\0001\\000125.mtn")}; }, QStringLiteral("נמחקו"),
         [this, mtn] { EXPECT_FALSE(QFileInfo::exists(book.drive().host(mtn))); }},
        {"the customers' tariffs",
         [this] {
             files({}, 1, {QStringLiteral("a")}, 1);
             RecLkh r = lkh(1);
             r.group = 10;
             r.tariff = 5;
             gLkhFile.write(1, r);
         },
         IpusTaarifLakoha, [] { return QStringList{gIndPath + QStringLiteral("lkh")}; }, QStringLiteral("בוצעה מחיקת כל התעריפים של הלקוחות"),
         [this] { EXPECT_EQ(lkh(1).tariff, 0); }},
        {"the months' first lines",
         [this] {
             std::vector<Line> lines{{0, u"ח", 1, 1, 1}, {0, u"ח", 1, 1, 3}};
             files(lines, 1, {QStringLiteral("a")}, 3);
         },
         ShihzoorFirstNumklt, [] { return QStringList{gIndPath + QStringLiteral("mam")}; },
         QStringLiteral("שיחזור מספר ראשון הסתיים"), [this] { EXPECT_EQ(mam(3, 0), 2); }},
        {"last year's form 6111 codes",
         [this] {
             files({}, 0, {QStringLiteral("a")}, 1);
             std::vector<RecInd> last(1);
             last[0].code6111 = 1010;
             write(gIndPathPrev + QStringLiteral("ind"), Bytes(last));
         },
         HaatakatKodim6111_SK, [] { return QStringList{gIndPath + QStringLiteral("ind")}; }, QStringLiteral("בוצע!"),
         [] {
             RecInd r{};
             gIndFile.read(1, r);
             EXPECT_EQ(r.code6111, 1010);
         }},
    };
    SetTikMaintenanceWaitForTests(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseBusinessFile(QStringLiteral("0001"), 2025);
        c.make();
        const QStringList written = c.files();
        std::vector<QByteArray> before;
        for (const QString& f : written) before.push_back(book.drive().readFile(f));
        ASSERT_TRUE(HoldTikWorkLock(QStringLiteral("0001")).held());
        {
            ChildStation other(book.drive().root(), QStringLiteral("stay 0001"));
            ASSERT_TRUE(other.ready()) << other.output().toStdString();
            ui.shown.clear();
            ui.answer(kMsgYes);
            c.run();
            EXPECT_TRUE(ui.lastText().contains(QStringLiteral("עובדים כעת בתחנות נוספות:\nתחנה מספר 4 (C:\\kem_win\\tt03)")))
                << ui.lastText().toStdString();
            for (std::size_t i = 0; i < before.size(); ++i)
                EXPECT_EQ(book.drive().readFile(written[int(i)]), before[i]) << written[int(i)].toStdString();
            other.finish();
        }
        ui.shown.clear();
        ui.answer(kMsgYes);
        c.run();
        bool told = false;
        for (const MsgBoxRequest& r : ui.shown) told = told || r.text.startsWith(c.done);
        EXPECT_TRUE(told) << ui.lastText().toStdString();
        c.check();
        ReleaseTikWorkLock();
        CloseSharedFiles();
    }
    SetTikMaintenanceWaitForTests(0);
}

// The repairs of the service menu that write records one by one: their
// station is killed before each of a run's calls (and, in a second pass, the
// power goes with it: the disk keeps only what was flushed), then another
// station enters the business file. What it finds of what the repair writes
// is the file as before the repair or as the whole repair leaves it, never
// part of it; a repair that stopped in the middle is finished by the entry,
// which says so.
class ServiceRepairs : public Service {
protected:
    struct Case {
        const char* name;
        std::function<void()> make;       // the files, before the repair
        void (*run)();                    // the menu's item
        std::function<QByteArray()> state; // what the repair writes, as the files hold it
    };
    // The files of each repair beside the year's journal, index and months.
    void journalLines() {
        std::vector<Line> lines(9, Line{1, u"ח", 1232, 2});
        lines.push_back({1, u"ז", 1232, 2});
        files(lines, 1, {QStringLiteral("a"), PikadonKey(), HotzLakoachKey()}, 1);
    }
    void lastYearsCodes() {
        std::vector<RecInd> last(17);
        for (int i = 0; i < 17; ++i) last[std::size_t(i)].code6111 = std::int16_t(6001 + i);
        write(gIndPathPrev + QStringLiteral("ind"), Bytes(last));
    }
    void receiptParts() {
        gFirstNumbers[1] = 1001;
        std::vector<RecMismachHead> docs(6);
        for (int i = 0; i < 6; ++i) docs[std::size_t(i)].Number = 1001 + i;
        write(gMismachPath + QStringLiteral("hhr"), Bytes(docs));
        write(gMismachPath + QStringLiteral("khr"), Bytes(std::vector<RecKabalaHead>(6)));
        std::vector<RecKabalaLine> payments(6);
        for (int i = 0; i < 6; ++i) payments[std::size_t(i)].Number = 1001 + i;
        write(gMismachPath + QStringLiteral("khm"), Bytes(payments));
        std::vector<RecHms> hms(13);
        hms[1].firstNumber = 1001;
        write(gMismachPath + QStringLiteral("hms"), Bytes(hms));
    }
    // Only the customers, as the program makes them: the entry's check of
    // the year's files finds nothing amiss.
    void tariffedCustomers() {
        std::vector<RecLkh> customers(5, NewLkhRecord());
        for (std::size_t i = 0; i < 5; ++i) {
            customers[i].name.set(QStringLiteral("לקוח"));
            customers[i].group = 10;
            customers[i].tariff = 101 + int(i);
        }
        write(gIndPath + QStringLiteral("lkh"), Bytes(customers));
    }
    void redeemedReceipts() {
        std::vector<RecKabalaHead> heads(3);
        std::vector<RecKabalaLine> lines(3);
        for (int i = 0; i < 3; ++i) {
            heads[std::size_t(i)].FirstLine = i + 1;
            lines[std::size_t(i)].Number = i + 1;
            lines[std::size_t(i)].Amount = 100;
            lines[std::size_t(i)].Redeemed.set(QStringLiteral("1"));
        }
        write(gMismachPath + QStringLiteral("kdr"), Bytes(heads));
        write(gMismachPath + QStringLiteral("kdm"), Bytes(lines));
    }
    std::vector<Case> cases() {
        const auto fileOf = [this](QString path) { return [this, path] { return book.drive().readFile(path); }; };
        return {
            {"the trust accounts' sign check", [this] { journalLines(); }, BdikatPkHz,
             // Only the amounts: the re-chainings that follow write the chains.
             [this] {
                 QByteArray amounts;
                 OpenFileKlt();
                 for (std::int32_t n = 1; n <= gKltCount; ++n) amounts += QByteArray::number(klt(n).schoomkollelmam) + ' ';
                 return amounts;
             }},
            {"the 6111 codes copied from last year",
             [this] {
                 std::vector<QString> keys;
                 for (int i = 0; i < 17; ++i) keys.push_back(QStringLiteral("k") + QString::number(i));
                 files({}, 0, keys, 1);
                 lastYearsCodes();
             },
             HaatakatKodim6111_SK, fileOf(gIndPath + QStringLiteral("ind"))},
            {"the receipt parts' rebuild",
             [this] {
                 files({}, 1, {QStringLiteral("a")}, 1);
                 receiptParts();
             },
             ShihzurMishniHeshkab, fileOf(gMismachPath + QStringLiteral("khr"))},
            {"the customers' tariffs deleted", [this] { tariffedCustomers(); }, IpusTaarifLakoha,
             fileOf(gIndPath + QStringLiteral("lkh"))},
            {"the redeemed temporary receipts closed",
             [this] {
                 files({}, 1, {QStringLiteral("a")}, 1);
                 redeemedReceipts();
             },
             CloseKbzMeupas, fileOf(gMismachPath + QStringLiteral("kdr"))},
        };
    }
    void answerYes() {
        ui.answering = [](const MsgBoxRequest& box) { return box.buttons == MsgButtons::Ok ? -1 : kMsgYes; };
    }
    // The case's files made afresh, with no repairs mark.
    void fresh(const Case& c) {
        UseBusinessFile(QStringLiteral("0001"), 2025);
        QFile::remove(HostPath(RepairRunMarkPath()));
        c.make();
        CloseSharedFiles();
    }
    // The repair run by a station of its own, killed before its k-th call
    // (the power going with it when `kept` is given); false when it ran
    // past its last call.
    bool killedAt(const Case& c, long k, const QString& kept = {}) {
        std::optional<PowerCut> cut;
        if (!kept.isEmpty()) cut.emplace(TikFolderHost(), kept);
        answerYes();
        const pid_t child = fork();
        if (child == 0) {
            if (!kept.isEmpty()) KeepWhatIsFlushed(kept);
            gWatchedFolder = QFile::encodeName(TikFolderHost()) + '/';
            gSteps = 0;
            gKillAtStep = k;
            c.run();
            _exit(0);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        EXPECT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        if (killed && cut) cut->cut();
        ui.answering = {};
        CloseSharedFiles();
        return killed;
    }
    // The case killed at the first call that leaves its first customer's
    // tariff deleted and its last one's not.
    bool halfDone(const Case& c) {
        for (long k = 1; k < 200; ++k) {
            fresh(c);
            if (!killedAt(c, k)) return false;
            OpenFileLkh();
            const bool half = lkh(1).tariff == 0 && lkh(5).tariff == 105;
            CloseSharedFiles();
            if (half) return true;
        }
        return false;
    }
    // The entry of this station into the business file, at the step that
    // finishes what a repair left (its files open, the station in the file).
    void enter() {
        ui.shown.clear();
        ASSERT_TRUE(HoldTikWorkLock(QStringLiteral("0001")).held());
        FinishStoppedRepairAtEntry();
        ReleaseTikWorkLock();
        CloseSharedFiles();
    }
};

TEST_F(ServiceRepairs, ARepairKilledAtAnyCallIsWholeOrNotDoneAtTheNextEntry) {
    const QString kept = book.drive().root() + QStringLiteral("/kept-flushes");
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        fresh(c);
        const QByteArray before = c.state();
        answerYes();
        c.run();
        ui.answering = {};
        CloseSharedFiles();
        const QByteArray after = c.state();
        ASSERT_NE(before, after);
        for (const bool power : {false, true}) {
            SCOPED_TRACE(power ? "with the power cut" : "killed");
            int stopped = 0;
            for (long k = 1;; ++k) {
                SCOPED_TRACE("killed before call " + std::to_string(k));
                fresh(c);
                const bool killed = killedAt(c, k, power ? kept : QString());
                const bool unfinished = RunMark::HasUnfinished(RepairRunMarkPath());
                const QByteArray left = c.state();
                stopped += unfinished && left != before && left != after;
                enter();
                const QByteArray found = c.state();
                EXPECT_TRUE(found == before || found == after) << "part of the repair";
                bool told = false;
                for (const MsgBoxRequest& r : ui.shown) told = told || r.text.contains(QStringLiteral("הושלמה כעת במלואה"));
                EXPECT_EQ(told, unfinished);
                if (unfinished) EXPECT_EQ(found, after);
                EXPECT_FALSE(RunMark::HasUnfinished(RepairRunMarkPath()));
                if (!killed) break;
                ASSERT_LT(k, 2000);
            }
            // Some kills came in the middle of the writes (without the
            // power cut: what was written stays).
            if (!power) EXPECT_GT(stopped, 0);
        }
    }
    QDir(kept).removeRecursively();
}

// A tariffs' deletion stopped part way while another station works in the
// business file: the entry cannot finish it then, and tells which item to
// give again; the automatic run, which bills by the tariffs, is refused
// until it is. Nor does an entry alone after that finish it unasked (the
// other station may have set a tariff since); the item given again does.
TEST_F(ServiceRepairs, AHalfDoneTariffsDeletionStopsTheAutomaticRunUntilGivenAgain) {
    const Case c = cases()[3];
    ASSERT_TRUE(halfDone(c));
    const QByteArray left = c.state();
    SetTikMaintenanceWaitForTests(100);
    {
        ChildStation other(book.drive().root(), QStringLiteral("stay 0001"));
        ASSERT_TRUE(other.ready()) << other.output().toStdString();
        enter();
        ASSERT_FALSE(ui.shown.isEmpty());
        EXPECT_TRUE(ui.lastText().contains(QStringLiteral("נא בחר שוב בתוכנית השרות \"אפס את התעריפים של כל הלקוחות\"")))
            << ui.lastText().toStdString();
        EXPECT_EQ(c.state(), left);
        ui.shown.clear();
        EXPECT_TRUE(RepairLeftTold(QString::fromLatin1(kTariffsRepairKind)));
        EXPECT_TRUE(ui.lastText().contains(QStringLiteral("לא תבוצע כעת"))) << ui.lastText().toStdString();
        other.finish();
    }
    SetTikMaintenanceWaitForTests(0);
    enter();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("תחנות אחרות עבדו בתיק מאז"))) << ui.lastText().toStdString();
    EXPECT_EQ(c.state(), left);
    EXPECT_TRUE(RepairLeftUnfinished(QString::fromLatin1(kTariffsRepairKind)));
    answerYes();
    IpusTaarifLakoha();
    ui.answering = {};
    OpenFileLkh();
    for (std::int32_t n = 1; n <= 5; ++n) EXPECT_EQ(lkh(n).tariff, 0) << n;
    ui.shown.clear();
    EXPECT_FALSE(RepairLeftTold(QString::fromLatin1(kTariffsRepairKind)));
    EXPECT_TRUE(ui.shown.isEmpty());
    CloseSharedFiles();
}

// A repair stopped part way; at the next entry another station works in the
// business file (the repair is not finished then, and it is noted that
// others worked since); a station then saves a record the repair writes.
// Another repair item given after that does not finish the stopped one over
// that record: it names the stopped one, asks for it first and writes
// nothing. The stopped one's own item given again finishes it, and says so.
// With no station in the file since, another item finishes it first and
// says which, and goes on with its own work.
class StoppedRepairs : public ServiceRepairs {
protected:
    // Every repair's files at once, so that each item has its work to do.
    void everything() {
        UseBusinessFile(QStringLiteral("0001"), 2025);
        QFile::remove(HostPath(RepairRunMarkPath()));
        std::vector<Line> lines(9, Line{1, u"ח", 1232, 2});
        lines.push_back({1, u"ז", 1232, 2});
        std::vector<QString> keys{QStringLiteral("a"), PikadonKey(), HotzLakoachKey()};
        for (int i = 3; i < 17; ++i) keys.push_back(QStringLiteral("k") + QString::number(i));
        files(lines, 5, keys, 1);
        tariffedCustomers();
        lastYearsCodes();
        receiptParts();
        redeemedReceipts();
        // The accounts the program makes in every index, as the check of the
        // trust accounts makes them before its question.
        CloseSharedFiles();
        FindSystemIndexAccounts();
        CloseSharedFiles();
    }
    // Repair c killed at its first call that leaves part of its work done
    // (or, failing that, any call that leaves it unfinished).
    bool stoppedHalfWay(const Case& c) {
        everything();
        const QByteArray before = c.state();
        answerYes();
        c.run();
        ui.answering = {};
        CloseSharedFiles();
        const QByteArray after = c.state();
        long unfinishedAt = 0;
        for (long k = 1; k < 400; ++k) {
            everything();
            if (!killedAt(c, k)) break;
            if (!RunMark::HasUnfinished(RepairRunMarkPath())) continue;
            const QByteArray left = c.state();
            if (left != before && left != after) return true;
            if (unfinishedAt == 0) unfinishedAt = k;
        }
        if (unfinishedAt == 0) return false;
        everything();
        return killedAt(c, unfinishedAt) && RunMark::HasUnfinished(RepairRunMarkPath());
    }
    // A station (tt01, a process of its own) that works in the business file
    // saves record n of `path` changed by `change`, under the file's lock.
    template <class R> static void SavedByAStation(const QString& path, std::int32_t n, void (*change)(R&)) {
        const pid_t child = fork();
        if (child == 0) {
            SetCurrentFolder(QStringLiteral("C:\\kem_win\\tt01\\"));
            QDir().mkpath(HostPath(CurrentFolder()));
            bool saved = HoldTikWorkLock(QStringLiteral("0001")).held();
            try {
                RecordFile f;
                f.open(path, int(sizeof(R)), RecordFile::Access::Shared);
                R r{};
                saved = saved && UpdateRecord(f, n, r, [&](R& x) { change(x); });
                f.sync();
            } catch (const FileError&) {
                saved = false;
            }
            ReleaseTikWorkLock();
            _exit(saved ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    QStringList told() const {
        QStringList texts;
        for (const MsgBoxRequest& r : ui.shown) texts << r.text;
        return texts;
    }
};

TEST_F(StoppedRepairs, AnotherItemNeverFinishesAStoppedRepairOverWhatAStationSavedSince) {
    const std::vector<Case> all = cases();
    // Of each repair as the list above orders them: its item as the service
    // menu words it, and a record it writes that a station saves since.
    struct Other {
        const char* item;
        std::function<void()> save;
        std::function<QByteArray()> record;
    };
    const auto recordOf = [](QString path, int length, std::int32_t n) {
        return [path, length, n] {
            RecordFile f;
            f.open(path, length, RecordFile::Access::Shared);
            QByteArray r(length, '\0');
            f.read(n, r.data());
            return r;
        };
    };
    const std::vector<Other> others = {
        {"בדיקה ותיקון חיוב/זיכוי פקדון/הוצ לקוח (לעורכי דין)",
         [] {
             SavedByAStation<RecKlt>(gIndPath + QStringLiteral("klt"), 10, [](RecKlt& r) {
                 r.dbcr.set(QStringLiteral("ח"));
                 r.schoomkollelmam = 500;
             });
         },
         recordOf(gIndPath + QStringLiteral("klt"), int(sizeof(RecKlt)), 10)},
        {"העתקת קודים של 6111 מאינדכס הכנסות והוצאות אחר",
         [] { SavedByAStation<RecInd>(gIndPath + QStringLiteral("ind"), 12, [](RecInd& r) { r.code6111 = 5555; }); },
         recordOf(gIndPath + QStringLiteral("ind"), int(sizeof(RecInd)), 12)},
        {"שיחזור מספר מישני ראשון במסמך חש קבלות",
         [] {
             SavedByAStation<RecKabalaHead>(gMismachPath + QStringLiteral("khr"), 3,
                                            [](RecKabalaHead& r) { r.ForText1.set(QStringLiteral("tt01")); });
         },
         recordOf(gMismachPath + QStringLiteral("khr"), int(sizeof(RecKabalaHead)), 3)},
        {"אפס את התעריפים של כל הלקוחות",
         [] { SavedByAStation<RecLkh>(gIndPath + QStringLiteral("lkh"), 3, [](RecLkh& r) { r.tariff = 777; }); },
         recordOf(gIndPath + QStringLiteral("lkh"), int(sizeof(RecLkh)), 3)},
        {"סימון קבלות זמניות מאופסות כסגורות",
         [] {
             SavedByAStation<RecKabalaHead>(gMismachPath + QStringLiteral("kdr"), 1,
                                            [](RecKabalaHead& r) { r.Closed.set(QString()); });
         },
         recordOf(gMismachPath + QStringLiteral("kdr"), int(sizeof(RecKabalaHead)), 1)},
    };
    ASSERT_EQ(all.size(), others.size());
    const auto named = [](const char* item) { return QStringLiteral("\"") + QString::fromUtf8(item) + u'"'; };
    SetTikMaintenanceWaitForTests(100);
    for (std::size_t s = 0; s < all.size(); ++s) {
        const Case& stopped = all[s];
        SCOPED_TRACE(std::string("stopped: ") + stopped.name);
        const QString stoppedItem = named(others[s].item);

        // Alone since: the next item given finishes it first and says so.
        ASSERT_TRUE(stoppedHalfWay(stopped));
        {
            const Case& next = all[(s + 1) % all.size()];
            SCOPED_TRACE(std::string("alone since, given: ") + next.name);
            const QByteArray nextBefore = next.state();
            ui.shown.clear();
            answerYes();
            next.run();
            ui.answering = {};
            CloseSharedFiles();
            const QStringList texts = told();
            EXPECT_EQ(texts.filter(stoppedItem + QStringLiteral(" נעצרה באמצע ביצועה, והיא הושלמה כעת במלואה")).size(), 1)
                << texts.join(u'\n').toStdString();
            EXPECT_FALSE(RunMark::HasUnfinished(RepairRunMarkPath()));
            EXPECT_NE(next.state(), nextBefore) << "the item given did its own work";
        }

        // Another station at work at the next entry, then a record saved.
        ASSERT_TRUE(stoppedHalfWay(stopped));
        {
            ChildStation other(book.drive().root(), QStringLiteral("stay 0001"));
            ASSERT_TRUE(other.ready()) << other.output().toStdString();
            enter();
            EXPECT_TRUE(ui.lastText().contains(QStringLiteral("לא הושלמה כעת כי תחנה אחרת עובדת בתיק")))
                << ui.lastText().toStdString();
            others[s].save();
            other.finish();
        }
        ASSERT_FALSE(HasFatalFailure());
        const QByteArray saved = others[s].record();
        const Files noted = TikFiles();
        for (std::size_t g = 0; g < all.size(); ++g) {
            const Case& given = all[g];
            SCOPED_TRACE(std::string("given: ") + given.name);
            SetTikFiles(noted);
            ui.shown.clear();
            answerYes();
            given.run();
            ui.answering = {};
            CloseSharedFiles();
            const QStringList texts = told();
            const std::string said = texts.join(u'\n').toStdString();
            if (g == s) {
                // Its own item, as the entry asked: finished, and said.
                EXPECT_EQ(texts.filter(stoppedItem + QStringLiteral(" נעצרה באמצע ביצועה, והיא הושלמה כעת במלואה")).size(), 1)
                    << said;
                EXPECT_FALSE(RunMark::HasUnfinished(RepairRunMarkPath())) << said;
                continue;
            }
            // Nothing written, the station's record as it saved it; the
            // stopped repair named, the item given not made.
            EXPECT_EQ(others[s].record(), saved) << said;
            const Files now = TikFiles();
            for (auto it = noted.begin(); it != noted.end(); ++it)
                EXPECT_EQ(now.value(it.key()), it.value()) << "written: " << it.key().toStdString() << " / " << said;
            EXPECT_EQ(now.keys(), noted.keys()) << said;
            EXPECT_TRUE(RepairLeftUnfinished(QString())) << said;
            EXPECT_EQ(texts.filter(QStringLiteral("תוכנית השרות ") + stoppedItem + QStringLiteral(" נעצרה באמצע ביצועה")).size(), 1)
                << said;
            EXPECT_EQ(texts.filter(QStringLiteral("תוכנית השרות ") + named(others[g].item) + QStringLiteral(" לא בוצעה")).size(), 1)
                << said;
            if (HasFailure()) return;
        }
    }
    SetTikMaintenanceWaitForTests(0);
}

// The same entry beside another station with one call of the repairs
// mark failing once (EIO), at each in turn: when it cannot note there that
// others work in the file, it says so, since an entry alone afterwards then
// finishes the repair unasked.
TEST_F(ServiceRepairs, AnEntryThatCannotNoteTheOtherStationsSaysSo) {
    const Case c = cases()[3];
    ASSERT_TRUE(halfDone(c));
    const Files half = TikFiles();
    SetTikMaintenanceWaitForTests(100);
    KeptCountedCalls kept;
    gReadsMayFail = false;
    int unnoted = 0;
    for (long n = 1;; ++n) {
        SCOPED_TRACE("the mark's call " + std::to_string(n) + " failing");
        SetTikFiles(half);
        QStringList first;
        bool failed = false;
        {
            ChildStation other(book.drive().root(), QStringLiteral("stay 0001"));
            ASSERT_TRUE(other.ready()) << other.output().toStdString();
            FailCallOnce(n, EIO);
            CountedCalls().mayFail = [](const char* path) { return QByteArray(path).endsWith("srv.run"); };
            enter();
            failed = gFailed;
            SoundCalls();
            other.finish();
            for (const MsgBoxRequest& r : ui.shown) first << r.text;
        }
        if (!failed) break;
        ASSERT_FALSE(first.isEmpty());
        // Alone now: an entry that finishes it was told of beforehand.
        enter();
        if (ui.lastText().contains(QStringLiteral("הושלמה כעת במלואה"))) {
            ++unnoted;
            EXPECT_TRUE(first.join(u'\n').contains(QStringLiteral("לא ניתן"))) << first.join(u'\n').toStdString();
        }
        if (HasFailure()) break;
    }
    EXPECT_GT(unnoted, 0);
    SetTikMaintenanceWaitForTests(0);
}

// The program's own entry into the business file and year finishes a
// tariffs' deletion its station left half done, and says so.
TEST_F(ServiceRepairs, TheEntryIntoTheBusinessFileFinishesARepairLeftHalfDone) {
    const Case c = cases()[3];
    ASSERT_TRUE(halfDone(c));
    book.drive().writeFile(QStringLiteral("C:\\kem_win\\numfl"), QByteArray("000125").leftJustified(128, ' '));
    RecHkm hkm;
    std::memset(static_cast<void*>(&hkm), 0, sizeof hkm);
    hkm.ShamHevra.set(QStringLiteral("עסק"));
    book.drive().writeFile(QStringLiteral("C:\\kem_win\\0001\\0001.hkm"),
                           QByteArray(reinterpret_cast<const char*>(&hkm), sizeof hkm));
    const QString station = CurrentFolder();
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\"));
    ui.shown.clear();
    EXPECT_EQ(OpenTikFiles(), TikEntry::Entered);
    QStringList told;
    for (const MsgBoxRequest& r : ui.shown) told << r.text;
    EXPECT_EQ(told.filter(QStringLiteral("נעצרה באמצע ביצועה, והיא הושלמה כעת במלואה")).size(), 1)
        << told.join(u'\n').toStdString();
    for (std::int32_t n = 1; n <= 5; ++n) EXPECT_EQ(lkh(n).tariff, 0) << n;
    CloseTikFiles();
    SetCurrentFolder(station);
}

} // namespace
