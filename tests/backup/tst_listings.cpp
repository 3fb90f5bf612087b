// The listings of the backup and the restore (the backup's walk of a
// business file's folder, the marks of a folder, the stations' folders of the
// data root and their marks) go through the data root's layer: a link
// another station user planted in a listed folder, at a file's name or a
// folder's, is never listed, and a listing that cannot be read is an error,
// never "nothing there".
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <dirent.h>
#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "backup/BackupFiles.h"
#include "backup/RestoreScope.h"
#include "platform/DataRoot.h"
#include "platform/FileError.h"
#include "shared/markfiles.h"
#include "support/CountedCalls.h"
#include "support/TempDrive.h"

// A folder's reading that fails after a number of its entries were given
// (a disk error in the middle of a listing): the next reading fails once
// with the errno asked for.
namespace {
int gReadingFailsAfter = -1;  // entries given before it fails; -1: none fails
int gReadingFailsWith = EIO;
int gEntriesGiven = 0;
} // namespace

extern "C" struct dirent* readdir(DIR* dir) {
    static const auto real = reinterpret_cast<struct dirent* (*)(DIR*)>(::dlsym(RTLD_NEXT, "readdir"));
    struct dirent* e = real(dir);
    if (gReadingFailsAfter < 0 || !e || std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) return e;
    if (gEntriesGiven++ < gReadingFailsAfter) return e;
    gReadingFailsAfter = -1;
    errno = gReadingFailsWith;
    return nullptr;
}

using namespace kem;
using namespace kem::test;

namespace {

class Listings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        root = drive.host(QStringLiteral("C:\\kem_win"));
        tik = root + QStringLiteral("/0001");
        // The business file's own files and marks, and a station's folder.
        for (const char* win : {"C:\\kem_win\\0001\\000125.klt", "C:\\kem_win\\0001\\000125.klt.run",
                                "C:\\kem_win\\0001\\PDF\\2025makor\\1.pdf", "C:\\kem_win\\tt01\\000125.tnt"})
            drive.writeFile(QString::fromLatin1(win), "x");
        // What is hers alone, outside the data root.
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("ssh/sub")));
        for (const char* name : {"id_rsa", "000125.tnt", "000125m.pts", "ssh/id_rsa", "ssh/000125.tnt", "ssh/sub/key"})
            WriteHers(QString::fromLatin1(name));
        // The other user's links: a file link and a folder link in each folder listed.
        Plant(home.path() + QStringLiteral("/id_rsa"), tik + QStringLiteral("/000125m.hms"));
        Plant(home.path() + QStringLiteral("/000125m.pts"), tik + QStringLiteral("/000125m.pts"));
        Plant(home.path() + QStringLiteral("/ssh"), tik + QStringLiteral("/PDF/2025yaad"));
        Plant(home.path() + QStringLiteral("/ssh"), tik + QStringLiteral("/tz"));
        Plant(home.path() + QStringLiteral("/000125.tnt"), root + QStringLiteral("/000125.tnt"));
        Plant(home.path() + QStringLiteral("/ssh"), root + QStringLiteral("/tt02"));
        Plant(home.path() + QStringLiteral("/000125.tnt"), root + QStringLiteral("/tt01/000124.tnt"));
    }
    void WriteHers(const QString& rel) {
        QFile f(home.path() + u'/' + rel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hers");
    }
    static void Plant(const QString& target, const QString& link) {
        ASSERT_TRUE(QFile::link(target, link)) << link.toStdString();
    }

    TempDrive drive;
    QTemporaryDir home;
    QString root, tik;
};

TEST_F(Listings, ALinkPlantedInAListedFolderIsNeverTaken) {
    EXPECT_EQ(FilesUnder(tik), (QStringList{QStringLiteral("000125.klt"), QStringLiteral("000125.klt.run"),
                                            QStringLiteral("PDF/2025makor/1.pdf")}));
    EXPECT_EQ(MarksIn(tik, QStringLiteral("0001"), MarkPlace::Year, 2025, true),
              QStringList{QStringLiteral("000125.klt.run")});
    EXPECT_EQ(StationMarksOfRoot(root, QStringLiteral("0001"), 0, true),
              QStringList{root + QStringLiteral("/tt01/000125.tnt")});
    // A business file's folder that is itself a link is refused, never walked.
    Plant(home.path() + QStringLiteral("/ssh"), root + QStringLiteral("/0002"));
    try {
        FilesUnder(root + QStringLiteral("/0002"));
        ADD_FAILURE() << "a folder link was walked";
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), root + QStringLiteral("/0002"));
    }
    EXPECT_TRUE(BackupItems(3, root, QStringLiteral("0001"), 2025).filter(QStringLiteral("0002")).isEmpty());
    // A folder not there has nothing.
    EXPECT_TRUE(FilesUnder(root + QStringLiteral("/0003")).isEmpty());
    EXPECT_TRUE(MarksIn(root + QStringLiteral("/0003"), QStringLiteral("0003"), MarkPlace::Year, 0, true).isEmpty());
}

// Each listing with the reading of one of its folders failing once: it
// throws, naming that folder, and gives no shorter list.
TEST_F(Listings, AListingThatFailsOnceIsToldNeverTakenForNothingThere) {
    struct Case {
        const char* what;
        QString failing;  // the folder whose reading fails
        std::function<QStringList()> list;
    };
    const QString tt01 = root + QStringLiteral("/tt01");
    const std::vector<Case> cases = {
        {"the backup's walk, its folder", tik, [&] { return FilesUnder(tik); }},
        {"the backup's walk, a folder below", tik + QStringLiteral("/PDF/2025makor"), [&] { return FilesUnder(tik); }},
        {"the marks of a folder", tik,
         [&] { return MarksIn(tik, QStringLiteral("0001"), MarkPlace::Year, 2025, true); }},
        {"the stations' folders of the root", root,
         [&] { return StationMarksOfRoot(root, QStringLiteral("0001"), 0, true); }},
        {"a station's folder of the root", tt01,
         [&] { return StationMarksOfRoot(root, QStringLiteral("0001"), 0, true); }},
    };
    for (const Case& c : cases) {
        KeptCountedCalls kept;
        const QByteArray failing = QFile::encodeName(c.failing);
        CountedCalls().mayFail = [&](const char* path) { return failing == path; };
        gWatchedFolder = failing + '/';
        gFailAt = 1;
        gFailSteps = 0;
        gFailed = false;
        QString thrown;
        QStringList listed;
        try {
            listed = c.list();
        } catch (const FileError& e) {
            thrown = e.path();
        }
        EXPECT_TRUE(gFailed) << c.what;
        EXPECT_EQ(thrown.toStdString(), c.failing.toStdString()) << c.what << ": listed " << listed.join(u' ').toStdString();
    }
}

// A folder whose reading fails after none, one or three of its entries
// were given, whatever the error (one of a folder taken away too): the
// listing fails and gives nothing, and the marks' look throws naming the
// folder, never the entries read so far for the whole, nor "no folder".
TEST_F(Listings, AReadingCutOffInTheMiddleIsNoListing) {
    for (const int after : {0, 1, 3})
        for (const int error : {EIO, ENOENT}) {
            SCOPED_TRACE("after " + std::to_string(after) + (error == EIO ? " EIO" : " ENOENT"));
            gEntriesGiven = 0;
            gReadingFailsWith = error;
            gReadingFailsAfter = after;
            QList<FolderEntry> listed;
            errno = 0;
            EXPECT_FALSE(ListChecked(tik, listed)) << listed.size() << " entries";
            EXPECT_EQ(errno, EIO);
            EXPECT_TRUE(listed.isEmpty());
            EXPECT_EQ(gReadingFailsAfter, -1) << "the folder has fewer entries";
            gEntriesGiven = 0;
            gReadingFailsAfter = after;
            QString thrown;
            QStringList marks;
            try {
                marks = MarksIn(tik, QStringLiteral("0001"), MarkPlace::Year, 2025, true);
            } catch (const FileError& e) {
                thrown = e.path();
            }
            EXPECT_EQ(thrown.toStdString(), tik.toStdString()) << "listed " << marks.join(u' ').toStdString();
            gReadingFailsAfter = -1;
        }
    // Read whole, the folder lists as before.
    QList<FolderEntry> listed;
    EXPECT_TRUE(ListChecked(tik, listed));
    EXPECT_GE(listed.size(), 4);
}

} // namespace
