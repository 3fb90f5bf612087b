#pragma once
// Signed fields of the files the program writes for others (the PCN874 file,
// the uniform-structure files, the double-entry export): a sign character
// followed by the digits of the magnitude. Each file has its own rule for the
// sign (by the value, by the kind of document, by another amount), but
// whatever the rule chose, a magnitude that is zero is written with "+": no
// file says "-0".
#include <cstdint>

#include <QString>

namespace kem {

// The sign a field shows: the sign its rule chose, "+" for a zero magnitude.
constexpr char FieldSign(char chosen, std::uint64_t magnitude) { return magnitude == 0 ? '+' : chosen; }

// A whole number as a signed field: "-" below 0, else "+", then the
// magnitude padded with "0" to `digits` (a longer one is written whole).
inline QString SignedField(std::int64_t value, int digits) {
    const std::uint64_t magnitude = value < 0 ? std::uint64_t(0) - std::uint64_t(value) : std::uint64_t(value);
    return QChar(FieldSign(value < 0 ? '-' : '+', magnitude)) +
           QString::number(magnitude).rightJustified(digits, QChar('0'));
}

} // namespace kem
