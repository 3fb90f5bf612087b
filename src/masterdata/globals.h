#pragma once
// State of the master-data windows: the customer index record buffer, the
// account kind being worked on, the inputs and outputs of the account chooser
// and the customer card, and the pick-list work grid. One definition of each,
// with the names the rest of the program uses.
#include <cstdint>
#include <functional>

#include <QString>

#include "shared/reclkh.h"

namespace kem {

// ---- Customer index ----------------------------------------------------
extern RecLkh gRecLkh;                // record buffer of gLkhFile
extern std::int32_t gLkhRecNo;        // account of the customer card; gLkhCount + 1 for a new one

// ---- Kind of account and the chooser ------------------------------------
extern int gLakoachKind;              // LakoachKind: 0 customers .. 5 balance-sheet items
extern QString gLakoachKindText;      // the kind's word, for the new-account question
extern int gChoosePickMode;           // 1 pick and return, otherwise browse
extern std::int32_t gChosenLakoach;   // account picked, 0 none
extern bool gChooseForKfula;          // key-planting mode of the chooser
extern bool gKfulaAutoKeys;           // key planting: blank keys get the account's code
extern int gChooseSortCol;            // column 0..4 the list is sorted by at load
extern int gChooseFirstKey;           // Hebrew letter (224..250) typed before the chooser opened, or 0
extern bool gChooseGridsBuilt;        // BuildChooseGrids is running
extern std::int32_t gSearchStartRow;  // data row where the next type-ahead or search starts

// ---- Customer card -----------------------------------------------------
extern bool gAddNewMode;              // the card closes by itself after a successful save

// ---- Shared flags of windows ------------------------------------------
extern bool gDirty;                   // the window has changes not yet saved
extern bool gFormLoading;             // a window is filling its boxes
extern bool gResultOk;                // the last guard or search found what it looked for
extern int gMismachMemuhshav;         // 1: the account takes computerised documents

} // namespace kem
