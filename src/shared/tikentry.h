#pragma once
// How an entry into the business file and year ended: whether the station
// now works in them, or has left them and to whom. Once an entry has left,
// its caller goes no further: nothing of the file is read again and nothing
// is written.

namespace kem {

enum class TikEntry {
    Entered,      // the station works in the file and year
    Chooser,      // left for the file and year chooser
    YearOpening,  // handed over to the year-opening window, which opens the files when it closes
    Ended,        // the program ends
};

} // namespace kem
