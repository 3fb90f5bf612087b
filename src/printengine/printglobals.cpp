/*
 * Gives the process-wide print values their one definition and starting state: no engine, scales
 * of 1.0, empty PDF names, flags off, numbers zero.
 */
#include "printengine/printglobals.h"

namespace kem {

TiloPrintEngine* gPrintForm = nullptr;
float gPrintScale = 1.0f;
float gPrintScaleY = 1.0f;
QString gPdfFolder;
QString gPdfName;
WrittenFile gPdfWritten;
bool gCloseAfterPrintAsked = false;
bool gPrintingOriginal = false;
std::int16_t gSignedPdfMode = 0;
std::int32_t gPdfCustomerNumber = 0;
std::int32_t gPdfDocNumber = 0;
QString gPdfDocumentName;
std::int32_t gPdfOriginalPages = 0;

} // namespace kem
