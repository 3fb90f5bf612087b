/*
 * Translates Windows-style paths into host paths, using one process-wide state that holds the
 * drive map, the current folder and the messages for refused lines. The map is read lazily: its
 * queries and setDrive call ensureLoaded first. HostPath makes a path absolute with
 * AbsoluteWinPath, looks up the letter's folder, then walks the remaining components against the
 * disk. PathGoesThroughFolderLink builds on that result and checks the folders in between.
 */
#include "platform/DriveMap.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QTextStream>

namespace kem {
namespace {

// An empty map can be a valid loaded one (after clear, or an ini with no usable line), so loaded
// is kept apart from it.
struct State {
    bool loaded = false;
    QMap<QChar, QString> drives;
    QStringList errors;
    // Kept absolute and ending in a backslash, which SetCurrentFolder ensures; CurrentDrive relies
    // on the letter coming first.
    QString currentFolder = QStringLiteral("C:\\kem_win\\");
    QString localFolder; // empty: the one beside drives.ini
};

State& state() {
    static State s;
    return s;
}

// Map keys are upper case, so a letter must pass through here before it is inserted or looked up.
QChar norm(QChar c) { return c.toUpper(); }

} // namespace

QString DriveMap::configFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kem_win/drives.ini");
}

QString DriveMap::localSettingsFolder() {
    return state().localFolder.isEmpty()
               ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/kem_win")
               : state().localFolder;
}

void DriveMap::ensureLoaded() {
    if (state().loaded) return;
    const QString ini = configFile();
    if (QFileInfo::exists(ini)) {
        loadFrom(ini);
        return;
    }
    const QString c = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                      QStringLiteral("/kem_win/c");
    QDir().mkpath(c);
    state().drives.clear();
    state().drives.insert(QChar('C'), c);
    state().loaded = true;
}

// A file that cannot be opened leaves an empty map that still counts as loaded, without falling
// back to the default drive C.
void DriveMap::loadFrom(const QString& iniPath) {
    State& s = state();
    s.drives.clear();
    s.errors.clear();
    s.loaded = true;
    QFile f(iniPath);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QTextStream in(&f);
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';')) continue;
        const qsizetype eq = line.indexOf('=');
        // Skips a line without "=" (-1) and one with nothing before it (0). Only the first "="
        // splits: "C=/a=b" maps C to "/a=b".
        if (eq < 1) continue;
        const QString key = line.left(eq).trimmed();
        if (key.size() != 1 || !key[0].isLetter()) continue;
        const QString folder = line.mid(eq + 1).trimmed();
        if (folder.isEmpty()) continue;
        if (!folder.startsWith('/')) {
            const QString why = folder.startsWith('~')
                                    ? QStringLiteral("הסימן ~ אינו מתקבל בתיקיה של כונן: יש לרשום את הנתיב המלא")
                                    : QStringLiteral("התיקיה של כונן חייבת להיות נתיב מלא, המתחיל בסימן /");
            s.errors.append(QStringLiteral("שורה ") + QString::number(lineNumber) + QStringLiteral(" בקובץ הכוננים ") +
                            iniPath + QStringLiteral(" לא הופעלה:\n") + line + QStringLiteral("\n") + why);
            continue;
        }
        // A later line for the same letter replaces the earlier one, while a refused line leaves
        // it standing. cleanPath drops a trailing slash ("/srv/kem/" becomes "/srv/kem"), so
        // HostPath can append "/" and a name.
        s.drives.insert(norm(key[0]), QDir::cleanPath(folder));
    }
    if (s.drives.contains(QChar('C'))) QDir().mkpath(s.drives.value(QChar('C')));
}

void DriveMap::useRootForTests(const QString& hostFolder) {
    State& s = state();
    s.drives.clear();
    s.errors.clear();
    s.drives.insert(QChar('C'), QDir::cleanPath(hostFolder));
    s.loaded = true;
    s.currentFolder = QStringLiteral("C:\\kem_win\\");
    // Stays set for the rest of the process: neither loadFrom nor clear resets it.
    s.localFolder = QDir::cleanPath(hostFolder) + QStringLiteral("/.local");
}

void DriveMap::setDrive(QChar letter, const QString& hostFolder) {
    // Loading has to come first, or a later lazy load would clear the drive set here.
    ensureLoaded();
    state().drives.insert(norm(letter), QDir::cleanPath(hostFolder));
}

void DriveMap::clear() {
    state().drives.clear();
    // Marked as loaded so that the next query sees the empty map instead of reading drives.ini
    // again.
    state().loaded = true;
}

QString DriveMap::hostFolder(QChar letter) {
    ensureLoaded();
    return state().drives.value(norm(letter));
}

QStringList DriveMap::loadErrors() {
    ensureLoaded();
    return state().errors;
}

QList<QChar> DriveMap::letters() {
    ensureLoaded();
    return state().drives.keys();
}

QChar CurrentDrive() { return state().currentFolder.isEmpty() ? QChar('C') : norm(state().currentFolder[0]); }

QString CurrentFolder() { return state().currentFolder; }

// A relative name is resolved against the folder being left: "data" in "C:\kem_win\" gives
// "C:\kem_win\data\". Whether the folder exists is not checked.
void SetCurrentFolder(const QString& winFolder) {
    QString f = AbsoluteWinPath(winFolder);
    if (!f.endsWith('\\')) f += '\\';
    state().currentFolder = f;
}

// There is no current folder per drive, so "d:x" becomes "D:\x". "." and ".." are left in place
// for HostPath to resolve.
QString AbsoluteWinPath(const QString& path) {
    QString p = path;
    p.replace('/', '\\');
    if (p.size() >= 2 && p[1] == ':' && p[0].isLetter()) {
        QString rest = p.mid(2);
        if (!rest.startsWith('\\')) rest = QStringLiteral("\\") + rest;
        return QString(norm(p[0])) + ':' + rest;
    }
    if (p.startsWith('\\')) return QString(CurrentDrive()) + ':' + p;
    QString cur = state().currentFolder;
    if (!cur.endsWith('\\')) cur += '\\';
    return cur + p;
}

QString HostPath(const QString& path) {
    // A host path joined to a program's name with "\" (a folder of the
    // user's settings and a file in it) names that file, as on a drive.
    if (path.startsWith('/')) return QString(path).replace(u'\\', u'/');
    const QString win = AbsoluteWinPath(path);
    QString host = DriveMap::hostFolder(win[0]);
    if (host.isEmpty()) return QString();
    // mid(3) drops the "C:\" that AbsoluteWinPath guarantees.
    const QStringList parts = win.mid(3).split('\\', Qt::SkipEmptyParts);
    // Tells whether the path walked so far is on disk; once it is false, later components are
    // appended as spelled, without listing folders.
    bool exists = QFileInfo(host).isDir();
    // The folders walked so far, the drive's own first: ".." stops there.
    QStringList walked{host};
    for (const QString& part : parts) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (walked.size() > 1) walked.removeLast();
            host = walked.last();
            exists = QFileInfo(host).isDir();
            continue;
        }
        QString next = host + '/' + part;
        // The exact spelling wins and saves a listing; otherwise the first entry equal without
        // regard to case is taken. With "Data" on disk, "DATA" becomes "Data".
        if (exists && !QFileInfo::exists(next)) {
            const QStringList entries = QDir(host).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& e : entries)
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    next = host + '/' + e;
                    break;
                }
            exists = QFileInfo::exists(next);
        }
        host = next;
        walked.append(host);
    }
    return host;
}

bool PathGoesThroughFolderLink(const QString& path) {
    if (path.startsWith('/')) return false;
    const QString win = AbsoluteWinPath(path);
    const QString drive = DriveMap::hostFolder(win[0]);
    const QString host = HostPath(path);
    if (drive.isEmpty() || !host.startsWith(drive + u'/')) return false;
    const QStringList parts = host.mid(drive.size() + 1).split(u'/', Qt::SkipEmptyParts);
    QString folder = drive;
    // Stops before the last component: for "C:\a\b\f.klt" it examines a and b, not f.klt. lstat is
    // needed because stat would report the link's target.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        folder += u'/' + parts[i];
        struct stat st {};
        if (::lstat(QFile::encodeName(folder).constData(), &st) != 0) return false; // not there: nothing to follow
        if (S_ISLNK(st.st_mode)) return true;
    }
    return false;
}

QString PathFileName(const QString& path) {
    // Without a separator lastIndexOf gives -1, so mid(0) returns the whole path; a path ending in
    // a separator gives an empty name.
    const qsizetype i = std::max(path.lastIndexOf('\\'), path.lastIndexOf('/'));
    return path.mid(i + 1);
}

bool IsSafePathComponent(const QString& c) {
    if (c.isEmpty() || c == QLatin1String(".") || c == QLatin1String("..")) return false;
    // Backslash counts on any host because HostPath turns it into a slash, and a colon because
    // AbsoluteWinPath would read "D:x" as a drive.
    if (c.contains('/') || c.contains('\\') || c.contains(':') || c.contains(QChar(0))) return false;
    return true;
}

} // namespace kem
