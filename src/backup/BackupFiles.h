#pragma once
// Which files of the data root each backup kind packs, and which files of an
// unpacked archive each restore brings back.
//
// A business file's folder <root><tik> holds its multi-year files
// (<tik>.hkm, <tik>.kll, <tik>.6111), the files of each tax year by the
// year's two digits (<tik><yy>.klt, <tik><yy>m.hms, ...) or four digits
// (<tik><yyyy>.pzl, <tik><yyyy>.6111, ...), the reminders of each year
// (tz\tz<tik><yyyy>.*) and the documents issued as PDF of each year
// (PDF\<yyyy>makor\, PDF\<yyyy>yaad\).
#include <QString>
#include <QStringList>

namespace kem {

// The year a file of a business file belongs to: 0 for its multi-year files,
// -1 when the name is not a file of that business file. path is relative to
// the business file's folder, "/" separators.
int BusinessFileYearOf(const QString& path, const QString& tik);

// Every regular file under a host folder and its real folders, hidden ones
// (a name starting with ".") left out (reached
// through the data root's layer: a link is never taken), relative paths
// with "/" separators, in name order, first-level files first. A folder not
// there has none; one that cannot be listed or is refused throws FileError
// (its number, the folder's host path): a walk cut short is no walk.
QStringList FilesUnder(const QString& hostFolder);

// The items of a backup kind (1 one business file whole, 2 all business
// files for one year, 3 all business files whole, 4 one business file for
// one year): "<nnnn>/<path>" relative to the data root's host folder. The
// stations' lock file <nnnn>.lck of a folder is never an item, nor a file
// a restore brings back.
QStringList BackupItems(int kind, const QString& rootHost, const QString& tik, int year);
// The business files' folders a backup kind reads ("<nnnn>", in order).
QStringList BackupFolders(int kind, const QString& rootHost, const QString& tik);
// The items of a backup kind from those of its folders given.
QStringList BackupItemsOf(int kind, const QString& rootHost, const QStringList& folders, int year);

// The files of business file tik that a restore brings back from an
// unpacked archive's folder <unpacked>/<tik>: all of them (wholeFolder), or
// those of the year and, with multiYear, the multi-year files.
QStringList RestoreFiles(const QString& unpackedTikHost, const QString& tik, int year, bool wholeFolder,
                         bool multiYear);

// The marks of the list (markfiles.h) that a restore of business file tik
// bringing back `restored` (as RestoreFiles gives them) for `year` (0: the
// whole folder) and, with `multiYear`, its multi-year files must remove,
// as host paths: those of the business file's folder (`liveHost`) that the
// archive does not hold, and the station's (`stationHost`), which no archive
// holds but when the station's folder is the business file's.
QStringList MarksNotRestored(const QString& liveHost, const QString& stationHost, const QString& tik, int year,
                             bool multiYear, const QStringList& restored);

// Removes the files (host paths) and flushes their folders: those that
// could not be removed or whose removal is not known to be on the disk.
QStringList RemoveFilesFlushed(const QStringList& files);

} // namespace kem
