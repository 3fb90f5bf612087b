#pragma once
// Hebrew text in visual order for files read by programs that know no
// bidirectional text: the characters as they stand on the screen from left
// to right, brackets mirrored where they belong to right-to-left text.
#include <QString>

namespace kem {

// The text (logical order, one right-to-left line) in visual order, with
// no leading or trailing blanks and never longer than the text.
QString HebrewToVisual(const QString& text);

} // namespace kem
