#include <utility>
#include "shell/MDIRashi.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QPointer>
#include <QTimer>

#include "masterdata/FormSupport.h"
#include "masterdata/frmHKM.h"
#include "platform/ColorRef.h"
#include "platform/Controls.h"
#include "platform/DriveMap.h"
#include "platform/Interaction.h"
#include "platform/WindowLook.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/frmTiloPP1RTL.h"
#include "shared/ComputerDate.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/optionflags.h"
#include "shared/prevyear.h"
#include "shared/records.h"
#include "shared/tikfiles.h"
#include "shared/windowregistry.h"
#include "shell/ChildProgress.h"
#include "shell/MenuTree.h"
#include "shell/MenuRules.h"
#include "shell/PublisherSettings.h"
#include "shell/UnwiredHandlers.h"
#include "shell/frmAbout_MH.h"
#include "shell/frmMavar.h"
#include "masterdata/DialogSize.h"
#include "shell/frmPicRashi.h"
#include "shell/globals.h"
#include "shell/mdlResize.h"

namespace kem {
namespace {

MDIRashi* sCurrent = nullptr;

// The frame of a child window follows the window: a window that closes
// itself takes its frame with it, one that hides itself hides its frame
// until it is shown again. Without this a closed window would leave an
// empty frame behind.
// The window behind one that closed or hid is the current one again: its
// keys (Esc, F10) and its buttons work at once, as when the user came to it.
// A frame whose destructor runs (and deletes its window) is no longer a
// frame: nothing may hide or activate it any more.
bool Dying(QMdiSubWindow* frame) { return qobject_cast<QMdiSubWindow*>(static_cast<QObject*>(frame)) == nullptr; }

void ActivateWindowBehind(QMdiSubWindow* gone) {
    QMdiArea* area = gone->mdiArea();
    if (!area) return;
    QMdiSubWindow* active = area->activeSubWindow();
    if (active && active != gone && active->isVisible()) return;
    QMdiSubWindow* next = nullptr;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::StackingOrder)) {
        if (sub == gone || !sub->isVisible() || sub->isMinimized() || !sub->widget()) continue;
        if (qobject_cast<frmPicRashi*>(sub->widget())) continue;
        next = sub;
    }
    if (next) area->setActiveSubWindow(next);
}

// Once the closing is over (its window went back to the main menu), the
// window now in front is told it is the active one, as when the user comes
// to it: it hides the menus again, its keys work. The area itself tells a
// child window nothing when it activates it in place of a closed one.
void TellWindowInFrontLater(QMdiArea* area) {
    QTimer::singleShot(0, area, [area = QPointer<QMdiArea>(area)] {
        if (!area) return;
        QMdiSubWindow* sub = area->activeSubWindow();
        if (!sub || !sub->isVisible() || sub->isMinimized() || Dying(sub)) return;
        QWidget* window = sub->widget();
        if (!window || qobject_cast<frmPicRashi*>(window)) return;
        const QPointer<QMdiSubWindow> front(sub);
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(window, &activate);
        // A work window is open: the menus a closed one brought back go
        // again, whether or not the window hides them itself.
        if (front && front->isVisible() && !Dying(front) && sCurrent) sCurrent->HideMenusForForm();
    });
}

// A child window lies wholly in the main window's client area as far as it
// fits: at the given place, moved in only as much as it must. (Nothing moves
// while the area is not on the screen.)
void KeepInArea(QMdiSubWindow* frame, QPoint at) {
    QMdiArea* area = frame->mdiArea();
    if (!area || !area->isVisible() || frame->isMaximized() || frame->isMinimized()) return;
    const QSize room = area->viewport()->size();
    const QSize size = frame->size();
    at.setX(std::clamp(at.x(), 0, std::max(0, room.width() - size.width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, room.height() - size.height())));
    if (at != frame->pos()) frame->move(at);
}

// The middle of the main window's client area for a frame.
QPoint AreaCentre(QMdiSubWindow* frame) {
    const QSize room = frame->mdiArea() ? frame->mdiArea()->viewport()->size() : QSize();
    return {(room.width() - frame->width()) / 2, (room.height() - frame->height()) / 2};
}

// A window laid out by a layout is never smaller than its controls need:
// when they ask for more room (a frame or a line shown, a longer text), its
// frame grows by what is missing and stays in the area.
void FitToControls(QWidget* window, QMdiSubWindow* frame) {
    if (!window->layout() || frame->isMaximized() || frame->isMinimized()) return;
    QSize need = window->minimumSizeHint().expandedTo(window->minimumSize());
    const QSize have = window->size();
    // Captions that break over lines need their lines at the width they get.
    if (window->hasHeightForWidth())
        need.setHeight(std::max(need.height(), window->heightForWidth(std::max(have.width(), need.width()))));
    need = need.boundedTo(window->maximumSize());
    const QSize missing(std::max(0, need.width() - have.width()), std::max(0, need.height() - have.height()));
    if (missing.isNull()) return;
    frame->resize(frame->size() + missing);
    KeepInArea(frame, frame->pos());
}

// After the user lets go of an edge or of the title bar, a frame still takes
// the pointer for that edge until the next pointer move, and a move made
// while it does so does not look at the buttons of its title bar. A pointer
// that went straight onto the close button (one move there) leaves the frame
// not knowing it is there, and the first click only brings it up to date:
// the window does not close. Two moves to the place of a press bring the
// frame up to date before the press.
void KnowWhatIsUnderThePress(QMdiSubWindow* frame, const QMouseEvent* press) {
    if (press->button() != Qt::LeftButton) return;
    for (int i = 0; i < 2; ++i) {
        QMouseEvent move(QEvent::MouseMove, press->position(), press->scenePosition(), press->globalPosition(),
                         Qt::NoButton, Qt::NoButton, press->modifiers());
        QCoreApplication::sendEvent(frame, &move);
    }
}

class FrameFollower : public QObject {
public:
    FrameFollower(QWidget* window, QMdiSubWindow* frame) : QObject(frame), window_(window), frame_(frame) {
        window->installEventFilter(this);
        frame->installEventFilter(this);
        connect(window, &QObject::destroyed, frame, [frame] {
            if (Dying(frame)) return;
            frame->hide();
            frame->deleteLater();
        });
        // A frame restored from maximised or minimised takes back the size
        // it had before, which may be less than what its controls came to
        // need meanwhile (a frame of figures shown, a longer text).
        connect(frame, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
            const Qt::WindowStates sized = Qt::WindowMaximized | Qt::WindowMinimized;
            if ((before & sized) && !(now & sized)) fitLater();
        });
    }

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == frame_) {
            if (e->type() == QEvent::MouseButtonPress) KnowWhatIsUnderThePress(frame_, static_cast<QMouseEvent*>(e));
            if (e->type() == QEvent::Hide && !Dying(frame_)) {
                ActivateWindowBehind(frame_);
                TellWindowInFrontLater(frame_->mdiArea());
            }
            return false;
        }
        if (watched != window_) return false;
        if (e->type() == QEvent::Hide && window_->isHidden() && frame_->isVisible()) frame_->hide();
        else if (e->type() == QEvent::Show && !frame_->isVisible()) frame_->show();
        // Once the layout has taken the change in.
        else if (e->type() == QEvent::LayoutRequest) fitLater();
        return false;
    }

private:
    void fitLater() {
        if (fitPending_) return;
        fitPending_ = true;
        QTimer::singleShot(0, this, [this] {
            fitPending_ = false;
            // The window may have gone meanwhile (closed at once), its frame
            // waiting to go after it.
            if (!window_ || Dying(frame_)) return;
            FitToControls(window_, frame_);
        });
    }

    QPointer<QWidget> window_;
    QMdiSubWindow* frame_;
    bool fitPending_ = false;
};

} // namespace

MDIRashi* MDIRashi::current() { return sCurrent; }

MDIRashi::MDIRashi(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MDIRashi"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(ProgramTitle());
    // Every window of the program, those inside this one too, carries the
    // program's icon.
    QApplication::setWindowIcon(ProgramIcon());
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
    ProvideActiveChildProgress(mdi_);
    SetMasterDataLink(this);
    SetMenuItemRunner([](const QString& item) {
        MDIRashi* w = MDIRashi::current();
        if (!w) return false;
        for (const MenuEntry& e : MenuTable())
            if (e.handler && item == QLatin1String(e.name)) {
                w->runMenuEntry(e);
                return true;
            }
        return false;
    });
    GetKartisPreviewHooks().DisableMainMenus = [] {
        if (MDIRashi* w = MDIRashi::current()) w->DisableMainMenus();
    };
    // Windows closing anywhere in the program: see EnsureMainMenuOrWindow.
    qApp->installEventFilter(this);
}

bool MDIRashi::eventFilter(QObject* watched, QEvent* e) {
    const QEvent::Type t = e->type();
    // F10 that reaches the main window itself (the keyboard left with it, as
    // when a box over a work window closes) is the key of the work window
    // in front: it goes to that window, which handles it as its own F10;
    // a window that takes no F10 closes, through its own close.
    if (t == QEvent::KeyPress && !forwardingF10_ &&
        (watched == this || watched == mdi_ || watched == mdi_->viewport())) {
        auto* k = static_cast<QKeyEvent*>(e);
        QMdiSubWindow* sub = mdi_->activeSubWindow();
        if (k->key() == Qt::Key_F10 && !(k->modifiers() & ~Qt::KeypadModifier) && !k->isAutoRepeat() && sub &&
            sub != picSub_ && sub->isVisible() && sub->widget() && !QApplication::activeModalWidget()) {
            QWidget* window = sub->widget();
            QKeyEvent forwarded(QEvent::KeyPress, Qt::Key_F10, k->modifiers());
            forwardingF10_ = true;
            QCoreApplication::sendEvent(window, &forwarded);
            forwardingF10_ = false;
            if (!forwarded.isAccepted() && sub->isVisible()) window->close();
            return true;
        }
    }
    if ((t == QEvent::Hide || t == QEvent::Close) && watched != this && !frontCheckPending_) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w->isWindow() || qobject_cast<QMdiSubWindow*>(w))) {
            frontCheckPending_ = true;
            QTimer::singleShot(0, this, [this] {
                frontCheckPending_ = false;
                EnsureMainMenuOrWindow();
            });
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

bool MDIRashi::windowInFront() const {
    if (QApplication::activeModalWidget()) return true;
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (sub != picSub_ && sub->isVisible()) return true;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible() || qobject_cast<QMenu*>(w)) continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Window || type == Qt::Dialog) return true;
    }
    return false;
}

void MDIRashi::EnsureMainMenuOrWindow() {
    if (gClosing || unloading_ || ended_) return;
    if (windowInFront()) return;
    // No window that greyed the size menu is open any more.
    setSizeMenuEnabled(true);
    const bool menusThere = rashi_[0]->isVisible() && rashi_[0]->isEnabled();
    if (menusThere) return;
    EnableMainMenus();
    BackToMainMenu();
    ShowPicRashi();
}

MDIRashi::~MDIRashi() {
    if (sCurrent == this) {
        sCurrent = nullptr;
        SetMenuItemRunner({});
        ProvideActiveChildProgress(nullptr);
        GetKartisPreviewHooks().DisableMainMenus = nullptr;
    }
    if (GetMainWindowLink() == this) SetMainWindowLink(nullptr);
    if (GetMasterDataLink() == this) SetMasterDataLink(nullptr);
}

// ---- Menus -------------------------------------------------------------------

void MDIRashi::buildMenus() {
    QMenuBar* bar = menuBar();
    // The submenu of each level while the table is walked.
    QList<QMenu*> open;
    int top = -1;
    for (const MenuEntry& e : MenuTable()) {
        const QString name = QString::fromLatin1(e.name);
        const QString caption = QString::fromUtf8(e.caption);
        QAction* a = nullptr;
        if (e.level == 0) {
            ++top;
            open.clear();
            if (e.flags & kMenuSub) {
                menus_[top] = bar->addMenu(caption);
                menus_[top]->setObjectName(name);
                a = menus_[top]->menuAction();
                open.append(menus_[top]);
            } else {
                a = bar->addAction(caption);
            }
            rashi_[top] = a;
        } else {
            while (open.size() > e.level) open.removeLast();
            QMenu* parentMenu = open.last();
            if (e.flags & kMenuSub) {
                QMenu* sub = parentMenu->addMenu(caption);
                sub->setObjectName(name);
                a = sub->menuAction();
                open.append(sub);
            } else {
                a = parentMenu->addAction(caption);
            }
        }
        a->setObjectName(name);
        if (e.flags & kMenuHidden) a->setVisible(false);
        if (e.flags & kMenuDisabled) a->setEnabled(false);
        items_.insert(name, a);
        if (e.handler) connect(a, &QAction::triggered, this, [this, e] { runMenuEntry(e); });
    }
    connect(rashi_[10], &QAction::triggered, this, [this] { Rashi_Click(10); });
}

void MDIRashi::runMenuEntry(const MenuEntry& e) {
    // The business file or year is left only once its windows have closed;
    // an item with checks and questions of its own closes them after those,
    // so that a move refused or declined leaves every window as it was.
    if ((e.flags & kMenuLeavesTik) && (e.flags & kMenuChecksFirst)) {
        const bool was = std::exchange(leavingByMenu_, true);
        try {
            (this->*e.handler)();
        } catch (...) {
            leavingByMenu_ = was;
            throw;
        }
        leavingByMenu_ = was;
        return;
    }
    if ((e.flags & kMenuLeavesTik) && !CloseTikWindows()) return;
    (this->*e.handler)();
}

std::function<bool()> MDIRashi::leaveWindows() {
    if (!leavingByMenu_) return {};
    return [this] { return CloseTikWindows(); };
}

bool MDIRashi::CloseTikWindows(QWidget* staying) {
    bool kept = false;
    // The preview of a report asks first about an original not yet printed.
    if (frmTiloPP1RTL* preview = PrintPreviewWindow(); preview && preview->isVisible() && !preview->close())
        kept = true;
    // A window hidden while another works is the file's too.
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (sub != picSub_ && sub->widget() && sub->widget() != staying && !sub->close()) kept = true;
    if (!kept) return true;
    Beep();
    MsgBoxRequest r;
    r.text = QStringLiteral("לא ניתן לעבור לתיק אחר או לשנת מס אחרת") + QStringLiteral("\r\n") +
             QStringLiteral("כל עוד פתוחים חלונות של התיק הנוכחי") + QStringLiteral("\r\n") +
             QStringLiteral("נא סגור את החלונות הפתוחים ונסה שוב");
    r.title = ProgramTitle();
    r.icon = MsgIcon::Exclamation;
    ShowMsgBox(r);
    return false;
}

void MDIRashi::setSizeMenuEnabled(bool on) { rashi_[gSizeMenuIndex]->setEnabled(on); }

void MDIRashi::HideMenusForForm() {
    for (QAction* a : rashi_) a->setVisible(false);
    rashi_[gSizeMenuIndex]->setVisible(true);
    if (picSub_) picSub_->setVisible(false);
}

void MDIRashi::BackToMainMenu() {
    if (!windowInFront()) setSizeMenuEnabled(true);
    for (QAction* a : rashi_) a->setVisible(true);
    rashi_[gSizeMenuIndex]->setVisible(false);
    SetMenusByModules();
    ShowPicRashi();
}

void MDIRashi::SetMenusByModules() {
    // While a work window is open (the size menu shown in place of the top
    // menus) the top menus stay hidden: a document year opened on the way to
    // a settings window applies these rules too. The return to the main menu
    // applies them to the top menus.
    const bool workWindow = rashi_[gSizeMenuIndex]->isVisible();
    for (const MenuChange& c : MenusByModules(gViewOnlyStation, CurrentFolder(), gShnatMas, ComputerDdmmyyyy())) {
        QAction* a = items_.value(c.name);
        if (!a) continue;
        const bool top = std::find(std::begin(rashi_), std::end(rashi_), a) != std::end(rashi_);
        if (c.visible && !(top && workWindow)) a->setVisible(*c.visible);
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
    HidePicRashi();
}

void MDIRashi::HidePicRashi() {
    if (picSub_) picSub_->setVisible(false);
}

void MDIRashi::AfterPrintPreview() {
    setSizeMenuEnabled(false);
    // What the print asked of this return (a document printed right after its
    // save, a depreciation form) holds for this preview only: left set, it
    // would send every later preview back to the main menu, also from a work
    // window that stays open.
    struct Consumed {
        ~Consumed() { gPrintedAfterSave = gPhatPreviewReturn = false; }
    } consumed;
    // A depreciation form printed from the asset register returns to it.
    if (gCallerFormName == QLatin1String("frmKlitaPhat") && OpenRegisteredWindow(QStringLiteral("frmKlitaPhat")))
        return;
    if (gRv6111Mode) {
        gRv6111Mode = false;
        setEnabled(true);
        if (pic_) pic_->setEnabled(true);
        return;
    }
    const bool stay = OptionOn(gRecHgdrWin, HgdrFlag::chkStayHafaka);
    const QString active = ActiveChildFormName();
    if (active.isEmpty()) {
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
        if (stay && gPrintedAfterSave && OptionOn(gRecHgdrWin, HgdrFlag::chkDontClean)) {
            if (auto& renew = GetShellHandlers().HafakaAfterPrint) renew();
            HideMenusForForm();
        }
    } else {
        HideMenusForForm();
    }
    if (gPhatPreviewReturn || (gPrintedAfterSave && !stay)) BackToMainMenu();
}

// ---- Shared steps of the handlers --------------------------------------------

void MDIRashi::notAvailable() {
    MsgBoxRequest r;
    r.text = QStringLiteral("אפשרות זו עדיין אינה זמינה בגירסה זו של התוכנה");
    r.title = ProgramTitle();
    r.icon = MsgIcon::Information;
    ShowMsgBox(r);
}

bool MDIRashi::showWindow(const char* form) {
    if (OpenRegisteredWindow(QString::fromLatin1(form))) return true;
    notAvailable();
    BackToMainMenu();
    return false;
}

bool MDIRashi::showLockedWindow(const char* form) {
    DisableMainMenus();
    if (showWindow(form)) return true;
    EnableMainMenus();
    return false;
}

bool MDIRashi::kltHasData() {
    CheckKltHasData();
    return !gCancelAction;
}

void MDIRashi::afterModal(After after) {
    if (after == After::MenuPicture) BackToMainMenu();
    if (after == After::Picture || after == After::MenuPicture) ShowPicRashi();
}

void MDIRashi::showModal(const char* form, After after) {
    if (showWindow(form)) afterModal(after);
}

void MDIRashi::runAction(const char* name) {
    if (!OpenRegisteredWindow(QString::fromLatin1(name))) notAvailable();
}

void MDIRashi::unloadChild(const char* form) {
    const QString name = QString::fromLatin1(form);
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == name) sub->close();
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
    KeepDialogSize(mavar_);
    mavar_->show();
}

void MDIRashi::EndProgram() {
    ended_ = true;
    gEnding = true;
    unloadAll();
}

void MDIRashi::ShowContextHelp(int topic, bool modal) {
    if (auto& help = GetShellHandlers().ShowContextHelp) help(topic, modal);
}

void MDIRashi::ShowPicRashi() {
    if (!picSub_) return;
    QMdiSubWindow* active = mdi_->activeSubWindow();
    picSub_->setVisible(true);
    // The picture is the background: it never stands over an open window,
    // nor takes the focus from one.
    picSub_->lower();
    if (active && active != picSub_ && active->isVisible()) mdi_->setActiveSubWindow(active);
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
    // A window that keeps the user's layout names its record of resize.rsz,
    // or is one of the layout windows by its name.
    int record = window->property("kemLayoutRecord").toInt();
    if (record <= 0) record = LayoutRecordNumber(window->objectName());
    AttachFormLayout(window, record);
    KeepCaptionsWhole(window);
    KeepCloseKey(window);
    // The frame takes the window's title-bar buttons, its size and, when the
    // window placed itself, its place in the main window's client area.
    const bool placed = window->testAttribute(Qt::WA_Moved);
    const QPoint at = window->pos();
    const QSize size = window->size();
    QMdiSubWindow* sub = mdi_->addSubWindow(window, ChildFrameFlags(window));
    sub->resize(size.grownBy(sub->contentsMargins()));
    // Wholly in the area: a window that did not place itself is centred.
    if (placed) sub->move(at);
    else if (mdi_->isVisible()) sub->move(AreaCentre(sub));
    FitToControls(window, sub);
    KeepInArea(sub, sub->pos());
    // (A layout the user stored is applied when the window shows.)
    window->show();
    sub->show();
    new FrameFollower(window, sub);
    mdi_->setActiveSubWindow(sub);
    // While a work window is open the top menus are hidden, from its first
    // showing on: the area tells a window it is active only when the main
    // window itself is, and a window that hides them when told so would
    // otherwise leave them live (another file chosen under it).
    HideMenusForForm();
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
    picSub_->lower();
}

// ---- Closing -----------------------------------------------------------------------

void MDIRashi::unloadAll() {
    if (unloading_) return;
    unloading_ = true;
    gClosing = true;
    // What is left unloads without asking: the program's close has closed
    // its windows with their own close work already.
    gEnding = true;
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
    // A preview that holds an original not yet printed asks first, before
    // any window unloads: when the user would print it now, the program
    // stays, with the preview and its printer panel. Once the end has begun
    // (EndProgram) nothing asks and nothing is cancelled.
    if (!unloading_ && PrintEngine().ForcePrintPending) {
        frmTiloPP1RTL* preview = PrintPreviewWindow();
        if (preview && preview->isVisible() && !preview->close()) {
            e->ignore();
            return;
        }
    }
    gClosing = true;
    // Each window closes as its own close closes it, saving what is typed
    // or telling why it cannot: a window kept open holds the program too.
    if (!unloading_ && !closeWindowsForEnd()) {
        gClosing = false;
        e->ignore();
        return;
    }
    unloadAll();
    e->accept();
}

bool MDIRashi::closeWindowsForEnd() {
    bool kept = false;
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (sub != picSub_ && sub->widget() && !sub->close()) kept = true;
    return !kept;
}

void MDIRashi::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // The main window itself is active only when no work window is: coming
    // back from a message box over a work window keeps that window's layout
    // state.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        QMdiSubWindow* sub = mdi_->activeSubWindow();
        if (sub && sub != picSub_) return;
        if (auto& end = GetShellHandlers().EndFormResize) end();
    }
}

} // namespace kem
