#include "shared/publisher.h"

#include "platform/SharedSettings.h"
#include "shared/globals.h"

namespace kem {

QString PublisherSetting(const QString& key) { return PublisherSettingOf(gRoot, key); }

QString PublisherSettingOf(const QString& root, const QString& key) {
    // Read under its own name: a link lying there is not followed.
    return SharedSetting(root + QStringLiteral("publisher.ini"), key).toString().trimmed();
}

QString SoftwareRegistrationCertificate() { return PublisherSetting(QStringLiteral("RegistrationCertificateNumber")); }

QString MakerText(const QString& before, const QString& after) {
    const QString name = PublisherSetting(QStringLiteral("Name"));
    return name.isEmpty() ? QString() : before + name + after;
}

QString WithMakerLine(const QString& text, const QString& lineBreak, const QString& before, const QString& after) {
    const QString line = MakerText(before, after);
    return line.isEmpty() ? text : text + lineBreak + line;
}

} // namespace kem
