#pragma once
// Common routines used by every window and module.
#include <QString>

class QWidget;

namespace kem {

QString WindowsVersionName();
void SetKeyboardEnglish();
void SetKeyboardHebrew();
void SetKeyboardByLanguage();

// Checks a "dd/mm/yyyy" text; sets gDateError; on refusal beeps and shows
// the prompt (or the routine's own message when the prompt is empty).
void CheckDate(const QString& date, const QString& prompt);

// The value followed / preceded by blanks, or preceded by "0", up to the
// width; never cut.
QString PadRight(const QString& value, int width);
QString PadLeft(const QString& value, int width);
QString PadZeros(const QString& value, int width);
// A number's decimal text preceded by "0" up to the width (7 → "0007").
QString PadZeros(qint64 value, int width);

// Month 1..12 by gHebrew; 13 gives an empty text; any other month shows a
// message and gives an empty text.
QString MonthName(int month);
// Width of the widest number of the amount's magnitude ("9,999" → 5); sets
// gAmountMask. 0 and gAmountMask unchanged outside 1..99,999,999,999 and for
// fractions between the ranges.
int AmountMask(double amount);
// Sets gLongEnough: the file gLongEnoughPath exists and holds at least 30 bytes.
void FileLongEnough();
// Four-digit year of a two-digit year: 0..69 → 20yy, 70..99 → 19yy. The
// result also replaces the argument.
int YearFromTwoDigits(int& year);
// 0 valid, -1 refused (with a message). The number is trimmed in place.
int CheckIdNumber(QString& number, const QString& fieldName, int mode);
// The check digit of a nine-digit identity, dealer or file number (its last)
// is the one its first eight give; false for anything but nine digits.
bool IdCheckDigitValid(const QString& nineDigits);
// Nine zeros and nine nines stand in a number's field for no number at all.
bool StandsForNoNumber(const QString& trimmed);
bool FileHasData(const QString& path);
// Yes/No question; the answer goes to gMsgAnswer. Code 99: No is the default.
void AskYesNo(const QString& prompt, const QString& title, int defaultCode);
// Message with an OK button; gMsgAnswer becomes 1.
void ShowMessage(const QString& prompt, const QString& title, bool beep);
// Enter as Tab: "{TAB}" is the Tab key pressed in the control that has the
// focus (a box passes on to the next control, a grid being edited to its
// next cell).
void SendKeysShell(const QString& keys, bool wait);
// Keeps the window above the others (on) or takes that away; 1 when it was
// put on top, else 0.
int SetTopMost(QWidget* window, bool on);
// gMaxShana 2013, gMaxShana2 2015.
void SetMaxShana();

// The program's title, shown on message boxes: its Hebrew name (kProgramName).
QString ProgramTitle();

} // namespace kem
