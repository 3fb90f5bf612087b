/*
 * Reads the publisher's details from publisher.ini in the data root and hands a web or mail
 * address from them to the desktop. The file is read anew at each call and nothing is cached, so a
 * changed key shows at the next read. Both opening functions filter the text before OpenAddress
 * gets it, and do nothing when it fails the test.
 */
#include "shell/PublisherSettings.h"

#include <QRegularExpression>
#include <QUrl>

#include "platform/Interaction.h"
#include "platform/SharedSettings.h"
#include "shared/globals.h"

namespace kem {

PublisherSettings ReadPublisherSettings() {
    PublisherSettings p;
    // Read under its own name: a link lying there is not followed.
    SharedSettingsFile file(gRoot + QStringLiteral("publisher.ini"));
    QSettings& s = file.settings();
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
    // Text without a scheme is completed to http here, while an absolute path becomes a file URL,
    // which the scheme test below drops.
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
        OpenAddress(url);
}

bool IsBareMailAddress(const QString& address) {
    // One address, nothing after it: no headers ("?attach=", "&body=") and
    // no second address reach the mail program from the shared file.
    static const QRegularExpression kAddress(
        QStringLiteral("^[A-Za-z0-9.!#$%'*+/=^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    // The match is made on the text as given, so the caller trims first. A domain of one label
    // passes, as in name@host.
    return kAddress.match(address).hasMatch();
}

void OpenPublisherMail() {
    const QString mail = ReadPublisherSettings().mail.trimmed();
    if (IsBareMailAddress(mail)) OpenAddress(QUrl(QStringLiteral("mailto:") + mail));
}

} // namespace kem
