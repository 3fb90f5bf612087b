#pragma once
// The year's settings of document printing that the settings windows edit
// and document printing reads: the VAT-dealer line under the letterhead, the
// mark under a document's name, and the colour and trade-symbol modes of each
// print kind. Read them through these routines: a blank-line count above 9
// is kept in its one-character field as the character after "9".
#include <cstdint>

#include <QChar>
#include <QString>

#include "shared/optionflags.h"
#include "shared/records.h"

namespace kem {

// The numeric value of a flag's character: "0".."9" their value, ":" 10,
// anything else 0.
int FlagCount(QChar c);
// The character that stores a count 0..10.
QChar CountFlag(int count);

// ---- The VAT-dealer line (flags 11 to 13 and the wording at 7050) ----------
// Blank lines between the letterhead and the line (flag 11).
int OsekLinesBefore(const RecHgdrWin& rec);
// 1 right, 2 centred, 3 left; 0 (never set, or another value): not printed.
int OsekAlign(const RecHgdrWin& rec);
// Blank lines between the line and the document (flag 13), 0..10.
int OsekLinesAfter(const RecHgdrWin& rec);
QString OsekWording(const RecHgdrWin& rec);

// ---- General document options ------------------------------------------------
// The mark printed under the document's name, as chosen in the list of flag
// 20: "" none, "=", "*", "–".
QString DocumentNameMark(const RecHgdrWin& rec);
inline constexpr int kPrintKindCount = 13;
// ZevaPrintMode of print kind 1..13: 0 original in colour and copies in
// black and white, 1 all in colour, 2 all in black and white.
std::int16_t& ZevaPrintMode(RecHgdrWin& rec, int printKind);
// SemelPrintMode of print kind 1..13 (14 the profit and loss report): 0 the
// trade symbol on the original only, 1 on the copies too.
std::int16_t& SemelPrintMode(RecHgdrWin& rec, int printKind);
// The active manager's term and name at the signature (20 characters each).
QString ManagerTerm(const RecHgdrWin& rec);
QString ManagerName(const RecHgdrWin& rec);

} // namespace kem
