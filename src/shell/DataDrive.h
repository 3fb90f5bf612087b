#pragma once
// The data drive: the drive whose root holds the folder \kem_win. The drive
// letters are those of the drive map; a drive's kind (fixed, network,
// removable ...) comes from the file system its host folder is mounted on.
#include <functional>

#include <QChar>
#include <QList>
#include <QString>

namespace kem {

enum class DriveKind { None, Fixed, Network, Removable, Optical, Ram };

// The letters looked at, in order: c to z (a and b never).
QString DriveOrder();

// The drive is mapped and its host folder exists.
bool DriveExists(QChar letter);
// The kind of a mapped drive; None when it does not exist.
DriveKind KindOfDrive(QChar letter);
// A test decides the kind of every drive; an empty function returns to the
// mounts of the system.
void SetDriveKindForTests(std::function<DriveKind(QChar)> kind);

// The kind of the file system that holds a host folder, from the mount
// table (the text of /proc/mounts) and the block devices' removable flags.
DriveKind DriveKindOfHostFolder(const QString& hostFolder, const QString& mountsText,
                                const std::function<bool(const QString& device)>& removable);
// The file-system type's kind alone (nfs, cifs, smb3, fuse.sshfs ...: network).
DriveKind DriveKindOfFsType(const QString& fsType);

// The first drive of the drive order that holds \kem_win; a null character
// when none does.
QChar FindKemWinDrive();
// The drives frmChooseKonan offers: fixed and network drives.
QList<QChar> OfferedDrives();

// FindDataDrive: gDrive becomes the drive that holds \kem_win (lower case)
// and the current drive. When no drive holds it the user is told, picks a
// drive in frmChooseKonan (gDrive upper case), and \kem_win is created at
// its root with the installation letterhead (CreateBaseLetterhead).
void FindDataDrive();

// The installation letterhead of a data root that has no such file: one
// blank record, so that the root can start. A file that is there is left as
// it is (an empty one stops the start-up); a drive without \kem_win gets
// nothing.
void CreateBaseLetterhead(QChar drive);

// The folder the program starts in, as the program sees it: the process's
// folder when a mapped drive holds it, else \kem_win of drive C when it
// exists (the program's own folder), else the root of drive C (a new
// installation: the start-up then looks for the data drive).
QString StartFolderOf(const QString& hostFolder);
// The program's first step: the drive map of the user is read and the
// process's folder becomes the current folder (StartFolderOf).
void EnterStartFolder();

// Makes a drive current: its root becomes the current folder.
void SetCurrentDrive(QChar letter);

} // namespace kem
