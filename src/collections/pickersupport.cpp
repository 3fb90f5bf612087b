/*
 * Handles picker windows in two settings, told apart by whether the picker's parent is a
 * QMdiSubWindow. Inside the main window, frame, position and closing apply to that subwindow;
 * standing alone, they apply to the picker itself. After a picker closes, ShowHafakaAgain hands
 * control back to the issuing window.
 */
#include "collections/pickersupport.h"

#include <algorithm>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "issuing/frmHafaka.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/TextAlign.h"
#include "platform/Twips.h"

namespace kem {

QRect TwipsPlace(int left, int top, int width, int height) {
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

// Both labels are children of the picker, which deletes them; the caller only keeps the pointers.
void BuildMarkedTotal(QWidget* picker, QLabel*& caption, QLabel*& total) {
    caption = new QLabel(QStringLiteral("סכום מצטבר שסומן כנפרע כעת"), picker);
    caption->setObjectName(QStringLiteral("Label1"));
    caption->setGeometry(TwipsPlace(2040, 120, 2535, 255));
    caption->setStyleSheet(QStringLiteral("color: rgb(255, 0, 255);"));
    total = new QLabel(picker);
    total->setObjectName(QStringLiteral("lblMiztaber"));
    total->setGeometry(TwipsPlace(360, 120, 1455, 255));
    SetTextAlign(total, TextAlign::Right);
    total->setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void ShowPickerWindow(QWidget* picker, bool closeBox) {
    ShellShowChildWindow(picker);
    auto* sub = qobject_cast<QMdiSubWindow*>(picker->parentWidget());
    if (!sub) {
        // Changing the window flags hides a widget, so it has to be shown again.
        if (!closeBox) {
            picker->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
            picker->show();
        }
        PlaceFormCentred(picker);
        return;
    }
    // A fixed frame: no minimise or maximise button, the close box as asked.
    Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    sub->setWindowFlags(flags);
    sub->adjustSize();
    sub->show();
    if (const QWidget* area = sub->parentWidget()) {
        const int left = (area->width() - sub->width()) / 2;
        // The clamp below keeps the title bar in reach: an area 800 wide and a picker 500 wide
        // give left 150, while a picker 900 wide gives 0 instead of -50.
        const int top = (area->height() - TwipsToPixels(1100) - sub->height()) / 2;
        sub->move(std::max(left, 0), std::max(top, 0));
    }
}

void ClosePickerWindow(QWidget* picker) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(picker->parentWidget()))
        sub->close();
    else
        picker->close();
}

frmHafaka* ShowHafakaAgain() {
    frmHafaka* h = frmHafaka::current();
    // Callers must be ready for nullptr.
    if (!h) return nullptr;
    h->setVisible(true);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(h->parentWidget()))
        if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
    // The picker's close put the main menus back; the issuing window hides
    // them as it does whenever it becomes active, whether or not the window
    // system tells it so now.
    h->Form_Activate();
    return h;
}

} // namespace kem
