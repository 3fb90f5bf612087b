#include "shared/sourcedata.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include "kem_source_dir.h"

namespace kem {

QString SourceDataFolder() {
    return QStringLiteral(KEM_SOURCE_DIR "/data");
}

QString ShippedDataFolder(const QString& name) {
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString app = QCoreApplication::applicationDirPath();
        candidates << app + QChar('/') + name << app + QStringLiteral("/../share/kem_win/") + name;
    }
    candidates << SourceDataFolder() + QChar('/') + name;
    for (const QString& c : candidates) {
        const QString folder = QDir::cleanPath(c);
        if (QDir(folder).exists()) return folder;
    }
    return {};
}

} // namespace kem
