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

bool SavePictureFile(const QImage& picture, const QString& path, const char* format, int quality) {
    QByteArray kind = format ? QByteArray(format) : PathFileName(path).section(u'.', -1).toLower().toLatin1();
    if (kind == "jpeg") kind = "jpg";
    QBuffer buffer;
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, kind.constData(), quality))
        return false;
    try {
        WriteFileAtomically(path, buffer.data());
    } catch (const FileError&) {
        return false;
    }
    return true;
}

} // namespace kem
