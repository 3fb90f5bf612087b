#pragma once
// Number and text rules of the program, in one place: the numeric value of a
// text, rounding to whole numbers, number masks and the date texts of records
// and screens. Every window and report goes through these, so that a value is
// read, rounded and shown the same way everywhere.
#include <cstdint>
#include <optional>

#include <QDate>
#include <QString>

namespace kem {

// ---- Numeric value of a text -------------------------------------------
// The number a text begins with. Blanks, tabs and line feeds are skipped
// wherever they stand ("1 234" is 1234, " - 5" is -5); then an optional sign,
// digits with at most one decimal point, and an optional exponent ("E" or "D",
// either case, with an optional sign and digits: "1.5e3" is 1500). Reading
// stops at the first character that does not fit ("12abc" is 12, "1,234" is
// 1). A text that does not begin with a number is 0, and so is a number too
// large for a double.
double Val(const QString& text);

// ---- Whole numbers -----------------------------------------------------
// Nearest whole number, an exact half going to the even neighbour (0.5 → 0,
// 1.5 → 2, 2.5 → 2, -1.5 → -2). The half is the exact binary value: 2.675 is
// not a half. This is the rule of every conversion of an amount to a 16-bit or
// 32-bit integer (record counts, whole-shekel fields).
double RoundHalfEven(double value);
// RoundHalfEven into a 16-bit integer; no value (never a wrapped one) when the
// rounded number lies outside -32768..32767 or is not a number.
std::optional<std::int16_t> CIntRound(double value);
// RoundHalfEven into a 32-bit integer; no value outside -2147483648..2147483647.
std::optional<std::int32_t> CLngRound(double value);
// CLngRound, with 0 in place of an out-of-range value.
std::int32_t CLngRoundOr0(double value);

// ---- Rounding to decimals ----------------------------------------------
// Rounds to the given number of decimals, a half going away from zero, on the
// decimal form of the value (its 15 significant digits, see Format): 2.345 →
// 2.35, -5.505 → -5.51, 0.125 → 0.13.
double RoundDecimals(double value, int decimals);
// An amount rounded as a computed grid cell ("##0.#0") holds it.
double RoundAmount2(double value);

// ---- Number masks ------------------------------------------------------
// The value shown through a mask.
//
// Placeholders: "0" shows a digit or a 0; "#" shows a digit or nothing; "."
// is the decimal point (written wherever it stands, also when no decimal
// follows: 12 in "#0.##" is "12."); "," between integer placeholders groups
// the integer part by thousands ("#,,##0" is the same as "#,##0"); commas
// right before the decimal point or after the last integer placeholder divide
// the value by 1000 each; "%" multiplies by 100 and shows "%". A backslash
// takes the next character literally, a text in double quotes is literal,
// every other character passes through unchanged.
//
// Integer part: all its digits are shown, however few placeholders; leading
// zeros fill up to the leftmost "0" placeholder; a value below 1 shows no
// integer digit under "#" placeholders (0.5 in "#.00" is ".50", 0 in "#,###"
// is an empty text).
// Decimals: the value is rounded to as many decimals as the mask has
// placeholders after the point, a half going away from zero. Trailing zeros
// are dropped from the right only as long as their placeholders are "#": a
// "#" followed by a "0" is always shown, so "#,##0.#0" always shows two
// decimals (1234.5 → "1,234.50", 0 → "0.00", 1.05 → "1.05") and "#0.##" drops
// them (1.50 → "1.5").
//
// The decimal form: the value is first written with 15 significant digits
// (all a double holds reliably), and rounding works on those digits. So
// 2.345 (held as 2.34499999999999997) rounds to 2.35, and sums such as
// 0.1 + 0.2 read as 0.3.
//
// Sections: "positive;negative;zero". With one section a negative value gets
// a leading "-". A negative section shows the magnitude through its own mask
// without a sign ("0.00;(0.00)" → "(5.50)"); an empty section falls back to
// the first. The zero section serves a value that is exactly 0. A value whose
// shown digits are all zero gets no "-" ("0.00" of -0.001 is "0.00").
// An empty mask gives NumberText. Exponent masks are not supported ("E" is a
// literal).
QString Format(double value, const QString& mask);
// Format, right-aligned with blanks in a column of the given width (never
// cut).
QString FormatRight(double value, const QString& mask, int width);
// ---- Amounts as shown ----------------------------------------------------
// An amount as windows, grids and printouts show it: thousands separators and
// always two decimals, the mask kAmountTextMask ("#,##0.#0"; halves away from
// zero on the decimal form): 3000 is "3,000.00", 1234.5 "1,234.50", 0 "0.00",
// -1234.5 "-1,234.50". Grid columns of amounts take the same mask.
inline const QString kAmountTextMask = QStringLiteral("#,##0.#0");
QString AmountText(double value);

// The plain text of a number: up to 15 significant digits, no trailing zeros,
// no thousands separators, a leading "-" and "0" before the point below 1
// (1234.5 → "1234.5", -0.25 → "-0.25", 3 → "3"); beyond 15 integer digits
// the exponent form "1.5E+20", and below 1E-15 the form "1E-20".
QString NumberText(double value);

// ---- Dates -------------------------------------------------------------
// Records hold dates as "ddmmyyyy", screens show "dd/mm/yyyy", comparisons
// use "yyyymmdd". A text that is no real date gives an invalid QDate, and an
// invalid QDate gives an empty text.

// Exactly eight digits after trimming blanks ("01022013").
QDate DateFromDdmmyyyy(const QString& text);
QString DdmmyyyyFromDate(const QDate& date);
// Day and month of one or two digits and a four-digit year, separated by
// "/", "-" or "." ("1/2/2013", "01-02-2013"); blanks around are ignored.
QDate DateFromScreen(const QString& text);
QString ScreenFromDate(const QDate& date);
// Exactly eight digits after trimming blanks ("20130201").
QDate DateFromYyyymmdd(const QString& text);
QString YyyymmddFromDate(const QDate& date);
// "ddmmyyyy" ↔ "dd/mm/yyyy"; empty when the text is no real date.
QString DdmmyyyyToScreen(const QString& ddmmyyyy);
QString ScreenToDdmmyyyy(const QString& screen);
// "ddmmyyyy" → "yyyymmdd"; empty when the text is no real date.
QString DdmmyyyyToYyyymmdd(const QString& ddmmyyyy);
// The program's today: gToday when it holds a date (set at start-up), else
// the computer's date.
QDate ProgramToday();

} // namespace kem
