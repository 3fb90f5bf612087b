#include "reports/ReportSupport.h"

#include <algorithm>

#include <QMdiSubWindow>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QWidget>

#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "platform/Twips.h"
#include "shared/prevyear.h"
#include "shared/windowregistry.h"

namespace kem {

void SetFixedReportFrame(QWidget* window, int widthTwips, int heightTwips) {
    window->setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    window->setFixedSize(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));
}

void ShowReportWindow(QWidget* window) {
    ShellShowChildWindow(window);
    QWidget* frame = window;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        frame = sub;
        // A fixed window keeps its frame without minimise and maximise boxes.
        if (window->minimumSize() == window->maximumSize()) {
            sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowCloseButtonHint);
            sub->adjustSize();
            sub->show();
        }
    }
    const QWidget* area = frame->parentWidget();
    if (!area) return;
    const int left = (area->width() - frame->width()) / 2;
    const int top = (area->height() - TwipsToPixels(1100) - frame->height()) / 2;
    frame->move(std::max(left, 0), std::max(top, 0));
}

void CloseReportWindow(QWidget* window) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

bool ShowLedgerCard(std::int32_t account) {
    gChosenLakoach = account;
    return OpenRegisteredWindow(QStringLiteral("frmShowKartis_LK"));
}

bool ShowAccountCard(std::int32_t account) {
    gKartisRvexAccount = account;
    if (OpenRegisteredWindow(QStringLiteral("frmShowKartis_RVEX"))) return true;
    // The card may be offered only as the preview's card.
    if (!GetKartisPreviewHooks().ShowKartisRvex) return false;
    GetKartisPreviewHooks().ShowKartisRvex();
    return true;
}

} // namespace kem
