// Printing a grid: pages as the printer gets them (through a PDF), the fixed
// rows on every page, the page-start and page-break events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <climits>
#include <QProcess>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/GridTestUtil.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDrive.h"

using namespace kem;

namespace {

// Three fixed rows (a title merged over three columns, a heading, the
// captions) and 80 data rows "row-001" ...
void report(VsGrid& g) {
    g.setCols(4);
    g.setRows(3);
    g.setFixedRows(3);
    g.setMergeCells(MergeMode::FixedOnly);
    g.setMergeRow(0, true);
    for (int c = 0; c < 3; ++c) g.setTextMatrix(0, c, QStringLiteral("KEMTITLE"));
    g.setTextMatrix(1, 0, QStringLiteral("HEAD1"));
    for (int c = 0; c < 4; ++c) g.setTextMatrix(2, c, QStringLiteral("Col%1").arg(c));
    g.setColWidth(0, 2000);
    g.setColWidth(1, 3000);
    for (int n = 1; n <= 80; ++n)
        g.AddItem(QStringLiteral("row-%1\tשורה\t%2\tx").arg(n, 3, 10, QLatin1Char('0')).arg(n * 10));
}

QString pageText(const QString& pdf, int page) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
             QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
    // Without the direction marks pdftotext puts around right-to-left runs.
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.remove(QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    return text;
}

int pageCount(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(20000)) return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// "דף 2" on the page: pdftotext lays a right-to-left line out from the left,
// so the number may come first.
bool hasPageNumber(const QString& text, int n) {
    const QString number = QString::number(n);
    return text.contains(QRegularExpression(QStringLiteral("(^|\\s)(דף %1|%1 דף)(\\s|$)").arg(number)));
}

} // namespace

TEST(GridPrint, ThreePagesWithFixedRowsAndPageNumbers) {
    test::TempDrive drive;
    test::ScriptedDialogs dialogs;
    test::ScriptedInteraction ui;
    VsGrid g;
    report(g);

    int pages = 0;
    QObject::connect(&g, &VsGrid::StartPage, [&](int page, bool&) {
        ++pages;
        EXPECT_EQ(page, pages);
        g.setTextMatrix(0, 3, QStringLiteral("דף ") + QString::number(pages));
    });
    // A page may break only before rows 1, 11, 21, ... of the data.
    QList<int> asked;
    QObject::connect(&g, &VsGrid::BeforePageBreak, [&](int row, bool& ok) {
        asked << row;
        ok = (row - 3) % 10 == 0;
    });
    const QString pdf = drive.host(QStringLiteral("C:\\kem_win\\grid.pdf"));
    dialogs.answerPrinter(pdf);
    ASSERT_TRUE(g.PrintGrid(QString(), true, kPrintLandscape, 850, 850));
    g.setTextMatrix(0, 3, QString());

    ASSERT_EQ(dialogs.printerRequests.size(), 1);
    EXPECT_EQ(dialogs.printerRequests[0], QPageLayout::Landscape);
    EXPECT_EQ(ui.opened, QStringList{QStringLiteral("C:\\kem_win\\grid.pdf")}); // the file written is shown
    EXPECT_EQ(pages, 3);
    EXPECT_FALSE(asked.isEmpty());
    ASSERT_EQ(pageCount(pdf), 3);
    const QString firstRows[] = {QStringLiteral("row-001"), QStringLiteral("row-031"), QStringLiteral("row-061")};
    const QString lastRows[] = {QStringLiteral("row-030"), QStringLiteral("row-060"), QStringLiteral("row-080")};
    for (int p = 1; p <= 3; ++p) {
        const QString text = pageText(pdf, p);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(text.count(QStringLiteral("KEMTITLE")), 1); // merged: drawn once
        EXPECT_TRUE(text.contains(QStringLiteral("HEAD1")));
        EXPECT_TRUE(text.contains(QStringLiteral("Col3")));
        EXPECT_TRUE(hasPageNumber(text, p));
        EXPECT_FALSE(hasPageNumber(text, p + 1));
        EXPECT_TRUE(text.contains(firstRows[p - 1]));
        EXPECT_TRUE(text.contains(lastRows[p - 1]));
        if (p < 3) {
            EXPECT_FALSE(text.contains(firstRows[p]));
        }
        if (p > 1) {
            EXPECT_FALSE(text.contains(lastRows[p - 2]));
        }
    }
}

TEST(GridPrint, CancelledDialogPrintsNothing) {
    test::ScriptedDialogs dialogs; // nothing queued: the dialog is cancelled
    test::ScriptedInteraction ui;
    VsGrid g;
    report(g);
    int pages = 0;
    QObject::connect(&g, &VsGrid::StartPage, [&](int, bool&) { ++pages; });
    EXPECT_FALSE(g.PrintGrid(QStringLiteral("doc"), true, kPrintPortrait, 300, 300));
    EXPECT_EQ(pages, 0);
    ASSERT_EQ(dialogs.printerDocNames.size(), 1);
    EXPECT_EQ(dialogs.printerDocNames[0], QStringLiteral("doc"));
    EXPECT_TRUE(ui.shown.isEmpty()); // the user's own choice
}

// A print to the dialog's PDF printer tells where its file went, or why
// there is none.
TEST(GridPrint, APrintToAFileTellsWhereItWentOrWhyNothingWasWritten) {
    test::TempDrive drive;
    QTemporaryDir home; // outside the program's drives, as the dialog proposes
    const struct {
        const char* name;
        QString file;        // host path the dialog names
        bool columns;        // the grid has columns to print
        bool desktopOpens;   // a program of the desktop opens PDF files
        QString opened;      // what is shown
        QString told;        // the message
    } cases[] = {
        {"home", home.filePath(QStringLiteral("print.pdf")), true, true, home.filePath(QStringLiteral("print.pdf")), {}},
        {"home, no viewer", home.filePath(QStringLiteral("tb.pdf")), true, false, home.filePath(QStringLiteral("tb.pdf")),
         QStringLiteral("הדוח נשמר בקובץ ") + QChar(0x200E) + home.filePath(QStringLiteral("tb.pdf"))},
        {"no viewer", drive.host(QStringLiteral("C:\\kem_win\\tb.pdf")), true, false, QStringLiteral("C:\\kem_win\\tb.pdf"),
         QStringLiteral("הדוח נשמר בקובץ C:\\kem_win\\tb.pdf")},
        {"no folder", drive.host(QStringLiteral("C:\\kem_win")) + QStringLiteral("/missing/tb.pdf"), true, true, {},
         PdfNotWrittenText(QStringLiteral("C:\\kem_win\\missing\\tb.pdf"))},
        {"no columns", drive.host(QStringLiteral("C:\\kem_win\\empty.pdf")), false, true, {},
         QStringLiteral("לא הודפס דבר: אין בטבלה עמודות להדפסה")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedDialogs dialogs;
        test::ScriptedInteraction ui;
        ui.desktopOpens = c.desktopOpens;
        VsGrid g;
        if (c.columns) report(g);
        dialogs.answerPrinter(c.file);
        EXPECT_EQ(g.PrintGrid(QString(), true, kPrintPortrait, 300, 300), !c.opened.isEmpty());
        EXPECT_EQ(QFileInfo::exists(c.file), !c.opened.isEmpty());
        EXPECT_EQ(ui.opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
        if (c.told.isEmpty()) {
            EXPECT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
        } else {
            EXPECT_EQ(ui.shown.size(), 1);
            EXPECT_TRUE(ui.lastText().startsWith(c.told)) << ui.lastText().toStdString();
            EXPECT_EQ(ui.beeps, 1);
        }
    }
}

TEST(GridPrint, PicturesShowWhatTheGridShows) {
    VsGrid g;
    report(g);
    g.setCell(CellProp::BackColor, 3, 0, 3, 3, QColor(255, 0, 0));
    g.setRowHidden(4, true);
    const QList<QImage> portrait = g.PrintToImages(kPrintPortrait, 500, 500, 72);
    const QList<QImage> landscape = g.PrintToImages(kPrintLandscape, 500, 500, 72);
    ASSERT_EQ(portrait.size(), 2); // 52 data rows to a portrait page, 35 to a landscape one
    EXPECT_EQ(landscape.size(), 3);
    // The red row is drawn on the first page, inside the margins.
    const QImage& page = portrait[0];
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) == qRgb(255, 0, 0)) ++red;
    EXPECT_GT(red, 100);
    const int margin = 500 * 72 / 1440;
    for (int y = 0; y < margin - 1; ++y)
        for (int x = 0; x < page.width(); ++x) ASSERT_EQ(page.pixel(x, y), qRgb(255, 255, 255));
}

// A number that begins with its point (".00", a rate of 0 in "##.00") reads
// as written in a right-to-left grid, on the screen and on paper: the point
// stands before the digits, not carried to their right end. The rightmost
// ink of the right-aligned cell is a digit's, as tall as the digits.
TEST(GridPrint, ANumberBeginningWithItsPointReadsAsWritten) {
    const auto rightmostInkIsTall = [](const QImage& img) {
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 110) box |= QRect(x, y, 1, 1);
        if (box.isEmpty()) return false;
        int top = INT_MAX, bottom = -1;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.right() - 1; x <= box.right(); ++x)
                if (qGray(img.pixel(x, y)) < 110) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom >= 0 && bottom - top + 1 > box.height() / 2;
    };
    VsGrid g;
    g.setLayoutDirection(Qt::RightToLeft);
    g.setCols(1);
    g.setRows(1);
    g.setFixedRows(0);
    g.setColWidth(0, 1500);
    g.setColAlignment(0, CellAlign::RightCenter);
    g.setTextMatrix(0, 0, QStringLiteral(".00"));
    g.setHighLight(false);
    g.setShowGrid(false);
    g.resize(200, 60);
    g.show();
    QApplication::processEvents();
    EXPECT_EQ(g.TextMatrix(0, 0), QStringLiteral(".00"));
    QImage screen = g.grab().toImage();
    EXPECT_TRUE(rightmostInkIsTall(screen.copy(4, 4, screen.width() - 8, screen.height() - 8))) << "on the screen";
    const QList<QImage> pages = g.PrintToImages(kPrintPortrait, 500, 500, 150);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(rightmostInkIsTall(pages[0])) << "on paper";
}
