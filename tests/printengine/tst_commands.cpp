// The print command file: writing a job as command lines at unload, and
// replaying such a file into a job.
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "EngineFixture.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/cp1255.h"
#include "printengine/PreviewCommands.h"
#include "printengine/PrintText.h"

using namespace kem;
using kem::test::EngineTest;

namespace {

// The path is in the program's drive form; drive.host gives the matching file on the host. The
// tests don't create saved\jobs for SavePrint, which has to make the folder itself.
const QString kSaved = QStringLiteral("C:\\kem_win\\saved\\jobs\\job.txt");

// The lines of a command file as written (code page 1255, CR LF).
QStringList FileLines(const test::TempDrive& drive, const QString& path) {
    // An empty file is allowed because a job can end without writing its commands. Any other file
    // must close its last line with CR LF, so the split leaves one empty string at the end, which
    // is dropped: "91\r\n93\r\n" splits into "91", "93" and "", and two lines remain. An empty
    // file splits into a single empty string and so gives an empty list.
    const QByteArray bytes = drive.readFile(path);
    EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n"));
    QStringList lines = FromCp1255(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

// The join puts CR LF between the lines only, so one more is added to end the last line, the form
// FileLines expects of a written file.
void WriteLines(const test::TempDrive& drive, const QString& path, const QStringList& lines) {
    drive.writeFile(path, ToCp1255(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

// The drawn items of a spool, without page-number footers.
std::vector<RecPrintItem> Drawn(const std::vector<RecPrintItem>& v) {
    std::vector<RecPrintItem> out;
    for (const RecPrintItem& r : v) {
        // The two ranges rely on the numeric order of the kind constants: a kind inserted between
        // their ends would count as drawn. Markers such as KindOrientation fall outside and are
        // left out, so that lists can be compared by what appears on the page.
        const bool drawn = (r.Kind >= KindText && r.Kind <= KindTextBetweenNewLine) ||
                           (r.Kind >= KindCharRule && r.Kind <= KindCircle) || r.Kind == KindPicture;
        if (drawn && r.Special != SpecialPageNumber) out.push_back(r);
    }
    return out;
}

// Records the preview's close instead of closing.
struct CloseRecorder {
    int closes = 0;
    CloseRecorder() {
        // The handler keeps a pointer to this object, so the destructor has to take it out again.
        // Otherwise a later close would count into an object that is gone.
        SetPreviewCloseHandler([this](TiloPrintEngine&) { ++closes; });
    }
    ~CloseRecorder() { SetPreviewCloseHandler({}); }
};

} // namespace

TEST_F(EngineTest, OneTextItemIsWrittenAsItsCommandLines) {
    start();
    // Starts as true so that the false expected below must have been set by SavePrint.
    bool cancel = true;
    e->SavePrint(kSaved, cancel);
    EXPECT_FALSE(cancel);
    EXPECT_TRUE(e->CommandFileOn);
    EXPECT_TRUE(e->SavedFileNoPageNumbers);
    EXPECT_TRUE(FolderExists(QStringLiteral("C:\\kem_win\\saved\\jobs")));
    e->sFontName(QStringLiteral("David"));
    e->sFontSize(12);
    e->sCurrentX(850.5f);
    e->sCurrentY(1440);
    // The two blanks at the end of the text are not kept: the command line expected below is the
    // kind 2, a blank and the trimmed text. The settings before it become lines of their own, with
    // the X of 850.5 keeping its fraction in "210850.5" and the size 12 ending "2412".
    e->printText(QStringLiteral("שורה אחת  "), 2);
    e->printLastPage();
    e->Unload();
    // The portrait marker of the job start, the item; no page number.
    EXPECT_EQ(FileLines(drive, kSaved),
              (QStringList{"91", "22 1440 ", "30177", "210850.5", "23David", "2412", "25f", "26f", "27f", "280",
                           "29f", QStringLiteral("2 שורה אחת"), "93"}));
}

// The name is good when SavePrint takes it and turns bad only afterwards, so the failure can first
// show when Unload writes the job.
TEST_F(EngineTest, ACommandFileThatCannotBeReplacedSaysSo) {
    start();
    bool cancel = true;
    e->SavePrint(kSaved, cancel);
    ASSERT_FALSE(cancel);
    e->printText(QStringLiteral("א"), 2);
    e->printLastPage();
    // The saved file's place is taken by a folder before the job ends.
    const QString host = drive.host(kSaved);
    // The removal must succeed, which also shows that SavePrint had already put a file there. The
    // folder that replaces it has a folder inside, so it can't be removed as an empty one would be
    // to make room for the file.
    ASSERT_TRUE(QFile::remove(host));
    ASSERT_TRUE(QDir().mkpath(host + QStringLiteral("/inner")));
    // Messages of the earlier steps are dropped, so the single one counted below comes from
    // Unload.
    ui.shown.clear();
    e->Unload();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("שמירת ההדפסה בקובץ נכשלה")));
    // The failed save must leave what stands at the path alone.
    EXPECT_TRUE(QFileInfo(host).isDir());
}

TEST_F(EngineTest, SecondSavePrintWithEmptyNameDropsTheEmptyFile) {
    start();
    bool cancel = false;
    e->SavePrint(kSaved, cancel);
    ASSERT_TRUE(FileExists(kSaved));
    // A name of blanks counts as no name. It isn't an error, so cancel stays false; it switches
    // saving off, clears both flags and removes the file that the first call created, which is
    // still empty.
    e->SavePrint(QStringLiteral("  "), cancel);
    EXPECT_FALSE(cancel);
    EXPECT_FALSE(FileExists(kSaved));
    EXPECT_FALSE(e->CommandFileOn);
    EXPECT_FALSE(e->SavedFileNoPageNumbers);
    // The job is carried through to Unload to show that the file isn't created again at the end.
    e->printText(QStringLiteral("א"), 2);
    e->printLastPage();
    e->Unload();
    EXPECT_FALSE(FileExists(kSaved));
}

TEST_F(EngineTest, DontSavePrintLeavesTheFileEmpty) {
    start();
    bool cancel = false;
    e->SavePrint(kSaved, cancel);
    // Unlike a second SavePrint with a blank name, this keeps the file that SavePrint created. It
    // stays at 0 bytes because Unload then writes no commands into it.
    e->DontSavePrint();
    e->printText(QStringLiteral("א"), 2);
    e->printLastPage();
    e->Unload();
    EXPECT_TRUE(FileExists(kSaved));
    EXPECT_EQ(FileSize(kSaved), 0);
}

TEST_F(EngineTest, ASavedFileIsReplacedWholeOnlyWhenTheJobIsWritten) {
    // Put there directly, without a job, so the exact bytes can be compared after each step.
    // SavePrint on an existing file must neither empty it nor change it.
    drive.writeFile(kSaved, "91\r\n2 earlier job\r\n93\r\n");
    const QByteArray earlier = drive.readFile(kSaved);
    start();
    bool cancel = false;
    e->SavePrint(kSaved, cancel);
    ASSERT_FALSE(cancel);
    e->sFontName(QStringLiteral("David"));
    e->printText(QStringLiteral("חדש"), 2);
    // Broken off before the job is written (the next job starts): the
    // earlier file stays whole.
    EXPECT_EQ(drive.readFile(kSaved), earlier);
    start();
    EXPECT_EQ(drive.readFile(kSaved), earlier);

    // Saving has to be asked for again, since this is a new job. This time it runs to Unload, the
    // step at which the new lines take the place of the earlier ones.
    e->SavePrint(kSaved, cancel);
    e->sFontName(QStringLiteral("David"));
    e->printText(QStringLiteral("חדש"), 2);
    e->printLastPage();
    e->Unload();
    EXPECT_TRUE(FileLines(drive, kSaved).contains(QStringLiteral("2 חדש")));
    EXPECT_FALSE(FileLines(drive, kSaved).contains(QStringLiteral("2 earlier job")));
    // No temporary is left beside it.
    const QFileInfo saved(drive.host(kSaved));
    EXPECT_EQ(QDir(saved.path()).entryList(QDir::Files), QStringList{saved.fileName()});
}

TEST_F(EngineTest, SavePrintThatCannotOpenTellsAndClosesThePreview) {
    CloseRecorder close;
    start();
    bool cancel = false;
    // While a job is running this name is refused as already open. The refusal sets cancel, asks
    // for the preview to be closed and beeps, and saving stays off.
    e->SavePrint(QStringLiteral("tilo.dfn"), cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(close.closes, 1);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("\r\ntilo.dfn\r\nis already open.\r\n")));
    EXPECT_FALSE(e->CommandFileOn);

    // A folder can't be opened for writing, which leads to the other message. The count of closes
    // goes to 2 because each refused call asks for the close again.
    CreateFolder(QStringLiteral("C:\\kem_win\\afolder"));
    e->SavePrint(QStringLiteral("C:\\kem_win\\afolder"), cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(close.closes, 2);
    EXPECT_EQ(ui.lastText(), QStringLiteral("the file name that you want to save\r\nC:\\kem_win\\afolder\r\n"
                                            "cannot be open For Output.\r\n"
                                            "please start printing again in order to close it.\r\n"
                                            "please send this error message to\r\nthe developer of your software."));
}

TEST_F(EngineTest, SavedJobReplaysIntoTheSameItems) {
    // The picture has to be a real one, as printPicture records no item for a file that it can't
    // read as a picture. The lambda encodes a 30 by 20 PNG in memory and hands over its bytes.
    drive.writeFile(QStringLiteral("C:\\kem_win\\pics\\logo.png"), [] {
        QImage img(30, 20, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QByteArray b;
        QBuffer buf(&b);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return b;
    }());
    start();
    bool cancel = false;
    e->SavePrint(kSaved, cancel);
    e->sFontName(QStringLiteral("David"));
    e->sFontSize(11);
    e->sCurrentX(1000);
    // Weight and colour are switched on and back off between items. The replay gets them right
    // only if the command file carries the changes back as well as the changes away.
    e->sFontbold(true);
    e->printText(QStringLiteral("כותרת"), 1);
    e->sFontbold(false);
    e->sForeColor(0x0000FF);
    e->printText(QStringLiteral("אדום"), 2);
    e->sForeColor(0);
    float y = 0;
    e->SpecialCenter(1000, 5000, QStringLiteral("באמצע"), 2, y, 0, 0);
    std::int32_t entr = 2, kind = 1;
    e->fxPrintingChars(500, 8000, 45, 0, entr, kind);
    e->AlignToProportionalPointFromLM(QStringLiteral("סכום"), 2.5f, 2);
    std::int16_t w = 2;
    e->printBox(1000, 3000, 4000, 3500, 255, 0, 13, w, 1, 2, QStringLiteral("תיבה"));
    e->printLine(1000, 3600, 4000, 3600, 65280, 13, 0, w, 0);
    e->printCircle(6000, 4000, 0, 0, 13, w, 1, 400, 0, 255, 0, 0, QString(), 1);
    e->printPicture(QStringLiteral("C:\\kem_win\\pics\\logo.png"), 1, 0);
    e->printPage();
    e->stPrinterLandscape(true);
    e->sCurrentY(2000);
    e->printText(QStringLiteral("דף רוחב"), 2);
    e->printLastPage();
    // Drawn copies the records, so this list outlives the Unload and the next start, which begins
    // a new item list.
    const std::vector<RecPrintItem> original = Drawn(items());
    e->Unload();

    const QStringList lines = FileLines(drive, kSaved);
    // A picture below the program folder keeps the path below it.
    const QStringList pictures = lines.filter(QRegularExpression(QStringLiteral("^11")));
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].mid(4), QStringLiteral("pics\\logo.png"));
    // Neither 92 nor 99 occurs in the file of the one-item job above; this job adds a page change
    // and a landscape page.
    EXPECT_TRUE(lines.contains(QStringLiteral("92")));
    EXPECT_TRUE(lines.contains(QStringLiteral("99")));
    // The 2.5 passed to AlignToProportionalPointFromLM, written after a 40.
    EXPECT_TRUE(lines.contains(QStringLiteral("402.5")));

    start();
    e->ReadPrint(kSaved, 0, false);
    // The replayed job is ended in the same way as the original, so both lists are taken at the
    // same stage of a job.
    e->printLastPage();
    const std::vector<RecPrintItem> replayed = Drawn(items());
    // Has to stop the test on a difference, because the loop indexes both lists by the size of the
    // original.
    ASSERT_EQ(replayed.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
        SCOPED_TRACE(i);
        const RecPrintItem& a = original[i];
        const RecPrintItem& b = replayed[i];
        EXPECT_EQ(b.Kind, a.Kind);
        EXPECT_EQ(b.Page, a.Page);
        EXPECT_EQ(b.Align, a.Align);
        EXPECT_FLOAT_EQ(b.X, a.X);
        EXPECT_FLOAT_EQ(b.Y, a.Y);
        // The text of a picture item holds its path, and the command file stores that path
        // shortened, so it isn't compared.
        if (a.Kind != KindPicture) EXPECT_EQ(b.Text.str(), a.Text.str());
        EXPECT_EQ(b.FontName.str(), a.FontName.str());
        EXPECT_EQ(b.FontSize, a.FontSize);
        EXPECT_EQ(b.FontBold, a.FontBold);
        EXPECT_EQ(b.ForeColor, a.ForeColor);
        EXPECT_EQ(b.Special, a.Special);
        EXPECT_EQ(b.Charset, a.Charset);
    }
}

TEST_F(EngineTest, ReplayAtTheCurrentPositionMovesEveryY) {
    // Two items at Y 1440 and 2000, the second placed after the 93. The replay must go on past
    // that line, or only one item would be recorded.
    WriteLines(drive, kSaved,
               {"22 1440 ", "30177", "210850.5", "23David", "2412", "25f", "26f", "27f", "280", "29f",
                QStringLiteral("2 שלום"), "93", "50", "22 2000 ", "211900", QStringLiteral("1 עולם")});
    // With kind 1 the first item lands on the current Y and the rest keep their distance from it:
    // 5000 - 1440 = 3560, so the items come to 5000 and 5560. With kind 0 the current Y is ignored
    // and they stay at 1440 and 2000. Each pass starts a new job, so its list holds that replay
    // alone.
    for (const int kind : {1, 0}) {
        SCOPED_TRACE(kind);
        start();
        e->sCurrentY(5000);
        e->ReadPrint(kSaved, kind, false);
        std::vector<float> ys;
        for (const RecPrintItem& r : Drawn(items())) ys.push_back(r.Y);
        const float shift = kind == 1 ? 3560.f : 0.f;
        EXPECT_EQ(ys, (std::vector<float>{1440 + shift, 2000 + shift}));
    }
}

TEST_F(EngineTest, ReplayedSpreadsheetColumns) {
    struct Case {
        const char* line;
        std::int16_t col;
        bool merged;
        std::int16_t first, last;
    };
    // After 51 comes the column, then t or f for merged, then optionally the first and last merged
    // column. So "513t25" is column 3, merged from 2 to 5, while "513t" is merged with both ends
    // left at 0.
    for (const Case& c : {Case{"513t", 3, true, 0, 0}, Case{"513t25", 3, true, 2, 5}, Case{"514f", 4, false, 0, 0}}) {
        SCOPED_TRACE(c.line);
        WriteLines(drive, kSaved, {QString::fromLatin1(c.line), "22 1440 ", "2412", QStringLiteral("1 x")});
        start();
        // The last argument, true here, is what shows up as the '1' in MvZero below.
        e->ReadPrint(kSaved, 0, true);
        const std::vector<RecPrintItem> v = Drawn(items());
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0].TurExcel, c.col);
        EXPECT_EQ(v[0].MergeMark.at(0) == QChar('1'), c.merged);
        EXPECT_EQ(v[0].MergeFirstCol, c.first);
        EXPECT_EQ(v[0].MergeLastCol, c.last);
        EXPECT_EQ(v[0].MvZero.at(0), QChar('1')); // DontCentertheline
    }
}

TEST_F(EngineTest, ReplayOfAFileThatIsNotTheDataFoldersTellsAndRecordsNothing) {
    // A saved job outside the data folder, and a link to it in the folder.
    QTemporaryDir home;
    const QString outside = home.filePath(QStringLiteral("saved.txt"));
    {
        // The inner block ends the life of the file object, which closes the file and writes out
        // its bytes before the link to it is read.
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("2 from her home\r\n");
    }
    ASSERT_TRUE(QFile::link(outside, drive.host(QStringLiteral("C:\\kem_win\\linked.txt"))));
    // Three refusals with the same outcome: a file that doesn't exist, a link that lies in the
    // data folder but leads out of it, and a host path outside the folder.
    for (const QString& name : {QStringLiteral("C:\\kem_win\\none.txt"), QStringLiteral("C:\\kem_win\\linked.txt"), outside}) {
        SCOPED_TRACE(name.toStdString());
        ui.beeps = 0;
        start();
        // Counted after start, because starting a job already records an item, the orientation
        // marker.
        const std::size_t before = items().size();
        e->ReadPrint(name, 0, false);
        EXPECT_EQ(items().size(), before);
        EXPECT_EQ(ui.beeps, 1);
        // The message repeats the name as it was passed in; for the link that is the link's own
        // name and not the file it leads to.
        EXPECT_TRUE(ui.lastText().contains(QStringLiteral("the name of the file is ") + name + QStringLiteral("\r\n")));
    }
}

TEST_F(EngineTest, SheetColumnsOfASavedFile) {
    struct Case {
        QByteArray content;
        std::int16_t before, after;
    };
    const QString path = QStringLiteral("C:\\kem_win\\cols.txt");
    // Only the first line counts, and of it only the one character after 50: "507" gives 7 and
    // "5012" gives 1. Without a digit there, as in "50x" or "50", the result is 3. A first line
    // that doesn't begin with 50 leaves the number as it was, here 5, even though a 507 follows.
    for (const Case& c : {Case{"507\r\n22 1\r\n", 0, 7}, Case{"50x\r\n", 0, 3}, Case{"50\r\n", 0, 3},
                          Case{"5012\r\n", 0, 1}, Case{"22 1440 \r\n507\r\n", 5, 5}}) {
        SCOPED_TRACE(c.content.toStdString());
        drive.writeFile(path, c.content);
        start();
        // The number is read through a static member and so doesn't belong to one engine object.
        // Each case sets its own starting value instead of relying on what the case before left.
        e->fxNumberOfExcelSheet(1, QStringLiteral("גיליון"), c.before);
        e->ReadPrint_FindMisparTurimExcel(path);
        EXPECT_EQ(TiloPrintEngine::gtMaxTurExcel(), c.after);
    }
}
