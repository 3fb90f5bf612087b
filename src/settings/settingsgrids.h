#pragma once
// The settings grids of income account keys (gh), short details (gp) and
// catalogue numbers (gktl) as their windows fill them from the year's files,
// and the creation of a missing grid file. The grid files are whole grids
// saved by the grid control; the pick lists of the issuing window load them.
#include <QString>

namespace kem {

class VsGridModel;

// 98 rows x 7 columns: codes 1..97 of kdd (name, VAT box, index key,
// double-entry key). Only the layout while gKddFile is closed.
void BuildGhGrid(VsGridModel& grid);
// 100 rows x 5 columns: the short-details texts of codes 1..99 of kdd. Only
// the layout while gKddFile is closed.
void BuildGpGrid(VsGridModel& grid);
// 1000 rows x 9 columns: catalogue numbers 1..999 of ktl. Only the layout
// while gKtlFile is closed.
void BuildGktlGrid(VsGridModel& grid);

// First setup of a year: builds the grid and saves it to gGridFileGh,
// gGridFileGp or gGridFileGktl. gh and gp only for a business file number
// from 1 to 9999; gktl always. Throws FileError when the file cannot be
// written.
void CreateGridFileGh();
void CreateGridFileGp();
void CreateGridFileGktl();

// A finished edit of a settings grid, written into its record at once: the
// record is read, the cell's field set and the whole record written back.
// Nothing while the file is closed or for a row outside the table.
// gh, code 1..97: column 1 the name (30), 2 the VAT flag ("1" ticked, "2"
// cleared), 3 the index key (8), 4 the double-entry key (10); any other
// column writes the record unchanged.
void StoreGhCell(int row, int col, const QString& text, bool checked);
// Whether a key may stand as an income code's index account key: a blank
// key (no account), one of the two deposit keys (the link of the income codes
// makes their accounts), or the key of an account of the index. A key that
// names no account is refused, so that no account is made for it behind the
// user's back. Opens the index when it is closed.
bool IncomeKeyNamesAccount(const QString& key);
// What the user is asked of such a key: to choose the account from the index.
QString UnknownIncomeKeyQuestion(const QString& key);
// gp, code 1..99: the short-details text (15). A code past the end of kdd
// appends blank records up to it.
void StoreGpCell(int row, const QString& text);
// gktl, item 1..999: column 1 the income code, 2 the short-details code (the
// nearest whole number; 0 when it does not fit 16 bits), 3 the details (40),
// 4 the amount. True for columns 1..4 (the table changed).
bool StoreGktlCell(int row, int col, const QString& text);

} // namespace kem
