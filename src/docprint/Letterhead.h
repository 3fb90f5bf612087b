#pragma once
// The letterheads of printed documents: the picture letterhead (the business
// file's pictures logo_l and logo_t) and the text letterhead of the
// letterhead record, each with the bottom block of the record.
#include <QString>

namespace kem {

// The picture letterhead of the current page; leaves Y where the document
// header starts. gProgramFolder names the business file's folder meanwhile.
void PrintLetterheadPicture();
// The text letterhead of the current page; printSemel: this copy may carry
// the trade emblem; folder: "\kem_win\<tik>\".
void PrintLetterheadText(bool printSemel, const QString& folder);

} // namespace kem
