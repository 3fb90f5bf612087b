#include "settings/signingsettings.h"

#include <QSettings>

#include "platform/DriveMap.h"
#include "platform/SecretStore.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/settingsfiles.h"

namespace kem {
namespace {

const QString kPassword = QStringLiteral("CertificatePassword");

QString SigningIni() { return HostPath(TikFolder() + QStringLiteral("signing.ini")); }

QString HandOffIni() {
    QString path = HagdarotKllPath();
    path.truncate(path.lastIndexOf(QChar('\\')) + 1);
    return HostPath(path + QStringLiteral("handoff.ini"));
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
        if (!encrypted.isEmpty()) s.setValue(kPassword, encrypted);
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
    s.sync();
    return s.status() == QSettings::NoError;
}

MailSettings ReadMailSettings() {
    QSettings s(HandOffIni(), QSettings::IniFormat);
    MailSettings r;
    r.folder = s.value(QStringLiteral("Folder"), gDrive + QStringLiteral(":\\HATKANOT\\Send_Mail_Tilo")).toString();
    r.program = s.value(QStringLiteral("Program")).toString();
    r.arguments = s.value(QStringLiteral("Arguments")).toStringList();
    return r;
}

void WriteMailSettings(const MailSettings& settings) {
    QSettings s(HandOffIni(), QSettings::IniFormat);
    s.setValue(QStringLiteral("Folder"), settings.folder);
    s.setValue(QStringLiteral("Program"), settings.program);
    s.setValue(QStringLiteral("Arguments"), settings.arguments);
}

} // namespace kem
