#pragma once
// Damaged files of the year's documents, and the service entry that checks
// and repairs every damaged file of the current business file and year.
#include <vector>

#include "shared/yearcheck.h"

namespace kem {

// The document files of the year: each header, line and movement file cut
// inside a record; each kind whose header file is shorter than its lines and
// movements show (they name a document past the last header, and no save of
// the kind is left unsettled); each lines file shorter than its headers show
// (a header points past its end, the last document has fewer lines than
// its lines' movements, or a document's first line carries another number);
// every header, and the last movements, that hold what no such record may.
// Each kind is checked under its header file's lock, which its saves hold.
// Only the last records of the line and movement files are read, where the
// documents concerned stand.
std::vector<YearFileDamage> FindDocumentFileDamage();

// The service entry "בדיקה ותיקון קבצים פגומים": names every damaged file of
// the year with what its repair will do, and on Yes repairs them with the
// business file to itself (no other station at work in it), then opens the
// year's files again.
void BdikatKvatzimPgumim();

} // namespace kem
