#pragma once
// Files are opened only when they are regular files: a FIFO, a device or a
// folder in a file's place would block the program or never end.
#include <QByteArray>
#include <QFile>
#include <QString>

#include "platform/DataRoot.h"

namespace kem {

// Opens a host path with open(2) flags (O_CLOEXEC is added); the descriptor,
// or -1 with errno set (ENODEV for a file that is not a regular file).
int OpenRegularFile(const QString& hostPath, int flags, int mode = 0666);

// Reads a whole regular host file of at most maxBytes into out; false when
// it is missing, not a regular file, larger, or cannot be read.
bool ReadRegularFile(const QString& hostPath, qint64 maxBytes, QByteArray& out);

// Opens `file` for reading on the descriptor of OpenRegularFile (a path
// under the data root beneath it with no link followed); `extra` adds
// QIODevice flags such as Text. False (errno set) when it could not be.
bool OpenRegularFileForReading(QFile& file, const QString& hostPath, QIODevice::OpenMode extra = {});

// The same for a name read from a shared file: only a regular file of one
// name beneath its drive's folder, no link followed; a name outside every
// drive is refused (EXDEV) and never opened.
int OpenRegularFile(const StoredName& name, int flags);
bool ReadRegularFile(const StoredName& name, qint64 maxBytes, QByteArray& out);
bool OpenRegularFileForReading(QFile& file, const StoredName& name, QIODevice::OpenMode extra = {});

} // namespace kem
