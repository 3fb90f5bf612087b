#pragma once
// The station chooser of a network install, shown by the start-up: every
// station with its state and what it works on; a click on a free station
// makes its folder the working folder. "ביטול" ends the program.
#include <QDialog>
#include <QList>

#include "shell/Stations.h"

class QLabel;
class QPushButton;

namespace kem {

class VsGrid;

class frmTahanot : public QDialog {
    Q_OBJECT
public:
    explicit frmTahanot(QWidget* parent = nullptr);

    VsGrid* grid() const { return vsTahanot; }
    // A click on a row of the grid: a free station is chosen; of a taken one
    // the user is told why it cannot be.
    void vsTahanot_Click(int row);
    void cmdBitulMazanHadash_Click();

protected:
    void reject() override {}
    void showEvent(QShowEvent* e) override;

private:
    void load();

    QLabel* lblBoza;
    VsGrid* vsTahanot;
    QPushButton* cmdBitulMazanHadash;
    QList<StationState> states_;  // of stations 1, 2, ... as the grid shows them
};

} // namespace kem
