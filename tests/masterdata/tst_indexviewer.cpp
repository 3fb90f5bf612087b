#include <gtest/gtest.h>

#include <functional>

#include <QDialog>

#include "IndexFixture.h"
#include "masterdata/FormSupport.h"
#include "masterdata/frmKlitaIndex.h"
#include "masterdata/frmTezoogatIndex.h"

using namespace kem;
using namespace kem::test;

namespace {

class IndexViewer : public ::testing::Test, public IndexFixture {
protected:
    void TearDown() override { SetModalRunner(nullptr); }
    // Shows the viewer; `act` plays the user while it is open. Returns
    // whether the window was still open when `act` returned.
    bool show(const std::function<void(frmTezoogatIndex*)>& act) {
        bool open = false;
        SetModalRunner([&](QDialog* d) {
            auto* w = qobject_cast<frmTezoogatIndex*>(d);
            act(w);
            open = w->isVisible();
            if (open) d->reject();
            return d->result();
        });
        frmTezoogatIndex::ShowIndex();
        return open;
    }
    static void clickRow(frmTezoogatIndex* w, int row) {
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

TEST_F(IndexViewer, AnEmptyIndexOffersItsStarterRow) {
    gIndFormMode = 2;
    show([&](frmTezoogatIndex* w) {
        ASSERT_EQ(w->grid()->Rows(), kIndFixedRows + 1);
        EXPECT_EQ(w->grid()->TextMatrix(kIndFixedRows, kIndColVat), QStringLiteral("17.00"));
        clickRow(w, kIndFixedRows);
    });
    EXPECT_EQ(gChosenIndAccount, 1);
}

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

} // namespace
