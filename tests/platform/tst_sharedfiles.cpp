// Files of a folder that other users of the computer write in: every writer
// puts its file in place of a link lying under the name (never through it),
// shared settings are read under their own name, and a path is told inside
// a folder by where it really leads.
#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/Pictures.h"
#include "platform/SharedSettings.h"
#include "platform/Spreadsheet.h"
#include "support/TempDrive.h"

using namespace kem;
using namespace kem::test;

namespace {

const QByteArray kOwn("the user's own file");

QByteArray Read(const QString& host) {
    QFile f(host);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& host, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(host).path());
    QFile f(host);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(SharedFiles, EveryWriterReplacesALinkAtItsNameAndWritesNothingThroughIt) {
    TempDrive drive;
    QTemporaryDir home;  // this user's own files, outside the data
    const QString own = home.filePath(QStringLiteral("own"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const struct {
        const char* name;
        std::function<bool(const QString& win)> write;
    } writers[] = {
        {"C:\\kem_win\\0001\\a.txt",
         [](const QString& win) {
             WriteFileAtomically(win, "new");
             return true;
         }},
        {"C:\\kem_win\\tt01\\page.bmp", [&](const QString& win) { return SavePictureFile(picture, win, "BMP"); }},
        {"C:\\kem_win\\temp\\pic_Page1.jpg", [&](const QString& win) { return SavePictureFile(picture, win, nullptr, 90); }},
        {"C:\\kem_win\\tt01\\kartiset.xlsx",
         [](const QString& win) {
             SpreadsheetBook book;
             book.setValue(1, 1, QStringLiteral("x"));
             return book.save(win);
         }},
        {"C:\\kem_win\\0001\\assets.ini",
         [](const QString& win) {
             SharedSettingsFile f(win);
             f.settings().setValue(QStringLiteral("Key"), QStringLiteral("value"));
             f.save();
             return true;
         }},
        {"C:\\kem_win\\save\\copy.zip",
         [&](const QString& win) { return CopyFileTo(QStringLiteral("C:\\kem_win\\0001\\source"), win).copied(); }},
    };
    drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\source"), "source");
    for (const auto& w : writers) {
        const QString win = QString::fromLatin1(w.name);
        SCOPED_TRACE(w.name);
        Write(own, kOwn);
        const QString at = drive.host(win);
        QDir().mkpath(QFileInfo(at).path());
        ASSERT_TRUE(QFile::link(own, at));
        EXPECT_TRUE(w.write(win));
        EXPECT_EQ(Read(own), kOwn) << "written through the link";
        EXPECT_FALSE(QFileInfo(at).isSymLink());
        EXPECT_TRUE(QFileInfo(at).isFile());
        EXPECT_GT(QFileInfo(at).size(), 0);
    }
    // A folder link on the way is refused, and nothing is made where it leads.
    ASSERT_TRUE(QFile::link(home.path(), drive.host(QStringLiteral("C:\\kem_win\\0002"))));
    EXPECT_THROW(WriteFileAtomically(QStringLiteral("C:\\kem_win\\0002\\a.txt"), "new"), FileError);
    EXPECT_FALSE(SavePictureFile(picture, QStringLiteral("C:\\kem_win\\0002\\page.bmp"), "BMP"));
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{QStringLiteral("own")});
}

TEST(SharedFiles, SharedSettingsAreReadUnderTheirOwnNameOnly) {
    TempDrive drive;
    QTemporaryDir home;
    const QString own = home.filePath(QStringLiteral("own.ini"));
    Write(own, "[General]\nKey=the user's own value\n");
    const QString win = QStringLiteral("C:\\kem_win\\publisher.ini");
    drive.writeFile(win, "[General]\nKey=shared value\n");
    {
        SharedSettingsFile f(win);
        EXPECT_TRUE(f.read());
        EXPECT_EQ(f.settings().value(QStringLiteral("Key")).toString(), QStringLiteral("shared value"));
    }
    ASSERT_TRUE(QFile::remove(drive.host(win)));
    {
        SharedSettingsFile f(win);
        EXPECT_TRUE(f.read()) << "a missing file reads as empty";
        EXPECT_FALSE(f.settings().contains(QStringLiteral("Key")));
    }
    ASSERT_TRUE(QFile::link(own, drive.host(win)));
    SharedSettingsFile f(win);
    EXPECT_FALSE(f.read());
    EXPECT_FALSE(f.settings().contains(QStringLiteral("Key"))) << "read through the link";
    EXPECT_TRUE(SharedSetting(win, QStringLiteral("Key")).isNull());
}

// A station user whose temporary folder cannot be written (where the
// settings' private copy is made) reads a shared settings file as not read,
// never as one present and empty, and does not save it over with what she
// never read; once the folder can be written the file reads as it is.
// A shared setting is text: a value QSettings would decode (its type named
// after an "@", a length inside it that sizes what is made) is not read,
// and the file is told as not read; the rest of it is. What the program
// writes itself (any text, a leading "@" too) reads back whole.
TEST(SharedFiles, SharedSettingsAreReadAsTextOnly) {
    TempDrive drive;
    const QString ini = QStringLiteral("C:\\kem_win\\publisher.ini");
    const QByteArray huge("@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\nQByteArray\\0\\xff\\xff\\xff\\xf0)");
    struct Case {
        const char* name;
        QByteArray value;
    };
    const Case encoded[] = {
        {"a variant of a huge length", huge},
        {"a variant in quotes", '"' + huge + '"'},
        {"its @ escaped", "\"\\x40Variant(\\0\\0\\0\\x7f\\0\\0\\0\\nQByteArray\\0\\xff\\xff\\xff\\xf0)\""},
        {"a byte array in a list", "a, @ByteArray(secret)"},
        {"a rectangle", "@Rect(0 0 100000 100000)"},
    };
    for (const Case& c : encoded) {
        SCOPED_TRACE(c.name);
        drive.writeFile(ini, "[General]\nName=" + c.value + "\nPhone=03-1234567\n");
        SharedSettingsFile f(ini);
        EXPECT_FALSE(f.read());
        EXPECT_TRUE(f.settings().value(QStringLiteral("Name")).toString().isEmpty());
        EXPECT_EQ(f.settings().value(QStringLiteral("Phone")).toString(), QStringLiteral("03-1234567"));
    }
    // The lines judged are the lines QSettings reads, however the rows end
    // (a lone CR too), continue (in quotes, after a backslash) or hold a
    // comment; and an escape that stands for nothing before the "@".
    const Case shaped[] = {
        {"rows ended by a lone CR", "[General]\rName=@Rect(0 0 100000 100000)\rPhone=03-1234567\r"},
        {"rows ended by CR LF", "[General]\r\nName=@ByteArray(secret)\r\nPhone=03-1234567\r\n"},
        {"a CR inside a row", "[General]\nNote=x\rName=@ByteArray(secret)\nPhone=03-1234567\n"},
        {"a value over two rows in quotes", "[General]\nName=\"a\n\",@ByteArray(secret)\nPhone=03-1234567\n"},
        {"a row continued after a backslash", "[General]\nName=a,\\\n\"x=\",@ByteArray(secret)\nPhone=03-1234567\n"},
        {"an escape of nothing before it", "[General]\nName=\\ @ByteArray(secret)\nPhone=03-1234567\n"},
        {"an equals sign in quotes before it", "[General]\n\"a=b\"=@ByteArray(secret)\nPhone=03-1234567\n"},
        {"a comment's quote", "[General]\nNote=a;\"\nName=\"@ByteArray(secret)\"\nPhone=03-1234567\n"},
    };
    for (const Case& c : shaped) {
        SCOPED_TRACE(c.name);
        drive.writeFile(ini, c.value);
        SharedSettingsFile f(ini);
        EXPECT_FALSE(f.read());
        EXPECT_EQ(f.settings().value(QStringLiteral("Phone")).toString(), QStringLiteral("03-1234567"));
        for (const QString& key : f.settings().allKeys()) {
            const int type = f.settings().value(key).typeId();
            EXPECT_TRUE(type == QMetaType::QString || type == QMetaType::QStringList) << key.toStdString() << " " << type;
        }
    }
    const QStringList texts{QStringLiteral("@Variant(not mine)"), QStringLiteral("@@"), QStringLiteral("info@example.com"),
                            QStringLiteral("שם, רחוב"), QStringLiteral("\\x40"), QStringLiteral("\ttab")};
    drive.writeFile(ini, "");
    {
        SharedSettingsFile f(ini);
        for (int i = 0; i < texts.size(); ++i) f.settings().setValue(QStringLiteral("k%1").arg(i), texts[i]);
        f.save();
    }
    SharedSettingsFile f(ini);
    EXPECT_TRUE(f.read());
    for (int i = 0; i < texts.size(); ++i) EXPECT_EQ(f.settings().value(QStringLiteral("k%1").arg(i)).toString(), texts[i]);
}

TEST(SharedFiles, SharedSettingsWithNoPrivateCopyAreNotReadNorSavedOver) {
    TempDrive drive;
    const QString win = QStringLiteral("C:\\kem_win\\0001\\signing.ini");
    const QByteArray text("[General]\nCertificateFile=tilo.p12\n");
    drive.writeFile(win, text);
    const QByteArray temp = qgetenv("TMPDIR");
    // A folder in which no one may make anything, root included.
    qputenv("TMPDIR", "/proc");
    {
        SharedSettingsFile f(win);
        EXPECT_FALSE(f.read());
        EXPECT_TRUE(f.settings().value(QStringLiteral("CertificateFile")).toString().isEmpty());
        f.settings().setValue(QStringLiteral("StampPicture"), QStringLiteral("stamp.png"));
        EXPECT_THROW(f.save(), FileError);
    }
    qputenv("TMPDIR", temp);
    EXPECT_EQ(drive.readFile(win), text);
    SharedSettingsFile f(win);
    EXPECT_TRUE(f.read());
    EXPECT_EQ(f.settings().value(QStringLiteral("CertificateFile")).toString(), QStringLiteral("tilo.p12"));
}

TEST(SharedFiles, APathLiesInsideAFolderByWhereItReallyLeads) {
    TempDrive drive;
    QTemporaryDir home;
    const QString root = drive.root();
    QDir().mkpath(drive.host(QStringLiteral("C:\\kem_win\\0001")));
    ASSERT_TRUE(QFile::link(home.path(), drive.host(QStringLiteral("C:\\away"))));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("none")), drive.host(QStringLiteral("C:\\nowhere"))));
    const struct {
        QString path;
        bool inside;
    } cases[] = {
        {QStringLiteral("C:\\kem_win\\0001\\signing.ini"), true},
        {QStringLiteral("C:\\HATKANOT\\Send_Mail_Tilo"), true},  // not made yet
        {root + QStringLiteral("/kem_win/0001"), true},
        {QStringLiteral("C:\\away\\stamp.png"), false},          // through a link out
        {QStringLiteral("C:\\nowhere\\new"), false},             // a link to nowhere
        {home.filePath(QStringLiteral("stamp.png")), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("C:\\..\\..\\etc\\passwd"), true},       // ".." stops at the drive
        {QString(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(PathLiesInside(c.path, root), c.inside) << c.path.toStdString();
}

TEST(SharedFiles, AHostFolderJoinedWithABackslashNamesTheFileInIt) {
    EXPECT_EQ(HostPath(QStringLiteral("/home/user/mail\\fromheshkab.txt")), QStringLiteral("/home/user/mail/fromheshkab.txt"));
    EXPECT_EQ(HostPath(QStringLiteral("/home/user/mail")), QStringLiteral("/home/user/mail"));
}
