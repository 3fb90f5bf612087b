#pragma once
// What a user sees wrong in the layout of a window, as a list of lines a test
// can print: controls shown over one another, a control lower than its text,
// a button narrower than its caption, a control that reaches out of the frame
// that holds it.
#include <gtest/gtest.h>

#include <utility>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStyleOptionButton>
#include <QStringList>
#include <QWidget>

namespace kem::test {

namespace geometry_detail {

// A control the user reads or types in; its inner parts are its own.
inline bool IsControl(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QProgressBar*>(w);
}

inline QString Name(const QWidget* w) {
    const QString text = qobject_cast<const QLabel*>(w)            ? qobject_cast<const QLabel*>(w)->text()
                         : qobject_cast<const QAbstractButton*>(w) ? qobject_cast<const QAbstractButton*>(w)->text()
                                                                   : QString();
    return QStringLiteral("%1 %2%3").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                                         text.isEmpty() ? QString() : QStringLiteral(" \"") + text.left(20) + QChar('"'));
}

inline QString Rect(const QRect& r) {
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The height the control's text needs at the width it has.
inline int TextHeight(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->text().isEmpty() || !l->pixmap().isNull()) return 0;
        if (l->wordWrap()) return l->heightForWidth(l->width());
        return l->fontMetrics().height();
    }
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return w->fontMetrics().height();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text().isEmpty() ? 0 : b->fontMetrics().height();
    return 0;
}

// The width a push button's one-line caption needs inside the button's
// bevel, and the width it has there; 0 and 0 for other controls and for
// captions that break over lines.
inline std::pair<int, int> CaptionWidths(const QWidget* w) {
    auto* b = qobject_cast<const QPushButton*>(w);
    if (!b || b->text().isEmpty() || b->text().contains(QChar('\n')) || b->inherits("kem::WrapButton")) return {0, 0};
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    if (b->isFlat()) option.features |= QStyleOptionButton::Flat;
    const QRect inside = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
    QString shown = b->text();
    shown.remove(QChar('&'));
    return {b->fontMetrics().horizontalAdvance(shown), inside.width()};
}

inline void Walk(const QWidget* window, const QWidget* holder, QStringList& faults) {
    QList<const QWidget*> shown;
    for (const QObject* o : holder->children()) {
        auto* w = qobject_cast<const QWidget*>(o);
        if (!w || w->isWindow() || !w->isVisibleTo(window)) continue;
        shown << w;
    }
    const QRect room = holder->rect();
    for (int i = 0; i < shown.size(); ++i) {
        const QWidget* w = shown[i];
        const QRect g = w->geometry();
        if (!room.contains(g))
            faults << Name(w) + QStringLiteral(" ") + Rect(g) + QStringLiteral(" reaches out of ") + Name(holder) +
                          QStringLiteral(" ") + Rect(room);
        if (const int need = TextHeight(w); g.height() < need)
            faults << Name(w) + QStringLiteral(" is %1 high for a text of %2").arg(g.height()).arg(need);
        if (const auto [need, room] = CaptionWidths(w); room < need)
            faults << Name(w) + QStringLiteral(" has %1 of %2 wide for its caption").arg(room).arg(need);
        for (int j = i + 1; j < shown.size(); ++j)
            if (g.intersects(shown[j]->geometry()))
                faults << Name(w) + QStringLiteral(" ") + Rect(g) + QStringLiteral(" overlaps ") + Name(shown[j]) +
                              QStringLiteral(" ") + Rect(shown[j]->geometry());
        if (!IsControl(w)) Walk(window, w, faults);
    }
}

// A group box's title where the style draws it.
inline QRect TitleRect(const QGroupBox* g) {
    QStyleOptionGroupBox option;
    option.initFrom(g);
    option.text = g->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
    option.textAlignment = g->alignment();
    return g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
}

inline void WalkCaptions(const QWidget* window, const QWidget* holder, QStringList& faults) {
    QList<const QWidget*> shown;
    for (const QObject* o : holder->children()) {
        auto* w = qobject_cast<const QWidget*>(o);
        if (w && !w->isWindow() && w->isVisibleTo(window)) shown << w;
    }
    if (auto* g = qobject_cast<const QGroupBox*>(holder); g && !g->title().isEmpty()) {
        // The style lays the title out at the title's own size: a box
        // narrower than its title cuts it at its edges.
        const QRect title = TitleRect(g);
        if (!g->rect().contains(title))
            faults << Name(g) + QStringLiteral(" \"") + g->title() + QStringLiteral("\" ") + Rect(title) +
                          QStringLiteral(" is cut by the frame's edge ") + Rect(g->rect());
        for (const QWidget* w : shown)
            if (title.intersects(w->geometry()))
                faults << Name(g) + QStringLiteral(" draws its title \"") + g->title() + QStringLiteral("\" ") + Rect(title) +
                              QStringLiteral(" over ") + Name(w) + QStringLiteral(" ") + Rect(w->geometry());
    }
    for (const QWidget* w : shown) {
        // A one-line caption wants its size hint's width (text, indicator,
        // margins) at the widget's font.
        const auto* l = qobject_cast<const QLabel*>(w);
        const bool oneLine = (l && !l->wordWrap() && l->pixmap().isNull() && !l->text().isEmpty() &&
                              !l->text().contains(QChar('\n'))) ||
                             ((qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) &&
                              !qobject_cast<const QAbstractButton*>(w)->text().isEmpty());
        if (oneLine && w->width() < w->sizeHint().width())
            faults << Name(w) + QStringLiteral(" has %1 of %2 wide for its caption").arg(w->width()).arg(w->sizeHint().width());
        if (!IsControl(w)) WalkCaptions(window, w, faults);
    }
}

} // namespace geometry_detail

// Every fault of the controls the window shows (nothing when it looks right).
inline QStringList LayoutFaults(const QWidget* window) {
    QStringList faults;
    geometry_detail::Walk(window, window, faults);
    return faults;
}

// For EXPECT_TRUE: the window's faults, one a line, when it has any.
inline ::testing::AssertionResult LaidOutWhole(const QWidget* window) {
    const QStringList faults = LayoutFaults(window);
    if (faults.isEmpty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faults.join(QChar('\n')).toStdString();
}

// Every caption of the window's labels, check boxes, options and frames that
// does not show whole: narrower than its text at its font, or a frame's title
// drawn over a control of the frame.
inline QStringList CaptionFaults(const QWidget* window) {
    QStringList faults;
    geometry_detail::WalkCaptions(window, window, faults);
    return faults;
}

// For EXPECT_TRUE: the window's cut captions, one a line, when it has any.
inline ::testing::AssertionResult CaptionsWhole(const QWidget* window) {
    const QStringList faults = CaptionFaults(window);
    if (faults.isEmpty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faults.join(QChar('\n')).toStdString();
}

} // namespace kem::test
