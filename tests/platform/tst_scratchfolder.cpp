// A folder held by its descriptor, and a scratch folder of one run: what is
// made, read and removed below its path goes through the descriptor, and
// the folder is removed only while its name still names it; a folder or a
// link put under its name since is left as it is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/DataRoot.h"
#include "platform/FileRewrite.h"
#include "platform/FolderSharing.h"
#include "support/TempDrive.h"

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

// Writes through the layer: a file below `folder`, its folders made.
bool WriteChecked(const QString& host, const QByteArray& bytes) {
    if (!MakeSharedFolders(QFileInfo(host).path())) return false;
    const UniqueFd fd(OpenChecked(host, O_WRONLY | O_CREAT | O_TRUNC, 0600));
    return fd.valid() && ::write(fd.get(), bytes.constData(), std::size_t(bytes.size())) == bytes.size();
}

class Scratch : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        UseFolderWalkForTests(GetParam());
        QDir().mkpath(temp);
        Write(elsewhere.filePath(QStringLiteral("keep/notes.txt")), "hers");
    }
    void TearDown() override { UseFolderWalkForTests(false); }

    TempDrive drive;
    const QString temp = drive.host(QStringLiteral("C:\\kem_win\\temp"));
    QTemporaryDir elsewhere;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothWays, Scratch, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Walk" : "Openat2"; });

// Made fresh under the prefix and six letters or digits, kept from others,
// filled and read below its path, and removed whole.
TEST_P(Scratch, IsMadeFreshFilledThroughItsDescriptorAndRemovedWhole) {
    QStringList names;
    for (int i = 0; i < 2; ++i) {
        ScratchFolder s(temp, "restore-");
        ASSERT_TRUE(s.made()) << s.error();
        const QString name = QFileInfo(s.path()).fileName();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^restore-[A-Za-z0-9]{6}$")).match(name).hasMatch()) << name.toStdString();
        names << name;
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(s.path()).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 077, 0u);
        ASSERT_TRUE(WriteChecked(s.path() + QStringLiteral("/0001/sub/a.dat"), "a"));
        ASSERT_TRUE(WriteChecked(s.path() + QStringLiteral("/0001/b.dat"), "b"));
        QList<FolderEntry> listed;
        ASSERT_TRUE(ListChecked(s.path() + QStringLiteral("/0001"), listed));
        EXPECT_EQ(listed.size(), 2);
        EXPECT_TRUE(s.Remove()) << s.left().toStdString();
        EXPECT_TRUE(s.left().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(s.path()));
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_TRUE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// Renamed aside by another and a link to her folder put under its name (or
// a folder of another's): what is written and read below the path goes on
// in the folder made, the removal empties only it and leaves the name and
// what it leads to as they are, and names it.
TEST_P(Scratch, ANameThatNoLongerNamesItIsLeftAsItIsAndNamed) {
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link" : "another folder");
        const QString before = QString::fromLatin1(Read(elsewhere.filePath(QStringLiteral("keep/notes.txt"))));
        QString aside, path;
        {
            ScratchFolder s(temp, "restore-");
            ASSERT_TRUE(s.made());
            path = s.path();
            ASSERT_TRUE(WriteChecked(path + QStringLiteral("/0001/a.dat"), "unpacked"));
            aside = path + QStringLiteral(".aside");
            ASSERT_EQ(::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()), 0);
            if (link) ASSERT_TRUE(QFile::link(elsewhere.path(), path));
            else Write(path + QStringLiteral("/keep/notes.txt"), "hers");
            // Below the path: the folder made, never what stands at its name.
            EXPECT_EQ(Read(aside + QStringLiteral("/0001/a.dat")), QByteArray("unpacked"));
            ASSERT_TRUE(WriteChecked(path + QStringLiteral("/0001/b.dat"), "more"));
            EXPECT_EQ(Read(aside + QStringLiteral("/0001/b.dat")), QByteArray("more"));
            EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("0001"))));
            EXPECT_NE(RemoveTreeChecked(path), 0);  // the held folder is not removed by its name
            EXPECT_FALSE(s.Remove());
            EXPECT_EQ(s.left(), path);
        }
        EXPECT_EQ(QFileInfo(path).isSymLink(), link);
        EXPECT_EQ(Read(path + QStringLiteral("/keep/notes.txt")), QByteArray("hers"));
        EXPECT_EQ(QString::fromLatin1(Read(elsewhere.filePath(QStringLiteral("keep/notes.txt")))), before);
        // The folder made was emptied through its descriptor; its empty
        // self stays under the name it was given.
        EXPECT_TRUE(QDir(aside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        QFile::remove(path);
        QDir(path).removeRecursively();
        QDir(aside).removeRecursively();
    }
}

// A held folder exchanged for another under its name: what goes below its
// path stays in it, and it tells that its name no longer names it.
TEST_P(Scratch, AHeldFolderExchangedWithAnotherWorksInItselfAndTellsItsNameIsAnothers) {
    const QString a = drive.host(QStringLiteral("C:\\kem_win\\0001")), b = drive.host(QStringLiteral("C:\\kem_win\\0002"));
    Write(a + QStringLiteral("/0001.hkm"), "first");
    Write(b + QStringLiteral("/0002.hkm"), "second");
    const auto exchange = [&] {
        ASSERT_EQ(::syscall(SYS_renameat2, AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD,
                            QFile::encodeName(b).constData(), RENAME_EXCHANGE),
                  0);
    };
    HeldFolder held(a);
    ASSERT_TRUE(held.held());
    EXPECT_TRUE(held.StillNamed());
    exchange();
    EXPECT_FALSE(held.StillNamed());
    ASSERT_TRUE(WriteChecked(a + QStringLiteral("/journal"), "of the first"));
    EXPECT_EQ(RenameChecked(a + QStringLiteral("/journal"), a + QStringLiteral("/journal.done")), 0);
    EXPECT_TRUE(FlushFolder(a));
    exchange();
    EXPECT_TRUE(held.StillNamed());
    EXPECT_EQ(Read(a + QStringLiteral("/journal.done")), QByteArray("of the first"));
    EXPECT_FALSE(QFileInfo::exists(b + QStringLiteral("/journal.done")));
    held.release();
    // Let go, the path is the name's again.
    exchange();
    EXPECT_EQ(RemoveChecked(a + QStringLiteral("/0002.hkm")), 0);
    EXPECT_FALSE(QFileInfo::exists(a + QStringLiteral("/0002.hkm")));
    EXPECT_EQ(Read(b + QStringLiteral("/0001.hkm")), QByteArray("first"));
}
