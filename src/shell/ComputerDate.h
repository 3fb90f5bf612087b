#pragma once
// The computer's date as the main window's rules read it (the year rules of
// the file chooser, the year warning, the issuing menus). A test may fix it.
#include <QDate>
#include <QString>

namespace kem {

QDate ComputerDate();
// Fixes the date; an invalid date returns to the clock.
void SetComputerDateForTests(const QDate& date);
int ComputerYear();
// "ddmmyyyy".
QString ComputerDdmmyyyy();

} // namespace kem
