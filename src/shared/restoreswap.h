#pragma once
// The swap that brings a restore's files into a business file's folder, all
// of them or none, and what the next entry into the business file does when
// a restore was cut off in the middle of it.
//
// Before anything changes, the swap writes its journal into the business
// file's folder (<root><tik>\.restore.journal, flushed to disk): each target,
// the temporary beside it that receives the copy (".restore-XXXXXXXX") and
// whether an original stands there, kept aside under the temporary's name
// with ".orig" while the others are replaced. The journal is locked by the
// running swap. Once every file is in place the journal is marked done, the
// kept originals are removed and so is the journal. A swap cut off before
// the mark is undone from the journal (every original back, the new files
// removed); one cut off after it is finished (the kept originals removed).
// Only then are the other leftovers of earlier runs removed.
//
// A restore unpacks its archive into a folder of its own in the station's
// "temp" (temp\restore-XXXXXX), locked while the restore runs; one whose
// lock is free is what a restore that was cut off left, and is removed.
#include <vector>

#include <QString>

namespace kem {

// One file to bring into place: the copy at `from` replaces (or becomes)
// the file at `to` (host paths).
struct FileReplacement {
    QString from;
    QString to;
};

// Brings every file into place, or none, through the journal at
// `journalHost` (a host path; every target lies in its folder or below).
// The caller holds the business file alone (TikMaintenanceLock). A journal
// left there by a swap that was cut off is finished or undone first, then
// the leftovers of earlier runs beside the targets are removed. When a step
// fails, what was replaced is put back, the files that were new are removed,
// and false is returned with the reason in `error` (in Hebrew, naming the
// file). Nothing of the swap is left behind either way, but the originals
// that could not be put back: they stay beside their places, named in
// `error`, and the journal stays for the next entry to put them back.
bool ReplaceFilesAllOrNone(const std::vector<FileReplacement>& files, const QString& journalHost, QString& error);

// What became of a swap that was cut off.
enum class InterruptedSwap {
    None,      // no journal, one whose swap runs now (its lock is held), or one
               // whose restore ended and said so (only clean-up was left)
    Undone,    // every original is back, the new files are gone
    Finished,  // every file of the swap is in place
    Failed,    // some step could not be made; the journal stays
};

// Finishes or undoes the swap of the journal at `journalHost` when it was
// cut off; the caller holds the business file alone.
InterruptedSwap FinishInterruptedSwap(const QString& journalHost, QString* error = nullptr);

// The host path of the journal of business file `tik` (four digits) under
// the data root gRoot; empty when the drive is not mapped.
QString RestoreJournalPath(const QString& tik);

// The first name of a folder into which a restore unpacks its archive, in
// the station's "temp".
inline constexpr char kUnpackedRestorePrefix[] = "restore-";

// Holds the lock of a folder into which a restore unpacks (a host path) for
// the object's lifetime, so that no entry of this or another program takes
// it for a leftover.
class UnpackedRestoreLock {
public:
    explicit UnpackedRestoreLock(const QString& hostFolder);
    ~UnpackedRestoreLock();
    UnpackedRestoreLock(const UnpackedRestoreLock&) = delete;
    UnpackedRestoreLock& operator=(const UnpackedRestoreLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Removes the folders temp\restore-* of the station's folder (the current
// folder) whose lock is free.
void RemoveUnpackedRestores();

// The entry into the current business file (gTikNumber): a restore of it
// that was cut off is finished or undone (unless it runs now at another
// station), the user is told what was done, and the station's leftover
// unpacked copies are removed. Every lock is let go before a message is
// shown.
void FinishInterruptedRestore();

} // namespace kem
