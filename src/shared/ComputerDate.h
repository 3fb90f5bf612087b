#pragma once
// The computer's date. Every reading of "today" from the clock goes through
// here (the year rules of the file chooser, the year warning, the issuing
// menus, the due-date cuts, the dates printed and written in files), so that
// a test may fix it.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace kem {

QDate ComputerDate();
// One reading of the clock: the computer's date (as ComputerDate) with the
// time of day, for a run whose every date and time must agree.
QDateTime ComputerDateTime();
// Fixes the date; an invalid date returns to the clock.
void SetComputerDateForTests(const QDate& date);
int ComputerYear();
// "ddmmyyyy".
QString ComputerDdmmyyyy();

} // namespace kem
