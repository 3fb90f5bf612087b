#pragma once
// The representative's confirmation on offsetting the tax withheld by
// customers, "חוות דעת המייצג על קיזוז ניכויים במקור": the customers whose
// amounts the confirmation includes (marked in their customer records), and
// the printed letter with the appendix of deductions and, for a
// partnership, the division among the partners. A child window of the main
// window; the menu has opened the customers' withholding file.
#include <QWidget>

#include "withholding/Form857.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace kem {

class VsGrid;

class frmIshoorNL : public QWidget {
    Q_OBJECT
public:
    explicit frmIshoorNL(QWidget* parent = nullptr);
    ~frmIshoorNL() override;

    static frmIshoorNL* ShowIshoorNL();

    VsGrid* grid() const { return vsC; }
    double taxTotal() const { return TaxTotal; }

    // Handlers, public for callers that act as the user would.
    void cmdSimunIshoor_Click();
    void cmdSimunAll_Click();
    void cmdBitulAll_Click();
    void cmdShmira_Click();
    void cmdZe_Click();
    void cmdPrint_Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void load();
    void ShowSimunGrid();
    void HideSimunGrid();
    void setAllMarks(bool on);
    void PrintSpreadParagraph(const QStringList& words, int first, int last);
    void PrintNikooimHeading();

    QGroupBox* fraMeyazeg;
    QLineEdit* txtShamMeyazeg;
    QComboBox* cboToarM;
    QComboBox* cboNosah;
    QCheckBox* chkKfizatDaf_N;
    QCheckBox* chkKfizatDaf_S;
    QPushButton* cmdSimunIshoor;
    VsGrid* vsC;
    QPushButton* cmdSimunAll;
    QPushButton* cmdBitulAll;
    QPushButton* cmdShmira;
    QPushButton* cmdZe;
    QPushButton* cmdPrint;

    YearWithholding sums_;
    double GrossTotal = 0, TaxTotal = 0;
    QString ToarWord;
    bool HeadingContinued = false;
};

} // namespace kem
