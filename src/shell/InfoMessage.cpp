/*
 * Builds and shows a message about the current folder, the dates of three files and the operating
 * system. ShowInfoMessage gathers the values into one structure, and InfoMessageText turns that
 * structure into text without touching the disk. A file that is not there travels as an empty
 * optional and becomes a fixed phrase only when the text is built.
 */
#include "shell/InfoMessage.h"

#include <QCoreApplication>

#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kUnderline = QString(25, QLatin1Char('=')) + QString(10, QLatin1Char(' '));

QString Heading(const QString& title) { return title + kCrLf + kUnderline + kCrLf; }

// An invalid time is treated like a missing file, so the line never ends in an empty date.
QString FileTimeText(const std::optional<QDateTime>& when) {
    return when && when->isValid() ? GeneralDateText(*when) : kInfoFileMissing;
}

std::optional<QDateTime> FileTime(const QString& path) {
    if (!FileExists(path)) return std::nullopt;
    return FileLastModified(path);
}

} // namespace

QString GeneralDateText(const QDateTime& when) {
    if (!when.isValid()) return {};
    const QString date = ScreenFromDate(when.date());
    const QTime t = when.time();
    // Milliseconds are ignored, so half a second past midnight still gives the date alone, while
    // 09:05:07 is added in full.
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0) return date;
    return date + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
}

QString InfoMessageText(const InfoMessageInputs& in) {
    const QString folder = in.currentFolder;
    QString text;
    text += Heading(QStringLiteral("         1. כונן וספריה נוכחית"));
    // Relies on a path that starts with a drive, a colon and a backslash: "C:\KEM_WIN\TT01" splits
    // into "C" and "KEM_WIN\TT01". At the root "C:\" the folder part is empty.
    text += QStringLiteral("1.1  הינך נמצא בכונן ") + folder.left(1).toUpper() + QLatin1Char(' ') +
            QStringLiteral("בספריה ") + folder.mid(3).toUpper() + kCrLf + kCrLf;
    text += Heading(QStringLiteral("       2. מידע בקשר לתוכנה"));
    text += QStringLiteral("2.1  התוכנה מעודכנת לתאריך ") + FileTimeText(in.programTime) + kCrLf + kCrLf;
    text += QStringLiteral("2.2  טופס 6111 שפורסם ע'י מס הכנסה מעודכן לתאריך ") + FileTimeText(in.form6111Time) +
            kCrLf + kCrLf;
    text += QStringLiteral("2.3  נייר הפירמה של המשרד מעודכן לתאריך ") + FileTimeText(in.letterheadTime) + kCrLf +
            kCrLf;
    text += Heading(QStringLiteral("       3. מערכת ההפעלה של המחשב"));
    text += QStringLiteral("3.1  מערכת ההפעלה של מחשב זה הינה ") + in.windowsVersion + kCrLf + kCrLf;
    text += QStringLiteral("3.2  ספרית החלונות של מחשב זה הינה ") + in.windowsFolder + kCrLf + kCrLf;
    text += QStringLiteral("3.3  ספרית ה SYSTEM של מחשב זה הינה ") + in.systemFolder + kCrLf + kCrLf;
    return text;
}

void ShowInfoMessage() {
    InfoMessageInputs in;
    // The current folder without its closing backslash, except at a root.
    in.currentFolder = CurrentFolder();
    // The length test spares a root such as "C:\", whose backslash belongs to the path.
    if (in.currentFolder.size() > 3 && in.currentFolder.endsWith(QLatin1Char('\\'))) in.currentFolder.chop(1);
    // The program file is the running executable.
    in.programTime = FileTime(QCoreApplication::applicationFilePath());
    // This path and the next start at a root but name no drive letter.
    in.form6111Time = FileTime(QStringLiteral("\\kem_win\\6111.pdf"));
    in.letterheadTime = FileTime(QStringLiteral("\\kem_win\\lgokem.lgo"));
    in.windowsVersion = WindowsVersionName();
    in.windowsFolder = kInfoNoWindowsFolder;
    in.systemFolder = kInfoNoWindowsFolder;

    MsgBoxRequest box;
    box.text = InfoMessageText(in);
    box.title = ProgramTitle();
    box.buttons = MsgButtons::Ok;
    ShowMsgBox(box);
}

} // namespace kem
