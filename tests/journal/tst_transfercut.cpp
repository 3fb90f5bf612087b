// The month's transfer into the journal cut off, by a call that fails once
// or by the station killed before one of its calls: the user is told how
// far it came, and the next entry finishes it, no line twice, none lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

#include "TransferFixture.h"
#include "backup/mdlTyoota.h"
#include "journal/JournalWindows.h"
#include "journal/TnaTransfer.h"
#include "shared/journalrun.h"
#include "shared/records.h"
#include "shared/runmark.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"
#include "shared/transfermark.h"
#include "shared/yearcheck.h"
#include "platform/DriveMap.h"
#include "platform/Interaction.h"
#include "vat/frmHdpMam.h"
#include "support/CountedCalls.h"
#include "support/PowerCut.h"
#include "support/ScriptedDialogs.h"
#include "support/Stations.h"

using namespace kem;
using namespace kem::test;

namespace {

const QString kCut = QStringLiteral("העברת תנועות המסמכים ליומן לא הושלמה");

// March's documents: an invoice (one line), a tax invoice/receipt (two)
// and a receipt (one), and the lines each must have in the journal.
const QHash<QString, int> kLines = {{QStringLiteral("501"), 1}, {QStringLiteral("502"), 2}, {QStringLiteral("503"), 1}};
constexpr int kMovements = 3;

void PrepareMarch(TransferFixture& f, bool marked = false) {
    f.addMovements({Klt(QStringLiteral("03032024"), 3, 1, 10)});
    f.setMonthFirst(3, 1);
    f.setFirstDraft(1);
    const int kinds[] = {kTnaHesh, kTnaHeshKab, kTnaKabala};
    for (int i = 0; i < kMovements; ++i) {
        RecTna m = Tna(kinds[i], 117 * (i + 1), QString::number(11 + i) + QStringLiteral("032024"), i + 1);
        m.DocNumber.set(QString::number(501 + i));
        m.AmountNet = kinds[i] == kTnaKabala ? 0 : m.Amount / 1.17;
        m.PaymentType = kPaymentCheque;
        m.Cheque.set(QStringLiteral("77"));
        if (marked) m.Transferred.set(QStringLiteral("1"));
        f.add({m});
    }
}

int Marked() {
    int n = 0;
    RecordScanner scan(gTnaFile, 1, gTnaFile.count());
    while (const RecTna* m = scan.nextAs<RecTna>()) n += m->Transferred.at(0) == QLatin1Char('1');
    return n;
}

// The lines of March's documents the journal holds (beyond its first line).
int DocumentLines() { return gKltFile.count() - 1; }

QByteArray MarkHost() { return QFile::encodeName(HostPath(TransferMarkPath())); }

// Every document's lines in the journal once, every movement marked, and
// (unless told otherwise) no transfer left to finish.
void ExpectWhole(bool markGone = true) {
    OpenTransferFiles();
    const QHash<QString, int> lines = JournalLinesByReference();
    for (auto it = kLines.begin(); it != kLines.end(); ++it)
        EXPECT_EQ(lines.value(it.key()), it.value()) << "document " << it.key().toStdString();
    EXPECT_EQ(DocumentLines(), 4);
    EXPECT_EQ(Marked(), kMovements);
    if (markGone) EXPECT_NE(::access(MarkHost().constData(), F_OK), 0) << "the transfer's mark is left";
}

// The window opened on March, as a station enters it: the transfer runs.
void EnterMarch(ScriptedInteraction& ui) {
    OpenTransferFiles();
    ui.answer(kMsgYes);  // go on with March
    frmTakTash w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.Load();
}

// The next entry month instead: not March, a new month, the first the list
// offers (April); its transfer takes in March's.
void EnterApril(ScriptedInteraction& ui) {
    OpenTransferFiles();
    ui.answer(kMsgNo);  // not March
    ui.answer(kMsgYes); // a new month
    frmTakTash w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.Load();
    w.lstHodeshKlitaClick(0);
    EXPECT_EQ(gKlitaMonth, 4);
}

QString Told(const ScriptedInteraction& ui, const QString& what) {
    for (const MsgBoxRequest& box : ui.shown)
        if (box.text.contains(what)) return box.text;
    return QString();
}

// A station of this test binary (`childTest`) that kills itself before its
// call `killAt` in the drive's folder (0: none): whether it was killed.
bool StationKilledAt(const QString& root, long killAt, const char* childTest) {
    QProcess child;
    StartStation(child, root, QString::number(killAt), childTest);
    EXPECT_TRUE(child.waitForFinished(60000));
    return child.exitStatus() == QProcess::CrashExit;
}

// In a station: the calls its run counted, left for the parent in the file
// "calls"; in the parent, what the station left there (0: nothing).
void LeaveCallsCounted(const QString& root) {
    QFile calls(root + QStringLiteral("/calls"));
    ASSERT_TRUE(calls.open(QIODevice::WriteOnly));
    calls.write(QByteArray::number(qint64(gSteps)));
}
long CallsCounted(const QString& root) {
    QFile counted(root + QStringLiteral("/calls"));
    return counted.open(QIODevice::ReadOnly) ? counted.readAll().toLong() : 0;
}

} // namespace

// Each call of the transfer (its mark's writes, the reads, writes, flushes
// and closes of the journal and the movements) failing once, as an I/O
// error and as a full disk.
TEST(TransferCut, ACallFailingOnceIsToldAsFarAsItCameAndTheNextEntryFinishesIt) {
    int partly = 0, notBegun = 0, noneIn = 0, unflushed = 0, untold = 0, trials = 0;
    for (const int error : {EIO, ENOSPC}) {
        for (long k = 1;; ++k) {
            SCOPED_TRACE("error " + std::to_string(error) + ", call " + std::to_string(k));
            TransferFixture f;
            PrepareMarch(f);
            const QByteArray mark = MarkHost();
            bool failed = false;
            CloseSharedFiles();  // opened again by the window, their calls watched
            {
                KeptCountedCalls kept;
                gWatchedFolder = QFile::encodeName(f.book.drive().root()) + '/';
                CountedCalls().temporaries = true;
                // The calls from the mark's writing on, while the mark is there.
                CountedCalls().mayFail = [mark](const char* p) {
                    return p && (std::strstr(p, ".tnt") || std::strstr(p, "tnt.tmp") ||
                                 ::access(mark.constData(), F_OK) == 0);
                };
                gFailErrno = error;
                gFailAt = k;
                gFailSteps = 0;
                gFailed = false;
                EnterMarch(f.ui);
                failed = gFailed;
                gFailAt = 0;
            }
            if (!failed) {
                ASSERT_GT(k, 20) << "the transfer made too few calls";
                break;
            }
            ++trials;
            OpenTransferFiles();
            const QString told = Told(f.ui, kCut);
            if (told.isEmpty()) {
                // A call whose failure loses nothing (the mark's permissions,
                // a close after its flush, the mark's removal): all is in,
                // and told nothing.
                ++untold;
                ExpectWhole(false);
            } else if (told.contains(QStringLiteral("לא נרשמה ביומן אף שורה"))) {
                ++(told.contains(QStringLiteral("ההעברה לא החלה")) ? notBegun : noneIn);
                EXPECT_EQ(DocumentLines(), 0) << told.toStdString();
                EXPECT_EQ(Marked(), 0);
            } else if (told.contains(QStringLiteral("שמירתן בדיסק לא אושרה"))) {
                ++unflushed;
                EXPECT_EQ(DocumentLines(), 4) << told.toStdString();
            } else {
                ++partly;
                EXPECT_TRUE(told.contains(QStringLiteral("החודש הועבר באופן חלקי"))) << told.toStdString();
                EXPECT_TRUE(told.contains(QStringLiteral("הועברו %1 מתוך %2 תנועות").arg(Marked()).arg(kMovements)))
                    << told.toStdString();
                EXPECT_TRUE(told.contains(QStringLiteral("נרשמו ביומן %1 שורות").arg(DocumentLines())))
                    << told.toStdString();
            }
            if (!told.isEmpty()) {
                EXPECT_TRUE(told.contains(QStringLiteral("תושלם מעצמה")) || told.contains(QStringLiteral("יועברו בהעברה הבאה")))
                    << told.toStdString();
                EXPECT_TRUE(told.contains(QStringLiteral("000124"))) << "the file is named: " << told.toStdString();
            }
            // The next entry finishes it, and tells nothing of it.
            f.ui.shown.clear();
            EnterMarch(f.ui);
            EXPECT_TRUE(Told(f.ui, kCut).isEmpty()) << Told(f.ui, kCut).toStdString();
            ExpectWhole();
        }
    }
    EXPECT_GT(partly, 0);
    EXPECT_GT(notBegun, 0);
    EXPECT_GT(noneIn, 0);
    EXPECT_GT(unflushed, 0);
    std::printf("[ tally ] transfers with a call failing once: %d trials; told: %d not begun, %d begun with nothing "
                "in, %d partly in, %d all in but not flushed; %d of a call that loses nothing (all in, told nothing)\n",
                trials, notBegun, noneIn, partly, unflushed, untold);
}

// The transfer of March cut by a call of the journal (a write, a flush)
// failing once, the window left open as the user has it after the message:
// the user corrects the details of the last line the transfer wrote, in its
// cell, and moves to the next row; the next entry finishes the transfer, on
// March again or on the next entry month. The corrected line is still its
// document's: each document's lines once, the correction kept.
TEST(TransferCut, ALineCorrectedInTheGridAfterTheCutIsNotWrittenAgain) {
    const QString corrected = QStringLiteral("הפקדה לבנק לאומי");
    int corrections = 0;
    for (const int error : {EIO, ENOSPC}) {
        for (long k = 1;; ++k) {
            SCOPED_TRACE("error " + std::to_string(error) + ", call " + std::to_string(k));
            TransferFixture f;
            PrepareMarch(f);
            const QByteArray mark = MarkHost();
            CloseSharedFiles();
            auto w = std::make_unique<frmTakTash>();
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            bool failed = false;
            {
                KeptCountedCalls kept;
                gWatchedFolder = QFile::encodeName(f.book.drive().root()) + '/';
                // The journal's calls while the transfer's mark is there.
                CountedCalls().mayFail = [mark](const char* p) {
                    return p && std::strstr(p, "000124.klt") && !std::strstr(p, ".tnr") &&
                           ::access(mark.constData(), F_OK) == 0;
                };
                gFailErrno = error;
                gFailAt = k;
                gFailSteps = 0;
                gFailed = false;
                OpenTransferFiles();
                f.ui.answer(kMsgYes); // go on with March
                w->Load();
                failed = gFailed;
                gFailAt = 0;
            }
            if (!failed) {
                ASSERT_GT(k, 4) << "the transfer made too few calls of the journal";
                break;
            }
            w->show();
            const std::int32_t last = gKltFile.count();
            int row = -1;
            for (int r = 1; r < w->grid()->Rows(); ++r)
                if (w->grid()->TextMatrix(r, 0) == QString::number(last)) row = r;
            const bool correcting = row > 0 && last >= 2 && !Told(f.ui, kCut).isEmpty();
            if (correcting) {
                TypeInto(w->grid(), row, w->col(kJcPratim), corrected);
                w->grid()->Select(row + 1, w->col(kJcYom));
                RecKlt line;
                gKltFile.read(last, line);
                ASSERT_EQ(line.pratim.trimmed(), corrected) << "the row was not saved";
                ++corrections;
            }
            w->close();
            w.reset();
            f.ui.shown.clear();
            if (k % 2) EnterMarch(f.ui);
            else EnterApril(f.ui);
            EXPECT_TRUE(Told(f.ui, kCut).isEmpty()) << Told(f.ui, kCut).toStdString();
            ExpectWhole();
            if (correcting) {
                RecKlt line;
                gKltFile.read(last, line);
                EXPECT_EQ(line.pratim.trimmed(), corrected);
            }
        }
    }
    EXPECT_GT(corrections, 0);
}

// The month's movements transferred again (the day cell's special entry),
// their lines not in the journal: a call failing once leaves part of them
// in, and the next entry, which takes only what is not yet transferred,
// finishes that transfer too.
TEST(TransferCut, AMonthTransferredAgainAndCutIsFinishedByTheNextEntry) {
    int cut = 0;
    for (long k = 1;; ++k) {
        SCOPED_TRACE("call " + std::to_string(k));
        TransferFixture f;
        PrepareMarch(f, true);
        CloseSharedFiles();
        OpenTransferFiles();
        f.ui.answer(kMsgYes);
        frmTakTash w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.Load();
        ASSERT_EQ(DocumentLines(), 0);
        const QByteArray mark = MarkHost();
        const auto again = [&] {
            const int last = w.lastRow();
            w.grid()->setTextMatrix(last, w.col(kJcShana), QStringLiteral("9999"));
            w.grid()->setTextMatrix(last, w.col(kJcHodesh), QStringLiteral("99"));
            w.show();
            f.ui.answer(kMsgYes);  // every movement of the month again
            TypeInto(w.grid(), last, w.col(kJcYom), QStringLiteral("99"));
        };
        bool failed = false;
        {
            KeptCountedCalls kept;
            gWatchedFolder = QFile::encodeName(f.book.drive().root()) + '/';
            CountedCalls().temporaries = true;
            CountedCalls().mayFail = [mark](const char* p) {
                return p && (std::strstr(p, ".tnt") || ::access(mark.constData(), F_OK) == 0);
            };
            CloseSharedFiles();  // opened again, their calls watched
            OpenTransferFiles();
            gFailAt = k;
            gFailSteps = 0;
            gFailed = false;
            again();
            failed = gFailed;
            gFailAt = 0;
        }
        if (!failed) {
            ASSERT_GT(k, 20);
            break;
        }
        const QString told = Told(f.ui, kCut);
        if (told.contains(QStringLiteral("ההעברה לא החלה"))) {
            // Nothing begun: asked again, as the message says.
            EXPECT_EQ(DocumentLines(), 0);
            EXPECT_TRUE(told.contains(QStringLiteral("יש לחזור על הבקשה"))) << told.toStdString();
            again();
            ExpectWhole();
            continue;
        }
        w.close();
        OpenTransferFiles();
        cut += DocumentLines() < 4;
        f.ui.shown.clear();
        EnterMarch(f.ui);
        ExpectWhole();
    }
    EXPECT_GT(cut, 0);
}

// The month transferred again, cut by a call of the journal (a write, a
// flush) failing once after it wrote a movement's lines, the window left
// open: the user corrects the details of the first line it wrote, in its
// cell, and moves to the next row; the next entry finishes the run. The
// corrected line is still its movement's: each document's lines once, the
// correction kept.
TEST(TransferCut, ALineCorrectedAfterTheMonthAgainWasCutIsNotWrittenAgain) {
    const QString corrected = QStringLiteral("הפקדה לבנק לאומי");
    int corrections = 0;
    for (const int error : {EIO, ENOSPC}) {
        for (long k = 1;; ++k) {
            SCOPED_TRACE("error " + std::to_string(error) + ", call " + std::to_string(k));
            TransferFixture f;
            PrepareMarch(f, true);
            CloseSharedFiles();
            OpenTransferFiles();
            f.ui.answer(kMsgYes);
            auto w = std::make_unique<frmTakTash>();
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->Load();
            ASSERT_EQ(DocumentLines(), 0);
            w->show();
            const QByteArray mark = MarkHost();
            bool failed = false;
            {
                KeptCountedCalls kept;
                gWatchedFolder = QFile::encodeName(f.book.drive().root()) + '/';
                // The journal's calls and the mark's own record of how far
                // it came, once the mark is there.
                CountedCalls().temporaries = true;
                CountedCalls().mayFail = [mark](const char* p) {
                    return p && ::access(mark.constData(), F_OK) == 0 &&
                           ((std::strstr(p, "000124.klt") && !std::strstr(p, ".tnr")) || std::strstr(p, "tnt"));
                };
                CloseSharedFiles();  // opened again, their calls watched
                OpenTransferFiles();
                gFailErrno = error;
                gFailAt = k;
                gFailSteps = 0;
                gFailed = false;
                const int last = w->lastRow();
                w->grid()->setTextMatrix(last, w->col(kJcShana), QStringLiteral("9999"));
                w->grid()->setTextMatrix(last, w->col(kJcHodesh), QStringLiteral("99"));
                f.ui.answer(kMsgYes);  // every movement of the month again
                TypeInto(w->grid(), last, w->col(kJcYom), QStringLiteral("99"));
                failed = gFailed;
                gFailAt = 0;
            }
            if (!failed) {
                ASSERT_GT(k, 4) << "the transfer made too few calls of the journal";
                break;
            }
            // The first line the run wrote (the invoice's), corrected.
            int row = -1;
            for (int r = 1; r < w->grid()->Rows(); ++r)
                if (w->grid()->TextMatrix(r, 0) == QStringLiteral("2")) row = r;
            const bool correcting = row > 0 && gKltFile.count() >= 2 && !Told(f.ui, kCut).isEmpty();
            if (correcting) {
                TypeInto(w->grid(), row, w->col(kJcPratim), corrected);
                w->grid()->Select(row + 1, w->col(kJcYom));
                RecKlt line;
                gKltFile.read(2, line);
                ASSERT_EQ(line.pratim.trimmed(), corrected) << "the row was not saved";
                ++corrections;
            }
            w->close();
            w.reset();
            f.ui.shown.clear();
            EnterMarch(f.ui);
            EXPECT_TRUE(Told(f.ui, kCut).isEmpty()) << Told(f.ui, kCut).toStdString();
            ExpectWhole();
            if (correcting) {
                RecKlt line;
                gKltFile.read(2, line);
                EXPECT_EQ(line.pratim.trimmed(), corrected);
            }
        }
    }
    EXPECT_GT(corrections, 0);
}

// The month again cut inside the tax invoice/receipt's two lines, and its
// redo cut in turn after it finished them from their record: the user
// corrects the line the redo wrote, in its cell, and moves to the next
// row; the next entry finishes the run, each document's lines once, the
// correction kept.
TEST(TransferCut, TheLinesARedoOfTheMonthAgainFinishedStayFinishedWhenItIsCutInTurn) {
    const QString corrected = QStringLiteral("הפקדה לבנק לאומי");
    const auto watched = [](const QByteArray& mark) {
        return [mark](const char* p) {
            return p && ::access(mark.constData(), F_OK) == 0 &&
                   ((std::strstr(p, "000124.klt") && !std::strstr(p, ".tnr")) || std::strstr(p, "tnt"));
        };
    };
    int corrections = 0;
    for (long k = 1; k < 40; ++k) {
        for (long j = 1;; ++j) {
            SCOPED_TRACE("the month again cut at call " + std::to_string(k) + ", its redo at call " +
                         std::to_string(j));
            TransferFixture f;
            PrepareMarch(f, true);
            CloseSharedFiles();
            OpenTransferFiles();
            f.ui.answer(kMsgYes);
            {
                frmTakTash w;
                w.setAttribute(Qt::WA_DeleteOnClose, false);
                w.Load();
                w.show();
                KeptCountedCalls kept;
                gWatchedFolder = QFile::encodeName(f.book.drive().root()) + '/';
                CountedCalls().temporaries = true;
                CountedCalls().mayFail = watched(MarkHost());
                CloseSharedFiles();
                OpenTransferFiles();
                gFailErrno = EIO;
                gFailAt = k;
                gFailSteps = 0;
                gFailed = false;
                const int last = w.lastRow();
                w.grid()->setTextMatrix(last, w.col(kJcShana), QStringLiteral("9999"));
                w.grid()->setTextMatrix(last, w.col(kJcHodesh), QStringLiteral("99"));
                f.ui.answer(kMsgYes);  // every movement of the month again
                TypeInto(w.grid(), last, w.col(kJcYom), QStringLiteral("99"));
                gFailAt = 0;
                w.close();
            }
            // Only a cut between the tax invoice/receipt's lines.
            OpenTransferFiles();
            if (gKltFile.count() != 3 || Told(f.ui, kCut).isEmpty()) break;
            f.ui.shown.clear();
            auto w = std::make_unique<frmTakTash>();
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            bool failed = false;
            {
                KeptCountedCalls kept;
                gWatchedFolder = QFile::encodeName(f.book.drive().root()) + '/';
                CountedCalls().temporaries = true;
                CountedCalls().mayFail = watched(MarkHost());
                CloseSharedFiles();
                OpenTransferFiles();
                gFailErrno = EIO;
                gFailAt = j;
                gFailSteps = 0;
                gFailed = false;
                f.ui.answer(kMsgYes);  // go on with March
                bool loaded = true;
                try {
                    w->Load();
                } catch (const FileError&) {
                    loaded = false;  // the window's own reading of the journal, not the transfer
                }
                failed = gFailed;
                gFailAt = 0;
                if (!loaded) continue;
            }
            if (!failed) break;
            w->show();
            int row = -1;
            for (int r = 1; r < w->grid()->Rows(); ++r)
                if (w->grid()->TextMatrix(r, 0) == QStringLiteral("4")) row = r;
            const bool correcting = row > 0 && gKltFile.count() >= 4 && !Told(f.ui, kCut).isEmpty();
            if (correcting) {
                TypeInto(w->grid(), row, w->col(kJcPratim), corrected);
                w->grid()->Select(row + 1, w->col(kJcYom));
                RecKlt line;
                gKltFile.read(4, line);
                ASSERT_EQ(line.pratim.trimmed(), corrected) << "the row was not saved";
                ++corrections;
            }
            w->close();
            w.reset();
            f.ui.shown.clear();
            EnterMarch(f.ui);
            EXPECT_TRUE(Told(f.ui, kCut).isEmpty()) << Told(f.ui, kCut).toStdString();
            ExpectWhole();
            if (correcting) {
                RecKlt line;
                gKltFile.read(4, line);
                EXPECT_EQ(line.pratim.trimmed(), corrected);
            }
        }
    }
    EXPECT_GT(corrections, 0);
}

// The station entering March, killed before the call the parent says.
TEST(TransferCutChild, EntersMarch) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    gWatchedFolder = QFile::encodeName(root) + '/';
    gKillAtStep = StationTag().toLong();
    JournalStation station(root);
    EnterMarch(station.ui);
    gWatchedFolder.clear();
    LeaveCallsCounted(root);
}

TEST(TransferCut, AStationKilledAtEachCallOfItsEntryLeavesWhatTheNextEntryFinishes) {
    const auto run = [](const QString& root, long killAt) {
        return StationKilledAt(root, killAt, "TransferCutChild.EntersMarch");
    };
    long calls = 0;
    {
        TransferFixture f;
        PrepareMarch(f);
        CloseSharedFiles();
        ASSERT_FALSE(run(f.book.drive().root(), 0));
        calls = CallsCounted(f.book.drive().root());
        ExpectWhole();
    }
    ASSERT_GT(calls, 20);
    int cut = 0;
    for (long k = 1; k <= calls; ++k) {
        SCOPED_TRACE("killed before call " + std::to_string(k) + " of " + std::to_string(calls));
        TransferFixture f;
        PrepareMarch(f);
        CloseSharedFiles();
        ASSERT_TRUE(run(f.book.drive().root(), k));
        OpenTransferFiles();
        cut += Marked() < kMovements || DocumentLines() < 4;
        EnterMarch(f.ui);
        EXPECT_TRUE(Told(f.ui, kCut).isEmpty()) << Told(f.ui, kCut).toStdString();
        ExpectWhole();
    }
    EXPECT_GT(cut, 0);
    std::printf("[ tally ] a station killed before each of its %ld calls: %d left the month cut, all finished\n", calls,
                cut);
}

// A station killed before each call of its entry into March, then the
// service menu's deletion of the zero drafts (one earlier in the month),
// which rewrites the journal and moves the lines the transfer wrote: the
// next entry finishes the transfer, each document's lines once.
TEST(TransferCut, TheDraftDeletionBetweenAKilledTransferAndItsRedoMovesNothingTwice) {
    const auto run = [](const QString& root, long killAt) {
        return StationKilledAt(root, killAt, "TransferCutChild.EntersMarch");
    };
    const auto prepare = [](TransferFixture& f) {
        PrepareMarch(f);
        f.addMovements({Klt(QStringLiteral("04032024"), 3, 1, 0)}); // a zero draft
        CloseSharedFiles();
    };
    long calls = 0;
    {
        TransferFixture f;
        prepare(f);
        ASSERT_FALSE(run(f.book.drive().root(), 0));
        calls = CallsCounted(f.book.drive().root());
    }
    ASSERT_GT(calls, 20);
    int moved = 0;
    for (long k = 1; k <= calls; ++k) {
        SCOPED_TRACE("killed before call " + std::to_string(k) + " of " + std::to_string(calls));
        TransferFixture f;
        prepare(f);
        ASSERT_TRUE(run(f.book.drive().root(), k));
        OpenTransferFiles();
        moved += gKltFile.count() > 2 && RunMark::HasUnfinished(TransferLinesMarkPath());
        f.ui.answer(kMsgYes);
        MehikatTyootaEfes();
        EXPECT_EQ(f.ui.lastText(), QStringLiteral("פעולת מחיקת שורות טיוטה עם סכום אפס בוצעה"));
        f.ui.shown.clear();
        EnterMarch(f.ui);
        EXPECT_TRUE(Told(f.ui, kCut).isEmpty()) << Told(f.ui, kCut).toStdString();
        ExpectWhole();
        EXPECT_FALSE(RunMark::HasUnfinished(TransferLinesMarkPath()));
    }
    EXPECT_GT(moved, 0);
}

// A station killed inside its transfer, with part of March's lines in the
// journal: the next entry into the business file names the cut transfer and
// the month whose reports lack lines, before anything reads them; the
// journal window then finishes it, and the entry after that names nothing.
TEST(TransferCut, ATransferKilledInsideItsWritesIsNamedAtTheEntryIntoTheBusinessFile) {
    const QString cutText = QStringLiteral("נקטעה ולא הושלמה");
    bool partly = false;
    for (long k = 1; k < 400 && !partly; ++k) {
        SCOPED_TRACE("killed before call " + std::to_string(k));
        TransferFixture f;
        PrepareMarch(f);
        const QString root = f.book.drive().root();
        CloseSharedFiles();
        QProcess child;
        StartStation(child, root, QString::number(k), "TransferCutChild.EntersMarch");
        ASSERT_TRUE(child.waitForFinished(60000));
        if (child.exitStatus() != QProcess::CrashExit) break;  // past its last call
        OpenTransferFiles();
        partly = DocumentLines() > 0 && DocumentLines() < 4 && ::access(MarkHost().constData(), F_OK) == 0;
        if (!partly) continue;
        CloseSharedFiles();

        // The business file and year entered, as the program enters them.
        f.book.drive().writeFile(QStringLiteral("C:\\kem_win\\numfl"), QByteArray("000124").leftJustified(128, ' '));
        RecHkm hkm;
        std::memset(static_cast<void*>(&hkm), 0, sizeof hkm);
        hkm.ShamHevra.set(QStringLiteral("עסק"));
        f.book.drive().writeFile(QStringLiteral("C:\\kem_win\\0001\\0001.hkm"),
                                 QByteArray(reinterpret_cast<const char*>(&hkm), sizeof hkm));
        f.ui.shown.clear();
        ASSERT_EQ(OpenTikFiles(), TikEntry::Entered);
        const QString told = Told(f.ui, cutText);
        EXPECT_TRUE(told.contains(QStringLiteral("מרץ")) && told.contains(QStringLiteral("דוח מע\"מ")))
            << "the entry names no cut transfer";

        // Finished by the journal window; the next entry names nothing.
        EnterMarch(f.ui);
        ExpectWhole();
        CloseSharedFiles();
        f.ui.shown.clear();
        ASSERT_EQ(OpenTikFiles(), TikEntry::Entered);
        EXPECT_TRUE(Told(f.ui, cutText).isEmpty());
    }
    EXPECT_TRUE(partly) << "no kill left part of the month in the journal";
}

// A station names itself in the transfer's mark as in the journal's run
// mark (blank-free, a field of the mark's line): where the stations share
// one folder, a line naming it is its own; a mark of the earlier form,
// without a station, is still read.
TEST(TransferCut, AMarkNamesItsStationAsTheJournalsRunsDo) {
    TransferFixture f;
    PrepareMarch(f);
    f.book.drive().writeFile(QStringLiteral("C:\\kem_win\\nors"), "x");
    {
        RunPlan plan;
        plan.kind = QStringLiteral("journal-lines");
        plan.station = RunStationName();
        plan.year = gShnatMas;
        plan.month = 3;
        plan.items.push_back(QByteArray(int(sizeof(RecKlt)), '\0'));
        RunMark(JournalRunMarkPath()).begin(plan, gKltFile.count() + 1);
    }
    const QString station = RunMark(JournalRunMarkPath()).unfinished()->plan.station;
    EXPECT_FALSE(station.contains(QLatin1Char(' ')));
    WriteTransferMark({TransferMarkLine{TransferRun{3, false}, 7, station}});
    const TransferMark mark = ReadTransferMark();
    ASSERT_EQ(mark.lines.size(), 1u) << mark.damage.toStdString();
    EXPECT_EQ(mark.lines[0].station, station);
    EXPECT_TRUE(IsOwnTransferLine(mark.lines[0]));
    EXPECT_FALSE(IsOwnTransferLine(TransferMarkLine{TransferRun{3, false}, 7, station + QStringLiteral("0")}));

    f.book.drive().writeFile(TransferMarkPath(), "transfer 3 0\n");
    const TransferMark old = ReadTransferMark();
    ASSERT_EQ(old.lines.size(), 1u) << old.damage.toStdString();
    EXPECT_EQ(old.lines[0], (TransferMarkLine{TransferRun{3, false}, 0, QString()}));

    // A line of this version says that it records its lines first; one
    // with another last word is not of the form.
    WriteTransferMark({TransferMarkLine{TransferRun{3, false}, 7, station, true}});
    EXPECT_EQ(ReadTransferMark().lines, (std::vector<TransferMarkLine>{{TransferRun{3, false}, 7, station, true}}));
    f.book.drive().writeFile(TransferMarkPath(), "transfer 3 0 7 " + station.toUtf8() + " counted2\n");
    EXPECT_FALSE(ReadTransferMark().damage.isEmpty());

    // A month again names the last movement it finished; an ordinary
    // transfer names none, and no movement is not one.
    const TransferMarkLine again{TransferRun{3, true}, 7, station, true, 5};
    WriteTransferMark({again});
    EXPECT_EQ(ReadTransferMark().lines, std::vector<TransferMarkLine>{again});
    for (const QByteArray& bad : {QByteArray("transfer 3 0 7 S counted 5\n"), QByteArray("transfer 3 1 7 S counted 0\n"),
                                  QByteArray("transfer 3 1 7 S counted x\n")}) {
        f.book.drive().writeFile(TransferMarkPath(), bad);
        EXPECT_FALSE(ReadTransferMark().damage.isEmpty()) << bad.toStdString();
    }
}

// ---- What reaches the disk, and in which month ------------------------------------

namespace {

// Beside the drive (outside the folder whose calls are counted): the journal
// and the movements as their last flush left them.
QString FlushedFolder(const QString& root) { return root + QStringLiteral(".flushed"); }
QString JournalHost() { return HostPath(gIndPath + QStringLiteral("klt")); }
QString MovementsHost() { return HostPath(gMismachPath + QStringLiteral("tna")); }

void CopyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString() << " -> " << to.toStdString();
}

// A file's bytes as they stand, read past the calls counted.
QByteArray ReadUncounted(const char* path) {
    const int fd = int(::syscall(SYS_openat, AT_FDCWD, path, O_RDONLY | O_CLOEXEC));
    QByteArray bytes;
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

// The two files a power cut may leave as their last flush left them.
enum class Lost { Journal, Movements };

} // namespace

// The station entering March, killed before the call the parent says; at
// each flush of the journal or the movements, what the disk holds of that
// file from then on is kept beside the drive.
TEST(TransferCutChild, EntersMarchKeepingWhatIsFlushed) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    const QString kept = FlushedFolder(root);
    CountedCalls().seen = [=](const char* call, const char* path, const char*) {
        if (!path || (std::strcmp(call, "fsync") != 0 && std::strcmp(call, "fdatasync") != 0)) return;
        const QByteArray p(path);
        const bool ofJournal = p.endsWith("/000124.klt"), ofMovements = p.endsWith("/000124m.tna");
        if (!ofJournal && !ofMovements) return;
        QFile to(kept + (ofJournal ? QStringLiteral("/klt") : QStringLiteral("/tna")));
        if (to.open(QIODevice::WriteOnly | QIODevice::Truncate)) to.write(ReadUncounted(path));
    };
    // Watched from the start: the journal's and the movements' calls too.
    gWatchedFolder = QFile::encodeName(root) + '/';
    gKillAtStep = StationTag().toLong();
    JournalStation station(root);
    EnterMarch(station.ui);
    gWatchedFolder.clear();
    LeaveCallsCounted(root);
}

// A power cut at each call of March's transfer: the kernel had written back
// everything but what one of the two files took since its last flush (the
// journal's lines, or the movements' marks). The next entry into March
// finds on the disk a state its record describes: every document's lines
// once, none lost.
TEST(TransferCut, APowerCutAtEachCallLosingWhatOneFileHadNotFlushedLeavesEachDocumentOnce) {
    const auto run = [](const QString& root, long killAt) {
        return StationKilledAt(root, killAt, "TransferCutChild.EntersMarchKeepingWhatIsFlushed");
    };
    // The files as prepared are on the disk.
    const auto prepare = [](TransferFixture& f) {
        PrepareMarch(f);
        const QString kept = FlushedFolder(f.book.drive().root());
        QDir().mkpath(kept);
        CopyFile(JournalHost(), kept + QStringLiteral("/klt"));
        CopyFile(MovementsHost(), kept + QStringLiteral("/tna"));
        CloseSharedFiles();
    };
    long calls = 0;
    {
        TransferFixture f;
        prepare(f);
        ASSERT_FALSE(run(f.book.drive().root(), 0));
        calls = CallsCounted(f.book.drive().root());
        ExpectWhole();
        QDir(FlushedFolder(f.book.drive().root())).removeRecursively();
    }
    ASSERT_GT(calls, 10);
    int lostSome = 0;
    for (const Lost lost : {Lost::Journal, Lost::Movements}) {
        for (long k = 1; k <= calls; ++k) {
            SCOPED_TRACE(std::string(lost == Lost::Journal ? "the journal's" : "the movements'") +
                         " unflushed writes lost; killed before call " + std::to_string(k) + " of " +
                         std::to_string(calls));
            TransferFixture f;
            prepare(f);
            const QString root = f.book.drive().root(), kept = FlushedFolder(root);
            ASSERT_TRUE(run(root, k));
            {
                // The power cut: that file as its last flush left it.
                const QString host = lost == Lost::Journal ? JournalHost() : MovementsHost();
                const QString from = kept + (lost == Lost::Journal ? QStringLiteral("/klt") : QStringLiteral("/tna"));
                QFile now(host), flushed(from);
                ASSERT_TRUE(now.open(QIODevice::ReadOnly) && flushed.open(QIODevice::ReadOnly));
                lostSome += now.readAll() != flushed.readAll();
                now.close();
                CopyFile(from, host);
            }
            EnterMarch(f.ui);
            EXPECT_TRUE(Told(f.ui, kCut).isEmpty()) << Told(f.ui, kCut).toStdString();
            ExpectWhole();
            QDir(kept).removeRecursively();
        }
    }
    EXPECT_GT(lostSome, 0) << "no power cut lost anything";
}

// March's documents in the journal, written by a transfer of an earlier
// version that was cut off before it marked them (it recorded nothing), its
// mark then damaged and given up by the repair of damaged files: the next
// transfer knows the lines by their contents and writes none again.
TEST(TransferCut, LinesInTheJournalThatNoRecordCoversAreNotWrittenAgainAfterTheMarksRepair) {
    TransferFixture f;
    PrepareMarch(f);
    {
        // The earlier version's transfer, whole but for the marks.
        OpenTransferFiles();
        f.ui.answer(kMsgYes);
        frmTakTash w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.Load();
    }
    OpenTransferFiles();
    ASSERT_EQ(DocumentLines(), 4);
    for (std::int32_t r = 1; r <= gTnaFile.count(); ++r) {
        RecTna m = f.tna(r);
        m.Transferred.set(QStringLiteral("0"));
        gTnaFile.write(r, m);
    }
    f.book.drive().writeFile(TransferMarkPath(), "transfer 3 0\ntransf");
    const std::vector<YearFileDamage> damage = FindYearFileDamage();
    const auto mark = std::find_if(damage.begin(), damage.end(),
                                   [](const YearFileDamage& d) { return d.path == TransferMarkPath(); });
    ASSERT_NE(mark, damage.end());
    ASSERT_TRUE(mark->fix);
    mark->fix();
    f.ui.shown.clear();
    EnterMarch(f.ui);
    EXPECT_TRUE(Told(f.ui, kCut).isEmpty()) << Told(f.ui, kCut).toStdString();
    ExpectWhole();
}

namespace {

// March entered with the transfer (or, `again`, the month's movements
// transferred again by the day cell's special entry, their lines not in the
// journal) cut by a write of the journal failing once: its `writes`-th line.
// `loaded` is done once the window is on March, before the transfer that is
// cut (of use for the month again only).
void EnterMarchCutAtJournalWrite(TransferFixture& f, int writes, bool again,
                                 const std::function<void()>& loaded = {}) {
    PrepareMarch(f, again);
    CloseSharedFiles();
    OpenTransferFiles();
    const QByteArray journal = QFile::encodeName(JournalHost());
    frmTakTash w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    KeptCountedCalls kept;
    gWatchedFolder = QFile::encodeName(f.book.drive().root()) + '/';
    gReadsMayFail = false;
    int written = 0;
    bool failNext = false;
    CountedCalls().written = [&](const char* path) {
        if (journal == path && ++written == writes) failNext = true;
    };
    CountedCalls().mayFail = [&](const char*) { return std::exchange(failNext, false); };
    gFailErrno = EIO;
    gFailAt = 1;
    gFailSteps = 0;
    gFailed = false;
    CloseSharedFiles(); // opened again, their calls watched
    OpenTransferFiles();
    f.ui.answer(kMsgYes); // go on with March
    w.Load();
    if (loaded) loaded();
    if (::testing::Test::HasFatalFailure()) return;
    if (again) {
        ASSERT_FALSE(gFailed);
        const int last = w.lastRow();
        w.grid()->setTextMatrix(last, w.col(kJcShana), QStringLiteral("9999"));
        w.grid()->setTextMatrix(last, w.col(kJcHodesh), QStringLiteral("99"));
        w.show();
        f.ui.answer(kMsgYes); // every movement of the month again
        TypeInto(w.grid(), last, w.col(kJcYom), QStringLiteral("99"));
    }
    ASSERT_TRUE(gFailed) << "the journal's write was not met";
    gFailAt = 0;
    ASSERT_FALSE(Told(f.ui, kCut).isEmpty());
    w.close();
}

} // namespace

// March's transfer cut between the two lines of the tax invoice/receipt
// 502 (its customer's debit written, its income line not), the user then
// takes April, as the message allows: 502's lines are all written in March
// before March is locked, and April holds nothing of it. The same for the
// month transferred again through the day cell.
TEST(TransferCut, ADocumentCutInsideItsLinesIsFinishedInItsOwnMonthBeforeALaterMonthOpens) {
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "the month transferred again" : "the month's transfer");
        TransferFixture f;
        // 501's line, then 502's first.
        EnterMarchCutAtJournalWrite(f, 3, again);
        if (HasFatalFailure()) return;
        OpenTransferFiles();
        ASSERT_EQ(JournalLinesByReference().value(QStringLiteral("502")), 1);
        f.ui.shown.clear();
        EnterApril(f.ui);
        EXPECT_FALSE(Told(f.ui, QStringLiteral("נרשמו כעת בחודש מרץ")).isEmpty()) << "the user is not told";
        EXPECT_TRUE(Told(f.ui, kCut).isEmpty()) << Told(f.ui, kCut).toStdString();
        ExpectWhole();
        gMamFile.read(4, gRecMam);
        const std::int32_t aprilFirst = gRecMam.monthFirstRecord();
        ASSERT_GE(aprilFirst, 2);
        double march = 0;
        for (std::int32_t n = 1; n <= gKltFile.count(); ++n) {
            RecKlt r;
            gKltFile.read(n, r);
            const QString ref = r.asmachta.trimmed();
            if (ref == QStringLiteral("502")) {
                EXPECT_LT(n, aprilFirst) << "a line of 502 in April";
                EXPECT_EQ(r.chodesh, 3);
            }
            if (n < aprilFirst && ref == QStringLiteral("502"))
                march += (r.dbcr.str() == QStringLiteral("ח") ? 1 : -1) * r.schoomkollelmam;
        }
        // The customer's debit and the income with its VAT: 502 balances in March.
        EXPECT_NEAR(march, 0, 0.005);
    }
}

// March's transfer cut inside 502, then its record of lines torn as a torn
// write leaves it (a seal that does not match): the entry tells the repair,
// never that the transfer finishes by itself, and transfers nothing; the
// damaged-files check names the record with its repair; after the repair
// the transfer writes each movement's lines once.
TEST(TransferCut, ATornRecordOfTheTransfersLinesIsNamedWithItsRepairAndEachMovementIsThenWrittenOnce) {
    TransferFixture f;
    EnterMarchCutAtJournalWrite(f, 3, false);
    if (HasFatalFailure()) return;
    OpenTransferFiles();
    const int before = DocumentLines();
    ASSERT_TRUE(RunMark::HasUnfinished(TransferLinesMarkPath()));
    {
        QFile record(HostPath(TransferLinesMarkPath()));
        ASSERT_TRUE(record.open(QIODevice::ReadWrite));
        ASSERT_TRUE(record.seek(40));
        char c = 0;
        ASSERT_TRUE(record.getChar(&c));
        ASSERT_TRUE(record.seek(40));
        ASSERT_TRUE(record.putChar(char(c ^ 0x5a)));
    }
    f.ui.shown.clear();
    EnterMarch(f.ui);
    const QString told = Told(f.ui, QStringLiteral("רישום שורות ההעברה אינו תקין"));
    EXPECT_TRUE(told.contains(QStringLiteral("בדיקה ותיקון קבצים פגומים"))) << told.toStdString();
    for (const MsgBoxRequest& box : f.ui.shown)
        EXPECT_FALSE(box.text.contains(QStringLiteral("תושלם מעצמה"))) << box.text.toStdString();
    OpenTransferFiles();
    EXPECT_EQ(DocumentLines(), before);

    const std::vector<YearFileDamage> damage = FindYearFileDamage();
    const auto record = std::find_if(damage.begin(), damage.end(),
                                     [](const YearFileDamage& d) { return d.path == TransferLinesMarkPath(); });
    ASSERT_NE(record, damage.end()) << "the damaged-files check does not name the record";
    EXPECT_TRUE(record->repair.contains(QStringLiteral("לפי תוכנן"))) << record->repair.toStdString();
    ASSERT_TRUE(record->fix);
    record->fix();
    EXPECT_TRUE(FindYearFileDamage().empty());
    f.ui.shown.clear();
    EnterMarch(f.ui);
    EXPECT_TRUE(Told(f.ui, kCut).isEmpty()) << Told(f.ui, kCut).toStdString();
    ExpectWhole();
}

// ---- A transfer whose work is done is told done ------------------------------------

namespace {

const QString kCutAtEntry = QStringLiteral("נקטעה ולא הושלמה");

bool MarkThere() { return ::access(MarkHost().constData(), F_OK) == 0; }

// Every line of March's documents in the journal, every movement marked,
// and no record of transfer lines left unsettled.
bool TransferDone() {
    OpenTransferFiles();
    const QHash<QString, int> lines = JournalLinesByReference();
    for (auto it = kLines.begin(); it != kLines.end(); ++it)
        if (lines.value(it.key()) != it.value()) return false;
    return DocumentLines() == 4 && Marked() == kMovements && !RunMark::HasUnfinished(TransferLinesMarkPath());
}

// The business file and year entered, as the program enters them; what it
// tells is in f.ui.shown.
void EnterBusinessFile(TransferFixture& f) {
    CloseSharedFiles();
    f.book.drive().writeFile(QStringLiteral("C:\\kem_win\\numfl"), QByteArray("000124").leftJustified(128, ' '));
    RecHkm hkm;
    std::memset(static_cast<void*>(&hkm), 0, sizeof hkm);
    hkm.ShamHevra.set(QStringLiteral("עסק"));
    f.book.drive().writeFile(QStringLiteral("C:\\kem_win\\0001\\0001.hkm"),
                             QByteArray(reinterpret_cast<const char*>(&hkm), sizeof hkm));
    f.ui.shown.clear();
    ASSERT_EQ(OpenTikFiles(), TikEntry::Entered);
}

// Station tt01, with a folder of its own (its own transfer mark there).
void BeStationTt01() {
    const QString own = QStringLiteral("C:\\kem_win\\tt01\\");
    QDir().mkpath(HostPath(own));
    SetCurrentFolder(own);
}

} // namespace

// A station killed before each call of its entry into March: the next entry
// into the business file names a cut transfer exactly when its work is not
// done (a line missing, a movement unmarked, a record of lines unsettled);
// one killed after its last write (the record settled, the mark not yet
// removed) is let go silently.
TEST(TransferCut, TheEntryTellsACutTransferOnlyWhileItsWorkIsNotDone) {
    const auto run = [](const QString& root, long killAt) {
        return StationKilledAt(root, killAt, "TransferCutChild.EntersMarch");
    };
    long calls = 0;
    {
        TransferFixture f;
        PrepareMarch(f);
        CloseSharedFiles();
        ASSERT_FALSE(run(f.book.drive().root(), 0));
        calls = CallsCounted(f.book.drive().root());
    }
    ASSERT_GT(calls, 20);
    int doneMarked = 0, toldCut = 0;
    for (long k = 1; k <= calls; ++k) {
        SCOPED_TRACE("killed before call " + std::to_string(k) + " of " + std::to_string(calls));
        TransferFixture f;
        PrepareMarch(f);
        CloseSharedFiles();
        ASSERT_TRUE(run(f.book.drive().root(), k));
        const bool marked = MarkThere(), done = TransferDone();
        doneMarked += marked && done;
        EnterBusinessFile(f);
        if (HasFatalFailure()) return;
        const bool told = !Told(f.ui, kCutAtEntry).isEmpty();
        toldCut += told;
        EXPECT_EQ(told, marked && !done) << (marked ? "the mark is there" : "no mark");
        if (done) EXPECT_FALSE(MarkThere()) << "a mark of a transfer done is left";
        else EXPECT_EQ(MarkThere(), marked);
    }
    EXPECT_GT(doneMarked, 0) << "no kill came after the transfer's last write";
    EXPECT_GT(toldCut, 0);
}

// The transfer's end removes its mark, and that removal is on the disk
// (its folder flushed) when the transfer is done. A power cut that brought
// the mark back anyway (one just after the removal) is let go at the next
// entry, told nothing.
TEST(TransferCut, TheMarksRemovalIsFlushedAndAMarkBroughtBackByAPowerCutIsToldNothing) {
    TransferFixture f;
    PrepareMarch(f);
    CloseSharedFiles();
    const QString folder = QDir(QFileInfo(HostPath(TransferMarkPath())).path()).canonicalPath();
    ASSERT_FALSE(folder.isEmpty());
    const QByteArray folderHost = QFile::encodeName(folder), mark = MarkHost();
    QByteArray lastText;
    bool flushedGone = false, seenThere = false;
    {
        KeptCountedCalls kept;
        gWatchedFolder = QFile::encodeName(f.book.drive().root()) + '/';
        CountedCalls().seen = [&](const char* call, const char* path, const char*) {
            const QByteArray now = ReadUncounted(mark.constData());
            if (!now.isEmpty()) {
                lastText = now;
                seenThere = true;
                flushedGone = false;
            } else if (path && std::strcmp(call, "fsync") == 0 && folderHost == path) {
                flushedGone = true;
            }
        };
        EnterMarch(f.ui);
    }
    ASSERT_TRUE(seenThere) << "the transfer left no mark while it ran";
    ExpectWhole();
    EXPECT_TRUE(flushedGone) << "the mark's removal was not flushed in its folder";

    // The power cut just after the removal: the mark is back.
    f.book.drive().writeFile(TransferMarkPath(), lastText);
    EnterBusinessFile(f);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Told(f.ui, kCutAtEntry).isEmpty()) << Told(f.ui, kCutAtEntry).toStdString();
    EXPECT_FALSE(MarkThere());
}

// A transfer done but for its mark, the last marks of the movements still
// the kernel's (its station killed just then): the entry lets the mark go
// only once the movements are flushed.
TEST(TransferCut, AMarkOfATransferDoneGoesAtTheEntryOnlyOnceTheMovementsAreFlushed) {
    TransferFixture f;
    PrepareMarch(f);
    EnterMarch(f.ui);
    ExpectWhole();
    const QByteArray movements = QFile::encodeName(MovementsHost()), mark = MarkHost();
    f.book.drive().writeFile(TransferMarkPath(),
                             "transfer 3 0 3 " + RunStationName().toUtf8() + " counted\n");
    bool unflushed = false, removed = false, unflushedAtRemoval = false;
    {
        KeptCountedCalls kept;
        gWatchedFolder = QFile::encodeName(f.book.drive().root()) + '/';
        CountedCalls().written = [&](const char* path) {
            if (movements == path) unflushed = true;
        };
        CountedCalls().seen = [&](const char* call, const char* path, const char*) {
            if (path && movements == path && (std::strcmp(call, "fsync") == 0 || std::strcmp(call, "fdatasync") == 0))
                unflushed = false;
        };
        CountedCalls().refuseUnlink = [&](const char* path) {
            if (mark == path) {
                removed = true;
                unflushedAtRemoval = unflushed;
            }
            return 0;
        };
        // The killed station's last mark, written again as it wrote it.
        CloseSharedFiles();
        OpenTransferFiles();
        gTnaFile.write(kMovements, f.tna(kMovements));
        ASSERT_TRUE(unflushed);
        EnterBusinessFile(f);
    }
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Told(f.ui, kCutAtEntry).isEmpty()) << Told(f.ui, kCutAtEntry).toStdString();
    EXPECT_TRUE(removed) << "the mark was not let go";
    EXPECT_FALSE(unflushedAtRemoval) << "the mark went before the movements were flushed";
}

// Station tt01 entering March: a station with a folder of its own.
TEST(TransferCutChild, EntersMarchAsTt01) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    JournalStation station(root);
    BeStationTt01();
    EnterMarch(station.ui);
    EXPECT_TRUE(Told(station.ui, kCut).isEmpty()) << Told(station.ui, kCut).toStdString();
}

// This station's transfer of March cut inside 502, then finished by
// station tt01 (its record of lines and the movements left) while this one
// works in the business file (its numfl and its lock of the file held),
// which leaves it this station's mark: the next entry of this station into
// the business file tells nothing, and lets its mark go.
TEST(TransferCut, ATransferFinishedByAnotherStationIsNotToldCutAtTheEntry) {
    TransferFixture f;
    EnterMarchCutAtJournalWrite(f, 3, false);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(MarkThere());
    CloseSharedFiles();
    f.book.drive().writeFile(QStringLiteral("C:\\kem_win\\numfl"), QByteArray("000124").leftJustified(128, ' '));
    ASSERT_EQ(LockNumfl(), 0);
    ASSERT_TRUE(HoldTikWorkLock(gTikNumber).held());
    RunStation(f.book.drive().root(), QStringLiteral("tt01"), "TransferCutChild.EntersMarchAsTt01");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(TransferDone());
    ASSERT_TRUE(MarkThere());
    EnterBusinessFile(f);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Told(f.ui, kCutAtEntry).isEmpty()) << Told(f.ui, kCutAtEntry).toStdString();
    EXPECT_FALSE(MarkThere());
    ExpectWhole();
}

// Station tt01 entering March and transferring its movements again (the
// day cell's special entry).
TEST(TransferCutChild, TransfersMarchAgainAsTt01) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    JournalStation station(root);
    BeStationTt01();
    OpenTransferFiles();
    station.ui.answer(kMsgYes); // go on with March
    frmTakTash w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.Load();
    const int last = w.lastRow();
    w.grid()->setTextMatrix(last, w.col(kJcShana), QStringLiteral("9999"));
    w.grid()->setTextMatrix(last, w.col(kJcHodesh), QStringLiteral("99"));
    w.show();
    station.ui.answer(kMsgYes); // every movement of the month again
    TypeInto(w.grid(), last, w.col(kJcYom), QStringLiteral("99"));
    w.close();
    EXPECT_TRUE(Told(station.ui, kCut).isEmpty()) << Told(station.ui, kCut).toStdString();
}

// This station's month again of March cut inside 502, then done again by
// station tt01 while this one works in the business file: the journal holds
// every line of March's documents, and this station's next entry tells
// nothing of a cut and lets its mark go. Its mark's line names an earlier
// movement it finished, or none.
TEST(TransferCut, AMonthAgainDoneAgainByAnotherStationIsNotToldCutAtTheEntry) {
    RegisterJournalWindows();
    TransferFixture f;
    EnterMarchCutAtJournalWrite(f, 3, true);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(MarkThere());
    CloseSharedFiles();
    f.book.drive().writeFile(QStringLiteral("C:\\kem_win\\numfl"), QByteArray("000124").leftJustified(128, ' '));
    ASSERT_EQ(LockNumfl(), 0);
    ASSERT_TRUE(HoldTikWorkLock(gTikNumber).held());
    RunStation(f.book.drive().root(), QStringLiteral("tt01"), "TransferCutChild.TransfersMarchAgainAsTt01");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(TransferDone());
    ASSERT_TRUE(MarkThere());
    EnterBusinessFile(f);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Told(f.ui, kCutAtEntry).isEmpty()) << Told(f.ui, kCutAtEntry).toStdString();
    EXPECT_FALSE(MarkThere());
    ExpectWhole();
}

// The same month again cut, its lines not done by anyone since: the entry
// still names it.
TEST(TransferCut, AMonthAgainCutAndNotDoneIsToldAtTheEntry) {
    RegisterJournalWindows();
    TransferFixture f;
    EnterMarchCutAtJournalWrite(f, 3, true);
    if (HasFatalFailure()) return;
    ASSERT_FALSE(TransferDone());
    EnterBusinessFile(f);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(Told(f.ui, kCutAtEntry).isEmpty());
    EXPECT_TRUE(MarkThere());
}

// ---- A torn record of lines at the change of month -----------------------------------

// March's transfer cut inside 502, its record of lines then torn: choosing
// April is refused with the repair named, and April is not opened; after
// the repair, March's entry writes 502's missing line in March, and April
// then opens with nothing of 502.
TEST(TransferCut, ATornRecordOfLinesKeepsTheEntryMonthUntilItsRepair) {
    TransferFixture f;
    EnterMarchCutAtJournalWrite(f, 3, false);
    if (HasFatalFailure()) return;
    OpenTransferFiles();
    ASSERT_EQ(JournalLinesByReference().value(QStringLiteral("502")), 1);
    {
        QFile record(HostPath(TransferLinesMarkPath()));
        ASSERT_TRUE(record.open(QIODevice::ReadWrite));
        ASSERT_TRUE(record.seek(40));
        char c = 0;
        ASSERT_TRUE(record.getChar(&c));
        ASSERT_TRUE(record.seek(40));
        ASSERT_TRUE(record.putChar(char(c ^ 0x5a)));
    }
    f.ui.shown.clear();
    {
        OpenTransferFiles();
        f.ui.answer(kMsgNo);  // not March
        f.ui.answer(kMsgYes); // a new month
        frmTakTash w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.Load();
        w.lstHodeshKlitaClick(0);
        EXPECT_NE(gKlitaMonth, 4);
        EXPECT_EQ(gToMonth, 3);
    }
    const QString told = Told(f.ui, QStringLiteral("חודש הקליטה לא הוחלף"));
    EXPECT_TRUE(told.contains(QStringLiteral("שרות - בדיקה ותיקון קבצים פגומים"))) << told.toStdString();
    gMamFile.read(4, gRecMam);
    EXPECT_LT(gRecMam.monthFirstRecord(), 1) << "April was opened";

    const std::vector<YearFileDamage> damage = FindYearFileDamage();
    const auto record = std::find_if(damage.begin(), damage.end(),
                                     [](const YearFileDamage& d) { return d.path == TransferLinesMarkPath(); });
    ASSERT_NE(record, damage.end());
    ASSERT_TRUE(record->fix);
    record->fix();
    f.ui.shown.clear();
    EnterMarch(f.ui);
    ExpectWhole();
    EnterApril(f.ui);
    OpenTransferFiles();
    for (std::int32_t n = 1; n <= gKltFile.count(); ++n) {
        RecKlt r;
        gKltFile.read(n, r);
        if (r.asmachta.trimmed() == QStringLiteral("502")) EXPECT_EQ(r.chodesh, 3) << "record " << n;
    }
}

// ---- What the suite must not let through ------------------------------------------

// No record of a group's lines is settled while the movements file holds
// marks not yet flushed: at each flush of the record, a record settled finds
// every write of the movements flushed since. The transfer's own groups, and
// the lines of a transfer cut inside 502 finished at the next entry.
TEST(TransferCut, NoRecordOfLinesIsSettledBeforeTheMarksItCoversAreFlushed) {
    for (const bool redo : {false, true}) {
        SCOPED_TRACE(redo ? "a cut transfer's lines finished" : "the transfer's own groups");
        TransferFixture f;
        if (redo) {
            EnterMarchCutAtJournalWrite(f, 3, false);
            if (HasFatalFailure()) return;
        } else {
            PrepareMarch(f);
        }
        CloseSharedFiles();
        const QByteArray movements = QFile::encodeName(MovementsHost());
        const QByteArray record = QFile::encodeName(HostPath(TransferLinesMarkPath()));
        int settles = 0, settledUnflushed = 0;
        bool unflushed = false;
        {
            KeptCountedCalls kept;
            gWatchedFolder = QFile::encodeName(f.book.drive().root()) + '/';
            CountedCalls().written = [&](const char* path) {
                if (movements == path) unflushed = true;
            };
            CountedCalls().seen = [&](const char* call, const char* path, const char*) {
                if (!path || (std::strcmp(call, "fsync") != 0 && std::strcmp(call, "fdatasync") != 0)) return;
                if (movements == path) unflushed = false;
                if (record != path) return;
                // The record as written now, read past the calls counted.
                const QByteArray watched = std::exchange(gWatchedFolder, QByteArray());
                const bool settled = !RunMark::HasUnfinished(TransferLinesMarkPath());
                gWatchedFolder = watched;
                if (!settled) return;
                ++settles;
                settledUnflushed += unflushed;
            };
            EnterMarch(f.ui);
        }
        EXPECT_GT(settles, 0);
        EXPECT_EQ(settledUnflushed, 0) << "a record was settled before the movements' marks were flushed";
        ExpectWhole();
    }
}

// Station tt01: opens April (not March, a new month) while the other
// station's window is on March and, its window left on April, told "go",
// transfers April's movements again (the day cell's special entry); what it
// was told then is left in the file "told.<tag>".
TEST(TransferCutChild, OpensAprilAndTransfersItAgain) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    JournalStation station(root);
    BeStationTt01();
    OpenTransferFiles();
    station.ui.answer(kMsgNo);  // not March
    station.ui.answer(kMsgYes); // a new month
    frmTakTash w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.Load();
    w.lstHodeshKlitaClick(0);
    ASSERT_EQ(gKlitaMonth, 4);
    WaitForOtherStation();
    station.ui.shown.clear();
    const int last = w.lastRow();
    w.grid()->setTextMatrix(last, w.col(kJcShana), QStringLiteral("9999"));
    w.grid()->setTextMatrix(last, w.col(kJcHodesh), QStringLiteral("99"));
    w.show();
    station.ui.answer(kMsgYes); // every movement of the month again
    TypeInto(w.grid(), last, w.col(kJcYom), QStringLiteral("99"));
    w.close();
    QFile out(root + QStringLiteral("/told.") + StationTag());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    for (const MsgBoxRequest& box : station.ui.shown) out.write(box.text.toUtf8() + "\n----\n");
}

// This station's window on March, another station then opens April; this
// station's month again is cut inside 502 (its customer's debit written,
// its income line not). The other station's transfer in April (its window
// still on April) meets the record of March's lines: it writes none of them
// into April, and says so.
TEST(TransferCut, LinesCutInAMonthAreNotFinishedInTheNextMonthAnotherStationOpened) {
    TransferFixture f;
    const QString root = f.book.drive().root();
    QProcess other;
    EnterMarchCutAtJournalWrite(f, 3, true, [&] {
        StartStation(other, root, QStringLiteral("B"), "TransferCutChild.OpensAprilAndTransfersItAgain");
        if (HasFatalFailure()) return;
        const QString ready = root + QStringLiteral("/ready.B");
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(ready) || HasEnded(other); }, 60000) &&
                    QFile::exists(ready))
            << other.readAll().toStdString();
    });
    if (HasFatalFailure()) return;
    OpenTransferFiles();
    ASSERT_EQ(JournalLinesByReference().value(QStringLiteral("502")), 1);
    ASSERT_TRUE(RunMark::HasUnfinished(TransferLinesMarkPath()));
    CloseSharedFiles();
    QFile(root + QStringLiteral("/go")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(other.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(other.readAll());
    ASSERT_TRUE(other.exitStatus() == QProcess::NormalExit && other.exitCode() == 0 &&
                out.contains(QStringLiteral("[  PASSED  ] 1 test")))
        << out.toStdString();
    QFile toldFile(root + QStringLiteral("/told.B"));
    ASSERT_TRUE(toldFile.open(QIODevice::ReadOnly));
    const QString told = QString::fromUtf8(toldFile.readAll());
    EXPECT_TRUE(told.contains(QStringLiteral("לא יירשמו בחודש אפריל"))) << told.toStdString();

    OpenTransferFiles();
    EXPECT_EQ(JournalLinesByReference().value(QStringLiteral("502")), 1) << "502's missing line was written";
    for (std::int32_t n = 1; n <= gKltFile.count(); ++n) {
        RecKlt r;
        gKltFile.read(n, r);
        if (r.asmachta.trimmed() == QStringLiteral("502")) EXPECT_EQ(r.chodesh, 3) << "a line of 502 in April";
    }
}

// ---- A cut transfer is the business file's: every station hears of it --------------

namespace {

const QString kStationOne = QStringLiteral("תחנה מספר 1 (C:\\kem_win)");

// The window on March, its movements then transferred again (the day
// cell's special entry).
void TransferMarchAgain(ScriptedInteraction& ui) {
    OpenTransferFiles();
    ui.answer(kMsgYes); // go on with March
    frmTakTash w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.Load();
    const int last = w.lastRow();
    w.grid()->setTextMatrix(last, w.col(kJcShana), QStringLiteral("9999"));
    w.grid()->setTextMatrix(last, w.col(kJcHodesh), QStringLiteral("99"));
    w.show();
    ui.answer(kMsgYes); // every movement of the month again
    TypeInto(w.grid(), last, w.col(kJcYom), QStringLiteral("99"));
    w.close();
}

// The business file and year entered by station tt01 as the program enters
// them (its own numfl); what it tells is in f.ui.shown.
void EnterBusinessFileAsTt01(TransferFixture& f) {
    CloseSharedFiles();
    BeStationTt01();
    f.book.drive().writeFile(QStringLiteral("C:\\kem_win\\tt01\\numfl"), QByteArray("000124").leftJustified(128, ' '));
    RecHkm hkm;
    std::memset(static_cast<void*>(&hkm), 0, sizeof hkm);
    hkm.ShamHevra.set(QStringLiteral("עסק"));
    f.book.drive().writeFile(QStringLiteral("C:\\kem_win\\0001\\0001.hkm"),
                             QByteArray(reinterpret_cast<const char*>(&hkm), sizeof hkm));
    f.ui.shown.clear();
    ASSERT_EQ(OpenTikFiles(), TikEntry::Entered);
}

// What the VAT report's window tells as it opens.
QString ToldByTheVatReport(ScriptedInteraction& ui) {
    ui.shown.clear();
    QPointer<frmHdpMam> w(frmHdpMam::ShowHdpMam());
    const QString told = Told(ui, kCutAtEntry);
    delete w.data();
    return told;
}

// No document's lines in the journal more than once.
void ExpectNoDocumentTwice() {
    OpenTransferFiles();
    const QHash<QString, int> lines = JournalLinesByReference();
    for (auto it = kLines.begin(); it != kLines.end(); ++it)
        EXPECT_LE(lines.value(it.key()), it.value()) << "document " << it.key().toStdString();
}

QString KeptFlushes(const QString& root) { return root + QStringLiteral(".kept"); }

} // namespace

// Station 1 transferring March again, killed before the call the parent says
// as the power goes: what its calls flushed is kept beside the drive.
TEST(TransferCutChild, TransfersMarchAgainUntilThePowerGoes) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    KeepWhatIsFlushed(KeptFlushes(root));
    gWatchedFolder = QFile::encodeName(root) + '/';
    gKillAtStep = StationTag().toLong();
    JournalStation station(root);
    TransferMarchAgain(station.ui);
    gWatchedFolder.clear();
    LeaveCallsCounted(root);
}

// March transferred again at station 1, the power cut at each of its calls:
// another station (tt01) is told at its entry into the business file and as
// its VAT report opens that March's transfer was cut at station 1 while its
// work is not done, and its opening of March finishes it whole; one never
// begun (no mark on the disk) wrote nothing. No document is written twice.
TEST(TransferCut, AMonthAgainPowerCutAtEachCallIsToldAtAnotherStationWhichFinishesItWhole) {
    const auto run = [](const QString& root, long killAt) {
        return StationKilledAt(root, killAt, "TransferCutChild.TransfersMarchAgainUntilThePowerGoes");
    };
    long calls = 0;
    {
        TransferFixture f;
        PrepareMarch(f, true);
        CloseSharedFiles();
        const QString root = f.book.drive().root();
        const PowerCut cut(root, KeptFlushes(root));
        ASSERT_FALSE(run(root, 0));
        calls = CallsCounted(root);
        ExpectWhole();
        QDir(KeptFlushes(root)).removeRecursively();
    }
    ASSERT_GT(calls, 10);
    int beforeAnyLine = 0, toldCut = 0;
    for (long k = 1; k <= calls; ++k) {
        SCOPED_TRACE("the power cut before call " + std::to_string(k) + " of " + std::to_string(calls));
        TransferFixture f;
        PrepareMarch(f, true);
        CloseSharedFiles();
        const QString root = f.book.drive().root();
        {
            const PowerCut cut(root, KeptFlushes(root));
            ASSERT_TRUE(run(root, k));
            cut.cut();
        }
        QDir(KeptFlushes(root)).removeRecursively();
        const bool marked = MarkThere();
        const bool done = TransferDone();
        beforeAnyLine += marked && DocumentLines() == 0;
        ExpectNoDocumentTwice();

        // Station tt01 enters the business file, then opens the VAT report.
        EnterBusinessFileAsTt01(f);
        if (HasFatalFailure()) return;
        const QString atEntry = Told(f.ui, kCutAtEntry);
        EXPECT_EQ(!atEntry.isEmpty(), marked && !done) << atEntry.toStdString();
        if (!atEntry.isEmpty()) {
            ++toldCut;
            EXPECT_TRUE(atEntry.contains(QStringLiteral("מרץ")) && atEntry.contains(kStationOne) &&
                        atEntry.contains(QStringLiteral("דוח מע\"מ")))
                << atEntry.toStdString();
        }
        const QString atReport = ToldByTheVatReport(f.ui);
        EXPECT_EQ(!atReport.isEmpty(), marked && !done) << atReport.toStdString();
        if (!atReport.isEmpty()) {
            EXPECT_TRUE(atReport.contains(kStationOne)) << atReport.toStdString();
        }

        // Its opening of March finishes it; nothing is told after that.
        EnterMarch(f.ui);
        EXPECT_TRUE(Told(f.ui, kCut).isEmpty()) << Told(f.ui, kCut).toStdString();
        if (marked) {
            ExpectWhole();
        } else {
            // Never begun: all or nothing of it, as it was asked.
            OpenTransferFiles();
            EXPECT_TRUE(DocumentLines() == 0 || DocumentLines() == 4) << DocumentLines();
            ExpectNoDocumentTwice();
        }
        EXPECT_TRUE(ToldByTheVatReport(f.ui).isEmpty());
        CloseSharedFiles();
        SetCurrentFolder(QStringLiteral("C:\\kem_win\\"));
    }
    EXPECT_GT(beforeAnyLine, 0) << "no power cut came before the transfer's first line";
    EXPECT_GT(toldCut, 0);
}

// Stations tt01 and tt02 ("A", "B") opening March together.
TEST(TransferCutChild, EntersMarchWithAnotherStation) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    JournalStation station(root);
    const QString own = StationTag() == QStringLiteral("A") ? QStringLiteral("C:\\kem_win\\tt01\\")
                                                            : QStringLiteral("C:\\kem_win\\tt02\\");
    QDir().mkpath(HostPath(own));
    SetCurrentFolder(own);
    OpenTransferFiles();
    WaitForOtherStation();
    EnterMarch(station.ui);
    EXPECT_TRUE(Told(station.ui, kCut).isEmpty()) << Told(station.ui, kCut).toStdString();
}

// Station 1's month again of March cut before its first line, station 1 then
// gone: tt01 and tt02 open March at the same time, each able to finish it.
// They finish it once between them: every document's lines once.
TEST(TransferCut, TwoStationsFinishingACutMonthAgainTogetherWriteEachLineOnce) {
    TransferFixture f;
    EnterMarchCutAtJournalWrite(f, 1, true);
    if (HasFatalFailure()) return;
    OpenTransferFiles();
    ASSERT_EQ(DocumentLines(), 0);
    ASSERT_TRUE(MarkThere());
    CloseSharedFiles();
    RunTwoStations(f.book.drive().root(), "TransferCutChild.EntersMarchWithAnotherStation");
    if (HasFatalFailure()) return;
    ExpectWhole();
}

// Station 1 at work in the business file (its program runs: its numfl held,
// naming the file): its month again of March cut by the first write of the
// record of its lines failing (the disk full: no line written, none
// recorded), it says so in the file "cut" and works on; told "again" it
// opens March once more.
TEST(TransferCutChild, CutsMarchAgainAndWorksOn) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    JournalStation station(root);
    QFile running(HostPath(QStringLiteral("C:\\kem_win\\numfl")));
    ASSERT_TRUE(running.open(QIODevice::ReadWrite));
    running.write(QByteArray("000124").leftJustified(128, ' '));
    running.flush();
    ASSERT_EQ(::flock(running.handle(), LOCK_EX | LOCK_NB), 0);
    CloseSharedFiles();  // opened again by the window, their calls watched
    ASSERT_TRUE(HoldTikWorkLock(gTikNumber).held());
    {
        KeptCountedCalls kept;
        gWatchedFolder = QFile::encodeName(root) + '/';
        gReadsMayFail = false;
        const QByteArray record = QFile::encodeName(HostPath(TransferLinesMarkPath()));
        bool failNext = false;
        CountedCalls().written = [&](const char* path) {
            if (record == path && ::access(MarkHost().constData(), F_OK) == 0) failNext = true;
        };
        CountedCalls().mayFail = [&](const char*) { return std::exchange(failNext, false); };
        gFailErrno = ENOSPC;
        gFailAt = 1;
        gFailSteps = 0;
        gFailed = false;
        TransferMarchAgain(station.ui);
        ASSERT_TRUE(gFailed);
        gFailAt = 0;
    }
    QFile(root + QStringLiteral("/cut")).open(QIODevice::WriteOnly);
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(root + QStringLiteral("/again")) && t.elapsed() < 60000) QThread::msleep(2);
    station.ui.shown.clear();
    EnterMarch(station.ui);
    EXPECT_TRUE(Told(station.ui, kCut).isEmpty()) << Told(station.ui, kCut).toStdString();
    ReleaseTikWorkLock();
}

// A month again cut at station 1 while it goes on working in the business
// file is its own: station tt01 is told at its entry and in its March that
// station 1 works in the file and finishes it, and its own opening of March
// leaves it (the movements are marked transferred: nothing of it is
// written); station 1's next opening of March finishes it, and tt01 is told
// nothing after that. Cut again, and station 1 gone (killed), tt01's opening
// of March finishes it.
TEST(TransferCut, AMonthAgainCutAtAStationAtWorkIsItsOwnAndToldAtTheOthers) {
    TransferFixture f;
    PrepareMarch(f, true);
    CloseSharedFiles();
    const QString root = f.book.drive().root();
    const auto waitFor = [&](const QString& name, QProcess& a) {
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(root + u'/' + name) && a.state() != QProcess::NotRunning && t.elapsed() < 60000)
            QThread::msleep(2);
        return QFile::exists(root + u'/' + name);
    };
    {
        QProcess a;
        StartStation(a, root, QStringLiteral("1"), "TransferCutChild.CutsMarchAgainAndWorksOn");
        ASSERT_TRUE(waitFor(QStringLiteral("cut"), a)) << a.readAll().toStdString();
        EnterBusinessFileAsTt01(f);
        if (HasFatalFailure()) return;
        const QString atEntry = Told(f.ui, kCutAtEntry);
        EXPECT_TRUE(atEntry.contains(kStationOne) && atEntry.contains(QStringLiteral("עובדת כעת בתיק")))
            << atEntry.toStdString();
        f.ui.shown.clear();
        EnterMarch(f.ui);
        const QString inMarch = Told(f.ui, kCutAtEntry);
        EXPECT_TRUE(inMarch.contains(kStationOne) && inMarch.contains(QStringLiteral("עובדת כעת בתיק")))
            << inMarch.toStdString();
        OpenTransferFiles();
        EXPECT_EQ(DocumentLines(), 0) << "the other station's transfer was finished while it works";
        EXPECT_TRUE(MarkThere());
        CloseSharedFiles();
        QFile(root + QStringLiteral("/again")).open(QIODevice::WriteOnly);
        ASSERT_TRUE(a.waitForFinished(60000));
        ASSERT_EQ(a.exitCode(), 0) << a.readAll().toStdString();
        ExpectWhole();
        EnterBusinessFileAsTt01(f);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(Told(f.ui, kCutAtEntry).isEmpty()) << Told(f.ui, kCutAtEntry).toStdString();
        CloseSharedFiles();
        SetCurrentFolder(QStringLiteral("C:\\kem_win\\"));
    }
    // Its lines taken out again, the movements still marked; cut, and gone.
    QFile::remove(root + QStringLiteral("/cut"));
    QFile::remove(root + QStringLiteral("/again"));
    OpenTransferFiles();
    gKltFile.truncate(1);
    CloseSharedFiles();
    {
        QProcess a;
        StartStation(a, root, QStringLiteral("1"), "TransferCutChild.CutsMarchAgainAndWorksOn");
        ASSERT_TRUE(waitFor(QStringLiteral("cut"), a)) << a.readAll().toStdString();
        ::kill(pid_t(a.processId()), SIGKILL);
        ASSERT_TRUE(a.waitForFinished(30000));
    }
    ASSERT_TRUE(MarkThere());
    EnterBusinessFileAsTt01(f);
    if (HasFatalFailure()) return;
    const QString atEntry = Told(f.ui, kCutAtEntry);
    EXPECT_TRUE(atEntry.contains(kStationOne) && !atEntry.contains(QStringLiteral("עובדת כעת בתיק")))
        << atEntry.toStdString();
    EnterMarch(f.ui);
    ExpectWhole();
}

// A station upgraded with a mark an earlier version left in its own folder
// (March transferred again and cut, its lines not in the journal): its entry
// moves the mark into the business file's, once even when a power cut had
// left it in both, and tells it; station tt01 then hears of it at its
// entry, and its opening of March finishes it whole.
TEST(TransferCut, AnEarlierVersionsMarkInTheStationsFolderIsHeardAtEveryStation) {
    TransferFixture f;
    PrepareMarch(f, true);
    const QString old = StationTransferMarkPath();
    ASSERT_NE(old, TransferMarkPath());
    f.book.drive().writeFile(old, "transfer 3 1 3 earlier-host:41 counted\n");
    // The move cut by a power cut before the old one went.
    f.book.drive().writeFile(TransferMarkPath(), "transfer 3 1 3 earlier-host:41 counted 0 1\n");
    EnterBusinessFile(f);
    if (HasFatalFailure()) return;
    const QString atEntry = Told(f.ui, kCutAtEntry);
    EXPECT_TRUE(atEntry.contains(QStringLiteral("מרץ"))) << atEntry.toStdString();
    EXPECT_FALSE(QFile::exists(HostPath(old)));
    const TransferMark moved = ReadTransferMark();
    ASSERT_EQ(moved.lines.size(), 1u) << moved.damage.toStdString();
    EXPECT_EQ(moved.lines[0].run, (TransferRun{3, true}));
    EXPECT_EQ(moved.lines[0].place, 1);
    CloseSharedFiles();

    EnterBusinessFileAsTt01(f);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Told(f.ui, kCutAtEntry).contains(kStationOne)) << Told(f.ui, kCutAtEntry).toStdString();
    EnterMarch(f.ui);
    ExpectWhole();
}

// An earlier version's mark in the station's folder, not of its form: the
// year check names it with its repair, and no transfer runs (nothing of it
// moved in) until the repair, after which the transfer writes each line once.
TEST(TransferCut, AnEarlierVersionsMarkNotOfItsFormIsNamedAndTheTransferWaitsForItsRepair) {
    TransferFixture f;
    PrepareMarch(f);
    const QString old = StationTransferMarkPath();
    f.book.drive().writeFile(old, "transfer 3 0\ntransf");
    std::vector<YearFileDamage> damage = FindYearFileDamage();
    const auto named = std::find_if(damage.begin(), damage.end(), [&](const YearFileDamage& d) { return d.path == old; });
    ASSERT_NE(named, damage.end());
    ASSERT_TRUE(named->fix);
    EnterMarch(f.ui);
    EXPECT_TRUE(Told(f.ui, QStringLiteral("סימן ההעברה של תנועות המסמכים ליומן אינו תקין")).contains(old));
    OpenTransferFiles();
    EXPECT_EQ(DocumentLines(), 0);
    EXPECT_FALSE(MarkThere());
    named->fix();
    EXPECT_FALSE(QFile::exists(HostPath(old)));
    f.ui.shown.clear();
    EnterMarch(f.ui);
    EXPECT_TRUE(Told(f.ui, kCut).isEmpty()) << Told(f.ui, kCut).toStdString();
    ExpectWhole();
}
