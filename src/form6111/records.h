#pragma once
// Record layouts of form 6111 and of the reconciliation report, byte for byte.
#include <cstdint>

#include "platform/FixedText.h"

namespace kem {

#pragma pack(push, 1)

// One line of the form-6111 code table <gRoot>tofes.6111.
struct RecTofes6111 {
    std::int16_t code;                // 0
    FixedText<60> title;              // 2
    std::int16_t kind;                // 62  0 a code line, 1/2/3/5/33 headings
    char reserved64[4];               // 64
    char reserved68[2];               // 68
    FixedText<58> reserved70;         // 70
};
static_assert(sizeof(RecTofes6111) == 128);

// One split row of <tik><yyyy>.pzl: a part of an index account under a code.
struct RecPzl {
    std::int16_t account;             // 0   0 = a free record
    std::int16_t code;                // 2
    std::int32_t amount;              // 4   whole shekels, credit negative
    std::int32_t reserved8[5];        // 8
    std::int16_t reserved28[5];       // 28
    FixedText<90> reserved38;         // 38
};
static_assert(sizeof(RecPzl) == 128);

// The per-file map <tik>.6111: record n is index account n.
struct RecTik6111 {
    std::int16_t code;                // 0
    FixedText<30> reserved;           // 2
};
static_assert(sizeof(RecTik6111) == 32);

// One economic branch of <gRoot>anafKalkali11.hsb.
struct RecAnaf {
    std::int16_t code;                // 0   1..9900
    FixedText<70> description1;       // 2
    FixedText<70> description2;       // 72
    FixedText<70> name;               // 142 shown by the general details
    char number212[4];                // 212
    std::int16_t number216;           // 216
    FixedText<294> rest;              // 218
};
static_assert(sizeof(RecAnaf) == 512);

// One record of the reconciliation lines <tik><yy>.mtn and of the template
// motam.cfg: a line of the first section and, for records 1..63, one of
// the second.
struct RecMtn {
    std::int16_t unused0;             // 0
    std::int16_t Code6111Second;      // 2   records 2..11
    std::int16_t AmountSide;          // 4   0 both, 1 additions, 2 deductions, 3 none
    std::int16_t unused6;             // 6
    std::int16_t unused8;             // 8
    std::int16_t Code6111;            // 10
    FixedText<45> Details;            // 12
    FixedText<45> DetailsMore;        // 57
    std::int32_t Amount;              // 102 additions positive, deductions negative
    FixedText<1> PrintAlways[10];     // 106 [0] first line, [1] second line
    std::int32_t SecondAmount[4];     // 116
    char unused132[25];               // 132
    char unused157[14];               // 157
    char unused171[14];               // 171
    FixedText<70> SecondText[3];      // 185
    char unused395[25];               // 395
    char unused420[14];               // 420
    char unused434[25];               // 434
    char unused459[14];               // 459
    char unused473[25];               // 473
    char unused498[14];               // 498
};
static_assert(sizeof(RecMtn) == 512);

#pragma pack(pop)

} // namespace kem
