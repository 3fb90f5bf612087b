#pragma once
// The settings grids of income account keys (gh), short details (gp) and
// catalogue numbers (gktl) as their windows fill them from the year's files,
// and the creation of a missing grid file. The grid files are whole grids
// saved by the grid control; the pick lists of the issuing window load them.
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

} // namespace kem
