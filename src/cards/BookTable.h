#pragma once
// The table of the income and expense book on screen: the book's six fixed
// rows stay on top, its data rows scroll below them; both views show the
// book model (takbook.h) as it stands, cell by cell. Printing fills a grid of
// the platform with the book and prints that (FillBookGrid).
#include <QWidget>

class QTableView;

namespace kem {

class IncomeBook;
class VsGrid;

class BookTable : public QWidget {
    Q_OBJECT
public:
    BookTable(IncomeBook* book, QWidget* parent = nullptr);

    // Hides or shows a column in both views.
    void setColumnHidden(int col, bool hidden);
    bool isColumnHidden(int col) const;
    // After a build: the merged cells of the labelled rows.
    void refreshSpans();
    QTableView* body() const { return body_; }
    QTableView* header() const { return header_; }

signals:
    // A click on a cell and the mouse over a cell, as rows and columns of
    // the book.
    void cellClicked(int row, int col);
    void cellEntered(int row, int col);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    class Part;
    IncomeBook* book_;
    Part* headerPart_;
    Part* bodyPart_;
    QTableView* header_;
    QTableView* body_;
};

// Writes the book into a grid: its 18 columns with their keys, widths and
// hidden columns, six fixed rows, every row, the merged cells and the title
// fonts.
void FillBookGrid(const IncomeBook& book, VsGrid* grid, bool hideCustomerColumns);

} // namespace kem
