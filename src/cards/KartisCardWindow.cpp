/*
 * Runs the controls shared by the card windows and leaves the steps that differ to virtual
 * methods. The constructor builds and connects the controls, then showFirst or reload calls load
 * to fill the grid. Sorting, subtotals and cuts all work on the rows up to lastRow_, so a step
 * that adds or removes rows must correct it. Subtotal rows are cleared before a sort or new
 * subtotals, and the balance is worked out again after the order or the set of rows changes.
 */
#include "cards/KartisCardWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>

#include "cards/CardWindowParts.h"
#include "cards/KartisGrid.h"
#include "masterdata/MasterDataLink.h"
#include "platform/VsGrid.h"

namespace kem {

KartisCardWindow::KartisCardWindow(const KartisCardSetup& setup, QWidget* parent)
    : QWidget(parent), grid_(new VsGrid(this)), fixedRows_(setup.fixedRows), pageCol_(setup.pageCol),
      printMargins_(setup.printMargins) {
    // The window deletes itself when closed, so it has to be created with new and not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);

    grid_->setObjectName(QString::fromLatin1(setup.gridName));
    grid_->setEditable(GridEditable::None);
    grid_->setBackColor(QToolTip::palette().color(QPalette::ToolTipBase));
    grid_->setMouseIcon(QCursor(Qt::PointingHandCursor));
    connect(grid_, &VsGrid::BeforeEdit, this, [](int, int, bool& cancel) { cancel = true; });
    NumberCardGridPages(grid_, pageCol_);

    sortFrame_ = MakeKartisSortFrame(this, *setup.sortCaptions, optMiun);
    sortFrame_->setObjectName(QString::fromLatin1(setup.sortFrameName));
    if (setup.firstSortOn) {
        optMiun[0]->setChecked(true);
    } else {
        // Qt does not let the checked button of an auto-exclusive set be unchecked, so exclusivity
        // is lifted for a moment. With none on, sortOptionOn gives -1.
        optMiun[0]->setAutoExclusive(false);
        optMiun[0]->setChecked(false);
        optMiun[0]->setAutoExclusive(true);
    }
    cmdShowST = MakeShowSubtotalsButton(this);
    cmdBitulST = MakeClearSubtotalsButton(this);
    const KartisCutFrame cut = MakeKartisCutFrame(this);
    Fra2 = cut.Fra2;
    Label2 = cut.Label2;
    Label4 = cut.Label4;
    cboFromDate = cut.cboFromDate;
    cboToDate = cut.cboToDate;
    cmdIshur = cut.cmdIshur;
    cmdBitul = cut.cmdBitul;

    cmdPrint = new QPushButton(QString::fromUtf16(setup.printCaption), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdToExcel = MakeCopyButton(this);
    cboChoosDate = new QComboBox(this);
    cboChoosDate->setObjectName(QStringLiteral("cboChoosDate"));
    cmdShanaMekorit = new QPushButton(QStringLiteral("חזור לשנה מקורית"), this);
    cmdShanaMekorit->setObjectName(QStringLiteral("cmdShanaMekorit"));

    // clicked and activated come from the user's actions and not from setChecked or
    // setCurrentIndex, so filling the lists from code starts no handler.
    for (QRadioButton* o : optMiun) connect(o, &QRadioButton::clicked, this, &KartisCardWindow::OptMiunClick);
    connect(cmdShowST, &QPushButton::clicked, this, &KartisCardWindow::cmdShowSTClick);
    connect(cmdBitulST, &QPushButton::clicked, this, &KartisCardWindow::cmdBitulSTClick);
    connect(cmdIshur, &QPushButton::clicked, this, &KartisCardWindow::cmdIshurClick);
    connect(cmdBitul, &QPushButton::clicked, this, &KartisCardWindow::cmdBitulClick);
    connect(cmdPrint, &QPushButton::clicked, this, &KartisCardWindow::cmdPrintClick);
    connect(cmdToExcel, &QPushButton::clicked, this, [this] { cmdToExcelClick(); });
    connect(cboChoosDate, qOverload<int>(&QComboBox::activated), this, [this](int) { cboChoosDateClick(); });
    connect(cmdShanaMekorit, &QPushButton::clicked, this, &KartisCardWindow::cmdShanaMekoritClick);
}

void KartisCardWindow::reload(std::int32_t& chosen) {
    // `chosen` may refer to the very variable that unload clears, hence the copy.
    const std::int32_t account = chosen;
    unload();
    chosen = account;
    load();
}

void KartisCardWindow::showFirst() {
    load();
    ShellShowChildWindow(this);
}

// ---- Sorting, subtotals and the date cut -----------------------------------------

int KartisCardWindow::sortOptionOn() const {
    for (int i = 0; i < 8; ++i)
        if (optMiun[std::size_t(i)]->isChecked()) return i;
    return -1;
}

void KartisCardWindow::sortRows() {
    beforeChange();
    // ClearKartisSubtotals returns how many of the removed rows stood at or above lastRow_. With
    // lastRow_ 20 and three subtotals among the rows, it becomes 17.
    lastRow_ -= ClearKartisSubtotals(grid_, lastRow_);
    const int option = sortOptionOn();
    if (option >= 0) {
        sortBy(option);
        grid_->Select(0, 0);
    }
    recalcBalance();
}

void KartisCardWindow::orderAsChosen() {
    const int option = sortOptionOn();
    if (option >= 0) sortBy(option);
}

void KartisCardWindow::OptMiunClick() {
    if (grid_->Rows() <= fixedRows_) return;
    // A cut shown is made again in the new order, so that its opening and
    // closing rows stay first and last.
    if (cutShown_) {
        cmdIshurClick();
        return;
    }
    sortRows();
}

void KartisCardWindow::cmdShowSTClick() {
    // Old subtotals go first, so pressing the button twice does not add them twice or sum them as
    // movements.
    beforeChange();
    lastRow_ -= ClearKartisSubtotals(grid_, lastRow_);
    lastRow_ += showSubtotals(sortOptionOn());
}

void KartisCardWindow::cmdBitulSTClick() { lastRow_ -= ClearKartisSubtotals(grid_, lastRow_); }

void KartisCardWindow::cmdIshurClick() {
    // A cut hides rows and may add an opening and a closing row, so a new cut starts from the card
    // as built.
    if (cutApplied_) restoreCard();
    const int fromIndex = cboFromDate->currentIndex();
    const int toIndex = cboToDate->currentIndex();
    // The first entry stands for no start date and its text is not a plain date, so a fixed early
    // key is used. Other entries are turned into keys: 01/03/2015 becomes 20150301.
    const qint64 from = fromIndex <= 0 ? 20000101 : KartisDateKey(cboFromDate->currentText());
    const qint64 to = KartisDateKey(cboToDate->currentText());
    sortRows();
    // The last date of the list is past every year: no end to the cut.
    lastRow_ = cutRows(from, to, fromIndex > 0, toIndex < cboToDate->count() - 1);
    // sortRows has already worked out the balance, but the cut has since hidden rows and perhaps
    // put an opening row first, which changes each running figure.
    recalcBalance();
    cutApplied_ = true;
    cutShown_ = true;
}

void KartisCardWindow::cmdBitulClick() {
    restoreCard();
    orderAsChosen();
    recalcBalance();
}

void KartisCardWindow::fillCutDates() {
    cboFromDate->clear();
    cboToDate->clear();
    cboFromDate->addItems(KartisFromDates(year_->yearText()));
    cboToDate->addItems(KartisToDates(year_->yearText()));
    cboFromDate->setCurrentIndex(0);
    // The first start date and the last end date mean no limit on either side.
    cboToDate->setCurrentIndex(cboToDate->count() - 1);
}

// ---- Print ------------------------------------------------------------------------

void KartisCardWindow::cmdPrintClick() { PrintCardGrid(grid_, pageCol_, printMargins_); }

// ---- Another tax year -------------------------------------------------------------

void KartisCardWindow::fillYears(int year) {
    cboChoosDate->clear();
    // The caption takes index 0, which is why cboChoosDateClick ignores that index.
    cboChoosDate->addItem(QStringLiteral("הדפס הכרטיס לשנת מס אחרת"));
    cboChoosDate->setCurrentIndex(0);
    cboChoosDate->addItems(ListKartisYears(year));
}

void KartisCardWindow::cboChoosDateClick() {
    if (cboChoosDate->currentIndex() <= 0) return;
    // Read before the list goes back to its caption, which would replace the text.
    const int year = cboChoosDate->currentText().toInt();
    cboChoosDate->setCurrentIndex(0);
    beforeChange();
    showOtherYear(year);
    // A cut here starts from this year's card.
    cutApplied_ = false;
    cutShown_ = false;
}

void KartisCardWindow::cmdShanaMekoritClick() {
    // With the program's own year on show there is nothing to go back to, and the card stays as it
    // stands.
    if (!showsOtherYear()) return;
    showProgramYear();
    orderAsChosen();
    recalcBalance();
    cutApplied_ = false;
}

} // namespace kem
