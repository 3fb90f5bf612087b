#pragma once
// The swap that brings a restore's files into a business file's folder, all
// of them or none, and what the next entry into the business file does when
// a restore was cut off in the middle of it.
//
// The swap keeps its journal in the business file's folder
// (<root><tik>\.restore.journal). Each version of it is written whole beside
// it, flushed, and renamed over it, so the name always holds a whole journal
// or none: "S" lists the targets, the identity (size and content hash) of
// each original and the folders to make, before the first copy is made;
// "U", written once every copy is made and flushed, adds the copies'
// identities, before the first file is replaced; the files that go with the
// swap (marks of runs that the restored files never saw) are listed with
// their identities from "S" on, and are removed with the replacements, or
// kept when the swap is undone; "D" says every file is in
// place; "T" says the restore ended and told the user so.
//
// The files of a swap carry its id in their names, beside their targets:
// ".restore-<id>-c-<name>" the copy until it is renamed into place,
// ".restore-<id>-k-<name>" the original kept aside (a second link) while
// its copy replaces it, ".restore-<id>-n-<name>" a second link of a file
// that was new, ".restore-<id>-x-<name>" a second name of a file that goes,
// made with the copies (a station's mark that goes keeps its second name in
// its station's folder, and the journal names it "../<folder>/<name>"). In
// the journal's folder ".restore-<id>.ready" marks that
// every copy is made, ".restore-<id>.done" that the swap goes forward to its
// end and ".restore-<id>.undo" that it is undone. So what a swap reached can
// also be told from its files when its journal is damaged or gone.
// ".restore-<id>.told" is the journal of a restore that ended and told the
// user, set aside with the originals it could not remove, which go quietly
// when they can. A kept original or link whose journal and marks are gone
// (every copy in place) is renamed ".restore-<id>-o-<name>" as it is named
// to the user, and left.
//
// A swap cut off is undone or finished from its journal: every file of it
// is looked at first (a file that cannot be read fails the step and
// changes nothing), then it goes the way its state says, or the other way
// where only that one can be completed (an original or a copy is found
// nowhere). Every step checks that the file it removes or replaces is the
// one the swap placed or kept (by size and content); a file that is not is
// left as it is and named in the outcome. A swap is known by any file of
// it, so its copies, kept originals and marks are found also when its
// journal is damaged or gone. Nothing here shows a window or beeps: the
// outcome says what was found and done, and the caller tells the user.
//
// The journal of the program's previous version ("KEM-RESTORE-SWAP 1",
// copies ".restore-XXXXXXXX" beside their targets and kept originals under
// the copy's name with ".orig") is recovered by what it says. No target
// lies below a folder link: the swap neither writes nor removes through one.
//
// A restore unpacks its archive into a folder of its own in the station's
// "temp" (temp\restore-XXXXXX), locked while the restore runs; one whose
// lock is free is what a restore that was cut off left, and is removed.
#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

namespace kem {

class TikMaintenanceLock;

// One file to bring into place: the copy at `from` replaces (or becomes)
// the file at `to` (host paths). With `from` empty the file at `to` goes
// with the swap instead (as ReplaceFilesAllOrNone's `removals` name them).
struct FileReplacement {
    QString from;
    QString to;
};

// What the recovery of a swap that was cut off found and did.
struct SwapRecovery {
    enum class Kind {
        None,             // nothing was pending (or only the quiet clean-up of a restore that ended and said so)
        NothingReplaced,  // cut off before any file of the folder was replaced: what it made is removed
        Undone,           // every original is back and the new files are gone, but those in `kept`
        Finished,         // every file of the swap is in place, but those in `kept`
        Damaged,          // the journal cannot be read and the swap was cut off in the middle of its
                          // replacements: nothing was changed; ResolveDamagedSwap does what the user chooses
        Failed,           // a step could not be made (`failedAt`); what is left stays for the next entry
    };
    // Why the step at `failedAt` could not be made.
    enum class Cause {
        Change,  // a name could not be made, renamed or removed, or a folder flushed
        Read,    // a file or a folder could not be read
        Link,    // a folder on the way is a link to another place
        Moved,   // the business folder was moved or exchanged for another: the lock held is not its own
    };
    Kind kind = Kind::None;
    bool journalDamaged = false;  // the journal was not a whole journal of this program (Damaged and others)
    bool journalForeign = false;  // a whole journal, but not of the swap whose files are there
    bool journalLeft = false;     // in place of the journal stands what cannot be removed (a folder, or a
                                  // journal of the previous version that cannot be read)
    bool previousVersion = false; // the journal was written by the program's previous version
    QStringList kept;             // host paths left as they are: not the files the swap placed or kept
    QStringList keptOriginals;    // Failed: originals that stay beside their places under these names
    QStringList originalsNotFound;  // targets whose original was found nowhere, so they were not put back
    QStringList copiesNotFound;     // targets whose restored copy was found nowhere, so they were not restored
    QStringList leftBeside;         // files a restore left beside the targets, whose journal is gone: named, kept
    QString failedAt;             // Failed: the file whose step could not be made
    Cause cause = Cause::Change;  // Failed: why
    int error = 0;                // Failed: the system's error number of the call that failed, when known
    bool finishing = false;       // Failed: the swap was being finished, not undone
    bool replacedNothing = false; // Failed: the swap was cut off before it replaced any file
    bool cleanupLeft = false;     // None: a restore that ended and said so left originals it cannot remove
};

// The outcome of a swap.
struct SwapResult {
    enum class Step {
        None,     // every file is in place
        Earlier,  // a swap found cut off could not be finished or undone (`earlier` says why)
        Target,   // a target cannot be replaced (not a file of its own, unreadable, a name too long)
        Link,     // a folder on the way to a target is a link to another place (`failedAt`)
        Flush,    // a folder could not be written to disk
        Journal,  // the journal could not be written
        Folder,   // a folder could not be made
        Copy,     // a copy could not be made beside its target
        Replace,  // a file could not be replaced
        Remove,   // a file that goes with the swap could not be set aside or removed
        Moved,    // the business file's folder no longer stands under its name (moved or exchanged
                  // for another while the swap ran): the swap was undone in the folder it began in
        Read,     // the folder or its lock file could not be looked at (`failedAt`, `error`): nothing
                  // was changed, or the swap was undone
    };
    bool replaced = false;      // every file is in place
    Step failed = Step::None;   // when not: the step that failed, at `failedAt`
    QString failedAt;           // host path
    int error = 0;              // Read: the system's error number
    QStringList keptOriginals;  // originals that could not be put back and stay beside their places; or,
                                // when replaced, kept originals the clean-up could not remove
    SwapRecovery earlier;       // what became of a swap found cut off before this one began
};

// Brings every file into place, or none, through the journal at
// `journalHost` (a host path; every target lies in its folder or below).
// The journal's folder is opened once and held (HeldFolder): the swap works
// beneath that descriptor from its journal to its last removal, whatever
// stands under the folder's name meanwhile, and before the journal says
// done it checks that the name still names that folder (when not, the swap
// is undone there: Step::Moved).
// The caller holds the business file alone (TikMaintenanceLock; `alone`,
// when given, is that lock, and the swap changes nothing and refuses with
// Step::Moved unless the file it locks is the lock file <tik>.lck of the
// folder held: a lock taken by the folder's name while another folder
// stood under it is that folder's, and holds nothing here). A swap
// left there cut off is finished or undone first (and the swap refused when
// that fails or needs the user's choice). When a step fails, what was
// replaced is put back and the files that were new are removed; originals
// that could not be put back stay beside their places, and the journal
// stays for the next entry to put them back. `removals`, when given, is
// called once a swap found cut off is finished or undone and names the
// files (host paths below the journal's folder, or marks of its business
// file in the stations' folders beside it: the data root and its tt01 to
// tt50) that go with this swap: they are removed with the replacements, as
// one unit (a swap undone keeps them, one finished removes them); one not
// there is nothing to remove.
SwapResult ReplaceFilesAllOrNone(const std::vector<FileReplacement>& files, const QString& journalHost,
                                 const std::function<QStringList()>& removals = {},
                                 const TikMaintenanceLock* alone = nullptr);

// Whether a swap into the folder of the journal at `journalHost` was cut
// off: its journal, or any file of it, is there. What a restore that ended
// and told the user left is not.
bool SwapPending(const QString& journalHost);

// Finishes or undoes the swap of the journal at `journalHost` when it was
// cut off; the caller holds the business file alone (`alone`, when given,
// is that lock: nothing is done, Failed with Cause::Moved, unless it is of
// the lock file of the journal's folder, as for ReplaceFilesAllOrNone).
SwapRecovery FinishInterruptedSwap(const QString& journalHost, const TikMaintenanceLock* alone = nullptr);

// After FinishInterruptedSwap found a damaged journal in the middle of the
// replacements: puts the copies in place (`keepRestored`) or the kept
// originals back, and removes the damaged journal. The caller holds the
// business file alone (`alone` as for FinishInterruptedSwap).
SwapRecovery ResolveDamagedSwap(const QString& journalHost, bool keepRestored,
                                const TikMaintenanceLock* alone = nullptr);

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

// Removes the folders temp\restore-XXXXXX of the station's folder (the
// current folder) whose lock is free; the host paths of those that could
// not be removed whole (what was left of them stays).
QStringList RemoveUnpackedRestores();

} // namespace kem
