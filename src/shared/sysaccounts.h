#pragma once
// The built-in accounts of the income and expense index, found by their fixed
// keys, the links of the document year's income codes to index accounts, and
// the check of account types that guards the journal.
//
// Every routine works on the open index (gIndFile, gIndCount, gRecInd) and
// lets file errors (FileError) reach the caller.
#include <cstdint>
#include <vector>

#include <QString>

#include "platform/RecordFile.h"

namespace kem {

// Document issuing is on for the business file.
extern bool gHafakaOn;

// Record numbers of the built-in accounts in the index; 0 when missing.
extern std::int32_t gSysAccIska;        // "עסקה"
extern std::int32_t gSysAccKzmanit;     // "קזמנית"
extern std::int32_t gSysAccHiuvHk;      // "חיובחק"
extern std::int32_t gSysAccMasMakor;    // "מסמקור"
extern std::int32_t gSysAccPikadon;     // "פקדון"
extern std::int32_t gSysAccHotzLakoach; // "ה.לקוח"
extern std::int32_t gSysAccYpSchar;     // "יפ שכט"
extern std::int32_t gSysAccKupa;        // "קופה"
extern std::int32_t gSysAccTashlumShek; // "תשלוםשק"
extern std::int32_t gSysAccHiuvHd;      // "חיובחד"
extern std::int32_t gSysAccYPtiha;      // "י פתיחה"
extern std::int32_t gSysAccShHaavara;   // "שהעברה"
extern std::int32_t gSysAccMaavar;      // "מעבר"

// Number of income codes of a document year.
inline constexpr int kIncomeCodeCount = 97;

// Income code c (1..97) → linked index account, 0 none; element 0 unused.
extern std::vector<std::int32_t> gKddToInd;
// Index account a (1..gIndCount) → linked income code, 0 none; element 0 unused.
extern std::vector<std::int32_t> gIndToKdd;

// Keys of the two deposit accounts.
QString PikadonKey();     // "פקדון"
QString HotzLakoachKey(); // "ה.לקוח"

// An income code's account key links to the index: neither blank nor the
// eight "0" characters of a record never written.
bool IncomeKeyQualifies(const QString& rawKey);

// Sets the thirteen built-in account globals from the index (a later account
// with the same key wins) and appends the missing ones that are created
// (most only while gHafakaOn). Opens the index when it is closed. Returns
// and leaves gIndCount.
std::int32_t FindSystemIndexAccounts();
// The monthly charges' account ("חיובחד", gSysAccHiuvHd): found, or made
// once, under the index's lock after a look at what another station made
// since the accounts were found; returns its number.
std::int32_t EnsureChargesAccount();

// Clears the thirteen built-in account globals.
void ClearSystemIndexAccounts();

// The key (trimmed or not) is one of the fixed keys of the built-in accounts.
bool IsSystemIndexKey(const QString& key);

// Builds gKddToInd and gIndToKdd from the income codes of gKddFile,
// appending an index account for each qualifying key that has none. Nothing
// when the index is empty or issuing is off.
void LinkKodimToIndex();

// The built-in accounts and the income-code links of an index as they stand,
// for a card that reads another tax year: nothing is created and no global
// changes. An account found twice is the later one, as FindSystemIndexAccounts
// takes it; an income code links to the first account of its key, as
// LinkKodimToIndex does; a key with no account links to 0. Without an
// income-code file every code links to 0.
struct IndexAccountLinks {
    std::int32_t indCount = 0;
    std::int32_t iska = 0;         // "עסקה"
    std::int32_t kzmanit = 0;      // "קזמנית"
    std::int32_t hiuvHk = 0;       // "חיובחק"
    std::int32_t masMakor = 0;     // "מסמקור"
    std::int32_t pikadon = 0;      // "פקדון"
    std::int32_t hotzLakoach = 0;  // "ה.לקוח"
    std::int32_t kupa = 0;         // "קופה"
    std::int32_t tashlumShek = 0;  // "תשלוםשק"
    std::int32_t ypSchar = 0;      // "יפ שכט"
    std::int32_t yPtiha = 0;       // "י פתיחה"
    std::int32_t shHaavara = 0;    // "שהעברה"
    std::int32_t maavar = 0;       // "מעבר"
    std::vector<std::int32_t> kddToInd; // income code 0..97 → account, element 0 unused
};
IndexAccountLinks ReadIndexAccountLinks(const RecordFile& ind, const RecordFile* kdd);

// error = false when every account type is "0".."7"; otherwise beeps,
// reports the first bad account and sets error = true.
void CheckIndexTypes(bool& error);

} // namespace kem
