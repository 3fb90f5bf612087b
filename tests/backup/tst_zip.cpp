// The backup archives: what is packed, the entry names, and unpacking that
// never leaves its folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include "backup/BackupFiles.h"
#include "shared/mdlZip.h"
#include "support/CountedCalls.h"

using namespace kem;

namespace {

// The file's folder is made first, so a test can name a path several levels deep in one call. An
// existing file is replaced. The assertion returns from this helper only, so after a failed open
// the calling test goes on with a recorded failure.
void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty one, so only a comparison
// with non-empty bytes proves that the file is there.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An archive with the entries given as they are, made with the library
// directly (names, data, and a Unix mode for links).
struct RawEntry {
    QByteArray name;
    QByteArray data;
    // 0 leaves the entry without a Unix origin. With 0120777 the entry is a symbolic link and its
    // data is the path the link points to.
    unsigned unixMode = 0;
    uLong flag = 0;           // general-purpose flag bits
    QByteArray centralExtra;  // extra field of the central directory
    ZPOS64_T declaredSize = 0; // above 0: data is raw deflate, declared to unpack to this
    uLong rawCrc = 0;          // the CRC declared with it
};
void MakeRawZip(const QString& path, const std::vector<RawEntry>& entries) {
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(z, nullptr);
    for (const RawEntry& e : entries) {
        zip_fileinfo zi{};
        // Unix tools keep the file's mode in the upper 16 bits of the external attributes: 0120777
        // is 0xA1FF, so the field becomes 0xA1FF0000.
        zi.external_fa = uLong(e.unixMode) << 16;
        // The high byte names the system the entry was made on (3 is Unix) and the low byte the
        // zip version, 2.0 as 20. A reader takes the upper attribute bits for a Unix mode by that
        // 3, so a link entry needs it; entries with no mode stay at 20 alone.
        const uLong versionMadeBy = e.unixMode ? (3 << 8) | 20 : 20;
        // In raw mode minizip stores the data as it is given and compresses nothing, so `data`
        // must already be a raw deflate stream. In the other mode it deflates the data and counts
        // the size and the CRC itself.
        const bool raw = e.declaredSize > 0;
        // The extra field goes into the central directory alone; the local header gets none. The
        // last argument asks for zip64 sizes, needed once the declared size no longer fits below
        // 0xFFFFFFFF. The name is passed as a C string, so it ends at its first zero byte.
        ASSERT_EQ(zipOpenNewFileInZip4_64(z, e.name.constData(), &zi, nullptr, 0,
                                          e.centralExtra.isEmpty() ? nullptr : e.centralExtra.constData(),
                                          uInt(e.centralExtra.size()), nullptr, Z_DEFLATED, 9, raw ? 1 : 0, -MAX_WBITS,
                                          DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, versionMadeBy, e.flag,
                                          raw && e.declaredSize >= 0xFFFFFFFFu ? 1 : 0),
                  ZIP_OK);
        zipWriteInFileInZip(z, e.data.constData(), unsigned(e.data.size()));
        // The size and the CRC are written as declared and are not compared with the data. That is
        // how a test makes an entry that holds 1 MiB and says 1 GiB.
        if (raw)
            zipCloseFileInZipRaw64(z, e.declaredSize, e.rawCrc);
        else
            zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
}

QStringList Tree(const QString& folder) { return FilesUnder(folder); }

// Raw deflate data of `bytes` zero bytes.
QByteArray DeflatedZeros(qint64 bytes) {
    // The negative window bits leave out the zlib header and checksum: a zip entry holds bare
    // deflate data.
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // One block of 1 MiB is fed again and again, so the memory used does not grow with the size
    // asked for: 64 MiB of zeros take 64 rounds over the same block.
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    QByteArray chunk(1 << 16, '\0');
    for (qint64 left = bytes; left > 0 || zs.avail_in > 0;) {
        // The round that uses up the rest must finish the stream, or the data would have no end
        // mark. An exact multiple works too: at 2 MiB the second round has left == 1 MiB and is
        // the last. For 0 bytes the loop is not entered and the result is empty, not a valid empty
        // stream, so callers pass a size above 0.
        const bool last = left <= zeros.size();
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        // The smaller value is taken in 64 bits before the cast, since a size of 4 GiB or more
        // would be cut if it were cast first.
        zs.avail_in = uInt(std::min<qint64>(left, zeros.size()));
        left -= zs.avail_in;
        // A chunk filled to its end may mean that deflate holds more output, so it is called again
        // until it leaves room in the chunk. Only the filled part of the chunk is appended.
        do {
            zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
            zs.avail_out = uInt(chunk.size());
            deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(chunk.constData(), chunk.size() - qsizetype(zs.avail_out));
        } while (zs.avail_out == 0);
        if (last) break;
    }
    deflateEnd(&zs);
    return out;
}

// An Info-ZIP Unicode path field (0x7075) for an entry stored as `raw`.
QByteArray UnicodePathField(const QByteArray& raw, const QString& name) {
    // The field is the id, the length of what follows, a version byte of 1, the CRC of the stored
    // name and the UTF-8 name, numbers in little-endian order. The CRC ties the field to the name
    // it was made for: a reader that finds another CRC for the stored name must ignore the field.
    const QByteArray utf8 = name.toUtf8();
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(raw.constData()), uInt(raw.size()));
    QByteArray f;
    auto le16 = [&](uint v) { f.append(char(v & 0xFF)).append(char(v >> 8 & 0xFF)); };
    le16(0x7075);
    // 5 is the version byte and the four bytes of the CRC. For 0001/אחר.txt the name takes 5 + 6 +
    // 4 = 15 bytes in UTF-8, so the length is 20.
    le16(uint(5 + utf8.size()));
    f.append(char(1));
    for (int i = 0; i < 4; ++i) f.append(char(crc >> (8 * i) & 0xFF));
    return f + utf8;
}

// Runs a zip tool of the system in a UTF-8 locale; its output, or a null
// array when the tool is not installed.
QByteArray RunTool(const QString& tool, const QStringList& args, const QString& folder = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    if (!folder.isEmpty()) p.setWorkingDirectory(folder);
    p.start(tool, args);
    // A tool that cannot be started gives the null array by which callers decide to skip. The exit
    // code is not part of the result, so a caller has to check the output or the file made.
    if (!p.waitForStarted(5000)) return {};
    p.waitForFinished(20000);
    // Output that is empty may be a null array, which callers would take for a missing tool.
    // Adding an empty array that is not null keeps the two apart.
    return p.readAllStandardOutput() + p.readAllStandardError() + QByteArray("");
}

TEST(BackupFiles, TheYearOfEachFileOfABusinessFile) {
    // The year 0 stands for a file of the business that belongs to no year, and -1 for a file that
    // is not the business's at all. Two digits after the business number are a short year (25 is
    // 2025, 99 is 1999) and four are the whole year. Under PDF the year comes from the folder:
    // 0012_2_1005.pdf in 2025yaad is of 2025 whatever its own name says.
    const struct {
        const char* path;
        int year;
    } cases[] = {
        {"0001.hkm", 0},          {"0001.kll", 0},          {"0001.6111", 0},        {"000125.klt", 2025},
        {"000125m.hms", 2025},    {"000125m.hgdr_WIN", 2025}, {"00012025.pzl", 2025}, {"00012013.6111", 2013},
        {"000120.klt", 2020},     {"00012020.rhn", 2020},   {"000199.klt", 1999},    {"0002.hkm", -1},
        {"tz/tz00012025.txt", 2025}, {"tz/tz00022025.txt", -1}, {"PDF/2025yaad/0012_2_1005.pdf", 2025},
        {"PDF/2024makor/x.pdf", 2024}, {"other.txt", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BusinessFileYearOf(QString::fromLatin1(c.path), QStringLiteral("0001")), c.year) << c.path;
}

TEST(BackupFiles, EachKindTakesEveryFileOfItsFilesAndYearsAndNothingElse) {
    QTemporaryDir root;
    for (const char* f : {"0001/0001.hkm", "0001/000125.klt", "0001/000125m.hms", "0001/00012025.pzl",
                          "0001/000124.klt", "0001/00012024.pzl", "0001/00012020.rhn", "0001/000120.klt",
                          "0001/tz/tz00012025.txt", "0001/PDF/2025yaad/a.pdf", "0002/0002.hkm", "0002/000225.ind",
                          "0002/000224.ind"})
        Write(root.filePath(QString::fromLatin1(f)), "x");
    // The lists are sorted on both sides, so these checks say nothing about the order in which the
    // files are given.
    auto items = [&](int kind, int year) {
        QStringList l = BackupItems(kind, root.path(), QStringLiteral("0001"), year);
        l.sort();
        return l;
    };
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    // Kind 4 takes one business and one year. The file of no year, 0001.hkm, goes with every year
    // asked for here, and the year is found in short names, long names and the tz and PDF folders
    // alike.
    EXPECT_EQ(items(4, 2025), sorted({"0001/0001.hkm", "0001/000125.klt", "0001/000125m.hms", "0001/00012025.pzl",
                                           "0001/PDF/2025yaad/a.pdf", "0001/tz/tz00012025.txt"}));
    // 2020: the two-digit prefix "20" does not take the four-digit files of other years.
    EXPECT_EQ(items(4, 2020), sorted({"0001/0001.hkm", "0001/000120.klt", "0001/00012020.rhn"}));
    // Ten of the files lie under 0001 and three under 0002. Kind 1 takes the ten, whatever their
    // year, and kind 3 all thirteen.
    EXPECT_EQ(items(1, 2025).size(), 10);
    EXPECT_EQ(items(3, 2025).size(), 13);
    // Kind 2 takes the same year from both businesses: 000225.ind comes in and 000224.ind stays
    // out.
    EXPECT_EQ(items(2, 2025), sorted({"0001/0001.hkm", "0001/000125.klt", "0001/000125m.hms", "0001/00012025.pzl",
                                           "0001/PDF/2025yaad/a.pdf", "0001/tz/tz00012025.txt", "0002/0002.hkm",
                                           "0002/000225.ind"}));
    // The names come back relative to the business's folder, without the leading 0001/. The last
    // argument decides whether the files of no year come too: with true, 0001.hkm joins the two
    // files of 2024.
    EXPECT_EQ(sorted(RestoreFiles(root.filePath(QStringLiteral("0001")), QStringLiteral("0001"), 2024, false, false)),
              sorted({"000124.klt", "00012024.pzl"}));
    EXPECT_EQ(sorted(RestoreFiles(root.filePath(QStringLiteral("0001")), QStringLiteral("0001"), 2024, false, true)),
              sorted({"0001.hkm", "000124.klt", "00012024.pzl"}));
}

TEST(Zip, PackingSkipsEmptyFilesArchivesAndMissingFilesAndUnpacksTheSame) {
    QTemporaryDir root, out;
    Write(root.filePath(QStringLiteral("0001/0001.hkm")), QByteArray(100000, 'h'));
    // The size is no round number, 3145728 + 3 bytes, and the tail differs from the rest, so a
    // last short piece that is lost or repeated shows in the comparison below.
    Write(root.filePath(QStringLiteral("0001/000125.klt")), QByteArray(3 << 20, 'k') + "end");
    Write(root.filePath(QStringLiteral("0001/x.tmp")), QByteArray());
    Write(root.filePath(QStringLiteral("0001/0001_KEM.zip")), "zip");
    // This name ends in "zip" without a dot before it and is left out as well, so the rule for
    // archives does not need a real extension.
    Write(root.filePath(QStringLiteral("0001/notezip")), "n");
    const QString archive = out.filePath(QStringLiteral("a.zip"));
    QStringList seen;
    // The first item is given with a backslash and must come out with a slash. The last one names
    // a file that does not exist, which is passed over without failing the packing.
    ASSERT_TRUE(ZipFileList(root.path(),
                            {"0001\\0001.hkm", "0001/000125.klt", "0001/x.tmp", "0001/0001_KEM.zip", "0001/notezip",
                             "0001/gone.dat"},
                            archive, [&](const QString& p) { seen << QFileInfo(p).fileName(); }));
    EXPECT_EQ(ZipEntryNames(archive), (QStringList{"0001/0001.hkm", "0001/000125.klt"}));
    EXPECT_TRUE(seen.contains(QStringLiteral("0001.hkm")));

    // The system's own zip tools read it: deflated entries with "/" names.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tv"), archive});
    // The wait gives false when the tool could not be started, so this test fails on a computer
    // without unzip, while the tests of Hebrew names skip there.
    ASSERT_TRUE(unzip.waitForFinished(20000));
    const QByteArray listing = unzip.readAllStandardOutput();
    EXPECT_EQ(unzip.exitCode(), 0) << listing.constData();
    EXPECT_TRUE(listing.contains("OK")) << listing.constData();

    QTemporaryDir target;
    ASSERT_TRUE(UnzipArchive(target.path(), archive));
    EXPECT_EQ(Read(target.filePath(QStringLiteral("0001/0001.hkm"))), QByteArray(100000, 'h'));
    EXPECT_EQ(Read(target.filePath(QStringLiteral("0001/000125.klt"))), QByteArray(3 << 20, 'k') + "end");
    EXPECT_EQ(Tree(target.path()).size(), 2);
}

TEST(Zip, APackingKilledOrFailedInTheMiddleLeavesNoArchiveUnderItsName) {
    QTemporaryDir root, out;
    // The journal comes first in the list, so it has already been packed when the callback reports
    // 0001.hkm. The stop therefore falls in the middle of an archive that has begun.
    Write(root.filePath(QStringLiteral("0001/000125.klt")), QByteArray(300000, 'j'));
    Write(root.filePath(QStringLiteral("0001/0001.hkm")), "details");
    const QStringList items{"0001/000125.klt", "0001/0001.hkm"};
    const QString archive = out.filePath(QStringLiteral("00012025_05_03_2025.zip"));
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over an earlier archive" : "new");
        if (earlier) {
            ASSERT_TRUE(ZipFileList(root.path(), {"0001/0001.hkm"}, archive));
        }
        // The program killed as it reaches the second file.
        const pid_t child = ::fork();
        // _exit ends the child without running destructors or exit handlers, so nothing of the
        // packing is tidied up, as when a process is killed. Code 3 proves that the second file
        // was reached; a packing that ran to its end would give 0.
        if (child == 0) {
            ZipFileList(root.path(), items, archive, [](const QString& path) {
                if (path.endsWith(QStringLiteral("0001.hkm"))) _exit(3);
            });
            _exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
        // In the first round there must be no archive at all, and in the second the earlier one
        // must stand with its one entry. The list is empty for a missing archive, so the check of
        // the file itself follows.
        const QStringList kept = earlier ? QStringList{"0001/0001.hkm"} : QStringList{};
        EXPECT_EQ(ZipEntryNames(archive), kept);
        EXPECT_EQ(QFileInfo::exists(archive), earlier);
        // A file cut while it is packed stops the packing the same way.
        const QString journal = root.filePath(QStringLiteral("0001/000125.klt"));
        QString error;
        // The callback cuts the journal from 300000 bytes to 1000 as the packing comes to it. The
        // message expected says that the file was not read in full.
        EXPECT_FALSE(ZipFileList(root.path(), items, archive, [&](const QString& path) {
            if (path == journal) QFile::resize(journal, 1000);
        }, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("לא נקרא במלואו"))) << error.toStdString();
        EXPECT_EQ(ZipEntryNames(archive), kept);
        // The journal is 1000 bytes long after the cut and has to be whole again for the next
        // packing and the next round.
        Write(journal, QByteArray(300000, 'j'));
        // The next packing of the name goes through whole.
        ASSERT_TRUE(ZipFileList(root.path(), items, archive));
        EXPECT_EQ(ZipEntryNames(archive), items);
        // Without this the second round would not begin from a folder it has filled itself, and
        // the check after the loop, which counts hidden files too, would find the archive.
        QFile::remove(archive);
    }
    // Nothing but the archives is left beside them.
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// An archive is told made only once it and its name are on the disk: a flush
// of its folder failing, at any of them, makes the packing fail.
TEST(Zip, AnArchiveIsToldMadeOnlyWhenItAndItsNameAreFlushed) {
    QTemporaryDir root, out;
    Write(root.filePath(QStringLiteral("0001/0001.hkm")), "details");
    const QStringList items{"0001/0001.hkm"};
    const QString archive = out.filePath(QStringLiteral("0001_KEM.zip"));
    const QString entryArchive = out.filePath(QStringLiteral("BKMVDATA.zip"));
    const QByteArray folder = QFile::encodeName(out.path()) + '/';
    // Both ways of making an archive go through the same checks. The stream is closed only if its
    // write succeeded, and its message is that of the closing.
    const auto packings = std::vector<std::pair<const char*, std::function<bool(QString*)>>>{
        {"a list of files", [&](QString* error) { return ZipFileList(root.path(), items, archive, {}, error); }},
        {"one entry written while it is made",
         [&](QString* error) {
             ZipEntryStream stream(entryArchive, QStringLiteral("BKMVDATA.TXT"));
             return stream.write("A100", 4) && stream.close(error);
         }},
    };
    for (const auto& [name, pack] : packings) {
        SCOPED_TRACE(name);
        const test::CountedCallHooks kept = test::CountedCalls();
        // A first run with no flush failing counts the flushes of a sound packing. That count is
        // the bound of the loop below, so a flush added to the packing later is tested without a
        // change here.
        test::FlushesFail(folder, 0, 0);
        ASSERT_TRUE(pack(nullptr));
        const long flushes = test::gFlushes;
        test::FlushesSound(kept);
        ASSERT_GE(flushes, 2);  // the archive's and its folder's
        for (const int error : {EIO, ENOSPC}) {
            // Each flush fails once for each error, the others going through: with two flushes
            // that is four failed packings for each way of making an archive.
            for (long k = 1; k <= flushes; ++k) {
                SCOPED_TRACE("flush " + std::to_string(k) + (error == EIO ? " EIO" : " ENOSPC"));
                QString told;
                test::FlushesFail(folder, k, error);
                const bool made = pack(&told);
                // This shows that the failure really took place. Without it a packing that failed
                // for another reason would pass for a flush that was noticed.
                const bool failed = test::gFailed;
                test::FlushesSound(kept);
                EXPECT_TRUE(failed);
                EXPECT_FALSE(made);
                EXPECT_TRUE(told.contains(QStringLiteral("שגיאה בכתיבת הקובץ"))) << told.toStdString();
            }
        }
    }
}

// An unpacked file counts only once it is read back from the disk whole: a
// byte spoilt on the way there (in its first, middle or last place), in a
// file of any size, fails the unpacking, which names the file; unspoilt,
// each size unpacks whole.
TEST(Zip, AnUnpackedFileSpoiltOnTheWayToTheDiskIsNotUnpacked) {
    // The sizes lie on both sides of a 4096-byte block and far beyond it, and go down to a file of
    // one byte.
    for (const int size : {1, 300, 4095, 4096, 100000}) {
        QByteArray data(size, Qt::Uninitialized);
        // 7 and 26 have no common factor, so the letters run through all 26 places before they
        // repeat: a, h, o, v, c and so on. Bytes moved by a few places are then seen as well as
        // changed ones.
        for (int i = 0; i < size; ++i) data[i] = char('a' + (i * 7) % 26);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        MakeRawZip(archive, {{"0001/000125.klt", data}});
        {
            // The unspoilt archive is unpacked first, so the failures below can come only from the
            // changed byte and not from the archive.
            QTemporaryDir whole;
            ASSERT_TRUE(UnzipArchive(whole.path(), archive)) << size;
            EXPECT_EQ(Read(whole.filePath(QStringLiteral("0001/000125.klt"))), data) << size;
        }
        // For the size 1 the three places are all byte 0, and the same case runs three times.
        for (const int at : {0, size / 2, size - 1}) {
            SCOPED_TRACE("size " + std::to_string(size) + ", byte " + std::to_string(at));
            QTemporaryDir out;
            test::KeptCountedCalls kept;
            test::gWatchedFolder = QFile::encodeName(out.path()) + '/';
            int spoilt = 0;
            // As the file is flushed, one byte of it is not what was written.
            test::CountedCalls().seen = [&](const char* call, const char* path, const char*) {
                if (std::strcmp(call, "fdatasync") != 0 || !path || !QByteArray(path).endsWith("/000125.klt")) return;
                // The direct system calls go past the C library's open, pread and pwrite, so a
                // hook placed on those does not see this hook's own work.
                const int fd = int(::syscall(SYS_openat, AT_FDCWD, path, O_RDWR | O_CLOEXEC));
                char c = 0;
                if (fd >= 0 && ::syscall(SYS_pread64, fd, &c, 1, off_t(at)) == 1) {
                    // The data are small letters, and flipping this bit makes the capital of the
                    // same letter ('a' 0x61 becomes 'A' 0x41), so the byte always changes and the
                    // length stays the same.
                    c = char(c ^ 0x20);
                    if (::syscall(SYS_pwrite64, fd, &c, 1, off_t(at)) == 1) ++spoilt;
                }
                if (fd >= 0) ::syscall(SYS_close, fd);
            };
            QString told;
            EXPECT_FALSE(UnzipArchive(out.path(), archive, {}, &told));
            // Exactly one change means that the file was flushed once under this name and that the
            // byte was really spoilt. At 0 the failed unpacking would prove nothing.
            EXPECT_EQ(spoilt, 1);
            EXPECT_TRUE(told.contains(QStringLiteral("לא ניתן לכתוב את הקובץ")) && told.contains(QStringLiteral("000125.klt")))
                << told.toStdString();
        }
    }
}

TEST(Zip, BackslashAndSlashEntriesUnpackAlikeAndEmptyEntriesAreSkipped) {
    QTemporaryDir dir, t1, t2;
    // The third entry is a folder's, its name ending in a slash. It has no data, so it is skipped
    // like the empty file and not even its folder is made.
    MakeRawZip(dir.filePath(QStringLiteral("b.zip")), {{"0001\\a.klt", "A"}, {"0001\\empty", ""}, {"0001/sub/", ""}});
    MakeRawZip(dir.filePath(QStringLiteral("s.zip")), {{"0001/a.klt", "A"}});
    ASSERT_TRUE(UnzipArchive(t1.path(), dir.filePath(QStringLiteral("b.zip"))));
    ASSERT_TRUE(UnzipArchive(t2.path(), dir.filePath(QStringLiteral("s.zip"))));
    EXPECT_EQ(Tree(t1.path()), QStringList{"0001/a.klt"});
    EXPECT_EQ(Tree(t2.path()), QStringList{"0001/a.klt"});
    EXPECT_FALSE(QFileInfo::exists(t1.filePath(QStringLiteral("0001/sub"))));
}

// What an archive unpacks into a folder several users share takes the
// folder's sharing whatever the user's umask: its files and the folders made
// for them are the group's to write when the folder is group-writable; a
// folder of its own user keeps the umask's.
TEST(Zip, UnpackedFilesTakeTheSharingOfTheFolderTheyAreMadeIn) {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    MakeRawZip(archive, {{"0001/bdk", "00"}, {"0001/2025/000125.klt", "K"}});
    const struct {
        const char* folder;
        // These are the bits the group gains over the umask: read and write for files, and execute
        // too for folders, which cannot be entered without it.
        unsigned folderMode, fileBits, folderBits;
    } cases[] = {{"own", 0755, 0, 0}, {"group", 0775, 0060, 0070}};
    for (const mode_t mask : {mode_t(022), mode_t(077)}) {
        // The umask belongs to the whole process, so it is put back at the end of the round for
        // the tests that run after this one.
        const mode_t umaskBefore = ::umask(mask);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.folder) + (mask == 022 ? ", umask 022" : ", umask 077"));
            // With umask 077 a file comes to 0600 in the user's own folder and to 0660 in the
            // group's, and a folder to 0700 and 0770. With 022 they are 0644 and 0664, 0755 and
            // 0775.
            const unsigned fileMode = (0666u & ~unsigned(mask)) | c.fileBits;
            const unsigned madeFolderMode = (0777u & ~unsigned(mask)) | c.folderBits;
            const QString target = dir.filePath(QLatin1String(c.folder) + QString::number(mask, 8));
            ASSERT_TRUE(QDir().mkpath(target));
            // mkpath makes the folder under the umask just set, while chmod is not limited by it,
            // so the mode of the target is exact in each round.
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.folderMode), 0);
            QString error;
            ASSERT_TRUE(UnzipArchive(target, archive, {}, &error)) << error.toStdString();
            // A lambda that returns a value cannot use ASSERT, which returns nothing. If stat
            // fails, the zeroed structure gives mode 0 and the comparison fails too.
            const auto mode = [&](const char* name) {
                struct stat st {};
                EXPECT_EQ(::stat(QFile::encodeName(target + u'/' + QLatin1String(name)).constData(), &st), 0) << name;
                return unsigned(st.st_mode & 0777);
            };
            EXPECT_EQ(mode("0001"), madeFolderMode);
            EXPECT_EQ(mode("0001/2025"), madeFolderMode);
            EXPECT_EQ(mode("0001/bdk"), fileMode);
            EXPECT_EQ(mode("0001/2025/000125.klt"), fileMode);
            EXPECT_EQ(Read(target + QStringLiteral("/0001/2025/000125.klt")), QByteArray("K"));
        }
        ::umask(umaskBefore);
    }
}

TEST(Zip, HostileArchivesWriteNothingOutsideTheirFolder) {
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("outside"));
    // The target lies one level inside t, so that ../outside/evil would land in t/outside, still
    // within the folder the check below lists.
    const QString target = dir.filePath(QStringLiteral("t/in"));
    // The cases are a climb out with either slash, absolute paths, drive letters, a symbolic link
    // that points outside, and a good entry followed by a bad one. The last two show that one bad
    // entry refuses the whole archive.
    const std::vector<std::vector<RawEntry>> hostile = {
        {{"../outside/evil", "x"}},
        {{"0001/../../outside/evil", "x"}},
        {{"..\\outside\\evil", "x"}},
        {{"/tmp/evil-absolute", "x"}},
        {{"\\outside\\evil", "x"}},
        {{"C:\\outside\\evil", "x"}},
        {{"c:/outside/evil", "x"}},
        {{"0001/ok", "fine"}, {"0001/link", "../../outside", 0120777}},
        {{"0001/ok", "fine"}, {"../x", "x"}},
    };
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        // Each archive starts from an empty folder, so what is found afterwards was written by
        // that archive.
        QDir(dir.filePath(QStringLiteral("t"))).removeRecursively();
        QDir().mkpath(target);
        const QString archive = dir.filePath(QStringLiteral("h%1.zip").arg(i));
        MakeRawZip(archive, hostile[i]);
        QString error;
        EXPECT_FALSE(UnzipArchive(target, archive, {}, &error)) << i;
        EXPECT_FALSE(error.isEmpty()) << i;
        // Checked before anything is written: not even the good entries.
        EXPECT_TRUE(Tree(dir.filePath(QStringLiteral("t"))).isEmpty()) << i;
        EXPECT_FALSE(QFileInfo::exists(outside)) << i;
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/evil-absolute")));
}

TEST(Zip, DamagedTruncatedAndOversizedArchivesAreRefused) {
    QTemporaryDir dir, root;
    Write(root.filePath(QStringLiteral("0001/a")), QByteArray(200000, 'a'));
    Write(root.filePath(QStringLiteral("0001/b")), QByteArray(200000, 'b'));
    const QString good = dir.filePath(QStringLiteral("g.zip"));
    ASSERT_TRUE(ZipFileList(root.path(), {"0001/a", "0001/b"}, good));
    QByteArray bytes = Read(good);

    // A flipped byte inside the compressed data of the first entry: its CRC fails.
    QByteArray flipped = bytes;
    // The local header takes 30 bytes and the name 0001/a another 6, so without an extra field the
    // data begin at byte 36 and byte 60 lies within them.
    flipped[60] = char(flipped[60] ^ 0x55);
    Write(dir.filePath(QStringLiteral("crc.zip")), flipped);
    // Cut in half: the directory at the end is gone.
    Write(dir.filePath(QStringLiteral("cut.zip")), bytes.left(bytes.size() / 2));
    Write(dir.filePath(QStringLiteral("text.zip")), "not a zip at all");
    // missing.zip is not written anywhere above: an archive that does not exist must fail with a
    // message as the damaged ones do.
    for (const char* name : {"crc.zip", "cut.zip", "text.zip", "missing.zip"}) {
        QTemporaryDir t;
        QString error;
        EXPECT_FALSE(UnzipArchive(t.path(), dir.filePath(QString::fromLatin1(name)), {}, &error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
    // A bomb: what it would unpack to goes past the limit, checked before writing.
    Write(root.filePath(QStringLiteral("0001/zeros")), QByteArray(4 << 20, '\0'));
    const QString bomb = dir.filePath(QStringLiteral("bomb.zip"));
    ASSERT_TRUE(ZipFileList(root.path(), {"0001/zeros", "0001/a"}, bomb));
    EXPECT_LT(QFileInfo(bomb).size(), 20000);
    QTemporaryDir t;
    UnzipLimits limits;
    // The two files unpack to 4194304 + 200000 bytes, over the limit of 1048576, though the
    // archive itself is under 20000 bytes.
    limits.maxTotalBytes = 1 << 20;
    EXPECT_FALSE(UnzipArchive(t.path(), bomb, {}, nullptr, limits));
    EXPECT_TRUE(Tree(t.path()).isEmpty());
    // The limits go back to their defaults, so this refusal can come only from the count: two
    // entries where one is allowed.
    limits = {};
    limits.maxEntries = 1;
    EXPECT_FALSE(UnzipArchive(t.path(), bomb, {}, nullptr, limits));
}

// A zip64 archive of one entry whose sizes say 4 GiB - 1, packed and
// unpacked alike (as a tool writes them when it has not counted), over the
// deflated data of `zeros` zero bytes: what the sizes say and what the data
// give are two things.
QByteArray Zip64OfUncountedSizes(qint64 zeros) {
    const QByteArray name = "0001/zeros";
    const QByteArray data = DeflatedZeros(zeros);
    QByteArray out;
    // Writes the lowest `bytes` bytes of a number, the least significant first, as zip stores all
    // its numbers. Each call below is one field of the format, in its fixed order.
    auto le = [&out](quint64 v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.append(char(v >> (8 * i) & 0xFF));
    };
    // Id 1 and a length of 16, then the two sizes of 8 bytes each: 20 bytes in all, the extra
    // length both headers give. A reader comes here because the 4-byte size fields hold
    // 0xFFFFFFFF.
    auto zip64Extra = [&] {
        le(0x0001, 2);
        le(16, 2);
        le(0xFFFFFFFFu, 8);  // unpacked
        le(0xFFFFFFFFu, 8);  // packed
    };
    const quint32 crc = 0;
    le(0x04034b50, 4);  // local header
    // Version 4.5 is the one zip64 needs, and method 8 is deflate. The date 0x21 is 1 January
    // 1980, the first a DOS date can hold. The CRC is left at 0 and not counted from the data.
    le(45, 2), le(0, 2), le(8, 2), le(0, 2), le(0x21, 2), le(crc, 4), le(0xFFFFFFFFu, 4), le(0xFFFFFFFFu, 4);
    le(quint64(name.size()), 2), le(20, 2);
    out += name;
    zip64Extra();
    out += data;
    // The end record needs this offset: 30 + 10 + 20 bytes of header, name and extra field, then
    // the data. The directory itself is 46 + 10 + 20 = 76 bytes.
    const quint64 directory = quint64(out.size());
    le(0x02014b50, 4);  // central directory
    le(45, 2), le(45, 2), le(0, 2), le(8, 2), le(0, 2), le(0x21, 2), le(crc, 4), le(0xFFFFFFFFu, 4), le(0xFFFFFFFFu, 4);
    le(quint64(name.size()), 2), le(20, 2), le(0, 2), le(0, 2), le(0, 2), le(0, 4), le(0, 4);
    out += name;
    zip64Extra();
    const quint64 directorySize = quint64(out.size()) - directory;
    le(0x06054b50, 4);  // end of the central directory
    // The offset and the size of the directory fit in 4 bytes and there is one entry, so the
    // ordinary end record is enough and no zip64 one is written.
    le(0, 2), le(0, 2), le(1, 2), le(1, 2), le(directorySize, 4), le(directory, 4), le(0, 2);
    return out;
}

TEST(Zip, AnArchiveWhoseSizesSayNothingTrueIsTooLargeNotDamaged) {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("z64.zip"));
    // 64 MiB of zeros in about 64 KB, its sizes saying the same 4 GiB packed
    // and unpacked; the disk has room enough for what it declares.
    Write(archive, Zip64OfUncountedSizes(qint64(64) << 20));
    ASSERT_LT(QFileInfo(archive).size(), 200000);
    UnzipLimits limits;
    // With 1 TiB said to be free, the declared 4 GiB are not refused for lack of room. The
    // declared sizes are equal, a ratio of 1, so they give no sign of a bomb either; only the 64
    // MiB that really come out do, past the floor lowered to 1 MiB.
    limits.freeBytes = qint64(1) << 40;
    limits.ratioFloorBytes = 1 << 20;
    QTemporaryDir t;
    QString error;
    EXPECT_FALSE(UnzipArchive(t.path(), archive, {}, &error, limits));
    // The message must say that the archive is too large to open, and not that it is damaged,
    // though its CRC is not that of the data.
    EXPECT_TRUE(error.contains(QStringLiteral("גדול מדי לפתיחה"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("פגום"))) << error.toStdString();
    EXPECT_TRUE(Tree(t.path()).isEmpty());
}

TEST(Zip, EntriesCarryTheTimeTheirFileLastChanged) {
    QTemporaryDir root, out;
    const QString path = root.filePath(QStringLiteral("0001/000125.klt"));
    Write(path, "klt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // A DOS time counts in steps of two seconds, so an even second is used and nothing is lost
        // in the archive.
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2021, 3, 14), QTime(9, 26, 54)), QFileDevice::FileModificationTime));
    }
    const QString archive = out.filePath(QStringLiteral("t.zip"));
    ASSERT_TRUE(ZipFileList(root.path(), {"0001/000125.klt"}, archive));
    unzFile z = unzOpen64(QFile::encodeName(archive).constData());
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(unzGoToFirstFile(z), UNZ_OK);
    unz_file_info64 fi{};
    ASSERT_EQ(unzGetCurrentFileInfo64(z, &fi, nullptr, 0, nullptr, 0, nullptr, 0), UNZ_OK);
    unzClose(z);
    // The DOS date and time: 14 March 2021, 09:26:54.
    const uLong expected = uLong((2021 - 1980) << 9 | 3 << 5 | 14) << 16 | uLong(9 << 11 | 26 << 5 | 54 / 2);
    EXPECT_EQ(fi.dosDate, expected);
}

TEST(Zip, HebrewNamesAreStoredSoThatZipToolsShowThem) {
    QTemporaryDir root, out;
    const QString hebrew = QStringLiteral("0001/PDF/2025makor/חשבונית 1005.pdf");
    Write(root.filePath(hebrew), "pdf");
    Write(root.filePath(QStringLiteral("0001/000125.klt")), "klt");
    const QString archive = out.filePath(QStringLiteral("h.zip"));
    ASSERT_TRUE(ZipFileList(root.path(), {"0001/000125.klt", hebrew}, archive));
    // The names come back decoded and in the order in which the files were given to the packing.
    EXPECT_EQ(ZipEntryNames(archive), (QStringList{"0001/000125.klt", hebrew}));
    QTemporaryDir target;
    ASSERT_TRUE(UnzipArchive(target.path(), archive));
    EXPECT_EQ(Read(target.filePath(hebrew)), QByteArray("pdf"));

    const QByteArray listing = RunTool(QStringLiteral("unzip"), {QStringLiteral("-l"), archive});
    const QByteArray info = RunTool(QStringLiteral("zipinfo"), {archive});
    // The skip comes after the round trip through the program's own packing and unpacking, so that
    // part is checked even where the tools are missing.
    if (listing.isNull() || info.isNull()) GTEST_SKIP() << "unzip/zipinfo not installed";
    EXPECT_TRUE(listing.contains(hebrew.toUtf8())) << listing.constData();
    EXPECT_TRUE(info.contains(hebrew.toUtf8())) << info.constData();
    // Plain ASCII names stay as they always were: no flag, the same bytes.
    EXPECT_TRUE(listing.contains("0001/000125.klt"));
}

TEST(Zip, HebrewNamesOfEveryFormUnpackUnderTheirNames) {
    QTemporaryDir dir;
    const QString name = QStringLiteral("0001/דוח שנתי.txt");
    // The bytes are the two Hebrew words of `name` in code page 1255, one byte a letter, where
    // UTF-8 takes two.
    QByteArray cp1255 = QByteArray("0001/") + QByteArray("\xE3\xE5\xE7 \xF9\xF0\xFA\xE9.txt");
    // Bit 11 of the flags marks a name as UTF-8. The second form has no such flag and carries its
    // UTF-8 name in the extra field. The third has neither, so its name can only be read as code
    // page 1255.
    const std::vector<std::pair<const char*, RawEntry>> forms = {
        {"UTF-8 with its flag", {name.toUtf8(), "data", 0, 1 << 11}},
        {"code page 1255 with a Unicode path field", {cp1255, "data", 0, 0, UnicodePathField(cp1255, name)}},
        {"plain code page 1255 of older backups", {cp1255, "data"}},
    };
    for (const auto& [what, entry] : forms) {
        const QString archive = dir.filePath(QStringLiteral("f.zip"));
        MakeRawZip(archive, {entry});
        QTemporaryDir t;
        QString error;
        EXPECT_TRUE(UnzipArchive(t.path(), archive, {}, &error)) << what << error.toStdString();
        EXPECT_EQ(Tree(t.path()), QStringList{name}) << what;
        EXPECT_EQ(ZipEntryNames(archive), QStringList{name}) << what;
    }
    // A Unicode path field made for another name (the name was changed by a
    // tool that kept the field) is not believed.
    const QString archive = dir.filePath(QStringLiteral("stale.zip"));
    // The CRC in the field is that of 0001/other.txt and not of the stored bytes, so the name is
    // read from the code page 1255 bytes and the field's own name must not appear.
    MakeRawZip(archive, {{cp1255, "data", 0, 0, UnicodePathField("0001/other.txt", QStringLiteral("0001/אחר.txt"))}});
    EXPECT_EQ(ZipEntryNames(archive), QStringList{name});

    // An archive made by Info-ZIP zip from a folder with Hebrew names.
    QTemporaryDir src;
    Write(src.filePath(name), "from zip");
    Write(src.filePath(QStringLiteral("0001/000125.klt")), "klt");
    const QString made = dir.filePath(QStringLiteral("infozip.zip"));
    // zip runs inside the source folder, so its entries begin with 0001/ and not with the path of
    // the temporary folder.
    if (RunTool(QStringLiteral("zip"), {QStringLiteral("-r"), made, QStringLiteral("0001")}, src.path()).isNull())
        GTEST_SKIP() << "zip not installed";
    ASSERT_TRUE(QFileInfo::exists(made));
    QTemporaryDir t;
    QString error;
    ASSERT_TRUE(UnzipArchive(t.path(), made, {}, &error)) << error.toStdString();
    EXPECT_EQ(Tree(t.path()), (QStringList{"0001/000125.klt", name}));
    EXPECT_EQ(Read(t.filePath(name)), QByteArray("from zip"));
}

TEST(Zip, ArchivesThatWouldFloodTheDiskOrMixNamesAreRefusedBeforeUnpacking) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        std::vector<RawEntry> entries;
        UnzipLimits limits;
    };
    UnzipLimits noRoom;
    // The free space is given as 1 MiB here, so the entry of 4 MiB is too much whatever room the
    // disk of the computer has.
    noRoom.freeBytes = 1 << 20;
    // The bomb's entry declares 1 GiB over data that unpack to 1 MiB. The last two archives each
    // hold two entries that would claim one name, the first pair on a file system that ignores
    // letter case, the second once a backslash is read as a slash.
    const std::vector<Case> cases = {
        // 1 GiB of zeros in about a megabyte.
        {"bomb", {{"0001/a.klt", "a"}, {"0001/zeros", DeflatedZeros(1 << 20), 0, 0, {}, ZPOS64_T(1) << 30}}, {}},
        {"more than the disk holds", {{"0001/a.klt", QByteArray(4 << 20, 'a')}}, noRoom},
        {"one name in two letter cases", {{"0001/000125.klt", "a"}, {"0001/000125.KLT", "b"}}, {}},
        {"one name in two spellings", {{"0001/000125.klt", "a"}, {"0001\\000125.klt", "b"}}, {}},
    };
    for (const Case& c : cases) {
        const QString archive = dir.filePath(QStringLiteral("x.zip"));
        MakeRawZip(archive, c.entries);
        QTemporaryDir t;
        QString error;
        EXPECT_FALSE(UnzipArchive(t.path(), archive, {}, &error, c.limits)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        // The first entry of each archive is harmless by itself, so an empty folder shows that the
        // refusal came before the first file was kept.
        EXPECT_TRUE(Tree(t.path()).isEmpty()) << c.what;
    }
    // A backup of blank records still unpacks: 64 MiB of zeros are allowed
    // whatever their ratio.
    const QString blank = dir.filePath(QStringLiteral("blank.zip"));
    const QByteArray mib(1 << 20, '\0');
    uLong crc = crc32(0, nullptr, 0);
    // The CRC is carried on over 32 blocks of 1 MiB, the same 32 MiB that are deflated below. It
    // has to be right, since this archive must unpack, and an entry with a wrong CRC counts as
    // damaged.
    for (int i = 0; i < 32; ++i) crc = crc32(crc, reinterpret_cast<const Bytef*>(mib.constData()), uInt(mib.size()));
    MakeRawZip(blank, {{"0001/000125.lkh", DeflatedZeros(32 << 20), 0, 0, {}, ZPOS64_T(32) << 20, crc}});
    QTemporaryDir t;
    QString error;
    EXPECT_TRUE(UnzipArchive(t.path(), blank, {}, &error)) << error.toStdString();
}

} // namespace
