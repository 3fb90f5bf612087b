#pragma once
// State of the workstation and of the open business file and tax year. One
// definition of each, with the names the rest of the program uses. A file
// handle is a RecordFile: open() and close(), handle() 0 while closed.
#include <cstdint>
#include <vector>

#include <QString>

#include "platform/RecordFile.h"
#include "shared/records.h"

namespace kem {

// ---- Workstation, data root, current file and year --------------------
extern QString gRoot;             // data root, "C:\kem_win\"
extern QString gDrive;            // data drive letter, "C"
extern QString gProductFolder;    // program folder name, "kem_win"
extern bool gHebrew;              // Hebrew user interface
extern QString gToday;            // "ddmmyyyy"

extern RecordFile gNumflFile;
extern RecNumfl gRecNumfl;
extern RecordFile gNumflTFile;
extern RecNumflT gRecNumflT;
extern QString gTikNumber;        // four digits
extern QString gTikFolderNumber;  // the number that names the folder
extern QString gTikStem;          // file number + two-digit year
extern int gShnatMasNum;          // tax year as a number
extern QString gShnatMas;         // tax year, four characters
extern QString gShnatMasPrev;     // previous tax year, four characters
extern QString gIndPath;          // C:\kem_win\0001\000113.
extern QString gMismachPath;      // C:\kem_win\0001\000113m.
extern QString gIndPathPrev;
extern QString gMismachPathPrev;
extern bool gMustChooseTik;
extern QString gWorkPath;         // path of the file opened last
extern QString gDialogPath;
extern QString gDialogInitDir;     // the folder a file dialog opens in
extern QString gDialogFilter;      // its filter: description "|" pattern
extern bool gShanaOpening;        // the year opening of documents is running

// Shared loop index and month range of the current run.
extern std::int32_t gLoop;
extern int gFromMonth;
extern int gToMonth;

// ---- Journal and index ------------------------------------------------
extern RecordFile gKltFile;
extern std::int32_t gKltCount;
extern RecKlt gRecKlt;
extern RecordFile gIndFile;
extern std::int32_t gIndCount;
extern RecInd gRecInd;
extern std::int32_t gFirstDraftRecord;
extern std::int32_t gMonthFirstRecord;
extern int gFirstMovementMonth;
extern int gLastMovementMonth;
extern std::vector<int> gIndTypes;            // index 1..gIndCount (0 unused)
extern std::vector<bool> gIndAdvancesFlags;   // index 1..gIndCount
extern std::vector<double> gIndNetSums;       // index 1..gIndCount
extern int gKltFirstMonth;
extern int gKltLastMonth;
extern bool gRvFullYear;

// ---- Month and VAT control, withholding --------------------------------
extern RecordFile gMamFile;
extern std::int32_t gMamCount;
extern RecMam gRecMam;
extern RecordFile gMamPrevFile;
extern RecMam gRecMamPrev;
extern std::int32_t gPrevFixedVatCarry;
extern std::int32_t gPrevOtherVatCarry;
extern int gMakorKind;                        // 1 .klk, 2 .nbs
extern RecordFile gMakorFile;
extern std::int32_t gMakorCount;
extern RecKlk gRecKlk;
extern RecordFile gFile1024;
extern std::int32_t gFile1024Count;

// ---- Settings records and other openers -------------------------------
extern RecordFile gHagdarotFile;
extern RecHgdrWin gRecHgdrWin;
extern QString gFiscalYearEnd;                // "dd/mm/yyyy"
extern std::int32_t gStoredNetProfit;
extern RecordFile gKllFile;
extern RecKll gRecKll;
extern RecordFile gHagdarotKllFile;
extern RecHagdarotKll gRecHagdarotKll;
extern RecordFile gKlaliHevrotFile;
extern RecordFile gLkhFile;
extern std::int32_t gLkhCount;
extern RecordFile gHkzFile;
extern std::int32_t gHkzCount;
extern RecordFile gPzlFile;
extern QString gPzlPath;
extern RecordFile gTofes6111File;
extern std::int32_t gTofes6111Count;
extern std::int32_t gTofes6111ProfitRecord;
extern bool gRv6111Mode;
extern RecordFile gRhnFile;
extern RecRhn gRecRhn;
extern RecordFile gMadadFile;
extern std::int32_t gMadadCount;
extern RecordFile gFirma856File;
extern RecFirma856 gRecFirma856;
extern bool gFirma856Filled;

// ---- Common routines ---------------------------------------------------
extern bool gDateError;                       // the last CheckDate refused the date
extern int gMsgAnswer;                        // 1 OK, 6 Yes, 7 No
extern QString gAmountMask;
extern QString gLongEnoughPath;
extern bool gLongEnough;
extern int gMaxShana;
extern int gMaxShana2;

// ---- Reference tables --------------------------------------------------
extern double gVatRate[2];                    // [0] in force, [1] standard
extern int gCurKod;
extern RecordFile gKddFile;
extern RecKdd gRecKdd;
extern double gAmountWithVat;
extern double gVatOfAmount;
extern RecordFile gPshoomaFile;
extern std::int32_t gPshoomaCount;
extern RecPshooma gRecPshooma;

// Sets gShnatMasNum, gShnatMas, gShnatMasPrev from the stem's year and builds
// gIndPath, gMismachPath, gIndPathPrev, gMismachPathPrev from gRoot,
// gTikFolderNumber, gTikNumber and gTikStem.
void BuildPathPrefixes();

// "<gRoot><tik>\" : the folder of the current business file.
QString TikFolder();

// ---- Opening and closing of the business file and year ----------------
extern QString gCaptionFolder;    // working folder shown in the caption
extern QString gMainCaption;      // main window caption as last set
extern bool gClosing;             // the program is ending
extern bool gEnding;              // the program ends at once: windows unload without their close work
extern bool gCancelAction;        // a guard refused the pending action
extern bool gNewTaxYear;          // the year being entered has no data yet
extern RecordFile gHevrotFile;    // hevrot.hvr, the chooser's list of files
extern QString gGridFileCust;     // pick lists of the year
extern QString gGridFileSapak;
extern QString gGridFileBank;
extern QString gGridFileAshrai;
extern QString gGridFileMazan;
extern QString gGridFileGh;       // settings grids of the year
extern QString gGridFileGp;
extern QString gGridFileGktl;
extern bool gHachnasotSetup;      // a settings window only creates its grid file
extern bool gPratimSetup;
extern bool gKtlSetup;

// Files of document issuing and its settings, opened there and closed with
// the other data files of the year.
extern RecordFile gCfgTemplateFile;   // Kem_Win.cfg as opened by the fonts window
extern RecordFile gHmsFile;           // <gMismachPath>hms
extern RecordFile gKtlFile;           // <gIndPath>ktl
extern RecordFile gTnaFile;           // <gMismachPath>tna
extern RecordFile gMismachHeadFile;   // header and line files of the current kind
extern RecordFile gKabalaHeadFile;
extern RecordFile gMismachLineFile;
extern RecordFile gKabalaLineFile;
extern RecordFile gHirFile;           // linked transaction-account and
extern RecordFile gHimFile;           // temporary-receipt files
extern RecordFile gKdrFile;
extern RecordFile gKdmFile;

// ---- Business details ----------------------------------------------------
extern RecordFile gHkmFile;           // <gRoot><tik>\<tik>.hkm
extern RecHkm gRecHkm;
extern QString gTikName;
extern QString gBusinessKind;         // KodSoogEsek
extern QString gMisparTikMas;
extern QString gWordIncome;           // "הכנסות" or "תקבולים"
extern QString gWordExpense;          // "הוצאות" or "תשלומים"
extern int gPartnersCheckedTik;       // file whose partners were examined last

// ---- Letterhead ----------------------------------------------------------
extern RecordFile gLogoFile;
extern QString gLogoPath;
extern RecLgo gRecLgo;
extern RecordFile gLogoCheckFile;
extern RecLgo gRecLgoCheck;
extern int gStationCount;             // further workstations, 0..50
extern QString gPreparedBy;
extern QString gMesayeaName;
extern QString gMesayeaMikzoa;
extern QString gMesayeaOsekNo;
extern QString gShekelSign;

// ---- Reports -------------------------------------------------------------
extern QString gCreditLine;           // the program's credit line on reports
extern std::int16_t gHadpasaMode;     // document printing: 1 documents, 2 intake report

// ---- Set by the main menu for the windows it opens -------------------------
extern int gItrotMode;                // frmHdpItrot: 1 index of gLakoachKind, 2 balances
extern int gItrotSubKind;             // balances: 0 ordinary, 1 trust deposits, 2 client expenses, 3 temporary receipts
extern int gCustHashvaatiKind;        // frmHdpCustH: 0 income, 1 trust deposits, 2 client expenses
extern int gMakorMode;                // frmKltMakor: 1 entry, 2 reports and ledgers
extern int gMakorReport;              // mode 2: 0 ledger, 1 monthly intake, 2 detail
extern bool gMakorKarteset;           // mode 2 shows the withholding ledger
extern int gPhatKind;                 // 0 income-tax form, 1 book form, 2 form 1343
extern bool gPhatPrevYearData;        // last year's yearly depreciation file has data
extern int gIskaMode;                 // frmBdkIska: 2 open amounts, 3 mark closed, 4 reopen
extern bool gRvWorkingPapers;         // the profit and loss run prints working papers
extern bool& gRvWorkPapers;           // the same under the report window's name
extern int gRvStructure;              // profit and loss layout: 0 regular, 1 commercial
extern QString gCallerFormName;       // the window that opened a printout, empty from the menu
extern bool gRebuildGridGh;           // frmHagdarotHachnasot rebuilds the gh grid file
extern bool gHachnasotFromHafaka;     // frmHagdarotHachnasot opened from a document line

// ---- Pick lists of the document settings, opened from a document line --------
// The caller sets the window's flag and clears the results; the window hands
// the pick back in them (gCurKod above is the income code of both the income
// codes and the catalogue).
extern bool gPratimFromHafaka;        // frmHagdarotPratimMekuzarim picks a short-details code
extern bool gKtlFromHafaka;           // frmHagdarotKtl picks a catalogue item
extern QString gPickedText;           // the income code's name; the item's details
extern int gPratimCode;               // short-details code 1..99 (also the item's)
extern QString gPickedPratimText;     // the short-details text
extern int gPickedKtlNumber;          // catalogue number 1..999
extern double gPickedKtlAmount;       // the item's amount including VAT

} // namespace kem
