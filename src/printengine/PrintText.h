#pragma once
// Numbers packed as text into the Text field of print items, and back.
#include <cstdint>

#include <QString>
#include <QStringView>

namespace kem {

// The first n characters of a longer text, or a shorter one preceded by
// blanks up to n characters.
QString FitText(const QString& text, int n);

// A single-precision value as the packed texts hold it: at most seven
// significant digits, no leading blank, no zero before the point (".5",
// "-.25"), whole values without a point, very large or small ones as
// "1.234568E+07". Integers are packed in plain digits (QString::number) and
// every packed number is read back with Val.
QString SingleText(float value);

// Without the blanks at both ends / at the right end (other white space stays).
QString TrimBlanks(const QString& text);
QString RTrimBlanks(const QString& text);

} // namespace kem
