#pragma once
// The periodic income-tax advance window "הדפסת דו\"ח מקדמות מס הכנסה": the
// six lines (א) to (ו) of a reporting period, stored in the month record of
// the period's last month, and their printout; for a partnership one page
// per partner, whose figures are stored when printed. A child window of the
// main window.
#include <QWidget>

#include "vat/Advances.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kem {

class frmHdpMikdamotMH : public QWidget {
    Q_OBJECT
public:
    explicit frmHdpMikdamotMH(QWidget* parent = nullptr);
    ~frmHdpMikdamotMH() override;

    static frmHdpMikdamotMH* ShowHdpMikdamotMH();

    // Handlers, public for callers that act as the user would.
    void cboTkoofatMikdamot_Click();
    void choosePeriod(int index);
    void ComputeMikdama();
    void cmdPrint_Click();
    void cmdHashvaati_Click();

    // The lines the window shows (the business's).
    const AdvanceLines& lines() const { return lines_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    void load();
    void SumMikdamaPeriod();
    void OffsetMikdama();
    void showRemainder(std::int32_t remainder);
    void PrintMikdamaPage(const Partner* partner, const AdvanceLines& l, const QString& title, double percent);
    void PrintMikdamaRemark();
    int chosenMonth() const;

    QComboBox* cboTkoofatMikdamot;
    QGroupBox* Frame1;
    QLabel* lblMahzor;
    QLineEdit* txtMasMakor;
    QLineEdit* txtOdfot;
    QLabel* lblSchoomMikdama;
    QLabel* lblShioorMikdamot;
    QLabel* lblMasmakor;
    QLabel* lblTashlum;
    QLabel* lblItratMasmakor;
    QLabel* lblTyoota;
    QLabel* lblSham;
    QLabel* lblTikmh;
    QLabel* lblBoza;
    QLabel* lblHoofak;
    QPushButton* cmdPrint;
    QPushButton* cmdHashev;
    QPushButton* cmdHashvaati;

    bool loading_ = true;
    bool chosen_ = false;           // a period's sums were read
    int MikdamaMonth = 0;
    QString MikdamaTitleText;
    AdvanceSums sums_;
    AdvanceLines lines_;
    float MikdamaColumnX[4] = {};
};

} // namespace kem
