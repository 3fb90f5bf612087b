#pragma once
// Colour values as the program stores them: 0x00BBGGRR (red in the low byte).
#include <QColor>
#include <QtGlobal>

namespace kem {

inline constexpr quint32 RgbRef(int red, int green, int blue) {
    return quint32(red & 0xff) | (quint32(green & 0xff) << 8) | (quint32(blue & 0xff) << 16);
}
inline QColor ColorFromRef(quint32 ref) { return QColor(int(ref & 0xff), int((ref >> 8) & 0xff), int((ref >> 16) & 0xff)); }
inline quint32 ColorToRef(const QColor& c) { return RgbRef(c.red(), c.green(), c.blue()); }

} // namespace kem
