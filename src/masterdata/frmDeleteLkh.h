#pragma once
// Deleting accounts of the customer index: every account in a grid with a
// deletion mark; the marked ones are removed and the rest renumbered from 1.
// A child window of the main window.
#include <QWidget>

class QLabel;
class QPushButton;

namespace kem {

class VsGrid;

class frmDeleteLkh : public QWidget {
    Q_OBJECT
public:
    explicit frmDeleteLkh(QWidget* parent = nullptr);
    ~frmDeleteLkh() override;

    // Opens the window as a child window of the main window (not modally);
    // the menu handler has run its guards and hidden the menus.
    static frmDeleteLkh* ShowDeleteLkh(QWidget* parent = nullptr);

    VsGrid* grid() const { return vsC; }
    void cmdIshoorClick();
    void cmdBitulAllClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void load();

    VsGrid* vsC;
    QPushButton* cmdIshoor;
    QPushButton* cmdBitul;
    QPushButton* cmdBitulAll;
    QLabel* Label1;
};

} // namespace kem
