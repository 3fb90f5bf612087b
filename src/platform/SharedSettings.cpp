#include "platform/SharedSettings.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/RegularFile.h"

namespace kem {
namespace {

// Settings files are small: anything larger is not one.
constexpr qint64 kMaxSettingsBytes = 1 << 20;

// Reads the host file under its own name; false when something lies there
// that is not read (see read()), true with nothing for a missing file.
bool ReadUnlinked(const QString& path, QByteArray& out) {
    out.clear();
    const QString host = HostPath(path);
    if (host.isEmpty()) return true;
    // Beneath the data root no link is followed on the way or at the name;
    // outside it (the station's own settings) none at the name.
    const int fd = OpenChecked(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT;
    QFile f;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxSettingsBytes ||
        !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out = f.read(kMaxSettingsBytes + 1);
    return f.error() == QFileDevice::NoError && out.size() <= kMaxSettingsBytes;
}

// Whether a line of a settings file holds a value QSettings would decode
// rather than take as text: an element of the value (the whole of it, or a
// part between commas) that begins with "@" and a type ("@Variant(...)",
// "@ByteArray(...)"), or with an escape that may stand for the "@". Such a
// value sizes what is made by a length it names. The program writes only
// text, where QSettings doubles a leading "@".
bool HoldsEncodedValue(const QByteArray& line) {
    const QByteArray t = line.trimmed();
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('#') || t.startsWith('[')) return false;
    const qsizetype eq = t.indexOf('=');
    const QByteArray value = eq < 0 ? t : t.mid(eq + 1);
    bool quoted = false, atStart = true;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const char next = i + 1 < value.size() ? value[i + 1] : '\0';
        if (atStart) {
            if (c == ' ' || c == '\t') continue;
            if (c == '"') {
                quoted = !quoted;
                continue;
            }
            if (c == '@' && next != '@') return true;
            if (c == '\\' && (next == 'x' || next == 'X' || (next >= '0' && next <= '7'))) return true;
            atStart = false;
        }
        if (c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            atStart = true;
        }
    }
    return false;
}

} // namespace

SharedSettingsFile::SharedSettingsFile(const QString& path) : path_(path) {
    QByteArray text;
    read_ = ReadUnlinked(path, text);
    if (!read_) text.clear();
    // A value that is not text is not read: its line is left out of what
    // QSettings is given, and the file is told as not read.
    if (text.contains('@') || text.contains('\\')) {
        QList<QByteArray> lines = text.split('\n');
        const qsizetype before = lines.size();
        lines.removeIf(HoldsEncodedValue);
        if (lines.size() != before) {
            read_ = false;
            text = lines.join('\n');
        }
    }
    // The settings are read from a private copy: with none to be made (a
    // temporary folder that cannot be written) the file is not read, never
    // taken for an empty one.
    const QString copy = dir_.isValid() ? dir_.filePath(QStringLiteral("settings.ini")) : QString();
    if (!copy.isEmpty()) {
        QFile f(copy);
        copied_ = f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.flush();
        f.close();
        copied_ = copied_ && f.error() == QFileDevice::NoError;
    }
    if (!copied_) read_ = false;
    settings_ = std::make_unique<QSettings>(copy, QSettings::IniFormat);
}

SharedSettingsFile::~SharedSettingsFile() = default;

void SharedSettingsFile::save(int mode) {
    // Settings whose private copy was never made whole are not written back
    // over the file: what it holds would be lost.
    if (!copied_) throw FileError(kErrDeviceIo, path_);
    settings_->sync();
    if (settings_->status() != QSettings::NoError || !dir_.isValid()) throw FileError(kErrDeviceIo, path_);
    QFile f(settings_->fileName());
    QByteArray text;
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly)) throw FileError(kErrDeviceIo, path_);
        text = f.readAll();
        if (f.error() != QFileDevice::NoError) throw FileError(kErrDeviceIo, path_);
    }
    WriteFileAtomically(path_, text, mode);
}

QVariant SharedSetting(const QString& path, const QString& key, const QVariant& defaultValue) {
    SharedSettingsFile f(path);
    return f.settings().value(key, defaultValue);
}

bool PathLiesInside(const QString& path, const QString& hostFolder) {
    const QString root = QFileInfo(hostFolder).canonicalFilePath();
    if (root.isEmpty() || path.trimmed().isEmpty()) return false;
    const QString host = HostPath(path);
    if (host.isEmpty() || !host.startsWith(u'/')) return false;
    QStringList rest;
    QString at = QDir::cleanPath(host);
    for (const QString& part : host.split(u'/', Qt::SkipEmptyParts))
        if (part == QLatin1String("..")) return false;
    while (!QFileInfo::exists(at)) {
        const QFileInfo info(at);
        if (info.isSymLink()) return false; // a link to nowhere: where it leads is not known

        if (info.path() == at) return false;
        rest.prepend(info.fileName());
        at = info.path();
    }
    QString real = QFileInfo(at).canonicalFilePath();
    if (real.isEmpty()) return false;
    for (const QString& part : rest) real += u'/' + part;
    return real == root || real.startsWith(root == QLatin1String("/") ? root : root + u'/');
}

StoredName SharedSettingsFile::storedName(const QString& key) {
    // A name with commas in it reads back as a list.
    const QVariant value = settings_->value(key);
    const QString text =
        value.typeId() == QMetaType::QStringList ? value.toStringList().join(QChar(',')) : value.toString();
    return StoredName(text.trimmed());
}

StoredName SharedNameSetting(const QString& path, const QString& key) {
    SharedSettingsFile f(path);
    return f.storedName(key);
}

} // namespace kem
