#pragma once
// The title bar of a window as its form declares it: which of the minimise
// and maximise buttons it shows. A child window of the main window carries
// the same buttons on the frame the main window gives it.
#include <Qt>

class QWidget;

namespace kem {

// The window shows its title, the close button and the named buttons only.
void SetTitleButtons(QWidget* window, bool minimise, bool maximise);

// The flags of the frame of a child window: the buttons the window set for
// itself, else the minimise, maximise and close buttons.
Qt::WindowFlags ChildFrameFlags(const QWidget* window);

} // namespace kem
