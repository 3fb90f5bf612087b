#pragma once
// State of the fixed-asset, depreciation and asset-sale work: the open asset
// files and their record buffers, the depreciation period of the last
// calculation, the pickers' results and what the asset window hands the sale
// wizard. One definition of each.
#include <cstdint>

#include <QString>

#include "assets/records.h"
#include "platform/RecordFile.h"

namespace kem {

class frmPicForFillBitmap;

// ---- Mode ------------------------------------------------------------------
// The depreciation mode is the shared gPhatKind (0 income tax, 1 books, 2
// form 1343); gPhatMode is the same variable under the asset Parts' name.
extern int& gPhatMode;
// Last year's yearly file of the mode exists with data (set by OpenFilePht,
// cleared by the initial-entry menu items): gPhatPrevYearData itself.
extern bool& gAccumFromLastYear;
// The lock on the accumulated-depreciation column applies (F6 lifts it for
// the current cell).
extern bool gAccumLockOn;

// ---- Files and buffers ---------------------------------------------------------
extern RecordFile gRnpFile;          // register of the mode
extern std::int32_t gRnpCount;
extern RecRnp gRecRnp;
extern RecordFile gRnpFileByKind;    // register of a given kind
extern RecordFile gPhtFile;          // yearly depreciation of the tax year
extern RecPht gRecPht;
extern RecordFile gPhtNextFile;      // next year's yearly depreciation
extern RecPht gRecPhtNext;
extern RecordFile gRkpFile;          // depreciation groups
extern RecRkp gRecRkp;
extern RecordFile gGraFile;          // yearly sale file of the mode
extern RecGra gRecGra;
extern std::int32_t gGraRecNo;       // record of the sale being worked on, 0 none yet
extern RecordFile gRc1File;          // vehicles
extern RecRc1 gRecRc1;
extern RecordFile gNshFile;          // yearly income-tax settings
extern RecNsh gRecNsh;
extern RecMadad gRecMadad;           // record of gMadadFile read last

// ---- The last depreciation calculation ------------------------------------------
extern float gPhatRate;              // rate applied, percent
extern QString gPhatStartDate;       // "dd/mm/yyyy"
extern QString gPhatEndDate;
extern QString gPhatOrigStartDate;   // first use, or the purchase, before the move to 1 January

// ---- Pickers -----------------------------------------------------------------------
extern bool gKvuzaPickMode;          // the groups window runs as a picker
extern std::int16_t gPickedKvuza;    // picked group, 0 none
extern float gPickedShiurPhat;       // picked rate, 0 none

// ---- The asset window and the sale wizard ---------------------------------------------
extern std::int32_t gMisparNeches;   // asset of the current row (also gRnpRecNo)
extern std::int32_t gNechesGridRow;  // its grid row (also gPhatGridRow)

// ---- Printing of the tax forms -----------------------------------------------------------
extern bool gPhatForcedOnPage;       // a printed row showed a forced amount
extern frmPicForFillBitmap* gCanvasForm; // the form-1399 canvas of the run (also gPicCanvas)
extern float gForm1399SmallFont;     // small text size of the year's form 1399 (gFormFontSmall)

// ---- Tax-year settings ------------------------------------------------------------------
extern int gMasShuli;                // marginal rate, whole percent; 0 none
extern float gMasHevra;              // company-tax rate of the year, percent

// Closes every asset file (a new business file or year).
void CloseAssetFiles();

} // namespace kem
