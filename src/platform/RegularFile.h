#pragma once
// Files are opened only when they are regular files: a FIFO, a device or a
// folder in a file's place would block the program or never end.
#include <QByteArray>
#include <QString>

namespace kem {

// Opens a host path with open(2) flags (O_CLOEXEC is added); the descriptor,
// or -1 with errno set (ENODEV for a file that is not a regular file).
int OpenRegularFile(const QString& hostPath, int flags, int mode = 0666);

// Reads a whole regular host file of at most maxBytes into out; false when
// it is missing, not a regular file, larger, or cannot be read.
bool ReadRegularFile(const QString& hostPath, qint64 maxBytes, QByteArray& out);

} // namespace kem
