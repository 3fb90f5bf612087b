#pragma once
// State of document printing shared by the print run of frmHadpasatMismach,
// its sections, the letterheads and the intake report. The state of the
// current kind (gMismachKind, gMismachCopies, gJustIssued ...) is document
// issuing's (issuing/globals.h); the original flag and the PDF names are the
// print engine's (printengine/printglobals.h).
#include <array>
#include <cstdint>

#include <QString>

#include "platform/WrittenFile.h"

namespace kem {

// ---- The copy in hand ------------------------------------------------------------
extern int gCopyNumber;                     // 1-based
extern bool gPrintSemel;                    // the text letterhead prints the trade emblem
extern bool gPrintBlackWhite;               // this copy prints in black and white
extern int gTitleRuleChar;                  // rule under the title: 61 "=", 42 "*", 150 "–", 0 none
extern std::array<float, 7> gColumnX;       // X of the payments columns
extern float gHakzaaLineY;                  // Y kept free for the allocation number

extern int gOptZeva;                        // the window's colour option optZeva (0..2)

// ---- The document in hand -----------------------------------------------------------
extern std::int32_t gMismachDate;           // yyyymmdd
extern bool gVariousCustomers;              // structure "#"
extern bool gExecutionDebtor;               // structure "@"
extern bool gExpenseVoucher;                // a deposit voucher whose account is no bank or card company
extern bool gReprintFromIntake;             // a document chosen in the intake report prints again

// ---- The walk over the document's lines ----------------------------------------------
extern std::int32_t gLineRecord;            // record of the line read last
extern QString gPrintLineText;              // details, right-trimmed
extern QString gPayCheque;                  // payment means of a non-cash payment line
extern int gPayBank;
extern int gPayBranch;
extern QString gPayAccount;
extern QString gPayDueDate;                 // "ddmmyyyy"
extern double gCashAmount;                  // the cash lines of the section
extern bool gPaymentRows;                   // the section has non-cash payment lines
extern double gDocVat;

// ---- Intake report ------------------------------------------------------------------
extern bool gPerutMale;                     // every document in full detail
extern bool gIntakeOnlyOpen;                // open amounts only
extern bool gIntakeNoSummaries;             // no summaries by income and short details
extern int gIntakeByCustomer;               // 1 ordered by customer with subtotals
// gHotRow and gHotCol, the grid cell last handled by the mouse, are document
// issuing's (issuing/globals.h): its kind chooser uses them too.

// ---- Signed PDF ---------------------------------------------------------------------
extern bool gSignError;                     // the last signing failed
// The signed copy the last signing put in place, as it wrote it: what is
// handed to the mail program (emptied when a signing starts).
extern WrittenFile gSignedPdf;

} // namespace kem
