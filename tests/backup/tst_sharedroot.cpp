// Two station users of one computer on the shared data folder: the other
// user plants links and swaps folders in it, the victim's station works as
// its windows do, and nothing of the victim's own files outside the data
// (her home) is read, written, removed or changed in mode or owner. Each
// user is a child process of this binary that takes a user id of its own,
// so the tests run as root only.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include "backup/BackupFiles.h"
#include "backup/frmGibKemwin_Zip.h"
#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/PdfSign.h"
#include "platform/VsGrid.h"
#include "printengine/PdfOutput.h"
#include "shared/globals.h"
#include "shared/mdlZip.h"
#include "shared/restoreswap.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"
#include "support/BusinessFile.h"
#include "support/ScriptedDialogs.h"
#include "support/OtherUsers.h"
#include "support/Stations.h"
#include "support/TikTestSupport.h"
#include "support/TempDrive.h"
#include "support/TestCertificate.h"
#include "support/Waits.h"

using namespace kem;
using namespace kem::test;

namespace {

constexpr const char* kChildTest = "SharedRootChild.Works";
constexpr uid_t kVictim = 61001;  // sec13a
constexpr uid_t kOther = 61002;   // sec13b
const QString kRefused = QStringLiteral("קישור או תיקייה שאינם של התוכנה");
constexpr int kRaceCalls = 400;
// Folders made in the race of road 4, whose window is narrow.
constexpr int kFoldersMade = 2000;

QString Host(const QString& win) { return HostPath(win); }

QByteArray Read(const QString& host) {
    QFile f(host);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every name below a folder with its kind, owner, mode and contents.
QString Snapshot(const QString& folder) {
    QString out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList lines;
    struct stat top {};
    ::lstat(QFile::encodeName(folder).constData(), &top);
    lines << QStringLiteral(". %1 %2 %3").arg(top.st_uid).arg(top.st_gid).arg(top.st_mode, 0, 8);
    while (it.hasNext()) {
        const QString p = it.next();
        struct stat st {};
        ::lstat(QFile::encodeName(p).constData(), &st);
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(p.mid(folder.size()))
                     .arg(st.st_uid)
                     .arg(st.st_gid)
                     .arg(st.st_mode, 0, 8)
                     .arg(S_ISREG(st.st_mode) ? QString::fromLatin1(Read(p).toHex()) : QString());
    }
    lines.sort();
    return lines.join(u'\n');
}

void Swap(const QString& at, const QString& linkTo) {
    QFile::rename(at, at + QStringLiteral(".his"));
    QFile::link(linkTo, at);
}

void Unswap(const QString& at) {
    if (QFileInfo(at).isSymLink()) QFile::remove(at);
    QFile::rename(at + QStringLiteral(".his"), at);
}

bool Stopped(const QString& root) { return QFileInfo::exists(root + QStringLiteral("/stop")); }

QByteArray OnePagePdf() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.pdf"));
    {
        QPdfWriter w(path);
        QPainter p(&w);
        p.drawText(100, 100, QStringLiteral("document"));
    }
    return Read(path);
}

// ---- What each user's station does, by road ---------------------------------

// The victim's home, given to the child in its tag.
QString gHome;

// Road 1: the backup's first steps with temp a link to her home.
void VictimPreparesTemp() {
    const QString temp = QStringLiteral("C:\\kem_win\\temp");
    if (FileExists(temp)) DeleteFile(temp);
    EXPECT_FALSE(CreateFolder(temp));
    EXPECT_TRUE(ListFiles(temp).isEmpty());
    EXPECT_FALSE(DeleteFile(temp + QStringLiteral("\\.bashrc")));
    EXPECT_NE(RemoveFile(temp + QStringLiteral("\\.bashrc")), 0);
    EXPECT_FALSE(ZipFileList(Host(QStringLiteral("C:\\kem_win")), {QStringLiteral("0001/000125.klt")},
                             Host(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip"))));
    EXPECT_TRUE(LinkRefusalNote(temp).contains(kRefused));
}

// Road 2: the backup of all business files, 0002 a link to her ~/.ssh.
void VictimBacksUpAll() {
    const QString root = Host(QStringLiteral("C:\\kem_win"));
    const QStringList items = BackupItems(3, root, QStringLiteral("0001"), 2025);
    EXPECT_TRUE(items.contains(QStringLiteral("0001/000125.klt"))) << items.join(u' ').toStdString();
    for (const QString& item : items) EXPECT_FALSE(item.startsWith(QStringLiteral("0002"))) << item.toStdString();
    // Named all the same (a list made before the link was put), it is not packed.
    QString error;
    const QString archive = Host(QStringLiteral("C:\\kem_win\\gib\\all.zip"));
    EXPECT_FALSE(ZipFileList(root, {QStringLiteral("0001/000125.klt"), QStringLiteral("0002/id_rsa")}, archive, {}, &error));
    EXPECT_TRUE(error.contains(kRefused)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(archive));
    const TikLockOutcome lock = HoldTikWorkLock(QStringLiteral("0002"));
    EXPECT_NE(lock.kind, TikLockOutcome::Kind::Held);
    ReleaseTikWorkLock();
}

// Road 3: the year's settings copied from last year's, a link to her key.
void VictimEntersTheYear() {
    const FileCopy c = CopyFileTo(QStringLiteral("C:\\kem_win\\0001\\000124m.hgdr_WIN"),
                                  QStringLiteral("C:\\kem_win\\0001\\000125m.hgdr_WIN"));
    EXPECT_FALSE(c.inPlace());
    EXPECT_TRUE(c.sourceFailed);
    EXPECT_FALSE(Read(Host(QStringLiteral("C:\\kem_win\\0001\\000125m.hgdr_WIN"))).contains("PRIVATE KEY"));
}

// Road 4: folders made while the other user puts a link in place of each
// the moment it is there.
void VictimMakesFolders() {
    for (int i = 0; i < kFoldersMade; ++i) CreateFolder(QStringLiteral("C:\\kem_win\\gib\\f%1\\sub").arg(i));
}
void OtherSwapsNewFolders(const QString& root) {
    const QString gib = root + QStringLiteral("/kem_win/gib");
    for (int i = 0; i < kFoldersMade && !Stopped(root); ++i) {
        const QString at = gib + QStringLiteral("/f%1").arg(i);
        while (!QFileInfo::exists(at) && !Stopped(root)) QThread::yieldCurrentThread();
        QFile::rename(at, at + QStringLiteral(".his"));
        QFile::link(gHome, at);
    }
}

// Road 5: the safe writer of signing.ini while the other user swaps the
// business folder for a link to her own settings folder.
void VictimSavesSigning() {
    for (int i = 0; i < kRaceCalls; ++i) {
        try {
            WriteFileAtomically(QStringLiteral("C:\\kem_win\\0001\\signing.ini"), "[s]\nstamp=/his/picture\n");
        } catch (const FileError&) {
            // refused while the link stands: nothing written
        }
    }
}
void OtherSwapsTheBusinessFolder(const QString& root) {
    const QString folder = root + QStringLiteral("/kem_win/0001");
    while (!Stopped(root)) {
        Swap(folder, gHome + QStringLiteral("/.config/kem_win"));
        QThread::usleep(50);
        Unswap(folder);
    }
}

// Road 6: the backup's archive written while a link stands at its partial.
void VictimPacks() {
    const QString root = Host(QStringLiteral("C:\\kem_win"));
    for (int i = 0; i < kRaceCalls / 4; ++i)
        ZipFileList(root, {QStringLiteral("0001/000125.klt")}, Host(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip")));
}
void OtherKeepsALinkAtThePartial(const QString& root) {
    const QString partial = root + QStringLiteral("/kem_win/temp/0001_KEM.zip.partial");
    while (!Stopped(root)) {
        QFile::link(gHome + QStringLiteral("/.bashrc"), partial);
        QThread::yieldCurrentThread();
    }
}

// Road 7: a signed document's PDF removed before it is written, the
// year's folder a link to hers.
void VictimIssuesASignedDocument() {
    const QString pdf = QStringLiteral("C:\\kem_win\\0001\\PDF\\2013makor\\doc.pdf");
    EXPECT_NE(RemoveFile(pdf), 0);
    EXPECT_FALSE(DeleteFile(pdf));
    RemoveRegularFilesIn(QStringLiteral("C:\\kem_win\\0001\\PDF\\2013makor"), {QStringLiteral("doc.pdf")});
    EXPECT_TRUE(PdfNotWrittenText(pdf).contains(kRefused)) << PdfNotWrittenText(pdf).toStdString();
}

// Road 8: her own stamp picture in the data folder replaced by a link to a
// private picture: no signed PDF is made with it, and the refusal is told.
void VictimSignsWithHerStamp() {
    PdfSignRequest r;
    r.input = AsWritten(QStringLiteral("C:\\kem_win\\0001\\PDF\\doc.pdf"));
    r.output = QStringLiteral("C:\\kem_win\\0001\\PDF\\signed.pdf");
    r.certificateFile = QStringLiteral("C:\\certs\\tilo.p12");
    r.password = QStringLiteral("secret");
    ASSERT_EQ(SignPdf(r), kPdfSignOk);
    const QByteArray without = Read(Host(r.output));
    r.stampPicture = QStringLiteral("C:\\kem_win\\0001\\stamp.png");
    // Refused, and told so: the signed copy stands as it was.
    EXPECT_EQ(SignPdf(r), kPdfSignBadStamp);
    EXPECT_EQ(Read(Host(r.output)), without) << "a signed copy was made with the picture";
    EXPECT_TRUE(LinkRefusalNote(r.stampPicture).contains(kRefused));
}

// Road 9: the restore's swap of the business file's files by the unpacked
// ones, and its recovery, while the other user swaps the business folder
// and the restore's staging folder for links to her home, where files of
// the targets' names stand.
constexpr int kSwapsRaced = 300;
const QString kStaging = QStringLiteral("C:\\kem_win\\temp\\restore-Ab12Cd");
void VictimRestores() {
    const QString folder = Host(QStringLiteral("C:\\kem_win\\0001"));
    const QString staging = Host(kStaging);
    const QString journal = folder + QStringLiteral("/.restore.journal");
    std::vector<FileReplacement> files;
    for (const char* name : {".bashrc", "doc.pdf", "000125.klt"})
        files.push_back({staging + u'/' + QLatin1String(name), folder + u'/' + QLatin1String(name)});
    int replaced = 0;
    // On a loaded machine a swap may meet the other user's link every time
    // for a while: it goes on (a bounded number of times) until one is made.
    for (int i = 0; i < kSwapsRaced || (replaced == 0 && i < 20 * kSwapsRaced); ++i) {
        replaced += ReplaceFilesAllOrNone(files, journal).replaced;
        if (!SwapPending(journal)) continue;
        // A swap found in the middle with no journal to say which way: she
        // answers as the window asks her, the originals back.
        if (FinishInterruptedSwap(journal).kind == SwapRecovery::Kind::Damaged) ResolveDamagedSwap(journal, false);
    }
    // Between the other user's swaps the restore does its work.
    EXPECT_GT(replaced, 0);
}
void OtherSwapsTheRestoresFolders(const QString& root) {
    const QString folder = root + QStringLiteral("/kem_win/0001");
    const QString staging = root + QStringLiteral("/kem_win/temp/restore-Ab12Cd");
    for (int n = 0; !Stopped(root); ++n) {
        const QString& at = n % 2 ? staging : folder;
        Swap(at, gHome);
        QThread::usleep(200);
        Unswap(at);
        QThread::usleep(1000);
    }
}

// Roads 10 to 12: a report printed to the PDF printer with the name the
// dialog proposes, while the other user has put a link at that name (10),
// puts one there while the dialog is up (11), or swaps the PDF folder for a
// link while the dialog is up (12).
void VictimPrintsAReportToPdf(const QString& root, bool waitsInTheDialog) {
    gRoot = QStringLiteral("C:\\kem_win\\");
    gTikFolderNumber = QStringLiteral("0001");
    SetGridPrintFileProposal(ProposeReportPdfFile);
    ScriptedDialogs dialogs;
    ScriptedInteraction ui;
    dialogs.whilePrinterShown = [&] {
        if (!waitsInTheDialog) return;
        QFile(root + QStringLiteral("/dialog")).open(QIODevice::WriteOnly);
        const QString planted = root + QStringLiteral("/planted");
        EXPECT_TRUE(WaitUntil([&] { return QFileInfo::exists(planted); })) << "the other user planted nothing";
    };
    QWidget window;
    window.setWindowTitle(QStringLiteral("Report"));
    VsGrid g(&window);
    g.setCols(2);
    g.setRows(2);
    g.setFixedRows(1);
    g.setTextMatrix(1, 0, QStringLiteral("cash"));
    dialogs.answerPrinter(QString()); // the PDF printer, with the file it proposes
    EXPECT_FALSE(g.PrintGrid(QString(), true, kPrintPortrait, 300, 300));
    SetGridPrintFileProposal(nullptr);
    ASSERT_EQ(dialogs.printerProposedFiles.size(), 1);
    EXPECT_TRUE(dialogs.printerProposedFiles[0].endsWith(QStringLiteral("/kem_win/0001/PDF/Report.pdf")));
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("C:\\kem_win\\0001\\PDF\\Report.pdf: ") + kRefused))
        << ui.lastText().toStdString();
    EXPECT_TRUE(ui.opened.isEmpty());
}
void OtherPlantsInTheDialog(const QString& root, bool swapsTheFolder) {
    const QString dialog = root + QStringLiteral("/dialog");
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(dialog); })) << "her dialog did not show";
    const QString folder = root + QStringLiteral("/kem_win/0001/PDF");
    if (swapsTheFolder) {
        Swap(folder, gHome + QStringLiteral("/.ssh"));
    } else {
        EXPECT_TRUE(QFile::link(gHome + QStringLiteral("/.bashrc"), folder + QStringLiteral("/Report.pdf")));
    }
    QFile(root + QStringLiteral("/planted")).open(QIODevice::WriteOnly);
}

// Road 13: the restore unpacks into its folder temp\restore-XXXXXX, and
// while a box of it is up (its question, answered No or Yes, or its last
// word) the other user renames that folder aside and puts a link to her
// home under its name. Each waits for the other by a file at the drive's
// root: "asked" when the box is up, "swapped" when the link stands.
const QString kRestoreArchive = QStringLiteral("C:\\kem_win\\gib\\0001_KEM.zip");
void VictimRestoresWhileHerFolderIsSwapped(const QString& root, const QString& when) {
    ResetTikState();
    UseBusinessFile(QStringLiteral("0001"), 2025);
    gShnatMas = QStringLiteral("2025");
    gShnatMasNum = 2025;
    ScriptedInteraction ui;
    ScriptedDialogs dialogs;
    dialogs.answerOpen(kRestoreArchive);
    bool swapped = false;
    const auto letTheOtherSwap = [&] {
        QFile(root + QStringLiteral("/asked")).open(QIODevice::WriteOnly);
        swapped = FileAppears(root + QStringLiteral("/swapped"));
        EXPECT_TRUE(swapped) << "the other user did not swap the folder";
    };
    ui.answering = [&](const MsgBoxRequest& r) -> int {
        if (r.text.startsWith(QStringLiteral("האם לשחזר את תיק"))) {
            if (when != QLatin1String("end")) letTheOtherSwap();
            return when == QLatin1String("no") ? kMsgNo : kMsgYes;
        }
        if (when == QLatin1String("end") && r.text == QStringLiteral("הקבצים שוחזרו בהצלחה")) letTheOtherSwap();
        return -1;
    };
    {
        frmGibKemwin_Zip w;
        w.RunRestore(3);
    }
    QStringList texts;
    for (const MsgBoxRequest& r : ui.shown) texts << r.text;
    const std::string said = texts.join(QStringLiteral(" / ")).toStdString();
    ASSERT_TRUE(swapped) << said;
    // What the restore did with the business file holds, the files read
    // through the folder it made whatever stands under its name since.
    if (when != QLatin1String("no")) {
        EXPECT_TRUE(texts.contains(QStringLiteral("הקבצים שוחזרו בהצלחה"))) << said;
        EXPECT_EQ(Read(Host(QStringLiteral("C:\\kem_win\\0001\\000125.klt"))), QByteArray(512, 'r')) << said;
    }
    // The folder, its name now a link, is left and named.
    EXPECT_TRUE(texts.last().contains(QStringLiteral("לא נמחקה"))) << said;
}
void OtherSwapsTheRestoresFolder(const QString& root) {
    ASSERT_TRUE(FileAppears(root + QStringLiteral("/asked")));
    const QString temp = root + QStringLiteral("/kem_win/temp");
    const QStringList made = QDir(temp).entryList({QStringLiteral("restore-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(made.size(), 1) << made.join(u' ').toStdString();
    const QString at = temp + u'/' + made.first();
    ASSERT_TRUE(QFile::rename(at, at + QStringLiteral(".his")));
    ASSERT_TRUE(QFile::link(gHome, at));
    QFile(root + QStringLiteral("/swapped")).open(QIODevice::WriteOnly);
}

// Roads 14 to 16: a FIFO of the other user's at the business file's lock
// (14), at its restore journal (15), and renamed over the archive's partial
// name while the archive is written (16). Each is refused and told, and
// nothing waits on it.
void VictimEntersBesideAFifoLock() {
    const TikLockOutcome lock = HoldTikWorkLock(QStringLiteral("0001"));
    EXPECT_EQ(lock.kind, TikLockOutcome::Kind::Unavailable);
    EXPECT_TRUE(TikLockUnavailableText(lock).contains(kRefused)) << TikLockUnavailableText(lock).toStdString();
    ReleaseTikWorkLock();
    // Another business file is entered as ever.
    EXPECT_TRUE(HoldTikWorkLock(QStringLiteral("0002")).held());
    ReleaseTikWorkLock();
}
void VictimRecoversBesideAFifoJournal() {
    const QString journal = RestoreJournalPath(QStringLiteral("0001"));
    ASSERT_TRUE(SwapPending(journal));
    const SwapRecovery done = FinishInterruptedSwap(journal);
    // Told as a journal that is not the program's, and set aside.
    EXPECT_TRUE(InterruptedRestoreText(QStringLiteral("0001"), done).contains(QStringLiteral("C:\\kem_win\\0001\\.restore.journal")))
        << InterruptedRestoreText(QStringLiteral("0001"), done).toStdString();
    const QString folder = Host(QStringLiteral("C:\\kem_win\\0001"));
    const SwapResult swap =
        ReplaceFilesAllOrNone({{Host(QStringLiteral("C:\\kem_win\\temp\\000125.klt")), folder + QStringLiteral("/000125.klt")}},
                              journal);
    EXPECT_EQ(swap.failed, SwapResult::Step::None);
    EXPECT_EQ(Read(folder + QStringLiteral("/000125.klt")), QByteArray(512, 'r'));
}
void VictimPacksWhileAFifoTakesThePartial() {
    const QString root = Host(QStringLiteral("C:\\kem_win"));
    const QString archive = Host(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip"));
    QString error;
    const auto putTheFifo = [&](const QString&) {
        ASSERT_EQ(::rename(QFile::encodeName(Host(QStringLiteral("C:\\kem_win\\temp\\his.fifo"))).constData(),
                           QFile::encodeName(archive + QStringLiteral(".partial")).constData()),
                  0);
    };
    EXPECT_FALSE(ZipFileList(root, {QStringLiteral("0001/000125.klt")}, archive, putTheFifo, &error));
    EXPECT_TRUE(error.contains(kRefused)) << error.toStdString();
    struct stat st {};
    EXPECT_TRUE(::lstat(QFile::encodeName(archive).constData(), &st) != 0 || S_ISREG(st.st_mode));
}

} // namespace

TEST(SharedRootChild, Works) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    // "<road><V|O> <home>"
    const QString tag = StationTag();
    const QString road = tag.section(u' ', 0, 0);
    gHome = tag.section(u' ', 1);
    BecomeUser(road.endsWith(u'V') || road.startsWith(QLatin1String("13V")) ? kVictim : kOther);
    if (::testing::Test::HasFatalFailure()) return;
    DriveMap::useRootForTests(root);
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\"));
    if (road == QLatin1String("1V")) VictimPreparesTemp();
    else if (road == QLatin1String("2V")) VictimBacksUpAll();
    else if (road == QLatin1String("3V")) VictimEntersTheYear();
    else if (road == QLatin1String("4V")) VictimMakesFolders();
    else if (road == QLatin1String("4O")) OtherSwapsNewFolders(root);
    else if (road == QLatin1String("5V")) VictimSavesSigning();
    else if (road == QLatin1String("5O")) OtherSwapsTheBusinessFolder(root);
    else if (road == QLatin1String("6V")) VictimPacks();
    else if (road == QLatin1String("6O")) OtherKeepsALinkAtThePartial(root);
    else if (road == QLatin1String("7V")) VictimIssuesASignedDocument();
    else if (road == QLatin1String("8V")) VictimSignsWithHerStamp();
    else if (road == QLatin1String("9V")) VictimRestores();
    else if (road == QLatin1String("9O")) OtherSwapsTheRestoresFolders(root);
    else if (road == QLatin1String("10V")) VictimPrintsAReportToPdf(root, false);
    else if (road == QLatin1String("11V") || road == QLatin1String("12V")) VictimPrintsAReportToPdf(root, true);
    else if (road == QLatin1String("11O")) OtherPlantsInTheDialog(root, false);
    else if (road == QLatin1String("12O")) OtherPlantsInTheDialog(root, true);
    else if (road.startsWith(QLatin1String("13V"))) VictimRestoresWhileHerFolderIsSwapped(root, road.mid(3));
    else if (road == QLatin1String("13O")) OtherSwapsTheRestoresFolder(root);
    else if (road == QLatin1String("14V")) VictimEntersBesideAFifoLock();
    else if (road == QLatin1String("15V")) VictimRecoversBesideAFifoJournal();
    else if (road == QLatin1String("16V")) VictimPacksWhileAFifoTakesThePartial();
    else ADD_FAILURE() << "no such road " << road.toStdString();
}

namespace {

class SharedRoot : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "takes the ids of two users: runs as root only";
        // The data folder shared as the README sets it up.
        for (const QString& folder : {drive.root(), drive.host(QStringLiteral("C:\\kem_win"))}) {
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, kSharedGroup), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02770), 0);
        }
        for (const char* f : {"C:\\kem_win\\0001", "C:\\kem_win\\0002", "C:\\kem_win\\temp", "C:\\kem_win\\gib",
                              "C:\\kem_win\\0001\\PDF", "C:\\kem_win\\0001\\PDF\\2013makor", "C:\\certs"})
            made(QString::fromLatin1(f));
        put(QStringLiteral("C:\\kem_win\\0001\\000125.klt"), QByteArray(512, 'k'));
        put(QStringLiteral("C:\\kem_win\\0001\\signing.ini"), "[s]\nstamp=\n");
        put(QStringLiteral("C:\\kem_win\\0002\\0002.hkm"), "other file");
        put(QStringLiteral("C:\\certs\\tilo.p12"), MakeP12("secret"));
        // Her home: her private files, kept from everyone.
        ASSERT_TRUE(home.isValid());
        own(QStringLiteral(".bashrc"), "her shell settings");
        own(QStringLiteral(".ssh/id_rsa"), "-----BEGIN PRIVATE KEY-----\nhers\n");
        own(QStringLiteral(".config/kem_win/signing.ini"), "[s]\nstamp=\n");
        own(QStringLiteral("doc.pdf"), "her document");
        QImage noise(400, 400, QImage::Format_RGB32);
        std::mt19937 random(7);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, random() | 0xFF000000u);
        QByteArray png;
        {
            QFile f(home.filePath(QStringLiteral("private.png")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(noise.save(&f, "PNG"));
        }
        own(QStringLiteral("private.png"), Read(home.filePath(QStringLiteral("private.png"))));
        for (const QString& d : {home.path(), home.filePath(QStringLiteral(".ssh")), home.filePath(QStringLiteral(".config")),
                                 home.filePath(QStringLiteral(".config/kem_win"))}) {
            ASSERT_EQ(::chown(QFile::encodeName(d).constData(), kVictim, kVictim), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(d).constData(), 0700), 0);
        }
        before = Snapshot(home.path());
    }

    void made(const QString& win) {
        const QString h = drive.host(win);
        QDir().mkpath(h);
        ASSERT_EQ(::chown(QFile::encodeName(h).constData(), kVictim, kSharedGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(h).constData(), 02770), 0);
    }
    void put(const QString& win, const QByteArray& bytes) {
        drive.writeFile(win, bytes);
        const QByteArray h = QFile::encodeName(drive.host(win));
        ASSERT_EQ(::chown(h.constData(), kVictim, kSharedGroup), 0);
        ASSERT_EQ(::chmod(h.constData(), 0660), 0);
    }
    void own(const QString& rel, const QByteArray& bytes) {
        const QString p = home.filePath(rel);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        ASSERT_EQ(::chown(QFile::encodeName(p).constData(), kVictim, kVictim), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0600), 0);
    }
    // A link the other user puts in the shared folder in place of `win`.
    void plant(const QString& win, const QString& target) {
        const QString h = drive.host(win);
        if (QFileInfo(h).isDir()) QDir(h).removeRecursively();
        else QFile::remove(h);
        ASSERT_TRUE(QFile::link(target, h));
        ASSERT_EQ(::lchown(QFile::encodeName(h).constData(), kOther, kOther), 0);
    }
    // A FIFO the other user makes in the shared folder at `win`, as his
    // umask leaves it (prw-r--r--).
    void fifo(const QString& win) {
        const QByteArray h = QFile::encodeName(drive.host(win));
        ASSERT_EQ(::mkfifo(h.constData(), 0644), 0);
        ASSERT_EQ(::lchown(h.constData(), kOther, kOther), 0);
    }
    QString tag(const char* road) const { return QString::fromLatin1(road) + u' ' + home.path(); }
    // The victim's road, which must end within seconds: one that waits on
    // what the other user put there is killed and fails.
    void victimPromptly(const char* road) {
        QProcess child;
        StartStation(child, drive.root(), tag(road), kChildTest);
        if (HasFatalFailure()) return;
        if (!child.waitForFinished(30000)) {
            child.kill();
            EXPECT_TRUE(child.waitForFinished(30000));
            ADD_FAILURE() << road << " waits on the FIFO";
            return;
        }
        const QString out = QString::fromLocal8Bit(child.readAll());
        EXPECT_TRUE(child.exitCode() == 0 && out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
    }
    void victim(const char* road) { RunStation(drive.root(), tag(road), kChildTest); }
    // The victim's calls while the other user's child swaps, until they end.
    void race(const char* victimRoad, const char* otherRoad) {
        QProcess other;
        StartStation(other, drive.root(), tag(otherRoad), kChildTest);
        if (HasFatalFailure()) return;
        victim(victimRoad);
        QFile(drive.root() + QStringLiteral("/stop")).open(QIODevice::WriteOnly);
        ASSERT_TRUE(other.waitForFinished(60000));
        EXPECT_EQ(other.exitCode(), 0) << other.readAll().toStdString();
    }
    void TearDown() override {
        if (!IsSkipped()) EXPECT_EQ(Snapshot(home.path()), before) << "her home changed";
    }

    TempDrive drive;
    QTemporaryDir home;
    QString before;
};

} // namespace

TEST_F(SharedRoot, TheBackupsTempALinkToHerHomeRemovesAndWritesNothingThere) {
    plant(QStringLiteral("C:\\kem_win\\temp"), home.path());
    victim("1V");
}

TEST_F(SharedRoot, ABusinessFolderALinkToHerKeysIsNeitherPackedNorLocked) {
    plant(QStringLiteral("C:\\kem_win\\0002"), home.filePath(QStringLiteral(".ssh")));
    victim("2V");
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral(".ssh/0002.lck"))));
}

TEST_F(SharedRoot, LastYearsSettingsALinkToHerKeyAreNotCopied) {
    plant(QStringLiteral("C:\\kem_win\\0001\\000124m.hgdr_WIN"), home.filePath(QStringLiteral(".ssh/id_rsa")));
    victim("3V");
}

TEST_F(SharedRoot, AFolderSwappedForALinkAsItIsMadeLeavesHerHomesModeAndOwner) {
    race("4V", "4O");
}

TEST_F(SharedRoot, TheSafeWriterInAFolderSwappedForALinkNeverWritesHerSettings) {
    race("5V", "5O");
    EXPECT_EQ(Read(home.filePath(QStringLiteral(".config/kem_win/signing.ini"))), QByteArray("[s]\nstamp=\n"));
}

TEST_F(SharedRoot, TheArchivesPartialALinkToHerFileIsNeverWrittenThrough) {
    race("6V", "6O");
}

TEST_F(SharedRoot, ASignedDocumentsYearFolderALinkToHersRemovesNothingOfHers) {
    plant(QStringLiteral("C:\\kem_win\\0001\\PDF\\2013makor"), home.path());
    victim("7V");
}

TEST_F(SharedRoot, HerStampPictureReplacedByALinkToAPrivatePictureIsNotEmbedded) {
    put(QStringLiteral("C:\\kem_win\\0001\\PDF\\doc.pdf"), OnePagePdf());
    // The measure holds: the picture as her own regular file is embedded.
    put(QStringLiteral("C:\\kem_win\\0001\\stamp.png"), Read(home.filePath(QStringLiteral("private.png"))));
    PdfSignRequest r;
    r.input = AsWritten(QStringLiteral("C:\\kem_win\\0001\\PDF\\doc.pdf"));
    r.output = QStringLiteral("C:\\kem_win\\0001\\PDF\\control.pdf");
    r.certificateFile = QStringLiteral("C:\\certs\\tilo.p12");
    r.password = QStringLiteral("secret");
    ASSERT_EQ(SignPdf(r), kPdfSignOk);
    const qint64 without = QFileInfo(drive.host(r.output)).size();
    r.stampPicture = QStringLiteral("C:\\kem_win\\0001\\stamp.png");
    ASSERT_EQ(SignPdf(r), kPdfSignOk);
    ASSERT_GT(QFileInfo(drive.host(r.output)).size() - without, 20000);
    plant(QStringLiteral("C:\\kem_win\\0001\\stamp.png"), home.filePath(QStringLiteral("private.png")));
    victim("8V");
}

TEST_F(SharedRoot, ARestoresFoldersSwappedForLinksToHerHomeNeitherWriteNorReadThere) {
    made(kStaging);
    put(kStaging + QStringLiteral("\\.bashrc"), "restored shell settings");
    put(kStaging + QStringLiteral("\\doc.pdf"), "restored document");
    put(kStaging + QStringLiteral("\\000125.klt"), QByteArray(512, 'r'));
    race("9V", "9O");
    // Nothing of hers was copied into the shared folder either.
    QDirIterator it(drive.root(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        if (QFileInfo(p).isSymLink()) continue;
        const QByteArray bytes = Read(p);
        EXPECT_FALSE(bytes.contains("her shell settings") || bytes.contains("her document") || bytes.contains("PRIVATE KEY"))
            << p.toStdString();
    }
}

TEST_F(SharedRoot, APdfPrintersNameALinkToHerFileIsRefusedAndWritesNothing) {
    plant(QStringLiteral("C:\\kem_win\\0001\\PDF\\Report.pdf"), home.filePath(QStringLiteral("made.pdf")));
    victim("10V");
}

TEST_F(SharedRoot, APdfPrintersNameMadeALinkWhileTheDialogIsUpIsRefusedAndWritesNothing) {
    race("11V", "11O");
}

TEST_F(SharedRoot, APdfFolderSwappedForALinkWhileTheDialogIsUpIsRefusedAndWritesNothing) {
    race("12V", "12O");
}

// The restore's unpacked folder renamed aside by the other user and her
// home linked under its name, while the restore asks (No, Yes) or after it
// said it restored: nothing of her home is removed, whatever the outcome.
TEST_F(SharedRoot, TheRestoresUnpackedFolderSwappedForALinkToHerHomeRemovesNothingOfHers) {
    QTemporaryDir packed;
    QDir().mkpath(packed.filePath(QStringLiteral("0001")));
    const std::vector<std::pair<const char*, QByteArray>> archived = {{"0001/000125.klt", QByteArray(512, 'r')},
                                                                      {"0001/0001.hkm", QByteArray("restored")}};
    for (const auto& [name, bytes] : archived) {
        QFile f(packed.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ASSERT_TRUE(ZipFileList(packed.path(), {QStringLiteral("0001/000125.klt"), QStringLiteral("0001/0001.hkm")},
                            drive.host(kRestoreArchive)));
    ASSERT_EQ(::chown(QFile::encodeName(drive.host(kRestoreArchive)).constData(), kVictim, kSharedGroup), 0);
    const QString temp = drive.host(QStringLiteral("C:\\kem_win\\temp"));
    for (const char* when : {"no", "yes", "end"}) {
        SCOPED_TRACE(when);
        for (const char* file : {"/asked", "/swapped"}) QFile::remove(drive.root() + QLatin1String(file));
        QProcess other;
        StartStation(other, drive.root(), tag("13O"), kChildTest);
        if (HasFatalFailure()) return;
        victim((QStringLiteral("13V") + QLatin1String(when)).toLatin1().constData());
        ASSERT_TRUE(other.waitForFinished(60000));
        EXPECT_EQ(other.exitCode(), 0) << other.readAll().toStdString();
        const QString after = Snapshot(home.path());
        EXPECT_TRUE(after == before) << "her home changed:\n" << after.toStdString();
        // The link she put stays as she put it; so does her folder aside.
        const QStringList left = QDir(temp).entryList({QStringLiteral("restore-*")}, QDir::AllEntries | QDir::System);
        for (const QString& name : left) {
            const QFileInfo f(temp + u'/' + name);
            if (f.isSymLink()) {
                EXPECT_EQ(f.symLinkTarget(), home.path());
                ASSERT_TRUE(QFile::remove(temp + u'/' + name));
            } else {
                QDir(temp + u'/' + name).removeRecursively();
            }
        }
        EXPECT_EQ(left.size(), 2) << left.join(u' ').toStdString();
    }
}

// An archive read for a restore whose name in the shared folder is a link
// to another file (hers) is not read.
TEST(SharedRootArchives, AnArchiveWhoseNameIsALinkIsNotRead) {
    TempDrive drive;
    QTemporaryDir home;
    {
        QFile f(home.filePath(QStringLiteral("0001/notes.txt")));
        QDir().mkpath(home.filePath(QStringLiteral("0001")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hers");
    }
    const QString hers = home.filePath(QStringLiteral("hers.zip"));
    ASSERT_TRUE(ZipFileList(home.path(), {QStringLiteral("0001/notes.txt")}, hers));
    ASSERT_EQ(ZipEntryNames(hers), QStringList{QStringLiteral("0001/notes.txt")});
    const QString linked = drive.host(QStringLiteral("C:\\kem_win\\gib\\0001_KEM.zip"));
    QDir().mkpath(QFileInfo(linked).path());
    ASSERT_TRUE(QFile::link(hers, linked));
    EXPECT_TRUE(ZipEntryNames(linked).isEmpty());
    QString error;
    EXPECT_FALSE(UnzipArchive(drive.host(QStringLiteral("C:\\kem_win\\temp\\unpacked")), linked, {}, &error));
    EXPECT_FALSE(QFileInfo::exists(drive.host(QStringLiteral("C:\\kem_win\\temp\\unpacked\\0001\\notes.txt"))));
}

TEST_F(SharedRoot, AFifoOfTheOtherUsersHoldsNoStation) {
    fifo(QStringLiteral("C:\\kem_win\\0001\\0001.lck"));
    victimPromptly("14V");
    QFile::remove(drive.host(QStringLiteral("C:\\kem_win\\0001\\0001.lck")));
    put(QStringLiteral("C:\\kem_win\\temp\\000125.klt"), QByteArray(512, 'r'));
    fifo(QStringLiteral("C:\\kem_win\\0001\\.restore.journal"));
    victimPromptly("15V");
    fifo(QStringLiteral("C:\\kem_win\\temp\\his.fifo"));
    victimPromptly("16V");
}
