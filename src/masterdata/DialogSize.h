#pragma once
// The size a dialog window opens at.
class QDialog;

namespace kem {

// A dialog laid out by a layout opens at least as large as its controls
// need. One whose border is fixed (Qt::MSWindowsFixedSizeDialogHint) keeps
// the size it opens at, so that the window system gives it no handle to
// resize it by (a strip along its bottom edge); when its controls come to
// need more room it grows by what they need and keeps that size. Once per
// window; RunModal calls it for every modal window, the openers of windows
// shown without blocking call it before they show them.
void KeepDialogSize(QDialog* dialog);

} // namespace kem
