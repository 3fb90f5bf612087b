#pragma once
// The annual settings of the profit and loss report, frmHagdarotShnatiRV
// ("הגדרות שנתיות לדוח רווח והפסד"): heading spacing, lines to the currency
// line, row spacing, remark printing, the year end and an alternative title.
// Every way of closing stores the settings (a year end that is no real day
// of the year is refused first).
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kem {

class DateBox;

class frmHagdarotShnatiRV : public QWidget {
    Q_OBJECT
public:
    explicit frmHagdarotShnatiRV(QWidget* parent = nullptr);
    static frmHagdarotShnatiRV* Open();

    QCheckBox* chkRevahKoteret = nullptr;
    QComboBox* cboRevahim1 = nullptr;
    QComboBox* cboRevahim2 = nullptr;
    QCheckBox* chkHdpRemark = nullptr;
    DateBox* mskDateSiumRV = nullptr;
    QCheckBox* chkKoteretRV = nullptr;
    QLineEdit* txtKoteretRV = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void load();
    bool store();
    // Enter, Escape, F10 and F1 of any control; true when handled.
    bool key(int keyCode);

    bool closed_ = false;
};

} // namespace kem
