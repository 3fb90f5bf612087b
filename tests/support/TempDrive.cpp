/*
 * Gives a test its own drive C in a temporary folder and answers message boxes in the user's
 * place. Windows-style paths go through HostPath, so the mapping TempDrive sets decides where they
 * land. A box is recorded, checked against the maintenance lock, then answered by the first source
 * that has an answer: the answering callback, the queue, the default button.
 */
#include "support/TempDrive.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/DriveMap.h"
#include "shared/tiklock.h"

namespace kem::test {

TempDrive::TempDrive() {
    DriveMap::useRootForTests(dir_.path());
    QDir(dir_.path()).mkpath(QStringLiteral("kem_win"));
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\"));
}

// dir_ is destroyed after this body, so the mapping is gone before the temporary folder is
// removed.
TempDrive::~TempDrive() { DriveMap::clear(); }

QString TempDrive::host(const QString& winPath) const { return HostPath(winPath); }

void TempDrive::writeFile(const QString& winPath, const QByteArray& bytes) const {
    const QString h = host(winPath);
    QDir().mkpath(QFileInfo(h).path());
    QFile f(h);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

QByteArray TempDrive::readFile(const QString& winPath) const {
    QFile f(host(winPath));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

WrittenFile AsWritten(const QString& path) {
    // A leading slash marks a host path, which is used as it stands.
    const QString host = path.startsWith(u'/') ? path : HostPath(path);
    const int fd = ::open(QFile::encodeName(host).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    const WrittenFile written = WrittenThrough(fd, path, host);
    ::close(fd);
    return written;
}

bool ExpectNoMaintenanceLock(const QString& what) {
    if (!TikMaintenanceHeld()) return true;
    ADD_FAILURE() << "waits for the user while the business file is held for maintenance: " << what.toStdString();
    return false;
}

ScriptedInteraction::ScriptedInteraction() { SetInteractionHandler(this); }
ScriptedInteraction::~ScriptedInteraction() { SetInteractionHandler(nullptr); }

int YesToTheRestoreQuestion(const MsgBoxRequest& request) {
    return request.text.startsWith(QStringLiteral("האם לשחזר את תיק")) ? kMsgYes : -1;
}

int ScriptedInteraction::messageBox(const MsgBoxRequest& request) {
    shown.append(request);
    if (!ExpectNoMaintenanceLock(QStringLiteral("the message box ") + request.text))
        underMaintenanceLock.append(request.text);
    // Runs before an answer is chosen, so it can still queue one for this box.
    if (whileShown) whileShown(request);
    // Zero or more is final and leaves the queue untouched; a negative value passes the box on.
    if (answering)
        if (const int a = answering(request); a >= 0) return a;
    if (!answers_.empty()) {
        const int a = answers_.front();
        answers_.pop_front();
        return a;
    }
    // defaultButton counts from 0, so a YesNo box with 1 gets kMsgNo.
    if (request.buttons == MsgButtons::YesNo) return request.defaultButton == 0 ? kMsgYes : kMsgNo;
    if (request.buttons == MsgButtons::RetryCancel) return request.defaultButton == 0 ? kMsgRetry : kMsgCancel;
    return kMsgOk;
}

} // namespace kem::test
