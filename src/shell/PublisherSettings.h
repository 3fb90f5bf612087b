#pragma once
// The publisher's details shown by the background picture, the About boxes
// and the credit line of reports: settings of the installation, the file
// publisher.ini in the data root (keys Name, Street, PostalAddress, Phone,
// Fax, WebSite, Mail, Notice, and the outside pages the menus open:
// PresentationsPage, RemoteSupportPage, AllocationRequestPage). Nothing is
// built in: a missing key is empty.
#include <QString>

#include "shared/publisher.h"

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
    QString presentationsPage;      // presentations of the program
    QString remoteSupportPage;      // download page of the remote-support tool
    QString allocationRequestPage;  // the tax authority's request for an allocation number
};

// The settings of the data root gRoot. (One key alone: PublisherSetting,
// shared/publisher.h.)
PublisherSettings ReadPublisherSettings();

// Opens a web page of the settings in the desktop's browser. Only the
// address of a web page goes to the shell, never a program or a file named
// in the settings; an empty or other address does nothing.
void OpenWebPage(const QString& address);
// Whether a text is one bare mail address (name@domain), nothing more.
bool IsBareMailAddress(const QString& address);
// Opens a new mail message to the publisher's address, when there is one
// and it is a bare address: nothing else of the shared file goes to the
// desktop's mail program.
void OpenPublisherMail();

} // namespace kem
