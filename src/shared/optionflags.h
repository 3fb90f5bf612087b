#pragma once
// The option flags of the settings records by name. Read and write a flag
// only through these accessors: the record numbers its flags from 1 and
// keeps flag n at offset n - 1.
#include <QChar>

#include "shared/records.h"

namespace kem {

// Option flags of the year settings (RecHgdrWin::flags), numbered from 1 as
// the record numbers them: flag n is the character at offset n - 1. "1" on,
// "0" or a blank off; the blank-line counts and list choices hold a digit.
// Named by the settings control that writes the flag.
enum class HgdrFlag : int {
    BlankLinesBeforeOsekMorshe = 11,   // cboRevahim1 of the VAT-dealer line
    OsekMorsheAlign = 12,              // "1" right, "2" centre, "3" left
    BlankLinesAfterOsekMorshe = 13,    // cboRevahim2 of the VAT-dealer line
    BlankLinesBeforeRemarks98 = 14,    // cboRevahim1
    BlankLinesBeforeFixedRemarks = 15, // cboRevahim2
    BlankLinesAfterAvur = 16,          // cboRevahim3
    PrintCustomerNumber = 17,          // chkMisparLakoha
    PrintCustomerCode = 18,            // chkKodLakoha
    CustomerIdOnOriginal = 19,         // chkMakorAndCopy
    TitleMarkingCode = 20,             // cboSimun
    BlankLinesAfterTitle = 23,         // cboRevahim4
    chkStayHafaka = 24,                // stay in issuing after a save
    chkDontClean = 25,                 // keep the last customer in issuing
    chkBitulHiuvHK = 26,               // no automatic charge row
    chkNoKatalogi = 27,                // hide the catalogue column
    ReportSpacingLine = 28,            // chkRevahKoteret: a spacing line under report titles
    ComputerisedDocsOn = 29,           // chkMismachMemuhshav
    chkTikHozlap = 34,                 // always show the execution-office file
    chkOmTz = 37,                      // customer ids need not be recorded (2010, 2011)
    chkLelomam = 38,                   // cursor to the sum without VAT
    chkCopyPertitakbul = 39,           // offer the last payment details
    IntakeFontCode = 40,               // optFont of the intake grid, "0".."5"
    chkKartis3 = 50,                   // the customer card is not in the lawyer layout
    chkHaster = 51,                    // the journal skips the side column
    ItrotColumns = 60,                 // first of the seven column boxes of the balances (60..66)
    chkKartisMale = 70,                // double-entry export
    chkPerutHachnasot = 71,            // double-entry export
    RvTitleOn = 77,                    // chkKoteretRV
    RvLinesToCurrency = 92,            // cboRevahim1 of the profit and loss report, a digit
};
inline constexpr int kItrotColumnFlags = 7;

// Flags of the workstation's general settings (RecHagdarotKll::flags),
// numbered from 1 in the same way.
enum class KllFlag : int {
    SemelOn = 7,          // print the trade emblem
    SemelVertical = 8,    // a digit "0".."3"
    SemelHorizontal = 9,  // a digit "0".."3"
    LastPrinter = 15,     // the printer panel preselects the printer last used
    MotamShowRows = 16,   // optHazeg of the reconciliation: "0" all rows, "1" rows with details
    HevrotSortFlag = 50,  // list of business files: "0" by number, "1" by name
};

// A flag as stored, whether it is "1", and writing it.
inline QChar OptionFlag(const RecHgdrWin& r, HgdrFlag f) { return r.flags.at(std::size_t(int(f) - 1)); }
inline bool OptionOn(const RecHgdrWin& r, HgdrFlag f) { return OptionFlag(r, f) == QChar('1'); }
inline void SetOptionFlag(RecHgdrWin& r, HgdrFlag f, QChar c) { r.flags.setAt(std::size_t(int(f) - 1), c); }
inline QChar OptionFlag(const RecHagdarotKll& r, KllFlag f) { return r.flags.at(std::size_t(int(f) - 1)); }
inline bool OptionOn(const RecHagdarotKll& r, KllFlag f) { return OptionFlag(r, f) == QChar('1'); }
inline void SetOptionFlag(RecHagdarotKll& r, KllFlag f, QChar c) { r.flags.setAt(std::size_t(int(f) - 1), c); }
// The n-th flag (from 0) of a run of flags that starts at f.
inline HgdrFlag OptionFlagAfter(HgdrFlag f, int n) { return HgdrFlag(int(f) + n); }
// "1" for on, "0" for off.
inline QChar OptionTick(bool on) { return on ? QChar('1') : QChar('0'); }

} // namespace kem
