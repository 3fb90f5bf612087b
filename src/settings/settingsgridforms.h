#pragma once
// The three settings grids as windows: income account keys
// (frmHagdarotHachnasot), short details (frmHagdarotPratimMekuzarim) and
// catalogue numbers (frmHagdarotKtl). Each edits its table cell by cell,
// every finished edit written to its record at once, and saves its grid file
// when it closes after a change; opened from a document line it is a pick
// list shown from that grid file and hands the pick back in globals. Modal.
#include "settings/SettingsForm.h"

class QLabel;
class QPushButton;

namespace kem {

class VsGrid;

class frmSettingsGrid : public SettingsDialog {
    Q_OBJECT
public:
    VsGrid* grid() const { return grid_; }
    VsGrid* pickGrid() const { return pick_; }
    bool pickMode() const { return pickMode_; }

    // Handlers, public for callers that act as the user would.
    void GridAfterEdit(int row, int col);
    void PickClick();
    // Enter in the grid or its editor (the edit stored first): the next
    // column the cursor can reach, from the last one to the next row's first.
    void MoveToNextCell();

protected:
    frmSettingsGrid(const QString& formName, const QString& gridName, const QString& pickName,
                    const QString& pickLabel, bool pickMode, QWidget* parent);
    // The window's table into the grid (and the grid's design).
    virtual void fill(VsGrid& grid) = 0;
    // A finished edit of row, col: written to its record; true when it set gDirty.
    virtual bool store(int row, int col) = 0;
    // The pick of a clicked row; false when the row cannot be picked.
    virtual bool pick(int row) = 0;
    virtual int editLimit(int col) const = 0;
    // The column the cursor is put on when it comes to `col`.
    virtual int reachableCol(int col) const { return col == 0 ? 1 : col; }
    // The last column Enter walks to before it goes on to the next row.
    virtual int lastCol() const = 0;
    // The grid file the window saves to at closing.
    virtual QString gridFile() const = 0;
    // After a mode-dependent load step.
    void finishLoad(const QString& pickCaption, const QString& pickFile);
    void unload() override;
    // The flags the window clears when it closes.
    virtual void clearFlags() = 0;

    VsGrid* grid_;
    VsGrid* pick_;
    QLabel* lblT;
    bool pickMode_;
};

class frmHagdarotHachnasot : public frmSettingsGrid {
    Q_OBJECT
public:
    explicit frmHagdarotHachnasot(QWidget* parent = nullptr);
    // Shows the window in the mode its caller's flags ask for; in the
    // first-setup mode only the grid file is written.
    static void ShowHachnasot();
    bool kfulaMode() const { return kfula_; }
    // A double-click on an index key: the account chosen in the index viewer
    // gives the code its key.
    void PickIndexKey();

protected:
    void fill(VsGrid& grid) override;
    bool store(int row, int col) override;
    bool pick(int row) override;
    int editLimit(int col) const override;
    int reachableCol(int col) const override;
    int lastCol() const override { return 4; }
    QString gridFile() const override;
    void clearFlags() override;

private:
    // The account chosen in the index viewer gives code `row` its key.
    void pickIndexKey(int row);

    QPushButton* cmdNext;
    bool kfula_;
};

class frmHagdarotPratimMekuzarim : public frmSettingsGrid {
    Q_OBJECT
public:
    explicit frmHagdarotPratimMekuzarim(QWidget* parent = nullptr);
    static void ShowPratimMekuzarim();

protected:
    void fill(VsGrid& grid) override;
    bool store(int row, int col) override;
    bool pick(int row) override;
    int editLimit(int col) const override { return col == 1 ? 15 : -1; }
    int lastCol() const override { return 1; }
    QString gridFile() const override;
    void clearFlags() override;
};

class frmHagdarotKtl : public frmSettingsGrid {
    Q_OBJECT
public:
    explicit frmHagdarotKtl(QWidget* parent = nullptr);
    static void ShowKtl();
    // Enter in the grid or its editor: the next column, column 4 to the
    // next row.
    void MoveToNextKtlCell();

protected:
    void fill(VsGrid& grid) override;
    bool store(int row, int col) override;
    bool pick(int row) override;
    int editLimit(int col) const override { return -1; }
    int lastCol() const override { return 4; }
    QString gridFile() const override;
    void clearFlags() override;
};

} // namespace kem
