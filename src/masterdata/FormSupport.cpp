#include "masterdata/FormSupport.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

#include "masterdata/MasterDataLink.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"

namespace kem {
namespace {
ModalRunner& Runner() {
    static ModalRunner runner;
    return runner;
}
} // namespace

void PlaceFormCentred(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->geometry();
    const int top = (s.height() - TwipsToPixels(1100) - window->height()) / 2;
    const int left = (s.width() - window->width()) / 2;
    window->move(s.left() + std::max(left, 0), s.top() + std::max(top, 0));
}

int RunModal(QDialog* dialog) {
    if (Runner()) {
        dialog->setModal(true);
        dialog->show();
        return Runner()(dialog);
    }
    return dialog->exec();
}

void SetModalRunner(ModalRunner runner) { Runner() = std::move(runner); }

bool HelpOrCloseKey(QWidget* window, int keyCode) {
    if (keyCode == kKeyF1) {
        ShellShowContextHelp(0, false);
        return true;
    }
    if (keyCode == kKeyF10) {
        window->close();
        return true;
    }
    return false;
}

} // namespace kem
