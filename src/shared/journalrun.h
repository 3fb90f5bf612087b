#pragma once
// The runs of several journal lines posted from one action (the double
// entry, the salary voucher, the monthly charges): each is appended to the
// journal whole under the journal's lock, recorded first in the journal's
// run mark "<journal>.run" (RunMark), and a run a station left unfinished is
// finished by the next run of any station and whenever the journal is
// opened (OpenFileKlt), before anything reads it.
#include <optional>
#include <vector>

#include <QString>

#include "shared/runmark.h"

namespace kem {

struct RecKlt;

// The journal's run mark, beside the journal of gIndPath.
QString JournalRunMarkPath();

// The mark of the lines of one movement that the transfer of the documents'
// movements writes into the journal, beside the journal (its kind
// TransferLinesKind()). The transfer records the movement's lines in it
// before it writes them, under the locks of the movements file and the
// journal, and settles it once the movement is marked transferred: a run
// found unfinished under those locks was cut off, whichever station began
// it, and its lines are counted as the journal's other runs are (the count
// it began from and the count it reached).
QString TransferLinesMarkPath();
const QString& TransferLinesKind();
// The run of transfer lines this station is writing now (0: none): its own
// row saves do not take it for one that stopped.
void SetTransferLinesWriting(std::uint64_t run);

// Appends `lines` to the open journal (gKltFile) as one run, entry month
// `month` of the tax year; see AppendRecordsAsRun. Throws FileError.
void PostJournalRun(const std::vector<RecKlt>& lines, int month, RunProgress& progress,
                    std::optional<RunProgress>* before = nullptr);

// Finishes the run of journal lines left unfinished (the journal open);
// nullopt when none. A run is finished only in its own kind and tax year,
// when the journal's end is in its entry month (JournalEndMonth()), and
// when it is this station's or its station is gone; else it is left as it
// is and RunMarkNotHere thrown (PostJournalRun too). Throws FileError.
std::optional<RunProgress> FinishJournalRun();
// Whether the open journal holds, from record `from` on, one of the lines
// `items` of a run (as RunPlan::items; their chains aside). Throws FileError.
bool JournalHoldsAnyOf(const std::vector<QByteArray>& items, std::int32_t from);

// The repair of a run that is not to be finished here (RunMarkNotHere):
// under the journal's lock, the mark gives up run `run` if it still holds
// it unfinished; the journal keeps what it holds. Throws FileError.
void GiveUpJournalRun(std::uint64_t run);

// The entry month the journal's end is in: where a line appended now goes.
// 0 when none is. Throws FileError.
int JournalEndMonth();

// How far it came, writing nothing; nullopt when none.
std::optional<RunProgress> JournalRunProgress();

// Called under the journal's lock by every writer that appends a line to
// it outside a run (a row of the grid), before it appends: see
// NoteRunReached; so is the transfer's run of lines (the one this station
// is writing now aside). A mark that cannot be read is left to its repair, which
// counts nothing. Throws FileError.
void NoteJournalRunReached();
// The same, for a writer of the journal window's rows: a run that may be
// finished here now (this station's, or one of a station gone) is finished
// first, its lines before the line appended; one that may not, or whose
// finish fails, has its count reached noted. The run finished is returned
// (nullopt: none). Throws FileError when the count cannot be noted.
std::optional<RunProgress> FinishOrNoteJournalRun();

// A rewrite of the journal that keeps some of its records in their order
// and leaves out others (the draft deletion), the business file held alone:
// before it, the run left unfinished is finished when it may be
// (FinishJournalRun); one that is not to be finished here now is returned,
// with the places of its lines written, to be carried (nullopt: nothing to
// carry). A mark that cannot be read is left to its repair. Throws
// FileError (the journal is then not to be rewritten).
std::optional<RunProgress> SettleJournalRunForRewrite();
// After the rewrite is in place, the journal not yet opened again (the
// business file still held alone): the run's lines written are at `now`
// (each item's new record number, 0 for those not written), and the mark
// says so. Throws FileError.
void CarryJournalRun(std::uint64_t run, const std::vector<std::int32_t>& now);
// The same for the transfer's lines: how far the run of a movement's lines
// left unfinished came (nullopt: none, or a mark that cannot be read, left
// to its repair), and its places carried after the rewrite. Throw FileError.
std::optional<RunProgress> TransferLinesForRewrite();
void CarryTransferLines(std::uint64_t run, const std::vector<std::int32_t>& now);

} // namespace kem
