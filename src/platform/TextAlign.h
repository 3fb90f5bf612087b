#pragma once
// A control's stored alignment and the Qt flags that draw it. Qt mirrors a
// horizontal alignment that is not absolute in a right-to-left window, so a
// box set to "right" would show its text at the left edge; the flags made
// here are absolute: right is the right edge, left the left edge, whatever
// the window's direction and whatever language the text is in.
#include <Qt>

namespace kem {

enum class TextAlign { Left, Right, Centre, General };

// "General" follows the reading direction: text at the right in a
// right-to-left window (at the left otherwise); a number stands at the
// opposite side, as the grid shows it.
Qt::Alignment AlignFlags(TextAlign align, Qt::Alignment vertical = Qt::AlignVCenter,
                         bool rightToLeft = true, bool number = false);

// Sets the box's or label's alignment (anything with setAlignment).
template <class Control>
void SetTextAlign(Control* control, TextAlign align, Qt::Alignment vertical = Qt::AlignVCenter) {
    control->setAlignment(AlignFlags(align, vertical));
}

} // namespace kem
