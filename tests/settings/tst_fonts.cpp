// The print styles table and its window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "SettingsFixture.h"
#include "platform/VsGrid.h"
#include "settings/SettingsForm.h"
#include "settings/frmFonts.h"
#include "settings/printstyles.h"

using namespace kem;
using namespace kem::test;

namespace {

// Each test starts with all styles at Arial 10, saved to disk, so memory and file agree and a
// later difference comes from the window. The tests then follow a change through the grid,
// gRecHgdrWin and the stored file, which are updated at different moments.
class Fonts : public SettingsTest {
protected:
    void SetUp() override {
        yearSettings();
        for (int n = 1; n <= kPrintStyleCount; ++n)
            PutPrintStyle(gRecHgdrWin, n, PrintStyle{QStringLiteral("Arial"), 10, 0, false, false, false});
        SaveHagdarotRecord();
    }
    // A template whose record holds `fill` outside the styles and style n
    // named "T<n>".
    QByteArray writeTemplate(char fill) {
        // The fill goes in first and the styles over it, so any byte that still holds the fill
        // lies outside the styles. The returned bytes serve as the before image.
        RecHgdrWin t;
        std::memset(static_cast<void*>(&t), fill, sizeof t);
        for (int n = 1; n <= kPrintStyleCount; ++n)
            PutPrintStyle(t, n, PrintStyle{QStringLiteral("T%1").arg(n), 9, 0x0000FF, true, false, false});
        const QByteArray bytes(reinterpret_cast<const char*>(&t), sizeof t);
        file.drive().writeFile(PrintStylesTemplatePath(), bytes);
        return bytes;
    }
    // Two rows precede the table, so entry 0 of kFontsRows is grid row 2. A style that is not
    // listed gives -1.
    static int rowOf(int style) {
        for (int i = 0; i < kFontsRowCount; ++i)
            if (kFontsRows[i].style == style) return i + 2;
        return -1;
    }
    // Clicks a cell as the user does.
    static void clickCell(frmFonts& w, int row, int col) {
        // GridClick takes no position and works on the selected cell, so the selection must come
        // first. Selecting another row also counts as leaving the current one.
        w.grid()->Select(row, col);
        w.GridClick();
    }
};

// The styles are stored as parallel arrays of 150 entries, not style by style. Style 6 has index
// 5, so its name is at 600 + 5 * 25 = 725, its size at 4350 + 5 * 4 = 4370 and its colour at 4950
// + 5 * 4 = 4970.
TEST_F(Fonts, StyleSixTakesItsBytes) {
    PrintStyle s{QStringLiteral("Miriam"), 14, 0x0000FF, true, false, false};
    PutPrintStyle(gRecHgdrWin, 6, s);
    const QByteArray rec(reinterpret_cast<const char*>(&gRecHgdrWin), sizeof gRecHgdrWin);
    const float size = 14;
    const std::int32_t red = 0x0000FF;
    EXPECT_EQ(rec.mid(4370, 4), QByteArray(reinterpret_cast<const char*>(&size), 4));
    EXPECT_EQ(rec.mid(4970, 4), QByteArray(reinterpret_cast<const char*>(&red), 4));
    // Flags take two bytes each: true is stored as FFFF, false as 0000.
    EXPECT_EQ(rec.mid(5560, 2), QByteArray::fromHex("FFFF"));
    EXPECT_EQ(rec.mid(5860, 2), QByteArray::fromHex("0000"));
    EXPECT_EQ(rec.mid(725, 25), QByteArray("Miriam").leftJustified(25, ' '));
    // A name longer than its 25 bytes is cut, so 30 characters come back as 25.
    PutPrintStyle(gRecHgdrWin, 6, PrintStyle{QString(30, QChar('x')), 12, 0, false, false, false});
    EXPECT_EQ(GetPrintStyle(gRecHgdrWin, 6).name, QString(25, QChar('x')));
}

TEST_F(Fonts, GroupsOpenAndCloseAndRowsShowTheirStyle) {
    // The style must be set before the window is built, since the rows take their fonts from the
    // record at that point.
    PutPrintStyle(gRecHgdrWin, 1, PrintStyle{QStringLiteral("Miriam"), 16, 0x00FF00, true, true, false});
    frmFonts w;
    VsGrid* g = w.grid();
    ASSERT_EQ(g->Rows(), 2 + kFontsRowCount);
    for (int r = 2; r < g->Rows(); ++r)
        EXPECT_EQ(g->RowHidden(r), g->TextMatrix(r, 3) != QStringLiteral("0")) << r;  // only titles show
    const int row1 = rowOf(1);
    EXPECT_EQ(g->Cell(CellProp::FontName, row1, 2).toString(), QStringLiteral("Miriam"));
    EXPECT_EQ(g->Cell(CellProp::FontSize, row1, 2).toDouble(), 16.0);
    EXPECT_TRUE(g->Cell(CellProp::FontUnderline, row1, 2).toBool());
    // Row 2 is the title of the group that holds style 1. The first click opens the group and the
    // next one, in another column, closes it.
    clickCell(w, 2, 2);
    EXPECT_TRUE(w.groupOpen(2));
    EXPECT_FALSE(g->RowHidden(row1));
    clickCell(w, 2, 0);
    EXPECT_FALSE(w.groupOpen(2));
    EXPECT_TRUE(g->RowHidden(row1));
}

// A change passes through three stages: choosing from the list alters only the grid, leaving the
// row copies it into gRecHgdrWin, and closing the window writes it to disk.
TEST_F(Fonts, RowChangesReachTheDiskWhenTheWindowCloses) {
    const int row = rowOf(6);
    {
        frmFonts w;
        auto* list = Child<QComboBox>(&w, "cboShonot");
        clickCell(w, row, 0);
        EXPECT_FALSE(list->isHidden());
        // The answer is queued first because cboShonotClick asks for the font while it runs.
        dialogs.answerFont(FontChoice{QStringLiteral("david"), 14, true, false});
        w.cboShonotClick(1);
        EXPECT_EQ(dialogs.fontRequests.back().name, QStringLiteral("Arial"));
        clickCell(w, row, 0);
        dialogs.answerColor(0x0000FF);
        w.cboShonotClick(2);
        clickCell(w, row, 0);
        w.cboShonotClick(4);   // underline on
        w.cboShonotClick(4);   // and off again
        EXPECT_EQ(w.sample(row).name, QStringLiteral("david"));   // the name as chosen
        EXPECT_EQ(storedYear().fontSize[5], 10.f);                // still in the grid only
        w.grid()->Select(row + 1, 2);                              // leaving the row: into memory
        EXPECT_EQ(gRecHgdrWin.fontSize[5], 14.f);
        EXPECT_EQ(storedYear().fontSize[5], 10.f);
        w.close();
    }
    // Underline was switched twice, so it ends as false, while name, size, colour and bold keep
    // the chosen values.
    const PrintStyle s = GetPrintStyle(storedYear(), 6);
    EXPECT_EQ(s, (PrintStyle{QStringLiteral("david"), 14, 0x0000FF, true, false, false}));
    // Checked after the window is destroyed, so closing and destruction together return to the
    // main menu exactly once.
    EXPECT_EQ(menus.back, 1);
}

// The underline exists only in the grid when the command for all names runs. The command writes
// the whole table at once, so it must take in the pending row first or that change would be lost.
TEST_F(Fonts, ChangingAllNamesKeepsTheRowChangesNotYetSaved) {
    const int row = rowOf(7);
    frmFonts w;
    clickCell(w, row, 0);
    w.cboShonotClick(4);   // underline on; the row is not left
    ui.answer(kMsgYes);
    dialogs.answerFont(FontChoice{QStringLiteral("Miriam"), 12, false, false});
    w.cmdChangeAllFontnameClick();
    const RecHgdrWin disk = storedYear();
    for (int n = 1; n <= kPrintStyleCount; ++n) EXPECT_EQ(GetPrintStyle(disk, n).name, QStringLiteral("Miriam")) << n;
    EXPECT_TRUE(GetPrintStyle(disk, 7).underline);
    EXPECT_EQ(w.sample(2).name, QStringLiteral("Miriam"));   // titles too
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("Miriam")));

    ui.answer(kMsgYes);
    dialogs.answerFont(FontChoice{QStringLiteral("Miriam"), 11, false, false});
    w.cmdChangeAllFontsizeClick();
    // Index 149 is style 150, the last one.
    EXPECT_EQ(storedYear().fontSize[149], 11.f);
    EXPECT_EQ(w.sample(2).size, 14.f);    // the titles keep theirs
    EXPECT_EQ(w.sample(row).size, 11.f);
    EXPECT_EQ(ui.lastText(), QStringLiteral("גודל הפונט שונה ל 11 לכל ההגדרות כפי שביקשת"));

    // No, or a cancelled dialog, changes nothing.
    ui.answer(kMsgNo);
    w.cmdChangeAllFontsizeClick();
    ui.answer(kMsgYes);
    w.cmdChangeAllFontsizeClick();   // no font answer queued: cancelled
    EXPECT_EQ(storedYear().fontSize[0], 11.f);
}

// The styles take 150 * (25 + 4 + 4 + 2 + 2 + 2) = 5850 bytes from offset 600, so they end at
// 6450. The '#' bytes on both sides must come back unchanged.
TEST_F(Fonts, MakingTheDefaultWritesOnlyTheStylesArea) {
    const QByteArray before = writeTemplate('#');
    frmFonts w;
    const int row = rowOf(3);
    clickCell(w, row, 0);
    w.cboShonotClick(3);   // bold off (it was off): still a change
    ui.answer(kMsgYes);
    w.cmdCopyToDefaultClick();
    const QByteArray after = file.drive().readFile(PrintStylesTemplatePath());
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.left(600), before.left(600));
    EXPECT_EQ(after.mid(6450), before.mid(6450));
    RecHgdrWin t;
    std::memcpy(static_cast<void*>(&t), after.constData(), sizeof t);
    EXPECT_EQ(GetPrintStyle(t, 3).name, QStringLiteral("Arial"));

    // A row restored in the same window takes the default as it was when the
    // window opened.
    clickCell(w, row, 1);
    EXPECT_EQ(GetPrintStyle(storedYear(), 3).name, QStringLiteral("T3"));
}

TEST_F(Fonts, RestoringTheWholeTableTakesTheTemplate) {
    writeTemplate(' ');
    frmFonts w;
    // Opened so that the check below can show the restore closing it again.
    clickCell(w, 2, 2);   // open the first group
    ui.answer(kMsgYes);
    w.cmdCopyFromDefaultClick();
    EXPECT_EQ(ui.beeps, 0);   // asked without a beep
    const RecHgdrWin disk = storedYear();
    // First, middle and last style, so a copy that stops early is noticed.
    for (int n : {1, 50, 150}) EXPECT_EQ(GetPrintStyle(disk, n).name, QStringLiteral("T%1").arg(n));
    EXPECT_FALSE(w.groupOpen(2));
    EXPECT_EQ(w.sample(rowOf(1)).name, QStringLiteral("T1"));
}

} // namespace

namespace {

// The window's pictures are read from the data folder through its checks: a
// link there (to a picture of the user's own outside it) is not read.
TEST_F(SettingsTest, AWindowsPictureWhoseNameIsALinkIsNotRead) {
    QTemporaryDir home;
    const QString hers = home.filePath(QStringLiteral("private.png"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(hers));
    const QString linked = file.drive().host(gRoot + QStringLiteral("linked.png"));
    ASSERT_TRUE(QFile::link(hers, linked));
    EXPECT_TRUE(SettingsFormPicture(QStringLiteral("linked.png")).isNull());
    // The same picture as an ordinary file is read at its full 40 by 30, which shows that the
    // empty result above comes from the link and not from the image.
    ASSERT_TRUE(QFile::copy(hers, file.drive().host(gRoot + QStringLiteral("own.png"))));
    EXPECT_EQ(SettingsFormPicture(QStringLiteral("own.png")).size(), QSize(40, 30));
}

} // namespace
