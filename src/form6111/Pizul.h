#pragma once
// Splits of an income or expense account over several form-6111 codes, kept
// in the split file <tik><yyyy>.pzl (gPzlFile): the rows of an account, the
// save that reuses the account's own and free records, and the printout of
// every split of the year.
#include <cstdint>
#include <vector>

namespace kem {

struct PizulPart {
    std::int16_t code = 0;
    std::int32_t amount = 0;
};

// The split records of the account whose amount is not 0, in file order.
std::vector<PizulPart> ReadPizulParts(std::int16_t account);

// Saves the account's rows (those with an amount and a code above 0, in
// order) into the first records from the start that are free or the
// account's own, appending after the last record when none is left; then
// frees every later record of the account. With withRows false nothing is
// written but every split of the account is given up.
void SavePizulParts(std::int16_t account, const std::vector<PizulPart>& rows, bool withRows);

// The menu command "הדפסת קודים בטופס 6111 שפוצלו".
void PrintPizul();

} // namespace kem
