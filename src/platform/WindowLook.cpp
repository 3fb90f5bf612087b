#include "platform/WindowLook.h"

#include <QFontMetrics>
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

void KeepTitleWhole(QWidget* window) {
    if (window->minimumWidth() == window->maximumWidth()) return;
    const int w = TitleWidth(window, window->windowTitle());
    if (window->minimumWidth() < w) window->setMinimumWidth(w);
}

} // namespace kem
