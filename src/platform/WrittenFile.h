#pragma once
// What this station wrote into a folder that other station users write in,
// and the one way back to it.
//
// Between a file's write and what is done with it next (its signing, its
// copy out, its handing to the desktop's program or to the mail program, a
// scratch picture read again) another user of the folder may rename a file
// of his over the name, or write into the file itself, which is shared. So
// the layer's writers note what they put in place: the file itself (its
// device and inode), its length and the SHA-256 of the bytes they wrote.
// What was written is then had back only through ReadBackWritten: the name
// opened through the layer (no link followed, never waiting), only that
// file, and its bytes found to be the ones written, before anything made of
// them counts. A name that no longer holds them is refused (errno ESTALE)
// and told (NotAsWrittenText); nothing of what it holds is used.
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

namespace kem {

// SHA-256 of bytes given in pieces.
class BytesHash {
public:
    BytesHash();
    ~BytesHash();
    BytesHash(const BytesHash&) = delete;
    BytesHash& operator=(const BytesHash&) = delete;
    void add(const void* data, qsizetype size);
    // The hash of everything added; the object takes nothing more after it.
    QByteArray result();

private:
    void* ctx_;
};

class WrittenFile {
public:
    WrittenFile() = default;
    // The file `st` (the fstat of the descriptor that wrote it) put in place
    // under `path` (a program or host path, as the writer named it; `host`
    // the host path it stood for then), `size` bytes whose SHA-256 is
    // `sha256`.
    WrittenFile(const QString& path, const QString& host, const struct stat& st, qint64 size, const QByteArray& sha256);
    bool made() const { return !sha256_.isEmpty(); }
    // The name as the writer gave it, for what a window tells.
    const QString& path() const { return path_; }
    // The host path it was put in place under, where it is read back.
    const QString& host() const { return host_; }
    qint64 size() const { return size_; }
    // Whether `st` (of a descriptor opened at the name) is the file written,
    // of the length written.
    bool isFile(const struct stat& st) const;
    bool isBytes(const QByteArray& sha256) const { return made() && sha256 == sha256_; }
    // The same file under another name: the one it was renamed to through
    // the layer, or its name as a window shows it (the host path the same).
    WrittenFile underName(const QString& path, const QString& host) const;

private:
    QString path_, host_;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    qint64 size_ = -1;
    QByteArray sha256_;
};

// The file of a descriptor that no one but this user could write so far (a
// file she made 0600 and has not shared yet), its bytes hashed through the
// descriptor, as written under `path` (its host path `host`). Not made
// (errno set) when the descriptor could not be read whole.
WrittenFile WrittenThrough(int fd, const QString& path, const QString& host);

// The check of one read back: the descriptor opened at the name is the file
// written, of its length, and the bytes read from it from its start are the
// bytes written. Every reader of ReadBackWritten goes through it.
class WrittenCheck {
public:
    explicit WrittenCheck(const WrittenFile& file) : file_(file) {}
    // Whether the open descriptor is the file written; errno ESTALE when not.
    bool opened(int fd);
    void read(const char* data, qsizetype size);
    // Whether every byte was read and they are the bytes written; errno
    // ESTALE when not.
    bool whole();

private:
    const WrittenFile& file_;
    BytesHash hash_;
    qint64 read_ = 0;
};

// Reads back a file this station wrote, from the name it was written under,
// in blocks handed to `sink` (none: only looked at) from its start: 0 when
// the name still holds the very file and it holds the bytes written; ESTALE
// when it holds another file or the file is no longer what was written;
// else the errno of the open (ELOOP, EXDEV for a link) or of a read, or the
// errno the sink leaves when it returns false. The blocks handed on before
// a failure are no part of anything: the caller drops what it made of them.
int ReadBackWritten(const WrittenFile& file, const std::function<bool(const char* data, qsizetype size)>& sink);
// The same, the bytes whole (errno set when none).
std::optional<QByteArray> ReadBackWrittenBytes(const WrittenFile& file);

// "הקובץ הוחלף או שונה מאז שהתוכנה כתבה אותו, ולכן לא נעשה בו שימוש:" and
// the path on a line of its own: what a window tells of a read back
// refused as not written.
QString NotAsWrittenText(const QString& path);
// A line break and NotAsWrittenText(path) when the errno is ESTALE, the
// layer's refusal note of the path when it is a link's; empty otherwise.
QString ReadBackRefusalNote(const QString& path, int error);

} // namespace kem
