#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "support/TempDrive.h"

using namespace kem;

TEST(RecordCount, RoundsHalvesToEven) {
    struct Case { std::int64_t length; int rl; std::int32_t count; };
    const Case cases[] = {
        {0, 256, 0},         {255, 256, 1},       {128, 256, 0},   {127, 256, 0},
        {129, 256, 1},       {100 * 256 + 128, 256, 100},           {101 * 256 + 128, 256, 102},
        {100 * 256 + 129, 256, 101},               {100 * 256 + 127, 256, 100},
        {3 * 2049, 2049, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(RecordCount(c.length, c.rl), c.count) << c.length;
}

TEST(RecordFile, ReadWriteAppendAndPastTheEnd) {
    test::TempDrive drive;
    RecordFile f;
    f.open(QStringLiteral("C:\\Kem_Win\\x.dat"), 8); // matches folder kem_win
    EXPECT_TRUE(QFileInfo::exists(drive.root() + QStringLiteral("/kem_win/x.dat")));
    EXPECT_GT(f.handle(), 0);
    EXPECT_EQ(f.count(), 0);
    const char a[8] = {'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a'};
    const char b[8] = {'b', 'b', 'b', 'b', 'b', 'b', 'b', 'b'};
    EXPECT_EQ(f.append(a), 1);
    EXPECT_EQ(f.append(b), 2);
    f.write(4, a); // leaves a hole at 3
    EXPECT_EQ(f.count(), 4);
    char r[8];
    ASSERT_TRUE(f.read(2, r));
    EXPECT_EQ(QByteArray(r, 8), QByteArray(b, 8));
    ASSERT_TRUE(f.read(3, r));
    EXPECT_EQ(QByteArray(r, 8), QByteArray(8, '\0'));
    EXPECT_FALSE(f.read(9, r));
    EXPECT_EQ(QByteArray(r, 8), QByteArray(8, '\0'));

    // A second opener shares the file and sees the appends at once.
    RecordFile g;
    g.open(QStringLiteral("c:\\kem_win\\X.DAT"), 8);
    EXPECT_NE(g.handle(), f.handle());
    EXPECT_EQ(g.append(b), 5);
    EXPECT_EQ(f.count(), 5);

    // A partial trailing record reads its bytes and zeros after them.
    QFile raw(drive.host(QStringLiteral("C:\\kem_win\\x.dat")));
    ASSERT_TRUE(raw.open(QIODevice::Append));
    raw.write("zzz");
    raw.close();
    EXPECT_EQ(f.count(), 5);
    ASSERT_TRUE(f.read(6, r));
    EXPECT_EQ(QByteArray(r, 8), QByteArray("zzz\0\0\0\0\0", 8));
}

TEST(RecordFile, ScannerReadsEveryRecordAcrossBlocks) {
    test::TempDrive drive;
    RecordFile f;
    f.open(QStringLiteral("scan.dat"), 4);
    for (std::int32_t i = 1; i <= 1000; ++i) f.write(i, i);
    RecordScanner scan(f, 1, -1, 64); // 16 records a block
    std::int64_t sum = 0;
    std::int32_t n = 0;
    while (const std::int32_t* v = scan.nextAs<std::int32_t>()) {
        ++n;
        EXPECT_EQ(*v, scan.number());
        sum += *v;
    }
    EXPECT_EQ(n, 1000);
    EXPECT_EQ(sum, 500500);
    RecordScanner part(f, 990, 995);
    n = 0;
    while (part.next()) ++n;
    EXPECT_EQ(n, 6);
}

TEST(RecordFile, ExclusiveLockRefusesASecondOpener) {
    test::TempDrive drive;
    RecordFile lock;
    ASSERT_EQ(lock.tryOpen(QStringLiteral("numfl"), 128, RecordFile::Access::Exclusive), 0);
    RecordFile other;
    EXPECT_EQ(other.tryOpen(QStringLiteral("numfl"), 128, RecordFile::Access::Exclusive), kErrPermissionDenied);
    lock.close();
    EXPECT_EQ(other.tryOpen(QStringLiteral("numfl"), 128, RecordFile::Access::Exclusive), 0);
    RecordFile missing;
    EXPECT_EQ(missing.tryOpen(QStringLiteral("C:\\kem_win\\tt07\\numfl"), 128, RecordFile::Access::Exclusive),
              kErrPathNotFound);
}

TEST(RecordFile, MissingFolderIsPathNotFound) {
    test::TempDrive drive;
    RecordFile f;
    EXPECT_EQ(f.tryOpen(QStringLiteral("C:\\kem_win\\0001\\x.dat"), 8), kErrPathNotFound);
    EXPECT_FALSE(f.isOpen());
    EXPECT_EQ(f.handle(), 0);
    EXPECT_THROW(f.open(QStringLiteral("Q:\\x.dat"), 8), FileError);
}

TEST(FileRewrite, CommitReplacesAndInterruptionKeepsTheOriginal) {
    test::TempDrive drive;
    drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\000124.klt"), QByteArray("original"));
    {
        FileRewrite w(QStringLiteral("C:\\kem_win\\0001\\000124.klt"), QStringLiteral("C:\\kem_win\\tmp.klt"));
        w.write(QByteArray("half"));
        // destroyed before commit: as if the program stopped before the rename
    }
    EXPECT_EQ(drive.readFile(QStringLiteral("C:\\kem_win\\0001\\000124.klt")), QByteArray("original"));
    EXPECT_FALSE(FileExists(QStringLiteral("C:\\kem_win\\tmp.klt")));
    {
        FileRewrite w(QStringLiteral("C:\\kem_win\\0001\\000124.klt"), QStringLiteral("C:\\kem_win\\tmp.klt"));
        w.write(QByteArray("new contents"));
        w.commit();
    }
    EXPECT_EQ(drive.readFile(QStringLiteral("C:\\kem_win\\0001\\000124.klt")), QByteArray("new contents"));
    EXPECT_FALSE(FileExists(QStringLiteral("C:\\kem_win\\tmp.klt")));
}

TEST(DriveMap, ResolvesLettersCaseAndRelativePaths) {
    test::TempDrive drive;
    drive.writeFile(QStringLiteral("C:\\kem_win\\kem_win.cfg"), QByteArray("x"));
    EXPECT_EQ(HostPath(QStringLiteral("C:\\KEM_WIN\\Kem_Win.cfg")), drive.root() + QStringLiteral("/kem_win/kem_win.cfg"));
    EXPECT_EQ(HostPath(QStringLiteral("\\kem_win\\New.File")), drive.root() + QStringLiteral("/kem_win/New.File"));
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\tt01"));
    EXPECT_EQ(AbsoluteWinPath(QStringLiteral("numfl")), QStringLiteral("C:\\kem_win\\tt01\\numfl"));
    EXPECT_TRUE(HostPath(QStringLiteral("D:\\x")).isEmpty());
    QTemporaryDir other;
    DriveMap::setDrive(QChar('d'), other.path());
    EXPECT_EQ(HostPath(QStringLiteral("d:\\a\\b")), other.path() + QStringLiteral("/a/b"));

    QTemporaryDir cfg;
    QFile ini(cfg.path() + QStringLiteral("/drives.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QString(QStringLiteral("# comment\nC=%1\nbad line\nE = %2\n")).arg(drive.root(), other.path()).toUtf8());
    ini.close();
    DriveMap::loadFrom(ini.fileName());
    EXPECT_EQ(DriveMap::letters(), (QList<QChar>{QChar('C'), QChar('E')}));
    EXPECT_EQ(DriveMap::hostFolder(QChar('e')), other.path());
}

TEST(DriveMap, SafeComponents) {
    for (const char* bad : {"", "..", ".", "a/b", "a\\b", "C:x"}) EXPECT_FALSE(IsSafePathComponent(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(IsSafePathComponent(QStringLiteral("000124.klt")));
}
