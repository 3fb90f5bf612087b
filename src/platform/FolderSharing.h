#pragma once
// Files that several users' stations share. A file the program makes in a
// folder takes the folder's sharing, whatever the user's umask: read and
// write for the folder's group (the file given that group) when the folder
// is group-writable, for everyone when the folder lets everyone write. A
// group-writable folder that keeps the others out (o-rwx) gives them
// nothing of the files and folders made in it, whatever the umask.
#include <sys/types.h>

#include <QString>

namespace kem {

// The permission bits beyond the owner's that a file made in the host
// folder takes: 0060 when the folder is group-writable, 0006 when everyone
// may write in it; 0 when it cannot be looked at.
mode_t FolderSharingBits(const QString& hostFolder);

// Gives a file the program has just opened with O_CREAT (its descriptor) the
// sharing of its folder (`hostPath` names the file). Only a file of this
// user is changed; the group bits only when the file could be given the
// folder's group. A file system that keeps no permissions is left as it is.
void ShareCreatedFile(int fd, const QString& hostPath);

// The same by descriptors: the file `fd` made in the folder `folder`.
void ShareCreatedFileIn(int fd, int folder);
// Gives a folder this user has just made (its descriptor, opened for
// reading) the sharing of the folder it was made in, by fchown/fchmod.
void ShareMadeFolder(int made, int parent);
// The sharing bits of a folder's mode (as FolderSharingBits).
mode_t SharingBitsOf(mode_t folderMode);

// Makes the host folder and the folders above it that are missing; each
// made takes the sharing of the folder it is made in (as a file does, and
// set-group-id when that folder is). Below a drive's folder each is made in
// its checked parent (see DataRoot.h): a link on the way is refused (errno
// ELOOP). False when it could not be made (errno says why).
bool MakeSharedFolders(const QString& hostFolder);
// MakeSharedFolders of a folder outside every drive's folder (the user's
// own), by name.
bool MakeSharedFoldersOutsideData(const QString& hostFolder);

// Whether the host file was made by another user and lets nobody else
// write in it: the case in which this user's open is refused.
bool MadeByAnotherUserUnshared(const QString& hostPath);

} // namespace kem
