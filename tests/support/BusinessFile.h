#pragma once
// Test fixture: a business file and tax year on a fresh temporary drive C.
#include <QByteArray>
#include <QString>

#include "support/TempDrive.h"

namespace kem::test {

// Sets the globals of business file `tik` ("0001") and tax year `year`
// (gTikNumber, gTikFolderNumber, gTikStem, gRoot and the path prefixes) and
// creates the file's folder C:\kem_win\<tik>\.
void UseBusinessFile(const QString& tik, int year);

// Closes every record file of the shared globals and zeroes their counts.
void CloseSharedFiles();

// A temporary drive C with a business file on it. Closes the shared record
// files when it is built and again when it goes, so that no open file or
// count passes from one test to the next; sets the month range 1..12, gLoop 0,
// gMakorKind 1, no year opening and no gToday.
class BusinessFile {
public:
    explicit BusinessFile(const QString& tik = QStringLiteral("0001"), int year = 2024);
    ~BusinessFile();
    BusinessFile(const BusinessFile&) = delete;
    BusinessFile& operator=(const BusinessFile&) = delete;

    TempDrive& drive() { return drive_; }
    // gIndPath + ext, the Windows path of one of the year's files ("klt").
    QString path(const QString& ext) const;
    // Raw contents of one of the year's files.
    QByteArray read(const QString& ext) const;
    void write(const QString& ext, const QByteArray& bytes) const;

private:
    TempDrive drive_;
};

} // namespace kem::test
