#pragma once
// Computerised documents: a tax invoice/receipt or temporary receipt just
// issued for a customer who agreed to computerised documents goes out as a
// signed PDF. The print job is written to
// "<root><tik>\PDF\<yyyy>makor\<customer>_<kind>_<number>.pdf", signed
// into the sibling "<yyyy>yaad" folder, and handed to the mail program
// through its two command files.
#include <cstdint>

#include <QString>
#include <QStringList>

namespace kem {

// The business file's signing settings, kept in <root><tik>\signing.ini; the
// certificate's password is stored encrypted (platform/SecretStore.h).
struct SigningSettings {
    QString certificateFile;    // SignCertificateFile: the PKCS#12 file
    QString password;           // SignCertificatePassword, in the clear in memory only
    QString stampPicture;       // SignStampPicture: the picture in the signature box
};
SigningSettings ReadSigningSettings();
void WriteSigningSettings(const SigningSettings& settings);

// The workstation's mail hand-off, kept in handoff.ini beside hagdarot.kll:
// the folder of the command files (MailProgramFolder, by default
// "\HATKANOT\Send_Mail_Tilo" on the data drive) and the program started with
// its arguments.
struct MailSettings {
    QString folder;
    QString program;
    QStringList arguments;
};
MailSettings ReadMailSettings();
void WriteMailSettings(const MailSettings& settings);

// Writes the print job to its PDF and signs it; false, with the messages
// shown, when signing failed. The signed-document mode ends either way on a
// failure.
bool ProduceAndSignPdf(std::int32_t number, int customer);
// Signs gPdfName of gPdfFolder into the "yaad" folder; sets gSignError.
void SignPdfDocument();
// The command files of the mail program, and the program started.
void HandOffToMail(int customer, int kind, std::int32_t number);

} // namespace kem
