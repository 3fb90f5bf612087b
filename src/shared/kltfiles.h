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

namespace kem {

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

// Month first-record pointers (RecMam records 1..12 offset 0) from the
// journal: the first record of each entry month, wherever it occurs.
void FillMonthFirstRecords();
// The same after opening both files, but a month is taken only when it is
// later than every month met before it.
void RebuildMonthFirstRecords();

// gRecKlt becomes an opening-balance movement of customer gLoop (entry month
// gToMonth, dated 1 January of the tax year). Nothing is written.
void NewOpeningBalanceRecord();

// Copies the old six-character references into the nine-character field,
// from record 1 up to the first record that already has one.
void MigrateAsmachta9();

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
