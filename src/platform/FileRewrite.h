#pragma once
// Crash-safe replacement of a whole file: the new contents go to a temporary
// file, which is flushed to disk and then renamed over the original. A crash
// or an error before commit() leaves the original whole.
//
// A RecordFile open on the original still sees the old contents after the
// commit: close and reopen it.
#include <QByteArray>
#include <QString>

namespace kem {

class FileRewrite {
public:
    // target: the file to replace; temp: the temporary file (for example
    // "tmp.klt" in the working folder). Both Windows-style or host paths.
    FileRewrite(const QString& target, const QString& temp);
    ~FileRewrite(); // removes the temporary file when not committed
    FileRewrite(const FileRewrite&) = delete;
    FileRewrite& operator=(const FileRewrite&) = delete;

    void write(const void* data, qsizetype size);
    void write(const QByteArray& data) { write(data.constData(), data.size()); }
    qint64 written() const { return written_; }
    // Flushes and renames over the target. Throws FileError.
    void commit();

private:
    QString target_, temp_;
    int fd_ = -1;
    qint64 written_ = 0;
    bool committed_ = false;
};

// Writes a whole file crash-safely through a temporary beside it.
void WriteFileAtomically(const QString& path, const QByteArray& data);

} // namespace kem
