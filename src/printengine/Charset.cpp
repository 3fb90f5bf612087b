/*
 * Links the system locale to a Windows ANSI code page and a code page to a font character set.
 * LocaleAnsiCodePageBuffer answers with a padded buffer, so its text has to go through
 * TextBeforeNul before CharsetFromCodePage can match it. The functions share no changing state and
 * can be called in any order.
 */
#include "printengine/Charset.h"

#include <QLocale>

namespace kem {

std::int16_t CharsetFromCodePage(const QString& codePage) {
    struct Entry { const char* cp; std::int16_t charset; };
    static const Entry table[] = {
        {"932", 128},  {"936", 134},  {"949", 129},  {"950", 136},  {"1250", 238}, {"1251", 204},
        {"1252", 0},   {"1253", 161}, {"1254", 162}, {"1255", 177}, {"1256", 178}, {"1257", 186},
    };
    for (const Entry& e : table)
        if (codePage == QLatin1String(e.cp)) return e.charset;
    // 0 is also the answer for "1252", so a caller cannot tell an unlisted code page from the
    // Western one.
    return 0;
}

QString TextBeforeNul(const QString& text) {
    const qsizetype i = text.indexOf(QChar(0));
    // A NUL in first place gives index 0 and so an empty text; the whole text comes back just for
    // a negative index.
    return i < 0 ? text : text.left(i);
}

bool IsStandardCharset(std::int32_t c) {
    switch (c) {
    case 0: case 1: case 2: case 77: case 128: case 129: case 130: case 134: case 136: case 161:
    case 162: case 163: case 177: case 178: case 186: case 204: case 222: case 238: case 255:
        return true;
    default:
        return false;
    }
}

QString LocaleAnsiCodePageBuffer() {
    const QLocale loc = QLocale::system();
    const char* cp = "1252";
    switch (loc.language()) {
    case QLocale::Hebrew: cp = "1255"; break;
    case QLocale::Arabic: case QLocale::Persian: case QLocale::Urdu: cp = "1256"; break;
    case QLocale::Russian: case QLocale::Ukrainian: case QLocale::Belarusian: case QLocale::Bulgarian:
    case QLocale::Macedonian: case QLocale::Kazakh: case QLocale::Mongolian:
        cp = "1251"; break;
    case QLocale::Serbian: cp = loc.script() == QLocale::LatinScript ? "1250" : "1251"; break;
    case QLocale::Greek: cp = "1253"; break;
    case QLocale::Turkish: case QLocale::Azerbaijani: cp = "1254"; break;
    case QLocale::Lithuanian: case QLocale::Latvian: case QLocale::Estonian: cp = "1257"; break;
    case QLocale::Polish: case QLocale::Czech: case QLocale::Slovak: case QLocale::Hungarian:
    case QLocale::Slovenian: case QLocale::Croatian: case QLocale::Romanian: case QLocale::Albanian:
    case QLocale::Bosnian:
        cp = "1250"; break;
    case QLocale::Japanese: cp = "932"; break;
    case QLocale::Korean: cp = "949"; break;
    case QLocale::Chinese:
        // Script or territory is enough: Chinese set for Hong Kong gives 950 even with the
        // simplified script.
        cp = (loc.script() == QLocale::TraditionalChineseScript || loc.territory() == QLocale::Taiwan ||
              loc.territory() == QLocale::HongKong)
                 ? "950"
                 : "936";
        break;
    case QLocale::Thai: cp = "874"; break;
    case QLocale::Vietnamese: cp = "1258"; break;
    default: break;
    }
    // "1255" becomes four digits, a NUL and eleven blanks. Trimming blanks would leave the NUL in
    // place, so the text must be cut at it.
    QString buf = QString::fromLatin1(cp) + QChar(0);
    while (buf.size() < 16) buf.append(QChar(' '));
    return buf;
}

} // namespace kem
