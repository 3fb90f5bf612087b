#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
#include "platform/cp1255.h"

namespace kem {

bool FileExists(const QString& path) {
    const QFileInfo fi(HostPath(path));
    return fi.exists() && fi.isFile();
}

bool FolderExists(const QString& path) {
    const QString h = HostPath(path);
    return !h.isEmpty() && QFileInfo(h).isDir();
}

qint64 FileSize(const QString& path) {
    const QFileInfo fi(HostPath(path));
    return fi.exists() && fi.isFile() ? fi.size() : -1;
}

QDateTime FileLastModified(const QString& path) { return QFileInfo(HostPath(path)).lastModified(); }

bool CreateFolder(const QString& path) {
    const QString h = HostPath(path);
    return !h.isEmpty() && QDir().mkpath(h);
}

bool CopyFileTo(const QString& from, const QString& to, bool overwrite) {
    const QString src = HostPath(from);
    const QString dst = HostPath(to);
    if (src.isEmpty() || dst.isEmpty() || !QFileInfo(src).isFile()) return false;
    if (QFileInfo::exists(dst) && !overwrite) return false;
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly)) return false;
    try {
        WriteFileAtomically(dst, in.readAll());
    } catch (...) {
        return false;
    }
    return true;
}

bool DeleteFile(const QString& path) {
    const QString h = HostPath(path);
    return !h.isEmpty() && QFile::remove(h);
}

QStringList ListFiles(const QString& folder, const QString& pattern) {
    const QString h = HostPath(folder);
    if (h.isEmpty()) return {};
    QDir d(h);
    d.setNameFilters({pattern});
    d.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    d.setSorting(QDir::Name | QDir::IgnoreCase);
    return d.entryList();
}

QStringList ListFolders(const QString& folder) {
    const QString h = HostPath(folder);
    if (h.isEmpty()) return {};
    return QDir(h).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

QStringList ReadCp1255Lines(const QString& path) {
    QFile f(HostPath(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = FromCp1255(f.readAll());
    text.remove(QChar('\r'));
    QStringList lines = text.split(QChar('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

} // namespace kem
