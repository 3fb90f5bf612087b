/*
 * Formats numbers and strings for the text fields of print items and strips the blanks again,
 * through free functions that share no state and leave their arguments unchanged.
 */
#include "printengine/PrintText.h"

#include <cmath>
#include <cstdio>

namespace kem {

QString FitText(const QString& text, int n) {
    if (n <= 0) return {};
    if (text.size() >= n) return text.left(n);
    return QString(n - text.size(), QChar(' ')) + text;
}

QString SingleText(float value) {
    // Negative zero compares equal to 0 and is caught here too, otherwise it would print as "-0";
    // NaN is stored as "0".
    if (value == 0.0f || std::isnan(value)) return QStringLiteral("0");
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.7G", double(value));
    QString s = QString::fromLatin1(buf);
    if (s.startsWith(QLatin1String("0."))) s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0."))) s.remove(1, 1);
    return s;
}

QString TrimBlanks(const QString& text) {
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == QChar(' ')) ++b;
    while (e > b && text[e - 1] == QChar(' ')) --e;
    return text.mid(b, e - b);
}

QString RTrimBlanks(const QString& text) {
    qsizetype e = text.size();
    while (e > 0 && text[e - 1] == QChar(' ')) --e;
    return text.left(e);
}

} // namespace kem
