#pragma once
// The letterhead and trade-symbol settings of the workstation, record 1 of
// hagdarot.kll: whether the letterhead is printed or the paper carries it
// (and how far down the document then starts), and whether and where the
// trade symbol is printed with it.
#include <QString>

#include "shared/records.h"

namespace kem {

// The values as the logo window shows them.
struct LogoSettings {
    bool semel = false;        // offset 6: the trade symbol is printed
    int vertical = 0;          // offset 7: 0 at cmFromTop, 1 top, 2 middle, 3 bottom
    int horizontal = 0;        // offset 8: 0 at cmFromRight, 1 right, 2 centred, 3 left
    QString cmFromTop;         // offset 600, centimetres
    QString cmFromRight;       // offset 608
    bool dontPrintLogo = false; // offset 825: the paper carries the letterhead
    QString cmDocumentStart;   // offsets 826..829: where the document then starts
};

// A blank or unknown character reads as 0: not ticked, the first list item.
LogoSettings ReadLogoSettings(const RecHagdarotKll& rec);
// The texts of the distances are stored by their numeric value (0 when
// they are no number), the start of the document as its first 4 characters.
void StoreLogoSettings(RecHagdarotKll& rec, const LogoSettings& s);

} // namespace kem
