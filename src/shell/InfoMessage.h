#pragma once
// The information message of the menu "שונות": the current drive and folder,
// the dates of the program file, of the published form-6111 table and of the
// office letterhead, and the operating system.
#include <optional>

#include <QDateTime>
#include <QString>

namespace kem {

struct InfoMessageInputs {
    // The current folder as the program shows it: "C:\KEM_WIN\TT01", "C:\".
    QString currentFolder;
    // Last-modified times; empty when the file is not there.
    std::optional<QDateTime> programTime;
    std::optional<QDateTime> form6111Time;
    std::optional<QDateTime> letterheadTime;
    QString windowsVersion;
    QString windowsFolder;
    QString systemFolder;
};

// Shown in place of a date when the file is not there.
inline const QString kInfoFileMissing = QStringLiteral("הקובץ לא נמצא");
// Shown in place of the Windows folders, which this computer does not have.
inline const QString kInfoNoWindowsFolder = QStringLiteral("אין במחשב זה");

// A date and time in the general date format: "dd/mm/yyyy", then a blank and
// "hh:mm:ss" unless the time is midnight. Empty for an invalid value.
QString GeneralDateText(const QDateTime& when);

// The text of the message, lines joined by CR LF.
QString InfoMessageText(const InfoMessageInputs& in);

// Gathers the inputs and shows the message (OK, the program's title).
void ShowInfoMessage();

} // namespace kem
