#pragma once
// The withholding summary "הדפסת רכוז מס במקור": for a range of entry
// months, one printed row per customer (tax withheld by customers) or per
// supplier (tax withheld from suppliers), with totals, and for a
// partnership the division of the tax withheld among the partners. A child
// window of the main window; gMakorKind and the open withholding file are
// set by the menu.
#include <QWidget>

#include "withholding/MakorSummary.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kem {

class frmHdpRikuzMakor : public QWidget {
    Q_OBJECT
public:
    explicit frmHdpRikuzMakor(QWidget* parent = nullptr);
    ~frmHdpRikuzMakor() override;

    static frmHdpRikuzMakor* ShowHdpRikuzMakor();

    void cmdPrint_Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void load();
    void PrintSummaryHeading();
    void PrintPartnersDivision(double taxTotal);

    QComboBox* cboFromMonth;
    QComboBox* cboToMonth;
    QCheckBox* chkKfizatDaf_S;
    QPushButton* cmdPrint;

    MakorMonthTables tables_;
    float SummaryColumnX[5] = {};
    bool IsContinuedHeading = false;
    QString FromMonthName, ToMonthName, ReportTitle;
};

} // namespace kem
