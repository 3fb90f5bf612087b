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
// gShekelSign from the installation letterhead on gLogoCheckFile, opening the
// current business file and year (OpenTikFiles) on the way: how that entry
// ended. The start-up's one entry into the file.
TikEntry ReadLogoHeaders();
// The same texts from the letterhead read through the file and buffer given,
// without entering the business file. A record never written (no office
// name) leaves gPreparedBy as it was.
void ReadLetterheadTexts(RecordFile& file, RecLgo& rec);
// Replaces the letterhead on gLogoFile by the business file's own copy,
// created empty when it has none (the installation's while no business file
// is chosen), and reads its texts (ReadLetterheadTexts). The business file
// is not entered again.
void OpenFileLogoTik();

} // namespace kem
