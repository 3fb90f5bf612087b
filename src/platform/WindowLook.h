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

// The window is at least wide enough to show its whole title beside the
// title bar's buttons (a window of fixed width keeps its width).
void KeepTitleWhole(QWidget* window);
// That width for a title.
int TitleWidth(const QWidget* window, const QString& title);

} // namespace kem
