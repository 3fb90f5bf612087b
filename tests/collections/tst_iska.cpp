// Open transaction accounts: the list of accounts and lines, paying lines,
// closing and reopening accounts, found by their header record whatever the
// order of the rows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include <QFile>

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include "CollectionsFixture.h"
#include "collections/frmBdkIska.h"
#include "collections/iska.h"
#include "collections/kbz.h"
#include "collections/markrun.h"
#include "platform/DriveMap.h"
#include "shared/runmark.h"
#include "support/CountedCalls.h"

using namespace kem;
using namespace kem::test;

namespace {

class Iska : public CollectionsFixture {
protected:
    Iska() {
        addCustomer(QStringLiteral("כהן"));
        addCustomer(QStringLiteral("לוי"));
    }
    ~Iska() override { delete list_.data(); }
    frmBdkIska* openList(int mode) {
        gIskaMode = mode;
        list_ = new frmBdkIska;
        list_->show();
        return list_;
    }
    VsGrid* g() const { return list_->grid(); }
    int c(const char* key) const { return list_->col(key); }
    // The grid row of him record `line`, or of the header of hir record `head`.
    int lineRow(std::int32_t line) const {
        for (int r = 3; r < g()->Rows(); ++r)
            if (!list_->isHeaderRow(r) && int(g()->ValueMatrix(r, c("sidurimishni"))) == line) return r;
        return -1;
    }
    int headRow(std::int32_t head) const {
        for (int r = 3; r < g()->Rows(); ++r)
            if (list_->isHeaderRow(r) && int(g()->ValueMatrix(r, c("sidurirashi"))) == head) return r;
        return -1;
    }
    // Ticks or clears a mark as the user's edit does.
    void mark(int row, bool on) {
        g()->setCell(CellProp::Checked, row, c("simuniska"), int(on ? CellCheck::Checked : CellCheck::Unchecked));
        list_->GridAfterEdit(row, c("simuniska"));
    }
    void typePaid(int row, const QString& amount) {
        g()->setTextMatrix(row, c("schoomnifra"), amount);
        list_->GridAfterEdit(row, c("schoomnifra"));
    }
    QPointer<frmBdkIska> list_;
};

TEST_F(Iska, TheListHoldsOpenAccountsWithTheirOpenLines) {
    account(10, {{100}, {50, 20}, {70, 70, '1'}});
    account(11, {{40}}, '1');
    account(12, {{30}}, '0', 5);   // no such customer
    account(13, {{60, 60, '1'}});  // every line paid: the header alone
    openList(kFollowDetail);
    ASSERT_EQ(g()->Rows(), 3 + 3 + 1);
    const int h = headRow(1);
    EXPECT_EQ(g()->TextMatrix(h, c("mispariska")), QStringLiteral("10"));
    EXPECT_EQ(g()->ValueMatrix(h, c("schoom")), 150);
    EXPECT_EQ(g()->ValueMatrix(h, c("schoomleperaon")), 130);
    EXPECT_EQ(g()->ValueMatrix(lineRow(2), c("schoomleperaon")), 30);
    EXPECT_TRUE(g()->TextMatrix(headRow(4), c("schoomleperaon")).isEmpty());
    EXPECT_DOUBLE_EQ(list_->openTotal(), 130);
    EXPECT_TRUE(g()->ColHidden(c("simuniska")));
}

TEST_F(Iska, APaidLineClosesItsAccountAndAPartPaymentLeavesTheRestOpen) {
    const std::int32_t whole = account(20, {{100}});
    const std::int32_t part = account(21, {{100}}, '0', 2);
    openList(kFollowSettle);
    mark(lineRow(1), true);
    EXPECT_EQ(g()->ValueMatrix(lineRow(1), c("schoomnifra")), 100);
    EXPECT_EQ(g()->ValueMatrix(headRow(whole), c("schoomnifra")), 100);
    EXPECT_EQ(g()->Cell(CellProp::Checked, headRow(whole), c("simuniska")).toInt(), int(CellCheck::Checked));
    EXPECT_EQ(Child<QLabel>(list_, "lblMiztaber")->text(), QStringLiteral("100.00"));
    mark(lineRow(2), true);
    typePaid(lineRow(2), QStringLiteral("40"));
    EXPECT_EQ(g()->ValueMatrix(headRow(part), c("schoomnifra")), 40);   // the sum of its lines
    list_->cmdIshoorClick();
    EXPECT_EQ(ui.lastText(), QStringLiteral("בוצעו סימונים לסגירת חשבוניות עסקה"));
    EXPECT_EQ(him(1).PaidSoFar, 100);
    EXPECT_EQ(him(1).Paid.str(), QStringLiteral("1"));
    EXPECT_EQ(hir(whole).Closed.str(), QStringLiteral("1"));
    EXPECT_EQ(him(2).PaidSoFar, 40);
    EXPECT_EQ(him(2).Paid.str(), QStringLiteral("0"));
    EXPECT_EQ(hir(part).Closed.str(), QStringLiteral("0"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    openList(kFollowSettle);
    ASSERT_EQ(g()->Rows(), 3 + 2);
    EXPECT_EQ(g()->ValueMatrix(lineRow(2), c("schoomleperaon")), 60);
}

// While the confirm's message is up nothing of the list's files is held:
// another station's save of a document never waits on a box left open.
TEST_F(Iska, NoFileIsHeldWhileTheConfirmIsTold) {
    account(20, {{100}});
    openList(kFollowSettle);
    mark(lineRow(1), true);
    QStringList heldAt;
    ui.whileShown = [&](const MsgBoxRequest& box) {
        if (gHirFile.isLocked() || gHimFile.isLocked()) heldAt << box.text;
    };
    list_->cmdIshoorClick();
    ui.whileShown = {};
    EXPECT_EQ(ui.lastText(), QStringLiteral("בוצעו סימונים לסגירת חשבוניות עסקה"));
    EXPECT_TRUE(heldAt.isEmpty()) << heldAt.join(u'|').toStdString();
}

TEST_F(Iska, ARefusedHigherAmountAndAHeaderThatIsNotTyped) {
    account(30, {{100}});
    openList(kFollowSettle);
    const int line = lineRow(1), head = headRow(1);
    bool cancel = false;
    emit g()->BeforeEdit(line, c("schoomnifra"), cancel);   // not ticked yet
    EXPECT_TRUE(cancel);
    EXPECT_EQ(ui.shown.size(), 1);
    mark(line, true);
    cancel = false;
    emit g()->BeforeEdit(head, c("schoomnifra"), cancel);   // the header's sum is not typed
    EXPECT_TRUE(cancel);
    g()->setTextMatrix(line, c("schoomnifra"), QStringLiteral("150"));
    g()->Select(line, c("schoomnifra"));
    g()->Select(line, c("pratim"));
    EXPECT_EQ(g()->Col(), c("schoomnifra"));   // the move is refused
    EXPECT_EQ(g()->ValueMatrix(line, c("schoomnifra")), 100);
    EXPECT_EQ(ui.shown.size(), 2);
    int key = 'a';
    emit g()->KeyPressEdit(line, c("schoomnifra"), key);
    EXPECT_EQ(key, 0);
    key = '-';
    emit g()->KeyPressEdit(line, c("schoomnifra"), key);
    EXPECT_EQ(key, 0);
    key = '7';
    emit g()->KeyPressEdit(line, c("schoomnifra"), key);
    EXPECT_EQ(key, '7');
}

TEST_F(Iska, AfterASortByOpenAmountOnlyThePaidAccountChanges) {
    const std::int32_t a = account(40, {{100}, {5}});
    const std::int32_t b = account(41, {{50}, {300}}, '0', 2);
    openList(kFollowSettle);
    list_->OptMiunClick(5);   // open amount, descending: 350 b, 300, 105 a, 100, 50, 5
    // The line of 50 (account b) now stands below the header of account a.
    EXPECT_GT(lineRow(3), headRow(a));
    EXPECT_GT(headRow(a), headRow(b));
    mark(lineRow(3), true);
    mark(lineRow(4), true);
    EXPECT_EQ(g()->ValueMatrix(headRow(b), c("schoomnifra")), 350);
    EXPECT_EQ(g()->ValueMatrix(headRow(a), c("schoomnifra")), 0);
    EXPECT_NE(g()->Cell(CellProp::Checked, headRow(a), c("simuniska")).toInt(), int(CellCheck::Checked));
    list_->cmdIshoorClick();
    EXPECT_EQ(hir(b).Closed.str(), QStringLiteral("1"));
    EXPECT_EQ(him(3).Paid.str(), QStringLiteral("1"));
    EXPECT_EQ(him(4).Paid.str(), QStringLiteral("1"));
    EXPECT_EQ(hir(a).Closed.str(), QStringLiteral("0"));
    EXPECT_EQ(him(1).PaidSoFar, 0);
    EXPECT_EQ(him(2).PaidSoFar, 0);
}

TEST_F(Iska, ClearingAHeaderClearsOnlyItsOwnRows) {
    const std::int32_t a = account(50, {{10}, {20}});
    const std::int32_t b = account(51, {{30}}, '0', 2);
    openList(kFollowSettle);
    list_->cmdAllClick();
    list_->OptMiunClick(4);
    mark(headRow(a), false);
    EXPECT_EQ(g()->TextMatrix(lineRow(1), c("schoomnifra")), QString());
    EXPECT_EQ(g()->TextMatrix(lineRow(2), c("schoomnifra")), QString());
    EXPECT_EQ(g()->ValueMatrix(lineRow(3), c("schoomnifra")), 30);
    EXPECT_EQ(g()->ValueMatrix(headRow(b), c("schoomnifra")), 30);
    // An account without a payment is never closed.
    list_->cmdIshoorClick();
    EXPECT_EQ(hir(a).Closed.str(), QStringLiteral("0"));
    EXPECT_EQ(hir(b).Closed.str(), QStringLiteral("1"));
}

TEST_F(Iska, ReopeningAccountsTakenOverByATaxInvoiceReceiptAsksFirst) {
    const std::int32_t a = account(60, {{100, 100, '1'}}, '1');
    const std::int32_t b = account(61, {{80, 80, '1'}, {20, 20, '1'}}, '1', 2);
    // A tax invoice/receipt (hhm) whose line paid the line of account a.
    {
        RecordFile hhm;
        hhm.open(gMismachPath + QStringLiteral("hhm"), 1024);
        RecMismachLine l{};
        l.Number = 3131;
        l.PaidIskaLine = 1;
        hhm.append(l);
    }
    openList(kFollowReopen);
    // A line's mark cannot be cleared; the message once per line.
    bool cancel = false;
    emit g()->BeforeEdit(lineRow(2), c("simuniska"), cancel);
    emit g()->BeforeEdit(lineRow(2), c("simuniska"), cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(ui.shown.size(), 1);
    mark(headRow(a), false);
    mark(headRow(b), false);
    EXPECT_NE(g()->Cell(CellProp::Checked, lineRow(3), c("simuniska")).toInt(), int(CellCheck::Checked));
    ui.answer(kMsgNo);
    list_->cmdIshoorClick();
    bool asked = false;
    for (const MsgBoxRequest& q : ui.shown)
        if (q.buttons == MsgButtons::YesNo) {
            asked = true;
            EXPECT_TRUE(q.text.contains(QStringLiteral("3131")));
            EXPECT_EQ(q.defaultButton, 1);
        }
    EXPECT_TRUE(asked);
    EXPECT_EQ(hir(a).Closed.str(), QStringLiteral("1"));   // kept closed
    EXPECT_EQ(him(1).PaidSoFar, 100);
    EXPECT_EQ(hir(b).Closed.str(), QStringLiteral("0"));
    EXPECT_EQ(him(2).PaidSoFar, 0);
    EXPECT_EQ(him(3).Paid.str(), QStringLiteral("0"));
    EXPECT_EQ(ui.lastText(), QStringLiteral("בוצעו ביטולי סימונים של חשבוניות עסקה"));
}

TEST_F(Iska, TheCutByCustomerAndItsRefusals) {
    account(70, {{100}});
    account(71, {{200}}, '0', 2);
    openList(kFollowDetail);
    list_->optIskaClick(1);
    Child<QLineEdit>(list_, "txtFromCust")->setText(QStringLiteral("0"));
    list_->cmdIshoorDateClick();
    EXPECT_TRUE(ui.lastText().endsWith(QStringLiteral("מספר לקוח אפשרי ממספר 1 עד 2")));
    Child<QLineEdit>(list_, "txtFromCust")->setText(QStringLiteral("2"));
    Child<QLineEdit>(list_, "txtToCust")->setText(QStringLiteral("1"));
    list_->cmdIshoorDateClick();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("המספר בתיבת טקסט 'ממספר לקוח'")));
    Child<QLineEdit>(list_, "txtToCust")->setText(QStringLiteral("2"));
    list_->cmdIshoorDateClick();
    EXPECT_TRUE(g()->RowHidden(headRow(1)));
    EXPECT_TRUE(g()->RowHidden(lineRow(1)));
    EXPECT_FALSE(g()->RowHidden(headRow(2)));
    EXPECT_DOUBLE_EQ(list_->openTotal(), 200);
    list_->optIskaClick(0);
    EXPECT_DOUBLE_EQ(list_->openTotal(), 300);

    QTemporaryDir dir;
    dialogs.answerPrinter(dir.filePath(QStringLiteral("iska.pdf")));
    VsGrid* grid = g();
    list_->cmdPrintClick();
    EXPECT_EQ(grid->TextMatrix(1, 5), QStringLiteral("שנת מס:"));
    EXPECT_EQ(grid->TextMatrix(grid->Rows() - 1, 6), QStringLiteral("300.00"));
    EXPECT_EQ(grid->TextMatrix(0, 6), QStringLiteral("דף 1"));
}

} // namespace

// Station A unticks an account in the reopening list and confirms; while
// its question about an account a tax invoice/receipt took over is up
// (nothing held), station B confirms the paying list on account 62 and is
// killed after its first line. A's answer never writes over B's stopped
// confirm: under the list's locks A finds it, finishes it first and tells
// so, writing nothing of its own; A's next confirm reopens the account.
TEST_F(Iska, AConfirmFinishesAnotherStationsStoppedConfirmFirstAndNeverWritesOverIt) {
    const std::int32_t taken = account(90, {{100, 100, '1'}}, '1');
    const std::int32_t paying = account(62, {{100}, {100}}, '0', 2);
    const std::int32_t first = hir(paying).FirstLine;
    {
        RecordFile hhm;
        hhm.open(gMismachPath + QStringLiteral("hhm"), 1024);
        RecMismachLine l{};
        l.Number = 3131;
        l.PaidIskaLine = hir(taken).FirstLine;
        hhm.append(l);
    }
    openList(kFollowReopen);
    mark(headRow(taken), false);
    const QByteArray folder = QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001"))) + '/';
    bool stationB = false;
    ui.whileShown = [&](const MsgBoxRequest& q) {
        if (stationB || q.buttons != MsgButtons::YesNo) return;
        stationB = true;
        const pid_t pid = fork();
        if (pid == 0) {
            // Taken out of the box's hook, not destroyed: this lambda runs on.
            const auto running = std::move(ui.whileShown);
            ui.whileShown = {};
            gWatchedFolder = folder;
            for (RecordFile* f : {&gHirFile, &gHimFile}) f->close();
            OpenFileHir();
            OpenFileHim();
            int lines = 0;
            CountedCalls().written = [&lines](const char* path) {
                if (QByteArray(path).endsWith(".him") && ++lines == 2) ::kill(::getpid(), SIGKILL);
            };
            gIskaMode = kFollowSettle;
            auto* b = new frmBdkIska;
            b->show();
            b->cmdAllClick();
            b->cmdIshoorClick();
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "station B was not killed in its confirm";
        ASSERT_EQ(him(first).PaidSoFar, 100);
        ASSERT_EQ(him(first + 1).PaidSoFar, 0);
    };
    ui.answer(kMsgYes); // open it all the same
    list_->cmdIshoorClick();
    ui.whileShown = {};
    ASSERT_TRUE(stationB);
    // B's confirm whole, once.
    EXPECT_EQ(him(first).PaidSoFar, 100);
    EXPECT_EQ(him(first + 1).PaidSoFar, 100);
    EXPECT_EQ(hir(paying).Closed.str(), QStringLiteral("1"));
    EXPECT_FALSE(RunMark::HasUnfinished(IskaListMarkPath()));
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("אישור סימונים קודם ברשימה זו נעצר לפני שהושלם, והוא הושלם כעת")))
        << ui.lastText().toStdString();
    // A, who reopened an account, is told that it is not reopened.
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("הסימונים שלך לא נרשמו; נא אשר שוב"))) << ui.lastText().toStdString();
    EXPECT_EQ(hir(taken).Closed.str(), QStringLiteral("1")); // nothing of A's written yet

    // A's confirm again, on the list read anew.
    mark(headRow(taken), false);
    ui.answer(kMsgYes);
    list_->cmdIshoorClick();
    EXPECT_EQ(ui.lastText(), QStringLiteral("בוצעו ביטולי סימונים של חשבוניות עסקה"));
    EXPECT_EQ(hir(taken).Closed.str(), QStringLiteral("0"));
    EXPECT_EQ(him(first + 1).PaidSoFar, 100);
}

namespace {

// A file's bytes as they stand, read past the calls counted.
QByteArray ReadUncounted(const QByteArray& path) {
    QByteArray bytes;
    const int fd = int(::syscall(SYS_openat, AT_FDCWD, path.constData(), O_RDONLY | O_CLOEXEC));
    if (fd < 0) return bytes;
    char block[65536];
    for (;;) {
        const ssize_t n = ::syscall(SYS_read, fd, block, sizeof block);
        if (n <= 0) break;
        bytes.append(block, qsizetype(n));
    }
    ::syscall(SYS_close, fd);
    return bytes;
}

} // namespace

// Station B's paying confirm is killed as it is about to close the account,
// its last write, the mark saying that write begun. Station A's opening of
// the list finishes it; then the power goes: every file of the list is as
// its last flush left it. The mark never says settled over an account that
// is not closed on the disk: the list opened again finds B's confirm whole.
TEST_F(Iska, AStoppedConfirmFinishedAtItsLastWriteHasThatWriteOnTheDiskBeforeItsMarkIsSettled) {
    const std::int32_t paying = account(63, {{100}, {100}});
    const std::int32_t first = hir(paying).FirstLine;
    const QByteArray folder = QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001"))) + '/';
    const pid_t pid = fork();
    if (pid == 0) {
        gWatchedFolder = folder;
        for (RecordFile* f : {&gHirFile, &gHimFile}) f->close();
        OpenFileHir();
        OpenFileHim();
        CountedCalls().written = [](const char* path) {
            if (QByteArray(path).endsWith(".hir")) ::kill(::getpid(), SIGKILL);
        };
        gIskaMode = kFollowSettle;
        auto* b = new frmBdkIska;
        b->show();
        b->cmdAllClick();
        b->cmdIshoorClick();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "station B was not killed in its confirm";
    ASSERT_EQ(him(first + 1).PaidSoFar, 100);
    ASSERT_EQ(hir(paying).Closed.str(), QStringLiteral("0"));
    ASSERT_TRUE(RunMark::HasUnfinished(IskaListMarkPath()));

    // What B left is on the disk; from here on a file holds on the disk
    // what it held at its last flush.
    const QList<QByteArray> files = {QFile::encodeName(HostPath(gMismachPath + QStringLiteral("hir"))),
                                     QFile::encodeName(HostPath(gMismachPath + QStringLiteral("him"))),
                                     QFile::encodeName(HostPath(IskaListMarkPath()))};
    std::map<QByteArray, QByteArray> flushed;
    for (const QByteArray& f : files) flushed[f] = ReadUncounted(f);
    {
        KeptCountedCalls kept;
        gWatchedFolder = folder;
        CountedCalls().seen = [&](const char* call, const char* path, const char*) {
            if (!path || (std::strcmp(call, "fsync") != 0 && std::strcmp(call, "fdatasync") != 0)) return;
            if (flushed.count(path)) flushed[path] = ReadUncounted(path);
        };
        // Opened again: their flushes are told.
        for (RecordFile* f : {&gHirFile, &gHimFile}) f->close();
        OpenFileHir();
        OpenFileHim();
        openList(kFollowSettle);
        EXPECT_FALSE(ui.lastText().contains(QStringLiteral("הסימונים שלך"))) << "no marks of A's were asked for";
        delete list_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (RecordFile* f : {&gHirFile, &gHimFile}) f->close();
    for (const auto& [path, bytes] : flushed) {
        QFile to(QFile::decodeName(path));
        ASSERT_TRUE(to.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(to.write(bytes), bytes.size());
    }
    OpenFileHir();
    OpenFileHim();

    ui.shown.clear();
    openList(kFollowSettle);
    EXPECT_EQ(him(first).PaidSoFar, 100);
    EXPECT_EQ(him(first + 1).PaidSoFar, 100);
    EXPECT_EQ(hir(paying).Closed.str(), QStringLiteral("1")) << "the account's close lost under a settled mark";
    EXPECT_FALSE(RunMark::HasUnfinished(IskaListMarkPath()));
}
