#pragma once
// The one way to a file under the data root.
//
// The folder of a drive (what the drive map gives, and whatever leads to it)
// is trusted: a mount, a linked folder. Below it the folders are shared by
// the station users of the computer, like /tmp: any of them may put a link
// or swap a folder there. So a path below a drive's folder is resolved
// beneath the drive folder's descriptor with no link followed on the way or
// at its name (openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS; where the
// kernel lacks it, a walk of one folder at a time with O_NOFOLLOW), and what
// is done with it (make, write, rename, remove, list, chmod, chown, read) is
// done through the descriptor that was checked, with a plain name, never by
// the path again. A refusal is errno ELOOP (a link) or EXDEV (out of the
// root), told to the user as LinkRefusedText.
//
// A host path outside every drive's folder is the station user's own (her
// settings, her temporary folder): its folders are taken as they are and
// only a link at its last part is refused. A name read out of a shared file
// never goes there: it is a StoredName, which the layer resolves only
// beneath a drive's folder; a path outside the data root comes from this
// user's own choice in a dialog (ChosenPath).
#include <cerrno>
#include <memory>

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QList>
#include <QStringList>

namespace kem {

class WrittenFile;

// An owned descriptor, closed when it goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int f = fd_;
        fd_ = -1;
        return f;
    }

private:
    int fd_ = -1;
};

// The folder holding a path's last part, checked, and that part's name.
struct CheckedPlace {
    UniqueFd folder;    // O_PATH descriptor of the folder; invalid when error
    QByteArray name;    // the last part, as the host spells it (empty: the root itself)
    QString host;       // the host path, for messages and for what still goes by name
    QString hostFolder; // the host path of the folder
    bool beneath = false;  // under a drive's folder (the data root)
    int error = 0;      // errno of the failure: ELOOP, EXDEV (refused), ENOENT, ...
    bool ok() const { return error == 0; }
};

// A name read out of a file that other station users can write (the print
// spool, a work paper's link, a picture, logo or folder named in a shared
// setting or record). It leads only to a file of the data root: it resolves
// beneath its drive's folder with no link followed, and a name outside every
// drive (a host path such as "/home/...", a drive not mapped) is refused
// with EXDEV before anything of it is opened.
class StoredName {
public:
    explicit StoredName(const QString& path) : path_(path) {}
    const QString& path() const { return path_; }

private:
    QString path_;
};

// A host path outside the data root that this user chose herself in a file
// dialog of this run. Only the dialogs make one; nothing read from a file
// becomes one.
class ChosenPath {
public:
    static ChosenPath FromDialog(const QString& hostPath) { return ChosenPath(hostPath); }
    const QString& path() const { return path_; }

private:
    explicit ChosenPath(const QString& path) : path_(path) {}
    QString path_;
};

// The folder of a stored name opened checked beneath its drive's folder;
// EXDEV for a name outside every drive.
CheckedPlace CheckPlace(const StoredName& name);
// Whether a stored name lies under a drive's folder (it may still be refused
// as a link, or be missing).
bool IsInDataRoot(const StoredName& name);

// The folder of the path (program path or host path) opened checked, the
// folders on the way made (shared as MakeSharedFolders makes them) when
// `makeFolders`.
CheckedPlace CheckPlace(const QString& path, bool makeFolders = false);

// Opens a path with open(2) flags (O_CLOEXEC and O_NOFOLLOW are added):
// beneath its drive's folder with no link followed, or, outside the data
// root, with no link at its last part; what is at the name is refused as
// OpenIn refuses it. -1 with errno on failure.
int OpenChecked(const QString& path, int flags, mode_t mode = 0666);
// Opens `name` (one part, no '/') in a checked folder, no link followed.
// Only a regular file or a folder is opened, never waited on: a FIFO, a
// device or a socket at the name is refused as a link (ELOOP). An open
// with O_NONBLOCK is given what is there, for the caller to look at.
// OpenChecked opens through it.
int OpenIn(int folder, const QByteArray& name, int flags, mode_t mode = 0666);
// Opens a relative path beneath a folder's descriptor, no link followed,
// never above it. -1 with errno (ELOOP for a link, EXDEV for a way out).
int OpenBeneath(int folder, const QByteArray& relative, int flags, mode_t mode = 0);

// The folder's descriptor (O_PATH | O_DIRECTORY), checked; -1 with errno.
int OpenFolderChecked(const QString& path);
// Whether a real folder lies at the path, reached with no link followed.
bool IsCheckedFolder(const QString& path);
// A readable descriptor of a checked folder (for a listing or a flush).
int ReadableFolder(int folder);

// Makes the folder and the folders above it that are missing beneath its
// drive's folder, each with mkdirat in its checked parent and given its
// parent's sharing by fchown/fchmod on its own descriptor. 0, or the errno.
int MakeFoldersChecked(const QString& path);

// Removes the file at the path in its checked folder (a link there is
// removed itself, never what it leads to). 0 when gone or never there, else
// the errno.
int RemoveChecked(const QString& path);

// Renames a file from one checked folder to another (renameat): a link at
// either name is moved or replaced itself, never followed. 0, or the errno.
int RenameChecked(const QString& from, const QString& to);

// Gives the file at `from` a second name `to` (linkat, each in its checked
// folder): a link at `from` is linked itself, never what it leads to. 0, or
// the errno.
int LinkChecked(const QString& from, const QString& to);

// Removes the empty folder at the path in its checked folder (a link there
// is refused). 0 when gone or never there, else the errno.
int RemoveFolderChecked(const QString& path);

// Removes the folder at the path and everything below it, each name through
// the descriptor of the folder it was listed in: a link is removed itself,
// never followed. 0 when gone or never there, else the errno of the first
// failure (what could not be removed stays, with the folders above it).
int RemoveTreeChecked(const QString& path);

// One entry of a checked folder.
struct FolderEntry {
    QString name;
    mode_t type = 0;  // S_IFREG, S_IFDIR, S_IFLNK, ... as lstat gives it
};
// The entries of a checked folder, "." and ".." left out; false (errno set)
// when the folder was refused or could not be read.
bool ListChecked(const QString& folder, QList<FolderEntry>& out);
bool ListIn(int folder, QList<FolderEntry>& out);

// Removes the named files of a checked folder when each is a regular file
// there, found as such: a link, a folder or anything else of the name is
// left. 0, or the errno of the first failure (the folder refused: nothing
// removed).
int RemoveRegularFilesIn(const QString& folder, const QStringList& names);

// Whether an errno is the layer's refusal (a link, a way out of the root).
inline bool IsLinkRefusal(int err) { return err == ELOOP || err == EXDEV; }
// "<path>: קישור או תיקייה שאינם של התוכנה", with what a window says before it.
QString LinkRefusedText(const QString& path);

// A line break and LinkRefusedText(path) when the path (or a folder on its
// way) is refused as a link, or a FIFO, a device or a socket lies at its
// name (refused as a link is); empty otherwise. For a window's message of a
// file it could not make, write or read.
QString LinkRefusalNote(const QString& path);

// A copy of a regular file (read as OpenChecked reads it) in this user's
// own private folder (of the temporary location, 0700 and hers), under the
// file's own name in a folder of the copy's own, for a program of the
// desktop to open by name; its host path, or empty when the file was
// refused or could not be copied.
QString CopyForTheDesktop(const QString& path);
// The same for a name read from a shared file (nothing outside the data
// root is copied, nor a file of more than one name) and for a file this
// user chose in a dialog.
QString CopyForTheDesktop(const StoredName& name);
QString CopyForTheDesktop(const ChosenPath& path);
// The same for a file this station wrote, read back as written
// (WrittenFile.h): empty, errno ESTALE, when its name no longer holds it.
QString CopyForTheDesktop(const WrittenFile& file);

// A folder of this user's own private folder (the session's runtime folder
// when it is hers and 0700, else her private folder of the temporary
// location), made 0700 when missing and checked to be hers and private,
// for what the program writes only to read back itself (the print spool):
// its host path, or empty when none could be had (errno set).
QString OwnPrivateSubfolder(const QByteArray& name);

// A folder held by its descriptor for the object's lifetime. While it is
// held, every path of this layer that lies in it or below it (on this
// thread) is resolved beneath the descriptor, never by the folder's name:
// a folder renamed aside or exchanged for another, or a link put at its
// name, changes nothing of what is made, written, read or removed there.
// The held folder itself is taken as a root: it is not renamed or removed
// by its name while held. Holds nest; the innermost holding a path serves.
class HeldFolder {
public:
    // The folder at the host path, opened checked.
    explicit HeldFolder(const QString& hostFolder);
    // The folder of a descriptor opened already, held under `hostFolder`.
    HeldFolder(UniqueFd folder, const QString& hostFolder);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    bool held() const { return fd_.valid(); }
    int fd() const { return fd_.get(); }
    int error() const { return error_; }  // errno of the opening
    const QString& host() const { return host_; }
    // Whether the folder's name, resolved from the root as if nothing were
    // held, still names this folder (device and inode). `error` (optional)
    // gets the errno of a look that failed, so that no answer was had (0
    // when the name is known to name another folder, none, or a link).
    bool StillNamed(int* error = nullptr) const;
    // Lets the folder go before the end of the scope.
    void release();

private:
    void hold();
    UniqueFd fd_;
    QString host_;
    int error_ = 0;
};

// A folder of this user's own for one run, made in a checked folder of the
// data root under a fresh name (the prefix and six letters or digits of the
// kernel's randomness; a name that is there is never taken) by mkdirat,
// mode 0700, and held by its descriptor (a HeldFolder) from then on: what
// is made, written and read below its host path goes through it, and it is
// removed only through it: every name below it by unlinkat beneath its
// descriptor, then the folder itself by unlinkat in the checked parent
// while its name still names it. A name under which another folder or a
// link now stands (or none) is left as it is, and `left` names it.
class ScratchFolder {
public:
    ScratchFolder(const QString& parentHost, const QByteArray& prefix);
    ~ScratchFolder();  // Remove() when not done
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    bool made() const { return held_ && held_->held(); }
    int error() const { return error_; }
    // Its host path as it was made (empty when not made).
    QString path() const { return path_; }
    int fd() const { return made() ? held_->fd() : -1; }
    // Removes it as above; true when it is gone, false when something stays
    // (named by `left`). Once removed it is no longer held.
    bool Remove();
    // The host path that stays: the folder's name, which stands now for
    // another folder, a link or nothing, or a name below it that could not be
    // removed.
    QString left() const { return left_; }

private:
    UniqueFd parent_;
    QByteArray name_;
    QString path_;
    QString left_;
    int error_ = 0;
    bool removed_ = false;
    std::unique_ptr<HeldFolder> held_;
};

// At the program's start: the copies handed to the desktop more than a day
// ago are removed from this user's private folders (each reached through
// its descriptor, no link followed), and a fresh private folder an earlier
// run made in place of one taken by another user goes with them, print
// spools and all, once that run has ended (a run holds its folder's lock
// while it lasts) and nothing was put there for a day.
void RemoveOldDesktopCopies();

// Tests: resolve by the walk of one folder at a time even where openat2 is
// there (both ways must refuse alike).
void UseFolderWalkForTests(bool walk);

} // namespace kem
