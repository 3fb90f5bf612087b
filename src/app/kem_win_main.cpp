// Kem_Win: the bookkeeping program.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kem_Win"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QMainWindow w;
    w.setObjectName(QStringLiteral("MDIRashi"));
    w.setWindowTitle(QStringLiteral("Kem_Win"));
    w.resize(1024, 720);
    w.show();
    return app.exec();
}
