#pragma once
// State of the income and expense journal window and of its side entries.
// One definition of each, with the names the rest of the program uses; the
// month range gToMonth is in shared/globals.h, the choosers' inputs and
// results in masterdata/globals.h and masterdata/indexglobals.h.
#include <cstdint>
#include <vector>

#include <QString>

#include "issuing/globals.h"

namespace kem {

// ---- Entry month -----------------------------------------------------------
extern int gKlitaMonth;                   // entry month 1..12, 0 while none is chosen
extern QString gKlitaMonthText;           // gKlitaMonth as two digits
extern QString gKlitaMonthName;           // its Hebrew name
extern std::int32_t gGridFirstRecord;     // journal record shown in grid row 1
extern std::int32_t gMaxTakTashRows;      // the year setting of the most journal rows shown
extern std::int32_t gRetzifutFromRecord;  // first record of the continuity check

// ---- Grid handlers -----------------------------------------------------------
// gSchoomKollelMam (the amount with VAT handed to ComputeRowVat), gSchoomMam
// (the VAT it computes) and gTnuaText are document issuing's movement
// variables (issuing/globals.h).
extern float gGridRow;                    // the cell a grid handler recorded last
extern float gGridCol;
// gHotRow, gHotCol (the grid cell last handled by the mouse): issuing/globals.h
extern bool gPikadonRuleFailed;           // CheckPikadonRow reported a fault

// ---- Monthly tariff charges (frmHiuvHodshi) ------------------------------------
extern int gFromHatach;
extern int gToHatach;
extern int gYomHiuv;
extern bool gHiuvHodshiOk;

// ---- Continuity and duplicate checks --------------------------------------------
extern QString gMsgText;

} // namespace kem
