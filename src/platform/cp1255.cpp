#include "platform/cp1255.h"

#include <array>

namespace kem {
namespace {

// Bytes 0x80..0xFF; 0xFFFD marks a byte the code page leaves undefined, which
// reads as the private-use character U+F700 + byte so that it survives a
// round trip. 0xCA is the point holam haser for vav, as Windows reads it.
constexpr std::array<char16_t, 128> kHigh = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0xFFFD, 0x2039, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, // 88
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0xFFFD, 0x203A, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x20AA, 0x00A5, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x00D7, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x00B9, 0x00F7, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, // B8
    0x05B0, 0x05B1, 0x05B2, 0x05B3, 0x05B4, 0x05B5, 0x05B6, 0x05B7, // C0
    0x05B8, 0x05B9, 0x05BA, 0x05BB, 0x05BC, 0x05BD, 0x05BE, 0x05BF, // C8
    0x05C0, 0x05C1, 0x05C2, 0x05C3, 0x05F0, 0x05F1, 0x05F2, 0x05F3, // D0
    0x05F4, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, // D8
    0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0x05D7, // E0
    0x05D8, 0x05D9, 0x05DA, 0x05DB, 0x05DC, 0x05DD, 0x05DE, 0x05DF, // E8
    0x05E0, 0x05E1, 0x05E2, 0x05E3, 0x05E4, 0x05E5, 0x05E6, 0x05E7, // F0
    0x05E8, 0x05E9, 0x05EA, 0xFFFD, 0xFFFD, 0x200E, 0x200F, 0xFFFD, // F8
};

// Every byte's character, the table above read once.
constexpr std::array<char16_t, 256> MakeFull() {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 128; ++b) t[std::size_t(b)] = char16_t(b);
    for (int b = 0; b < 128; ++b) {
        const char16_t u = kHigh[std::size_t(b)];
        t[std::size_t(128 + b)] = u == 0xFFFD ? char16_t(kUndefinedBase + 128 + b) : u;
    }
    return t;
}

struct Reverse {
    std::array<short, 0x10000> map{};
    Reverse() {
        map.fill(-1);
        for (int b = 0; b < 128; ++b) map[b] = short(b);
        for (int b = 0; b < 128; ++b)
            map[Cp1255ToUnicode(static_cast<unsigned char>(0x80 + b))] = short(0x80 + b);
    }
};

const Reverse& reverse() {
    static const Reverse r;
    return r;
}

} // namespace

constinit const std::array<char16_t, 256> kCp1255Chars = MakeFull();

int UnicodeToCp1255(char16_t c) { return reverse().map[c]; }

QString FromCp1255(QByteArrayView bytes) {
    QString s(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(s.data());
    const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) out[i] = kCp1255Chars[in[i]];
    return s;
}

QByteArray ToCp1255(const QString& text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    const auto& map = reverse().map;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const short b = map[text[i].unicode()];
        out[i] = b < 0 ? '?' : char(b);
    }
    return out;
}

} // namespace kem
