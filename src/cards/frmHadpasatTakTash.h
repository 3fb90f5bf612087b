#pragma once
// The income and expense book window frmHadpasatTakTash: an entry month or
// the whole year, the book built into its table (takbook.h), the drafts made
// permanent on request, the card of a row's account or customer or the
// document it came from, and the table printed.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kem {

class BookTable;
class IncomeBook;
class ProgressBar;

class frmHadpasatTakTash : public QWidget {
    Q_OBJECT
public:
    explicit frmHadpasatTakTash(QWidget* parent = nullptr);
    ~frmHadpasatTakTash() override;

    static frmHadpasatTakTash* ShowWindow(QWidget* parent = nullptr);

    IncomeBook* book() const { return book_; }
    BookTable* table() const { return VsT; }
    QComboBox* months() const { return cboLehodesh; }
    QCheckBox* permanent() const { return chkKavua; }
    QPushButton* printButton() const { return cmdPrint; }
    int bookMonth() const { return bookMonth_; }

    // Handlers, public for the callers that act as the user would.
    void cboLehodeshClick();
    void cmdHazagaClick();
    void cmdPrintClick();
    void GridClick(int row, int col);
    void GridMouseMove(int row, int col);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void load();

    IncomeBook* book_;
    QComboBox* cboLehodesh;
    QLabel* Label1;
    QCheckBox* chkKavua;
    QPushButton* cmdHazaga;
    QPushButton* cmdPrint;
    ProgressBar* Prg1;
    BookTable* VsT;
    int bookMonth_ = 0;
    bool closed_ = false;
};

} // namespace kem
