#pragma once
// The profit and loss window frmHdpRV ("הדפסת דוח רווח והפסד"): months,
// stock, the previous-year and change columns, the information items, the
// working-paper spacing and the commercial options; its print button runs
// the report (PnlReport.h) and a print that runs to its end closes it.
#include <array>

#include <QWidget>

#include "reports/PnlReport.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kem {

class frmHdpRV : public QWidget {
    Q_OBJECT
public:
    // The layout comes from gRvWorkingPapers and gRvStructure.
    explicit frmHdpRV(QWidget* parent = nullptr);
    // Loads and shows the window as a child window of the main window.
    static frmHdpRV* Open();

    PnlReport& report() { return report_; }
    PnlPrintOptions options() const;
    void cmdPrint_Click();

    QComboBox* cboFromMonth = nullptr;
    QComboBox* cboToMonth = nullptr;
    QLineEdit* txtMlaiPtiha = nullptr;
    QLineEdit* txtMlaiSgira = nullptr;
    QCheckBox* chkInform = nullptr;
    QCheckBox* chkInform_DafHadash = nullptr;
    QGroupBox* fraHashvaa = nullptr;
    QCheckBox* chkHashvaa = nullptr;
    QCheckBox* chkTurAhooz = nullptr;
    QGroupBox* fraWp = nullptr;
    QComboBox* cboShoorotRevah = nullptr;
    QGroupBox* fraMishari = nullptr;
    std::array<QCheckBox*, 4> chkP{};
    QCheckBox* chkAhoozRevah = nullptr;
    std::array<QRadioButton*, 2> optP{};
    QLineEdit* txtP = nullptr;
    QPushButton* cmdPrint = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void load();

    PnlReport report_;
    bool FormLoaded = false;
    bool closed_ = false;
};

} // namespace kem
