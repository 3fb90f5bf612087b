#pragma once
// Font names of the program (the Windows names reports and settings use:
// "David", "Arial", "MS Sans Serif", ...) mapped to font families installed
// here (Culmus for the Hebrew faces, Liberation for the metric-compatible
// Latin ones).
#include <QString>

namespace kem {

// The family that stands in for every known name without a face of its own.
QString FallbackFontFamily();

// The installed family to draw a font name with, compared without regard to
// case and surrounding blanks. Empty when the name is unknown: neither one
// of the program's names nor an installed family. An empty name, or one
// that starts with character 0, is unknown.
QString MapFontName(const QString& name);

// True when MapFontName gives a family.
inline bool IsKnownFontName(const QString& name) { return !MapFontName(name).isEmpty(); }

} // namespace kem
