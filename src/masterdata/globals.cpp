/*
 * Defines the state the master-data windows share; it starts with customers, nothing picked, and
 * searches from row 1, just below the header row 0.
 */
#include "masterdata/globals.h"

namespace kem {

RecLkh gRecLkh{};
std::int32_t gLkhRecNo = 0;

int gLakoachKind = kKindCustomers;
QString gLakoachKindText;
int gChoosePickMode = 0;
std::int32_t gChosenLakoach = 0;
bool gChooseForKfula = false;
bool gKfulaAutoKeys = false;
int gChooseSortCol = 0;
int gChooseFirstKey = 0;
bool gChooseGridsBuilt = false;
std::int32_t gSearchStartRow = 1;

bool gAddNewMode = false;

bool gDirty = false;
bool gFormLoading = false;
bool gResultOk = false;
int gMismachMemuhshav = 0;

} // namespace kem
