// The month's transfer cut off at one station (by a call that fails once, or
// by the station killed before one of its calls), then the whole-file backup
// made before it restored by another station of the office: the business
// file is the backup's, with no station's mark of the cut transfer left, and
// the next entry into March tells no cut transfer and makes March what the
// backup and one transfer make of it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "TransferFixture.h"
#include "backup/BackupFiles.h"
#include "backup/frmGibKemwin_Zip.h"
#include "journal/TnaTransfer.h"
#include "platform/Interaction.h"
#include "shared/mdlZip.h"
#include "shared/records.h"
#include "shared/tikfiles.h"
#include "shared/transfermark.h"
#include "support/CountedCalls.h"
#include "support/ScriptedDialogs.h"
#include "support/Stations.h"

using namespace kem;
using namespace kem::test;

namespace {

const QString kCut = QStringLiteral("העברת תנועות המסמכים ליומן לא הושלמה");
const QString kArchive = QStringLiteral("C:\\save\\0001_KEM.zip");
constexpr int kMovements = 3;
// A station's transfer killed before each of its calls where it makes no
// more than this many; else before a spread of that many.
constexpr long kEveryCallUpTo = 60;

// March's documents: an invoice (one line), a tax invoice/receipt (two) and
// a receipt (one); `marked`: transferred already (their lines not in the
// journal), as the month transferred again finds them.
void PrepareMarch(TransferFixture& f, bool marked) {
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

QString Told(const ScriptedInteraction& ui, const QString& what) {
    for (const MsgBoxRequest& box : ui.shown)
        if (box.text.contains(what)) return box.text;
    return QString();
}

QString TikHost() { return HostPath(QStringLiteral("C:\\kem_win\\0001")); }

// The business file's files (its stations' lock aside).
QMap<QString, QByteArray> TikFiles() {
    QMap<QString, QByteArray> out;
    for (const QString& rel : FilesUnder(TikHost())) {
        if (rel.endsWith(QLatin1String(".lck"))) continue;
        QFile f(TikHost() + u'/' + rel);
        f.open(QIODevice::ReadOnly);
        out.insert(rel, f.readAll());
    }
    return out;
}

// The window opened on March, as a station enters it: the transfer runs;
// `again`: then every movement of the month is transferred again (the day
// cell's special entry). `counted`, when given, is called as the transfer
// begins (the ordinary one, or the month again).
void EnterMarch(ScriptedInteraction& ui, bool again, const std::function<void()>& counted = {}) {
    OpenTransferFiles();
    ui.answer(kMsgYes);  // go on with March
    frmTakTash w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    if (counted && !again) counted();
    w.Load();
    if (!again) return;
    const int last = w.lastRow();
    w.grid()->setTextMatrix(last, w.col(kJcShana), QStringLiteral("9999"));
    w.grid()->setTextMatrix(last, w.col(kJcHodesh), QStringLiteral("99"));
    w.show();
    ui.answer(kMsgYes);  // every movement of the month again
    if (counted) counted();
    TypeInto(w.grid(), last, w.col(kJcYom), QStringLiteral("99"));
}

QByteArray MarkHost() { return QFile::encodeName(HostPath(TransferMarkPath())); }

// The whole-file backup of the data root's business file 0001, made before
// the transfer: the business file's files as it holds them.
QMap<QString, QByteArray> BackUp() {
    QString rootHost = HostPath(QStringLiteral("C:\\kem_win\\"));
    while (rootHost.endsWith(u'/')) rootHost.chop(1);
    QDir().mkpath(HostPath(QStringLiteral("C:\\save")));
    EXPECT_TRUE(ZipFileList(rootHost, BackupItems(1, rootHost, QStringLiteral("0001"), 2024), HostPath(kArchive)));
    return TikFiles();
}

// Station tt01 restores the backup over whatever the transfer left; then
// station 1 enters March: the business file is the backup's, with no
// station's mark and no cut transfer told, and March is the backup's (the
// month again) or the backup's and one transfer (each document's lines
// once), every movement marked as it held them.
void RestoreAtAnotherStationAndEnter(TransferFixture& f, bool again, const QMap<QString, QByteArray>& archived) {
    CloseSharedFiles();
    QDir().mkpath(HostPath(QStringLiteral("C:\\kem_win\\tt01")));
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\tt01\\"));
    f.ui.shown.clear();
    {
        ScriptedDialogs dialogs;
        dialogs.answerOpen(kArchive);
        f.ui.answering = YesToTheRestoreQuestion;
        frmGibKemwin_Zip restore;
        restore.RunRestore(3);
        f.ui.answering = {};
    }
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\"));
    ASSERT_EQ(f.ui.lastText(), QStringLiteral("הקבצים שוחזרו בהצלחה"));
    EXPECT_EQ(TikFiles(), archived);
    EXPECT_NE(::access(MarkHost().constData(), F_OK), 0) << "station 1's mark of the cut transfer is left";
    // Station 1 enters March.
    f.ui.shown.clear();
    EnterMarch(f.ui, false);
    EXPECT_TRUE(Told(f.ui, kCut).isEmpty()) << Told(f.ui, kCut).toStdString();
    OpenTransferFiles();
    const QHash<QString, int> lines = JournalLinesByReference();
    if (again) {
        // The backup's March: its one line, every movement marked as it held them.
        EXPECT_EQ(gKltFile.count(), 1);
        EXPECT_EQ(Marked(), kMovements);
    } else {
        // The backup's March and one transfer: each document's lines once.
        EXPECT_EQ(gKltFile.count(), 5);
        EXPECT_EQ(lines.value(QStringLiteral("501")), 1);
        EXPECT_EQ(lines.value(QStringLiteral("502")), 2);
        EXPECT_EQ(lines.value(QStringLiteral("503")), 1);
        EXPECT_EQ(Marked(), kMovements);
    }
    CloseSharedFiles();
}

} // namespace

// Station 1 (the data root's folder) cut at each call of its transfer of
// March, the ordinary one and the month again; station tt01 restores the
// backup made before; station 1 enters March.
TEST(TransferRestore, AnotherStationsRestoreOverACutTransferLeavesNoMarkAndNoCutToTell) {
    for (const bool again : {false, true}) {
        int cut = 0;
        for (long k = 1;; ++k) {
            SCOPED_TRACE(std::string(again ? "the month again" : "the transfer") + ", call " + std::to_string(k) +
                         " failing");
            TransferFixture f;
            PrepareMarch(f, again);
            CloseSharedFiles();
            const QMap<QString, QByteArray> archived = BackUp();
            const QByteArray mark = MarkHost();
            bool failed = false;
            {
                KeptCountedCalls kept;
                gWatchedFolder = QFile::encodeName(f.book.drive().root()) + '/';
                CountedCalls().temporaries = true;
                // The calls from the mark's writing on, while the mark is there.
                CountedCalls().mayFail = [mark](const char* p) {
                    return p && (std::strstr(p, ".tnt") || ::access(mark.constData(), F_OK) == 0);
                };
                gFailAt = k;
                gFailSteps = 0;
                gFailed = false;
                EnterMarch(f.ui, again);
                failed = gFailed;
                gFailAt = 0;
            }
            if (!failed) {
                ASSERT_GT(k, 20) << "the transfer made too few calls";
                break;
            }
            const bool marked = ::access(mark.constData(), F_OK) == 0;
            cut += marked;
            RestoreAtAnotherStationAndEnter(f, again, archived);
            if (HasFailure()) return;
        }
        EXPECT_GT(cut, 0);
    }
}

// The station transferring March, killed before the call the parent says
// (0: none) of its transfer (the ordinary one, or the month again), as the
// tag says ("<again 0|1> <call>"). Not killed, it writes how many calls its
// transfer made.
TEST(TransferRestoreChild, TransfersMarch) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    const QStringList tag = StationTag().split(u' ');
    ASSERT_EQ(tag.size(), 2);
    JournalStation station(root);
    EnterMarch(station.ui, tag[0] == QLatin1String("1"), [&] {
        gSteps = 0;
        gKillAtStep = tag[1].toLong();
        gWatchedFolder = QFile::encodeName(root) + '/';
    });
    gWatchedFolder.clear();
    QFile calls(root + QStringLiteral("/calls"));
    ASSERT_TRUE(calls.open(QIODevice::WriteOnly));
    calls.write(QByteArray::number(qint64(gSteps)));
}

// Station 1 killed before calls of its transfer of March (the ordinary one
// and the month again; every call where the transfer makes few, else a
// spread of them); station tt01 restores the backup made before; station 1
// enters March.
TEST(TransferRestore, AnotherStationsRestoreOverAKilledTransferLeavesNoMarkAndNoCutToTell) {
    const auto transfer = [](const QString& root, bool again, long killAt) {
        QProcess child;
        StartStation(child, root, QStringLiteral("%1 %2").arg(int(again)).arg(killAt), "TransferRestoreChild.TransfersMarch");
        EXPECT_TRUE(child.waitForFinished(60000));
        return child.exitStatus() == QProcess::CrashExit;
    };
    for (const bool again : {false, true}) {
        const std::string road = again ? "the month again" : "the transfer";
        long calls = 0;
        {
            TransferFixture f;
            PrepareMarch(f, again);
            CloseSharedFiles();
            ASSERT_FALSE(transfer(f.book.drive().root(), again, 0));
            QFile counted(f.book.drive().root() + QStringLiteral("/calls"));
            ASSERT_TRUE(counted.open(QIODevice::ReadOnly));
            calls = counted.readAll().toLong();
        }
        ASSERT_GT(calls, 20) << road;
        // Every call where the transfer makes few, else a spread of them.
        const long every = calls <= kEveryCallUpTo ? 1 : (calls + kEveryCallUpTo - 1) / kEveryCallUpTo;
        int cut = 0, partly = 0, trials = 0;
        for (long k = 1; k <= calls; k += every) {
            SCOPED_TRACE(road + ", killed before call " + std::to_string(k) + " of " + std::to_string(calls));
            TransferFixture f;
            PrepareMarch(f, again);
            CloseSharedFiles();
            const QMap<QString, QByteArray> archived = BackUp();
            ASSERT_TRUE(transfer(f.book.drive().root(), again, k));
            ++trials;
            cut += ::access(MarkHost().constData(), F_OK) == 0;
            // Some of March's lines in the journal, not all (the backup's one, four more).
            OpenTransferFiles();
            partly += gKltFile.count() > 1 && gKltFile.count() < 5;
            RestoreAtAnotherStationAndEnter(f, again, archived);
            if (HasFailure()) return;
        }
        EXPECT_GT(cut, 0) << road << ": no kill left the transfer cut";
        EXPECT_GT(partly, 0) << road << ": no kill left part of March's lines in the journal";
        std::printf("[ tally ] %s killed before %d of its %ld calls: %d left its mark, %d part of the lines; none "
                    "after the restore\n",
                    road.c_str(), trials, calls, cut, partly);
    }
}
