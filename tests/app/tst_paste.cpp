// Pastes into the program's windows as the keyboard gives them, with the
// clipboard's text: a cell of an editable grid takes a paste as if typed,
// open or not, within the cell's own limit; a box with a length refuses a
// paste longer than its room and says so, as it says so for a key.
#include "WindowTour.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "journal/frmTakTash.h"
#include "masterdata/frmKlitaIndex.h"
#include "platform/TypedText.h"
#include "platform/VsGrid.h"
#include "settings/settingsgridforms.h"

using namespace kem;
using namespace kem::test;

namespace {

class Paste : public WindowTour {
protected:
    // Each window opened as its menu opens it and handed to `sweep` with
    // every window it shows, modal or not.
    void sweepWindows(const QList<std::pair<QString, std::function<void()>>>& windows,
                      const std::function<void(QWidget*)>& sweep) {
        for (const auto& [form, open] : windows) {
            modalStep = [&](QDialog* d) { sweep(d); };
            try {
                open();
            } catch (const std::exception&) {
                // a window that cannot open here has nothing to sweep
            }
            settle();
            modalStep = nullptr;
            for (QWidget* w : windowsShown()) {
                QApplication::setActiveWindow(w->window());
                settle();
                sweep(w);
            }
            closeEverything();
        }
    }

    // A key as the keyboard gives it, to the widget with the focus.
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the keyboard";
        QTest::keyClick(target, k, m);
        settle();
    }
    // The whole text of the box with the focus selected by the keys that
    // every box leaves to its text.
    static void selectAll() {
        key(Qt::Key_Home);
        key(Qt::Key_End, Qt::ShiftModifier);
    }
    static void paste(const QString& text, bool ctrlV) {
        QApplication::clipboard()->setText(text);
        if (ctrlV) key(Qt::Key_V, Qt::ControlModifier);
        else key(Qt::Key_Insert, Qt::ShiftModifier);
    }
    static void clickCell(VsGrid* g, int row, int col) {
        g->ShowCell(row, col);
        settle();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->gridModel()->index(row, col)).center());
        settle();
    }
    static void hideNotes(QWidget* w) {
        for (auto* n : w->window()->findChildren<QLabel*>(QStringLiteral("editHint"))) n->hide();
        for (auto* n : w->window()->findChildren<QLabel*>(QStringLiteral("fieldNote"))) n->hide();
    }
};

// A cell of the index, of the income codes and of the journal takes a paste
// as if typed into it, open or not: the cell opens with the text, and a text
// longer than the cell's room leaves the cell as it was, with the note of its
// limit. The journal keeps Ctrl+V for its double entry, so a cell that is not
// open there takes Shift+Insert.
TEST_F(Paste, AGridCellTakesAPasteAsTypedOpenOrNot) {
    struct Grid {
        const char* name;
        std::function<void()> open;
        std::function<VsGrid*(QWidget*)> ready; // the grid, its window set for typing
        int col;                                // a text cell of `limit` characters
        int limit;
        bool ctrlVOnClosedCell;
    };
    const Grid grids[] = {
        {"index", [this] { main.kIndexTakTash_Click(); },
         [](QWidget* w) { return static_cast<frmKlitaIndex*>(w)->grid(); }, kIndColName, 30, true},
        {"income codes", [] { OpenRegisteredWindow(QStringLiteral("frmHagdarotHachnasot")); },
         [](QWidget* w) { return static_cast<frmSettingsGrid*>(w)->grid(); }, 1, 30, true},
        {"journal", [] { OpenRegisteredWindow(QStringLiteral("frmTakTash")); },
         [](QWidget* w) {
             auto* j = static_cast<frmTakTash*>(w);
             j->lstHodeshKlitaClick(2);
             return j->grid();
         },
         -1, 30, false},
    };
    for (const Grid& grid : grids) {
        int shown = 0;
        sweepWindows({{QString::fromLatin1(grid.name), grid.open}}, [&](QWidget* w) {
            ++shown;
            VsGrid* g = grid.ready(w);
            settle();
            ASSERT_NE(g, nullptr);
            const int col = grid.col >= 0 ? grid.col : static_cast<frmTakTash*>(w)->col(kJcPratim);
            const int row = g->Rows() - 1;
            ASSERT_GE(row, g->FixedRows()) << grid.name;
            const QString limitNote = QStringLiteral("ההדבקה לא נקלטה: בתא זה עד %1 תווים").arg(grid.limit);
            for (bool open : {false, true})
                for (bool ctrlV : {true, false}) {
                    if (!open && ctrlV && !grid.ctrlVOnClosedCell) continue;
                    // The room: the cell's limit, less the old text kept in an open cell.
                    const QString fits(grid.limit - (open ? 3 : 0), QChar(0x05D1));
                    // A line copied ends with a line break, which is no part of it.
                    const QString tooLong = fits + QStringLiteral("ת");
                    for (const QString& text : {tooLong, fits, fits + QStringLiteral("\n"), fits + QStringLiteral("\r\n")}) {
                        const std::string what = std::string(grid.name) + (open ? ", open" : ", not open") +
                                                 (ctrlV ? ", Ctrl+V" : ", Shift+Insert") +
                                                 (text == tooLong ? ", too long" : text == fits ? ", fits" : ", fits with a line break");
                        SCOPED_TRACE(what);
                        if (g->IsEditing()) g->FinishEditing(true);
                        if (g->Row() != row || g->Col() != col) clickCell(g, row, col);
                        if (g->IsEditing()) g->FinishEditing(true); // a click on the current cell opens it
                        ASSERT_EQ(g->Row(), row);
                        ASSERT_EQ(g->Col(), col);
                        g->setTextMatrix(row, col, QStringLiteral("ישן"));
                        hideNotes(g);
                        if (open) {
                            key(Qt::Key_F2);
                            ASSERT_TRUE(g->IsEditing());
                            key(Qt::Key_End);
                        }
                        paste(text, ctrlV);
                        if (text != tooLong) {
                            ASSERT_TRUE(g->IsEditing());
                            EXPECT_EQ(g->EditText(), open ? QStringLiteral("ישן") + fits : fits);
                            EXPECT_EQ(g->EditHint(), QString());
                        } else {
                            EXPECT_EQ(g->EditHint(), limitNote);
                            EXPECT_EQ(g->IsEditing(), open);
                            if (open) EXPECT_EQ(g->EditText(), QStringLiteral("ישן"));
                        }
                        if (g->IsEditing()) g->FinishEditing(true);
                        EXPECT_EQ(g->TextMatrix(row, col), QStringLiteral("ישן"));
                    }
                }
        });
        EXPECT_EQ(shown, 1) << grid.name;
    }
}

// A paste on the current text cell of every editable grid of every window
// is taken as the same text typed there: the same editor, holding the same
// text, or nothing opened where typing opens nothing. Shift+Insert, since
// the journal keeps Ctrl+V for its double entry.
TEST_F(Paste, EveryEditableGridTakesAPasteAsTheSameTextTyped) {
    struct State {
        bool editing;
        QString text, cell;
        bool operator==(const State&) const = default;
    };
    QStringList faults;
    int grids = 0;
    const auto sweep = [&](QWidget* window) {
        for (VsGrid* g : window->findChildren<VsGrid*>()) {
            if (!g->isVisible() || !g->isEnabled() || g->Editable() == GridEditable::None) continue;
            const int row = g->Row(), col = g->Col();
            if (row < g->FixedRows() || row >= g->Rows() || col < 0 || col >= g->Cols()) continue;
            // A list cell takes a pasted entry of its list whole, where typed
            // letters search it.
            if (!g->ColComboList(col).isEmpty()) continue;
            ++grids;
            const QString kept = g->TextMatrix(row, col);
            const auto state = [&] {
                State s{g->IsEditing(), g->EditText(), g->TextMatrix(row, col)};
                if (g->IsEditing()) g->FinishEditing(true);
                g->setTextMatrix(row, col, kept);
                if (g->Row() != row || g->Col() != col) g->Select(row, col);
                g->setFocus();
                settle();
                return s;
            };
            g->setFocus();
            settle();
            for (const char k : {'1', '2'}) key(Qt::Key(k));
            const State typed = state();
            QApplication::clipboard()->setText(QStringLiteral("12"));
            QTest::keyClick(g, Qt::Key_Insert, Qt::ShiftModifier);
            settle();
            const State pasted = state();
            if (!(typed == pasted))
                faults << QStringLiteral("%1.%2 (%3,%4): typed %5 \"%6\" cell \"%7\", pasted %8 \"%9\" cell \"%10\"")
                              .arg(window->objectName(), g->objectName())
                              .arg(row)
                              .arg(col)
                              .arg(typed.editing ? QStringLiteral("open") : QStringLiteral("closed"), typed.text, typed.cell)
                              .arg(pasted.editing ? QStringLiteral("open") : QStringLiteral("closed"), pasted.text,
                                   pasted.cell);
        }
    };
    auto windows = everyWindow();
    windows.append({QStringLiteral("frmKlitaIndex"), [this] { main.kIndexTakTash_Click(); }});
    sweepWindows(windows, sweep);
    std::printf("%d editable grids\n", grids);
    EXPECT_GT(grids, 0);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QChar('\n')).toStdString();
}

// Every box of every window whose length is set refuses a paste longer than
// its room and says so, as it says so for a key typed into it full, and
// takes a paste that fits as it takes the same text typed (the window's
// own rule of its characters holds for a paste as for keys), a line copied
// with its line break at the end as the line typed: a box that cut the paste
// to its length kept the start of a name without a word, and one that kept
// the line break wrote it into the business's name. The boxes are met as the user meets
// them, in every window and box the window shows; each is clicked, its text
// selected (Home, Shift+End) and the clipboard pasted over it.
TEST_F(Paste, EveryBoxWithALengthRefusesAPasteBeyondItAndSaysSo) {
    QStringList faults, walked;
    int boxes = 0;
    const auto shown = [](QString t) {
        return t.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    };
    const auto sweep = [&](QWidget* window) {
        walked << window->objectName();
        for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
            if (!box->isVisible() || !box->isEnabled() || box->isReadOnly() || box->maxLength() >= 32767 ||
                !box->inputMask().isEmpty() || box->focusPolicy() == Qt::NoFocus)
                continue;
            bool inGrid = false;
            for (QWidget* p = box->parentWidget(); p && !inGrid; p = p->parentWidget())
                inGrid = qobject_cast<VsGrid*>(p) != nullptr;
            if (inGrid) continue;
            ++boxes;
            const int n = box->maxLength();
            const QString name = window->objectName() + QChar('.') + box->objectName() + QStringLiteral(" (%1)").arg(n);
            QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
            settle();
            if (QApplication::focusWidget() != box) {
                faults << name + QStringLiteral(": a click does not reach it");
                continue;
            }
            selectAll();
            const QString before = box->text();
            hideNotes(box);
            paste(QString(n + 1, QLatin1Char('1')), true);
            if (box->text() != before)
                faults << name + QStringLiteral(": a paste of %1 left \"%2\"").arg(n + 1).arg(box->text());
            else if (FieldNote(box) != PasteTooLongNote(n, QStringLiteral("בשדה זה")))
                faults << name + QStringLiteral(": a paste of %1 refused with the note \"%2\"").arg(n + 1).arg(FieldNote(box));
            // A text that fits gives what typing it gives, letters and
            // digits alike: the window's own rule of the box holds for it.
            // A line copied ends with a line break, which is no part of it.
            for (const auto& [ch, lineEnd] : {std::pair{QChar(u'1'), ""}, std::pair{QChar(0x05D0), ""},
                                              std::pair{QChar(0x05D0), "\n"}, std::pair{QChar(u'1'), "\r\n"}}) {
                if (*lineEnd && n < 2) continue;
                const QString fits(*lineEnd ? n - 1 : n, ch);
                selectAll();
                for (const QChar c : fits)
                    QTest::sendKeyEvent(QTest::Click, box, Qt::Key(c.isDigit() ? Qt::Key_0 + (c.unicode() - '0') : c.unicode()),
                                        QString(c), Qt::NoModifier);
                settle();
                const QString typed = box->text();
                selectAll();
                const QString pasted = fits + QLatin1String(lineEnd);
                paste(pasted, true);
                if (box->text() != typed)
                    faults << name + QStringLiteral(": a paste of \"%1\" that fits left \"%2\", typed \"%3\"")
                                         .arg(shown(pasted), shown(box->text()), typed);
            }
        }
    };
    sweepWindows(everyWindow(), sweep);
    walked.removeDuplicates();
    std::printf("%lld windows walked, %d boxes with a length\n", static_cast<long long>(walked.size()), boxes);
    EXPECT_GT(boxes, 0);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QChar('\n')).toStdString();
}

} // namespace
