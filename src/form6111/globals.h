#pragma once
// State of the form-6111 windows and of the reconciliation report that lives
// between their windows and outputs. The chooser's result gChosenKod6111 and
// gChosenKod6111Text live with the index windows (masterdata/indexglobals.h),
// the partner picker's mode and pick with the partners window (vat/globals.h:
// gShootafimChooseMode, gChosenShootaf), gPartnerCount with the guards
// (shell/globals.h) and gMisparTikMas with the business details.
#include <cstdint>
#include <vector>

#include <QString>

#include "form6111/records.h"
#include "platform/RecordFile.h"

namespace kem {

// ---- Code chooser ---------------------------------------------------------
extern float gTofes6111TopRow;          // first visible row at the last click
extern int gTofes6111ScrollMode;        // 1 top, 2 end, else gTofes6111TopRow

// ---- Code amounts --------------------------------------------------------
// Whole shekels by form-6111 code, [1..9999] ([0] unused).
extern std::vector<std::int32_t> gKod6111Sum;
// Index accounts with split records, [1..gIndCount].
extern std::vector<bool> gIndHasPizul;
// The account handed to the split window.
extern std::int16_t gPizulIndAccount;
extern std::int32_t gPizulAmount;
extern QString gPizulName;
// The partner whose form is produced (the partners window's pick).
extern int& gChosenPartner;

// ---- The per-file map <tik>.6111 --------------------------------------------
extern RecordFile gTik6111File;
extern RecTik6111 gRecTik6111;

// ---- Identifiers of the form (gMisparZehut is issuing's, issuing/globals.h) -----
extern QString gMisparTikMam;
extern QString gMisparTikNikooiim;

// ---- Economic branches --------------------------------------------------------
extern RecordFile gAnafFile;
extern std::vector<std::int16_t> gAnafIndex;   // [1..9900] record of each branch
extern RecAnaf gRecAnaf;

// ---- Reconciliation report -----------------------------------------------------
extern RecordFile gMtnFile;
extern QString gMtnPath;
extern RecMtn gRecMtn;
extern RecordFile gMotamCfgFile;
extern RecMtn gRecMotamCfg;
extern double gMotamBookProfit;
extern double gMotamAddTotal;
extern double gMotamLessTotal;
extern double gMotamNetAdjust;
extern double gMotamAdjusted;
extern double gMotamEditAmount[2];

// "<gRoot><tik>\<tik><yy>.mtn" of the current business file and year.
QString MtnPath();

} // namespace kem
