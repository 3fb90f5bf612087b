#pragma once
// The mark of a transfer of the movements of issued documents into the
// journal, noted before the transfer writes anything and let go once what it
// wrote is on the disk; a mark left behind names a transfer cut off (an
// error, the program ended), which its redo finishes.
//
// The mark lies in the station's own folder, named by the business file and
// year (C:\kem_win\000124.tnt). It holds a line per transfer under way:
// "transfer <entry month> <again> <movements> <station>", the movements file's
// count of records the transfer walks, and the station that runs it
// (RunStationName(): its computer and process), then "counted": the lines of
// each group of movements it writes are recorded first in the journal's mark
// of transfer lines (TransferLinesMarkPath()), let go only once the journal
// and the movements are flushed for the group, so that its redo knows what
// the group wrote from that record alone. A month transferred again adds the
// last movement it has finished, "transfer <month> 1 <movements> <station>
// counted <movement>", written (after the group's flush) before the record
// of that group's lines is let go: its redo takes the movements up to it as
// done, whatever became of their lines since. A mark of an earlier version holds the first three
// fields only, or the first five: its redo knows a movement's lines in the
// journal by what they hold.
//
// Where the stations share one folder (the data root with its file "nors"),
// a line is this station's only when it names this program; a line of
// another station is finished only with the business file held alone, when
// that station is known to be gone. A station with a folder of its own is
// the only one that works there: every line in it is its own.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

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
// A mark names its station as runs do (RunStationName()).
// Whether the line was written by this station (see above).
bool IsOwnTransferLine(const TransferMarkLine& line);

// The mark as it is on the disk (empty when there is none). Throws FileError
// when it cannot be read.
TransferMark ReadTransferMark();
// The mark written anew with `lines`, or removed when there are none. The
// caller holds the lock of the movements file, which every station's
// transfer of the year takes over its changes of the mark. Throws FileError.
void WriteTransferMark(const std::vector<TransferMarkLine>& lines);

// A mark not of its form, as the year check and the service menu's repair
// of damaged files name it. Its repair flushes the journal and the movements
// and removes the mark: the transfers that follow take the movements not yet
// transferred, and the journal's own lines keep a movement from being written
// twice.
std::optional<YearFileDamage> TransferMarkDamage();

// The words of a mark not of its form, with its repair.
QString TransferMarkDamageText(const QString& damage);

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
// station's, and another station's only with the business file held alone.
// Done is what the files hold now: no record of transfer lines unsettled,
// and no movement the transfer walks left for it (a transfer cut after its
// last write, or finished by another station; for a month again, one whose
// every movement after the last it finished has its lines in the journal).
// Returns the mark as it stays. Throws FileError.
TransferMark LetGoFinishedTransfers();

// At the entry into the business file and year: a transfer of this station
// cut off (or of a station gone) whose work is not done is named, with the
// month the reports lack lines of, before anything reads the month; one
// whose work is done is let go silently (LetGoFinishedTransfers). A mark that cannot be read is
// named with its error.
void TellCutTransfers();

} // namespace kem
