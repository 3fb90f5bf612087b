/*
 * Reads numbers out of text, rounds them, writes them through masks or plainly, and converts dates
 * between their text layouts. Rounding comes in two kinds: RoundHalfEven works on the binary
 * value, while roundDecimal works on the 15 significant digits that significantDigits extracts,
 * and the masks and RoundDecimals use the second. A number on its way to a mask passes through
 * toDecimal, roundDecimal and the placeholder loop of formatSection. Date texts meet in QDate,
 * which rejects impossible days. The functions keep no state between calls, apart from one
 * compiled pattern, and ProgramToday reads the global gToday.
 */
#include "shared/runtime.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <QRegularExpression>

#include "platform/PlainDecimal.h"
#include "shared/ComputerDate.h"
#include "shared/globals.h"

namespace kem {

// ---- Numeric value of a text -------------------------------------------

double Val(const QString& text) {
    double plain;
    // A text that ReadPlainDecimal accepts skips the scanner below, so both must agree on the
    // value of such a text.
    if (ReadPlainDecimal(text, plain)) return plain;
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; };
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < n && isBlank(text[i])) ++i;
    };

    bool negative = false;
    skipBlanks();
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Integer digits and decimals are collected apart and without the blanks between them: "1 2.3
    // 4" leaves "12" and "34".
    std::string intDigits, fracDigits;
    bool point = false;
    for (;; ++i) {
        skipBlanks();
        if (i >= n) break;
        const QChar c = text[i];
        if (isDigit(c)) {
            (point ? fracDigits : intDigits).push_back(char(c.unicode()));
        } else if (c == u'.' && !point) {
            // A second point fails the test above and ends the number, so "1.2.3" is 1.2.
            point = true;
        } else {
            break;
        }
    }
    // A lone sign, a lone point or a leading letter ends here, before an exponent is looked for:
    // "e5" is 0, not a power of ten.
    if (intDigits.empty() && fracDigits.empty()) return 0.0;

    std::string exponent;
    if (i < n) {
        const QChar c = text[i];
        if (c == u'e' || c == u'E' || c == u'd' || c == u'D') {
            // The exponent is read ahead with j and counts only when a digit follows. "12 days"
            // therefore stays 12, although "d" can start an exponent, while "5 d 3" is 5000.
            qsizetype j = i + 1;
            while (j < n && isBlank(text[j])) ++j;
            std::string e;
            if (j < n && (text[j] == u'-' || text[j] == u'+')) {
                if (text[j] == u'-') e.push_back('-');
                ++j;
            }
            bool any = false;
            for (;; ++j) {
                while (j < n && isBlank(text[j])) ++j;
                if (j >= n || !isDigit(text[j])) break;
                e.push_back(char(text[j].unicode()));
                any = true;
            }
            if (any) exponent = e;
        }
    }

    // The number is rebuilt in the form from_chars reads, with "e" for each of the four exponent
    // letters: "1 .5D+2" becomes "1.5e2", which is 150. from_chars does not depend on the locale,
    // so the point stays a point on every station.
    std::string s = intDigits.empty() ? std::string("0") : intDigits;
    if (!fracDigits.empty()) s += '.' + fracDigits;
    if (!exponent.empty()) s += 'e' + exponent;
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars reports a number out of a double's range as an error, which becomes 0 here.
    if (ec != std::errc() || !std::isfinite(v)) return 0.0;
    return negative ? -v : v;
}

// ---- Whole numbers -----------------------------------------------------

double RoundHalfEven(double value) {
    // The default rounding mode of the floating-point unit is to nearest,
    // ties to even.
    return std::nearbyint(value);
}

namespace {

template <typename Int>
std::optional<Int> roundInto(double value) {
    const double r = RoundHalfEven(value);
    // NaN compares false with both limits and would pass the range test below, so it has to be
    // caught first.
    if (!std::isfinite(r)) return std::nullopt;
    if (r < double(std::numeric_limits<Int>::min()) || r > double(std::numeric_limits<Int>::max()))
        return std::nullopt;
    // The range test must come before this cast, because converting a double that does not fit the
    // integer type is undefined.
    return Int(r);
}

} // namespace

std::optional<std::int16_t> CIntRound(double value) { return roundInto<std::int16_t>(value); }
std::optional<std::int32_t> CLngRound(double value) { return roundInto<std::int32_t>(value); }
// The result does not tell a real 0 from an out-of-range value; a caller that needs the difference
// has to use CLngRound.
std::int32_t CLngRoundOr0(double value) { return CLngRound(value).value_or(0); }

// ---- Decimal form ------------------------------------------------------

namespace {

// A magnitude as decimal digits: integer digits without leading zeros (empty
// for a value below 1) and decimals without trailing zeros.
struct Decimal {
    std::string whole;
    std::string frac;
};

void trimDecimal(Decimal& d) {
    // A text of zeros alone, or an empty one, has no such position and is erased whole: "000"
    // becomes "", the form for a value below 1.
    const auto nz = d.whole.find_first_not_of('0');
    d.whole.erase(0, nz == std::string::npos ? d.whole.size() : nz);
    while (!d.frac.empty() && d.frac.back() == '0') d.frac.pop_back();
}

// The 15 significant digits of |value| and its decimal exponent (value =
// d.ddd... x 10^exp). Empty digits for 0.
void significantDigits(double value, std::string& digits, int& exp) {
    digits.clear();
    exp = 0;
    value = std::fabs(value);
    // Zero, NaN and infinity leave the digits empty, which toDecimal turns into an empty Decimal,
    // that is 0.
    if (value == 0.0 || !std::isfinite(value)) return;
    char buf[64];
    // One digit before the point and 14 after it make the 15 significant digits. 2.345 gives
    // "2.34500000000000e+00", from which the digits "2345" and exponent 0 remain.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string s(buf, res.ptr);
    const auto e = s.find('e');
    for (std::size_t k = 0; k < e; ++k)
        if (s[k] != '.') digits.push_back(s[k]);
    exp = std::stoi(s.substr(e + 1));
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
}

// |value| x 10^shift as a Decimal, from its 15 significant digits.
Decimal toDecimal(double value, int shift = 0) {
    std::string digits;
    int exp = 0;
    significantDigits(value, digits, exp);
    Decimal d;
    if (digits.empty()) return d;
    // Scaling by a power of ten only moves the exponent, so no binary multiplication can disturb
    // the digits: 0.07 shifted by 2 is exactly 7.
    exp += shift;
    if (exp >= 0) {
        const std::size_t wholeLen = std::size_t(exp) + 1;
        // The digits run out before the units place and are filled with zeros: 1500 has digits
        // "15" and exponent 3, so two zeros are added to reach four places.
        if (digits.size() <= wholeLen) {
            d.whole = digits + std::string(wholeLen - digits.size(), '0');
        } else {
            // The digits reach past the point: 12.34 has digits "1234" and exponent 1, which
            // splits into "12" and "34".
            d.whole = digits.substr(0, wholeLen);
            d.frac = digits.substr(wholeLen);
        }
    } else {
        // Below 1 the exponent gives the zeros after the point: 0.05 has exponent -2, so one zero
        // precedes the 5.
        d.frac = std::string(std::size_t(-exp - 1), '0') + digits;
    }
    trimDecimal(d);
    return d;
}

// Rounds to n decimals, a half (a digit 5 or above at decimal n + 1) away
// from zero.
void roundDecimal(Decimal& d, int n) {
    if (n < 0) n = 0;
    // Fewer decimals than asked for are left as they are; a caller that needs trailing zeros pads
    // them itself.
    if (d.frac.size() <= std::size_t(n)) return;
    // The first dropped digit alone decides. It has to be read before the resize below cuts it
    // off.
    const bool up = d.frac[std::size_t(n)] >= '5';
    d.frac.resize(std::size_t(n));
    // The carry runs from the last kept decimal leftwards through the nines and on into the
    // integer digits. 9.995 at two decimals turns "99" into "00", then "9" into "0".
    if (up) {
        bool carry = true;
        for (auto it = d.frac.rbegin(); carry && it != d.frac.rend(); ++it) {
            if (*it == '9') {
                *it = '0';
            } else {
                ++*it;
                carry = false;
            }
        }
        for (auto it = d.whole.rbegin(); carry && it != d.whole.rend(); ++it) {
            if (*it == '9') {
                *it = '0';
            } else {
                ++*it;
                carry = false;
            }
        }
        // A carry that leaves the leftmost digit needs a new one: 9.995 becomes 10 here. With no
        // integer digits at all, 0.999 at two decimals becomes 1.
        if (carry) d.whole.insert(d.whole.begin(), '1');
    }
    trimDecimal(d);
}

// A Decimal has no sign, so the caller passes it separately. The digits are parsed back to the
// nearest double.
double decimalValue(const Decimal& d, bool negative) {
    std::string s = d.whole.empty() ? std::string("0") : d.whole;
    if (!d.frac.empty()) s += '.' + d.frac;
    double v = 0.0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return negative ? -v : v;
}

} // namespace

double RoundDecimals(double value, int decimals) {
    // toDecimal would turn NaN and infinity into 0, so they are returned unchanged before it is
    // reached.
    if (!std::isfinite(value)) return value;
    Decimal d = toDecimal(value);
    roundDecimal(d, decimals);
    return decimalValue(d, value < 0);
}

// Takes a short way through binary arithmetic where the result is clear, and leaves the rest to
// the slower RoundDecimals.
double RoundAmount2(double value) {
    // Below 1e10 the 15 significant digits hold the agorot with room to
    // spare: unless the agorot lie near a half, they are those of the
    // binary value.
    if (value != 0 && std::fabs(value) < 1e10) {
        const double agorot = value * 100;
        // Subtracting the floor keeps the part within 0 to 1 for negative amounts too: -123.4
        // gives 0.6.
        const double part = agorot - std::floor(agorot);
        // 1.234 has the part 0.4, far enough from a half, and becomes 123 / 100. 2.345 lies at the
        // half and goes on to RoundDecimals, which gives 2.35; nearbyint would apply the
        // half-to-even rule to a tie.
        if (std::fabs(part - 0.5) > 0.01) return std::nearbyint(agorot) / 100;
    }
    return RoundDecimals(value, 2);
}

// ---- Number masks ------------------------------------------------------

namespace {

enum class TokKind { Zero, Hash, Point, Comma, Literal };

struct Tok {
    TokKind kind;
    QString text; // Literal only
};

// The sections of a mask, split at ";" outside quotes and escapes.
QStringList splitSections(const QString& mask) {
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (quoted) {
            // Quotes and backslashes stay in the section text, because formatSection interprets
            // them again.
            cur += c;
            if (c == u'"') quoted = false;
        } else if (c == u'\\' && i + 1 < mask.size()) {
            // The escaped character is copied together with its backslash, so an escaped ";" does
            // not split and an escaped quote does not open a quoted text.
            cur += c;
            cur += mask[++i];
        } else if (c == u'"') {
            cur += c;
            quoted = true;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last section is added even when empty, so the list has at least one entry and Format can
    // take the first without a check.
    out << cur;
    return out;
}

// Splits the section into tokens, counts its placeholders, scales and rounds the magnitude to fit
// them, then writes the tokens in order. The magnitude must not be negative; the sign arrives in
// its own parameter and is added at the very end.
QString formatSection(double magnitude, bool negative, const QString& section) {
    // Tokens.
    std::vector<Tok> toks;
    bool percent = false;
    const auto literal = [&](const QString& s) {
        if (!toks.empty() && toks.back().kind == TokKind::Literal)
            toks.back().text += s;
        else
            toks.push_back({TokKind::Literal, s});
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'0') {
            toks.push_back({TokKind::Zero, {}});
        } else if (c == u'#') {
            toks.push_back({TokKind::Hash, {}});
        } else if (c == u'.') {
            toks.push_back({TokKind::Point, {}});
        } else if (c == u',') {
            toks.push_back({TokKind::Comma, {}});
        } else if (c == u'%') {
            // A "%" in quotes or after a backslash is consumed by the branches below and does not
            // scale the value.
            percent = true;
            literal(QStringLiteral("%"));
        } else if (c == u'\\') {
            if (i + 1 < section.size()) literal(QString(section[++i]));
        } else if (c == u'"') {
            QString s;
            while (++i < section.size() && section[i] != u'"') s += section[i];
            literal(s);
        } else {
            literal(QString(c));
        }
    }

    // The first point divides the integer placeholders from the decimals;
    // later points are literal.
    qsizetype pointAt = -1;
    for (qsizetype k = 0; k < qsizetype(toks.size()); ++k) {
        if (toks[k].kind != TokKind::Point) continue;
        if (pointAt < 0)
            pointAt = k;
        else
            toks[k] = {TokKind::Literal, QStringLiteral(".")};
    }
    // Without a point, all digit placeholders belong to the integer part.
    const qsizetype intEnd = pointAt < 0 ? qsizetype(toks.size()) : pointAt;
    const auto isDigit = [](const Tok& t) { return t.kind == TokKind::Zero || t.kind == TokKind::Hash; };

    // firstZero and lastZeroFrac are positions among the digit placeholders of their own side,
    // counted from 0 at the left; -1 means there is no "0" there.
    int nInt = 0, firstZero = -1, nFrac = 0, lastZeroFrac = -1;
    bool grouping = false;
    int scale = 0;
    for (qsizetype k = 0; k < qsizetype(toks.size()); ++k) {
        const Tok& t = toks[k];
        if (k < intEnd) {
            if (isDigit(t)) {
                if (t.kind == TokKind::Zero && firstZero < 0) firstZero = nInt;
                ++nInt;
            } else if (t.kind == TokKind::Comma && nInt > 0) {
                // A comma groups if a digit placeholder still follows before the point, and
                // otherwise divides by 1000: "#,##0" groups, "0,," shows millions. A comma ahead
                // of the first integer placeholder does neither.
                bool digitAfter = false;
                for (qsizetype m = k + 1; m < intEnd && !digitAfter; ++m) digitAfter = isDigit(toks[m]);
                if (digitAfter)
                    grouping = true;
                else
                    ++scale;
            }
        } else if (isDigit(t)) {
            if (t.kind == TokKind::Zero) lastZeroFrac = nFrac;
            ++nFrac;
        }
    }

    // Scaling comes before rounding, so the decimals are cut on the number as shown: 0.125 in "0%"
    // becomes 12.5 and then "13%".
    Decimal d = toDecimal(magnitude, (percent ? 2 : 0) - 3 * scale);
    roundDecimal(d, nFrac);

    // Integer digits shown: every digit, with leading zeros up to the
    // leftmost "0" placeholder.
    std::string whole = d.whole;
    // "#,##0" has four integer placeholders with the first "0" at index 3, so at least one digit
    // is shown and a value of 0 gets its "0".
    const int minWhole = firstZero < 0 ? 0 : nInt - firstZero;
    if (int(whole.size()) < minWhole) whole.insert(0, std::size_t(minWhole) - whole.size(), '0');
    const int wholeLen = int(whole.size());
    // Decimals shown: the significant ones, and at least up to the last "0".
    std::string frac = d.frac;
    // roundDecimal left at most nFrac decimals, so this only pads and cuts nothing.
    frac.resize(std::size_t(nFrac), '0');
    // 1.5 shows one decimal in "#0.##", but two in "#0.#0", where the last "0" stands at index 1.
    const int fracShown = std::max(int(d.frac.size()), lastZeroFrac + 1);

    bool anyNonZero = false;
    QString out;
    // Writes the integer digits at the positions from..to counted from the
    // right (1 = units), with the thousands separators after them.
    const auto writeWhole = [&](int fromPos, int toPos) {
        for (int pos = fromPos; pos >= toPos; --pos) {
            // A placeholder further left than the number's digits writes nothing.
            if (pos > wholeLen) continue;
            const char ch = whole[std::size_t(wholeLen - pos)];
            if (ch != '0') anyNonZero = true;
            out += QChar(ch);
            // The separator follows the digits at positions 4, 7 and so on from the right: 1234567
            // becomes "1,234,567".
            if (grouping && pos > 1 && (pos - 1) % 3 == 0) out += u',';
        }
    };

    int intSeen = 0, fracSeen = 0;
    for (qsizetype k = 0; k < qsizetype(toks.size()); ++k) {
        const Tok& t = toks[k];
        switch (t.kind) {
        case TokKind::Literal:
            out += t.text;
            break;
        case TokKind::Comma:
            break;
        case TokKind::Point:
            // A mask such as ".00" has no integer placeholder to write the integer digits, so they
            // go out before the point: 12.5 is "12.50".
            if (nInt == 0) writeWhole(wholeLen, 1);
            out += u'.';
            break;
        case TokKind::Zero:
        case TokKind::Hash:
            if (k < intEnd) {
                const int pos = nInt - intSeen; // this placeholder's position from the right
                // The first integer placeholder also writes the digits that exceed the mask. 1234
                // in "00" writes "123" at the first placeholder and "4" at the second.
                writeWhole(intSeen == 0 ? std::max(wholeLen, pos) : pos, pos);
                ++intSeen;
            } else {
                if (fracSeen < fracShown) {
                    const char ch = frac[std::size_t(fracSeen)];
                    if (ch != '0') anyNonZero = true;
                    out += QChar(ch);
                }
                ++fracSeen;
            }
            break;
        }
    }
    // The sign is settled after rounding, from the digits really written, and stands before any
    // leading literal.
    if (negative && anyNonZero) out.prepend(u'-');
    return out;
}

} // namespace

QString Format(double value, const QString& mask) {
    if (mask.isEmpty()) return NumberText(value);
    if (!std::isfinite(value)) return QString();
    const QStringList sections = splitSections(mask);
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return formatSection(std::fabs(value), false, sections[1]);
    // Only an exact 0 takes this section; a small value that merely rounds to 0 is shown through
    // its own sign's section.
    if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        return formatSection(0.0, false, sections[2]);
    return formatSection(std::fabs(value), value < 0, sections[0]);
}

QString AmountText(double value) { return Format(value, kAmountTextMask); }

QString FormatRight(double value, const QString& mask, int width) {
    const QString s = Format(value, mask);
    return s.size() >= width ? s : QString(width - s.size(), u' ') + s;
}

QString NumberText(double value) {
    if (!std::isfinite(value)) return QString();
    // An amount of whole agorot below 1e13 (the value is the double nearest
    // to them): its 15 significant digits are those agorot.
    const double magnitude = std::fabs(value);
    if (magnitude < 1e13) {
        const double agorot = std::nearbyint(magnitude * 100);
        // Passes only when the value is the double nearest to a number with two decimals. 0.1 +
        // 0.2 fails against 0.3 and takes the digit path below, which gives "0.3".
        if (agorot / 100 == magnitude) {
            // Returning before the sign is looked at keeps a negative zero from gaining a "-".
            if (agorot == 0) return QStringLiteral("0");
            const std::int64_t a = std::int64_t(agorot);
            char buf[24];
            char* end = std::to_chars(buf, buf + sizeof buf, a / 100).ptr;
            const int cents = int(a % 100);
            if (cents != 0) {
                *end++ = '.';
                *end++ = char('0' + cents / 10);
                // A trailing zero is dropped: 12.5 has 50 cents and gives "12.5", while 12.05
                // keeps both digits.
                if (cents % 10 != 0) *end++ = char('0' + cents % 10);
            }
            QString out = QString::fromLatin1(buf, end - buf);
            if (value < 0) out.prepend(QLatin1Char('-'));
            return out;
        }
    }
    std::string digits;
    int exp = 0;
    significantDigits(value, digits, exp);
    if (digits.empty()) return QStringLiteral("0");
    QString out = value < 0 ? QStringLiteral("-") : QString();
    // The exponent is the one after rounding to 15 digits, so 999999999999999.9 counts as 1E+15
    // here.
    if (exp >= 15 || exp < -15) {
        out += QChar(digits[0]);
        if (digits.size() > 1) out += QStringLiteral(".") + QString::fromLatin1(digits.substr(1));
        out += exp < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
        out += QStringLiteral("%1").arg(std::abs(exp), 2, 10, QChar(u'0'));
        return out;
    }
    const Decimal d = toDecimal(value);
    out += d.whole.empty() ? QStringLiteral("0") : QString::fromLatin1(d.whole);
    if (!d.frac.empty()) out += QStringLiteral(".") + QString::fromLatin1(d.frac);
    return out;
}

// ---- Dates -------------------------------------------------------------

namespace {

// The digits are checked one by one because toInt also accepts a sign: a part such as "+1" would
// pass as 1.
bool eightDigits(const QString& t) {
    if (t.size() != 8) return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return true;
}

} // namespace

QDate DateFromDdmmyyyy(const QString& text) {
    const QString t = text.trimmed();
    if (!eightDigits(t)) return {};
    // QDate is invalid for a day that does not exist, such as 31022013.
    return QDate(t.mid(4, 4).toInt(), t.mid(2, 2).toInt(), t.left(2).toInt());
}

QString DdmmyyyyFromDate(const QDate& date) {
    // The year limits keep the year at four digits, so that the eight-digit text can be read back.
    return date.isValid() && date.year() > 0 && date.year() <= 9999 ? date.toString(QStringLiteral("ddMMyyyy"))
                                                                      : QString();
}

QDate DateFromScreen(const QString& text) {
    // The two separators are matched independently, so "1/2-2013" is accepted as well.
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,2})[/.-]([0-9]{1,2})[/.-]([0-9]{4})$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch()) return {};
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

QString ScreenFromDate(const QDate& date) {
    return date.isValid() && date.year() > 0 && date.year() <= 9999 ? date.toString(QStringLiteral("dd/MM/yyyy"))
                                                                      : QString();
}

QDate DateFromYyyymmdd(const QString& text) {
    const QString t = text.trimmed();
    if (!eightDigits(t)) return {};
    return QDate(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
}

QString YyyymmddFromDate(const QDate& date) {
    return date.isValid() && date.year() > 0 && date.year() <= 9999 ? date.toString(QStringLiteral("yyyyMMdd"))
                                                                      : QString();
}

// The conversions go through QDate instead of moving characters, so an impossible date comes out
// empty and "1/2/2013" is padded to "01022013".
QString DdmmyyyyToScreen(const QString& ddmmyyyy) { return ScreenFromDate(DateFromDdmmyyyy(ddmmyyyy)); }
QString ScreenToDdmmyyyy(const QString& screen) { return DdmmyyyyFromDate(DateFromScreen(screen)); }
QString DdmmyyyyToYyyymmdd(const QString& ddmmyyyy) { return YyyymmddFromDate(DateFromDdmmyyyy(ddmmyyyy)); }

QDate ProgramToday() {
    // gToday is read anew at each call, so a change to it takes effect at once.
    const QDate today = DateFromDdmmyyyy(gToday);
    return today.isValid() ? today : ComputerDate();
}

} // namespace kem
