#pragma once
// The drive chooser of a new installation: one button per fixed or network
// drive; a click puts its letter into gChosenDrive and closes the window,
// which has no other way out.
#include <QDialog>

class QPushButton;

namespace kem {

class frmChooseKonan : public QDialog {
    Q_OBJECT
public:
    explicit frmChooseKonan(QWidget* parent = nullptr);

    // Button i (1..24) stands for the i-th letter of the drive order.
    QPushButton* button(int i) const { return cmdKonan[i - 1]; }
    void cmdKonan_Click(int i);

protected:
    void reject() override {}
    void showEvent(QShowEvent* e) override;

private:
    QPushButton* cmdKonan[24] = {};
};

} // namespace kem
