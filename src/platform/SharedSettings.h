#pragma once
// A settings file (INI, in QSettings' format) of a folder that other users
// of the computer may write in. QSettings itself reads what a link lying
// under the file's name leads to and writes through it; here it works on a
// private copy instead: the file is read only when it is a regular file
// under its own name (a link there, or a folder link on the way, is never
// followed), and saved whole by WriteFileAtomically, which puts the new file
// in place of whatever lies under the name.
#include <memory>

#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include "platform/DataRoot.h"
#include "platform/FileRewrite.h"

namespace kem {

class SharedSettingsFile {
public:
    // path: a program path or a host path. A missing file reads as empty.
    explicit SharedSettingsFile(const QString& path);
    ~SharedSettingsFile();
    SharedSettingsFile(const SharedSettingsFile&) = delete;
    SharedSettingsFile& operator=(const SharedSettingsFile&) = delete;

    QSettings& settings() { return *settings_; }
    // A key that names a file or a folder: every station user can write the
    // file, so its value is read back only as a StoredName (its blanks
    // trimmed), which leads nowhere outside the data root.
    StoredName storedName(const QString& key);
    // False when a file lies under the name that was not read: a link, a
    // folder link on the way, something other than a regular file, or a
    // read that failed; when a value in it is not text (QSettings' encoded
    // form, "@Variant(...)": its line is left out, the rest is read); and when the settings could not be read at all (no
    // private copy of them could be made: this user's temporary folder
    // cannot be written). Its settings then read as empty, and a file whose
    // settings could not be read at all is not saved over (save() throws).
    bool read() const { return read_; }
    // Writes the settings as they now stand in place of the file. Throws
    // FileError (FileReplacedUnflushed as WriteFileAtomically), naming the
    // path as given.
    void save(int mode = FileRewrite::kKeepMode);

private:
    QString path_;
    QTemporaryDir dir_;
    std::unique_ptr<QSettings> settings_;
    bool read_ = true;
    bool copied_ = false;  // the private copy was made whole
};

// The value of one key of such a file, read as SharedSettingsFile reads it.
QVariant SharedSetting(const QString& path, const QString& key, const QVariant& defaultValue = QVariant());

// The value of a key that names a file or a folder, as storedName gives it.
StoredName SharedNameSetting(const QString& path, const QString& key);

// Whether a path (program or host form) names a place inside a folder (a
// host path), as the file system resolves both: their real paths, links
// followed. A path that does not exist yet is resolved from its nearest
// folder that does; ".." is never taken.
bool PathLiesInside(const QString& path, const QString& hostFolder);

} // namespace kem
