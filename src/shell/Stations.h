#pragma once
// The workstations of a network install: station 1 works in \kem_win, station
// k (2..51) in \kem_win\tt followed by k - 1 in two digits. A station is free
// when its lock numfl can be opened exclusively; its NumflT names the file,
// year and business it worked on last.
#include <QString>

namespace kem {

inline constexpr int kMaxStations = 51;

// "\kem_win" or "\kem_win\tt01" (no drive, no trailing backslash).
QString StationFolder(int station);

struct StationState {
    bool free = false;
    QString name;       // NumflT business name, trimmed
    QString tikNumber;  // NumflT file number as stored
    QString shnatMas;   // NumflT tax year as stored
};

// The state of a station on the current drive. A missing folder or an
// unreadable NumflT is taken (with empty texts); an empty NumflT gets a blank
// record; a missing numfl is created empty by the test, which releases it at
// once.
StationState ReadStation(int station);

// The number of further workstations of an install is set by its installer
// as the key FurtherStations (0 to 50) of publisher.ini in the data root
// `root` ("C:\kem_win\"). When the key holds such a number, the
// installation letterhead takes it as its count of further workstations
// (when it holds another) and the folders of those workstations are made.
// Without the key, or with a number out of range, the letterhead keeps its
// own count; without a letterhead nothing is done.
void ApplyStationSetting(const QString& root);

} // namespace kem
