/*
 * Classifies a drive letter by the file system its mapped folder lies on, then by the kernel's
 * removable flag for the device. A type set for tests is answered first, without consulting the
 * drive map or the disk.
 */
#include "platform/DriveTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>

#include "platform/DriveMap.h"

namespace kem {
namespace {

QHash<QChar, DriveType>& Overrides() {
    static QHash<QChar, DriveType> map;
    return map;
}

// "1" in the removable flag of the block device (or of the disk a partition
// belongs to).
bool DeviceIsRemovable(const QByteArray& device) {
    // Follows links under /dev to the kernel's own device name. A source that is no existing path,
    // such as "tmpfs", gives an empty name and counts as not removable.
    const QString name = QFileInfo(QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath()).fileName();
    if (name.isEmpty()) return false;
    QString sys = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (sys.isEmpty()) return false;
    // A partition has no removable flag of its own: for sdb1 the resolved path ends in "sdb/sdb1",
    // so its parent is read.
    if (QFileInfo::exists(sys + QStringLiteral("/partition"))) sys = QFileInfo(sys).path();
    QFile flag(sys + QStringLiteral("/removable"));
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

} // namespace

DriveType DriveTypeOf(QChar letter) {
    const QChar key = letter.toUpper();
    const auto it = Overrides().constFind(key);
    if (it != Overrides().constEnd()) return *it;
    const QString folder = DriveMap::hostFolder(key);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return DriveType::Unknown;
    const QStorageInfo storage(folder);
    if (!storage.isValid()) return DriveType::Unknown;
    const QByteArray fs = storage.fileSystemType().toLower();
    // Tested before the removable flag, since optical drives commonly set that too.
    if (fs == "iso9660" || fs == "udf") return DriveType::CdRom;
    if (fs == "nfs" || fs == "nfs4" || fs == "cifs" || fs == "smb3" || fs == "smbfs" || fs.startsWith("fuse.sshfs"))
        return DriveType::Network;
    if (fs == "ramfs") return DriveType::RamDisk;
    if (DeviceIsRemovable(storage.device())) return DriveType::Removable;
    return DriveType::Fixed;
}

void SetDriveTypeForTests(QChar letter, DriveType type) {
    if (type == DriveType::Unknown)
        Overrides().remove(letter.toUpper());
    else
        Overrides().insert(letter.toUpper(), type);
}

void ClearDriveTypesForTests() { Overrides().clear(); }

} // namespace kem
