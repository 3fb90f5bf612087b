// The grid's events: moves (the program's and the user's), editing, keys,
// the mouse, header sorting.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QThread>
#include <QVBoxLayout>

#include "platform/GridTestUtil.h"
#include "platform/Twips.h"
#include "platform/TypedText.h"
#include "platform/VbKeys.h"

using namespace kem;
using kem::test::click;
using kem::test::press;
using kem::test::type;

namespace {

struct GridFixture : ::testing::Test {
    VsGrid g;
    QStringList log;
    void SetUp() override {
        test::fillGrid(g, 6, 4, 1);
        test::showGrid(g);
        QObject::connect(&g, &VsGrid::BeforeRowColChange, [this](int r0, int c0, int r1, int c1, bool&) {
            log << QStringLiteral("before %1,%2>%3,%4").arg(r0).arg(c0).arg(r1).arg(c1);
        });
        QObject::connect(&g, &VsGrid::LeaveCell, [this] { log << QStringLiteral("leave"); });
        QObject::connect(&g, &VsGrid::EnterCell, [this] { log << QStringLiteral("enter"); });
        QObject::connect(&g, &VsGrid::AfterRowColChange, [this](int r0, int c0, int r1, int c1) {
            log << QStringLiteral("after %1,%2>%3,%4").arg(r0).arg(c0).arg(r1).arg(c1);
        });
    }
};

} // namespace

TEST_F(GridFixture, MovesFireInOrderForProgramAndUser) {
    ASSERT_EQ(g.Row(), 1);
    ASSERT_EQ(g.Col(), 0);
    g.setRow(3);
    EXPECT_EQ(log, (QStringList{"before 1,0>3,0", "leave", "enter", "after 1,0>3,0"}));
    log.clear();
    press(g, Qt::Key_Down);
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(log.value(0), QStringLiteral("before 3,0>4,0"));
    log.clear();
    click(g, 2, 1);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(log.value(3), QStringLiteral("after 4,0>2,1"));
    log.clear();
    g.setRow(2); // no move: no events
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(GridFixture, CancelledRowChangeKeepsTheCell) {
    QObject::connect(&g, &VsGrid::BeforeRowColChange, [](int r0, int, int r1, int, bool& cancel) {
        cancel = r1 != r0; // only moves within a row
    });
    g.setRow(3);
    EXPECT_EQ(g.Row(), 1);
    press(g, Qt::Key_Down);
    click(g, 4, 2);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 0);
    EXPECT_FALSE(log.contains(QStringLiteral("enter")));
    g.setCol(2);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.gridModel()->index(1, 2), g.currentIndex());
}

// A handler that fails (a save whose write failed) leaves the grid as the
// move or the edit found it, and the next try runs every handler again.
TEST_F(GridFixture, AHandlerThatThrowsLeavesTheGridWorking) {
    struct Failure {};
    int failures = 1;
    const auto failOnce = [&] {
        if (failures > 0) {
            --failures;
            throw Failure{};
        }
    };
    for (const char* where : {"before", "enter", "after"}) {
        SCOPED_TRACE(where);
        g.Select(1, 0);
        failures = 1;
        const QString w = QString::fromLatin1(where);
        QMetaObject::Connection c =
            w == "before" ? QObject::connect(&g, &VsGrid::BeforeRowColChange, [&](int, int, int, int, bool&) { failOnce(); })
            : w == "enter" ? QObject::connect(&g, &VsGrid::EnterCell, [&] { failOnce(); })
                           : QObject::connect(&g, &VsGrid::AfterRowColChange, [&](int, int, int, int) { failOnce(); });
        EXPECT_THROW(g.Select(3, 2), Failure);
        EXPECT_EQ(g.Row(), 1);
        EXPECT_EQ(g.Col(), 0);
        EXPECT_EQ(g.currentIndex(), g.gridModel()->index(1, 0));
        log.clear();
        press(g, Qt::Key_Down);
        EXPECT_EQ(log, (QStringList{"before 1,0>2,0", "leave", "enter", "after 1,0>2,0"}));
        EXPECT_EQ(g.Row(), 2);
        QObject::disconnect(c);
    }

    // An edit refused by a failing handler opens at the next try, and its
    // check runs again.
    g.setEditable(GridEditable::KeyboardMouse);
    failures = 1;
    QObject::connect(&g, &VsGrid::BeforeEdit, [&](int, int, bool&) { failOnce(); });
    EXPECT_THROW(g.EditCell(), Failure);
    EXPECT_FALSE(g.IsEditing());
    g.EditCell();
    EXPECT_TRUE(g.IsEditing());
    int validations = 0;
    failures = 1;
    QObject::connect(&g, &VsGrid::ValidateEdit, [&](int, int, bool&) {
        ++validations;
        failOnce();
    });
    g.setEditText(QStringLiteral("new"));
    EXPECT_THROW(g.FinishEditing(), Failure);
    EXPECT_TRUE(g.FinishEditing());
    EXPECT_EQ(validations, 2);
    EXPECT_FALSE(g.IsEditing());
    EXPECT_EQ(g.TextMatrix(2, 0), QStringLiteral("new"));
}

TEST_F(GridFixture, MovesInsideMoveHandlersFireNoEvents) {
    // The enter-cell handler puts the cursor elsewhere itself, as windows do:
    // no nested move events, and the after-move event tells where it ended.
    int befores = 0;
    QObject::connect(&g, &VsGrid::BeforeRowColChange, [&](int, int, int, int, bool&) { ++befores; });
    QObject::connect(&g, &VsGrid::EnterCell, [&] {
        if (g.Col() == 0) g.setCol(2);
    });
    QObject::connect(&g, &VsGrid::AfterRowColChange, [&](int, int, int r1, int) {
        if (r1 == 3) g.setRow(4); // also no events
    });
    g.setRow(3);
    EXPECT_EQ(befores, 1);
    EXPECT_EQ(log, (QStringList{"before 1,0>3,0", "leave", "enter", "after 1,0>3,2"}));
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(g.Col(), 2);

    // A move from a key handler is a program move like any other.
    befores = 0;
    QObject::connect(&g, &VsGrid::KeyPress, [&](int& key) {
        if (key == kKeyReturn) {
            g.setRow(g.Row() + 1);
            key = 0;
        }
    });
    press(g, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(g.Row(), 5);
    EXPECT_EQ(befores, 1);
}

TEST_F(GridFixture, KeyFilterInTheEditorDropsLetters) {
    g.setEditable(GridEditable::KeyboardMouse);
    int keyPresses = 0, afterEdits = 0;
    QObject::connect(&g, &VsGrid::KeyPress, [&](int&) { ++keyPresses; });
    QObject::connect(&g, &VsGrid::KeyPressEdit, [](int, int, int& key) {
        const bool digit = key >= '0' && key <= '9';
        if (!digit && key != kKeyBack && key != kKeyReturn && key != '-' && key != '.') key = 0;
    });
    QObject::connect(&g, &VsGrid::AfterEdit, [&](int r, int c) {
        ++afterEdits;
        EXPECT_EQ(r, 1);
        EXPECT_EQ(c, 0);
    });
    // The first key starts the edit and goes through the editor's filter too.
    type(g, QStringLiteral("a1b-2.5ש"));
    ASSERT_TRUE(g.IsEditing());
    EXPECT_EQ(g.EditText(), QStringLiteral("1-2.5"));
    EXPECT_EQ(keyPresses, 1);
    press(g, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_FALSE(g.IsEditing());
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("1-2.5"));
    EXPECT_EQ(afterEdits, 1);
}

TEST_F(GridFixture, BeforeEditSetsLimitOrRefuses) {
    g.setEditable(GridEditable::Keyboard);
    QObject::connect(&g, &VsGrid::BeforeEdit, [&](int, int c, bool& cancel) {
        if (c == 1) cancel = true;
        g.setEditMaxLength(c == 0 ? 3 : 0);
    });
    type(g, QStringLiteral("12345"));
    press(g, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("123"));
    g.setCol(1);
    type(g, QStringLiteral("9"));
    EXPECT_FALSE(g.IsEditing());
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("r1c1"));
    // Escape drops an edit.
    g.setCol(2);
    type(g, QStringLiteral("77"));
    press(g, Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("r1c2"));
}

// A cell's limit is felt where it is reached: a key typed into a full
// editor is refused with the note of the limit (it was dropped without a
// word, and the text the user thought typed went short onto documents); a
// pasted text longer than the room is refused whole; a character no code
// page 1255 field keeps is refused typed or pasted.
TEST_F(GridFixture, AFullCellSaysItsLimitAndTakesNoTextBeyondIt) {
    g.setEditable(GridEditable::Keyboard);
    QObject::connect(&g, &VsGrid::BeforeEdit, [&](int, int, bool&) { g.setEditMaxLength(5); });
    const auto hideNote = [&] {
        if (auto* n = g.findChild<QLabel*>(QStringLiteral("editHint"))) n->hide();
    };
    g.Select(1, 0);
    type(g, QStringLiteral("1234"));
    EXPECT_EQ(g.EditHint(), QString());
    type(g, QStringLiteral("56"));
    EXPECT_EQ(g.EditText(), QStringLiteral("12345"));
    EXPECT_EQ(g.EditHint(), QStringLiteral("בתא זה עד 5 תווים"));
    press(g, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("12345"));

    const struct {
        bool open;   // pasted into an open editor holding "ab", else on the cell
        const char *pasted, *after, *note;
    } cases[] = {
        {true, "cde", "abcde", ""},
        {true, "cdef", "ab", "ההדבקה לא נקלטה: בתא זה עד 5 תווים"},
        {true, "cع", "ab", "ההדבקה לא נקלטה: התו \"ع\" אינו מתקבל בתא זה"},
        {false, "123456", "r1c1", "ההדבקה לא נקלטה: בתא זה עד 5 תווים"},
        {false, "12345", "12345", ""},
    };
    for (const auto& c : cases) {
        hideNote();
        g.setTextMatrix(1, 1, QStringLiteral("r1c1"));
        g.Select(1, 1);
        if (c.open) {
            g.EditCell();
            g.setEditText(QStringLiteral("ab"));
        }
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        press(g, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        if (*c.note) {
            EXPECT_EQ(g.EditHint(), QString::fromUtf8(c.note)) << c.pasted;
        }
        if (g.IsEditing()) press(g, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(g.TextMatrix(1, 1), QString::fromUtf8(c.after)) << c.pasted;
    }
    hideNote();
    g.Select(1, 2);
    type(g, QStringLiteral("aع"));
    EXPECT_EQ(g.EditText(), QStringLiteral("a"));
    EXPECT_EQ(g.EditHint(), QStringLiteral("התו \"ع\" אינו מתקבל בתא זה"));
    press(g, Qt::Key_Escape, QStringLiteral("\x1b"));
}

TEST_F(GridFixture, ValidateEditHoldsTheCursorInACellBeingEdited) {
    g.setEditable(GridEditable::Keyboard);
    bool refuse = true;
    QObject::connect(&g, &VsGrid::ValidateEdit, [&](int, int, bool& cancel) { cancel = refuse; });
    type(g, QStringLiteral("5"));
    g.setRow(4); // the program's move waits on the edit
    EXPECT_EQ(g.Row(), 1);
    EXPECT_TRUE(g.IsEditing());
    refuse = false;
    log.clear();
    g.setRow(4);
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("5"));
    EXPECT_EQ(log.first(), QStringLiteral("before 1,0>4,0"));
}

TEST_F(GridFixture, KeyDownCanDropOrChangeKeys) {
    QList<int> downs;
    QObject::connect(&g, &VsGrid::KeyDown, [&](int& key, int shift) {
        downs << key;
        if (key == kKeyDown) key = 0;
        if (key == kKeyF3 && shift == 0) key = kKeyRight;
    });
    press(g, Qt::Key_Down);
    EXPECT_EQ(g.Row(), 1);
    g.setCol(1);
    press(g, Qt::Key_F3);
    EXPECT_EQ(g.Col(), g.isRightToLeft() ? 0 : 2); // "right" is towards column 0 in a right-to-left grid
    press(g, Qt::Key_Y, QStringLiteral("\x19"), Qt::ControlModifier);
    EXPECT_EQ(downs, (QList<int>{kKeyDown, kKeyF3, 'Y'}));
    // A Hebrew letter reports the key it lies on.
    QKeyEvent tet(QEvent::KeyPress, 0x05D8, Qt::ControlModifier, QString());
    EXPECT_EQ(VbKeyCode(&tet), 'Y');
}

TEST_F(GridFixture, ListMaskAndCheckCells) {
    g.setEditable(GridEditable::KeyboardMouse);
    g.setColComboList(1, QStringLiteral("#0;|#1;ח|#2;ז"));
    g.setColEditMask(2, QStringLiteral("##/##/####"));
    g.setCell(CellProp::Checked, 1, 3, int(CellCheck::Unchecked));

    g.setCol(1);
    g.EditCell();
    auto* cb = qobject_cast<QComboBox*>(g.EditWindow());
    ASSERT_NE(cb, nullptr);
    cb->setCurrentIndex(2);
    press(g, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("2")); // the item's value
    EXPECT_EQ(g.TextDisplay(1, 1), QStringLiteral("ז"));

    g.setCol(2);
    type(g, QStringLiteral("1512"));
    EXPECT_EQ(g.EditText(), QStringLiteral("15/12/____"));
    press(g, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("15/12/    ")); // empty places stored as blanks

    int afterEdits = 0;
    QObject::connect(&g, &VsGrid::AfterEdit, [&](int, int) { ++afterEdits; });
    g.setCol(3);
    press(g, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(g.Cell(CellProp::Checked, 1, 3).toInt(), int(CellCheck::Checked));
    click(g, 1, 3);
    EXPECT_EQ(g.Cell(CellProp::Checked, 1, 3).toInt(), int(CellCheck::Unchecked));
    EXPECT_EQ(afterEdits, 2);
}

// A cell that takes a date says so as the user types into it, as the other
// cells tell their limits: digits of another kind (a card's) typed there went
// into the date's places without a word. It says so at the first character
// however the cell was opened: by that character typed or pasted, by F2, by
// a click on the current cell, or by the program (a window's Enter opens the
// next cell).
TEST_F(GridFixture, ADateCellSaysItTakesADateAtTheFirstCharacterTyped) {
    g.setEditable(GridEditable::KeyboardMouse);
    const char* const ways[] = {"typed", "pasted", "F2", "click", "program"};
    const struct {
        const char* mask;
        bool date;
    } cases[] = {{"##/##/####", true}, {"##-##-##", true}, {"###", false}, {"", false}};
    for (const char* way : ways)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way) + " " + c.mask);
            g.setColEditMask(2, QString::fromLatin1(c.mask));
            g.Select(1, 2);
            const QString how = QString::fromLatin1(way);
            if (how == QLatin1String("F2")) press(g, Qt::Key_F2);
            if (how == QLatin1String("click")) click(g, 1, 2);
            if (how == QLatin1String("program")) g.EditCell();
            const bool opened = how != QLatin1String("typed") && how != QLatin1String("pasted");
            ASSERT_EQ(g.IsEditing(), opened);
            EXPECT_EQ(g.EditHint(), QString()) << "nothing typed yet";
            if (auto* n = g.findChild<QLabel*>(QStringLiteral("editHint"))) n->hide();
            if (how == QLatin1String("pasted")) {
                QApplication::clipboard()->setText(QStringLiteral("1"));
                press(g, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
            } else {
                type(g, QStringLiteral("1"));
            }
            ASSERT_TRUE(g.IsEditing());
            EXPECT_EQ(g.EditHint(), c.date ? QStringLiteral("בתא זה רושמים תאריך: יום/חודש/שנה") : QString());
            if (auto* n = g.findChild<QLabel*>(QStringLiteral("editHint"))) n->hide();
            type(g, QStringLiteral("2"));
            EXPECT_EQ(g.EditHint(), QString()) << "told once an edit";
            press(g, Qt::Key_Escape, QStringLiteral("\x1b"));
            // The next click is not a double-click of this one.
            if (how == QLatin1String("click")) QThread::msleep(QApplication::doubleClickInterval() + 20);
        }
}

// A cell's note is drawn under it, over the next row: it stays while the
// cursor is in its cell and goes when the cursor leaves it (the date note of
// a payment row stayed drawn over the row below after Enter). A note given
// for the cell the cursor moves into is kept.
TEST_F(GridFixture, ACellsNoteGoesWhenTheCursorLeavesTheCell) {
    g.setEditable(GridEditable::KeyboardMouse);
    g.setColEditMask(2, QStringLiteral("##/##/####"));
    // Down and Tab move the cursor themselves; a window's Enter moves it by
    // the program (the payment row's Enter goes on to the next cell).
    const struct {
        const char* leave;
        int key;
    } ways[] = {{"Down", Qt::Key_Down}, {"Tab", Qt::Key_Tab}, {"program", 0}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.leave);
        g.Select(1, 2);
        type(g, QStringLiteral("0"));
        ASSERT_EQ(g.EditHint(), QStringLiteral("בתא זה רושמים תאריך: יום/חודש/שנה"));
        type(g, QStringLiteral("1012026"));
        if (w.key) {
            press(g, w.key);
        } else {
            ASSERT_TRUE(g.FinishEditing());
            g.Select(1, 3);
        }
        ASSERT_FALSE(g.Row() == 1 && g.Col() == 2) << "the cursor left the date cell";
        EXPECT_EQ(g.EditHint(), QString());
    }
    // A handler of the move that tells of the new cell keeps its note.
    QObject::connect(&g, &VsGrid::AfterRowColChange, &g, [&](int, int, int, int) {
        g.ShowEditHint(QStringLiteral("רק ספרות"));
    });
    g.Select(1, 2);
    press(g, Qt::Key_Down);
    EXPECT_EQ(g.EditHint(), QStringLiteral("רק ספרות"));
}

// The arrow keys walk an open list and leave the choice to Enter or Tab: a
// key that took each entry as chosen ended the edit, so the next arrow moved
// on to the next row. A change handler that writes the row's other cells as
// the walk passes an entry (a window filling the date of a cash payment, on
// both sides of the list's column) neither ends the walk nor sets the list
// back to the cell's stored entry.
TEST_F(GridFixture, ArrowKeysWalkAListWithoutEndingTheEdit) {
    g.setEditable(GridEditable::KeyboardMouse);
    g.setColComboList(1, QStringLiteral("2-המחאה|3-כרטיס אשראי|1-מזומן|4-העברה בנקאית"));
    int afterEdits = 0;
    QObject::connect(&g, &VsGrid::AfterEdit, [&](int, int) { ++afterEdits; });
    QObject::connect(&g, &VsGrid::ChangeEdit, [&] {
        if (g.EditText() != QStringLiteral("1-מזומן")) return;
        g.setTextMatrix(1, 0, QStringLiteral("cash"));
        g.setTextMatrix(1, 2, QStringLiteral("15/07/2024"));
    });
    g.setTextMatrix(1, 1, QStringLiteral("2-המחאה"));
    g.Select(1, 1);
    g.EditCell();
    ASSERT_NE(qobject_cast<QComboBox*>(g.EditWindow()), nullptr);
    for (int i = 0; i < 3; ++i) press(g, Qt::Key_Down);
    ASSERT_TRUE(g.IsEditing()) << "the list is still open after three Down";
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.EditText(), QStringLiteral("4-העברה בנקאית"));
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("cash"));
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("15/07/2024"));
    press(g, Qt::Key_Down);
    EXPECT_EQ(g.EditText(), QStringLiteral("4-העברה בנקאית")) << "the last entry stays";
    press(g, Qt::Key_Up);
    press(g, Qt::Key_Home);
    press(g, Qt::Key_End);
    press(g, Qt::Key_Up);
    EXPECT_EQ(g.EditText(), QStringLiteral("1-מזומן"));
    EXPECT_EQ(afterEdits, 0);
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("2-המחאה")) << "nothing is stored before Enter";
    press(g, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_FALSE(g.IsEditing());
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("1-מזומן"));
    EXPECT_EQ(afterEdits, 1);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("r2c1")) << "no other row was touched";
    // Outside the editor the arrows move the cursor as before.
    press(g, Qt::Key_Down);
    EXPECT_EQ(g.Row(), 2);
}

// An open cell outlives the program losing the keyboard to another program:
// when its window is active again the keys go on in the same edit (the next
// Down walked the rows once the edit had ended unasked). Another window of the
// program taking the keyboard still ends the edit with what it holds.
TEST_F(GridFixture, AnOpenCellOutlivesTheProgramLosingTheKeyboard) {
    g.setEditable(GridEditable::KeyboardMouse);
    g.setColComboList(1, QStringLiteral("2-המחאה|3-כרטיס אשראי|1-מזומן|4-העברה בנקאית"));
    QLineEdit other;
    other.show();
    QApplication::processEvents();
    const auto away = [&](bool toOther) {
        QApplication::setActiveWindow(toOther ? static_cast<QWidget*>(&other) : nullptr);
        if (toOther) other.setFocus();
        QApplication::processEvents();
    };
    const auto back = [&] {
        QApplication::setActiveWindow(&g);
        QApplication::processEvents();
    };
    struct Case {
        int col;
        bool toOther;
        const char* stored;  // the cell after the second part is typed and Enter
    } cases[] = {
        {1, false, "4-העברה בנקאית"},
        {2, false, "123"},
        {1, true, "3-כרטיס אשראי"},
        {2, true, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.col << (c.toOther ? " another window" : " another program"));
        back();
        g.setTextMatrix(1, 1, QStringLiteral("2-המחאה"));
        g.setTextMatrix(1, 2, QString());
        g.Select(1, c.col);
        g.setFocus();
        g.EditCell();
        ASSERT_TRUE(g.IsEditing());
        ASSERT_EQ(QApplication::focusWidget(), g.EditWindow());
        const bool list = c.col == 1;
        if (list) press(g, Qt::Key_Down); else type(g, QStringLiteral("12"));
        away(c.toOther);
        back();
        if (c.toOther) {
            EXPECT_FALSE(g.IsEditing());
        } else {
            ASSERT_TRUE(g.IsEditing());
            EXPECT_EQ(QApplication::focusWidget(), g.EditWindow()) << "the keys come back to the open cell";
            if (list) {
                press(g, Qt::Key_Down);
                press(g, Qt::Key_Down);
            } else {
                type(g, QStringLiteral("3"));
            }
            EXPECT_EQ(g.Row(), 1);
            press(g, Qt::Key_Return, QStringLiteral("\r"));
        }
        EXPECT_FALSE(g.IsEditing());
        EXPECT_EQ(g.TextMatrix(1, c.col), QString::fromUtf8(c.stored));
        EXPECT_EQ(g.Row(), 1);
    }
}

// A character a KeyPressEdit handler drops is not lost without a sign: a note
// under the cell names it; a handler may give its own note instead.
TEST_F(GridFixture, ADroppedCharacterIsNamedUnderTheCell) {
    g.setEditable(GridEditable::KeyboardMouse);
    QObject::connect(&g, &VsGrid::KeyPressEdit, [&](int, int, int& key) {
        if (key == 'x') {
            key = 0;
            g.ShowEditHint(QStringLiteral("רק ספרות"));
        } else if (key != kKeyBack && key != kKeyReturn && (key < '0' || key > '9')) {
            key = 0;
        }
    });
    g.Select(1, 2);
    type(g, QStringLiteral("1e2"));
    ASSERT_TRUE(g.IsEditing());
    EXPECT_EQ(g.EditText(), QStringLiteral("12"));
    EXPECT_EQ(g.EditHint(), QStringLiteral("התו \"e\" אינו מתקבל בתא זה"));
    auto* note = g.findChild<QLabel*>(QStringLiteral("editHint"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(g.rect().contains(note->geometry())) << "the note lies inside the grid";
    type(g, QStringLiteral("x"));
    EXPECT_EQ(g.EditHint(), QStringLiteral("רק ספרות"));
    EXPECT_EQ(g.EditTextWith(QLatin1Char('5')), QStringLiteral("125"));
    press(g, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("12"));
}

TEST_F(GridFixture, MouseEventsReportTheCellUnderThePointer) {
    QStringList mouse;
    QObject::connect(&g, &VsGrid::MouseDown, [&](int button, int, double x, double y) {
        mouse << QStringLiteral("down %1 %2,%3").arg(button).arg(g.MouseRow()).arg(g.MouseCol());
        EXPECT_GT(x, 0);
        EXPECT_GT(y, 0);
    });
    QObject::connect(&g, &VsGrid::Click, [&] { mouse << QStringLiteral("click %1,%2").arg(g.Row()).arg(g.Col()); });
    QObject::connect(&g, &VsGrid::DblClick, [&] { mouse << QStringLiteral("dbl"); });
    QObject::connect(&g, &VsGrid::MouseMove, [&](int, int, double, double) {
        g.setToolTipText(g.MouseRow() >= 1 ? g.TextMatrix(g.MouseRow(), g.MouseCol()) : QString());
        g.setMousePointer(g.MouseCol() == 2 ? GridPointer::Hand : GridPointer::Default);
    });
    click(g, 3, 2, Qt::RightButton); // the right button does not move the cursor
    EXPECT_EQ(g.Row(), 1);
    click(g, 3, 2);
    const QPoint p = test::cellCenter(g, 3, 2);
    test::mouse(g, QEvent::MouseButtonDblClick, p);
    test::mouse(g, QEvent::MouseButtonRelease, p);
    EXPECT_EQ(mouse, (QStringList{"down 2 3,2", "down 1 3,2", "click 3,2", "dbl"}));
    test::mouse(g, QEvent::MouseMove, p, Qt::NoButton);
    EXPECT_EQ(g.ToolTipText(), QStringLiteral("r3c2"));
    EXPECT_EQ(g.MousePointer(), GridPointer::Hand);
    EXPECT_EQ(g.viewport()->cursor().shape(), Qt::PointingHandCursor);
}

// A double-click on the cell that is already current is a double-click: the
// editor its first click opened closes unchanged and the window's picker
// (DblClick) runs; a later click in an open editor stays the editor's.
TEST_F(GridFixture, DoubleClickOnTheCurrentCellIsADoubleClick) {
    g.setEditable(GridEditable::KeyboardMouse);
    int dbl = 0, afterEdits = 0;
    QObject::connect(&g, &VsGrid::DblClick, [&] {
        ++dbl;
        EXPECT_EQ(g.EditWindow(), nullptr); // the picker opens over a grid that is not editing
    });
    QObject::connect(&g, &VsGrid::AfterEdit, [&](int, int) { ++afterEdits; });
    auto toEditor = [&](QEvent::Type type) {
        QWidget* ed = g.EditWindow();
        ASSERT_NE(ed, nullptr);
        const QPoint p = ed->rect().center();
        QMouseEvent e(type, p, ed->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ed, &e);
        QApplication::processEvents();
    };
    g.setCol(2);
    const QPoint p = test::cellCenter(g, 1, 2);
    // The second click lands in the editor the first one opened, as the
    // double-click alone (as Qt gives it) or as a press and the double-click.
    for (const bool withPress : {false, true}) {
        test::mouse(g, QEvent::MouseButtonPress, p);
        test::mouse(g, QEvent::MouseButtonRelease, p);
        ASSERT_NE(g.EditWindow(), nullptr);
        if (withPress) toEditor(QEvent::MouseButtonPress);
        toEditor(QEvent::MouseButtonDblClick);
        EXPECT_EQ(dbl, withPress ? 2 : 1);
        EXPECT_EQ(g.EditWindow(), nullptr);
        EXPECT_EQ(afterEdits, 0);
        EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("r1c2"));
        EXPECT_EQ(g.Row(), 1);
        EXPECT_EQ(g.Col(), 2);
    }

    // An editor opened by a click a while ago: a double-click in it selects
    // in its text and the edit goes on.
    test::mouse(g, QEvent::MouseButtonPress, p);
    test::mouse(g, QEvent::MouseButtonRelease, p);
    ASSERT_NE(g.EditWindow(), nullptr);
    QThread::msleep(QApplication::doubleClickInterval() + 100);
    toEditor(QEvent::MouseButtonPress);
    toEditor(QEvent::MouseButtonRelease);
    toEditor(QEvent::MouseButtonDblClick);
    toEditor(QEvent::MouseButtonRelease);
    EXPECT_EQ(dbl, 2);
    EXPECT_NE(g.EditWindow(), nullptr);
}

// A list cell of a grid editable with the mouse: a double-click drops its
// list, whether its first click fell on the current cell (and dropped the
// list then) or made the cell current; the list stays down, the cell as it
// was, until the user chooses. F4 and Alt+Down drop it from the keyboard.
// The clicks go through the window, as the window system gives them: a
// dropped list takes those that fall on it.
TEST_F(GridFixture, ADoubleClickOnAListCellDropsTheListAndItStaysDown) {
    g.setEditable(GridEditable::KeyboardMouse);
    g.setColComboList(1, QStringLiteral("#1;אחד|#2;שתיים|#3;שלוש"));
    for (int r = 1; r < g.Rows(); ++r) g.setTextMatrix(r, 1, QStringLiteral("1"));
    int dbl = 0;
    QObject::connect(&g, &VsGrid::DblClick, [&] { ++dbl; });
    QWindow* window = g.window()->windowHandle();
    const auto at = [&](int row, int col) { return g.viewport()->mapTo(g.window(), test::cellCenter(g, row, col)); };
    const auto dropped = [&]() -> QComboBox* {
        auto* cb = qobject_cast<QComboBox*>(g.EditWindow());
        return cb && cb->view()->isVisible() && QApplication::activePopupWidget() == cb->view()->window() ? cb : nullptr;
    };
    const auto putAway = [&] {
        dropped()->hidePopup();
        g.FinishEditing(true);
        QApplication::processEvents();
    };

    g.Select(1, 1);
    QTest::mouseDClick(window, Qt::LeftButton, {}, at(1, 1));
    ASSERT_NE(dropped(), nullptr) << "the first click on the current cell dropped it, the second left it down";
    EXPECT_EQ(dropped()->currentText(), QStringLiteral("אחד"));
    EXPECT_EQ(dbl, 0);
    putAway();
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("1"));

    g.Select(2, 2);
    QTest::mouseDClick(window, Qt::LeftButton, {}, at(3, 1));
    EXPECT_EQ(dbl, 1);
    ASSERT_NE(dropped(), nullptr) << "the double-click on a cell not current drops it after DblClick";
    EXPECT_EQ(g.Row(), 3);
    QAbstractItemView* v = dropped()->view();
    QWidget* popup = v->window();
    const QPoint third(v->viewport()->width() / 2, v->visualRect(v->model()->index(2, 0)).center().y());
    QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, v->viewport()->mapTo(popup, third));
    QApplication::processEvents();
    EXPECT_EQ(dropped(), nullptr);
    EXPECT_EQ(g.TextMatrix(3, 1), QStringLiteral("3"));

    // A text cell's double-click stays a double-click.
    QTest::mouseDClick(window, Qt::LeftButton, {}, at(4, 2));
    EXPECT_EQ(dbl, 2);
    EXPECT_EQ(g.EditWindow(), nullptr);

    g.Select(4, 1);
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_F4);
    ASSERT_NE(dropped(), nullptr);
    putAway();
    QTest::keyClick(&g, Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(dropped(), nullptr);
    EXPECT_EQ(g.Row(), 4);
    putAway();
}

TEST_F(GridFixture, HeaderClickSortsThroughBeforeAndAfterSort) {
    g.setSortOnHeaderClick(true);
    g.setTextMatrix(2, 1, QStringLiteral("a"));
    g.setTextMatrix(4, 1, QStringLiteral("b"));
    QList<int> sorted;
    QObject::connect(&g, &VsGrid::BeforeSort, [](int col, GridSort& order) {
        if (col == 0) order = GridSort::None;
    });
    QObject::connect(&g, &VsGrid::AfterSort, [&](int col, GridSort) { sorted << col; });
    // Fixed rows are drawn by the view laid over the top.
    auto* fixedView = g.findChild<QTableView*>();
    ASSERT_NE(fixedView, nullptr);
    auto clickFixed = [&](int col) {
        const QPoint p = fixedView->visualRect(fixedView->model()->index(0, col)).center();
        for (auto t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, p, fixedView->viewport()->mapToGlobal(p), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(fixedView->viewport(), &e);
        }
    };
    clickFixed(0);
    EXPECT_TRUE(sorted.isEmpty());
    clickFixed(1);
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("a"));
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("b"));
    clickFixed(1); // the second click sorts the other way
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("r5c1"));
    EXPECT_EQ(sorted, (QList<int>{1, 1}));
}

TEST(GridView, FixedRowsStayAboveTheTopRow) {
    VsGrid g;
    test::fillGrid(g, 200, 3, 2);
    test::showGrid(g);
    EXPECT_EQ(g.TopRow(), 2);
    g.setTopRow(50);
    EXPECT_EQ(g.TopRow(), 50);
    // The first data row shown sits right below the fixed rows.
    auto* fixedView = g.findChild<QTableView*>();
    ASSERT_NE(fixedView, nullptr);
    EXPECT_TRUE(fixedView->isVisible());
    EXPECT_EQ(fixedView->model()->rowCount(), 2);
    const QRect top = g.visualRect(g.gridModel()->index(50, 0));
    EXPECT_EQ(top.top(), 0);
    g.setRowHidden(0, true);
    QApplication::processEvents();
    EXPECT_EQ(fixedView->height(), TwipsToPixels(g.RowHeight(1)));
}

TEST(GridView, RowsMovedOutOfTheFixedRowsShowAgain) {
    VsGrid g;
    test::fillGrid(g, 20, 3, 3);
    test::showGrid(g);
    // Rows inserted at the top push the old headings down, then more rows
    // become fixed (as a print layout does); and back.
    for (int i = 0; i < 4; ++i) g.AddItem(QStringLiteral("title"), 0);
    g.setFixedRows(7);
    QApplication::processEvents();
    for (int r = 0; r < 7; ++r) EXPECT_TRUE(g.isRowHidden(r)) << r; // drawn by the fixed view
    EXPECT_FALSE(g.isRowHidden(7));
    g.setFixedRows(2);
    for (int r = 2; r < 10; ++r) EXPECT_FALSE(g.isRowHidden(r)) << r;
    g.AddItem(QStringLiteral("new"), 1);
    EXPECT_TRUE(g.isRowHidden(1));
    EXPECT_FALSE(g.isRowHidden(2));
}

// ---- The editor over its cell ----------------------------------------------------

namespace {

// The inside of cell (row, col) as the grid draws it, in the viewport: the
// run of background between its grid lines, read from a picture of the grid
// along the next row and the next column (neither current nor selected).
QRect DrawnCell(VsGrid& g, int row, int col) {
    const QImage img = g.viewport()->grab().toImage();
    auto rect = [&g](int r, int c) { return g.visualRect(g.gridModel()->index(r, c)); };
    const QRect area = img.rect();
    const QRect cell = rect(row, col).intersected(area);
    const int rowN = row + 1 < g.Rows() && area.contains(rect(row + 1, col).center()) ? row + 1 : row - 1;
    int colN = col + 1 < g.Cols() ? col + 1 : col - 1;
    if (!area.contains(rect(row, colN).center())) colN = col > 0 ? col - 1 : col + 1;
    const int y = rect(rowN, col).center().y(), x = rect(row, colN).center().x();
    const int cx = cell.center().x(), cy = cell.center().y();
    int left = cx, right = cx, top = cy, bottom = cy;
    const QRgb across = img.pixel(cx, y), down = img.pixel(x, cy);
    while (left > 0 && img.pixel(left - 1, y) == across) --left;
    while (right + 1 < img.width() && img.pixel(right + 1, y) == across) ++right;
    while (top > 0 && img.pixel(x, top - 1) == down) --top;
    while (bottom + 1 < img.height() && img.pixel(x, bottom + 1) == down) ++bottom;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// "" when the open editor covers cell (row, col) exactly as it is drawn.
std::string EditorOffItsCell(VsGrid& g, int row, int col) {
    QWidget* ed = g.EditWindow();
    if (!ed) return "no editor";
    if (ed->parentWidget() != g.viewport()) return "the editor is not in the viewport";
    ed->hide();
    const QRect drawn = DrawnCell(g, row, col);
    ed->show();
    const QRect at = ed->geometry().intersected(g.viewport()->rect());
    if (at == drawn) return {};
    return QStringLiteral("editor x %1..%2 y %3..%4, cell drawn x %5..%6 y %7..%8")
        .arg(at.left()).arg(at.right()).arg(at.top()).arg(at.bottom())
        .arg(drawn.left()).arg(drawn.right()).arg(drawn.top()).arg(drawn.bottom())
        .toStdString();
}

} // namespace

// The editor opened on a cell covers that cell as it is drawn, in a
// right-to-left grid as in a left-to-right one: not over the grid line or
// the neighbour, nor leaving a strip of the cell uncovered, for narrow and
// wide columns, the first and the last, a list, and with the grid scrolled
// down and sideways before and while the editor is open.
// The letter a list editor of a narrow cell shows is drawn whole, as wide
// as the letter drawn alone in its font: "ח" cut by the arrow reads as
// another letter. The journal's "ח/ז" column is 495 twips wide.
TEST(GridEditor, ANarrowListShowsItsLetterWhole) {
    for (const Qt::LayoutDirection dir : {Qt::RightToLeft, Qt::LeftToRight})
    for (const int points : {8, 10, 12}) {
        SCOPED_TRACE((dir == Qt::RightToLeft ? "right-to-left, " : "left-to-right, ") + std::to_string(points) + " points");
        VsGrid g;
        g.setLayoutDirection(dir);
        g.setFontSize(points);
        g.setCols(2);
        g.setRows(2);
        g.setFixedRows(1);
        g.setColWidth(0, 495);
        g.setColWidth(1, 1500);
        g.setColComboList(0, QStringLiteral("#0;|#1;ח|#2;ז"));
        g.setEditable(GridEditable::KeyboardMouse);
        g.resize(300, 120);
        g.show();
        QApplication::processEvents();
        g.Select(1, 0);
        g.EditCell();
        QApplication::processEvents();
        auto* cb = qobject_cast<QComboBox*>(g.EditWindow());
        ASSERT_NE(cb, nullptr);
        cb->setCurrentIndex(0);
        const QImage blank = cb->grab().toImage();
        for (const int item : {1, 2}) {
            cb->setCurrentIndex(item);
            const QImage shown = cb->grab().toImage();
            ASSERT_EQ(shown.size(), blank.size());
            // The letter's ink: what differs from the editor showing nothing.
            int left = INT_MAX, right = -1;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (shown.pixel(x, y) != blank.pixel(x, y) && qGray(shown.pixel(x, y)) < 140) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            ASSERT_GE(right, 0) << "no letter drawn";
            // The same letter drawn alone, with room to spare.
            QImage alone(64, 64, QImage::Format_RGB32);
            alone.fill(Qt::white);
            {
                QPainter p(&alone);
                p.setFont(cb->font());
                p.setPen(Qt::black);
                p.drawText(alone.rect(), Qt::AlignCenter, cb->currentText());
            }
            int aloneLeft = INT_MAX, aloneRight = -1;
            for (int y = 0; y < alone.height(); ++y)
                for (int x = 0; x < alone.width(); ++x)
                    if (qGray(alone.pixel(x, y)) < 140) {
                        aloneLeft = std::min(aloneLeft, x);
                        aloneRight = std::max(aloneRight, x);
                    }
            ASSERT_GE(aloneRight, 0);
            EXPECT_GE(right - left + 1, aloneRight - aloneLeft) << cb->currentText().toStdString();
        }
        g.FinishEditing(true);
    }
}

TEST(GridEditor, CoversItsCellAsItIsDrawn) {
    for (const Qt::LayoutDirection dir : {Qt::RightToLeft, Qt::LeftToRight}) {
        const char* side = dir == Qt::RightToLeft ? "right-to-left" : "left-to-right";
        VsGrid g;
        g.setLayoutDirection(dir);
        g.setCols(9);
        g.setRows(40);
        g.setFixedRows(1);
        const int twips[] = {300, 1800, 700, 2500, 450, 1200, 3000, 600, 2000};
        for (int c = 0; c < 9; ++c) g.setColWidth(c, twips[c]);
        g.setColComboList(5, QStringLiteral("1-מזומן|2-המחאה|3-כרטיס אשראי"));
        g.setEditable(GridEditable::KeyboardMouse);
        g.resize(520, 300);
        g.show();
        g.activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(g.isRightToLeft(), dir == Qt::RightToLeft);
        QScrollBar* h = g.horizontalScrollBar();
        ASSERT_GT(h->maximum(), 0) << "the grid must scroll sideways";
        const struct {
            int row, col;
            const char* what;
        } cases[] = {{1, 0, "first column"}, {2, 8, "last column"}, {3, 1, "wide"},
                     {4, 4, "narrow"},       {5, 5, "list"},        {33, 6, "scrolled down, widest"},
                     {38, 7, "last rows"},   {6, 2, "third column"}};
        for (const auto& c : cases) {
            g.ShowCell(c.row, c.col);
            g.Select(c.row, c.col);
            g.EditCell();
            QApplication::processEvents();
            EXPECT_EQ(EditorOffItsCell(g, c.row, c.col), "") << side << ", " << c.what;
            // Scrolled sideways while open, the editor moves with its cell.
            h->setValue(h->value() == h->maximum() ? h->minimum() : h->maximum());
            QApplication::processEvents();
            if (g.viewport()->rect().intersects(g.visualRect(g.gridModel()->index(c.row, c.col))))
                EXPECT_EQ(EditorOffItsCell(g, c.row, c.col), "") << side << ", " << c.what << ", scrolled while open";
            g.FinishEditing(true);
        }
    }
}

// ---- Pastes through the key filter ---------------------------------------------

namespace {

// An amount cell's key filter, as the document lines and the journal have:
// digits, the point and the minus sign, two decimals.
void AmountFilter(VsGrid& g) {
    QObject::connect(&g, &VsGrid::KeyPressEdit, [&g](int, int, int& key) {
        const bool digit = key >= '0' && key <= '9';
        if (!digit && key != kKeyBack && key != kKeyReturn && key != '-' && key != '.') key = 0;
        g.LimitEditDecimals(key, 2);
    });
}

QLineEdit* OpenAmountEditor(VsGrid& g, const QString& text) {
    g.setTextMatrix(1, 2, text);
    g.Select(1, 2);
    g.EditCell();
    auto* le = qobject_cast<QLineEdit*>(g.EditWindow());
    if (le) le->setCursorPosition(int(le->text().size()));
    return le;
}

} // namespace

// A paste is typed: a text the cell's filter would refuse somewhere is not
// taken at all, with the note under the cell; a good one is taken whole, as
// its keys would be. Each way of pasting: Ctrl+V, Shift+Insert, the editor's
// menu, a drop.
TEST_F(GridFixture, APasteGoesThroughTheCellsKeyFilter) {
    g.setEditable(GridEditable::KeyboardMouse);
    AmountFilter(g);
    int changes = 0;
    QObject::connect(&g, &VsGrid::ChangeEdit, [&] { ++changes; });
    const QString decimals = QStringLiteral("מותרות עד שתי ספרות אחרי הנקודה");
    const struct {
        const char* cell;
        const char* pasted;
        const char* after;  // the editor's text afterwards
        const char* note;   // what the note under the cell names, "" none
    } cases[] = {
        {"", "1e20", "", "\"e\""},
        {"", "12abc", "", "\"a\""},
        {"5", "1,234", "5", "\",\""},
        {"", "12.345", "", "decimals"},
        {"1.2", "34", "1.2", "decimals"},
        {"", "1250.50\n", "1250.50", ""},
        {"7", "-3.25", "7-3.25", ""},
        {"", "12\t34", "", "מעבר שורה או טאב"},
        {"", "5\r\n", "5", ""},
        {"", "5\r", "5", ""},
        {"", "5\n\n", "", "מעבר שורה או טאב"},
    };
    // Ctrl+ה: Ctrl with the key of V where the keyboard has the Hebrew layout alone.
    const char* ways[] = {"Ctrl+V", "Ctrl+ה", "Shift+Insert", "menu", "drop"};
    for (const char* way : ways) {
        for (const auto& c : cases) {
            const QString what = QStringLiteral("%1 of \"%2\"").arg(QString::fromUtf8(way), QString::fromUtf8(c.pasted));
            QLineEdit* le = OpenAmountEditor(g, QString::fromUtf8(c.cell));
            ASSERT_NE(le, nullptr) << what.toStdString();
            QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
            changes = 0;
            const QString way_ = QString::fromUtf8(way);
            if (way_ == QLatin1String("Ctrl+V")) {
                press(g, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
            } else if (way_ == QString::fromUtf8("Ctrl+ה")) {
                press(g, 0x05D4, QStringLiteral("ה"), Qt::ControlModifier);
            } else if (way_ == QLatin1String("Shift+Insert")) {
                press(g, Qt::Key_Insert, QString(), Qt::ShiftModifier);
            } else if (way_ == QLatin1String("menu")) {
                bool triggered = false;
                QTimer::singleShot(0, [&] {
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    if (!menu) return;
                    for (QAction* a : menu->actions())
                        if (const QString t = a->text().remove(QLatin1Char('&'));
                            t.startsWith(QLatin1String("Paste")) || t.startsWith(QStringLiteral("הדבק"))) {
                            triggered = true;
                            menu->close();
                            a->trigger();
                        }
                    if (!triggered) menu->close();
                });
                QContextMenuEvent e(QContextMenuEvent::Mouse, le->rect().center(), le->mapToGlobal(le->rect().center()));
                // Looked at as the menu closes: a menu closing on the
                // offscreen platform leaves no window active, which ends the
                // edit as leaving the program would.
                QApplication::sendEvent(le, &e);
                ASSERT_TRUE(triggered) << "the editor's menu offers Paste";
            } else {
                auto* mime = new QMimeData;
                mime->setText(QString::fromUtf8(c.pasted));
                const QPointF end(le->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
                QDragEnterEvent enter(end.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(le, &enter);
                QDragMoveEvent move(end.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(le, &move);
                QDropEvent drop(end, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(le, &drop);
                delete mime;
            }
            EXPECT_TRUE(g.IsEditing()) << what.toStdString();
            EXPECT_EQ(g.EditText().toStdString(), std::string(c.after)) << what.toStdString();
            const QString note = QString::fromUtf8(c.note);
            if (note.isEmpty()) {
                EXPECT_EQ(g.EditHint(), QString()) << what.toStdString();
                EXPECT_EQ(changes, 1) << what.toStdString();
            } else {
                EXPECT_TRUE(g.EditHint().contains(note == QLatin1String("decimals") ? decimals : note))
                    << what.toStdString() << ": " << g.EditHint().toStdString();
                EXPECT_EQ(changes, 0) << what.toStdString();
            }
            g.FinishEditing(true);
            if (auto* n = g.findChild<QLabel*>(QStringLiteral("editHint"))) n->hide();
            QApplication::processEvents();
            g.activateWindow();
            QApplication::processEvents();
        }
    }
}

// A paste on a cell that is not being edited starts its edit as a typed key
// does: the cell's text afresh, the pasted text typed in through the cell's
// filter, its first character through the window's KeyPress as a typed
// first key. A text refused whole, a refused edit, a grid that is not
// edited, an empty clipboard or a window that takes the key (or the first
// character) leave the cell as it was and no editor open.
TEST_F(GridFixture, APasteOutsideTheEditorStartsTheEdit) {
    g.setEditable(GridEditable::Keyboard);
    AmountFilter(g);
    bool keyTaken = false;
    QObject::connect(&g, &VsGrid::BeforeEdit, [](int, int c, bool& cancel) { cancel = c == 3; });
    QObject::connect(&g, &VsGrid::KeyDown, [&](int& key, int) {
        if (keyTaken) key = 0;
    });
    // The window's own first keys, as a typed key meets them: "+" is taken
    // for a command of the window, "," stands for a point.
    QString commands;
    QObject::connect(&g, &VsGrid::KeyPress, [&](int& key) {
        if (key == '+') {
            commands += QChar(key);
            key = 0;
        }
        if (key == ',') key = '.';
    });
    const struct {
        const char* way;
        const char* pasted;
        int col;
        bool editable, taken;
        const char* after;  // the cell's text once Enter ends any edit
        const char* note;   // part of the note under the cell, "" none
    } cases[] = {
        {"Ctrl+V", "1250.50\n", 2, true, false, "1250.50", ""},
        {"Shift+Insert", "-3.25", 2, true, false, "-3.25", ""},
        {"Ctrl+V", "12abc", 2, true, false, "r1c2", "\"a\""},
        {"Ctrl+V", "12\t34", 2, true, false, "r1c2", "מעבר שורה או טאב"},
        {"Ctrl+V", "12\n\n", 2, true, false, "r1c2", "מעבר שורה או טאב"},
        {"Ctrl+V", "1250.50\r\n", 2, true, false, "1250.50", ""},
        {"Ctrl+V", "1250.50\r", 2, true, false, "1250.50", ""},
        {"Ctrl+ה", "7\n", 2, true, false, "7", ""},
        {"Ctrl+V", "7", 3, true, false, "r1c3", ""},
        {"Ctrl+V", "7", 2, false, false, "r1c2", ""},
        {"Ctrl+V", "", 2, true, false, "r1c2", ""},
        {"Ctrl+V", "7", 2, true, true, "r1c2", ""},
        {"Ctrl+V", "+5", 2, true, false, "r1c2", ""},
        {"Shift+Insert", ",25", 2, true, false, ".25", ""},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.way) + " of \"" + c.pasted + "\" in column " + std::to_string(c.col);
        g.setTextMatrix(1, c.col, QStringLiteral("r1c%1").arg(c.col));
        g.Select(1, c.col);
        g.setEditable(c.editable ? GridEditable::Keyboard : GridEditable::None);
        keyTaken = c.taken;
        if (auto* n = g.findChild<QLabel*>(QStringLiteral("editHint"))) n->hide();
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        if (QLatin1String(c.way) == QLatin1String("Ctrl+V"))
            press(g, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        else if (QString::fromUtf8(c.way) == QString::fromUtf8("Ctrl+ה"))
            press(g, 0x05D4, QStringLiteral("ה"), Qt::ControlModifier);
        else
            press(g, Qt::Key_Insert, QString(), Qt::ShiftModifier);
        const bool taken = !QString::fromUtf8(c.after).startsWith(QLatin1String("r1c"));
        EXPECT_EQ(g.IsEditing(), taken) << what;
        if (*c.note) EXPECT_TRUE(g.EditHint().contains(QString::fromUtf8(c.note))) << what << ": " << g.EditHint().toStdString();
        press(g, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(g.TextMatrix(1, c.col).toStdString(), std::string(c.after)) << what;
        EXPECT_FALSE(g.IsEditing()) << what;
    }
    EXPECT_EQ(commands, QStringLiteral("+")) << "the window's first key is met by a paste as by typing";
}

// Esc ends an edit without storing it; outside the editor it is the
// window's, so that a dialog closes on it, unless the grid's handler took it.
TEST(GridKeys, EscOutsideTheEditorIsTheWindows) {
    QDialog d;
    auto* layout = new QVBoxLayout(&d);
    auto* g = new VsGrid;
    layout->addWidget(g);
    test::fillGrid(*g, 4, 2, 1);
    g->setEditable(GridEditable::Keyboard);
    bool takeEsc = true;
    QObject::connect(g, &VsGrid::KeyPress, [&](int& key) {
        if (key == kKeyEscape && takeEsc) key = 0;
    });
    d.show();
    d.activateWindow();
    g->setFocus();
    QApplication::processEvents();
    type(*g, QStringLiteral("5"));
    ASSERT_TRUE(g->IsEditing());
    press(*g, Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(g->IsEditing());
    EXPECT_EQ(g->TextMatrix(1, 0), QStringLiteral("r1c0"));
    EXPECT_TRUE(d.isVisible());
    press(*g, Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_TRUE(d.isVisible());
    takeEsc = false;
    press(*g, Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
}


// Ctrl with the keys of A, C, X and Z where the keyboard has the Hebrew
// layout alone (Qt gives the letters ש, ב, ס, ז): a box, a box with its own
// key rule and a cell being typed select all, copy, cut and undo as with the
// Latin keys; a cell not open copies its text and cuts it as an edit would.
TEST_F(GridFixture, TheHebrewKeysOfCopyCutSelectAllAndUndoAreTheirCommands) {
    const auto ctrl = [](QWidget* to, char16_t letter) {
        QKeyEvent down(QEvent::KeyPress, int(letter), Qt::ControlModifier, QString(QChar(letter)));
        QApplication::sendEvent(to, &down);
        QKeyEvent up(QEvent::KeyRelease, int(letter), Qt::ControlModifier, QString(QChar(letter)));
        QApplication::sendEvent(to, &up);
        QApplication::processEvents();
    };
    const QString text = QStringLiteral("שלום 12");
    QLineEdit plain, ruled;
    QPlainTextEdit lines;
    SetFieldBox(&ruled, 20);
    g.setEditable(GridEditable::KeyboardMouse);
    for (const char* where : {"box", "box with a rule", "box of several lines", "cell being typed"}) {
        SCOPED_TRACE(where);
        const QByteArray w(where);
        QWidget* box = nullptr;
        QLineEdit* line = nullptr;
        if (w == "cell being typed") {
            g.Select(2, 1);
            g.EditCell();
            g.setEditText(text);
            box = line = qobject_cast<QLineEdit*>(g.EditWindow());
        } else if (w == "box of several lines") {
            lines.setPlainText(text);
            box = &lines;
        } else {
            line = w == "box" ? &plain : &ruled;
            line->setText(text);
            box = line;
        }
        ASSERT_NE(box, nullptr);
        box->show();
        box->setFocus();
        if (line) line->deselect();
        const auto shown = [&] { return line ? line->text() : lines.toPlainText(); };
        const auto selected = [&] { return line ? line->selectedText() : lines.textCursor().selectedText(); };
        QApplication::clipboard()->clear();
        ctrl(box, u'ש');  // A
        EXPECT_EQ(selected(), text);
        ctrl(box, u'ב');  // C
        EXPECT_EQ(QApplication::clipboard()->text(), text);
        EXPECT_EQ(shown(), text);
        ctrl(box, u'ס');  // X
        EXPECT_EQ(shown(), QString());
        EXPECT_EQ(QApplication::clipboard()->text(), text);
        ctrl(box, u'ז');  // Z
        EXPECT_EQ(shown(), text);
        if (box == g.EditWindow()) g.FinishEditing(true);
    }

    // A cell not open: copied, then cut through an edit of it.
    int afterEdits = 0;
    QObject::connect(&g, &VsGrid::AfterEdit, [&](int, int) { ++afterEdits; });
    g.Select(3, 2);
    g.setFocus();
    QApplication::clipboard()->clear();
    ctrl(&g, u'ב');
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("r3c2"));
    EXPECT_EQ(g.TextMatrix(3, 2), QStringLiteral("r3c2"));
    EXPECT_FALSE(g.IsEditing());
    g.Select(4, 1);
    ctrl(&g, u'ס');
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("r4c1"));
    EXPECT_EQ(g.TextMatrix(4, 1), QString());
    EXPECT_EQ(afterEdits, 1);
    EXPECT_FALSE(g.IsEditing());
    // A cell its window keeps from edits is copied, not cut.
    QObject::connect(&g, &VsGrid::BeforeEdit, [](int, int, bool& cancel) { cancel = true; });
    g.Select(4, 2);
    ctrl(&g, u'ס');
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("r4c2"));
    EXPECT_EQ(g.TextMatrix(4, 2), QStringLiteral("r4c2"));
}
