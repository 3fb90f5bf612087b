#pragma once
// Crash-safe replacement of a whole file: the new contents go to a temporary
// file beside the target, which is flushed to disk and then renamed over the
// original. A crash or an error before commit() leaves the original whole.
//
// The temporary has a name of its own for every rewrite, created exclusively
// (never through a file or link that is already there), so two writers of one
// file never write into each other's temporary: the target ends with one
// writer's whole contents. It takes the original's permissions unless the
// caller gives others.
//
// A rewrite that was killed leaves its temporary "<target>.tmp.XXXXXX"
// behind; the next rewrite of that target removes it. A writer holds a lock
// on its temporary while it works, so the temporary of a rewrite running
// now (in this process or at another station) is never taken for a stale
// one: only a temporary whose lock is free and that has not been written to
// for kStaleTempSeconds is removed (the time covers file systems that keep
// no locks, or keep them per station, where an unchanged file is the only
// sign that its writer is gone).
//
// A RecordFile open on the original still sees the old contents after the
// commit: close and reopen it.
#include <QByteArray>
#include <QString>

#include "platform/DataRoot.h"
#include "platform/FileError.h"
#include "platform/WrittenFile.h"

namespace kem {

// A rewrite whose new contents stand under the target's name, its folder's
// flush having failed after the rename (see FileRewrite::commit).
class FileReplacedUnflushed : public FileError {
public:
    using FileError::FileError;
};

class FileRewrite {
public:
    // Keep the original's permissions (a new file: the usual ones).
    static constexpr int kKeepMode = -1;

    // target: the file to replace, Windows-style or a host path. temp: the
    // temporary file the caller names (for example "tmp.klt" in the working
    // folder); the rewrite goes through a unique file beside the target
    // instead, so that nothing already lying there is followed or mixed in.
    // mode: permissions of the new file (e.g. 0600), or kKeepMode. group:
    // the group the new file is given (a group id), or kKeepGroup; when it
    // cannot be given, the file gets no group permissions.
    static constexpr int kKeepGroup = -1;
    static constexpr int kStaleTempSeconds = 600;
    FileRewrite(const QString& target, const QString& temp, int mode = kKeepMode, int group = kKeepGroup);
    ~FileRewrite(); // removes the temporary file when not committed
    FileRewrite(const FileRewrite&) = delete;
    FileRewrite& operator=(const FileRewrite&) = delete;

    void write(const void* data, qsizetype size);
    void write(const QByteArray& data) { write(data.constData(), data.size()); }
    qint64 written() const { return written_; }
    // Flushes and renames over the target, then flushes its folder. Three
    // outcomes: it returns when the new contents are in place and on the
    // disk; it throws FileReplacedUnflushed when they stand under the name
    // but the folder's flush failed (not taken as saved: a power cut may
    // bring back the old file); any other FileError leaves the target as it
    // was. Every error names the target as the caller gave it. What it put
    // in place (WrittenFile.h): the one way to have the bytes back.
    WrittenFile commit();
    // Flushes and gives the temporary the target's name only when no file
    // has that name by then; false (the temporary removed) when one has.
    // Throws FileError (as commit() for the folder's flush).
    bool commitAsNew();
    // Whether the new contents stand under the target's name: true after a
    // commit that failed only at the folder's flush.
    bool renamed() const { return committed_; }
    // The file put in place under the target's name, with the hash of the
    // bytes written (not made before a commit, or commitAsNew, put it there).
    const WrittenFile& file() const { return file_; }
    // Host path of the temporary file being written.
    const QString& tempPath() const { return temp_; }

private:
    void flush();

    QString name_;  // the target as the caller named it, for the errors
    QString target_, temp_;
    UniqueFd folder_;  // the target's folder, checked (see DataRoot.h)
    QByteArray targetName_, tempName_;
    int fd_ = -1;
    qint64 written_ = 0;
    bool committed_ = false;
    BytesHash hash_;
    struct stat flushed_ {};  // the temporary as it was flushed
    WrittenFile file_;
};

// Flushes a folder (a host path) to disk, so that the names made, replaced
// or removed in it stay after a crash. False when it could not be opened or
// flushed (errno says why): what was done there is not taken as saved. A
// file system that flushes no folders at all (EINVAL, ENOTSUP, ENOSYS) is
// no failure.
bool FlushFolder(const QString& hostFolder);
// The same for a folder's descriptor (any kind, O_PATH too).
bool FlushFolderIn(int folder);

// The permissions a new file takes under the process's file-creation mask
// (0666 less the mask), before its folder's sharing.
unsigned NewFileMode();

// Writes a whole file crash-safely through a temporary beside it (its folder
// flushed too). Throws FileError (FileReplacedUnflushed as commit()), naming
// the path as given. What it put in place.
WrittenFile WriteFileAtomically(const QString& path, const QByteArray& data, int mode = FileRewrite::kKeepMode,
                         int group = FileRewrite::kKeepGroup);

} // namespace kem
