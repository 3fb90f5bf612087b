#pragma once
// Record layouts of the main window's own files.
#include <cstdint>

#include "platform/FixedText.h"

namespace kem {

#pragma pack(push, 1)

// One line of the list of business files hevrot.hvr in the data root.
struct RecHevrot {
    std::int16_t tikNumber;           // 0   business file number; outside 1..9999 not listed
    FixedText<76> name;               // 2   business name
    double rebuildMark;               // 78  35795, written by the rebuild
    std::int16_t zero86;              // 86
    std::int16_t zero88;              // 88
    FixedText<5> blank90;             // 90
    FixedText<3> blank95;             // 95
    std::int16_t zero98[9];           // 98
    std::int16_t group;               // 116 0 or less: the general group
    double zero118[10];               // 118
    std::int16_t zero198[10];         // 198
    FixedText<38> blank218;           // 218
};
static_assert(sizeof(RecHevrot) == 256);

// The reminder flags of a tax year (the file tz<tik><yyyy>.hdsh).
struct RecHdsh {
    FixedText<4> key;                 // 0   characters 11..14 of the flags file's full path
    std::int16_t flags[13];           // 4   0 entering the file, 1..12 the months; 1 = on
    FixedText<98> blank30;            // 30
};
static_assert(sizeof(RecHdsh) == 128);

#pragma pack(pop)

} // namespace kem
