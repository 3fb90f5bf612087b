#pragma once
// Computerised documents: a tax invoice/receipt or temporary receipt just
// issued for a customer who agreed to computerised documents goes out as a
// signed PDF. The print job is written to
// "<root><tik>\PDF\<yyyy>makor\<customer>_<kind>_<number>.pdf", signed
// into the sibling "<yyyy>yaad" folder, and handed to the mail program
// through its two command files. The settings they use are those of
// settings/signingsettings.h.
#include <cstdint>

#include <QString>

#include "settings/signingsettings.h"

namespace kem {

// Writes the print job to its PDF and signs it; false, with the messages
// shown, when signing failed. The signed-document mode ends either way on a
// failure.
bool ProduceAndSignPdf(std::int32_t number, int customer);
// Signs gPdfName of gPdfFolder into the "yaad" folder; sets gSignError.
void SignPdfDocument();
// The command files of the mail program, and the program started.
void HandOffToMail(int customer, int kind, std::int32_t number);

} // namespace kem
