#include "shell/PublisherSettings.h"

#include <QSettings>
#include <QUrl>

#include "platform/DriveMap.h"
#include "platform/Interaction.h"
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
    p.presentationsPage = s.value(QStringLiteral("PresentationsPage")).toString();
    p.remoteSupportPage = s.value(QStringLiteral("RemoteSupportPage")).toString();
    p.allocationRequestPage = s.value(QStringLiteral("AllocationRequestPage")).toString();
    p.mail = s.value(QStringLiteral("Mail")).toString();
    p.notice = s.value(QStringLiteral("Notice")).toString();
    return p;
}

void OpenWebPage(const QString& address) {
    if (address.trimmed().isEmpty()) return;
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
        ShellOpen(url.toString());
}

void OpenPublisherMail() {
    const QString mail = ReadPublisherSettings().mail.trimmed();
    if (!mail.isEmpty()) ShellOpen(QStringLiteral("mailto:") + mail);
}

} // namespace kem
