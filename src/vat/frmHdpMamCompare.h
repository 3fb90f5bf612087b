#pragma once
// The annual VAT comparison window "דו\"ח השואתי מס ערך מוסף": the VAT
// figures as reported, typed month by month into a grid and kept in the
// month and VAT control records, and the printed comparison with the books.
// A child window of the main window.
#include <QWidget>

class QPushButton;

namespace kem {

class VsGrid;

class frmHdpMamCompare : public QWidget {
    Q_OBJECT
public:
    explicit frmHdpMamCompare(QWidget* parent = nullptr);
    ~frmHdpMamCompare() override;

    static frmHdpMamCompare* ShowHdpMamCompare();

    VsGrid* grid() const { return vsM; }
    // Handlers, public for callers that act as the user would.
    void cmdPrint_Click();
    void cmdBitul_Click();
    void cmdMamTkoofati_Click();
    void MoveToNextVatCell();
    // Writes the reported figures when the grid was edited and checks the
    // balances: false (after the message) when a month's balance is wrong.
    bool SaveReportedVat();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void load();
    void PrintVatCompareHeading();
    void PrintVatCompareTitles();
    void PrintVatCompareRule();

    VsGrid* vsM;
    QPushButton* cmdPrint;
    QPushButton* cmdBitul;
    QPushButton* cmdMamTkoofati;
    int failedMonth_ = 0;
};

} // namespace kem
