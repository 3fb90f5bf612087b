/*
 * Drives frmTezoogatIndex through ShowIndex and checks what it leaves in the globals. A test sets
 * gIndFormMode (2 to pick an account, 1 to look only) and hands show() a callback, which the modal
 * runner calls with the open dialog in place of a user. The choice comes back in
 * gChosenIndAccount, so it is checked again after show() returns, when gIndFormMode must be back
 * at 0.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>

#include "IndexFixture.h"
#include "masterdata/FormSupport.h"
#include "masterdata/frmKlitaIndex.h"
#include "masterdata/frmTezoogatIndex.h"
#include "support/ScriptedDialogs.h"

using namespace kem;
using namespace kem::test;

namespace {

class IndexViewer : public ::testing::Test, public IndexFixture {
protected:
    // The runner captures locals of show() by reference, so it must not stay installed once a test
    // is over.
    void TearDown() override { SetModalRunner(nullptr); }
    // Shows the viewer; `act` plays the user while it is open. Returns
    // whether the window was still open when `act` returned.
    bool show(const std::function<void(frmTezoogatIndex*)>& act) {
        // Stays false when ShowIndex opens no dialog, so a false result alone does not tell that
        // from a window closed by a pick.
        bool open = false;
        SetModalRunner([&](QDialog* d) {
            auto* w = qobject_cast<frmTezoogatIndex*>(d);
            act(w);
            open = w->isVisible();
            // A window the callback left open is closed here, after its state was taken, so that
            // the modal call can end.
            if (open) d->reject();
            return d->result();
        });
        frmTezoogatIndex::ShowIndex();
        return open;
    }
    static void clickRow(frmTezoogatIndex* w, int row) {
        // GridClick takes no row and works on the selected one, so the selection has to come
        // first.
        w->grid()->Select(row, kIndColName);
        w->GridClick();
    }
};

TEST_F(IndexViewer, APickHandsBackTheAccountAndClosesTheWindow) {
    writeIndex({IndAccount("1", "א"), IndAccount("2", "ב"), IndAccount("9", "ג")});
    gIndFormMode = 2;
    QString caption, shownType;
    const bool open = show([&](frmTezoogatIndex* w) {
        caption = w->windowTitle();
        EXPECT_EQ(w->grid()->Row(), kIndFixedRows);
        EXPECT_EQ(w->grid()->Cols(), 8);
        shownType = w->grid()->TextDisplay(kIndFixedRows + 2, kIndColType);
        EXPECT_EQ(w->grid()->TextDisplay(kIndFixedRows + 1, kIndColType), QStringLiteral("2-הוצאות"));
        clickRow(w, 2); // a caption row: nothing
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(gChosenIndAccount, 0);
        clickRow(w, kIndFixedRows + 1);
    });
    EXPECT_FALSE(open);
    EXPECT_EQ(caption, QStringLiteral("נא לחץ עם העכבר על שורה בטבלה לבחירת קוד"));
    EXPECT_EQ(shownType, QStringLiteral("9")); // a type without a list entry, as stored
    EXPECT_EQ(gChosenIndAccount, 2);
    EXPECT_EQ(gChosenIndType, 2);
    EXPECT_EQ(gIndFormMode, 0);
    EXPECT_FALSE(gIndPrintMode);
    EXPECT_TRUE(link.calls.contains(QStringLiteral("BackToMainMenu")));
}

// An empty index shows its starter row; asked for a choice, it has none to
// give: a message says where accounts are opened and no window opens.
TEST_F(IndexViewer, AnEmptyIndexShowsItsStarterRowAndGivesNoChoice) {
    gIndFormMode = 1;
    const bool open = show([&](frmTezoogatIndex* w) {
        ASSERT_EQ(w->grid()->Rows(), kIndFixedRows + 1);
        EXPECT_EQ(w->grid()->TextMatrix(kIndFixedRows, kIndColVat), QStringLiteral("17.00"));
    });
    EXPECT_TRUE(open);

    gIndFormMode = 2;
    // A leftover choice: it must become 0, or the caller would take the 7 for a fresh pick.
    gChosenIndAccount = 7;
    // show() returns false for a closed window too; a flag set in the callback proves that no
    // dialog came up.
    bool shown = false;
    show([&](frmTezoogatIndex*) { shown = true; });
    EXPECT_FALSE(shown);
    EXPECT_EQ(gChosenIndAccount, 0);
    EXPECT_EQ(gIndFormMode, 0);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("באינדכס הכנסות והוצאות אין עדיין אף חשבון לבחירה")));
}

// Mode 1 is for looking: a click leaves the window open and EditCell starts no editor. The earlier
// choice of 7 is cleared to 0 even so.
TEST_F(IndexViewer, DisplayModeNeitherPicksNorEdits) {
    writeIndex({IndAccount("1", "א")});
    gIndFormMode = 1;
    gChosenIndAccount = 7;
    gIndPrintMode = true;
    QString caption;
    const bool open = show([&](frmTezoogatIndex* w) {
        caption = w->windowTitle();
        EXPECT_FALSE(w->grid()->RowHidden(0));
        w->grid()->Select(kIndFixedRows, kIndColName);
        w->grid()->EditCell();
        EXPECT_FALSE(w->grid()->IsEditing());
        clickRow(w, kIndFixedRows);
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(caption, QStringLiteral("הצגת אינדכס הכנסות והוצאות"));
    EXPECT_EQ(gChosenIndAccount, 0);
    EXPECT_EQ(gIndFormMode, 0);
    EXPECT_FALSE(gIndPrintMode);
}

TEST_F(IndexViewer, TheButtonsScrollToTheFirstAndTheLastAccountsAndPrintTheGrid) {
    std::vector<RecInd> recs;
    // A hundred accounts make the grid taller than its viewport; with few rows the last one would
    // already show and the scroll buttons would prove nothing.
    for (int i = 1; i <= 100; ++i) recs.push_back(IndAccount("1", QString::number(i)));
    writeIndex(recs);
    gIndPrintMode = true;
    ScriptedDialogs dialogs;
    QTemporaryDir out;
    // The print dialog is answered with a PDF path in a temporary folder, so the test needs no
    // printer and leaves no file behind.
    dialogs.answerPrinter(out.filePath(QStringLiteral("index.pdf")));
    show([&](frmTezoogatIndex* w) {
        VsGrid* g = w->grid();
        const auto button = [w](const char* name) { return w->findChild<QPushButton*>(QString::fromLatin1(name)); };
        const auto lastRowShown = [g] {
            // A last row only partly scrolled into view counts as shown.
            return g->viewport()->rect().intersects(g->visualRect(g->gridModel()->index(g->Rows() - 1, 0)));
        };
        ASSERT_FALSE(lastRowShown());
        button("cmdSofIndex")->click();
        EXPECT_TRUE(lastRowShown());
        EXPECT_GT(g->TopRow(), kIndFixedRows);
        button("cmdStartIndex")->click();
        EXPECT_EQ(g->TopRow(), kIndFixedRows);
        EXPECT_FALSE(lastRowShown());
        ASSERT_TRUE(button("cmdPrint")->isVisible());
        button("cmdPrint")->click();
    });
    ASSERT_EQ(dialogs.printerRequests.size(), 1);
    EXPECT_EQ(dialogs.printerRequests[0], QPageLayout::Landscape);
    EXPECT_GE(gGridPrintCount, 2);
}

} // namespace
