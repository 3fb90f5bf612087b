// The month's transfer cut off at one station (by a call that fails once),
// then the whole-file backup made before it restored by another station of
// the office: the business file is the backup's, with no station's mark of
// the cut transfer left, and the next entry into March tells no cut
// transfer and makes March what the backup and one transfer make of it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include <QDir>
#include <QFile>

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

using namespace kem;
using namespace kem::test;

namespace {

const QString kCut = QStringLiteral("העברת תנועות המסמכים ליומן לא הושלמה");
const QString kArchive = QStringLiteral("C:\\save\\0001_KEM.zip");
constexpr int kMovements = 3;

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
// cell's special entry).
void EnterMarch(TransferFixture& f, bool again) {
    OpenTransferFiles();
    f.ui.answer(kMsgYes);  // go on with March
    frmTakTash w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.Load();
    if (!again) return;
    const int last = w.lastRow();
    w.grid()->setTextMatrix(last, w.col(kJcShana), QStringLiteral("9999"));
    w.grid()->setTextMatrix(last, w.col(kJcHodesh), QStringLiteral("99"));
    w.show();
    f.ui.answer(kMsgYes);  // every movement of the month again
    TypeInto(w.grid(), last, w.col(kJcYom), QStringLiteral("99"));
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
            // The whole-file backup, made before the transfer.
            QString rootHost = HostPath(QStringLiteral("C:\\kem_win\\"));
            while (rootHost.endsWith(u'/')) rootHost.chop(1);
            QDir().mkpath(HostPath(QStringLiteral("C:\\save")));
            ASSERT_TRUE(
                ZipFileList(rootHost, BackupItems(1, rootHost, QStringLiteral("0001"), 2024), HostPath(kArchive)));
            const QMap<QString, QByteArray> archived = TikFiles();
            const QByteArray mark = QFile::encodeName(HostPath(TransferMarkPath()));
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
                EnterMarch(f, again);
                failed = gFailed;
                gFailAt = 0;
            }
            if (!failed) {
                ASSERT_GT(k, 20) << "the transfer made too few calls";
                break;
            }
            const bool marked = ::access(mark.constData(), F_OK) == 0;
            cut += marked;
            // Station tt01 restores the backup.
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
            EXPECT_NE(::access(mark.constData(), F_OK), 0) << "station 1's mark of the cut transfer is left";
            // Station 1 enters March.
            f.ui.shown.clear();
            EnterMarch(f, false);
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
            if (HasFailure()) return;
        }
        EXPECT_GT(cut, 0);
    }
}
