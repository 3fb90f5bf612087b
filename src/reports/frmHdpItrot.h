#pragma once
// The balances and listings window frmHdpItrot: an index listing or the
// balances of one kind of account of the customer index (gItrotMode,
// gLakoachKind, gItrotSubKind) within a range of cross-section codes, sorted
// by one of eleven keys, with optional detail columns kept per tax year,
// printed from the grid, opened into the ledger card of an account, sent to
// a spreadsheet or written as a contact file.
#include <array>
#include <cstdint>

#include <QWidget>

#include "reports/ItrotBalances.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QButtonGroup;
class QPushButton;
class QRadioButton;

namespace kem {

class ProgressBar;
class VsGrid;

class frmHdpItrot : public QWidget {
    Q_OBJECT
public:
    explicit frmHdpItrot(QWidget* parent = nullptr);
    static frmHdpItrot* Open();

    // A click on sort option 0..10.
    void OptMiun_Click(int index);
    void cboFromHatach_Click(int position);
    void cboToHatach_Click(int position);
    // A click on one of the column options (the box already changed).
    void ColumnOption_Click(QCheckBox* box);
    void cmdPrint_Click();
    // The listing as a spreadsheet workbook, opened with the desktop's
    // program; the window closes. The path written, empty when none.
    QString cmdExcel_Click();
    // contact.csv in the working folder, opened with the desktop's program.
    void cmdCreateCSV_Click();
    void vsI_Click();
    void vsI_MouseMove(int row);

    // The state of the window.
    bool gridFilled() const { return mGridFilled; }
    bool splitLayout() const { return mSplitLayout; }
    int lastCol() const { return mLastCol; }
    int lastAccountRow() const { return mLastAccountRow; }
    // The sheet's account rows of the last spreadsheet export, less 1.
    int lastSheetRow() const { return mLastSheetRow; }
    const ItrotListing& listing() const { return listing_; }
    ItrotRequest request() const;

    VsGrid* vsI = nullptr;
    VsGrid* vsE = nullptr;
    std::array<QRadioButton*, 11> optMiun{};
    QComboBox* cboFromHatach = nullptr;
    QComboBox* cboToHatach = nullptr;
    QCheckBox* chkKodlk = nullptr;
    QCheckBox* chkOM = nullptr;
    QCheckBox* chkTel = nullptr;
    QCheckBox* chkTel1 = nullptr;
    QCheckBox* chkFax = nullptr;
    QCheckBox* chkMail = nullptr;
    QCheckBox* chkTaarif = nullptr;
    QCheckBox* chkHeshbonKfula = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdExcel = nullptr;
    QPushButton* cmdCreateCSV = nullptr;
    ProgressBar* Prg1 = nullptr;
    ProgressBar* Prg2 = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void load();
    void RefreshGridLayout();
    void ApplyColumnOptions();
    // The first visible column from column 9 down to column 2.
    int lastVisibleDetailColumn() const;
    void formatPageNumberCell();
    // FoldPermanentMovements on the window's progress bars.
    void fold();
    void fill();
    void sort();
    // Every sort option off.
    void clearSortOptions();
    // The seven stored column-option boxes, in the order of their options 60 to 66.
    std::array<QCheckBox*, 7> storedBoxes() const;

    bool mGridFilled = false;
    bool mSplitLayout = false;
    int mLastCol = 11;
    bool mOptionsChanged = false;
    bool mLoaded = false;
    int mPrevFromHatach = 0, mPrevToHatach = 99;
    int mLastAccountRow = 5;
    int mLastSheetRow = -1;
    QButtonGroup* sortGroup_ = nullptr;
    ItrotAmounts amounts_;
    ItrotListing listing_;
};

} // namespace kem
