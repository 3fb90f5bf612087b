#include "printengine/PreviewCommands.h"

#include "printengine/TiloPrintEngine.h"

namespace kem {
namespace {

PreviewCloseHandler& CloseHandler() {
    static PreviewCloseHandler h;
    return h;
}

} // namespace

void SetPreviewCloseHandler(PreviewCloseHandler handler) { CloseHandler() = std::move(handler); }

void ClosePreviewWindow(TiloPrintEngine& engine) {
    if (CloseHandler()) {
        CloseHandler()(engine);
        return;
    }
    engine.Unload();
}

} // namespace kem
