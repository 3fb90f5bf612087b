// The one way to a file under the data root: a path is resolved beneath
// its drive's folder with no link followed, on the way or at its name, and
// what is done after goes through the folder that was checked. Every case
// runs both ways the layer resolves (openat2, and the walk of one folder at
// a time where the kernel lacks it).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <functional>

#include <QDateTime>
#include <QDirIterator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/PdfSign.h"
#include "platform/RecordFile.h"
#include "platform/RecordFileDamage.h"
#include "platform/RegularFile.h"
#include "platform/SharedSettings.h"
#include "support/Prompt.h"
#include "support/TempDrive.h"
#include "support/TestCertificate.h"

using namespace kem;
using namespace kem::test;

namespace {

QByteArray Read(const QString& host) {
    QFile f(host);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& host, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(host).path());
    QFile f(host);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray OnePagePdf(const QString& host) {
    {
        QPdfWriter w(host);
        QPainter p(&w);
        p.drawText(100, 100, QStringLiteral("private"));
    }
    return Read(host);
}

// Everything in a folder, with contents, for "unchanged" checks.
QString Snapshot(const QString& folder) {
    QString out;
    QDir d(folder);
    for (const QFileInfo& fi : d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                                               QDir::Name)) {
        out += fi.fileName() + u'|' + QString::number(fi.isSymLink()) + u'|' + QString::number(fi.permissions()) + u'\n';
        if (fi.isDir() && !fi.isSymLink()) out += Snapshot(fi.filePath());
        else if (fi.isFile()) out += QString::fromLatin1(Read(fi.filePath()).toHex()) + u'\n';
    }
    return out;
}

class Walks : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { UseFolderWalkForTests(GetParam()); }
    void TearDown() override { UseFolderWalkForTests(false); }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(DataRoot, Walks, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Walk" : "Openat2"; });

// A file link and a folder link at each part of a settings file's path and
// of a document to sign: nothing of what they lead to is read, written,
// made or removed; at the name itself a writer puts its file in place of
// the link and a removal takes the link away.
TEST_P(Walks, ALinkAtAnyPartIsNeverFollowed) {
    const QStringList parts{QStringLiteral("kem_win"), QStringLiteral("0001"), QStringLiteral("PDF"),
                            QStringLiteral("doc.pdf")};
    const QString path = QStringLiteral("C:\\kem_win\\0001\\PDF\\doc.pdf");
    const QString settings = QStringLiteral("C:\\kem_win\\0001\\PDF\\doc.ini");
    for (int at = 0; at < parts.size(); ++at)
        for (const bool folderLink : {false, true}) {
            SCOPED_TRACE(std::string(folderLink ? "a folder link at " : "a file link at ") + parts[at].toStdString());
            TempDrive drive;
            // The other user's victim: her home, a private file in it and a
            // copy of the program's folders, each holding what a link would
            // reach.
            QTemporaryDir home;
            const QString secret = home.filePath(QStringLiteral("secret.pdf"));
            const QByteArray pdf = OnePagePdf(secret);
            ASSERT_FALSE(pdf.isEmpty());
            QString mirror = home.path();
            for (int i = at + 1; i + 1 < parts.size(); ++i) mirror += u'/' + parts[i];
            QDir().mkpath(mirror);
            QFile::copy(secret, mirror + QStringLiteral("/doc.pdf"));
            Write(mirror + QStringLiteral("/doc.ini"), "[s]\nkey=private\n");
            Write(home.filePath(QStringLiteral("cert.p12")), MakeP12("pw"));
            // The program's own folders and files, then the link in place of
            // part `at`.
            drive.writeFile(path, pdf);
            drive.writeFile(settings, "[s]\nkey=own\n");
            PdfSignRequest sign;
            sign.input = AsWritten(path);
            sign.output = QStringLiteral("C:\\kem_win\\signed.pdf");
            sign.certificateFile = home.filePath(QStringLiteral("cert.p12"));
            sign.password = QStringLiteral("pw");
            ASSERT_EQ(SignPdf(sign), kPdfSignOk) << "the document signs under its own name";
            ASSERT_EQ(RemoveFile(sign.output), 0);
            QString real = drive.root();
            for (int i = 0; i <= at; ++i) real += u'/' + parts[i];
            ASSERT_TRUE(QFile::rename(real, real + QStringLiteral(".real")));
            // Followed, a folder link would find her copy of the folders below.
            ASSERT_TRUE(QFile::link(folderLink ? home.path() : secret, real));
            const QString before = Snapshot(home.path());
            const bool atName = at + 1 == parts.size();

            errno = 0;
            EXPECT_EQ(OpenChecked(path, O_RDONLY), -1);
            EXPECT_TRUE(IsLinkRefusal(errno)) << errno;
            QByteArray bytes;
            EXPECT_FALSE(ReadRegularFile(HostPath(path), 1 << 20, bytes));
            RecordFile record;
            EXPECT_EQ(record.tryOpen(path, 16, RecordFile::Access::ReadOnly), kErrBadRecordLength);
            EXPECT_FALSE(CopyFileTo(path, QStringLiteral("C:\\kem_win\\copy.pdf")).inPlace());
            EXPECT_FALSE(QFileInfo::exists(drive.host(QStringLiteral("C:\\kem_win\\copy.pdf"))));
            EXPECT_EQ(SignPdf(sign), kPdfSignBadInput);
            if (!atName) {
                SharedSettingsFile s(settings);
                EXPECT_FALSE(s.read());
                EXPECT_TRUE(s.settings().value(QStringLiteral("s/key")).toString().isEmpty());
                EXPECT_THROW(WriteFileAtomically(settings, "[s]\nkey=his\n"), FileError);
                EXPECT_NE(RemoveFile(settings), 0);
                EXPECT_FALSE(DeleteFile(settings));
                EXPECT_FALSE(CreateFolder(QStringLiteral("C:\\kem_win\\0001\\PDF\\2026makor")));
                EXPECT_TRUE(ListFiles(QStringLiteral("C:\\kem_win\\0001\\PDF")).isEmpty());
                EXPECT_NE(RemoveRegularFilesIn(QStringLiteral("C:\\kem_win\\0001\\PDF"), {QStringLiteral("doc.ini")}), 0);
            } else {
                // In place of the link, never through it.
                WriteFileAtomically(path, "own");
                EXPECT_FALSE(QFileInfo(real).isSymLink());
                EXPECT_EQ(RemoveFile(path), 0);
                EXPECT_FALSE(QFileInfo::exists(real));
            }
            EXPECT_EQ(Snapshot(home.path()), before);
        }
}

// What is at a name is looked at as it is opened: in its folder reached
// with no link followed, the name not followed. A link counts as no file
// and no folder (her file or folder would otherwise be taken for the
// program's); a FIFO is neither looked at as a file nor opened.
TEST_P(Walks, ANameIsLookedAtAsItIsOpened) {
    TempDrive drive;
    QTemporaryDir home;
    Write(home.filePath(QStringLiteral(".bashrc")), "her shell settings");
    QDir().mkpath(home.filePath(QStringLiteral("0001")));
    Write(home.filePath(QStringLiteral("0001/0001.pdf")), "her report");
    enum Is { Nothing, File, Folder, Link };
    struct Case {
        const char* name;
        std::function<void(const QString& host)> make;
        const char* path;  // under C:\kem_win
        Is is;
    };
    const auto link = [](const QString& to) { return [to](const QString& h) { ASSERT_TRUE(QFile::link(to, h)); }; };
    const Case cases[] = {
        {"a file", [](const QString& h) { Write(h, "report"); }, "0001\\0001.pdf", File},
        {"an empty file", [](const QString& h) { Write(h, ""); }, "0001\\0001.pdf", File},
        {"a folder", [](const QString& h) { QDir().mkpath(h); }, "0001\\PDF", Folder},
        {"nothing", [](const QString&) {}, "0001\\0001.pdf", Nothing},
        {"a link to her file", link(home.filePath(QStringLiteral(".bashrc"))), "0001\\0001.pdf", Link},
        {"a link to her folder", link(home.path()), "0001\\PDF", Link},
        {"a file below a folder link", link(home.filePath(QStringLiteral("0001"))), "0001\\0001.pdf", Link},
        {"a FIFO", [](const QString& h) { ASSERT_EQ(::mkfifo(QFile::encodeName(h).constData(), 0644), 0); },
         "0001\\0001.pdf", Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(drive.host(QStringLiteral("C:\\kem_win"))).removeRecursively();
        QDir().mkpath(drive.host(QStringLiteral("C:\\kem_win\\0001")));
        const QString path = QStringLiteral("C:\\kem_win\\") + QLatin1String(c.path);
        // The folder link stands in place of the business folder itself.
        const bool below = QByteArray(c.name).contains("below");
        const QString made = below ? drive.host(QStringLiteral("C:\\kem_win\\0001")) : drive.host(path);
        if (below) QDir(made).removeRecursively();
        c.make(made);
        const QFileInfo made_(drive.host(path));
        EXPECT_EQ(FileExists(path), c.is == File);
        EXPECT_EQ(FolderExists(path), c.is == Folder);
        EXPECT_EQ(FileSize(path), c.is == File ? made_.size() : -1);
        EXPECT_EQ(FileLastModified(path).isValid(), c.is == File || c.is == Folder || QByteArray(c.name) == "a FIFO");
        const FileLook look = LookAtFile(path);
        EXPECT_EQ(look.state, c.is == Link ? FileLook::Unknown : c.is == File ? FileLook::File : FileLook::Absent);
        EXPECT_EQ(look.refused, c.is == Link);
    }
}

// A FIFO, a device or a socket at a name is refused by the opening as a
// link is, and never waited on.
TEST_P(Walks, OnlyFilesAndFoldersAreOpened) {
    TempDrive drive;
    const QString path = QStringLiteral("C:\\kem_win\\0001\\0001.lck");
    const QString host = drive.host(path);
    QDir().mkpath(QFileInfo(host).path());
    ASSERT_EQ(::mkfifo(QFile::encodeName(host).constData(), 0644), 0);
    for (const int flags : {O_RDONLY, O_WRONLY | O_CREAT, O_RDWR | O_CREAT}) {
        SCOPED_TRACE(flags);
        int fd = 0, err = 0;
        EXPECT_TRUE(ReturnsPromptly(host, [&] {
            fd = OpenChecked(path, flags);
            err = errno;
        }));
        if (fd >= 0) ::close(fd);
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(err, ELOOP);
    }
    // A device: the program's files are never one.
    int fd = OpenChecked(QStringLiteral("/dev/null"), O_RDONLY);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(errno, ELOOP);
    // A regular file and a folder open as ever.
    QFile::remove(host);
    drive.writeFile(path, "lock");
    fd = OpenChecked(path, O_RDWR);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    ::close(fd);
    fd = OpenChecked(QStringLiteral("C:\\kem_win\\0001"), O_RDONLY);
    EXPECT_GE(fd, 0);
    ::close(fd);
}

// The part beneath a folder never climbs above it, however it is spelt.
TEST_P(Walks, NothingAboveTheFolderIsReached) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("root/a"));
    Write(dir.filePath(QStringLiteral("outside")), "x");
    const UniqueFd root(::open(QFile::encodeName(dir.filePath(QStringLiteral("root"))).constData(), O_PATH | O_DIRECTORY));
    ASSERT_TRUE(root.valid());
    for (const char* rel : {"../outside", "a/../../outside", "/etc/passwd"}) {
        SCOPED_TRACE(rel);
        errno = 0;
        EXPECT_EQ(OpenBeneath(root.get(), rel, O_RDONLY), -1);
        EXPECT_EQ(errno, EXDEV);
    }
    const UniqueFd a(OpenBeneath(root.get(), "a", O_PATH | O_DIRECTORY));
    EXPECT_TRUE(a.valid());
}

// A folder swapped for a link after it was checked: the write still goes
// into the folder that was checked (wherever it now stands), never through
// the link; so do the stale temporaries' removal and the folders made.
TEST_P(Walks, AFolderSwappedForALinkAfterItsCheckIsNotFollowed) {
    TempDrive drive;
    QTemporaryDir home;
    Write(home.filePath(QStringLiteral("signing.ini")), "hers");
    Write(home.filePath(QStringLiteral("signing.ini.tmp.aaaaaa")), "hers too");
    {
        // Old enough to be taken for a stale temporary of the file.
        QFile old(home.filePath(QStringLiteral("signing.ini.tmp.aaaaaa")));
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    const QString before = Snapshot(home.path());
    const QString folder = drive.host(QStringLiteral("C:\\kem_win\\0001"));
    drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\signing.ini"), "old");
    {
        FileRewrite w(QStringLiteral("C:\\kem_win\\0001\\signing.ini"), QString());
        ASSERT_TRUE(QFile::rename(folder, folder + QStringLiteral(".moved")));
        ASSERT_TRUE(QFile::link(home.path(), folder));
        w.write(QByteArray("new"));
        w.commit();
    }
    EXPECT_EQ(Read(folder + QStringLiteral(".moved/signing.ini")), QByteArray("new"));
    EXPECT_EQ(Snapshot(home.path()), before);
    // With the link standing, the next rewrite and a folder made below it
    // are refused.
    EXPECT_THROW(WriteFileAtomically(QStringLiteral("C:\\kem_win\\0001\\signing.ini"), "again"), FileError);
    EXPECT_FALSE(CreateFolder(QStringLiteral("C:\\kem_win\\0001\\gib\\2025")));
    EXPECT_EQ(Snapshot(home.path()), before);
}

// A listing that removes takes only the regular files it found, in the
// folder it checked: a link among them (to a file or a folder of hers) and
// a folder are left, and what they lead to is untouched.
TEST_P(Walks, RemovingFromAFolderTakesOnlyItsRegularFiles) {
    TempDrive drive;
    QTemporaryDir home;
    Write(home.filePath(QStringLiteral(".bashrc")), "hers");
    Write(home.filePath(QStringLiteral("sub/file")), "hers");
    const QString before = Snapshot(home.path());
    drive.writeFile(QStringLiteral("C:\\kem_win\\temp\\0001_KEM.zip"), "zip");
    drive.writeFile(QStringLiteral("C:\\kem_win\\temp\\folder\\x"), "x");
    const QString temp = drive.host(QStringLiteral("C:\\kem_win\\temp"));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral(".bashrc")), temp + QStringLiteral("/rc")));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("sub")), temp + QStringLiteral("/sub")));
    EXPECT_EQ(ListFiles(QStringLiteral("C:\\kem_win\\temp")), QStringList{QStringLiteral("0001_KEM.zip")});
    EXPECT_EQ(ListFolders(QStringLiteral("C:\\kem_win\\temp")), QStringList{QStringLiteral("folder")});
    EXPECT_EQ(RemoveRegularFilesIn(QStringLiteral("C:\\kem_win\\temp"),
                                   {QStringLiteral("0001_KEM.zip"), QStringLiteral("rc"), QStringLiteral("sub"),
                                    QStringLiteral("folder")}),
              0);
    EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral("/0001_KEM.zip")));
    EXPECT_TRUE(QFileInfo(temp + QStringLiteral("/rc")).isSymLink());
    EXPECT_TRUE(QFileInfo(temp + QStringLiteral("/sub")).isSymLink());
    EXPECT_TRUE(QFileInfo(temp + QStringLiteral("/folder")).isDir());
    EXPECT_EQ(Snapshot(home.path()), before);
}

// The desktop's program is handed a copy in this user's own private folder:
// a file of the data under its name, never what a link there leads to.
TEST_P(Walks, TheDesktopOpensAPrivateCopy) {
    TempDrive drive;
    QTemporaryDir home;
    Write(home.filePath(QStringLiteral("private.pdf")), "hers");
    drive.writeFile(QStringLiteral("C:\\kem_win\\6111.pdf"), "form");
    const QString copy = CopyForTheDesktop(QStringLiteral("C:\\kem_win\\6111.pdf"));
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("6111.pdf"));
    EXPECT_EQ(Read(copy), QByteArray("form"));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(QFileInfo(copy).path()).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
    ASSERT_TRUE(QFile::remove(drive.host(QStringLiteral("C:\\kem_win\\6111.pdf"))));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("private.pdf")), drive.host(QStringLiteral("C:\\kem_win\\6111.pdf"))));
    EXPECT_TRUE(CopyForTheDesktop(QStringLiteral("C:\\kem_win\\6111.pdf")).isEmpty());
    EXPECT_NE(Read(copy), QByteArray("hers"));
}

// Two openings of one file at once (two windows, two programs of the user)
// each hand the desktop a whole copy.
TEST(DesktopCopy, OpeningsAtOnceEachHandOverAWholeCopy) {
    TempDrive drive;
    const QByteArray form(300000, 'f');
    drive.writeFile(QStringLiteral("C:\\kem_win\\6111.pdf"), form);
    std::vector<pid_t> children;
    for (int c = 0; c < 4; ++c) {
        const pid_t child = ::fork();
        if (child == 0) {
            for (int i = 0; i < 100; ++i) {
                const QString copy = CopyForTheDesktop(QStringLiteral("C:\\kem_win\\6111.pdf"));
                if (copy.isEmpty()) _exit(1);
                QFile f(copy);
                if (!f.open(QIODevice::ReadOnly) || f.readAll() != form) _exit(2);
            }
            _exit(0);
        }
        ASSERT_GT(child, 0);
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

namespace {

// The private folder of this user's copies for the desktop, as the program
// names it, in the test's temporary folder.
QString UsualPrivateFolder(const QString& temp = QDir::tempPath()) {
    return temp + QStringLiteral("/kem_win-") + QString::number(::geteuid());
}

// Sets a name's times `hours` back, a link's own.
void Age(const QString& path, int hours) {
    const struct timespec then[2] = {{::time(nullptr) - hours * 3600, 0}, {::time(nullptr) - hours * 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), then, AT_SYMLINK_NOFOLLOW), 0) << path.toStdString();
}

QString FolderOf(const QString& copy) { return QFileInfo(copy).path(); }

} // namespace

// At the program's start the copies handed to the desktop more than a day
// ago are removed from the private folder, and a folder an earlier run made
// in place of a taken one goes with its old copies; a newer copy stays, and
// so does a folder of another name, and nothing a link there leads to is
// touched.
TEST(DesktopCopy, CopiesOlderThanADayAreRemovedAtTheStart) {
    TempDrive drive;
    QTemporaryDir home;
    Write(home.filePath(QStringLiteral("open-hers/hers.pdf")), "hers");
    Age(home.filePath(QStringLiteral("open-hers")), 72);
    const QString before = Snapshot(home.path());
    drive.writeFile(QStringLiteral("C:\\kem_win\\6111.pdf"), "form");
    const QString old = CopyForTheDesktop(QStringLiteral("C:\\kem_win\\6111.pdf"));
    const QString recent = CopyForTheDesktop(QStringLiteral("C:\\kem_win\\6111.pdf"));
    const QString now = CopyForTheDesktop(QStringLiteral("C:\\kem_win\\6111.pdf"));
    ASSERT_FALSE(old.isEmpty() || recent.isEmpty() || now.isEmpty());
    ASSERT_EQ(FolderOf(FolderOf(old)), UsualPrivateFolder());
    Age(FolderOf(old), 25);
    Age(FolderOf(recent), 23);
    const QString link = UsualPrivateFolder() + QStringLiteral("/open-aaaaaaaaaaaa");
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("open-hers")), link));
    Age(link, 48);
    // Made by earlier runs in place of a taken one: one with nothing newer
    // than a day, one with a copy of an hour ago; and one of another name.
    const auto folder = [](const QString& name, const QString& copy, int copyHours, int folderHours) {
        const QString f = QDir::tempPath() + u'/' + name;
        Write(f + u'/' + copy + QStringLiteral("/6111.pdf"), "form");
        ::chmod(QFile::encodeName(f).constData(), 0700);
        Age(f + u'/' + copy, copyHours);
        Age(f, folderHours);
        return f;
    };
    const QString unused = folder(QStringLiteral("kem_win-abcdefghijkl"), QStringLiteral("open-bbbbbbbbbbbb"), 30, 30);
    const QString earlier = folder(QStringLiteral("kem_win-Ab12Cd"), QStringLiteral("open-cccccccccccc"), 40, 40);
    const QString used = folder(QStringLiteral("kem_win-mnopqrstuvwx"), QStringLiteral("open-dddddddddddd"), 1, 30);
    const QString notes = folder(QStringLiteral("kem_win-notes"), QStringLiteral("open-eeeeeeeeeeee"), 30, 30);

    RemoveOldDesktopCopies();
    EXPECT_FALSE(QFileInfo::exists(FolderOf(old)));
    EXPECT_EQ(Read(recent), QByteArray("form"));
    EXPECT_EQ(Read(now), QByteArray("form"));
    EXPECT_FALSE(QFileInfo::exists(unused));
    EXPECT_FALSE(QFileInfo::exists(earlier));
    EXPECT_EQ(Read(used + QStringLiteral("/open-dddddddddddd/6111.pdf")), QByteArray("form"));
    EXPECT_EQ(Read(notes + QStringLiteral("/open-eeeeeeeeeeee/6111.pdf")), QByteArray("form"));
    EXPECT_EQ(Snapshot(home.path()), before);
    // The copies go on into the private folder.
    const QString next = CopyForTheDesktop(QStringLiteral("C:\\kem_win\\6111.pdf"));
    EXPECT_EQ(FolderOf(FolderOf(next)), UsualPrivateFolder());
}

// A folder under the private folder's name that is not this user's alone
// (open to others, or a link to her folder) is not taken: the copies go to
// a fresh private folder of hers, made once in the run and used for the
// copies after it.
TEST(DesktopCopy, APrivateFolderTakenIsReplacedByOneFreshFolderForTheRun) {
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link" : "a folder open to all");
        TempDrive drive;
        QTemporaryDir home;
        drive.writeFile(QStringLiteral("C:\\kem_win\\6111.pdf"), "form");
        const QString usual = UsualPrivateFolder();
        QFile::remove(usual);
        QDir(usual).removeRecursively();
        if (link) {
            ASSERT_TRUE(QFile::link(home.path(), usual));
        } else {
            ASSERT_TRUE(QDir().mkdir(usual));
            ASSERT_EQ(::chmod(QFile::encodeName(usual).constData(), 0777), 0);
        }
        QStringList copies;
        for (int i = 0; i < 3; ++i) copies << CopyForTheDesktop(QStringLiteral("C:\\kem_win\\6111.pdf"));
        for (const QString& copy : copies) {
            EXPECT_EQ(Read(copy), QByteArray("form"));
            EXPECT_EQ(FolderOf(FolderOf(copy)), FolderOf(FolderOf(copies[0])));
        }
        const QString fresh = FolderOf(FolderOf(copies[0]));
        EXPECT_NE(fresh, usual);
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(fresh).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 077, 0u);
        EXPECT_TRUE(QDir(home.path()).isEmpty());
        if (!link) {
            EXPECT_TRUE(QDir(usual).isEmpty());
        }
    }
}

// Another user's folder under her private folder's name, made by him open
// to all, to a group of theirs both, readable by all, or private to him,
// never receives her copy: it is handed over from a fresh private folder of
// hers. Each user is a real one: her station runs in a child that takes her
// user id, so the test runs as root only.
TEST(DesktopCopy, AnotherUsersFolderUnderHerPrivateNameGetsNoCopy) {
    if (::geteuid() != 0) GTEST_SKIP() << "takes the ids of two users: runs as root only";
    constexpr uid_t kHer = 61001;
    constexpr uid_t kHis = 61002;
    constexpr gid_t kShared = 61000;
    TempDrive drive;
    drive.writeFile(QStringLiteral("C:\\kem_win\\6111.pdf"), "form");
    // She reaches the data; the system's temporary folder is everyone's.
    for (QString p = drive.host(QStringLiteral("C:\\kem_win")); p != QLatin1String("/"); p = QFileInfo(p).path()) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0);
        if ((st.st_mode & 0001) == 0) ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), (st.st_mode & 07777) | 0711), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win\\6111.pdf"))).constData(), 0644), 0);
    const QString temp = QDir::tempPath() + QStringLiteral("/system");
    ASSERT_TRUE(QDir().mkpath(temp));
    ASSERT_EQ(::chmod(QFile::encodeName(temp).constData(), 01777), 0);
    const QString his = temp + QStringLiteral("/kem_win-") + QString::number(kHer);
    struct Case {
        mode_t mode;
        gid_t group;
    };
    for (const Case c : {Case{0777, kHis}, Case{0770, kShared}, Case{0755, kHis}, Case{0700, kHis}}) {
        SCOPED_TRACE(QStringLiteral("his folder %1, group %2").arg(c.mode, 0, 8).arg(c.group).toStdString());
        QDir(his).removeRecursively();
        ASSERT_TRUE(QDir().mkdir(his));
        ASSERT_EQ(::chown(QFile::encodeName(his).constData(), kHis, c.group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(his).constData(), c.mode), 0);
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(out[0]);
            const gid_t groups[] = {gid_t(kHer), kShared};
            if (::setgroups(2, groups) != 0 || ::setgid(gid_t(kHer)) != 0 || ::setuid(kHer) != 0) _exit(3);
            ::umask(022);
            qputenv("TMPDIR", QFile::encodeName(temp));
            const QByteArray copy = QFile::encodeName(CopyForTheDesktop(QStringLiteral("C:\\kem_win\\6111.pdf")));
            if (::write(out[1], copy.constData(), std::size_t(copy.size())) != copy.size()) _exit(4);
            _exit(copy.isEmpty() ? 1 : 0);
        }
        ::close(out[1]);
        ASSERT_GT(child, 0);
        QByteArray told;
        char buf[4096];
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) told.append(buf, n);
        ::close(out[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        const QString copy = QFile::decodeName(told);
        EXPECT_EQ(Read(copy), QByteArray("form")) << copy.toStdString();
        EXPECT_FALSE(copy.startsWith(his + u'/')) << copy.toStdString();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(FolderOf(FolderOf(copy))).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kHer);
        EXPECT_EQ(st.st_mode & 077, 0u);
        EXPECT_TRUE(QDir(his).isEmpty()) << "her copy went into his folder";
    }
}
