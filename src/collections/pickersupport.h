#pragma once
// What the pickers of a tax invoice/receipt share as windows: showing one as
// a child window of the main window, placed as the lists of open items are,
// and bringing the issuing window back when the picker is done.
#include <QRect>

class QLabel;
class QWidget;

namespace kem {

class frmHafaka;

// A control's place given in twips (left, top, width, height).
QRect TwipsPlace(int left, int top, int width, int height);

// The running total at the top of a picker: the caption Label1 ("סכום
// מצטבר שסומן כנפרע כעת", magenta) and the total lblMiztaber beside it.
void BuildMarkedTotal(QWidget* picker, QLabel*& caption, QLabel*& total);

// Shows the picker as a child window, centred across the main window's
// work area with its top at (area height - 1100 twips - its height) / 2 (on
// the screen when it stands alone); without its close box when `closeBox`
// is false.
void ShowPickerWindow(QWidget* picker, bool closeBox);
// Closes the picker with the child window that holds it.
void ClosePickerWindow(QWidget* picker);

// The issuing window shown and made active again; nullptr when none is open.
frmHafaka* ShowHafakaAgain();

} // namespace kem
