#pragma once
// The indexes of a new tax year: last year's customer index (with the
// customers' closing balances as opening movements), last year's or another
// file's income and expense index, and the form-6111 codes of either.
#include <QString>

namespace kem {

// When this year's customer index is empty and last year's is not, offers
// to copy it; true when it copied. Leaves gLkhCount recounted.
bool CreateLkhFromPrevYear();
// Offers last year's or another business file's income and expense index;
// ends by showing the index window.
void CreateIndFromPrevYear();
// The open dialog of another business file's index; gDialogPath holds the
// chosen path, empty when nothing usable was chosen.
void ChooseOtherIndexFile();
// The service entries copying form-6111 codes into this year's index.
void HaatakatKodim6111_SK();
void HaatakatKodim6111_Other();
// The copy of form-6111 codes in the year's repairs mark, and its redo.
inline constexpr char kCodes6111RepairKind[] = "repair-codes-6111";
void RegisterIndexCopyRepairs();
// Rebuilds the five pick lists of the customer index (ShihzurTavlatLekuot).
void ShihzurTavlatLekuot();

// Closing balances of last year's journal as this year's opening movements,
// appended to the journal all of them or none: a write or flush that fails
// is taken back (`error` says why; `cutBack` false when even that failed
// and the journal may end with some of them). gKltCount is left as it was:
// the caller opens the journal again.
struct OpeningBalances {
    int written = 0;
    int error = 0;
    bool cutBack = true;
};
OpeningBalances AppendOpeningBalances();

} // namespace kem
