/*
 * Gives the settings windows their common closing and key handling. Both base classes call the
 * virtual unload() of the derived window on closing, guarded by a flag so that it runs once; the
 * child window first asks canClose(). Two helpers load a picture and tag a window with its layout
 * record.
 */
#include "settings/SettingsForm.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "masterdata/MasterDataLink.h"
#include "platform/DriveMap.h"
#include "platform/Pictures.h"
#include "shared/globals.h"
#include "shared/sourcedata.h"

namespace kem {

SettingsDialog::SettingsDialog(QWidget* parent) : QDialog(parent) { setLayoutDirection(Qt::RightToLeft); }

void SettingsDialog::done(int result) {
    if (!unloaded_) {
        // Set before the call, so that an unload() which itself ends the dialog does not start a
        // second one.
        unloaded_ = true;
        unload();
    }
    QDialog::done(result);
}

void SettingsDialog::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        ShellShowContextHelp(0, false);
        return;
    }
    QDialog::keyPressEvent(e);
}

SettingsChildWindow::SettingsChildWindow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
}

void SettingsChildWindow::closeEvent(QCloseEvent* e) {
    // The question is skipped once the unload has run or while the program is ending, so
    // canClose() cannot hold up the shutdown.
    if (!unloaded_ && !gEnding && !canClose()) {
        e->ignore();
        return;
    }
    if (!unloaded_) {
        unloaded_ = true;
        unload();
    }
    e->accept();
}

void SettingsChildWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        ShellShowContextHelp(0, false);
        return;
    }
    if (escCloses && e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

QImage SettingsFormPicture(const QString& name) {
    // A file under gRoot wins over the shipped picture; one that cannot be read counts the same as
    // a missing one.
    QImage image = ReadPictureFile(StoredName(gRoot + name));
    if (image.isNull()) {
        const QString shipped = ShippedDataFolder(QStringLiteral("settings"));
        if (!shipped.isEmpty()) image = ReadPictureFile(shipped + QChar('/') + name);
    }
    return image;
}

void SetLayoutRecord(QWidget* window, int recordNo) { window->setProperty("kemLayoutRecord", recordNo); }

} // namespace kem
