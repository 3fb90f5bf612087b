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
#include <vector>

#include <QString>
#include <QStringList>

namespace kem {

// The year a file of a business file belongs to: 0 for its multi-year files,
// -1 when the name is not a file of that business file. path is relative to
// the business file's folder, "/" separators.
int BusinessFileYearOf(const QString& path, const QString& tik);

// Every file under a host folder, relative paths with "/" separators, in
// name order, folders first-level files first.
QStringList FilesUnder(const QString& hostFolder);

// The items of a backup kind (1 one business file whole, 2 all business
// files for one year, 3 all business files whole, 4 one business file for
// one year): "<nnnn>/<path>" relative to the data root's host folder.
QStringList BackupItems(int kind, const QString& rootHost, const QString& tik, int year);

// The files of business file tik that a restore brings back from an
// unpacked archive's folder <unpacked>/<tik>: all of them (wholeFolder), or
// those of the year and, with multiYear, the multi-year files.
QStringList RestoreFiles(const QString& unpackedTikHost, const QString& tik, int year, bool wholeFolder,
                         bool multiYear);

// One file to bring into place: the copy at `from` replaces (or becomes)
// the file at `to` (host paths).
struct FileReplacement {
    QString from;
    QString to;
};

// Brings every file into place, or none: each copy is first written and
// flushed beside its target under a temporary name; then the targets are
// replaced one by one, each original kept aside until all are in place.
// When a step fails, what was replaced is put back, the files that were new
// are removed, and false is returned with the reason in `error` (in Hebrew,
// naming the file). No temporary is left behind either way. Temporaries of
// an earlier run that was cut off (".restore-*" beside the targets) are
// removed first: the caller holds the business file alone.
bool ReplaceFilesAllOrNone(const std::vector<FileReplacement>& files, QString& error);

} // namespace kem
