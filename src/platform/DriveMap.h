#pragma once
// Drive letters and Windows-style paths on the host file system.
//
// The program works with paths such as "C:\kem_win\0001\000124.klt". A drive
// letter maps to a host folder through drives.ini (lines "C=/some/folder") in
// folder kem_win under the generic config location; without the file, drive C
// is <generic data location>/kem_win/c, created on first use. Backslashes
// become slashes and each component is matched case-insensitively against
// what exists, so "Kem_Win.cfg" finds "kem_win.cfg"; a component that does
// not exist yet keeps the spelling given. A folder in drives.ini must be a
// full host path: a relative one (which would follow the folder the program
// was started from) or one starting with "~" is refused, and the refusal is
// kept for the program to tell. ".." never climbs above a drive's folder.
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace kem {

class DriveMap {
public:
    // Loads drives.ini (or the default map) when nothing is loaded yet.
    static void ensureLoaded();
    // Replaces the whole map with the given file (tests, other installs).
    static void loadFrom(const QString& iniPath);
    // Tests: drive C (and only C) is the given host folder.
    static void useRootForTests(const QString& hostFolder);
    static void setDrive(QChar letter, const QString& hostFolder);
    static void clear();

    // Host folder of a drive letter, empty when the letter is not mapped.
    static QString hostFolder(QChar letter);
    static QList<QChar> letters();
    static QString configFile();
    // The folder of this computer's own settings of the program (beside
    // drives.ini), which no other station reaches; for tests, a folder
    // ".local" in the drive's folder given.
    static QString localSettingsFolder();
    // The lines of the last drives.ini read that were refused, each as a
    // message for the user naming the file, the line and why.
    static QStringList loadErrors();
};

// The current drive and folder, as the program sees them ("C", "C:\kem_win\").
// Relative paths resolve against the current folder, "\x" against the
// current drive.
QChar CurrentDrive();
QString CurrentFolder();
void SetCurrentFolder(const QString& winFolder);

// The absolute Windows form of a path: drive letter, backslashes.
QString AbsoluteWinPath(const QString& path);

// Host path of a Windows-style path, resolved component by component
// (case-insensitive). Empty when the drive is not mapped. A path that
// already is a host path (starts with '/') is returned with its backslashes
// as slashes: the program joins names to a folder with "\".
QString HostPath(const QString& path);

// True when a folder between a drive's folder and the file a program path
// names is a symbolic link. The drive's folder, and whatever leads to it,
// is the drive map's and trusted (a mount, a linked folder); below it the
// program's folders are folders of their own, so that a file reached
// through its business file's folder is that business file's. False for a
// host path and for a drive that is not mapped.
bool PathGoesThroughFolderLink(const QString& path);

// The last component of a path, either style.
QString PathFileName(const QString& path);

// True when a path component from outside is safe to join: not empty, no
// "..", no separator, no drive.
bool IsSafePathComponent(const QString& component);

} // namespace kem
