#pragma once
// The monthly comparison of income and expenses per account, frmHdpRvH:
// one block of rows per account type, the twelve months and the year in
// whole shekels without VAT, built when the window opens; printed through
// the grid or copied to the clipboard.
#include <QWidget>

#include "reports/MonthlyComparison.h"

class QPushButton;

namespace kem {

class VsGrid;

class frmHdpRvH : public QWidget {
    Q_OBJECT
public:
    explicit frmHdpRvH(QWidget* parent = nullptr);
    static frmHdpRvH* Open();

    const RvhTable& table() const { return table_; }
    void cmdPrint_Click();
    void cmdToExcel_Click();

    VsGrid* vsC = nullptr;
    QPushButton* cmdToExcel = nullptr;
    QPushButton* cmdPrint = nullptr;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void load();
    void fillGrid();

    RvhTable table_;
};

} // namespace kem
