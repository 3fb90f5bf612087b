// Names read out of shared files lead only into the data folder; a path
// outside it is read only when this user chose it in a dialog.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "platform/DataRoot.h"
#include "platform/Dialogs.h"
#include "platform/Pictures.h"
#include "platform/RegularFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDrive.h"

using namespace kem;
using namespace kem::test;

namespace {

QByteArray SmallPng(QRgb colour) {
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

void WriteHostFile(const QString& host, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(host).path());
    QFile f(host);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class StoredNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\logo.png"), ours);
        WriteHostFile(home.filePath(QStringLiteral("Pictures/holiday.png")), hers);
        ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("Pictures/holiday.png")),
                                drive.host(QStringLiteral("C:\\kem_win\\0001\\linked.png"))));
        ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("Pictures")), drive.host(QStringLiteral("C:\\kem_win\\pics"))));
    }

    TempDrive drive;
    QTemporaryDir home;
    const QByteArray ours = SmallPng(qRgb(0, 0, 255));
    const QByteArray hers = SmallPng(qRgb(255, 0, 0));
};

TEST_F(StoredNames, LeadOnlyIntoTheDataFolder) {
    struct Case {
        const char* what;
        QString name;
        int error;  // 0: read
    };
    const QString herPicture = home.filePath(QStringLiteral("Pictures/holiday.png"));
    const Case cases[] = {
        {"a file of the data folder", QStringLiteral("C:\\kem_win\\0001\\logo.png"), 0},
        {"the same by its host path", drive.host(QStringLiteral("C:\\kem_win\\0001\\logo.png")), 0},
        {"letter case aside", QStringLiteral("c:\\KEM_WIN\\0001\\LOGO.PNG"), 0},
        {"her picture by its host path", herPicture, EXDEV},
        {"a home that is not there", QStringLiteral("/home/nobody-here/Pictures/holiday.bmp"), EXDEV},
        {"a drive not mapped", QStringLiteral("Q:\\Pictures\\holiday.png"), EXDEV},
        {"climbing out of the drive", QStringLiteral("C:\\kem_win\\..\\..\\..\\..\\..\\..") + QString(herPicture).replace(u'/', u'\\'), ENOENT},
        {"a link in the data folder", QStringLiteral("C:\\kem_win\\0001\\linked.png"), ELOOP},
        {"a folder link in the data folder", QStringLiteral("C:\\kem_win\\pics\\holiday.png"), ELOOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StoredName name(c.name);
        QByteArray bytes;
        errno = 0;
        const bool read = ReadRegularFile(name, 1 << 20, bytes);
        const int error = errno;
        EXPECT_EQ(read, c.error == 0);
        EXPECT_EQ(IsInDataRoot(name), c.error != EXDEV);
        const QImage picture = ReadPictureFile(name);
        const QString copy = CopyForTheDesktop(name);
        if (c.error == 0) {
            EXPECT_EQ(bytes, ours);
            EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 255));
            QFile f(copy);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), ours);
        } else {
            EXPECT_EQ(error, c.error);
            EXPECT_TRUE(bytes.isEmpty());
            EXPECT_TRUE(picture.isNull());
            EXPECT_TRUE(copy.isEmpty());
        }
    }
}

TEST_F(StoredNames, APathOutsideIsReadWhenChosenInADialog) {
    const QString herPicture = home.filePath(QStringLiteral("Pictures/holiday.png"));
    ScriptedDialogs dialogs;
    dialogs.answerOpen(herPicture);
    dialogs.answerOpen(std::nullopt);
    std::optional<ChosenPath> chosen;
    ASSERT_TRUE(ShowOpenDialog(FileDialogRequest{}, chosen));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->path(), herPicture);
    EXPECT_EQ(ReadPictureFile(*chosen).pixel(0, 0), qRgb(255, 0, 0));
    QFile copy(CopyForTheDesktop(*chosen));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), hers);
    // The same name read out of a file is refused.
    EXPECT_TRUE(ReadPictureFile(StoredName(herPicture)).isNull());
    // A cancelled dialog chooses nothing.
    EXPECT_FALSE(ShowOpenDialog(FileDialogRequest{}, chosen));
    EXPECT_FALSE(chosen);
}

} // namespace
