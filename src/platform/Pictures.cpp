#include "platform/Pictures.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "platform/DriveMap.h"
#include "platform/RegularFile.h"

namespace kem {

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes) {
    QByteArray bytes;
    if (!ReadRegularFile(HostPath(path), maxBytes, bytes)) return std::nullopt;
    return bytes;
}

QImage ReadPictureFile(const QString& path) {
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMaxPictureFileBytes);
    if (!bytes || bytes->isEmpty()) return QImage();
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

} // namespace kem
