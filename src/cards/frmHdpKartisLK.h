#pragma once
// The single card chooser frmHdpKartisLK: the kind of account (customer,
// supplier or subcontractor, bank, credit-card company, balance-sheet item),
// the account picked in the account chooser, and its ledger card opened over
// this window, which stays open for further picks. The main menu opens it
// with every top menu disabled; closing it (also with Esc or F10) gives them
// back. F1 opens the help book at the card.
#include <array>

#include <QWidget>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace kem {

class ProgressBar;

class frmHdpKartisLK : public QWidget {
    Q_OBJECT
public:
    explicit frmHdpKartisLK(QWidget* parent = nullptr);
    ~frmHdpKartisLK() override;

    static frmHdpKartisLK* ShowWindow(QWidget* parent = nullptr);

    QRadioButton* option(int i) const { return Opt[std::size_t(i)]; }
    QPushButton* chooseButton() const { return cmdChoose; }
    ProgressBar* progress() const { return Prg1; }

    void OptClick(int index);
    void cmdChooseClick();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QGroupBox* fraKind;
    std::array<QRadioButton*, 5> Opt{};
    QPushButton* cmdChoose;
    ProgressBar* Prg1;
    bool closed_ = false;
};

} // namespace kem
