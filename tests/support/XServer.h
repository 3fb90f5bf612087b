#pragma once
// An X server of the test's own (Xvfb), on a display number the server
// finds free, open to every user of the computer; gone with the object.
#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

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
        QByteArray said;
        QElapsedTimer t;
        t.start();
        while (!said.contains('\n') && t.elapsed() < 20000 && server_.waitForReadyRead(1000))
            said += server_.readAllStandardOutput();
        if (said.contains('\n')) display_ = QStringLiteral(":") + QString::fromLatin1(said.trimmed());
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
