#pragma once
// Records of the print spool: one RecPrintItem per item of tilo.rpt and the
// one RecPrintDefs of tilo.dfn, byte for byte; the item kinds, special kinds
// and alignment codes.
#include <cstdint>
#include <cstring>

#include "platform/FixedText.h"

namespace kem {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "spool records are little-endian");

#pragma pack(push, 1)

// One item of a print job, 512 bytes. X from the right edge of the page, Y
// from the top, both in twips.
struct RecPrintItem {
    std::int16_t NoCenter;               // 0   1 = left out of page centring
    FixedText<25> FontName;              // 2
    float FontSize;                      // 27  points
    RecBool FontBold;                    // 31
    RecBool FontUnderline;               // 33
    RecBool FontItalic;                  // 35
    RecBool FontStrikethru;              // 37
    RecBool FontTransparent;             // 39
    std::int32_t ForeColor;              // 41  0x00BBGGRR
    float X;                             // 45
    float Y;                             // 49
    FixedText<180> Text;                 // 53  text or packed parameters
    std::int16_t Kind;                   // 233 PrintItemKind
    std::int16_t Special;                // 235 PrintSpecialKind
    std::int16_t Page;                   // 237 1-based
    std::int16_t Align;                  // 239 PrintAlign (shapes: their own style code)
    std::int16_t FooterMark;             // 241 3 = page-number footer item
    std::int16_t PicVAlign;              // 243
    std::int16_t NotInSavedFile;         // 245 -1 = not in the print command file
    std::int16_t YFromPageNumberLine;    // 247 1 = Y is an offset above the page-number line
    float CenterShiftPreview;            // 249
    float CenterShiftPrinter;            // 253
    float CenterShiftZoomed;             // 257
    std::int16_t Centered;               // 261 -1 once centring wrote the shifts
    std::int32_t Charset;                // 263 177 Hebrew, 0 ANSI, 2 symbol
    float SpreadWidth;                   // 267
    float SpreadFactor;                  // 271
    float CmFromLeftMargin;              // 275
    std::int16_t EndpointOfLeftspread;   // 279
    FixedText<1> MvZero;                 // 281 "1" / " "
    FixedText<1> Orientation;            // 282 "0"; kind 99: "1" portrait, "2" landscape
    std::int16_t TurExcel;               // 283 spreadsheet column, 0 none
    std::int16_t MaxTurExcel;            // 285 kind 97: columns of the sheet
    FixedText<1> RowMark;                // 287
    FixedText<1> MergeMark;              // 288
    std::int16_t MergeFirstCol;          // 289
    std::int16_t MergeLastCol;           // 291
    std::int16_t SheetNo;                // 293 kind 97
    FixedText<1> NoSheetMark;            // 295 "1" = not in the spreadsheet
    std::int16_t AlignExcel;             // 296
    FixedText<1> OnlySheetMark;          // 298 "1" = spreadsheet only, never drawn
    FixedText<1> SavePageMark;           // 299 "1" / "0"
    FixedText<212> Reserved;             // 300
};
static_assert(sizeof(RecPrintItem) == 512);

// Record 1 of tilo.dfn, 2048 bytes: settings of the station's print jobs.
// The arrays are 1-based in the program's words: DefsMargin[1] is [0] here.
struct RecPrintDefs {
    std::int16_t DefsInt1[50];           // 0    [1] = 1 at creation
    std::int16_t DefsInt2[50];           // 100
    FixedText<30> DefsName[7];           // 200
    std::int32_t DefsLong[50];           // 410  [1] preview background colour
    double DefsMargin[50];               // 610  [1..4] left, right, top, bottom in cm
    FixedText<1> BlackWhiteOnly;         // 1010 "1" = black and white only
    FixedText<13> DefsStr13;             // 1011
    FixedText<100> DefsLongName[5];      // 1024 [1] printer used last
    FixedText<524> DefsReserved;         // 1524
};
static_assert(sizeof(RecPrintDefs) == 2048);

#pragma pack(pop)

// Item kinds (RecPrintItem::Kind).
enum PrintItemKind : std::int16_t {
    KindNone = 0,
    KindText = 1,
    KindTextNewLine = 2,
    KindTextBetween = 3,
    KindTextBetweenNewLine = 4,
    KindPicture = 11,
    KindCharRule = 13,
    KindCharRuleNewLine = 14,
    KindBox = 15,
    KindLine = 16,
    KindCircle = 17,
    KindLinkedFileName = 20,
    KindPictureFile = 21,
    KindSheetSkip = 93,
    KindSheetRowForce = 94,
    KindSheetStart = 97,
    KindSheetRow = 98,
    KindOrientation = 99,
};

// Special kinds (RecPrintItem::Special).
enum PrintSpecialKind : std::int16_t {
    SpecialNone = 0,
    SpecialRuleAcross = 1,       // character rule between the margins
    SpecialRuleUnderText = 2,    // character rule under the last text
    SpecialSpread = 3,
    SpecialContentsPageNo = 4,
    SpecialBeforeLastText = 5,
    SpecialPageNumber = 9,
};

// Alignment codes (RecPrintItem::Align).
enum PrintAlign : std::int16_t {
    AlignAsIs = 0,
    AlignRight = 1,
    AlignCenter = 2,
    AlignLeft = 3,
    AlignPictureCenter = 4,
    AlignCenterMixed = 6,
    AlignCmFromLeftMargin = 7,
};

inline constexpr std::int16_t kFooterMark = 3;
inline constexpr float kPageEndFillerY = -9999.0f;
inline constexpr std::int32_t kDefaultPreviewBackColor = 13237495; // red 247, green 252, blue 201

// An item with every number 0 and every text blank.
inline RecPrintItem BlankPrintItem() {
    RecPrintItem r;
    std::memset(&r, 0, sizeof r);
    r.FontName.clear();
    r.Text.clear();
    r.MvZero.clear();
    r.Orientation.clear();
    r.RowMark.clear();
    r.MergeMark.clear();
    r.NoSheetMark.clear();
    r.OnlySheetMark.clear();
    r.SavePageMark.clear();
    r.Reserved.clear();
    return r;
}

// A definitions record with every number 0 and every text blank.
inline RecPrintDefs BlankPrintDefs() {
    RecPrintDefs d;
    std::memset(&d, 0, sizeof d);
    for (auto& n : d.DefsName) n.clear();
    d.BlackWhiteOnly.clear();
    d.DefsStr13.clear();
    for (auto& n : d.DefsLongName) n.clear();
    d.DefsReserved.clear();
    return d;
}

} // namespace kem
