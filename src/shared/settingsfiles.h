#pragma once
// Settings records (year settings hgdr_WIN, the business file's <tik>.kll,
// the workstation's hagdarot.kll), the list file KlaliHevrot.hvr, and the
// openers of record files whose layouts other folders own. Handles, buffers
// and counts are the globals of globals.h. Errors of the file layer
// (FileError) reach the caller.
#include <cstdint>

#include <QString>

namespace kem {

// (Re)opens <gMismachPath>hgdr_WIN, creating it when empty from last year's
// copy or from the template <gRoot>Kem_Win.cfg with the fields of a new year
// reset; reads record 1 into gRecHgdrWin and sets gFiscalYearEnd.
void OpenFileHagdarot();
// Writes into record 1 the settings of gRecHgdrWin that this station changed
// since it read the record last, over the record as it stands in the file
// (other stations save theirs in between), reopens the file, reads it again
// and copies the stored net profit into gStoredNetProfit. Nothing while the
// file is closed.
void SaveHagdarotRecord();
// Reads record 1 again into gRecHgdrWin: what is changed in memory and not
// saved is dropped. Nothing while the file is closed.
void ReadHagdarotRecord();
// The write of SaveHagdarotRecord alone: gRecHgdrWin is then record 1 as the
// file holds it; the file is not reopened.
void WriteHagdarotRecord();

// Opens <gRoot><tik>\<tik>.kll (record 1 created when empty) and reads it
// into gRecKll. Nothing for business file 0.
void OpenFileKll();

// Path of the workstation's hagdarot.kll: in the current folder, or in the
// program folder of the current drive when the current folder ends in "vq0".
QString HagdarotKllPath();
// Opens hagdarot.kll (32 records written when empty) and reads record 1 into
// gRecHagdarotKll.
void OpenFileHagdarotKll();
// Writes into record 1 the settings of gRecHagdarotKll that this station
// changed since it read the record last, over the record as the file holds
// it, and reads it again; nothing while the file is closed.
void SaveHagdarotKllRecord();
// Reads record 1 again into gRecHagdarotKll; nothing while the file is closed.
void ReadHagdarotKllRecord();

// Opens <gDrive>:\kem_win\KlaliHevrot.hvr (also into gDialogPath) and fills
// it with 10000 records when empty.
void OpenFileKlaliHevrot();

// With year-settings flag 28 on: an empty line of size 12 at the top of a
// report page, then printed element 1. Goes through the registered
// ReportPrintLink; nothing while none is registered.
void ReportSpacingLine();

// Customer index <gIndPath>lkh: opens it when closed, recounts, returns gLkhCount.
std::int32_t OpenFileLkh();
// Allocation numbers <gIndPath>hkz: opens when closed, sets gHkzCount.
void OpenFileHkz();
// Form-6111 splits <gRoot><tik>\<tik><yyyy>.pzl; the path goes to gPzlPath.
// Nothing when already open.
void OpenFilePzl();
// Form-6111 code table <gRoot>tofes.6111: opens when closed, sets
// gTofes6111Count and gTofes6111ProfitRecord (the record of code 5510 while
// gRv6111Mode, else 670; unchanged when there is none).
void OpenFileTofes6111();
// Capital-gain and stock amounts <gRoot><tik>\<tik><yyyy>.rhn, always
// reopened. An empty file gets its record 1, which is read into gRecRhn, and
// the result is 0; otherwise the result is the file length (nothing read).
std::int64_t OpenFileRhn();
// Price-index table <gRoot>madadwin.mdd: opens when closed, sets gMadadCount.
void OpenFileMadad();
// Sender details of form 856 <gRoot>firma856.856: opens when closed; a blank
// record 1 is written when the file is empty (gFirma856Filled false, else
// true); record 1 is read into gRecFirma856.
void OpenFileFirma856();

} // namespace kem
