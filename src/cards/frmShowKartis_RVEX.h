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
#include <cstdint>

#include "cards/KartisCardWindow.h"
#include "cards/kartisrvex.h"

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

class frmShowKartis_RVEX : public KartisCardWindow {
    Q_OBJECT
public:
    explicit frmShowKartis_RVEX(QWidget* parent = nullptr);
    ~frmShowKartis_RVEX() override;

    static frmShowKartis_RVEX* ShowCard(QWidget* parent = nullptr);
    static frmShowKartis_RVEX* current();

    VsGrid* grid() const { return vsK; }
    std::int32_t account() const { return account_; }
    RvexGroup group() const { return group_; }
    int lastDataRow() const { return lastRow_; }

    // The handlers of the window's own controls and of its grid.
    void cmdToExcelClick() override;
    void GridClick();
    void GridMouseMove();

protected:
    void closeEvent(QCloseEvent* e) override;
    void sortBy(int option) override;
    void recalcBalance() override;
    int showSubtotals(int option) override;
    int cutRows(qint64 from, qint64 to, bool fromSet, bool toSet) override;
    // The card as built: the saved copy for the year it holds, any other
    // year's card built again from that year's journal.
    void restoreCard() override;
    void showOtherYear(int year) override;
    void showProgramYear() override;

    void load() override;
    void unload() override;

private:
    void BuildKartisRvexRows();
    void RecalcKartisRvexBalance();
    void setUpGrid();
    void writeAmountHeadings();
    void rebuildRows();
    // The year now in year_: its kind of account, headings and year caption.
    void showYearHeadings();

    VsGrid* const vsK;
    QGroupBox* const Frame2;

    std::int32_t account_ = 0;
    RvexGroup group_ = RvexGroup::Ordinary;
    int builtLastRow_ = kRvexFixedRows - 1; // the last movement row of the card of year_ as built
    int savedYear_ = 0;                     // the year whose card kartisrv.gkr holds
    int savedLastRow_ = kRvexFixedRows - 1;
    bool unloaded_ = false;
};

} // namespace kem
