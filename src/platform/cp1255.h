#pragma once
// Hebrew Windows code page 1255: the text of every record field and of the
// files that are written in it. Our own table of all 256 bytes.
#include <array>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kem {

// Bytes the code page leaves undefined read as U+F700 + byte.
inline constexpr char16_t kUndefinedBase = 0xF700;
inline bool IsUndefinedCp1255(char16_t u) { return u >= kUndefinedBase + 0x80 && u <= kUndefinedBase + 0xFF; }

// Every byte's character.
extern const std::array<char16_t, 256> kCp1255Chars;

// The Unicode character of one code page 1255 byte.
inline char16_t Cp1255ToUnicode(unsigned char b) { return kCp1255Chars[b]; }

// The code page 1255 byte of a character, or -1 when it has none.
int UnicodeToCp1255(char16_t c);

QString FromCp1255(QByteArrayView bytes);

// Characters the code page cannot hold become '?'.
QByteArray ToCp1255(const QString& text);

// The left-to-right mark (byte 253) and right-to-left mark (byte 254).
inline constexpr char16_t kLrm = 0x200E;
inline constexpr char16_t kRlm = 0x200F;

} // namespace kem
