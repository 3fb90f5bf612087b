/*
 * Shows an income and expense book for one entry month or the whole year in a table, and prints
 * it. A single IncomeBook holds the rows: the table is built on it, and the print, click and hover
 * handlers read from it, so they work on whatever was last built. Picking a month only empties the
 * book and disables printing; the show button then builds the book for that month and enables
 * printing again. Clicking certain cells opens the account card, the customer card or the source
 * document, and the hover handler turns the cursor into a hand over such cells.
 */
#include "cards/CardWindowParts.h"
#include "cards/frmHadpasatTakTash.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "cards/BookTable.h"
#include "cards/frmShowKartis_LK.h"
#include "cards/frmShowKartis_RVEX.h"
#include "cards/globals.h"
#include "cards/kartislines.h"
#include "cards/takbook.h"
#include "issuing/mdlMismachim.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "masterdata/indexglobals.h"
#include "platform/Controls.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "platform/WindowLook.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/optionflags.h"
#include "shared/prevyear.h"
#include "shared/runtime.h"
#include "shell/ChildProgress.h"
#include "shell/MDIRashi.h"

namespace kem {

namespace {

QRect Tw(int x, int y, int w, int h) {
    return QRect(TwipsToPixels(x), TwipsToPixels(y), TwipsToPixels(w), TwipsToPixels(h));
}

void Paint(QPushButton* b, const QColor& c) {
    b->setStyleSheet(QStringLiteral("background-color: %1; font-weight: bold").arg(c.name()));
}

} // namespace

// book_ is created in the initialiser list because the table further down is constructed with it.
// load() has to stay last, since it fills the month box and hides table columns, and so needs the
// widgets to exist. The window deletes itself on closing, so pointers to it must not be kept after
// that.
frmHadpasatTakTash::frmHadpasatTakTash(QWidget* parent) : QWidget(parent), book_(new IncomeBook(this)) {
    setObjectName(QStringLiteral("frmHadpasatTakTash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    SetTitleButtons(this, false, false);
    setWindowTitle(QStringLiteral("הדפסת ספר הכנסות והוצאות"));
    setFixedSize(TwipsToPixels(12225), TwipsToPixels(6510));

    cboLehodesh = new QComboBox(this);
    cboLehodesh->setObjectName(QStringLiteral("cboLehodesh"));
    cboLehodesh->setGeometry(Tw(3840, 480, 3135, 315));
    Label1 = new QLabel(QStringLiteral("ספר תקבולים ותשלומים לחודש"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(Tw(7200, 600, 2535, 255));
    chkKavua = new QCheckBox(QStringLiteral("להעביר תנועות טיוטא לקובץ קבוע"), this);
    chkKavua->setObjectName(QStringLiteral("chkKavua"));
    chkKavua->setGeometry(Tw(4320, 1080, 3015, 255));
    cmdHazaga = new QPushButton(QStringLiteral("הצג"), this);
    cmdHazaga->setObjectName(QStringLiteral("cmdHazaga"));
    cmdHazaga->setGeometry(Tw(840, 360, 1215, 615));
    cmdHazaga->setProperty("tag", QStringLiteral("dontresize"));
    Paint(cmdHazaga, QColor(255, 224, 192));
    cmdPrint = new QPushButton(QStringLiteral("הדפסת הטבלה"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setGeometry(Tw(840, 5760, 1215, 615));
    cmdPrint->setProperty("tag", QStringLiteral("dontresize"));
    Paint(cmdPrint, QColor(255, 128, 255));
    Prg1 = new ProgressBar(this);
    Prg1->setObjectName(QStringLiteral("Prg1"));
    Prg1->setGeometry(Tw(3840, 6000, 4455, 255));
    Prg1->setVisible(false);
    VsT = new BookTable(book_, this);
    VsT->setObjectName(QStringLiteral("VsT"));
    VsT->setGeometry(Tw(120, 1680, 11895, 3885));

    // activated is emitted for a user's choice but not for setCurrentIndex, which is why load()
    // calls the handler itself after selecting a month.
    connect(cboLehodesh, qOverload<int>(&QComboBox::activated), this, [this](int) { cboLehodeshClick(); });
    connect(cmdHazaga, &QPushButton::clicked, this, &frmHadpasatTakTash::cmdHazagaClick);
    connect(cmdPrint, &QPushButton::clicked, this, &frmHadpasatTakTash::cmdPrintClick);
    connect(VsT, &BookTable::cellClicked, this, &frmHadpasatTakTash::GridClick);
    connect(VsT, &BookTable::cellEntered, this, &frmHadpasatTakTash::GridMouseMove);
    load();
}

frmHadpasatTakTash::~frmHadpasatTakTash() = default;

frmHadpasatTakTash* frmHadpasatTakTash::ShowWindow(QWidget* parent) {
    auto* w = new frmHadpasatTakTash(parent);
    ShellShowChildWindow(w);
    return w;
}

void frmHadpasatTakTash::load() {
    PlaceFormCentred(this);
    OpenFileKlt();
    cboLehodesh->clear();
    RecMam m{};
    // A month is offered only when its first record number lies within 1 to gKltCount. With
    // gKltCount at 200, a month whose first record is 0 or 201 is left out. The two-digit prefix
    // is needed later, as cboLehodeshClick reads the month number back from it.
    for (int month = 1; month <= 12; ++month) {
        gMamFile.read(month, m);
        const std::int32_t first = m.monthFirstRecord();
        if (first >= 1 && first <= gKltCount)
            cboLehodesh->addItem(PadZeros(qint64(month), 2) + QStringLiteral("   ") + MonthName(month));
    }
    // The yearly entry is added last, so count - 2 selects the latest listed month: with three
    // months the entries run from 0 to 3 and index 2 is chosen. With no months the box stays empty
    // and bookMonth_ keeps its initial 0.
    if (cboLehodesh->count() > 0) {
        cboLehodesh->addItem(QStringLiteral("ספר הכנסות והוצאות שנתי"));
        cboLehodesh->setCurrentIndex(cboLehodesh->count() - 2);
        cboLehodeshClick();
    }
    UpdateFirstDraftRecord();
    WarnUntransferredDocs();
    cmdPrint->setEnabled(false);
    // Hiding the customer column here also affects printing, because cmdPrintClick passes the
    // column's hidden state on to the printed grid.
    if (OptionFlag(gRecHgdrWin, HgdrFlag::chkHaster) == QChar('1')) {
        VsT->setColumnHidden(kBcMisparlk, true);
        VsT->setColumnHidden(kBcDbcr, true);
    }
}

// The first two characters give the month, so "03" becomes 3, while the yearly caption starts with
// letters and gives 0, the value for the whole year. The book is emptied at once so that rows of
// the former month never stand under the new choice.
void frmHadpasatTakTash::cboLehodeshClick() {
    bookMonth_ = int(Val(cboLehodesh->currentText().left(2)));
    book_->clear();
    cmdPrint->setEnabled(false);
}

void frmHadpasatTakTash::cmdHazagaClick() {
    HourglassScope hourglass;
    WindowProgress progress;
    progress.setWindow(this);
    // The tick box is read at this moment, so whether drafts become permanent depends on its state
    // when the button is pressed, not when the month was picked.
    book_->build(bookMonth_, chkKavua->isChecked(), &progress);
    Prg1->setVisible(false);
    cmdPrint->setEnabled(true);
    // The selection is set only if there are rows beyond the fixed heading rows; the body model
    // counts from 0 without those headings.
    if (book_->rows() > kBookFixedRows) VsT->body()->setCurrentIndex(VsT->body()->model()->index(0, 0));
    VsT->body()->setFocus();
}

// Prints from a temporary grid filled from the book, so fonts and colours set for paper leave the
// table on screen untouched.
void frmHadpasatTakTash::cmdPrintClick() {
    VsGrid grid;
    FillBookGrid(*book_, &grid, VsT->isColumnHidden(kBcMisparlk));
    grid.setBackColor(QColor(255, 255, 255));
    grid.setBackColorFixed(QColor(255, 255, 255));
    grid.setForeColorFixed(QColor(0, 0, 0));
    grid.setCell(CellProp::FontUnderline, 5, 0, 5, 14, true);
    grid.setCell(CellProp::FontSize, 0, kBookPageCol, 12.0);
    grid.setCell(CellProp::FontUnderline, 0, kBookPageCol, false);
    // The page counter is global and must go back to 0 before each print, as StartPage adds one
    // first and then writes the number into the heading: the first page shows 1, the second 2.
    gGridPrintCount = 0;
    connect(&grid, &VsGrid::BeforePageBreak, &grid, [](int, bool& ok) { ok = true; });
    connect(&grid, &VsGrid::StartPage, &grid, [&grid](int, bool&) {
        ++gGridPrintCount;
        grid.setTextMatrix(0, kBookPageCol, QStringLiteral("דף ") + QString::number(gGridPrintCount));
    });
    grid.PrintGrid(windowTitle(), true, kPrintLandscape, 300, 300);
    book_->setPageText(QString());
}

void frmHadpasatTakTash::GridClick(int row, int col) {
    // Rows are numbered with the headings included, so the first data row is kBookFixedRows.
    if (row < kBookFixedRows || row >= book_->rows()) return;
    const auto value = [&](int c) { return std::int32_t(Val(book_->text(row, c))); };
    if (col == kBcKod) {
        gKartisRvexAccount = value(kBcMisparkod);
        if (gKartisRvexAccount >= 1 && gKartisRvexAccount <= gIndCount) frmShowKartis_RVEX::ShowCard();
    } else if (col == kBcMisparlk) {
        gChosenLakoach = value(kBcMisparlk);
        if (gChosenLakoach >= 1 && gChosenLakoach <= gLkhCount) frmShowKartis_LK::ShowKartis();
    } else if (col == kBcAs) {
        // The document type is held in another column of the same row. A kind of 0 or less means
        // there is no document to reprint, and the hook is called only if one has been set.
        const int kind = MismachKindOfMovement(value(kBcSoogmismach));
        if (kind > 0 && book_->isMovement(row))
            if (const auto& reprint = GetKartisHooks().ReprintMismach) reprint(kind, book_->text(row, kBcAs));
    }
}

// Applies the same range and kind tests as GridClick, so a change to the conditions there needs a
// matching change here. Any other cell puts the arrow back.
void frmHadpasatTakTash::GridMouseMove(int row, int col) {
    bool link = false;
    if (row >= kBookFixedRows && col > 0 && book_->isMovement(row)) {
        const auto value = [&](int c) { return std::int32_t(Val(book_->text(row, c))); };
        if (col == kBcKod) link = value(kBcMisparkod) >= 1 && value(kBcMisparkod) <= gIndCount;
        else if (col == kBcMisparlk) link = value(kBcMisparlk) >= 1 && value(kBcMisparlk) <= gLkhCount;
        else if (col == kBcAs) link = MismachKindOfMovement(value(kBcSoogmismach)) > 0;
    }
    VsT->body()->viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void frmHadpasatTakTash::closeEvent(QCloseEvent* e) {
    // closed_ makes sure the menus are given back once, even if a further close event arrives.
    if (!closed_) {
        closed_ = true;
        GiveBackMainMenus();
    }
    QWidget::closeEvent(e);
}

} // namespace kem
