#pragma once
// The income and expense journal <tik><yy>.klt (RecKlt) and the income and
// expense index <tik><yy>.ind (RecInd): openers, the first draft record, the
// month first-record pointers kept in the month and VAT control file, and the
// small routines that build, migrate and sum their records.
//
// Every routine works on the globals of shared/globals.h and shows nothing; a
// failure to open, read or write throws FileError to the caller.
#include <cstdint>

#include <QString>

#include "platform/RecordFile.h"

namespace kem {

struct RecKlt;

// Opens the journal when gKltFile is closed; always recounts gKltCount and
// sets gFirstMovementMonth (record 1 left in gRecKlt when there is one).
void OpenFileKlt();
// Opens the index when gIndFile is closed; sets and returns gIndCount.
std::int32_t OpenFileInd();

// Sets gFirstDraftRecord, gMonthFirstRecord and gLastMovementMonth and
// repairs the stored first draft record (RecMam record 1 offset 44) when it
// lies before the last entry month's first movement or beyond count + 1.
// Needs the journal and the month and VAT control file open.
void UpdateFirstDraftRecord();

// The first draft record of a journal and its month and VAT control file as
// UpdateFirstDraftRecord works it out, without writing anything: for a card
// that reads another tax year. An empty journal gives 1.
struct FirstDraftInfo {
    std::int32_t firstDraft = 1;       // the record to use
    std::int32_t stored = 0;           // RecMam record 1 offset 44 as found
    std::int32_t monthFirstRecord = 0; // first record of the last entry month (count + 1 when unknown)
    int lastMonth = 0;                 // entry month of the last movement, 0 when not 1..12
};
FirstDraftInfo FirstDraftRecordOf(const RecordFile& klt, const RecordFile& mam);

// Month first-record pointers (RecMam records 1..12 offset 0) from the
// journal: the first record of each entry month, wherever it occurs.
void FillMonthFirstRecords();
// The same after opening both files, but a month is taken only when it is
// later than every month met before it.
void RebuildMonthFirstRecords();
// The month first-record pointers all built again by the rule of
// RebuildMonthFirstRecords, a month never taken getting 0. Each is written
// over the old one (never cleared first), the mark that they must be built
// (MonthsToRebuildMarkPath) flushed before the first write and removed
// after the month file's flush; nothing is written when every pointer is
// right already. Throws FileError.
void RecomputeMonthFirstRecords();
// The mark that the journal was replaced and its month first-record
// pointers must be built again: "<journal>.mon", written before the journal
// is replaced and removed once they are. While it is there, every opening of
// the journal (OpenFileKlt) builds them again before anything reads them.
QString MonthsToRebuildMarkPath();
// Throws FileError.
void MarkMonthsToRebuild();

// gRecKlt becomes an opening-balance movement of customer gLoop (entry month
// gToMonth, dated 1 January of the tax year). Nothing is written.
void NewOpeningBalanceRecord();

// Copies the old six-character references into the nine-character field,
// from record 1 up to the first record that already has one.
void MigrateAsmachta9();
// The same for journal record n when it holds its reference in the old field
// only: read again and written back under the journal's lock, so that what
// another station wrote into the line meanwhile stays. rec is left as stored;
// whether it was written.
bool MigrateAsmachtaOf(std::int32_t n, RecKlt& rec);

// Resets the computed fields of gRecInd and derives its report group from
// its type.
void InitIndexRecord();

// gIndTypes, gIndNetSums (net amount per account for entry months gFromMonth
// to gToMonth, drafts included), gKltFirstMonth, gKltLastMonth, gRvFullYear.
void SumIndexByMonths();
// gIndTypes and gIndAdvancesFlags of every account.
void LoadIndexTypes();

// Today as "yyyymmdd" (gToday when set, else the computer's date): the date
// a built movement is written.
QString WrittenDateToday();

} // namespace kem
