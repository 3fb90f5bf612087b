#pragma once
// File errors with the runtime error numbers that callers test for.
#include <stdexcept>

#include <QString>

namespace kem {

enum FileErrorNumber : int {
    kErrNone = 0,
    kErrBadFileName = 52,
    kErrFileNotFound = 53,
    kErrFileAlreadyOpen = 55,
    kErrDeviceIo = 57,
    kErrFileExists = 58,
    kErrDiskFull = 61,
    kErrBadRecordNumber = 63, // also: a file of more records than a count can hold
    kErrPermissionDenied = 70, // also: the file is locked by another opener
    kErrPathFileAccess = 75,
    kErrPathNotFound = 76,
};

// The error number of an errno value.
int FileErrorFromErrno(int err);

class FileError : public std::runtime_error {
public:
    FileError(int number, const QString& path);
    int number() const { return number_; }
    const QString& path() const { return path_; }

private:
    int number_;
    QString path_;
};

} // namespace kem
