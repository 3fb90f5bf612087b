#pragma once
// Helpers of the grid tests: a shown grid, keys and clicks as a person gives them.
#include <initializer_list>

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/VsGrid.h"

namespace kem::test {

// A shown grid of cols columns, fixed rows and data rows with texts "r<row>c<col>".
inline void fillGrid(VsGrid& g, int rows, int cols, int fixedRows) {
    g.setCols(cols);
    g.setRows(rows);
    g.setFixedRows(fixedRows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) g.setTextMatrix(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
}

inline void showGrid(VsGrid& g) {
    g.resize(700, 400);
    g.show();
    g.activateWindow();
    g.setFocus();
    QApplication::processEvents();
}

// One key, pressed and released, to the editor when one is open, else to the grid.
inline void press(VsGrid& g, int qtKey, const QString& text = QString(), Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* target = g.EditWindow() ? g.EditWindow() : static_cast<QWidget*>(&g);
    QKeyEvent down(QEvent::KeyPress, qtKey, m, text);
    QApplication::sendEvent(target, &down);
    QWidget* after = g.EditWindow() ? g.EditWindow() : static_cast<QWidget*>(&g);
    QKeyEvent up(QEvent::KeyRelease, qtKey, m, text);
    QApplication::sendEvent(after, &up);
    QApplication::processEvents();
}

// Characters typed one by one.
inline void type(VsGrid& g, const QString& text) {
    for (QChar ch : text) {
        int key = ch.toUpper().unicode();
        if (ch.isDigit()) key = Qt::Key_0 + (ch.unicode() - '0');
        press(g, key, QString(ch));
    }
}

// A text pasted (Ctrl+V) into the open editor, the editor's text after it,
// and the note under the cell ("": none looked at).
struct PasteCase {
    const char *pasted, *after, *note;
};
inline void expectPastes(VsGrid& g, std::initializer_list<PasteCase> cases) {
    for (const PasteCase& c : cases) {
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        press(g, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        EXPECT_EQ(g.EditText(), QString::fromUtf8(c.after)) << c.pasted;
        if (*c.note) EXPECT_EQ(g.EditHint(), QString::fromUtf8(c.note)) << c.pasted;
    }
}

inline QPoint cellCenter(VsGrid& g, int row, int col) {
    return g.visualRect(g.gridModel()->index(row, col)).center();
}

inline void mouse(VsGrid& g, QEvent::Type type, const QPoint& pos, Qt::MouseButton b = Qt::LeftButton) {
    QMouseEvent e(type, pos, g.viewport()->mapToGlobal(pos), b, type == QEvent::MouseButtonRelease ? Qt::NoButton : b,
                  Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &e);
    QApplication::processEvents();
}

inline void click(VsGrid& g, int row, int col, Qt::MouseButton b = Qt::LeftButton) {
    const QPoint p = cellCenter(g, row, col);
    mouse(g, QEvent::MouseButtonPress, p, b);
    mouse(g, QEvent::MouseButtonRelease, p, b);
}

} // namespace kem::test
