/*
 * Reads whole regular files under a size limit, decodes pictures from the bytes read, and saves
 * pictures. The path and stored-name readers of pictures both go through ReadRegularFile and then
 * DecodePicture, so a refused file and undecodable bytes alike end as a null image. Saving encodes
 * in memory first and writes the file last.
 */
#include "platform/Pictures.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/RegularFile.h"

namespace kem {

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes) {
    QByteArray bytes;
    if (!ReadRegularFile(HostPath(path), maxBytes, bytes)) return std::nullopt;
    return bytes;
}

std::optional<QByteArray> ReadRegularFile(const StoredName& name, qint64 maxBytes) {
    QByteArray bytes;
    if (!ReadRegularFile(name, maxBytes, bytes)) return std::nullopt;
    return bytes;
}

QImage DecodePicture(const QByteArray& bytes) {
    if (bytes.isEmpty()) return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The content decides the format, so a PNG stored under a .jpg name still decodes.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

QImage ReadPictureFile(const QString& path) {
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMaxPictureFileBytes);
    return bytes ? DecodePicture(*bytes) : QImage();
}

QImage ReadPictureFile(const StoredName& name) {
    const std::optional<QByteArray> bytes = ReadRegularFile(name, kMaxPictureFileBytes);
    return bytes ? DecodePicture(*bytes) : QImage();
}

QImage ReadPictureFile(const ChosenPath& path) { return ReadPictureFile(path.path()); }

bool SavePictureFile(const QImage& picture, const QString& path, const char* format, int quality,
                     WrittenFile* written) {
    // Cleared first, so that a failed save leaves no earlier result in it.
    if (written) *written = {};
    // Without a format the name's ending decides: "Scan.JPEG" gives "jpeg", then "jpg".
    QByteArray kind = format ? QByteArray(format) : PathFileName(path).section(u'.', -1).toLower().toLatin1();
    if (kind == "jpeg") kind = "jpg";
    QBuffer buffer;
    // A failed encoding returns before the file under the name is touched.
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, kind.constData(), quality))
        return false;
    try {
        const WrittenFile made = WriteFileAtomically(path, buffer.data());
        if (written) *written = made;
    } catch (const FileError&) {
        return false;
    }
    return true;
}

} // namespace kem
