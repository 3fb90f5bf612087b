#pragma once
// What the two annual comparison windows (VAT and advances) share: the month
// grid's first column, the window's place on the screen, and the printout's
// heading, title lines and rules over six amount columns.
#include <cstdint>
#include <functional>

#include <QString>

class QWidget;

namespace kem {

class VsGrid;

// Colours of the printouts (RGB with red in the low byte).
inline constexpr std::int32_t kPrintRed = 0x0000FF, kPrintBlue = 0xFF0000, kPrintGreen = 0x008000;

// Column 0 of a comparison grid: the month names of rows 3..14 in green and
// "סה\"כ" of row 15 in blue and bold.
void SetUpMonthColumn(VsGrid* grid);
// The typing rules of a comparison grid: while a cell is edited a key below
// code 58 is taken and marks the window changed, any other key beeps and is
// dropped; Enter (editing or not) calls `next`; leaving the grid marks the
// window changed.
void ConnectComparisonKeys(VsGrid* grid, std::function<void()> next);
// Centred across the screen, 600 twips above the vertical centre.
void PlaceComparisonWindow(QWidget* window);

// The X of amount column k (1..6) of a comparison printout.
float ComparisonColumnX(int k);
// The common report header, the red line of the file, business and year,
// and the blue underlined title (the caller ends the underline).
void PrintComparisonHeading(const QString& title);
// Lines of texts in the six amount columns (empty texts are skipped; each
// line ends after its last text), then a rule, then black.
void PrintComparisonTitles(const QString (&lines)[3][6]);
// Ten en dashes under each of the six amount columns.
void PrintComparisonRule();

} // namespace kem
