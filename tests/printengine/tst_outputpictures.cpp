// Pictures of the pages of a job: bitmaps of the requested pages, JPEG
// files of every page, and the conversion of a bitmap to JPEG.
#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "OutputFixture.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "printengine/PagePictures.h"
#include "support/CountedCalls.h"

using namespace kem;
using kem::test::OutputTest;
using kem::test::RunTool;
using namespace kem::test;

namespace {

// Names come back sorted, so expected lists can be compared in order. A folder that doesn't exist
// also gives an empty list, which is why an empty result only means something where the folder was
// created first.
QStringList Files(const QString& hostFolder, const QString& pattern) {
    return QDir(hostFolder).entryList({pattern}, QDir::Files, QDir::Name);
}

} // namespace

TEST_F(OutputTest, BitmapsOfTheRequestedPagesOnly) {
    CreateFolder(QStringLiteral("C:\\kem_win\\pics"));
    // This file lies in kem_win itself, not in the pics folder asked for below, and shares
    // "report" with report_1. It is expected to be gone by the end.
    drive.writeFile(QStringLiteral("C:\\kem_win\\report_old.bmp"), "stale"); // same first six letters
    start();
    // With false as the second argument the range 2 to 3 holds. Other tests pass true with 0, 0
    // and get every page.
    e->SavePagesAsBitmaps(QStringLiteral("report_1"), false, 2, 3, QStringLiteral("C:\\kem_win\\pics\\"), false);
    e->sFontName(QStringLiteral("David"));
    for (int k = 1; k <= 5; ++k) {
        e->printText(QStringLiteral("PAGE-%1").arg(k), 2);
        // No break follows the fifth text, because printLastPage closes that page itself.
        if (k < 5) e->printPage();
    }
    e->printLastPage();
    SaveJobPagePictures(*e);
    EXPECT_EQ(Files(drive.host(QStringLiteral("C:\\kem_win\\pics")), QStringLiteral("*")),
              (QStringList{"report_1_Page2.bmp", "report_1_Page3.bmp"}));
    EXPECT_FALSE(FileExists(QStringLiteral("C:\\kem_win\\report_old.bmp")));
    const QImage page(drive.host(QStringLiteral("C:\\kem_win\\pics\\report_1_Page2.bmp")));
    // Page units shrink by 15 to pixels. Integer division gives 761 by 1090, and the tolerance of
    // 2 absorbs rounding. A file that failed to load would be a null image of width 0 and fail
    // here too.
    EXPECT_NEAR(page.width(), 11424 / 15, 2);
    EXPECT_NEAR(page.height(), 16354 / 15, 2);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral(" נוצרו קבצי תמונה")));
    // Making the pictures must leave the first page as the one shown.
    EXPECT_EQ(e->ShownPage, e->FirstPageNumber);
}

TEST_F(OutputTest, PicturePageModeTakesNoBitmapRequest) {
    CreateFolder(QStringLiteral("C:\\kem_win\\pics"));
    start();
    // Taken before the request, since start() sets the line and the call below moves it.
    const float line = e->PageNumberLineY;
    e->SavePagesAsBitmaps(QStringLiteral("report_1"), true, 0, 0, QStringLiteral("C:\\kem_win\\pics\\"), true);
    // The last argument true pushes the page-number line down by 1200, and the copy kept for zoom
    // 1 must move with it.
    EXPECT_EQ(e->PageNumberLineY, line + 1200);
    EXPECT_EQ(e->PageNumberLineYZoom1, line + 1200);
    // The mode set by the first call outlasts it: this ordinary request, which passes false, is
    // still not taken, so no file appears after the job is saved.
    e->SavePagesAsBitmaps(QStringLiteral("report_2"), true, 0, 0, QStringLiteral("C:\\kem_win\\pics\\"), false);
    EXPECT_FALSE(e->BitmapRequested);
    e->printText(QStringLiteral("א"), 2);
    e->printLastPage();
    SaveJobPagePictures(*e);
    EXPECT_TRUE(Files(drive.host(QStringLiteral("C:\\kem_win\\pics")), QStringLiteral("*")).isEmpty());
}

TEST_F(OutputTest, BitmapNameOfOtherCharactersIsRefused) {
    start();
    // One name each for a hyphen, a blank and a dot. The name accepted after the loop shows that
    // letters, digits and the underscore pass.
    for (const char* name : {"report-1", "report 1", "r.bmp"}) {
        SCOPED_TRACE(name);
        // Without clearing, the message of the previous name would satisfy the check for this one.
        ui.shown.clear();
        e->SavePagesAsBitmaps(QString::fromLatin1(name), true, 0, 0, QString(), false);
        EXPECT_FALSE(e->BitmapRequested);
        EXPECT_EQ(ui.lastText(),
                  QStringLiteral("The bitmap filename is not valid\r\nPlease send this message to the developer."));
    }
    e->SavePagesAsBitmaps(QStringLiteral("Report_2024"), true, 0, 0, QString(), false);
    EXPECT_TRUE(e->BitmapRequested);
    // A request belongs to one job, so starting the next must drop it.
    start();
    EXPECT_FALSE(e->BitmapRequested);
}

TEST_F(OutputTest, JpegPicturesOfEveryPageAtQuality75) {
    CreateFolder(QStringLiteral("C:\\kem_win\\0001\\jpg"));
    recordJob(5);
    // The request may come after the job is recorded; the files are made only when
    // SaveJobPagePictures runs.
    e->SavePagesAsJpg(QStringLiteral("C:\\kem_win\\0001\\jpg\\"), QStringLiteral("rep"));
    SaveJobPagePictures(*e);
    const QString folder = drive.host(QStringLiteral("C:\\kem_win\\0001\\jpg"));
    EXPECT_EQ(Files(folder, QStringLiteral("*")),
              (QStringList{"rep_p1.jpg", "rep_p2.jpg", "rep_p3.jpg", "rep_p4.jpg", "rep_p5.jpg"}));
    for (const char* f : {"rep_p2.jpg", "rep_p3.jpg"}) {
        SCOPED_TRACE(f);
        // The external identify tool reads the format and the estimated JPEG quality from the file
        // itself, so the check doesn't depend on the code that wrote it.
        EXPECT_EQ(RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %Q"),
                                                        folder + QChar('/') + QString::fromLatin1(f)}),
                  QStringLiteral("JPEG 75"));
    }
    // The JPEG of page 3 is made through this bitmap, which stays in the temp folder afterwards.
    EXPECT_TRUE(FileExists(QStringLiteral("C:\\kem_win\\temp\\rep_3.bmp")));
    EXPECT_EQ(ui.lastText(), QString(QChar(0x200E)) + QStringLiteral("!נא שים לב\r\n") + QChar(0x200E) +
                                 QStringLiteral("C:\\kem_win\\0001\\jpg\\ בספרית החברה\r\n") + QChar(0x200E) +
                                 QStringLiteral("rep המתחילים בשם Jpg נוצרו קבצי תמונה מסוג\r\nובצרוף מספר דף\r\n"));
}

// A link planted at a picture's name in the company's folder is replaced by
// the picture, never written through.
TEST_F(OutputTest, ALinkAtAPicturesNameIsReplacedNeverWrittenThrough) {
    CreateFolder(QStringLiteral("C:\\kem_win\\0001\\jpg"));
    const QString folder = drive.host(QStringLiteral("C:\\kem_win\\0001\\jpg"));
    const QString victim = drive.host(QStringLiteral("C:\\kem_win")) + QStringLiteral("/victim.txt");
    {
        // The inner block closes the file, so its four bytes are on disk before the link is made
        // and the job runs.
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    // Only page 2 of the three has a link waiting at its name.
    ASSERT_TRUE(QFile::link(victim, folder + QStringLiteral("/rep_p2.jpg")));
    recordJob(3);
    e->SavePagesAsJpg(QStringLiteral("C:\\kem_win\\0001\\jpg\\"), QStringLiteral("rep"));
    SaveJobPagePictures(*e);
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("mine"));
    const QFileInfo picture(folder + QStringLiteral("/rep_p2.jpg"));
    // This check is needed beside the size: QFileInfo::size follows a link, so a link left in
    // place would report the victim's 4 bytes and pass the next line.
    EXPECT_FALSE(picture.isSymLink());
    EXPECT_GT(picture.size(), 0);
}

// The pictures are made through bitmaps of the pages in the temp folder,
// where an earlier job's bitmaps may lie: one this job could neither remove
// nor write over is never made this job's picture, and the pictures are not
// told made.
TEST_F(OutputTest, AnEarlierBitmapLeftInTheTempFolderIsNeverMadeThisJobsPicture) {
    CreateFolder(QStringLiteral("C:\\kem_win\\0001\\jpg"));
    CreateFolder(QStringLiteral("C:\\kem_win\\temp"));
    QImage earlier(40, 30, QImage::Format_RGB32);
    earlier.fill(Qt::red);
    ASSERT_TRUE(earlier.save(drive.host(QStringLiteral("C:\\kem_win\\temp\\rep_1.bmp")), "BMP"));
    recordJob(3);
    e->SavePagesAsJpg(QStringLiteral("C:\\kem_win\\0001\\jpg\\"), QStringLiteral("rep"));
    {
        KeptCountedCalls kept;
        gWatchedFolder = QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win\\temp"))) + '/';
        // The hook returns an errno value, and 0 lets the call through. Removal is thus refused in
        // the temp folder alone.
        CountedCalls().refuseUnlink = [](const char* path) { return InWatchedFolder(path) ? EACCES : 0; };
        CountedCalls().temporaries = true;
        // Bitmaps are written under a temporary name first. Matching on page 1's name leaves pages
        // 2 and 3 free to succeed.
        CountedCalls().mayFail = [](const char* path) { return std::strstr(path, "rep_1.bmp.tmp.") != nullptr; };
        gFailErrno = EACCES;
        // These settings are globals, so every one is set anew: the first matching call is to
        // fail, and gFailed starts false so that it can prove the failure was reached.
        gFailAt = 1;
        gFailSteps = 0;
        gFailed = false;
        SaveJobPagePictures(*e);
        EXPECT_TRUE(gFailed) << "the first page's bitmap was refused";
    }
    const QString folder = drive.host(QStringLiteral("C:\\kem_win\\0001\\jpg"));
    // rep_1.bmp still exists in the temp folder, yet page 1 gets no JPEG, while the later pages
    // are still made.
    EXPECT_EQ(Files(folder, QStringLiteral("*")), (QStringList{"rep_p2.jpg", "rep_p3.jpg"}))
        << "no picture made of the earlier bitmap";
    bool told = false;
    // Every box is looked at, because the failure message need not be the last one shown.
    for (const MsgBoxRequest& box : ui.shown) {
        told = told || box.text.startsWith(QStringLiteral("Cannot save file"));
        EXPECT_FALSE(box.text.contains(QStringLiteral("נוצרו קבצי תמונה"))) << "told made";
    }
    EXPECT_TRUE(told);
}

// A page's bitmap that cannot be written is told, and the bitmaps are not
// told made.
TEST_F(OutputTest, BitmapsAreToldMadeOnlyWhenEveryOneWas) {
    CreateFolder(QStringLiteral("C:\\kem_win\\pics"));
    recordJob(3);
    e->SavePagesAsBitmaps(QStringLiteral("report_1"), true, 0, 0, QStringLiteral("C:\\kem_win\\pics\\"), false);
    {
        KeptCountedCalls kept;
        gWatchedFolder = QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win\\pics"))) + '/';
        CountedCalls().temporaries = true;
        // Only the write of page 2's bitmap can fail, here as if the disk were full.
        CountedCalls().mayFail = [](const char* path) { return std::strstr(path, "report_1_Page2.bmp.tmp.") != nullptr; };
        gFailErrno = ENOSPC;
        gFailAt = 1;
        gFailSteps = 0;
        gFailed = false;
        SaveJobPagePictures(*e);
        EXPECT_TRUE(gFailed);
    }
    // One failed page doesn't stop the run: page 3 is written after page 2 failed.
    EXPECT_EQ(Files(drive.host(QStringLiteral("C:\\kem_win\\pics")), QStringLiteral("*")),
              (QStringList{"report_1_Page1.bmp", "report_1_Page3.bmp"}));
    ASSERT_FALSE(ui.shown.isEmpty());
    // As this is the last message, no message of success followed it. It names the job's own path,
    // not the host path.
    EXPECT_EQ(ui.lastText(), QStringLiteral("Cannot save file\r\nC:\\kem_win\\pics\\report_1_Page2.bmp"));
}

TEST_F(OutputTest, JpegRequestNeedsFolderAndName) {
    recordJob(1);
    // A missing folder and a missing name are tried in turn. Both are passed over silently, with
    // no picture and no message box.
    e->SavePagesAsJpg(QString(), QStringLiteral("rep"));
    SaveJobPagePictures(*e);
    e->SavePagesAsJpg(QStringLiteral("C:\\kem_win\\"), QString());
    SaveJobPagePictures(*e);
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_TRUE(Files(drive.host(QStringLiteral("C:\\kem_win")), QStringLiteral("*.jpg")).isEmpty());
}

TEST_F(OutputTest, BitmapToJpegConversion) {
    // One bit per pixel here and 32 bits with colour below, so the conversion meets both ends of
    // the range.
    QImage mono(40, 30, QImage::Format_Mono);
    mono.fill(1);
    mono.save(drive.host(QStringLiteral("C:\\kem_win\\mono.bmp")), "BMP");
    QImage deep(40, 30, QImage::Format_ARGB32);
    deep.fill(QColor(10, 200, 30));
    deep.save(drive.host(QStringLiteral("C:\\kem_win\\deep.bmp")), "BMP");

    ASSERT_TRUE(ConvertBmpToJpg(QStringLiteral("C:\\kem_win\\mono.bmp"), QStringLiteral("C:\\kem_win\\mono.jpg")));
    ASSERT_TRUE(ConvertBmpToJpg(QStringLiteral("C:\\kem_win\\deep.bmp"), QStringLiteral("C:\\kem_win\\deep.jpg")));
    // Asks for channels, bit depth and quality. The mono source must become a one-channel grey
    // JPEG of 8 bits, the other a colour one, both at quality 75.
    const QString info = QStringLiteral("%[channels] %z %Q");
    EXPECT_EQ(RunTool(QStringLiteral("identify"),
                      {QStringLiteral("-format"), info, drive.host(QStringLiteral("C:\\kem_win\\mono.jpg"))}),
              QStringLiteral("gray 8 75"));
    EXPECT_EQ(RunTool(QStringLiteral("identify"),
                      {QStringLiteral("-format"), info, drive.host(QStringLiteral("C:\\kem_win\\deep.jpg"))}),
              QStringLiteral("srgb 8 75"));

    // A missing source returns false and tells the user.
    EXPECT_FALSE(ConvertBmpToJpg(QStringLiteral("C:\\kem_win\\none.bmp"), QStringLiteral("C:\\kem_win\\none.jpg")));
    ASSERT_FALSE(ui.shown.isEmpty());
    EXPECT_EQ(ui.shown.back().title, QStringLiteral("Error encountered!"));
    EXPECT_EQ(ui.lastText(), QStringLiteral("Cannot find file"));
    // The two letters are a bitmap's signature, but the 60 bytes after them are no valid header.
    // The file is found yet can't be read, and no output may be left behind.
    drive.writeFile(QStringLiteral("C:\\kem_win\\broken.bmp"), QByteArray("BM") + QByteArray(60, '\x01'));
    EXPECT_FALSE(ConvertBmpToJpg(QStringLiteral("C:\\kem_win\\broken.bmp"), QStringLiteral("C:\\kem_win\\b.jpg")));
    EXPECT_FALSE(FileExists(QStringLiteral("C:\\kem_win\\b.jpg")));
}
