#include "shell/PublisherSettings.h"

#include <QSettings>

#include "platform/DriveMap.h"
#include "shared/globals.h"

namespace kem {

PublisherSettings ReadPublisherSettings() {
    PublisherSettings p;
    const QString host = HostPath(gRoot + QStringLiteral("publisher.ini"));
    if (host.isEmpty()) return p;
    QSettings s(host, QSettings::IniFormat);
    p.name = s.value(QStringLiteral("Name")).toString();
    p.street = s.value(QStringLiteral("Street")).toString();
    p.postalAddress = s.value(QStringLiteral("PostalAddress")).toString();
    p.phone = s.value(QStringLiteral("Phone")).toString();
    p.fax = s.value(QStringLiteral("Fax")).toString();
    p.webSite = s.value(QStringLiteral("WebSite")).toString();
    p.mail = s.value(QStringLiteral("Mail")).toString();
    p.notice = s.value(QStringLiteral("Notice")).toString();
    return p;
}

} // namespace kem
