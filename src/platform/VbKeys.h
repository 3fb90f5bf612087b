#pragma once
// Keys as the windows' handlers see them: key codes of the keyboard (65 for
// "A", 112 for F1, 13 for Enter, 189 for the minus key, ...), the shift state
// (1 Shift, 2 Ctrl, 4 Alt) and typed characters as codes (ASCII, Hebrew
// letters by their code page 1255 byte: 224 for alef ... 250 for tav).
#include <QChar>
#include <QKeyEvent>

namespace kem {

inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;

// Key codes used by the handlers.
inline constexpr int kKeyBack = 8, kKeyTab = 9, kKeyReturn = 13, kKeyEscape = 27, kKeySpace = 32;
inline constexpr int kKeyPageUp = 33, kKeyPageDown = 34, kKeyEnd = 35, kKeyHome = 36;
inline constexpr int kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40, kKeyInsert = 45, kKeyDelete = 46;
inline constexpr int kKeyF1 = 112, kKeyF2 = 113, kKeyF3 = 114, kKeyF4 = 115, kKeyF10 = 121;

// The key code of a key event; a Hebrew letter gives the code of the key it
// lies on (the standard Hebrew layout), 0 for keys without a code.
int VbKeyCode(const QKeyEvent* event);
int VbShift(Qt::KeyboardModifiers modifiers);
// The mouse buttons as 1 left, 2 right, 4 middle.
int VbButton(Qt::MouseButtons buttons);

// The code of a typed character: ASCII and control characters as they are,
// characters of code page 1255 by their byte, others by their Unicode value.
int KeyAsciiOf(QChar ch);
// The character of such a code.
QChar CharOfKeyAscii(int code);

// A key event for a key code (navigation and editing keys), or nullptr.
QKeyEvent* KeyEventForCode(int code, int shift, QEvent::Type type);

} // namespace kem
