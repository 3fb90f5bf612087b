/*
 * Holds what the asset windows have in common: their place on the screen, the F1 and F10 keys, the
 * closing of a preview and the message box. The functions keep no state of their own.
 */
#include "assets/AssetForms.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "masterdata/MasterDataLink.h"
#include "platform/Twips.h"
#include "printengine/frmTiloPP1RTL.h"
#include "platform/VbKeys.h"
#include "shared/mdlFunctions.h"

namespace kem {

void PlaceAssetForm(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->geometry();
    const int top = (s.height() - window->height()) / 2 - TwipsToPixels(600);
    const int left = (s.width() - window->width()) / 2;
    // A window larger than the screen would give negative offsets; the clamp to 0 keeps its top
    // left corner in view, and s.left() and s.top() carry the place over to a second monitor.
    window->move(s.left() + std::max(left, 0), s.top() + std::max(top, 0));
}

bool AssetWindowKey(QWidget* window, int vbKey, bool mayClose) {
    if (vbKey == kKeyF1) {
        ShellShowContextHelp(0, false);
        return true;
    }
    if (vbKey == kKeyF10 && mayClose) {
        window->close();
        return true;
    }
    return false;
}

void CloseAssetPreview() {
    if (frmTiloPP1RTL* preview = PrintPreviewWindow()) preview->ClosePrintpreview();
}

void AssetMessage(const QString& text, const QString& title) { ShowMessage(text, title, true); }

} // namespace kem
