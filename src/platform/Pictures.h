#pragma once
// Picture files (item pictures, backgrounds, logos, saved page pictures) and
// other whole files read into memory. Only regular files are read: a pipe or
// a device under a picture's name would block or never end.
#include <optional>

#include <QByteArray>
#include <QImage>
#include <QString>

#include "platform/DataRoot.h"

namespace kem {

class WrittenFile;

inline constexpr qint64 kMaxPictureFileBytes = 64LL << 20;

// The contents of a regular file (Windows-style or host path), at most
// maxBytes; nothing when it is not a regular file, cannot be read or is larger.
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes);

// A picture file decoded by its content; a null image when it is no regular
// file, too large or not a picture.
QImage ReadPictureFile(const QString& path);
// The same for a name read from a shared file (a spool's item, a document's
// or a report's picture, a logo setting): only a file of the data root is
// read; one this user chose in a dialog of this run, wherever it lies.
std::optional<QByteArray> ReadRegularFile(const StoredName& name, qint64 maxBytes);
QImage ReadPictureFile(const StoredName& name);
QImage ReadPictureFile(const ChosenPath& path);
// A picture decoded by its content from its bytes; null when none.
QImage DecodePicture(const QByteArray& bytes);

// Writes a picture file (Windows-style or host path) in the format given, or
// the one its name ends with, put whole in place of what lies under the
// name: a link there is replaced, never written through. False when it
// could not be encoded or written. What was put in place is given in
// `written` when asked.
bool SavePictureFile(const QImage& picture, const QString& path, const char* format = nullptr, int quality = -1,
                     WrittenFile* written = nullptr);

} // namespace kem
