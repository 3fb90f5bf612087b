#pragma once
// The letterhead of the installation (lgokem.lgo) and a business file's own
// copy of it (lgokem_<tik>.lgo): read only.
#include "platform/RecordFile.h"
#include "shared/records.h"
#include "shared/tikentry.h"

namespace kem {

// Opens \kem_win\lgokem.lgo of the current drive on gLogoFile, reads record 1
// into gRecLgo and sets gStationCount. A drive without the file is refused
// (FileError 53) and gets none.
void OpenFileLogo();
// Derives gPreparedBy, gMesayeaName, gMesayeaMikzoa, gMesayeaOsekNo and
// gShekelSign from the letterhead read through the file and buffer given,
// opening the current business file and year (OpenTikFiles) on the way: how
// that entry ended.
TikEntry ReadLogoHeaders(RecordFile& file, RecLgo& rec);
// The start-up form: the installation letterhead on gLogoCheckFile.
TikEntry ReadLogoHeaders();
// Replaces the installation letterhead on gLogoFile by the business file's
// copy (the installation's when it has none) and reads it with
// ReadLogoHeaders.
TikEntry OpenFileLogoTik();
// The same letterhead and texts, without entering the file: for a station
// whose entry has left the file.
void OpenLetterheadOfTik();

} // namespace kem
