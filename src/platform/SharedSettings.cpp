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

// One line of a settings file as QSettings takes the file apart: where it
// starts, how long it is, and where its first "=" outside quotes stands (-1:
// none). A line ends at a CR or an LF outside quotes that no backslash
// escapes (a lone CR ends it as an LF does), or at a ";" outside quotes,
// which begins a comment to the end of that row; blanks and line ends before
// it are passed over, and so are the rows of comments that begin with ";".
struct IniLine {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;
};

QList<IniLine> IniLines(const QByteArray& text) {
    QList<IniLine> lines;
    const qsizetype n = text.size();
    qsizetype at = 0;
    while (at < n) {
        IniLine line;
        line.start = at;
        while (line.start < n && (text[line.start] == ' ' || text[line.start] == '\t' || text[line.start] == '\n' ||
                                  text[line.start] == '\r'))
            ++line.start;
        bool quoted = false;
        qsizetype i = line.start;
        for (; i < n; ++i) {
            const char c = text[i];
            if (c == '=') {
                if (!quoted && line.equals < 0) line.equals = i;
            } else if (c == '\n' || c == '\r') {
                if (i == line.start) ++line.start;
                else if (!quoted) break;
            } else if (c == '\\') {
                // The next character is taken as it is, a line end too
                // (with the other half of a CR LF or LF CR pair).
                if (++i < n && i + 1 < n &&
                    ((text[i] == '\n' && text[i + 1] == '\r') || (text[i] == '\r' && text[i + 1] == '\n')))
                    ++i;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == ';') {
                if (i == line.start) {
                    while (i + 1 < n && text[i + 1] != '\n' && text[i + 1] != '\r') ++i;
                    line.start = i + 1;
                } else if (!quoted) {
                    break;
                }
            }
        }
        line.length = i - line.start;
        at = i;
        if (line.length > 0) lines.append(line);
        // A ";" that ended a line begins a comment: the next turn passes
        // over it, as a line of its own.
        if (at < n && text[at] == ';') {
            while (at < n && text[at] != '\n' && text[at] != '\r') ++at;
        }
    }
    return lines;
}

// The escapes that stand for one character other than "@".
bool PlainEscape(char c) {
    switch (c) {
    case 'a': case 'b': case 'f': case 'n': case 'r': case 't': case 'v': case '"': case '?': case '\'': case '\\':
        return true;
    default:
        return false;
    }
}

// Whether the value of a line (from after its "=" to its end) holds a value
// QSettings would decode rather than take as text: an element of it (the
// whole value, or a part between commas outside quotes) whose text begins
// with "@" and anything but a second "@" ("@Variant(...)", "@ByteArray(...)"),
// or begins with an escape that may stand for the "@" or for nothing before
// it. Such a value sizes what is made by a length it names. The program
// writes only text, where QSettings doubles a leading "@".
bool HoldsEncodedValue(const QByteArray& text, qsizetype from, qsizetype to) {
    bool quoted = false, atStart = true;
    for (qsizetype i = from; i < to; ++i) {
        const char c = text[i];
        const char next = i + 1 < to ? text[i + 1] : '\0';
        if (c == '\\') {
            if (atStart && !PlainEscape(next)) return true;
            atStart = false;
            ++i;
        } else if (c == '"') {
            quoted = !quoted;  // the quotes themselves are no part of the text
        } else if (c == ',' && !quoted) {
            atStart = true;
        } else if (atStart && !(!quoted && (c == ' ' || c == '\t'))) {
            if (c == '@' && next != '@') return true;
            atStart = false;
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
    // QSettings is handed only the lines judged, each as it stood, one to a
    // row: what it reads is what was looked at, however the file's rows end.
    if (text.contains('@') || text.contains('\\')) {
        QByteArray kept;
        for (const IniLine& line : IniLines(text)) {
            const bool section = text[line.start] == '[';
            if (!section && line.equals >= 0 && HoldsEncodedValue(text, line.equals + 1, line.start + line.length)) {
                read_ = false;
                continue;
            }
            if (!kept.isEmpty()) kept += '\n';
            kept += text.mid(line.start, line.length);
        }
        text = kept;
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
