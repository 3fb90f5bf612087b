#pragma once
// The trial balance window frmHdpMB ("הדפסת מאזן בוחן") and its
// composition window frmHerkevMB ("פרוט הרכב מאזן הבוחן"). The user picks a
// range of months, by entry month or by value date; CreateM fills the grid
// VsMb from the trial balance (TrialBalance.h), which can then be printed,
// drilled into (account cards), written as the export file for the
// balance-sheet program, or left for the range choice again. The export is
// refused while no trial balance is computed (before the first one, and after
// going back to the range choice), so that the file of an earlier export
// stays as it was.
#include <array>
#include <cstdint>

#include <QPointer>
#include <QWidget>

#include "reports/TrialBalance.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kem {

class WrittenFile;

class ProgressBar;
class VsGrid;

// The grid's columns.
inline constexpr int kMbColSerial = 0, kMbColInd = 1, kMbColLkh = 2, kMbColCode = 3, kMbColName = 4,
                     kMbColLabel = 5, kMbColDebit = 6, kMbColCredit = 7, kMbColClass = 10;
inline constexpr int kMbFixedRows = 3;

// The grid VsMb as designed: 11 columns, the three fixed rows and their
// texts, widths, alignments, formats and colours.
void SetUpTrialBalanceGrid(VsGrid* grid);
// Appends the rows of the trial balance below the fixed rows and writes its
// title into fixed row 1 (columns 3 to 7) when it has one.
void FillTrialBalanceGrid(VsGrid* grid, const TrialBalance& tb);

class frmHerkevMB : public QWidget {
    Q_OBJECT
public:
    explicit frmHerkevMB(QWidget* parent = nullptr);
    // The composition window, created hidden when first needed.
    static frmHerkevMB* Instance();
    // The composition rows of the latest computation in place of earlier ones.
    void setRows(const std::vector<TbCompositionRow>& rows);
    // Sorts the rows by their account key and adds the sum row of each run.
    void Form_Activate();

    VsGrid* VsHmb = nullptr;

protected:
    bool event(QEvent* e) override;
};

class frmHdpMB : public QWidget {
    Q_OBJECT
public:
    explicit frmHdpMB(QWidget* parent = nullptr);
    static frmHdpMB* Open();

    // Opens the files the computation needs, loads the index types and the
    // built-in accounts and fills the month lists with the months of the
    // first and last journal records.
    void Form_Activate();
    void cmdIshur_Click();
    void cmdHazor_Click();
    void cmdPrint_Click();
    void cmdHerkevMb_Click();
    void cmdToVqrvk_Click();
    // Builds the trial balance of gFromMonth..gToMonth into VsMb; a flag
    // other than 0 writes the amounts with "###0.#0".
    void CreateM(std::int16_t& flag);
    const TrialBalance& result() const { return result_; }
    // The grid's mouse move over (row, col) and its click.
    void VsMb_MouseMove(int row, int col);
    void VsMb_Click();

    QFrame* Fra1 = nullptr;
    QComboBox* cboFromMonth = nullptr;
    QComboBox* cboToMonth = nullptr;
    std::array<QRadioButton*, 2> OptMiun{};
    QPushButton* cmdIshur = nullptr;
    QCheckBox* chkHerkevMb = nullptr;
    VsGrid* VsMb = nullptr;
    ProgressBar* Prg1 = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdHazor = nullptr;
    QPushButton* cmdHerkevMb = nullptr;
    QPushButton* cmdToVqrvk = nullptr;
    QString mFromMonthName, mToMonthName;
    int mPageNoCol = 7;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    // The export file's copy, as it was written (`written`), into a folder
    // the user picks.
    void copyExport(const QString& name, const WrittenFile& written);

    TrialBalance result_;
    bool computed_ = false; // the grid holds a computed trial balance
};

} // namespace kem
