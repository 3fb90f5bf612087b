#include "settings/signingsettings.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFileInfo>
#include <QSettings>

#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
#include "platform/FolderSharing.h"
#include "platform/RegularFile.h"
#include "platform/SecretStore.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/settingsfiles.h"

namespace kem {
namespace {

const QString kPassword = QStringLiteral("CertificatePassword");

QString SigningIni() { return HostPath(TikFolder() + QStringLiteral("signing.ini")); }

// The settings write their file anew through a temporary of their own,
// flushed before it takes the file's name; the file they wrote is given its
// folder's sharing after them, and the folder is flushed so that the new
// name stays. False when any of it failed: the settings are not saved. The
// station's own settings (`share` false) keep the umask's permissions.
bool SaveSettings(QSettings& s, bool share = true) {
    s.sync();
    if (s.status() != QSettings::NoError) return false;
    if (share) {
        const int fd = OpenRegularFile(s.fileName(), O_RDONLY | O_NOFOLLOW);
        if (fd < 0) return false;
        ShareCreatedFile(fd, s.fileName());
        ::close(fd);
    }
    return FlushFolder(QFileInfo(s.fileName()).path());
}

// The station's folder on the data root, where its general settings lie.
QString StationFolder() {
    QString path = HagdarotKllPath();
    path.truncate(path.lastIndexOf(QChar('\\')) + 1);
    return path;
}

// What the station's folder keeps of the hand-off: the folder of the mail
// program's command files.
QString HandOffIni() { return HostPath(StationFolder() + QStringLiteral("handoff.ini")); }

// The program the station starts is kept on its own computer: anyone who
// can write the shared data folder could otherwise choose what every
// station runs. One group per station folder.
QString LocalHandOffIni() { return DriveMap::localSettingsFolder() + QStringLiteral("/handoff.ini"); }

QString StationGroup() {
    QString group = AbsoluteWinPath(StationFolder()).toLower();
    for (QChar& c : group)
        if (!c.isLetterOrNumber()) c = u'_';
    return group;
}

// A value as typed into the file: one with commas reads back as a list.
QString TextOf(const QVariant& value) {
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(QChar(',')) : value.toString();
}

} // namespace

QString SigningKeyFile() { return HostPath(gRoot + QStringLiteral("signing.key")); }

SigningSettings ReadSigningSettings() {
    QSettings s(SigningIni(), QSettings::IniFormat);
    SigningSettings r;
    r.certificateFile = s.value(QStringLiteral("CertificateFile")).toString();
    r.stampPicture = s.value(QStringLiteral("StampPicture")).toString();
    const QString stored = TextOf(s.value(kPassword));
    if (IsStoredSecret(stored)) {
        const auto password = DecryptSecret(stored, SigningKeyFile());
        r.password = password.value_or(QString());
        r.passwordReadable = password.has_value();
    } else if (!stored.isEmpty()) {
        r.password = stored;
        const QString encrypted = EncryptSecret(stored, SigningKeyFile());
        if (!encrypted.isEmpty()) {
            // Kept in the clear until the encrypted one is saved: read again
            // next time.
            s.setValue(kPassword, encrypted);
            (void)SaveSettings(s);
        }
    }
    return r;
}

bool WriteSigningSettings(const SigningSettings& settings) {
    QString password;
    if (!settings.password.isEmpty()) {
        password = EncryptSecret(settings.password, SigningKeyFile());
        if (password.isEmpty()) return false;
    }
    QSettings s(SigningIni(), QSettings::IniFormat);
    s.setValue(QStringLiteral("CertificateFile"), settings.certificateFile);
    s.setValue(QStringLiteral("StampPicture"), settings.stampPicture);
    s.setValue(kPassword, password);
    return SaveSettings(s);
}

MailSettings ReadMailSettings() {
    QSettings shared(HandOffIni(), QSettings::IniFormat);
    MailSettings r;
    r.folder = shared.value(QStringLiteral("Folder"), gDrive + QStringLiteral(":\\HATKANOT\\Send_Mail_Tilo")).toString();
    QSettings local(LocalHandOffIni(), QSettings::IniFormat);
    local.beginGroup(StationGroup());
    r.program = local.value(QStringLiteral("Program")).toString();
    r.arguments = local.value(QStringLiteral("Arguments")).toStringList();
    return r;
}

bool WriteMailSettings(const MailSettings& settings) {
    QSettings shared(HandOffIni(), QSettings::IniFormat);
    shared.setValue(QStringLiteral("Folder"), settings.folder);
    // A program named there by an older version is never started again.
    shared.remove(QStringLiteral("Program"));
    shared.remove(QStringLiteral("Arguments"));
    QSettings local(LocalHandOffIni(), QSettings::IniFormat);
    local.beginGroup(StationGroup());
    local.setValue(QStringLiteral("Program"), settings.program);
    local.setValue(QStringLiteral("Arguments"), settings.arguments);
    local.endGroup();
    const bool sharedSaved = SaveSettings(shared);
    return SaveSettings(local, false) && sharedSaved;
}

} // namespace kem
