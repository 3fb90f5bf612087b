#pragma once
// Record layouts of the document settings that only this folder and the
// windows above it use. RecHms lies with document issuing, which numbers
// documents from it; RecKdd is shared.
#include <cstdint>

#include "platform/FixedText.h"

namespace kem {

#pragma pack(push, 1)

// One catalogue item, record n of <gIndPath>ktl = catalogue number n (1..999).
struct RecKtl {
    std::int16_t incomeCode;          // 0   RecKdd record, 1..97
    std::int16_t pratimCode;          // 2   short-details code, 1..99
    FixedText<40> details;            // 4   printed on the document line
    double amount;                    // 44  including VAT
    FixedText<1> unused52;            // 52
    FixedText<1> unused53;            // 53
    FixedText<202> unused54;          // 54
};
static_assert(sizeof(RecKtl) == 256);

// The start-up checks of a business file, the file bdk in its folder: read
// as the first line of a text file and as record 1 of length 2.
struct RecBdk {
    FixedText<1> checkKbz;            // 0   "1" check open temporary-receipt amounts
    FixedText<1> checkKupa;           // 1   "1" check open cash-box amounts
};
static_assert(sizeof(RecBdk) == 2);

#pragma pack(pop)

} // namespace kem
