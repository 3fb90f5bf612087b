// setup: applies the update package of the folder it is started from to the
// installed copies of the program.
#include <QApplication>
#include <QDir>

#include "platform/DriveMap.h"
#include "updater/frmIdkun.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("setup"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    kem::DriveMap::ensureLoaded();

    kem::frmIdkun w(QDir::currentPath());
    w.show();
    w.Form_Load();
    if (w.ended()) return 0;
    return app.exec();
}
