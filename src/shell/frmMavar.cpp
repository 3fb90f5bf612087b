/*
 * Lets the user pick a business file and tax year, or open a new file, and passes the choice to
 * fxMavarHevra_Shana. Moving to a grid row puts its four-digit number in selectedTik_ and lists
 * that file's years; clicking a year sets the program-wide file and year variables, checks the
 * password, has the windows of the file left closed, and then enters. The flags quiet_ and
 * loading_ mark grid moves made by the code, so that these do not list years as a user's move
 * does. Handlers during which the window may close hold a Handling object, which puts off its
 * deletion until they return.
 */
#include "shell/frmMavar.h"

#include <cstddef>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "masterdata/FormSupport.h"
#include "platform/Controls.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/RecordFile.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "platform/cp1255.h"
#include "shared/ComputerDate.h"
#include "shared/globals.h"
#include "shared/indexvat.h"
#include "shared/hkm.h"
#include "shared/mdlFunctions.h"
#include "shared/optionflags.h"
#include "shared/records.h"
#include "shared/referencetables.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shared/tikfiles.h"
#include "shell/Guards.h"
#include "shell/MDIRashi.h"
#include "shell/PasswordStore.h"
#include "shell/ShellForms.h"
#include "shell/TaxYear.h"
#include "shell/UnwiredHandlers.h"
#include "shell/frmPtihatShana.h"
#include "shell/globals.h"
#include "shell/mdlMavar.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Text of the last entry in the year list. lstTarichMazan_Click recognises that entry by its
// position, not by this text, so it has to be added after the years.
const QString kNewYear = QStringLiteral("שנה חדשה");
// Columns 0 (number) and 1 (name) are on screen. Columns 2 to 8 are hidden until the list is
// printed, when printRowDetails fills them.
constexpr int kCols = 9;

void Message(const QString& text) {
    MsgBoxRequest r;
    r.text = text;
    r.title = ProgramTitle();
    ShowMsgBox(r);
}

// The grid holds plain numbers, while folders and file names use four digits: "7" in the grid
// becomes "0007" here.
QString FourDigits(const QString& text) { return PadZeros(qint64(Val(text)), 4); }

} // namespace

frmMavar::frmMavar(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMavar"));
    // The order matters: load() works on the grid, the year list and the radio buttons that
    // build() creates.
    build();
    load();
}

void frmMavar::build() {
    setWindowTitle(QStringLiteral("לחץ על שורת התיק המבוקש ואח'כ בחר שנת מס"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setLayoutDirection(Qt::RightToLeft);
    resize(TwipsToPixels(10260), TwipsToPixels(5655));

    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;   // the grid side (right in a right-to-left window)
    lblClick = new QLabel(
        QStringLiteral("לחיצה עם לחצן שמאלי של העכבר על שורת הכותרת בטבלה תגרום למיון רשימת התיקים לפי הטור המבוקש"), this);
    lblClick->setObjectName(QStringLiteral("lblClick"));
    lblClick->setWordWrap(true);
    left->addWidget(lblClick);
    vsHevrot = new VsGrid(this);
    vsHevrot->setObjectName(QStringLiteral("vsHevrot"));
    vsHevrot->setMinimumWidth(TwipsToPixels(7935) - 60);
    left->addWidget(vsHevrot, 1);
    prgSH = new ProgressBar(this);
    prgSH->setObjectName(QStringLiteral("prgSH"));
    prgSH->setVisible(false);
    left->addWidget(prgSH);

    auto* buttons = new QHBoxLayout;
    cmdHevraHadasha = new QPushButton(QStringLiteral("פתיחת תיק חדש"), this);
    cmdHevraHadasha->setObjectName(QStringLiteral("cmdHevraHadasha"));
    cmdShihzoorHevrot = new QPushButton(QStringLiteral("שחזור רשימת התיקים"), this);
    cmdShihzoorHevrot->setObjectName(QStringLiteral("cmdShihzoorHevrot"));
    cmdPrintHevrot = new QPushButton(QStringLiteral("הדפס את רשימת התיקים"), this);
    cmdPrintHevrot->setObjectName(QStringLiteral("cmdPrintHevrot"));
    // Push buttons in a QDialog are auto-default, so Enter in a text box would press one of them.
    // It is turned off because Enter serves as Tab here (see keyPreview).
    for (QPushButton* b : {cmdHevraHadasha, cmdShihzoorHevrot, cmdPrintHevrot}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    left->addLayout(buttons);

    auto* entry = new QGridLayout;
    lblMisparHevraHadasha = new QLabel(QStringLiteral(" מספר התיק"), this);
    lblMisparHevraHadasha->setObjectName(QStringLiteral("lblMisparHevraHadasha"));
    txtMisparHevraHadasha = new QLineEdit(this);
    txtMisparHevraHadasha->setObjectName(QStringLiteral("txtMisparHevraHadasha"));
    txtMisparHevraHadasha->setMaxLength(4);
    lblTarichMazan = new QLabel(QStringLiteral("שנת המס"), this);
    lblTarichMazan->setObjectName(QStringLiteral("lblTarichMazan"));
    txtShnatMas = new QLineEdit(this);
    txtShnatMas->setObjectName(QStringLiteral("txtShnatMas"));
    txtShnatMas->setMaxLength(4);
    cmdIshurPtihatHevra = new QPushButton(QStringLiteral("אישור פתיחת תיק חדש"), this);
    cmdIshurPtihatHevra->setObjectName(QStringLiteral("cmdIshurPtihatHevra"));
    cmdBitulPtiha = new QPushButton(QStringLiteral("ביטול פתיחה"), this);
    cmdBitulPtiha->setObjectName(QStringLiteral("cmdBitulPtiha"));
    for (QPushButton* b : {cmdIshurPtihatHevra, cmdBitulPtiha}) b->setAutoDefault(false);
    entry->addWidget(lblMisparHevraHadasha, 0, 0);
    entry->addWidget(txtMisparHevraHadasha, 0, 1);
    entry->addWidget(lblTarichMazan, 1, 0);
    entry->addWidget(txtShnatMas, 1, 1);
    entry->addWidget(cmdIshurPtihatHevra, 2, 0);
    entry->addWidget(cmdBitulPtiha, 2, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(entry, 1);
    left->addLayout(bottom);
    top->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    lblBeharMazan = new QLabel(QStringLiteral("בחר שנת מס"), this);
    lblBeharMazan->setObjectName(QStringLiteral("lblBeharMazan"));
    right->addWidget(lblBeharMazan);
    lstTarichMazan = new QListWidget(this);
    lstTarichMazan->setObjectName(QStringLiteral("lstTarichMazan"));
    lstTarichMazan->setFixedWidth(TwipsToPixels(1400));
    right->addWidget(lstTarichMazan, 1);
    Frame2 = new QGroupBox(QStringLiteral("ברירת מחדל של מיון טבלת החברות"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* frame = new QVBoxLayout(Frame2);
    optMiun[0] = new QRadioButton(QStringLiteral("לפי מספר תיק"), Frame2);
    optMiun[1] = new QRadioButton(QStringLiteral("לפי שם תיק"), Frame2);
    // The signal used is clicked, which setChecked() does not emit. load() therefore has to call
    // optMiun_Click itself after checking a button.
    for (int i = 0; i < 2; ++i) {
        optMiun[i]->setObjectName(QStringLiteral("optMiun(%1)").arg(i));
        frame->addWidget(optMiun[i]);
        connect(optMiun[i], &QRadioButton::clicked, this, [this, i] { optMiun_Click(i); });
    }
    bottom->addWidget(Frame2);
    top->addLayout(right);

    showNewFileEntry(false);
    cmdIshurPtihatHevra->setVisible(false);

    // The grid: a header row and nine columns, two of them shown.
    VsGrid* g = vsHevrot;
    g->setEditable(GridEditable::None);
    g->setCols(kCols);
    g->setFixedCols(0);
    g->setRows(1);
    g->setFixedRows(1);
    g->setSortOnHeaderClick(true);
    const char* headers[kCols] = {"מספר תיק", "שם התיק", "תיק מ\"ה", "תיק מע\"מ", "תיק ניכויים",
                                  "% מק' מ\"ה", "פקיד שומה", "כתובת", "טלפון"};
    const int widths[kCols] = {960, 960, 1125, 1110, 1245, 1095, 1170, 960, 960};
    for (int c = 0; c < kCols; ++c) {
        g->setTextMatrix(0, c, QString::fromUtf8(headers[c]));
        g->setColWidth(c, widths[c]);
        // Right-aligned are the name and the text columns 6 to 8; the number and columns 2 to 5
        // are centred.
        const bool right = c == 1 || c >= 6;
        g->setColAlignment(c, right ? CellAlign::RightCenter : CellAlign::CenterCenter);
        g->setColHidden(c, c >= 2);
    }
    // The name takes the rest of the grid's width.
    g->setColWidth(1, 7935 - 960 - 900);

    // Takes the red mark off the row being left. quiet_ is not tested, so moves made by the code
    // clear the mark too; row 0 is the heading and is skipped.
    connect(g, &VsGrid::BeforeRowColChange, this, [this](int oldRow, int, int newRow, int, bool&) {
        if (newRow != oldRow && oldRow >= 1) setRowColour(oldRow, Qt::black);
    });
    // Lists the years after a move by mouse or keyboard. pendingClickRow_ records that the row has
    // been dealt with, so that the Click that may follow the same mouse press does not list the
    // years, or ask about a missing folder, a second time.
    connect(g, &VsGrid::AfterRowColChange, this, [this](int oldRow, int, int newRow, int) {
        if (newRow == oldRow || loading_ || quiet_) return;
        pendingClickRow_ = newRow;
        SelectTikRow();
    });
    connect(g, &VsGrid::Click, this, [this] { clickRow(vsHevrot->MouseRow()); });
    // Codes below 32 are control keys such as Enter and Escape; the rest feed the typed search in
    // the current column.
    connect(g, &VsGrid::KeyPress, this, [this](int& key) {
        if (key >= 32) typeInGrid(vsHevrot->Col(), QChar(key));
    });
    // All rows go black first, because the sort moves the red row elsewhere. sortMode_ gets a
    // value other than 0 and 1 for the time being, so typeInGrid would sort again if the sort were
    // not completed; AfterSort sets the final value. Columns past the name cannot be sorted: the
    // order is changed to None.
    connect(g, &VsGrid::BeforeSort, this, [this](int col, GridSort& order) {
        blackenAllRows();
        sortMode_ = col == 0 ? 10 : col == 1 ? 11 : col == 2 ? 2 : 9;
        if (col > 1) order = GridSort::None;
    });
    // After a sort the first row becomes the chosen file. The move is quiet, so its years are
    // listed by the direct call, once.
    connect(g, &VsGrid::AfterSort, this, [this](int col, GridSort) {
        if (col != 0 && col != 1) return;
        moveQuietly(1, col);
        vsHevrot->setTopRow(1);
        ShowTikYears();
        sortMode_ = col;
        vsHevrot->setFocus();
    });

    connect(lstTarichMazan, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { lstTarichMazan_Click(lstTarichMazan->row(item)); });
    connect(cmdHevraHadasha, &QPushButton::clicked, this, &frmMavar::cmdHevraHadasha_Click);
    connect(cmdShihzoorHevrot, &QPushButton::clicked, this, &frmMavar::cmdShihzoorHevrot_Click);
    connect(cmdPrintHevrot, &QPushButton::clicked, this, &frmMavar::cmdPrintHevrot_Click);
    connect(cmdBitulPtiha, &QPushButton::clicked, this, &frmMavar::cmdBitulPtiha_Click);
    connect(cmdIshurPtihatHevra, &QPushButton::clicked, this, &frmMavar::cmdIshurPtihatHevra_Click);
    // Four characters complete the number and move the focus to the year box. yearBoxReached_ is
    // set only when the number box had the focus and the year box really received it; eventFilter
    // then swallows the Enter with which a user ends the number, which would otherwise tab past
    // the year.
    connect(txtMisparHevraHadasha, &QLineEdit::textChanged, this, [this](const QString& t) {
        updateConfirmButton();
        if (t.size() != 4) return;
        const bool typed = focusWidget() == txtMisparHevraHadasha;
        txtShnatMas->setFocus();
        yearBoxReached_ = typed && focusWidget() == txtShnatMas;
    });
    // Once the year text changes, the next Enter belongs to the year and must move on as usual.
    connect(txtShnatMas, &QLineEdit::textChanged, this, [this] {
        yearBoxReached_ = false;
        updateConfirmButton();
    });

    // The window sees the keys before its controls.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void frmMavar::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    PlaceOnScreenCentre(this, 300);
}

// ---- Loading -------------------------------------------------------------

void frmMavar::load() {
    search_.clear();
    searchCount_ = 0;
    searchStart_ = 1;
    // Filling the grid and selecting row 1 below change the current row. With loading_ set,
    // AfterRowColChange ignores this, so the window opens with a row selected but no years listed.
    loading_ = true;
    lblBeharMazan->setVisible(true);
    lstTarichMazan->setVisible(true);
    cmdHevraHadasha->setVisible(true);
    SetKeyboardHebrew();

    // The stored flag must be '0' (by number) or '1' (by name). Any other character is replaced by
    // '1' and saved, so FillHevrotGrid can rely on one of the two.
    QChar flag = OptionFlag(gRecHagdarotKll, KllFlag::HevrotSortFlag);
    if (flag != QLatin1Char('0') && flag != QLatin1Char('1')) {
        SetOptionFlag(gRecHagdarotKll, KllFlag::HevrotSortFlag, QLatin1Char('1'));
        SaveHagdarotKllRecord();
        flag = QLatin1Char('1');
    }
    const int option = flag == QLatin1Char('0') ? 0 : 1;
    optMiun[option]->setChecked(true);
    // Called by hand, since checking the button from code emits no click; it also sets sortMode_
    // to match.
    optMiun_Click(option);

    if (HevrotHasData())
        FillHevrotGrid();
    else
        RebuildHevrotList();

    RestorePointer();
    // Rows() counts the heading, so 1 means an empty list with nothing to select.
    if (vsHevrot->Rows() > 1) vsHevrot->Select(1, 0);
    search_.clear();
    searchCount_ = 0;
    searchStart_ = 1;
    loading_ = false;
}

void frmMavar::optMiun_Click(int index) {
    // Saves the default order, which FillHevrotGrid reads the next time it fills the grid. The
    // rows now on screen are not sorted again here.
    SetOptionFlag(gRecHagdarotKll, KllFlag::HevrotSortFlag, index == 0 ? QLatin1Char('0') : QLatin1Char('1'));
    sortMode_ = index;
    SaveHagdarotKllRecord();
}

void frmMavar::FillHevrotGrid() {
    // Appends to the rows already there, so a caller refilling the list must first cut the grid to
    // its heading, as relist() does. The tabs in the added text divide it into columns 0, 1 and 2.
    VsGrid* g = vsHevrot;
    g->setRedraw(false);
    for (const HevrotRow& r : ReadHevrotList())
        g->AddItem(QString::number(r.number) + QLatin1Char('\t') + r.name + QLatin1Char('\t') + r.groupText);
    const bool byNumber = OptionFlag(gRecHagdarotKll, KllFlag::HevrotSortFlag) == QLatin1Char('0');
    const int col = byNumber ? 0 : 1;
    // Sorting needs two files, which with the heading makes three rows. Numbers are sorted as
    // numbers because they have no leading zeros: as text, 10 would come before 9.
    if (g->Rows() > 2) g->Sort(byNumber ? GridSort::NumericAscending : GridSort::TextAscending, col);
    sortMode_ = col;
    g->setRedraw(true);
    if (g->Rows() > 1) g->setTopRow(1);
}

void frmMavar::ListFilesAgain() {
    // A dialog is a top-level widget even when it has a parent, so open choosers are found in this
    // list. They are refilled from the list file without a rebuild from the folders.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* chooser = qobject_cast<frmMavar*>(w)) chooser->relist(false);
    }
}

// The list emptied and filled again from hevrot.hvr, rebuilt first from the
// business folders when `rebuild`; no file and no year chosen.
void frmMavar::relist(bool rebuild) {
    // Dropping the rows can move the current row; quiet_ keeps that from listing years in the
    // middle of the refill.
    quiet_ = true;
    vsHevrot->setRows(1);
    quiet_ = false;
    // Zero means no row is marked. The old row number must go, as after the refill it may belong
    // to another file; setRowColour ignores 0.
    chosenRow_ = 0;
    if (rebuild)
        RebuildHevrotList();
    else
        FillHevrotGrid();
    lstTarichMazan->clear();
}

void frmMavar::RebuildHevrotList() {
    ShowHourglass();
    prgSH->setVisible(true);
    prgSH->setMin(0);
    prgSH->setMax(100);
    // Turns the count into a position on the 0 to 100 bar: 30 counted on a scale of 120 gives 100
    // * 30 / 120 = 25. A count beyond the scale leaves the bar where it is instead of passing its
    // maximum.
    RebuildHevrotFile([this](int counted, int scale) {
        const double v = prgSH->Max() * counted / scale;
        if (v <= prgSH->Max()) prgSH->setValue(v);
    });
    FillHevrotGrid();
    RestorePointer();
    prgSH->setVisible(false);
}

void frmMavar::cmdShihzoorHevrot_Click() { relist(true); }

// ---- Rows and years --------------------------------------------------------

void frmMavar::setRowColour(int row, const QColor& colour) {
    // The heading and rows outside the grid are ignored, so callers may pass chosenRow_ while it
    // is 0 or after the list has become shorter.
    if (row < 1 || row >= vsHevrot->Rows()) return;
    vsHevrot->setCell(CellProp::ForeColor, row, 0, row, 1, colour);
}

void frmMavar::blackenAllRows() {
    // With no files the range would run from row 1 to row 0, hence the test.
    if (vsHevrot->Rows() > 1) vsHevrot->setCell(CellProp::ForeColor, 1, 0, vsHevrot->Rows() - 1, 1, QColor(Qt::black));
}

void frmMavar::moveQuietly(int row, int col) {
    // quiet_ is a plain flag, not a counter: it is false on return whatever it was before. Do not
    // call this inside a stretch that has to stay quiet to its end.
    quiet_ = true;
    vsHevrot->Select(row, col);
    quiet_ = false;
}

void frmMavar::selectRow(int row) {
    // Not quiet on purpose of its use: the row change goes through AfterRowColChange and lists the
    // years as a user's move would. The column stays the same.
    if (row < 1 || row >= vsHevrot->Rows()) return;
    vsHevrot->Select(row, vsHevrot->Col());
}

void frmMavar::clickRow(int row) {
    // Clicks on the heading or outside the rows end here; sorting by the heading has its own
    // signals.
    if (row < 1 || row >= vsHevrot->Rows()) return;
    // A click starts the typed search afresh from the first file.
    search_.clear();
    searchCount_ = 0;
    searchStart_ = 1;
    if (vsHevrot->Row() != row) vsHevrot->Select(row, vsHevrot->Col());
    // The move itself has listed the file's years.
    if (pendingClickRow_ != row) SelectTikRow();
    // Forgotten after one click, so that clicking the same row again does list its years again.
    pendingClickRow_ = -1;
}

void frmMavar::SelectTikRow() {
    // Handles a row chosen by the user. If the folder is missing it offers to open a new file,
    // whereas ShowTikYears, reached from sorting and typed search, rebuilds the list in that case.
    const int row = vsHevrot->Row();
    if (row < 1) return;
    selectedTik_ = FourDigits(vsHevrot->TextMatrix(row, 0));
    const QString folder = gRoot + selectedTik_;
    if (FolderExists(folder)) {
        ShowTikYears();
        return;
    }
    Beep();
    MsgBoxRequest r;
    r.text = QStringLiteral("ספרית התיק לא קיימת") + QStringLiteral("\r") + QStringLiteral("?") + QChar(kLrm) +
             QStringLiteral("האם לפתוח תיק חדש");
    r.title = QStringLiteral("תיק ") + folder;
    r.buttons = MsgButtons::YesNo;
    if (ShowMsgBox(r) == kMsgYes) cmdHevraHadasha_Click();
}

void frmMavar::ShowTikYears() {
    const int row = vsHevrot->Row();
    if (row < 1) return;
    // Unmarks the former choice before chosenRow_ is overwritten; afterwards its row would no
    // longer be known.
    setRowColour(chosenRow_, Qt::black);
    const QString tik = FourDigits(vsHevrot->TextMatrix(row, 0));
    selectedTik_ = tik;
    if (!FolderExists(gRoot + tik)) {
        Beep();
        Message(QStringLiteral("ספרית התיק שביקשת אינה קיימת") + kCrLf + QStringLiteral("לכן יבוצע כעת שיחזור רשימת התיקים"));
        // The rebuild empties and refills the grid, so `row` may now stand for another file. That
        // is why the method returns without marking or listing anything.
        cmdShihzoorHevrot_Click();
        return;
    }
    const QStringList years = TikYears(tik);
    lstTarichMazan->setVisible(true);
    chosenRow_ = row;
    setRowColour(row, QColor(255, 0, 0));
    lstTarichMazan->clear();
    lstTarichMazan->addItems(years);
    lstTarichMazan->addItem(kNewYear);
}

// Counts the handlers of a window that are now running. If the window is closed meanwhile,
// closeEvent switches off delete-on-close and sets deleteWhenHandled_; the destructor that brings
// the count to zero then calls deleteLater(). Nested handlers only lower the count, so the
// outermost one can still use the members after the close.
class frmMavar::Handling {
public:
    explicit Handling(frmMavar* w) : w_(w) { ++w_->handling_; }
    ~Handling() {
        if (--w_->handling_ > 0 || !w_->deleteWhenHandled_) return;
        w_->deleteWhenHandled_ = false;
        w_->deleteLater();
    }
    // A copy would lower the count without having raised it.
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;

private:
    frmMavar* w_;
};

void frmMavar::lstTarichMazan_Click(int index) {
    // Declared first so that it is destroyed last: the callback given to fxMavarHevra_Shana closes
    // the window while this handler is still running.
    const Handling handling(this);
    if (index < 0 || index >= lstTarichMazan->count()) return;
    // A refused year, password or file leaves the current ones as they were.
    QString oldShnatMas = gShnatMas, oldPrev = gShnatMasPrev;
    QString oldTik = gTikNumber, oldFolder = gTikFolderNumber;
    int oldNum = gShnatMasNum;
    bool oldNewTaxYear = gNewTaxYear;
    PasswordHash oldPassword = gTikPassword;

    int year = 0;
    // Only the new year typed here is opened: a year of the list is entered
    // as it is, whatever an earlier move left.
    bool newTaxYear = false;
    // The last entry is the new year. With three years listed count() is 4: indexes 0 to 2 are
    // years, and index 3 opens the dialog.
    if (index < lstTarichMazan->count() - 1) {
        year = lstTarichMazan->item(index)->text().toInt();
    } else {
        frmPtihatShana dialog(selectedTik_, this);
        RunModal(&dialog);
        if (dialog.notAYear()) {
            Beep();
            Message(QStringLiteral("נא רשום שתי ספרות של שנת המס"));
            return;
        }
        // Ends without a message. Up to this point none of the variables saved above has been
        // changed here, so nothing needs putting back.
        if (gNewShanaYear == 9999) return;
        // An empty text means the year is accepted; otherwise it is the message to show.
        const QString refusal = NewYearRefusal(gNewShanaYear, ComputerYear());
        if (!refusal.isEmpty()) {
            Beep();
            Message(refusal);
            return;
        }
        year = gNewShanaYear;
        // A year that exists is entered as it is; only a new one is opened.
        if (!dialog.yearExists()) newTaxYear = true;
    }
    // The year is kept in three forms that must agree: for 2024 the number 2024, the text "2024"
    // and the previous year "2023".
    gShnatMasNum = year;
    gShnatMas = QString::number(year);
    gShnatMasPrev = QString::number(year - 1);
    gNewTaxYear = newTaxYear;
    setRowColour(chosenRow_, Qt::black);

    // CheckTikPassword takes no arguments, so the new file must be in the global variables before
    // the call. Its refusal is read from gTikPasswordFailed, which is cleared first so that an
    // earlier refusal does not count.
    gTikNumber = selectedTik_;
    gTikFolderNumber = selectedTik_;
    gTikPasswordFailed = false;
    CheckTikPassword();
    // Exchanges the current choice with the saved one, the password included. One call brings back
    // the old choice and keeps the new one in the locals; a second call puts the new one in force
    // again. A variable added to the choice must be saved above and swapped here.
    const auto swapChoice = [&] {
        std::swap(gShnatMas, oldShnatMas);
        std::swap(gShnatMasPrev, oldPrev);
        std::swap(gShnatMasNum, oldNum);
        std::swap(gTikNumber, oldTik);
        std::swap(gTikFolderNumber, oldFolder);
        std::swap(gNewTaxYear, oldNewTaxYear);
        std::swap(gTikPassword, oldPassword);
    };
    if (gTikPasswordFailed) {
        swapChoice();
        return;
    }
    // The choice is entered: the windows of the file left close first, as
    // that file and year (what one saves on its way goes into its own), and
    // one that stays open keeps the file, the year and the chooser.
    if (leaveWindows_) {
        swapChoice();
        // When a window stays open, the old choice is already back in force, so returning is
        // enough.
        if (!leaveWindows_()) return;
        swapChoice();
    }

    lstTarichMazan->clear();
    // File 0123 with year 2024 gives the stem "012324".
    gTikStem = gTikNumber + gShnatMas.right(2);
    // A file another station maintains was not entered: the chooser stays.
    // The new year chosen is this entry's: it ends with it, however it ends,
    // unless the year-opening window it showed holds it on.
    const auto endChoice = qScopeGuard([] {
        if (!gShanaOpening) gNewTaxYear = false;
    });
    // The chooser closes once the file and year are taken, before the rest
    // of the entry (the document year's opening may show its own window).
    fxMavarHevra_Shana([this] { closeChooser(); });
}

// ---- Typed search and sorting ----------------------------------------------

void frmMavar::sortByColumn(int col) {
    // Fewer than two files need no sorting. During the sort quiet_ stops a change of the current
    // row from listing years.
    if (vsHevrot->Rows() <= 2) return;
    quiet_ = true;
    vsHevrot->Sort(col == 0 ? GridSort::NumericAscending : GridSort::TextAscending, col);
    quiet_ = false;
}

void frmMavar::typeInGrid(int col, QChar ch) {
    // Search by typing: the characters are gathered in search_, and a row matches when its cell
    // begins with them. With "12" typed, "12" and "1234" match but "312" does not. The grid is
    // first sorted by the column searched if it is not already.
    if (col != 0 && col != 1) return;
    if (col == 1 && sortMode_ != 1) {
        sortByColumn(1);
        sortMode_ = 1;
    } else if (col == 0 && sortMode_ != 0) {
        sortByColumn(0);
        sortMode_ = 0;
    }
    ++searchCount_;
    search_ += ch;
    int found = -1;
    // Never starts below row 1, so the heading cannot match.
    for (int r = std::max(searchStart_, 1); r < vsHevrot->Rows(); ++r) {
        if (vsHevrot->TextMatrix(r, col).left(searchCount_) == search_) {
            found = r;
            break;
        }
    }
    // Without a match the typed text is dropped, and the next key begins a new one.
    if (found < 0) {
        search_.clear();
        searchCount_ = 0;
        return;
    }
    moveQuietly(found, col);
    // Keeps three rows visible above the match: row 10 is shown with row 7 on top, while row 3
    // becomes the top row itself.
    vsHevrot->setTopRow(found > 3 ? found - 3 : found);
    searchStart_ = found + 1;
    // The move above was quiet, so the years are listed directly.
    ShowTikYears();
}

void frmMavar::clickHeader(int col) {
    // Does from code what a click on a heading does, with the same signals around the sort. The
    // handler of BeforeSort may answer None, which cancels it. The starting value of `order` does
    // not decide the sort, since sortByColumn picks numeric or text order by the column.
    if (col != 0 && col != 1) return;
    GridSort order = GridSort::NumericAscending;
    emit vsHevrot->BeforeSort(col, order);
    if (order == GridSort::None) return;
    sortByColumn(col);
    emit vsHevrot->AfterSort(col, order);
}

// ---- New business file -----------------------------------------------------

void frmMavar::showNewFileEntry(bool on) {
    for (QWidget* w : {static_cast<QWidget*>(cmdBitulPtiha), static_cast<QWidget*>(lblMisparHevraHadasha),
                       static_cast<QWidget*>(lblTarichMazan), static_cast<QWidget*>(txtMisparHevraHadasha),
                       static_cast<QWidget*>(txtShnatMas)})
        w->setVisible(on);
    // The confirm button is hidden with the other controls but not shown with them: it appears
    // through updateConfirmButton once both boxes have text.
    if (!on) cmdIshurPtihatHevra->setVisible(false);
}

void frmMavar::updateConfirmButton() {
    // Once shown it stays; the confirm itself refuses incomplete boxes.
    if (!txtMisparHevraHadasha->text().trimmed().isEmpty() && !txtShnatMas->text().trimmed().isEmpty())
        cmdIshurPtihatHevra->setVisible(true);
}

void frmMavar::cmdHevraHadasha_Click() {
    // A year left in the list could still be clicked and would enter the file selected before.
    lstTarichMazan->clear();
    showNewFileEntry(true);
    txtMisparHevraHadasha->clear();
    txtMisparHevraHadasha->setFocus();
}

void frmMavar::cmdBitulPtiha_Click() {
    showNewFileEntry(false);
    txtMisparHevraHadasha->clear();
}

// Returns true when the key is to be swallowed. Digits pass, as do keys without text, such as the
// arrows, and control characters. Ctrl+V is among these, so pasted text is not checked here but
// when the box is left and at the confirm.
bool frmMavar::numberKey(QKeyEvent* e) {
    const QString t = e->text();
    if (t.isEmpty() || e->key() == Qt::Key_Backspace) return false;
    const QChar c = t[0];
    if (c.unicode() < 32 || c == QChar(127)) return false;   // Enter, Tab, Esc: the window's
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return false;
    Beep();
    return true;
}

bool frmMavar::txtMisparHevraHadasha_Leave() {
    // Returns false when the focus should come back to the box. NewFileNumberOnLeave may rewrite
    // the text it is given; writing back a changed text of four characters fires textChanged,
    // which moves the focus to the year box.
    QString t = txtMisparHevraHadasha->text().trimmed();
    // An empty box is filled in before the confirm; leaving it so is allowed.
    if (t.isEmpty()) return true;
    if (!NewFileNumberOnLeave(t)) {
        Beep();
        return false;
    }
    txtMisparHevraHadasha->setText(t);
    return true;
}

bool frmMavar::txtShnatMas_Leave() {
    // Unlike the number, an empty year has no exception of its own here; NewFileYearOnLeave
    // decides about it.
    QString t = txtShnatMas->text();
    if (!NewFileYearOnLeave(t, ComputerYear())) {
        Beep();
        return false;
    }
    txtShnatMas->setText(t);
    return true;
}

void frmMavar::cmdIshurPtihatHevra_Click() {
    const Handling handling(this);
    QString number = txtMisparHevraHadasha->text().trimmed();
    // The result is not needed: the call may rewrite the number, and the test that follows decides
    // whether it can be used.
    NewFileNumberOnLeave(number);
    if (!IsTikFolderNumber(number)) {
        Beep();
        Message(QStringLiteral("נא רשום מספר תיק בן 4 ספרות"));
        txtMisparHevraHadasha->setFocus();
        return;
    }
    txtMisparHevraHadasha->setText(number);
    QString year = txtShnatMas->text().trimmed();
    // The order counts: the first call may rewrite `year`, and the second judges the rewritten
    // text.
    if (!NewFileYearOnLeave(year, ComputerYear()) || !NewFileYearComplete(year, ComputerYear())) {
        Beep();
        Message(QStringLiteral("נא רשום את שנת המס של התיק החדש") + kCrLf +
                QStringLiteral("שתי ספרות או ארבע ספרות"));
        txtShnatMas->setFocus();
        return;
    }
    txtShnatMas->setText(year);
    // Opening a new file must not write into the folder of an existing one.
    if (FolderExists(gRoot + number)) {
        Beep();
        Message(QStringLiteral("מספר התיק שרשמת קיים כבר") + kCrLf + QStringLiteral("נא רשום מספר אחר"));
        txtMisparHevraHadasha->setFocus();
        return;
    }

    // The new file is to be made and entered: the windows of the file left
    // close first; one that stays open keeps the file and the chooser.
    if (leaveWindows_ && !leaveWindows_()) return;
    // A new business file has no password of its own: it is entered.
    gTikPasswordFailed = false;
    gTikNumber = number;
    gTikFolderNumber = number;
    gTikStem = number + year.right(2);
    CreateFolder(gRoot + number);
    // Any result but 0 stops before fxMavarHevra_Shana is called, so the chooser stays open.
    if (SaveNumfl() != 0) return;
    // The new file and year are entered whole, as after choosing a year, so
    // that its year files and document year exist before the details window;
    // once they are taken the list of business files holds the new folder
    // and the chooser closes.
    const TikEntry entry = fxMavarHevra_Shana([this] {
        cmdShihzoorHevrot_Click();
        closeChooser();
    });
    // The details window belongs to a file that has been entered; with any other result it is not
    // opened.
    if (entry != TikEntry::Entered) return;
    if (MDIRashi* w = MDIRashi::current()) w->mnuHKM_Click();
}

// ---- Printing the list -------------------------------------------------------

void frmMavar::printRowDetails(int row) {
    // Fills one row for printing: columns 2 to 8 from the file's .hkm record, except the advances
    // rate, which comes from the year file. If the .hkm file is missing or cannot be opened, the
    // row keeps what the list gave it.
    VsGrid* g = vsHevrot;
    const QString tik = FourDigits(g->TextMatrix(row, 0));
    g->setTextMatrix(row, 1, g->TextMatrix(row, 1).trimmed());
    RecordFile hkm;
    RecHkm rec;
    // For file 0123 this is 0123\0123.hkm under gRoot.
    const QString hkmPath = gRoot + tik + QStringLiteral("\\") + tik + QStringLiteral(".hkm");
    if (!FileExists(hkmPath) || hkm.tryOpen(hkmPath, int(sizeof(RecHkm)), RecordFile::Access::ReadOnly) != 0) return;
    hkm.read(1, rec);
    hkm.close();

    OpenFilePshooma();
    QString office;
    // Records are read from number 1 up, so a smaller value is raised to 1. A number beyond
    // gPshoomaCount leaves the office empty.
    const int officeNo = std::max<int>(rec.Pshooma, 1);
    if (officeNo <= gPshoomaCount) {
        RecPshooma p;
        gPshoomaFile.read(officeNo, p);
        office = p.name().trimmed();
    }
    QString advance;
    // Uses the year now in gShnatMas for every row: file 0123 with 2024 gives 012324m.hgdr_WIN. A
    // file without that year prints with an empty rate.
    const QString yearPath = gRoot + tik + QStringLiteral("\\") + tik + gShnatMas.right(2) + QStringLiteral("m.hgdr_WIN");
    RecordFile year;
    if (FileExists(yearPath) && year.tryOpen(yearPath, int(sizeof(RecHgdrWin)), RecordFile::Access::ReadOnly) == 0) {
        // Only the advances rate is needed of this large record.
        char rate[5] = {};
        // The five bytes carry no closing zero, so the length is passed on explicitly. A shorter
        // read leaves the rate empty.
        if (year.readAt(offsetof(RecHgdrWin, advanceRate), rate, 5) == 5)
            advance = FromCp1255(QByteArrayView(rate, 5));
    }
    g->setTextMatrix(row, 2, rec.TikMasHachnasa.str());
    g->setTextMatrix(row, 3, rec.OsekMorshe.str());
    g->setTextMatrix(row, 4, rec.TikNikoiim.str());
    g->setTextMatrix(row, 5, advance);
    g->setTextMatrix(row, 6, office);
    g->setTextMatrix(row, 7, rec.Street.trimmed() + QLatin1Char(' ') + rec.MisparBait.trimmed() + QLatin1Char(' ') +
                                 rec.Town.trimmed() + QLatin1Char(' ') + rec.Mikood5.trimmed());
    g->setTextMatrix(row, 8, rec.Tel1.trimmed());
}

void frmMavar::cmdPrintHevrot_Click() {
    const Handling handling(this);
    VsGrid* g = vsHevrot;
    g->setForeColor(Qt::black);
    g->setBackColor(Qt::white);
    pageCounter_ = 0;
    for (int c = 2; c < kCols; ++c) g->setColHidden(c, false);

    quiet_ = true;
    // The title goes in above the headings, so from here on row 0 is the title, row 1 the
    // headings, and the files start at row 2.
    g->AddItem(QString(), 0);
    g->setFixedRows(2);
    g->setMergeCells(MergeMode::Free);
    // Neighbouring cells with equal text merge, which is why the title is written into all nine
    // columns. The other rows are kept from merging, or equal values side by side would run
    // together.
    g->setMergeRow(0, true);
    for (int r = 1; r < g->Rows(); ++r) g->setMergeRow(r, false);
    // Drops the first nine characters; a text no longer than that leaves the name empty.
    QString preparedBy = gPreparedBy.mid(9).trimmed();
    const QString title = QStringLiteral("רשימת חברות של משרד ") + preparedBy + QStringLiteral(" ") +
                          QStringLiteral("שנת מס: ") + gShnatMas;
    for (int c = 0; c < kCols; ++c) g->setTextMatrix(0, c, title);
    g->setCell(CellProp::Alignment, 0, 0, 0, kCols - 1, int(CellAlign::CenterCenter));
    g->setCell(CellProp::FontBold, 0, 0, 0, kCols - 1, true);
    g->setCell(CellProp::FontSize, 0, 0, 0, kCols - 1, 10.0);
    quiet_ = false;

    // Undoes the print layout. The fixed rows go back to one before the title is removed, so that
    // the headings end up as row 0 and as the one fixed row.
    auto restore = [this, g] {
        quiet_ = true;
        g->setFixedRows(1);
        g->RemoveItem(0);
        g->setMergeCells(MergeMode::Never);
        for (int c = 2; c < kCols; ++c) g->setColHidden(c, true);
        quiet_ = false;
    };
    // A list of one file prints as well; an empty list says so.
    if (g->Rows() < 3) {
        // Title and headings alone make two rows, so fewer than three means there is no file.
        restore();
        Beep();
        Message(QStringLiteral("אין תיקים ברשימת התיקים ולכן אין מה להדפיס"));
        return;
    }

    // The bar is set by row number, and the files run from row 2 to the last row.
    prgSH->setMin(2);
    prgSH->setMax(g->Rows() - 1);
    prgSH->setVisible(true);
    ShowHourglass();
    for (int r = 2; r < g->Rows(); ++r) {
        if (!IsTikNumber(g->TextMatrix(r, 0))) continue;
        prgSH->setValue(r);
        printRowDetails(r);
    }
    prgSH->setVisible(false);
    // Also takes the red off the chosen row, so that it prints like the others.
    g->setCell(CellProp::ForeColor, 2, 0, g->Rows() - 1, kCols - 1, QColor(Qt::black));
    g->setCell(CellProp::FontName, 2, 0, g->Rows() - 1, kCols - 1, QStringLiteral("david"));
    g->setCell(CellProp::FontSize, 2, 0, g->Rows() - 1, kCols - 1, 9.0);
    g->setCell(CellProp::FontBold, 2, 0, g->Rows() - 1, kCols - 1, false);
    // Comes after the details and fonts are set, as the widths depend on both.
    g->AutoSize(0, kCols - 1);

    // These three connections are for this print only and are removed after it; left in place,
    // they would be doubled by a second print.
    const auto breaks = connect(g, &VsGrid::BeforePageBreak, this, [](int, bool& ok) { ok = true; });
    const auto headers = connect(g, &VsGrid::GetHeaderRow, this, [](int, int& header) { header = -1; });
    // Writes the page number into the last cell of the title row. Its text then differs from the
    // other eight, so it stands apart from the merged title.
    const auto pages = connect(g, &VsGrid::StartPage, this, [this, g](int, bool&) {
        ++pageCounter_;
        g->setTextMatrix(0, kCols - 1, QStringLiteral("דף ") + QString::number(pageCounter_));
    });
    g->PrintGrid(QStringLiteral("רשימת התיקים"), true, kPrintLandscape, 850, 50);
    disconnect(breaks);
    disconnect(headers);
    disconnect(pages);
    RestorePointer();
    closeChooser();
}

// ---- Keys and closing ----------------------------------------------------------

bool frmMavar::keyPreview(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F1:
        // The help handler may not be set. F1 counts as handled either way and does not reach the
        // control.
        if (auto& help = GetShellHandlers().ShowContextHelp) help(0, false);
        return true;
    case Qt::Key_F10:
    case Qt::Key_Escape:
        // Escape goes the same way as F10, through closeChooser and closeEvent, instead of
        // QDialog's own reject().
        closeChooser();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        SendKeysShell(QStringLiteral("{TAB}"), false);
        return true;
    default:
        return false;
    }
}

bool frmMavar::eventFilter(QObject* watched, QEvent* e) {
    // Once the focus leaves the year box, an Enter pressed there later is no longer the one that
    // ended the number.
    if (e->type() == QEvent::FocusOut && watched == txtShnatMas) yearBoxReached_ = false;
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The Enter that ends the number finds the focus in the year box
        // already: it leaves it there, for the year.
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == txtShnatMas && yearBoxReached_ && enter) {
            yearBoxReached_ = false;
            return true;
        }
        // Enter on a button presses it; elsewhere it moves on as Tab.
        if (auto* button = qobject_cast<QPushButton*>(watched); button && enter && !k->isAutoRepeat()) {
            // Tested before keyPreview, which would turn this Enter into Tab. A held key presses
            // the button once: its repeats skip this branch and move the focus on.
            button->click();
            return true;
        }
        if (keyPreview(k)) return true;
        if (watched == txtMisparHevraHadasha && numberKey(k)) return true;
    } else if (e->type() == QEvent::FocusIn && watched == txtShnatMas) {
        // load() sets the Hebrew keyboard for the window; the year box changes to English on
        // receiving the focus.
        SetKeyboardEnglish();
    } else if (e->type() == QEvent::FocusOut && !checkingBox_ &&
               (watched == txtMisparHevraHadasha || watched == txtShnatMas) && isVisible()) {
        // Checks a box as it is left. The isVisible() test above keeps a window that is already
        // hidden from beeping and calling the focus back.
        const bool ok = watched == txtMisparHevraHadasha ? txtMisparHevraHadasha_Leave() : txtShnatMas_Leave();
        if (!ok) {
            auto* box = static_cast<QLineEdit*>(watched);
            // The focus change is still under way inside this event, so the box takes the focus
            // back on the next pass of the event loop. With the box as context, the call is
            // dropped if the box is destroyed first.
            QTimer::singleShot(0, box, [box] { box->setFocus(); });
        }
    }
    return QDialog::eventFilter(watched, e);
}

void frmMavar::closeChooser() {
    // After a refused password the window stays until the next choice clears the flag; closeEvent
    // applies the same rule to the title bar's close button.
    if (gTikPasswordFailed) return;
    close();
}

void frmMavar::onClosing() {
    // The menu item depends on the year now in force, so this has to run after the choice has set
    // gShnatMasNum. Closing without a choice uses the year that was there before.
    if (MDIRashi* w = MDIRashi::current()) {
        if (QAction* a = w->menuItem(QStringLiteral("BdikatAhooziMam")))
            a->setVisible(IndexVatRateChanged(gShnatMasNum));
        w->BackToMainMenu();
    }
}

void frmMavar::closeEvent(QCloseEvent* e) {
    if (gTikPasswordFailed) {
        e->ignore();
        return;
    }
    if (!closingDone_) {
        // Set before the call, so that a close event arriving during onClosing does not run it
        // again.
        closingDone_ = true;
        onClosing();
    }
    // A handler is still on the stack and will use the members again, so deletion passes from Qt
    // to the last Handling object.
    if (handling_ > 0 && testAttribute(Qt::WA_DeleteOnClose)) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        deleteWhenHandled_ = true;
    }
    e->accept();
    // Goes to QWidget and passes over QDialog, whose closeEvent would turn the close into
    // reject().
    QWidget::closeEvent(e);
}

} // namespace kem
