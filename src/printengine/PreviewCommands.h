#pragma once
// The preview window's own commands that printing, PDF output and the print
// command file run: closing the window as by its Close button. The preview
// window registers the handler; while none is registered, closing unloads
// the engine (the job's files close and its state starts again).
#include <functional>

namespace kem {

class TiloPrintEngine;

using PreviewCloseHandler = std::function<void(TiloPrintEngine&)>;
// An empty handler restores the default.
void SetPreviewCloseHandler(PreviewCloseHandler handler);
// Closes the preview window (cmd_Click with index 0).
void ClosePreviewWindow(TiloPrintEngine& engine);

} // namespace kem
