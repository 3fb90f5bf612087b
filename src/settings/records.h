#pragma once
// Record layouts of the document settings that only this folder and the
// windows above it use. RecHms and the catalogue RecKtl lie with document
// issuing, which numbers documents from the one and fills document lines from
// the other (issuing/records.h); RecKdd is shared.
#include <cstdint>

#include "issuing/records.h"
#include "platform/FixedText.h"

namespace kem {

#pragma pack(push, 1)

// The start-up checks of a business file, the file bdk in its folder: read
// as the first line of a text file and as record 1 of length 2.
struct RecBdk {
    FixedText<1> checkKbz;            // 0   "1" check open temporary-receipt amounts
    FixedText<1> checkKupa;           // 1   "1" check open cash-box amounts
};
static_assert(sizeof(RecBdk) == 2);

#pragma pack(pop)

} // namespace kem
