#pragma once
// The periodic VAT report window "הפקת דוח מס ערך מוסף": the choice of the
// reporting period, its figures computed from the journal, the input VAT
// claimed, the cancelling of a period's lock, the print run and the PCN874
// file. A child window of the main window.
#include <QWidget>

#include "vat/VatPeriod.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kem {

class frmHdpMam : public QWidget {
    Q_OBJECT
public:
    explicit frmHdpMam(QWidget* parent = nullptr);
    ~frmHdpMam() override;

    // Opens the window as a child window of the main window; the menu
    // handler has run its journal guard.
    static frmHdpMam* ShowHdpMam();

    // Handlers, public for callers that act as the user would.
    void cboTkoofatMam_Click();
    void chkBitulNeilaMam_Click();
    void chkHdpPerutMam_Click();
    void txtRq_LostFocus();
    void txtOther_LostFocus();
    void cmdPrint_Click();
    void cmdSimulatorMam_Click();
    void cmdHashvaati_Click();
    // Chooses item `index` of the period list as a click would.
    void choosePeriod(int index);

    // Window state the tests read.
    bool periodOpen() const { return PeriodOpen; }
    bool writePcn874() const { return WritePcn874; }
    const VatComputation& computation() const { return period_; }
    QString reportTitle() const { return ReportTitle; }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    void load();
    bool ComputeVatReport();
    VatFigures ownFigures() const;
    void backToPrompt(bool withHandler);
    int chosenMonth() const;
    bool isLastItem() const;

    QComboBox* cboTkoofatMam;
    QCheckBox* chkBitulNeilaMam;
    QCheckBox* chkHdpPerutMam;
    QPushButton* cmdPrint;
    QPushButton* cmdHashvaati;
    QPushButton* cmdSimulatorMam;
    QGroupBox* Frame1;
    QLabel* lblRq1;
    QLabel* lblRq2;
    QLabel* lblRq3;
    QLabel* lblOther1;
    QLabel* lblOther2;
    QLabel* lblOther3;
    QLineEdit* txtRq;
    QLineEdit* txtOther;
    QLabel* Label8;
    QLabel* Label9;

    bool ComboReady = false;
    bool PeriodOpen = false;
    bool WritePcn874 = false;
    bool computed_ = false;   // the chosen period's computation ran to its end
    QString ReportTitle;
    QString DetailTitle;
    VatComputation period_;
    InputVatCarry carried_;
};

} // namespace kem
