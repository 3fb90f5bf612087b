/*
 * Shows a finished or forming print job on screen and lets the user turn pages, zoom, search,
 * change margins, centre pages, print or write a PDF. The host calls drive it: showEngineWindow
 * resets the window for a job, jobReady fills the page list, showPageInPreview draws. Toolbar,
 * keys and wheel then meet in cmd_Click and keyScroll, which change the engine's ShownPage or the
 * bars and end in ShowPageInPreview or placePage. The printer and PDF panels keep their state in
 * PrinterPanel and PdfPanel objects, copied to the widgets after each command. Closing passes
 * ForcePrintCheck and then Unload, which resets the engine for the next job.
 */
#include "printengine/frmTiloPP1RTL.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolTip>
#include <QTimer>
#include <QWheelEvent>

#include "platform/Controls.h"
#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/FontMap.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "printengine/PageCentring.h"
#include "printengine/PdfOutput.h"
#include "printengine/PagePictures.h"
#include "printengine/PreviewCommands.h"
#include "printengine/PreviewSearch.h"
#include "printengine/PrintText.h"
#include "printengine/PrinterSettings.h"
#include "printengine/SpoolJob.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/prevyear.h"
#include "shared/runtime.h"

namespace kem {

// While true, Unload skips both the return tag and the after-preview handler. Unload clears it at
// its end, so it holds for one closing and must be set again for the next.
bool gNoReturnAfterPreview = false;
// Set by Unload just before the after-preview handler runs, so the handler can already read it.
QString gPreviewReturnTag;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The scroll bars count in twips, not pixels, and so do these steps. The small vertical step is
// also the distance SearchInJob keeps between a found line and the edge of the view.
constexpr int kVSmallStep = 240;     // twips
constexpr int kHSmallStep = 100;
constexpr int kPageStep = 3000;
// Held as a double so that divisions by it, as in Px and in the drawing scale, keep their
// fraction.
constexpr double kPixelTwips = kTwipsPerPixel;
const QColor kPageBackColor(255, 255, 192); // &H00C0FFFF
const char* kButtonStyle = "background-color: #E0E0E0;";
const char* kHighlightStyle = "background-color: #FFFFFF;";

// A static inside the function exists from its first use on, whatever the start order of other
// globals. It is returned by reference because SetAfterPrintPreviewHandler assigns through it.
std::function<void()>& AfterPreviewHandler() {
    static std::function<void()> h;
    return h;
}

// The one shared preview window, or null before InstallPrintPreview and after its destruction. The
// pointer comes back by reference so that creation and destruction can write it.
frmTiloPP1RTL*& TheWindow() {
    static frmTiloPP1RTL* w = nullptr;
    return w;
}

// Turns twips into whole pixels, rounding to the nearest. All design positions below are in twips
// and pass through here before they reach a widget.
int Px(double twips) { return int(std::lround(twips / kPixelTwips)); }

// A panel that stands over the page: it paints its whole area in the
// window's colour, so that no text of the page shows through it.
QGroupBox* OpaquePanel(QGroupBox* panel) {
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Window);
    return panel;
}

int Box(const QString& text, MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None) {
    MsgBoxRequest req;
    req.text = text;
    req.buttons = buttons;
    req.icon = icon;
    return ShowMsgBox(req);
}

// The width the toolbar is scaled to while the window is not visible. Without a primary screen a
// fixed width stands in, so that the scaling still gets a usable number.
double ScreenWidthTwips() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() * kPixelTwips : 15360.0;
}

} // namespace

// Replaces the earlier handler. An empty function turns the call off, because Unload tests the
// handler before it calls it.
void SetAfterPrintPreviewHandler(std::function<void()> handler) { AfterPreviewHandler() = std::move(handler); }

// Makes the window on the first call and only moves it to another owner on later ones. A null
// owner leaves the present parent as it is. The host and the close handler are registered once,
// together with the window.
frmTiloPP1RTL& InstallPrintPreview(QWidget* owner) {
    if (!TheWindow()) {
        TheWindow() = new frmTiloPP1RTL(PrintEngine());
        SetPrintPreviewHost(TheWindow());
        // The window is looked up again when the handler runs instead of being captured, so a
        // window destroyed in the meantime is not touched. Command 0 keeps this way of closing
        // under the same ForcePrintCheck as the button.
        SetPreviewCloseHandler([](TiloPrintEngine&) {
            if (TheWindow()) TheWindow()->cmd_Click(0);
        });
        // Taken while the object is whole. When the destroyed signal comes, the derived part is
        // already gone, so the lambda only compares this address and does not look into it.
        PrintPreviewHost* host = TheWindow();
        QObject::connect(TheWindow(), &QObject::destroyed, [host] {
            TheWindow() = nullptr;
            if (CurrentPrintPreviewHost() == host) SetPrintPreviewHost(nullptr);
        });
    }
    // A window of the owner's, of the kind the window system keeps in front
    // of its owner, also when the owner is clicked (its title-bar buttons
    // stay as they are).
    if (owner && TheWindow()->parentWidget() != owner) {
        // Qt hides a widget when its parent is set, so a window that was on screen has to be shown
        // again afterwards.
        const bool shown = TheWindow()->isVisible();
        // Only the window type bits are exchanged for those of a dialog. The hints that choose the
        // title-bar buttons are carried over, since setParent replaces the whole set of flags.
        TheWindow()->setParent(owner, (TheWindow()->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
        if (shown) TheWindow()->show();
    }
    return *TheWindow();
}

// Null until InstallPrintPreview has run and again after the window is destroyed, so callers must
// test it.
frmTiloPP1RTL* PrintPreviewWindow() { return TheWindow(); }

// Says whether a picture named by a job may be opened: the name has no ".." part, the file exists,
// its suffix is in the list, and its real path lies below the data root. A blank name gives false.
bool PictureFileOpenable(const QString& file) {
    const QString name = TrimBlanks(file);
    if (name.isEmpty()) return false;
    // Slashes become backslashes first, so one split finds the parts whichever separator was used:
    // "a/..\b" gives "a", ".." and "b" and is refused.
    for (const QString& part : QString(name).replace(QChar('/'), QChar('\\')).split(QChar('\\')))
        if (part == QLatin1String("..")) return false;
    static const QStringList kTypes = {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                       QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("tif"),
                                       QStringLiteral("tiff"), QStringLiteral("pdf")};
    const QFileInfo info(HostPath(name));
    if (!info.isFile() || !kTypes.contains(info.suffix().toLower())) return false;
    // The canonical path follows links, so a link below the root that leads elsewhere is judged by
    // its target. A root that does not exist gives an empty string, and the test below then
    // refuses every file.
    const QString root = QFileInfo(HostPath(gRoot)).canonicalFilePath();
    const QString path = info.canonicalFilePath();
    // The slash after the root makes the comparison end at a folder border: with the root /data,
    // the path /data2/a.pdf does not match.
    return !root.isEmpty() && path.startsWith(root + QChar('/'));
}

// ---- The page picture --------------------------------------------------------------

PreviewPicture::PreviewPicture(frmTiloPP1RTL& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves only while a button is held, and the clickable rows could
    // not change the cursor as the mouse passes over them.
    setMouseTracking(true);
    // Tells Qt not to clear the widget before painting. In return paintEvent has to cover the
    // whole area itself, which is why it fills the rectangle before it draws the image.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Takes the drawn page and gives the widget its size in logical pixels: an image 1600 pixels wide
// with a device ratio of 2 makes a widget 800 wide. The empty image that Unload passes shrinks it
// to nothing.
void PreviewPicture::setPage(const QImage& image) {
    image_ = image;
    const qreal dpr = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    resize(int(std::lround(image.width() / dpr)), int(std::lround(image.height() / dpr)));
    update();
}

void PreviewPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kPageBackColor);
    if (!image_.isNull()) p.drawImage(QPointF(0, 0), image_);
}

// Mouse positions go to the window in twips of the page as zoomed. The receiving methods divide by
// the zoom themselves where they need page coordinates.
void PreviewPicture::mouseMoveEvent(QMouseEvent* ev) {
    owner_.p1_MouseMove(VbButton(ev->buttons()), VbShift(ev->modifiers()), ev->position().x() * kPixelTwips,
                        ev->position().y() * kPixelTwips);
}

void PreviewPicture::mousePressEvent(QMouseEvent* ev) {
    setFocus();
    owner_.p1_MouseDown(VbButton(ev->button()), VbShift(ev->modifiers()), ev->position().x() * kPixelTwips,
                        ev->position().y() * kPixelTwips);
}

// A release outside the page is no click, so the user can still back out by dragging away. The
// button is not looked at here; p1_MouseDown sets IgnoreNextClick to keep a right press from
// counting as a click.
void PreviewPicture::mouseReleaseEvent(QMouseEvent* ev) {
    if (rect().contains(ev->position().toPoint())) owner_.p1_Click();
}

void PreviewPicture::keyPressEvent(QKeyEvent* ev) {
    const int code = VbKeyCode(ev);
    const int shift = VbShift(ev->modifiers());
    owner_.p1_KeyDown(code, shift);
    if (!ev->text().isEmpty()) owner_.p1_KeyPress(KeyAsciiOf(ev->text().at(0)));
    // An ignored key event travels up to the parents, so Return and Escape end in the window's
    // keyPressEvent, which moves the focus on or closes the window. Accepting them here would end
    // them at the page.
    if (code == kKeyReturn || code == kKeyEscape) {
        ev->ignore(); // the window's own key press
        return;
    }
    ev->accept();
}

void PreviewPicture::keyReleaseEvent(QKeyEvent* ev) {
    // While a key is held, Qt also sends releases for each repeat. They are dropped so that
    // p1_KeyUp runs once, when the key is really let go.
    if (ev->isAutoRepeat()) return;
    owner_.p1_KeyUp(VbKeyCode(ev), VbShift(ev->modifiers()));
    ev->accept();
}

// With the wheel unhooked the event is ignored, and Qt offers it to the parent widget.
void PreviewPicture::wheelEvent(QWheelEvent* ev) {
    if (owner_.WheelWindowProc(ev->angleDelta().y())) ev->accept();
    else ev->ignore();
}

// ---- Construction ---------------------------------------------------------------------

frmTiloPP1RTL::frmTiloPP1RTL(TiloPrintEngine& engine, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint),
      e_(engine), printer_(std::make_unique<PrinterPanel>(engine)), pdf_(std::make_unique<PdfPanel>(*printer_)) {
    setObjectName(QStringLiteral("frmTiloPP1RTL"));
    // Sets the reading direction for texts and child widgets. Positions given with setGeometry are
    // not mirrored by it and still count from the left edge.
    setLayoutDirection(Qt::RightToLeft);
    // Closing only hides the window. InstallPrintPreview keeps the same object for later previews,
    // and Unload brings it back to its starting state.
    setAttribute(Qt::WA_DeleteOnClose, false);

    Mainpicture = new QWidget(this);
    Mainpicture->setObjectName(QStringLiteral("Mainpicture"));
    Mainpicture->setAutoFillBackground(true);
    QPalette pal = Mainpicture->palette();
    pal.setColor(QPalette::Window, kPageBackColor);
    Mainpicture->setPalette(pal);
    Mainpicture->setMouseTracking(true);
    Mainpicture->installEventFilter(this);
    // The page is a child of Mainpicture, which clips it to the visible area. Scrolling means
    // moving the page to negative positions inside it, as placePage does.
    p1 = new PreviewPicture(*this, Mainpicture);
    p1->setObjectName(QStringLiteral("p1(0)"));
    HScroll = new QScrollBar(Qt::Horizontal, this);
    HScroll->setObjectName(QStringLiteral("HScroll"));
    HScroll->setSingleStep(kHSmallStep);
    // A horizontal bar that took over the window's right-to-left direction would have its zero at
    // the right. placePage and jobReady count from the left edge of the page, so the bar is kept
    // left to right.
    HScroll->setLayoutDirection(Qt::LeftToRight);
    VScroll = new QScrollBar(Qt::Vertical, this);
    VScroll->setObjectName(QStringLiteral("VScroll"));
    VScroll->setSingleStep(kVSmallStep);
    HScroll->installEventFilter(this);
    VScroll->installEventFilter(this);
    // Scrolling needs no new drawing: ShowPageInPreview draws the whole page into an image, and a
    // changed bar value only moves the widget that holds it.
    connect(HScroll, &QScrollBar::valueChanged, this, [this] { placePage(); });
    connect(VScroll, &QScrollBar::valueChanged, this, [this] { placePage(); });
    // Restoring the cursor when no override is set does nothing, so it may run at each movement of
    // the slider.
    connect(HScroll, &QScrollBar::sliderMoved, this, [] { QApplication::restoreOverrideCursor(); });
    connect(VScroll, &QScrollBar::sliderMoved, this, [] { QApplication::restoreOverrideCursor(); });

    // The panels must exist before startTexts and layoutWindow at the end of the constructor,
    // which use their widgets without testing them for null.
    buildToolbar();
    buildMarginsPanel();
    buildSearchPanel();
    buildPrinterPanel();
    buildPdfPanel();

    cmdShowDaf = new QPushButton(this);
    cmdShowDaf->setObjectName(QStringLiteral("cmdShowDaf"));
    cmdShowDaf->setStyleSheet(QStringLiteral("background-color: #FFFF00;"));
    cmdShowDaf->setGeometry(Px(8040), Px(1440), Px(2775), Px(600));
    cmdShowDaf->hide();
    Prg1 = new ProgressBar(this);
    Prg1->setObjectName(QStringLiteral("Prg1"));
    Prg1->resize(Px(4500), Px(300));
    Prg1->hide();

    // The texts come before the first layout, because layoutToolbar ends in fitCaptions, which
    // measures them against the widths of the buttons.
    startTexts();
    resize(800, 600);
    // For a window that is not shown yet Qt holds the resize event back until it is, so the layout
    // is called directly.
    layoutWindow();
}

// Takes back the registrations so that the engine cannot call a window that is gone. The second
// test serves a window that is not the shared one but has been made the host.
frmTiloPP1RTL::~frmTiloPP1RTL() {
    if (TheWindow() == this) {
        TheWindow() = nullptr;
        SetPrintPreviewHost(nullptr);
        SetPreviewCloseHandler({});
    }
    if (CurrentPrintPreviewHost() == this) SetPrintPreviewHost(nullptr);
}

// Makes the toolbar widgets and records their design positions in twips. The positions on screen
// come later from layoutToolbar, which scales copies of these values and leaves the design as it
// is.
void frmTiloPP1RTL::buildToolbar() {
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    QPalette pal = Picture1->palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    Picture1->setPalette(pal);
    Picture1->setMouseTracking(true);
    Picture1->installEventFilter(this);
    // The designed toolbar (twips from the strip's left edge).
    static const double kCmdLeft[9] = {0, 2310, 6960, 4640, 5810, 3480, 9280, 8130, 1140};
    static const double kShapeLeft[9] = {1100, 2250, 3400, 4580, 5730, 6900, 8050, 9220, 10380};
    // The number i is the command index for cmd_Click, not the place on the strip: button 8 has
    // the left position 1140 and so stands right beside button 0.
    for (int i = 0; i < 9; ++i) {
        QPushButton* b = new QPushButton(Picture1);
        b->setObjectName(QStringLiteral("Cmd(%1)").arg(i));
        b->setStyleSheet(QString::fromLatin1(kButtonStyle));
        // The buttons take no focus, so a click on them leaves the keyboard with the page and the
        // scroll keys go on working.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMouseTracking(true);
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, [this, i] { cmd_Click(i); });
        Cmd[std::size_t(i)] = b;
        cmdDesign_[std::size_t(i)] = {kCmdLeft[i], 0, 1100, 700};
        QFrame* s = new QFrame(Picture1);
        s->setObjectName(QStringLiteral("Shape1(%1)").arg(i));
        s->setFrameShape(QFrame::VLine);
        Shape1[std::size_t(i)] = s;
        shapeDesign_[std::size_t(i)] = {kShapeLeft[i], 0, 60, 735};
    }
    cboZoom = new QComboBox(Picture1);
    cboZoom->setObjectName(QStringLiteral("cboZoom"));
    // Entry i stands for i * 10 + 20 percent: entry 0 is 20%, entry 8 is 100% and entry 18 is
    // 200%. The PDF button relies on the 8 and the zoom signs on the 18, so a change here must be
    // carried there.
    for (int i = 0; i <= 18; ++i) cboZoom->addItem(QStringLiteral("%1%").arg(i * 10 + 20));
    // Chosen before the signal is connected, so this first setting does not ask the engine for a
    // drawing.
    cboZoom->setCurrentIndex(8);
    cboZoom->installEventFilter(this);
    connect(cboZoom, &QComboBox::currentIndexChanged, this, [this](int i) {
        zoomSelected(i);
        fitCaptions();
    });
    cboMoreOptions = new QComboBox(Picture1);
    cboMoreOptions->setObjectName(QStringLiteral("cboMoreOptions"));
    // activated comes for a choice by the user only, and also when the same entry is chosen again.
    // So a page can be centred twice in a row, and resetting the list from code starts nothing.
    connect(cboMoreOptions, &QComboBox::activated, this, [this](int i) { moreOptionsSelected(i); });
    cboPage = new QComboBox(Picture1);
    cboPage->setObjectName(QStringLiteral("cboPage"));
    // currentIndexChanged also fires when code changes the index. That is why setPageListIndex
    // uses PageListGuard and the refills of this list use signal blockers.
    connect(cboPage, &QComboBox::currentIndexChanged, this, [this](int i) {
        pageSelected(i);
        fitCaptions();
    });
    cboChangeBackcolor = new QComboBox(this);
    cboChangeBackcolor->setObjectName(QStringLiteral("cboChangeBackcolor"));
    cboChangeBackcolor->hide();
    Image1 = new QLabel(QStringLiteral("+"), Picture1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setToolTip(QStringLiteral("Zoom In"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->installEventFilter(this);
    Image2 = new QLabel(QStringLiteral("-"), Picture1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setToolTip(QStringLiteral("Zoom Out"));
    Image2->setAlignment(Qt::AlignCenter);
    Image2->installEventFilter(this);
    // The order is zoom list, more options, page list, plus sign, minus sign, and layoutToolbar
    // places them by the same index. The right edge of the last one, 13080 + 315 = 13395 twips, is
    // taken as the width of the design.
    listDesign_ = {Place{10680, 0, 735, 330}, Place{11400, 0, 1980, 330}, Place{11400, 360, 1245, 330},
                   Place{12720, 360, 315, 330}, Place{13080, 360, 315, 330}};
}

void frmTiloPP1RTL::buildMarginsPanel() {
    fraMarginsSetup = OpaquePanel(new QGroupBox(this));
    fraMarginsSetup->setObjectName(QStringLiteral("fraMarginsSetup"));
    fraMarginsSetup->resize(Px(2535), Px(3255));
    // Makes one row of the panel, a list and its label, and hands the label back through the
    // reference. The label's object name comes from the list's: cboTopMargin gives lblTopMargin.
    auto list = [this](const char* name, const char* label, QLabel*& lbl, int row) {
        lbl = new QLabel(QString::fromUtf8(label), fraMarginsSetup);
        lbl->setObjectName(QStringLiteral("lbl%1").arg(QString::fromLatin1(name).mid(3)));
        lbl->setGeometry(Px(1300), Px(300 + row * 450), Px(1100), Px(300));
        QComboBox* c = new QComboBox(fraMarginsSetup);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(Px(150), Px(300 + row * 450), Px(1100), Px(300));
        // The row is the index into the engine's margins: 0 left, 1 right, 2 top, 3 bottom, the
        // same order as in the other margin methods. A choice changes MarginIndex at once, so
        // Cancel has to work the old index out again.
        connect(c, &QComboBox::activated, this, [this, row](int i) { e_.MarginIndex[std::size_t(row)] = i; });
        return c;
    };
    cboLeftMargin = list("cboLeftMargin", "שמאליים", lblLeftMargin, 0);
    cboRightMargin = list("cboRightMargin", "ימניים", lblRightMargin, 1);
    cboTopMargin = list("cboTopMargin", "עליונים", lblTopMargin, 2);
    cboBottomMargin = list("cboBottomMargin", "תחתונים", lblBottomMargin, 3);
    chkDefaultMargins = new QCheckBox(fraMarginsSetup);
    chkDefaultMargins->setObjectName(QStringLiteral("chkDefaultMargins"));
    chkDefaultMargins->setGeometry(Px(150), Px(2100), Px(2250), Px(300));
    connect(chkDefaultMargins, &QCheckBox::clicked, this, [this] { chkDefaultMargins_Click(); });
    cmdOKMarginsSetup = new QPushButton(fraMarginsSetup);
    cmdOKMarginsSetup->setObjectName(QStringLiteral("cmdOKMarginsSetup"));
    cmdOKMarginsSetup->setGeometry(Px(1350), Px(2600), Px(1000), Px(400));
    connect(cmdOKMarginsSetup, &QPushButton::clicked, this, [this] { cmdOKMarginsSetup_Click(); });
    cmdCancelMarginsSetup = new QPushButton(fraMarginsSetup);
    cmdCancelMarginsSetup->setObjectName(QStringLiteral("cmdCancelMarginsSetup"));
    cmdCancelMarginsSetup->setGeometry(Px(200), Px(2600), Px(1000), Px(400));
    connect(cmdCancelMarginsSetup, &QPushButton::clicked, this, [this] { cmdCancelMarginsSetup_Click(); });
    fraMarginsSetup->hide();
}

void frmTiloPP1RTL::buildSearchPanel() {
    fraSearch = OpaquePanel(new QGroupBox(this));
    fraSearch->setObjectName(QStringLiteral("fraSearch"));
    fraSearch->resize(Px(6555), Px(1785));
    lblSearch = new QLabel(fraSearch);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    lblSearch->setGeometry(Px(150), Px(300), Px(6255), Px(300));
    txtSearch = new QLineEdit(fraSearch);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setGeometry(Px(2400), Px(800), Px(4000), Px(375));
    txtSearch->installEventFilter(this);
    // Every change of the field lands in SearchText, also the clearing on focus in eventFilter. F3
    // and SearchInJob read SearchText and not the field.
    connect(txtSearch, &QLineEdit::textChanged, this, [this](const QString& t) { SearchText = t; });
    cmdSearch = new QPushButton(fraSearch);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setGeometry(Px(1250), Px(800), Px(1000), Px(375));
    connect(cmdSearch, &QPushButton::clicked, this, [this] { SearchInJob(); });
    cmdCancelSearch = new QPushButton(fraSearch);
    cmdCancelSearch->setObjectName(QStringLiteral("cmdCancelSearch"));
    cmdCancelSearch->setGeometry(Px(150), Px(800), Px(1000), Px(375));
    connect(cmdCancelSearch, &QPushButton::clicked, this, [this] { cancelSearch(); });
    fraSearch->hide();
}

// Builds the printer panel, whose choices are passed on to the PrinterPanel object or the engine.
// What the widgets show comes back from there through printerPanelToControls, so a new control
// needs a line in both places.
void frmTiloPP1RTL::buildPrinterPanel() {
    fraPrinter = OpaquePanel(new QGroupBox(this));
    fraPrinter->setObjectName(QStringLiteral("fraPrinter"));
    fraPrinter->resize(Px(6600), Px(4700));
    auto label = [this](const char* name, int row) {
        QLabel* l = new QLabel(fraPrinter);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(Px(4200), Px(300 + row * 450), Px(2200), Px(300));
        return l;
    };
    auto list = [this](const char* name, int row, bool editable = false) {
        QComboBox* c = new QComboBox(fraPrinter);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        c->setGeometry(Px(200), Px(300 + row * 450), Px(3900), Px(330));
        return c;
    };
    lblPrinterName = label("lblPrinterName", 0);
    cboDevicePrinter = list("cboDevicePrinter", 0);
    lblCopies = label("lblCopies", 1);
    // Editable, since the number of copies may be typed as well as picked. currentTextChanged
    // below reports both ways.
    cboOTEK = list("cboOTEK", 1, true);
    lblQuality = label("lblQuality", 2);
    cboQuality = list("cboQuality", 2);
    lblZoomPrinting = label("lblZoomPrinting", 3);
    cboZoomPrinting = list("cboZoomPrinting", 3);
    lblFromPage = label("lblFromPage", 4);
    cboBeginPage = list("cboBeginPage", 4);
    lblToPage = label("lblToPage", 5);
    cboEndPage = list("cboEndPage", 5);
    chkNoncolor = new QCheckBox(fraPrinter);
    chkNoncolor->setObjectName(QStringLiteral("chkNoncolor"));
    chkNoncolor->setGeometry(Px(200), Px(3000), Px(3000), Px(300));
    Frame1 = new QGroupBox(fraPrinter);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // Below the last list and its label, beside the black-and-white box.
    Frame1->setGeometry(Px(3300), Px(2950), Px(3150), Px(650));
    static const char* kDuplex[3] = {"אופקי", "אנכי", "התעלם"};
    for (int i = 0; i < 3; ++i) {
        QRadioButton* r = new QRadioButton(QString::fromUtf8(kDuplex[i]), Frame1);
        r->setObjectName(QStringLiteral("optDuplex(%1)").arg(i));
        r->setGeometry(Px(100 + i * 1000), Px(280), Px(950), Px(300));
        // The number of the radio button is the stored value, 0 to 2. printerPanelToControls uses
        // it as an index to tick the same button again.
        connect(r, &QRadioButton::clicked, this, [this, i] { e_.DuplexChoice = std::int16_t(i); });
        optDuplex[std::size_t(i)] = r;
    }
    cmdPrintSetup = new QPushButton(fraPrinter);
    cmdPrintSetup->setObjectName(QStringLiteral("cmdPrintSetup"));
    cmdPrintSetup->setGeometry(Px(200), Px(3500), Px(1800), Px(400));
    lblOK = new QPushButton(fraPrinter);
    lblOK->setObjectName(QStringLiteral("lblOK"));
    lblOK->setGeometry(Px(4400), Px(4050), Px(2000), Px(450));
    lblCancel = new QPushButton(fraPrinter);
    lblCancel->setObjectName(QStringLiteral("lblCancel"));
    lblCancel->setGeometry(Px(2200), Px(4050), Px(2000), Px(450));

    // The lambdas below hold this reference. It stays good because printer_ owns the object, and
    // the connections end when the window is destroyed.
    PrinterPanel& p = *printer_;
    connect(cboDevicePrinter, &QComboBox::activated, this, [this, &p](int i) {
        // The panel is read back after the choice, so that whatever it changed in the PrinterPanel
        // object shows in the other controls as well.
        p.selectDevicePrinter(i);
        printerPanelToControls();
    });
    connect(cboOTEK, &QComboBox::currentTextChanged, this, [&p](const QString& t) { p.cboOTEKText = t; });
    connect(cboQuality, &QComboBox::activated, this, [&p](int i) { p.cboQualityIndex = i; });
    connect(cboZoomPrinting, &QComboBox::activated, this, [&p](int i) {
        p.cboZoomPrintingIndex = i;
        p.cboZoomPrinting_Click();
    });
    connect(cboBeginPage, &QComboBox::activated, this, [&p](int i) { p.selectBeginPage(i); });
    connect(cboEndPage, &QComboBox::activated, this, [&p](int i) { p.selectEndPage(i); });
    connect(chkNoncolor, &QCheckBox::clicked, this, [this, &p](bool on) {
        // The engine's flag is set first, so that the lost-focus step already finds the new state.
        e_.NoColorChecked = on;
        p.chkNoncolor_LostFocus();
    });
    connect(cmdPrintSetup, &QPushButton::clicked, this, [this, &p] {
        p.cmdPrintSetup_Click();
        printerPanelToControls();
    });
    connect(lblCancel, &QPushButton::clicked, this, [this, &p] {
        p.lblCancel_Click();
        printerPanelToControls();
        p1->setFocus();
    });
    connect(lblOK, &QPushButton::clicked, this, [this, &p] {
        // Taken from the field once more, so that OK works with the text that is on screen at that
        // moment.
        p.cboOTEKText = cboOTEK->currentText();
        p.lblOK_Click();
        // After OK the window may no longer be on screen, and then there is nothing left to
        // refresh.
        if (isVisible()) printerPanelToControls();
    });
    fraPrinter->hide();
}

// Builds the PDF panel after the same pattern as the printer panel: choices go to the PdfPanel
// object, and pdfPanelToControls copies its state back after each button.
void frmTiloPP1RTL::buildPdfPanel() {
    FraPdf = OpaquePanel(new QGroupBox(QStringLiteral("הדפסה ל PDF"), this));
    FraPdf->setObjectName(QStringLiteral("FraPdf"));
    FraPdf->resize(Px(7755), Px(3840));
    auto label = [this](const QString& text, int x, int y) {
        QLabel* l = new QLabel(text, FraPdf);
        l->setGeometry(Px(x), Px(y), Px(1800), Px(300));
        return l;
    };
    label(QStringLiteral("ממספר דף"), 5700, 400);
    label(QStringLiteral("עד מספר דף"), 5700, 850);
    label(QStringLiteral("שם הקובץ"), 5700, 1750);
    cboBeginPage1 = new QComboBox(FraPdf);
    cboBeginPage1->setObjectName(QStringLiteral("cboBeginPage1"));
    cboBeginPage1->setGeometry(Px(4200), Px(400), Px(1400), Px(330));
    cboEndPage1 = new QComboBox(FraPdf);
    cboEndPage1->setObjectName(QStringLiteral("cboEndPage1"));
    cboEndPage1->setGeometry(Px(4200), Px(850), Px(1400), Px(330));
    chkNoncolor1 = new QCheckBox(QStringLiteral("הדפס בשחור/לבן בלבד"), FraPdf);
    chkNoncolor1->setObjectName(QStringLiteral("chkNoncolor1"));
    chkNoncolor1->setGeometry(Px(3000), Px(1300), Px(4500), Px(300));
    lblNamePdffile = new QLabel(FraPdf);
    lblNamePdffile->setObjectName(QStringLiteral("lblNamePdffile"));
    lblNamePdffile->setGeometry(Px(200), Px(2150), Px(7350), Px(300));
    lblPdfExists = new QLabel(FraPdf);
    lblPdfExists->setObjectName(QStringLiteral("lblPdfExists"));
    lblPdfExists->setGeometry(Px(200), Px(2500), Px(4900), Px(600));
    lblPdfExists->setWordWrap(true);
    lblPdfExists->setStyleSheet(QStringLiteral("color: #A00000;"));
    cmdChooseAnotherName = new QPushButton(QStringLiteral("בחר קובץ אחר"), FraPdf);
    cmdChooseAnotherName->setObjectName(QStringLiteral("cmdChooseAnotherName"));
    cmdChooseAnotherName->setGeometry(Px(5200), Px(2650), Px(2300), Px(450));
    cmdOK1 = new QPushButton(QStringLiteral("אישור"), FraPdf);
    cmdOK1->setObjectName(QStringLiteral("cmdOK1"));
    cmdOK1->setGeometry(Px(2800), Px(3200), Px(2000), Px(450));
    cmdCancel1 = new QPushButton(QStringLiteral("ביטול"), FraPdf);
    cmdCancel1->setObjectName(QStringLiteral("cmdCancel1"));
    cmdCancel1->setGeometry(Px(500), Px(3200), Px(2000), Px(450));
    PdfPanel& d = *pdf_;
    connect(cboBeginPage1, &QComboBox::activated, this, [&d](int i) { d.selectBeginPage1(i); });
    connect(cboEndPage1, &QComboBox::activated, this, [&d](int i) { d.selectEndPage1(i); });
    connect(chkNoncolor1, &QCheckBox::clicked, this, [&d](bool on) { d.chkNoncolor1 = on; });
    connect(cmdChooseAnotherName, &QPushButton::clicked, this, [this, &d] {
        d.cmdChooseAnotherName_Click();
        pdfPanelToControls();
    });
    connect(cmdCancel1, &QPushButton::clicked, this, [this, &d] {
        d.cmdCancel1_Click();
        pdfPanelToControls();
        p1->setFocus();
    });
    connect(cmdOK1, &QPushButton::clicked, this, [this, &d] {
        // Entry 8 is 100%. Setting it sends the change through zoomSelected like a choice by the
        // user, so the zoom is back to normal before the PDF is made.
        if (cboZoom->currentIndex() != 8) cboZoom->setCurrentIndex(8);
        d.cmdOK1_Click();
        if (isVisible()) pdfPanelToControls();
    });
    FraPdf->hide();
}

// Copies the printer panel's state into the widgets and shows or hides the panel by its flag. It
// runs after each command that may have changed that state. Signals are blocked where a value set
// here would otherwise be written back as a choice.
void frmTiloPP1RTL::printerPanelToControls() {
    const PrinterPanel& p = *printer_;
    auto fill = [](QComboBox* c, const QStringList& items, int index) {
        const QSignalBlocker block(c);
        // The list is refilled only when its length or one of its entries differs. If they match,
        // just the chosen index is set.
        if (c->count() != items.size() || [&] {
                for (int i = 0; i < items.size(); ++i)
                    if (c->itemText(i) != items[i]) return true;
                return false;
            }())
        {
            c->clear();
            c->addItems(items);
        }
        c->setCurrentIndex(index);
    };
    fill(cboDevicePrinter, p.cboDevicePrinter, p.cboDevicePrinterIndex);
    fill(cboOTEK, p.cboOTEK, p.cboOTEK.indexOf(p.cboOTEKText));
    {
        // A typed number that is not in the list has the index -1, and choosing -1 empties an
        // editable field. The text is therefore put back here, with signals blocked so that
        // cboOTEKText is not written again.
        const QSignalBlocker block(cboOTEK);
        cboOTEK->setEditText(p.cboOTEKText);
    }
    {
        const QSignalBlocker b1(cboQuality), b2(cboZoomPrinting);
        cboQuality->setCurrentIndex(p.cboQualityIndex);
        cboZoomPrinting->setCurrentIndex(p.cboZoomPrintingIndex);
    }
    fill(cboBeginPage, p.cboBeginPage, p.cboBeginPageIndex);
    fill(cboEndPage, p.cboEndPage, p.cboEndPageIndex);
    // setChecked does not emit clicked, so showing the state does not run the handler of the box.
    chkNoncolor->setChecked(e_.NoColorChecked);
    // A value outside 0 to 2 has no button of its own and leaves the three as they are.
    if (e_.DuplexChoice >= 0 && e_.DuplexChoice <= 2) optDuplex[std::size_t(e_.DuplexChoice)]->setChecked(true);
    if (p.fraPrinterVisible) {
        fraPrinter->move((width() - fraPrinter->width()) / 2, (height() - fraPrinter->height()) / 2);
        fraPrinter->show();
        fraPrinter->raise();
    } else {
        fraPrinter->hide();
    }
}

// Copies the PDF panel's state into the widgets, with the page lists filled afresh each time. It
// ends with the printer panel, because the PDF panel is built on that object and a PDF command may
// have changed it too.
void frmTiloPP1RTL::pdfPanelToControls() {
    const PdfPanel& d = *pdf_;
    {
        const QSignalBlocker b1(cboBeginPage1), b2(cboEndPage1);
        cboBeginPage1->clear();
        cboBeginPage1->addItems(d.cboBeginPage1);
        cboBeginPage1->setCurrentIndex(d.cboBeginPage1Index);
        cboEndPage1->clear();
        cboEndPage1->addItems(d.cboEndPage1);
        cboEndPage1->setCurrentIndex(d.cboEndPage1Index);
    }
    chkNoncolor1->setChecked(d.chkNoncolor1);
    lblNamePdffile->setText(d.lblNamePdffile);
    lblPdfExists->setText(d.lblPdfExists);
    if (d.FraPdfVisible) {
        FraPdf->move((width() - FraPdf->width()) / 2, (height() - FraPdf->height()) / 2);
        FraPdf->show();
        FraPdf->raise();
        cmdOK1->setFocus();
    } else {
        FraPdf->hide();
    }
    printerPanelToControls();
}

// The window's texts as the job start gives them.
void frmTiloPP1RTL::startTexts() {
    static const char* kCaptions[9] = {"סגור F10", "הדפסה", "התחלה  F5", "הקודם  F6", "הבא  F7",
                                       "סוף  F8", "חיפוש  F3", "המשך חיפוש F3", "הדפסה  ל PDF"};
    // Buttons get their caption only while it is empty, so one set through setButtonCaption lasts
    // over later job starts. The lists further down are set again at each start.
    for (int i = 0; i < 9; ++i) {
        if (Cmd[std::size_t(i)]->text().isEmpty()) Cmd[std::size_t(i)]->setText(QString::fromUtf8(kCaptions[i]));
    }
    Cmd[0]->setToolTip(e_.CloseButtonToolTip);
    // The lists the start fills again.
    const QStringList more = {QStringLiteral("אופציות נוספות"), QStringLiteral("הגדרות שולים"),
                              QStringLiteral("מרכז דף זה"), QStringLiteral("מרכז את כל הדפים")};
    {
        // The position of an entry is its meaning in moreOptionsSelected: 0 is the heading, 1 the
        // margins, 2 centres this page, 3 centres all pages. Existing entries are overwritten in
        // place, so the order must stay as it is.
        const QSignalBlocker block(cboMoreOptions);
        for (int i = 0; i < more.size(); ++i) {
            if (i < cboMoreOptions->count()) cboMoreOptions->setItemText(i, more[i]);
            else cboMoreOptions->addItem(more[i]);
        }
        cboMoreOptions->setCurrentIndex(0);
    }
    {
        const QSignalBlocker b1(cboZoomPrinting), b2(cboQuality);
        cboZoomPrinting->clear();
        cboZoomPrinting->addItems({QStringLiteral("התעלם"), QStringLiteral("זום שהוגדר")});
        cboZoomPrinting->setCurrentIndex(0);
        cboQuality->clear();
        cboQuality->addItems({QStringLiteral("כתב טיוטא"), QStringLiteral("רזולוציה נמוכה"),
                              QStringLiteral("רזולוציה בינונית"), QStringLiteral("רזולוציה גבוהה"),
                              QStringLiteral("Dpi 300"), QStringLiteral("Dpi 600"), QStringLiteral("Dpi 900"),
                              QStringLiteral("Dpi 1200"), QStringLiteral("Dpi 1500"), QStringLiteral("Dpi 1800"),
                              QStringLiteral("Dpi 2100"), QStringLiteral("Dpi 2400")});
        cboQuality->setCurrentIndex(0);
    }
    {
        QStringList cm;
        cm.reserve(401);
        // The entries use the decimal sign of the user's locale, with a point if the locale gives
        // none.
        const QChar point = QLocale().decimalPoint().isEmpty() ? QChar('.') : QLocale().decimalPoint().at(0);
        // 401 entries from 0.00 to 4.00 cm, so the index is the margin in hundredths of a
        // centimetre: entry 237 reads "2.37". The limits of 400 in the margin methods follow from
        // this length.
        for (int i = 0; i <= 400; ++i)
            cm << QStringLiteral("%1%2%3").arg(i / 100).arg(point).arg(i % 100, 2, 10, QChar('0'));
        for (QComboBox* c : {cboLeftMargin, cboRightMargin, cboTopMargin, cboBottomMargin}) {
            // Refilling puts each list on its first entry. The engine's real margins are picked
            // when the user opens the panel, in moreOptionsSelected.
            const QSignalBlocker block(c);
            c->clear();
            c->addItems(cm);
        }
    }
    {
        // The page list stays empty until jobReady, or ShowPageInPreview for an ended job, fills
        // it with the pages of the new job.
        const QSignalBlocker block(cboPage);
        cboPage->clear();
    }
    // Four texts used by number: SearchInJob shows number 2, and the printer panel asks for them
    // through WindowMessage. fxMessage can replace one, but only until the next job start sets
    // them again.
    WindowMessages = {QStringLiteral("נא רשום מספר עותקים מ 1 ומעלה"),
                      QStringLiteral("האם לאשר את מספר העותקים הנ") + QChar('"') + QStringLiteral("ל?"),
                      QStringLiteral("לא נמצא יותר"),
                      QStringLiteral("קיימת בעיה במדפסת") + kCrLf + QStringLiteral("בדוק אם המדפסת דלוקה, ומחוברת כיאות  למחשב")};
    e_.FormattingPageText = QStringLiteral("עיצוב דף ");
    e_.PageListPrefix = QStringLiteral("דף מספר ");
    CenterWaitText = QStringLiteral("נא המתן למירכוז כל דפי ההדפסה");
    // The text is looked up when it is asked for, so a later fxMessage takes effect. A number
    // outside 0 to 3 gives an empty string.
    printer_->WindowMessage = [this](int n) { return n >= 0 && n < 4 ? WindowMessages[std::size_t(n)] : QString(); };
    // Captions of the design.
    auto once = [](QWidget* w, const QString& text) {
        // Sets a text only where there is none yet, so captions given through the fx methods are
        // kept. Labels, buttons and group boxes have no common setter, hence the three casts;
        // check boxes are served as buttons.
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty()) l->setText(text);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->text().isEmpty()) b->setText(text);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (g->title().isEmpty()) g->setTitle(text);
        }
    };
    once(fraPrinter, QStringLiteral("   הגדרות הדפסה   "));
    once(lblPrinterName, QStringLiteral("בחר מדפסת"));
    once(lblCopies, QStringLiteral("מספר עותקים"));
    once(lblQuality, QStringLiteral("איכות ההדפסה"));
    once(lblZoomPrinting, QStringLiteral("הגדרת זום"));
    once(lblFromPage, QStringLiteral("ממספר דף"));
    once(lblToPage, QStringLiteral("עד מספר דף"));
    once(cmdPrintSetup, QStringLiteral("מאפייני מדפסת"));
    once(lblOK, QStringLiteral("             אישור"));
    once(lblCancel, QStringLiteral("             ביטול"));
    once(chkNoncolor, QStringLiteral("הדפס בשחור/לבן בלבד"));
    once(Frame1, QStringLiteral("Duplex הדפסה משני צידי הדף"));
    once(fraSearch, QStringLiteral("חיפוש ביטוי בהדפסה"));
    once(lblSearch, QStringLiteral("נא רשום את המינוח לחיפוש ולחץ על 'חיפוש' או הקש אנטר"));
    once(cmdSearch, QStringLiteral("חיפוש"));
    once(cmdCancelSearch, QStringLiteral("ביטול"));
    once(fraMarginsSetup, QStringLiteral("הגדרות שוליים בס") + QChar('"') + QStringLiteral("מ"));
    once(chkDefaultMargins, QStringLiteral("קבע לפי ברירת המחדל"));
    once(cmdOKMarginsSetup, QStringLiteral("אישור"));
    once(cmdCancelMarginsSetup, QStringLiteral("ביטול"));
}

// ---- Layout ---------------------------------------------------------------------------------

void frmTiloPP1RTL::layoutToolbar() {
    // The strip is scaled to the screen's width from its design at every
    // start. (Scaled again from what the last start left, the buttons would
    // grow a little and the lists move 100 twips left at each preview, until
    // the buttons ran under the lists.)
    cmdPlace_ = cmdDesign_;
    shapePlace_ = shapeDesign_;
    listPlace_ = listDesign_;
    // The strip spans the window: scaled to the screen, a window narrower
    // than the screen (a frame of the window manager, a window not yet
    // maximised) would cut the controls at its right edge.
    const Place& img2 = listPlace_[4];
    if (img2.left + img2.width <= 0) return; // the controls are not made yet
    // A visible window gives its own width. Before that, as in the constructor, the width of the
    // screen stands in for it.
    const double stripTwips = isVisible() && width() > 0 ? width() * kPixelTwips : ScreenWidthTwips();
    // The design ends at 13395 twips. On a strip of 15360 twips the ratio is about 1.147, and the
    // minus sign ends at 15360 - 100 = 15260, just inside the edge. Tops and heights are not
    // scaled.
    const double ratio = stripTwips / (img2.left + img2.width);
    for (std::size_t i = 0; i < 9; ++i) {
        cmdPlace_[i].width *= ratio;
        cmdPlace_[i].left *= ratio;
        shapePlace_[i].width *= ratio;
        shapePlace_[i].left *= ratio;
    }
    for (Place& p : listPlace_) {
        p.width *= ratio;
        p.left = p.left * ratio - 100;
    }
    // The strip keeps its design from the left edge, as the original lays it out.
    auto place = [](QWidget* w, const Place& p) {
        w->setGeometry(Px(p.left), Px(p.top), std::max(1, Px(p.width)), std::max(1, Px(p.height)));
    };
    for (std::size_t i = 0; i < 9; ++i) {
        place(Cmd[i], cmdPlace_[i]);
        place(Shape1[i], shapePlace_[i]);
    }
    place(cboZoom, listPlace_[0]);
    place(cboMoreOptions, listPlace_[1]);
    place(cboPage, listPlace_[2]);
    place(Image1, listPlace_[3]);
    place(Image2, listPlace_[4]);
    fitCaptions();
}

// Places the strip, the bars and the page view, and centres the margins and search panels. It may
// run at any time: without a job it leaves the scroll ranges alone.
void frmTiloPP1RTL::layoutWindow() {
    const int stripH = Px(705);
    Picture1->setGeometry(0, 0, width(), stripH);
    layoutToolbar();
    const int barH = HScroll->sizeHint().height();
    const int barW = VScroll->sizeHint().width();
    // The vertical bar stands on the left, as on a right-to-left window.
    VScroll->setGeometry(0, stripH, barW, std::max(1, height() - stripH - barH));
    HScroll->setGeometry(barW, height() - barH, std::max(1, width() - barW), barH);
    // Room for both bars is taken off even while they are hidden. So the view keeps its size when
    // a bar comes or goes, and the ranges worked out from that size stay right.
    Mainpicture->setGeometry(barW, stripH, std::max(1, width() - barW), std::max(1, height() - stripH - barH));
    fraMarginsSetup->move((width() - fraMarginsSetup->width()) / 2, (height() - fraMarginsSetup->height()) / 2);
    fraSearch->move((width() - fraSearch->width()) / 2, (height() - fraSearch->height()) / 2);
    // The ranges depend on the size of the view, so a page that is already drawn gets them worked
    // out again. The image itself does not change and needs no new drawing.
    if (renderer_ && job_ && job_->pageCount() > 0) {
        // Turns the page number into a position counted from 1: with a first number of 5, page 7
        // is position 3. The clamp keeps it within the pages the job has.
        const int page = std::clamp(e_.ShownPage - e_.FirstPageNumber + 1, 1, job_->pageCount());
        setScrollRanges(renderer_->surfaceSizeTwips(page, e_.PreviewZoom));
        placePage();
    }
}

void frmTiloPP1RTL::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutWindow();
}

void frmTiloPP1RTL::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Activate: the window is maximised, once it stands on the screen (asked
    // while it is being mapped, a window shown again is left as it was).
    QTimer::singleShot(0, this, [this] {
        // The window may have been hidden again before the timer fires, and then its state is left
        // alone.
        if (isVisible() && !isMaximized()) setWindowState(windowState() | Qt::WindowMaximized);
    });
    // Laid out for the width it opens in: a window manager that leaves it
    // as it is sends no resize that would.
    layoutWindow();
}

void frmTiloPP1RTL::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Closed (not minimised with its owner), it is no longer maximised: the
    // next start asks for it again.
    if (!event->spontaneous()) setWindowState(windowState() & ~Qt::WindowMaximized);
}

void frmTiloPP1RTL::wheelEvent(QWheelEvent* event) {
    if (WheelWindowProc(event->angleDelta().y())) event->accept();
    else QWidget::wheelEvent(event);
}

double frmTiloPP1RTL::viewportHeightTwips() const { return Mainpicture->height() * kPixelTwips; }
double frmTiloPP1RTL::viewportWidthTwips() const { return Mainpicture->width() * kPixelTwips; }

// Each bar runs over the part of the page that does not fit the view: a page of 16838 twips in a
// view of 9000 gives a range of 7838 and a page step of 783. A page that fits gives 0 and hides
// the bar.
void frmTiloPP1RTL::setScrollRanges(const QSizeF& surface) {
    const int vmax = int(std::lround(std::max(0.0, surface.height() - viewportHeightTwips())));
    const int hmax = int(std::lround(std::max(0.0, surface.width() - viewportWidthTwips())));
    // Kept for SearchInJob, which compares the place of a found line with it.
    CurrentVScrollMax = float(vmax);
    VScroll->setRange(0, vmax);
    VScroll->setPageStep(std::max(1, vmax / 10));
    HScroll->setRange(0, hmax);
    HScroll->setPageStep(std::max(1, hmax / 10));
    VScroll->setVisible(vmax > 0);
    HScroll->setVisible(hmax > 0);
}

void frmTiloPP1RTL::placePage() {
    // A page narrower than the view stands in its middle; a wider one moves
    // with the bar (which starts at its right end, where the page begins).
    const int spare = Mainpicture->width() - p1->width();
    // With a view of 1000 pixels and a page of 600, the page stands at 200 and the bar value is
    // not used. There is no such centring from top to bottom: a short page stays at the top.
    p1->move(spare > 0 ? spare / 2 : -Px(HScroll->value()), -Px(VScroll->value()));
}

// ---- Load and unload ------------------------------------------------------------------------

void frmTiloPP1RTL::Load() {
    Loaded = true;
    // Cleared first because HookWheel does nothing while the flag is set. Each load so begins with
    // the wheel working, even if Ctrl+1 turned it off in the last preview.
    WheelHooked = false;
    WheelDeltaSum = 0;
    HookWheel();
    setWindowTitle(gMainCaption);
    IgnoreNextClick = false;
    HotRowY = HotRowCode = HotRowColumn = 0;
    // Remembered here and set again by Unload, in case the current folder changes while the
    // preview is open.
    workFolder_ = CurrentFolder();
}

// Brings the window to its state for a new job and shows it. The first job after an Unload loads
// it again; a further job in an open window only resets it. The old job goes before show(), so
// nothing of it is laid out again.
void frmTiloPP1RTL::showEngineWindow(TiloPrintEngine&) {
    if (!Loaded) Load();
    setWindowTitle(gMainCaption);
    // The job start lays the window out again and fills its lists.
    layoutToolbar();
    startTexts();
    fraMarginsSetup->hide();
    fraSearch->hide();
    fraPrinter->hide();
    FraPdf->hide();
    // The flags are cleared along with the widgets. Otherwise the next refresh of the panels would
    // find them still set and show the panel again.
    printer_->fraPrinterVisible = false;
    pdf_->FraPdfVisible = false;
    cmdShowDaf->show();
    // Records how each button looks at rest, for restoreButtons to go back to after a highlight.
    for (std::size_t i = 0; i < 9; ++i) ButtonBackColor[i] = Cmd[i]->styleSheet();
    // A reserve that SearchInJob adds when it has to lengthen the vertical range: a height of
    // 16800 twips gives 70 + 50 = 120.
    SearchScrollUnit = std::int16_t(std::lround(e_.p1.ScaleHeight / kVSmallStep) + 50);
    job_.reset();
    renderer_.reset();
    // No real item count is -1, so the next refreshJob is bound to build the job anew.
    jobItems_ = -1;
    show();
    raise();
    activateWindow();
}

void frmTiloPP1RTL::showFormattingPage(TiloPrintEngine& e) {
    cmdShowDaf->setText(e.cmdShowDafCaption);
    cmdShowDaf->setVisible(e.cmdShowDafVisible);
    if (e.cmdShowDafVisible) cmdShowDaf->raise();
}

// Returns true when the window may close. With nothing pending it does so at once. Otherwise it
// asks, and unless the user chooses to leave it opens the printer panel and returns false, so the
// caller must stop closing.
bool frmTiloPP1RTL::ForcePrintCheck() {
    if (!e_.ForcePrintPending) return true;
    // The job holds an original that has reached no printer and no PDF
    // file, and its document is already marked as printed: once the preview
    // closes it can only be printed as a copy. Every way out asks, and the
    // answer that is the default prints; only a "no" to printing closes.
    // Kind 1's text asks itself whether to leave without printing.
    const bool asksToLeave = e_.ForcePrintKind == 1;
    MsgBoxRequest req;
    req.text = asksToLeave ? e_.ForcePrintText
                           : e_.ForcePrintText + QStringLiteral("\r\n") + QStringLiteral("האם להדפיס את המסמך כעת?");
    req.buttons = MsgButtons::YesNo;
    // Chooses the button that leads to printing. The question of kind 1 is about leaving, so that
    // is the second button, No; the other question is about printing, so it is the first, Yes.
    req.defaultButton = asksToLeave ? 1 : 0;
    const int answer = ShowMsgBox(req);
    // The two questions run in opposite directions: Yes leaves for kind 1, No leaves for the
    // others. Any other answer counts as wanting to print.
    const bool leave = asksToLeave ? answer == kMsgYes : answer == kMsgNo;
    if (!leave) {
        cmd_Click(1); // the printer panel, or the word that no printer is set up
        return false;
    }
    // Cleared once the user has given the original up, so the checks that follow in the same
    // closing do not ask again.
    e_.ForcePrintPending = false;
    return true;
}

// Holds the caller here until the pending original is settled or the window is gone, while events
// go on being handled. settling_ keeps a second call, made from inside that waiting, from starting
// another round.
void frmTiloPP1RTL::settlePendingOriginal(TiloPrintEngine&) {
    if (settling_ || !e_.ForcePrintPending || !isVisible()) return;
    // Nothing else starts while the original waits: the window keeps the
    // program to itself until the original is printed, written to a PDF
    // file, or given up with a "no" to printing it.
    settling_ = true;
    const auto keepOthersOut = [this](Qt::WindowModality modality) {
        // Qt applies a changed modality to a window on screen only when it is hidden and shown
        // again, hence the detour. With the right modality already in place the window is not
        // touched, which saves a flicker.
        if (windowModality() == modality) return;
        hide();
        setWindowModality(modality);
        show();
    };
    const Qt::WindowModality kept = windowModality();
    keepOthersOut(Qt::ApplicationModal);
    raise();
    activateWindow();
    // The question; after "print" the window stays with its printer panel
    // (or the word that no printer is set up, and the PDF button), and
    // every way out of it asks again.
    if (!ForcePrintCheck()) {
        // The flag is a plain variable of the engine and gives no signal when it changes, so a
        // timer looks at it every 50 milliseconds. The loop also ends when the window is no longer
        // visible.
        QEventLoop wait;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &wait, [this, &wait] {
            if (!e_.ForcePrintPending || !isVisible()) wait.quit();
        });
        poll.start(50);
        wait.exec();
    }
    // The earlier modality comes back in either case. A window that has been closed gets it by a
    // plain setting, as the detour through show() would bring it on screen again.
    if (isVisible()) keepOthersOut(kept);
    else setWindowModality(kept);
    settling_ = false;
}

// Takes the job down in a fixed order: command file, job data, engine, working folder, handler.
// The command file is written first because the engine forgets the job in its own Unload.
// unloading_ stops a second run that begins while this one is under way.
void frmTiloPP1RTL::Unload() {
    if (unloading_) return;
    unloading_ = true;
    // 1, 2.
    if (WheelHooked) UnhookWheel();
    QApplication::restoreOverrideCursor();
    // 3. The job kept as a print command file.
    if (e_.CommandFileOn) e_.WritePrintCommands();
    // 4 to 6: the job's files and lists; the engine starts again as loaded anew.
    pendingMark_ = nullptr;
    // The renderer was made on the job, so it goes first.
    renderer_.reset();
    job_.reset();
    jobItems_ = -1;
    e_.HotRows.clear();
    e_.Unload();
    p1->setPage(QImage());
    // 7. The working folder again.
    if (!workFolder_.isEmpty()) SetCurrentFolder(workFolder_);
    // 8, 9.
    if (!gNoReturnAfterPreview) {
        // The handler runs when the engine has been reset and the folder restored, and it can tell
        // from the tag where the return comes from.
        gPreviewReturnTag = QStringLiteral("PrintPreview");
        if (AfterPreviewHandler()) AfterPreviewHandler()();
    }
    gNoReturnAfterPreview = false;
    Loaded = false;
    unloading_ = false;
}

// Refuses to close while ForcePrintCheck says no, and otherwise unloads. closing_ is set by
// command 0, which has already passed that check itself.
void frmTiloPP1RTL::closeEvent(QCloseEvent* event) {
    // Any other unload (Esc, the end of the program) meets the same check.
    if (!closing_ && !ForcePrintCheck()) {
        event->ignore();
        return;
    }
    Unload();
    event->accept();
}

// ---- Toolbar -------------------------------------------------------------------------------

void frmTiloPP1RTL::cmd_Click(int Index) {
    // Cleared at each command, so that a flag left from an earlier PDF run does not carry over
    // into a print.
    printer_->PrintingToPdfFlag = false;
    // The index is the number of the toolbar button, and the keys use it too: 0 closes, 1 prints,
    // 2 to 5 go to the first, previous, next and last page, 6 opens the search, 7 searches on, 8
    // opens the PDF panel.
    switch (Index) {
    case 0: {
        if (!ForcePrintCheck()) return;
        e_.ItemCount = 0;
        e_.PageEndCount = 0;
        e_.FirstPageNumber = 0;
        closing_ = true;
        close();
        closing_ = false;
        break;
    }
    case 1:
        printer_->cmdPrint_Click();
        // The two panels exclude each other: when the printer panel opens, the PDF panel goes,
        // both its widget and its flag.
        if (printer_->fraPrinterVisible) {
            FraPdf->hide();
            pdf_->FraPdfVisible = false;
        }
        printerPanelToControls();
        break;
    case 2: case 3: case 4: case 5:
        TurnPage(Index);
        break;
    case 6:
        // A search opened from the panel begins at the first item. Searching on with 7 keeps the
        // place that the last hit left in SearchFromItem.
        SearchFromItem = 1;
        e_.tfSearchStarted = true;
        fraSearch->show();
        fraSearch->raise();
        txtSearch->setFocus();
        break;
    case 7:
        SearchInJob();
        break;
    case 8:
        pdf_->cmdPdf_Click();
        // The PDF command may have closed the window, and then the panel is not refreshed.
        if (isVisible()) pdfPanelToControls();
        break;
    default:
        break;
    }
}

// LastPageIndex counts from 0, so 0 means a job of one page with nowhere to turn. A running
// centring request passes all the same, since it needs the page drawn again.
void frmTiloPP1RTL::TurnPage(int Index) {
    if (e_.LastPageIndex == 0 && !e_.CenterRequest) return;
    VScroll->setMaximum(int(std::lround(StoredVScrollMax)));
    const std::int16_t first = e_.FirstPageNumber;
    switch (Index) {
    case 2: e_.ShownPage = first; break;
    case 3: if (e_.ShownPage > first) --e_.ShownPage; break;
    // With a first page of 5 and a last index of 2, the pages are 5, 6 and 7. On page 7 the test
    // reads 3 < 3 and the page stays.
    case 4: if (e_.ShownPage - first + 1 < e_.LastPageIndex + 1) ++e_.ShownPage; break;
    default: e_.ShownPage = first + e_.LastPageIndex; break;
    }
    p1->show();
    ShowPageInPreview();
    // The page before or after opens at its top. The Up key changes this afterwards in keyScroll,
    // where the bar is moved to the bottom so that reading goes on upwards.
    if (Index == 3 || Index == 4) VScroll->setValue(0);
    setPageListIndex(e_.ShownPage - first);
    p1->setFocus();
}

// Moves the page list without a second drawing: with the guard off, pageSelected notes the page
// but does not draw it. The guard is set again here because an unchanged index sends no signal,
// and pageSelected would then not do it.
void frmTiloPP1RTL::setPageListIndex(int index) {
    e_.PageListGuard = false;
    cboPage->setCurrentIndex(index);
    e_.PageListIndex = cboPage->currentIndex();
    e_.PageListGuard = true;
}

void frmTiloPP1RTL::pageSelected(int index) {
    // An index of -1 means that nothing is selected, as when a list is emptied, and there is no
    // page to show.
    if (index < 0) return;
    e_.PageListIndex = index;
    p1->hide();
    e_.ShownPage = e_.FirstPageNumber + index;
    p1->show();
    if (e_.PageListGuard) ShowPageInPreview();
    e_.PageListGuard = true;
}

// Leaves everything to the engine; the page comes back through showPageInPreview, which also puts
// the list on the engine's zoom.
void frmTiloPP1RTL::zoomSelected(int index) {
    e_.SelectZoomEntry(index); // draws the page again once the list is armed
}

void frmTiloPP1RTL::moreOptionsSelected(int index) {
    QApplication::restoreOverrideCursor();
    switch (index) {
    case 1:
        for (int i = 0; i < 4; ++i) {
            QComboBox* c = std::array<QComboBox*, 4>{cboLeftMargin, cboRightMargin, cboTopMargin, cboBottomMargin}[std::size_t(i)];
            // The lists are set from the engine each time the panel opens, since startTexts left
            // them on their first entry.
            const QSignalBlocker block(c);
            c->setCurrentIndex(e_.MarginIndex[std::size_t(i)]);
        }
        fraMarginsSetup->show();
        fraMarginsSetup->raise();
        break;
    case 2: {
        const int pos = e_.ShownPage - e_.FirstPageNumber + 1;
        // Start and end are the same position, counted from 1, so CenterAllPages takes its way for
        // a single page and comes back to this one.
        e_.CenterFromPage = e_.CenterToPage = e_.ShownPage > e_.FirstPageNumber ? pos : 1;
        // Set only for the time of the call. It lets TurnPage, which CenterAllPages may reach,
        // pass its test for a job of one page.
        e_.CenterRequest = true;
        CenterAllPages();
        e_.CenterRequest = false;
        break;
    }
    case 3:
        e_.CenterFromPage = 1;
        e_.CenterToPage = e_.PageEndCount;
        e_.CenterRequest = true;
        CenterAllPages();
        e_.CenterRequest = false;
        break;
    default:
        break;
    }
    if (p1->isVisible()) p1->setFocus();
}

void frmTiloPP1RTL::buttonMouseMove(int index) {
    QApplication::restoreOverrideCursor();
    for (int i = 0; i < 9; ++i)
        Cmd[std::size_t(i)]->setStyleSheet(i == index ? QString::fromLatin1(kHighlightStyle) : ButtonBackColor[std::size_t(i)]);
    ToolbarHighlight = true;
}

void frmTiloPP1RTL::restoreButtons() {
    // The mouse moves over the page all the time, so the nine style sheets are touched only when a
    // highlight is really there to be taken off.
    if (!ToolbarHighlight) return;
    for (std::size_t i = 0; i < 9; ++i) Cmd[i]->setStyleSheet(ButtonBackColor[i]);
    ToolbarHighlight = false;
}

// ---- Drawing a page ---------------------------------------------------------------------------

void frmTiloPP1RTL::refreshJob() {
    const void* file = &e_.ItemFile;
    // The job copy is kept as long as the counts and the ended flag are the same, so turning pages
    // costs only a drawing. Counts are compared, not contents; showEngineWindow and Unload set
    // jobItems_ to -1 to force a new copy.
    if (job_ && jobItems_ == e_.ItemCount && jobPages_ == e_.LastPageIndex && jobFile_ == file &&
        jobEnded_ == e_.JobEnded) {
        // These two can change without a new item in the job, so they are brought up to date in
        // the copy that is kept.
        JobSettings& s = job_->settings();
        s.blackWhiteTexts = e_.BlackWhiteFlag;
        s.firstPageNumber = e_.FirstPageNumber;
        return;
    }
    // The old renderer was made on the old job and is dropped before that job is replaced.
    renderer_.reset();
    job_ = std::make_unique<SpoolJob>(SpoolJob::FromEngine(e_));
    renderer_ = std::make_unique<PageRenderer>(*job_);
    jobItems_ = e_.ItemCount;
    jobPages_ = e_.LastPageIndex;
    jobFile_ = file;
    jobEnded_ = e_.JobEnded;
}

void frmTiloPP1RTL::showPageInPreview(TiloPrintEngine&) { ShowPageInPreview(); }

// Every drawing of a page comes through here. It draws ShownPage at the engine's zoom, hands what
// the drawing found back to the engine, and then sets ranges and position. A job without pages
// only gets tfAfterPage cleared.
void frmTiloPP1RTL::ShowPageInPreview() {
    refreshJob();
    if (!job_ || job_->pageCount() == 0) {
        e_.tfAfterPage = false;
        return;
    }
    // Keep the zoom list where the engine's zoom is.
    if (cboZoom->currentIndex() != e_.ZoomIndex) {
        // Blocked, because the list's own signal would ask the engine for the same zoom again and
        // lead back into this method.
        const QSignalBlocker block(cboZoom);
        cboZoom->setCurrentIndex(e_.ZoomIndex);
    }
    // The page list follows the job's pages.
    if (e_.JobEnded && cboPage->count() != e_.PageList.size()) {
        const QSignalBlocker block(cboPage);
        cboPage->clear();
        cboPage->addItems(e_.PageList);
        cboPage->setCurrentIndex(std::clamp(e_.ShownPage - e_.FirstPageNumber, 0, int(e_.PageList.size()) - 1));
    }
    const int page = std::clamp(e_.ShownPage - e_.FirstPageNumber + 1, 1, job_->pageCount());
    RenderResult res;
    RenderOptions opt;
    const qreal dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    // Image pixels for each twip. On a screen with a device ratio of 2 the image gets twice the
    // pixels each way, and setPage shows it at half that size, so the page stays the same but
    // sharper.
    opt.scale = dpr / kPixelTwips;
    opt.zoom = e_.PreviewZoom;
    opt.blackAndWhite = e_.BlackWhiteFlag;
    opt.fillBackground = true;
    opt.background = kPageBackColor;
    opt.pictureMessages = true;
    opt.result = &res;
    // Null for an ordinary drawing. SearchInJob sets it for the one drawing that shows a hit.
    opt.search = pendingMark_;
    QImage img = renderer_->renderImage(page, opt);
    img.setDevicePixelRatio(dpr);
    p1->setPage(img);
    // What the drawing leaves in the engine.
    e_.StartCurX = res.startCurX;
    e_.EndCurX = res.endCurX;
    // Decides how the page answers the mouse: with a picture file on it, p1_MouseMove and p1_Click
    // treat the whole page as one link.
    e_.PictureFileOnPage = res.pictureFileOnPage;
    if (res.engineCurXSet) e_.CurX = res.engineCurX;
    if (res.savePageSeen) e_.SetMarginsFromCombos();
    const QSizeF size = renderer_->surfaceSizeTwips(page, e_.PreviewZoom);
    const QSizeF size1 = renderer_->surfaceSizeTwips(page, 1.0);
    // The stored maximum belongs to the page at 100%, whatever zoom is shown. The bars themselves
    // get the range of the zoomed page just below.
    StoredVScrollMax = float(std::max(0.0, size1.height() - viewportHeightTwips()));
    setScrollRanges(size);
    placePage();
    e_.tfAfterPage = false;
    if (p1->isVisible()) p1->setFocus();
}

// Opens a completed job to the reader: it fills the page list, puts the bars at their start and
// saves the page pictures. A job without preview then goes straight to printing; otherwise the
// page gets the keyboard.
void frmTiloPP1RTL::jobReady(TiloPrintEngine& e) {
    refreshJob();
    {
        // Blocked so that filling the list does not draw the page again.
        const QSignalBlocker block(cboPage);
        cboPage->clear();
        cboPage->addItems(e.PageList);
        cboPage->setCurrentIndex(e.PageListIndex);
    }
    // A new job opens at the top of its first page, across at the place its
    // report asked for (fxHscrollValue): 0 and 1 the bar's start, the page's
    // right edge, where a right-to-left page begins; 2 its middle; 3 its end,
    // the left edge; any other value leaves the bar where it is.
    VScroll->setValue(0);
    const int hmax = HScroll->maximum();
    switch (e.HscrollValue) {
    case 0:
    case 1: HScroll->setValue(hmax); break;
    case 2: HScroll->setValue(hmax - hmax / 2); break;
    case 3: HScroll->setValue(0); break;
    default: break;
    }
    SaveJobPagePictures(e);
    if (e.tfPrintWithoutPreview) {
        // Acts as if the user had pressed OK in the printer panel, with the panel's state as it
        // stands. The steps below concern only a preview that stays open.
        printer_->lblOK_Click();
        return;
    }
    if (e.PrintButtonsDisabled) {
        Cmd[1]->setEnabled(false);
        Cmd[8]->setEnabled(false);
    }
    p1->setFocus();
}

// ---- Page centring ------------------------------------------------------------------------------

void frmTiloPP1RTL::centerAllPages(TiloPrintEngine&) { CenterAllPages(); }

// Centres the pages from CenterFromPage to CenterToPage, both counted from 1 and cut to the pages
// of the job. Several pages show a progress bar and end on the first page; a single one is hidden
// during the work and then drawn again.
void frmTiloPP1RTL::CenterAllPages() {
    refreshJob();
    if (!job_ || job_->pageCount() == 0) return;
    // Stays on only during the centring. Both ways out below switch it off before the page is
    // drawn again.
    e_.MeasureMode = true;
    const int from = std::max<int>(1, e_.CenterFromPage);
    const int to = std::min<int>(job_->pageCount(), e_.CenterToPage);
    const bool many = from < to;
    if (many) {
        const QSize scr = size();
        Prg1->move((scr.width() - Prg1->width()) / 2, (scr.height() - Prg1->height()) / 2);
        Prg1->setMax(to);
        Prg1->setValue(0);
        Prg1->show();
        Prg1->raise();
        cmdShowDaf->setStyleSheet(QStringLiteral("background-color: #FFFFFF;"));
        cmdShowDaf->setText(CenterWaitText);
        cmdShowDaf->move((scr.width() - cmdShowDaf->width()) / 2, Prg1->y() - Px(30) - cmdShowDaf->height());
        cmdShowDaf->show();
        cmdShowDaf->raise();
    }
    for (int p = from; p <= to; ++p) {
        if (!many) p1->hide();
        const CentringShifts s = CentrePage(*job_, *renderer_, p, e_.PreviewZoom, LastZoomedShift,
                                            [this, many, p](int n, int count) {
                                                if (!many || count <= 0) return;
                                                // Page p fills the bar up to p: for page 3 with 50
                                                // of 100 items done it stands at floor(1.5) = 1, and
                                                // at the end of the page at 3. A count of 0 was
                                                // turned away above, so there is no division by
                                                // zero.
                                                const double v = std::floor(double(p) * n / count);
                                                if (v <= Prg1->Max()) Prg1->setValue(v);
                                            });
        // The shift found for one page is passed to the next call of CentrePage, and it stays in
        // the member for the next centring.
        LastZoomedShift = s.zoomed;
    }
    if (many) {
        Prg1->hide();
        e_.MeasureMode = false;
        cmdShowDaf->hide();
        cmdShowDaf->setStyleSheet(QStringLiteral("background-color: #FFFF00;"));
        // Goes to the first page by way of TurnPage, which also draws it with its new shifts.
        cmd_Click(2);
    } else {
        // From position back to page number: position 3 with a first number of 5 is page 7.
        e_.ShownPage = to + e_.FirstPageNumber - 1;
        e_.MeasureMode = false;
        VScroll->setMaximum(int(std::lround(StoredVScrollMax)));
        p1->show();
        ShowPageInPreview();
        setPageListIndex(to - 1);
        p1->setFocus();
    }
}

// ---- Keys ----------------------------------------------------------------------------------------

void frmTiloPP1RTL::keyScroll(int KeyCode, int) {
    // The bars are read once at the start, before a page turn can change them, so the tests below
    // see the position the user pressed the key at.
    const int v = VScroll->value(), vmax = VScroll->maximum();
    const int h = HScroll->value(), hmax = HScroll->maximum();
    const std::int16_t first = e_.FirstPageNumber;
    switch (KeyCode) {
    case kKeyPageUp:
        // At the top of a page that has one before it, PageUp turns back. Elsewhere it goes up
        // 3000 twips and stops at 0: from 2000 it lands on 0, and the next press turns the page.
        if (cboPage->currentIndex() > 0 && v == 0) cmd_Click(3);
        else VScroll->setValue(v - kPageStep > 0 ? v - kPageStep : 0);
        break;
    case kKeyPageDown:
        if (cboPage->currentIndex() < e_.LastPageIndex && v == vmax) cmd_Click(4);
        else VScroll->setValue(v + kPageStep < vmax ? v + kPageStep : vmax);
        break;
    // 116 to 119 are the key codes of F5 to F8.
    case kKeyEnd: case 119:
        VScroll->setValue(vmax);
        break;
    case kKeyHome: case 116:
        VScroll->setValue(0);
        break;
    case kKeyLeft:
        HScroll->setValue(h - kHSmallStep < 0 ? 0 : h - kHSmallStep);
        break;
    case kKeyRight:
        HScroll->setValue(h + kHSmallStep > hmax ? hmax : h + kHSmallStep);
        break;
    case kKeyUp:
        if (v != 0) {
            VScroll->setValue(v - kVSmallStep < 0 ? 0 : v - kVSmallStep);
        } else if (e_.ShownPage > first) {
            cmd_Click(3);
            // TurnPage has put the bar at the top; here it goes to the bottom, so that moving up
            // continues from the end of the page before.
            VScroll->setValue(VScroll->maximum());
        }
        break;
    case kKeyDown:
        if (v != vmax) VScroll->setValue(v + kVSmallStep > vmax ? vmax : v + kVSmallStep);
        else if (e_.ShownPage < first + e_.LastPageIndex) cmd_Click(4);
        break;
    case 117:
        cmd_Click(3);
        break;
    case 118:
        cmd_Click(4);
        break;
    case kKeyF3:
        // F3 searches on when there is a text and a search is under way. Otherwise it opens the
        // panel, where the focus goes to the search field.
        if (!SearchText.isEmpty() && e_.tfSearchStarted) {
            cmd_Click(7);
        } else {
            cmd_Click(6);
            fraSearch->show();
            txtSearch->setFocus();
        }
        e_.tfSearchStarted = true;
        break;
    default:
        break;
    }
    // All keys give the focus back to the page, except an F3 that has just opened the search
    // panel: that would take it away from the search field.
    if (KeyCode != kKeyF3 || !fraSearch->isVisible()) p1->setFocus();
}

void frmTiloPP1RTL::p1_KeyDown(int KeyCode, int Shift) {
    if (Shift == kCtrlMask) {
        // 49 and 50 are the keys 1 and 2: Ctrl+1 stops the mouse wheel and Ctrl+2 starts it again.
        // Any other key with a modifier does nothing here but keep the focus on the page.
        if (KeyCode == 49) UnhookWheel();
        else if (KeyCode == 50) HookWheel();
        p1->setFocus();
        return;
    }
    if (Shift != 0) {
        p1->setFocus();
        return;
    }
    // The arrow keys have the codes 37 to 40 in the order left, up, right, down. They act on the
    // press, so holding one keeps scrolling.
    if (KeyCode >= kKeyLeft && KeyCode <= kKeyDown) {
        keyScroll(KeyCode, Shift);
    } else if (KeyCode == kKeyF10) {
        cmd_Click(0);
    } else if (KeyCode == kKeyF3) {
        if (!SearchText.isEmpty() && e_.tfSearchStarted) {
            SearchInJob();
        } else {
            cmd_Click(6);
            fraSearch->show();
            txtSearch->setFocus();
        }
        e_.tfSearchStarted = true;
    }
}

void frmTiloPP1RTL::p1_KeyUp(int KeyCode, int Shift) {
    if (Shift == kCtrlMask) {
        // The same switch as on the press. The second call changes nothing, since both hook
        // methods return when the flag already has their value.
        if (KeyCode == 49) UnhookWheel();
        else if (KeyCode == 50) HookWheel();
        p1->setFocus();
        return;
    }
    if (Shift == 0 && ((KeyCode >= kKeyPageUp && KeyCode <= kKeyDown) || (KeyCode >= 116 && KeyCode <= 119)))
        keyScroll(KeyCode, Shift);
}

void frmTiloPP1RTL::p1_KeyPress(int KeyAscii) {
    if (KeyAscii == kKeyEscape) QApplication::restoreOverrideCursor();
}

void frmTiloPP1RTL::keyPressEvent(QKeyEvent* event) {
    const int code = VbKeyCode(event);
    if (code == kKeyReturn) {
        // Return works like the Tab key here and moves the focus to the next control.
        SendKeysShell(QStringLiteral("{TAB}"), false);
        event->accept();
        return;
    }
    if (code == kKeyEscape) {
        event->accept();
        // Goes through closeEvent and so through ForcePrintCheck, which may keep the window open.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Watches the events of the toolbar, the view, the bars and the search field. True ends an event
// here; false lets the widget handle it as usual, as for the buttons, which are highlighted and
// still have to work.
bool frmTiloPP1RTL::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    // Toolbar highlight.
    if (t == QEvent::MouseMove || t == QEvent::Enter) {
        for (int i = 0; i < 9; ++i) {
            if (watched == Cmd[std::size_t(i)]) {
                buttonMouseMove(i);
                return false;
            }
        }
        if (watched == Mainpicture || watched == Picture1) restoreButtons();
    }
    if (t == QEvent::Wheel && watched == Mainpicture) {
        // With the wheel unhooked this is false, and the event takes its normal way.
        return WheelWindowProc(static_cast<QWheelEvent*>(event)->angleDelta().y());
    }
    // Labels have no click signal, so the release stands for it. The zoom moves one entry and
    // stops at 0 and 18; the change signal of the list brings the new drawing.
    if (t == QEvent::MouseButtonRelease && (watched == Image1 || watched == Image2)) {
        const int i = cboZoom->currentIndex();
        if (watched == Image1 && i < 18) cboZoom->setCurrentIndex(i + 1);
        if (watched == Image2 && i > 0) cboZoom->setCurrentIndex(i - 1);
        return true;
    }
    // The codes from PageUp to Down also take in End, Home and the arrows; F3 and F5 to F8 come on
    // top.
    auto navigation = [](int code) {
        return (code >= kKeyPageUp && code <= kKeyDown) || code == kKeyF3 || (code >= 116 && code <= 119);
    };
    if (t == QEvent::KeyRelease || t == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const int code = VbKeyCode(ke);
        const int shift = VbShift(ke->modifiers());
        if (watched == cboZoom && t == QEvent::KeyRelease) {
            if (shift != 0) p1->setFocus();
            else if (navigation(code)) keyScroll(code, shift);
            return false;
        }
        // The bar does not keep the keyboard: after any key is released on it, the focus goes back
        // to the page.
        if (watched == HScroll && t == QEvent::KeyRelease) {
            if (shift == 0 && navigation(code)) keyScroll(code, shift);
            p1->setFocus();
            return true;
        }
        if (watched == VScroll) {
            if (t == QEvent::KeyPress && shift == 0 && (code == kKeyPageUp || code == kKeyPageDown)) {
                keyScroll(code, shift);
                return true;
            }
            if (t == QEvent::KeyRelease && shift == 0 && navigation(code)) {
                keyScroll(code, shift);
                return true;
            }
            // Presses of navigation keys are swallowed, so that the bar does not move by its own
            // steps before the release is handled above.
            return t == QEvent::KeyPress && navigation(code);
        }
        if (watched == txtSearch) {
            // Return and Escape are caught before they can reach the window's keyPressEvent, where
            // they would move the focus on or close the whole preview.
            if (t == QEvent::KeyPress && code == kKeyReturn) {
                SearchInJob();
                return true;
            }
            if (t == QEvent::KeyPress && code == kKeyEscape) {
                cancelSearch();
                return true;
            }
            // Letting go of Alt while Shift is still held is taken as a change of keyboard layout
            // to English. 18 is the code of the Alt key.
            if (t == QEvent::KeyRelease && (ke->key() == Qt::Key_Alt || code == 18) && shift == kShiftMask) {
                KeyboardEnglishForSearch();
                return false;
            }
        }
    }
    if (t == QEvent::FocusIn && watched == txtSearch) {
        KeyboardHebrewForSearch();
        // Each entry into the field starts a new term. Through textChanged this empties SearchText
        // as well, so F3 opens the panel until something is typed.
        txtSearch->clear();
        txtSearch->setCursorPosition(0);
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Mouse wheel ----------------------------------------------------------------------------------

void frmTiloPP1RTL::HookWheel() {
    // Hooking means no more than this flag, which WheelWindowProc tests. Nothing is installed in
    // the system, so a repeated call does no harm.
    if (WheelHooked) return;
    WheelHooked = true;
}

void frmTiloPP1RTL::UnhookWheel() {
    if (!WheelHooked) return;
    WheelHooked = false;
}

bool frmTiloPP1RTL::WheelWindowProc(int delta) {
    if (!WheelHooked) return false;
    // A notch of a wheel is 120 units, while finer devices send less at a time. Three events of 50
    // add up to 150, which gives one notch and leaves 30 for the next. Downward movement works the
    // same with negative numbers.
    WheelDeltaSum += delta;
    const int notches = WheelDeltaSum / 120;
    WheelStep(notches);
    WheelDeltaSum %= 120;
    return true;
}

void frmTiloPP1RTL::WheelStep(int Notches) {
    // Scrolls one small step for an event, whatever the number of notches. As it takes the way of
    // the Up and Down keys, the wheel also turns the page at its edge. Zero notches do nothing.
    if (Notches > 0) keyScroll(kKeyUp, 0);
    else if (Notches < 0) keyScroll(kKeyDown, 0);
}

// ---- Search ---------------------------------------------------------------------------------------

void frmTiloPP1RTL::KeyboardEnglishForSearch() {
    SetKeyboardLayout(kLayoutEnglish);
    // SearchInJob passes this on with the hit, so that the drawing knows which layout the term was
    // typed in.
    EnglishTyping = true;
}

void frmTiloPP1RTL::KeyboardHebrewForSearch() {
    SetKeyboardLayout(kLayoutHebrew);
    EnglishTyping = false;
}

void frmTiloPP1RTL::cancelSearch() {
    // SearchText is left alone, but with no search under way the next F3 opens the panel instead
    // of searching on.
    e_.tfSearchStarted = false;
    fraSearch->hide();
    p1->setFocus();
}

// Finds the next hit from SearchFromItem on, shows its page with the term marked, scrolls to its
// line and moves SearchFromItem past it, so each call goes one hit further. Without a hit it
// beeps, tells the user and ends the search.
void frmTiloPP1RTL::SearchInJob() {
    // The trimmed text serves the test for emptiness and the message. The search gets SearchText
    // as it was typed.
    const QString term = RTrimBlanks(SearchText);
    if (term.isEmpty()) return;
    refreshJob();
    if (!job_) return;
    const std::optional<SearchHit> hit = FindInSpool(*job_, SearchText, SearchFromItem);
    if (!hit) {
        Beep();
        e_.tfSearchStarted = false;
        SearchText.clear();
        ShowPreviewMessage(2, term + kCrLf + WindowMessages[2]);
        p1->setFocus();
        return;
    }
    RecPrintItem rec;
    job_->readItem(hit->item, rec);
    // 1. The page of the hit, drawn once.
    p1->hide();
    const int pos = job_->pageOfItem(hit->item);
    // Uses the position of the item's page in the job and falls back on the page noted in the item
    // when none is found. Position 3 with a first number of 5 shows page 7.
    e_.ShownPage = e_.FirstPageNumber + (pos > 0 ? pos : rec.Page) - 1;
    // setPageListIndex moves the list without drawing, so the page is drawn once, further down,
    // with the mark.
    setPageListIndex(e_.ShownPage - e_.FirstPageNumber);
    // 2.
    fraSearch->hide();
    SearchHighlight = hit->term;
    // 3 to 10: the page drawn afresh with the term overprinted.
    SearchMark mark;
    mark.item = hit->item;
    mark.term = hit->term;
    mark.joined = hit->joined;
    mark.position = hit->position;
    mark.englishTyping = EnglishTyping;
    // The mark lives on the stack, so the pointer is set for this one drawing and cleared straight
    // after. Left in place, it would lead the next drawing to an object that no longer exists.
    pendingMark_ = &mark;
    ShowPageInPreview();
    pendingMark_ = nullptr;
    // 6. Scrolling to the line.
    const double H = viewportHeightTwips();
    const double s = kVSmallStep;
    // The item's place is in twips of the unzoomed page; the bar counts in zoomed ones.
    const double yz = rec.Y * e_.PreviewZoom;
    double v;
    // With a view of 9000 twips the border is 9000 - 480 = 8520. A line at 12000 gives 12000 -
    // 5400 = 6600 and so stands 60% down the view. A line at 3000 gives 2760, one small step below
    // the top.
    if (yz > H - 2 * s) {
        // A line lower than the present maximum gets a longer range first, as the value below is
        // limited to the range of the bar.
        if (yz > CurrentVScrollMax) VScroll->setMaximum(int(std::lround(yz + SearchScrollUnit + s)));
        v = std::round(yz - 0.6 * H);
    } else {
        v = std::round(yz - s);
    }
    VScroll->setValue(int(std::clamp<double>(v, VScroll->minimum(), VScroll->maximum())));
    CurrentVScrollMax = StoredVScrollMax;
    p1->show();
    // The next search starts behind this item, so the same hit is not found again.
    SearchFromItem = hit->item + 1;
    p1->setFocus();
}

// Mode 0 shows a plain message, 1 asks yes or no, 2 informs and 3 warns; any other number shows
// nothing. Modes 1 and 2 leave the answer as a number in text form in LastWarningAnswer. The focus
// goes back to the page in each case.
void frmTiloPP1RTL::ShowPreviewMessage(std::int32_t Mode, const QString& Prompt) {
    MsgBoxRequest req;
    req.text = Prompt;
    switch (Mode) {
    case 0:
        ShowMsgBox(req);
        break;
    case 1:
        req.buttons = MsgButtons::YesNo;
        e_.LastWarningAnswer = QString::number(ShowMsgBox(req));
        break;
    case 2:
        req.icon = MsgIcon::Information;
        e_.LastWarningAnswer = QString::number(ShowMsgBox(req));
        break;
    case 3:
        req.icon = MsgIcon::Exclamation;
        ShowMsgBox(req);
        break;
    default:
        break;
    }
    p1->setFocus();
}

// ---- Margins -------------------------------------------------------------------------------------

void frmTiloPP1RTL::chkDefaultMargins_Click() {
    // Only ticking the box sets the defaults; taking the tick away leaves the margins as they are.
    if (!chkDefaultMargins->isChecked()) return;
    const std::array<QComboBox*, 4> lists{cboLeftMargin, cboRightMargin, cboTopMargin, cboBottomMargin};
    for (std::size_t i = 0; i < 4; ++i) {
        // A margin in centimetres becomes its place in the list: 2.5 gives 250. Rounding is needed
        // because 0.01 has no exact binary form, and cutting off could land one entry too low.
        const int idx = int(std::lround(e_.DefaultMargin[i] / 0.01f));
        e_.MarginIndex[i] = std::clamp(idx, 0, 400);
        const QSignalBlocker block(lists[i]);
        lists[i]->setCurrentIndex(e_.MarginIndex[i]);
    }
    e_.SetMarginsFromCombos();
}

void frmTiloPP1RTL::cmdCancelMarginsSetup_Click() {
    // The lists and the default box have already written to the engine, so Cancel takes the saved
    // margins back and works the list positions out from them.
    e_.LeftMargin = e_.SavedLeftMargin;
    e_.RightMargin = e_.SavedRightMargin;
    e_.TopMargin = e_.SavedTopMargin;
    e_.BottomMargin = e_.SavedBottomMargin;
    const std::array<QComboBox*, 4> lists{cboLeftMargin, cboRightMargin, cboTopMargin, cboBottomMargin};
    const std::array<float, 4> m{e_.LeftMargin, e_.RightMargin, e_.TopMargin, e_.BottomMargin};
    for (std::size_t i = 0; i < 4; ++i) {
        // 567 twips are one centimetre: 1134 twips are 2.00 cm and give entry 200. The clamp keeps
        // a margin above 4 cm on the last entry.
        e_.MarginIndex[i] = std::clamp(int(std::lround(m[i] / 567.0f / 0.01f)), 0, 400);
        const QSignalBlocker block(lists[i]);
        lists[i]->setCurrentIndex(e_.MarginIndex[i]);
    }
    chkDefaultMargins->setChecked(false);
    fraMarginsSetup->hide();
}

void frmTiloPP1RTL::cmdOKMarginsSetup_Click() {
    // An invisible mark that fixes the side on which the punctuation stands in the right-to-left
    // text of the message.
    const QChar lrm(kLrm);
    Beep();
    Box(QString(lrm) + QStringLiteral("!") + QStringLiteral("נא שים לב") + kCrLf + QStringLiteral("השינויים שביצעת בהגדרות שוליים") +
        kCrLf + lrm + QStringLiteral(".") + QStringLiteral("ייכנסו לתוקף בהדפסה הבאה") + kCrLf + lrm + QStringLiteral(".") +
        QStringLiteral("לצורך כך תוכנת תצוגה והדפסה תיסגר כעת"));
    const std::array<QComboBox*, 4> lists{cboLeftMargin, cboRightMargin, cboTopMargin, cboBottomMargin};
    std::array<float*, 4> margins{&e_.LeftMargin, &e_.RightMargin, &e_.TopMargin, &e_.BottomMargin};
    // Stores each choice three ways: entry 237 is the index 237, 2.37 cm for the saved definitions
    // and 1343.79 twips for the engine. A list without a selection gives -1, which is raised to 0.
    for (std::size_t i = 0; i < 4; ++i) {
        const int idx = std::max(0, lists[i]->currentIndex());
        e_.MarginIndex[i] = idx;
        e_.Defs.DefsMargin[i] = double(idx) * 0.01;
        *margins[i] = float(double(idx) * 0.01 * 567.0);
    }
    chkDefaultMargins->setChecked(false);
    e_.WriteDefs();
    fraMarginsSetup->hide();
    // The new margins apply from the next job on, so the preview closes. It does so by the normal
    // command, so a pending original is asked about here as well.
    cmd_Click(0);
}

// ---- Clickable rows -----------------------------------------------------------------------------

void frmTiloPP1RTL::p1_MouseMove(int, int, double x, double y) {
    // Notes which clickable row and column lies under the mouse and shows it by cursor and tip.
    // p1_Click gets no position and relies on what the last move left here.
    restoreButtons();
    // The whole page stands for the picture file, so no row is looked up.
    if (!e_.PictureFileOnPage.isEmpty()) {
        p1->setCursor(Qt::PointingHandCursor);
        return;
    }
    const double z = e_.PreviewZoom > 0 ? e_.PreviewZoom : 1.0;
    const int k = e_.ShownPage - e_.FirstPageNumber + 1;
    // Back to the unzoomed page, on which the row table is built: at a zoom of 1.5, a y of 3000
    // becomes 2000.
    const double yy = RoundHalfEven(y / z);
    // Positions beyond the reach of the row table are not looked up; this also keeps the index in
    // range.
    if (k > 999 || yy > HotRowTable::kMaxHeight) {
        p1->setToolTip(QString());
        return;
    }
    QString xyTip;
    if (e_.XYMode) {
        xyTip = QStringLiteral("X = ") + QString::number(x) + QStringLiteral(" ") + QStringLiteral("Y = ") + QString::number(y);
        p1->setToolTip(xyTip);
    }
    HotRowColumn = 0;
    p1->setCursor(Qt::ArrowCursor);
    // Zero means that no row is under the mouse. It is set before the search, so a miss cannot
    // leave the row of the last move clickable.
    HotRowY = 0;
    const double sw = renderer_ && job_ && job_->pageCount() > 0
                          ? renderer_->surfaceSizeTwips(std::clamp(k, 1, job_->pageCount()), z).width()
                          : e_.p1.ScaleWidth * z;
    // Columns are measured from the right edge of the page: on a page 12000 twips wide at 100%, an
    // x of 2000 is 10000 from the right.
    const double xr = RoundHalfEven((sw - x) / z);
    // The columns run from 0 up to HotColumnCount, and no further than 35. The first one that
    // matches is taken, so the lower number wins where two overlap.
    for (int c = 0; c <= e_.HotColumnCount && c <= 35; ++c) {
        const std::int16_t code = e_.HotRows.code(k, c, int(yy));
        if (code > 0 && e_.HotColumnStart[std::size_t(c)] <= xr && xr <= e_.HotColumnEnd[std::size_t(c)]) {
            HotRowCode = code;
            HotRowColumn = std::int16_t(c);
            // At least 1, because p1_Click takes 0 for no row, and a row at the very top would
            // otherwise not answer. The upper limit is the largest value a 16-bit number holds.
            HotRowY = std::int16_t(std::clamp<double>(RoundHalfEven(y), 1, 32767));
            p1->setCursor(Qt::PointingHandCursor);
            if (c == 0) {
                if (code >= 1 && code <= 40)
                    p1->setToolTip(QStringLiteral("לחץ עם העכבר אם ברצונך לעדכן את באור מילולי ") + QString::number(code));
                else if (code == 44)
                    p1->setToolTip(QStringLiteral("לחץ עם העכבר אם ברצונך לעדכן תנועות של דוח התאמה למס הכנסה"));
            }
            return;
        }
    }
    p1->setToolTip(e_.XYMode ? xyTip : QString());
}

void frmTiloPP1RTL::p1_MouseDown(int button, int shift, double x, double y) {
    // Only the right button without Shift, Ctrl or Alt matters here. The left one acts on its
    // release, in p1_Click.
    if (button != 2 || shift != 0) return;
    if (e_.XYMode) {
        const double sw = renderer_ && job_ && job_->pageCount() > 0
                              ? renderer_->surfaceSizeTwips(std::clamp(e_.ShownPage - e_.FirstPageNumber + 1, 1,
                                                                       job_->pageCount()),
                                                            e_.PreviewZoom).width()
                              : e_.p1.ScaleWidth;
        if (QClipboard* cb = QGuiApplication::clipboard()) {
            cb->clear();
            // Copies the distance from the right edge and from the top, in twips as zoomed. Each
            // number is padded to nine characters and set between asterisks.
            cb->setText(QStringLiteral("**") + PadRight(QString::number(sw - x).trimmed(), 9) + QStringLiteral("**") +
                        PadRight(QString::number(y).trimmed(), 9) + QStringLiteral("**"));
        }
        return;
    }
    // The release of this right button will reach p1_Click like any other, and the flag makes it
    // pass without effect.
    IgnoreNextClick = true;
}

void frmTiloPP1RTL::openPictureFile(const QString& file) {
    // The name comes with the job: one outside the data root is refused and
    // told, and so is a link in it that leads elsewhere.
    const QString name = TrimBlanks(file);
    if (name.isEmpty()) return;
    // ShellOpen gets a name that is not in the data root, and one that PictureFileOpenable
    // accepts. What is left lies in the root by its name but fails that test; it is told to the
    // user only if LinkRefusalNote has something to say.
    if (!IsInDataRoot(StoredName(name)) || PictureFileOpenable(file)) {
        ShellOpen(StoredName(name));
        return;
    }
    const QString refused = LinkRefusalNote(name);
    if (refused.isEmpty()) return;
    MsgBoxRequest box;
    box.text = NotInDataRootText(name) + refused;
    ShowMsgBox(box);
}

// Acts on a release over the page: a picture file is opened, otherwise the row noted by
// p1_MouseMove is followed. A release marked by IgnoreNextClick uses the mark up and does nothing
// else.
void frmTiloPP1RTL::p1_Click() {
    if (!e_.PictureFileOnPage.isEmpty()) {
        // A right press opens nothing either.
        if (IgnoreNextClick) {
            IgnoreNextClick = false;
            return;
        }
        openPictureFile(e_.PictureFileOnPage);
        return;
    }
    if (IgnoreNextClick) {
        IgnoreNextClick = false;
        return;
    }
    if (HotRowY > 0) ShowKartisFromPreview(HotRowCode, HotRowColumn);
}

// ---- Window texts ---------------------------------------------------------------------------------

void frmTiloPP1RTL::setListEntry(QComboBox* list, int index, const QString& text) {
    // A missing list or an index beyond its entries is passed over without a word; entries are
    // changed here, never added.
    if (list && index >= 0 && index < list->count()) list->setItemText(index, text);
    fitCaptions();
}

// The index is not tested, so callers must keep to 0 to 8. The same holds for setButtonFontSize
// and setButtonBold. A new text may need another size, hence the fitting.
void frmTiloPP1RTL::setButtonCaption(int index, const QString& text) {
    Cmd[std::size_t(index)]->setText(text);
    fitCaptions();
}

void frmTiloPP1RTL::setButtonFontSize(int index, float size) {
    // Written this way round, the test turns away a size that is not a number as well as 0 and
    // negative ones.
    if (!(size > 0)) return;
    // Kept as the wished size. fitCaptions may show the text smaller, but starts from this value
    // each time.
    captionPoints_[std::size_t(index)] = size;
    QFont f = Cmd[std::size_t(index)]->font();
    f.setPointSizeF(size);
    Cmd[std::size_t(index)]->setFont(f);
    fitCaptions();
}

// Shrinks captions until they fit their button or list. Each run starts from the designed size, so
// a text grows back when the window gets wider or the caption shorter. It has to run after any
// change of text, font or width.
void frmTiloPP1RTL::fitCaptions() {
    static constexpr double kSmallest = 6.0;
    const auto fit = [](QWidget* w, double designed, const QString& text, int room) {
        QFont f = w->font();
        if (designed > 0) f.setPointSizeF(designed);
        // Goes down half a point at a time and stops at 6, even if the text is still too wide. A
        // font sized in pixels reports -1 as its point size, so the loop leaves it alone.
        while (f.pointSizeF() > kSmallest && QFontMetrics(f).horizontalAdvance(text) > room)
            f.setPointSizeF(std::max(kSmallest, f.pointSizeF() - 0.5));
        // Setting a font makes Qt measure and lay the widget out again, so an unchanged one is not
        // set.
        if (f != w->font()) w->setFont(f);
    };
    for (std::size_t i = 0; i < 9; ++i) {
        QPushButton* b = Cmd[i];
        if (!b) continue;
        // The first run takes the button's own size as the design, before anything has been
        // shrunk.
        if (!(captionPoints_[i] > 0)) captionPoints_[i] = b->font().pointSizeF();
        fit(b, captionPoints_[i], b->text(), b->contentsRect().width() - 4);
    }
    for (QComboBox* list : {cboZoom, cboPage, cboMoreOptions}) {
        if (!list) continue;
        QStyleOptionComboBox opt;
        opt.initFrom(list);
        // The style knows how much of the list is left for the text once the arrow and the frame
        // are taken off.
        const int room = list->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, list).width();
        fit(list, font().pointSizeF(), list->currentText(), room - 10);  // the field's own margins
    }
}

void frmTiloPP1RTL::setButtonBold(int index, bool bold) {
    QFont f = Cmd[std::size_t(index)]->font();
    f.setBold(bold);
    Cmd[std::size_t(index)]->setFont(f);
    // Bold letters are wider, so the caption may have to shrink, or may grow again when bold is
    // taken off.
    fitCaptions();
}

// This and the setters below replace the built-in captions. They last over later job starts, since
// startTexts fills in only what is empty; a caption set to nothing gets its default again at the
// next start.
void frmTiloPP1RTL::fxCaptionFraPrinter(const QString& t) { fraPrinter->setTitle(t); }
void frmTiloPP1RTL::fxCaptionLblPrinterName(const QString& t) { lblPrinterName->setText(t); }
void frmTiloPP1RTL::fxCaptionLblCopies(const QString& t) { lblCopies->setText(t); }
void frmTiloPP1RTL::fxCaptionLblQuality(const QString& t) { lblQuality->setText(t); }
void frmTiloPP1RTL::fxCaptionLblZoomPrinting(const QString& t) { lblZoomPrinting->setText(t); }
void frmTiloPP1RTL::fxCaptionLblFromPage(const QString& t) { lblFromPage->setText(t); }
void frmTiloPP1RTL::fxCaptionLblToPage(const QString& t) { lblToPage->setText(t); }
void frmTiloPP1RTL::fxCaptionCmdPrintSetup(const QString& t) { cmdPrintSetup->setText(t); }
void frmTiloPP1RTL::fxCaptionFraPrinterCmdOK(const QString& t) { lblOK->setText(t); }
void frmTiloPP1RTL::fxCaptionFraPrinterCmdCancel(const QString& t) { lblCancel->setText(t); }
void frmTiloPP1RTL::fxCaptionChkPrinterNoncolor(const QString& t) { chkNoncolor->setText(t); }
void frmTiloPP1RTL::fxCaptionFraSearch(const QString& t) { fraSearch->setTitle(t); }
void frmTiloPP1RTL::fxCaptionLblSearch(const QString& t) { lblSearch->setText(t); }
void frmTiloPP1RTL::fxCaptionCmdSearch(const QString& t) { cmdSearch->setText(t); }
void frmTiloPP1RTL::fxCaptionCmdCancelSearch(const QString& t) { cmdCancelSearch->setText(t); }
void frmTiloPP1RTL::fxCaption_chkDefaultMargins(const QString& t) { chkDefaultMargins->setText(t); }

// Unlike the captions above, these entries are written anew by startTexts at each job start, so a
// text given here lasts only for the current job.
void frmTiloPP1RTL::fxCaptionsOfComboMoreoptions(std::int32_t index, const QString& t) {
    if (index < 0 || index > 4) return;
    setListEntry(cboMoreOptions, index, t);
}

void frmTiloPP1RTL::fxCaptionsOfComboChangeBackColor(std::int32_t index, const QString& t) {
    if (index < 0 || index > 16) return;
    setListEntry(cboChangeBackcolor, index, t);
}

// 0 is the title of the panel; 1 to 4 are the labels in the order left, right, top, bottom.
void frmTiloPP1RTL::fxCaptionsOflblMargins(std::int32_t index, const QString& t) {
    switch (index) {
    case 0: fraMarginsSetup->setTitle(t); break;
    case 1: lblLeftMargin->setText(t); break;
    case 2: lblRightMargin->setText(t); break;
    case 3: lblTopMargin->setText(t); break;
    case 4: lblBottomMargin->setText(t); break;
    default: break;
    }
}

void frmTiloPP1RTL::fxMessage(std::int32_t Message, const QString& t) {
    if (Message < 0 || Message > 3) return;
    WindowMessages[std::size_t(Message)] = t;
}

// One text for the OK buttons of both the printer and the margins panel. The PDF panel keeps its
// own caption.
void frmTiloPP1RTL::fxCaption_cmdOK(const QString& t) {
    lblOK->setText(t);
    cmdOKMarginsSetup->setText(t);
}

void frmTiloPP1RTL::fxCaption_cmdCANCEL(const QString& t) {
    lblCancel->setText(t);
    cmdCancelMarginsSetup->setText(t);
}

void frmTiloPP1RTL::fxToolTipCloseButton(const QString& t) {
    // Also kept in the engine, because startTexts sets the tip of the close button from there at
    // each job start.
    e_.CloseButtonToolTip = t;
    Cmd[0]->setToolTip(t);
}

// Gives all toolbar buttons one font family. The name is the same for each of them, so an unknown
// one is refused at the first button and none is changed. Size and weight stay, as only the family
// of each button's font is replaced.
void frmTiloPP1RTL::fontName_Buttons(const QString& t) {
    const QString name = t.trimmed();
    for (QPushButton* b : Cmd) {
        if (!IsKnownFontName(name)) return; // the first button that refuses ends it
        QFont f = b->font();
        f.setFamily(MapFontName(name));
        b->setFont(f);
    }
}

} // namespace kem
