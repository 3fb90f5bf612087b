#pragma once
// What the two monthly comparison windows (frmHdpCustH, frmHdpRvH) share:
// the title rows and headings of their grid, the print through the grid's
// own print command with a page label, and the copy of the table to the
// clipboard around a saved copy of the grid.
#include <functional>

#include <QString>
#include <QStringList>

class QPushButton;
class QWidget;

namespace kem {

class VsGrid;

// A background colour of a control as a style-sheet rule.
QString BackgroundStyle(int red, int green, int blue);
// The two buttons of a comparison window: "הדפסה" (cmdPrint, bold, lilac,
// disabled until the table is built) and the copy button (cmdToExcel,
// orange, its long caption wrapped), at their designed sizes.
QPushButton* ComparisonPrintButton(QWidget* parent);
QPushButton* ComparisonCopyButton(QWidget* parent);

inline constexpr int kComparisonTitleRows = 5;  // rows 0..4; row 5 the headings
inline constexpr int kComparisonFixedRows = 6;
// The work file of the copy, in the working folder.
inline const QString kComparisonGridFile = QStringLiteral("grid.gkr");

// The grid's look (read-only, fixed rows light yellow with red text, white
// rows, MS Sans Serif 8.25, every column right-aligned), `cols` columns and
// the six fixed rows: title rows 0 to 3 filled (prepared-by line with the
// date and time, credit line, file and tax year, business name), title row
// 4 for the report's title, the headings in row 5. The last column carries
// the page label while printing.
void SetUpComparisonGrid(VsGrid* grid, int cols, const QStringList& headings);
// The report's title, green, bold, underlined and centred across row 4.
void SetComparisonTitle(VsGrid* grid, const QString& title);
// Every cell of a row from column `from` to `to` holds the text, so that the
// merged row shows it once.
void SetAcross(VsGrid* grid, int row, int from, int to, const QString& text);

// Prints the grid landscape with margins of 500 twips, the fixed rows on
// every page and "דף n" in row 0 of the last column (gGridPrintCount), the
// fixed rows white while it prints; the page label is emptied afterwards.
// `headerRowEvent`: the label is set when the print asks for a page's
// header row, else when a page starts. False when the print was cancelled.
bool PrintComparisonGrid(VsGrid* grid, bool headerRowEvent);

// Saves the grid to grid.gkr, removes the five title rows, lets `head`
// change the top of the grid, puts the text of every row and column on the
// clipboard, shows the paste instructions and loads the grid back.
void CopyComparisonGrid(VsGrid* grid, const std::function<void(VsGrid*)>& head = {});
// The seven lines that tell how to paste the copied table.
QString PasteInstructions();

} // namespace kem
