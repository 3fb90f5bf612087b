// Printing the help book: title page, contents with page ranges, chapters
// on new pages, the fonts of the lines.
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFileInfo>

#include "shared/sourcedata.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "platform/VsGrid.h"
#include "printengine/PrintRecords.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/printglobals.h"
#include "shared/globals.h"
#include "shell/frmHelp.h"
#include "shell/mdlHelp.h"
#include "support/Spool.h"
#include "support/TempDrive.h"

using namespace kem;

namespace {

// One row of a book to print. The marker stands before the link here, the other way round from
// BookLine in tst_help.cpp. The colour, size and font are written to the cell only when given.
struct Line {
    QString text{};
    QString marker{};
    QString link{};
    QColor fore{};     // invalid: the grid's
    double size = 0;   // 0: the grid's
    QString font{};
};

// Brings the program-wide state that printing uses to a known start: the printer probe, the
// settings record, the run's warnings, the root folder and the help window. The destructor takes
// down the print engine and the form pointer as well, so no test prints on top of another's run.
class HelpPrintTest : public ::testing::Test {
protected:
    HelpPrintTest() {
        SetInteractionHandler(&ui);
        // The probe reports no default printer, so the result does not depend on the machine that
        // runs the tests.
        SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
        TiloPrintEngine::ResetRunWarnings();
        std::memset(&gRecHagdarotKll, 0, sizeof gRecHagdarotKll);
        gRecHagdarotKll.flags.clear();
        gRoot = QStringLiteral("C:\\kem_win\\");
        UnloadHelpWindowForTests();
    }
    ~HelpPrintTest() override {
        PrintEngine().Unload();
        gPrintForm = nullptr;
        SetDefaultPrinterProbe({});
        UnloadHelpWindowForTests();
        SetInteractionHandler(nullptr);
    }

    // Writes exactly the lines given, with no filler after them: filler would be printed too and
    // would shift the page numbers that the tests check.
    void writeBook(const QList<Line>& lines) {
        CreateFolder(HelpFolder());
        VsGrid g;
        g.setCols(7);
        g.setRows(int(lines.size()) + 1);
        g.setFixedRows(1);
        // The font of the whole grid, which applies to each line that has none of its own.
        g.setFontName(QStringLiteral("Arial"));
        g.setFontSize(11);
        for (int i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            const int r = i + 1;
            g.setTextMatrix(r, kHelpColText, l.text);
            g.setTextMatrix(r, kHelpColMarker, l.marker);
            g.setTextMatrix(r, kHelpColLink, l.link);
            if (l.fore.isValid()) g.setCell(CellProp::ForeColor, r, 0, l.fore);
            if (l.size > 0) g.setCell(CellProp::FontSize, r, 0, l.size);
            if (!l.font.isEmpty()) g.setCell(CellProp::FontName, r, 0, l.font);
        }
        ASSERT_TRUE(g.SaveGrid(HelpFolder() + kHelpBookFile));
        VsGrid idx;
        idx.setCols(2);
        // A header and one empty row. The index is not printed, but the window refuses a book
        // whose index file is missing.
        idx.setRows(2);
        idx.setFixedRows(1);
        ASSERT_TRUE(idx.SaveGrid(HelpFolder() + kHelpIndexFile));
        // One record of two 16-bit numbers, hence the 4 bytes below. An empty context file would
        // also make the window refuse the book.
        const RecHadrachaKvuzot rec{1, 1};
        drive.writeFile(HelpFolder() + kHelpContextFile, QByteArray(reinterpret_cast<const char*>(&rec), 4));
    }

    std::vector<RecPrintItem> items() const { return test::SpoolItems(); }
    // The check of Special leaves out the page numbers of the contents, which placeholders()
    // collects.
    static bool isText(const RecPrintItem& r) {
        return (r.Kind == KindText || r.Kind == KindTextNewLine) && r.Special == SpecialNone;
    }
    // The text items of a text, in order.
    std::vector<RecPrintItem> textItems(const QString& text) const {
        // Compares the whole trimmed text, so a contents entry is not confused with the chapter
        // heading that contains the same words.
        std::vector<RecPrintItem> out;
        for (const RecPrintItem& r : items())
            if (isText(r) && r.Text.trimmed() == text) out.push_back(r);
        return out;
    }
    // The page numbers of the contents in the order of the spool, as they read once printing is
    // over. An entry that got no number gives an empty string.
    std::vector<QString> placeholders() const {
        std::vector<QString> out;
        for (const RecPrintItem& r : items())
            if (r.Special == SpecialContentsPageNo) out.push_back(r.Text.trimmed());
        return out;
    }

    test::TempDrive drive;
    test::ScriptedInteraction ui;
};

// Numbers the lines from 1, so that each text occurs once and its page can be looked up.
QList<Line> Filler(const QString& prefix, int n) {
    QList<Line> v;
    for (int i = 1; i <= n; ++i) v.append({QStringLiteral("%1 %2").arg(prefix).arg(i)});
    return v;
}

TEST_F(HelpPrintTest, ContentsGetThePageRangesOfTheChapters) {
    const QColor blue(0, 0, 255);
    // Rows 1 to 4 are the contents and row 5 closes them. The heading in row 1 carries the marker
    // tochen too, and so gets a page number item like the three entries.
    QList<Line> book = {
        {QStringLiteral("תוכן הענינים"), QStringLiteral("tochen"), QString(), QColor(), 20},
        {QStringLiteral("פרק ראשון"), QStringLiteral("tochen"), QStringLiteral("2"), QColor(0, 128, 0), 9},
        {QStringLiteral("פרק שני"), QStringLiteral("tochen"), QStringLiteral("2")},
        {QStringLiteral("פרק שלישי"), QStringLiteral("tochen"), QStringLiteral("2")},
        {QString(), QStringLiteral("softochen")},
        {QStringLiteral("כותרת פרק ראשון"), QStringLiteral("koteret"), QString(), QColor(128, 0, 0), 18},
    };
    book += Filler(QStringLiteral("אלף"), 5);
    // The link has a font, size and colour of its own, all different from the arial 12 black it
    // must be printed in.
    book.append({QStringLiteral("קישור בפרק"), QString(), QStringLiteral("2"), QColor(0, 128, 0), 16,
                 QStringLiteral("David")});
    book.append({QStringLiteral("כותרת פרק שני"), QStringLiteral("koteret"), QString(), QColor(128, 0, 0), 18});
    book += Filler(QStringLiteral("בית"), 90); // more than a page
    book.append({QStringLiteral("כותרת פרק שלישי"), QStringLiteral("koteret"), QString(), QColor(128, 0, 0), 18});
    book.append({QStringLiteral("כותרת משנה"), QString(), QString(), blue, 14});
    book += Filler(QStringLiteral("גימל"), 3);
    writeBook(book);

    PrintHelpBook();
    EXPECT_TRUE(ui.shown.isEmpty());

    // Expects the text exactly once. If it is missing, the result is -1, which fails the
    // comparisons instead of reading an empty list.
    auto pageOf = [&](const QString& text) {
        const auto v = textItems(text);
        EXPECT_EQ(v.size(), 1u) << text.toStdString();
        return v.empty() ? -1 : int(v.back().Page);
    };
    // The contents are on page 1; the first chapter heading follows the
    // softochen break without a break of its own; every later chapter starts a page.
    const int first = pageOf(QStringLiteral("כותרת פרק ראשון"));
    const int second = pageOf(QStringLiteral("כותרת פרק שני"));
    const int third = pageOf(QStringLiteral("כותרת פרק שלישי"));
    EXPECT_EQ(textItems(QStringLiteral("פרק ראשון")).front().Page, 1);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(pageOf(QStringLiteral("אלף 5")), 2);
    // The first chapter is short enough to end on page 2, where it starts, so the second begins on
    // page 3.
    EXPECT_EQ(second, 3);
    const int lastOfSecond = pageOf(QStringLiteral("בית 90"));
    EXPECT_GT(lastOfSecond, second);
    EXPECT_EQ(third, lastOfSecond + 1);

    const std::vector<QString> nums = placeholders();
    ASSERT_EQ(nums.size(), 4u);
    EXPECT_EQ(nums[0], QString()); // the contents' own line stays empty
    EXPECT_EQ(nums[1], QString::number(first));
    // A chapter on one page gets a single number and a longer one gets first-last: if the second
    // ended on page 4, this would read "3-4".
    EXPECT_EQ(nums[2], QStringLiteral("%1-%2").arg(second).arg(lastOfSecond));
    EXPECT_EQ(nums[3], QString::number(third));

    // Fonts: size 14 until the first page ends, the cell's size after it;
    // link rows outside the contents in arial 12 black.
    const RecPrintItem listed = textItems(QStringLiteral("פרק ראשון")).front();
    // The cell itself asks for size 9, but on the first page 14 is used. The heading below is past
    // that page and keeps its 18.
    EXPECT_FLOAT_EQ(listed.FontSize, 14.0f);
    EXPECT_EQ(listed.ForeColor, 0x008000);
    const RecPrintItem heading = textItems(QStringLiteral("כותרת פרק ראשון")).front();
    EXPECT_FLOAT_EQ(heading.FontSize, 18.0f);
    const RecPrintItem link = textItems(QStringLiteral("קישור בפרק")).front();
    EXPECT_EQ(link.FontName.trimmed().toLower(), QStringLiteral("arial"));
    EXPECT_FLOAT_EQ(link.FontSize, 12.0f);
    EXPECT_EQ(link.ForeColor, 0);
    // The spool keeps red in the lowest byte and blue in the highest, so QColor(0, 0, 255) becomes
    // 0xFF0000.
    EXPECT_EQ(textItems(QStringLiteral("כותרת משנה")).front().ForeColor, 0xFF0000);

    // The title page, with the publisher's lines from the settings.
    EXPECT_EQ(textItems(QStringLiteral("ספר הדרכה")).size(), 1u);
    EXPECT_EQ(textItems(QStringLiteral("ספר הדרכה")).front().Page, 1);
}

TEST_F(HelpPrintTest, PublisherLinesComeFromTheSettingsAndAMissingBookPrintsTheTitlePageOnly) {
    drive.writeFile(QStringLiteral("C:\\kem_win\\publisher.ini"),
                    QStringLiteral("[General]\nName=הוצאה לדוגמה\nStreet=רחוב 1\nPostalAddress=עיר 12345\n"
                                   "Phone=03-0000000\nWebSite=www.example.org\nMail=help@example.org\n"
                                   "Notice=כל הזכויות שמורות\n")
                        .toUtf8());
    // No book has been written here, so loading it fails with a message and the title page is
    // printed all the same.
    PrintHelpBook();
    ASSERT_EQ(ui.shown.size(), 1u); // the help window's message for the missing book
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("ספר הדרכה לתוכנה אינו קיים")));
    // The street, postal address and phone share one printed line, and the web site and mail
    // another, with two spaces between the parts.
    for (const char* t : {"הוצאה לדוגמה", "רחוב 1  עיר 12345  טל' 03-0000000", "www.example.org  help@example.org",
                          "כל הזכויות שמורות",
                          "ספר הדרכה", "לתוכנת הנה'ח חד צדדית + הפקת חש/קבלות"})
        EXPECT_EQ(textItems(QString::fromUtf8(t)).size(), 1u) << t;
    for (const RecPrintItem& r : items()) {
        if (isText(r)) {
            EXPECT_EQ(r.Page, 1);
        }
    }
    // Without a book there are no contents, and so no page numbers to fill in.
    EXPECT_TRUE(placeholders().empty());
}

TEST_F(HelpPrintTest, ShippedBookPrintsARangeForEveryChapter) {
    const QString shipped =
        QDir::cleanPath(SourceDataFolder() + QStringLiteral("/help"));
    ASSERT_TRUE(InstallHelpBook(shipped));
    PrintHelpBook();
    EXPECT_TRUE(ui.shown.isEmpty());
    const std::vector<QString> nums = placeholders();
    // At least 13: the empty one of the contents' own heading and one for each of the twelve top
    // menus.
    ASSERT_GE(nums.size(), 13u);
    EXPECT_EQ(nums[0], QString());
    // The contents take page 1, so the first chapter must start on page 2. After "2" the next must
    // start at 3; after "3-4", at 5.
    int previous = 1;
    for (std::size_t i = 1; i < nums.size(); ++i) {
        ASSERT_FALSE(nums[i].isEmpty()) << i;
        // Without a dash, section() gives the whole text for both the first and the last part, so
        // "7" counts as 7 to 7.
        const int from = nums[i].section(QChar('-'), 0, 0).toInt();
        EXPECT_EQ(from, previous + 1) << nums[i].toStdString(); // chapters follow each other
        previous = nums[i].section(QChar('-'), -1).toInt();
    }
}

} // namespace
