/*
 * Opens dialogs modally, sizes and places windows, and fills and reads the office list. RunModal
 * lends a parentless dialog to the window active at the call, fits it through KeepDialogSize, then
 * waits in exec() or in the installed runner. An event filter repeats the fit whenever the layout
 * asks for it. The office functions depend on the prompt staying at index 0.
 */
#include "masterdata/FormSupport.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QTimer>
#include <QScreen>

#include "masterdata/DialogSize.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/WindowLook.h"
#include "shared/globals.h"
#include "shared/records.h"
#include "shared/referencetables.h"

namespace kem {
namespace {
// A function-local static is built on first use, so a runner can be installed at any moment; an
// empty one tests false and selects exec().
ModalRunner& Runner() {
    static ModalRunner runner;
    return runner;
}
} // namespace

namespace {

// See KeepDialogSize.
class DialogSize : public QObject {
public:
    // The dialog is the parent, so the filter is deleted along with it and needs no other owner.
    explicit DialogSize(QDialog* d) : QObject(d), d_(d) { d->installEventFilter(this); }
    static void fit(QDialog* d) {
        QLayout* l = d->layout();
        if (!l) return;
        l->activate();
        QSize need = d->minimumSizeHint();
        // Wrapped text changes height with width, so the height is asked for at the final width: a
        // dialog 300 wide that needs 400 is measured at 400.
        if (d->hasHeightForWidth())
            need.setHeight(std::max(need.height(), d->heightForWidth(std::max(d->width(), need.width()))));
        // Takes the larger of each dimension, so a fit never shrinks: 400x300 with a need of
        // 350x320 becomes 400x320.
        const QSize size = d->size().expandedTo(need);
        if (d->windowFlags() & Qt::MSWindowsFixedSizeDialogHint) {
            if (d->minimumSize() != size || d->maximumSize() != size) d->setFixedSize(size);
        } else if (size != d->size()) {
            d->resize(size);
        }
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Requests that arrive before the timer fires share one fit. The delay matters because a
        // filter runs before the dialog has handled the event itself.
        if (watched == d_ && e->type() == QEvent::LayoutRequest && !pending_) {
            pending_ = true;
            QTimer::singleShot(0, this, [this] {
                pending_ = false;
                fit(d_);
            });
        }
        return false;
    }

private:
    QDialog* d_;
    bool pending_ = false;
};

} // namespace

void KeepDialogSize(QDialog* d) {
    if (!d->property("kemDialogSize").toBool()) {
        d->setProperty("kemDialogSize", true);
        new DialogSize(d);
    }
    DialogSize::fit(d);
}

// Negative offsets become 0, so a window larger than the screen still starts at its top left
// corner. Adding the screen's own origin keeps the window on its monitor when there are several.
void PlaceFormCentred(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->geometry();
    const int top = (s.height() - TwipsToPixels(1100) - window->height()) / 2;
    const int left = (s.width() - window->width()) / 2;
    window->move(s.left() + std::max(left, 0), s.top() + std::max(top, 0));
}

int RunModal(QDialog* dialog) {
    // A modal window opens over the window it was called from (a window that
    // placed itself keeps its place); it is that window's only while it is
    // shown, so that neither outlives the other because of it.
    QWidget* caller = nullptr;
    // Saved before reparenting, which replaces the flags, and put back when the dialog is
    // detached.
    const Qt::WindowFlags flags = dialog->windowFlags();
    if (!dialog->parentWidget()) {
        caller = QApplication::activeModalWidget();
        if (!caller) caller = QApplication::activeWindow();
        if (caller) caller = caller->window();
        if (caller == dialog) caller = nullptr;
    }
    if (caller) {
        // Read before setParent, which moves the widget to the new parent's origin.
        const bool placed = dialog->testAttribute(Qt::WA_Moved);
        const QPoint at = dialog->pos();
        dialog->setParent(caller, flags | Qt::Dialog);
        if (placed) dialog->move(at);
    }
    KeepTitleWhole(dialog);
    KeepCaptionsWhole(dialog);
    KeepCloseKey(dialog);
    KeepDialogSize(dialog);
    int result;
    if (Runner()) {
        // Modality has to be set before show(), as changing it on a visible window has no effect.
        dialog->setModal(true);
        dialog->show();
        result = Runner()(dialog);
    } else {
        result = dialog->exec();
    }
    // The dialog is touched again after it closes, so it must still exist at this point.
    if (caller) {
        dialog->hide();
        dialog->setParent(nullptr, flags);
    }
    return result;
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

void FillPshoomaList(QComboBox* list, int maxOffice) {
    list->clear();
    list->addItem(PshoomaPrompt(), 0);
    for (const PshoomaOffice& o : PshoomaPickList(maxOffice)) list->addItem(o.text, o.number);
}

// With entries prompt, 10, 30 and 40, office 20 is not found; the loop stops at index 2 and
// inserts it before 30. An office above all others goes last.
void SetPshoomaChoice(QComboBox* list, int office) {
    int i = office > 0 ? list->findData(office) : 0;
    if (i < 0) {
        // A stored office the table names no longer (the list leaves it
        // out) is shown by its number, in its place, so that saving keeps it.
        i = 1;
        while (i < list->count() && list->itemData(i).toInt() < office) ++i;
        list->insertItem(i, QString::number(office), office);
    }
    list->setCurrentIndex(i);
}

// Index -1, when nothing is selected, gives 0 just as the prompt does.
int PshoomaChoice(const QComboBox* list) { return list->currentIndex() > 0 ? list->currentData().toInt() : 0; }

} // namespace kem
