#pragma once
// The spreadsheet in place of the spreadsheet application's automation: a
// workbook of one sheet filled as a paste of tab-separated text would fill
// it, formatted, written as an .xlsx file (libxlsxwriter) and opened with
// the desktop's program for spreadsheets. Rows and columns count from 1, as
// the application's cells do.
#include <map>
#include <utility>
#include <vector>

#include <QColor>
#include <QString>

namespace kem {

class WrittenFile;

class SpreadsheetBook {
public:
    // Text as the clipboard holds it: rows separated by CR, CR LF or LF,
    // cells by tabs, put from A1. A cell that reads as a number becomes a
    // number ("1,234.50" keeps its two decimals and thousands separators);
    // texts such as "03" or "05/01/2024" stay texts.
    void PasteText(const QString& text);
    void setRightToLeft(bool on) { rightToLeft_ = on; }
    // Widths of the columns from their texts, as they stand now (merged cells
    // take no part); a column without text keeps the default width.
    void AutoFitColumns();
    // Width in characters.
    void setColumnWidth(int col, double chars) { widths_[col] = chars; }
    void setValue(int row, int col, const QString& value);
    void setFont(int row, int col, bool bold, bool underline, const QColor& colour);
    void merge(int row1, int col1, int row2, int col2);
    void setCentred(int row1, int col1, int row2, int col2);
    // Cells aligned right (the rows and columns given, as they stand now).
    void setAlignRight(int row1, int col1, int row2, int col2);
    // The number format of the numbers of columns col1..col2 ("#,##0.00",
    // "0"), in place of the one the pasted text suggests.
    void setColumnFormat(int col1, int col2, const QString& numberFormat);
    // Moves row `before` and every row below it down by `count` rows.
    void insertRows(int before, int count);

    QString text(int row, int col) const;
    bool bold(int row, int col) const;
    bool alignedRight(int row, int col) const;
    QColor colour(int row, int col) const;
    QString columnFormat(int col) const;
    double columnWidth(int col) const;
    bool rightToLeft() const { return rightToLeft_; }
    int rowCount() const;
    int columnCount() const;

    // Writes the workbook (a program or host path), put whole in place of
    // what lies under the name (a link there is replaced, never written
    // through); false with the reason in `error`.
    // What was put in place is given in `written` when asked.
    bool save(const QString& path, QString* error = nullptr, WrittenFile* written = nullptr) const;

private:
    struct Cell {
        QString text;
        bool bold = false, underline = false, centred = false, right = false;
        QColor colour;
    };
    struct Range {
        int r1, c1, r2, c2;
    };
    Cell& cell(int row, int col) { return cells_[{row, col}]; }
    bool merged(int row, int col) const;

    std::map<std::pair<int, int>, Cell> cells_;
    std::map<int, double> widths_;
    std::map<int, QString> columnFormats_;
    std::vector<Range> merges_;
    bool rightToLeft_ = false;
};

// Saves the book as <folder><name>.xlsx (or, when that file cannot be
// written, for instance because it is open, <name>-2.xlsx and so on) and
// opens it with the desktop's program, read back as written
// (HandWrittenToDesktop). Returns the Windows-style path written, empty
// when none could be; `opened` says whether the desktop took it or the
// refusal of what its name held then was told.
QString SaveAndOpenSpreadsheet(const SpreadsheetBook& book, const QString& winFolder, const QString& name,
                               bool* opened);
// After a book was written to `written` (a Windows-style path): when the
// desktop had no program to open it (`opened` false), beeps and says where
// it lies.
void TellWhereWorkbookLies(const QString& written, bool opened);

} // namespace kem
