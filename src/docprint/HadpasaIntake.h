#pragma once
// The intake report of issued documents: the rows the print run adds for
// each listed document, kept in a list until the report is closed (totals,
// summaries by income code and by short details, the order by number or by
// customer with a subtotal per customer) and then written into the grid
// model in one go.
#include <array>
#include <cstdint>
#include <vector>

#include <QColor>
#include <QString>

namespace kem {

class VsGridModel;

// The sort sentinel that opens the key cells of the closing rows: a
// character that no document text holds (code page 1255 has no such
// character), drawn as nothing. The grid's print removes it.
inline constexpr char16_t kIntakeSentinel = 0x2063;

// A style given to cells c1..c2 of a row.
struct IntakeCellStyle {
    int c1 = 0, c2 = 0;
    QColor fore;
    qint8 bold = -1, underline = -1;
    double size = 0;
    QString font;
    int align = -1;   // CellAlign
};

struct IntakeRow {
    std::array<QString, 9> cells;
    std::int32_t number = 0;     // document number (the order by number)
    int customer = 0;            // customer number (the order by customer)
    bool closing = false;
    bool hasAmounts = false;     // a line or document row: its amounts count in a subtotal
    double net = 0, vat = 0, gross = 0;
    int extraHeight = 0;         // twips added to the row's height
    bool merge = false;
    std::vector<IntakeCellStyle> styles;
};

// The report being built.
struct IntakeReport {
    std::vector<IntakeRow> rows;
    double totalNet = 0, totalVat = 0, totalGross = 0;
    double deposits = 0, cashExpenses = 0;
    std::array<double, 100> byIncomeCode{}, byShortDetails{};  // [1..99]
    double linesVat = 0;
    std::size_t lastDocRow = 0;  // rows listed before the closing rows

    void clear() { *this = IntakeReport(); }
};

// The report's rows, ordered and with their subtotals, into the grid below
// its three heading rows; returns the grid row of the totals row.
int WriteIntakeRows(const IntakeReport& report, VsGridModel& grid);

// The columns of the grid (widths, hidden columns, alignment and number
// format) and the fixed texts of its heading rows.
void LayOutIntakeGrid(VsGridModel& grid);

} // namespace kem
