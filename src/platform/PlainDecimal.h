#pragma once
// The value of a plain decimal text, as amounts are written into record
// texts and grid cells ("1234.5", "-0.25", "17"): an optional "-", at most 15
// digits with at most one point, nothing else. The digits are read as a
// whole number and divided by a power of ten; both are exact doubles, so the
// quotient is the correctly rounded value, the same a full reading of the
// text gives. Readers of texts that may hold anything else (blanks, a sign
// "+", an exponent, grouping commas) try this first and fall back on their
// own reading when it says no.
#include <cstdint>

#include <QString>

namespace kem {

inline bool ReadPlainDecimal(const QString& text, double& value) {
    static constexpr double kPow10[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool negative = n > 0 && p[0] == u'-';
    if (negative) ++i;
    std::int64_t mantissa = 0;
    int digits = 0, decimals = -1;
    for (; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c >= u'0' && c <= u'9') {
            if (++digits > 15) return false;
            mantissa = mantissa * 10 + (c - u'0');
            if (decimals >= 0) ++decimals;
        } else if (c == u'.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    const double v = double(mantissa) / kPow10[decimals < 0 ? 0 : decimals];
    value = negative ? -v : v;
    return true;
}

} // namespace kem
