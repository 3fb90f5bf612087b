#pragma once
// The mark of a transfer of the movements of issued documents into the
// journal, noted before the transfer writes anything and let go once what it
// wrote is on the disk; a mark left behind names a transfer cut off (an
// error, the program ended), which its redo finishes.
//
// The mark lies in the business file's folder beside the journal, named by
// the year (C:\kem_win\0001\000124.tnt), so that every station that works
// in the file reads it. It holds a line per transfer under way:
// "transfer <entry month> <again> <movements> <station>", the movements
// file's count of records the transfer walks, and the station that runs it
// (RunStationName(): its computer and process), then "counted": the lines of
// each group of movements it writes are recorded first in the journal's mark
// of transfer lines (TransferLinesMarkPath()), let go only once the journal
// and the movements are flushed for the group, so that its redo knows what
// the group wrote from that record alone. Then the last movement a month
// transferred again has finished (0: none), written (after the group's
// flush) before the record of that group's lines is let go: its redo takes
// the movements up to it as done, whatever became of their lines since. Last
// the number of the station's folder (StationOfFolder(); 0: a folder that is
// no station's), whose numfl tells whether that station works in the file.
// A mark of an earlier version holds the first three fields only, or the
// first five, six or seven (the last movement then never 0): its redo knows
// a movement's lines in the journal by what they hold.
//
// A line is this station's when it names this program, or this station's
// folder where that folder is the station's alone (no file "nors" there):
// numfl lets one program work in a folder, so the program that wrote it is
// gone. Another station's line is finished (TransferFinishCheck), at the
// opening of its own month, once that station does not work in the business
// file: its folder's numfl is free or names another file, or the business
// file is held alone (the way for a line of a folder the stations share, the
// data root with "nors", of a folder not told, or of a numfl that cannot be
// looked at). Until then it is that station's to finish: the others are
// told of it.
//
// An earlier version kept the mark in the station's own folder, named by
// the business file and year (C:\kem_win\000124.tnt,
// StationTransferMarkPath()): its lines are moved into the business file's
// mark (AdoptStationTransferMark) before anything reads it.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "shared/tiklock.h"
#include "shared/yearcheck.h"

namespace kem {

// A transfer into the journal: up to entry month `month`, or (again) every
// movement of that month, transferred or not.
struct TransferRun {
    int month = 0;
    bool again = false;
    // Whether this run takes every movement `other` takes.
    bool covers(const TransferRun& other) const {
        return again == other.again && (again ? month == other.month : month >= other.month);
    }
    bool operator==(const TransferRun&) const = default;
};

struct TransferMarkLine {
    TransferRun run;
    std::int32_t movements = 0; // the movements' count it walks; 0: not told (an earlier version)
    QString station;            // empty: not told (an earlier version)
    bool counted = false;       // its lines were recorded before they were written (see above)
    std::int32_t done = 0;      // a month again: the movements up to this one are finished (see above)
    int place = 0;              // the number of the station's folder (see above); 0: not told
    // The same transfer, however far it has come.
    bool sameRun(const TransferMarkLine& o) const {
        return run == o.run && movements == o.movements && station == o.station && counted == o.counted;
    }
    bool operator==(const TransferMarkLine&) const = default;
};

struct TransferMark {
    std::vector<TransferMarkLine> lines;
    // Not empty: the file is not of the mark's form (cut, emptied, garbled,
    // naming a month that is none), said in Hebrew. Nothing of it is read.
    QString damage;
    bool empty() const { return lines.empty() && damage.isEmpty(); }
};

QString TransferMarkPath();
// Where an earlier version kept the mark: the station's own folder.
QString StationTransferMarkPath();
// A mark names its station as runs do (RunStationName()), and the number of
// this station's folder (0 when it is no station's).
int TransferStationPlace();
// Whether the line was written by this station (see above).
bool IsOwnTransferLine(const TransferMarkLine& line);
// Whether the transfer of a line may be finished here now: it is this
// station's, or its station does not work in the business file (see
// above). Once a line asks for the business file alone, the check holds it
// so for as long as it lives (the other stations wait to enter meanwhile):
// no station comes in to go on with the line while it is finished here.
class TransferFinishCheck {
public:
    bool mayFinish(const TransferMarkLine& line);
    // Whether the line's station works in the business file now (not this
    // station, and not one gone).
    bool atWork(const TransferMarkLine& line) { return !IsOwnTransferLine(line) && !mayFinish(line); }
    void release() { alone_.reset(); }

private:
    std::optional<TikMaintenanceLock> alone_;
};
// The station of a line as the messages name it: "תחנה זו", "תחנה מספר 2
// (C:\kem_win\tt01)", or "תחנה" with the computer and process it names.
QString TransferLineStationName(const TransferMarkLine& line);

// The lines of an earlier version's mark in the station's folder moved into
// the business file's mark, under the lock of the movements file: the
// business file's mark written (each line once), then the old one removed,
// both flushed. Its lines are this station's folder's. Returns the damage
// of the old mark when it is not of its form: nothing is moved then, and it
// is named with its repair by the year check (TransferMarkDamage). Throws
// FileError.
QString AdoptStationTransferMark();

// The mark as it is on the disk (empty when there is none). Throws FileError
// when it cannot be read.
TransferMark ReadTransferMark();
TransferMark ReadTransferMarkAt(const QString& path);
// The mark written anew with `lines`, or removed when there are none. The
// caller holds the lock of the movements file, which every station's
// transfer of the year takes over its changes of the mark. Throws FileError.
void WriteTransferMark(const std::vector<TransferMarkLine>& lines);

// A mark not of its form (the business file's, or an earlier version's in
// the station's folder), as the year check and the service menu's repair of
// damaged files name it. Its repair flushes the journal and the movements
// and removes the mark: the transfers that follow take the movements not yet
// transferred, and the journal's own lines keep a movement from being written
// twice.
std::vector<YearFileDamage> TransferMarkDamage();

// The words of a mark not of its form (at `path`), with its repair.
QString TransferMarkDamageText(const QString& damage, const QString& path);

// The journal and the movements put on the disk (the files that are there).
// Throws FileError.
void FlushJournalAndMovements();

// The journal's record of the transfer's lines (TransferLinesMarkPath())
// not of its form (a seal that does not match, as a torn write leaves it):
// nothing tells which of the lines it recorded were written. Its repair
// flushes the journal and the movements and removes the record: the next
// transfer knows the lines already in the journal by their contents, and
// writes each movement's lines once.
std::optional<YearFileDamage> TransferLinesMarkDamage();
// The words of a transfer that met that record, with its repair.
QString TransferLinesMarkDamageText();

class RecordFile;

// Whether the journal holds every line of the movements that a month
// transferred again (a line of the mark) takes after the last one it
// finished, told by their contents: the journal's transfer knows a
// movement's lines and sets the look at its start. None set: not held.
using MonthAgainLinesLook =
    std::function<bool(const TransferMarkLine& line, const RecordFile& movements, const RecordFile& journal)>;
void SetMonthAgainLinesLook(MonthAgainLinesLook look);

// The lines of the mark whose transfer is done let go, silently, under the
// transfer's locks (the movements file's, then the journal's): this
// station's, and another station's once it may be finished here
// (TransferFinishCheck); a line of a station that works in the file
// stays its own, done or not. Done is what the files hold now: no record of
// transfer lines unsettled, and no movement the transfer walks left for it
// (a transfer cut after its last write, or finished by another station; for
// a month again, one whose every movement after the last it finished has
// its lines in the journal). Returns the lines whose work is not done (of
// every station); `damage` set when the mark is not of its form. Throws
// FileError.
TransferMark LetGoFinishedTransfers();

// At the entry into the business file and year, and before every report
// that reads the journal: each transfer cut off whose work is not done is
// named, with the month the reports lack lines of and the station it was
// cut at (this one, one gone, or one that works in the file and finishes
// it itself), and where it will be finished; one whose work is done is let
// go silently (LetGoFinishedTransfers). A mark that cannot be read is named
// with its error.
void TellCutTransfers();

// The words of the cut transfers `lines` (not done): what the month's
// reports lack, at which station each was cut, and where it is finished.
QString CutTransfersText(const std::vector<TransferMarkLine>& lines);

} // namespace kem
