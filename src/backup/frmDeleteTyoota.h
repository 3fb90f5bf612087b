#pragma once
// The draft lines of the journal in a grid, to be marked and deleted after
// two confirmations. A child window of the main window.
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kem {

class ProgressBar;
class VsGrid;

class frmDeleteTyoota : public QWidget {
    Q_OBJECT
public:
    explicit frmDeleteTyoota(QWidget* parent = nullptr);
    static frmDeleteTyoota* Show();

    void cmdAll_Click();
    void cmdBitulAll_Click();
    void cmdIshoorDate_Click();
    void cmdIshoor_Click();
    // A right click on a cell of the grid; a tool tip of the cell under the mouse.
    void RightClick(int row, int col);
    QString CellToolTip(int row, int col) const;

    VsGrid* VsT = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLineEdit* txtFromSiduri = nullptr;
    QLineEdit* txtToSiduri = nullptr;
    QPushButton* cmdIshoorDate = nullptr;
    QPushButton* cmdIshoor = nullptr;
    QPushButton* cmdBitul = nullptr;
    QPushButton* cmdAll = nullptr;
    QPushButton* cmdBitulAll = nullptr;
    ProgressBar* Prg1 = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void load();
    void setMarks(int fromRow, int toRow, bool on);
    bool marked(int row) const;

    int tipRow_ = -1, tipCol_ = -1;
};

} // namespace kem
