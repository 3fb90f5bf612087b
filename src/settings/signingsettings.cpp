#include "settings/signingsettings.h"

#include <QFileInfo>
#include <QSettings>

#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/cp1255.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/SecretStore.h"
#include "platform/SharedSettings.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/settingsfiles.h"

namespace kem {
namespace {

const QString kPassword = QStringLiteral("CertificatePassword");
const QString kCertificateFile = QStringLiteral("CertificateFile");
const QString kStampPicture = QStringLiteral("StampPicture");
const QString kFolder = QStringLiteral("Folder");

QString SigningIni() { return TikFolder() + QStringLiteral("signing.ini"); }

// The shared settings files are written whole in place of what lies under
// their name (a link there is replaced, never written through), taking the
// folder's sharing as a new file does. False when it failed: not saved.
bool SaveShared(SharedSettingsFile& f) {
    try {
        f.save();
        return true;
    } catch (const FileError&) {
        return false;
    }
}

// The station's own settings (`~/.config/kem_win/`) keep the umask's
// permissions; the folder is flushed so that the new name stays. Settings
// that hold nothing of this station's make no file (nor its folder, for a
// user with no settings yet): nothing is there to flush.
bool SaveLocal(QSettings& s) {
    s.sync();
    if (s.status() != QSettings::NoError) return false;
    const QString folder = QFileInfo(s.fileName()).path();
    if (!QFileInfo::exists(s.fileName()) && !QFileInfo::exists(folder)) return true;
    return FlushFolder(folder);
}

// The station's folder on the data root, where its general settings lie.
QString StationFolder() {
    QString path = HagdarotKllPath();
    path.truncate(path.lastIndexOf(QChar('\\')) + 1);
    return path;
}

// What the station's folder keeps of the hand-off: the folder of the mail
// program's command files.
QString HandOffIni() { return StationFolder() + QStringLiteral("handoff.ini"); }

// What names a place outside the data is kept on the station's own
// computer: anyone who can write the shared data folder could otherwise
// choose what every station runs, or which of its user's files it reads or
// writes. One group per station folder, and one per business file.
QString LocalHandOffIni() { return DriveMap::localSettingsFolder() + QStringLiteral("/handoff.ini"); }
QString LocalSigningIni() { return DriveMap::localSettingsFolder() + QStringLiteral("/signing.ini"); }

QString GroupOf(const QString& folder) {
    QString group = AbsoluteWinPath(folder).toLower();
    for (QChar& c : group)
        if (!c.isLetterOrNumber()) c = u'_';
    return group;
}

// A value as typed into the file: one with commas reads back as a list.
QString TextOf(const QVariant& value) {
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(QChar(',')) : value.toString();
}

// What a shared file may name: a program path (drive letter) that lies in
// the data. The readers take such a path under its own name, no link on the
// way followed; a host path is the station's own choice.
bool SharedPath(const QString& path) { return !path.startsWith(QChar('/')) && InDataDrive(path); }

// A path setting of a shared file, taken only when it lies in the data;
// otherwise the station's own one. A shared one not taken is given in
// `refused`.
QString PathSetting(const StoredName& shared, const QString& local, QString& refused) {
    if (!local.isEmpty()) return local;
    if (shared.path().isEmpty() || (IsInDataRoot(shared) && SharedPath(shared.path()))) return shared.path();
    refused = shared.path();
    return QString();
}

} // namespace

bool InDataDrive(const QString& path) { return PathLiesInside(path, HostPath(gRoot.left(3))); }

QString SigningKeyFile() { return HostPath(gRoot + QStringLiteral("signing.key")); }

QString SigningSettingsUnreadText() {
    return QStringLiteral("לא ניתן לקרוא את קובץ הגדרות החתימה הדיגיטלית, ולכן לא נעשה בו שימוש") +
           QStringLiteral("\r\n") + QChar(kLrm) + SigningIni() + LinkRefusalNote(SigningIni());
}

QString OwnSigningKeyFile() { return DriveMap::localSettingsFolder() + QStringLiteral("/signing.key"); }

bool KeptAtThisStation(const QString& path) { return !path.isEmpty() && !SharedPath(path); }

QString SigningPasswordUnreadText(const SigningSettings& settings) {
    return QStringLiteral("הסיסמה של תעודת החתימה שמורה בצורה שתחנה זו אינה יכולה לקרוא") + QStringLiteral("\r\n") +
           QStringLiteral("נא רשום אותה שוב בהגדרות חתימה דיגיטלית ושליחת מסמכים ממוחשבים") +
           LinkRefusalNote(settings.keyFile);
}

SigningSettings ReadSigningSettings() {
    SharedSettingsFile file(SigningIni());
    QSettings& s = file.settings();
    QSettings local(LocalSigningIni(), QSettings::IniFormat);
    local.beginGroup(GroupOf(TikFolder()));
    SigningSettings r;
    r.settingsRead = file.read();
    QString refused;
    const QString ownCertificate = local.value(kCertificateFile).toString();
    r.certificateFile = PathSetting(file.storedName(kCertificateFile), ownCertificate, refused);
    if (!refused.isEmpty()) r.refused.append(refused);
    refused.clear();
    r.stampPicture = PathSetting(file.storedName(kStampPicture), local.value(kStampPicture).toString(), refused);
    if (!refused.isEmpty()) r.refused.append(refused);
    // The password of a certificate of this station's own is kept in this
    // user's own settings, with a key of hers; the business file's shared
    // certificate's in signing.ini, with the data root's key. An earlier
    // version kept both in signing.ini, which then named no certificate: a
    // password found there so is still taken for her own certificate, until
    // her settings are saved again and it moves to her own.
    QString stored = TextOf(s.value(kPassword));
    const bool own = !ownCertificate.isEmpty() &&
                     (!TextOf(local.value(kPassword)).isEmpty() || !file.storedName(kCertificateFile).path().isEmpty());
    if (own) stored = TextOf(local.value(kPassword));
    r.keyFile = own ? OwnSigningKeyFile() : SigningKeyFile();
    if (IsStoredSecret(stored)) {
        const auto password = DecryptSecret(stored, r.keyFile);
        r.password = password.value_or(QString());
        r.passwordReadable = password.has_value();
    } else if (!stored.isEmpty()) {
        r.password = stored;
        const QString encrypted =
            EncryptSecret(stored, r.keyFile, own ? KeyReaders::Maker : KeyReaders::FolderGroup);
        if (!encrypted.isEmpty()) {
            // Kept in the clear until the encrypted one is saved: read again
            // next time.
            if (own) {
                local.setValue(kPassword, encrypted);
                (void)SaveLocal(local);
            } else {
                s.setValue(kPassword, encrypted);
                (void)SaveShared(file);
            }
        }
    }
    return r;
}

bool WriteSigningSettings(const SigningSettings& settings) {
    // A password is kept where its certificate is: in this user's own
    // settings for a certificate of this station's own, else in the shared
    // file. With no certificate none is kept.
    const bool own = KeptAtThisStation(settings.certificateFile);
    QString password;
    if (!settings.password.isEmpty() && !settings.certificateFile.isEmpty()) {
        password = EncryptSecret(settings.password, own ? OwnSigningKeyFile() : SigningKeyFile(),
                                 own ? KeyReaders::Maker : KeyReaders::FolderGroup);
        if (password.isEmpty()) return false;
    }
    SharedSettingsFile file(SigningIni());
    QSettings& s = file.settings();
    QSettings local(LocalSigningIni(), QSettings::IniFormat);
    local.beginGroup(GroupOf(TikFolder()));
    // A file in the data is every station's; one elsewhere this station's,
    // which leaves every station's as it is.
    for (const auto& [key, value] : {std::pair{kCertificateFile, settings.certificateFile},
                                     std::pair{kStampPicture, settings.stampPicture}}) {
        if (KeptAtThisStation(value)) {
            local.setValue(key, value);
        } else {
            s.setValue(key, value);
            local.remove(key);
        }
    }
    if (own) {
        if (password.isEmpty())
            local.remove(kPassword);
        else
            local.setValue(kPassword, password);
        // What an earlier version kept of her password in the shared file
        // (one that names no certificate) does not stay there.
        if (file.storedName(kCertificateFile).path().isEmpty()) s.remove(kPassword);
    } else {
        s.setValue(kPassword, password);
        local.remove(kPassword);
    }
    local.endGroup();
    // The file that takes the password is saved first: when it cannot be,
    // the other keeps what it had, the password it held too.
    return own ? SaveLocal(local) && SaveShared(file) : SaveShared(file) && SaveLocal(local);
}

MailSettings ReadMailSettings() {
    SharedSettingsFile shared(HandOffIni());
    QSettings local(LocalHandOffIni(), QSettings::IniFormat);
    local.beginGroup(GroupOf(StationFolder()));
    MailSettings r;
    const QString fallback = gDrive + QStringLiteral(":\\HATKANOT\\Send_Mail_Tilo");
    if (!shared.read() && local.value(kFolder).toString().isEmpty()) {
        r.refused = HandOffIni();
    } else {
        // A folder left empty is the usual one.
        StoredName folder = shared.storedName(kFolder);
        if (folder.path().isEmpty()) folder = StoredName(fallback);
        r.folder = PathSetting(folder, local.value(kFolder).toString(), r.refused);
    }
    r.program = local.value(QStringLiteral("Program")).toString();
    r.arguments = local.value(QStringLiteral("Arguments")).toStringList();
    return r;
}

bool WriteMailSettings(const MailSettings& settings) {
    SharedSettingsFile shared(HandOffIni());
    QSettings local(LocalHandOffIni(), QSettings::IniFormat);
    local.beginGroup(GroupOf(StationFolder()));
    // A folder outside the data is this station's own.
    const bool inData = settings.folder.isEmpty() || SharedPath(settings.folder);
    if (inData) {
        shared.settings().setValue(kFolder, settings.folder);
        local.remove(kFolder);
    } else {
        shared.settings().remove(kFolder);
        local.setValue(kFolder, settings.folder);
    }
    // A program named there by an older version is never started again.
    shared.settings().remove(QStringLiteral("Program"));
    shared.settings().remove(QStringLiteral("Arguments"));
    local.setValue(QStringLiteral("Program"), settings.program);
    local.setValue(QStringLiteral("Arguments"), settings.arguments);
    local.endGroup();
    const bool sharedSaved = SaveShared(shared);
    return SaveLocal(local) && sharedSaved;
}

} // namespace kem
