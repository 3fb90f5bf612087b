// F10 closes every window of the program, and Esc the windows that give it
// that meaning, pressed as the keyboard presses it: the key goes to the widget
// that has the focus, so that a control that keeps the key, or a focus left
// outside the window, leaves the window open as it would for the user.
#include "WindowTour.h"

#include <utility>

#include <QSet>
#include <QTest>

using namespace kem;
using namespace kem::test;

namespace {

// The windows whose Esc closes them as F10 does.
const QSet<QString> kEscCloses = {
    QStringLiteral("frmHagdarotShnatiRV"),
    QStringLiteral("frmHagdarotShnatiMotam"),
    QStringLiteral("frmFonts"),
    QStringLiteral("frmHagdarotLogo"),
    QStringLiteral("frmMavar"),
    QStringLiteral("frmHKM"),
};

class CloseKeys : public WindowTour {
protected:
    // The key as the keyboard sends it: to the widget with the focus, or to
    // the active window when no widget has it.
    static void press(Qt::Key key) {
        // The window in front is the active one, as the window system makes
        // it: the modal window shown last, else the main window.
        QWidget* front = QApplication::activeModalWidget();
        if (!front) front = MDIRashi::current();
        if (front && QApplication::activeWindow() != front) {
            QApplication::setActiveWindow(front);
            settle();
        }
        QWidget* target = QApplication::focusWidget();
        if (!target) target = QApplication::activeWindow();
        ASSERT_NE(target, nullptr) << "nothing has the keyboard";
        QTest::keyClick(target, key);
        settle();
    }
    static QString nameOf(const QWidget* w) {
        const QWidget* focus = QApplication::focusWidget();
        return w->objectName() + QStringLiteral(" (focus on ") +
               (focus ? QString::fromLatin1(focus->metaObject()->className()) + QChar(' ') + focus->objectName()
                      : QStringLiteral("nothing")) +
               QChar(')');
    }

    // Opens the window `form` as its menu does and presses `key` in each
    // window it shows, modal or not; the windows that stayed open.
    QStringList openAndPress(const std::function<void()>& open, Qt::Key key, QStringList& opened) {
        QStringList leftOpen;
        // A window whose closing checks keep it open says why in a box: it
        // was closed as far as its data allows.
        const auto stayed = [&](QWidget* w, qsizetype boxesBefore) {
            if (ui.shown.size() > boxesBefore) refused << w->objectName() + QStringLiteral(": ") + ui.shown.back().text.left(60);
            else leftOpen << nameOf(w);
        };
        modalStep = [&](QDialog* d) {
            opened << d->objectName();
            QPointer<QDialog> window(d);
            const qsizetype boxes = ui.shown.size();
            press(key);
            if (window && window->isVisible()) stayed(d, boxes);
        };
        try {
            open();
        } catch (const std::exception& e) {
            leftOpen << QStringLiteral("(the window could not open: %1)").arg(QString::fromLocal8Bit(e.what()));
        }
        settle();
        modalStep = nullptr;
        // The child windows it left open, the active one first, as the user
        // meets them.
        for (int round = 0; round < 6; ++round) {
            const QList<QWidget*> shown = windowsShown();
            if (shown.isEmpty()) break;
            QWidget* w = shown.first();
            if (QMdiSubWindow* active = main.mdiArea()->activeSubWindow(); active && shown.contains(active->widget()))
                w = active->widget();
            opened << w->objectName();
            QPointer<QWidget> window(w);
            const qsizetype boxes = ui.shown.size();
            press(key);
            if (window && window->isVisible()) {
                stayed(w, boxes);
                if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->close();
                else w->close();
                settle();
            }
        }
        closeEverything();
        return leftOpen;
    }

    QStringList refused;
};

TEST_F(CloseKeys, EveryWindowOfTheRegistryClosesOnF10AndOnEscWhereItGivesIt) {
    const QList<std::pair<QString, std::function<void()>>> windows = everyWindow();
    QStringList faults, notWindows;
    for (const auto& [form, open] : windows) {
        for (Qt::Key key : {Qt::Key_F10, Qt::Key_Escape}) {
            if (key == Qt::Key_Escape && !kEscCloses.contains(form)) continue;
            QStringList opened;
            const QStringList left = openAndPress(open, key, opened);
            const QString keyName = key == Qt::Key_F10 ? QStringLiteral("F10") : QStringLiteral("Esc");
            if (opened.isEmpty()) notWindows << form;
            for (const QString& w : left) faults << form + QStringLiteral(": ") + keyName + QStringLiteral(" left open ") + w;
        }
    }
    refused.removeDuplicates();
    faults.removeDuplicates();
    for (const QString& b : blocked) faults << QStringLiteral("waited for a person: ") + b;
    std::printf("opened nothing: %s\n", qPrintable(notWindows.join(QStringLiteral(", "))));
    std::printf("kept open by their checks: %s\n", qPrintable(refused.join(QStringLiteral("; "))));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QChar('\n')).toStdString();
}

// A box over a work window closed and left the keyboard with the main
// window: F10 is still the key of the window in front.
TEST_F(CloseKeys, F10ThatReachesTheMainWindowClosesTheWindowInFront) {
    OpenRegisteredWindow(QStringLiteral("frmHdpMB"));
    settle();
    ASSERT_EQ(windowsShown().size(), 1);
    QPointer<QWidget> window = windowsShown().first();
    QApplication::setActiveWindow(&main);
    main.setFocus();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(&main));
    QTest::keyClick(&main, Qt::Key_F10);
    settle();
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_TRUE(main.isVisible());

    // A window that handles F10 itself gets the key as its own: its handler
    // decides (this one counts it and stays), it is not closed past it.
    struct OwnF10 : QWidget {
        int f10 = 0;
        void keyPressEvent(QKeyEvent* e) override {
            if (e->key() == Qt::Key_F10) {
                ++f10;
                e->accept();
                return;
            }
            QWidget::keyPressEvent(e);
        }
    };
    auto* own = new OwnF10;
    own->setObjectName(QStringLiteral("frmOwnF10"));
    main.ShowChildWindow(own);
    settle();
    QApplication::setActiveWindow(&main);
    main.setFocus();
    settle();
    QTest::keyClick(&main, Qt::Key_F10);
    settle();
    EXPECT_EQ(own->f10, 1);
    EXPECT_TRUE(own->isVisible());
    own->close();
}

} // namespace
