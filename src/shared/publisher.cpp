#include "shared/publisher.h"

#include <QSettings>

#include "platform/DriveMap.h"
#include "shared/globals.h"

namespace kem {

QString PublisherSetting(const QString& key) { return PublisherSettingOf(gRoot, key); }

QString PublisherSettingOf(const QString& root, const QString& key) {
    const QString host = HostPath(root + QStringLiteral("publisher.ini"));
    if (host.isEmpty()) return {};
    return QSettings(host, QSettings::IniFormat).value(key).toString().trimmed();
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
