#include "printengine/printglobals.h"

namespace kem {

TiloPrintEngine* gPrintForm = nullptr;
float gPrintScale = 1.0f;
float gPrintScaleY = 1.0f;
QString gPdfFolder;
QString gPdfName;
bool gCloseAfterPrintAsked = false;
bool gPrintingOriginal = false;

} // namespace kem
