// Kem_Win: the bookkeeping program. The main window's loading is the whole
// start-up; closing the main window ends the program.
#include <QApplication>
#include <QDir>

#include "app/ProgramServices.h"
#include "platform/DataRoot.h"
#include "platform/Dialogs.h"
#include "platform/DriveMap.h"
#include "platform/ProcessMemory.h"
#include "printengine/frmTiloPP1RTL.h"
#include "shared/apperrors.h"
#include "shell/DataDrive.h"
#include "shell/MDIRashi.h"

int main(int argc, char** argv) {
    kem::KeepFreedMemory();
    kem::KemApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kem_Win"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // The platform's common dialogs in Hebrew.
    kem::InstallHebrewTranslations();
    // What the desktop was handed on earlier days is no longer needed.
    kem::RemoveOldDesktopCopies();

    // The services and windows of every folder.
    kem::RegisterProgramServices();

    kem::EnterStartFolder();

    kem::MDIRashi w;
    // The print preview window, and the way back from it to the window behind.
    kem::InstallPrintPreview(&w);
    kem::SetAfterPrintPreviewHandler([&w] { w.AfterPrintPreview(); });
    w.showMaximized();
    w.MDIForm_Load();
    if (w.ended()) return 0;
    return app.exec();
}
