#pragma once
// The entry window of the reconciliation report for income tax,
// frmKlitaMotam ("קליטת תנועות לדוח התאמה למס הכנסה"): the lines of the
// year's reconciliation file in the grid vsMT with the totals and the
// adjusted profit or loss under it, the carried losses of earlier years, the
// display and page-break preferences, and the buttons that print the report,
// open its annual settings and restore the template's form-6111 codes. A
// child window of the main window; it opens (and if need be seeds) the file
// when it loads and closes it when it unloads.
#include <vector>

#include <QWidget>

#include "form6111/MotamFile.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kem {

class VsGrid;

class frmKlitaMotam : public QWidget {
    Q_OBJECT
public:
    explicit frmKlitaMotam(QWidget* parent = nullptr);
    ~frmKlitaMotam() override;
    // Loads and shows the window as a child window of the main window.
    static frmKlitaMotam* Open();

    VsGrid* vsMT = nullptr;
    QLabel* lblShoora = nullptr;
    QGroupBox* fraHefsedim = nullptr;
    QLineEdit* txtKoteretHefsedim = nullptr;
    QLineEdit* txtSchoomHefsedim = nullptr;
    QRadioButton* optHazeg[2] = {nullptr, nullptr};
    QCheckBox* chkKfizatDaf[2] = {nullptr, nullptr};
    QPushButton* cmdHadpasa = nullptr;
    QPushButton* cmdHagdarot = nullptr;
    QPushButton* cmdShihzur6111 = nullptr;
    QLabel* Label8 = nullptr;  // additions
    QLabel* Label7 = nullptr;  // deductions
    QLabel* Label1 = nullptr;  // net adjustments
    QLabel* Label2 = nullptr;  // book profit or loss
    QLabel* Label3 = nullptr;  // adjusted profit or loss
    QLabel* lblRevachHaara = nullptr; // the note under a book profit of 0

    // The grid's rows 1..191 as the file takes them.
    std::vector<MotamRow> gridRows() const;
    // The totals and labels after an amount changed.
    void ShowMotamTotals();
    // Rewrites the amount cells of the current row from gMotamEditAmount.
    void PutMotamEditAmounts();

    void cmdHadpasa_Click();
    void cmdHagdarot_Click();
    void cmdShihzur6111_Click();
    void chkKfizatDaf_Click(int index);
    void optHazeg_Click(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void buildGrid();
    void load();
    void ensureFile();
    // The year's file as another station seeded it while this one asked:
    // the carried losses read again, and the user told.
    void takeOtherStationsFile();
    void formatHeading();
    void FillMotamGrid();
    void styleCell(int row, int col, int style, bool withColour = true);
    void headingFont(int row);
    void advance(int row);

    // Events of vsMT.
    void vsMT_BeforeEdit(int row, int col, bool& cancel);
    void vsMT_KeyPressEdit(int row, int col, int& keyAscii);
    void vsMT_KeyDownEdit(int row, int col, int& keyCode, int shift);
    void vsMT_AfterEdit(int row, int col);
    void vsMT_AfterRowColChange(int oldRow, int oldCol, int newRow, int newCol);
    void vsMT_BeforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, bool& cancel);
    void vsMT_DblClick();
    void vsMT_KeyDown(int& keyCode, int shift);

    int showRowsAtLoad_ = 0;
    bool closed_ = false;
    bool filling_ = false;
};

} // namespace kem
