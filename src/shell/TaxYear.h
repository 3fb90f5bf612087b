#pragma once
// Moving to another tax year: the switch of the current business file to
// another year, the admission of a new year typed in frmPtihatShana, and the
// checks that follow every entry into a file and year.
#include <QString>

namespace kem {

// SwitchTaxYear: the caller has closed every data file and set gShnatMasNum,
// gShnatMas and gShnatMasPrev; gRecNumfl holds record 1 of numfl. Stores the
// new stem, opens the file's and the year's files, sets the caption, and runs
// the entry checks.
void SwitchTaxYear();

// The year of the two characters typed in frmPtihatShana: padded with a
// leading zero, then read as the stem's two digits are read back
// (YearFromTwoDigits), so that the year typed is the year opened. -1 when
// they are not two digits.
int PtihatShanaYear(const QString& typed);

// The refusal of a new tax year against the computer's year (empty when the
// year is admitted): the year after the computer's and any later one are
// refused.
QString NewYearRefusal(int year, int computerYear);

// The warning that the tax year is not the computer's year (empty when they
// are the same): today is "ddmmyyyy".
QString YearWarningText(const QString& shnatMas, const QString& today);

// The start-up checks of open amounts asked by the file's bdk flags (a
// missing bdk is created as "00"): the temporary-receipts check, then, when
// both are asked, the cash-box check after it; or the cash-box check alone.
// startup: the start of the program (gStartupCheck is set, the size menu
// disabled and the main menus shown before the window opens).
void RunBdkChecks(bool startup);

// The checks after a file and year were entered (file chooser and year
// switch): the year warning, or else the bdk checks (unless withBdk is
// false), then the reminders. Issuing off: no warning and no bdk checks.
void RunEntryChecks(bool withBdk = true);

} // namespace kem
