#pragma once
// The file-system object: files and folders by Windows-style path, through the
// drive map.
#include <QByteArray>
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
// Copies a file, replacing the destination when overwrite is true.
bool CopyFileTo(const QString& from, const QString& to, bool overwrite = true);
bool DeleteFile(const QString& path);
// Names of the files (not folders) in a folder matching a wildcard pattern.
QStringList ListFiles(const QString& folder, const QString& pattern = QStringLiteral("*"));
QStringList ListFolders(const QString& folder);
// Files are opened only when they are regular files: a FIFO, a device or a
// folder in a file's place would block the program or never end. Opens a
// host path with open(2) flags (O_CLOEXEC is added); the descriptor, or -1
// with errno set (ENODEV for a file that is not a regular file).
int OpenRegularFile(const QString& hostPath, int flags, int mode = 0666);
// Reads a whole regular host file of at most maxBytes into out; false when
// it is missing, not a regular file, larger, or cannot be read.
bool ReadRegularFile(const QString& hostPath, qint64 maxBytes, QByteArray& out);

// The lines of a text file in code page 1255 (CR LF or LF), without their
// line ends and without an empty last line; empty when it cannot be read.
QStringList ReadCp1255Lines(const QString& path);

} // namespace kem
