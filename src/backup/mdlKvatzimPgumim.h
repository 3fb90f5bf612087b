#pragma once
// Damaged files of the year's documents, and the service entry that checks
// and repairs every damaged file of the current business file and year.
#include <vector>

#include "shared/yearcheck.h"

namespace kem {

// The document files of the year: each header, line and movement file cut
// inside a record, and each kind whose header file is shorter than its lines
// and movements show (they name documents past the one the next save would
// take: two or more headers are missing, which an interrupted save never
// leaves). Only the last records of the line and movement files are read,
// where the documents a lost header belonged to stand.
std::vector<YearFileDamage> FindDocumentFileDamage();

// The service entry "בדיקה ותיקון קבצים פגומים": names every damaged file of
// the year with what its repair will do, and on Yes repairs them with the
// business file to itself (no other station at work in it), then opens the
// year's files again.
void BdikatKvatzimPgumim();

} // namespace kem
