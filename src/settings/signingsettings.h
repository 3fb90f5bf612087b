#pragma once
// The settings of computerised documents: the business file's signing
// certificate, its password and the stamp picture of the signature, kept in
// <root><tik>\signing.ini for every station of the business file, and the
// workstation's mail hand-off (below).
//
// The password is stored encrypted (platform/SecretStore.h) with the key
// <root>signing.key: in the data root, which every station of the data
// folder reads, readable by the data root's group; outside the business
// files' folders, so that a copy of a business file's folder (a backup)
// never carries the key beside the password it opens.
#include <QString>
#include <QStringList>

namespace kem {

struct SigningSettings {
    QString certificateFile;    // SignCertificateFile: the PKCS#12 file
    QString password;           // SignCertificatePassword, in the clear in memory only
    QString stampPicture;       // SignStampPicture: the picture in the signature box
    // False when a password is stored that this station cannot read (the
    // key is not there, or not the one it was stored with).
    bool passwordReadable = true;
};
// A password typed into the file by hand is taken as it stands and stored
// encrypted from then on.
SigningSettings ReadSigningSettings();
// False when the password cannot be encrypted (nothing written), or when
// the file could not be written or flushed to the disk (not saved).
bool WriteSigningSettings(const SigningSettings& settings);

// The key the password is encrypted with (a host path).
QString SigningKeyFile();

// The workstation's mail hand-off: the folder of the command files
// (MailProgramFolder, by default "\HATKANOT\Send_Mail_Tilo" on the data
// drive), kept in the station's folder of the data root, and the program
// started with its arguments, kept in the station's own settings on its
// computer (DriveMap::localSettingsFolder), never on the shared data root.
struct MailSettings {
    QString folder;
    QString program;
    QStringList arguments;
};
MailSettings ReadMailSettings();
// False when either file could not be written or flushed to the disk.
bool WriteMailSettings(const MailSettings& settings);

} // namespace kem
