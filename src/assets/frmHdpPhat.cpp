#include "assets/frmHdpPhat.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "assets/AssetForms.h"
#include "assets/PhatForms.h"
#include "assets/globals.h"
#include "masterdata/MasterDataLink.h"
#include "platform/VbKeys.h"
#include "platform/WindowLook.h"
#include "shared/globals.h"
#include "shared/windowregistry.h"

namespace kem {

frmHdpPhat::frmHdpPhat(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHdpPhat"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    SetTitleButtons(this, false, false);
    const QChar q(0x22);
    setWindowTitle(gPhatMode == 0   ? QStringLiteral("הדפסת טופס פחת י") + q + QStringLiteral("א - מס הכנסה")
                   : gPhatMode == 1 ? QStringLiteral("הדפסת טופס פחת בספרים - חשבונאי")
                                    : QStringLiteral("הדפסת ניכוי נוסף בשל פחת - טופס 1343"));
    chkRikuzim = new QCheckBox(QStringLiteral("הדפס רק ריכוזים לפי קבוצות"), this);
    chkRikuzim->setObjectName(QStringLiteral("chkRikuzim"));
    chkKfizatDaf = new QCheckBox(QStringLiteral("קפוץ דף לפני הדפסת קבוצה מקבוצה שנייה ואילך"), this);
    chkKfizatDaf->setObjectName(QStringLiteral("chkKfizatDaf"));
    cmdShow = new QPushButton(QStringLiteral("אישור"), this);
    cmdShow->setObjectName(QStringLiteral("cmdShow"));
    cmdShow->setDefault(true);
    cmdBitul = new QPushButton(QStringLiteral("ביטול"), this);
    cmdBitul->setObjectName(QStringLiteral("cmdBitul"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdShow);
    buttons->addWidget(cmdBitul);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chkRikuzim);
    layout->addWidget(chkKfizatDaf);
    layout->addLayout(buttons);
    if (gPhatMode == 2) {
        chkRikuzim->hide();
        chkKfizatDaf->hide();
    }
    adjustSize();
    PlaceAssetForm(this);
    connect(cmdShow, &QPushButton::clicked, this, [this] { cmdShow_Click(); });
    connect(cmdBitul, &QPushButton::clicked, this, [this] { cmdBitul_Click(); });
}

frmHdpPhat* frmHdpPhat::Open() {
    auto* w = new frmHdpPhat;
    ShellShowChildWindow(w);
    return w;
}

void frmHdpPhat::cmdShow_Click() {
    PhatFormOptions o;
    o.summariesOnly = chkRikuzim->isChecked() && gPhatMode != 2;
    o.pagePerGroup = chkKfizatDaf->isChecked() && gPhatMode != 2;
    // A run stopped by a check leaves the window open.
    if (RunPhatForms(o) != PhatRunResult::Stopped) close();
}

void frmHdpPhat::cmdBitul_Click() {
    close();
    if (gCallerFormName == QLatin1String("frmKlitaPhat")) OpenRegisteredWindow(QStringLiteral("frmKlitaPhat"));
}

void frmHdpPhat::keyPressEvent(QKeyEvent* e) {
    if (!AssetWindowKey(this, VbKeyCode(e))) QWidget::keyPressEvent(e);
}

void frmHdpPhat::closeEvent(QCloseEvent* e) {
    if (!closed_) {
        closed_ = true;
        if (gCallerFormName.isEmpty()) ShellBackToMainMenu();
    }
    e->accept();
}

} // namespace kem
