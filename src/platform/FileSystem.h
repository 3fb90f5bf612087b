#pragma once
// The file-system object: files and folders by Windows-style path, through the
// drive map.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kem {

bool FileExists(const QString& path);
bool FolderExists(const QString& path);
// Size in bytes; -1 when the file does not exist.
qint64 FileSize(const QString& path);
QDateTime FileLastModified(const QString& path);
// Creates the folder and its parents; true when it exists afterwards.
bool CreateFolder(const QString& path);
// Copies a regular file, replacing the destination when overwrite is true
// (otherwise a destination that exists is refused). The copy is written in
// blocks to a temporary beside the destination, flushed and then renamed
// into place: a failed or killed copy leaves the destination as it was.
bool CopyFileTo(const QString& from, const QString& to, bool overwrite = true);
// The size of the blocks CopyFileTo reads and writes.
inline constexpr qint64 kCopyBlockBytes = qint64(1) << 20;
bool DeleteFile(const QString& path);
// Names of the files (not folders) in a folder matching a wildcard pattern.
QStringList ListFiles(const QString& folder, const QString& pattern = QStringLiteral("*"));
QStringList ListFolders(const QString& folder);
// The lines of a text file in code page 1255 (CR LF or LF), without their
// line ends and without an empty last line; empty when it cannot be read.
QStringList ReadCp1255Lines(const QString& path);

} // namespace kem
