/*
 * Shows the help book as two grids on one spot, the book and its index, with a search line and a
 * history of visited places. Load fills the grids and the table that turns a help topic into a
 * book row; Activate then scrolls to the topic asked for. Clicks on book rows show a picture, jump
 * within the book or open a document. The window normally lives inside the main window, but moves
 * under a modal dialog while one is open, and comes back when that closes. Closing merely hides
 * it, so its state lasts.
 */
#include "shell/frmHelp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/Pictures.h"
#include "platform/RecordFile.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "shared/mdlFunctions.h"
#include "shell/mdlHelp.h"
#include "shell/mdlResize.h"
#include "shared/publisher.h"

namespace kem {
namespace {

// A window of its own with a title and no buttons, of fixed size.
const Qt::WindowFlags kHelpWindowFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;

const QColor kMarkColor(255, 255, 0);   // &H0000FFFF&
const QColor kWhite(255, 255, 255);

void Tell(const QString& text) {
    MsgBoxRequest r;
    r.text = text;
    ShowMsgBox(r);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* back) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; }").arg(QLatin1String(back)));
    b->setAutoDefault(false);
    return b;
}

// The child window or top-level window that holds a widget.
QWidget* OwnerOf(QWidget* w) {
    // The MDI frame is tested first because it is not a window in Qt's sense: the walk would
    // otherwise go on to the main window and make all child windows look like one.
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(p)) return p;
        if (p->isWindow()) return p;
    }
    return nullptr;
}

// An address the shell may open from a link of the book: a web address.
bool IsWebAddress(const QString& target) {
    // Strict mode makes a malformed address invalid instead of repairing it. The host test below
    // also turns away a bare scheme such as "http:".
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// The file of a link inside the help folder, as a Windows-style path; empty
// when the name leads out of it.
QString HelpFolderFile(const QString& target) {
    QString name = target.trimmed();
    name.replace(QChar('/'), QChar('\\'));
    // The folder must end in a backslash, since the name is joined to it directly and the prefix
    // test below relies on it.
    const QString folder = AbsoluteWinPath(HelpFolder());
    // A full path is taken when it lies in the help folder.
    if (name.size() >= 2 && name[1] == QChar(':')) {
        if (!name.startsWith(folder, Qt::CaseInsensitive)) return QString();
        name = name.mid(folder.size());
    }
    // Each part is checked on its own: "pics/a.png" gives "pics" and "a.png", and one refused part
    // refuses the whole name. Empty parts drop out, so a leading backslash still means the help
    // folder.
    const QStringList parts = name.split(QChar('\\'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return QString();
    for (const QString& p : parts)
        if (!IsSafePathComponent(p)) return QString();
    return folder + parts.join(QChar('\\'));
}

// The kinds of document a help book links to: the desktop opens them with
// a reader or viewer. A program, a script or a desktop entry lying in the
// help folder (which the stations' users may write) is never started, and
// a file reached through a link out of the help folder is never opened.
bool IsHelpDocument(const QString& file) {
    static const QStringList kTypes = {
        QStringLiteral("pdf"), QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("txt"),
        QStringLiteral("rtf"), QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("odt"),
        QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("ods"), QStringLiteral("png"),
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"), QStringLiteral("bmp"),
        QStringLiteral("mp4"), QStringLiteral("avi"), QStringLiteral("wmv")};
    const QString name = PathFileName(file);
    const qsizetype dot = name.lastIndexOf(QChar('.'));
    // Only the text after the last dot counts, in lower case: "Guide.PDF" is accepted as "pdf",
    // while a name without a dot is refused.
    if (dot < 0 || !kTypes.contains(name.mid(dot + 1).toLower())) return false;
    const QString host = HostPath(file);
    // Canonical paths have their symbolic links resolved, so the comparison is between real places
    // on disk. The slash added to the folder keeps a neighbour whose name merely starts the same
    // way from matching.
    const QString folder = QFileInfo(HostPath(HelpFolder())).canonicalFilePath();
    const QString real = QFileInfo(host).canonicalFilePath();
    return !folder.isEmpty() && real.startsWith(folder + QChar('/')) && QFileInfo(real).isFile();
}

} // namespace

frmHelp::frmHelp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHelp"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(kHelpWindowFlags);
    setFixedSize(TwipsToPixels(10785), TwipsToPixels(6945));
    PlaceFormCentred(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWhite);
    setPalette(pal);
    setWindowTitle(kHelpBookCaption);

    vsHelp = new VsGrid(this);
    vsHelp->setObjectName(QStringLiteral("vsHelp"));
    vsHelp->setGeometry(0, 0, TwipsToPixels(10815), TwipsToPixels(5500));
    vsIndex = new VsGrid(this);
    vsIndex->setObjectName(QStringLiteral("vsIndex"));
    vsIndex->hide();

    Pic = new QLabel(this);
    Pic->setObjectName(QStringLiteral("Pic"));
    Pic->hide();
    // The picture covers the grid, and eventFilter hides it at the next mouse press on it.
    Pic->installEventFilter(this);

    auto* bar = new QWidget(this);
    bar->setGeometry(0, TwipsToPixels(5560), width(), height() - TwipsToPixels(5560));
    lblHipus = new QLabel(QStringLiteral("רשום טקסט לחיפוש והקש אנטר"), bar);
    lblHipus->setObjectName(QStringLiteral("lblHipus"));
    txtHipus = new QLineEdit(bar);
    txtHipus->setObjectName(QStringLiteral("txtHipus"));
    txtHipus->installEventFilter(this);
    cmdHemshechHipus = MakeButton(bar, "cmdHemshechHipus", "המשך חיפוש", "#ffff80");
    cmdHemshechHipus->hide();
    cmdBack = MakeButton(bar, "cmdBack", "חזור", "#80ff80");
    // Back stays off until PushHistory has stored a place to return to.
    cmdBack->setEnabled(false);
    cmdToschen = MakeButton(bar, "cmdToschen", "תוכן ענינים", "#ff0000");
    cmdIndex = MakeButton(bar, "cmdIndex", "אינדכס", "#ff80ff");
    cmdMinimize = MakeButton(bar, "cmdMinimize", "סגור את ספר ההדרכה", "#ff8000");
    auto* row = new QHBoxLayout(bar);
    row->addWidget(lblHipus);
    row->addWidget(txtHipus, 1);
    row->addWidget(cmdHemshechHipus);
    row->addWidget(cmdBack);
    row->addWidget(cmdToschen);
    row->addWidget(cmdIndex);
    row->addWidget(cmdMinimize);

    connect(vsHelp, &VsGrid::Click, this, [this] { vsHelpClick(vsHelp->Row()); });
    connect(vsHelp, &VsGrid::MouseMove, this, [this](int, int, double, double) { vsHelpMouseMove(vsHelp->MouseRow()); });
    connect(vsIndex, &VsGrid::Click, this, [this] { vsIndexClick(vsIndex->Row()); });
    connect(cmdHemshechHipus, &QPushButton::clicked, this, &frmHelp::cmdHemshechHipusClick);
    connect(cmdBack, &QPushButton::clicked, this, &frmHelp::cmdBackClick);
    connect(cmdToschen, &QPushButton::clicked, this, &frmHelp::cmdToschenClick);
    connect(cmdIndex, &QPushButton::clicked, this, &frmHelp::cmdIndexClick);
    connect(cmdMinimize, &QPushButton::clicked, this, &frmHelp::cmdMinimizeClick);
    // The signal belongs to the whole application; the connection is kept so that the destructor
    // can cut it.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, &frmHelp::focusChanged);

    Load();
}

// Cut before the child widgets are destroyed: a child losing the focus on its way out would
// otherwise call focusChanged on a half-destroyed window.
frmHelp::~frmHelp() { disconnect(focusWatch_); }

// Loads book, index and topic table as one unit. If one of the files is missing or unreadable,
// both grids are emptied, the user is told, and loaded_ is not set.
void frmHelp::Load() {
    const QString folder = HelpFolder();
    if (!FolderExists(folder)) CreateFolder(folder);
    vsIndex->setGeometry(vsHelp->geometry());

    RecordFile table;
    // The topic table is opened here just to see that it has at least one record, and is closed
    // again before LoadHelpContextTable reads it.
    const bool tableOk = table.tryOpen(folder + kHelpContextFile, 4, RecordFile::Access::ReadOnly) == 0 &&
                         table.count() > 0;
    table.close();
    const bool filesOk = FileExists(folder + kHelpBookFile) && FileExists(folder + kHelpIndexFile) && tableOk;
    // A file that is not a book of this program counts as broken.
    if (!filesOk || !vsHelp->LoadGrid(folder + kHelpBookFile) || !vsIndex->LoadGrid(folder + kHelpIndexFile)) {
        vsHelp->setRows(0);
        vsIndex->setRows(0);
        MsgBoxRequest r;
        r.text = QStringLiteral("ספר הדרכה לתוכנה אינו קיים או שחל בו שיבוש") + QStringLiteral("\r\n") +
                 QStringLiteral("נא הורד את קובץ ספר ההדרכה מאתר החברה") + QStringLiteral("\r\n") +
                 QStringLiteral("בדף עדכוני תוכנה ללקוחות") + MakerText(QStringLiteral(" ")) + QStringLiteral("\r\n") +
                 QStringLiteral("ואחר כך לחץ לחיצה כפולה עם העכבר על הקובץ לצורך ההתקנה");
        ShowMsgBox(r);
        return;
    }
    vsIndex->setGeometry(vsHelp->geometry());
    // This comes after the grids are loaded, because it needs the number of rows in the book.
    LoadHelpContextTable(folder + kHelpContextFile, vsHelp->Rows());
    loaded_ = true;
}

// The window title doubles as the state. ShowBookView and ShowIndexView must therefore set it, and
// other code must not change it.
bool frmHelp::indexView() const { return windowTitle() == kHelpIndexCaption; }

// Row 0 and negative rows, such as a failed lookup might give, become row 1.
void frmHelp::SetBookTopRow(int row) { vsHelp->setTopRow(std::max(row, 1)); }

// Chooses between three places: over a foreign modal dialog, over the one it already belongs to,
// or inside the main window. It can be called again at any time and then just brings the book
// forward.
void frmHelp::MakeVisible() {
    QWidget* modal = QApplication::activeModalWidget();
    // A modal dialog blocks input to windows that are not its children, so the book has to become
    // its child to be usable. The book itself, a dialog inside it and its own parent are left out.
    if (modal && modal != window() && !isAncestorOf(modal) && modal != parentWidget()) {
        ShowOverModal(modal->window());
        return;
    }
    if (overModal_) {
        show();
        raise();
        activateWindow();
        return;
    }
    // The frame in the main window is made on the first showing. ShowOverModal clears the flag
    // when it takes the book out, so that the next showing makes a new frame.
    if (!shownOnce_) {
        shownOnce_ = true;
        ShellShowChildWindow(this);
    }
    QWidget* frame = FormFrame(this);
    frame->showNormal();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    frame->activateWindow();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
        sub->raise();
        if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
    }
}

// Makes the book a child window of the given dialog. When it already belongs to that dialog, it is
// just shown and brought to the front.
void frmHelp::ShowOverModal(QWidget* modal) {
    if (overModal_ != modal) {
        // Moving from one dialog to another: the former one must no longer trigger BackFromModal.
        if (overModal_) overModal_->removeEventFilter(this);
        // Out of its frame in the main window (the frame goes with it).
        QWidget* frame = FormFrame(this);
        setWindowState(Qt::WindowNoState);
        setParent(modal, kHelpWindowFlags);
        // The frame is fetched before setParent and deleted after it. Deleted earlier, it would
        // take the book with it as its child.
        if (frame != this) delete frame;
        shownOnce_ = false;
        PlaceFormCentred(this);
        overModal_ = modal;
        // Watching the dialog lets eventFilter take the book back as soon as the dialog hides or
        // closes.
        modal->installEventFilter(this);
    }
    show();
    raise();
    activateWindow();
}

// Frees the book from its dialog, whose destruction would otherwise delete the book as a child.
// Does nothing when the book is not over a dialog.
void frmHelp::BackFromModal() {
    if (!overModal_) return;
    overModal_->removeEventFilter(this);
    overModal_ = nullptr;
    // Read before hide(), which would make the answer false.
    const bool wasVisible = isVisible() && !isMinimized();
    hide();
    setWindowState(Qt::WindowNoState);
    // The window system's window of the book goes: a child window of the
    // main window that kept one would paint and take the mouse and keys over
    // the windows around it, as a window of its own.
    destroy();
    setParent(nullptr, kHelpWindowFlags);
    PlaceFormCentred(this);
    // MakeVisible decides afresh where the book goes: over another dialog that is still modal, or
    // back into the main window.
    if (wasVisible) MakeVisible();
}

// With modal set, the call returns only when the book has been put away. Events are still
// processed meanwhile, so the book and the rest of the program stay alive while the caller waits.
void frmHelp::ShowAndActivate(bool modal) {
    MakeVisible();
    vsHelp->setFocus(Qt::OtherFocusReason);
    Activate();
    if (modal) {
        // Waits until the book is put away (closed, hidden or minimised).
        QEventLoop loop;
        QWidget* frame = FormFrame(this);
        while (isVisible() && !frame->isMinimized()) loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// An explicit topic comes before the form's own context, and with neither the book opens at row 1.
// The two globals must be set before the window is shown or activated.
void frmHelp::Activate() {
    if (gHelpTopic != 0)
        SetBookTopRow(HelpRowOfContext(gHelpTopic));
    else if (gHelpFormContext != 0)
        SetBookTopRow(HelpRowOfContext(gHelpFormContext));
    else
        SetBookTopRow(1);
    // In the index view the book grid is hidden, so the focus stays where it is.
    if (vsHelp->isVisible()) vsHelp->setFocus(Qt::OtherFocusReason);
}

// The window becomes the active one when the focus comes into it from
// another window of the program (not back from a message box, and not when
// the program itself is activated again).
void frmHelp::focusChanged(QWidget* old, QWidget* now) {
    // Qt passes a null old widget when the focus comes from outside the program and a null new one
    // when it leaves; neither may scroll the book.
    if (!old || !now) return;
    QWidget* mine = OwnerOf(this);
    if (OwnerOf(now) != mine) return;
    QWidget* before = OwnerOf(old);
    // Moves between the book's own controls end here too; otherwise each click from the grid to
    // the search line would scroll the reader back to the topic.
    if (before == mine || qobject_cast<QMessageBox*>(before)) return;
    Activate();
}

void frmHelp::ShowBookView() {
    vsIndex->hide();
    vsHelp->show();
    setWindowTitle(kHelpBookCaption);
}

void frmHelp::ShowIndexView() {
    vsHelp->hide();
    vsIndex->show();
    setWindowTitle(kHelpIndexCaption);
}

// Entries sit in slots 1 to kHistoryMax, slot 0 is unused, so the array needs kHistoryMax + 1
// places. When it is full, slot 1 is overwritten by slot 2 and so on, and the new row takes the
// last slot.
void frmHelp::PushHistory(int row) {
    if (historyCount_ == kHistoryMax) {
        // The oldest entry makes room.
        for (int i = 1; i < kHistoryMax; ++i) history_[i] = history_[i + 1];
        --historyCount_;
    }
    history_[++historyCount_] = row;
}

void frmHelp::vsHelpClick(int row) {
    // Rows 0 and 1 and a row past the end, as after a failed load, have no action.
    if (row <= 1 || row >= vsHelp->Rows()) return;
    const QString kind = vsHelp->TextMatrix(row, kHelpColLink).trimmed();
    if (kind == QLatin1String("1")) {
        const QString file = HelpFolderFile(vsHelp->TextMatrix(row, kHelpColFile));
        if (file.isEmpty() || !FileExists(file)) return;
        const QPixmap pix = QPixmap::fromImage(ReadPictureFile(StoredName(file)));
        // An unreadable picture leaves the view as it was.
        if (pix.isNull()) return;
        Pic->setPixmap(pix);
        Pic->resize(pix.size());
        Pic->move(0, 0);
        Pic->show();
        // The picture keeps its own size and must be raised, or the grid could cover it.
        Pic->raise();
    } else if (kind == QLatin1String("2")) {
        // The row at the top of the view is stored, not the clicked one, so that Back restores
        // what the reader saw. It must be read before the jump.
        PushHistory(vsHelp->TopRow());
        SetBookTopRow(int(vsHelp->ValueMatrix(row, kHelpColTarget)));
        cmdBack->setEnabled(true);
    } else if (kind == QLatin1String("3")) {
        FollowDocumentLink(vsHelp->TextMatrix(row, kHelpColFile).trimmed());
    }
}

// Opens a web address, or a document of the help folder, with the desktop's
// program; nothing else is handed to the shell.
void frmHelp::FollowDocumentLink(const QString& target) {
    if (IsWebAddress(target)) {
        OpenAddress(QUrl(target, QUrl::StrictMode));
        return;
    }
    const QString file = HelpFolderFile(target);
    const bool helpDocument = !file.isEmpty() && IsHelpDocument(file);
    if (helpDocument && FileExists(file)) {
        ShellOpen(StoredName(file));
        return;
    }
    Beep();
    if (file.isEmpty() || !helpDocument)
        Tell(QStringLiteral("לא ניתן לפתוח את הקישור") + QStringLiteral("\r\n") +
             QStringLiteral("ניתן לפתוח רק כתובת אינטרנט או מסמך שבתיקיית ספר ההדרכה"));
    else
        Tell(QStringLiteral("הקובץ ") + PathFileName(file) + QStringLiteral(" אינו קיים בתיקיית ספר ההדרכה"));
}

void frmHelp::vsHelpMouseMove(int row) {
    const QString kind = row >= 1 && row < vsHelp->Rows() ? vsHelp->TextMatrix(row, kHelpColLink).trimmed() : QString();
    const bool link = kind == QLatin1String("1") || kind == QLatin1String("2") || kind == QLatin1String("3");
    vsHelp->setMousePointer(link ? GridPointer::Hand : GridPointer::Default);
}

void frmHelp::vsIndexClick(int row) {
    // The heading rows of the index lead nowhere.
    if (row < vsIndex->FixedRows() || row >= vsIndex->Rows()) return;
    const int target = int(vsIndex->ValueMatrix(row, kHelpIndexColRow));
    ShowBookView();
    SetBookTopRow(target);
}

void frmHelp::cmdIndexClick() {
    ShowIndexView();
    Pic->hide();
    vsIndex->setFocus(Qt::OtherFocusReason);
}

// Leaves the index, picture and search, and goes to the book row named by the current row of the
// index grid, or to row 1 when there is none. The place left behind goes into the history, so Back
// returns to it.
void frmHelp::cmdToschenClick() {
    ShowBookView();
    lblHipus->show();
    txtHipus->show();
    Pic->hide();
    cmdHemshechHipus->hide();
    PushHistory(vsHelp->TopRow());
    const int r = vsIndex->Row();
    SetBookTopRow(r >= 0 && r < vsIndex->Rows() ? int(vsIndex->ValueMatrix(r, kHelpIndexColRow)) : 1);
    cmdBack->setEnabled(true);
    vsHelp->setFocus(Qt::OtherFocusReason);
}

// Goes back to the newest stored row. With 12 and then 40 stored, the first click shows row 40,
// the second row 12, and the button is then disabled.
void frmHelp::cmdBackClick() {
    if (vsIndex->isVisible()) ShowBookView();
    cmdHemshechHipus->hide();
    if (historyCount_ > 0) {
        SetBookTopRow(history_[historyCount_]);
        --historyCount_;
    }
    if (historyCount_ == 0) cmdBack->setEnabled(false);
    vsHelp->setFocus(Qt::OtherFocusReason);
}

// Gives the marked cell its former colour, or white if it had none of its own. Row 0 means that
// nothing is marked; the row count is checked because the grid may have become shorter since.
void frmHelp::ClearSearchMark() {
    if (markRow_ != 0 && markGrid_ && markRow_ < markGrid_->Rows())
        markGrid_->setCell(CellProp::BackColor, markRow_, 0, markBack_.isValid() ? markBack_ : kWhite);
    markRow_ = 0;
    markGrid_ = nullptr;
}

// The old mark goes first, because SearchHelp overwrites the stored row and colour with those of
// the next hit.
void frmHelp::cmdHemshechHipusClick() {
    ClearSearchMark();
    SearchHelp();
}

void frmHelp::SearchHelp() {
    const QString text = txtHipus->text();
    if (text.isEmpty()) {
        cmdHemshechHipus->hide();
        Beep();
        Tell(QStringLiteral("לא רשמת כל טקסט לחיפוש"));
        txtHipus->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The search runs in the grid on view; its start row is shared by both grids.
    VsGrid* g = indexView() ? vsIndex : vsHelp;
    cmdHemshechHipus->show();
    if (const int r = g->FindRow(0, text, searchStartRow_); r >= 0) {
        cmdHemshechHipus->show();
        g->setTopRow(r);
        // The colour must be saved before the cell is painted, or ClearSearchMark would put the
        // mark's own yellow back.
        markBack_ = g->Cell(CellProp::BackColor, r, 0).value<QColor>();
        g->setCell(CellProp::BackColor, r, 0, kMarkColor);
        markRow_ = r;
        markGrid_ = g;
        searchStartRow_ = r + 1; // a second hit in the same row is passed over
        g->setFocus(Qt::OtherFocusReason);
        return;
    }
    Beep();
    Tell(QStringLiteral("לא נמצא יותר הטקסט שביקשת"));
    ClearSearchMark();
    // After a search without a hit the next one starts from the top again, with an empty search
    // line and no button to continue.
    searchStartRow_ = 1;
    cmdHemshechHipus->hide();
    txtHipus->clear();
    g->setFocus(Qt::OtherFocusReason);
}

void frmHelp::cmdMinimizeClick() {
    txtHipus->clear();
    // Both requests are forgotten, so the next activation without a new topic opens the book at
    // row 1.
    gHelpFormContext = 0;
    gHelpTopic = 0;
    // The book is closed: put away, still loaded with its grids, history
    // and search, until it is asked for again. The window it was asked from
    // is the current one again.
    QWidget* frame = FormFrame(this);
    frame->hide();
    // Over a dialog the main menu must stay away, since the dialog is still open.
    if (overModal_) {
        overModal_->activateWindow();
        return;
    }
    auto* sub = qobject_cast<QMdiSubWindow*>(frame);
    if (!sub || !sub->mdiArea()) return;
    // Asked from the main menu (no other work window open): the main menu
    // comes back.
    for (QMdiSubWindow* w : sub->mdiArea()->subWindowList()) {
        // One other child window that is visible and not minimised is enough to leave the menu
        // alone; the background window frmPicRashi does not count.
        if (w == sub || !w->isVisible() || w->isMinimized()) continue;
        if (w->widget() && w->widget()->objectName() == QLatin1String("frmPicRashi")) continue;
        return;
    }
    ShellBackToMainMenu();
}

void frmHelp::closeEvent(QCloseEvent* e) {
    // The close is refused and turned into hiding, so the loaded grids survive.
    e->ignore();
    cmdMinimizeClick();
}

bool frmHelp::eventFilter(QObject* watched, QEvent* e) {
    if (watched == overModal_ && (e->type() == QEvent::Hide || e->type() == QEvent::Close)) {
        BackFromModal();
        // The dialog must still receive its own hide or close event, so it is not swallowed.
        return false;
    }
    if (watched == txtHipus) {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                SearchHelp();
                // Enter has been used for the search and goes no further.
                return true;
            }
        } else if (e->type() == QEvent::FocusIn) {
            SetKeyboardHebrew();
        }
    } else if (watched == Pic && e->type() == QEvent::MouseButtonPress) {
        Pic->hide();
        // The press is swallowed: it only puts the picture away.
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace kem
