// The settings grids as windows: income account keys, short details and
// catalogue numbers, in their edit and pick modes.
#include <cstring>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>

#include "SettingsFixture.h"
#include "platform/FileSystem.h"
#include "platform/GridTestUtil.h"
#include "settings/frmMisparRishon.h"
#include "settings/settingsgridforms.h"
#include "settings/settingsgrids.h"
#include "masterdata/frmTezoogatIndex.h"
#include "masterdata/indexglobals.h"
#include "masterdata/IndexGrid.h"
#include "shared/kltfiles.h"
#include "shared/sysaccounts.h"

using namespace kem;
using namespace kem::test;

namespace {

class GridForms : public SettingsTest {
protected:
    // Types the text into row, col through the cell editor.
    static void edit(VsGrid& g, int row, int col, const QString& text) {
        g.Select(row, col);
        g.EditCell();
        ASSERT_TRUE(g.IsEditing());
        g.setEditText(text);
        ASSERT_TRUE(g.FinishEditing());
    }
    // The year's index with accounts of these keys, numbered from 1.
    static void indexAccounts(const QStringList& keys) {
        OpenFileInd();
        for (int i = 0; i < keys.size(); ++i) {
            RecInd r{};
            std::memset(static_cast<void*>(&r), ' ', sizeof r);
            r.type.set(QStringLiteral("1"));
            r.key.set(keys[i]);
            r.name.set(QStringLiteral("הכנסות ") + keys[i]);
            gIndFile.write(i + 1, r);
        }
        OpenFileInd();
    }
    RecKtl ktl(int n) const {
        RecKtl r{};
        gKtlFile.read(n, r);
        return r;
    }
};

TEST_F(GridForms, IncomeKeysWriteEachEditIntoItsRecord) {
    blankKdd();
    indexAccounts({QStringLiteral("4000")});
    RecKdd r3 = BlankRecord<RecKdd>();
    r3.name.set(QStringLiteral("מכירות"));
    r3.interfaceAccount.set(QStringLiteral("IF-1"));
    gKddFile.write(3, r3);
    {
        frmHagdarotHachnasot w;
        VsGrid* g = w.grid();
        ASSERT_EQ(g->objectName(), QStringLiteral("vsH"));
        EXPECT_FALSE(w.pickGrid()->isVisibleTo(&w));
        EXPECT_EQ(g->Row(), 1);
        EXPECT_EQ(g->Col(), 1);
        g->Select(5, 0);  // the number column is passed over
        EXPECT_EQ(g->Col(), 1);

        edit(*g, 3, 1, QString(35, QChar(u'ש')));  // the editor takes 30
        EXPECT_EQ(kdd(3).name.str(), QString(30, QChar(u'ש')));
        edit(*g, 3, 3, QStringLiteral("4000"));
        edit(*g, 3, 4, QStringLiteral("ABCDEFGHIJKL"));
        showGrid(*g);
        g->Select(3, 2);
        press(*g, Qt::Key_Space, QStringLiteral(" "));
        EXPECT_EQ(recordBytes(gMismachPath + QStringLiteral("kdd"), 1024, 3).mid(77, 1), QByteArray("1"));
        press(*g, Qt::Key_Space, QStringLiteral(" "));
        EXPECT_EQ(recordBytes(gMismachPath + QStringLiteral("kdd"), 1024, 3).mid(77, 1), QByteArray("2"));

        const RecKdd after = kdd(3);
        EXPECT_EQ(after.indKey.trimmed(), QStringLiteral("4000"));
        EXPECT_EQ(after.doubleEntryKey.str(), QStringLiteral("ABCDEFGHIJ"));
        EXPECT_EQ(after.interfaceAccount.trimmed(), QStringLiteral("IF-1"));  // the other bytes as read
        EXPECT_TRUE(gDirty);
        EXPECT_FALSE(FileExists(gGridFileGh));
        w.reject();
    }
    // Closed after a change: the pick list's grid file holds the table.
    VsGridModel gh;
    ASSERT_TRUE(gh.loadFile(gIndPath + QStringLiteral("gh")));
    EXPECT_EQ(gh.text(3, 3), QStringLiteral("4000"));
}

// On a new file the index holds no account yet: choosing one from it says
// so and where accounts are opened, and opens no list of nothing.
TEST_F(GridForms, AChoiceFromAnEmptyIndexSaysWhereItsAccountsAreOpened) {
    blankKdd();
    indexAccounts({});
    frmHagdarotHachnasot w;
    VsGrid* g = w.grid();
    {
        ScriptedModals modals;  // no window may open
        ui.answer(kMsgYes);     // choose from the index
        g->Select(1, 3);
        g->EditCell();
        g->setEditText(QStringLiteral("1"));
        g->FinishEditing();
    }
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("באינדכס הכנסות והוצאות אין עדיין אף חשבון")))
        << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("קליטה ודוחות שונים - אינדכס הכנסות והוצאות")));
    EXPECT_EQ(gIndFormMode, 0);
    EXPECT_EQ(gChosenIndAccount, 0);
    EXPECT_TRUE(kdd(1).indKey.trimmed().isEmpty());
    w.reject();
}

// A key typed as an account's number, or any key no account carries, is
// refused and nothing is made for it; the account can be chosen from the
// index instead.
TEST_F(GridForms, AnIncomeKeyMustNameAnAccountOfTheIndex) {
    blankKdd();
    indexAccounts({QStringLiteral("שרות"), QStringLiteral("מכר")});
    const QByteArray index = file.drive().readFile(gIndPath + QStringLiteral("ind"));
    frmHagdarotHachnasot w;
    VsGrid* g = w.grid();
    const auto chooseSecond = [](QDialog* d) {
        auto* viewer = qobject_cast<frmTezoogatIndex*>(d);
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(gIndFormMode, 2);
        viewer->grid()->Select(kIndFixedRows + 1, 0);
        viewer->GridClick();
    };
    for (const QString& typed : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("שרות1")}) {
        g->Select(1, 3);
        g->EditCell();
        g->setEditText(typed);
        ui.shown.clear();
        EXPECT_FALSE(g->FinishEditing()) << typed.toStdString(); // No, the default
        ASSERT_EQ(ui.shown.size(), 1);
        EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("אין באינדכס הכנסות והוצאות חשבון שהקוד שלו ") + typed +
                                             QStringLiteral("\r\n")))
            << ui.lastText().toStdString();
        EXPECT_EQ(ui.shown.back().buttons, MsgButtons::YesNo);
        EXPECT_TRUE(g->IsEditing()); // the user stays in the cell
        g->FinishEditing(true);      // Esc
        EXPECT_TRUE(kdd(1).indKey.trimmed().isEmpty());
    }
    EXPECT_EQ(ui.beeps, 3);

    // Yes: the account is chosen from the index.
    {
        ScriptedModals modals;
        modals.expect(QStringLiteral("frmTezoogatIndex"), chooseSecond);
        ui.answer(kMsgYes);
        g->Select(5, 3);
        g->EditCell();
        g->setEditText(QStringLiteral("2"));
        g->FinishEditing();
    }
    EXPECT_FALSE(g->IsEditing());
    EXPECT_EQ(g->TextMatrix(5, 3), QStringLiteral("מכר"));
    EXPECT_EQ(kdd(5).indKey.trimmed(), QStringLiteral("מכר"));

    // The key of an account, the deposit key and an empty key are taken.
    edit(*g, 1, 3, QStringLiteral(" שרות"));
    EXPECT_EQ(kdd(1).indKey.trimmed(), QStringLiteral("שרות"));
    edit(*g, 2, 3, QStringLiteral("פקדון"));
    EXPECT_EQ(kdd(2).indKey.trimmed(), QStringLiteral("פקדון"));
    edit(*g, 4, 3, QStringLiteral("שרות"));
    edit(*g, 4, 3, QString());
    EXPECT_TRUE(kdd(4).indKey.trimmed().isEmpty());

    // A double-click on the key chooses the account from the index.
    {
        ScriptedModals modals;
        modals.expect(QStringLiteral("frmTezoogatIndex"), chooseSecond);
        g->Select(3, 3);
        emit g->DblClick();
    }
    EXPECT_EQ(g->TextMatrix(3, 3), QStringLiteral("מכר"));
    EXPECT_EQ(kdd(3).indKey.trimmed(), QStringLiteral("מכר"));
    EXPECT_EQ(menus.hide, 2); // the menus the viewer gave back are hidden again
    w.reject();
    EXPECT_EQ(file.drive().readFile(gIndPath + QStringLiteral("ind")), index);

    // The journal's link of the codes makes no account named after a code:
    // only the deposit account the system keeps.
    gHafakaOn = true;
    LinkKodimToIndex();
    gHafakaOn = false;
    EXPECT_EQ(gIndFile.count(), 3);
    RecInd third{};
    gIndFile.read(3, third);
    EXPECT_EQ(third.key.trimmed(), QStringLiteral("פקדון"));
    EXPECT_EQ(gKddToInd[1], 1);
    EXPECT_EQ(gKddToInd[3], 2);
}

TEST_F(GridForms, IncomeKeysClosedWithoutAnEditLeaveTheGridFile) {
    blankKdd();
    { frmHagdarotHachnasot w; w.reject(); }
    EXPECT_FALSE(FileExists(gGridFileGh));
}

TEST_F(GridForms, DoubleEntryKeysModeReachesOnlyItsColumn) {
    blankKdd();
    gChooseForKfula = true;
    frmHagdarotHachnasot w;
    EXPECT_TRUE(w.kfulaMode());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("עדכון מפתחות חשבונות הכנסות של הנה'ח כפולה"));
    EXPECT_FALSE(Child<QPushButton>(&w, "cmdNext")->isHidden());
    VsGrid* g = w.grid();
    g->Select(6, 1);
    EXPECT_EQ(g->Row(), 6);
    EXPECT_EQ(g->Col(), 4);
    edit(*g, 6, 4, QStringLiteral("K-6"));
    EXPECT_EQ(kdd(6).doubleEntryKey.trimmed(), QStringLiteral("K-6"));
    Child<QPushButton>(&w, "cmdNext")->click();
    EXPECT_FALSE(gChooseForKfula);
    EXPECT_TRUE(FileExists(gGridFileGh));
}

TEST_F(GridForms, IncomeCodePickerReturnsTheCodeAndName) {
    blankKdd();
    RecKdd r = BlankRecord<RecKdd>();
    r.name.set(QStringLiteral("  ייעוץ  "));
    gKddFile.write(12, r);
    CreateGridFileGh();
    gHachnasotFromHafaka = true;
    frmHagdarotHachnasot w;
    ASSERT_TRUE(w.pickMode());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("חשבונות הכנסות לצורך בחירת חשבון הכנסה"));
    EXPECT_FALSE(Child<QLabel>(&w, "lblT")->isHidden());
    w.show();
    VsGrid* pick = w.pickGrid();
    click(*pick, 0, 1);   // the heading row
    click(*pick, 4, 1);   // a code without a name
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(gCurKod, 0);
    click(*pick, 12, 0);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(gCurKod, 12);
    EXPECT_EQ(gPickedText, QStringLiteral("ייעוץ"));
    EXPECT_FALSE(gHachnasotFromHafaka);
}

TEST_F(GridForms, ShortDetailsForCode99GrowTheFile) {
    blankKdd();
    RecKdd r5 = BlankRecord<RecKdd>();
    r5.name.set(QStringLiteral("שם"));
    r5.vatFlag.set(QStringLiteral("1"));
    gKddFile.write(5, r5);
    {
        frmHagdarotPratimMekuzarim w;
        VsGrid* g = w.grid();
        ASSERT_EQ(g->Rows(), 100);
        edit(*g, 99, 1, QString(20, QChar(u'פ')));  // the editor takes 15
        edit(*g, 5, 1, QStringLiteral("שירות"));
        w.reject();
    }
    EXPECT_EQ(gKddFile.count(), 99);
    EXPECT_EQ(kdd(99).shortDetails.str(), QString(15, QChar(u'פ')));
    EXPECT_EQ(recordBytes(gMismachPath + QStringLiteral("kdd"), 1024, 98), QByteArray(1024, ' '));
    EXPECT_TRUE(kdd(99).name.isBlank());
    const RecKdd five = kdd(5);
    EXPECT_EQ(five.shortDetails.trimmed(), QStringLiteral("שירות"));
    EXPECT_EQ(five.name.trimmed(), QStringLiteral("שם"));
    EXPECT_EQ(five.vatFlag.str(), QStringLiteral("1"));

    // The picker shows the table as it was closed.
    gPratimFromHafaka = true;
    frmHagdarotPratimMekuzarim p;
    p.show();
    click(*p.pickGrid(), 7, 1);  // empty text
    EXPECT_EQ(gPratimCode, 0);
    click(*p.pickGrid(), 99, 1);
    EXPECT_EQ(gPratimCode, 99);
    EXPECT_EQ(gPickedPratimText, QString(15, QChar(u'פ')));
    EXPECT_FALSE(gPratimFromHafaka);
}

TEST_F(GridForms, CatalogueStoresItemsAndMovesOnWithEnter) {
    gKtlFile.open(gIndPath + QStringLiteral("ktl"), 256);
    RecKtl seven{};
    seven.incomeCode = 2;
    seven.pratimCode = 3;
    gKtlFile.write(7, seven);
    {
        frmHagdarotKtl w;
        VsGrid* g = w.grid();
        ASSERT_EQ(g->Rows(), 1000);
        edit(*g, 7, 4, QStringLiteral("117.5"));
        const QByteArray rec = recordBytes(gIndPath + QStringLiteral("ktl"), 256, 7);
        double amount = 0;
        std::memcpy(&amount, rec.constData() + 44, 8);
        EXPECT_EQ(amount, 117.5);
        EXPECT_EQ(ktl(7).incomeCode, 2);
        EXPECT_EQ(ktl(7).pratimCode, 3);

        edit(*g, 8, 1, QStringLiteral("3.6"));   // nearest whole number
        edit(*g, 8, 2, QStringLiteral("2.5"));   // a half to the even one
        edit(*g, 8, 3, QString(50, QChar(u'ד')));
        EXPECT_EQ(ktl(8).incomeCode, 4);
        EXPECT_EQ(ktl(8).pratimCode, 2);
        EXPECT_EQ(ktl(8).details.str(), QString(40, QChar(u'ד')));
        EXPECT_EQ(g->TextMatrix(8, 3).size(), 50);

        g->Select(10, 4);
        w.MoveToNextKtlCell();
        EXPECT_EQ(g->Row(), 11);
        EXPECT_EQ(g->Col(), 1);
        w.MoveToNextKtlCell();
        EXPECT_EQ(g->Col(), 2);
        g->Select(999, 4);
        w.MoveToNextKtlCell();
        EXPECT_EQ(g->Row(), 999);
        EXPECT_EQ(g->Col(), 4);

        // Enter, in the grid and in the cell's editor.
        showGrid(*g);
        g->Select(20, 4);
        press(*g, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(g->Row(), 21);
        EXPECT_EQ(g->Col(), 1);
        g->EditCell();
        g->setEditText(QStringLiteral("5"));
        press(*g, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_FALSE(g->IsEditing());
        EXPECT_EQ(ktl(21).incomeCode, 5);
        EXPECT_EQ(g->Col(), 2);
        w.reject();
    }
    // The picker hands back the item as its grid file holds it.
    gKtlFromHafaka = true;
    frmHagdarotKtl p;
    p.show();
    click(*p.pickGrid(), 9, 1);  // never written: codes 0
    EXPECT_EQ(gPickedKtlNumber, 0);
    click(*p.pickGrid(), 8, 1);
    EXPECT_EQ(gPickedKtlNumber, 8);
    EXPECT_EQ(gCurKod, 4);
    EXPECT_EQ(gPratimCode, 2);
    EXPECT_EQ(gPickedText, QString(50, QChar(u'ד')));
    EXPECT_EQ(gPickedKtlAmount, 0.0);
    EXPECT_FALSE(gKtlFromHafaka);
}

TEST_F(GridForms, FirstSetupModeOnlyWritesTheGridFile) {
    blankKdd();
    gHachnasotSetup = true;
    test::ScriptedModals none;  // no window may be shown
    frmHagdarotHachnasot::ShowHachnasot();
    gHachnasotSetup = false;
    EXPECT_TRUE(FileExists(gGridFileGh));
}

// The settings windows close on F10, as every work window does, and on Esc,
// as dialogs do, from where the focus is when they open: the list of kinds,
// the grid.
TEST_F(GridForms, F10AndEscCloseTheSettingsWindows) {
    blankKdd();
    const struct {
        const char* window;
        void (*open)();
    } windows[] = {{"frmMisparRishon", &frmMisparRishon::ShowMisparRishon},
                   {"frmHagdarotHachnasot", &frmHagdarotHachnasot::ShowHachnasot},
                   {"frmHagdarotPratimMekuzarim", &frmHagdarotPratimMekuzarim::ShowPratimMekuzarim},
                   {"frmHagdarotKtl", &frmHagdarotKtl::ShowKtl}};
    for (const auto& w : windows) {
        for (const auto& [key, text] : {std::pair{Qt::Key_F10, QString()}, std::pair{Qt::Key_Escape, QStringLiteral("\x1b")}}) {
            const std::string what = std::string(w.window) + (key == Qt::Key_F10 ? " F10" : " Esc");
            QString focused;
            bool open = true;
            {
                ScriptedModals modals;
                modals.expect(QString::fromLatin1(w.window), [&](QDialog* d) {
                    d->activateWindow();
                    QApplication::processEvents();
                    QWidget* at = d->focusWidget() ? d->focusWidget() : d;
                    focused = at->objectName();
                    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
                    QApplication::sendEvent(at, &down);
                    QApplication::processEvents();
                    open = d->isVisible();
                });
                w.open();
            }
            EXPECT_FALSE(open) << what << " in " << focused.toStdString();
        }
    }
}

// Enter walks the income keys and the short details as it walks the
// catalogue: what was typed is stored, and the cursor goes to the next
// column the user can reach, from the last one to the next row's first.
TEST_F(GridForms, EnterMovesOnInTheIncomeKeysAndTheShortDetails) {
    blankKdd();
    indexAccounts({QStringLiteral("4000")});
    {
        frmHagdarotHachnasot w;
        VsGrid* g = w.grid();
        showGrid(*g);
        g->Select(3, 1);
        type(*g, QStringLiteral("מכירות"));
        ASSERT_TRUE(g->IsEditing());
        press(*g, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_FALSE(g->IsEditing());
        EXPECT_EQ(kdd(3).name.trimmed(), QStringLiteral("מכירות"));
        EXPECT_EQ(g->Col(), 2);
        press(*g, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(g->Col(), 3);
        type(*g, QStringLiteral("4000"));
        press(*g, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(kdd(3).indKey.trimmed(), QStringLiteral("4000"));
        EXPECT_EQ(g->Col(), 4);
        press(*g, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(g->Row(), 4);
        EXPECT_EQ(g->Col(), 1) << "the last column goes on to the next row";
        w.reject();
    }
    {
        frmHagdarotPratimMekuzarim w;
        VsGrid* g = w.grid();
        showGrid(*g);
        g->Select(5, 1);
        type(*g, QStringLiteral("שיעור"));
        press(*g, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(kdd(5).shortDetails.trimmed(), QStringLiteral("שיעור"));
        EXPECT_EQ(g->Row(), 6);
        EXPECT_EQ(g->Col(), 1);
        type(*g, QStringLiteral("ייעוץ"));
        press(*g, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(kdd(6).shortDetails.trimmed(), QStringLiteral("ייעוץ"));
        EXPECT_EQ(g->Row(), 7);
        g->Select(99, 1);
        press(*g, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(g->Row(), 99) << "the last row keeps the cursor";
        w.reject();
    }
    {
        gChooseForKfula = true;
        frmHagdarotHachnasot w;
        VsGrid* g = w.grid();
        showGrid(*g);
        g->Select(6, 4);
        press(*g, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(g->Row(), 7);
        EXPECT_EQ(g->Col(), 4) << "the double-entry keys keep their column";
        w.reject();
    }
}

// Ctrl+V on a cell of a settings grid that is not being edited pastes into
// it as typing would, and the edit is stored like a typed one: an income
// code's name, a short title.
TEST_F(GridForms, APasteOnAGridCellIsStoredAsTyped) {
    blankKdd();
    const struct {
        bool pratim;
        int row;
        const char* pasted;
    } cases[] = {{false, 5, "שכר טרחה"}, {true, 7, "ייעוץ"}};
    for (const auto& c : cases) {
        std::unique_ptr<frmSettingsGrid> w;
        if (c.pratim)
            w = std::make_unique<frmHagdarotPratimMekuzarim>();
        else
            w = std::make_unique<frmHagdarotHachnasot>();
        VsGrid* g = w->grid();
        showGrid(*g);
        g->Select(c.row, 1);
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        press(*g, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        ASSERT_TRUE(g->IsEditing()) << c.pasted;
        press(*g, Qt::Key_Return, QStringLiteral("\r"));
        const RecKdd r = kdd(c.row);
        EXPECT_EQ(c.pratim ? r.shortDetails.trimmed() : r.name.trimmed(), QString::fromUtf8(c.pasted));
        w->reject();
    }
}

} // namespace
