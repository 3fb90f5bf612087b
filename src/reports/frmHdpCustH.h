#pragma once
// The monthly comparison per customer, frmHdpCustH: income without VAT,
// trust deposits or client expenses (gCustHashvaatiKind) of each customer of
// a range of cut numbers, month by month with row and column totals. The
// table is computed at the first choice of a sort order and then sorted; a
// click on a customer's row opens the customer's ledger card.
#include <array>

#include <QWidget>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace kem {

class VsGrid;

class frmHdpCustH : public QWidget {
    Q_OBJECT
public:
    explicit frmHdpCustH(QWidget* parent = nullptr);
    static frmHdpCustH* Open();

    // A click on sort option 0..5: the table on the first click, then the sort.
    void OptMiun_Click(int index);
    void cmdPrint_Click();
    void cmdToExcel_Click();
    void vsC_Click();
    bool computed() const { return computed_; }
    // The rows of the customers (below the headings, above the totals row).
    int firstDataRow() const;
    int totalsRow() const { return totalsRow_; }

    VsGrid* vsC = nullptr;
    std::array<QRadioButton*, 6> optMiun{};
    QComboBox* cboFromHatach = nullptr;
    QComboBox* cboToHatach = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdToExcel = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void load();
    void compute();
    void sortBy(int index);

    QString kindWord_;
    bool computed_ = false;
    int totalsRow_ = -1;
};

} // namespace kem
