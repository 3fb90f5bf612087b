#include "shared/sourcedata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include "kem_source_dir.h"
#include "platform/FileSystem.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"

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

QString AnimationClipPath(const QString& name) {
    const QString clip = gRoot + name;
    if (!FileHasData(clip)) {
        const QString folder = ShippedDataFolder(QStringLiteral("anim"));
        const QString shipped = folder + QChar('/') + name;
        if (!folder.isEmpty() && QFile::exists(shipped)) CopyFileTo(shipped, clip, true);
    }
    return clip;
}

} // namespace kem
