#pragma once
// The depreciation forms window frmHdpPhat: the options of a run of form
// 1342 (income tax or books, gPhatMode 0 or 1) or form 1343 (gPhatMode 2)
// and its start. Opened from the main menu or from the asset register's
// print button (gCallerFormName "frmKlitaPhat").
#include <QWidget>

class QCheckBox;
class QPushButton;

namespace kem {

class frmHdpPhat : public QWidget {
    Q_OBJECT
public:
    explicit frmHdpPhat(QWidget* parent = nullptr);
    static frmHdpPhat* Open();

    void cmdShow_Click();
    void cmdBitul_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QCheckBox* chkRikuzim;
    QCheckBox* chkKfizatDaf;
    QPushButton* cmdShow;
    QPushButton* cmdBitul;
    bool closed_ = false;
};

} // namespace kem
