// Names read out of shared files lead only into the data folder; a path
// outside it is read only when this user chose it in a dialog.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include <unistd.h>

#include <QBuffer>
#include <QDesktopServices>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "platform/DataRoot.h"
#include "platform/Dialogs.h"
#include "platform/Interaction.h"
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
        // A second name of her file, in the data folder: a hard link.
        ASSERT_EQ(::link(QFile::encodeName(home.filePath(QStringLiteral("Pictures/holiday.png"))).constData(),
                         QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win\\0001\\second.png"))).constData()),
                  0);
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
        {"a second name of her file", QStringLiteral("C:\\kem_win\\0001\\second.png"), ENODEV},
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

// The desktop's openings, caught before they reach a program.
class DesktopOpens : public QObject {
    Q_OBJECT
public:
    DesktopOpens() {
        for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~DesktopOpens() override {
        for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }

private:
    static constexpr const char* kSchemes[] = {"file", "mailto", "http", "https"};
};

// A name read out of a shared file is opened only as a file, whatever it
// reads: one that reads as an address handing her file to the mail program
// opens nothing. An address is opened only as an address, never a file.
TEST_F(StoredNames, ANameIsNeverOpenedAsAnAddress) {
    DesktopOpens desktop;
    const QString herPicture = home.filePath(QStringLiteral("Pictures/holiday.png"));
    const StoredName address(QStringLiteral("mailto:office@example.com?attach=") + herPicture);
    // A name of the data folder as the layer reads it (none outside would
    // be told in a box, which waits for a person).
    ASSERT_TRUE(IsInDataRoot(address));
    EXPECT_FALSE(ShellOpen(address));
    EXPECT_FALSE(ShellOpen(QStringLiteral("https://example.com/")));
    EXPECT_TRUE(desktop.urls.isEmpty()) << desktop.urls.first().toString().toStdString();

    // A file of the data folder opens as a copy of its own; an address as
    // itself; a file's address not at all.
    ASSERT_TRUE(ShellOpen(StoredName(QStringLiteral("C:\\kem_win\\0001\\logo.png"))));
    ASSERT_EQ(desktop.urls.size(), 1);
    QFile copy(desktop.urls[0].toLocalFile());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), ours);
    EXPECT_TRUE(OpenAddress(QUrl(QStringLiteral("mailto:office@example.com"))));
    EXPECT_FALSE(OpenAddress(QUrl::fromLocalFile(herPicture)));
    ASSERT_EQ(desktop.urls.size(), 2);
    EXPECT_EQ(desktop.urls[1], QUrl(QStringLiteral("mailto:office@example.com")));
}

} // namespace

#include "tst_storednames.moc"
