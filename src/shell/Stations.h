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

} // namespace kem
