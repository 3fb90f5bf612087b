// Printing a job to a PDF file: the proposed folders and names, the file
// written, and replacing a file of the same name.
#include <functional>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMainWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QMdiArea>

#include "OutputFixture.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/VsGrid.h"
#include "platform/WrittenFile.h"
#include "printengine/PagePictures.h"
#include "support/CountedCalls.h"
#include "support/ScriptedDialogs.h"

using namespace kem;
using kem::test::OutputTest;
using kem::test::PdfPageCount;
using kem::test::RunTool;
using namespace kem::test;

namespace {

const QString kBusinessPdf = QStringLiteral("C:\\kem_win\\0001\\PDF\\0001.pdf");

} // namespace

TEST_F(OutputTest, PdfButtonWritesTheBusinessPdf) {
    recordJob(3);
    pdf.cmdPdf_Click();
    EXPECT_TRUE(pdf.FraPdfVisible);
    EXPECT_FALSE(panel.fraPrinterVisible);
    EXPECT_TRUE(pdf.PdfDriverFound);
    EXPECT_EQ(panel.cboDevicePrinter.back(), QStringLiteral("TiloPdf"));
    EXPECT_EQ(pdf.lblNamePdffile, kBusinessPdf);
    EXPECT_EQ(gPdfFolder, QStringLiteral("C:\\kem_win\\0001\\PDF"));
    EXPECT_EQ(gPdfName, QStringLiteral("0001.pdf"));
    EXPECT_EQ(panel.cboQualityIndex, 5);
    EXPECT_EQ(panel.FromPage, 1);
    EXPECT_EQ(panel.ToPage, 3);
    ASSERT_TRUE(pdf.cmdOK1_Click());
    EXPECT_FALSE(pdf.FraPdfVisible);
    EXPECT_EQ(ui.opened, QStringList{kBusinessPdf});

    const QString file = drive.host(kBusinessPdf);
    const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))))
        << info.toStdString();
    // The Hebrew title in logical order, on every page.
    for (int p = 1; p <= 3; ++p) EXPECT_TRUE(test::PdfPageText(file, p).contains(QStringLiteral("דוח רווח והפסד")));
    // Every font is embedded.
    const QStringList fonts = RunTool(QStringLiteral("pdffonts"), {file}).split(QChar('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& f : fonts) {
        const QStringList cols = f.split(QChar(' '), Qt::SkipEmptyParts);
        ASSERT_GE(cols.size(), 5);
        EXPECT_EQ(cols[cols.size() - 5], QStringLiteral("yes")) << f.toStdString();
    }
}

// No program of the desktop opens PDF files: the user is told where the
// file was written, instead of nothing happening.
TEST_F(OutputTest, APdfTheDesktopCannotOpenSaysWhereItWasWritten) {
    ui.desktopOpens = false;
    recordJob(1);
    pdf.cmdPdf_Click();
    const int beeps = ui.beeps;
    ASSERT_TRUE(pdf.cmdOK1_Click());
    EXPECT_EQ(ui.opened, QStringList{kBusinessPdf});
    EXPECT_EQ(PdfPageCount(drive.host(kBusinessPdf)), 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("המסמך נשמר בקובץ ") + kBusinessPdf +
                                 QStringLiteral("\r\nלא נמצאה תוכנה לפתיחתו"));
    EXPECT_EQ(ui.beeps, beeps + 1);
}

TEST_F(OutputTest, PdfOfAPageRangeInBlackAndWhite) {
    recordJob(4);
    pdf.cmdPdf_Click();
    pdf.selectBeginPage1(1);
    pdf.selectEndPage1(2);
    pdf.chkNoncolor1 = true;
    ASSERT_TRUE(pdf.cmdOK1_Click());
    const QString file = drive.host(kBusinessPdf);
    EXPECT_EQ(PageMarkers(file), (QList<int>{2, 3}));
    // The black-and-white choice is kept for the station's later prints.
    EXPECT_TRUE(e->NoColorChecked);
    EXPECT_EQ(e->Defs.BlackWhiteOnly.at(0), QChar('1'));
    const QImage page = test::PdfPagePicture(file, queues.path() + QStringLiteral("/bw"));
    ASSERT_FALSE(page.isNull());
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            ASSERT_FALSE(c.red() > 160 && c.green() < 90) << x << "," << y;
        }
}

// Every report is proposed the business file's name: one that holds an
// earlier report is kept and the next free name proposed, as the frame says;
// a file chosen that exists is replaced only when the user agrees, and a
// "no" leaves the frame for another name.
TEST_F(OutputTest, AnEarlierReportsPdfIsNeverReplacedUnasked) {
    test::ScriptedDialogs dialogs;
    drive.writeFile(kBusinessPdf, "yesterday's profit and loss");
    drive.writeFile(QStringLiteral("C:\\kem_win\\0001\\PDF\\0001_2.pdf"), QByteArray());
    recordJob(2);
    pdf.cmdPdf_Click();
    const QString free = QStringLiteral("C:\\kem_win\\0001\\PDF\\0001_3.pdf");
    EXPECT_EQ(pdf.lblNamePdffile, free);
    EXPECT_EQ(pdf.lblPdfExists, QStringLiteral("הקובץ ") + QChar(0x200E) + QStringLiteral("0001.pdf") + QChar(0x200F) +
                                    QStringLiteral(" כבר קיים ונשמר. מוצע שם חדש"));
    ASSERT_TRUE(pdf.cmdOK1_Click());
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(PdfPageCount(drive.host(free)), 2);
    EXPECT_EQ(drive.readFile(kBusinessPdf), QByteArray("yesterday's profit and loss"));
    // The same job again: its own file now exists, so the frame says so.
    pdf.cmdPdf_Click();
    EXPECT_EQ(pdf.lblNamePdffile, free);
    EXPECT_EQ(pdf.lblPdfExists, QStringLiteral("קובץ בשם זה כבר קיים: לפני שיוחלף תישאל אם להחליף אותו"));
    pdf.cmdCancel1_Click();

    // Choosing the earlier report's file: said in the frame, asked at OK
    // (no is the default), and a no keeps the frame open.
    recordJob(1);
    pdf.cmdPdf_Click();
    dialogs.answerSave(kBusinessPdf);
    pdf.cmdChooseAnotherName_Click();
    EXPECT_EQ(pdf.lblNamePdffile, kBusinessPdf);
    EXPECT_EQ(pdf.lblPdfExists, QStringLiteral("קובץ בשם זה כבר קיים: לפני שיוחלף תישאל אם להחליף אותו"));
    EXPECT_FALSE(pdf.cmdOK1_Click());
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown.back().buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui.shown.back().defaultButton, 1);
    EXPECT_TRUE(ui.lastText().contains(kBusinessPdf));
    EXPECT_TRUE(pdf.FraPdfVisible);
    EXPECT_EQ(drive.readFile(kBusinessPdf), QByteArray("yesterday's profit and loss"));
    ui.answer(kMsgYes);
    ASSERT_TRUE(pdf.cmdOK1_Click());
    EXPECT_EQ(PdfPageCount(drive.host(kBusinessPdf)), 1);

    // A document's PDF keeps its own name, said to exist and asked about.
    start();
    e->printText(QStringLiteral("א"), 2);
    e->printLastPage();
    gPdfDocumentName = QStringLiteral("0007_4_9.pdf");
    const QString doc = QStringLiteral("C:\\kem_win\\0001\\PDF\\0007_4_9.pdf");
    drive.writeFile(doc, "printed before");
    pdf.cmdPdf_Click();
    gPdfDocumentName.clear();
    EXPECT_EQ(pdf.lblNamePdffile, doc);
    EXPECT_EQ(pdf.lblPdfExists, QStringLiteral("קובץ בשם זה כבר קיים: לפני שיוחלף תישאל אם להחליף אותו"));
    EXPECT_FALSE(pdf.cmdOK1_Click());
    EXPECT_EQ(drive.readFile(doc), QByteArray("printed before"));
}

TEST_F(OutputTest, EmptyFileOfTheSameNameIsJustReplaced) {
    drive.writeFile(kBusinessPdf, QByteArray());
    recordJob(1);
    pdf.cmdPdf_Click();
    ASSERT_TRUE(pdf.cmdOK1_Click());
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(PdfPageCount(drive.host(kBusinessPdf)), 1);
}

TEST_F(OutputTest, SignedDocumentGoesToTheSigningFoldersWithItsOriginalPages) {
    gSignedPdfMode = 1;
    gPdfCustomerNumber = 12;
    gPdfDocNumber = 345;
    SetCurrentMismachKindSource([] { return 2; });
    recordJob(2);
    pdf.cmdPdf_Click();
    EXPECT_EQ(gPdfFolder, QStringLiteral("C:\\kem_win\\0001\\PDF\\2024makor"));
    EXPECT_EQ(gPdfName, QStringLiteral("0012_2_345.pdf"));
    EXPECT_TRUE(FolderExists(QStringLiteral("C:\\kem_win\\0001\\PDF\\2024yaad")));
    EXPECT_EQ(panel.ToPage, 2);
    ASSERT_TRUE(pdf.cmdOK1_Click());
    EXPECT_EQ(PdfPageCount(drive.host(QStringLiteral("C:\\kem_win\\0001\\PDF\\2024makor\\0012_2_345.pdf"))), 2);

    // A job of an original of two pages and its copy: the signed file holds the original.
    recordJob(4);
    gPdfOriginalPages = 2;
    pdf.cmdPdf_Click();
    EXPECT_EQ(panel.FromPage, 1);
    EXPECT_EQ(panel.ToPage, 2);
    ui.answer(kMsgYes); // the first file is replaced
    ASSERT_TRUE(pdf.cmdOK1_Click());
    EXPECT_EQ(PdfPageCount(drive.host(QStringLiteral("C:\\kem_win\\0001\\PDF\\2024makor\\0012_2_345.pdf"))), 2);
    gPdfOriginalPages = 0;
}

TEST_F(OutputTest, ProposedPdfFile) {
    struct Case {
        const char* name;
        std::int16_t signedMode;
        int kind;
        const char* presetFolder;
        const char* presetName;
        const char* folder;
        const char* file;
    };
    const Case cases[] = {
        {"Report", 0, 2, "", "", "C:\\kem_win\\0001\\PDF", "0001.pdf"},
        {"SignedKindNotSigned", 1, 3, "", "", "C:\\kem_win\\0001\\PDF", "0001.pdf"},
        {"TemporaryReceipt", 1, 5, "", "", "C:\\kem_win\\0001\\PDF\\2024makor", "0007_5_9.pdf"},
        {"Preset", 1, 2, "C:\\kem_win\\other", "mine.pdf", "C:\\kem_win\\other", "mine.pdf"},
        {"HalfPreset", 0, 0, "C:\\kem_win\\other", "", "C:\\kem_win\\0001\\PDF", "0001.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gSignedPdfMode = c.signedMode;
        gPdfCustomerNumber = 7;
        gPdfDocNumber = 9;
        const int kind = c.kind;
        SetCurrentMismachKindSource([kind] { return kind; });
        gPdfFolder = QString::fromLatin1(c.presetFolder);
        gPdfName = QString::fromLatin1(c.presetName);
        ProposePdfFile();
        EXPECT_EQ(gPdfFolder, QString::fromLatin1(c.folder));
        EXPECT_EQ(gPdfName, QString::fromLatin1(c.file));
    }
    // A preset file creates no folder.
    EXPECT_FALSE(FolderExists(QStringLiteral("C:\\kem_win\\other")));

    // A printed document names its PDF, in the business's PDF folder.
    gSignedPdfMode = 0;
    gPdfFolder.clear();
    gPdfName.clear();
    gPdfDocumentName = QStringLiteral("0007_4_9.pdf");
    ProposePdfFile();
    EXPECT_EQ(gPdfFolder, QStringLiteral("C:\\kem_win\\0001\\PDF"));
    EXPECT_EQ(gPdfName, QStringLiteral("0007_4_9.pdf"));
    gPdfDocumentName.clear();
}

TEST_F(OutputTest, AnotherNameChangesTheFileButNotTheProposal) {
    test::ScriptedDialogs dialogs;
    recordJob(1);
    pdf.cmdPdf_Click();
    dialogs.answerSave(QStringLiteral("C:\\kem_win\\mine.pdf"));
    pdf.cmdChooseAnotherName_Click();
    ASSERT_EQ(dialogs.saveRequests.size(), 1);
    EXPECT_EQ(dialogs.saveRequests[0].initDir, QStringLiteral("C:\\kem_win\\0001\\PDF"));
    EXPECT_EQ(dialogs.saveRequests[0].fileName, QStringLiteral("0001.pdf"));
    EXPECT_EQ(pdf.lblNamePdffile, QStringLiteral("C:\\kem_win\\mine.pdf"));
    EXPECT_EQ(gPdfName, QStringLiteral("0001.pdf"));
    ASSERT_TRUE(pdf.cmdOK1_Click());
    EXPECT_EQ(PdfPageCount(drive.host(QStringLiteral("C:\\kem_win\\mine.pdf"))), 1);
    EXPECT_FALSE(FileExists(kBusinessPdf));
}

TEST_F(OutputTest, PdfThatCannotBeWrittenIsTold) {
    recordJob(1);
    pdf.cmdPdf_Click();
    drive.writeFile(QStringLiteral("C:\\kem_win\\afile"), "not a folder");
    pdf.lblNamePdffile = QStringLiteral("C:\\kem_win\\afile\\x.pdf");
    EXPECT_FALSE(pdf.cmdOK1_Click());
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לא ניתן ליצור את קובץ ה PDF\r\n")));
    EXPECT_TRUE(ui.opened.isEmpty());
}

TEST_F(OutputTest, PdfDeviceSearchStopsAtItsName) {
    printers.names = QStringList{QStringLiteral("Office Laser"), QStringLiteral(" tiloPDF "), QStringLiteral("Colour Jet")};
    recordJob(1);
    pdf.cmdPdf_Click();
    EXPECT_TRUE(pdf.PdfDriverFound);
    EXPECT_EQ(panel.cboDevicePrinter, (QStringList{QStringLiteral("Office Laser"), QStringLiteral(" tiloPDF ")}));
    EXPECT_TRUE(panel.PdfDeviceBound());
    ASSERT_TRUE(pdf.cmdOK1_Click());
    EXPECT_EQ(PdfPageCount(drive.host(kBusinessPdf)), 1);
    EXPECT_FALSE(QFile::exists(printers.queueFile(QStringLiteral(" tiloPDF "))));
}

// A ledger card or the book of a large year passes 32,767 pages.
TEST_F(OutputTest, JobOfFortyThousandPagesPrintsItsLastPages) {
    constexpr int kPages = 40000;
    start();
    e->sFontName(QStringLiteral("David"));
    e->sFontSize(12);
    for (int k = 1; k <= kPages; ++k) {
        e->sCurrentX(1000);
        e->printText(QStringLiteral("PAGE-%1").arg(k), 2);
        if (k < kPages) e->printPage();
    }
    e->printLastPage();
    EXPECT_EQ(e->LastPageIndex, kPages - 1);
    EXPECT_EQ(e->gtPageNumber(), kPages);
    pdf.cmdPdf_Click();
    EXPECT_EQ(panel.ToPage, kPages);
    pdf.selectBeginPage1(kPages - 2);
    pdf.selectEndPage1(kPages - 1);
    ASSERT_TRUE(pdf.cmdOK1_Click());
    EXPECT_EQ(PageMarkers(drive.host(kBusinessPdf)), (QList<int>{kPages - 1, kPages}));
}

// A report printed through the printer dialog (a grid of a report window)
// goes to the business file's PDF folder under the report's name, as the
// preview's PDF does: it was written to the user's home folder as
// "print.pdf", and the next print replaced it.
TEST_F(OutputTest, AGridPrintedThroughTheDialogGoesToThePdfFolderByTheReportsName) {
    test::ScriptedDialogs dialogs;
    SetGridPrintFileProposal(ProposeReportPdfFile);
    QWidget window;
    window.setWindowTitle(QStringLiteral("מאזן בוחן"));
    VsGrid g(&window);
    g.setCols(2);
    g.setRows(3);
    g.setFixedRows(1);
    g.setTextMatrix(1, 0, QStringLiteral("קופה"));
    g.setTextMatrix(2, 0, QStringLiteral("בנק"));
    const QString first = QStringLiteral("C:\\kem_win\\0001\\PDF\\מאזן בוחן.pdf");
    const QString second = QStringLiteral("C:\\kem_win\\0001\\PDF\\מאזן בוחן_2.pdf");
    for (int print = 1; print <= 2; ++print) {
        SCOPED_TRACE(print);
        dialogs.answerPrinter(QString()); // the PDF printer, with the file it proposes
        ASSERT_TRUE(g.PrintGrid(QString(), true, kPrintPortrait, 300, 300));
        ASSERT_EQ(dialogs.printerProposedFiles.size(), print);
        EXPECT_EQ(dialogs.printerProposedFiles.last(), drive.host(print == 1 ? first : second));
        EXPECT_EQ(dialogs.printerDocNames.last(), QStringLiteral("מאזן בוחן"));
        EXPECT_EQ(ui.opened.last(), print == 1 ? first : second) << "shown by the program's path";
    }
    EXPECT_EQ(PdfPageCount(drive.host(first)), 1);
    EXPECT_EQ(PdfPageCount(drive.host(second)), 1) << "the first print is kept";
    EXPECT_TRUE(test::PdfPageText(drive.host(first), 1).contains(QStringLiteral("קופה")));
    // A name a file cannot hold, and no name at all.
    EXPECT_EQ(ProposeReportPdfFile(QStringLiteral("כרטסת 1/2026")), QStringLiteral("C:\\kem_win\\0001\\PDF\\כרטסת 1 2026.pdf"));
    EXPECT_EQ(ProposeReportPdfFile(QString()), QStringLiteral("C:\\kem_win\\0001\\PDF\\0001.pdf"));
    // A link at the name (one to itself) is proposed as it stands, to be
    // refused when printed to.
    const QString loop = drive.host(QStringLiteral("C:\\kem_win\\0001\\PDF\\ספר הכנסות.pdf"));
    ASSERT_TRUE(QFile::link(loop, loop));
    EXPECT_EQ(ProposeReportPdfFile(QStringLiteral("ספר הכנסות")), QStringLiteral("C:\\kem_win\\0001\\PDF\\ספר הכנסות.pdf"));
    SetGridPrintFileProposal(nullptr);
}

// The PDF printer of a report grid writes the file itself, through the data
// folder's checks: a link at the name it proposes, one put there while the
// dialog is up, or the PDF folder swapped for a link while the dialog is up
// leads to a file of the user's outside the data folder. Each is refused
// and told in the print's words, and nothing is written there or through
// the link; a file the user chose in place of the proposal is written.
TEST_F(OutputTest, APdfPrintersLinkAtTheNameOrOnItsWayIsRefusedAndWritesNothing) {
    QTemporaryDir home; // the user's own folder, outside the data folder
    ASSERT_TRUE(home.isValid());
    const QString bashrc = home.filePath(QStringLiteral(".bashrc"));
    const QString ssh = home.filePath(QStringLiteral(".ssh"));
    const QString report = QStringLiteral("C:\\kem_win\\0001\\PDF\\מאזן בוחן.pdf");
    const QString pdfFolder = QStringLiteral("C:\\kem_win\\0001\\PDF");
    const struct {
        const char* name;
        int road; // 0 a dangling link at the name, 1 a link put at it during the dialog, 2 the folder swapped
        bool printed;
    } cases[] = {
        {"a dangling link at the proposed name", 0, false},
        {"a link put at the name while the dialog is up", 1, false},
        {"the PDF folder swapped for a link while the dialog is up", 2, false},
        {"nothing planted", -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Her files as they stand before each print.
        QDir(home.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(ssh));
        {
            QFile f(bashrc);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("her shell settings");
        }
        const QString folderHost = drive.host(pdfFolder);
        if (QFileInfo(folderHost).isSymLink()) ASSERT_TRUE(QFile::remove(folderHost));
        QDir(folderHost).removeRecursively();
        QDir(folderHost + QStringLiteral(".his")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folderHost));
        const QString made = home.filePath(QStringLiteral("made.pdf"));
        if (c.road == 0) ASSERT_TRUE(QFile::link(made, drive.host(report)));

        test::ScriptedDialogs dialogs;
        SetGridPrintFileProposal(ProposeReportPdfFile);
        dialogs.whilePrinterShown = [&] {
            if (c.road == 1) ASSERT_TRUE(QFile::link(bashrc, drive.host(report)));
            if (c.road == 2) {
                ASSERT_TRUE(QDir().rename(drive.host(pdfFolder), drive.host(pdfFolder) + QStringLiteral(".his")));
                ASSERT_TRUE(QFile::link(ssh, drive.host(pdfFolder)));
            }
        };
        QWidget window;
        window.setWindowTitle(QStringLiteral("מאזן בוחן"));
        VsGrid g(&window);
        g.setCols(2);
        g.setRows(2);
        g.setFixedRows(1);
        g.setTextMatrix(1, 0, QStringLiteral("קופה"));
        dialogs.answerPrinter(QString()); // the PDF printer, with the file it proposes
        ui.shown.clear();
        ui.opened.clear();
        EXPECT_EQ(g.PrintGrid(QString(), true, kPrintPortrait, 300, 300), c.printed);
        SetGridPrintFileProposal(nullptr);
        ASSERT_EQ(dialogs.printerProposedFiles.size(), 1);
        EXPECT_EQ(dialogs.printerProposedFiles[0], drive.host(report));

        // Nothing of hers is written or made.
        EXPECT_FALSE(QFileInfo::exists(made));
        EXPECT_EQ(QDir(ssh).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QFile f(bashrc);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("her shell settings"));
        if (c.printed) {
            EXPECT_EQ(ui.opened, QStringList{report});
            EXPECT_TRUE(test::PdfPageText(drive.host(report), 1).contains(QStringLiteral("קופה")));
            continue;
        }
        // Refused, told in the print's words, and nothing shown.
        EXPECT_TRUE(ui.opened.isEmpty());
        EXPECT_EQ(ui.shown.size(), 1);
        EXPECT_TRUE(ui.lastText().startsWith(PdfNotWrittenText(report))) << ui.lastText().toStdString();
        EXPECT_TRUE(ui.lastText().contains(report + QStringLiteral(": קישור או תיקייה שאינם של התוכנה")))
            << ui.lastText().toStdString();
        // The link stands as it was put, and no file of the print is left
        // beside it.
        EXPECT_TRUE(QFileInfo(drive.host(c.road == 2 ? pdfFolder : report)).isSymLink());
        const QString real = drive.host(pdfFolder) + (c.road == 2 ? QStringLiteral(".his") : QString());
        const QStringList left = QDir(real).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        EXPECT_EQ(left, c.road == 2 ? QStringList() : QStringList{QStringLiteral("מאזן בוחן.pdf")}) << left.join(u' ').toStdString();
    }
}

// A grid of a child window inside the main window is printed under the
// child window's title (a printing window's "הדפסת" left out), whatever the
// main window's title says.
TEST_F(OutputTest, AGridOfAChildWindowIsNamedByItsWindowNotByTheMainWindow) {
    const struct {
        const char *title, *name;
    } cases[] = {
        {"פרוט יתרות לקוחות", "פרוט יתרות לקוחות"},
        {"הדפסת דו\"ח השואתי חודשי הכנסות לפי לקוחות", "דו\"ח השואתי חודשי הכנסות לפי לקוחות"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedDialogs dialogs;
        QMainWindow main;
        main.setWindowTitle(QStringLiteral("מס' תיק במערכת 0001, שנת מס 2026"));
        auto* area = new QMdiArea(&main);
        main.setCentralWidget(area);
        auto* child = new QWidget;
        child->setWindowTitle(QString::fromUtf8(c.title));
        auto* frame = new QWidget(child);
        auto* g = new VsGrid(frame);
        g->setCols(1);
        g->setRows(2);
        g->setFixedRows(1);
        g->setTextMatrix(1, 0, QStringLiteral("קופה"));
        area->addSubWindow(child);
        main.show();
        dialogs.answerPrinter(drive.host(QStringLiteral("C:\\kem_win\\x.pdf")));
        ASSERT_TRUE(g->PrintGrid(QString(), true, kPrintPortrait, 300, 300));
        EXPECT_EQ(dialogs.printerDocNames.value(0), QString::fromUtf8(c.name));
    }
}

// What the print engine writes into the shared folders and then hands on:
// the PDF it shows on the desktop, the grid's PDF, the bitmaps of the pages
// that their pictures are made of. Another station user's file put under
// the name the moment it lands (renamed over it, or written into the file)
// is never shown or made into a picture, and the user is told which file
// is no longer the one written.
TEST_F(OutputTest, AnotherUsersFileUnderAWrittenNameAsItLandsIsNeverHandedOn) {
    test::ScriptedDialogs dialogs;
    SetGridPrintFileProposal(ProposeReportPdfFile);
    const auto keepProposal = qScopeGuard([] { SetGridPrintFileProposal(nullptr); });
    CreateFolder(QStringLiteral("C:\\kem_win\\0001\\jpg"));
    const QString his = drive.host(QStringLiteral("C:\\his.file"));
    const QString gridPdf = QStringLiteral("C:\\kem_win\\0001\\PDF\\מאזן בוחן.pdf");
    const QString bitmap = QStringLiteral("C:\\kem_win\\temp\\rep_1.bmp");
    const QString picture = QStringLiteral("C:\\kem_win\\0001\\jpg\\rep_p1.jpg");
    const struct {
        const char* what;
        QString landing;  // the name his file is put under
        std::function<void()> act;
        std::function<bool()> handedOn;  // whether his file went on
    } cases[] = {
        {"the PDF shown", kBusinessPdf,
         [&] {
             recordJob(1);
             pdf.cmdPdf_Click();
             pdf.cmdOK1_Click();
         },
         [&] { return ui.opened.contains(kBusinessPdf) || !ui.copies.isEmpty(); }},
        {"the grid's PDF shown", gridPdf,
         [&] {
             QWidget window;
             window.setWindowTitle(QStringLiteral("מאזן בוחן"));
             VsGrid g(&window);
             g.setCols(2);
             g.setRows(2);
             g.setTextMatrix(1, 0, QStringLiteral("קופה"));
             dialogs.answerPrinter(QString());
             g.PrintGrid(QString(), true, kPrintPortrait, 300, 300);
         },
         [&] { return ui.opened.contains(gridPdf) || !ui.copies.isEmpty(); }},
        {"a page's bitmap made a picture", bitmap,
         [&] {
             recordJob(1);
             e->SavePagesAsJpg(QStringLiteral("C:\\kem_win\\0001\\jpg\\"), QStringLiteral("rep"));
             SaveJobPagePictures(*e);
         },
         [&] { return FileExists(picture); }},
    };
    for (const auto& c : cases)
        for (const HisTurn how : {HisTurn::RenamedOver, HisTurn::WrittenInto}) {
            SCOPED_TRACE(std::string(c.what) + (how == HisTurn::RenamedOver ? ", renamed over" : ", written into"));
            // His file of the kind: a PDF, or a picture.
            if (c.landing.endsWith(QStringLiteral(".bmp"))) {
                QImage mine(40, 30, QImage::Format_RGB32);
                mine.fill(Qt::green);
                ASSERT_TRUE(mine.save(his, "BMP"));
            } else {
                QFile f(his);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("%PDF-1.4\n% his document\n");
            }
            QFile::remove(drive.host(c.landing));
            QFile::remove(drive.host(picture));
            ui.shown.clear();
            ui.opened.clear();
            ui.copies.clear();
            {
                KeptCountedCalls kept;
                const QString landing = drive.host(c.landing);
                WhenItLands(QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win"))) + '/',
                            QFile::encodeName(landing.mid(landing.lastIndexOf(u'/'))), QFile::encodeName(his), how);
                c.act();
            }
            ASSERT_EQ(gHisTurns, 1) << "his file was put under the name as it landed";
            EXPECT_FALSE(c.handedOn());
            bool told = false;
            for (const MsgBoxRequest& box : ui.shown) told = told || box.text.contains(NotAsWrittenText(c.landing));
            EXPECT_TRUE(told) << ui.lastText().toStdString();
            QFile::remove(his);
        }
}
