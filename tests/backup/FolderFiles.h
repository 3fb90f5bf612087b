#pragma once
// The files of a business file's folder with their contents, for the tests
// that kill a run in it and compare what it left.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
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

// A child of this test program that runs a restore (the restore-kill
// tests' children) is told the drive's root and the call before which it is
// killed by these.
inline constexpr char kRestoreKillRootVar[] = "KEM_RESTOREKILL_ROOT";
inline constexpr char kRestoreKillAtVar[] = "KEM_RESTOREKILL_AT";

// Runs the child test `childTest` on the drive at `root`, killed before its
// k-th counted call; false when it ended without being killed.
inline bool ChildKilledAt(const QString& root, long k, const char* childTest) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kRestoreKillRootVar), root);
    env.insert(QLatin1String(kRestoreKillAtVar), QString::number(k));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + childTest});
    if (!child.waitForFinished(60000)) return false;
    return child.exitStatus() == QProcess::CrashExit;
}

} // namespace kem::test
