/*
 * Locates the data shipped with the program and brings tables and clips of the data root up to
 * date from it. ShippedDataFolder does the searching for ShippedDataFile and AnimationClipPath,
 * while TableTextSource only chooses the text a table is to be built from and builds nothing
 * itself. Installers collect in one list that InstallShippedTables walks, so a table registered
 * after that call waits for the next one.
 */
#include "shared/sourcedata.h"

#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include "kem_source_dir.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/referencetables.h"

namespace kem {

QString SourceDataFolder() {
    return QStringLiteral(KEM_SOURCE_DIR "/data");
}

QString ShippedDataFolder(const QString& name) {
    QStringList candidates;
    // The program's own folder is known only while an application object exists; without one only
    // the source tree is searched.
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

QString ShippedDataFile(const QString& folder, const QString& name) {
    const QString dir = ShippedDataFolder(folder);
    if (dir.isEmpty()) return {};
    const QString path = dir + QChar('/') + name;
    return QFile::exists(path) ? path : QString();
}

QString TableTextSource(const QString& table, const QString& textName, const QString& shippedText) {
    const QString userText = gRoot + textName;
    const bool haveTable = FileHasData(table);
    // The user's text must be strictly newer: with equal times a filled table stands.
    if (FileExists(userText) && (!haveTable || FileLastModified(userText) > FileLastModified(table)))
        return HostPath(userText);
    return haveTable ? QString() : shippedText;
}

namespace {

std::vector<std::pair<QString, std::function<void()>>>& ShippedTables() {
    // Built on first use, so registrations made during static initialization find the list ready
    // whatever their order.
    static std::vector<std::pair<QString, std::function<void()>>> tables;
    return tables;
}

} // namespace

void RegisterShippedTable(const QString& name, std::function<void()> install) {
    for (auto& entry : ShippedTables()) {
        if (entry.first == name) {
            entry.second = std::move(install);
            return;
        }
    }
    ShippedTables().emplace_back(name, std::move(install));
}

void InstallShippedTables() {
    InstallPshoomaTable();
    // An installer must not register a new name from inside this loop, since growing the vector
    // invalidates the iteration.
    for (const auto& entry : ShippedTables())
        if (entry.second) entry.second();
}

QString AnimationClipPath(const QString& name) {
    const QString clip = gRoot + name;
    if (!FileHasData(clip)) {
        const QString folder = ShippedDataFolder(QStringLiteral("anim"));
        const QString shipped = folder + QChar('/') + name;
        if (!folder.isEmpty() && QFile::exists(shipped)) CopyFileTo(shipped, clip, true);
    }
    // The path comes back even when no clip could be copied, so it doesn't prove that the file
    // exists.
    return clip;
}

} // namespace kem
