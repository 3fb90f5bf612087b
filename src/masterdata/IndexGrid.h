#pragma once
// The income and expense index grid of the editor frmKlitaIndex and the
// viewer frmTezoogatIndex: its columns, captions and lists, the title rows of
// the display-and-print view, the account rows, the printing, and the
// controls both windows show around it.
#include <cstdint>

#include <QString>

#include "shared/records.h"

class QPushButton;
class QWidget;

namespace kem {

class VsGrid;

inline constexpr int kIndFixedRows = 6;  // rows 0..2 titles, 3..5 captions
// Columns.
inline constexpr int kIndColRecord = 0, kIndColType = 1, kIndColCode = 2, kIndColName = 3, kIndColVat = 4,
                     kIndColCoefficient = 5, kIndColAdvances = 6, kIndColKod6111 = 7, kIndColGroup = 8;

// The type list of column 1 and the report-group list of column 8.
QString IndTypeList();
QString IndReportGroupList();

// A VAT rate as the grid shows it, with two decimals and a zero before the
// point: 0 is "0.00", 17 is "17.00", 17.5 is "17.50".
QString IndVatText(double rate);

// Fixed rows, column captions, widths and alignments of the first `cols`
// columns (8 for the viewer, 9 for the editor) with the given widths.
void SetUpIndexGrid(VsGrid* grid, int cols, const int* widthsTwips);
// The title rows of the display-and-print view (shown), or hidden.
void SetIndexTitleRows(VsGrid* grid, bool show);
// One row of an account (record number n) appended to the grid; the
// report-group column only when the grid has it.
void AddIndexRow(VsGrid* grid, const RecInd& rec, std::int32_t n);
// The starter row of an empty index (record number 1) or a new row: type 1
// with the report group of its type.
void AddNewIndexRow(VsGrid* grid, std::int32_t n);
// The advances box of a row.
bool IndexAdvances(const VsGrid* grid, int row);
void SetIndexAdvances(VsGrid* grid, int row, bool on);
// Prints the grid through the printer dialog, landscape, 850-twip margins,
// the fixed rows on every page and "דף n" in row 0, column 7.
void PrintIndexGrid(VsGrid* grid, const QString& docName);

// The controls of an index window: the grid VsI with, under it,
// cmdStartIndex and cmdSofIndex on one side and cmdPrint, hidden, on the
// other. A window inherits them and sets them up from its constructor.
struct IndexWindowControls {
    VsGrid* VsI = nullptr;
    QPushButton* cmdStartIndex = nullptr;
    QPushButton* cmdSofIndex = nullptr;
    QPushButton* cmdPrint = nullptr;

    // Creates and lays out the controls in `window`: "לתחילת האינדכס"
    // scrolls the grid to row 1, "לסוף האינדכס" to the row numbered by the
    // index's record count, "הדפסת האינדכס" prints the grid under the
    // window's caption.
    void setupIndexControls(QWidget* window);
    // The grid of `cols` columns; in the display-and-print view
    // (gIndPrintMode) the title rows filled, the caption "תצוגה והדפסת
    // אינדכס הכנסות והוצאות" and cmdPrint shown; otherwise the title rows
    // hidden.
    void setupIndexView(QWidget* window, int cols, const int* widthsTwips);
};

} // namespace kem
