#pragma once
// The choice of an income or expense account card, frmHdpKartisRVEX: one
// button opens the index chooser, and the card of the account picked opens
// over this window, which stays for further picks.
#include <QWidget>

class QPushButton;

namespace kem {

class ProgressBar;

class frmHdpKartisRVEX : public QWidget {
    Q_OBJECT
public:
    explicit frmHdpKartisRVEX(QWidget* parent = nullptr);
    static frmHdpKartisRVEX* ShowWindow(QWidget* parent = nullptr);

    QPushButton* chooseButton() const { return cmdChoose; }
    void cmdChooseClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QPushButton* cmdChoose;
    ProgressBar* Prg1;
    bool closed_ = false;
};

} // namespace kem
