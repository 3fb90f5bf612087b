// Printing a job: the printer panel, page ranges and copies, black and
// white, the missing printer, and handing files to a print queue.
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "OutputFixture.h"
#include "support/ScriptedDialogs.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "printengine/PreviewCommands.h"

using namespace kem;
using kem::test::OutputTest;
using kem::test::PdfPageCount;

namespace {

// Takes recorded jobs through the printer panel, and once through the PDF panel, and looks at what
// reached the queue. A job is recorded first, cmdPrint_Click opens the panel and fills its lists,
// the test changes range, copies, printer or quality, and lblOK_Click prints. The queue file is a
// PDF that is read back as page markers, page text or pixels, while linked files go through a
// separate print runner that the tests replace to collect its arguments. Printers, answers and
// probes are scripted, and must be set before the call that reads them.
int RedPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The bounds drop the blended edges of letters: half red on white paper is about (255,
            // 128, 128) and fails the test for green.
            if (c.red() > 160 && c.green() < 90 && c.blue() < 90) ++n;
        }
    return n;
}

// Pure red has a grey value of 87 in Qt's weighting, above the limit of 60, so red text that
// stayed red is not counted as dark.
int DarkPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 60) ++n;
    return n;
}

} // namespace

TEST_F(OutputTest, ThreeCopiesOfTwoPagesPrintInOrder) {
    recordJob(4);
    panel.cmdPrint_Click();
    ASSERT_TRUE(panel.fraPrinterVisible);
    EXPECT_EQ(panel.cboDevicePrinterText, QStringLiteral("Colour Jet")); // the system's printer
    // Ranges are chosen by list position, counted from zero: entries 0 and 1 are the first two of
    // the four pages.
    panel.selectBeginPage(0);
    panel.selectEndPage(1);
    panel.cboOTEKText = QStringLiteral("3");
    ASSERT_TRUE(panel.lblOK_Click());
    EXPECT_FALSE(panel.fraPrinterVisible);
    const QString out = printers.queueFile(QStringLiteral("Colour Jet"));
    // Copies come out collated: the whole range is repeated three times, not each page three times
    // in a row.
    EXPECT_EQ(PageMarkers(out), (QList<int>{1, 2, 1, 2, 1, 2}));
    // The printer chosen and the colour choice stay for the next jobs.
    RecPrintDefs defs;
    // Read back from the file and not from the engine's memory, since the next job will find only
    // what was written.
    e->DefsFile.read(1, defs);
    EXPECT_EQ(defs.DefsLongName[0].trimmed(), QStringLiteral("Colour Jet"));
    EXPECT_EQ(defs.BlackWhiteOnly.at(0), QChar('0'));
}

TEST_F(OutputTest, PageNumbersCountFromTheFirstPageNumber) {
    recordJob(3, 5);
    panel.cmdPrint_Click();
    EXPECT_EQ(panel.cboBeginPage, (QStringList{"5", "6", "7"}));
    EXPECT_EQ(panel.cboEndPage, panel.cboBeginPage);
    EXPECT_EQ(panel.FromPage, 5);
    EXPECT_EQ(panel.ToPage, 7);
    // Entry 1 is the page numbered 6, which is the second one recorded. The markers count recorded
    // pages, so the printout shows 2 and 3 and not 6 and 7.
    panel.selectBeginPage(1);
    ASSERT_TRUE(panel.lblOK_Click());
    EXPECT_EQ(PageMarkers(printers.queueFile(QStringLiteral("Colour Jet"))), (QList<int>{2, 3}));
}

TEST_F(OutputTest, RangeEndingBeforeItStartsPrintsNothing) {
    recordJob(3);
    panel.cmdPrint_Click();
    panel.selectBeginPage(2);
    panel.selectEndPage(1);
    // An empty range is no failure: OK returns true, and the queue file is not even created.
    EXPECT_TRUE(panel.lblOK_Click());
    EXPECT_FALSE(QFile::exists(printers.queueFile(QStringLiteral("Colour Jet"))));
}

TEST_F(OutputTest, BlackAndWhiteTurnsRedTextBlack) {
    int redInColour = 0;
    // Colour has to run first, because its count of red pixels is the measure for the black and
    // white run.
    for (const bool blackWhite : {false, true}) {
        SCOPED_TRACE(blackWhite);
        recordJob(1);
        panel.cmdPrint_Click();
        e->NoColorChecked = blackWhite;
        ASSERT_TRUE(panel.lblOK_Click());
        const QString out = printers.queueFile(QStringLiteral("Colour Jet"));
        const QImage page = test::PdfPagePicture(out, queues.path() + QStringLiteral("/page"), 100);
        ASSERT_FALSE(page.isNull());
        if (blackWhite) {
            EXPECT_EQ(RedPixels(page), 0);
            // The large red word, now black: about as many dark pixels as it
            // had red ones (rasterising differs slightly between the runs).
            EXPECT_GT(DarkPixels(page), redInColour / 2);
        } else {
            redInColour = RedPixels(page);
            // Guards the other run as well: with hardly any red here, both of its checks would
            // pass on an almost empty page.
            EXPECT_GT(redInColour, 200);
        }
        // Removed so that the second run cannot be judged by the first one's printout.
        QFile::remove(out);
    }
}

TEST_F(OutputTest, MonochromePrinterPrintsBlack) {
    recordJob(1);
    panel.cmdPrint_Click();
    panel.selectDevicePrinter(int(panel.cboDevicePrinter.indexOf(QStringLiteral("Office Laser"))));
    EXPECT_EQ(panel.ChosenPrinter, QStringLiteral("Office Laser"));
    // The black and white choice is left alone here; selecting a monochrome printer is enough to
    // print without colour.
    EXPECT_TRUE(panel.PrinterBlackWhite);
    ASSERT_TRUE(panel.lblOK_Click());
    const QImage page =
        test::PdfPagePicture(printers.queueFile(QStringLiteral("Office Laser")), queues.path() + QStringLiteral("/p"));
    EXPECT_EQ(RedPixels(page), 0);
}

TEST_F(OutputTest, CopiesEntry) {
    struct Case {
        const char* typed;
        int answer;          // to the question for more than 99
        const char* shown;   // the message, "" for none
        std::int16_t copies;
        const char* text;
    };
    const Case cases[] = {
        {"0", 0, "נא רשום מספר עותקים מ 1 ומעלה", 1, "1"},
        {"שלוש", 0, "נא רשום מספר עותקים מ 1 ומעלה", 1, "1"},
        {"2.5", 0, "", 2, "2.5"},
        {"150", kMsgNo, "האם לאשר את מספר העותקים הנ\"ל?", 1, "1"},
        {"150", kMsgYes, "האם לאשר את מספר העותקים הנ\"ל?", 150, "150"},
    };
    recordJob(1);
    panel.cmdPrint_Click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Emptied for each case, so that an entry which brings up no message compares against an
        // empty text and not against the last case's box.
        ui.shown.clear();
        // An answer is queued only for cases that ask. One left unused would be taken by a later
        // question.
        if (c.answer) ui.answer(c.answer);
        panel.cboOTEKText = QString::fromUtf8(c.typed);
        panel.cboOTEK_LostFocus();
        EXPECT_EQ(panel.Copies, c.copies);
        EXPECT_EQ(panel.cboOTEKText, QString::fromUtf8(c.text));
        EXPECT_EQ(ui.lastText(), QString::fromUtf8(c.shown));
    }
}

TEST_F(OutputTest, ZeroCopiesTypedBeforeOkStillPrintsOne) {
    recordJob(2);
    panel.cmdPrint_Click();
    panel.cboOTEKText = QStringLiteral("0");
    // The entry has not lost the focus, so OK has to check the typed number itself. It tells the
    // user, falls back to one copy and still prints the two pages.
    ASSERT_TRUE(panel.lblOK_Click());
    EXPECT_EQ(ui.shown.front().text, QStringLiteral("נא רשום מספר עותקים מ 1 ומעלה"));
    EXPECT_EQ(PdfPageCount(printers.queueFile(QStringLiteral("Colour Jet"))), 2);
}

TEST_F(OutputTest, NoPrinterInstalledButPdfStillWorks) {
    printers.names.clear();
    printers.defaultName.clear();
    // The list and the probe are both emptied before the job is recorded, because the job start
    // decides whether there is a printer.
    SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
    recordJob(2);
    ASSERT_FALSE(e->tfYeshPrinter());
    panel.cmdPrint_Click();
    EXPECT_FALSE(panel.fraPrinterVisible);
    EXPECT_EQ(ui.lastText(), QStringLiteral("אף מדפסת לא מחוברת למחשב או מחוברת אך לא מוגדרת\r\n"
                                            "ולכן אין אפשרות להדפיס למדפסת"));
    pdf.cmdPdf_Click();
    EXPECT_EQ(pdf.cboBeginPage1, (QStringList{"1", "2"}));
    ASSERT_TRUE(pdf.cmdOK1_Click());
    // The PDF goes to a file in the data folder and needs no printer; host() turns the drive path
    // into the real one.
    EXPECT_EQ(PdfPageCount(drive.host(QStringLiteral("C:\\kem_win\\0001\\PDF\\0001.pdf"))), 2);
}

// The printer choice lists the printers as they are when it opens: one
// installed after the job started is offered, and each opening reads the
// list again. The job start's probe asks the same printer layer.
TEST_F(OutputTest, PrintersInstalledWhileThePreviewIsOpenAreOffered) {
    SetDefaultPrinterProbe({});
    printers.names.clear();
    printers.defaultName.clear();
    recordJob(1);
    // Makes sure the job really began without a printer, so that the panel opening below can only
    // come from a fresh look at the list.
    ASSERT_FALSE(e->tfYeshPrinter());

    printers.names = QStringList{QStringLiteral("Office Laser")};
    printers.defaultName = QStringLiteral("Office Laser");
    panel.cmdPrint_Click();
    ASSERT_TRUE(panel.fraPrinterVisible) << ui.lastText().toStdString();
    EXPECT_EQ(panel.cboDevicePrinter, QStringList{QStringLiteral("Office Laser")});
    // Closes the choice, so the next click is a new opening that has to read the list again.
    panel.lblCancel_Click();

    printers.names << QStringLiteral("Colour Jet");
    panel.cmdPrint_Click();
    EXPECT_EQ(panel.cboDevicePrinter, (QStringList{QStringLiteral("Office Laser"), QStringLiteral("Colour Jet")}));
    panel.selectDevicePrinter(1);
    ASSERT_TRUE(panel.lblOK_Click());
    EXPECT_EQ(PdfPageCount(printers.queueFile(QStringLiteral("Colour Jet"))), 1);

    // Every printer gone again: the choice does not open.
    printers.names.clear();
    printers.defaultName.clear();
    panel.cmdPrint_Click();
    EXPECT_FALSE(panel.fraPrinterVisible);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("אף מדפסת לא מחוברת למחשב")));
}

TEST_F(OutputTest, PrinterThatHasGoneIsAPrinterFault) {
    recordJob(1);
    panel.cmdPrint_Click();
    // The position is taken before the printer goes. The open panel keeps its old list, so the
    // entry can still be selected but no longer leads to a printer.
    const int gone = int(panel.cboDevicePrinter.indexOf(QStringLiteral("Colour Jet")));
    printers.names.removeAll(QStringLiteral("Colour Jet"));
    panel.selectDevicePrinter(gone);
    EXPECT_TRUE(panel.ChosenPrinter.isEmpty());
    // The fault is reported on OK and closes the panel, unlike the refused PDF device in the next
    // test, which leaves it open for another choice.
    EXPECT_FALSE(panel.lblOK_Click());
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("יש תקלה במדפסת\r\n")));
    EXPECT_FALSE(panel.fraPrinterVisible);
}

TEST_F(OutputTest, PdfDeviceIsNotChosenFromThePrinterList) {
    printers.names << QStringLiteral("TiloPdf");
    recordJob(1);
    panel.cmdPrint_Click();
    panel.selectDevicePrinter(int(panel.cboDevicePrinter.indexOf(QStringLiteral("TiloPdf"))));
    // Selecting the entry is possible; the refusal comes with OK.
    EXPECT_FALSE(panel.lblOK_Click());
    EXPECT_EQ(ui.lastText(), QStringLiteral("מדפסת TiloPdf ניתן לבחור רק ישירות מהתפריט העליון\r\n"
                                            "באמצעות הכפתור הדפסה ל PDF"));
    EXPECT_TRUE(panel.fraPrinterVisible);
}

// A printer the system has but that is not its default: the job lays out
// for it, the preview's print button offers it, and it prints. With a
// default printer, the default leads the list and is chosen.
TEST_F(OutputTest, PrintersThatAreNotTheDefaultAreOfferedDefaultFirst) {
    SetDefaultPrinterProbe({}); // the system's probe, over the test printers
    printers.names = QStringList{QStringLiteral("test")};
    printers.defaultName.clear();
    recordJob(1);
    // No default is named, yet the job counts as having a printer because the system lists one.
    EXPECT_TRUE(e->tfYeshPrinter());
    panel.cmdPrint_Click();
    ASSERT_TRUE(panel.fraPrinterVisible) << ui.lastText().toStdString();
    EXPECT_EQ(panel.cboDevicePrinter, QStringList{QStringLiteral("test")});
    EXPECT_EQ(panel.ChosenPrinter, QStringLiteral("test"));
    ASSERT_TRUE(panel.lblOK_Click());
    EXPECT_EQ(PdfPageCount(printers.queueFile(QStringLiteral("test"))), 1);

    // Printing without a preview goes to it as well.
    SetPreviewCloseHandler([](TiloPrintEngine&) {});
    // A failed ASSERT leaves the test at once. The guard still takes the handler out then, so it
    // cannot reach into later tests.
    const auto noHandler = qScopeGuard([] { SetPreviewCloseHandler({}); });
    start();
    e->fxPrintWithoutPreview(true, 4);
    e->printText(QStringLiteral("א"), 2);
    e->printLastPage();
    // The printout of the first job has the same name and page count; only with it gone does the
    // check below prove that the second job printed.
    QFile::remove(printers.queueFile(QStringLiteral("test")));
    // OK is called without opening the panel first, so the printer must already be settled for a
    // job without preview.
    ASSERT_TRUE(panel.lblOK_Click());
    EXPECT_EQ(PdfPageCount(printers.queueFile(QStringLiteral("test"))), 1);

    printers.names = QStringList{QStringLiteral("Office Laser"), QStringLiteral("test"), QStringLiteral("Colour Jet")};
    printers.defaultName = QStringLiteral("Colour Jet");
    recordJob(1);
    PrinterPanel fresh(*e); // a run that has bound no printer yet
    fresh.cmdPrint_Click();
    EXPECT_EQ(fresh.cboDevicePrinter, (QStringList{QStringLiteral("Colour Jet"), QStringLiteral("Office Laser"),
                                                   QStringLiteral("test")}));
    EXPECT_EQ(fresh.ChosenPrinter, QStringLiteral("Colour Jet"));
}

// "מאפייני מדפסת" shows the chosen printer's own settings and prints
// nothing: no print dialog, nothing in the queue; the quality chosen there
// is the panel's, and a cancel changes nothing.
TEST_F(OutputTest, PrinterPropertiesShowThePrintersSettingsAndPrintNothing) {
    test::ScriptedDialogs dialogs;
    recordJob(1);
    panel.cmdPrint_Click();
    panel.cboQualityIndex = 4; // "Dpi 300"
    // An empty answer stands for a cancelled dialog, so entry 4 has to stay selected.
    dialogs.answerPrinterProperties(std::nullopt);
    panel.cmdPrintSetup_Click();
    EXPECT_TRUE(dialogs.printerRequests.isEmpty()) << "no print dialog";
    EXPECT_EQ(dialogs.propertiesRequests, QList<int>{300}) << "the panel's quality, shown";
    EXPECT_EQ(panel.cboQualityIndex, 4);
    // Confirmed as it was, a quality keeps its entry: draft, and a named one
    // whose dots a numbered entry holds too.
    for (const int kept : {0, 2}) {
        panel.cboQualityIndex = kept;
        // The dialog hands back dots and not a list position. When they are the same as those it
        // was shown, the entry must stay, because looking them up could land on another entry with
        // equal dots.
        dialogs.answerPrinterProperties(PrintQualityDpi(kept));
        panel.cmdPrintSetup_Click();
        EXPECT_EQ(panel.cboQualityIndex, kept);
    }
    dialogs.answerPrinterProperties(1200);
    panel.cmdPrintSetup_Click();
    EXPECT_EQ(panel.cboQualityIndex, 7);
    dialogs.answerPrinterProperties(720);
    panel.cmdPrintSetup_Click();
    EXPECT_EQ(panel.cboQualityIndex, -1) << "a quality the list does not hold";
    EXPECT_TRUE(panel.fraPrinterVisible);
    EXPECT_FALSE(QFileInfo::exists(printers.queueFile(QStringLiteral("Colour Jet"))));
    // Entry -1, no quality selected, must not stop the printing.
    ASSERT_TRUE(panel.lblOK_Click());
    EXPECT_EQ(PdfPageCount(printers.queueFile(QStringLiteral("Colour Jet"))), 1);
}

TEST_F(OutputTest, LastPrinterIsPreselectedWhileInstalled) {
    // One name that is installed and one that is not, so both the preselection and its fallback
    // are covered.
    for (const char* last : {"Office Laser", "Old Printer"}) {
        SCOPED_TRACE(last);
        start();
        e->Defs.DefsLongName[0].set(QString::fromLatin1(last));
        // Written to the file as well as set in memory, before the engine is asked for its last
        // printer.
        e->WriteDefs();
        e->sLastPrinter();
        e->printText(QStringLiteral("א"), 2);
        e->printLastPage();
        panel.cmdPrint_Click();
        // A last printer that has gone: the first of the list, the default.
        EXPECT_EQ(panel.cboDevicePrinterText,
                  QString::fromLatin1(std::string_view(last) == "Old Printer" ? "Colour Jet" : last));
    }
}

TEST_F(OutputTest, PreviewZoomIsLeftForThePrintout) {
    recordJob(3);
    // Leaves the preview enlarged on purpose: OK has to go back to entry 8, factor 1, and the
    // enlargement must not change which pages are printed.
    e->SelectZoomEntry(13); // 150 %
    panel.cmdPrint_Click();
    panel.selectBeginPage(1);
    panel.cboOTEKText = QStringLiteral("2");
    ASSERT_TRUE(panel.lblOK_Click());
    // Beginning at entry 1 of three pages leaves pages 2 and 3, printed twice.
    EXPECT_EQ(PageMarkers(printers.queueFile(QStringLiteral("Colour Jet"))), (QList<int>{2, 3, 2, 3}));
    EXPECT_EQ(e->PreviewZoom, 1.0f);
    EXPECT_EQ(e->gZoom(), 8);
}

TEST_F(OutputTest, PrintWithoutPreviewPrintsTheJobOnceAndCloses) {
    int closes = 0;
    SetPreviewCloseHandler([&closes](TiloPrintEngine&) { ++closes; });
    start();
    e->fxPrintWithoutPreview(true, 4);
    e->fxNumberOfFirstPage(3);
    for (int k = 1; k <= 2; ++k) {
        e->printText(QStringLiteral("PAGE-%1").arg(k), 2);
        // printPage stands only between pages; the last one is ended by printLastPage.
        if (k < 2) e->printPage();
    }
    e->printLastPage();
    // Without a preview this entry is not used: five copies are typed and the two pages come out
    // once.
    panel.cboOTEKText = QStringLiteral("5");
    ASSERT_TRUE(panel.lblOK_Click());
    // The handler refers to the local counter, so it is removed before that goes out of scope.
    SetPreviewCloseHandler({});
    EXPECT_EQ(closes, 1);
    // The first page number of 3 has been put back to 1 by the time the job has printed and
    // closed.
    EXPECT_EQ(e->FirstPageNumber, 1);
    EXPECT_EQ(PageMarkers(printers.queueFile(QStringLiteral("Colour Jet"))), (QList<int>{1, 2}));
}

TEST_F(OutputTest, FilesGoToTheQueueAsArguments) {
    QList<QStringList> calls;
    // Stands in for running the command: it notes the program and its arguments and reports
    // success.
    SetFilePrintRunner([&calls](const QString& program, const QStringList& args) {
        calls << (QStringList{program} + args);
        return true;
    });
    // The name holds blanks and a semicolon. Since arguments travel as a list and not as a shell
    // line, it has to arrive as a single one.
    drive.writeFile(QStringLiteral("C:\\kem_win\\a b;rm -rf x.pdf"), "%PDF-1.4");
    ASSERT_TRUE(PrintFileToPrinter(StoredName(QStringLiteral("C:\\kem_win\\a b;rm -rf x.pdf")), QStringLiteral("Office Laser")));
    ASSERT_EQ(calls.size(), 1);
    // lp gets this user's own copy of the file, under the file's name.
    ASSERT_EQ(calls[0].size(), 5);
    // The "--" ends the options of lp, so a file name that starts with a dash is still read as a
    // file.
    EXPECT_EQ(calls[0].mid(0, 4), (QStringList{"lp", "-d", "Office Laser", "--"}));
    EXPECT_TRUE(calls[0][4].endsWith(QStringLiteral("/a b;rm -rf x.pdf"))) << calls[0][4].toStdString();
    EXPECT_FALSE(calls[0][4].startsWith(drive.root())) << calls[0][4].toStdString();
    QFile copy(calls[0][4]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("%PDF-1.4"));
    // A missing file gives false without the runner being called; the count of calls at the end of
    // the test is still 1.
    EXPECT_FALSE(PrintFileToPrinter(StoredName(QStringLiteral("C:\\kem_win\\missing.pdf")), QString()));
    // A link in the data folder (to a file of the user's outside it) is not
    // handed to the printer.
    QTemporaryDir home;
    const QString hers = home.filePath(QStringLiteral("private.pdf"));
    {
        // The inner block closes the file, so its content is on disk before the link to it is
        // made.
        QFile f(hers);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 hers");
    }
    ASSERT_TRUE(QFile::link(hers, drive.host(QStringLiteral("C:\\kem_win\\linked.pdf"))));
    EXPECT_FALSE(PrintFileToPrinter(StoredName(QStringLiteral("C:\\kem_win\\linked.pdf")), QString()));
    EXPECT_EQ(calls.size(), 1);
}

TEST_F(OutputTest, LinkedFilesAreListedAndPrintedAfterThePages) {
    QList<QStringList> calls;
    SetFilePrintRunner([&calls](const QString&, const QStringList& args) {
        calls << args;
        return true;
    });
    drive.writeFile(QStringLiteral("C:\\kem_win\\scan1.jpg"), "jpeg data");
    drive.writeFile(QStringLiteral("C:\\kem_win\\scan2.PDF"), "%PDF-1.4");
    start();
    e->DoHdpPdf();
    e->printText(QStringLiteral("PAGE-1"), 2);
    e->PrintKishur(QStringLiteral("C:\\kem_win\\scan1.jpg"));
    e->PrintKishur(QStringLiteral("C:\\kem_win\\scan2.PDF"));
    // Naming a file that does not exist does not stop the job; it is left off the list and the
    // user is told.
    e->PrintKishur(QStringLiteral("C:\\kem_win\\gone.jpg"));
    e->printLastPage();
    panel.cmdPrint_Click();
    panel.cboOTEKText = QStringLiteral("2");
    ASSERT_TRUE(panel.lblOK_Click());
    const QString out = printers.queueFile(QStringLiteral("Colour Jet"));
    // Two copies of the page, then the sheet that lists the files there are.
    ASSERT_EQ(PdfPageCount(out), 3);
    const QString list = test::PdfPageText(out, 3);
    EXPECT_TRUE(list.contains(QStringLiteral("scan1.jpg")));
    EXPECT_TRUE(list.contains(QStringLiteral("scan2.PDF")));
    EXPECT_FALSE(list.contains(QStringLiteral("gone.jpg")));
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("אך הקובץ לא קיים ולכן לא יודפס.")));
    // Each file that exists, once per copy, to the chosen printer.
    // lp is handed this user's own copy of each, under the file's name.
    for (QStringList& call : calls) {
        ASSERT_FALSE(call.isEmpty());
        EXPECT_FALSE(call.last().startsWith(drive.root())) << call.last().toStdString();
        call.last() = QFileInfo(call.last()).fileName();
    }
    const QString jpg = QStringLiteral("scan1.jpg");
    const QString pdfFile = QStringLiteral("scan2.PDF");
    // The files follow the order of the copies: both once, then both again, instead of one file
    // twice in a row.
    EXPECT_EQ(calls, (QList<QStringList>{{"-d", "Colour Jet", "--", jpg}, {"-d", "Colour Jet", "--", pdfFile},
                                         {"-d", "Colour Jet", "--", jpg}, {"-d", "Colour Jet", "--", pdfFile}}));
}

namespace {

// The texts of the boxes shown that hold `part`.
QStringList ShownWith(const kem::test::ScriptedInteraction& ui, const QString& part) {
    // Each box counts once however often it holds the text, so the size of the result is the
    // number of boxes shown.
    QStringList found;
    for (const MsgBoxRequest& box : ui.shown)
        if (box.text.contains(part)) found << box.text;
    return found;
}

} // namespace

TEST_F(OutputTest, APictureAndAWorkPaperNamedOutsideTheDataFolderAreToldAndNeitherIsRead) {
    QTemporaryDir home;
    const QString picture = home.filePath(QStringLiteral("holiday.png"));
    const QString key = home.filePath(QStringLiteral("id_rsa"));
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    // A real picture is saved, so a refusal can only come from where it lies and not from its
    // content.
    ASSERT_TRUE(red.save(picture, "PNG"));
    {
        QFile f(key);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("her key");
    }
    QList<QStringList> calls;
    SetFilePrintRunner([&calls](const QString&, const QStringList& args) {
        calls << args;
        return true;
    });
    start();
    e->printText(QStringLiteral("PAGE-1"), 2);
    // The place of a picture is checked while the job is recorded, so its message comes now and no
    // picture item is written.
    e->printPicture(picture, 0, 0);
    e->PrintKishur(key);
    e->printLastPage();
    const QString notInData = QStringLiteral("אינו בתיקיית הנתונים");
    EXPECT_EQ(ShownWith(ui, picture).size(), 1);
    // Only the picture has been reported so far. The work paper is named in the job without a
    // message and is checked when printing.
    EXPECT_EQ(ShownWith(ui, notInData).size(), 1) << ui.lastText().toStdString();
    for (const RecPrintItem& r : items()) EXPECT_NE(r.Kind, KindPicture);

    panel.cmdPrint_Click();
    ASSERT_TRUE(panel.lblOK_Click());
    const QStringList told = ShownWith(ui, key);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("אך הקובץ אינו בתיקיית הנתונים ולכן לא יודפס."))) << told[0].toStdString();
    EXPECT_TRUE(calls.isEmpty());
    const QString out = printers.queueFile(QStringLiteral("Colour Jet"));
    // A single page also shows that no list sheet was added, since the only linked file was turned
    // down.
    ASSERT_EQ(PdfPageCount(out), 1);
    EXPECT_FALSE(test::PdfPageText(out, 1).contains(QStringLiteral("id_rsa")));
}

TEST_F(OutputTest, ALinkedPdfOnAComputerWithoutThePrintCommandSaysWhatIsMissing) {
    drive.writeFile(QStringLiteral("C:\\kem_win\\scan2.pdf"), "%PDF-1.4");
    start();
    e->printText(QStringLiteral("PAGE-1"), 2);
    e->PrintKishur(QStringLiteral("C:\\kem_win\\scan2.pdf"));
    e->printLastPage();
    panel.cmdPrint_Click();
    {
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir noCommands;
        // With an empty folder as the whole PATH, the lp command cannot be found, whatever is
        // installed on the machine.
        qputenv("PATH", QFile::encodeName(noCommands.path()));
        // Puts PATH back even when the ASSERT below leaves the test early; otherwise later tests
        // in this process would find no commands.
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        // A linked file that could not be printed does not make OK fail.
        ASSERT_TRUE(panel.lblOK_Click());
    }
    const QStringList told = ShownWith(ui, QStringLiteral("PDF"));
    ASSERT_EQ(told.size(), 1);
    // The message is one text with CR LF between its lines, and the checks look at the first and
    // the last of them.
    const QStringList lines = told[0].split(QStringLiteral("\r\n"));
    // The print command is named, and the last line says where it is had.
    EXPECT_TRUE(lines.first().contains(QStringLiteral("פקודת ההדפסה lp"))) << told[0].toStdString();
    EXPECT_FALSE(told[0].contains(QStringLiteral("Adobe")));
    EXPECT_TRUE(lines.last().contains(QStringLiteral("apt-get install cups-client"))) << told[0].toStdString();
    // The pages are printed all the same.
    EXPECT_EQ(PageMarkers(printers.queueFile(QStringLiteral("Colour Jet"))), (QList<int>{1}));
}
