#pragma once
// The footer line of the printed tax forms (depreciation forms, the vehicle
// adjustment, form 1399 and its summary): who prepared the form, the date of
// the day and the print time.
#include <QDateTime>
#include <QString>

namespace kem {

// gPreparedBy, four blanks, "תאריך הדפסה:" and today's date "dd/mm/yyyy",
// three blanks, "שעת הדפסה:" and the time of printTime "h:mm:ss".
QString TaxFormFooterText(const QDateTime& printTime);

// Through the print engine: centred at y, or 400 twips below the page-number
// line when y is 0 or less; David 8, dark grey, then black again. A null
// printTime takes the present moment, also in the caller's variable.
void PrintTaxFormFooter(float y, QDateTime& printTime);
// On the form-1399 canvas gCanvasForm: centred 700 units above its bottom
// from tax year 2015 (1300 before), David at gForm1399SmallFont x
// gPrintScale. Nothing while there is no canvas.
void PrintTaxFormFooterPic(QDateTime& printTime);

// Dark grey of the foot lines (red, green and blue 64).
inline constexpr int kFootGrey = 4210752;

} // namespace kem
