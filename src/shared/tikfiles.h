#pragma once
// The current business file and tax year of the workstation: the lock file
// numfl, the station record NumflT, the path prefixes, the opening and the
// closing of the file's and the year's data files, and the main caption.
//
// The routines work on the globals of shared/globals.h. The ones that may meet
// a failure of the lock return its error number (0 when all went well) after
// they have shown the message and ended the program.
#include <functional>

#include <QString>
#include <QStringList>

#include "shared/tikentry.h"

namespace kem {

struct SwapRecovery;
struct TikLockOutcome;
class TikMaintenanceLock;

// Opens the current business file and year: lock, paths, business details,
// settings, the document year and the year's record files, then the
// entry's steps (a 6111 re-keying broken off finished, damaged files named,
// cut transfers told, a stopped repair finished or named). Entered when the
// station works in them; otherwise the entry has left them (for the
// chooser, the year-opening window or the end of the program) and the
// caller goes no further.
//
// It is every road into a business file's year: the start, a move to
// another year, the chooser's choice of a file and year and its new
// business file, and the return after a backup, a restore or a year's
// opening; nothing else takes a year's lock and settings (OpenCurrentTik,
// LoadTikSettings), so no road leaves out a step. `taken` (optional) is done
// once the file and year are taken (the station's lock, the paths and the
// settings), before anything else of the entry: the chooser closes there.
TikEntry OpenTikFiles(const std::function<void()>& taken = {});
// Takes the lock, reads the stem, sets the file number, the tax year and the
// path prefixes, sets the caption. Ended when the folder's lock cannot be
// had (another user works in this folder) and the program ends; Chooser
// when no file is named or the file is not to be entered now. The first
// step of OpenTikFiles, which is the road into a year.
TikEntry OpenCurrentTik();
// Stores gTikStem in numfl, taking the lock first when it is not held.
int SaveNumfl();
// Opens numfl exclusively when it is closed and reads record 1.
int LockNumfl();
// Writes record 1 of numfl and reads it back.
void WriteNumfl();
// Rewrites NumflT and sets the main window caption.
void SetMainCaption();
// (Re)opens NumflT, filling a new one with blanks.
void OpenFileNumflT();
// Paths of the year's grid files; creates the missing ones.
void PrepareYearSettingFiles();
// Opens hevrot.hvr when it is not open.
void OpenFileHevrot();
// Closes the data files of the file and year.
void CloseAllFiles();
// CloseAllFiles, then numfl, <tik>.hkm and KlaliHevrot.hvr, letting go of
// the station's locks: for the end of the program.
void CloseTikFiles();
// The same, but the station keeps its locks (numfl of the working folder and
// its hold on the business file): for work that closes the files and opens
// them again while the program runs (a backup or restore, the opening of a
// document year). No other program may take the station meanwhile.
void CloseTikFilesKeepingLock();
// Nothing of the current business file is named or kept in memory any more
// (its settings are forgotten, the main menus hidden) and the file and year
// chooser takes over: a file that cannot be entered now.
void LeaveTikForChooser();
void DoNothing();

// Beep and the message that the step cannot be made now, as the maintenance
// lock says: the other stations that work in the file, a station that reads
// it for a backup of every business file, another station's maintenance, or
// that the lock cannot be had at all (which file, and why).
void TellTikMaintenanceRefused(const TikMaintenanceLock& refused);

// Which lock file cannot be locked (as the program names it) and why, in
// the user's words: no permission to open it, a disk error, a drive that
// keeps no record locks. For an outcome that is Unavailable.
QString TikLockUnavailableText(const TikLockOutcome& outcome);

// Beep and the folders of the station's temp (host paths) that a restore
// cut off unpacked into and that could not be removed; nothing when none.
void TellUnpackedRestoresLeft(const QStringList& hostFolders);

// Beep and "נא בחר תיק מרשימת התיקים": no file is stored for the folder.
void TellToChooseTik();

// A file number from 1 to 9999: the numeric value of the text (blanks
// allowed) is above 0 and below 10000.
bool IsTikNumber(const QString& number);
// A file number as it names a folder: four ASCII digits, 0001 to 9999.
bool IsTikFolderNumber(const QString& number);
// The stem of numfl: a file number as above and the two digits of the year.
bool IsNumflStem(const QString& stem);
// The working folder as shown to the user: the current folder without its
// trailing backslash.
QString CurrentFolderShown();
// A fault of the disk, with the error number the system or the file layer
// gave: "אירעה שגיאת דיסק (n)", as every box words it.
QString DiskErrorText(int number);
// A file error number in words ("הנתיב אינו קיים"); a disk fault as above.
QString FileErrorDescription(int number);

// What the user is told of a restore of business file `tik` found cut off
// and of what its recovery did (empty when there is nothing to tell).
QString InterruptedRestoreText(const QString& tik, const SwapRecovery& done);

} // namespace kem
