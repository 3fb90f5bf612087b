#include "platform/WindowLook.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStringList>
#include <QStylePainter>
#include <QWidget>

#include "platform/Twips.h"

namespace kem {

namespace {
constexpr Qt::WindowFlags kButtons =
    Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
}

void SetTitleButtons(QWidget* window, bool minimise, bool maximise) {
    Qt::WindowFlags f = (window->windowFlags() & ~kButtons) | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    f.setFlag(Qt::WindowMinimizeButtonHint, minimise);
    f.setFlag(Qt::WindowMaximizeButtonHint, maximise);
    f.setFlag(Qt::WindowContextHelpButtonHint, false);
    const bool visible = window->isVisible();
    window->setWindowFlags(f);
    if (visible) window->show();
}

Qt::WindowFlags ChildFrameFlags(const QWidget* window) {
    const Qt::WindowFlags own = window->windowFlags();
    Qt::WindowFlags f = Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    // A window that names its title-bar hints keeps exactly its buttons; a
    // plain widget gets the usual three.
    if (own.testFlag(Qt::CustomizeWindowHint) || (own & (kButtons | Qt::WindowTitleHint)))
        return f | Qt::CustomizeWindowHint | (own & kButtons);
    return f | kButtons;
}

int TitleWidth(const QWidget* window, const QString& title) {
    QFont f = window->font();
    f.setBold(true);
    return QFontMetrics(f).horizontalAdvance(title) + TwipsToPixels(1800);
}

namespace {

// The caption broken at its spaces into lines no wider than `width` (a
// word wider than that stays whole on its line).
QStringList CaptionLines(const QFontMetrics& metrics, const QString& caption, int width) {
    QStringList lines;
    for (const QString& paragraph : caption.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                lines << line;
                line = word;
            } else {
                line = longer;
            }
        }
        lines << line;
    }
    return lines;
}

constexpr double kSmallestCaptionPoints = 6.0;

} // namespace

ButtonCaption FitCaption(const QFont& font, const QString& caption, const QSize& room) {
    const QString oneLine = caption.trimmed();
    if (!oneLine.contains(QLatin1Char('\n')) && QFontMetrics(font).horizontalAdvance(oneLine) <= room.width())
        return {caption, font};
    QFont f = font;
    for (;;) {
        const QFontMetrics m(f);
        const QStringList lines = CaptionLines(m, oneLine, room.width());
        const bool fits = lines.size() * m.lineSpacing() <= room.height() + m.leading();
        const double points = f.pointSizeF();
        if (fits || points <= 0 || points - 0.5 < kSmallestCaptionPoints) return {lines.join(QLatin1Char('\n')), f};
        f.setPointSizeF(points - 0.5);
    }
}

namespace {

// Draws a button whose caption does not fit with the caption broken over
// lines, through the button's own style (its colours and font stay).
class CaptionWrap : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Paint) return false;
        auto* b = qobject_cast<QPushButton*>(watched);
        if (!b || b->text().isEmpty() || !b->icon().isNull() || b->menu()) return false;
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        option.features = QStyleOptionButton::None;
        if (b->isFlat()) option.features |= QStyleOptionButton::Flat;
        if (b->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
        if (b->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
        if (b->isDown()) option.state |= QStyle::State_Sunken;
        if (b->isChecked()) option.state |= QStyle::State_On;
        if (!b->isFlat() && !b->isDown()) option.state |= QStyle::State_Raised;
        const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b).adjusted(2, 0, -2, 0);
        const ButtonCaption caption = FitCaption(b->font(), option.text, room.size());
        if (caption.text == option.text) return false;
        option.text = caption.text;
        QStylePainter p(b);
        p.setFont(caption.font);
        p.drawControl(QStyle::CE_PushButton, option);
        return true;
    }
};

} // namespace

namespace {
bool LayoutHolds(const QLayout* layout, const QWidget* w) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w || (item->layout() && LayoutHolds(item->layout(), w))) return true;
    }
    return false;
}
} // namespace

void KeepWrappedCaptionWhole(QLabel* label) {
    if (!label->wordWrap() || label->text().isEmpty()) return;
    const int oneLine = label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin() + 2;
    const int width = std::min(oneLine, TwipsToPixels(kWrappedCaptionWidth));
    if (label->minimumWidth() < width && label->maximumWidth() >= width) label->setMinimumWidth(width);
}

void KeepCaptionsWhole(QWidget* window) {
    static CaptionWrap* wrap = new CaptionWrap;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (b->property("kemCaptionsWhole").toBool()) continue;
        b->setProperty("kemCaptionsWhole", true);
        b->installEventFilter(wrap);
    }
    for (QLabel* l : window->findChildren<QLabel*>()) {
        QWidget* parent = l->parentWidget();
        if (parent && parent->layout() && LayoutHolds(parent->layout(), l)) KeepWrappedCaptionWhole(l);
    }
}

namespace {

// F10 on its way out of a window that left it: the window's own handling
// first (its filters and key handler, as the key came), then the close.
class CloseKey : public QObject {
public:
    explicit CloseKey(QWidget* window) : QObject(window), window_(window) { watchFrame(); }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == window_ && e->type() == QEvent::ParentChange) watchFrame();
        if ((watched != window_ && watched != frame_) || e->type() != QEvent::KeyPress || own_) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_F10 || (k->modifiers() & ~Qt::KeypadModifier)) return false;
        QKeyEvent own(k->type(), k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(),
                      k->nativeModifiers(), k->text(), k->isAutoRepeat(), k->count());
        QPointer<QWidget> window(window_);
        own_ = true;
        QCoreApplication::sendEvent(window_, &own);
        if (!window) return true;
        own_ = false;
        k->accept();
        // A key held down closes one window, not the ones behind it in turn.
        if (!own.isAccepted() && !k->isAutoRepeat() && window->isVisible()) window->close();
        return true;
    }

private:
    // The frame the main window gives a child window has the keyboard itself
    // once its title bar was clicked, or when the window holds nothing that
    // takes the focus: a key that comes to it is the window's.
    void watchFrame() {
        QObject* frame = qobject_cast<QMdiSubWindow*>(window_->parentWidget());
        if (frame == frame_) return;
        if (frame_) frame_->removeEventFilter(this);
        frame_ = frame;
        if (frame_) frame_->installEventFilter(this);
    }

    QWidget* window_;
    // Held as the object events come to: the frame is compared with them
    // while it is being destroyed, when it is no longer a QMdiSubWindow.
    QPointer<QObject> frame_;
    bool own_ = false;
};

} // namespace

void KeepCloseKey(QWidget* window) {
    if (!window || window->property("kemCloseKey").toBool()) return;
    window->setProperty("kemCloseKey", true);
    window->installEventFilter(new CloseKey(window));
}

void KeepTitleWhole(QWidget* window) {
    if (window->minimumWidth() == window->maximumWidth()) return;
    const int w = TitleWidth(window, window->windowTitle());
    if (window->minimumWidth() < w) window->setMinimumWidth(w);
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x00, 0x00, 0xC0));
        p.drawRoundedRect(QRectF(0, 0, side, side), side / 6.0, side / 6.0);
        QFont f(QStringLiteral("David CLM"));
        f.setBold(true);
        f.setPixelSize(side * 5 / 6);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, QStringLiteral("ת"));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace kem
