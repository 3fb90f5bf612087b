#pragma once
// The customer movements of issued documents, <gMismachPath>tna (RecTna):
// one per document line with a sum, per payment and per withholding line.
// Every saver and the automatic runs fill the movement variables of
// issuing/globals.h and call AddTnuaMismach once per movement.
#include <cstdint>

namespace kem {

struct RecTna;

// The TnaSourceKind of a movement made while gMismachKind is `kind` (80 the
// receipt part of a tax invoice/receipt, 90 the payment part of a payment
// voucher); 0 for a kind that makes none.
int TnaSourceKindOf(int kind);

// The movement built from the movement variables, gMismachKind, gShovarKind,
// gDocLakoach, gPratimCode, gCurKod, gNextMismachNumber, the line or payment
// line being saved and today's date. For the lines of documents with lines
// the payment variables are reset first (blanks, 0, today's due date).
RecTna BuildTnaMovement();

// Appends BuildTnaMovement() to the open gTnaFile (through the save in
// progress when there is one); returns its record number. Throws FileError.
std::int32_t AddTnuaMismach();

} // namespace kem
