// A power cut in the middle of the year's first save of a document of a
// kind: the save makes the kind's files and its journal new, and what it
// made is in its folder before a step depends on it. The next entry into
// the year finds the document saved whole or not at all, and names no file
// damaged.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "backup/mdlKvatzimPgumim.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlShmor.h"
#include "issuing/mdlTnua.h"
#include "issuing/records.h"
#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/mamfiles.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"
#include "shared/yearcheck.h"
#include "support/BusinessFile.h"
#include "support/CountedCalls.h"
#include "support/Payments.h"
#include "support/PowerCut.h"
#include "support/TikTestSupport.h"

using namespace kem;
using namespace kem::test;

namespace {

constexpr const char* kRootVar = "KEM_SAVECUT_ROOT";
constexpr const char* kKillVar = "KEM_SAVECUT_KILL";
constexpr const char* kKindVar = "KEM_SAVECUT_KIND";

constexpr std::int32_t kFirstKabala = 3000, kFirstHesh = 4000;

void UseYear(const QString& root) {
    DriveMap::useRootForTests(root);
    UseBusinessFile(QStringLiteral("0001"), 2024);
    gToday = QStringLiteral("15072024");
    gShnatMas = QStringLiteral("2024");
    gMakorKind = 1;
    gFirstNumbers.fill(0);
    gFirstNumbers[std::size_t(kMismachKabala - 1)] = kFirstKabala;
    gFirstNumbers[std::size_t(kMismachHesh - 1)] = kFirstHesh;
}

const QString kDue = QStringLiteral("15/08/2024");

// The year's first document of the kind: a receipt of the tax withheld and
// two payments, or a tax invoice of two lines.
void SaveFirst(int kind) {
    DocumentHead h;
    h.customer = 1;
    h.forText1 = QStringLiteral("מסמך ראשון");
    if (kind == kMismachKabala) {
        OpenMismachKabala();
        ReceiptDocument r;
        r.head = h;
        r.head.taxWithheld = 5;
        r.rows = {Payment("1-מזומן", 50, kDue), Payment("2-המחאה", 45, kDue)};
        r.totalReceived = 100;
        r.lastPayment = {2, 12, 600, QStringLiteral("555")};
        SaveReceiptDocument(r);
    } else {
        OpenMismachHesh();
        DocumentLine a, b;
        a.incomeCode = 5;
        a.sumNet = 100;
        a.sumGross = 117;
        a.details = QStringLiteral("שיעור");
        b.incomeCode = 7;
        b.sumNet = b.sumGross = 50;
        b.details = QStringLiteral("ספר");
        SaveLinesDocument(h, {a, b});
    }
}

QString TikFolder(const QString& root) {
    DriveMap::useRootForTests(root);
    return HostPath(QStringLiteral("C:\\kem_win\\0001"));
}
QString KeptFolder(const QString& root) { return root + QStringLiteral(".flushed"); }
QString CallsFile(const QString& root) { return root + QStringLiteral(".calls"); }

} // namespace

// The station that saves the year's first document of the kind the parent
// names, killed before the call it names, keeping what its flushes put on
// the disk.
TEST(SavePowerCutChild, SavesTheYearsFirstDocument) {
    const QString root = QString::fromLocal8Bit(qgetenv(kRootVar));
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    UseYear(root);
    KeepWhatIsFlushed(KeptFolder(root));
    gWatchedFolder = QFile::encodeName(TikFolder(root)) + '/';
    gSteps = 0;
    gKillAtStep = qEnvironmentVariableIntValue(kKillVar);
    OpenFileLkh();
    OpenFileTna();
    SaveFirst(qEnvironmentVariableIntValue(kKindVar));
    CloseMismachFiles();
    CloseSharedFiles();
    gWatchedFolder.clear();
    QFile calls(CallsFile(root));
    if (calls.open(QIODevice::WriteOnly)) calls.write(QByteArray::number(qint64(gSteps)));
    calls.close();
    _exit(0);
}

namespace {

// A business file whose year has its customer and the first document of
// another kind (its movements in the year's movements file), on the disk;
// with `kindsFiles`, the files of `kind` too, empty (as the year's opening
// leaves them), so that only the save's journal is made new.
struct Year {
    // On the drive of `book`, made anew (the drive's folder itself kept).
    Year(BusinessFile& book, int otherKind, int kind, bool kindsFiles) : book(book) {
        CloseMismachFiles();
        CloseSharedFiles();
        gTnaFile.close();
        QDir(book.drive().root() + QStringLiteral("/kem_win")).removeRecursively();
        ClearYearFileMarks();  // of the files of the last trial, named by their paths
        ResetTikState();
        UseYear(book.drive().root());
        OpenFileLkh();
        RecLkh customer = NewLkhRecord();
        customer.name.set(QStringLiteral("כהן"));
        gLkhFile.append(customer);
        OpenFileTna();
        SaveFirst(otherKind);
        CloseMismachFiles();
        if (kindsFiles) OpenMismachKind(kind);
        CloseMismachFiles();
        CloseSharedFiles();
        gTnaFile.close();
    }
    BusinessFile& book;
};

// Runs the child; true when it was killed.
bool Save(const QString& root, int kind, long killAt) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRootVar, root);
    env.insert(kKillVar, QString::number(killAt));
    env.insert(kKindVar, QString::number(kind));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SavePowerCutChild.SavesTheYearsFirstDocument"});
    EXPECT_TRUE(child.waitForFinished(60000));
    return child.exitStatus() == QProcess::CrashExit;
}

// The non-empty movements of each document number.
std::map<QString, int> MovementsByDocument() {
    std::map<QString, int> of;
    OpenFileTna();
    for (std::int32_t n = 1; n <= gTnaFile.count(); ++n) {
        RecTna t;
        gTnaFile.read(n, t);
        if (!IsEmptyMovement(t)) ++of[t.DocNumber.trimmed()];
    }
    return of;
}

} // namespace

namespace {

struct Kind {
    int kind;
    std::int32_t number;
    int lines;      // lines of the document's kind
    int movements;  // its movements
    int other;      // the kind saved before it
    int otherMovements;
};

// The save cut before call `at`, and the next entry into the year; `saved`
// counts the documents found saved, `lost` the cuts that lost a write.
void CutAt(BusinessFile& book, const Kind& k, bool kindsFiles, long at, int& saved, int& lost) {
    Year y(book, k.other, k.kind, kindsFiles);
    const QString root = y.book.drive().root();
    const PowerCut power(TikFolder(root), KeptFolder(root));
    ASSERT_TRUE(Save(root, k.kind, at));
    lost += power.cut() > 0;
    QDir(KeptFolder(root)).removeRecursively();

    // The next entry into the year.
    ScriptedInteraction ui;
    UseYear(root);
    SetYearFileDamageSource(FindDocumentFileDamage);
    RecoverDocumentSaves();
    EXPECT_TRUE(CheckYearFiles());
    SetYearFileDamageSource({});
    for (const MsgBoxRequest& box : ui.shown) ADD_FAILURE() << box.text.toStdString();

    OpenMismachKind(k.kind);
    const bool receipt = k.kind == kMismachKabala;
    RecordFile& heads = receipt ? gKabalaHeadFile : gMismachHeadFile;
    RecordFile& lines = receipt ? gKabalaLineFile : gMismachLineFile;
    std::map<QString, int> movements = MovementsByDocument();
    const QString other = QString::number(k.other == kMismachKabala ? kFirstKabala : kFirstHesh);
    EXPECT_EQ(movements[other], k.otherMovements) << "the document saved before";
    movements.erase(other);
    if (heads.count() == 0) {
        EXPECT_EQ(lines.count(), 0) << "lines of no document";
        EXPECT_TRUE(movements.empty()) << "movements of no document";
    } else {
        ++saved;
        ASSERT_EQ(heads.count(), 1);
        RecMismachHead h;
        heads.read(1, h);
        EXPECT_EQ(h.Number, k.number);
        EXPECT_EQ(lines.count(), k.lines);
        EXPECT_EQ(movements[QString::number(k.number)], k.movements);
        EXPECT_EQ(movements.size(), 1u) << "movements of no document";
    }
    CloseMismachFiles();
    CloseSharedFiles();
    gTnaFile.close();
}

} // namespace

// The power goes before each call of the save in the business file's
// folder in turn (the kernel having written back nothing it was not told
// to flush), the kind's files made by the save or there before it, empty.
// The next entry settles what the save's journal holds, names no file
// damaged, and finds the document whole (its lines and movements) or none
// of it.
TEST(SavePowerCut, TheYearsFirstSaveOfAKindCutAtEachCallIsWholeOrAbsentAndNoFileIsDamaged) {
    for (const Kind k : {Kind{kMismachKabala, kFirstKabala, 3, 3, kMismachHesh, 2},
                         Kind{kMismachHesh, kFirstHesh, 2, 2, kMismachKabala, 3}}) {
        for (const bool kindsFiles : {false, true}) {
            SCOPED_TRACE("kind " + std::to_string(k.kind) + (kindsFiles ? ", its files there" : ", its files made new"));
            // One drive for every trial of the kind.
            BusinessFile book;
            long calls = 0;
            {
                Year y(book, k.other, k.kind, kindsFiles);
                const QString root = y.book.drive().root();
                ASSERT_FALSE(Save(root, k.kind, 0));
                QFile counted(CallsFile(root));
                ASSERT_TRUE(counted.open(QIODevice::ReadOnly));
                calls = counted.readAll().toLong();
            }
            ASSERT_GT(calls, 10);
            int saved = 0, lost = 0;
            for (long at = 1; at <= calls; ++at) {
                SCOPED_TRACE("the power cut before call " + std::to_string(at) + " of " + std::to_string(calls));
                CutAt(book, k, kindsFiles, at, saved, lost);
            }
            EXPECT_GT(saved, 0) << "no cut came after the save was done";
            EXPECT_GT(lost, 0) << "no power cut lost anything";
        }
    }
}

// A file made whose folder's flush fails is not opened, so its maker goes
// no further; its next opening flushes the folder first, and only that one.
TEST(SavePowerCut, AFileMadeWhoseFolderCannotBeFlushedIsNotOpenedAndItsNextOpeningFlushesTheFolder) {
    BusinessFile book;
    UseYear(book.drive().root());
    const QString path = gMismachPath + QStringLiteral("kbr.sav");
    const QByteArray folder = QFile::encodeName(TikFolder(book.drive().root())) + '/';
    const CountedCallHooks kept = CountedCalls();
    FlushesFail(folder, 1, EIO);
    RecordFile f;
    EXPECT_EQ(f.tryOpen(path, 64), kErrDeviceIo);
    EXPECT_TRUE(gFailed);
    EXPECT_FALSE(f.isOpen());
    FlushesFail(folder, 0, EIO);  // counted, none failing
    EXPECT_EQ(f.tryOpen(path, 64), 0);
    EXPECT_EQ(gFlushes, 1) << "the folder is flushed at the next opening";
    f.close();
    EXPECT_EQ(f.tryOpen(path, 64), 0);
    EXPECT_EQ(gFlushes, 1) << "and then no more";
    f.close();
    FlushesSound(kept);
}

// A folder made is in its parent on the disk before anything is made in
// it: each parent is flushed after its new folder; a flush that fails fails
// the making, and nothing is made below the folder it could not flush.
TEST(SavePowerCut, AFolderMadeIsInItsParentOnTheDiskBeforeAnythingIsMadeInIt) {
    BusinessFile book;
    const QString tik = TikFolder(book.drive().root());
    {
        KeptCountedCalls kept;
        gWatchedFolder = QFile::encodeName(tik) + '/';
        QStringList flushed;
        CountedCalls().seen = [&](const char* call, const char* path, const char*) {
            if (path && (std::strcmp(call, "fsync") == 0 || std::strcmp(call, "fdatasync") == 0))
                flushed << QFile::decodeName(path);
        };
        ASSERT_EQ(MakeFoldersChecked(tik + QStringLiteral("/a/b")), 0);
        EXPECT_EQ(flushed, (QStringList{tik, tik + QStringLiteral("/a")}));
    }
    const CountedCallHooks kept = CountedCalls();
    FlushesFail(QFile::encodeName(tik) + '/', 1, EIO);
    EXPECT_EQ(MakeFoldersChecked(tik + QStringLiteral("/c/d")), EIO);
    FlushesSound(kept);
    EXPECT_FALSE(QFileInfo::exists(tik + QStringLiteral("/c/d")));
}
