/*
 * Drives the grid search dialog with real key events and with direct calls, through a small
 * concrete dialog whose grid has known contents. In the first test, keys go to the search box and
 * Enter travels through the dialog's hook into FindNextRow; the second test calls FindNextRow
 * itself. The place reached by a search lives in the dialog between calls, so the result of each
 * search depends on those made before it in the same test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/VsGrid.h"
#include "shared/gridsearch.h"
#include "support/TempDrive.h"

using namespace kem;

namespace {

// A window of 60 rows under one heading; rows 5 and 40 hold "מחשב" in
// column 1. Enter in the box searches column 1 for the box's text.
class Picker : public GridSearchDialog {
public:
    Picker() : GridSearchDialog(nullptr) {
        grid = new VsGrid(this);
        grid->setCols(2);
        grid->setRows(61);
        grid->setFixedRows(1);
        // Row 0 is the fixed heading, so filling starts at 1. With 61 rows in the grid the last
        // one filled is 60; rows 5 and 40 are overwritten just below.
        for (int r = 1; r < grid->Rows(); ++r) grid->setTextMatrix(r, 1, QStringLiteral("שורה %1").arg(r));
        grid->setTextMatrix(5, 1, QStringLiteral("מחשבים אישיים"));
        grid->setTextMatrix(40, 1, QStringLiteral("ציוד מחשב"));
        AddSearchControls(QStringLiteral("חיפוש"), QStringLiteral("רשום טקסט לחיפוש והקש אנטר"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(grid);
        layout->addWidget(cmdHipus);
        layout->addWidget(txtHipus);
        layout->addWidget(lblHipus);
        layout->addWidget(cmdHemshechHipus);
        resize(500, 300);
    }
    // The count goes up before the search, so enters tells how often the hook ran and found tells
    // what its latest search gave.
    void txtHipus_Enter() override {
        ++enters;
        found = FindNextRow(grid, 1, txtHipus->text());
    }
    int next(const QString& text) { return FindNextRow(grid, 1, text); }
    using GridSearchDialog::RestartSearch;

    VsGrid* grid;
    int enters = 0;
    // Neither a row number nor the -1 of a failed search, so a test can tell that no search has
    // run yet.
    int found = -2;
};

// Delivers the press and the release through sendEvent, which calls the handlers before it
// returns. A test can therefore check the outcome on the next line, and the events can live on the
// stack.
void press(QWidget* w, int key, const QString& text = QString()) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &up);
}

TEST(GridSearch, TheBoxTypesHebrewAndItsEnterSearchesAndGoesNoFurther) {
    test::ScriptedInteraction ui;
    Picker w;
    w.show();
    QApplication::setActiveWindow(&w);
    w.txtHipus->show();
    w.txtHipus->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w.txtHipus);
    // An assertion rather than an expectation, because back() on an empty list is undefined.
    ASSERT_FALSE(ui.layouts.isEmpty());
    EXPECT_EQ(ui.layouts.back(), kLayoutHebrew);

    int returns = 0, clicks = 0;
    QObject::connect(w.txtHipus, &QLineEdit::returnPressed, [&] { ++returns; });
    QObject::connect(w.cmdHipus, &QPushButton::clicked, [&] { ++clicks; });
    // Key code 0 carries no key of its own; the line edit inserts the event's text, so each letter
    // arrives as typed whatever the keyboard layout.
    for (QChar ch : QStringLiteral("מחשב")) press(w.txtHipus, 0, QString(ch));
    EXPECT_EQ(w.txtHipus->text(), QStringLiteral("מחשב")) << "other keys type as usual";
    EXPECT_EQ(w.enters, 0);

    press(w.txtHipus, Qt::Key_Return);
    EXPECT_EQ(w.enters, 1);
    EXPECT_EQ(w.found, 5);
    press(w.txtHipus, Qt::Key_Enter); // the keypad's Enter
    EXPECT_EQ(w.enters, 2);
    // The second Enter goes on below row 5, where the first one stopped, and so reaches row 40.
    EXPECT_EQ(w.found, 40);
    EXPECT_EQ(returns, 0) << "the box never sees Enter";
    EXPECT_EQ(clicks, 0) << "nor does the window's default button";
}

TEST(GridSearch, RowsComeInTurnAtTheTopAndAfterTheLastTheSearchStartsOver) {
    test::ScriptedInteraction ui;
    Picker w;
    w.show();
    QApplication::processEvents();
    w.cmdHemshechHipus->show();

    EXPECT_EQ(w.next(QStringLiteral("מחשב")), 5);
    EXPECT_EQ(w.grid->TopRow(), 5);
    EXPECT_EQ(w.next(QStringLiteral("מחשב")), 40);
    EXPECT_EQ(w.grid->TopRow(), 40);
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_TRUE(w.cmdHemshechHipus->isVisibleTo(&w));

    // Rows 41 to 60 don't hold the text, so this call reports the end: -1, one message, one beep
    // and the continue button hidden. It also puts the search back to the start, which the
    // following call relies on to find row 5 again.
    EXPECT_EQ(w.next(QStringLiteral("מחשב")), -1);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא נמצא יותר הטקסט שביקשת"));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_FALSE(w.cmdHemshechHipus->isVisibleTo(&w));
    EXPECT_EQ(w.next(QStringLiteral("מחשב")), 5) << "starts over at the first row";

    // The whole text of a row, and a new search from the first row.
    EXPECT_EQ(w.next(QStringLiteral("ציוד מחשב")), 40);
    // Without the restart the next search would go on below row 40, find nothing and return -1.
    w.RestartSearch();
    EXPECT_EQ(w.next(QStringLiteral("מחשב")), 5);
    EXPECT_EQ(w.next(QStringLiteral("מחשבים")), -1) << "the next search starts after the last find";
}

} // namespace
