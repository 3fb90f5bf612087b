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

// Why a station cannot be chosen.
enum class StationTaken {
    No,          // free
    InUse,       // its numfl is held: a program works there
    NoFolder,    // its folder does not exist
    Unreadable,  // its NumflT or numfl could not be read or tested
};

struct StationState {
    bool free = false;
    StationTaken taken = StationTaken::NoFolder;
    QString name;       // NumflT business name, trimmed
    QString tikNumber;  // NumflT file number as stored
    QString shnatMas;   // NumflT tax year as stored
};

// The state of a station on the current drive. A missing folder or an
// unreadable NumflT is taken (with empty texts); an empty NumflT gets a blank
// record; a missing numfl is created empty by the test, which releases it at
// once.
StationState ReadStation(int station);

// The installer sets what the installation letterhead tells of the office
// in publisher.ini of the data root `root` ("C:\kem_win\"):
// - FurtherStations, the number of further workstations (0 to 50): the
//   letterhead takes it as its count (when it holds another) and the folders
//   of those workstations are made; without the key, or with a number out of
//   range, the letterhead keeps its own count;
// - OfficeName, the name of the office that runs the program (the station
//   chooser's caption, the "prepared by" of reports), cut to the 70 bytes
//   the letterhead holds; without it, or empty, the letterhead keeps its own.
// Without a letterhead nothing is done.
void ApplyLetterheadSettings(const QString& root);

} // namespace kem
