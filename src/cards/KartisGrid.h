#pragma once
// The card grid vsC of the customer ledger card: its 17 columns and four
// fixed rows, the rows of card lines, the running balance and the summary
// rows below the movements.
//
// The side of an amount: in the regular layout its column (7 debit, 8
// credit); in the trust layout, where each of columns 7 to 9 holds both
// sides, the cell's data ("ח" debit, "ז" credit, none for an amount that
// counts on neither side), so that sorting, cutting, subtotals and the saved
// copy carry it with the amount. The cell's alignment only shows it: a
// credit is padded text aligned left-centre, a debit a number aligned
// right-centre.
#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/VsGridModel.h"

namespace kem {

class KartisYear;
class VsGrid;
struct KartisCard;
struct KartisLine;
struct KartisRules;
struct KartisWithholding;
struct RecLkh;

enum KartisCol : int {
    kKcMark = 0,
    kKcNumber = 1,
    kKcAccount = 2,
    kKcMonth = 3,
    kKcDate = 4,
    kKcReference = 5,
    kKcDetails = 6,
    kKcDebit = 7,     // trust layout: client expenses
    kKcCredit = 8,    // trust layout: deposits
    kKcFees = 9,      // trust layout: fees; hidden in the regular layout
    kKcBalance = 10,
    kKcSide = 11,
    kKcAccountNo = 12,
    kKcKind = 13,     // key "soogmismach"
    kKcAmountKey = 14,
    kKcMonthKey = 15,
    kKcDateKey = 16,
};
inline constexpr int kKartisCols = 17;
inline constexpr int kKartisFixedRows = 4;
inline constexpr int kKartisPageCol = 10; // row 0: "דף n" while printing

// A column of a card grid: its width in twips, the alignment of its cells
// and of its heading cells, and its two heading lines (rows 2 and 3).
struct CardColumn {
    int width;
    CellAlign align;
    CellAlign fixedAlign;
    const char16_t* heading2;
    const char16_t* heading3;
};
// A card grid of `count` columns with four fixed rows and no fixed columns,
// the columns from `firstHidden` on hidden; the grid keeps only its fixed
// rows.
void SetUpCardColumns(VsGrid* grid, const CardColumn* columns, int count, int firstHidden);

// Columns, widths, alignments, formats, keys and the heading rows 2 and 3;
// the grid keeps only its fixed rows. `trust` writes the trust headings of
// columns 7 to 9 and shows column 9.
void SetUpKartisGrid(VsGrid* grid, bool trust);
// Rows 0 and 1: the business file, its name and the tax year; the account's
// number, code, name and address. Formats as the card shows them.
void WriteKartisTitleRows(VsGrid* grid, std::int32_t account, const RecLkh& rec, const QString& year);
// "שם וכתובת הלקוח: " is followed by this: name, street, house number, town and
// postcode, each trimmed, joined by single blanks.
QString KartisNameAndAddress(const RecLkh& rec);

// Appends the rows of the card's lines in the order of sort option `option`
// (SortKartisRows; -1: their first order), lines of equal keys in their first
// order: the rows as the grid's sort of the lines appended in their first
// order would leave them, put in that order before they reach the grid. The
// grid keeps the card as the source of these rows' texts (GridRowSource),
// which it makes as it shows them: a card of many lines holds no text per
// cell.
void AppendKartisLines(VsGrid* grid, KartisCard&& card, const KartisRules& rules, int option = -1);

// The side kept in an amount cell of the trust layout ("ח", "ז" or empty).
QString KartisCellSide(const VsGrid* grid, int row, int col);
// Writes an amount with its side into an amount cell (columns 7 to 9): a
// number for a debit or for no side, the padded amount text aligned
// left-centre for a credit in the trust layout, which keeps the side.
void SetKartisAmount(VsGrid* grid, int row, int col, double amount, QChar side, bool trust);

// The running balance over the visible movement rows (rows 4 to lastRow,
// subtotal rows left out):
// columns 10 and 11 of every such row; gKartisBalance holds the last.
void CalcKartisBalance(VsGrid* grid, int lastRow, bool trust);

// The summary rows of a built card, from the running totals.
void AppendKartisTotals(VsGrid* grid, bool trust);
void AppendKartisBreakdown(VsGrid* grid, const KartisYear& year);
void AppendKartisWithholding(VsGrid* grid, const std::vector<KartisWithholding>& entries);

// ---- Sorting, subtotals and the date cut ----------------------------------
// The same routines serve the customer ledger card and the income and
// expense account card, each by the layout of its grid.
struct CardLayout {
    int firstRow = 4;            // the first movement row
    int firstAmountCol = 7;      // the amount columns that subtotals and cuts sum
    int subtotalCols = 2;        // how many of them subtotals sum
    int cutCols = 2;             // how many of them the cut's rows sum
    int dateKeyCol = 16;         // the value date as "yyyymmdd"
    int detailsCol = 6;          // the captions of the cut's rows
    int subtotalCaptionCol = 6;  // "סה\"כ" of a subtotal row
    int lastVisibleCol = 11;     // subtotal rows are red up to it
    bool trust = false;          // the customer card's trust layout: sums by side
};
CardLayout KartisCardLayout(bool trust);
// Subtotal rows below each run of visible movement rows with the same text in
// keyCol (none for a negative column); the rows added.
int ShowCardSubtotals(VsGrid* grid, const CardLayout& layout, int lastRow, int keyCol);
// The date cut by the layout; the new last movement row.
int CutCardRows(VsGrid* grid, const CardLayout& layout, int lastRow, qint64 from, qint64 to, bool openingRow,
                bool laterRow);

// The movement rows are rows 4 to lastRow; the summary rows below them stay
// where they are.

// Sorts the movement rows by the sort option 0 to 7 ("מספר תנועה", "חודש
// קליטה", "תאריך ערך", "מספר אסמכתא", "פרטים", "סכום עולה", "סכום יורד",
// "חודש בתאריך ערך").
void SortKartisRows(VsGrid* grid, int lastRow, int option);

// Below each run of visible movement rows with the same text in the key
// column of the option (1 entry month, 2 value date, 3 reference, 4 details,
// 7 month of the value date; 0, 5 and 6 have none) a subtotal row, red with
// white text, "סה\"כ" in the details: the sums of columns 7 and 8 formatted
// "#,##0.00"; in the trust layout the net of each of columns 7 to 9 by side.
// Returns the rows added (all above lastRow + added).
int ShowKartisSubtotals(VsGrid* grid, int lastRow, int option, bool trust);
// Removes the subtotal rows; returns how many of them lay up to lastRow.
int ClearKartisSubtotals(VsGrid* grid, int lastRow);
bool IsKartisSubtotalRow(const VsGrid* grid, int row);

// The date cut over the movement rows: rows dated (column 16, "yyyymmdd")
// before `from` or after `to` are hidden and summed into an opening row
// "יתרה קודמת" (when `openingRow`) inserted first and a row "תנועות נוספות"
// (when `laterRow`) after the last movement row, by side. Returns the new
// last movement row.
int CutKartisRows(VsGrid* grid, int lastRow, qint64 from, qint64 to, bool openingRow, bool laterRow, bool trust);
// "dd/mm/yyyy" as the number yyyymmdd.
qint64 KartisDateKey(const QString& screenDate);

// The items of the two date lists of the date cut for a tax year: "עד 01/01/"
// and the year, then the first of February to December; the month ends of
// January to November (February on the 29th) and "31/12/2099".
QStringList KartisFromDates(const QString& year);
QStringList KartisToDates(const QString& year);

// The document behind a row (MismachKind 1..12) by the row's document kind
// (column 13): MismachKindOfMovement; 0 for a row of no document.
int KartisRowDocumentKind(const VsGrid* grid, int row);

// Removes every row below the fixed rows.
void ClearKartisRows(VsGrid* grid);

} // namespace kem
