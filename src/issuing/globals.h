#pragma once
// State of document issuing for the open business file and year. The file
// handles themselves are in shared/globals.h, which closes them.
#include <array>
#include <cstdint>

#include <QString>

#include "issuing/records.h"

namespace kem {

extern int gMismachKind;                      // MismachKind of the current kind
extern QString gMismachTitle;
extern int gMismachPrintKind;
extern int gMismachPart;                      // 1 after selecting kind 2 or 12
extern std::int32_t gMismachCount;            // documents of the current kind
extern std::int32_t gMismachHeadCount;
extern std::int32_t gMismachLineCount;
extern std::int32_t gKabalaHeadCount;
extern std::int32_t gKabalaLineCount;
extern std::int32_t gMismachLineCountSaved;
extern std::int32_t gNextMismachNumber;
extern RecHms gRecHms;
extern std::array<std::int32_t, kMismachKindCount> gFirstNumbers;  // [kind - 1]
extern bool gMismachRemarksPresent;
extern std::int32_t gHirCount;
extern std::int32_t gHimCount;
extern std::int32_t gKdrCount;
extern std::int32_t gKdmCount;
extern int gHafkadaKind;                      // deposit-voucher sub-kind 1..4
extern int gShovarKind;                       // payment-voucher sub-kind 1..2
extern RecTna gRecTna;

// ---- Shared with document printing -----------------------------------------
extern int gDocLakoach;                       // customer of the document being issued or printed
extern int gMismachLayout;                    // 1 documents with lines, 2 receipt-type, 3 deposit vouchers
extern int gMismachCopies;                    // copies printed of each document
extern bool gJustIssued;                      // the print was asked for the document just saved

// ---- Set by the main menu for the issuing windows ---------------------------
extern std::int32_t gFirstMismachNumber;      // first number of the kind of an automatic run
extern int gAutoMismachKind;                  // automatic run: 1 by tariff, 2 from temporary receipts
extern int& gAutoMismachMode;                 // the same under the run window's name
extern int gAvurPickMode;                     // frmAvur: 0 edit the fixed texts, -1 pick one
extern int& gAvurFromHafaka;                  // the same under the issuing window's name
extern std::int32_t gKodPikadon;              // income-code record of "פקדון", 0 until found
extern std::int32_t gKodHotzLakoach;          // income-code record of "ה.לקוח", 0 until found
extern QString gKodPikadonName;               // its name, trimmed
extern QString gKodHotzLakoachName;

// ---- The document of the issuing window --------------------------------------
extern int gMismachStructure;                 // 0 regular, 1 various customers, 2 execution-office debtor
extern QString gTodayDate;                    // "ddmmyyyy", taken when the window loads
// [0] the kind the issuing window was loaded for; [1] -1 when the cash-box
// check follows the check of open temporary receipts.
extern std::array<int, 2> gHafakaKindSaved;
extern int gColSchoomLelo;                    // columns of the lines grid's two sums
extern int gColSchoomKollel;
extern int gHotRow;                           // grid cell last handled by the mouse (the kind
extern int gHotCol;                           // chooser's highlighted row, the printing grids)
extern QString gMisparOsek;                   // trimmed VAT-dealer number of the customer
extern QString gMisparZehut;                  // trimmed identity number of the customer
// Pending items offered for the customer: [0] an open transaction account,
// [1] an open temporary receipt (-1 found).
extern std::array<int, 2> gPeraonFound;
extern std::int32_t gPeraonFirstRecord;       // hir record of the first open transaction account
extern int gKupaMode;                         // frmPeraonKupa: 1 from issuing, 2 entering a file, 3/4 menus
extern int gCurPaymentType;                   // PaymentType of the payments-grid row handled last
extern int gChosenBankCode;                   // the bank list frmKodBank: the code chosen, 0 none

// ---- The movement AddTnuaMismach appends next (set by its callers) ------------
extern QString gTnuaMisparCheck;              // cheque number, "@" and five blanks on withholding
extern int gTnuaMisparBank;                   // bank, or the card company
extern int gTnuaMisparSnif;                   // branch, or the kind of card deal
extern QString gTnuaMisparHeshbon;            // bank account, "מזומנים" on cash
extern QString gTnuaPeraon;                   // due date "ddmmyyyy"
extern QString gTnuaText;                     // details
extern int gTnuaSoogTashlum;                  // PaymentType, 0 on lines and withholding
extern double gSchoomLeloMam;                 // amount without VAT (lines)
extern double gSchoomKollelMam;               // amount with VAT, paid or withheld
extern double gSchoomMam;                     // the VAT of such an amount
extern int gTnuaMisparLk;                     // customer-index account of the payment row
extern QString gTnuaKoteretPm;                // short-details title of the line
extern QString gTnuaMismachNifra;             // number of the transaction account or temporary receipt paid
extern RecMismachLine gRecMismachLine;        // the document line being saved
extern RecKabalaLine gRecKabalaLine;          // the payment line being saved

// ---- Printing a saved document ----------------------------------------------
extern bool gMismachPrinted;                  // a document saved in the issuing window was printed
extern bool& gPrintedAfterSave;               // the same flag under the main window's name
extern bool& gPrintAfterSave;                 // gJustIssued under the issuing window's name

} // namespace kem
