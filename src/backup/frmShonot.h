#pragma once
// The re-chaining of the ledgers from scratch: mode 1 (gMiunMode) the chains
// and totals of the income and expense accounts, mode 2 the chains and
// balances of the customer index (with the deposit and client-expense
// balances of a lawyer's file). Shown by the service menu, where the user
// presses its button, or run by other service code without being shown.
#include <QWidget>

class QLabel;
class QPushButton;

namespace kem {

class ProgressBar;

extern int gMiunMode;  // 1 income and expense accounts, 2 customers

class frmShonot : public QWidget {
    Q_OBJECT
public:
    explicit frmShonot(QWidget* parent = nullptr);

    // Shows the window for gMiunMode as a child window of the main window.
    static frmShonot* Show();
    // Runs the re-chaining of gMiunMode without showing the window.
    static void Run();

    // The start: the run of gMiunMode, its closing message, and the window
    // closes.
    void cmdStartMiun_Click();

    QLabel* lblKoteret = nullptr;
    QLabel* lblMiun = nullptr;
    QLabel* lblItrot = nullptr;
    ProgressBar* Prg1 = nullptr;
    ProgressBar* Prg2 = nullptr;
    QPushButton* cmdStartMiun = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void load();
    void RechainIndexAccounts();
    void RechainCustomers();

    int mode_ = 0;
    bool lawyerBalances_ = false;
    bool running_ = false;
};

} // namespace kem
