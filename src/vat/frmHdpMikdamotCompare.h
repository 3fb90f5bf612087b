#pragma once
// The annual advances comparison "דו\"ח השואתי מקדמות מס הכנסה": the
// advances as reported, typed month by month (per partner in a
// partnership) and kept in the month records, and the printed comparison
// with the advances the periodic report produced. A child window of the
// main window.
#include <array>
#include <cstdint>

#include <QWidget>

class QLabel;
class QPushButton;

namespace kem {

class VsGrid;

class frmHdpMikdamotCompare : public QWidget {
    Q_OBJECT
public:
    explicit frmHdpMikdamotCompare(QWidget* parent = nullptr);
    ~frmHdpMikdamotCompare() override;

    static frmHdpMikdamotCompare* ShowHdpMikdamotCompare();

    VsGrid* grid() const { return vsM; }
    int currentShootaf() const { return CurrentShootaf; }
    bool saveFailed() const { return SaveFailed; }

    // Handlers and operations, public for callers that act as the user would.
    void cmdNextShootaf_Click();
    void cmdPreviousShootaf_Click();
    void cmdMikdamotTkoofati_Click();
    void cmdPrint_Click();
    void SaveReportedAdvances();
    void LoadShootafAdvances();
    void SumAdvanceColumns();
    void MoveToNextCell();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void load();
    bool twoMonthly() const;
    void setPartnerLabels(int n);
    void finishRow();
    void moveToPartner(int step);
    void PrintMikdamotCompare(int partner);
    void PrintMikdamotCompareHeading(int partner);
    void PrintMikdamotCompareTitles();
    void PrintMikdamotCompareRule();

    VsGrid* vsM;
    QLabel* Label1;
    QLabel* lblShootaf;
    QLabel* lblAhoozS;
    QPushButton* cmdPreviousShootaf;
    QPushButton* cmdNextShootaf;
    QPushButton* cmdPrint;
    QPushButton* cmdMikdamotTkoofati;
    QPushButton* cmdBitul;

    int CurrentShootaf = 1;
    bool SaveFailed = false;
    int failedMonth_ = 0;
    bool BooksTurnoverDone = false;
    std::int32_t BooksTurnover = 0;
    std::array<std::int32_t, 7> ColumnTotals{};
};

} // namespace kem
