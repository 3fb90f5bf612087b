#pragma once
// Test fixtures: a fresh drive C in a temporary folder, and scripted
// interaction (message boxes answered from a queue, everything recorded).
#include <deque>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include "platform/Interaction.h"
#include "platform/WrittenFile.h"

namespace kem::test {

// Maps drive C to a new temporary folder for the object's lifetime and makes
// C:\kem_win\ the current folder (created).
class TempDrive {
public:
    TempDrive();
    ~TempDrive();
    // Host path of drive C's root.
    QString root() const { return dir_.path(); }
    // Host path of a Windows-style path on the drive.
    QString host(const QString& winPath) const;
    // Writes raw bytes to a Windows-style path, creating folders.
    void writeFile(const QString& winPath, const QByteArray& bytes) const;
    QByteArray readFile(const QString& winPath) const;

private:
    QTemporaryDir dir_;
};

// The file at a path (Windows-style or host) as it stands, taken for one
// this station wrote: for a test whose subject is what is done with a file
// of the program's, not its writing. Not made when it cannot be read.
WrittenFile AsWritten(const QString& path);

// Fails the test when this station holds a business file for maintenance
// now (TikMaintenanceLock): `what` waits for the user, and the other stations
// would wait to enter the file for as long. False then.
bool ExpectNoMaintenanceLock(const QString& what);

// A box shown under the maintenance lock fails the test (above).
class ScriptedInteraction : public InteractionHandler {
public:
    ScriptedInteraction();
    ~ScriptedInteraction() override;

    // Answers for the coming boxes, in order; when none is queued a box gets
    // its default button.
    void answer(int result) { answers_.push_back(result); }

    int messageBox(const MsgBoxRequest& request) override;
    void beep() override { ++beeps; }
    void keyboardLayout(const QString& id) override { layouts.append(id); }
    bool shellOpen(const QString& target) override {
        opened.append(target);
        return desktopOpens;
    }
    bool openOwnCopy(const QString& hostCopy, const QString& written) override {
        opened.append(written);
        copies.append(hostCopy);
        return desktopOpens;
    }

    QList<MsgBoxRequest> shown;
    // The texts of the boxes shown under the maintenance lock.
    QStringList underMaintenanceLock;
    // Runs while each box is up, as the desktop's box runs its own event
    // loop then (nothing when empty).
    std::function<void(const MsgBoxRequest&)> whileShown;
    // The answer to a box of a kind the test always answers so (-1: none),
    // before the queued answers.
    std::function<int(const MsgBoxRequest&)> answering;
    int beeps = 0;
    QStringList layouts;
    QStringList opened;
    // The host paths of the copies a written file was opened as, in this
    // user's private folder (one for each written file in `opened`).
    QStringList copies;
    // Whether the desktop has a program for what it is asked to open.
    bool desktopOpens = true;
    // The text of the last box shown, empty when none.
    QString lastText() const { return shown.isEmpty() ? QString() : shown.back().text; }

private:
    std::deque<int> answers_;
};

// The restore's question before it replaces the business file's files,
// answered Yes (the other boxes as queued): for ScriptedInteraction::answering.
int YesToTheRestoreQuestion(const MsgBoxRequest& request);

} // namespace kem::test
