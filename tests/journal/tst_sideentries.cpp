// The side entries of the journal (double entry, salary voucher, monthly
// charges) and the checks of invoice continuity and duplicate references.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "JournalFixture.h"
#include "journal/JournalChecks.h"
#include "journal/SideEntries.h"
#include "journal/frmHiuvHodshi.h"
#include "masterdata/frmChooseCust.h"
#include "platform/Interaction.h"
#include "platform/VbKeys.h"
#include "shared/chains.h"
#include "shared/journalrun.h"
#include "shared/mdlFunctions.h"
#include "shared/records.h"
#include "shared/runmark.h"
#include "shared/tiklock.h"
#include "platform/VsGridModel.h"
#include "printengine/PrintRecords.h"
#include "printengine/TiloPrintEngine.h"
#include "support/CountedCalls.h"
#include "support/ScriptedModals.h"
#include "support/Spool.h"

using namespace kem;
using namespace kem::test;

namespace {

template <class T> T* Child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// The window on entry month 3 of an empty journal; customers 1..5, account
// 4 a bank (group 905); the index has the transfer account "מעבר" (9) when
// asked.
struct EntryFixture : JournalFixture {
    explicit EntryFixture(bool maavar = true, int year = 2024, int month = 3) : JournalFixture(year) {
        addCustomers(5);
        RecLkh bank;
        gLkhFile.read(4, bank);
        bank.group = 905;
        gLkhFile.write(4, bank);
        if (maavar) gIndFile.write(9, IndAccount("7", "מעבר", 0));
        OpenFileInd();
        w = std::make_unique<frmTakTash>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Load();
        w->lstHodeshKlitaClick(month - 1);
        w->show();
        ui.shown.clear();
    }
    ~EntryFixture() { gDirty = false; }
    void pick(ScriptedModals& modals, std::int32_t account) {
        modals.expect(QStringLiteral("frmChooseCust"), [account](QDialog* d) {
            gChosenLakoach = account;
            static_cast<frmChooseCust*>(d)->closeByProgram();
        });
    }
    std::unique_ptr<frmTakTash> w;
};

} // namespace

// ---- Double entry ----------------------------------------------------------------------

TEST(DoubleEntry, TwoLinesOnTheTransferAccount) {
    EntryFixture f;
    f.w->OpenDoubleEntry();
    ASSERT_FALSE(f.w->doubleEntryFrame()->isHidden());
    EXPECT_FALSE(f.w->grid()->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(f.w.get(), "txtHodesh")->text(), QStringLiteral("03"));
    EXPECT_EQ(Child<QLineEdit>(f.w.get(), "txtYom")->text(), QStringLiteral("01"));
    {
        ScriptedModals modals;
        f.pick(modals, 3);
        f.pick(modals, 4);
        f.w->cboSoogIndexClick(0, 1);
        f.w->cboSoogIndexClick(1, 3);
    }
    Child<QComboBox>(f.w.get(), "cboSoogIndex_0")->setCurrentIndex(1);
    Child<QComboBox>(f.w.get(), "cboSoogIndex_1")->setCurrentIndex(3);
    EXPECT_EQ(Child<QLabel>(f.w.get(), "lblShamHeshbon_1")->text(), QStringLiteral("לקוח 4"));
    Child<QLineEdit>(f.w.get(), "txtPratim")->setText(QStringLiteral("הפקדה לבנק"));
    Child<QLineEdit>(f.w.get(), "txtAsmachta")->setText(QStringLiteral("77"));
    f.w->cmdIshoorClick();
    EXPECT_EQ(f.ui.lastText(), QStringLiteral("נא רשום סכום"));
    EXPECT_EQ(gKltFile.count(), 0);
    Child<QLineEdit>(f.w.get(), "txtSchoom")->setText(QStringLiteral("100"));
    {
        // The entry's two lines are one save: the journal flushed once.
        KeptCountedCalls kept;
        long flushes = 0;
        gWatchedFolder = QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001"))) + '/';
        CountedCalls().seen = [&flushes](const char* call, const char* path, const char*) {
            if (std::strcmp(call, "fsync") == 0 && QByteArray(path).endsWith(".klt")) ++flushes;
        };
        gKltFile.close();  // opened again, its calls watched
        OpenFileKlt();
        f.w->cmdIshoorClick();
        EXPECT_EQ(flushes, 1);
    }
    EXPECT_TRUE(f.w->doubleEntryFrame()->isHidden());
    EXPECT_TRUE(f.w->grid()->isEnabled());
    ASSERT_EQ(gKltFile.count(), 2);
    for (int n : {1, 2}) {
        const RecKlt r = f.klt(n);
        EXPECT_EQ(r.misparindex, 9);
        EXPECT_EQ(r.schoomkollelmam, 100);
        EXPECT_EQ(r.pratim.trimmed(), QStringLiteral("הפקדה לבנק"));
        EXPECT_EQ(r.asmachta.trimmed(), QStringLiteral("77"));
        EXPECT_EQ(r.date.str(), QStringLiteral("01032024"));
    }
    EXPECT_EQ(f.klt(1).dbcr.str(), QStringLiteral("ח"));
    EXPECT_EQ(f.klt(1).misparlk, 3);
    EXPECT_EQ(f.klt(2).dbcr.str(), QStringLiteral("ז"));
    EXPECT_EQ(f.klt(2).misparlk, 4);
    EXPECT_EQ(f.w->grid()->Rows(), 4);
    // Opened again: the reference is kept, the rest starts afresh.
    f.w->OpenDoubleEntry();
    EXPECT_EQ(Child<QLineEdit>(f.w.get(), "txtAsmachta")->text(), QStringLiteral("77"));
    EXPECT_TRUE(Child<QLineEdit>(f.w.get(), "txtSchoom")->text().isEmpty());
    EXPECT_EQ(Child<QComboBox>(f.w.get(), "cboSoogIndex_0")->currentIndex(), 0);
    f.w->cmdBitulClick();
    EXPECT_TRUE(f.w->doubleEntryFrame()->isHidden());
}

// The frame opens showing values of its own: the reference kept from the
// last entry and the date it proposes. A box given the focus by a click or by
// Tab has its value chosen, and what the user types replaces it; a second
// click in the box places the cursor, to change the value.
TEST(DoubleEntry, WhatIsTypedInABoxReplacesTheValueItShows) {
    EntryFixture f;
    QLineEdit* reference = Child<QLineEdit>(f.w.get(), "txtAsmachta");
    const auto clickIn = [](QLineEdit* box) { QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center()); };
    f.w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.w.get()));
    f.w->OpenDoubleEntry();
    clickIn(reference);
    QTest::keyClicks(reference, QStringLiteral("55001"));
    f.w->cmdBitulClick();

    struct Case {
        const char* box;
        const char* tabFrom;  // nullptr: the box is clicked
        const char* typed;
    };
    const Case cases[] = {
        {"txtAsmachta", nullptr, "55002"},
        {"txtAsmachta", "txtPratim", "55003"},
        {"txtYom", nullptr, "15"},
        {"txtHodesh", nullptr, "04"},
        {"txtShana", "txtHodesh", "2025"},
    };
    for (const Case& c : cases) {
        f.w->OpenDoubleEntry();
        ASSERT_EQ(reference->text(), QStringLiteral("55001"));
        QLineEdit* box = Child<QLineEdit>(f.w.get(), c.box);
        if (c.tabFrom) {
            QLineEdit* from = Child<QLineEdit>(f.w.get(), c.tabFrom);
            from->setFocus();
            QTest::keyClick(from, Qt::Key_Tab);
        } else {
            clickIn(box);
        }
        ASSERT_TRUE(box->hasFocus()) << c.box;
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box->text().toStdString(), c.typed) << c.box << (c.tabFrom ? " by Tab" : " clicked");
        if (c.box == std::string("txtAsmachta")) reference->setText(QStringLiteral("55001"));
        f.w->cmdBitulClick();
    }

    // Clicked again once it has the focus, the box keeps its value and takes
    // what is typed at the cursor.
    f.w->OpenDoubleEntry();
    clickIn(reference);
    clickIn(reference);
    QTest::keyClicks(reference, QStringLiteral("9"));
    EXPECT_EQ(reference->text().size(), 6) << reference->text().toStdString();
    EXPECT_EQ(QString(reference->text()).remove(QLatin1Char('9')), QStringLiteral("55001"));
    f.w->cmdBitulClick();
}

// Ctrl+V pressed and let go in the grid opens the double entry; the grid
// pastes nothing into its cell for it.
TEST(DoubleEntry, CtrlVInTheGridOpensItAndPastesNothing) {
    EntryFixture f;
    VsGrid* g = f.w->grid();
    g->setFocus();
    const int row = g->Row(), col = g->Col();
    const QString before = g->TextMatrix(row, col);
    QApplication::clipboard()->setText(QStringLiteral("12"));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QApplication::sendEvent(g, &down);
    EXPECT_FALSE(g->IsEditing());
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QApplication::sendEvent(g, &up);
    EXPECT_FALSE(f.w->doubleEntryFrame()->isHidden());
    EXPECT_EQ(g->TextMatrix(row, col), before);
    f.w->cmdBitulClick();
}

TEST(DoubleEntry, WithoutTheTransferAccountNothingIsWritten) {
    EntryFixture f(false);
    f.w->OpenDoubleEntry();
    {
        ScriptedModals modals;
        f.pick(modals, 3);
        f.pick(modals, 4);
        f.w->cboSoogIndexClick(0, 1);
        f.w->cboSoogIndexClick(1, 3);
    }
    Child<QComboBox>(f.w.get(), "cboSoogIndex_0")->setCurrentIndex(1);
    Child<QComboBox>(f.w.get(), "cboSoogIndex_1")->setCurrentIndex(3);
    Child<QLineEdit>(f.w.get(), "txtPratim")->setText(QStringLiteral("העברה"));
    Child<QLineEdit>(f.w.get(), "txtSchoom")->setText(QStringLiteral("100"));
    f.w->cmdIshoorClick();
    EXPECT_EQ(f.ui.lastText(), QStringLiteral("רשמת קוד שאינו נכון"));
    EXPECT_EQ(gKltFile.count(), 0);
    EXPECT_FALSE(f.w->doubleEntryFrame()->isHidden()); // the frame stays for a correction or cancel
    EXPECT_EQ(f.w->grid()->Rows(), 2);                  // and no half-entry in the grid
}

TEST(DoubleEntry, TheAmountTakesOnlyDigitsAndAPoint) {
    EntryFixture f;
    f.w->OpenDoubleEntry();
    auto* box = Child<QLineEdit>(f.w.get(), "txtSchoom");
    f.ui.beeps = 0;
    for (QChar ch : QStringLiteral("1a2.5-")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &press);
    }
    EXPECT_EQ(box->text(), QStringLiteral("12.5"));
    EXPECT_EQ(f.ui.beeps, 2);
}

// ---- A side entry that a write or flush stops --------------------------------------------

namespace {

// The business file's folder, its calls watched.
QByteArray BusinessFolder() { return QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001"))) + '/'; }

// Runs `act` with the `at`-th call in the business file's folder (on the
// journal, opened again for it, and on what the entry writes beside it)
// failing once with `error`; true when a call failed.
bool FailingOnce(long at, int error, const std::function<void()>& act) {
    KeptCountedCalls kept;
    gWatchedFolder = BusinessFolder();
    CountedCalls().mayFail = {};
    gKltFile.close();
    OpenFileKlt();
    gFailErrno = error;
    gFailSteps = 0;
    gFailed = false;
    gFailAt = at;
    act();
    gFailAt = 0;
    return gFailed;
}

// The journal's lines as (customer, side, amount), in record order.
struct Posted {
    int customer;
    QString side;
    double amount;
    bool operator==(const Posted&) const = default;
    friend void PrintTo(const Posted& p, std::ostream* os) {
        *os << p.customer << " " << p.side.toStdString() << " " << p.amount;
    }
};
std::vector<Posted> PostedLines(EntryFixture& f) {
    std::vector<Posted> v;
    for (std::int32_t n = 1; n <= gKltFile.count(); ++n) {
        const RecKlt r = f.klt(n);
        v.push_back({r.misparlk, r.dbcr.str(), r.schoomkollelmam});
    }
    return v;
}

void TypeDoubleEntry(EntryFixture& f) {
    f.w->OpenDoubleEntry();
    {
        ScriptedModals modals;
        f.pick(modals, 3);
        f.pick(modals, 4);
        f.w->cboSoogIndexClick(0, 1);
        f.w->cboSoogIndexClick(1, 3);
    }
    Child<QComboBox>(f.w.get(), "cboSoogIndex_0")->setCurrentIndex(1);
    Child<QComboBox>(f.w.get(), "cboSoogIndex_1")->setCurrentIndex(3);
    Child<QLineEdit>(f.w.get(), "txtPratim")->setText(QStringLiteral("הפקדה לבנק"));
    Child<QLineEdit>(f.w.get(), "txtAsmachta")->setText(QStringLiteral("77"));
    Child<QLineEdit>(f.w.get(), "txtSchoom")->setText(QStringLiteral("100"));
}

// The journal as the business file entered again finds it.
void EnterAgain() {
    gKltFile.close();
    OpenFileKlt();
}

} // namespace

// Every call of the entry's run failing once (each line's write, the
// journal's flush, what is recorded beside it), with EIO and a full disk:
// the frame tells what is in the journal and stays open, and the second
// confirm posts the entry once.
TEST(DoubleEntry, AStoppedEntryIsToldAndTheSecondConfirmPostsItOnce) {
    const std::vector<Posted> once = {{3, QStringLiteral("ח"), 100}, {4, QStringLiteral("ז"), 100}};
    for (int error : {EIO, ENOSPC}) {
        long at = 1;
        for (;; ++at) {
            SCOPED_TRACE(testing::Message() << "call " << at << " errno " << error);
            EntryFixture f;
            TypeDoubleEntry(f);
            if (!FailingOnce(at, error, [&] { f.w->cmdIshoorClick(); })) {
                EXPECT_EQ(PostedLines(f), once);
                break;
            }
            if (f.w->doubleEntryFrame()->isHidden()) {
                // A call that loses nothing (a folder's or a flushed file's
                // close): the entry is posted, once, and nothing is told.
                EXPECT_EQ(PostedLines(f), once);
                EXPECT_FALSE(f.ui.lastText().startsWith(QStringLiteral("ארעה שגיאה")));
                continue;
            }
            EXPECT_TRUE(f.ui.lastText().startsWith(QStringLiteral("ארעה שגיאה ברישום הפקודה ביומן"))) << f.ui.lastText().toStdString();
            const bool nothing = f.ui.lastText().contains(QStringLiteral("אף שורה לא נכתבה"));
            if (nothing) EXPECT_EQ(gKltFile.count(), 0);
            else EXPECT_TRUE(f.ui.lastText().contains(QStringLiteral("לחיצה נוספת על אישור תשלים את הפקודה")));
            EXPECT_FALSE(f.w->doubleEntryFrame()->isHidden());
            f.w->cmdIshoorClick();
            EXPECT_TRUE(f.w->doubleEntryFrame()->isHidden());
            EXPECT_EQ(PostedLines(f), once);
            EXPECT_EQ(f.w->grid()->Rows(), 4); // both lines shown once, and the new row
            EnterAgain();
            EXPECT_EQ(PostedLines(f), once);
            ASSERT_LT(at, 40);
        }
        EXPECT_GE(at, 4); // the two writes and the flush at least were tried
    }
}

// A stopped entry the user gives up (cancel) is finished by the journal's
// next entry of several lines, which posts its own lines after it.
TEST(DoubleEntry, AStoppedEntryCancelledIsFinishedByTheNextOne) {
    for (long at = 1;; ++at) {
        ASSERT_LT(at, 40);
        EntryFixture f;
        TypeDoubleEntry(f);
        ASSERT_TRUE(FailingOnce(at, EIO, [&] { f.w->cmdIshoorClick(); }));
        if (gKltFile.count() != 1) continue; // not yet the second line's write
        EXPECT_TRUE(f.ui.lastText().contains(QStringLiteral("נכתבו ביומן 1 מתוך 2 השורות")));
        f.w->cmdBitulClick();
        TypeDoubleEntry(f);
        Child<QLineEdit>(f.w.get(), "txtSchoom")->setText(QStringLiteral("50"));
        f.w->cmdIshoorClick();
        EXPECT_TRUE(f.w->doubleEntryFrame()->isHidden());
        const std::vector<Posted> both = {{3, QStringLiteral("ח"), 100}, {4, QStringLiteral("ז"), 100},
                                          {3, QStringLiteral("ח"), 50}, {4, QStringLiteral("ז"), 50}};
        EXPECT_EQ(PostedLines(f), both);
        EXPECT_EQ(f.w->grid()->Rows(), 6);
        return;
    }
}

// A stopped entry given up (cancel) before the next entry month is chosen:
// its lines are finished into their own month, before the new month's
// first record.
TEST(DoubleEntry, AStoppedEntryIsFinishedInItsOwnMonthBeforeTheNext) {
    for (long at = 1;; ++at) {
        ASSERT_LT(at, 40);
        EntryFixture f;
        TypeDoubleEntry(f);
        ASSERT_TRUE(FailingOnce(at, EIO, [&] { f.w->cmdIshoorClick(); }));
        if (gKltFile.count() != 1) continue; // not yet the second line's write
        f.w->cmdBitulClick();
        f.ui.shown.clear();
        f.ui.answer(kMsgYes); // asked of every month but the list's first
        f.w->lstHodeshKlitaClick(3);
        ASSERT_EQ(gToMonth, 4);
        EXPECT_EQ(PostedLines(f), (std::vector<Posted>{{3, QStringLiteral("ח"), 100}, {4, QStringLiteral("ז"), 100}}));
        EXPECT_EQ(f.klt(2).chodesh, 3);
        EXPECT_EQ(f.mam(4).monthFirstRecord(), 3);
        return;
    }
}

// A run mark of garbage beside the journal: the business file is entered,
// and the next double entry names the mark with its repair; Yes gives the
// mark up and posts the entry once, No writes nothing.
TEST(DoubleEntry, ARunMarkThatCannotBeReadIsNamedWithItsRepair) {
    EntryFixture f;
    const QString mark = JournalRunMarkPath();
    {
        QFile raw(HostPath(mark));
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        raw.write(QByteArray(3000, 'x'));
    }
    EXPECT_NO_THROW(EnterAgain());
    TypeDoubleEntry(f);
    f.ui.answer(kMsgNo);
    f.w->cmdIshoorClick();
    EXPECT_TRUE(f.ui.lastText().startsWith(QStringLiteral("סימון הרישום של היומן ") + mark)) << f.ui.lastText().toStdString();
    EXPECT_EQ(gKltFile.count(), 0);
    EXPECT_FALSE(f.w->doubleEntryFrame()->isHidden());
    f.ui.answer(kMsgYes);
    f.w->cmdIshoorClick();
    EXPECT_TRUE(f.w->doubleEntryFrame()->isHidden());
    EXPECT_EQ(PostedLines(f), (std::vector<Posted>{{3, QStringLiteral("ח"), 100}, {4, QStringLiteral("ז"), 100}}));
    EXPECT_FALSE(RunMark::HasUnfinished(mark));
}

// A station killed at each call of the entry's run: the business file
// entered again finds the entry whole or not begun, never half of it.
TEST(DoubleEntry, AStationKilledInTheEntryLeavesItWholeOrNotBegun) {
    const std::vector<Posted> once = {{3, QStringLiteral("ח"), 100}, {4, QStringLiteral("ז"), 100}};
    long at = 1;
    for (;; ++at) {
        SCOPED_TRACE(testing::Message() << "killed at call " << at);
        ASSERT_LT(at, 60);
        EntryFixture f;
        TypeDoubleEntry(f);
        gKltFile.close();
        const pid_t pid = fork();
        if (pid == 0) {
            gWatchedFolder = BusinessFolder();
            gSteps = 0;
            OpenFileKlt();
            gKillAtStep = gSteps + at;
            f.w->cmdIshoorClick();
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EnterAgain();
        const std::vector<Posted> found = PostedLines(f);
        EXPECT_TRUE(found.empty() || found == once) << found.size() << " lines";
        if (WIFEXITED(status)) {
            EXPECT_EQ(found, once);
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    EXPECT_GE(at, 4);
}

// The journal's run mark with its `from`-th and `to`-th writes (counted
// from `act` on) failing once each with EIO; `act` is run.
void MarkWritesFailing(int from, int to, const std::function<void()>& act) {
    KeptCountedCalls kept;
    gWatchedFolder = BusinessFolder();
    const auto isMark = [](const char* path) { return QByteArray(path).endsWith(".run"); };
    CountedCalls().mayFail = isMark;
    int writes = 0;
    CountedCalls().written = [&](const char* path) {
        if (!isMark(path)) return;
        ++writes;
        if (writes == from || writes == to) {
            gFailed = false;
            gFailSteps = 0;
            gFailAt = 1; // this write
        }
    };
    gFailErrno = EIO;
    act();
    gFailAt = 0;
}

// An entry whose recording stops before its mark holds it, the mark then
// failing to be given up too (its items' writes; its first record's): the
// second confirm posts it, after the entry before it, once.
TEST(DoubleEntry, AnEntryTheMarkNeverHeldIsPostedByTheSecondConfirm) {
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{1, 2}, {3, 4}}) {
        SCOPED_TRACE(testing::Message() << "mark writes " << from << ", " << to);
        EntryFixture f;
        TypeDoubleEntry(f);
        Child<QLineEdit>(f.w.get(), "txtSchoom")->setText(QStringLiteral("50"));
        f.w->cmdIshoorClick();
        ASSERT_EQ(gKltFile.count(), 2);
        TypeDoubleEntry(f);
        MarkWritesFailing(from, to, [&] { f.w->cmdIshoorClick(); });
        EXPECT_TRUE(f.ui.lastText().startsWith(QStringLiteral("ארעה שגיאה ברישום הפקודה ביומן"))) << f.ui.lastText().toStdString();
        ASSERT_EQ(gKltFile.count(), 2);
        ASSERT_FALSE(f.w->doubleEntryFrame()->isHidden());
        f.w->cmdIshoorClick();
        EXPECT_TRUE(f.w->doubleEntryFrame()->isHidden());
        const std::vector<Posted> both = {{3, QStringLiteral("ח"), 50}, {4, QStringLiteral("ז"), 50},
                                          {3, QStringLiteral("ח"), 100}, {4, QStringLiteral("ז"), 100}};
        EXPECT_EQ(PostedLines(f), both);
        EnterAgain();
        EXPECT_EQ(PostedLines(f), both);
    }
}

// A stopped entry whose mark then cannot be read: its second confirm names
// the mark with its repair; No writes nothing and keeps the frame, Yes gives
// the mark up and posts the entry.
TEST(DoubleEntry, AStoppedEntryWhoseMarkCannotBeReadIsNamedWithItsRepair) {
    for (long at = 1;; ++at) {
        ASSERT_LT(at, 40);
        EntryFixture f;
        TypeDoubleEntry(f);
        ASSERT_TRUE(FailingOnce(at, EIO, [&] { f.w->cmdIshoorClick(); }));
        // The run recorded, and stopped at the journal's first write.
        if (gKltFile.count() != 0 || !RunMark::HasUnfinished(JournalRunMarkPath())) continue;
        const QString mark = JournalRunMarkPath();
        {
            QFile raw(HostPath(mark));
            ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
            raw.write(QByteArray(3000, 'x'));
        }
        f.ui.answer(kMsgNo);
        f.w->cmdIshoorClick();
        EXPECT_TRUE(f.ui.lastText().startsWith(QStringLiteral("סימון הרישום של היומן ") + mark)) << f.ui.lastText().toStdString();
        EXPECT_EQ(gKltFile.count(), 0);
        EXPECT_FALSE(f.w->doubleEntryFrame()->isHidden());
        f.ui.answer(kMsgYes);
        f.w->cmdIshoorClick();
        EXPECT_TRUE(f.w->doubleEntryFrame()->isHidden());
        EXPECT_EQ(PostedLines(f), (std::vector<Posted>{{3, QStringLiteral("ח"), 100}, {4, QStringLiteral("ז"), 100}}));
        EXPECT_FALSE(RunMark::HasUnfinished(mark));
        return;
    }
}

// A stopped entry finished by the monthly charges while its frame is still
// open: the frame closes, and the entry is in the journal once.
TEST(DoubleEntry, AStoppedEntryFinishedByTheChargesIsNotPostedAgain) {
    for (long at = 1;; ++at) {
        ASSERT_LT(at, 40);
        EntryFixture f;
        RecLkh c;
        gLkhFile.read(2, c);
        c.tariff = 200;
        gLkhFile.write(2, c);
        TypeDoubleEntry(f);
        ASSERT_TRUE(FailingOnce(at, EIO, [&] { f.w->cmdIshoorClick(); }));
        if (gKltFile.count() != 1) continue; // not yet the second line's write
        ASSERT_FALSE(f.w->doubleEntryFrame()->isHidden());
        {
            ScriptedModals modals;
            modals.expect(QStringLiteral("frmHiuvHodshi"), [](QDialog* d) {
                d->findChild<QLineEdit*>(QStringLiteral("txtPratim"))->setText(QStringLiteral("דמי ניהול"));
                static_cast<frmHiuvHodshi*>(d)->cmdIshoorClick();
            });
            f.w->cmdHiuvHodshiClick();
        }
        if (!f.w->doubleEntryFrame()->isHidden()) f.w->cmdIshoorClick(); // the user confirms what is still shown
        EXPECT_TRUE(f.w->doubleEntryFrame()->isHidden());
        EXPECT_EQ(PostedLines(f), (std::vector<Posted>{{3, QStringLiteral("ח"), 100},
                                                       {4, QStringLiteral("ז"), 100},
                                                       {2, QStringLiteral("ח"), 200}}));
        return;
    }
}

// A stopped entry whose finish fails (any of its writes, flushes, openings)
// as the business file is entered again:
// the journal is opened all the same, its count as the file holds it, and
// the next entry finishes the stopped one.
TEST(DoubleEntry, AFinishThatFailsAsTheJournalIsOpenedIsLeftToTheNextEntry) {
    const std::vector<Posted> once = {{3, QStringLiteral("ח"), 100}, {4, QStringLiteral("ז"), 100}};
    long stopAt = 0; // the call whose failure leaves the first line written
    for (long at = 1; at < 40 && stopAt == 0; ++at) {
        EntryFixture f;
        TypeDoubleEntry(f);
        if (FailingOnce(at, EIO, [&] { f.w->cmdIshoorClick(); }) && gKltFile.count() == 1) stopAt = at;
    }
    ASSERT_GT(stopAt, 0);
    int finishesFailed = 0;
    for (long at = 1;; ++at) {
        SCOPED_TRACE(testing::Message() << "call " << at);
        ASSERT_LT(at, 60);
        EntryFixture f;
        TypeDoubleEntry(f);
        ASSERT_TRUE(FailingOnce(stopAt, EIO, [&] { f.w->cmdIshoorClick(); }));
        ASSERT_EQ(gKltFile.count(), 1);
        f.w->cmdBitulClick();
        gKltFile.close();
        bool failed = false;
        {
            KeptCountedCalls kept;
            gWatchedFolder = BusinessFolder();
            CountedCalls().mayFail = {};
            gReadsMayFail = false; // what the open reads after the finish is not the finish
            gFailErrno = EIO;
            gFailSteps = 0;
            gFailed = false;
            gFailAt = at;
            try {
                OpenFileKlt();
            } catch (const FileError&) {
                EXPECT_FALSE(gKltFile.isOpen()) << "only the journal's own opening may fail it";
            }
            gFailAt = 0;
            failed = gFailed;
        }
        if (!failed) {
            EXPECT_EQ(PostedLines(f), once);
            break;
        }
        if (gKltFile.isOpen()) {
            EXPECT_EQ(gKltCount, gKltFile.count());
            if (RunMark::HasUnfinished(JournalRunMarkPath())) ++finishesFailed;
        }
        EnterAgain();
        EXPECT_EQ(PostedLines(f), once);
    }
    EXPECT_GT(finishesFailed, 0);
}

// ---- A run that is not this journal's to finish now ----------------------------------------

namespace {

// A run of two lines (customer 1, debit 11 and 12, of entry month `month`)
// recorded in the journal's mark as a station leaves it just before its
// first write.
void CraftRun(const QString& kind, const QString& year, int month, const QString& station) {
    RunPlan plan;
    plan.kind = kind;
    plan.station = station;
    plan.year = year;
    plan.month = month;
    for (const double amount : {11.0, 12.0}) {
        RecKlt r{};
        r.date.set(QStringLiteral("01%1%2").arg(month, 2, 10, QLatin1Char('0')).arg(year));
        r.soogmam.set(QStringLiteral("0"));
        r.chodesh = std::int16_t(month);
        r.misparindex = 9;
        r.misparlk = 1;
        r.schoomkollelmam = amount;
        r.dbcr.set(QStringLiteral("ח"));
        plan.items.emplace_back(reinterpret_cast<const char*>(&r), qsizetype(sizeof r));
    }
    RunMark mark(JournalRunMarkPath());
    mark.begin(plan, gKltFile.count() + 1);
}

const QString kJournalRun = QStringLiteral("journal-lines");

// Another station in a child process: it works in the business file (holds
// it as its entry does), runs `act` there and stays until gone().
struct StationAtWork {
    explicit StationAtWork(const std::function<void()>& act = {}) {
        int fds[2];
        if (::pipe(fds) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        pid = fork();
        if (pid == 0) {
            ::close(fds[0]);
            const char held = HoldTikWorkLock(gTikNumber).held() ? 'y' : 'n';
            if (act) act();
            if (::write(fds[1], &held, 1) != 1) _exit(1);
            for (;;) ::pause();
        }
        ::close(fds[1]);
        char held = 0;
        if (::read(fds[0], &held, 1) != 1) held = 0;
        ::close(fds[0]);
        EXPECT_EQ(held, 'y') << "the other station holds the business file";
    }
    ~StationAtWork() { gone(); }
    void gone() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    pid_t pid = -1;
};

// The journal window closed and opened again, as the user chooses a new
// entry month: the answers to its questions at load queued first.
void Reopen(EntryFixture& f, const std::vector<int>& answers = {}) {
    f.w.reset();
    for (const int a : answers) f.ui.answer(a);
    f.w = std::make_unique<frmTakTash>();
    f.w->setAttribute(Qt::WA_DeleteOnClose, false);
    f.w->Load();
    f.w->show();
    f.ui.shown.clear();
}

const std::vector<Posted> kCrafted = {{1, QStringLiteral("ח"), 11}, {1, QStringLiteral("ח"), 12}};
const std::vector<Posted> kEntry = {{3, QStringLiteral("ח"), 100}, {4, QStringLiteral("ז"), 100}};

} // namespace

// A mark of another tax year, of another kind, or of an entry month the
// journal's end is not in: the journal opened finishes none of it; the
// month chosen names it with its repair (No keeps it, and the month opens);
// the next entry names it again, and Yes gives it up with the journal as it
// is and posts the entry once.
TEST(RunNotHere, AMarkOfAnotherYearKindOrMonthIsNamedWithItsRepairAndNeverFinished) {
    struct Case {
        const char* name;
        QString kind, year;
        int month;
        QString says;
    };
    const std::vector<Case> cases = {
        {"another year", kJournalRun, QStringLiteral("2023"), 3, QStringLiteral("שייך ליומן של שנת המס 2023")},
        {"another kind", QStringLiteral("documents"), QStringLiteral("2024"), 3, QStringLiteral("אינו של רישום שורות ביומן")},
        {"an earlier month", kJournalRun, QStringLiteral("2024"), 2,
         QStringLiteral("שייך לחודש ") + MonthName(2) + QStringLiteral(", וסוף היומן כבר בחודש ") + MonthName(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryFixture f;
        CraftRun(c.kind, c.year, c.month, RunStationName());
        EnterAgain();
        EXPECT_EQ(gKltFile.count(), 0);
        ASSERT_TRUE(RunMark::HasUnfinished(JournalRunMarkPath()));
        Reopen(f);
        f.ui.answer(kMsgNo); // keep the mark
        f.w->lstHodeshKlitaClick(4);
        ASSERT_GE(f.ui.shown.size(), 1);
        const QString named = f.ui.shown.front().text;
        EXPECT_TRUE(named.startsWith(QStringLiteral("סימון הרישום של היומן ") + JournalRunMarkPath() + " " + c.says))
            << named.toStdString();
        EXPECT_EQ(gToMonth, 5);
        EXPECT_EQ(gKltFile.count(), 0);
        ASSERT_TRUE(RunMark::HasUnfinished(JournalRunMarkPath()));
        f.ui.shown.clear();
        TypeDoubleEntry(f);
        f.ui.answer(kMsgNo);
        f.w->cmdIshoorClick();
        EXPECT_TRUE(f.ui.lastText().contains(QStringLiteral("האם לבטל את הסימון ולרשום את הפקודה")))
            << f.ui.lastText().toStdString();
        EXPECT_EQ(gKltFile.count(), 0);
        EXPECT_FALSE(f.w->doubleEntryFrame()->isHidden());
        f.ui.answer(kMsgYes);
        f.w->cmdIshoorClick();
        EXPECT_TRUE(f.w->doubleEntryFrame()->isHidden());
        EXPECT_EQ(PostedLines(f), kEntry);
        EXPECT_EQ(f.klt(1).chodesh, 5);
        EXPECT_FALSE(RunMark::HasUnfinished(JournalRunMarkPath()));
    }
}

// A run of a later month waits for it: the journal opened and the months
// before leave it; the month chosen takes it in as its first lines.
TEST(RunNotHere, ARunOfALaterMonthIsFinishedWhenItsMonthIsChosen) {
    EntryFixture f;
    CraftRun(kJournalRun, QStringLiteral("2024"), 5, RunStationName());
    EnterAgain();
    EXPECT_EQ(gKltFile.count(), 0);
    Reopen(f);
    f.w->lstHodeshKlitaClick(4);
    ASSERT_EQ(gToMonth, 5);
    EXPECT_EQ(PostedLines(f), kCrafted);
    EXPECT_EQ(f.klt(1).chodesh, 5);
    EXPECT_EQ(f.mam(5).monthFirstRecord(), 1);
    EXPECT_FALSE(RunMark::HasUnfinished(JournalRunMarkPath()));
    EXPECT_EQ(f.w->grid()->Rows(), 4); // its two lines shown, and the new row
}

// A run of another station that still works in the business file (crafted;
// and one that station stopped with a write failing) is that station's: the
// journal opened, an entry and a new month chosen leave it as it is, told in
// the window's words naming its month, with nothing written and the month
// not changed; so too once it is killed while a third station works in the
// file. With the file held alone, the month chosen again finishes its run in
// March first, and the entry of April follows, each once.
TEST(RunNotHere, AnotherStationsRunWaitsWhileItWorksAndIsFinishedOnceItIsGone) {
    long stopAt = 0; // the call whose failure leaves the first line written
    for (long at = 1; at < 40 && stopAt == 0; ++at) {
        EntryFixture f;
        TypeDoubleEntry(f);
        if (FailingOnce(at, EIO, [&] { f.w->cmdIshoorClick(); }) && gKltFile.count() == 1) stopAt = at;
    }
    ASSERT_GT(stopAt, 0);
    for (const bool crafted : {true, false}) {
        SCOPED_TRACE(crafted ? "crafted" : "stopped by a write failing");
        EntryFixture f;
        const std::vector<Posted> other = crafted ? kCrafted : kEntry;
        StationAtWork station([&] {
            if (crafted) {
                CraftRun(kJournalRun, gShnatMas, 3, RunStationName());
                return;
            }
            TypeDoubleEntry(f);
            FailingOnce(stopAt, EIO, [&] { f.w->cmdIshoorClick(); });
        });
        const std::int32_t written = crafted ? 0 : 1;
        ASSERT_TRUE(RunMark::HasUnfinished(JournalRunMarkPath()));
        EnterAgain();
        EXPECT_EQ(gKltFile.count(), written);
        // An entry of this station, in March.
        TypeDoubleEntry(f);
        f.w->cmdIshoorClick();
        EXPECT_TRUE(f.ui.lastText().startsWith(QStringLiteral("רישום של כמה שורות ביומן לחודש ") + MonthName(3) +
                                               QStringLiteral(" שהחל בתחנה אחרת, במחשב ")))
            << f.ui.lastText().toStdString();
        EXPECT_TRUE(f.ui.lastText().contains(QStringLiteral("הפקודה לא נרשמה ביומן: אף שורה לא נכתבה")));
        // The station that holds it is named, and how it is ended there.
        EXPECT_TRUE(f.ui.lastText().contains(QStringLiteral(" (תהליך ") + QString::number(station.pid) +
                                             QStringLiteral(")")))
            << f.ui.lastText().toStdString();
        EXPECT_TRUE(f.ui.lastText().contains(
            QStringLiteral("הרישום יושלם בתחנה ההיא בלחיצה על אישור ברישום שנעצר או בפתיחה הבאה של היומן שם")));
        EXPECT_EQ(gKltFile.count(), written);
        EXPECT_FALSE(f.w->doubleEntryFrame()->isHidden());
        f.w->cmdBitulClick();
        // The window opened again for a new month, April.
        const auto chooseApril = [&] {
            if (crafted) {
                Reopen(f);
                f.w->lstHodeshKlitaClick(3);
            } else {
                Reopen(f, {kMsgNo, kMsgYes}); // not March again: a new month
                f.w->lstHodeshKlitaClick(0);
            }
        };
        chooseApril();
        EXPECT_NE(gToMonth, 4) << "the month waits for the run of March";
        EXPECT_EQ(gKlitaMonth, 0);
        EXPECT_TRUE(f.ui.lastText().startsWith(QStringLiteral("רישום של כמה שורות ביומן לחודש ") + MonthName(3) +
                                               QStringLiteral(" שהחל בתחנה אחרת, במחשב ")))
            << f.ui.lastText().toStdString();
        EXPECT_TRUE(f.ui.lastText().contains(QStringLiteral("חודש הקליטה לא הוחלף")));
        EXPECT_EQ(gKltFile.count(), written);
        {
            // Gone (killed) while a third station works in the file: not
            // proved gone, as the file is not held alone.
            StationAtWork third;
            station.gone();
            chooseApril();
            EXPECT_EQ(gKlitaMonth, 0);
            EXPECT_TRUE(f.ui.lastText().contains(QStringLiteral("חודש הקליטה לא הוחלף")));
            EXPECT_EQ(gKltFile.count(), written);
        }
        // Gone, and the file held alone: the window's opening finishes its
        // run in March; April is then chosen as a new month, its first
        // record after the run's lines.
        Reopen(f, {kMsgNo, kMsgYes});
        EXPECT_EQ(PostedLines(f), other);
        f.w->lstHodeshKlitaClick(0);
        ASSERT_EQ(gToMonth, 4);
        EXPECT_EQ(PostedLines(f), other);
        EXPECT_EQ(f.mam(4).monthFirstRecord(), 3);
        TypeDoubleEntry(f);
        f.w->cmdIshoorClick();
        EXPECT_TRUE(f.w->doubleEntryFrame()->isHidden());
        std::vector<Posted> both = other;
        both.insert(both.end(), kEntry.begin(), kEntry.end());
        EXPECT_EQ(PostedLines(f), both);
        EXPECT_EQ(f.klt(2).chodesh, 3);
        EXPECT_EQ(f.klt(3).chodesh, 4);
        EnterAgain();
        EXPECT_EQ(PostedLines(f), both);
        EXPECT_FALSE(RunMark::HasUnfinished(JournalRunMarkPath()));
    }
}

// A stopped entry whose second line another station then writes alike at
// the record the entry would have had: that line is the other station's,
// and the second confirm writes the entry's own after it.
TEST(DoubleEntry, ALineAnotherStationWroteAlikeAfterTheStopIsNotTakenForTheEntrys) {
    for (long at = 1;; ++at) {
        ASSERT_LT(at, 40);
        EntryFixture f;
        TypeDoubleEntry(f);
        ASSERT_TRUE(FailingOnce(at, EIO, [&] { f.w->cmdIshoorClick(); }));
        if (gKltFile.count() != 1) continue; // not yet the second line's write
        // The other station's line, as its row save appends it.
        const QByteArray second = RunMark(JournalRunMarkPath()).unfinished()->plan.items.at(1);
        const pid_t pid = fork();
        if (pid == 0) {
            RecordFileLock lock(gKltFile);
            gKltFile.write(gKltFile.count() + 1, static_cast<const void*>(second.constData()));
            gKltFile.sync();
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_EQ(gKltFile.count(), 2);
        f.w->cmdIshoorClick();
        EXPECT_TRUE(f.w->doubleEntryFrame()->isHidden());
        const std::vector<Posted> lines = {{3, QStringLiteral("ח"), 100}, {4, QStringLiteral("ז"), 100},
                                           {4, QStringLiteral("ז"), 100}};
        EXPECT_EQ(PostedLines(f), lines);
        EnterAgain();
        EXPECT_EQ(PostedLines(f), lines);
        return;
    }
}

// ---- Salary voucher -------------------------------------------------------------------

namespace {

void SalaryLines(const std::vector<SalaryLine>& lines) {
    VsGridModel m;
    m.setCols(4);
    m.setRows(int(lines.size()) + 1);
    m.setFixedRows(1);
    for (int r = 0; r < int(lines.size()); ++r) {
        m.setText(r + 1, 0, QString::number(lines[std::size_t(r)].kind));
        m.setText(r + 1, 1, QString::number(lines[std::size_t(r)].account));
        m.setText(r + 1, 2, lines[std::size_t(r)].key);
        m.setText(r + 1, 3, lines[std::size_t(r)].details);
    }
    ASSERT_TRUE(m.saveFile(TikFolder() + gTikNumber + QStringLiteral(".msk")));
}

void Type(VsGrid* g, int row, int col, const QString& text) { TypeInto(g, row, col, text); }

} // namespace

TEST(SalaryVoucher, AnUnbalancedVoucherWritesNothing) {
    EntryFixture f;
    SalaryLines({{1, 2, QStringLiteral("200"), QStringLiteral("משכורת")},
                 {1, 7, QStringLiteral("10"), QStringLiteral("ניכויים")},
                 {1, 2, QStringLiteral("200"), QStringLiteral("חלק עובד בק.ה.")},
                 {1, 2, QStringLiteral("200"), QStringLiteral("הבראה")},
                 {2, 4, QStringLiteral("4"), QStringLiteral("נטו לתשלום")}});
    int key = 'A';
    f.w->KeyUpJournalGrid(key, kCtrlMask);
    ASSERT_FALSE(f.w->salaryFrame()->isHidden());
    VsGrid* ms = f.w->salaryGrid();
    ASSERT_EQ(ms->Rows(), 6);
    EXPECT_EQ(ms->TextMatrix(1, 3), QStringLiteral("משכורת 3/2024"));
    EXPECT_EQ(ms->TextMatrix(3, 3), QStringLiteral("חלק עובד בק.ה. 2024"));

    // A kind-1 line takes its debit only.
    bool cancel = false;
    emit ms->BeforeEdit(1, 5, cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(ms->Col(), 4);
    Type(ms, 1, 4, QStringLiteral("1000"));
    Type(ms, 5, 5, QStringLiteral("999"));
    EXPECT_EQ(Child<QLabel>(f.w.get(), "lblHova")->text(), QStringLiteral("1,000"));
    f.w->cmdIshoor1Click();
    EXPECT_EQ(f.ui.lastText(), QStringLiteral("הפקודה לא מאוזנת"));
    EXPECT_EQ(gKltFile.count(), 0);

    Type(ms, 5, 5, QStringLiteral("1000"));
    f.w->cmdIshoor1Click();
    EXPECT_TRUE(f.w->salaryFrame()->isHidden());
    ASSERT_EQ(gKltFile.count(), 2);
    const RecKlt a = f.klt(1), b = f.klt(2);
    EXPECT_EQ(a.misparindex, 2);
    EXPECT_EQ(a.schoomkollelmam, 1000);
    EXPECT_EQ(a.dbcr.str(), QStringLiteral(" "));
    EXPECT_EQ(a.date.str(), QStringLiteral("31032024"));
    EXPECT_EQ(a.pratim.trimmed(), QStringLiteral("משכורת 3/2024"));
    EXPECT_EQ(b.misparindex, 9);
    EXPECT_EQ(b.misparlk, 4);
    EXPECT_EQ(b.dbcr.str(), QStringLiteral("ז"));
    EXPECT_EQ(b.schoomkollelmam, 1000);
}

// Every call of the voucher's run failing once: told in the voucher's
// words, and the second confirm posts each line once.
TEST(SalaryVoucher, AStoppedVoucherIsToldAndTheSecondConfirmPostsItOnce) {
    const std::vector<Posted> once = {{0, QStringLiteral(" "), 1000}, {4, QStringLiteral("ז"), 1000}};
    for (long at = 1;; ++at) {
        SCOPED_TRACE(testing::Message() << "call " << at);
        ASSERT_LT(at, 40);
        EntryFixture f;
        SalaryLines({{1, 2, QStringLiteral("200"), QStringLiteral("משכורת")},
                     {1, 7, QStringLiteral("10"), QStringLiteral("ניכויים")},
                     {1, 2, QStringLiteral("200"), QStringLiteral("חלק עובד בק.ה.")},
                     {1, 2, QStringLiteral("200"), QStringLiteral("הבראה")},
                     {2, 4, QStringLiteral("4"), QStringLiteral("נטו לתשלום")}});
        int key = 'A';
        f.w->KeyUpJournalGrid(key, kCtrlMask);
        VsGrid* ms = f.w->salaryGrid();
        Type(ms, 1, 4, QStringLiteral("1000"));
        Type(ms, 5, 5, QStringLiteral("1000"));
        if (!FailingOnce(at, ENOSPC, [&] { f.w->cmdIshoor1Click(); })) {
            EXPECT_EQ(PostedLines(f), once);
            EXPECT_GE(at, 4);
            break;
        }
        if (f.w->salaryFrame()->isHidden()) { // a call that loses nothing
            EXPECT_EQ(PostedLines(f), once);
            continue;
        }
        EXPECT_TRUE(f.ui.lastText().startsWith(QStringLiteral("ארעה שגיאה ברישום פקודת המשכורת ביומן"))) << f.ui.lastText().toStdString();
        EXPECT_FALSE(f.w->salaryFrame()->isHidden());
        f.w->cmdIshoor1Click();
        EXPECT_TRUE(f.w->salaryFrame()->isHidden());
        EXPECT_EQ(PostedLines(f), once);
        EnterAgain();
        EXPECT_EQ(PostedLines(f), once);
    }
}

TEST(SalaryVoucher, ItsLinesAreKeptWithTheBusinessFile) {
    EntryFixture f;
    int key = 'A';
    f.w->KeyUpJournalGrid(key, kCtrlMask);
    f.w->cmdShurotMsClick();
    f.w->cmdShoraHadashaClick();
    VsGrid* ms = f.w->salaryGrid();
    Type(ms, 1, 1, QStringLiteral("2"));
    EXPECT_EQ(ms->TextMatrix(1, 2), QStringLiteral("200"));
    EXPECT_EQ(ms->TextMatrix(1, 3), QStringLiteral("חשבון 200"));
    f.w->cmdShurotMsClick();
    EXPECT_EQ(ms->TextMatrix(1, 3), QStringLiteral("חשבון 200 3/2024"));
    f.w->cmdBitul1Click();
    f.w->KeyUpJournalGrid(key, kCtrlMask);
    ASSERT_EQ(f.w->salaryGrid()->Rows(), 2);
    EXPECT_EQ(f.w->salaryGrid()->TextMatrix(1, 1), QStringLiteral("2"));
}

TEST(SalaryVoucher, TheLastDayOfTheMonthByTheCalendar) {
    EXPECT_EQ(LastDayOfMonth(2024, 2), 29);
    EXPECT_EQ(LastDayOfMonth(2025, 2), 28);
    EXPECT_EQ(LastDayOfMonth(2028, 2), 29);
    EXPECT_EQ(LastDayOfMonth(2100, 2), 28);
    EXPECT_EQ(LastDayOfMonth(2024, 4), 30);
    EXPECT_EQ(LastDayOfMonth(2024, 12), 31);
}

// ---- Monthly charges -----------------------------------------------------------------------

TEST(MonthlyCharges, TheDialogRefusesABadRangeDetailsOrDay) {
    JournalFixture f;
    struct Case {
        int year, month;
        const char *from, *to, *day, *details;
        const char16_t* refusal; // empty: accepted
    } cases[] = {
        {2024, 3, "10", "5", "1", "חיוב", u"החתך יכול להיות מ 0 עד וכולל 99\r\nוהחתך בשדה השני יכול להיות שווה או גדול מהראשון"},
        {2024, 3, "0", "99", "1", "", u"נא הגדר פרטים"},
        {2025, 2, "0", "99", "29", "חיוב", u"יום חוקי הינו מ 1 עד 28"},
        {2028, 2, "0", "99", "29", "חיוב", u""},
        {2024, 2, "0", "99", "29", "חיוב", u""},
        {2024, 4, "0", "99", "31", "חיוב", u"יום חוקי הינו מ 1 עד 30"},
        {2024, 0, "0", "99", "45", "חיוב", u""},
    };
    for (const Case& c : cases) {
        gShnatMasNum = c.year;
        gKlitaMonth = c.month;
        frmHiuvHodshi d;
        Child<QLineEdit>(&d, "txtFromhatach")->setText(QString::fromLatin1(c.from));
        Child<QLineEdit>(&d, "txtTohatach")->setText(QString::fromLatin1(c.to));
        Child<QLineEdit>(&d, "txtYomHiuv")->setText(QString::fromLatin1(c.day));
        Child<QLineEdit>(&d, "txtPratim")->setText(QString::fromUtf8(c.details));
        f.ui.shown.clear();
        d.cmdIshoorClick();
        const QString refusal = QString::fromUtf16(c.refusal);
        EXPECT_EQ(gHiuvHodshiOk, refusal.isEmpty()) << c.year << " " << c.day;
        if (!refusal.isEmpty()) {
            EXPECT_EQ(f.ui.lastText(), refusal);
        }
    }
}

TEST(MonthlyCharges, EveryAccountWithATariffInTheRangeIsCharged) {
    EntryFixture f;
    for (int n : {1, 2, 5}) {
        RecLkh c;
        gLkhFile.read(n, c);
        c.tariff = 100 * n;
        c.cut = n == 5 ? 99 : std::int16_t(n);
        gLkhFile.write(n, c);
    }
    ScriptedModals modals;
    modals.expect(QStringLiteral("frmHiuvHodshi"), [](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("txtFromhatach"))->setText(QStringLiteral("2"));
        d->findChild<QLineEdit*>(QStringLiteral("txtPratim"))->setText(QStringLiteral("דמי ניהול"));
        d->findChild<QLineEdit*>(QStringLiteral("txtYomHiuv"))->setText(QStringLiteral("5"));
        static_cast<frmHiuvHodshi*>(d)->cmdIshoorClick();
    });
    f.w->cmdHiuvHodshiClick();
    ASSERT_GT(gSysAccHiuvHd, 0);
    RecInd acc;
    gIndFile.read(gSysAccHiuvHd, acc);
    EXPECT_EQ(acc.key.trimmed(), QStringLiteral("חיובחד"));
    EXPECT_EQ(acc.name.trimmed(), QStringLiteral("חיובים חודשיים"));
    EXPECT_EQ(acc.type.str(), QStringLiteral("6"));
    ASSERT_EQ(gKltFile.count(), 2); // accounts 2 and 5 (cross-section 99); 1 lies below the range
    EXPECT_EQ(f.klt(1).misparlk, 2);
    EXPECT_EQ(f.klt(1).schoomkollelmam, 200);
    EXPECT_EQ(f.klt(1).dbcr.str(), QStringLiteral("ח"));
    EXPECT_EQ(f.klt(1).date.str(), QStringLiteral("05032024"));
    EXPECT_EQ(f.klt(2).misparlk, 5);
    EXPECT_EQ(f.klt(2).misparindex, gSysAccHiuvHd);
    EXPECT_EQ(f.w->grid()->Row(), f.w->lastRow());
    // The charges wait on the built-in account for their invoices: no
    // private income of the month.
    EXPECT_EQ(f.w->totalKollelText(6), QStringLiteral("0.00"));
}

// The charges of customers 2 and 5 with every call of their run failing
// once: the message says what is charged, and the second click of the
// button charges each customer once.
TEST(MonthlyCharges, StoppedChargesAreToldAndTheSecondClickChargesEachCustomerOnce) {
    const std::vector<Posted> once = {{2, QStringLiteral("ח"), 200}, {5, QStringLiteral("ח"), 500}};
    const auto dialog = [](ScriptedModals& modals) {
        modals.expect(QStringLiteral("frmHiuvHodshi"), [](QDialog* d) {
            d->findChild<QLineEdit*>(QStringLiteral("txtPratim"))->setText(QStringLiteral("דמי ניהול"));
            static_cast<frmHiuvHodshi*>(d)->cmdIshoorClick();
        });
    };
    for (long at = 1;; ++at) {
        SCOPED_TRACE(testing::Message() << "call " << at);
        ASSERT_LT(at, 40);
        EntryFixture f;
        for (int n : {2, 5}) {
            RecLkh c;
            gLkhFile.read(n, c);
            c.tariff = 100 * n;
            gLkhFile.write(n, c);
        }
        bool failed = false;
        {
            ScriptedModals modals;
            dialog(modals);
            failed = FailingOnce(at, EIO, [&] { f.w->cmdHiuvHodshiClick(); });
        }
        if (!failed) {
            EXPECT_EQ(PostedLines(f), once);
            EXPECT_GE(at, 4);
            break;
        }
        const QString told = f.ui.lastText();
        if (!told.startsWith(QStringLiteral("ארעה שגיאה"))) { // a call that loses nothing
            EXPECT_EQ(PostedLines(f), once);
            continue;
        }
        EXPECT_TRUE(told.startsWith(QStringLiteral("ארעה שגיאה ברישום החיובים החודשיים ביומן"))) << told.toStdString();
        if (told.contains(QStringLiteral("אף שורה לא נכתבה"))) {
            EXPECT_EQ(gKltFile.count(), 0);
            ScriptedModals modals;
            dialog(modals);
            f.w->cmdHiuvHodshiClick();
        } else {
            EXPECT_TRUE(told.contains(QStringLiteral("לחיצה נוספת על הכפתור ח תשלים את החיובים")));
            f.w->cmdHiuvHodshiClick(); // finishes them: no dialog
            EXPECT_EQ(f.ui.lastText(), QStringLiteral("החיובים החודשיים הושלמו ביומן"));
        }
        EXPECT_EQ(PostedLines(f), once);
        EnterAgain();
        EXPECT_EQ(PostedLines(f), once);
    }
}

// The first click over an index without the built-in accounts makes them,
// with each call failing once (EIO, a full disk): a failure is told in the
// charges' words with the index's path, the index and the journal as they
// were; the next click makes the accounts and charges each customer once.
TEST(MonthlyCharges, BuiltInAccountsThatCannotBeWrittenAreToldAndTheNextClickCharges) {
    const std::vector<Posted> once = {{2, QStringLiteral("ח"), 200}, {5, QStringLiteral("ח"), 500}};
    // The dialog, when the click comes to it, confirmed with the details.
    const auto answerDialog = [] {
        SetModalRunner([](QDialog* d) {
            EXPECT_EQ(d->objectName(), QStringLiteral("frmHiuvHodshi"));
            d->findChild<QLineEdit*>(QStringLiteral("txtPratim"))->setText(QStringLiteral("דמי ניהול"));
            static_cast<frmHiuvHodshi*>(d)->cmdIshoorClick();
            return d->result();
        });
    };
    for (const int error : {EIO, ENOSPC}) {
        int accountsTold = 0;
        for (long at = 1;; ++at) {
            SCOPED_TRACE(testing::Message() << (error == EIO ? "EIO" : "ENOSPC") << ", call " << at);
            ASSERT_LT(at, 60);
            EntryFixture f;
            // The index as the user made it, none of the built-in accounts in it.
            {
                RecordFileLock lock(gIndFile);
                gIndFile.truncate(10);
            }
            OpenFileInd();
            ClearSystemIndexAccounts();
            answerDialog();
            for (int n : {2, 5}) {
                RecLkh c;
                gLkhFile.read(n, c);
                c.tariff = 100 * n;
                gLkhFile.write(n, c);
            }
            bool failed = false;
            {
                failed = FailingOnce(at, error, [&] {
                    // Only what changes the index fails; it is opened again,
                    // its calls watched.
                    const QByteArray index = QFile::encodeName(HostPath(gIndPath + QStringLiteral("ind")));
                    CountedCalls().mayFail = [index](const char* p) { return p && index == p; };
                    gReadsMayFail = false;
                    try {
                        gIndFile.close();
                        OpenFileInd();
                    } catch (const FileError&) {
                        OpenFileInd();
                        return;
                    }
                    f.w->cmdHiuvHodshiClick();
                });
                gReadsMayFail = true;
            }
            if (!failed) {
                EXPECT_EQ(PostedLines(f), once);
                break;
            }
            const QString told = f.ui.lastText();
            EXPECT_FALSE(told.startsWith(QStringLiteral("ארעה שגיאה בפעולה שביקשת לבצע"))) << told.toStdString();
            if (!told.startsWith(QStringLiteral("ארעה שגיאה ברישום החשבונות הקבועים"))) continue;
            ++accountsTold;
            EXPECT_TRUE(told.contains(gIndPath + QStringLiteral("ind"))) << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("לא נוסף חשבון לאינדכס"))) << told.toStdString();
            EXPECT_EQ(gKltFile.count(), 0);
            f.w->cmdHiuvHodshiClick();
            EXPECT_EQ(PostedLines(f), once);
            // Each account of the index once.
            QStringList keys;
            for (std::int32_t n = 1; n <= gIndFile.count(); ++n) {
                RecInd r;
                gIndFile.read(n, r);
                EXPECT_FALSE(keys.contains(r.key.trimmed())) << r.key.trimmed().toStdString();
                keys << r.key.trimmed();
            }
        }
        EXPECT_GT(accountsTold, 0);
    }
}

// Charges whose lines are written but whose flush failed; another
// station's line of the next month makes them permanent and a card then
// chains them, before the second click: they are found in place, not
// charged again.
TEST(MonthlyCharges, StoppedChargesChainedBeforeTheSecondClickChargeEachCustomerOnce) {
    for (long at = 1;; ++at) {
        SCOPED_TRACE(testing::Message() << "call " << at);
        ASSERT_LT(at, 40);
        EntryFixture f;
        for (int n : {2, 5}) {
            RecLkh c;
            gLkhFile.read(n, c);
            c.tariff = 100 * n;
            gLkhFile.write(n, c);
        }
        {
            ScriptedModals modals;
            modals.expect(QStringLiteral("frmHiuvHodshi"), [](QDialog* d) {
                d->findChild<QLineEdit*>(QStringLiteral("txtPratim"))->setText(QStringLiteral("דמי ניהול"));
                static_cast<frmHiuvHodshi*>(d)->cmdIshoorClick();
            });
            ASSERT_TRUE(FailingOnce(at, EIO, [&] { f.w->cmdHiuvHodshiClick(); }));
        }
        if (gKltFile.count() != 2 || !f.ui.lastText().contains(QStringLiteral("לחיצה נוספת"))) continue;
        RecKlt later = f.klt(1);
        later.chodesh = 4;
        later.misparlk = 1;
        f.addMovements({later});
        f.setMonthFirst(4, 3);
        RecalcItrotRVEX();
        RecalcItrotLK();
        ASSERT_EQ(f.klt(1).nextInd, 2); // both charges are of the charges' account
        f.w->cmdHiuvHodshiClick();
        EXPECT_EQ(f.ui.lastText(), QStringLiteral("החיובים החודשיים הושלמו ביומן"));
        const std::vector<Posted> once = {{2, QStringLiteral("ח"), 200}, {5, QStringLiteral("ח"), 500},
                                          {1, QStringLiteral("ח"), 200}};
        EXPECT_EQ(PostedLines(f), once);
        EXPECT_EQ(f.klt(1).nextInd, 2); // the chain kept
        EnterAgain();
        EXPECT_EQ(PostedLines(f), once);
        return;
    }
}

// ---- Continuity and duplicates ------------------------------------------------------------

namespace {

// Reads back the print job of the last check.
struct Spool {
    std::vector<RecPrintItem> items;
    Spool() {
        for (const RecPrintItem& r : test::SpoolItems())
            if (test::IsSpoolText(r)) items.push_back(r);
    }
    int pageOf(const QString& text) const {
        for (const RecPrintItem& r : items)
            if (r.Text.trimmed() == text) return r.Page;
        return 0;
    }
    bool has(const QString& text) const { return pageOf(text) > 0; }
    bool onPage(const QString& text, int page) const {
        for (const RecPrintItem& r : items)
            if (r.Text.trimmed() == text && r.Page == page) return true;
        return false;
    }
};

struct PrintFixture : JournalFixture {
    PrintFixture() {
        SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
        TiloPrintEngine::ResetRunWarnings();
        gRecHgdrWin.flags.clear();
    }
    ~PrintFixture() {
        PrintEngine().Unload();
        SetDefaultPrinterProbe({});
    }
};

} // namespace

TEST(Continuity, AGapIsReportedAndPrinted) {
    PrintFixture f;
    std::vector<RecKlt> recs;
    for (const char* ref : {"105", "101", "106", "102"}) recs.push_back(Klt(QStringLiteral("01032024"), 3, 1, 1, 0, 0, " ", QString::fromLatin1(ref)));
    recs.push_back(Klt(QStringLiteral("01032024"), 3, 2, 1, 0, 0, " ", QStringLiteral("103"))); // an expense
    f.addMovements(recs);
    f.ui.answer(kMsgYes);
    CheckRetzifutHeshboniot(1, nullptr);
    EXPECT_TRUE(gResultOk);
    ASSERT_EQ(f.ui.shown.size(), 1);
    EXPECT_EQ(f.ui.lastText(), QStringLiteral("בוצעה בדיקת רציפות חשבוניות של הכנסות כדלקמן:\r\n"
                                              "מספר חשבונית ראשונה שזוהתה 101\r\n"
                                              "מספר חשבונית אחרונה שזוהתה 106\r\n"
                                              "להלן אי הרציפויות שנתגלו:\r\n"
                                              "ממספר 103 עד מספר 104\r\n"
                                              "האם ברצונך להדפיס מידע זה?"));
    const Spool s;
    EXPECT_TRUE(s.has(QStringLiteral("ממספר 103 עד מספר 104")));
    EXPECT_TRUE(s.has(QStringLiteral("מספר חשבונית ראשונה שזוהתה 101")));
}

TEST(Continuity, NoGapAndTheTrustAccounts) {
    {
        JournalFixture f;
        f.addMovements({Klt(QStringLiteral("01032024"), 3, 1, 1, 0, 0, " ", QStringLiteral("103")),
                        Klt(QStringLiteral("01032024"), 3, 6, 1, 0, 0, " ", QStringLiteral("104")), // פקדון
                        Klt(QStringLiteral("01032024"), 3, 1, 1, 0, 0, " ", QStringLiteral("105"))});
        CheckRetzifutHeshboniot(1, nullptr);
        EXPECT_FALSE(gResultOk);
        EXPECT_EQ(f.ui.lastText(), QStringLiteral("לא נתגלו אי רציפויות בחשבוניות של ההכנסות"));
    }
    {
        JournalFixture f;
        f.addMovements({Klt(QStringLiteral("01032024"), 3, 1, 1, 0, 0, " ", QStringLiteral("101")),
                        Klt(QStringLiteral("01032024"), 3, 1, 1, 0, 0, " ", QStringLiteral("103"))});
        gToMonth = 3;
        gRetzifutFromRecord = 1;
        CheckRetzifutHeshboniot(2, nullptr);
        EXPECT_TRUE(gResultOk);
        EXPECT_TRUE(f.ui.lastText().startsWith(QStringLiteral("בוצעה בדיקת רציפות חשבוניות של הכנסות לחודש ") +
                                               MonthName(3)));
        EXPECT_TRUE(f.ui.lastText().endsWith(QStringLiteral("ממספר 102 עד מספר 102")));
    }
}

// Each kind of document numbers its own series (tax invoices from 1001, tax
// invoice/receipts from 2001): a transferred line is checked in the series of
// its document's kind, the typed lines together, and the range between two
// series is no gap.
TEST(Continuity, EachSeriesByItself) {
    const auto line = [](const char* ref, int kind) {
        RecKlt r = Klt(QStringLiteral("01032024"), 3, 1, 1, 0, 0, " ", QString::fromLatin1(ref));
        r.soogmismach = std::int16_t(kind);
        return r;
    };
    struct Case {
        const char* name;
        std::vector<RecKlt> lines;
        QStringList gaps;
        const char* first;
        const char* last;
    } cases[] = {
        {"two series without a gap",
         {line("1001", kTnaHesh), line("2001", kTnaHeshKab), line("1002", kTnaHesh), line("2002", kTnaHeshKab)},
         {}, "1001", "2002"},
        {"a gap inside one series",
         {line("1001", kTnaHesh), line("1004", kTnaHesh), line("2001", kTnaHeshKab), line("2003", kTnaHeshKab)},
         {QStringLiteral("ממספר 1002 עד מספר 1003"), QStringLiteral("ממספר 2002 עד מספר 2002")}, "1001", "2003"},
        {"the credit notes are a series of their own",
         {line("1001", kTnaHesh), line("1002", kTnaHesh), line("3001", kTnaTzMas), line("3002", kTnaTzMas)},
         {}, "1001", "3002"},
        {"typed lines together, beside a document series",
         {line("101", 0), line("103", 0), line("1001", kTnaHesh), line("1002", kTnaHesh)},
         {QStringLiteral("ממספר 102 עד מספר 102")}, "101", "1002"},
    };
    for (const Case& c : cases) {
        JournalFixture f;
        f.addMovements(c.lines);
        const InvoiceGaps g = FindInvoiceGaps(1, nullptr);
        EXPECT_TRUE(g.any) << c.name;
        EXPECT_EQ(g.gaps, c.gaps) << c.name;
        EXPECT_EQ(QString::number(g.first), QString::fromLatin1(c.first)) << c.name;
        EXPECT_EQ(QString::number(g.last), QString::fromLatin1(c.last)) << c.name;
        // The month's entry asks only about a real gap.
        gToMonth = 3;
        gRetzifutFromRecord = 1;
        CheckRetzifutHeshboniot(2, nullptr);
        EXPECT_EQ(gResultOk, !c.gaps.isEmpty()) << c.name;
        EXPECT_EQ(f.ui.shown.size(), c.gaps.isEmpty() ? 0 : 1) << c.name;
    }
}

TEST(Duplicates, AreFoundAmongExpensesAndPrintedOverPages) {
    PrintFixture f;
    std::vector<RecKlt> recs;
    recs.push_back(Klt(QStringLiteral("01032024"), 3, 1, 1, 0, 0, " ", QStringLiteral("500"))); // income: not taken
    for (int i = 0; i < 3; ++i) recs.push_back(Klt(QStringLiteral("01032024"), 3, 2, 1, 0, 0, " ", QStringLiteral("500")));
    recs.push_back(Klt(QStringLiteral("01032024"), 3, 3, 1, 0, 0, " ", QStringLiteral("77")));
    for (int i = 0; i < 40; ++i)
        recs.push_back(Klt(QStringLiteral("01032024"), 3, 2, 1, 0, 0, " ", QStringLiteral("D%1").arg(i / 2)));
    f.addMovements(recs);
    const std::vector<DuplicateReference> dups = FindDuplicateReferences();
    ASSERT_EQ(dups.size(), 43u);
    EXPECT_EQ(dups.front().reference, QStringLiteral("500")); // by reference as text: "500" before "77" and "D0"
    EXPECT_EQ(dups.front().record, 2);
    EXPECT_EQ(dups[2].record, 4);
    EXPECT_EQ(dups[3].reference, QStringLiteral("D0"));

    f.ui.answer(kMsgYes);
    CheckKfilutAsmachtaot(1);
    EXPECT_TRUE(gResultOk);
    EXPECT_EQ(f.ui.lastText(), QStringLiteral("נמצאו כפילויות באסמכתאות של הוצאות\r\nהאם ברצונך להדפיס מידע זה?"));
    const Spool s;
    EXPECT_EQ(s.pageOf(QStringLiteral("להלן הכפילויות שנתגלו באסמכתאות של הוצאות:")), 1);
    EXPECT_EQ(s.pageOf(QStringLiteral("המשך כפילויות שנתגלו באסמכתאות של הוצאות:")), 2);
    EXPECT_TRUE(s.onPage(QStringLiteral("שנת המס: 2024"), 2));
    EXPECT_TRUE(s.onPage(QStringLiteral("מס' תיק במערכת: 0001"), 2));
    EXPECT_TRUE(s.has(QStringLiteral("מספר תנועה  00002\t\t    מספר אסמכתה \t\t500")));
}

TEST(Duplicates, NoneFound) {
    JournalFixture f;
    f.addMovements({Klt(QStringLiteral("01032024"), 3, 2, 1, 0, 0, " ", QStringLiteral("1")),
                    Klt(QStringLiteral("01032024"), 3, 2, 1, 0, 0, " ", QStringLiteral("01"))});
    CheckKfilutAsmachtaot(1);
    EXPECT_FALSE(gResultOk);
    EXPECT_EQ(f.ui.lastText(), QStringLiteral("לא נתגלו כפילויות באסמכתאות של הוצאות"));
}

TEST(Continuity, GapsOfTheMonthLeftAreAskedAboutBeforeANewMonth) {
    JournalFixture f;
    f.addMovements({Klt(QStringLiteral("01022024"), 2, 1, 1, 0, 0, " ", QStringLiteral("101")),
                    Klt(QStringLiteral("01022024"), 2, 1, 1, 0, 0, " ", QStringLiteral("104"))});
    f.setMonthFirst(2, 1);
    f.ui.answer(kMsgNo);  // not month 2 again
    f.ui.answer(kMsgYes); // a new month
    auto w = std::make_unique<frmTakTash>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->Load();
    w->show();
    f.ui.answer(kMsgOk);  // the gaps
    f.ui.answer(kMsgNo);  // do not go on
    w->lstHodeshKlitaClick(0);
    ASSERT_GE(f.ui.shown.size(), 4);
    EXPECT_TRUE(f.ui.shown[2].text.contains(QStringLiteral("ממספר 102 עד מספר 103")));
    EXPECT_TRUE(f.ui.shown[3].text.startsWith(QStringLiteral("נתגלו אי רציפויות בחודש הקודם ") + MonthName(2)));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(f.mam(3).monthFirstRecord(), 0); // nothing locked
}
