/*
 * Places dialogs on the screen by moving a window that already has its size, since both positions
 * are worked out from its width and height.
 */
#include "shell/ShellForms.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "masterdata/FormSupport.h"
#include "platform/Twips.h"

namespace kem {

void PlaceOnScreenCentre(QWidget* window, int offsetTwips) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->geometry();
    const int left = (s.width() - window->width()) / 2;
    const int top = (s.height() - window->height()) / 2 + TwipsToPixels(offsetTwips);
    // A window larger than the screen starts at the screen's corner: 900 pixels high on 768 gives
    // -66, raised to 0.
    window->move(s.left() + std::max(left, 0), s.top() + std::max(top, 0));
}

void PlaceBelowMenus(QWidget* window) { PlaceFormCentred(window); }

} // namespace kem
