// The transfer of issued documents' movements with several stations and
// with a station killed in the middle: every movement becomes its journal
// lines once.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <random>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QThread>

#include "TransferFixture.h"
#include "journal/TnaTransfer.h"
#include "platform/Controls.h"
#include "shared/journalrun.h"
#include "shared/runmark.h"
#include "platform/Interaction.h"
#include "shared/sysaccounts.h"
#include "shared/tiklock.h"
#include "support/CountedCalls.h"
#include "support/Stations.h"

using namespace kem;
using namespace kem::test;

namespace {

constexpr const char* kRootVar = "KEM_TRANSFER_CHILD_ROOT";
constexpr const char* kTagVar = "KEM_TRANSFER_CHILD_TAG";

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Movements of March of `count` documents numbered from `first`: invoices,
// tax invoice/receipts (two lines each), temporary receipts (two lines),
// receipts, deposits, and every sixth a second line equal to the one
// before it in the same document. `lines` counts the journal lines each
// document number must get.
struct Batch {
    std::vector<RecTna> movements;
    QHash<QString, int> lines;
};

Batch MarchMovements(int first, int count) {
    static const int kinds[] = {kTnaHesh, kTnaHeshKab, kTnaKbz, kTnaKabala, kTnaHafkada};
    Batch b;
    for (int i = 0; i < count; ++i) {
        RecTna m;
        if (i % 6 == 5) {
            m = b.movements.back();
        } else {
            const int kind = kinds[(i % 6) % 5];
            m = Tna(kind, 100 + (first + i) % 900, QStringLiteral("%1").arg(1 + i % 28, 2, 10, QChar('0')) + QStringLiteral("032024"),
                    1 + i % 5);
            m.DocNumber.set(QString::number(first + i));
            m.AmountNet = kind == kTnaHesh || kind == kTnaHeshKab ? m.Amount / 1.17 : 0;
            m.Cheque.set(QString::number(100 + i));
            m.PaymentType = kPaymentCheque;
        }
        b.movements.push_back(m);
        const int k = m.SourceKind;
        b.lines[m.DocNumber.trimmed()] += k == kTnaHeshKab || k == kTnaKbz ? 2 : 1;
    }
    return b;
}

// How many movements are marked transferred.
int MarkedMovements() {
    int n = 0;
    RecordScanner scan(gTnaFile, 1, gTnaFile.count());
    while (const RecTna* m = scan.nextAs<RecTna>()) n += m->Transferred.at(0) == QLatin1Char('1');
    return n;
}

// A journal of one record of entry month 3 and the movements of `batch`.
void PrepareMarch(TransferFixture& f, const Batch& batch) {
    f.addMovements({Klt(QStringLiteral("03032024"), 3, 1, 10)});
    f.setMonthFirst(3, 1);
    f.setFirstDraft(1);
    f.add(batch.movements);
}

QProcess* StartTransferStation(QProcess& p, const QString& root, const QString& tag,
                               const char* childTest = "TransferStationChild.OpensMarch") {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRootVar, root);
    env.insert(kTagVar, tag);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QString::fromLatin1(childTest)});
    return &p;
}

} // namespace

// One station: the journal window opened on March, which transfers the
// movements. With a tag it waits for the file "go" first, and writes when
// its load began and ended.
TEST(TransferStationChild, OpensMarch) {
    const QString root = QString::fromLocal8Bit(qgetenv(kRootVar));
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    const QString tag = QString::fromLocal8Bit(qgetenv(kTagVar));
    JournalStation station(root);
    OpenTransferFiles();
    station.ui.answer(kMsgYes); // go on with March
    if (!tag.isEmpty()) {
        QFile(root + "/ready." + tag).open(QIODevice::WriteOnly);
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(root + "/go"); }, 60000, std::chrono::microseconds(100)));
    }
    const std::int64_t began = NowNs();
    {
        frmTakTash w;
        w.Load();
    }
    const std::int64_t ended = NowNs();
    if (!tag.isEmpty()) {
        QFile out(root + "/times." + tag);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::number(qlonglong(began)) + ' ' + QByteArray::number(qlonglong(ended)));
    }
}

TEST(TransferStations, TwoStationsOpeningOneMonthPostEveryMovementOnce) {
    TransferFixture f;
    const Batch batch = MarchMovements(5001, 3000);
    PrepareMarch(f, batch);
    const QString root = f.book.drive().root();
    CloseSharedFiles();

    QProcess children[2];
    const QString tags[2] = {"A", "B"};
    for (int c = 0; c < 2; ++c) ASSERT_TRUE(StartTransferStation(children[c], root, tags[c])->waitForStarted());
    for (int c = 0; c < 2; ++c) {
        const QString ready = root + "/ready." + tags[c];
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(ready) || HasEnded(children[c]); }, 60000) &&
                    QFile::exists(ready))
            << children[c].readAll().toStdString();
    }
    QFile(root + "/go").open(QIODevice::WriteOnly);
    for (QProcess& p : children) {
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    }

    OpenTransferFiles();
    const QHash<QString, int> lines = JournalLinesByReference();
    int expected = 1;
    for (auto it = batch.lines.begin(); it != batch.lines.end(); ++it) {
        EXPECT_EQ(lines.value(it.key()), it.value()) << it.key().toStdString();
        expected += it.value();
    }
    EXPECT_EQ(gKltFile.count(), expected);
    EXPECT_EQ(MarkedMovements(), int(batch.movements.size()));

    // The two windows were loading at the same time.
    std::int64_t span[2][2] = {};
    for (int c = 0; c < 2; ++c) {
        QFile in(root + "/times." + tags[c]);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QList<QByteArray> parts = in.readAll().split(' ');
        ASSERT_EQ(parts.size(), 2);
        span[c][0] = parts[0].toLongLong();
        span[c][1] = parts[1].toLongLong();
    }
    EXPECT_TRUE(span[0][0] < span[1][1] && span[1][0] < span[0][1]) << "the stations did not transfer at the same time";
}

TEST(TransferStations, AStationKilledInTheMiddleOfATransferLosesAndDoublesNothing) {
    TransferFixture f;
    // Sixteen trials at least, and more until enough kills landed in the
    // middle of a transfer (on a loaded machine more of them come too late).
    constexpr int kTrials = 16;
    constexpr int kCutsWanted = kTrials / 2 + 1;
    constexpr int kMostTrials = 64;
    constexpr int kMovements = 150;
    PrepareMarch(f, Batch{});
    const QString root = f.book.drive().root();
    const QByteArray journal = QFile::encodeName(f.book.drive().host(f.book.path(QStringLiteral("klt"))));
    std::mt19937 random(20240317);
    QHash<QString, int> expected;
    int cutShort = 0;

    int trial = 0;
    for (; trial < kTrials || (cutShort < kCutsWanted && trial < kMostTrials); ++trial) {
        SCOPED_TRACE(trial);
        const Batch batch = MarchMovements(10000 + trial * 1000, kMovements);
        f.add(batch.movements);
        int batchLines = 0;
        for (auto it = batch.lines.begin(); it != batch.lines.end(); ++it) {
            expected[it.key()] += it.value();
            batchLines += it.value();
        }
        const std::int64_t before = gKltFile.count();
        const int markedBefore = MarkedMovements();
        CloseSharedFiles();

        // Killed once the journal holds a chosen number of this run's lines,
        // a moment later or at once.
        const std::int64_t target = before + std::uniform_int_distribution<int>(1, batchLines)(random);
        const int extraUs = std::uniform_int_distribution<int>(0, 3)(random) * 40;
        QProcess child;
        ASSERT_TRUE(StartTransferStation(child, root, QString())->waitForStarted());
        QElapsedTimer t;
        t.start();
        while (child.state() != QProcess::NotRunning && t.elapsed() < 60000) {
            struct stat st {};
            if (::stat(journal.constData(), &st) == 0 && st.st_size / 256 >= target) {
                const std::int64_t until = NowNs() + extraUs * 1000;
                while (NowNs() < until) {
                }
                ::kill(pid_t(child.processId()), SIGKILL);
                break;
            }
        }
        ASSERT_TRUE(child.waitForFinished(30000));

        OpenTransferFiles();
        if (MarkedMovements() < markedBefore + kMovements) ++cutShort;
        // The next transfer, at the next opening of the window.
        f.ui.answer(kMsgYes);
        {
            frmTakTash w;
            w.setAttribute(Qt::WA_DeleteOnClose, false);
            w.Load();
        }
        const QHash<QString, int> lines = JournalLinesByReference();
        for (auto it = expected.begin(); it != expected.end(); ++it)
            ASSERT_EQ(lines.value(it.key()), it.value()) << "document " << it.key().toStdString();
        ASSERT_EQ(MarkedMovements(), markedBefore + kMovements);
    }
    EXPECT_GE(cutShort, kCutsWanted) << "the transfers were not cut short in " << trial << " trials";
}

// Another station that writes the lines of a document (the first of the
// words of KEM_TRANSFER_CHILD_TAG) as a transfer does, recorded first in the
// journal's mark of transfer lines, and is stopped before it marks the
// movement: under the locks of the movements file and the journal, which it
// took before the window's transfer began, while the transfer waits for
// them. Then, under the journal's lock, at the moment the transfer lets it
// go on its way (the parent says when, in the file "turn"), it saves a row of
// its own as the journal window does (reference 9999), and says so in the
// file "between"; the parent waits for that file before the transfer goes on.
TEST(TransferLockChild, WritesDocumentsUnderTheLocks) {
    const QString root = QString::fromLocal8Bit(qgetenv(kRootVar));
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    const QStringList documents = QString::fromLocal8Bit(qgetenv(kTagVar)).split(' ');
    ASSERT_EQ(documents.size(), 2);
    JournalStation station(root);
    OpenTransferFiles();
    LinkKodimToIndex();
    FindSystemIndexAccounts();
    const TransferAccounts accounts = TransferAccounts::FromOpenFiles();
    const EagerRecordLock movements(gTnaFile, O_RDWR);
    const EagerRecordLock journal(gKltFile, O_WRONLY | O_APPEND);
    ASSERT_TRUE(movements.found() && journal.found());
    auto put = [&](const JournalLine& line) {
        RecKlt rec{};
        PutLineIntoRecord(line, false, 3, rec);
        rec.misparHakzaa.fill('0');
        ASSERT_EQ(::write(journal.fd(), &rec, sizeof rec), ssize_t(sizeof rec));
    };
    auto writeLines = [&](const QString& document) {
        RecordScanner scan(gTnaFile, 1, gTnaFile.count());
        while (const RecTna* m = scan.nextAs<RecTna>()) {
            if (m->DocNumber.trimmed() != document) continue;
            const std::vector<JournalLine> lines = TnaJournalLines(*m, accounts);
            RunPlan plan;
            plan.kind = TransferLinesKind();
            plan.station = RunStationName();
            plan.year = gShnatMas;
            plan.month = 3;
            for (std::size_t i = 0; i < lines.size(); ++i)
                plan.items.push_back(TransferLineItem(scan.number(), int(i), lines[i]));
            RunMark mark(TransferLinesMarkPath());
            mark.begin(plan, gKltFile.count() + 1);
            for (const JournalLine& line : lines) put(line);
            return;
        }
    };

    movements.take();
    journal.take();
    QFile(root + "/held").open(QIODevice::WriteOnly);
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(root + "/go"); }));
    QThread::msleep(1000); // the window's first pass is over: it waits for the locks
    writeLines(documents[0]);
    journal.release();
    movements.release();

    // The journal's lock taken again when the transfer lets it go.
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(root + "/turn"); }));
    journal.take();
    NoteJournalRunReached();
    JournalLine row = BlankJournalLine();
    row[kJcYom] = QStringLiteral("20");
    row[kJcHodesh] = QStringLiteral("3");
    row[kJcShana] = QStringLiteral("2024");
    row[kJcKod] = QStringLiteral("100");
    row[kJcMisparIndex] = QStringLiteral("1");
    row[kJcPratim] = QStringLiteral("שורה של עמדה אחרת");
    row[kJcAsmachta] = QStringLiteral("9999");
    row[kJcMisparlk] = QStringLiteral("1");
    row[kJcDbcr] = QStringLiteral("1");
    row[kJcSchoomKollelMam] = QStringLiteral("10");
    put(row);
    journal.release();
    QFile out(root + "/between");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("1");
}

// The other station stopped in the middle of its transfer's lines while the
// window's transfer waited for the locks: its lines are counted from what
// it recorded, and the row it saves while the transfer lets the journal go is
// neither taken for a line of the transfer nor written again.
TEST(TransferStations, LinesWrittenWhileTheTransferWaitsForTheLocksAreNotWrittenAgain) {
    TransferFixture f;
    const Batch batch = MarchMovements(5001, 3000);
    PrepareMarch(f, batch);
    FindSystemIndexAccounts(); // the built-in accounts exist before either station looks
    const QString root = f.book.drive().root();
    // A tax invoice/receipt of two lines, and the last document: two equal
    // deposit lines.
    const QString documents[2] = {QStringLiteral("5002"), QStringLiteral("7999")};
    ASSERT_EQ(batch.lines.value(documents[0]), 2);
    ASSERT_EQ(batch.lines.value(documents[1]), 2);
    CloseSharedFiles();

    QProcess child;
    ASSERT_TRUE(StartTransferStation(child, root, documents[0] + ' ' + documents[1],
                                     "TransferLockChild.WritesDocumentsUnderTheLocks")
                    ->waitForStarted());
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(root + "/held") || HasEnded(child); }, 60000) &&
                QFile::exists(root + "/held"))
        << child.readAll().toStdString();

    OpenTransferFiles();
    const std::int32_t movements = gTnaFile.count();
    f.ui.answer(kMsgYes); // go on with March
    QElapsedTimer loading;
    bool turned = false;
    {
        frmTakTash w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        // On its way through the movements, at a moment it holds the locks,
        // the transfer lets the journal go to the other station and takes
        // it again once that station has written, then holds it past its
        // time: it lets both locks go and takes them again before the next
        // movement, as it does every few milliseconds.
        QObject::connect(w.progress(), &QProgressBar::valueChanged, [&] {
            const ProgressBar* bar = w.progress();
            if (turned || bar->Max() != movements + 1 || bar->Value() < 1 || !gKltFile.isLocked()) return;
            turned = true;
            gKltFile.unlock();
            QFile(root + "/turn").open(QIODevice::WriteOnly);
            EXPECT_TRUE(WaitUntil([&] { return QFile::exists(root + "/between"); }))
                << "the other station did not write";
            gKltFile.lock();
            QThread::msleep(50);
        });
        loading.start();
        QFile(root + "/go").open(QIODevice::WriteOnly);
        w.Load();
    }
    EXPECT_TRUE(turned) << "the transfer did not go on past its first locks";
    EXPECT_GE(loading.elapsed(), 1000) << "the transfer did not wait for the other station";
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    QFile between(root + "/between");
    ASSERT_TRUE(between.open(QIODevice::ReadOnly));
    EXPECT_EQ(between.readAll(), QByteArray("1")) << "the other station did not write while the transfer went on";

    OpenTransferFiles();
    const QHash<QString, int> lines = JournalLinesByReference();
    EXPECT_EQ(lines.value(QStringLiteral("9999")), 1);
    int expected = 2;
    for (auto it = batch.lines.begin(); it != batch.lines.end(); ++it) {
        EXPECT_EQ(lines.value(it.key()), it.value()) << "document " << it.key().toStdString();
        expected += it.value();
    }
    EXPECT_EQ(gKltFile.count(), expected);
    EXPECT_EQ(MarkedMovements(), int(batch.movements.size()));
}

// A station of a data root whose stations all work in it ("nors"), in the
// business file: its transfer of March cut by the journal's first call
// failing once (the disk full), it says so in the file "cut" and goes on
// working in the file; told "again" it opens the window on March once more.
TEST(TransferStationChild, CutInMarchAndWorksOn) {
    const QString root = QString::fromLocal8Bit(qgetenv(kRootVar));
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    JournalStation station(root);
    const QByteArray mark = QFile::encodeName(HostPath(TransferMarkPath()));
    {
        KeptCountedCalls kept;
        gWatchedFolder = QFile::encodeName(root) + '/';
        CountedCalls().mayFail = [mark](const char* p) {
            return p && std::strstr(p, "klt") && ::access(mark.constData(), F_OK) == 0;
        };
        CloseSharedFiles();
        OpenTransferFiles();
        // Working in the business file, as the entry into it holds it.
        ASSERT_TRUE(HoldTikWorkLock(gTikNumber).held());
        gFailErrno = ENOSPC;
        gFailAt = 1;
        gFailSteps = 0;
        gFailed = false;
        station.ui.answer(kMsgYes);  // go on with March
        {
            frmTakTash w;
            w.Load();
        }
        ASSERT_TRUE(gFailed);
        gFailAt = 0;
    }
    QFile(root + "/cut").open(QIODevice::WriteOnly);
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(root + "/again"); }, 60000));
    station.ui.answer(kMsgYes);
    {
        frmTakTash w;
        w.Load();
    }
    ReleaseTikWorkLock();
}

// Two stations in the data root itself: the transfer of one, cut off while
// it goes on working, is not the other's to finish, nor its mark to remove;
// it finishes it itself. One cut off and gone (killed) is finished by the
// other, which then holds the business file alone.
TEST(TransferStations, InOneFolderACutTransferIsFinishedByItsStationOrOnceItIsGone) {
    TransferFixture f;
    const Batch first = MarchMovements(5001, 40);
    PrepareMarch(f, first);
    FindSystemIndexAccounts();
    f.book.drive().writeFile(QStringLiteral("C:\\kem_win\\nors"), "x");
    const QString root = f.book.drive().root();
    const QString markHost = HostPath(TransferMarkPath());
    const auto markText = [&] {
        QFile m(markHost);
        return m.open(QIODevice::ReadOnly) ? m.readAll() : QByteArray();
    };
    const auto waitFor = [&](const QString& name) {
        return WaitUntil([&] { return QFile::exists(root + "/" + name); }, 60000);
    };
    const auto enterMarch = [&] {
        OpenTransferFiles();
        f.ui.answer(kMsgYes);
        frmTakTash w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.Load();
    };
    const auto expectEveryLineOnce = [&](const std::vector<const Batch*>& batches) {
        OpenTransferFiles();
        const QHash<QString, int> lines = JournalLinesByReference();
        int expected = 1, movements = 0;
        for (const Batch* b : batches) {
            for (auto it = b->lines.begin(); it != b->lines.end(); ++it) {
                EXPECT_EQ(lines.value(it.key()), it.value()) << "document " << it.key().toStdString();
                expected += it.value();
            }
            movements += int(b->movements.size());
        }
        EXPECT_EQ(gKltFile.count(), expected);
        EXPECT_EQ(MarkedMovements(), movements);
    };
    CloseSharedFiles();

    // Cut, and at work.
    {
        QProcess a;
        ASSERT_TRUE(StartTransferStation(a, root, QString(), "TransferStationChild.CutInMarchAndWorksOn")->waitForStarted());
        ASSERT_TRUE(waitFor("cut")) << a.readAll().toStdString();
        const QByteArray cut = markText();
        ASSERT_FALSE(cut.isEmpty()) << "the cut transfer left no mark";
        enterMarch();
        expectEveryLineOnce({&first});
        EXPECT_EQ(markText(), cut) << "the other station's mark was touched while it works";
        CloseSharedFiles();
        QFile(root + "/again").open(QIODevice::WriteOnly);
        ASSERT_TRUE(a.waitForFinished(60000));
        ASSERT_EQ(a.exitCode(), 0) << a.readAll().toStdString();
        EXPECT_FALSE(QFile::exists(markHost)) << markText().toStdString();
        expectEveryLineOnce({&first});
        CloseSharedFiles();
    }

    // Cut, and gone.
    QFile::remove(root + "/cut");
    QFile::remove(root + "/again");
    OpenTransferFiles();
    const Batch second = MarchMovements(6001, 40);
    f.add(second.movements);
    CloseSharedFiles();
    {
        QProcess a;
        ASSERT_TRUE(StartTransferStation(a, root, QString(), "TransferStationChild.CutInMarchAndWorksOn")->waitForStarted());
        ASSERT_TRUE(waitFor("cut")) << a.readAll().toStdString();
        ::kill(pid_t(a.processId()), SIGKILL);
        ASSERT_TRUE(a.waitForFinished(30000));
    }
    ASSERT_TRUE(QFile::exists(markHost));
    enterMarch();
    expectEveryLineOnce({&first, &second});
    EXPECT_FALSE(QFile::exists(markHost)) << markText().toStdString();
}
