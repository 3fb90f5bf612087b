#pragma once
// The kind of device behind a drive letter, as the file-system object
// reports it: a mapped folder on a local disk is a fixed drive, one on a
// network file system a network drive, a mounted disc a CD-ROM, a folder on
// a device the kernel marks removable (a memory stick) a removable drive.
#include <QChar>

namespace kem {

enum class DriveType {
    Unknown = 0,   // not mapped, or its folder does not exist
    Removable = 1,
    Fixed = 2,
    Network = 3,
    CdRom = 4,
    RamDisk = 5,
};

DriveType DriveTypeOf(QChar letter);

// Tests: the type a letter reports from now on (Unknown forgets it).
void SetDriveTypeForTests(QChar letter, DriveType type);
void ClearDriveTypesForTests();

} // namespace kem
