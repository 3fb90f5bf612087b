// Every window shows its controls whole: each control the window shows lies
// inside the window's client area and inside the frame or box that holds it,
// at the fonts the program shows them in, and the frame the main window gives
// a child window holds the whole window.
#include "WindowTour.h"

#include <QAbstractScrollArea>

#include "shell/frmChooseKonan.h"
#include "shell/frmTahanot.h"

using namespace kem;
using namespace kem::test;

namespace {

QString Describe(const QWidget* w) {
    return QString::fromLatin1(w->metaObject()->className()) + QChar(' ') + w->objectName();
}

QString Rect(const QRect& r) {
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The parts of a scrolled area scroll inside it; the area itself is looked at.
bool InsideScrolledArea(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p); area && area != w) return true;
    return false;
}

// What of the window the user does not see whole.
QStringList CutParts(const QWidget* window) {
    QStringList cut;
    const QRect room = window->rect();
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(window) || InsideScrolledArea(w, window)) continue;
        const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!room.contains(inWindow))
            cut << Describe(w) + QStringLiteral(" ") + Rect(inWindow) + QStringLiteral(" out of the window ") + Rect(room);
        else if (const QWidget* holder = w->parentWidget(); holder != window && !holder->rect().contains(w->geometry()))
            cut << Describe(w) + QStringLiteral(" ") + Rect(w->geometry()) + QStringLiteral(" out of ") + Describe(holder) +
                       QStringLiteral(" ") + Rect(holder->rect());
    }
    // A window whose border is fixed keeps its size: the window system gives
    // it no handle to resize it by.
    if (window->isWindow() && (window->windowFlags() & Qt::MSWindowsFixedSizeDialogHint) &&
        (window->minimumSize() != window->size() || window->maximumSize() != window->size()))
        cut << QStringLiteral("its border is fixed, but it can be resized from ") + Rect(window->rect());
    if (auto* frame = qobject_cast<const QMdiSubWindow*>(window->parentWidget());
        frame && !frame->contentsRect().contains(window->geometry()))
        cut << QStringLiteral("the frame ") + Rect(frame->contentsRect()) + QStringLiteral(" does not hold the window ") +
                   Rect(window->geometry());
    return cut;
}

class WindowFrames : public WindowTour {
protected:
    // Each window the opener shows, modal or not, looked at as it stands.
    void lookAt(const QString& form, const std::function<void()>& open, QStringList& faults) {
        const auto look = [&](QWidget* w) {
            for (const QString& c : CutParts(w)) faults << form + QStringLiteral(": ") + w->objectName() + QStringLiteral(": ") + c;
        };
        modalStep = [&](QDialog* d) { look(d); };
        try {
            open();
        } catch (const std::exception& e) {
            faults << form + QStringLiteral(": the window could not open: ") + QString::fromLocal8Bit(e.what());
        }
        settle();
        modalStep = nullptr;
        for (QWidget* w : windowsShown()) look(w);
        closeEverything();
    }
};

TEST_F(WindowFrames, EveryWindowShowsItsControlsWhole) {
    QStringList faults;
    // (Windows that open only on a year with accounts and movements are
    // looked at by their own folders' tests.)
    const QStringList needData = {QStringLiteral("frmHdpRvH"), QStringLiteral("frmKltMakor"),
                                  QStringLiteral("frmMechiratNeches"), QStringLiteral("frmShowKartis_RVEX")};
    for (const QString& form : RegisteredWindowNames())
        if (!needData.contains(form)) lookAt(form, [&] { OpenRegisteredWindow(form); }, faults);
    // The windows of the first start and of the choice of a business file,
    // which the main window opens itself.
    lookAt(QStringLiteral("frmChooseKonan"), [] {
        frmChooseKonan d;
        RunModal(&d);
    }, faults);
    lookAt(QStringLiteral("frmTahanot"), [] {
        gStationCount = 2;
        frmTahanot d;
        RunModal(&d);
        gStationCount = 0;
    }, faults);
    lookAt(QStringLiteral("frmMavar"), [this] { main.mnuMavarOther_Click(); }, faults);
    // As the start-up shows it, without blocking, when no business file opens.
    lookAt(QStringLiteral("frmMavar at start-up"), [this] { main.ShowMavar(); }, faults);
    lookAt(QStringLiteral("frmHKM"), [this] { main.mnuHKM_Click(); }, faults);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QChar('\n')).toStdString();
}

} // namespace
