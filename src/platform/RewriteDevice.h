#pragma once
// A device for a library that writes a whole file by itself (QPdfWriter,
// QImageWriter, QTextDocumentWriter): what it writes goes into a file of its
// own that the program makes exclusively beneath the target's folder, the
// folder checked once (FileRewrite), and is put in place of the target by
// commit(). Nothing is ever written into what lies under the target's name:
// a link there, or a folder on the way swapped for one, is never followed.
#include <QIODevice>

#include "platform/FileRewrite.h"

namespace kem {

class RewriteDevice : public QIODevice {
public:
    // target: a program or host path. Opened for writing; throws FileError
    // as FileRewrite does (the folder refused or missing, the file not made).
    explicit RewriteDevice(const QString& target, int mode = FileRewrite::kKeepMode,
                           int group = FileRewrite::kKeepGroup);
    ~RewriteDevice() override; // not committed: the new file is removed
    bool isSequential() const override { return true; }
    // Flushes and puts the file in place (FileRewrite::commit); throws its
    // FileError, or the error of a write that failed before. What it put in
    // place.
    WrittenFile commit();
    // The file error (FileErrorNumber) of a write that failed; 0 when none.
    int writeError() const { return error_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    QString name_;
    FileRewrite rewrite_;
    int error_ = 0;
};

} // namespace kem
