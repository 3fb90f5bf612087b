#pragma once
// The settings of computerised documents: the business file's signing
// certificate, its password and the stamp picture of the signature, kept in
// <root><tik>\signing.ini for every station of the business file, and the
// workstation's mail hand-off (below).
//
// The password is stored encrypted (platform/SecretStore.h). The password
// of the business file's certificate in the data is every station's: kept
// in signing.ini with the key <root>signing.key, in the data root, which
// every station of the data folder reads, readable by the data root's
// group; outside the business files' folders, so that a copy of a business
// file's folder (a backup) never carries the key beside the password it
// opens. The password of a certificate outside the data, chosen at one
// station, is that station user's own: kept in her own settings with a key
// of her own there (readable by her alone), never in a shared file.
#include <QString>
#include <QStringList>

namespace kem {

struct SigningSettings {
    QString certificateFile;    // SignCertificateFile: the PKCS#12 file
    QString password;           // SignCertificatePassword, in the clear in memory only
    QString stampPicture;       // SignStampPicture: the picture in the signature box
    // False when a password is stored that this station cannot read (the
    // key is not there, not the one it was stored with, or refused: a link,
    // a FIFO or anything but a file at its name).
    bool passwordReadable = true;
    // The key of the stored password (a host path): the data root's, or
    // this user's own for a certificate of her own.
    QString keyFile;
    // False when signing.ini was not read (a link or other than a file lay
    // under its name, a read that failed, no private copy of it to be made):
    // its settings are then unknown, never taken as empty.
    bool settingsRead = true;
    // What the shared file named and was not taken: a path that leads out
    // of the data.
    QStringList refused;
};
// The words that tell signing.ini was not read, naming it (and a link or
// foreign folder met on its way).
QString SigningSettingsUnreadText();
// The words that tell the stored password cannot be read here, naming its
// key when a link or anything but a file lies there.
QString SigningPasswordUnreadText(const SigningSettings& settings);
// The certificate and the picture are kept in signing.ini when they lie in
// the data (a path with the drive letter of the data root, see InDataDrive),
// for every station; a file elsewhere on the computer (or named by a host
// path) is this station's own choice (KeptAtThisStation), kept in its own
// settings on its computer (DriveMap::localSettingsFolder), which come
// first; choosing one leaves the shared file's as it is. A path in
// signing.ini that leads out of the data is never taken: another user of
// the computer could otherwise make this station read its user's files
// into the shared folder.
// A password typed into the file by hand is taken as it stands and stored
// encrypted from then on.
SigningSettings ReadSigningSettings();
// False when the password cannot be encrypted (nothing written), or when
// the file could not be written or flushed to the disk (not saved). A
// password is kept where its certificate is (with no certificate, none);
// what an earlier version kept in signing.ini of the password of a
// certificate outside the data leaves it at the save of one.
bool WriteSigningSettings(const SigningSettings& settings);

// Whether a certificate or picture is this station's own choice, kept in
// its own settings: a file outside the data.
bool KeptAtThisStation(const QString& path);

// Whether a path (program or host form) lies on the drive of the data root
// (the folder drive C maps to, holding C:\kem_win and the mail folder),
// links followed: what a shared settings file may name.
bool InDataDrive(const QString& path);

// The keys the password is encrypted with (host paths): the data root's,
// and this user's own, in her own settings.
QString SigningKeyFile();
QString OwnSigningKeyFile();

// The workstation's mail hand-off: the folder of the command files
// (MailProgramFolder, by default "\HATKANOT\Send_Mail_Tilo" on the data
// drive), kept in the station's folder of the data root, and the program
// started with its arguments, kept in the station's own settings on its
// computer (DriveMap::localSettingsFolder), never on the shared data root.
// The folder is kept there when it lies in the data; a folder elsewhere in
// the station's own settings, which come first. A folder in the shared file
// that leads out of the data is not taken: `folder` is then empty and
// `refused` names it (or handoff.ini itself, when it could not be read).
struct MailSettings {
    QString folder;
    QString refused;
    QString program;
    QStringList arguments;
};
MailSettings ReadMailSettings();
// False when either file could not be written or flushed to the disk.
bool WriteMailSettings(const MailSettings& settings);

} // namespace kem
