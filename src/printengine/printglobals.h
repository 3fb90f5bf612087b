#pragma once
// Process-wide values of the print engine that reports and the document
// printing read or set.
#include <cstdint>

#include <QString>

#include "platform/WrittenFile.h"
#include "shared/globals.h" // gHadpasaMode, gCreditLine

namespace kem {

class TiloPrintEngine;

// The engine window every report draws through; set by the job openers.
extern TiloPrintEngine* gPrintForm;
// The screen's twips per pixel divided by 15 (1.0 at 96 dpi), horizontally
// and vertically; written by every job start. Reports scale sizes by them.
extern float gPrintScale;
extern float gPrintScaleY;
// Folder and file name of the PDF being produced; emptied at every job start.
extern QString gPdfFolder;
extern QString gPdfName;
// The PDF file the PDF device last put in place, as it wrote it: what is
// opened, signed or handed on is read back from it (WrittenFile.h). Emptied
// at every job start.
extern WrittenFile gPdfWritten;
// Document printing asked once in this job to close after printing.
extern bool gCloseAfterPrintAsked;
// Document printing: True while a document is printed for the first time.
extern bool gPrintingOriginal;
// 1 while the document being printed goes out as a signed PDF (the customer
// takes computerised documents); its customer and document numbers name it.
extern std::int16_t gSignedPdfMode;
extern std::int32_t gPdfCustomerNumber;
extern std::int32_t gPdfDocNumber;
// Set by document printing for its job, emptied at every job start: the name
// the job's PDF is proposed under (its document's customer, kind and number;
// a range names its kind and numbers), and the number of pages of the job's
// first copy, the original, which alone goes into a signed PDF (0: unknown).
extern QString gPdfDocumentName;
extern std::int32_t gPdfOriginalPages;

} // namespace kem
