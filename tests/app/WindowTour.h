#pragma once
// Test fixture: the program's main window with every folder's windows
// registered, over a business file and year on a fresh drive; each window of
// the registry opened there as its menu opens it. Modal windows do not block:
// each one shown is handed to a step (the step closes it, or it is closed
// after it), and a window that waits for a person in a loop of its own is
// closed after a while and named. Boxes get their default buttons, the common
// dialogs are cancelled.
#include <functional>
#include <utility>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include "app/ProgramServices.h"
#include "masterdata/FormSupport.h"
#include "shell/ShellFixture.h"
#include "shell/frmPicRashi.h"
#include "support/ScriptedDialogs.h"

namespace kem::test {

// Windows that open only on a year with accounts and movements, which the
// tour's business file does not hold (their own folders' tests open them).
inline const QSet<QString> kNeedAYearOfData = {
    QStringLiteral("frmHdpRvH"),
    QStringLiteral("frmKltMakor"),
    QStringLiteral("frmMechiratNeches"),
    QStringLiteral("frmShowKartis_RVEX"),
};

class WindowTour : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        UseBusinessFile(QStringLiteral("0001"), 2026);
        gShnatMas = QStringLiteral("2026");
        gShnatMasNum = 2026;
        gTikName = QStringLiteral("עסק לבדיקה");
        PutHkm(QStringLiteral("0001"), gTikName);
        PutLetterhead(0);
        RegisterProgramServices();
        main.setGeometry(0, 0, 1280, 1000);
        main.show();
        settle();
        SetModalRunner([this](QDialog* d) { return runModal(d); });
        // A window that waits in a loop of its own is named and closed.
        watchdog.setInterval(4000);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == scripted) return;
            blocked << modal->objectName() + QStringLiteral(" (") +
                           QString::fromLatin1(modal->metaObject()->className()) + QStringLiteral(")");
            modal->close();
        });
        watchdog.start();
    }
    void TearDown() override {
        watchdog.stop();
        SetModalRunner({});
        closeEverything();
        ClearWindowRegistry();
        GetTikHooks() = TikHooks{};
        SetCurrentMismachKindSource({});
        ShellTest::TearDown();
    }

    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QApplication::processEvents();
    }

    // The windows the user sees besides the main window and its picture:
    // the main window's child windows and windows of their own.
    QList<QWidget*> windowsShown() const {
        QList<QWidget*> shown;
        for (QMdiSubWindow* sub : main.mdiArea()->subWindowList())
            if (sub->isVisible() && sub->widget() && sub->widget() != static_cast<QWidget*>(main.picRashi()))
                shown << sub->widget();
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t != &main && t->isVisible() && (t->windowType() == Qt::Window || t->windowType() == Qt::Dialog))
                shown << t;
        return shown;
    }

    // Closes what is left open, with its own checks answered by default.
    void closeEverything() {
        for (int round = 0; round < 5 && !windowsShown().isEmpty(); ++round) {
            for (QWidget* w : windowsShown()) {
                if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->close();
                else w->close();
            }
            settle();
        }
        // What its own checks keep open goes now, unasked, so that the next
        // window meets the main window alone.
        for (QWidget* w : windowsShown()) {
            QWidget* outer = qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w;
            outer->hide();
            if (outer != w || w->testAttribute(Qt::WA_DeleteOnClose)) outer->deleteLater();
        }
        settle();
    }

    // Every window of the registry that the tour's business file lets open,
    // and the choice of a business file and its details, which the main
    // window opens itself: the name and how its menu opens it.
    QList<std::pair<QString, std::function<void()>>> everyWindow() {
        QList<std::pair<QString, std::function<void()>>> windows;
        for (const QString& form : RegisteredWindowNames())
            if (!kNeedAYearOfData.contains(form)) windows.append({form, [form] { OpenRegisteredWindow(form); }});
        windows.append({QStringLiteral("frmMavar"), [this] { main.mnuMavarOther_Click(); }});
        windows.append({QStringLiteral("frmHKM"), [this] { main.mnuHKM_Click(); }});
        return windows;
    }

    // While set, each modal window shown goes to it; it returns when it has
    // done with the window.
    std::function<void(QDialog*)> modalStep;
    QStringList modalsShown;
    QStringList blocked;
    MDIRashi main;
    ScriptedDialogs dialogs;

private:
    int runModal(QDialog* d) {
        modalsShown << d->objectName();
        QPointer<QDialog> window(d);
        QWidget* before = scripted;
        scripted = d;
        d->activateWindow();
        settle();
        if (modalStep) modalStep(d);
        scripted = before;
        if (!window) return QDialog::Rejected;
        if (d->isVisible()) {
            d->reject();
            d->hide();
        }
        return d->result();
    }

    QWidget* scripted = nullptr;
    QTimer watchdog;
};

} // namespace kem::test
