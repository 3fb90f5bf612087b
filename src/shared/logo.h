#pragma once
// The letterhead of the installation (lgokem.lgo) and a business file's own
// copy of it (lgokem_<tik>.lgo): read only.
#include "platform/RecordFile.h"
#include "shared/records.h"

namespace kem {

// Opens \kem_win\lgokem.lgo of the current drive on gLogoFile, reads record 1
// into gRecLgo and sets gStationCount. A drive without the file is refused
// (FileError 53) and gets none.
void OpenFileLogo();
// Derives gPreparedBy, gMesayeaName, gMesayeaMikzoa, gMesayeaOsekNo and
// gShekelSign from the letterhead read through the file and buffer given,
// opening the current business file and year (OpenTikFiles) on the way.
void ReadLogoHeaders(RecordFile& file, RecLgo& rec);
// The start-up form: the installation letterhead on gLogoCheckFile.
void ReadLogoHeaders();
// Replaces the installation letterhead on gLogoFile by the business file's
// copy (created empty when missing) and reads it with ReadLogoHeaders.
void OpenFileLogoTik();

} // namespace kem
