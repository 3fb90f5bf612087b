#include "platform/VbKeys.h"

#include "platform/cp1255.h"

namespace kem {
namespace {

// Hebrew letters and the Latin key they lie on in the standard layout.
struct HebrewKey {
    char16_t letter;
    int key;
};
const HebrewKey kHebrewKeys[] = {
    {u'ק', 'E'}, {u'ר', 'R'}, {u'א', 'T'}, {u'ט', 'Y'}, {u'ו', 'U'}, {u'ן', 'I'}, {u'ם', 'O'}, {u'פ', 'P'},
    {u'ש', 'A'}, {u'ד', 'S'}, {u'ג', 'D'}, {u'כ', 'F'}, {u'ע', 'G'}, {u'י', 'H'}, {u'ח', 'J'}, {u'ל', 'K'},
    {u'ך', 'L'}, {u'ף', 186}, {u'ז', 'Z'}, {u'ס', 'X'}, {u'ב', 'C'}, {u'ה', 'V'}, {u'נ', 'B'}, {u'מ', 'N'},
    {u'צ', 'M'}, {u'ת', 188}, {u'ץ', 190},
};

struct QtKey {
    int qt;
    int code;
};
const QtKey kKeys[] = {
    {Qt::Key_Backspace, 8},  {Qt::Key_Tab, 9},        {Qt::Key_Backtab, 9},     {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},    {Qt::Key_Enter, 13},     {Qt::Key_Shift, 16},      {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},       {Qt::Key_Pause, 19},     {Qt::Key_CapsLock, 20},   {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},     {Qt::Key_PageUp, 33},    {Qt::Key_PageDown, 34},   {Qt::Key_End, 35},
    {Qt::Key_Home, 36},      {Qt::Key_Left, 37},      {Qt::Key_Up, 38},         {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},      {Qt::Key_Print, 44},     {Qt::Key_Insert, 45},     {Qt::Key_Delete, 46},
    {Qt::Key_Menu, 93},      {Qt::Key_NumLock, 144},  {Qt::Key_ScrollLock, 145}, {Qt::Key_Semicolon, 186},
    {Qt::Key_Equal, 187},    {Qt::Key_Plus, 187},     {Qt::Key_Comma, 188},     {Qt::Key_Minus, 189},
    {Qt::Key_Period, 190},   {Qt::Key_Slash, 191},    {Qt::Key_QuoteLeft, 192}, {Qt::Key_BracketLeft, 219},
    {Qt::Key_Backslash, 220}, {Qt::Key_BracketRight, 221}, {Qt::Key_Apostrophe, 222},
};

} // namespace

int VbKeyCode(const QKeyEvent* e) {
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return (keypad ? 96 : 48) + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    if (keypad) {
        switch (k) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: case Qt::Key_Comma: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    for (const QtKey& q : kKeys)
        if (q.qt == k) return q.code;
    // Keys that type a character of another layout report that character.
    QChar ch = k > 0 && k < 0x10000 ? QChar(k) : QChar();
    if (ch.isNull() && !e->text().isEmpty()) ch = e->text()[0];
    for (const HebrewKey& h : kHebrewKeys)
        if (h.letter == ch.unicode()) return h.key;
    return 0;
}

int VbShift(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? kShiftMask : 0) | (m & Qt::ControlModifier ? kCtrlMask : 0) |
           (m & Qt::AltModifier ? kAltMask : 0);
}

int VbButton(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

int KeyAsciiOf(QChar ch) {
    const char16_t u = ch.unicode();
    if (u < 128) return u;
    const int b = UnicodeToCp1255(u);
    return b >= 0 ? b : int(u);
}

QChar CharOfKeyAscii(int code) {
    if (code < 0) return QChar();
    if (code < 128) return QChar(char16_t(code));
    if (code < 256) return QChar(Cp1255ToUnicode(static_cast<unsigned char>(code)));
    return code < 0x10000 ? QChar(char16_t(code)) : QChar();
}

QKeyEvent* KeyEventForCode(int code, int shift, QEvent::Type type) {
    int qt = 0;
    QString text;
    if (code >= 'A' && code <= 'Z') {
        qt = Qt::Key_A + (code - 'A');
        text = QChar(char16_t(code + 32));
    } else if (code >= 48 && code <= 57) {
        qt = Qt::Key_0 + (code - 48);
        text = QChar(char16_t(code));
    } else if (code >= 112 && code <= 135) {
        qt = Qt::Key_F1 + (code - 112);
    } else {
        for (const QtKey& q : kKeys)
            if (q.code == code) {
                qt = q.qt;
                break;
            }
        if (code == kKeyReturn) text = QStringLiteral("\r");
        else if (code == kKeyTab) text = QStringLiteral("\t");
        else if (code == kKeyBack) text = QStringLiteral("\b");
        else if (code == kKeySpace) text = QStringLiteral(" ");
    }
    if (!qt) return nullptr;
    Qt::KeyboardModifiers m;
    if (shift & kShiftMask) m |= Qt::ShiftModifier;
    if (shift & kCtrlMask) m |= Qt::ControlModifier;
    if (shift & kAltMask) m |= Qt::AltModifier;
    if (m & (Qt::ControlModifier | Qt::AltModifier)) text.clear();
    return new QKeyEvent(type, qt, m, text);
}

} // namespace kem
