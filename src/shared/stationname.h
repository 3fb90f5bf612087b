#pragma once
// How the program names a workstation of a network install to the user: as
// the station chooser lists it, by its number. Station 1 works in the data
// root (gRoot), station k + 1 in its folder ttk (tt01 to tt50).
#include <QString>

namespace kem {

// "תחנה מספר 2".
QString StationCaption(int station);

// The number of the station whose folder is `folder` ("C:\kem_win",
// "C:\kem_win\tt01\", any letter case); 0 for a folder that is no station's.
int StationOfFolder(const QString& folder);
// The folder of station `station` (1 to 51) under the data root gRoot, with
// its closing backslash ("C:\kem_win\", "C:\kem_win\tt01\"); empty for
// any other number.
QString FolderOfStation(int station);

// A station that holds or works in a business file, as a message names it:
// its number and its folder, "תחנה מספר 2 (C:\kem_win\tt01)"; a folder that
// is no station of this data root as its folder alone.
QString StationHolderName(const QString& folder);

} // namespace kem
