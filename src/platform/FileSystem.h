#pragma once
// The file-system object: files and folders by Windows-style path, through the
// drive map.
#include <functional>

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kem {

class WrittenFile;

// Whether a regular file has the name; false also when the look itself
// failed. For a picture, a help page or a file the program makes when it
// is missing; a file whose data is read or replaced is looked at by
// LookAtFile or FileIsThere. Like every look below, it is made as the
// opening of the name is: in its folder reached with no link followed, the
// name itself not followed (a link there is no file and no folder).
bool FileExists(const QString& path);
// What a look at a file's name found: a regular file, no file of that name
// (nor a folder on its way to it), or a look that failed (the disk, the
// permissions, a link at the name or on its way, which is never followed):
// then nothing is known of the file.
struct FileLook {
    enum State { Absent, File, Unknown };
    State state = Absent;
    int error = 0; // the file error (FileErrorNumber) when Unknown
    bool refused = false; // Unknown for a link at the name or on its way
};
FileLook LookAtFile(const QString& path);
// Whether a regular file has the name; a look that failed throws FileError
// naming the path as given.
bool FileIsThere(const QString& path);
bool FolderExists(const QString& path);
// Size in bytes; -1 when no regular file has the name.
qint64 FileSize(const QString& path);
QDateTime FileLastModified(const QString& path);
// Creates the folder and its parents; true when it exists afterwards.
bool CreateFolder(const QString& path);
// What became of a copy (CopyFileTo, CopyRecordsOver).
struct FileCopy {
    enum Outcome {
        NotCopied,       // the destination is as it was
        Copied,          // the whole copy is in place and on the disk
        CopiedUnflushed  // the whole copy is in place, but its folder's flush failed
    };
    Outcome outcome = NotCopied;
    int error = 0;          // the file error (FileErrorNumber) when not Copied
    bool sourceFailed = false;  // the error was the source's (its reading)
    // The source, a file this station wrote, was no longer what it wrote
    // under its name (CopyWrittenFileTo): another file, or changed.
    bool sourceNotAsWritten = false;
    // The copy is the destination, on the disk or not.
    bool inPlace() const { return outcome != NotCopied; }
    // The copy is the destination and on the disk.
    bool copied() const { return outcome == Copied; }
};
// Copies a regular file, replacing the destination when overwrite is true
// (otherwise a destination that exists is refused: kErrFileExists). The copy
// is written in blocks to a temporary beside the destination, flushed and
// then renamed into place: a failed or killed copy leaves the destination as
// it was, or the whole copy in its place when only the folder's flush after
// the rename failed (CopiedUnflushed).
FileCopy CopyFileTo(const QString& from, const QString& to, bool overwrite = true);
// CopyFileTo of a file this station wrote in a folder others write in: the
// copy is of the bytes written, read back as written (WrittenFile.h), and is
// put in place only when the whole of it was found to be them. A name that
// no longer holds them is a source not read (sourceNotAsWritten, error
// kErrPermissionDenied), and the destination stays as it was.
FileCopy CopyWrittenFileTo(const WrittenFile& from, const QString& to, bool overwrite = true);
// The size of the blocks CopyFileTo reads and writes.
inline constexpr qint64 kCopyBlockBytes = qint64(1) << 20;

// Copies a regular file over the destination as CopyFileTo does, each whole
// record of `recordLength` bytes passing through `change` on the way (bytes
// past the last whole record are copied as they stand). The copy is made
// whole in a temporary and renamed into place once: after any failure the
// destination is either as it was or the whole changed copy, and the result
// says which. `beforeInPlace`, when given, is called with the host path of
// the whole copy (written, not yet in place) just before it is renamed into
// place; a FileError it throws leaves the destination as it was (NotCopied,
// its error).
FileCopy CopyRecordsOver(const QString& from, const QString& to, int recordLength,
                         const std::function<void(char* record)>& change,
                         const std::function<void(const QString& copyHostPath)>& beforeInPlace = {});
bool DeleteFile(const QString& path);
// Lets this user write a regular file of hers again (a read-only one): the
// file is reached with no link followed and changed through its descriptor.
bool MakeWritableByOwner(const QString& path);
// Removes a file (a read-only one too): 0 when it is gone or was never
// there, else the error number of the refusal (the file stays as it was).
int RemoveFile(const QString& path);
// Names of the files (not folders) in a folder matching a wildcard pattern.
QStringList ListFiles(const QString& folder, const QString& pattern = QStringLiteral("*"));
QStringList ListFolders(const QString& folder);
// The lines of a text file in code page 1255 (CR LF or LF), without their
// line ends and without an empty last line; empty when it cannot be read.
QStringList ReadCp1255Lines(const QString& path);
// The same lines of a file's bytes.
QStringList Cp1255Lines(const QByteArray& bytes);

} // namespace kem
