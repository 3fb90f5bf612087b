#pragma once
// The installation's settings of the data root, publisher.ini (see
// shell/PublisherSettings.h for its keys), as far as the folders below the
// shell need them: one key, and the maker's name in the program's messages.
#include <QString>

namespace kem {

// One key of the settings of the data root gRoot, trimmed; empty when
// missing (the pages and identifiers other folders read: VatSimulatorPage,
// Form6111UploadPage, SoftwareRegistrationNumber, ...).
QString PublisherSetting(const QString& key);
// The same, of the data root `root` ("C:\kem_win\"), before gRoot is set.
QString PublisherSettingOf(const QString& root, const QString& key);

// The number of the software's registration certificate with the income-tax
// authority, as the installation names it (the key
// RegistrationCertificateNumber); empty when it names none. Every form that
// names the software's registration takes it from here.
QString SoftwareRegistrationCertificate();

// A text of the program that names its maker, as the installation names it
// (the key Name): `before`, the name and `after` ("נא פנה לחברת " + name);
// empty when the installation names no maker, so that the words that would
// name it are left out with it.
QString MakerText(const QString& before, const QString& after = QString());
// `text` followed by such a text on a line of its own after `lineBreak`;
// `text` alone when no maker is named.
QString WithMakerLine(const QString& text, const QString& lineBreak, const QString& before,
                      const QString& after = QString());

} // namespace kem
