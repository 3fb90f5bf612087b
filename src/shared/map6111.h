#pragma once
// The per-file map of income and expense accounts to form-6111 codes,
// <tik>.6111 in the business file's folder: 32-byte records, the record number
// being the index account number. When index accounts are deleted the later
// accounts are numbered again, and the map follows them in the same step.
//
// Two files cannot be replaced at once, so the step is kept recoverable: the
// re-keyed map is first written whole beside the map (<tik>.6111.new), naming
// the index it is for (its path, the length the new index has and the file
// numbers of the index before and after), then the index is replaced, then
// the map. A step broken off is finished, or thrown away, by
// FinishTik6111Rekey: over the new index (accounts appended to it since
// included) the new map is put in place, over the old one it is dropped.
// Either way index and map are both old or both new.
#include <vector>

#include <QString>

#include "platform/FileError.h"

namespace kem {

class FileRewrite;

inline constexpr int kTik6111RecordLength = 32;

QString Tik6111MapPath();

// Writes the re-keyed map for the index at indexPath (as the program names
// it), about to be replaced by newIndex (written whole, not yet committed),
// without the accounts marked (marks[n] for account n). Nothing when there
// is no map. Throws FileError (FileReplacedUnflushed as WriteFileAtomically:
// the prepared map stands beside the map, the index is the old one).
void PrepareTik6111Rekey(const std::vector<bool>& marks, const QString& indexPath, const FileRewrite& newIndex);

// Puts a prepared map in place when its index was replaced, drops it when
// the index is still the old one. Run after the index was replaced, and
// whenever a business file's year is entered. A prepared map that cannot
// be looked at or read throws Tik6111RekeyUnread naming it, and stays for
// the next time, as does one that could not be put in place (FileError).
// One put in place whose folder's flush failed is removed all the same
// before FileReplacedUnflushed is thrown: it is never put in place again
// over codes typed since. One whose index was replaced since by another
// file throws Tik6111RekeyNotApplied, dropped.
void FinishTik6111Rekey();
// A prepared map that cannot be put in place: its year's index is neither
// the one it was made for nor the one before it (another file was put in
// its place since). Its path is the index's.
class Tik6111RekeyNotApplied : public FileError {
public:
    using FileError::FileError;
};
// A prepared map, or its index, that could not be looked at or read (the
// other errors are of a write: the map, or the removal of the prepared one;
// FileReplacedUnflushed: the new map in place, the prepared one removed, the
// folder's flush failed).
class Tik6111RekeyUnread : public FileError {
public:
    using FileError::FileError;
};
// A prepared map that could not be removed (its path, the removal's error):
// `mapInPlace` says whether the new map stands under the map's name.
class Tik6111PendingNotRemoved : public FileError {
public:
    Tik6111PendingNotRemoved(int number, const QString& path, bool mapInPlace)
        : FileError(number, path), mapInPlace_(mapInPlace) {}
    bool mapInPlace() const { return mapInPlace_; }

private:
    bool mapInPlace_;
};
// What the entry into a business file tells of such a map: what failed, in
// the error's words; `more` is added to the text (what the caller did not do).
void TellTik6111RekeyUnfinished(const FileError& e, const QString& more = QString());

} // namespace kem
