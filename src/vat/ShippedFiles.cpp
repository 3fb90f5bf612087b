#include "vat/ShippedFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/FileSystem.h"
#include "shared/globals.h"
#include "shared/sourcedata.h"

namespace kem {

QString ShippedFileInRoot(const QString& name) {
    const QString target = gRoot + name;
    if (FileExists(target)) return target;
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString app = QCoreApplication::applicationDirPath();
        candidates << app + QStringLiteral("/vat") << app + QStringLiteral("/../share/kem_win/vat");
    }
    candidates << SourceDataFolder() + QStringLiteral("/vat");
    for (const QString& c : candidates) {
        const QString from = QDir::cleanPath(c + QChar('/') + name);
        if (QFileInfo::exists(from)) {
            CopyFileTo(from, target, false);
            break;
        }
    }
    return target;
}

} // namespace kem
