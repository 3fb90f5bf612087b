#pragma once
// The printed cards of all income and expense accounts, frmHdpKartisRVEX_All:
// a range of account numbers, a range of entry months and the account types
// to print; "הדפסה" rebuilds the account chains and totals and prints every
// chosen account's card in one print job. The window stays open for further
// runs.
#include <array>

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kem {

class ProgressBar;

class frmHdpKartisRVEX_All : public QWidget {
    Q_OBJECT
public:
    explicit frmHdpKartisRVEX_All(QWidget* parent = nullptr);
    static frmHdpKartisRVEX_All* ShowWindow(QWidget* parent = nullptr);

    QLineEdit* fromAccount() const { return txtMisparIndexiFrom; }
    QLineEdit* toAccount() const { return txtMisparIndexTo; }
    QComboBox* fromMonth() const { return cboFromMonth; }
    QComboBox* toMonth() const { return cboToMonth; }
    QCheckBox* type(int n) const { return chkSP[std::size_t(n)]; }

    void cmdIshurClick();
    // The index chooser for one of the two account boxes.
    void ChooseAccount(QLineEdit* box);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QLabel* lblFromMisparIndex;
    QLineEdit* txtMisparIndexiFrom;
    QLabel* lblToMisparIndex;
    QLineEdit* txtMisparIndexTo;
    QLabel* Label1;
    QComboBox* cboFromMonth;
    QLabel* Label3;
    QComboBox* cboToMonth;
    QGroupBox* Frame1;
    std::array<QCheckBox*, 8> chkSP{}; // 1..7
    QPushButton* cmdIshur;
    QPushButton* cmdBitul;
    ProgressBar* Prg1;
    bool closed_ = false;
};

} // namespace kem
