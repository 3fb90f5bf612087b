#include "platform/BusyWait.h"

#include <QEvent>
#include <QGuiApplication>
#include <QThread>

#include "platform/Controls.h"

namespace kem {
namespace {

bool OnMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return qobject_cast<QGuiApplication*>(app) && QThread::currentThread() == app->thread();
}

// Eats the user's input while it is installed.
class InputDropper : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::ShortcutOverride: case QEvent::Wheel:
        case QEvent::TouchBegin: case QEvent::TouchUpdate: case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

BusyWaitScope::BusyWaitScope() : active_(OnMainThread()) {
    if (!active_) return;
    mine_ = !IsHourglass();
    ShowHourglass();
    // The pointer changes on the screen now; input stays queued till the end.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BusyWaitScope::~BusyWaitScope() {
    if (!active_) return;
    InputDropper dropper;
    QCoreApplication::instance()->installEventFilter(&dropper);
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&dropper);
    if (mine_) RestorePointer();
}

} // namespace kem
