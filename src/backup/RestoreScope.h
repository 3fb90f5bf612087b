#pragma once
// What a restore takes out of the business file: it ends with exactly the
// archive's files in its scope (every file of the business file's folder
// for a whole-folder restore; the files of the year and, with the
// multi-year files, those of the business file for a restore of one year),
// so a file of that scope that the archive did not hold goes with the
// restore's swap. The lock file of the stations and the restore's own files
// are no files of the scope; an empty file, which no archive holds, is kept.
#include <QString>
#include <QStringList>

namespace kem {

// The files of business file `tik` in its folder (`liveHost`) that are in
// the scope of a restore of `year` (0: the whole folder) and, with
// `multiYear`, of its multi-year files, and that the archive does not hold
// (`restored`, as RestoreFiles gives them; letter case aside): paths
// relative to the folder, "/" separators. An empty file, which no archive
// holds, is none of them, but for a mark of a run.
QStringList FilesNotRestored(const QString& liveHost, const QString& tik, int year, bool multiYear,
                             const QStringList& restored);

// The line of the restore's question that says how many of those files
// (`removed`, marks of runs left out: they go unsaid) will be removed and of
// which kinds; empty when none will.
QString RemovedFilesLine(const QString& tik, const QStringList& removed, const QStringList& restored);

// Those of `removed` that are not marks of runs (which go with the restore
// unsaid).
QStringList RemovedDataFiles(const QString& tik, const QStringList& removed);

// The marks of business file `tik` in the stations' folders of the data
// root (`rootHost`: the root itself and its tt01 to tt50) that go with a
// restore of `year` (0: every year) and, with `multiYear`, the business
// file's own: host paths. Each speaks for files the restore replaces or
// removes, whichever station restores. The folders are listed through the
// data root's layer (a link there is no station's folder nor mark); one that
// cannot be listed or is refused throws FileError, as MarksIn.
QStringList StationMarksOfRoot(const QString& rootHost, const QString& tik, int year, bool multiYear);

} // namespace kem
