#pragma once
// The card of one income or expense account, frmShowKartis_RVEX: every
// journal movement of the account with its three amount columns (by the kind
// of account, kartisrvex.h), the totals and, for the built-in balance
// accounts, the running balance; sorting, subtotals, a date cut, another tax
// year, copy and print.
//
// Other windows open it for gKartisRvexAccount (1..gIndCount, which they
// check) through the window registry. There is one card window: opening it
// for the account it shows brings it forward, for another account builds
// that account's card in it.
#include <array>
#include <cstdint>
#include <memory>

#include <QWidget>

#include "cards/kartisrvex.h"
#include "cards/kartisyear.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kem {

class ChainProgress;
class VsGrid;

enum RvexCol : int {
    kRcMark = 0, kRcNumber, kRcMonth, kRcDate, kRcReference, kRcDetails, kRcCustomer, kRcSide,
    kRcFirst = 8, kRcSecond = 9, kRcThird = 10, kRcKind = 11, kRcDateKey = 12, kRcAmountKey = 16,
};
inline constexpr int kRvexCols = 18;
inline constexpr int kRvexFixedRows = 4;
inline constexpr int kRvexPageCol = 10;

class frmShowKartis_RVEX : public QWidget {
    Q_OBJECT
public:
    explicit frmShowKartis_RVEX(QWidget* parent = nullptr);
    ~frmShowKartis_RVEX() override;

    static frmShowKartis_RVEX* ShowCard(QWidget* parent = nullptr);
    static frmShowKartis_RVEX* current();

    VsGrid* grid() const { return vsK; }
    std::int32_t account() const { return account_; }
    const KartisYear& year() const { return *year_; }
    RvexGroup group() const { return group_; }
    int lastDataRow() const { return lastDataRow_; }
    QComboBox* fromDates() const { return cboFromDate; }
    QComboBox* toDates() const { return cboToDate; }
    QComboBox* years() const { return cboChoosDate; }
    QRadioButton* sortOption(int i) const { return optMiun[std::size_t(i)]; }
    bool showsOtherYear() const { return year_ && !year_->isCurrent(); }

    // The handlers of the window's controls and of its grid.
    void OptMiunClick();
    void cmdShowSTClick();
    void cmdBitulSTClick();
    void cmdIshurClick();
    void cmdBitulClick();
    void cboChoosDateClick();
    void cmdShanaMekoritClick();
    void cmdPrintClick();
    void cmdToExcelClick();
    void GridClick();
    void GridMouseMove();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void load();
    void unload();
    void BuildKartisRvexRows();
    void RecalcKartisRvexBalance();
    void FillKartisRvexDates();
    void setUpGrid();
    void writeAmountHeadings();
    void rebuildRows();
    void restoreCard();
    void sortRows();
    int sortOptionOn() const;

    VsGrid* vsK;
    QGroupBox* Frame2;
    std::array<QRadioButton*, 8> optMiun{};
    QPushButton* cmdShowST;
    QPushButton* cmdBitulST;
    QGroupBox* Fra2;
    QComboBox* cboFromDate;
    QComboBox* cboToDate;
    QLabel* Label2;
    QLabel* Label4;
    QPushButton* cmdIshur;
    QPushButton* cmdBitul;
    QComboBox* cboChoosDate;
    QPushButton* cmdShanaMekorit;
    QPushButton* cmdPrint;
    QPushButton* cmdToExcel;

    std::int32_t account_ = 0;
    std::unique_ptr<KartisYear> year_;
    RvexGroup group_ = RvexGroup::Ordinary;
    int lastDataRow_ = kRvexFixedRows - 1;
    int builtLastRow_ = kRvexFixedRows - 1; // the last movement row of the card of year_ as built
    int savedYear_ = 0;                     // the year whose card kartisrv.gkr holds
    int savedLastRow_ = kRvexFixedRows - 1;
    bool cutApplied_ = false;
    bool cutShown_ = false;
    bool unloaded_ = false;
};

} // namespace kem
