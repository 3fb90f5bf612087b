#pragma once
// The files of a business file's folder with their contents, for the tests
// that kill a run in it and compare what it left.
#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>

#include "backup/BackupFiles.h"

namespace kem::test {

using Files = QMap<QString, QByteArray>;

// Every file below the host folder by its path from there, but the lock
// file of the business file and those whose path holds `alsoLeftOut`.
inline Files FolderFiles(const QString& hostFolder, const QString& alsoLeftOut = QString()) {
    Files out;
    for (const QString& rel : FilesUnder(hostFolder)) {
        if (rel.endsWith(QLatin1String(".lck")) || (!alsoLeftOut.isEmpty() && rel.contains(alsoLeftOut))) continue;
        QFile f(hostFolder + u'/' + rel);
        f.open(QIODevice::ReadOnly);
        out.insert(rel, f.readAll());
    }
    return out;
}

} // namespace kem::test
