// A confirm of a follow-up list that writes several records (lines paid and
// accounts closed, cheques of temporary receipts settled, cash-box amounts
// marked deposited) is written whole or not at all: each call that changes
// its files failing once, as an I/O error and as a full disk, is told in the
// window's words with nothing written, the list stays as typed, and the
// second click writes every mark once; where putting a mark back fails too,
// the marks kept are told and the list is read again, so that no further
// click writes one twice. A confirm told done is flushed.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>

#include "CollectionsFixture.h"
#include "collections/frmBdkIska.h"
#include "collections/frmBdkKBZ.h"
#include "collections/frmPeraonKupa.h"
#include "collections/kbz.h"
#include "collections/kupa.h"
#include "collections/markrun.h"
#include "issuing/mdlMismachim.h"
#include "shared/runmark.h"
#include "support/CountedCalls.h"
#include "support/PowerCut.h"
#include "support/Waits.h"

using namespace kem;
using namespace kem::test;

namespace {

class ConfirmFaults : public CollectionsFixture {
protected:
    ConfirmFaults() {
        addCustomer(QStringLiteral("כהן"));
        addCustomer(QStringLiteral("לוי"));
        addCustomer(QStringLiteral("מזרחי"));
    }
    ~ConfirmFaults() override { delete list_.data(); }

public:
    // Ticks the grid's tick cell of every amount row, as the user's clicks do.
    static void tickAll(VsGrid* g, int col, const std::function<bool(int)>& amountRow) {
        for (int r = 3; r < g->Rows(); ++r)
            if (amountRow(r)) g->setCell(CellProp::Checked, r, col, int(CellCheck::Checked));
    }

protected:

    QPointer<QWidget> list_;
};

struct Confirm {
    const char* name;
    QList<QByteArray> files;  // the files the confirm writes
    // Three open items made afresh; the window opened on them, all ticked.
    std::function<std::vector<std::int32_t>(ConfirmFaults&)> make;
    std::function<QWidget*(ConfirmFaults&)> open;
    std::function<void(QWidget*)> tick;  // every amount of the list ticked again
    // Whether item n is settled (and settled once), or left as it was.
    std::function<bool(ConfirmFaults&, std::int32_t)> settled, untouched;
    // Whether item n's amount is settled once (its head's mark aside).
    std::function<bool(ConfirmFaults&, std::int32_t)> once;
    const char* told;  // the window's words when done
};

// The three confirms, each on three open items of its own (numbered from
// `number` on, which they move on).
std::vector<Confirm> Confirms(std::int32_t& number) {

    return {
        {"transaction accounts", {".hir", ".him"},
         [&number](ConfirmFaults& f) {
             std::vector<std::int32_t> heads;
             for (std::int16_t c = 1; c <= 3; ++c) heads.push_back(f.account(number++, {{100}}, '0', c));
             return heads;
         },
         [](ConfirmFaults&) -> QWidget* {
             gIskaMode = kFollowSettle;
             auto* w = new frmBdkIska;
             w->show();
             Child<QPushButton>(w, "cmdAll")->click();
             return w;
         },
         [](QWidget* w) { Child<QPushButton>(w, "cmdAll")->click(); },
         [](ConfirmFaults& f, std::int32_t head) {
             const RecMismachLine l = f.him(f.hir(head).FirstLine);
             return l.PaidSoFar == 100 && l.Paid.str() == "1" && f.hir(head).Closed.str() == "1";
         },
         [](ConfirmFaults& f, std::int32_t head) {
             const RecMismachLine l = f.him(f.hir(head).FirstLine);
             return l.PaidSoFar == 0 && l.Paid.str() == "0" && f.hir(head).Closed.str() == "0";
         },
         [](ConfirmFaults& f, std::int32_t head) { return f.him(f.hir(head).FirstLine).PaidSoFar == 100; },
         "בוצעו סימונים לסגירת חשבוניות עסקה"},
        {"temporary receipts", {".kdr", ".kdm"},
         [&number](ConfirmFaults& f) {
             std::vector<std::int32_t> heads;
             for (std::int16_t c = 1; c <= 3; ++c) {
                 ConfirmFaults::KbzLine l;
                 l.customer = c;
                 heads.push_back(f.receipt(1000 + number++, {l}));
             }
             return heads;
         },
         [](ConfirmFaults&) -> QWidget* {
             gKbzMode = kFollowSettle;
             auto* w = new frmBdkKBZ;
             w->show();
             ConfirmFaults::tickAll(w->grid(), w->col("SimunKbz"), [w](int r) { return w->isLineRow(r); });
             return w;
         },
         [](QWidget* l) {
             auto* w = static_cast<frmBdkKBZ*>(l);
             ConfirmFaults::tickAll(w->grid(), w->col("SimunKbz"), [w](int r) { return w->isLineRow(r); });
         },
         [](ConfirmFaults& f, std::int32_t head) {
             return f.kdm(f.kdr(head).FirstLine).Redeemed.str() == "1" && f.kdr(head).Closed.str() == "1";
         },
         [](ConfirmFaults& f, std::int32_t head) {
             return f.kdm(f.kdr(head).FirstLine).Redeemed.str() == "0" && f.kdr(head).Closed.str() == "0";
         },
         [](ConfirmFaults& f, std::int32_t head) { return f.kdm(f.kdr(head).FirstLine).Redeemed.str() == "1"; },
         "בוצעו הסימונים בקבלות זמניות"},
        {"cash box", {".tna"},
         [](ConfirmFaults& f) {
             std::vector<std::int32_t> records;
             for (std::int16_t c = 1; c <= 3; ++c) {
                 Movement m;
                 m.customer = c;
                 records.push_back(f.movement(m));
             }
             return records;
         },
         [](ConfirmFaults&) -> QWidget* {
             gKupaMode = kKupaClose;
             auto* w = new frmPeraonKupa;
             w->show();
             Child<QPushButton>(w, "cmdAll")->click();
             return w;
         },
         [](QWidget* w) { Child<QPushButton>(w, "cmdAll")->click(); },
         [](ConfirmFaults& f, std::int32_t n) { return f.mark(n) == '1'; },
         [](ConfirmFaults& f, std::int32_t n) { return f.mark(n) == '0'; },
         [](ConfirmFaults& f, std::int32_t n) { return f.mark(n) == '1'; },
         "הסימונים בוצעו"},
    };
}

TEST_F(ConfirmFaults, AFailedCallWritesNoMarkAndTheSecondClickWritesEachOnce) {
    std::int32_t number = 30;
    const std::vector<Confirm> confirms = Confirms(number);
    KeptCountedCalls keep;
    const CountedCallHooks kept = CountedCalls();
    const QByteArray folder = QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001"))) + '/';
    for (const Confirm& confirm : confirms) {
        int stops = 0, lefts = 0;
        // The third sweep: the first write putting a mark back fails too.
        for (const auto& [error, backFails] : {std::pair{EIO, false}, std::pair{ENOSPC, false}, std::pair{EIO, true}}) {
            for (long k = 1;; ++k) {
                ASSERT_LT(k, 200) << "the confirm's calls do not end";
                SCOPED_TRACE(std::string(confirm.name) + ", error " + std::to_string(error) + ", call " +
                             std::to_string(k) + (backFails ? ", its take-back failing" : ""));
                const std::vector<std::int32_t> items = confirm.make(*this);
                list_ = confirm.open(*this);
                ui.shown.clear();

                // The files the confirm writes opened again, their calls watched.
                gWatchedFolder = folder;
                for (RecordFile* f : {&gHirFile, &gHimFile, &gKdrFile, &gKdmFile, &gTnaFile}) f->close();
                OpenFileHir();
                OpenFileHim();
                OpenFileKdr();
                OpenFileKdm();
                OpenFileTna();
                long flushes = 0;
                const QList<QByteArray> files = confirm.files;
                CountedCalls().seen = [&flushes](const char* call, const char*, const char*) {
                    flushes += std::strcmp(call, "fsync") == 0 || std::strcmp(call, "fdatasync") == 0;
                };
                CountedCalls().mayFail = [files](const char* path) {
                    const QByteArray p(path);
                    return std::any_of(files.begin(), files.end(), [&p](const QByteArray& f) { return p.endsWith(f); });
                };
                gReadsMayFail = false;
                gFailErrno = error;
                gFailSteps = 0;
                gFailed = false;
                gFailAt = k;
                bool rearmed = false;
                if (backFails)
                    CountedCalls().written = [&rearmed, files](const char* path) {
                        // A write putting a mark back: one of the confirm's files.
                        const QByteArray p(path);
                        if (!gFailed || rearmed ||
                            std::none_of(files.begin(), files.end(), [&p](const QByteArray& f) { return p.endsWith(f); }))
                            return;
                        rearmed = true;
                        gFailed = false;
                        gFailSteps = 0;
                        gFailAt = 1;
                    };
                Child<QPushButton>(list_, "cmdIshoor")->click();
                gFailAt = 0;
                const bool failed = gFailed;
                CountedCalls() = kept;
                gWatchedFolder.clear();

                if (!failed) {
                    EXPECT_EQ(ui.lastText(), QString::fromUtf8(confirm.told));
                    EXPECT_GE(flushes, 1) << "the marks are told done before they are on the disk";
                    for (std::int32_t n : items) EXPECT_TRUE(confirm.settled(*this, n)) << "item " << n;
                    break;
                }
                ++stops;
                ASSERT_FALSE(list_.isNull());
                EXPECT_TRUE(list_->isVisible()) << "the list stays as typed";
                if (ui.lastText().startsWith(QStringLiteral("ארעה שגיאה ברישום הסימונים ולא ניתן היה לבטל"))) {
                    // Marks that could not be put back are told and the list is
                    // read again: ticked anew, each amount is settled once.
                    ++lefts;
                    EXPECT_TRUE(rearmed) << "marks told kept that could be put back";
                    confirm.tick(list_);
                    Child<QPushButton>(list_, "cmdIshoor")->click();
                    EXPECT_FALSE(ui.lastText().startsWith(QStringLiteral("ארעה שגיאה"))) << ui.lastText().toStdString();
                    for (std::int32_t n : items) EXPECT_TRUE(confirm.once(*this, n)) << "item " << n;
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    if (HasFailure()) return;
                    continue;
                }
                EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("ארעה שגיאה ברישום הסימונים ולכן אף סימון לא בוצע")))
                    << ui.lastText().toStdString();
                for (std::int32_t n : items) EXPECT_TRUE(confirm.untouched(*this, n)) << "item " << n;
                Child<QPushButton>(list_, "cmdIshoor")->click();
                EXPECT_EQ(ui.lastText(), QString::fromUtf8(confirm.told));
                for (std::int32_t n : items) EXPECT_TRUE(confirm.settled(*this, n)) << "item " << n;
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (HasFailure()) return;
            }
            delete list_.data();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_GE(stops, 4) << confirm.name;
        EXPECT_GE(lefts, 1) << confirm.name;
    }
}

// A confirm of the temporary receipts whose take-back fails part way (each
// call of the confirm failing once, and the first or the second write
// putting a mark back failing too): a receipt is never left closed with an open line, its line
// and its receipt's mark are put back together or left together, a receipt
// left open with all its lines settled is shown with them so that its
// confirm closes it, and the user's next confirm finishes the job once.
TEST_F(ConfirmFaults, ATakeBackThatFailsKeepsEachReceiptWithItsLinesAndTheListFinishesIt) {
    const struct Case {
        int mode;
        char closed;    // the lines' and receipts' marks before the click
        long backWrite; // the write of the take-back that fails
    } cases[] = {{kFollowSettle, '0', 1}, {kFollowSettle, '0', 2}, {kFollowReopen, '1', 1}, {kFollowReopen, '1', 2}};
    KeptCountedCalls keep;
    const CountedCallHooks kept = CountedCalls();
    const QByteArray folder = QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001"))) + '/';
    std::int32_t number = 100;
    for (const Case& c : cases) {
        int lefts = 0, leftOpen = 0, flushesFailed = 0;
        for (long k = 1;; ++k) {
            ASSERT_LT(k, 200) << "the confirm's calls do not end";
            SCOPED_TRACE("mode " + std::to_string(c.mode) + ", call " + std::to_string(k) + ", take-back write " +
                         std::to_string(c.backWrite));
            // Two receipts of two lines each, their lines' marks as the case's.
            std::vector<std::int32_t> heads;
            for (std::int16_t customer : {1, 2}) {
                ConfirmFaults::KbzLine l;
                l.customer = customer;
                l.closed = c.closed;
                heads.push_back(receipt(1000 + number++, {l, l}));
                RecKabalaHead h = kdr(heads.back());
                h.Closed.bytes[0] = c.closed;
                gKdrFile.write(heads.back(), h);
            }
            const auto lines = [this](std::int32_t head) {
                const RecKabalaHead h = kdr(head);
                return std::vector<std::int32_t>{h.FirstLine, h.FirstLine + 1};
            };
            gKbzMode = c.mode;
            auto* w = new frmBdkKBZ;
            list_ = w;
            w->show();
            const int tick = w->col("SimunKbz"), line = w->col("sidurimishni");
            // Settle: every amount ticked; reopen: the first line of each receipt cleared.
            const auto type = [&] {
                for (int r = 3; r < w->grid()->Rows(); ++r) {
                    if (!w->isLineRow(r)) continue;
                    const std::int32_t n = std::int32_t(w->grid()->ValueMatrix(r, line));
                    const bool first = std::any_of(heads.begin(), heads.end(), [&](std::int32_t h) { return kdr(h).FirstLine == n; });
                    const bool on = c.mode == kFollowSettle || !first;
                    w->grid()->setCell(CellProp::Checked, r, tick, int(on ? CellCheck::Checked : CellCheck::Unchecked));
                }
            };
            type();
            ui.shown.clear();

            gWatchedFolder = folder;
            for (RecordFile* f : {&gKdrFile, &gKdmFile}) f->close();
            OpenFileKdr();
            OpenFileKdm();
            CountedCalls().mayFail = [](const char* path) {
                const QByteArray p(path);
                return p.endsWith(".kdr") || p.endsWith(".kdm");
            };
            gReadsMayFail = false;
            gFailErrno = EIO;
            gFailSteps = 0;
            gFailed = false;
            gFailAt = k;
            bool rearmed = false;
            std::string failing;  // the call that failed first
            CountedCalls().seen = [&failing, &rearmed](const char* call, const char*, const char*) {
                if (!gFailed && !rearmed) failing = call;
            };
            int marksWritten = 0;  // the confirm's writes into kdr and kdm before its failure
            CountedCalls().written = [&rearmed, &failing, &marksWritten, backWrite = c.backWrite](const char* path) {
                if (!gFailed && !rearmed) failing = "write";
                const QByteArray p(path);
                if (!p.endsWith(".kdr") && !p.endsWith(".kdm")) return;
                if (!gFailed && !rearmed) ++marksWritten;
                if (!gFailed || rearmed) return;
                rearmed = true;
                gFailed = false;
                gFailSteps = 0;
                gFailAt = backWrite;
            };
            Child<QPushButton>(w, "cmdIshoor")->click();
            gFailAt = 0;
            const bool failed = gFailed || rearmed;
            // A flush that failed after every mark was written (4 lines and 2
            // receipts settled; 2 receipts and a line of each reopened): each
            // line with its receipt is put back or left as the click made it.
            const bool allWritten = (failing == "fsync" || failing == "fdatasync") &&
                                    marksWritten == (c.mode == kFollowSettle ? 6 : 4);
            CountedCalls() = kept;
            gWatchedFolder.clear();
            if (!failed) {
                delete list_.data();
                break;
            }
            ASSERT_FALSE(list_.isNull());
            if (ui.lastText().startsWith(QStringLiteral("ארעה שגיאה ברישום הסימונים ולא ניתן היה לבטל"))) ++lefts;
            flushesFailed += allWritten;

            // Each receipt as the files hold it now, and as the list shows it.
            for (std::int32_t head : heads) {
                int settled = 0;
                for (std::int32_t n : lines(head)) settled += kdm(n).Redeemed.str() == "1";
                const bool closed = kdr(head).Closed.str() == "1";
                EXPECT_FALSE(closed && settled < 2) << "receipt " << head << " closed with an open line";
                if (c.mode != kFollowSettle || closed || settled < 2) continue;
                EXPECT_FALSE(allWritten) << "receipt " << head << " left open, its lines settled, after a failed flush";
                ++leftOpen;
                for (std::int32_t n : lines(head)) {
                    int shown = 0;
                    for (int r = 3; r < w->grid()->Rows(); ++r)
                        if (w->isLineRow(r) && std::int32_t(w->grid()->ValueMatrix(r, line)) == n) {
                            ++shown;
                            EXPECT_TRUE(w->ticked(r)) << "line " << n << " is settled";
                        }
                    EXPECT_EQ(shown, 1) << "line " << n << " of receipt " << head << ", left open, is listed";
                }
            }

            // The user goes on: the list as it now stands, typed again, confirmed.
            type();
            Child<QPushButton>(w, "cmdIshoor")->click();
            EXPECT_FALSE(ui.lastText().startsWith(QStringLiteral("ארעה שגיאה"))) << ui.lastText().toStdString();
            for (std::int32_t head : heads) {
                const std::vector<std::int32_t> ls = lines(head);
                if (c.mode == kFollowSettle) {
                    EXPECT_EQ(kdm(ls[0]).Redeemed.str(), "1");
                    EXPECT_EQ(kdm(ls[1]).Redeemed.str(), "1");
                    EXPECT_EQ(kdr(head).Closed.str(), "1") << "receipt " << head;
                } else {
                    EXPECT_EQ(kdm(ls[0]).Redeemed.str(), "0");
                    EXPECT_EQ(kdm(ls[1]).Redeemed.str(), "1");
                    EXPECT_EQ(kdr(head).Closed.str(), "0") << "receipt " << head;
                }
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (HasFailure()) return;
        }
        EXPECT_GE(lefts, 2) << "mode " << c.mode;
        EXPECT_GE(flushesFailed, 1) << "mode " << c.mode;
        if (c.mode == kFollowSettle && c.backWrite == 1) {
            EXPECT_GE(leftOpen, 1) << "no take-back left a receipt open with its lines settled";
        }
    }
}

} // namespace

namespace {

// A list read in one business file and year writes its record numbers only
// there: entered into another, the confirm is refused with nothing written;
// back in its own, the same click writes the marks. So for each of the three
// lists.
TEST_F(ConfirmFaults, AListWritesOnlyIntoTheFileAndYearItWasReadFrom) {
    std::int32_t number = 40;
    for (const Confirm& confirm : Confirms(number)) {
        SCOPED_TRACE(confirm.name);
        const std::vector<std::int32_t> items = confirm.make(*this);
        list_ = confirm.open(*this);
        const QString tik = gTikNumber;
        const QString year = gShnatMas;
        for (const auto& [otherTik, otherYear] :
             {std::pair{QStringLiteral("0002"), year}, std::pair{tik, QStringLiteral("2019")}}) {
            gTikNumber = otherTik;
            gShnatMas = otherYear;
            ui.shown.clear();
            Child<QPushButton>(list_, "cmdIshoor")->click();
            gTikNumber = tik;
            gShnatMas = year;
            EXPECT_TRUE(ui.lastText().contains(QStringLiteral("חלון זה נפתח בתיק ") + tik + QStringLiteral(" בשנת מס ") + year))
                << ui.lastText().toStdString();
            for (std::int32_t n : items)
                EXPECT_TRUE(confirm.untouched(*this, n)) << otherTik.toStdString() << " " << otherYear.toStdString();
            ASSERT_FALSE(list_.isNull());
            EXPECT_TRUE(list_->isVisible());
        }
        Child<QPushButton>(list_, "cmdIshoor")->click();
        EXPECT_EQ(ui.lastText(), QString::fromUtf8(confirm.told));
        for (std::int32_t n : items) EXPECT_TRUE(confirm.settled(*this, n)) << "item " << n;
        delete list_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The files the confirms write, opened again so that their calls are counted
// in the watched folder.
void OpenListFilesAgain() {
    for (RecordFile* f : {&gHirFile, &gHimFile, &gKdrFile, &gKdmFile, &gTnaFile}) f->close();
    OpenFileHir();
    OpenFileHim();
    OpenFileKdr();
    OpenFileKdm();
    OpenFileTna();
}

QByteArray TikFolderHost() { return QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win\\0001"))) + '/'; }

// A station killed at each call of a confirm: the list opened again finds
// every mark of the confirm written once, or none of them (the confirm had
// not yet recorded what it would write), and the user's next confirm writes
// those once.
TEST_F(ConfirmFaults, AStationKilledInTheConfirmLeavesEveryMarkOnceWhenTheListIsOpenedAgain) {
    std::int32_t number = 60;
    for (const Confirm& confirm : Confirms(number)) {
        int finished = 0;
        long at = 1;
        for (;; ++at) {
            ASSERT_LT(at, 200) << confirm.name;
            SCOPED_TRACE(std::string(confirm.name) + ", killed at call " + std::to_string(at));
            const std::vector<std::int32_t> items = confirm.make(*this);
            list_ = confirm.open(*this);
            const pid_t pid = fork();
            if (pid == 0) {
                gWatchedFolder = TikFolderHost();
                gSteps = 0;
                OpenListFilesAgain();
                gKillAtStep = gSteps + at;
                Child<QPushButton>(list_, "cmdIshoor")->click();
                _exit(0);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            delete list_.data();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ui.shown.clear();
            // The user opens the list again.
            list_ = confirm.open(*this);
            const bool whole = std::all_of(items.begin(), items.end(), [&](std::int32_t n) { return confirm.settled(*this, n); });
            const bool none = std::all_of(items.begin(), items.end(), [&](std::int32_t n) { return confirm.untouched(*this, n); });
            EXPECT_TRUE(whole || none) << "part of the confirm's marks";
            if (WIFEXITED(status)) {
                EXPECT_TRUE(whole);
                break;
            }
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            if (whole && !ui.shown.isEmpty()) {
                ++finished;
                EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("אישור סימונים קודם ברשימה זו נעצר לפני שהושלם, והוא הושלם כעת")))
                    << ui.lastText().toStdString();
            }
            // The user goes on: the list as opened, ticked, confirmed.
            Child<QPushButton>(list_, "cmdIshoor")->click();
            EXPECT_FALSE(ui.lastText().startsWith(QStringLiteral("ארעה שגיאה"))) << ui.lastText().toStdString();
            for (std::int32_t n : items) EXPECT_TRUE(confirm.settled(*this, n) && confirm.once(*this, n)) << "item " << n;
            delete list_.data();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (HasFailure()) return;
        }
        delete list_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_GE(finished, 3) << confirm.name;
        EXPECT_GE(at, 12) << confirm.name;
    }
}

// Paying `amount` more on line n of him, as another station's document
// does, in a process of its own (the file opened afresh, under its lock).
pid_t OtherStationPays(std::int32_t n, double amount) {
    const QString path = gHimFile.path();
    const pid_t pid = fork();
    if (pid == 0) {
        gWatchedFolder.clear();
        RecordFile him;
        him.open(path, int(sizeof(RecMismachLine)));
        RecMismachLine l{};
        UpdateRecord(him, n, l, [amount](RecMismachLine& r) { r.PaidSoFar += amount; });
        him.sync();
        _exit(0);
    }
    return pid;
}

bool Ended(pid_t pid, int waitMs) {
    int status = 0;
    return WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, waitMs) && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// A station killed in a confirm just before writing a line of an account,
// and another station paying on that line before the list is opened again:
// the confirm is finished up to that line and no further, the other
// station's payment stays as it made it, and the line is named.
TEST_F(ConfirmFaults, AStoppedConfirmIsNotFinishedOverWhatAnotherStationChangedSince) {
    const std::int32_t a = account(70, {{100}}, '0', 1), b = account(71, {{100}}, '0', 2);
    const std::int32_t la = hir(a).FirstLine, lb = hir(b).FirstLine;
    gIskaMode = kFollowSettle;
    list_ = new frmBdkIska;
    list_->show();
    Child<QPushButton>(list_, "cmdAll")->click();
    const pid_t pid = fork();
    if (pid == 0) {
        gWatchedFolder = TikFolderHost();
        OpenListFilesAgain();
        int lines = 0;
        CountedCalls().written = [&lines](const char* path) {
            if (QByteArray(path).endsWith(".him") && ++lines == 2) ::kill(::getpid(), SIGKILL);
        };
        Child<QPushButton>(list_, "cmdIshoor")->click();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(him(la).PaidSoFar, 100);
    ASSERT_EQ(him(lb).PaidSoFar, 0);
    ASSERT_TRUE(Ended(OtherStationPays(lb, 30), 30000));
    delete list_.data();
    ui.shown.clear();
    list_ = new frmBdkIska;
    list_->show();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("תחנה אחרת שינתה מאז את ") + QStringLiteral("רשומה ") +
                                       QString::number(lb)))
        << ui.lastText().toStdString();
    EXPECT_EQ(him(la).PaidSoFar, 100);
    EXPECT_EQ(him(lb).PaidSoFar, 30);
    EXPECT_EQ(him(lb).Paid.str(), "0");
    EXPECT_EQ(hir(a).Closed.str(), "0");
    EXPECT_EQ(hir(b).Closed.str(), "0");
    // Opened again, nothing more is written.
    delete list_.data();
    ui.shown.clear();
    list_ = new frmBdkIska;
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(him(lb).PaidSoFar, 30);
}

// A confirm whose last write fails while another station pays on one of its
// lines: the take-back puts back the confirm's own marks and never writes
// over the other station's payment.
TEST_F(ConfirmFaults, ATakeBackNeverWritesOverAnotherStationsChange) {
    const std::int32_t a = account(80, {{100}}, '0', 1), b = account(81, {{100}}, '0', 2);
    const std::int32_t la = hir(a).FirstLine, lb = hir(b).FirstLine;
    gIskaMode = kFollowSettle;
    list_ = new frmBdkIska;
    list_->show();
    Child<QPushButton>(list_, "cmdAll")->click();
    ui.shown.clear();
    KeptCountedCalls keep;
    gWatchedFolder = TikFolderHost();
    OpenListFilesAgain();
    CountedCalls().mayFail = [](const char* path) { return QByteArray(path).endsWith(".hir"); };
    gReadsMayFail = false;
    pid_t other = 0;
    int heads = 0;
    CountedCalls().written = [&](const char* path) {
        if (!QByteArray(path).endsWith(".hir") || ++heads != 2) return;
        // The second account's mark fails; meanwhile the other station pays
        // 30 on the first line.
        gFailErrno = EIO;
        gFailSteps = 0;
        gFailed = false;
        gFailAt = 1;
        other = OtherStationPays(la, 30);
        (void)Ended(other, 500);
    };
    Child<QPushButton>(list_, "cmdIshoor")->click();
    gFailAt = 0;
    gWatchedFolder.clear();
    ASSERT_NE(other, 0);
    ASSERT_TRUE(gFailed);
    int status = 0;
    waitpid(other, &status, 0);
    const QString told = ui.lastText();
    if (told.startsWith(QStringLiteral("ארעה שגיאה ברישום הסימונים ולא ניתן היה לבטל"))) {
        // The other station came first: the confirm's line keeps its mark with the payment.
        EXPECT_EQ(him(la).PaidSoFar, 130);
        EXPECT_TRUE(told.contains(QStringLiteral("חשבון עסקה מספר 80"))) << told.toStdString();
    } else {
        EXPECT_TRUE(told.startsWith(QStringLiteral("ארעה שגיאה ברישום הסימונים ולכן אף סימון לא בוצע"))) << told.toStdString();
        EXPECT_EQ(him(la).PaidSoFar, 30);
        EXPECT_EQ(him(la).Paid.str(), "0");
    }
    EXPECT_EQ(him(lb).PaidSoFar, 0);
    EXPECT_EQ(hir(a).Closed.str(), "0");
    EXPECT_EQ(hir(b).Closed.str(), "0");
}

// A confirm whose last write fails and whose station is killed while it
// takes the marks back, and another station paying on a line the take-back
// has not reached: the list opened again carries the take-back on, and the
// line keeps the confirm's mark with the other station's payment, named.
TEST_F(ConfirmFaults, AStoppedTakeBackIsNotCarriedOnOverAnotherStationsChange) {
    const std::int32_t a = account(90, {{100}}, '0', 1), b = account(91, {{100}}, '0', 2);
    const std::int32_t la = hir(a).FirstLine, lb = hir(b).FirstLine;
    gIskaMode = kFollowSettle;
    list_ = new frmBdkIska;
    list_->show();
    Child<QPushButton>(list_, "cmdAll")->click();
    const pid_t pid = fork();
    if (pid == 0) {
        gWatchedFolder = TikFolderHost();
        OpenListFilesAgain();
        CountedCalls().mayFail = [](const char* path) { return QByteArray(path).endsWith(".hir"); };
        gReadsMayFail = false;
        gFailed = false;
        gFailAt = 0;
        int heads = 0, linesBack = 0;
        CountedCalls().written = [&](const char* path) {
            const QByteArray p(path);
            if (p.endsWith(".hir") && ++heads == 2) {
                gFailErrno = EIO;
                gFailSteps = 0;
                gFailed = false;
                gFailAt = 1;
            }
            // The take-back has put back the second line, not yet the first.
            if (gFailed && p.endsWith(".him") && ++linesBack == 2) ::kill(::getpid(), SIGKILL);
        };
        Child<QPushButton>(list_, "cmdIshoor")->click();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(him(la).PaidSoFar, 100);
    ASSERT_EQ(him(lb).PaidSoFar, 0);
    ASSERT_TRUE(Ended(OtherStationPays(la, 30), 30000));
    delete list_.data();
    ui.shown.clear();
    list_ = new frmBdkIska;
    list_->show();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("אישור סימונים קודם ברשימה זו נעצר בזמן שבוטל")))
        << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("רשומה ") + QString::number(la))) << ui.lastText().toStdString();
    EXPECT_EQ(him(la).PaidSoFar, 130);
    EXPECT_EQ(him(lb).PaidSoFar, 0);
    EXPECT_EQ(hir(a).Closed.str(), "0");
    EXPECT_EQ(hir(b).Closed.str(), "0");
}

// A list's mark that cannot be read: the list's opening and its confirm
// name it with its repair; No writes nothing, Yes gives the mark up and reads
// the list again, and the next confirm writes the marks once.
TEST_F(ConfirmFaults, AMarkThatCannotBeReadIsNamedWithItsRepair) {
    const std::int32_t n = movement(Movement{});
    const QString path = KupaListMarks().path;
    {
        QFile raw(HostPath(path));
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        raw.write(QByteArray(3000, 'x'));
    }
    const QString question = QStringLiteral("קובץ הסימונים של הרשימה ") + path + QStringLiteral(" אינו קריא");
    ui.shown.clear();
    ui.answer(kMsgNo);
    gKupaMode = kKupaClose;
    list_ = new frmPeraonKupa;
    list_->show();
    EXPECT_TRUE(ui.lastText().startsWith(question)) << ui.lastText().toStdString();
    Child<QPushButton>(list_, "cmdAll")->click();
    ui.answer(kMsgNo);
    Child<QPushButton>(list_, "cmdIshoor")->click();
    EXPECT_TRUE(ui.lastText().startsWith(question)) << ui.lastText().toStdString();
    EXPECT_EQ(mark(n), '0');
    ui.answer(kMsgYes);
    Child<QPushButton>(list_, "cmdIshoor")->click();
    EXPECT_EQ(mark(n), '0') << "the list is read again before a mark is written";
    ASSERT_FALSE(list_.isNull());
    Child<QPushButton>(list_, "cmdAll")->click();
    Child<QPushButton>(list_, "cmdIshoor")->click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("הסימונים בוצעו"));
    EXPECT_EQ(mark(n), '1');
    EXPECT_FALSE(RunMark::HasUnfinished(path));
}

} // namespace

// The same stopped take-back, carried on at the list's opening with the disk
// failing as it puts a line back: told as a disk error with the record kept,
// never as another station's change.
TEST_F(ConfirmFaults, AStoppedTakeBackThatMeetsADiskErrorIsToldAsOne) {
    const std::int32_t a = account(92, {{100}}, '0', 1), b = account(93, {{100}}, '0', 2);
    const std::int32_t la = hir(a).FirstLine, lb = hir(b).FirstLine;
    gIskaMode = kFollowSettle;
    list_ = new frmBdkIska;
    list_->show();
    Child<QPushButton>(list_, "cmdAll")->click();
    const pid_t pid = fork();
    if (pid == 0) {
        gWatchedFolder = TikFolderHost();
        OpenListFilesAgain();
        CountedCalls().mayFail = [](const char* path) { return QByteArray(path).endsWith(".hir"); };
        gReadsMayFail = false;
        gFailed = false;
        gFailAt = 0;
        int heads = 0, linesBack = 0;
        CountedCalls().written = [&](const char* path) {
            const QByteArray p(path);
            if (p.endsWith(".hir") && ++heads == 2) {
                gFailErrno = EIO;
                gFailSteps = 0;
                gFailed = false;
                gFailAt = 1;
            }
            if (gFailed && p.endsWith(".him") && ++linesBack == 2) ::kill(::getpid(), SIGKILL);
        };
        Child<QPushButton>(list_, "cmdIshoor")->click();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(him(la).PaidSoFar, 100);
    delete list_.data();
    ui.shown.clear();
    {
        KeptCountedCalls keep;
        gWatchedFolder = TikFolderHost();
        OpenListFilesAgain();
        CountedCalls().mayFail = [](const char* path) { return QByteArray(path).endsWith(".him"); };
        gReadsMayFail = false;
        gFailErrno = EIO;
        gFailSteps = 0;
        gFailed = false;
        gFailAt = 1;
        list_ = new frmBdkIska;
        list_->show();
        EXPECT_TRUE(gFailed) << "no write of the take-back failed";
        gFailAt = 0;
    }
    const QString told = ui.shown.isEmpty() ? QString() : ui.shown.front().text;
    EXPECT_TRUE(told.contains(QStringLiteral("שגיאה בכונן"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("תחנה אחרת"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("רשומה ") + QString::number(la))) << told.toStdString();
    EXPECT_EQ(him(lb).PaidSoFar, 0);
}

// A confirm whose every mark is written and flushed but whose mark's settle
// fails is told done; the list opened again finds every mark there and
// tells nothing of a confirm that stopped.
TEST_F(ConfirmFaults, AConfirmWhoseSettleFailedIsNotToldAsStoppedAtTheNextOpening) {
    // One account paid whole by the list's confirm, its `failing`-th write
    // of the mark failing (0: none); the mark's writes.
    std::int32_t a = 0;
    const auto confirm = [&](std::int32_t number, int failing) {
        a = account(number, {{100}}, '0', 1);
        gIskaMode = kFollowSettle;
        delete list_.data();
        list_ = new frmBdkIska;
        list_->show();
        Child<QPushButton>(list_, "cmdAll")->click();
        ui.shown.clear();
        KeptCountedCalls keep;
        gWatchedFolder = TikFolderHost();
        OpenListFilesAgain();
        int writes = 0;
        bool failNext = false;
        CountedCalls().written = [&](const char* path) {
            if (QByteArray(path).endsWith("hir.sim") && ++writes == failing) failNext = true;
        };
        CountedCalls().mayFail = [&](const char*) { return std::exchange(failNext, false); };
        gReadsMayFail = false;
        gFailErrno = EIO;
        gFailSteps = 0;
        gFailed = false;
        gFailAt = failing > 0 ? 1 : 0;
        Child<QPushButton>(list_, "cmdIshoor")->click();
        gFailAt = 0;
        return writes;
    };
    const int writes = confirm(300, 0);
    ASSERT_GT(writes, 2);
    confirm(301, writes); // its last write, the settle
    ASSERT_EQ(ui.lastText(), QStringLiteral("בוצעו סימונים לסגירת חשבוניות עסקה"));
    ASSERT_TRUE(RunMark::HasUnfinished(IskaListMarkPath()));
    delete list_.data();
    ui.shown.clear();
    list_ = new frmBdkIska;
    list_->show();
    EXPECT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
    EXPECT_FALSE(RunMark::HasUnfinished(IskaListMarkPath()));
    EXPECT_EQ(hir(a).Closed.str(), "1");
    EXPECT_EQ(him(hir(a).FirstLine).PaidSoFar, 100);
}

namespace {

// The files below a host folder with their contents.
using Snapshot = std::map<QString, QByteArray>;
Snapshot TakeSnapshot(const QString& folder) {
    Snapshot files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) files[f.fileName()] = f.readAll();
    }
    return files;
}
// The folder put back as the snapshot holds it, each file rewritten in place
// (the handles open on it stay valid).
void PutBack(const QString& folder, const Snapshot& files) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = it.next();
        if (!files.count(name)) QFile::remove(name);
    }
    for (const auto& [name, bytes] : files) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
        f.write(bytes);
    }
}

bool IsListFile(const char* path) {
    const QByteArray p(path ? path : "");
    return p.endsWith(".hir") || p.endsWith(".him");
}

} // namespace

// A confirm stopped after its every write but before its files were flushed
// (the marks in the kernel's cache only), settled by the next confirm of
// another station (its list open meanwhile), the power cut before each call
// of that one: the stopped
// confirm's marks are on the disk, or its mark still stands for the list's
// next opening to finish; never the mark settled over marks the disk lost.
TEST_F(ConfirmFaults, AStoppedConfirmSettledWithoutItsFlushIsNotLostByAPowerCut) {
    const std::int32_t a = account(400, {{100}}, '0', 1), b = account(401, {{100}}, '0', 2);
    gIskaMode = kFollowSettle;
    list_ = new frmBdkIska;
    list_->show();
    Child<QPushButton>(list_, "cmdAll")->click();
    // The list of the next confirm, opened meanwhile at another station,
    // nothing of it ticked.
    const std::unique_ptr<frmBdkIska> other(new frmBdkIska);
    other->show();
    const QString folder = QFile::decodeName(TikFolderHost()).chopped(1);
    const QString kept = HostPath(QStringLiteral("C:\\kem_win")) + QStringLiteral("/flushed");
    const QString stepsFile = HostPath(QStringLiteral("C:\\kem_win")) + QStringLiteral("/steps");
    const Snapshot before = TakeSnapshot(folder);
    // The writes of the list's files the confirm makes.
    const auto count = [&](const char* what) {
        QFile steps(stepsFile);
        EXPECT_TRUE(steps.open(QIODevice::ReadOnly)) << what;
        return steps.readAll().toLong();
    };
    const auto tell = [&](long n) {
        QFile steps(stepsFile);
        if (steps.open(QIODevice::WriteOnly)) steps.write(QByteArray::number(qlonglong(n)));
    };
    long writes = 0;
    {
        const pid_t pid = fork();
        if (pid == 0) {
            gWatchedFolder = TikFolderHost();
            OpenListFilesAgain();
            long n = 0;
            CountedCalls().written = [&n](const char* path) { n += IsListFile(path); };
            Child<QPushButton>(list_, "cmdIshoor")->click();
            gWatchedFolder.clear();
            tell(n);
            _exit(0);
        }
        waitpid(pid, nullptr, 0);
        writes = count("the confirm's writes");
        ASSERT_GE(writes, 4);
    }
    // The confirm killed at the flush of the list's files after its last
    // write, then the next confirm killed before its call `at` (0: run
    // whole); the folder then as the disk holds it.
    const auto run = [&](long at) {
        PutBack(folder, before);
        const PowerCut power(folder, kept);
        pid_t pid = fork();
        if (pid == 0) {
            KeepWhatIsFlushed(kept);
            gWatchedFolder = TikFolderHost();
            OpenListFilesAgain();
            const auto keep = CountedCalls().seen;
            long n = 0;
            CountedCalls().written = [&n](const char* path) { n += IsListFile(path); };
            CountedCalls().seen = [keep, &n, writes](const char* call, const char* path, const char* to) {
                if ((std::strcmp(call, "fsync") == 0 || std::strcmp(call, "fdatasync") == 0) && IsListFile(path) &&
                    n == writes)
                    ::kill(::getpid(), SIGKILL);
                keep(call, path, to);
            };
            Child<QPushButton>(list_, "cmdIshoor")->click();
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the stopped confirm ran to its end";
        pid = fork();
        if (pid == 0) {
            KeepWhatIsFlushed(kept);
            powercut::TheKeeper().kept = 1000000;  // its copies after the stopped one's
            gWatchedFolder = TikFolderHost();
            OpenListFilesAgain();
            gSteps = 0;
            gKillAtStep = at;
            Child<QPushButton>(other.get(), "cmdIshoor")->click();
            gWatchedFolder.clear();
            tell(gSteps);
            _exit(0);
        }
        waitpid(pid, &status, 0);
        power.cut();
        QDir(kept).removeRecursively();
        return WIFSIGNALED(status);
    };
    const auto marked = [&](std::int32_t head) {
        const RecMismachLine l = him(hir(head).FirstLine);
        return l.PaidSoFar == 100 && l.Paid.str() == "1" && hir(head).Closed.str() == "1";
    };
    ASSERT_FALSE(run(0));
    const long calls = count("the next confirm's calls");
    ASSERT_GT(calls, 2);
    EXPECT_TRUE(marked(a) && marked(b));
    EXPECT_FALSE(RunMark::HasUnfinished(IskaListMarkPath()));
    int standing = 0, onDisk = 0;
    for (long at = 1; at <= calls; ++at) {
        SCOPED_TRACE("the power cut before call " + std::to_string(at) + " of " + std::to_string(calls) +
                     " of the next confirm");
        ASSERT_TRUE(run(at));
        if (marked(a) && marked(b))
            ++onDisk;
        else if (RunMark::HasUnfinished(IskaListMarkPath()))
            ++standing;
        else
            ADD_FAILURE() << "the stopped confirm settled, its marks lost";
    }
    EXPECT_GT(standing, 0);
    EXPECT_GT(onDisk, 0);
    std::printf("[ tally ] the next confirm's %ld calls: the stopped mark stands after %d, its marks on the disk "
                "after %d\n", calls, standing, onDisk);
}

// Station B's list read while station A's list of the same account is
// open; A's confirm pays the account and is killed at its flush after its
// last write (the settle not made), or runs to its end. B ticks that account
// and another and confirms: the account is never paid a second time; B's
// confirm writes nothing, names the account, and its list, read again, pays
// the other account once.
TEST_F(ConfirmFaults, AListReadBeforeAnotherConfirmsWritesNoneOfItsItemsTwice) {
    struct Case {
        const char* name;
        bool killed;  // A killed before its settle
    };
    std::int32_t number = 600;
    for (const Case& c : {Case{"killed before its settle", true}, Case{"run to its end", false}}) {
        SCOPED_TRACE(c.name);
        const std::int32_t a = account(number, {{100}}, '0', 1);
        gIskaMode = kFollowSettle;
        delete list_.data();
        list_ = new frmBdkIska;
        list_->show();
        Child<QPushButton>(list_, "cmdAll")->click();
        const std::int32_t b = account(number + 1, {{100}}, '0', 2);
        const std::unique_ptr<frmBdkIska> other(new frmBdkIska);
        other->show();
        Child<QPushButton>(other.get(), "cmdAll")->click();
        const pid_t pid = fork();
        if (pid == 0) {
            gWatchedFolder = TikFolderHost();
            OpenListFilesAgain();
            bool headWritten = false;
            CountedCalls().written = [&headWritten](const char* path) {
                if (QByteArray(path).endsWith(".hir")) headWritten = true;
            };
            const auto keep = CountedCalls().seen;
            const bool killed = c.killed;
            CountedCalls().seen = [keep, killed, &headWritten](const char* call, const char* path, const char* to) {
                if (killed && headWritten && IsListFile(path) &&
                    (std::strcmp(call, "fsync") == 0 || std::strcmp(call, "fdatasync") == 0))
                    ::kill(::getpid(), SIGKILL);
                if (keep) keep(call, path, to);
            };
            Child<QPushButton>(list_, "cmdIshoor")->click();
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_EQ(WIFSIGNALED(status), c.killed);
        ASSERT_EQ(him(hir(a).FirstLine).PaidSoFar, 100);
        ASSERT_EQ(RunMark::HasUnfinished(IskaListMarkPath()), c.killed);

        ui.shown.clear();
        Child<QPushButton>(other.get(), "cmdIshoor")->click();
        EXPECT_EQ(him(hir(a).FirstLine).PaidSoFar, 100) << "paid a second time";
        EXPECT_EQ(him(hir(b).FirstLine).PaidSoFar, 0) << "written from a list read before";
        EXPECT_EQ(hir(a).Closed.str(), "1");
        EXPECT_EQ(hir(b).Closed.str(), "0");
        EXPECT_FALSE(RunMark::HasUnfinished(IskaListMarkPath()));
        const QString told = ui.lastText();
        EXPECT_TRUE(told.contains(QStringLiteral("חשבון עסקה מספר ") + QString::number(number))) << told.toStdString();
        EXPECT_FALSE(told.contains(QString::number(number + 1))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("הסימונים שלך לא נרשמו"))) << told.toStdString();
        ASSERT_TRUE(other->isVisible());

        // The list as read again: only the other account, paid once.
        ui.shown.clear();
        Child<QPushButton>(other.get(), "cmdAll")->click();
        Child<QPushButton>(other.get(), "cmdIshoor")->click();
        EXPECT_EQ(ui.lastText(), QStringLiteral("בוצעו סימונים לסגירת חשבוניות עסקה"));
        EXPECT_EQ(him(hir(a).FirstLine).PaidSoFar, 100);
        EXPECT_EQ(him(hir(b).FirstLine).PaidSoFar, 100);
        EXPECT_EQ(hir(b).Closed.str(), "1");
        number += 2;
    }
}

// Station B's list read, station A pays 40 of a line's 100 (the line not
// paid whole, so its paid mark stays: only its open amount tells). B's
// confirm of the listed 100 writes nothing, names the account, and reads
// the list again: the line offers the 60 left, and the next confirm pays
// that and the other account once.
TEST_F(ConfirmFaults, AListReadBeforeAnotherStationPaysPartOfALineWritesNothingOverIt) {
    const std::int32_t a = account(620, {{100}}, '0', 1), b = account(621, {{100}}, '0', 2);
    const std::int32_t la = hir(a).FirstLine, lb = hir(b).FirstLine;
    gIskaMode = kFollowSettle;
    auto* list = new frmBdkIska;
    list_ = list;
    list->show();
    Child<QPushButton>(list, "cmdAll")->click();
    ASSERT_TRUE(Ended(OtherStationPays(la, 40), 30000));

    ui.shown.clear();
    Child<QPushButton>(list, "cmdIshoor")->click();
    EXPECT_EQ(him(la).PaidSoFar, 40) << "the listed 100 paid over the other station's 40";
    EXPECT_EQ(him(la).Paid.str(), "0");
    EXPECT_EQ(hir(a).Closed.str(), "0");
    EXPECT_EQ(him(lb).PaidSoFar, 0) << "a part of the confirm written";
    EXPECT_EQ(hir(b).Closed.str(), "0");
    EXPECT_FALSE(RunMark::HasUnfinished(IskaListMarkPath()));
    const QString told = ui.lastText();
    EXPECT_TRUE(told.contains(QStringLiteral("חשבון עסקה מספר 620"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("621"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("הסימונים שלך לא נרשמו"))) << told.toStdString();
    ASSERT_TRUE(list->isVisible());

    // The list as read again: the 60 left of the line.
    VsGrid* g = list->grid();
    const int line = g->ColIndex(QStringLiteral("sidurimishni")), open = g->ColIndex(QStringLiteral("schoomleperaon"));
    int row = -1;
    for (int r = 3; r < g->Rows(); ++r)
        if (!list->isHeaderRow(r) && std::int32_t(g->ValueMatrix(r, line)) == la) row = r;
    ASSERT_GT(row, 0);
    EXPECT_EQ(g->ValueMatrix(row, open), 60);
    ui.shown.clear();
    Child<QPushButton>(list, "cmdAll")->click();
    Child<QPushButton>(list, "cmdIshoor")->click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("בוצעו סימונים לסגירת חשבוניות עסקה"));
    EXPECT_EQ(him(la).PaidSoFar, 100);
    EXPECT_EQ(him(la).Paid.str(), "1");
    EXPECT_EQ(hir(a).Closed.str(), "1");
    EXPECT_EQ(him(lb).PaidSoFar, 100);
    EXPECT_EQ(hir(b).Closed.str(), "1");
}

// A reopening list read before another station reopened an account and
// paid 30 on its line: its confirm never puts that payment back to nothing;
// it writes nothing, names the account, and reads the list again.
TEST_F(ConfirmFaults, AReopeningListReadBeforeAnotherStationsChangeWritesNothingOverIt) {
    const std::int32_t a = account(700, {{100, 100, '1'}}, '1', 1);
    const std::int32_t la = hir(a).FirstLine;
    gIskaMode = kFollowReopen;
    auto* list = new frmBdkIska;
    list_ = list;
    list->show();
    const auto untickHeader = [a](frmBdkIska* w) {
        VsGrid* g = w->grid();
        const int col = g->ColIndex(QStringLiteral("simuniska"));
        for (int r = 3; r < g->Rows(); ++r)
            if (w->isHeaderRow(r) && std::int32_t(g->ValueMatrix(r, g->ColIndex(QStringLiteral("sidurirashi")))) == a) {
                g->setCell(CellProp::Checked, r, col, int(CellCheck::Unchecked));
                w->GridAfterEdit(r, col);
                return true;
            }
        return false;
    };
    {
        const std::unique_ptr<frmBdkIska> other(new frmBdkIska);
        other->show();
        ASSERT_TRUE(untickHeader(other.get()));
        Child<QPushButton>(other.get(), "cmdIshoor")->click();
    }
    ASSERT_EQ(hir(a).Closed.str(), "0");
    ASSERT_TRUE(Ended(OtherStationPays(la, 30), 30000));

    ui.shown.clear();
    ASSERT_TRUE(untickHeader(list));
    Child<QPushButton>(list, "cmdIshoor")->click();
    EXPECT_EQ(him(la).PaidSoFar, 30) << "the other station's payment put back to nothing";
    EXPECT_EQ(him(la).Paid.str(), "0");
    EXPECT_EQ(hir(a).Closed.str(), "0");
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("חשבון עסקה מספר 700"))) << ui.lastText().toStdString();
    ASSERT_TRUE(list->isVisible());
    EXPECT_FALSE(untickHeader(list)) << "the account, open now, is listed still";
}
