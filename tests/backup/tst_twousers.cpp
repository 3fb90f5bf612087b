// Two stations run by different users of the computer on one data folder
// that they share through a group, with the usual umask 022 and with a
// private one (077): what the first
// user's station makes in a business folder (a folder, a record file, a
// document's PDF and its signed copy, a folder a restore makes), the second user's station
// writes, replaces and makes files in. Each station is a child process of
// this binary that takes a user id of its own, so the test runs as root
// only (root itself passes every permission check).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/PdfSign.h"
#include "platform/RecordFile.h"
#include "platform/WrittenFile.h"
#include "printengine/PageRenderer.h"
#include "printengine/PrinterOutput.h"
#include "printengine/SpoolJob.h"
#include "shared/mdlZip.h"
#include "shared/restoreswap.h"
#include "support/CountedCalls.h"
#include "support/OtherUsers.h"
#include "support/Stations.h"
#include "support/TempDrive.h"
#include "support/TestCertificate.h"

using namespace kem;
using namespace kem::test;

namespace {

constexpr const char* kUsersChildTest = "TwoUsersChild.Works";
// Users of no account of their own: a group of their own each, and the
// group of the data folder beside it.
constexpr uid_t kUserA = 61001;
constexpr uid_t kUserB = 61002;
constexpr int kRecordLength = 64;

const QString kFolder = QStringLiteral("C:\\kem_win\\0001");
const QString kRecords = QStringLiteral("C:\\kem_win\\0001\\000126.lkh");
const QString kPdfFolder = QStringLiteral("C:\\kem_win\\0001\\PDF");
const QString kPdf = QStringLiteral("C:\\kem_win\\0001\\PDF\\0001_4_1001.pdf");
const QString kSignedFolder = QStringLiteral("C:\\kem_win\\0001\\PDF\\2026yaad");
const QString kSignedPdf = kSignedFolder + QStringLiteral("\\0001_4_1001.pdf");
const QString kCertificate = QStringLiteral("C:\\certs\\tilo.p12");
const QString kRestoredFile = QStringLiteral("C:\\kem_win\\0001\\2026makor\\0001_1_5.pdf");

// The document's PDF as this station wrote it last.
WrittenFile gWrittenPdf;

bool WriteEmptyPdf(const QString& winPath) {
    SpoolJob job;
    PageRenderer renderer(job);
    return WritePdfFile(winPath, renderer, {}, PrintPassOptions{}, QStringLiteral("0001"), &gWrittenPdf);
}

int SignThePdf() {
    PdfSignRequest r;
    r.input = gWrittenPdf;
    r.output = kSignedPdf;
    r.certificateFile = kCertificate;
    r.password = QStringLiteral("secret");
    return SignPdf(r);
}

void WriteRecord(const QString& winPath, char fill) {
    RecordFile file;
    file.open(winPath, kRecordLength);
    const QByteArray rec(kRecordLength, fill);
    file.write(1, static_cast<const void*>(rec.constData()));
    file.close();
}

// What the first user's station makes.
void MakeAsFirstUser() {
    ASSERT_TRUE(CreateFolder(kFolder));
    ASSERT_NO_THROW(WriteRecord(kRecords, 'a'));
    ASSERT_TRUE(CreateFolder(kPdfFolder));
    ASSERT_TRUE(WriteEmptyPdf(kPdf));
    ASSERT_TRUE(CreateFolder(kSignedFolder));
    ASSERT_EQ(SignThePdf(), kPdfSignOk);
    // A restore whose backup holds a folder the business folder lacks.
    const QString staged = HostPath(QStringLiteral("C:\\kem_win\\staged.pdf"));
    QFile from(staged);
    ASSERT_TRUE(from.open(QIODevice::WriteOnly));
    from.write("restored");
    from.close();
    const SwapResult swap = ReplaceFilesAllOrNone({{staged, HostPath(kRestoredFile)}},
                                                  HostPath(kFolder) + QStringLiteral("/.restore.journal"));
    ASSERT_TRUE(swap.replaced) << int(swap.failed) << " " << swap.failedAt.toStdString();
}

// What the second user's station does with it.
void UseAsSecondUser() {
    EXPECT_NO_THROW(WriteRecord(kRecords, 'b')) << "the record file the first user made";
    EXPECT_TRUE(WriteEmptyPdf(kPdf)) << "the document's PDF written again";
    EXPECT_EQ(SignThePdf(), kPdfSignOk) << "the signed copy made again";
    const int restored = ::open(QFile::encodeName(HostPath(kRestoredFile)).constData(), O_WRONLY | O_CLOEXEC);
    EXPECT_GE(restored, 0) << "the file the restore put in place";
    if (restored >= 0) ::close(restored);
    for (const QString& folder : {kFolder, kPdfFolder, QFileInfo(HostPath(kRestoredFile)).path()}) {
        const QString host = (folder.startsWith(u'/') ? folder : HostPath(folder)) + QStringLiteral("/new.tmp");
        const int fd = ::open(QFile::encodeName(host).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        EXPECT_GE(fd, 0) << "a file made in " << host.toStdString();
        if (fd >= 0) ::close(fd);
    }
}

// A certificate the stations sign with, readable by every user.
bool MakeCertificate(const QString& folder) {
    QDir().mkpath(folder);
    QFile f(folder + QStringLiteral("/tilo.p12"));
    if (!f.open(QIODevice::WriteOnly) || f.write(MakeP12("secret")) <= 0) return false;
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                            QFileDevice::ReadOther);
}

// The folders and files below `host` with their owners and modes, for the
// message of a failure.
std::string Listing(const QString& host) {
    QProcess ls;
    ls.setProcessChannelMode(QProcess::MergedChannels);
    ls.start(QStringLiteral("ls"), {QStringLiteral("-laR"), host});
    ls.waitForFinished(10000);
    return ls.readAll().toStdString();
}

} // namespace

// What the first user's station writes when it issues a document.
void IssueAsFirstUser() {
    ASSERT_TRUE(CreateFolder(kFolder));
    ASSERT_NO_THROW(WriteRecord(kRecords, 'a'));
    ASSERT_TRUE(CreateFolder(kPdfFolder));
    ASSERT_TRUE(WriteEmptyPdf(kPdf));
    ASSERT_TRUE(CreateFolder(kSignedFolder));
    ASSERT_EQ(SignThePdf(), kPdfSignOk);
}

// The second user puts a link at the names of the document's PDF and its
// signed copy, each to a private file of the first user (beside the data).
void PlantLinksAsSecondUser(const QString& privateFile) {
    for (const QString& name : {kPdf, kSignedPdf}) {
        const QString at = HostPath(name);
        ASSERT_TRUE(QFile::remove(at)) << at.toStdString();  // the folder is the group's to write
        ASSERT_TRUE(QFile::link(privateFile, at)) << at.toStdString();
    }
}

// The first user's station issues the document again: its PDF and the
// signed copy stand under their names, and the private file is as it was.
void SignAgainAsFirstUser(const QString& privateFile) {
    EXPECT_TRUE(WriteEmptyPdf(kPdf));
    EXPECT_EQ(SignThePdf(), kPdfSignOk);
    QFile own(privateFile);
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("the first user's own file")) << "written through a link";
    for (const QString& name : {kPdf, kSignedPdf}) EXPECT_FALSE(QFileInfo(HostPath(name)).isSymLink()) << name.toStdString();
}

TEST(TwoUsersChild, Works) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    // "A" or "B", then the umask in octal; "P" (the first user issues a
    // document, umask 022); "L" (the second user plants links) or "S" (the
    // first signs again), then the private file.
    const QString tag = StationTag();
    const bool first = tag.startsWith(u'A') || tag.startsWith(u'S') || tag.startsWith(u'P');
    const bool links = tag.startsWith(u'L') || tag.startsWith(u'S') || tag.startsWith(u'P');
    BecomeUser(first ? kUserA : kUserB, links ? mode_t(022) : mode_t(tag.mid(1).toUInt(nullptr, 8)));
    if (::testing::Test::HasFatalFailure()) return;
    DriveMap::useRootForTests(root);
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\"));
    if (tag.startsWith(u'P'))
        IssueAsFirstUser();
    else if (tag.startsWith(u'L'))
        PlantLinksAsSecondUser(tag.mid(1));
    else if (tag.startsWith(u'S'))
        SignAgainAsFirstUser(tag.mid(1));
    else if (first)
        MakeAsFirstUser();
    else
        UseAsSecondUser();
}

TEST(TwoUsers, SecondUsersStationWritesWhatTheFirstMade) {
    if (::geteuid() != 0) GTEST_SKIP() << "takes the ids of two users: runs as root only";
    for (const char* mask : {"022", "077"}) {
        SCOPED_TRACE(std::string("umask ") + mask);
        TempDrive drive;
        // The data folder shared as the README sets it up: its group the
        // stations' users share, group-writable and set-group-id.
        for (const QString& folder : {drive.root(), drive.host(QStringLiteral("C:\\kem_win"))}) {
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, kSharedGroup), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02775), 0);
        }
        ASSERT_TRUE(MakeCertificate(QFileInfo(drive.host(kCertificate)).path()));
        RunStation(drive.root(), QStringLiteral("A") + QLatin1String(mask), kUsersChildTest);
        ASSERT_FALSE(HasFailure()) << Listing(drive.root());
        RunStation(drive.root(), QStringLiteral("B") + QLatin1String(mask), kUsersChildTest);
        EXPECT_FALSE(HasFailure()) << Listing(drive.root());
    }
}

// The data folder kept from the others (o-rwx, as the README sets it up):
// what the first user's station makes there gives them nothing, whatever
// the umask; and a link the second user puts at a name the first user's
// station writes leads nowhere: the station puts its file in place of the
// link, and the first user's private file is as it was.
TEST(TwoUsers, NothingIsWrittenThroughALinkAnotherUserPutsThereNorReadableByTheOthers) {
    if (::geteuid() != 0) GTEST_SKIP() << "takes the ids of two users: runs as root only";
    TempDrive drive;
    for (const QString& folder : {drive.root(), drive.host(QStringLiteral("C:\\kem_win"))}) {
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, kSharedGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02770), 0);
    }
    ASSERT_TRUE(MakeCertificate(QFileInfo(drive.host(kCertificate)).path()));
    // The first user's own folder beside the data, the others kept out.
    QTemporaryDir home;
    ASSERT_EQ(::chown(QFile::encodeName(home.path()).constData(), kUserA, kUserA), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0711), 0);
    const QString privateFile = home.filePath(QStringLiteral(".bashrc"));
    {
        QFile f(privateFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the first user's own file");
    }
    ASSERT_EQ(::chown(QFile::encodeName(privateFile).constData(), kUserA, kUserA), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(privateFile).constData(), 0600), 0);

    RunStation(drive.root(), QStringLiteral("P"), kUsersChildTest);
    ASSERT_FALSE(HasFailure()) << Listing(drive.root());
    RunStation(drive.root(), QStringLiteral("L") + privateFile, kUsersChildTest);
    ASSERT_FALSE(HasFailure()) << Listing(drive.root());
    RunStation(drive.root(), QStringLiteral("S") + privateFile, kUsersChildTest);
    EXPECT_FALSE(HasFailure()) << Listing(drive.root());
    QDirIterator it(drive.host(QStringLiteral("C:\\kem_win")), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0007, 0u) << path.toStdString() << " is the others' to read";
    }
}

// The archive a backup makes in a shared folder is its maker's alone until
// it is whole and its bytes are hashed: the second user, who tries to write
// into it while it is made (the moment it is flushed, its last write done),
// cannot open it. Once it stands under its name it is the group's to
// write, as every file of the folder, and what he writes into it then is
// refused when it is read back as written.
TEST(TwoUsers, AnArchiveBeingMadeIsNoOtherUsersToWriteIntoAndAWriteAfterIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "takes the ids of two users: runs as root only";
    TempDrive drive;
    for (const QString& folder : {drive.root(), drive.host(QStringLiteral("C:\\kem_win"))}) {
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, kSharedGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02770), 0);
    }
    drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\0001.hkm"), QByteArray(200000, 'd'));
    const QString archive = drive.host(QStringLiteral("C:\\kem_win\\0001_KEM.zip"));
    // The second user's write of his bytes into the file at `path`: whether
    // it was made.
    const auto hisWrite = [](const QByteArray& path) {
        const pid_t child = ::fork();
        if (child == 0) {
            const gid_t groups[] = {gid_t(kUserB), kSharedGroup};
            if (::setgroups(2, groups) != 0 || ::setgid(gid_t(kUserB)) != 0 || ::setuid(kUserB) != 0) ::_exit(2);
            const int fd = int(::syscall(SYS_openat, AT_FDCWD, path.constData(), O_WRONLY | O_CLOEXEC, 0));
            ::_exit(fd >= 0 && ::pwrite(fd, "HIS-BYTES", 9, 40) == 9 ? 1 : 0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 1;
    };
    int tried = 0;
    bool wroteWhileMade = false;
    WrittenFile built;
    {
        KeptCountedCalls kept;
        gWatchedFolder = QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win"))) + '/';
        CountedCalls().seen = [&](const char* call, const char* path, const char*) {
            if (std::strcmp(call, "fsync") != 0 || !QByteArray(path).endsWith(".partial")) return;
            ++tried;
            wroteWhileMade = hisWrite(path) || wroteWhileMade;
        };
        QString error;
        ASSERT_TRUE(ZipFileList(drive.host(QStringLiteral("C:\\kem_win")), {QStringLiteral("0001/0001.hkm")}, archive, {},
                                &error, &built))
            << error.toStdString();
    }
    ASSERT_GE(tried, 1) << "the archive was flushed under its partial name";
    EXPECT_FALSE(wroteWhileMade) << "he wrote into the archive being made";
    const std::optional<QByteArray> read = ReadBackWrittenBytes(built);
    ASSERT_TRUE(read.has_value()) << errno;
    EXPECT_FALSE(read->contains("HIS-BYTES"));
    EXPECT_EQ(ZipEntryNames(archive), QStringList{QStringLiteral("0001/0001.hkm")});
    // Whole, it is the group's: his write is made, and refused as not written.
    ASSERT_TRUE(hisWrite(QFile::encodeName(archive))) << Listing(drive.root());
    errno = 0;
    EXPECT_FALSE(ReadBackWrittenBytes(built).has_value());
    EXPECT_EQ(errno, ESTALE);
}
