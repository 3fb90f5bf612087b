#pragma once
// Font character sets of print items and the code page of the user's locale.
#include <cstdint>

#include <QString>

namespace kem {

inline constexpr std::int32_t kCharsetAnsi = 0;
inline constexpr std::int32_t kCharsetSymbol = 2;
inline constexpr std::int32_t kCharsetHebrew = 177;

// The character set of a Windows ANSI code page given as decimal text
// ("1255" gives 177); any other text gives 0. The comparison is exact.
std::int16_t CharsetFromCodePage(const QString& codePage);

// The characters before the first NUL; the whole text when it holds none.
QString TextBeforeNul(const QString& text);

// True for the standard font character sets (0, 1, 2, 77, 128, ...).
bool IsStandardCharset(std::int32_t charset);

// The ANSI code page of the user's locale as decimal text ("1255" for
// Hebrew, "1252" for Western languages), in the 16-character buffer form
// the locale service answers with: the digits, then NUL.
QString LocaleAnsiCodePageBuffer();

} // namespace kem
