#pragma once
// An X server of the test's own (Xvfb), on a display number the server
// finds free, open to every user of the computer; gone with the object.
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "support/Waits.h"

namespace kem::test {

class XServer {
public:
    XServer() {
        if (!installed()) return;
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-ac"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                               QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("1280x1024x24")});
        // It says its display once it takes connections: a while on a loaded
        // computer.
        QByteArray said;
        const bool ready = WaitUntil([&] {
            server_.waitForReadyRead(100);
            said += server_.readAllStandardOutput();
            return said.contains('\n') || server_.state() == QProcess::NotRunning;
        });
        if (ready && said.contains('\n')) display_ = QStringLiteral(":") + QString::fromLatin1(said.trimmed());
    }
    ~XServer() {
        server_.kill();
        server_.waitForFinished(5000);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    static bool installed() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }
    // ":<n>", empty when the server did not start.
    QString display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

} // namespace kem::test
