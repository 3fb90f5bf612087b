/*
 * Looks up an update kind by its word and works out from the entry its window caption and the
 * command file it runs, if any. Beside that table stand the steps that do the work: reading the
 * first item of a text, copying a file over another, and starting a command file in the package
 * folder. Failures come back as an UpdateError with a number and a message, and an empty optional
 * means success. The replaceable starter is the one piece of changeable state shared between
 * calls.
 */
#include "updater/UpdatePackage.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "platform/RegularFile.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/cp1255.h"

namespace kem {
namespace {

// FindUpdateKind compares the whole word, case included, so "kem" does not catch "ravkkem" and the
// order of rows is free while the words differ. A null caption means the general updater caption.
const UpdateKindInfo kKinds[] = {
    {"iheshkab", "עדכון תוכנה חדצידית והפקת חש/קבלות", UpdateWay::ChosenDriveWithNames, "kem_win"},
    {"openshana_heshkab", "פתיחת שנה בתוכנת תבלית הנה'ח חד צידית + הפקת חש/קב", UpdateWay::ChosenDriveWithNames,
     "kem_win"},
    {"logokemwin_tik", "עדכון לוגו בתוכנת חשבוניות/קבלות לתיק במערכת שמספרו ", UpdateWay::ChosenDriveWithNames,
     "kem_win"},
    {"mashachnasa", "עדכון קבצים לצורך טפסי מס הכנסה", UpdateWay::ChosenDrive, "kem_win"},
    {"kem", "עדכון תוכנת תבלית להפקת חש'/קב'", UpdateWay::AllDrives, "kem"},
    {"ravkkem", "עדכון תוכנת תבלית הנה'ח חד צידית כולל הפקת חש'/קב'", UpdateWay::AllDrives, "ravk"},
    {"ravk", nullptr, UpdateWay::AllDrives, "ravk"},
    {"msinet", "עדכון קובץ מערכת MSINET.OCX", UpdateWay::SystemFiles, nullptr},
    {"scrrun", "עדכון קובץ מערכת SCRRUN.DLL", UpdateWay::SystemFiles, nullptr},
    {"sysinfo", "עדכון קובץ מערכת SysInfo.OCX", UpdateWay::SystemFiles, nullptr},
};
// Static like the table, so the reference FindUpdateKind returns stays valid for an unknown word
// too.
const UpdateKindInfo kOutside{"", nullptr, UpdateWay::Outside, nullptr};

// Empty until SetCommandStarter fills it; while empty, StartCommandFile uses the shell.
CommandStarter& Starter() {
    static CommandStarter starter;
    return starter;
}

UpdateError ErrorOf(const QFileDevice& file, const QString& name) {
    if (file.error() == QFileDevice::PermissionsError)
        return {70, QStringLiteral("הגישה לקובץ נדחתה: ") + name};
    return {75, QStringLiteral("שגיאה בגישה לקובץ: ") + name};
}

// The shell gets the bare file name, which resolves because the package folder is its working
// directory. An empty result means the shell was started, and with wait also that it has ended.
std::optional<UpdateError> StartWithShell(const QString& packageFolder, const QString& file, const QString& argument,
                                          bool wait) {
    const QString script = QDir(packageFolder).filePath(file);
    if (!QFileInfo(script).isFile()) return UpdateError{53, QStringLiteral("הקובץ לא נמצא: ") + file};
    const QStringList args{file, argument};
    if (!wait) {
        if (QProcess::startDetached(QStringLiteral("/bin/sh"), args, packageFolder)) return std::nullopt;
        return UpdateError{75, QStringLiteral("לא ניתן להפעיל את קובץ הפקודות ") + file};
    }
    QProcess p;
    p.setWorkingDirectory(packageFolder);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("/bin/sh"), args);
    if (!p.waitForStarted()) return UpdateError{75, QStringLiteral("לא ניתן להפעיל את קובץ הפקודות ") + file};
    // Alternates up to 50 ms of event handling with up to 50 ms of waiting, so the windows stay
    // responsive while the script runs. Handlers can therefore run before this call returns.
    while (p.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        p.waitForFinished(50);
    }
    return std::nullopt;
}

} // namespace

const UpdateKindInfo& FindUpdateKind(const QString& kind) {
    for (const UpdateKindInfo& k : kKinds)
        if (kind == QLatin1String(k.word)) return k;
    return kOutside;
}

// Leading spaces and tabs are skipped. A quoted item keeps its commas and inner spaces: "a, b",c
// gives a, b. Without a closing quote the rest of the text is taken. An unquoted item ends at a
// comma or line end and is trimmed: abc ,d gives abc. Empty input gives an empty string.
QString FirstSequentialItem(const QByteArray& bytes) {
    const QString text = FromCp1255(bytes);
    int i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    if (i < text.size() && text[i] == u'"') {
        const int end = text.indexOf(u'"', i + 1);
        return text.mid(i + 1, end < 0 ? -1 : end - i - 1);
    }
    int end = i;
    while (end < text.size() && text[end] != u',' && text[end] != u'\r' && text[end] != u'\n') ++end;
    return text.mid(i, end - i).trimmed();
}

QString UpdateCaption(const QString& kind, const QString& logoTik) {
    const UpdateKindInfo& k = FindUpdateKind(kind);
    if (!k.caption) return QString::fromUtf8(kUpdaterCaption);
    QString caption = QString::fromUtf8(k.caption);
    // The table's caption ends in a space, so the number can follow directly.
    if (kind == QLatin1String("logokemwin_tik")) caption += logoTik;
    return caption;
}

const char* CommandFileOf(const UpdateKindInfo& kind) {
    switch (kind.way) {
    case UpdateWay::ChosenDriveWithNames:
    case UpdateWay::ChosenDrive:
        // The letterhead kind only copies a file.
        return QLatin1String(kind.word) == QLatin1String("logokemwin_tik") ? nullptr : kChosenDriveCommand;
    case UpdateWay::AllDrives:
        return kAllDrivesCommand;
    default:
        return nullptr;
    }
}

std::optional<UpdateError> CopyReplacing(const QString& fromHost, const QString& to) {
    const QString name = QFileInfo(fromHost).fileName();
    const QString toHost = HostPath(to);
    const QString toName = QFileInfo(toHost).fileName();
    QFile in;
    if (!QFileInfo(fromHost).isFile()) return UpdateError{53, QStringLiteral("הקובץ לא נמצא: ") + name};
    if (toHost.isEmpty() || !QFileInfo(QFileInfo(toHost).path()).isDir())
        return UpdateError{76, QStringLiteral("התיקיה לא נמצאה: ") + QFileInfo(toHost).path()};
    // errno is tested straight after the open, before another call can change it.
    if (!OpenRegularFileForReading(in, fromHost))
        return errno == EACCES || errno == EPERM ? UpdateError{70, QStringLiteral("הגישה לקובץ נדחתה: ") + name}
                                                 : UpdateError{75, QStringLiteral("שגיאה בגישה לקובץ: ") + name};
    // A new file takes the source's permissions; one there keeps its own.
    // Whatever lies under the name is replaced, never written through: a
    // link there is not followed.
    struct stat st {};
    const bool existed = ::lstat(QFile::encodeName(toHost).constData(), &st) == 0 && S_ISREG(st.st_mode);
    struct stat from {};
    // For a new file, st_mode 0100644 & 07777 leaves 0644, dropping the file type bits. A link at
    // the target is not a regular file, so it counts as new here.
    const int mode = !existed && ::fstat(in.handle(), &from) == 0 ? int(from.st_mode & 07777) : FileRewrite::kKeepMode;
    try {
        FileRewrite out(to, QString(), mode);
        QByteArray block;
        while (!(block = in.read(1 << 20)).isEmpty()) out.write(block);
        // An empty block ends the loop both at the end of the file and on a read error; checking
        // before commit keeps a partial copy from being committed.
        if (in.error() != QFileDevice::NoError) return ErrorOf(in, name);
        out.commit();
    } catch (const FileError& e) {
        if (e.number() == kErrPermissionDenied) return UpdateError{70, QStringLiteral("הגישה לקובץ נדחתה: ") + toName};
        return UpdateError{75, QStringLiteral("שגיאה בגישה לקובץ: ") + toName};
    }
    return std::nullopt;
}

void SetCommandStarter(CommandStarter starter) { Starter() = std::move(starter); }

std::optional<UpdateError> StartCommandFile(const QString& packageFolder, const QString& file, const QString& argument,
                                            bool wait) {
    if (Starter()) return Starter()(packageFolder, file, argument, wait);
    return StartWithShell(packageFolder, file, argument, wait);
}

} // namespace kem
