#pragma once
// The month and VAT control file <tik><yy>.mam (RecMam, 32 records), the
// withholding files <tik><yy>.klk and .nbs (RecKlk, header in record 1) and
// the opener of any file of 1024-byte records by path.
//
// Every routine works on the globals of shared/globals.h and shows nothing; a
// failure to open, read or write throws FileError to the caller.
#include <cstdint>

#include <QString>

namespace kem {

// Opens the month and VAT control file when gMamFile is closed. A new (empty)
// file gets its 32 records, the carries and the opening stock of the previous
// year and, unless a year opening is running, the month first-record
// pointers of the journal. gMamCount is the count found on opening.
void OpenFileMam();

// gPrevFixedVatCarry and gPrevOtherVatCarry from record 12 of the previous
// year's file; left as they are when that file is missing or empty.
void ReadPrevYearMam();

// (Re)opens the withholding file of gMakorKind (1 .klk, 2 .nbs), writing its
// header record when it is empty. Sets and returns gMakorCount, the count
// before any header was written.
std::int32_t OpenFileNikooiMakor();

// Closes the file last opened this way and opens `path` as a file of
// 1024-byte records in gFile1024; sets and returns gFile1024Count.
std::int32_t OpenFile1024(const QString& path);

} // namespace kem
