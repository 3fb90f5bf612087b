#pragma once
// A fixed-width text field of a record: N bytes of code page 1255, blank padded.
// The only code that touches the bytes of a text field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>

#include <QString>

#include "platform/cp1255.h"

namespace kem {

template <std::size_t N>
struct FixedText {
    char bytes[N];

    static constexpr std::size_t size() { return N; }

    // All N characters; NUL bytes (a record never written) read as blanks.
    QString str() const {
        QString s = FromCp1255(QByteArrayView(bytes, N));
        if (std::memchr(bytes, 0, N)) s.replace(QChar(0), QChar(' '));
        return s;
    }
    // Without leading and trailing blanks (NUL bytes read as blanks); only
    // the bytes between them are converted.
    QString trimmed() const {
        std::size_t b = 0, e = N;
        while (b < e && (bytes[b] == ' ' || bytes[b] == 0)) ++b;
        while (e > b && (bytes[e - 1] == ' ' || bytes[e - 1] == 0)) --e;
        if (b == e) return QStringLiteral(""); // empty, not null, as a text cut from the field
        QString s = FromCp1255(QByteArrayView(bytes + b, qsizetype(e - b)));
        if (std::memchr(bytes + b, 0, e - b)) s.replace(QChar(0), QChar(' '));
        return s;
    }
    // The text, blank padded, cut at N bytes.
    void set(const QString& text) {
        const QByteArray b = ToCp1255(text);
        const std::size_t n = std::min<std::size_t>(N, std::size_t(b.size()));
        std::memcpy(bytes, b.constData(), n);
        std::memset(bytes + n, ' ', N - n);
    }
    // The stored code page 1255 bytes without leading and trailing blanks
    // (NUL bytes stay), for writers of code page 1255 files.
    QByteArrayView trimmedBytes() const {
        std::size_t b = 0, e = N;
        while (b < e && bytes[b] == ' ') ++b;
        while (e > b && bytes[e - 1] == ' ') --e;
        return QByteArrayView(bytes + b, qsizetype(e - b));
    }
    QByteArrayView rawBytes() const { return QByteArrayView(bytes, qsizetype(N)); }
    void fill(char c) { std::memset(bytes, c, N); }
    void clear() { fill(' '); }
    bool isBlank() const { return trimmed().isEmpty(); }
    // One character (index from 0) of a field of one-character flags.
    QChar at(std::size_t i) const {
        const char c = bytes[i];
        return c == 0 ? QChar(' ') : QChar(Cp1255ToUnicode(static_cast<unsigned char>(c)));
    }
    void setAt(std::size_t i, QChar c) {
        const int b = UnicodeToCp1255(c.unicode());
        bytes[i] = b < 0 ? '?' : char(b);
    }

    FixedText& operator=(const QString& text) { set(text); return *this; }
    bool operator==(const FixedText& o) const { return std::memcmp(bytes, o.bytes, N) == 0; }
};

// A Boolean field inside a record: two bytes, -1 true and 0 false.
using RecBool = std::int16_t;
inline constexpr RecBool kRecTrue = -1;
inline constexpr RecBool kRecFalse = 0;
inline RecBool ToRecBool(bool b) { return b ? kRecTrue : kRecFalse; }

} // namespace kem
