#include "shell/MDIRashi.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "masterdata/FormSupport.h"
#include "masterdata/frmHKM.h"
#include "platform/ColorRef.h"
#include "platform/Controls.h"
#include "platform/DriveMap.h"
#include "platform/Interaction.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/prevyear.h"
#include "shared/records.h"
#include "shared/tikfiles.h"
#include "shell/ComputerDate.h"
#include "shell/MenuRules.h"
#include "shell/PublisherSettings.h"
#include "shell/UnwiredHandlers.h"
#include "shell/frmAbout_MH.h"
#include "shell/frmMavar.h"
#include "shell/frmPicRashi.h"
#include "shell/globals.h"

namespace kem {
namespace {

MDIRashi* sCurrent = nullptr;

struct TopMenu {
    const char* caption;
    bool plainItem;  // a menu-bar item with no submenu
};

const TopMenu kTopMenus[12] = {
    {"הפקת מסמכים", false},     {"קל&יטה ודוחות שונים", false}, {"הדפסות", false},
    {"הגדרות", false},          {"מעבר", false},                {"גיבויים ושיחזורים", false},
    {"מס הכנסה", false},        {"שרות", false},                {"שונות", false},
    {"עזרה F1 ", false},        {"סיום", true},                 {"שינוי גודל הטופס", false},
};

} // namespace

MDIRashi* MDIRashi::current() { return sCurrent; }

MDIRashi::MDIRashi(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MDIRashi"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(ProgramTitle());
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(mdi_);
    prg1_ = new ProgressBar(this);
    prg1_->setObjectName(QStringLiteral("Prg1"));
    prg1_->setVisible(false);
    statusBar()->addPermanentWidget(prg1_, 1);
    buildMenus();

    sCurrent = this;
    SetMainWindowLink(this);
    SetMasterDataLink(this);
    GetKartisPreviewHooks().DisableMainMenus = [] {
        if (MDIRashi* w = MDIRashi::current()) w->DisableMainMenus();
    };
}

MDIRashi::~MDIRashi() {
    if (sCurrent == this) {
        sCurrent = nullptr;
        GetKartisPreviewHooks().DisableMainMenus = nullptr;
    }
    if (GetMainWindowLink() == this) SetMainWindowLink(nullptr);
    if (GetMasterDataLink() == this) SetMasterDataLink(nullptr);
}

// ---- Menus -------------------------------------------------------------------

QAction* MDIRashi::addItem(QMenu* menu, const QString& name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    items_.insert(name, a);
    return a;
}

QMenu* MDIRashi::addSubmenu(QMenu* menu, const QString& name, const QString& caption) {
    QMenu* sub = menu->addMenu(caption);
    sub->setObjectName(name);
    sub->menuAction()->setObjectName(name);
    items_.insert(name, sub->menuAction());
    return sub;
}

void MDIRashi::buildMenus() {
    QMenuBar* bar = menuBar();
    for (int i = 0; i < 12; ++i) {
        const QString name = QStringLiteral("Rashi(%1)").arg(i);
        const QString caption = QString::fromUtf8(kTopMenus[i].caption);
        if (kTopMenus[i].plainItem) {
            rashi_[i] = bar->addAction(caption);
        } else {
            menus_[i] = bar->addMenu(caption);
            menus_[i]->setObjectName(name);
            rashi_[i] = menus_[i]->menuAction();
        }
        rashi_[i]->setObjectName(name);
        items_.insert(name, rashi_[i]);
    }
    connect(rashi_[10], &QAction::triggered, this, [this] { Rashi_Click(10); });
    rashi_[gSizeMenuIndex]->setVisible(false);

    // Document issuing: the five submenus of document kinds and what
    // follows them.
    const char* hafaka[5] = {"חשבון עסקה, חשבונית/מס קבלה, קבלה זמנית", "חשבונית מס, קבלה, תעודת משלוח",
                             "תעודות חיוב וזיכוי", "שוברי הפקדה והוצאה מקופה", "מסמכים מיוחדים לעורכי דין"};
    for (int i = 0; i < 5; ++i)
        addSubmenu(menus_[0], QStringLiteral("Hafaka(%1)").arg(i), QString::fromUtf8(hafaka[i]));
    addSubmenu(menus_[0], QStringLiteral("Auto"), QStringLiteral("הפקת מסמכים אוטומטיים ברצף"));
    addItem(menus_[0], QStringLiteral("mnuMimshakKfula"), QStringLiteral("עדכון המימשק להנה\"ח כפולה"));
    addItem(menus_[0], QStringLiteral("HafakaMootar"),
            QStringLiteral("נא שים לב!! בתיק זה - הפקת מסמכים, קליטה והגדרות מותרות רק בתחנה מספר 1"))
        ->setVisible(false);

    addSubmenu(menus_[2], QStringLiteral("HdpMismachim"), QStringLiteral("הדפסות הקשורות להפקת חש/קבלות"));

    connect(addItem(menus_[3], QStringLiteral("mnuHKM"), QStringLiteral("עדכון פרטי התיק שבמערכת")),
            &QAction::triggered, this, &MDIRashi::mnuHKM_Click);
    addItem(menus_[3], QStringLiteral("mnuHagdarotLogo"), QStringLiteral("הגדרות להדפסת לוגו"));
    addItem(menus_[3], QStringLiteral("IdkunAvur"), QStringLiteral("עדכון פרטי 'עבור' בהפקת חשבוניות/קבלות"));
    QMenu* yearly = addSubmenu(menus_[3], QStringLiteral("mnuHagdarotMismach"), QStringLiteral("הגדרות שנתיות למסמכים"));
    addItem(yearly, QStringLiteral("mnuHagdarotHachnasot"), QStringLiteral("הגדרות מפתחות חשבון של הכנסות"));
    addItem(yearly, QStringLiteral("mnuHagdarotPratimMekuzarim"), QStringLiteral("הגדרות פרטים מקוצרים"));
    addItem(yearly, QStringLiteral("mnuMisparRishon"), QStringLiteral("קביעת מספר ראשון לכל מסמך,עותקים והערות"));

    addItem(menus_[4], QStringLiteral("mnuMavarPrevious"), QStringLiteral("מעבר לשנת מס קודמת"));
    addItem(menus_[4], QStringLiteral("mnuMavarNext"), QStringLiteral("מעבר לשנת מס הבאה"));
    connect(addItem(menus_[4], QStringLiteral("mnuMavarOther"), QStringLiteral("מעבר לתיק אחר במערכת")),
            &QAction::triggered, this, &MDIRashi::mnuMavarOther_Click);

    connect(addItem(menus_[6], QStringLiteral("OdotMH"), QStringLiteral("אודות תוכנת תבלית-מס הכנסה")),
            &QAction::triggered, this, &MDIRashi::OdotMH_Click);

    addSubmenu(menus_[7], QStringLiteral("SherutHeshKab"), QStringLiteral("תוכניות שרות להפקת חשבוניות קבלות"));
    addItem(menus_[7], QStringLiteral("BdikatAhooziMam"), QStringLiteral("בדיקת תקינות אחוזי מע\"מ באינדכס הכנסות והוצאות"))
        ->setVisible(false);

    addItem(menus_[11], QStringLiteral("mnuChangeFormSize"), QStringLiteral("הגדל/הקטן  רוחב/גובה  טופס נוכחי"));
    addItem(menus_[11], QStringLiteral("mnuRestoreForms"), QStringLiteral("שחזר ברירת מחדל של הטופס הנוכחי"));
}

void MDIRashi::setSizeMenuEnabled(bool on) { rashi_[gSizeMenuIndex]->setEnabled(on); }

void MDIRashi::HideMenusForForm() {
    for (QAction* a : rashi_) a->setVisible(false);
    rashi_[gSizeMenuIndex]->setVisible(true);
    if (picSub_) picSub_->setVisible(false);
}

void MDIRashi::BackToMainMenu() {
    for (QAction* a : rashi_) a->setVisible(true);
    rashi_[gSizeMenuIndex]->setVisible(false);
    SetMenusByModules();
    if (picSub_) picSub_->setVisible(true);
}

void MDIRashi::SetMenusByModules() {
    for (const MenuChange& c : MenusByModules(gViewOnlyStation, CurrentFolder(), gShnatMas, ComputerDdmmyyyy())) {
        QAction* a = items_.value(c.name);
        if (!a) continue;
        if (c.visible) a->setVisible(*c.visible);
        if (c.enabled) a->setEnabled(*c.enabled);
    }
}

void MDIRashi::DisableMainMenus() {
    for (QAction* a : rashi_) a->setEnabled(false);
}

void MDIRashi::EnableMainMenus() {
    for (QAction* a : rashi_) a->setEnabled(true);
}

void MDIRashi::PicRLock() {
    HideMenusForForm();
    if (picSub_) picSub_->setVisible(false);
}

void MDIRashi::AfterPrintPreview() {
    setSizeMenuEnabled(false);
    if (gRv6111Mode) {
        gRv6111Mode = false;
        setEnabled(true);
        if (pic_) pic_->setEnabled(true);
        return;
    }
    const bool stay = gRecHgdrWin.flag(24);
    const QString active = ActiveChildFormName();
    if (active.isEmpty()) {
        gPrintedAfterSave = false;
        gPhatPreviewReturn = false;
        showMaximized();
        BackToMainMenu();
        return;
    }
    if (active == QLatin1String("frmHadpasatMismach")) {
        if (!gPrintedAfterSave || stay)
            HideMenusForForm();
        else
            BackToMainMenu();
    } else if (active == QLatin1String("frmKodForTofes6111") || active == QLatin1String("frmPicRashi")) {
        setEnabled(true);
        if (pic_) pic_->setEnabled(true);
    } else if (active == QLatin1String("frmHafaka")) {
        if (stay && gPrintedAfterSave && gRecHgdrWin.flag(25)) {
            if (auto& renew = GetShellHandlers().HafakaAfterPrint) renew();
            HideMenusForForm();
        }
    } else {
        HideMenusForForm();
    }
    if (gPhatPreviewReturn || (gPrintedAfterSave && !stay)) BackToMainMenu();
}

// ---- Handlers ------------------------------------------------------------------

void MDIRashi::mnuMavarOther_Click() {
    frmMavar w(this);
    RunModal(&w);
}

void MDIRashi::mnuHKM_Click() {
    HideMenusForForm();
    setSizeMenuEnabled(false);
    frmHKM::ShowHKM(this);
    ShowPicRashi();
}

void MDIRashi::OdotMH_Click() {
    frmAbout_MH w(this);
    RunModal(&w);
}

void MDIRashi::Rashi_Click(int index) {
    if (index == 10) close();
}

void MDIRashi::ConnectToTilowebsite() {
    const QString site = ReadPublisherSettings().webSite;
    if (!site.isEmpty()) ShellOpen(site);
}

void MDIRashi::SendMailToTilo() {
    const QString mail = ReadPublisherSettings().mail;
    if (!mail.isEmpty()) ShellOpen(QStringLiteral("mailto:") + mail);
}

// ---- Links ---------------------------------------------------------------------

void MDIRashi::SetCaption(const QString& caption) { setWindowTitle(caption); }

void MDIRashi::ShowMavar() {
    // A chooser that is closing (its choice being entered) is not reused.
    if (mavar_ && mavar_->isVisible()) {
        mavar_->raise();
        return;
    }
    mavar_ = new frmMavar(this);
    mavar_->setAttribute(Qt::WA_DeleteOnClose);
    mavar_->show();
}

void MDIRashi::EndProgram() {
    ended_ = true;
    unloadAll();
}

void MDIRashi::ShowContextHelp(int topic, bool modal) {
    if (auto& help = GetShellHandlers().ShowContextHelp) help(topic, modal);
}

void MDIRashi::ShowPicRashi() {
    if (picSub_) picSub_->setVisible(true);
}

void MDIRashi::EnablePicRashi(bool focus) {
    if (!pic_) return;
    pic_->setEnabled(true);
    if (focus) pic_->setFocus();
}

QString MDIRashi::ActiveChildFormName() {
    QMdiSubWindow* sub = mdi_->activeSubWindow();
    if (!sub || !sub->widget()) return {};
    return sub->widget()->objectName();
}

void MDIRashi::SaveFormSize(QWidget* window) {
    if (gClosing) return;
    if (auto& save = GetShellHandlers().SaveFormSize) save(window);
}

void MDIRashi::ShowChildWindow(QWidget* window) {
    QMdiSubWindow* sub = mdi_->addSubWindow(window);
    window->show();
    sub->show();
    mdi_->setActiveSubWindow(sub);
}

void MDIRashi::setWindowColour(quint32 colour) {
    colour_ = colour;
    mdi_->setBackground(QBrush(ColorFromRef(colour)));
}

void MDIRashi::showPicRashiWindow() {
    if (!pic_) {
        pic_ = new frmPicRashi;
        picSub_ = mdi_->addSubWindow(pic_, Qt::FramelessWindowHint);
        picSub_->setObjectName(QStringLiteral("frmPicRashiWindow"));
    }
    picSub_->resize(pic_->size());
    picSub_->move(pic_->placement());
    picSub_->show();
}

// ---- Closing -----------------------------------------------------------------------

void MDIRashi::unloadAll() {
    if (unloading_) return;
    unloading_ = true;
    gClosing = true;
    // Every loaded window unloads in turn; their handlers store nothing now.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible()) w->close();
    mdi_->closeAllSubWindows();
    CloseTikFiles();
    gLogoFile.close();
    gLogoCheckFile.close();
    gHagdarotKllFile.close();
    gPshoomaFile.close();
    gHevrotFile.close();
    ended_ = true;
    if (isVisible()) close();
    QCoreApplication::exit(0);
}

void MDIRashi::closeEvent(QCloseEvent* e) {
    gClosing = true;  // the close is never cancelled
    unloadAll();
    e->accept();
}

void MDIRashi::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (auto& end = GetShellHandlers().EndFormResize) end();
    }
}

} // namespace kem
