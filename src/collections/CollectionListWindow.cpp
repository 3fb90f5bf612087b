/*
 * Gives list windows their shared work on one grid: ticks, the sum of the shown amounts, sorting,
 * hiding rows by due date, subtotals and printing. A window must call setList() before the rest,
 * since the methods use list_ and the stored columns without checking them. The due-date views
 * only hide rows, and shownAmount() follows what is hidden, while showSubtotals() removes the
 * hidden rows for good. DueListWindow adds a foot: buildFoot() makes its frames, and layOut() and
 * placeForYear() then rely on them.
 */
#include "collections/CollectionListWindow.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "collections/CollectionsForm.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Controls.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "platform/WindowLook.h"
#include "shared/ComputerDate.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"

namespace kem {

QString TodayOnScreen() { return ComputerDate().toString(QStringLiteral("dd-MM-yyyy")); }

// With the year first and fixed widths, text order is date order, which DueAfterToday() relies on.
QString TodayKey() { return ComputerDate().toString(QStringLiteral("yyyyMMdd")); }

// With today 20240309, a key of 20240310 is after today and 20240309 is not. An empty key sorts
// first and so counts as due.
bool DueAfterToday(const QString& dueKey, const QString& todayKey) { return dueKey > todayKey; }

bool DateCutValid(DateBox* from, DateBox* to) {
    CheckDate(from->Text(), QStringLiteral("התאריך הראשון אינו חוקי"));
    // CheckDate() answers through the global gDateError, so it is read before the second check.
    // Leaving here also limits the user to one message at a time.
    if (gDateError) return false;
    CheckDate(to->Text(), QStringLiteral("התאריך השני אינו חוקי"));
    return !gDateError;
}

// Today is taken once, as the window opens, so a window left open past midnight goes on comparing
// with the day it was opened. As closing deletes it, it must be created with new.
CollectionListWindow::CollectionListWindow(const char* name, const QString& title, QWidget* parent)
    : QWidget(parent), todayKey_(TodayKey()) {
    setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    SetTitleButtons(this, false, false);
    if (!title.isEmpty()) setWindowTitle(title);
}

void CollectionListWindow::setList(VsGrid* list, int firstRow, int tickCol, int amountCol) {
    list_ = list;
    firstRow_ = firstRow;
    tickCol_ = tickCol;
    amountCol_ = amountCol;
}

int CollectionListWindow::col(const char* key) const { return list_->ColIndex(QString::fromLatin1(key)); }

void CollectionListWindow::showAsChild(QWidget* window) { ShellShowChildWindow(window); }

bool CollectionListWindow::isListRow(int row) const {
    return row >= firstRow_ && row < list_->Rows() && !list_->IsSubtotal(row);
}

bool CollectionListWindow::ticked(int row) const {
    return list_->Cell(CellProp::Checked, row, tickCol_).toInt() == int(CellCheck::Checked);
}

void CollectionListWindow::setTicked(int row, bool on) {
    list_->setCell(CellProp::Checked, row, tickCol_, int(on ? CellCheck::Checked : CellCheck::Unchecked));
}

double CollectionListWindow::shownAmount() const {
    double total = 0;
    for (int r = firstRow_; r < list_->Rows(); ++r)
        if (isListRow(r) && !list_->RowHidden(r)) total += list_->ValueMatrix(r, amountCol_);
    return total;
}

void CollectionListWindow::sortList(int col, GridSort order) {
    // Without rows the range would end before it starts: first row 3 with 3 rows in all gives 3 to
    // 2.
    if (list_->Rows() <= firstRow_) return;
    list_->Sort(firstRow_, list_->Rows() - 1, {SortKey{col, order}});
}

void CollectionListWindow::showDueUpToToday(bool all, int dueKeyCol, const std::function<void(int)>& onShown,
                                            ProgressBar* progress) {
    VsGrid& g = *list_;
    const bool walk = progress && g.Rows() > 1000;
    HourglassScope busy;
    if (walk) {
        progress->setMin(0);
        progress->setMax(g.Rows());
        progress->show();
    }
    g.setRedraw(false);
    for (int r = firstRow_; r < g.Rows(); ++r) {
        // The bar moves once in 1024 rows, so that drawing it does not slow the walk.
        if (walk && (r & 1023) == 0) progress->setValue(r);
        // Headings lie outside the loop and subtotal rows fail isListRow(), so the latter stay
        // shown and are passed to onShown as well.
        const bool hide = !all && isListRow(r) && DueAfterToday(g.TextMatrix(r, dueKeyCol), todayKey_);
        g.setRowHidden(r, hide);
        if (!hide && onShown) onShown(r);
    }
    g.setRedraw(true);
    if (progress) progress->hide();
}

void CollectionListWindow::showDueBetween(qint64 from, qint64 to, int dueKeyCol,
                                          const std::function<void(int)>& onShown) {
    VsGrid& g = *list_;
    g.setRedraw(false);
    // Both ends belong to the range: from 20240101 to 20240131 shows 20240131 and hides 20240201.
    // Unlike the view up to today, subtotal rows are not exempt and are judged by their own key
    // cell.
    for (int r = firstRow_; r < g.Rows(); ++r) {
        const qint64 v = qint64(Val(g.TextMatrix(r, dueKeyCol)));
        const bool show = v >= from && v <= to;
        g.setRowHidden(r, !show);
        if (show && onShown) onShown(r);
    }
    g.setRedraw(true);
}

void CollectionListWindow::showSubtotals(int groupCol) {
    if (list_->Rows() <= firstRow_) return;
    // Hidden rows leave first, so the sums cover only what is shown. They do not come back with
    // another view; the list has to be filled again. This happens even when groupCol is -1.
    RemoveHiddenRows(*list_, firstRow_);
    if (groupCol < 0) return;
    list_->setRedraw(false);
    list_->Subtotal(SubtotalFunc::Sum, groupCol, amountCol_, QStringLiteral("#,##0.00"), QColor(255, 0, 0),
                    QColor(255, 255, 255), false, QStringLiteral("סהכ"));
    list_->setRedraw(true);
}

bool CollectionListWindow::printAmountList(int nameCol, const QString& totalText, int marginTB) {
    ListReportLayout L;
    // Columns are placed around nameCol, which must therefore be above 0: with 4, the lines of who
    // prepared it end at column 3, while the caption and the total's label use column 4.
    L.pageCol = amountCol_;
    L.preparedLastCol = nameCol - 1;
    L.creditLastCol = nameCol - 1;
    L.yearRow = 2;
    L.yearLabelCol = nameCol;
    L.yearCol = amountCol_;
    L.nameFirstCol = 3;
    L.nameLastCol = 9;
    L.nameSize = 12;
    L.captionLastCol = nameCol;
    L.captionSize = 14;
    L.underlineLastCol = nameCol;
    L.hiddenCol = tickCol_;
    L.amountFormat = kAmountTextMask;
    L.amountCol = amountCol_;
    L.totalLabelCol = nameCol;
    L.totalCol = amountCol_;
    L.totalText = totalText;
    L.fitLastCol = amountCol_;
    L.marginLR = 300;
    L.marginTB = marginTB;
    return PrintListReport(*list_, windowTitle(), L);
}

void CollectionListWindow::closeEvent(QCloseEvent* e) {
    if (!unloaded_) {
        // Set before unload() runs, so that a close started from inside it does not run it again.
        // The event is accepted afterwards in any case, so unload() cannot keep the window open.
        unloaded_ = true;
        unload();
    }
    e->accept();
}

// ---- Lists by due date -------------------------------------------------------------

void DueListWindow::buildFoot(const char16_t* allCaption, const QString& sortsTitle, const char16_t* const* sortCaptions,
                              int sortCount) {
    const char16_t* dueCaptions[2] = {u"הצג רק סכומים שז.פ. עד וכולל תאריך נוכחי", allCaption};
    due_ = MakeOptions(this, QString(), "optHafkada", dueCaptions, 2, 2, hafkadaGroup_, optHafkada);
    // The first option, due up to today, is the starting choice.
    optHafkada[0]->setChecked(true);
    cut_ = MakeDateCut(this, QStringLiteral("חתך תאריכי פרעון"), mskFromDate, mskToDate, cmdIshoorDate,
                       QStringLiteral("אשר חתך תאריכים"));
    // optMiun has room for 12 buttons, so sortCount must not exceed that.
    sorts_ = MakeOptions(this, sortsTitle, "optMiun", sortCaptions, sortCount, 4, miunGroup_, optMiun);
    optMiun[0]->setChecked(true);
    Prg1 = new ProgressBar(this);
    Prg1->setObjectName(QStringLiteral("Prg1"));
    Prg1->hide();
}

// Needs setList() and buildFoot() first, as it places the widgets they provide. The window's
// layout takes over `figures`, and the list alone has a stretch, so it receives the spare height.
void DueListWindow::layOut(QLayout* figures, std::initializer_list<QPushButton*> views,
                           std::initializer_list<QPushButton*> buttons) {
    auto* viewColumn = new QVBoxLayout;
    for (QPushButton* b : views) viewColumn->addWidget(b);
    auto* buttonColumn = new QVBoxLayout;
    for (QPushButton* b : buttons) buttonColumn->addWidget(b);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(due_);
    bottom->addWidget(cut_);
    bottom->addWidget(sorts_);
    bottom->addLayout(viewColumn);
    bottom->addLayout(buttonColumn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(figures);
    layout->addLayout(bottom);
    layout->addWidget(Prg1);
}

void DueListWindow::placeForYear() {
    // For tax year 2024 the cut runs from 01-01-2024 to 31-12-2024. The date boxes exist only
    // after buildFoot().
    mskFromDate->setText(QStringLiteral("01-01-") + gShnatMas);
    mskToDate->setText(QStringLiteral("31-12-") + gShnatMas);
    resize(TwipsToPixels(15400), TwipsToPixels(8600));
    PlaceListWindow(this);
}

} // namespace kem
