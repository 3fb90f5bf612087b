#pragma once
// The uniform-structure export window: the checks of the business
// identifiers and of the form-6111 codes, then the full export or the
// balances-only export. A child window of the main window.
#include <QWidget>

#include "exports/UniformExport.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kem {

class frmOpenFormat : public QWidget {
    Q_OBJECT
public:
    explicit frmOpenFormat(QWidget* parent = nullptr);
    static frmOpenFormat* Show();

    void Form_Load();
    void cmdPrint_Click();
    // The checks of the start; false (with their message) when one fails.
    bool CheckIdentifiers();
    bool CheckCodes6111();

    QPushButton* cmdPrint = nullptr;
    QCheckBox* chkBalancesOnly = nullptr;
    QComboBox* cboCountry = nullptr;

    const ExportTotals& totals() const { return totals_; }
    const UniformResult& lastResult() const { return result_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    ExportTotals totals_;
    UniformRun run_;
    UniformResult result_;
};

} // namespace kem
