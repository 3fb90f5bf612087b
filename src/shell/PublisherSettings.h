#pragma once
// The publisher's details shown by the background picture, the About boxes
// and the credit line of reports: settings of the installation, the file
// publisher.ini in the data root (keys Name, Street, PostalAddress, Phone,
// Fax, WebSite, Mail, Notice). Nothing is built in: a missing key is empty.
#include <QString>

namespace kem {

struct PublisherSettings {
    QString name;
    QString street;
    QString postalAddress;
    QString phone;
    QString fax;
    QString webSite;
    QString mail;
    QString notice;
};

// The settings of the data root gRoot.
PublisherSettings ReadPublisherSettings();

} // namespace kem
