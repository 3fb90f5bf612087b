/*
 * Shows the income book in two table views, one above the other, that read the same IncomeBook
 * through two thin models. A Part adds its row offset on the way to the book and takes it off
 * again when the book reports a change; clicks and mouse moves in the lower view go out as book
 * rows. The lower view's horizontal scroll bar drives the upper one, so the columns stay in line.
 * A reset of the book passes through both parts first and then rebuilds the merged cells.
 * FillBookGrid is a separate path that copies the same book into a VsGrid.
 */
#include "cards/BookTable.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableView>

#include "cards/takbook.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"

namespace kem {

// A stretch of the book's rows as a model of its own.
class BookTable::Part : public QAbstractTableModel {
public:
    Part(IncomeBook* book, bool header, QObject* parent) : QAbstractTableModel(parent), book_(book), header_(header) {
        connect(book, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(book, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
        // A change reported in book rows is moved to this part's rows and clipped to them. With
        // six fixed rows, a change of book rows 4 to 8 reaches the header as rows 4 to 5 and the
        // body as rows 0 to 2. A range wholly outside the part is dropped.
        connect(book, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& a, const QModelIndex& b) {
            const int r1 = a.row() - offset(), r2 = b.row() - offset();
            if (r2 < 0 || r1 >= rowCount()) return;
            emit dataChanged(index(std::max(r1, 0), a.column()), index(std::min(r2, rowCount() - 1), b.column()));
        });
    }
    int offset() const { return header_ ? 0 : kBookFixedRows; }
    int rowCount(const QModelIndex& p = {}) const override {
        if (p.isValid()) return 0;
        // Counts on the book holding at least its fixed rows.
        return header_ ? kBookFixedRows : book_->rows() - kBookFixedRows;
    }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : kBookCols; }
    QVariant data(const QModelIndex& i, int role) const override {
        return book_->data(book_->index(i.row() + offset(), i.column()), role);
    }

private:
    IncomeBook* book_;
    bool header_;
};

namespace {

// Call after setModel: Qt ignores a width or a hidden state for a column the view does not have
// yet.
void SetUpView(QTableView* v) {
    v->horizontalHeader()->hide();
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(TwipsToPixels(285));
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setWordWrap(false);
    v->setTextElideMode(Qt::ElideNone);
    for (int c = 0; c < kBookCols; ++c) v->setColumnWidth(c, TwipsToPixels(BookColWidth(c)));
    for (int c = kBcMisparkod; c < kBookCols; ++c) v->setColumnHidden(c, true);
}

} // namespace

BookTable::BookTable(IncomeBook* book, QWidget* parent) : QWidget(parent), book_(book) {
    setLayoutDirection(Qt::RightToLeft);
    headerPart_ = new Part(book, true, this);
    bodyPart_ = new Part(book, false, this);
    header_ = new QTableView(this);
    header_->setObjectName(QStringLiteral("VsT_fixed"));
    body_ = new QTableView(this);
    body_->setObjectName(QStringLiteral("VsT_rows"));
    header_->setModel(headerPart_);
    body_->setModel(bodyPart_);
    SetUpView(header_);
    SetUpView(body_);
    // These two rows differ from the default height set in SetUpView, so they come after it.
    // FillBookGrid gives the same 300 and 400 to the grid in twips.
    header_->setRowHeight(2, TwipsToPixels(300));
    header_->setRowHeight(3, TwipsToPixels(400));
    header_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header_->setStyleSheet(QStringLiteral("QTableView { background-color: rgb(255, 255, 128); }"));
    body_->setStyleSheet(QStringLiteral("QTableView { background-color: rgb(192, 255, 255); }"));
    header_->setFocusPolicy(Qt::NoFocus);
    // The header's merged cells are set once, as refreshSpans clears and rebuilds those of the
    // body alone. The arguments are row, column, rows and columns: (2, 5, 1, 5) joins columns 5 to
    // 9 of row 2.
    header_->setSpan(0, 0, 1, kBookPageCol);
    header_->setSpan(1, 0, 1, 15);
    header_->setSpan(2, 0, 1, 4);
    header_->setSpan(2, 5, 1, 5);
    header_->setSpan(3, 3, 1, 8);
    // Without mouse tracking Qt would emit entered only while a button is held down.
    body_->setMouseTracking(true);
    connect(body_->horizontalScrollBar(), &QScrollBar::valueChanged, header_->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(body_, &QTableView::clicked, this,
            [this](const QModelIndex& i) { emit cellClicked(i.row() + kBookFixedRows, i.column()); });
    connect(body_, &QTableView::entered, this,
            [this](const QModelIndex& i) { emit cellEntered(i.row() + kBookFixedRows, i.column()); });
    // Qt runs slots in the order they were connected. The parts connected to the book in their
    // constructors, so the body has its new row count before the spans are set.
    connect(book, &QAbstractItemModel::modelReset, this, &BookTable::refreshSpans);
}

void BookTable::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    int h = 2;
    for (int r = 0; r < kBookFixedRows; ++r) h += header_->rowHeight(r);
    header_->setGeometry(0, 0, width(), h);
    // The body takes what the header leaves; a window lower than the header gives it height 0
    // instead of a negative one.
    body_->setGeometry(0, h, width(), std::max(height() - h, 0));
}

void BookTable::setColumnHidden(int col, bool hidden) {
    header_->setColumnHidden(col, hidden);
    body_->setColumnHidden(col, hidden);
}

bool BookTable::isColumnHidden(int col) const { return body_->isColumnHidden(col); }

void BookTable::refreshSpans() {
    // Cleared first because a rebuilt book may have its labelled rows elsewhere.
    body_->clearSpans();
    for (int r = kBookFixedRows; r < book_->rows(); ++r) {
        if (book_->isMovement(r)) continue;
        const auto [a, b] = book_->span(r, 5);
        // A negative first column means that nothing is merged in the row. Otherwise both ends
        // belong to the span: columns 3 to 7 give a width of 5.
        if (a >= 0) body_->setSpan(r - kBookFixedRows, a, 1, b - a + 1);
    }
}

void FillBookGrid(const IncomeBook& book, VsGrid* grid, bool hideCustomerColumns) {
    VsGridModel* m = grid->gridModel();
    // Notification stays off for the whole fill and comes back on in the last line; a return added
    // in between must restore it too.
    m->setNotify(false);
    grid->setCols(kBookCols);
    grid->setRows(book.rows());
    grid->setFixedRows(kBookFixedRows);
    grid->setFixedCols(0);
    for (int c = 0; c < kBookCols; ++c) {
        grid->setColKey(c, BookColKey(c));
        grid->setColWidth(c, BookColWidth(c));
        grid->setColHidden(c, c >= kBcMisparkod || (hideCustomerColumns && (c == kBcMisparlk || c == kBcDbcr)));
    }
    for (int r = 0; r < book.rows(); ++r) {
        for (int c = 0; c < kBookCols; ++c) {
            const QString t = book.text(r, c);
            // An empty text is not written, so such a cell keeps what the grid held there.
            if (!t.isEmpty()) m->setText(r, c, t);
        }
        if (book.span(r, 5).first >= 0 || r < 4) grid->setMergeRow(r, true);
    }
    for (int r = 0; r < kBookFixedRows; ++r)
        for (int c = 0; c < kBookCols; ++c) {
            const QModelIndex i = book.index(r, c);
            const QFont f = book.data(i, Qt::FontRole).value<QFont>();
            grid->setCell(CellProp::FontSize, r, c, f.pointSizeF());
            if (f.bold()) grid->setCell(CellProp::FontBold, r, c, true);
            if (f.underline()) grid->setCell(CellProp::FontUnderline, r, c, true);
            const QVariant fore = book.data(i, Qt::ForegroundRole);
            if (fore.isValid()) grid->setCell(CellProp::ForeColor, r, c, fore.value<QColor>());
        }
    grid->setRowHeight(2, 300);
    grid->setRowHeight(3, 400);
    grid->setMergeCells(MergeMode::Free);
    m->setNotify(true);
}

} // namespace kem
