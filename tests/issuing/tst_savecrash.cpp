// A station that ends in the middle of a save (kill -9): the next save of the
// kind, or the opening of the year, takes back what the save wrote before its
// header and finishes what it wrote after it. Afterwards every movement
// belongs to a document, every document has all its lines and movements, the
// numbers run without a gap or a repeat, and the journal transfer takes only
// issued documents.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <sys/wait.h>
#include <unistd.h>

#include "issuing/DocumentSave.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlShmor.h"
#include "issuing/mdlTnua.h"
#include "issuing/records.h"
#include "journal/TnaTransfer.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "shared/globals.h"
#include "shared/mamfiles.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"
#include "support/BusinessFile.h"
#include "support/CountedCalls.h"
#include "support/Payments.h"
#include "support/Waits.h"

using namespace kem;
using namespace kem::test;

namespace {

constexpr const char* kRootVar = "KEM_SAVECRASH_ROOT";
constexpr const char* kTrialVar = "KEM_SAVECRASH_TRIAL";

// First numbers of the three kinds saved.
constexpr std::int32_t kFirstHeshKab = 2000, kFirstKabala = 3000, kFirstHesh = 4000;

// What each document of a kind leaves: its lines (payment lines for a
// receipt) and its movements.
struct KindShape {
    int kind;
    std::int32_t first;
    int lines;
    int movements;
};
constexpr KindShape kShapes[] = {
    {kMismachHeshKab, kFirstHeshKab, 1, 3},  // a line; its receipt part: a payment and the tax withheld
    {kMismachKabala, kFirstKabala, 3, 3},    // the tax withheld and two payments
    {kMismachHesh, kFirstHesh, 2, 2},        // two lines
};

void UseYear(const QString& root) {
    DriveMap::useRootForTests(root);
    UseBusinessFile(QStringLiteral("0001"), 2024);
    gToday = QStringLiteral("15072024");
    gShnatMas = QStringLiteral("2024");
    gMakorKind = 1;
    gFirstNumbers.fill(0);
    gFirstNumbers[std::size_t(kMismachHeshKab - 1)] = kFirstHeshKab;
    gFirstNumbers[std::size_t(kMismachKabala - 1)] = kFirstKabala;
    gFirstNumbers[std::size_t(kMismachHesh - 1)] = kFirstHesh;
}

DocumentLine Line(int code, double net, double gross, const QString& details) {
    DocumentLine l;
    l.incomeCode = code;
    l.sumNet = net;
    l.sumGross = gross;
    l.details = details;
    return l;
}

const QString kDue = QStringLiteral("15/08/2024");

DocumentHead Head(int i) {
    DocumentHead h;
    h.customer = 1;
    h.forText1 = QStringLiteral("מסמך ") + QString::number(i);
    return h;
}

ReceiptDocument Receipt(int i, double withheld, const QList<PaymentRow>& rows, const LastPaymentDetails& last) {
    ReceiptDocument r;
    r.head = Head(i);
    r.head.taxWithheld = withheld;
    r.totalReceived = withheld;
    for (const PaymentRow& p : rows) r.totalReceived += p.amount;
    r.rows = rows;
    r.lastPayment = last;
    return r;
}

// One document of kind 2, 3 or 4 by turns.
void SaveOne(int i) {
    switch (i % 3) {
    case 0: {
        OpenMismachHeshKab();
        const ReceiptDocument r = Receipt(i, 17, {Payment("1-מזומן", 100, kDue)}, {1, 0, 0, QString()});
        SaveLinesDocument(r.head, {Line(5, 100, 117, r.head.forText1)},
                          [r](DocumentSave& save) { SaveReceiptPart(save, r); });
        break;
    }
    case 1:
        OpenMismachKabala();
        SaveReceiptDocument(Receipt(i, 5, {Payment("1-מזומן", 50, kDue), Payment("2-המחאה", 45, kDue)},
                                    {2, 12, 600, QStringLiteral("555")}));
        break;
    default:
        OpenMismachHesh();
        SaveLinesDocument(Head(i), {Line(5, 100, 117, QStringLiteral("שיעור")), Line(7, 50, 50, QStringLiteral("ספר"))});
        break;
    }
}

QString ReadyFile(const QString& root, int trial) { return root + QStringLiteral("/ready.%1").arg(trial); }
QString SavedFile(const QString& root, int trial) { return root + QStringLiteral("/saved.%1").arg(trial); }

// The kind and number of a movement's document; kind 0 for none.
std::pair<int, std::int32_t> DocumentOf(const RecTna& t) {
    const int kind = t.SourceKind == kTnaHeshKabPayment ? kMismachHeshKab : t.SourceKind;
    bool ok = false;
    const std::int32_t n = t.DocNumber.trimmed().toInt(&ok);
    return {ok ? kind : 0, n};
}

} // namespace

// ---- One save ended at a chosen step ----------------------------------------------------------

// Runs `steps` in a station of its own, which they end with EndStation()
// in the middle of a save: as with a station that is killed, no destructor
// runs and nothing is taken back. The station opens its files itself.
[[noreturn]] void EndStation() { _exit(0); }

template <class Steps> void EndStationAfter(Steps steps) {
    CloseMismachFiles();
    gTnaFile.close();
    const pid_t pid = fork();
    if (pid == 0) {
        OpenMismachHesh();
        OpenFileTna();
        steps();
        _exit(1);  // the steps end the station themselves
    }
    int status = 1;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    OpenMismachHesh();
    OpenFileTna();
}

// A tax invoice of one line of 117 up to its header.
void InvoiceWithoutHeader(DocumentSave& save) {
    gNextMismachNumber = save.number();
    gMismachKind = kMismachHesh;
    gDocLakoach = 1;
    gCurKod = 5;
    gTnuaText = QStringLiteral("שיעור");
    gSchoomLeloMam = 100;
    gSchoomKollelMam = 117;
    RecMismachLine l{};
    l.Number = save.number();
    l.IncomeCode = 5;
    l.SumGross = 117;
    save.append(gMismachLineFile, &l);
    AddTnuaMismach();
}

TEST(SaveCrash, ASaveEndedBeforeItsHeaderIsTakenBackOneEndedAfterItIsFinished) {
    BusinessFile file;
    UseYear(file.drive().root());
    OpenMismachHesh();
    OpenFileTna();

    EndStationAfter([] {
        DocumentSave save(gMismachHeadFile, kFirstHesh);
        InvoiceWithoutHeader(save);
        EndStation();
    });
    // Another station appends a movement of its own meanwhile.
    RecTna other{};
    other.SourceKind = kMismachKabala;
    other.Amount = 50;
    gTnaFile.append(other);
    RecTna t;
    gTnaFile.read(1, t);
    EXPECT_TRUE(IsEmptyMovement(t)) << "no reader takes the movement of a document never saved";
    EXPECT_EQ(gMismachLineFile.count(), 1);
    EXPECT_TRUE(HasUnsettledSave(gMismachPath + QStringLiteral("mr1")));

    RecoverDocumentSaves();  // the year is opened
    EXPECT_FALSE(HasUnsettledSave(gMismachPath + QStringLiteral("mr1")));
    EXPECT_EQ(gMismachHeadFile.count(), 0);
    EXPECT_EQ(gMismachLineFile.count(), 0) << "the line is cut off";
    ASSERT_EQ(gTnaFile.count(), 2);
    gTnaFile.read(1, t);
    EXPECT_TRUE(IsEmptyMovement(t)) << "another station's movement came after it: it stays empty";
    gTnaFile.read(2, t);
    EXPECT_EQ(t.Amount, 50);

    EndStationAfter([] {
        DocumentSave save(gMismachHeadFile, kFirstHesh);
        InvoiceWithoutHeader(save);
        RecMismachHead h{};
        h.Number = save.number();
        h.FirstLine = 1;
        gMismachHeadFile.write(save.headerRecord(), h);
        EndStation();
    });
    gTnaFile.read(3, t);
    EXPECT_TRUE(IsEmptyMovement(t)) << "the station ended before the movement got its contents";

    // The next save of the kind finishes the document first.
    DocumentSave next(gMismachHeadFile, kFirstHesh);
    EXPECT_EQ(next.number(), kFirstHesh + 1) << "the number of the document saved is not given again";
    gTnaFile.read(3, t);
    EXPECT_EQ(t.Amount, 117);
    EXPECT_EQ(t.DocNumber.trimmed(), QString::number(kFirstHesh));
    EXPECT_EQ(t.SourceKind, kMismachHesh);
    EXPECT_EQ(t.Transferred.str(), QStringLiteral("0"));
    EXPECT_EQ(gMismachLineFile.count(), 1);
}

// ---- The station that is killed ------------------------------------------------------------

// A save journal whose name cannot be looked at (EIO on every look) is no
// save settled: the recovery stops naming it and changes nothing; once it
// can be looked at, the save is taken back.
TEST(SaveCrash, AJournalThatCannotBeLookedAtIsNoSaveSettled) {
    BusinessFile file;
    UseYear(file.drive().root());
    OpenMismachHesh();
    OpenFileTna();
    EndStationAfter([] {
        DocumentSave save(gMismachHeadFile, kFirstHesh);
        InvoiceWithoutHeader(save);
        EndStation();
    });
    const QString journal = gMismachPath + QStringLiteral("mr1.sav");
    ASSERT_TRUE(QFile::exists(HostPath(journal)));
    {
        KeptCountedCalls kept;
        const QByteArray host = QFile::encodeName(HostPath(journal));
        gWatchedFolder = QFile::encodeName(QFileInfo(HostPath(journal)).path()) + '/';
        int looks = 0;
        CountedCalls().mayFail = [host](const char* p) { return p && host == p; };
        CountedCalls().seen = [host, &looks](const char* call, const char* p, const char*) {
            if (std::strcmp(call, "stat") != 0 || !p || host != p) return;
            ++looks;
            gFailSteps = 0;
            gFailed = false;
        };
        gLooksMayFail = true;
        gFailAt = 1;
        try {
            RecoverDocumentSaves();
            ADD_FAILURE() << "the recovery went on as if no save were unfinished";
        } catch (const FileError& e) {
            EXPECT_EQ(e.path(), journal);
        }
        EXPECT_THROW(HasUnsettledSave(gMismachPath + QStringLiteral("mr1")), FileError);
        EXPECT_GT(looks, 0);
    }
    EXPECT_EQ(gMismachLineFile.count(), 1) << "nothing is taken back while the journal cannot be read";
    EXPECT_TRUE(HasUnsettledSave(gMismachPath + QStringLiteral("mr1")));
    RecoverDocumentSaves();
    EXPECT_FALSE(HasUnsettledSave(gMismachPath + QStringLiteral("mr1")));
    EXPECT_EQ(gMismachLineFile.count(), 0);
}

TEST(SaveCrashChild, SavesUntilKilled) {
    const QString root = QString::fromLocal8Bit(qgetenv(kRootVar));
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    const int trial = qEnvironmentVariableIntValue(kTrialVar);
    UseYear(root);
    OpenFileLkh();
    OpenFileTna();
    // Every other station opens the year first; the others leave what the
    // last one left to their first save of each kind.
    if (trial % 2 == 0) RecoverDocumentSaves();
    QFile(ReadyFile(root, trial)).open(QIODevice::WriteOnly);
    SaveOne(trial);
    QFile(SavedFile(root, trial)).open(QIODevice::WriteOnly);
    for (int i = trial + 1;; ++i) SaveOne(i);
}

// ---- Many stations killed one after the other -------------------------------------------------

TEST(SaveCrash, KilledSavesLeaveNoMovementWithoutItsDocument) {
    BusinessFile file;
    UseYear(file.drive().root());
    OpenFileLkh();
    RecLkh customer = NewLkhRecord();
    customer.name.set(QStringLiteral("כהן"));
    gLkhFile.append(customer);
    gLkhFile.close();
    CloseSharedFiles();

    constexpr int kTrials = 60;
    QRandomGenerator random(67);
    for (int t = 0; t < kTrials; ++t) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kRootVar, file.drive().root());
        env.insert(kTrialVar, QString::number(t));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SaveCrashChild.SavesUntilKilled"});
        ASSERT_TRUE(child.waitForStarted());
        const QString ready = ReadyFile(file.drive().root(), t);
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(ready) || HasEnded(child); }) && QFile::exists(ready))
            << child.readAllStandardOutput().toStdString();
        // The first station of each kind is let finish one save, however
        // slow the machine: every kind then has documents to check.
        if (t < int(std::size(kShapes))) {
            const QString saved = SavedFile(file.drive().root(), t);
            ASSERT_TRUE(WaitUntil([&] { return QFile::exists(saved) || HasEnded(child); }, 60000) &&
                        QFile::exists(saved))
                << child.readAllStandardOutput().toStdString();
        }
        QThread::usleep(1000 + random.bounded(30000));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the station was killed while saving";
    }

    // The next station opens the year.
    UseYear(file.drive().root());
    RecoverDocumentSaves();
    for (const char* head : {"hhr", "kbr", "mr1"})
        EXPECT_FALSE(HasUnsettledSave(gMismachPath + QLatin1String(head))) << head;

    // Headers: numbers from the first, one per record, each with all its lines.
    std::map<std::pair<int, std::int32_t>, int> movementsOf;
    for (const KindShape& k : kShapes) {
        OpenMismachKind(k.kind);
        const bool receipt = k.kind == kMismachKabala;
        RecordFile& heads = receipt ? gKabalaHeadFile : gMismachHeadFile;
        RecordFile& lines = receipt ? gKabalaLineFile : gMismachLineFile;
        const std::int32_t count = heads.count();
        EXPECT_GT(count, 0) << "kind " << k.kind;
        std::int32_t nextLine = 1;
        for (std::int32_t r = 1; r <= count; ++r) {
            RecMismachHead h;
            heads.read(r, h);
            ASSERT_EQ(h.Number, k.first + r - 1) << "kind " << k.kind << " header " << r;
            EXPECT_EQ(h.FirstLine, nextLine) << "no line between two documents, kind " << k.kind;
            for (int l = 0; l < k.lines; ++l) {
                RecMismachLine line;
                lines.read(h.FirstLine + l, line);
                EXPECT_EQ(line.Number, h.Number) << "kind " << k.kind;
            }
            nextLine = h.FirstLine + k.lines;
            movementsOf[{k.kind, h.Number}] = 0;
        }
        EXPECT_EQ(lines.count(), nextLine - 1) << "no line past the last document, kind " << k.kind;
        if (k.kind == kMismachHeshKab) {
            EXPECT_EQ(gKabalaHeadFile.count(), count) << "one receipt part per document";
            std::int32_t nextPayment = 1;
            for (std::int32_t r = 1; r <= gKabalaHeadFile.count(); ++r) {
                RecKabalaHead part;
                gKabalaHeadFile.read(r, part);
                EXPECT_EQ(part.Number, k.first + r - 1);
                EXPECT_EQ(part.FirstLine, nextPayment);
                nextPayment = part.FirstLine + 2;
            }
            EXPECT_EQ(gKabalaLineFile.count(), nextPayment - 1);
        }
    }

    // Movements: each of an issued document, each document with all of its.
    OpenFileTna();
    RecordScanner scan(gTnaFile);
    while (const RecTna* t = scan.nextAs<RecTna>()) {
        if (IsEmptyMovement(*t)) {
            EXPECT_TRUE(TnaIsZero(*t));
            EXPECT_FALSE(TnaSelected(*t, QStringLiteral("2024"), 12, false));
            continue;
        }
        const auto doc = DocumentOf(*t);
        auto it = movementsOf.find(doc);
        ASSERT_NE(it, movementsOf.end()) << "movement " << scan.number() << " of kind " << t->SourceKind
                                        << " number " << doc.second << " has no document";
        ++it->second;
        // The transfer takes it: its document exists.
        EXPECT_TRUE(!TnaIsZero(*t) && TnaSelected(*t, QStringLiteral("2024"), 12, false));
    }
    for (const KindShape& k : kShapes)
        for (const auto& [doc, n] : movementsOf)
            if (doc.first == k.kind) EXPECT_EQ(n, k.movements) << "kind " << k.kind << " number " << doc.second;

    // The tax withheld: one record for each document that withheld.
    OpenFileNikooiMakor();
    int withheld = 0;
    for (std::int32_t r = 2; r <= gMakorFile.count(); ++r) {
        RecKlk k;
        gMakorFile.read(r, k);
        if (k.tax == 0 && k.gross == 0) {
            EXPECT_TRUE(k.docNumber.isBlank()) << "a withholding of no document names none";
            continue;
        }
        ++withheld;
        EXPECT_EQ(k.ownNumber, r);
    }
    int withholders = 0;
    for (const auto& [doc, n] : movementsOf)
        if (doc.first == kMismachHeshKab || doc.first == kMismachKabala) ++withholders;
    EXPECT_EQ(withheld, withholders);
}
