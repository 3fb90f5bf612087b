#pragma once
// The letterheads of printed documents, from the letterhead record gRecLgo:
// the picture letterhead (the business file's pictures logo_l on top and
// logo_t under the page-number line) and the text letterhead (the trade
// emblem, the business name and subtitles, two columns of details, further
// lines), each with the record's bottom block (lines 26 to 28 and the footer
// grid) under the page-number line or right under the letterhead.
#include <QString>

#include "shared/records.h"

namespace kem {

// The picture letterhead of the current page; leaves Y where the document
// header starts (the top margin plus the top picture's height).
// gProgramFolder names the business file's folder meanwhile.
void PrintLetterheadPicture();
// The text letterhead of the current page; printSemel: this copy may carry
// the trade emblem; folder: "\kem_win\<tik>\" (the emblem picture's folder).
// A letterhead record without a line prints the issuer from the business
// details gRecHkm instead: its name, number, address and telephone.
void PrintLetterheadText(bool printSemel, const QString& folder);

// A letterhead record of blanks and zeros, as the letterhead tools write an
// empty one: it prints no text and no rule.
RecLgo EmptyLetterhead();

// ---- What the two share -----------------------------------------------------------------
// Font, size, styles and colour of font slot 0..40 (black in a black-and-white copy).
void SetLetterheadFont(int slot);
// The full-width rule after line gLetterheadLine.
void PrintLetterheadRule();
// The spacing after line gLetterheadLine: 1 to 4 blank lines, or above 500 a
// centred rule that wide.
void PrintLetterheadSpacing();
// Line 26, 27 or 28 of the bottom block.
void PrintLetterheadBottomLine(int line, bool textVariant);
// The footer grid; ends with Y at gLetterheadBottomY.
void PrintLetterheadFooter(bool textVariant);

extern int gLetterheadLine;            // line or footer cell being printed
extern QString gLetterheadText;        // its trimmed text
extern float gLetterheadBottomY;       // the lowest point the letterhead reached
extern float gLetterheadCmFromLeft;    // centimetres of the current left-hand line

} // namespace kem
